#pragma once

#include <atomic>
#include <string>

#include "update/HttpFetch.h"

// The update packages on the server: what they are called, where they are,
// and getting one from the server into the temp folder, ready to start.

enum class UpdateKind { kSoftware, kFirmwareTool };

struct PackageNames {
  std::string archive;  // "Keyboard-Software-<version>.zip" / "FirmwareUpdateTool-<version>.zip"
  std::string program;  // the executable inside: the archive's name without ".zip"
};

PackageNames NamesOf(UpdateKind kind, const std::string& version);

// The address of the version text: the update address followed directly
// by "version" (the configured addresses end with their separator).
std::string VersionAddress(const std::string& updateAddress);

// `updateAddress` and `archive` joined by exactly one "/": a doubled slash
// is not the same path on every server.
std::string PackageAddress(const std::string& updateAddress, const std::string& archive);

// Where packages are downloaded and unpacked: "<data folder>/temp".
std::string UpdateTempFolder(const std::string& dataFolder);

struct PackageResult {
  bool ready = false;
  std::string program;  // the unpacked program, full path; set when ready
  std::string error;    // why not; empty when ready
};

// Downloads the package of `version` into the temp folder, checks it against
// "<package address>.sha256" when the server has one (its text starting
// with the 64 hexadecimal digits of the SHA-256), unpacks it there and
// deletes it. Ready when the package held its program. Blocking, for the
// worker thread; `run` cleared abandons it. `version` is the server's text
// and becomes part of file names, so it is refused unless it is an accepted
// version text of letters, digits and ".-_+" only.
PackageResult FetchAndUnpack(const std::string& updateAddress, UpdateKind kind, const std::string& version,
                             const std::string& dataFolder, const FetchProgress& progress,
                             const std::atomic<bool>& run, const FetchOptions& options = {});

// Starts `program`, a regular file (not a link) inside `tempFolder`, made
// user-executable when it is not, directly (no shell), in its own session
// with the temp folder as working folder, so it outlives this program,
// which the caller ends next. False with `error` set when it cannot start.
bool StartProgram(const std::string& program, const std::string& tempFolder, std::string& error);
