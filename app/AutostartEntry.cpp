#include "app/AutostartEntry.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// A desktop entry's Exec argument: quoted, with the characters that are
// special inside the quotes (" ` $ \) escaped, so a folder with spaces or a
// dollar sign still names the same file.
std::string QuotedArgument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The entry format escapes a backslash once more at the string level.
  std::string escaped;
  for (char c : quoted) {
    escaped += c;
    if (c == '\\') escaped += '\\';
  }
  return escaped;
}

// Line breaks would end the key.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

AutostartEntry::AutostartEntry(const std::string& configHome, const std::string& product, std::string programFile)
    : m_path(configHome + "/autostart/" + product + ".desktop"), m_product(product), m_programFile(std::move(programFile)) {}

bool AutostartEntry::Exists() const {
  std::error_code error;
  return std::filesystem::exists(m_path, error);
}

std::string AutostartEntry::Text() const {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + OneLine(m_product) + "\n"
         "Exec=" + OneLine(QuotedArgument(m_programFile)) + "\n"
         "Icon=org.clavio.Clavio\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEntry::Enable() const {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), error);
  // Written beside and renamed, so a half-written entry never starts anything.
  const std::string part = m_path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << Text();
    if (!out.flush()) {
      std::remove(part.c_str());
      return false;
    }
  }
  if (std::rename(part.c_str(), m_path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

bool AutostartEntry::Disable() const {
  return std::remove(m_path.c_str()) == 0 || errno == ENOENT;
}
