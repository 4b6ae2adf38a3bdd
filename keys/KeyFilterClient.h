#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
// each other); callbacks run on the monitor thread while it holds the
// callback lock. None of Start/StopKeyMonitor, CloseFilter or
// RemoveKeyCallback may be called from a callback: stopping the monitor
// waits for it.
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

  // Appends a callback; the result names it for RemoveKeyCallback.
  int AddKeyCallback(KeyCallback callback);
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
    int id;
    KeyCallback function;
  };

  bool Send(uint32_t code, std::span<const uint8_t> input);
  void Monitor();

  platform::KeyFilterDevice& m_filter;
  platform::Clock& m_clock;

  std::mutex m_callbackLock;
  std::vector<Callback> m_callbacks;
  int m_nextCallbackId = 1;

  std::mutex m_monitorLock;  // start and stop
  std::thread m_thread;
  std::atomic<std::thread::id> m_monitorId{};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
};
