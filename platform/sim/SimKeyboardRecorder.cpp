/*
 * Passes keys given to Press to the callback given to Start, using two mutexes. m_lock guards the
 * recording flag and the callback, and m_delivery is held through each delivery. Stop clears the
 * flag first, then waits on m_delivery, then drops the callback.
 */
#include "platform/sim/SimKeyboardRecorder.h"

namespace platform::sim {

// Stopping here waits for any delivery in progress before the members are destroyed.
SimKeyboardRecorder::~SimKeyboardRecorder() { Stop(); }

bool SimKeyboardRecorder::Start(std::function<void(const RecordedKey&)> onKey) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Starting again while recording succeeds and keeps the first callback.
  if (m_recording) return true;
  if (!m_startError.empty()) {
    m_error = m_startError;
    return false;
  }
  m_error.clear();
  m_onKey = std::move(onKey);
  m_recording = true;
  return true;
}

void SimKeyboardRecorder::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_recording = false;
  }
  // A key being delivered finishes before Stop returns; later ones find the
  // recorder stopped.
  std::lock_guard<std::mutex> delivery(m_delivery);
  std::lock_guard<std::mutex> guard(m_lock);
  m_onKey = nullptr;
}

bool SimKeyboardRecorder::IsRecording() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_recording;
}

bool SimKeyboardRecorder::IsGrabbed() const { return IsRecording(); }

std::string SimKeyboardRecorder::LastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_error;
}

void SimKeyboardRecorder::SetStartError(std::string error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_startError = std::move(error);
}

bool SimKeyboardRecorder::Press(int linuxCode, bool pressed, int64_t timeMicroseconds, int scanCode) {
  // Because m_delivery is held across the callback, the callback must not call Stop or Press,
  // which would lock it again on the same thread.
  std::lock_guard<std::mutex> delivery(m_delivery);
  std::function<void(const RecordedKey&)> onKey;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_recording) return false;
    // The callback is copied so m_lock is free while it runs, letting it call IsRecording or
    // LastError.
    onKey = m_onKey;
  }
  if (onKey) onKey({linuxCode, scanCode, pressed, timeMicroseconds});
  return true;
}

}  // namespace platform::sim
