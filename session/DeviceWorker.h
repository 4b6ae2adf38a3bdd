#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "base/PacedThread.h"
#include "device/WorkerCommand.h"

// What the worker asks of the session. Every call comes from the worker's
// thread.
class DeviceWorkerHost {
 public:
  virtual ~DeviceWorkerHost() = default;
  // True when the device link is open and a configured keyboard is present.
  virtual bool IsDeviceConnected() = 0;
  // True while any keyboard interface is open; without one, queued macros
  // wait.
  virtual bool IsAnyInterfaceOpen() = 0;
  // A device command starts (busy) or ended: the window is disabled while it
  // runs, and the wait dialog its page opened closes after it.
  virtual void DeviceCommandBusy(bool busy, int command) = 0;
  // A command whose keyboard is not there was dropped.
  virtual void DeviceCommandDropped(int command) = 0;
  // Does the work of one command on the worker's thread.
  virtual void RunCommand(int command) = 0;
  // Whether a frame of live colours is due now (live effect on, a model that
  // takes colour frames), and streaming it.
  virtual bool WantsLiveColours() = 0;
  virtual void StreamLiveColours() = 0;
  // The macro player's stop ticket, read as a macro leaves the queue (under
  // the queue's lock, so a stop that drops the queue also stops that one).
  virtual unsigned MacroTicket() { return 0; }
  // Plays one software macro through the virtual device, unless a stop came
  // after `ticket`.
  virtual void PlayMacro(int macroId, unsigned ticket) = 0;
  // The oldest macro a macro key queued since the last step; false when
  // none waits. The worker moves them to its own queue before each step.
  virtual bool TakeKeyMacro(int& macroId) {
    (void)macroId;
    return false;
  }
};

// The device worker: one step every 16 ms on a thread of its own (at once
// when another thread queues something). A step runs
// the tasks handed to it, then the first queued command; with an empty queue
// it streams live colours; then it plays one queued software macro (after an
// idle step only while a keyboard interface is open). The queues share one
// lock, so any thread can push while the worker pops.
class DeviceWorker {
 public:
  static constexpr int kStepMs = 16;

  explicit DeviceWorker(DeviceWorkerHost& host);
  ~DeviceWorker();
  DeviceWorker(const DeviceWorker&) = delete;
  DeviceWorker& operator=(const DeviceWorker&) = delete;

  void PushCommand(int command);
  // Queues `command` unless it waits in the queue already; true when queued.
  bool PushCommandOnce(int command);
  void PushMacro(int macroId);
  // Work that belongs on the worker's thread (a key's profile switch, heard
  // on the key filter's thread); it runs at the start of the next step.
  void PushTask(std::function<void()> task);
  // Drops every queued macro (a profile switch or an unplugged keyboard).
  void ClearMacros();
  std::vector<int> QueuedCommands() const;
  std::vector<int> QueuedMacros() const;
  // Whether commands, tasks or macros wait.
  bool HasQueuedWork() const;

  // One step, on the worker's thread (or a test's).
  void Step();

  // Starts the thread. False when it runs already.
  bool Start();
  // Drops the queued macros and tasks, then stops the thread after the step
  // it is in and waits for it: a macro that plays must be stopped by its
  // player first. Safe to call twice and without Start.
  void Stop();
  bool IsRunning() const;

 private:
  void WakeFromOutside();

  DeviceWorkerHost& m_host;
  mutable std::mutex m_queueLock;  // every queue
  std::deque<int> m_commands;
  std::deque<int> m_macros;
  std::deque<std::function<void()>> m_tasks;

  PacedThread m_thread{"DeviceWorker", std::chrono::milliseconds(kStepMs)};
};
