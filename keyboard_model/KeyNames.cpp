/*
 * Produces the labels shown for key codes and the names of captured key events. VirtualKeyName
 * keeps only key-down and key-up messages and normalises the virtual key: keypad scan codes are
 * fixed for hook events, then the generic modifiers become left-hand ones. It then takes a fixed
 * name, or falls back to LayoutKeyName, which asks the layout source using the key's Linux code.
 * KeyCodeLabel works on key codes alone, through arithmetic runs and a label table.
 */
#include "keyboard_model/KeyNames.h"

#include <array>

#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/LinuxKeyTable.h"
#include "platform/KeyNameSource.h"

namespace {

struct Label {
  int code;
  const char* text;
};

// Only codes outside KeyCodeLabel's arithmetic runs need a row here; a row for a code inside a run
// would never be reached, which is why 88 and 99 sit on either side of the keypad digits.
constexpr Label kLabels[] = {
    {40, "ENTER"},   {41, "ESC"},     {42, "backspace"}, {43, "TAB"},    {44, "SPACE"},  {45, "-_"},
    {46, "+="},      {47, "[{"},      {48, "]}"},        {49, "\\"},     {51, ";:"},     {52, "'"},
    {53, "~`"},      {54, "<,"},      {55, ">."},        {56, "/?"},     {57, "CAPS"},   {70, "PRTSC"},
    {71, "SCRLK"},   {72, "PASE"},    {73, "INS"},       {74, "HOME"},   {75, "PG UP"},  {76, "DEL"},
    {77, "END"},     {78, "PG DN"},   {79, "RIGHT"},     {80, "LEFT"},   {81, "DOWN"},   {82, "UP"},
    {83, "NumLock"}, {84, "/"},       {85, "*"},         {86, "-"},      {87, "+"},      {88, "Enter"},
    {99, "."},       {101, "MENU"},   {175, "FN"},       {224, "CTRL"},  {225, "SHIFT"}, {226, "ALT"},
    {227, "WIN"},    {228, "RCTRL"},  {229, "RSHIFT"},   {230, "RALT"},
};

constexpr int kKeyDown = 256;
constexpr int kKeyUp = 257;
constexpr int kSysKeyDown = 260;
constexpr int kSysKeyUp = 261;

// Keypad keys reported by the hook under their navigation meaning (Num Lock
// off) carry these scan codes without the extended flag; recording keeps
// them as the keypad digits, so a macro replays the same physical key.
constexpr std::array<std::array<int, 2>, 11> kKeypadByScanCode{{
    {71, 103}, {72, 104}, {73, 105}, {75, 100}, {76, 101}, {77, 102},
    {79, 97},  {80, 98},  {81, 99},  {82, 96},  {83, 110},
}};
// NormalisedHookKey treats this scan code with the extended flag set as keypad Enter.
constexpr int kEnterScanCode = 28;
constexpr int kKeypadEnterVirtualKey = 108;

// Returns null when the layout should name the key. For hook events, a virtual key that converts
// to a media code takes the media table's name; for example, 179 gives Play/Pause.
const char* FixedName(int vk, KeyNameVariant variant) {
  switch (vk) {
    case 19: return "Pause";
    case 44: return "Print Screen";
    case 91: return "Windows";
    case 92: return "RWindows";
    case 93: return "Application";
    case 144: return "Num Lock";
    case 160: return "Shift";
    case 161: return "RShift";
    case 162: return "Ctrl";
    case 163: return "RCtrl";
    case 164: return "Alt";
    case 165: return "RAlt";
    default: break;
  }
  if (variant == KeyNameVariant::kHookEvent) {
    if (const MediaKey* media = FindMediaKey(VirtualKeyToKeyCode(vk)); media && media->virtualKey == vk) {
      return media->name;
    }
  }
  return nullptr;
}

int NormalisedHookKey(const KeyEvent& e, bool pressed) {
  // The listed scan codes count as keypad keys only when the flags are 0 on press or 128 (key-up
  // bit alone) on release, meaning the key is not extended. Example: scan code 71 with no extended
  // flag gives 103.
  if (e.flags == (pressed ? 0 : 128)) {
    for (const auto& [scan, vk] : kKeypadByScanCode) {
      if (e.scanCode == scan) return vk;
    }
  }
  // Enter's scan code with the extended flag set (flags 1 on press, 129 on release) is recorded as
  // 108.
  if (e.flags == (pressed ? 1 : 129) && e.scanCode == kEnterScanCode) return kKeypadEnterVirtualKey;
  return e.virtualKey;
}

}  // namespace

std::string KeyCodeLabel(int code) {
  // Example: code 4 gives A and code 29 gives Z.
  if (code >= 4 && code <= 29) return std::string(1, static_cast<char>('A' + code - 4));
  // Codes 30–39 index the digit string, so 39 gives 0; keypad codes 89–98 index the same string.
  if (code >= 30 && code <= 39) return std::string(1, "1234567890"[code - 30]);
  if (code >= 89 && code <= 98) return std::string(1, "1234567890"[code - 89]);
  // Example: code 58 gives F1 and code 69 gives F12.
  if (code >= 58 && code <= 69) return "F" + std::to_string(code - 57);
  for (const Label& label : kLabels) {
    if (label.code == code) return label.text;
  }
  return {};
}

std::string LayoutKeyName(int vk, const platform::KeyNameSource* layout) {
  const KeyCodeEntry* entry = FindByVirtualKey(vk);
  if (!entry) return {};
  // A null layout or an empty layout name falls back to the table's name, but only for keys that
  // have a key code; any other key stays unnamed.
  std::string name = layout ? layout->KeyName(entry->linuxCode) : std::string();
  if (name.empty() && VirtualKeyToKeyCode(vk) != kKeyCodeNone) name = entry->name;
  return name;
}

NamedKey VirtualKeyName(const KeyEvent& event, KeyNameVariant variant, const platform::KeyNameSource* layout) {
  // Both normal and system key-down messages count as presses; any message other than the four key
  // messages returns an unnamed result.
  const bool pressed = event.message == kKeyDown || event.message == kSysKeyDown;
  if (!pressed && event.message != kKeyUp && event.message != kSysKeyUp) return {};

  // Raw input keeps the virtual key as reported; only hook events get the keypad and Enter fixes.
  int vk = variant == KeyNameVariant::kHookEvent ? NormalisedHookKey(event, pressed) : event.virtualKey;
  if (vk == 0) return {};
  // The generic modifiers are recorded as their left-hand keys, so a macro
  // holds the same code whichever way the capture reported the key.
  if (vk >= 16 && vk <= 18) vk = vk == 16 ? 160 : vk == 17 ? 162 : 164;

  // From here on named is true even if the name stays empty, so callers can tell a nameless key
  // event from a skipped event.
  NamedKey named{true, vk, {}};
  if (const char* fixed = FixedName(vk, variant)) {
    named.name = fixed;
  } else {
    named.name = LayoutKeyName(vk, layout);
  }
  return named;
}
