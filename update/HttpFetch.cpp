#include "update/HttpFetch.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <strings.h>

namespace {

// The agent name and headers the update server has always seen from us.
constexpr const char* kUserAgent = "IIC2.0/PC 5.5.0000";
constexpr long kConnectTimeoutSeconds = 15;
// A server that sends less than a byte a second for half a minute has
// stalled; the worker would otherwise wait on it for ever.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 30;
constexpr long kMaxRedirects = 5;
// The progress unit: one block of the reads the percentages were defined by.
constexpr curl_off_t kBlockBytes = 10240;
constexpr size_t kMaxTextBytes = 1 << 20;

void InitialiseOnce() {
  // curl_global_init is not safe to race with other threads' first use.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttps(const std::string& url) { return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0; }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// One transfer: the callbacks curl calls, the run flag they honour and the
// progress they report. `Sink` takes each piece of the body and says
// whether it could keep it.
class Transfer {
 public:
  using Sink = std::function<bool(const char* data, size_t size)>;

  Transfer(const std::atomic<bool>& run, const FetchProgress& progress, Sink sink)
      : m_run(run), m_progress(progress), m_sink(std::move(sink)) {}

  int Run(const std::string& url, const FetchOptions& options) {
    if (!m_run) return kFetchCancelled;
    InitialiseOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return kFetchNoHandle;
    m_curl = curl.get();
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    for (const char* header : {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"}) {
      curl_slist* list = curl_slist_append(headers.get(), header);
      if (!list) return kFetchFailed;
      headers.release();
      headers.reset(list);
    }
    // An https address must never be continued over plain http, not even
    // by a redirect; other schemes (file:, ftp:, ...) are never wanted.
    const char* protocols = IsHttps(url) ? "https" : "http,https";
    bool set = true;
    auto option = [&](CURLoption name, auto value) { set = set && curl_easy_setopt(m_curl, name, value) == CURLE_OK; };
    option(CURLOPT_URL, url.c_str());
    option(CURLOPT_PROTOCOLS_STR, protocols);
    option(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    option(CURLOPT_FOLLOWLOCATION, 1L);
    option(CURLOPT_MAXREDIRS, kMaxRedirects);
    option(CURLOPT_USERAGENT, kUserAgent);
    option(CURLOPT_HTTPHEADER, headers.get());
    option(CURLOPT_FAILONERROR, 1L);
    option(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    option(CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    option(CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    option(CURLOPT_NOSIGNAL, 1L);  // called from worker threads
    option(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    option(CURLOPT_HEADERDATA, this);
    option(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    option(CURLOPT_WRITEDATA, this);
    // The progress callback also runs while nothing arrives, so a stalled
    // server is abandoned as soon as the owner asks, not at the next byte.
    option(CURLOPT_NOPROGRESS, 0L);
    option(CURLOPT_XFERINFOFUNCTION, &Transfer::OnTick);
    option(CURLOPT_XFERINFODATA, this);
    if (!options.caFile.empty()) option(CURLOPT_CAINFO, options.caFile.c_str());
    if (!set) return kFetchFailed;  // never fetch without the restrictions above
    Report(2);

    const CURLcode code = curl_easy_perform(m_curl);
    // Cancelled only when the flag is what stopped it: a transfer that failed
    // on its own while the owner was giving up is a failure.
    if (code != CURLE_OK) return m_cancelled ? kFetchCancelled : kFetchFailed;
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    // A redirect left unfollowed (no Location) or a 304 carries no content.
    return status >= 200 && status < 300 ? kFetchComplete : kFetchFailed;
  }

  void Report(int percent) {
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    if (m_progress) m_progress(percent);
  }

 private:
  static size_t OnHeader(char* data, size_t, size_t size, void* user) {
    auto* self = static_cast<Transfer*>(user);
    if (!self->m_run) {
      self->m_cancelled = true;
      return 0;
    }
    const bool endOfHeaders = (size == 2 && data[0] == '\r') || (size == 1 && data[0] == '\n');
    if (!endOfHeaders) return size;
    long status = 0;
    curl_easy_getinfo(self->m_curl, CURLINFO_RESPONSE_CODE, &status);
    // Interim and redirect answers are passed over: the address counts as
    // open when the answer with the content arrives.
    if (status < 200 || (status >= 300 && status < 400)) return size;
    curl_off_t length = -1;
    curl_easy_getinfo(self->m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    self->m_length = length;
    self->Report(8);
    return size;
  }

  static size_t OnBody(char* data, size_t, size_t size, void* user) {
    auto* self = static_cast<Transfer*>(user);
    if (!self->m_run) {
      self->m_cancelled = true;
      return 0;
    }
    if (!self->m_started) {
      self->m_started = true;
      self->Report(10);
    }
    if (!self->m_sink(data, size)) return 0;
    self->m_received += static_cast<curl_off_t>(size);
    // Without an announced length (or one under a block) there is nothing
    // to divide by: the stage values alone are reported.
    const curl_off_t totalBlocks = self->m_length / kBlockBytes;
    if (totalBlocks > 0) {
      const curl_off_t percent = 10 + 90 * (self->m_received / kBlockBytes) / totalBlocks;
      self->Report(static_cast<int>(std::min<curl_off_t>(percent, 100)));
    }
    return size;
  }

  static int OnTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<Transfer*>(user);
    if (self->m_run) return 0;
    self->m_cancelled = true;
    return 1;
  }

  const std::atomic<bool>& m_run;
  const FetchProgress& m_progress;
  Sink m_sink;
  CURL* m_curl = nullptr;
  bool m_cancelled = false;
  bool m_started = false;  // the first body byte arrived
  curl_off_t m_length = -1;
  curl_off_t m_received = 0;
  int m_lastPercent = -1;
};

}  // namespace

int FetchText(const std::string& url, std::string& text, const std::atomic<bool>& run, const FetchOptions& options) {
  text.clear();
  std::string body;
  const FetchProgress none;
  Transfer transfer(run, none, [&](const char* data, size_t size) {
    if (body.size() + size > kMaxTextBytes) return false;
    body.append(data, size);
    return true;
  });
  const int result = transfer.Run(url, options);
  if (result == kFetchComplete) text = std::move(body);
  return result;
}

int FetchFile(const std::string& url, const std::string& target, const FetchProgress& progress,
              const std::atomic<bool>& run, const FetchOptions& options) {
  const std::string part = target + ".part";
  // An old target must not be mistaken for this download's, whatever its end.
  unlink(target.c_str());
  unlink(part.c_str());
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return kFetchFailed;
  Transfer transfer(run, progress, [&](const char* data, size_t size) { return WriteAll(fd, data, size); });
  int result = transfer.Run(url, options);
  if (close(fd) != 0 && result == kFetchComplete) result = kFetchFailed;
  if (result == kFetchComplete && std::rename(part.c_str(), target.c_str()) != 0) result = kFetchFailed;
  if (result != kFetchComplete) {
    unlink(part.c_str());
    return result;
  }
  transfer.Report(100);
  return result;
}
