#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "update/UpdateChannel.h"
#include "update/UpdatePackage.h"

// What the update service tells its owner. Every call comes from the
// service's own thread; an owner with a thread of its own (a window) moves
// the call there. Empty functions are skipped.
struct UpdateEvents {
  // An update of `kind` is offered and waits for the user (the settings
  // page marks that kind's button).
  std::function<void(UpdateKind kind)> offered;
  // A download of `kind` moved: the percent as the channel reports it,
  // each value once in a row; then -1 once it is over, however it ended
  // (just before the failure or the installer is told).
  std::function<void(UpdateKind kind, int percent)> progress;
  // A download the user asked for did not start an installer. Downloads
  // the service started on its own fail silently; so does one cancelled by
  // Stop.
  std::function<void(UpdateKind kind, const std::string& reason)> failed;
  // The unpacked installer runs: the program ends now. The service takes
  // no more requests after this.
  std::function<void()> installerStarted;
};

// The update policy: which version the server offers, when that calls for
// an update, the download, and the start of the installer. Runs on a
// thread of its own, so a slow server holds up neither the window nor the
// keyboard. Requests return at once and run in the order they came.
//
// Addresses come with each request, as the configuration said when it was
// made: the service reads no configuration of its own. Every method may be
// called from any thread.
class UpdateService {
 public:
  // `channel` outlives the service. Packages are unpacked into
  // "<dataFolder>/temp". The thread starts here; when the system has none
  // to give, requests are ignored as after Stop.
  UpdateService(UpdateChannel& channel, std::string dataFolder, UpdateEvents events);
  // Stops.
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // The check at start: asks `address` for the software version; when
  // SoftwareUpdateDue says so for `currentVersion`, the update is downloaded
  // and started at once, and only when that did not start is it offered.
  // Whatever version came is kept for Download, due or not.
  void CheckSoftware(std::string currentVersion, std::string address);
  // A keyboard with firmware `deviceVersion` was found: asks `address` for
  // the firmware tool's version (kept, as above); when FirmwareUpdateDue
  // says so, the update is offered and the tool downloaded, unless a
  // firmware download is queued or running already (a keyboard found twice
  // downloads it once).
  void CheckFirmware(int deviceVersion, std::string address);
  // The user asked for the offered update of `kind`: downloads it from
  // `address` and starts it; a failure is told ("the update server offered
  // no version" when no check got one). When a download of `kind` is queued
  // or running already, its failure is told instead of a second one being
  // made.
  void Download(UpdateKind kind, std::string address);

  // Cancels the running version request or download (through the run flag
  // the channel takes), drops the queued requests and waits for the thread.
  // Requests after it are ignored. Safe to call twice. Called from one of
  // the service's own events it does not wait (it would wait for itself);
  // the service is never destroyed from its events.
  void Stop();

 private:
  struct Request {
    enum class Type { kCheckSoftware, kCheckFirmware, kDownload } type = Type::kDownload;
    UpdateKind kind = UpdateKind::kSoftware;
    std::string address{};
    std::string currentVersion{};  // kCheckSoftware
    int deviceVersion = -1;        // kCheckFirmware
    bool asked = false;            // kDownload: the user asked for it
  };

  void Push(Request request);
  void Run();
  void RunCheckSoftware(const Request& request);
  void RunCheckFirmware(const Request& request);
  // Downloads and starts the offered update of `kind`; the caller marked
  // the download running (m_downloading). True when the installer started.
  bool Install(UpdateKind kind, const std::string& address);
  const std::string& Offered(UpdateKind kind) const;

  UpdateChannel& m_channel;
  const std::string m_dataFolder;
  const UpdateEvents m_events;

  // The versions the server offered; the service's thread only.
  std::string m_offeredSoftware;
  std::string m_offeredFirmware;
  std::string m_fetchedFirmware;  // the firmware version fetched without being asked

  std::atomic<bool> m_run{true};  // cleared by Stop: the channel abandons its transfer

  std::mutex m_lock;  // m_requests, m_downloading, m_downloadAsked, m_stopping
  std::condition_variable m_wake;
  std::deque<Request> m_requests;
  std::optional<UpdateKind> m_downloading;  // the download running now
  bool m_downloadAsked = false;             // whether the user asked for it
  bool m_stopping = false;

  std::mutex m_joinLock;  // two Stops at once join once
  std::thread m_thread;
  std::thread::id m_threadId;  // set once, before any request can run
};
