#include "update/UpdatePackage.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "update/ArchiveUnpacker.h"
#include "update/FileDigest.h"
#include "update/VersionRules.h"

extern char** environ;

namespace {

constexpr size_t kSha256Digits = 64;

bool IsUsableVersion(const std::string& version) {
  if (!IsAcceptedVersionText(version)) return false;
  for (const char c : version) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != '+') return false;
  }
  return true;
}

// The digest the server's checksum text starts with, lower case; empty
// when the text does not start with one.
std::string OfferedDigest(const std::string& text) {
  if (text.size() < kSha256Digits) return {};
  std::string digest = text.substr(0, kSha256Digits);
  for (char& c : digest) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digest;
}

std::string FetchProblem(int result, const std::string& address) {
  switch (result) {
    case kFetchCancelled:
      return "The download was cancelled.";
    case kFetchNoHandle:
      return "The download could not be started.";
    default:
      return "Cannot download " + address + ".";
  }
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

PackageNames NamesOf(UpdateKind kind, const std::string& version) {
  const std::string base = (kind == UpdateKind::kSoftware ? "Keyboard-Software-" : "FirmwareUpdateTool-") + version;
  return {base + ".zip", base};
}

std::string VersionAddress(const std::string& updateAddress) { return updateAddress + "version"; }

std::string PackageAddress(const std::string& updateAddress, const std::string& archive) {
  std::string address = updateAddress;
  while (!address.empty() && address.back() == '/') address.pop_back();
  size_t start = 0;
  while (start < archive.size() && archive[start] == '/') ++start;
  return address + "/" + archive.substr(start);
}

std::string UpdateTempFolder(const std::string& dataFolder) {
  std::string folder = dataFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/temp";
}

PackageResult FetchAndUnpack(const std::string& updateAddress, UpdateKind kind, const std::string& version,
                             const std::string& dataFolder, const FetchProgress& progress,
                             const std::atomic<bool>& run, const FetchOptions& options) {
  PackageResult result;
  if (!IsUsableVersion(version)) {
    result.error = "The offered version \"" + version + "\" is not a usable version.";
    return result;
  }
  const PackageNames names = NamesOf(kind, version);
  const std::string address = PackageAddress(updateAddress, names.archive);
  const std::string temp = UpdateTempFolder(dataFolder);
  struct stat info {};
  if ((mkdir(temp.c_str(), 0755) != 0 && errno != EEXIST) || lstat(temp.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    result.error = "Cannot use the folder " + temp + ".";
    return result;
  }

  std::string checksum;
  const int checked = FetchText(address + ".sha256", checksum, run, options);
  if (checked == kFetchCancelled) {
    result.error = FetchProblem(checked, address);
    return result;
  }
  // No checksum file (or none we can read) means no check; the transport
  // is what vouches for the package then.
  const std::string expected = checked == kFetchComplete ? OfferedDigest(checksum) : std::string();

  const std::string package = temp + "/" + names.archive;
  if (const int fetched = FetchFile(address, package, progress, run, options); fetched != kFetchComplete) {
    result.error = FetchProblem(fetched, address);
    return result;
  }
  // The owner gave up (the window is closing, say): unpacking a large
  // package would only hold it up.
  if (!run) {
    unlink(package.c_str());
    result.error = FetchProblem(kFetchCancelled, address);
    return result;
  }
  if (!expected.empty() && Sha256OfFile(package) != expected) {
    unlink(package.c_str());
    result.error = "The downloaded " + names.archive + " does not match its checksum.";
    return result;
  }
  // A refused package is no use either: the next attempt downloads it again.
  const UnpackResult unpacked = UnpackArchive(package, temp);
  unlink(package.c_str());
  if (!unpacked.ok) {
    result.error = unpacked.error;
    return result;
  }
  // Only the package's own program: never one left from an earlier update.
  const std::string program = temp + "/" + names.program;
  bool found = false;
  for (const std::string& file : unpacked.written) found = found || file == program;
  if (!found) {
    result.error = "The package " + names.archive + " holds no " + names.program + ".";
    return result;
  }
  result.ready = true;
  result.program = program;
  return result;
}

bool StartProgram(const std::string& program, const std::string& tempFolder, std::string& error) {
  struct stat info {};
  if (lstat(program.c_str(), &info) != 0) {
    error = program + " does not exist.";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = program + " is not a regular file.";
    return false;
  }
  const std::string folder = RealPath(tempFolder), path = RealPath(program);
  if (folder.empty() || path.empty() || path.rfind(folder + "/", 0) != 0) {
    error = program + " is not inside " + tempFolder + ".";
    return false;
  }
  // Zip tools on Windows keep no Unix mode, so a package's program may come
  // without its executable flag.
  if (!(info.st_mode & S_IXUSR) && chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) {
    error = "Cannot make " + program + " executable.";
    return false;
  }

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);
  // The program gets a clean signal state, not our worker thread's, and a
  // session of its own so it carries on when this program ends.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    error = "Cannot start " + program + ": " + std::strerror(failed) + ".";
    return false;
  }
  return true;
}
