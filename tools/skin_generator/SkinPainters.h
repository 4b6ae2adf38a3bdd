#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Painting.h"

// One painter per skin image, keyed by the image's file path below the theme
// folder (SkinFilePath of the manifest name).
namespace skin {

struct SkinPainter {
  enum class Kind {
    Strip,      // a PNG strip; paint() draws frame `frame` of the manifest's count
    Animation,  // a GIF; paint() draws time step `frame` of `steps`, opaque
    Icon,       // a PNG (or, for ".ico", an icon file at `iconSizes`); paint() draws at w × h
  };
  Kind kind = Kind::Strip;
  // Draws into (0, 0, w, h); the context is clipped to that box.
  std::function<void(cairo_t* cr, int frame, int w, int h)> paint;
  int steps = 0;
  std::vector<int> iconSizes;
};

using PainterMap = std::map<std::string, SkinPainter>;
using PaintFunction = std::function<void(cairo_t* cr, int frame, int w, int h)>;

// A strip painter; an animation of `steps` time steps; an icon (at
// `iconSizes` when written as an icon file).
SkinPainter Strip(PaintFunction paint);
SkinPainter Animation(PaintFunction paint, int steps);
SkinPainter Icon(PaintFunction paint, std::vector<int> iconSizes = {});

// Every painter the generator knows.
PainterMap AllSkinPainters();

// The groups AllSkinPainters is made of.
void AddFramePainters(PainterMap& painters);
void AddControlPainters(PainterMap& painters);
void AddIconPainters(PainterMap& painters);

// The program's logo at any size (the caption logo, the tray and desktop
// icons).
void PaintLogo(cairo_t* cr, double size);

}  // namespace skin
