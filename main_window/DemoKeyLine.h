#pragma once

#include <mutex>
#include <cstdint>
#include <string>
#include <vector>

// The caption line of the demo: the key last pressed on the simulated
// keyboard and what reached the computer for it, for example
// "A → Left Ctrl + C" for a key that plays a shortcut, "B → B" for a key
// that keeps its own function and "D → —" for a disabled one. The simulated
// devices report from their own threads; Text may be read from any thread.
class DemoKeyLine {
 public:
  // A key of the simulated keyboard went down: a new line starts.
  void KeyPressed(int keyCode);
  // What reached the computer: a key that passed the filter, and what the
  // virtual device pressed (keyboard usage, mouse button bit, consumer
  // usage). Only presses are shown.
  void SystemKey(int keyCode, bool pressed);
  void VirtualKey(int usage, bool pressed);
  void VirtualButton(int bit, bool pressed);
  void VirtualConsumer(int usage, bool pressed);

  // A frame the simulated keyboard received: the line shows its first
  // bytes until the next key.
  void KeyboardFrame(const std::vector<uint8_t>& bytes);

  // "" before the first key; the label goes in front.
  std::string Text(const std::string& label) const;

 private:
  void Add(const std::string& name);

  mutable std::mutex m_lock;
  std::string m_key;
  std::string m_frame;  // hex of the last frame, when it came after the last key
  std::vector<std::string> m_outputs;
};
