#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/KeyFilterDevice.h"

namespace platform::sim {

// A key filter in front of a simulated keyboard. It takes the same requests
// and byte formats as the real one and keeps the table it was given. The
// test (or the demo) plays keys with PressKey: a key in the table is held
// back and queued as a key event for the next read; every other key goes on
// to the pass-through observer, as if the system had received it.
//
// A release always takes the way its press took, whatever the table says by
// then: a key whose press reached the system must be released there too, and
// the program must see the release of a press it was given.
class SimKeyFilter : public KeyFilterDevice {
 public:
  // One request as the filter received it.
  struct SentRequest {
    uint32_t code = 0;
    std::vector<uint8_t> input;
    bool operator==(const SentRequest&) const = default;
  };
  // A key that went past the filter.
  struct PassedKey {
    int keyCode = 0;
    bool pressed = false;
    bool operator==(const PassedKey&) const = default;
  };

  bool Open() override;
  void Close() override;
  bool IsOpen() const override;
  std::string LastError() const override;
  bool Request(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) override;
  void CancelReads(bool cancelled) override;

  // Plays one key of the keyboard. True when the filter held it back (it is
  // queued for a read), false when it passed to the system.
  bool PressKey(int keyCode, bool pressed);
  // Called, outside the filter's lock, for every key that passes.
  void SetPassThroughObserver(std::function<void(int keyCode, bool pressed)> observer);
  // Open fails with this text from now on; empty: Open works again.
  void SetOpenError(const std::string& error);

  std::vector<SentRequest> Requests() const;
  void ClearRequests();
  std::vector<PassedKey> PassedKeys() const;
  // The key codes the loaded table lists, in table order.
  std::vector<int> TableCodes() const;
  size_t QueuedEvents() const;
  // Waits until every queued event was read and a reader waits for the next
  // one, which means the reader has finished with the events before. False
  // when that did not happen within `limit` (a guard against a hang, not a
  // measure of speed).
  bool WaitUntilDrained(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Waits until every queued event was read, whatever the reader does next.
  bool WaitUntilRead(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  bool ReadEvent(std::span<uint8_t> output);

  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  bool m_open = false;
  bool m_cancelled = false;
  std::string m_openError;
  std::string m_lastError;
  std::vector<int> m_table;
  std::deque<FilterKeyEvent> m_events;
  // Keys held down now, and whether their press was held back.
  std::map<int, bool> m_heldWithheld;
  int m_waitingReaders = 0;
  std::vector<SentRequest> m_requests;
  std::vector<PassedKey> m_passed;
  std::function<void(int, bool)> m_observer;
};

}  // namespace platform::sim
