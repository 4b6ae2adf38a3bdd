/*
 * Turns a key's stored function into the picture's tip: a title text number per function type, and
 * a second line built from the stored row. Macro names that start with the other language's
 * constant get that prefix replaced by text 331 or a given word. The match compares raw bytes.
 */
#include "main_window/KeyMarks.h"

#include "keyboard_model/KeyFunction.h"

namespace {

constexpr int kMacroWordText = 331;
const std::string kEnglishMacro = "Macro";
const std::string kChineseMacro = "宏";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Rewrites a tip's macro name for languages 2052, 1033 and 1046; any other language id returns the
// name unchanged. Under 1033 a kEnglishMacro prefix is replaced only when it is the whole name:
// "Macro" becomes text(331), but "Macro 3" stays as it is.
std::string MacroName(const std::string& name, int languageId, const std::function<std::string(int)>& text) {
  // Keeps everything after the prefix: under 2052, "Macro5" becomes text(331) followed by "5".
  auto replaced = [&](const std::string& prefix) { return text(kMacroWordText) + name.substr(prefix.size()); };
  switch (languageId) {
    case 2052:
      if (StartsWith(name, kEnglishMacro)) return replaced(kEnglishMacro);
      break;
    case 1033:
      if (StartsWith(name, kChineseMacro)) return replaced(kChineseMacro);
      if (name == kEnglishMacro) return text(kMacroWordText);
      break;
    case 1046:
      if (StartsWith(name, kChineseMacro)) return replaced(kChineseMacro);
      if (StartsWith(name, kEnglishMacro)) return replaced(kEnglishMacro);
      break;
    default: break;
  }
  return name;
}

}  // namespace

int KeyTipTitle(int functionType) {
  switch (functionType) {
    case kFunctionDisabled: return kDisabledTextId;
    case kFunctionKey:
    // Key and consumer functions share one title.
    case kFunctionConsumer: return 205;
    case kFunctionMacro: return 206;
    case kFunctionMouse: return 207;
    case kFunctionMultimedia: return 208;
    case kFunctionShortcut: return 209;
    case kFunctionLaunch: return 210;
    case kFunctionWebPage: return 211;
    case kFunctionText: return 212;
    // Unknown types get 0, which means a check mark and no tip.
    default: return 0;
  }
}

std::string BuildKeyTipText(const KeyAssignment& row, int languageId, const std::function<std::string(int)>& text) {
  switch (row.macro_type) {
    case kFunctionMacro: return MacroName(row.macro_desc, languageId, text);
    case kFunctionMouse:
      // A mouse value not found falls back to the stored description.
      if (const MouseValue* mouse = FindMouseValue(row.macro_value)) return text(mouse->textId);
      return row.macro_desc;
    case kFunctionShortcut: return text(ShortcutTextId(row.macro_value));
    default: return row.macro_desc;
  }
}

// Unlike MacroName, 1033 and 1046 both replace either prefix, so "Macro 3" under 1033 becomes
// macroWord followed by " 3".
std::string MacroDisplayName(const std::string& name, int languageId, const std::string& macroWord) {
  auto replaced = [&](const std::string& prefix) { return macroWord + name.substr(prefix.size()); };
  switch (languageId) {
    case 2052:
      if (StartsWith(name, kEnglishMacro)) return replaced(kEnglishMacro);
      break;
    case 1033:
    case 1046:
      if (StartsWith(name, kChineseMacro)) return replaced(kChineseMacro);
      if (StartsWith(name, kEnglishMacro)) return replaced(kEnglishMacro);
      break;
    default: break;
  }
  return name;
}
