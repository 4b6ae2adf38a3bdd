#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/InputCodes.h"
#include "platform/KeyFilterDevice.h"
#include "platform/linux/EvdevFrameFilter.h"

struct libevdev;
struct libevdev_uinput;

namespace platform {

// One event node of a catalogued keyboard under the key filter: the node
// grabbed, and a uinput clone with the same capabilities that sends on
// whatever the filter lets through. Lights the system sets on the clone are
// passed back to the keyboard. The object is used by one thread; destroying
// it lets go of the keyboard and removes the clone, and the kernel releases
// whatever the clone held.
class EvdevKeyboardNode {
 public:
  EvdevKeyboardNode(std::string devNode, std::string sysPath);
  ~EvdevKeyboardNode();
  EvdevKeyboardNode(const EvdevKeyboardNode&) = delete;
  EvdevKeyboardNode& operator=(const EvdevKeyboardNode&) = delete;

  const std::string& DevNode() const { return m_devNode; }
  const std::string& SysPath() const { return m_sysPath; }

  // Opens the node and makes its clone, then grabs the node as soon as no
  // key is held on it: a key held at the grab would stay pressed for every
  // other reader, which would never see its release. Nothing is grabbed
  // unless the clone exists, so the keyboard keeps working unfiltered when
  // it cannot be made. False, with the reason in `error`, when the node
  // cannot be opened or the clone made; the node is then as it was.
  bool Arm(std::span<const InputCode> codes, std::span<const int> table, std::string& error);
  bool Armed() const { return m_clone != nullptr; }
  bool Grabbed() const { return m_grabbed; }

  void SetTable(std::span<const int> table);

  // What to wait on: the node, and the clone's uinput descriptor that the
  // lights come back on. -1 while not armed.
  int Fd() const { return m_fd; }
  int CloneFd() const;

  // Reads everything the keyboard sent: the clone sends on what passes,
  // and the withheld keys' presses and releases are appended to `keys`.
  // False when the keyboard is gone.
  bool ReadKeyboard(std::vector<FilterKeyEvent>& keys);
  // Passes the lights set on the clone to the keyboard.
  void ForwardLights();

 private:
  // Reads and drops what is waiting; false when the keyboard is gone.
  bool Drain();
  bool AnyKeyHeld() const;
  // False when the keyboard is gone.
  bool GrabWhenNoKeyIsHeld();
  void Release();

  std::string m_devNode, m_sysPath;
  int m_fd = -1;
  libevdev* m_device = nullptr;
  libevdev_uinput* m_clone = nullptr;
  std::optional<EvdevFrameFilter> m_filter;
  bool m_grabbed = false;
};

// The error text of a keyboard node that cannot be opened (errno `error`).
std::string DescribeKeyboardNodeError(const std::string& devNode, int error);

}  // namespace platform
