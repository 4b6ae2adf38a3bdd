#include "main_window/DeviceWorker.h"

#include <chrono>

DeviceWorker::DeviceWorker(DeviceWorkerHost& host) : m_host(host) {}

DeviceWorker::~DeviceWorker() { Stop(); }

void DeviceWorker::PushCommand(int command) {
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_commands.push_back(command);
}

void DeviceWorker::PushMacro(int macroId) {
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_macros.push_back(macroId);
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

bool DeviceWorker::ShowsWaitDialog(int command) {
  return command == kSendLightCommand || command == kSendKeyColoursCommand || command == kFactoryResetCommand;
}

void DeviceWorker::Step() {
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
    // Those that run without a keyboard too: the link's own, and the
    // updates, which need the network only.
    const bool linkCommand = command == kFirstRefreshCommand || command == kArrivalCommand ||
                             command == kRemovalCommand || command == kStartupCommand ||
                             command == kProgramDownloadCommand || command == kFirmwareDownloadCommand;
    if (linkCommand) m_host.RunCommand(command);
    const bool connected = m_host.IsDeviceConnected();
    if (connected && !linkCommand) {
      m_host.SetWindowEnabled(false);
      m_host.RunCommand(command);
      if (ShowsWaitDialog(command)) m_host.CloseWaitDialog();
      m_host.SetWindowEnabled(true);
    } else if (!connected && ShowsWaitDialog(command)) {
      // A dropped command closes its wait dialog too: nothing else would.
      m_host.CloseWaitDialog();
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
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_macros.empty()) return;
    macro = m_macros.front();
    m_macros.pop_front();
  }
  m_host.PlayMacro(macro);
}

bool DeviceWorker::Start() {
  std::lock_guard<std::mutex> guard(m_runLock);
  if (m_thread.joinable()) return false;
  m_stopping = false;
  m_thread = std::thread(&DeviceWorker::Run, this);
  return true;
}

void DeviceWorker::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_runLock);
    if (!m_thread.joinable()) return;
    m_stopping = true;
  }
  m_wake.notify_all();
  // A step ends within its device operation's own limit (the kernel fails a
  // HID transfer after 5 s), so waiting for it cannot hang; leaving the
  // thread behind would let it run on a destroyed window.
  m_thread.join();
}

bool DeviceWorker::IsRunning() const {
  std::lock_guard<std::mutex> guard(m_runLock);
  return m_thread.joinable();
}

void DeviceWorker::Run() {
  std::unique_lock<std::mutex> lock(m_runLock);
  while (!m_stopping) {
    lock.unlock();
    Step();
    lock.lock();
    // The step's pace, not synchronisation: Stop wakes the wait at once.
    m_wake.wait_for(lock, std::chrono::milliseconds(kStepMs), [this] { return m_stopping; });
  }
}
