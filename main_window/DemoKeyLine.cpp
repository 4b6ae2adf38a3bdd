/*
 * Keeps the demo status line: the last simulated key and up to eight outputs it produced, or the
 * raw bytes of the last keyboard frame. Every member takes m_lock, so the writers and Text may run
 * on different threads.
 */
#include "main_window/DemoKeyLine.h"

#include <cstdio>

#include "keyboard_model/KeyNames.h"
#include "keyboard_model/LinuxKeyTable.h"

namespace {

constexpr int kMaxOutputs = 8;  // a typed text shows its start

// Tries the key label, then the key table's name, then "#" with the number, e.g. "#300".
std::string KeyName(int keyCode) {
  std::string label = KeyCodeLabel(keyCode);
  if (!label.empty()) return label;
  const KeyCodeEntry* entry = FindByKeyCode(keyCode);
  return entry && entry->name ? entry->name : "#" + std::to_string(keyCode);
}

}  // namespace

void DemoKeyLine::KeyPressed(int keyCode) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_key = KeyName(keyCode);
  // A new key clears the previous key's outputs and frame, so Text shows this key only.
  m_outputs.clear();
  m_frame.clear();
}

void DemoKeyLine::KeyboardFrame(const std::vector<uint8_t>& bytes) {
  // At most six bytes are shown; a 9-byte frame reads "← 00 00 04 00 00 00 …".
  constexpr size_t kShown = 6;
  std::string hex = "\u2190";
  for (size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    // " %02X" writes a space, two hex digits and the terminator, exactly 4 bytes.
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02X", bytes[i]);
    hex += byte;
  }
  if (bytes.size() > kShown) hex += " \u2026";
  std::lock_guard<std::mutex> guard(m_lock);
  m_frame = hex;
}

void DemoKeyLine::Add(const std::string& name) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (static_cast<int>(m_outputs.size()) < kMaxOutputs) m_outputs.push_back(name);
}

void DemoKeyLine::SystemKey(int keyCode, bool pressed) {
  if (pressed) Add(KeyName(keyCode));
}

void DemoKeyLine::VirtualKey(int usage, bool pressed) {
  if (pressed) Add(KeyName(usage));
}

void DemoKeyLine::VirtualButton(int bit, bool pressed) {
  if (!pressed) return;
  const KeyCodeEntry* entry = FindByMouseBit(bit);
  // Bits count from 0, so bit 0 shows as "Mouse 1".
  Add(entry && entry->name ? entry->name : "Mouse " + std::to_string(bit + 1));
}

void DemoKeyLine::VirtualConsumer(int usage, bool pressed) {
  if (!pressed || usage == 0) return;
  const KeyCodeEntry* entry = FindByConsumerUsage(usage);
  Add(entry && entry->name ? entry->name : "#" + std::to_string(usage));
}

std::string DemoKeyLine::Text(const std::string& label) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // A frame takes precedence over the key. With neither, the line is empty; a key with no outputs
  // shows a dash.
  if (!m_frame.empty()) return label + " " + m_frame;
  if (m_key.empty()) return "";
  std::string text = label + " " + m_key + " \u2192 ";
  if (m_outputs.empty()) return text + "\u2014";
  for (size_t i = 0; i < m_outputs.size(); ++i) text += (i ? " + " : "") + m_outputs[i];
  return text;
}
