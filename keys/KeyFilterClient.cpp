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
  std::lock_guard<std::mutex> guard(m_callbackLock);
  const int id = m_nextCallbackId++;
  m_callbacks.push_back({id, std::move(callback)});
  return id;
}

void KeyFilterClient::RemoveKeyCallback(int id) {
  std::lock_guard<std::mutex> guard(m_callbackLock);
  std::erase_if(m_callbacks, [id](const Callback& c) { return c.id == id; });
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
    std::lock_guard<std::mutex> guard(m_callbackLock);
    for (const Callback& callback : m_callbacks) {
      if (callback.function(event.kind, event.keyCode, event.pressed) != 0) break;
    }
  }
}
