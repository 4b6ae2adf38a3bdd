#pragma once

#include <string>

// The product's name (config.xml: config → software → name): the key of the
// stored settings, the data folder's name, the single instance's name and
// the window's title. "Clavio" until the configuration names another.
// Process-wide; any thread.
std::string ProductName();
void SetProductName(const std::string& name);
