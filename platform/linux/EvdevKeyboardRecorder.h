#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/KeyboardRecorder.h"
#include "platform/linux/UdevEventLoop.h"

struct udev_device;

namespace platform {

// The recorder on evdev: every keyboard's event node is grabbed (EVIOCGRAB)
// for as long as recording lasts, so its keys reach the recorder only.
//
// A node with a key held is grabbed only once no key is held on it: the
// rest of the system saw that press and must see its release, or the key
// would stay down for them. Keys of that node are recorded from the grab on.
// A node grabbed by another program (EVIOCGRAB fails with EBUSY; the
// program's own key filter is one) is left to it and named in LastError;
// the key filter's copy of its keyboard is an ordinary keyboard and is
// recorded, with the keys the filter lets through.
//
// One thread of its own reads the nodes and the udev monitor, sleeping until
// one of them has something. Stop and the destructor let go of every node;
// a killed program's grabs go with its descriptors, which the kernel closes.
class EvdevKeyboardRecorder : public KeyboardRecorder {
 public:
  EvdevKeyboardRecorder();
  ~EvdevKeyboardRecorder() override;
  EvdevKeyboardRecorder(const EvdevKeyboardRecorder&) = delete;
  EvdevKeyboardRecorder& operator=(const EvdevKeyboardRecorder&) = delete;

  // Fails when keyboards are present and none of them can be taken; with
  // none present it records whatever is plugged in.
  bool Start(std::function<void(const RecordedKey&)> onKey) override;
  void Stop() override;
  bool IsRecording() const override;
  std::string LastError() const override;

 private:
  class Node;

  void Run();
  void ReadNodes(std::span<const pollfd> fds);
  void HandleUdevEvent(udev_device* device);
  // Opens and, when no key is held, grabs a keyboard's node; false (with the
  // reason added to the error) when it cannot be read.
  bool AddNode(udev_device* device);
  void AddError(const std::string& error);
  void FreeAll();

  std::mutex m_lifetime;  // Start and Stop
  std::function<void(const RecordedKey&)> m_onKey;
  std::thread m_thread;
  UdevEventLoop m_loop;
  // The thread's own, and Start's and Stop's while it does not run.
  std::vector<std::unique_ptr<Node>> m_nodes;

  mutable std::mutex m_lock;
  bool m_recording = false;
  std::string m_error;
};

}  // namespace platform
