#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "device/DeviceRefresh.h"

// The commands the pages queue for the device worker, beyond those a device
// refresh queues itself (kFirstRefreshCommand 1, kArrivalCommand 2,
// kRemovalCommand 3, kReloadPagesCommand 5, kFirmwareCheckCommand 13).
enum WorkerCommand : int {
  kSendLightCommand = 7,       // send the light settings (with the wait dialog)
  kSendKeyColoursCommand = 8,  // send the per-key colour table (with the wait dialog)
  kFactoryResetCommand = 10,   // restore the keyboard's defaults (with the wait dialog)
  kStartupCommand = 12,        // one-time start-up step
  kProgramDownloadCommand = 14,
  kFirmwareDownloadCommand = 15,
};

// What the worker asks of the main window. Every call comes from the worker's
// thread; a call that touches the window posts to the user-interface thread.
class DeviceWorkerHost {
 public:
  virtual ~DeviceWorkerHost() = default;
  // True when the device link is open and a configured keyboard is present.
  virtual bool IsDeviceConnected() = 0;
  // True while any keyboard interface is open; without one, queued macros
  // wait.
  virtual bool IsAnyInterfaceOpen() = 0;
  // Disables the main window while a device command runs, and enables it after.
  virtual void SetWindowEnabled(bool enabled) = 0;
  // Closes the wait dialog that the page opened when it queued the command.
  virtual void CloseWaitDialog() = 0;
  // Does the work of one command on the worker's thread.
  virtual void RunCommand(int command) = 0;
  // Whether a frame of live colours is due now (lighting page shown, live
  // effect on, a model that takes colour frames), and streaming it.
  virtual bool WantsLiveColours() = 0;
  virtual void StreamLiveColours() = 0;
  // Plays one software macro through the virtual device.
  virtual void PlayMacro(int macroId) = 0;
  // The oldest macro a macro key queued since the last step; false when
  // none waits. The worker moves them to its own queue before each step.
  virtual bool TakeKeyMacro(int& macroId) {
    (void)macroId;
    return false;
  }
};

// The device worker: one step every 16 ms on a thread of its own. A step runs
// the first queued command; with an empty queue it streams live colours; then
// it plays one queued software macro (after an idle step only while a
// keyboard interface is open). The two queues share one lock, so the
// user-interface thread can push while the worker pops.
class DeviceWorker {
 public:
  static constexpr int kStepMs = 16;

  explicit DeviceWorker(DeviceWorkerHost& host);
  ~DeviceWorker();
  DeviceWorker(const DeviceWorker&) = delete;
  DeviceWorker& operator=(const DeviceWorker&) = delete;

  void PushCommand(int command);
  void PushMacro(int macroId);
  // Drops every queued macro (a profile switch or an unplugged keyboard).
  void ClearMacros();
  std::vector<int> QueuedCommands() const;
  std::vector<int> QueuedMacros() const;

  // One step, on the worker's thread (or a test's).
  void Step();

  // Starts the thread. False when it runs already.
  bool Start();
  // Stops the thread after the step it is in and waits for it. Safe to call
  // twice and without Start.
  void Stop();
  bool IsRunning() const;

 private:
  void Run();
  // Commands that open the wait dialog before they are queued.
  static bool ShowsWaitDialog(int command);

  DeviceWorkerHost& m_host;
  mutable std::mutex m_queueLock;  // both queues
  std::deque<int> m_commands;
  std::deque<int> m_macros;

  mutable std::mutex m_runLock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};
