#include "platform/linux/PulseLoopback.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr pa_usec_t kRetryDelay = PA_USEC_PER_SEC;
constexpr pa_usec_t kFragment = 10 * PA_USEC_PER_MSEC;

const pa_sample_spec kSpec = {PA_SAMPLE_FLOAT32LE, AudioLoopback::kSampleRate, AudioLoopback::kChannels};

void Release(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

}  // namespace

struct PulseLoopback::Callbacks {
  static void Retry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    if (self->m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(self->m_context))) {
      // Connected (or on the way): only the recording failed; ask again.
      if (pa_context_get_state(self->m_context) == PA_CONTEXT_READY) self->AskDefaultSink();
      return;
    }
    self->DropContext();
    self->Connect();
  }

  static void ContextState(pa_context* context, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    if (context != self->m_context) return;
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, ContextEvent, self);
        Release(pa_context_subscribe(
            context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
            nullptr, nullptr));
        self->AskDefaultSink();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        // No server, or it went away: the context is replaced by a new one
        // on the retry, outside this callback.
        self->DropStream();
        self->RetryLater();
        break;
      default:
        break;
    }
  }

  static void ContextEvent(pa_context*, pa_subscription_event_type_t event, uint32_t, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // The server's events include a change of default sink; a sink that
    // comes or goes may be, or may have been, the default one.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
        (facility == PA_SUBSCRIPTION_EVENT_SINK && type != PA_SUBSCRIPTION_EVENT_CHANGE)) {
      self->AskDefaultSink();
    }
  }

  static void ServerInfo(pa_context* context, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    if (context != self->m_context) return;
    if (!info || !info->default_sink_name || !*info->default_sink_name) {
      self->DropStream();  // no output at all: wait for one to come
      return;
    }
    Release(pa_context_get_sink_info_by_name(context, info->default_sink_name, SinkInfo, self));
  }

  static void SinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    if (context != self->m_context || eol > 0) return;
    if (eol < 0 || !info || !info->monitor_source_name) {
      // The default sink went between the two questions; its removal's
      // event asks again.
      self->DropStream();
      return;
    }
    self->Record(info->monitor_source_name);
  }

  static void StreamState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    if (stream != self->m_stream) return;
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY: {
        const char* device = pa_stream_get_device_name(stream);
        self->SetSource(device ? device : self->m_streamSource);
        break;
      }
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        // Its source was removed (the stream never moves elsewhere), or the
        // server refused it: record the default sink's monitor again soon.
        self->DropStream();
        self->RetryLater();
        break;
      default:
        break;
    }
  }

  static void StreamRead(pa_stream* stream, size_t, void* userdata) {
    auto* self = static_cast<PulseLoopback*>(userdata);
    for (;;) {
      const void* data = nullptr;
      size_t bytes = 0;
      if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
      // A hole (no data with a size) is dropped with the rest.
      if (data) self->Push(data, bytes / sizeof(float));
      pa_stream_drop(stream);
    }
  }

  // A stream given up while the server was still creating it: it leaves
  // the server as soon as it is ready. The context holds it until then.
  static void DisconnectWhenReady(pa_stream* stream, void*) {
    if (pa_stream_get_state(stream) == PA_STREAM_READY) pa_stream_disconnect(stream);
  }
};

PulseLoopback::PulseLoopback(std::string server)
    : m_server(std::move(server)), m_ring(kCapacityFrames * kChannels) {}

PulseLoopback::~PulseLoopback() { Stop(); }

void PulseLoopback::Start() {
  std::lock_guard control(m_control);
  if (m_loop) return;
  m_loop = pa_threaded_mainloop_new();
  if (!m_loop) return;
  pa_threaded_mainloop_set_name(m_loop, "Capture");
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
  // The first connection is made on the loop's thread, like every later
  // one: finding the default server may read files or ask X, and Start
  // returns at once.
  struct timeval now;
  pa_gettimeofday(&now);
  m_retry = api->time_new(api, &now, Callbacks::Retry, this);
  if (!m_retry || pa_threaded_mainloop_start(m_loop) < 0) {
    if (m_retry) api->time_free(m_retry);
    m_retry = nullptr;
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
  }
}

void PulseLoopback::Stop() {
  std::lock_guard control(m_control);
  if (!m_loop) return;
  // Once the thread has ended, the loop's objects are ours alone.
  pa_threaded_mainloop_stop(m_loop);
  DropContext();
  pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
  m_retry = nullptr;
  pa_threaded_mainloop_free(m_loop);
  m_loop = nullptr;
  std::lock_guard lock(m_lock);
  m_ringStart = m_ringSize = 0;
  m_source.clear();
}

