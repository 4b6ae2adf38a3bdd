#pragma once

#include <atomic>
#include <string>

#include "update/HttpFetch.h"
#include "update/UpdatePackage.h"

// Where the main window's update checks and downloads go: the update server
// named by the configuration, or, for trying updates against a server of
// one's own, the addresses given here instead.
class UpdateChannel {
 public:
  // Empty addresses: the configured ones.
  explicit UpdateChannel(std::string softwareAddress = {}, std::string firmwareAddress = {},
                         FetchOptions options = {})
      : m_softwareAddress(std::move(softwareAddress)),
        m_firmwareAddress(std::move(firmwareAddress)),
        m_options(std::move(options)) {}
  virtual ~UpdateChannel() = default;

  // The address used for `kind` when the configuration says `configured`.
  std::string Address(UpdateKind kind, const std::string& configured) const;
  // The version the server offers for `kind`; empty when none came or the
  // text is not a version (1–10 characters).
  virtual std::string OfferedVersion(UpdateKind kind, const std::string& configured, const std::atomic<bool>& run);
  // The package of `version`, downloaded and unpacked into the data
  // folder's temp folder.
  virtual PackageResult FetchPackage(UpdateKind kind, const std::string& configured, const std::string& version,
                                     const std::string& dataFolder, const FetchProgress& progress,
                                     const std::atomic<bool>& run);
  // Starts the unpacked program; the caller ends the program after.
  virtual bool Start(const std::string& program, const std::string& dataFolder, std::string& error);

 private:
  std::string m_softwareAddress;
  std::string m_firmwareAddress;
  FetchOptions m_options;
};
