#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // Path of `name` inside the folder.
  std::string File(const std::string& name) const;
  // Writes `bytes` to `name` inside the folder (creating sub-folders) and
  // returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The whole content of `name` inside the folder; empty when missing.
  std::string Read(const std::string& name) const;

 private:
  std::string m_path;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
