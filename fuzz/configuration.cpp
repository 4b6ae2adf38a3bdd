// config.xml and the model files are read from the program folder; a broken
// or hostile file must give failure values, never a crash. The input is
// split in two at the first NUL: the configuration and the model file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Configuration.h"
#include "device/DeviceCatalogue.h"
#include "tests/support/SilentConfigurationView.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    std::string path = (std::filesystem::temp_directory_path() / "clavio-fuzz-config-XXXXXX").string();
    if (!mkdtemp(path.data())) std::abort();
    std::filesystem::create_directories(path + "/layouts");
    return path;
  }();
  return folder;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  Write(Folder() + "/config.xml", input.substr(0, split));
  // Every model of the configuration that names "m" reads the second half.
  Write(Folder() + "/layouts/m.xml", split == std::string::npos ? std::string() : input.substr(split + 1));

  SilentConfigurationView view;
  DeviceCatalogue catalogue;
  Configuration config(Folder(), view, catalogue, nullptr);
  config.ReadConfiguration();
  for (const DeviceInfo& model : config.Models()) config.LoadModel(model.deviceType);
  ReadProductName(Folder());
  return 0;
}
