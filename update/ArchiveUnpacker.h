#pragma once

#include <string>
#include <vector>

// Unpacks a downloaded update package (a zip archive) into a folder, and
// only into it: whatever an entry is called or claims to be, nothing is
// written outside the folder, no link is created or followed, and a
// package that is hostile, corrupt or too large leaves nothing behind.

// An entry name with, repeatedly, a drive prefix (a character and a colon),
// a leading slash or backslash, and everything up to and including an
// inner parent step ("\..\", "\../", "/../", "/..\") removed: packages
// built on Windows name their files so. A name that still leaves the
// folder afterwards ("../x") is refused by UnpackArchive.
std::string CleanEntryName(std::string name);

struct UnpackResult {
  bool ok = false;
  std::string error;                 // why the archive was refused; empty when ok
  std::vector<std::string> written;  // the files written (full paths), in archive order; empty unless ok
};

// Every entry of `zipPath` into `folder` (which must exist and not be a
// link), at its cleaned relative path; directory entries become folders;
// files keep the executable flag of their Unix mode (0755, else 0644).
// Every entry is checked before anything is written. Refused, with what
// this call wrote deleted again: a corrupt archive or entry (including a
// checksum or size mismatch), more than 1000 entries, an entry over 512 MiB
// or a total over 1 GiB uncompressed, an encrypted entry, a link or other
// special file, and a name that after cleaning is empty, absolute, has a
// ".." step, a drive prefix, a backslash or a NUL. A folder or file of the
// way that is a link in `folder` is never followed. The archive itself is
// left for the caller.
UnpackResult UnpackArchive(const std::string& zipPath, const std::string& folder);
