#include "session/DeviceWorker.h"

#include <algorithm>

DeviceWorker::DeviceWorker(DeviceWorkerHost& host) : m_host(host) {}

DeviceWorker::~DeviceWorker() { Stop(); }

void DeviceWorker::PushCommand(int command) {
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_commands.push_back(command);
  }
  WakeFromOutside();
}

void DeviceWorker::WakeFromOutside() {
  // What another thread asks for runs at once rather than on the next
  // step's deadline; what a step queues itself waits for the pace.
  if (!m_thread.IsLoopThread()) m_thread.Wake();
}

bool DeviceWorker::PushCommandOnce(int command) {
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (std::find(m_commands.begin(), m_commands.end(), command) != m_commands.end()) return false;
    m_commands.push_back(command);
  }
  WakeFromOutside();
  return true;
}

void DeviceWorker::PushMacro(int macroId) {
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_macros.push_back(macroId);
  }
  WakeFromOutside();
}

void DeviceWorker::PushTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_tasks.push_back(std::move(task));
  }
  WakeFromOutside();
}

void DeviceWorker::ClearMacros() {
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_macros.clear();
}

std::vector<int> DeviceWorker::QueuedCommands() const {
  std::lock_guard<std::mutex> guard(m_queueLock);
  return {m_commands.begin(), m_commands.end()};
}

std::vector<int> DeviceWorker::QueuedMacros() const {
  std::lock_guard<std::mutex> guard(m_queueLock);
  return {m_macros.begin(), m_macros.end()};
}

bool DeviceWorker::HasQueuedWork() const {
  std::lock_guard<std::mutex> guard(m_queueLock);
  return !m_commands.empty() || !m_macros.empty() || !m_tasks.empty();
}

void DeviceWorker::Step() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    tasks.swap(m_tasks);
  }
  for (auto& task : tasks) task();
  for (int macro = 0; m_host.TakeKeyMacro(macro);) PushMacro(macro);
  int command = 0;
  bool haveCommand = false;
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (!m_commands.empty()) {
      command = m_commands.front();
      haveCommand = true;
    }
  }

  if (haveCommand) {
    // The command stays queued while it runs, so a page that looks sees it.
    const bool linkCommand = RunsWithoutKeyboard(command);
    if (linkCommand) m_host.RunCommand(command);
    const bool connected = m_host.IsDeviceConnected();
    if (connected && !linkCommand) {
      m_host.DeviceCommandBusy(true, command);
      m_host.RunCommand(command);
      m_host.DeviceCommandBusy(false, command);
    } else if (!connected && !linkCommand) {
      // A dropped command closes its wait dialog too: nothing else would.
      m_host.DeviceCommandDropped(command);
    }
    {
      std::lock_guard<std::mutex> guard(m_queueLock);
      if (!m_commands.empty()) m_commands.pop_front();
    }
    if (!connected) return;
  } else {
    if (m_host.WantsLiveColours()) m_host.StreamLiveColours();
    if (!m_host.IsAnyInterfaceOpen()) return;
  }

  int macro = 0;
  unsigned ticket = 0;
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_macros.empty()) return;
    macro = m_macros.front();
    m_macros.pop_front();
    ticket = m_host.MacroTicket();
  }
  m_host.PlayMacro(macro, ticket);
}

bool DeviceWorker::Start() {
  return m_thread.Start([this] { Step(); });
}

void DeviceWorker::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_macros.clear();
    m_tasks.clear();
  }
  // A step ends within its device operation's own limit (the kernel fails a
  // HID transfer after 5 s) or, playing a macro, when its player is stopped;
  // leaving the thread behind would let it run on a destroyed session.
  m_thread.Stop();
}

bool DeviceWorker::IsRunning() const { return m_thread.IsRunning(); }
