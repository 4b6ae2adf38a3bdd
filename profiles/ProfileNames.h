#pragma once

#include <span>
#include <string>
#include <vector>

// How profile names are shown, made up and checked.

// The name a stored profile name is shown with in the user interface of
// `languageId`: a name that begins with another language's base word shows
// this language's base word (`baseWord`) in its place. The stored name
// itself never changes.
std::string ProfileDisplayName(const std::string& stored, int languageId, const std::string& baseWord);

// The name of a new profile: the first of "<base> 1", "<base> 2", … that no
// name in `taken` equals. Counting stops at 1000, which is then used again.
std::string NextProfileName(const std::vector<std::string>& taken, const std::string& baseWord);

// The parts a profile name must not contain, compared in lower case: line
// breaks and other control characters would break the list and exported
// files, and a few insults in the three languages the program speaks.
std::span<const std::string> ForbiddenProfileNameParts();

// Whether a user may rename a profile to `name`: not empty, no forbidden
// part in any letter case, no control character.
bool IsAcceptableProfileName(const std::string& name);
