#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/KeyFilterDevice.h"

// The program's side of the key filter: it loads the filter's table and runs
// the monitor thread that reads the withheld keys' events and hands each to
// the registered callbacks.
//
// Threads: the table requests, Start/StopKeyMonitor and CloseFilter run on
// the main window thread or the device worker (callers serialise them with
// each other); Add/RemoveKeyCallback may be called from any thread. Callbacks
// run on the monitor thread with no lock held: a key's function may take
// long (a shortcut's pauses, a typed text) without holding up anyone who adds
// or removes a callback meanwhile. None of Start/StopKeyMonitor or
// CloseFilter may be called from a callback: stopping the monitor waits for
// it (Start/StopKeyMonitor refuse there).
class KeyFilterClient {
 public:
  // Returns non-zero when it took the event: later callbacks do not see it.
  using KeyCallback = std::function<int(int kind, int keyCode, bool pressed)>;

  KeyFilterClient(platform::KeyFilterDevice& filter, platform::Clock& clock);
  // Stops the monitor.
  ~KeyFilterClient();
  KeyFilterClient(const KeyFilterClient&) = delete;
  KeyFilterClient& operator=(const KeyFilterClient&) = delete;

  bool OpenFilter();
  // Stops the monitor and, when the filter is open, empties its table.
  void CloseFilter();
  bool IsFilterOpen() const;
  std::string LastError() const;

  // Appends a callback; the result names it for RemoveKeyCallback. Added
  // from a callback, it sees the events after the one being handed out.
  int AddKeyCallback(KeyCallback callback);
  // When this returns, the callback is not running and never runs again,
  // and its function object has been destroyed, so whatever it refers to may
  // go: it waits for the callback to return if the monitor is in it. Called
  // from a callback, it removes at once and does not wait (a callback
  // removing another one: that one is not running; a callback removing
  // itself: it finishes its run, and its function object is destroyed by the
  // monitor afterwards).
  void RemoveKeyCallback(int id);

  // Requests; false when not delivered (and nothing is sent while the filter
  // is closed).
  bool ClearKeyTable();
  bool SetKeyTable(std::span<const uint8_t, platform::kKeyTableBytes> entries);
  bool SendFirstStart();
  bool SendSecondStart();

  // Starts a new monitor thread (stopping one that runs). False, and no
  // thread, while the filter is closed.
  bool StartKeyMonitor();
  // Ends the monitor's read, waits for the thread and leaves the filter's
  // reads usable again. Does nothing when no monitor runs.
  void StopKeyMonitor();
  bool IsMonitorRunning() const;
  // True on the monitor thread itself, where the monitor cannot be stopped.
  bool IsMonitorThread() const;

 private:
  struct Callback {
    int id = 0;
    KeyCallback function;
    bool removed = false;  // under m_callbackLock
  };

  bool Send(uint32_t code, std::span<const uint8_t> input);
  void Monitor();

  platform::KeyFilterDevice& m_filter;
  platform::Clock& m_clock;

  // The list, and which callback the monitor is in. The monitor hands an
  // event to a copy of the list, so the list may change meanwhile; a
  // callback removed from it is marked and skipped.
  std::mutex m_callbackLock;
  std::condition_variable m_callbackReturned;
  std::vector<std::shared_ptr<Callback>> m_callbacks;
  int m_nextCallbackId = 1;
  int m_runningCallback = 0;  // its id, 0 for none

  std::mutex m_monitorLock;  // start and stop
  std::thread m_thread;
  std::atomic<std::thread::id> m_monitorId{};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
};
