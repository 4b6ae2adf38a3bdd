#include "update/UpdateService.h"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "update/VersionRules.h"

UpdateService::UpdateService(UpdateChannel& channel, std::string dataFolder, UpdateEvents events)
    : m_channel(channel), m_dataFolder(std::move(dataFolder)), m_events(std::move(events)) {
  try {
    m_thread = std::thread(&UpdateService::Run, this);
    m_threadId = m_thread.get_id();
  } catch (const std::system_error&) {
    // The system has no thread left to give: no updates this time, and the
    // requests are ignored as after Stop.
    m_stopping = true;
  }
}

UpdateService::~UpdateService() { Stop(); }

void UpdateService::CheckSoftware(std::string currentVersion, std::string address) {
  Push({.type = Request::Type::kCheckSoftware,
        .kind = UpdateKind::kSoftware,
        .address = std::move(address),
        .currentVersion = std::move(currentVersion)});
}

void UpdateService::CheckFirmware(int deviceVersion, std::string address) {
  Push({.type = Request::Type::kCheckFirmware,
        .kind = UpdateKind::kFirmwareTool,
        .address = std::move(address),
        .deviceVersion = deviceVersion});
}

void UpdateService::Download(UpdateKind kind, std::string address) {
  Push({.type = Request::Type::kDownload, .kind = kind, .address = std::move(address), .asked = true});
}

void UpdateService::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
    m_requests.clear();
  }
  m_run = false;
  m_wake.notify_all();
  // Called from one of the events, the thread cannot wait for itself; it
  // ends once the event returns.
  if (std::this_thread::get_id() == m_threadId) return;
  std::lock_guard<std::mutex> guard(m_joinLock);
  if (m_thread.joinable()) m_thread.join();
}

void UpdateService::Push(Request request) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping) return;
    if (request.type == Request::Type::kDownload) {
      // One download of a kind at a time, and never the same one twice in a
      // row: a second request only says whether the user is waiting for it.
      if (m_downloading == request.kind) {
        m_downloadAsked = m_downloadAsked || request.asked;
        return;
      }
      for (Request& queued : m_requests) {
        // The queued one keeps its own address: both are the configuration's
        // of nearly the same moment.
        if (queued.type == Request::Type::kDownload && queued.kind == request.kind) {
          queued.asked = queued.asked || request.asked;
          return;
        }
      }
    }
    m_requests.push_back(std::move(request));
  }
  m_wake.notify_one();
}

void UpdateService::Run() {
  pthread_setname_np(pthread_self(), "Updates");
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
    if (m_stopping) return;
    const Request request = std::move(m_requests.front());
    m_requests.pop_front();
    if (request.type == Request::Type::kDownload) {
      // Marked in the same lock that took it off the queue, so a request
      // coming meanwhile always finds it, queued or running.
      m_downloading = request.kind;
      m_downloadAsked = request.asked;
    }
    lock.unlock();
    switch (request.type) {
      case Request::Type::kCheckSoftware: RunCheckSoftware(request); break;
      case Request::Type::kCheckFirmware: RunCheckFirmware(request); break;
      case Request::Type::kDownload: Install(request.kind, request.address); break;
    }
    lock.lock();
  }
}

void UpdateService::RunCheckSoftware(const Request& request) {
  const std::string offered = m_channel.OfferedVersion(UpdateKind::kSoftware, request.address, m_run);
  // An answer to a cancelled request is not trusted.
  if (offered.empty() || !m_run) return;
  m_offeredSoftware = offered;
  if (!SoftwareUpdateDue(request.currentVersion, offered)) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_downloading = UpdateKind::kSoftware;
    m_downloadAsked = false;
  }
  if (Install(UpdateKind::kSoftware, request.address)) return;
  // Still here: the update did not start; the user may try it.
  if (m_run && m_events.offered) m_events.offered(UpdateKind::kSoftware);
}

void UpdateService::RunCheckFirmware(const Request& request) {
  const std::string offered = m_channel.OfferedVersion(UpdateKind::kFirmwareTool, request.address, m_run);
  if (offered.empty() || !m_run) return;
  m_offeredFirmware = offered;
  if (!FirmwareUpdateDue(request.deviceVersion, offered)) return;
  if (m_events.offered) m_events.offered(UpdateKind::kFirmwareTool);
  // A keyboard found again (each of its interfaces, a replug) fetches a
  // version the service fetched on its own once already only when the user
  // asks for it.
  if (offered == m_fetchedFirmware) return;
  m_fetchedFirmware = offered;
  Push({.type = Request::Type::kDownload, .kind = UpdateKind::kFirmwareTool, .address = request.address});
}

bool UpdateService::Install(UpdateKind kind, const std::string& address) {
  const std::string version = Offered(kind);
  bool fetched = false;
  bool started = false;
  std::string error;
  if (version.empty()) {
    error = "the update server offered no version";
  } else {
    // A front end redraws on each report; the same percent twice changes
    // nothing.
    int shown = -1;
    const FetchProgress progress = [this, kind, &shown](int percent) {
      if (percent == shown) return;
      shown = percent;
      if (m_events.progress) m_events.progress(kind, percent);
    };
    const PackageResult package = m_channel.FetchPackage(kind, address, version, m_dataFolder, progress, m_run);
    fetched = true;
    if (!package.ready) {
      error = package.error;
    } else if (m_run) {
      // A package that arrived as the program was stopping is not started:
      // nobody is left to end the program for it.
      started = m_channel.Start(package.program, m_dataFolder, error);
    }
  }
  bool asked = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    asked = m_downloadAsked;
    m_downloading.reset();
    m_downloadAsked = false;
    if (started) {
      // The installer replaces this program: nothing queued is worth doing.
      m_stopping = true;
      m_requests.clear();
    }
  }
  // Told once the download is over, so a request made in answer starts a
  // download of its own rather than joining this one.
  if (fetched && m_events.progress) m_events.progress(kind, -1);
  if (started) {
    if (m_events.installerStarted) m_events.installerStarted();
    return true;
  }
  // A cancelled download is the owner's own doing, and the owner is going
  // away.
  if (asked && m_run && m_events.failed) m_events.failed(kind, error);
  return false;
}

const std::string& UpdateService::Offered(UpdateKind kind) const {
  return kind == UpdateKind::kSoftware ? m_offeredSoftware : m_offeredFirmware;
}
