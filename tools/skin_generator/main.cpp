// Renders the skin: every image of the skin list into the theme folder, the
// keyboard picture of every model file, and the skin sheet.
//
//   skin_generator --manifest tools/skin/manifest.txt --layouts data/layouts
//                  --out <program folder>/skins/theme1 [--sheet skin-sheet.png]
//
// Stops with a message and exit code 1 when the list names an image no
// painter draws, a painter draws an image the list does not name, or a file
// cannot be written, so a skin with a hole never reaches the program folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DeploymentManifest.h"
#include "KeyboardPicture.h"
#include "SkinPainters.h"
#include "SkinRenderer.h"
#include "SkinSheet.h"
#include "keyboard_model/KeyboardLayout.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "skin_generator: %s\n", message.c_str());
  return 1;
}

// Leaves a file that already holds these bytes untouched, so re-rendering
// after a rebuild of the generator does not make everything that reads the
// skin look changed.
bool WriteFile(const fs::path& path, const std::string& bytes, std::string& error) {
  if (std::ifstream in{path, std::ios::binary}) {
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == bytes) return true;
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error = path.string() + ": cannot be written";
  return static_cast<bool>(out);
}

struct Options {
  std::string manifest, layouts, out, sheet;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--manifest") {
      options.manifest = value;
    } else if (name == "--layouts") {
      options.layouts = value;
    } else if (name == "--out") {
      options.out = value;
    } else if (name == "--sheet") {
      options.sheet = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.manifest.empty() && !options.layouts.empty() && !options.out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    return Fail("usage: skin_generator --manifest FILE --layouts FOLDER --out FOLDER [--sheet FILE]");
  }
  std::vector<SkinListEntry> listed;
  std::string error;
  if (!ReadSkinManifest(options.manifest, listed, error)) return Fail(error);

  skin::PainterMap painters = skin::AllSkinPainters();
  for (const SkinListEntry& item : listed) {
    if (!painters.count(item.file)) return Fail(item.file + " is in the skin list but no painter draws it");
  }
  for (const auto& [file, painter] : painters) {
    bool known = false;
    for (const SkinListEntry& item : listed) known = known || item.file == file;
    if (!known) return Fail(file + " has a painter but is not in the skin list");
  }

  std::vector<skin::RenderedImage> rendered;
  std::vector<skin::SheetItem> sheet;
  rendered.reserve(listed.size() + 8);
  for (const SkinListEntry& item : listed) {
    skin::RenderedImage image;
    if (!skin::RenderSkinImage(item, painters[item.file], image, error)) return Fail(error);
    if (!WriteFile(fs::path(options.out) / item.file, image.bytes, error)) return Fail(error);
    rendered.push_back(std::move(image));
    sheet.push_back(
        {item.file, rendered.back().detail, item.usedBy, rendered.back().preview, rendered.back().previewFrames});
  }

  // Keyboard pictures come from the model files, not the list: their names
  // and sizes are the models' own.
  std::vector<fs::path> layouts;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(options.layouts, ec)) {
    if (entry.path().extension() == ".xml") layouts.push_back(entry.path());
  }
  if (ec) return Fail(options.layouts + ": " + ec.message());
  std::sort(layouts.begin(), layouts.end());
  for (const fs::path& path : layouts) {
    KeyboardLayout layout;
    if (!LoadKeyboardLayoutFile(path.string(), 0, {}, layout)) return Fail(path.string() + ": cannot be read");
    if (layout.image.empty()) continue;  // a model without a keyboard picture
    skin::RenderedImage image;
    image.preview = skin::PaintKeyboardPicture(layout);
    if (!image.preview) return Fail(path.string() + ": the keyboard picture has no size");
    image.bytes = skin::PngBytes(image.preview);
    const std::string file = SkinFilePath(layout.image);
    if (!WriteFile(fs::path(options.out) / file, image.bytes, error)) return Fail(error);
    rendered.push_back(std::move(image));
    sheet.push_back({file,
                     "keyboard picture, " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                         ", " + std::to_string(layout.keys.size()) + " keys",
                     "model file " + path.filename().string(), rendered.back().preview, 1});
  }

  if (!options.sheet.empty()) {
    const std::string bytes = skin::PaintSkinSheet("Clavio skin, theme1 - every image the program uses", sheet);
    if (bytes.empty()) return Fail("the skin sheet cannot be drawn");
    if (!WriteFile(options.sheet, bytes, error)) return Fail(error);
  }
  return 0;
}
