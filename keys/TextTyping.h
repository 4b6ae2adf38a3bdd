#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "keyboard_model/KeyFunction.h"

namespace keys::detail {

// Which key types a character on a US keyboard layout, and whether Shift is
// held for it. The virtual keyboard sends key positions, not characters, so
// a system set to another layout may show other characters for some of them.
struct TypedKey {
  int usage = 0;
  bool shift = false;
};

// Letters, digits, space, tab, newline and the printable punctuation of a
// US keyboard; false for any other character (a carriage return, other
// control characters, every byte of a non-ASCII character).
bool KeyForCharacter(char c, TypedKey& key);

// The presses and releases that type `text`: each character on its own,
// with Shift pressed around it when it needs one, so that nothing stays
// held between characters. Characters without a key are skipped; typing
// stops after `maxCharacters` typed ones.
std::vector<KeyStep> TextSteps(std::string_view text, size_t maxCharacters);

}  // namespace keys::detail
