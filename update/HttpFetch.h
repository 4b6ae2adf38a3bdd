#pragma once

#include <atomic>
#include <functional>
#include <string>

// Plain HTTP(S) downloads for the update check: the version texts, the
// checksums and the packages. Blocking; meant for a worker thread, which
// may abandon a transfer at any moment by clearing its run flag.

enum FetchResult : int {
  kFetchComplete = 1,
  kFetchFailed = -1,     // cannot open, a read failed, HTTP status >= 400, certificate refused
  kFetchNoHandle = 0,    // the transfer library could not start
  kFetchCancelled = -2,  // the owner's run flag was cleared
};

// Download progress in percent: 2 (ready), 8 (server answered), 10
// (download started), per-block values between 10 and 100 when the server
// announced a length, and 100 when complete. Called on the fetching thread.
using FetchProgress = std::function<void(int percent)>;

struct FetchOptions {
  // A file of certificates to trust for https in place of the system's
  // bundle file (tests trust a certificate of their own). Empty: the
  // system's certificates only. Verification itself is never turned off.
  std::string caFile;
};

// The body of `url` as UTF-8 text (at most 1 MiB: the texts fetched are a
// version or a checksum line). `text` is cleared first and holds the body
// only on kFetchComplete.
int FetchText(const std::string& url, std::string& text, const std::atomic<bool>& run,
              const FetchOptions& options = {});

// Downloads `url` into `target`. An old target is deleted first; the body
// goes to `<target>.part`, renamed to `target` only when complete, so on
// any other result neither file exists afterwards. `progress` may be empty.
int FetchFile(const std::string& url, const std::string& target, const FetchProgress& progress,
              const std::atomic<bool>& run, const FetchOptions& options = {});
