#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/AudioLoopback.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace platform {

// The sound going to the default output, recorded from that output's monitor
// source through libpulse (PulseAudio, or PipeWire's pulse server). All the
// work happens on libpulse's threaded main loop (thread "Capture"): Start()
// only starts that loop, which then connects, asks the server for its
// default sink and records the sink's monitor, 10 ms at a time. A change of
// default sink (or its removal) reconnects the recording to the new one.
// When the server cannot be reached, or goes away, the loop tries again
// about once a second, silently; in between it sleeps.
class PulseLoopback : public AudioLoopback {
 public:
  // `server`: a libpulse server address ("unix:/path/native",
  // "tcp:host:port"); empty for the default one as libpulse chooses it
  // (PULSE_SERVER, client.conf, the user's own socket). A server is never
  // spawned.
  explicit PulseLoopback(std::string server = {});
  ~PulseLoopback() override;
  PulseLoopback(const PulseLoopback&) = delete;
  PulseLoopback& operator=(const PulseLoopback&) = delete;

  void Start() override;
  void Stop() override;
  size_t Read(std::span<float> out) override;
  std::string Source() const override;

  // About half a second of sound; older samples go first.
  static constexpr size_t kCapacityFrames = kSampleRate / 2;

 private:
  // Everything below runs on the loop's thread with the loop's lock held,
  // or while the loop is not running.
  void Connect();
  void DropContext();
  void DropStream();
  void RetryLater();
  void AskDefaultSink();
  void Record(const std::string& monitor);
  void SetSource(const std::string& name);
  void Push(const void* samples, size_t floats);

  // libpulse's callbacks, defined beside the code.
  struct Callbacks;
  friend struct Callbacks;

  const std::string m_server;
  std::mutex m_control;  // Start and Stop, one at a time
  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  std::string m_streamSource;  // the monitor m_stream was connected to
  pa_time_event* m_retry = nullptr;

  mutable std::mutex m_lock;  // what the reader shares with the loop
  std::vector<float> m_ring;  // kCapacityFrames frames, allocated once
  size_t m_ringStart = 0;     // index of the oldest float
  size_t m_ringSize = 0;      // floats held
  std::string m_source;
};

}  // namespace platform
