/*
 * Picks the address for each update kind, either the channel's own or the configured one, and
 * passes the work on to the fetch, package and start helpers together with the channel's fetch
 * options. A fetched version text has trailing whitespace removed and is checked before it is
 * returned.
 */
#include "update/UpdateChannel.h"

#include "update/VersionRules.h"

// Only UpdateKind::kSoftware takes the software address; every other kind takes the firmware
// address, and an empty own address falls back to `configured`.
std::string UpdateChannel::Address(UpdateKind kind, const std::string& configured) const {
  const std::string& own = kind == UpdateKind::kSoftware ? m_softwareAddress : m_firmwareAddress;
  return own.empty() ? configured : own;
}

std::string UpdateChannel::OfferedVersion(UpdateKind kind, const std::string& configured,
                                          const std::atomic<bool>& run) {
  const std::string address = Address(kind, configured);
  if (address.empty()) return {};
  std::string text;
  if (FetchText(VersionAddress(address), text, run, m_options) != kFetchComplete) return {};
  // A version file usually ends with a line break; it is not part of the
  // version.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.pop_back();
  }
  // Anything else the server says is not a version and is ignored.
  return IsAcceptedVersionText(text) ? text : std::string();
}

PackageResult UpdateChannel::FetchPackage(UpdateKind kind, const std::string& configured, const std::string& version,
                                          const std::string& dataFolder, const FetchProgress& progress,
                                          const std::atomic<bool>& run) {
  return FetchAndUnpack(Address(kind, configured), kind, version, dataFolder, progress, run, m_options);
}

bool UpdateChannel::Start(const std::string& program, const std::string& dataFolder, std::string& error) {
  return StartProgram(program, UpdateTempFolder(dataFolder), error);
}
