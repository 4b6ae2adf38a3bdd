#pragma once

#include <string>

#include "DeploymentManifest.h"
#include "Painting.h"
#include "SkinPainters.h"

// Turns a manifest entry and its painter into the file's bytes, plus a
// preview picture for the skin sheet.
namespace skin {

struct RenderedImage {
  std::string bytes;                   // the file: PNG, GIF or ICO
  cairo_surface_t* preview = nullptr;  // owned; strips as they are, animations step by step side by side
  int previewFrames = 1;               // frames (or steps) shown side by side in the preview
  std::string detail;                  // "4 frames of 30 × 30", for the sheet

  RenderedImage() = default;
  RenderedImage(RenderedImage&& other) noexcept;
  RenderedImage& operator=(RenderedImage&& other) noexcept;
  ~RenderedImage();
};

// False with a message when the painter's kind does not fit the entry (an
// animation or icon with more than one frame, a file type the kind cannot
// write) or drawing fails.
bool RenderSkinImage(const SkinListEntry& item, const SkinPainter& painter, RenderedImage& image, std::string& error);

}  // namespace skin
