#include "keys/KeyFilterClient.h"

#include <algorithm>
#include <array>

namespace {

// How long the monitor waits before it tries again when it cannot read.
constexpr int kRetryPauseMs = 10;

}  // namespace

KeyFilterClient::KeyFilterClient(platform::KeyFilterDevice& filter, platform::Clock& clock)
    : m_filter(filter), m_clock(clock) {}

KeyFilterClient::~KeyFilterClient() { StopKeyMonitor(); }

bool KeyFilterClient::OpenFilter() { return m_filter.Open(); }

void KeyFilterClient::CloseFilter() {
  StopKeyMonitor();
  if (m_filter.IsOpen()) ClearKeyTable();
}

bool KeyFilterClient::IsFilterOpen() const { return m_filter.IsOpen(); }

std::string KeyFilterClient::LastError() const { return m_filter.LastError(); }

int KeyFilterClient::AddKeyCallback(KeyCallback callback) {
  auto entry = std::make_shared<Callback>();
  entry->function = std::move(callback);
  std::lock_guard<std::mutex> guard(m_callbackLock);
  entry->id = m_nextCallbackId++;
  m_callbacks.push_back(entry);
  return entry->id;
}

void KeyFilterClient::RemoveKeyCallback(int id) {
  // Destroyed after the lock is let go: its captures may do anything.
  KeyCallback function;
  std::unique_lock<std::mutex> lock(m_callbackLock);
  const auto found =
      std::find_if(m_callbacks.begin(), m_callbacks.end(), [id](const auto& entry) { return entry->id == id; });
  if (found == m_callbacks.end()) return;
  const std::shared_ptr<Callback> entry = *found;
  m_callbacks.erase(found);
  entry->removed = true;
  // A callback removing itself cannot wait for its own return.
  if (m_runningCallback == id && IsMonitorThread()) return;
  m_callbackReturned.wait(lock, [this, id] { return m_runningCallback != id; });
  // Marked and not running, the monitor never touches it again.
  function = std::move(entry->function);
}

bool KeyFilterClient::Send(uint32_t code, std::span<const uint8_t> input) {
  if (!m_filter.IsOpen()) return false;
  return m_filter.Request(code, input, {});
}

bool KeyFilterClient::ClearKeyTable() {
  static constexpr std::array<uint8_t, platform::kClearTableBytes> kEmpty{};
  return Send(platform::kFilterLoadTable, kEmpty);
}

bool KeyFilterClient::SetKeyTable(std::span<const uint8_t, platform::kKeyTableBytes> entries) {
  return Send(platform::kFilterLoadTable, entries);
}

bool KeyFilterClient::SendFirstStart() { return Send(platform::kFilterFirstStart, {}); }

bool KeyFilterClient::SendSecondStart() { return Send(platform::kFilterSecondStart, {}); }

bool KeyFilterClient::StartKeyMonitor() {
  if (IsMonitorThread()) return false;
  StopKeyMonitor();
  if (!m_filter.IsOpen()) return false;
  std::lock_guard<std::mutex> guard(m_monitorLock);
  m_stop = false;
  m_running = true;
  m_thread = std::thread([this] {
    m_monitorId = std::this_thread::get_id();
    Monitor();
  });
  m_monitorId = m_thread.get_id();
  return true;
}

void KeyFilterClient::StopKeyMonitor() {
  // The monitor cannot wait for itself; the caller waiting for it (which
  // may hold the lock below) would never see it end.
  if (IsMonitorThread()) return;
  std::lock_guard<std::mutex> guard(m_monitorLock);
  if (!m_thread.joinable()) return;
  m_stop = true;
  m_filter.CancelReads(true);
  m_thread.join();
  m_monitorId = std::thread::id();
  m_running = false;
  m_filter.CancelReads(false);
}

bool KeyFilterClient::IsMonitorRunning() const { return m_running; }

bool KeyFilterClient::IsMonitorThread() const {
  return m_monitorId.load() == std::this_thread::get_id();
}

void KeyFilterClient::Monitor() {
  std::array<uint8_t, platform::kKeyEventBytes> bytes{};
  std::vector<std::shared_ptr<Callback>> callbacks;  // kept to reuse its memory
  while (!m_stop) {
    bool haveCallbacks = false;
    {
      std::lock_guard<std::mutex> guard(m_callbackLock);
      haveCallbacks = !m_callbacks.empty();
    }
    if (!haveCallbacks || !m_filter.Request(platform::kFilterReadKeyEvent, {}, bytes)) {
      if (m_stop) break;
      m_clock.PauseMilliseconds(kRetryPauseMs);
      continue;
    }
    const platform::FilterKeyEvent event = platform::DecodeKeyEvent(bytes);
    {
      std::lock_guard<std::mutex> guard(m_callbackLock);
      callbacks = m_callbacks;
    }
    for (const std::shared_ptr<Callback>& callback : callbacks) {
      {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        if (callback->removed) continue;
        m_runningCallback = callback->id;
      }
      const int taken = callback->function(event.kind, event.keyCode, event.pressed);
      {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        m_runningCallback = 0;
      }
      m_callbackReturned.notify_all();
      if (taken != 0) break;
    }
    // A callback that removed itself is destroyed here, on this thread.
    callbacks.clear();
  }
}