size_t PulseLoopback::Read(std::span<float> out) {
  std::lock_guard lock(m_lock);
  const size_t capacity = m_ring.size();
  const size_t count = std::min(m_ringSize, out.size() - out.size() % kChannels);
  const size_t first = std::min(count, capacity - m_ringStart);
  std::copy_n(m_ring.begin() + static_cast<ptrdiff_t>(m_ringStart), first, out.begin());
  std::copy_n(m_ring.begin(), count - first, out.begin() + static_cast<ptrdiff_t>(first));
  m_ringStart = (m_ringStart + count) % capacity;
  m_ringSize -= count;
  return count;
}

std::string PulseLoopback::Source() const {
  std::lock_guard lock(m_lock);
  return m_source;
}

void PulseLoopback::Connect() {
  m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Clavio");
  if (!m_context) {
    RetryLater();
    return;
  }
  pa_context_set_state_callback(m_context, Callbacks::ContextState, this);
  // No NOFAIL: libpulse would wait for a server only through D-Bus and
  // only for the default address; the retry timer covers every case.
  if (pa_context_connect(m_context, m_server.empty() ? nullptr : m_server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                         nullptr) < 0) {
    RetryLater();
  }
}

void PulseLoopback::DropContext() {
  DropStream();
  if (!m_context) return;
  pa_context_set_state_callback(m_context, nullptr, nullptr);
  pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
  pa_context_disconnect(m_context);
  pa_context_unref(m_context);
  m_context = nullptr;
}

void PulseLoopback::DropStream() {
  if (m_stream) {
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    switch (pa_stream_get_state(m_stream)) {
      case PA_STREAM_READY:
        pa_stream_disconnect(m_stream);
        break;
      case PA_STREAM_CREATING:
        pa_stream_set_state_callback(m_stream, Callbacks::DisconnectWhenReady, nullptr);
        break;
      default:
        break;
    }
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_streamSource.clear();
  }
  SetSource({});
}

void PulseLoopback::RetryLater() {
  struct timeval when;
  pa_timeval_add(pa_gettimeofday(&when), kRetryDelay);
  pa_threaded_mainloop_get_api(m_loop)->time_restart(m_retry, &when);
}

void PulseLoopback::AskDefaultSink() {
  if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY) return;
  Release(pa_context_get_server_info(m_context, Callbacks::ServerInfo, this));
}

void PulseLoopback::Record(const std::string& monitor) {
  if (m_stream && m_streamSource == monitor && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) return;
  DropStream();
  pa_channel_map channels;
  pa_channel_map_init_stereo(&channels);
  m_stream = pa_stream_new(m_context, "Music lights", &kSpec, &channels);
  if (!m_stream) {
    RetryLater();
    return;
  }
  m_streamSource = monitor;
  pa_stream_set_state_callback(m_stream, Callbacks::StreamState, this);
  pa_stream_set_read_callback(m_stream, Callbacks::StreamRead, this);
  // Fragments of 10 ms: quick lights, about 100 wake-ups a second.
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragment, &kSpec));
  // DONT_MOVE: when the monitor goes, the stream ends rather than being
  // moved by the server to some other source (a microphone, say).
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                                    PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
  if (pa_stream_connect_record(m_stream, monitor.c_str(), &buffer, flags) < 0) {
    DropStream();
    RetryLater();
  }
}

void PulseLoopback::SetSource(const std::string& name) {
  std::lock_guard lock(m_lock);
  if (m_source != name) m_source = name;
}

void PulseLoopback::Push(const void* samples, size_t floats) {
  size_t count = floats - floats % kChannels;
  const auto* bytes = static_cast<const unsigned char*>(samples);
  std::lock_guard lock(m_lock);
  const size_t capacity = m_ring.size();
  if (count >= capacity) {
    // More than the ring holds: only the newest part stays.
    bytes += (count - capacity) * sizeof(float);
    count = capacity;
    m_ringStart = m_ringSize = 0;
  } else if (m_ringSize + count > capacity) {
    const size_t dropped = m_ringSize + count - capacity;
    m_ringStart = (m_ringStart + dropped) % capacity;
    m_ringSize -= dropped;
  }
  const size_t end = (m_ringStart + m_ringSize) % capacity;
  const size_t first = std::min(count, capacity - end);
  std::memcpy(m_ring.data() + end, bytes, first * sizeof(float));
  std::memcpy(m_ring.data(), bytes + first * sizeof(float), (count - first) * sizeof(float));
  m_ringSize += count;
}

}  // namespace platform
