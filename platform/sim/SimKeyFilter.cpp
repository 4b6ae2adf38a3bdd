/*
 * Simulates a key filter driver in memory. Request handles the driver's request codes. A read
 * request blocks in ReadEvent until PressKey queues a held-back key, the filter closes, or reads
 * are cancelled. One mutex guards all state. One condition variable wakes blocked readers and the
 * test's WaitUntil calls when the queue, the open state, the cancel flag or the count of waiting
 * readers changes. Close drops the table and the queue, but keeps the log of requests and passed
 * keys.
 */
#include "platform/sim/SimKeyFilter.h"

#include <algorithm>

namespace platform::sim {

bool SimKeyFilter::Open() {
  std::lock_guard<std::mutex> guard(m_lock);
  // A second Open succeeds at once, even if an open error was injected after the first.
  if (m_open) return true;
  if (!m_openError.empty()) {
    m_lastError = m_openError;
    return false;
  }
  m_open = true;
  m_lastError.clear();
  return true;
}

void SimKeyFilter::Close() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_open = false;
  m_table.clear();
  // The filter lets go of the keyboard: what it held back is gone, and the
  // releases still to come reach the system.
  m_events.clear();
  std::erase_if(m_heldWithheld, [](const auto& held) { return held.second; });
  // Wakes readers blocked in ReadEvent, which then return false because the filter is closed.
  m_changed.notify_all();
}

bool SimKeyFilter::IsOpen() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_open;
}

std::string SimKeyFilter::LastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastError;
}

bool SimKeyFilter::Request(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Each request is logged before any check, so tests also see requests sent to a closed filter
    // or with a bad size.
    m_requests.push_back({code, std::vector<uint8_t>(input.begin(), input.end())});
    if (!m_open) return false;
    switch (code) {
      case kFilterLoadTable:
        // Only two sizes are accepted, a full key table and a clearing one; any other size leaves
        // the old table in place.
        if (input.size() != kKeyTableBytes && input.size() != kClearTableBytes) return false;
        m_table = KeyTableCodes(input);
        return true;
      case kFilterFirstStart:
      case kFilterSecondStart:
        return true;
      case kFilterReadKeyEvent:
        if (output.size() != kKeyEventBytes) return false;
        break;
      default:
        return false;
    }
  }
  // The lock is released first because ReadEvent blocks and takes it again; holding it here would
  // keep PressKey from ever queuing the event.
  return ReadEvent(output);
}

bool SimKeyFilter::ReadEvent(std::span<uint8_t> output) {
  std::unique_lock<std::mutex> guard(m_lock);
  // Counting the reader and notifying lets WaitUntilDrained see that a reader is blocked waiting
  // for the next event.
  ++m_waitingReaders;
  m_changed.notify_all();
  m_changed.wait(guard, [&] { return m_cancelled || !m_open || !m_events.empty(); });
  --m_waitingReaders;
  // Cancel and close win over queued events: a cancelled read leaves the queue as it is, and the
  // read fails.
  if (m_cancelled || !m_open) return false;
  const auto bytes = EncodeKeyEvent(m_events.front());
  m_events.pop_front();
  std::copy(bytes.begin(), bytes.end(), output.begin());
  m_changed.notify_all();
  return true;
}

void SimKeyFilter::CancelReads(bool cancelled) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The flag stays set until it is cleared again, so each read in between fails at once.
  m_cancelled = cancelled;
  m_changed.notify_all();
}

bool SimKeyFilter::PressKey(int keyCode, bool pressed) {
  std::function<void(int, bool)> observer;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Only an open filter holds keys back, and only keys listed in the loaded table.
    bool withheld = m_open && std::find(m_table.begin(), m_table.end(), keyCode) != m_table.end();
    const auto held = m_heldWithheld.find(keyCode);
    if (held != m_heldWithheld.end()) {
      // A repeated press or the release follows the first press's way.
      withheld = held->second;
      if (!pressed) m_heldWithheld.erase(held);
    } else if (pressed) {
      m_heldWithheld[keyCode] = withheld;
    }
    if (withheld) {
      m_events.push_back({keyCode, kKeyEventKind, pressed});
      m_changed.notify_all();
      return true;
    }
    m_passed.push_back({keyCode, pressed});
    // The observer is copied and called after the lock is released, so it may call back into the
    // filter.
    observer = m_observer;
  }
  if (observer) observer(keyCode, pressed);
  return false;
}

void SimKeyFilter::SetPassThroughObserver(std::function<void(int keyCode, bool pressed)> observer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_observer = std::move(observer);
}

void SimKeyFilter::SetOpenError(const std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_openError = error;
}

std::vector<SimKeyFilter::SentRequest> SimKeyFilter::Requests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_requests;
}

void SimKeyFilter::ClearRequests() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_requests.clear();
}

std::vector<SimKeyFilter::PassedKey> SimKeyFilter::PassedKeys() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_passed;
}

std::vector<int> SimKeyFilter::TableCodes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_table;
}

size_t SimKeyFilter::QueuedEvents() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events.size();
}

bool SimKeyFilter::WaitUntilDrained(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, limit, [&] { return m_events.empty() && m_waitingReaders > 0; });
}

bool SimKeyFilter::WaitUntilRead(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, limit, [&] { return m_events.empty(); });
}

}  // namespace platform::sim
