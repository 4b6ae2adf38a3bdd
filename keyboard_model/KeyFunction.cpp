/*
 * Holds the tables for mouse, multimedia and shortcut function values, and turns a stored
 * KeyFunction into a chooser mark or a key-press action. Chooser items become type 2 or type 12
 * depending on their item data, and only those two types map back to an item. DecideKeyAction
 * checks each value against its table, so only listed keys, media usages, mouse bits and shortcuts
 * produce an action. ShortcutSteps expands a shortcut into ordered press and release steps.
 */
#include "keyboard_model/KeyFunction.h"

#include <array>

#include "keyboard_model/KeyCodes.h"

namespace {

// This table is searched by value, not indexed, because values 4–6 are unused and the report bits
// do not follow value order (value 7 is bit 4, value 8 is bit 3).
constexpr std::array<MouseValue, 5> kMouseValues{{
    {1, 0, 220},  // left
    {2, 2, 222},  // middle
    {3, 1, 223},  // right
    {7, 4, 227},  // button 5
    {8, 3, 228},  // button 4
}};

// play/pause, stop, previous, next, volume up, volume down, mute: the same
// texts that describe the chooser's media items.
constexpr std::array<MultimediaValue, 7> kMultimediaValues{{
    {1, 230}, {2, 231}, {3, 232}, {4, 233}, {5, 234}, {6, 235}, {7, 236},
}};

// These are the left-hand modifier key codes that KeyCodeLabel labels CTRL, ALT and WIN.
constexpr int kCtrl = 224;
constexpr int kAlt = 226;
constexpr int kWin = 227;

// Row i must have value i + 1, because FindShortcutChord indexes this table by value − 1.
constexpr std::array<ShortcutChord, 15> kShortcuts{{
    {1, kCtrl, 0x04, 0},   // Ctrl+A
    {2, kCtrl, 0x06, 0},   // Ctrl+C
    {3, kCtrl, 0x1B, 0},   // Ctrl+X
    {4, kCtrl, 0x19, 0},   // Ctrl+V
    {5, kCtrl, 0x1D, 0},   // Ctrl+Z
    {6, kCtrl, 0x16, 0},   // Ctrl+S
    {7, kWin, 0x08, 0},    // Win+E
    {8, kWin, 0x0F, 0},    // Win+L
    {9, kWin, 0x07, 0},    // Win+D
    {10, kAlt, 0x2B, 0},   // Alt+Tab
    {11, kWin, 0x10, 0},   // Win+M
    {12, kCtrl, 0x1A, 0},  // Ctrl+W
    {13, kAlt, 0x2C, 0x1B},  // Alt+Space, then X (maximise)
    {14, kAlt, 0x2C, 0x11},  // Alt+Space, then N (minimise)
    {15, kAlt, 0x3D, 0},   // Alt+F4
}};

constexpr int kFirstConsumerItem = 500;

}  // namespace

std::span<const MouseValue> MouseValues() { return kMouseValues; }

const MouseValue* FindMouseValue(int value) {
  for (const MouseValue& m : kMouseValues) {
    if (m.value == value) return &m;
  }
  return nullptr;
}

std::span<const MultimediaValue> MultimediaValues() { return kMultimediaValues; }

std::span<const ShortcutChord> ShortcutChords() { return kShortcuts; }

const ShortcutChord* FindShortcutChord(int value) {
  // Example: value 15 gives index 14, Alt+F4; values 0 and 16 give null.
  return value >= 1 && value <= static_cast<int>(kShortcuts.size()) ? &kShortcuts[static_cast<size_t>(value - 1)]
                                                                     : nullptr;
}

std::vector<KeyStep> ShortcutSteps(int value) {
  const ShortcutChord* chord = FindShortcutChord(value);
  if (!chord) return {};
  // The modifier goes down first so the key is pressed under it, and the releases mirror the
  // presses in reverse. Example: value 13 gives Alt down, Space down, X down, X up, Space up, Alt
  // up.
  std::vector<KeyStep> steps{{chord->modifier, true}, {chord->key, true}};
  if (chord->second) {
    steps.push_back({chord->second, true});
    steps.push_back({chord->second, false});
  }
  steps.push_back({chord->key, false});
  steps.push_back({chord->modifier, false});
  return steps;
}

KeyFunction FunctionForChooserItem(int itemData, int value, int value2, const std::string& label) {
  // Example: item data 499 gives type 2 and 500 gives type 12. The two extra values go into
  // macro_value2 and macro_value3.
  return {itemData < kFirstConsumerItem ? kFunctionKey : kFunctionConsumer, itemData, value, value2, label};
}

bool SelectsChooserItem(const KeyFunction& f, int itemData, int value, int value2) {
  if (f.macro_type != kFunctionKey && f.macro_type != kFunctionConsumer) return false;
  // All three values must match, so items that share item data but differ in their extra values
  // stay distinct.
  return f.macro_value == itemData && f.macro_value2 == value && f.macro_value3 == value2;
}

ChooserItemKey ChooserItemFor(const KeyFunction& f) {
  if (f.macro_type != kFunctionKey && f.macro_type != kFunctionConsumer) return {};
  return {f.macro_value, f.macro_value2, f.macro_value3};
}

KeyAction DecideKeyAction(const KeyFunction& f) {
  switch (f.macro_type) {
    case kFunctionKey:
      // Media codes are checked first, so codes 232–249 send their consumer usage; for example,
      // 238 sends 0xCD. The keyboard range below therefore ends at 231.
      if (const MediaKey* media = FindMediaKey(f.macro_value)) return {KeyAction::kConsumerUsage, media->consumerUsage};
      // Usages index a 256-bit report bitmap; nothing below 1 is a key.
      if (f.macro_value > 0 && f.macro_value < kFirstMediaCode) return {KeyAction::kKeyboardUsage, f.macro_value};
      return {};
    case kFunctionMouse:
      if (const MouseValue* mouse = FindMouseValue(f.macro_value)) return {KeyAction::kMouseButton, mouse->reportBit};
      return {};
    case kFunctionMacro:
      // The macro id is passed on without being checked against any table.
      return {KeyAction::kQueueMacro, f.macro_value, true};
    case kFunctionShortcut:
      if (FindShortcutChord(f.macro_value)) return {KeyAction::kShortcut, f.macro_value, true};
      return {};
    default:
      return {};
  }
}
