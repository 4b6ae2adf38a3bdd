#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/InputCodes.h"
#include "platform/KeyFilterDevice.h"
#include "platform/linux/UdevEventLoop.h"

struct udev_device;

namespace platform {

class EvdevKeyboardNode;

// The key filter on evdev: the event nodes of the catalogued keyboards are
// grabbed, and a uinput clone of each sends on every event except the keys
// of the table, which are reported as key events instead.
//
// Nothing is grabbed until a table lists a key; from then on each node
// keeps its grab and its clone until the filter is closed or the keyboard
// goes, so a profile switch (a clear followed by a load) never lets go of
// the keyboard. Keyboards plugged in later are taken the same way.
//
// One thread of its own serves the nodes, their clones and the udev
// monitor, and sleeps while nothing happens. Requests and CancelReads may
// come from any thread; a read waits for the next key event.
class EvdevKeyFilter : public KeyFilterDevice {
 public:
  // Key events that arrive while this many wait unread are dropped.
  static constexpr size_t kQueueLimit = 4096;

  // `codes` relates Linux codes to the table's key codes; `keyboards` are
  // the vendor and product ids of the keyboards to filter (SetKeyboards
  // tells them later). No other keyboard is touched.
  explicit EvdevKeyFilter(std::vector<InputCode> codes, DeviceIds keyboards = {});
  ~EvdevKeyFilter() override;
  EvdevKeyFilter(const EvdevKeyFilter&) = delete;
  EvdevKeyFilter& operator=(const EvdevKeyFilter&) = delete;

  // Takes effect at the next Open.
  void SetKeyboards(const DeviceIds& keyboards) override;

  // Needs /dev/uinput writable and the event nodes of every catalogued
  // keyboard present readable; none being present is no error.
  bool Open() override;
  void Close() override;
  bool IsOpen() const override;
  std::string LastError() const override;

  // A table request returns once the table is in force for the keyboards
  // present: their clones exist, and each is grabbed unless a key is held
  // on it (then it is grabbed at that key's release).
  bool Request(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) override;
  void CancelReads(bool cancelled) override;

  // Key events dropped because the queue was full, since Open.
  size_t DroppedEvents() const;

 private:
  void Run();
  // The thread's side of a table request.
  void ApplyTable();
  void ReadNodes(std::span<const pollfd> fds);
  void HandleUdevEvent(udev_device* device);
  void AddNode(udev_device* device);
  void RemoveNode(const std::string& sysPath);
  bool IsCatalogued(udev_device* device) const;
  void Queue(const std::vector<FilterKeyEvent>& events);
  void SetError(const std::string& error);

  const std::vector<InputCode> m_codes;

  std::mutex m_lifetime;  // Open, Close and SetKeyboards
  DeviceIds m_nextKeyboards;
  DeviceIds m_keyboards;  // while open: the thread's
  std::thread m_thread;
  UdevEventLoop m_loop;
  // The thread's own, and Open's and Close's while it does not run.
  std::vector<std::unique_ptr<EvdevKeyboardNode>> m_nodes;
  std::vector<int> m_nodeTable;

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
  bool m_stopping = false;
  bool m_cancelled = false;
  std::string m_error;
  std::vector<int> m_table;
  uint64_t m_tableVersion = 0, m_appliedVersion = 0;
  std::deque<FilterKeyEvent> m_queue;
  size_t m_dropped = 0;
};

}  // namespace platform
