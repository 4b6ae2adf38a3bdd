#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The machine's input event nodes as sysfs describes them, and a plain
// reader of one, for tests of the key filter and the virtual device.

struct InputNode {
  std::string devNode;    // "/dev/input/event3"
  std::string name;       // the device's name
  std::string inputName;  // "input7": unique for the device's lifetime, never reused
  // HID_ID and HID_PHYS of the HID device underneath; empty for uinput
  // devices, which have none.
  std::string hidId;
  std::string hidPhys;
};

std::vector<InputNode> InputNodes();

// Waits (10 s at most) until exactly one node matches; empty on timeout.
InputNode WaitForNode(const std::function<bool(const InputNode&)>& match);
// Waits (10 s at most) until no node matches; false on timeout.
bool WaitUntilNoNode(const std::function<bool(const InputNode&)>& match);

// Matchers: the event node of a uhid keyboard's interface (its HID_PHYS
// ends with "/input<n>") whose name ends with `suffix`, and a uinput device
// of that name.
std::function<bool(const InputNode&)> KeyboardNode(uint16_t vendorId, uint16_t productId, int interfaceNumber,
                                                   const std::string& suffix = "");
std::function<bool(const InputNode&)> UinputNode(const std::string& name);

// A reader of one node, as any other program would open it.
class EventReader {
 public:
  explicit EventReader(const std::string& devNode);
  ~EventReader();
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  // Reads until the event `line` ("KEY_A 0") has come, or the timeout
  // passed; returns what came, as lines like that one, up to it (frame
  // ends are left out). What came after it is left for the next call.
  std::vector<std::string> ReadUntil(const std::string& line,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // What is there to read now, without waiting.
  std::vector<std::string> Pending();
  // The keys the kernel holds pressed on the device (EVIOCGKEY).
  std::set<int> HeldKeys() const;
  // The device went away under the reader.
  bool Gone() const { return m_gone; }

 private:
  // Reads what is there into m_unread; false when nothing was.
  bool ReadSome();
  int m_fd = -1;
  std::deque<std::string> m_unread;
  bool m_gone = false;
};

// The line EventReader gives an event.
std::string EventLine(unsigned type, unsigned code, int value);
