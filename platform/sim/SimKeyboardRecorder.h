#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/KeyboardRecorder.h"

namespace platform::sim {

// A recorder for the demo and for tests: keys are pressed by calling Press,
// which hands them to `onKey` at once, on the caller's thread, while
// recording. Keys pressed while not recording go to the rest of the system,
// which here means nowhere.
class SimKeyboardRecorder : public KeyboardRecorder {
 public:
  ~SimKeyboardRecorder() override;

  bool Start(std::function<void(const RecordedKey&)> onKey) override;
  void Stop() override;
  bool IsRecording() const override;
  std::string LastError() const override;

  // True when the key reached the recorder (and `onKey` has returned),
  // false when nothing was recording it.
  bool Press(int linuxCode, bool pressed, int64_t timeMicroseconds, int scanCode = 0);
  // Whether the keyboards are withheld from the rest of the system now.
  bool IsGrabbed() const;
  // The next Starts fail with `error` (as when no keyboard may be read);
  // empty lets them succeed again.
  void SetStartError(std::string error);

 private:
  // Held while `onKey` runs, so that Stop can wait for it.
  std::mutex m_delivery;
  mutable std::mutex m_lock;
  std::function<void(const RecordedKey&)> m_onKey;
  bool m_recording = false;
  std::string m_startError;
  std::string m_error;
};

}  // namespace platform::sim
