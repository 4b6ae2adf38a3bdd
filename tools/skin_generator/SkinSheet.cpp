/*
 * Builds one PNG review sheet from a list of skin images, each split into its frames and captioned
 * with three lines of text. PaintSkinSheet works in two passes: the first chooses a scale and a
 * cell for each item and wraps the cells into rows, so the page height is known before the canvas
 * is made. The second pass paints each frame, clipped and scaled, and then the captions below it.
 * Shorten trims the last caption line to fit its cell.
 */
#include "SkinSheet.h"

#include <algorithm>
#include <cmath>

#include "Theme.h"

namespace skin {

using namespace theme;

namespace {

constexpr int kSheetWidth = 1760;
constexpr int kMargin = 24;
constexpr int kGap = 22;
constexpr int kFrameGap = 6;
constexpr int kCaption = 52;
// Widths over this scale down to fit, e.g. a strip 1000 pixels wide gets scale 0.84.
constexpr int kWidest = 840;  // larger pictures are shown reduced

struct Placed {
  const SheetItem* item;
  double scale;
  // In source pixels: the width of one frame and the full image height.
  int frameWidth, frameHeight;  // of the source
  int x, y, w, h;               // of the cell
};

std::string Shorten(const std::string& text, size_t length) {
  if (text.size() <= length) return text;
  size_t cut = length;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // stay on a character
  return text.substr(0, cut) + "...";
}

}  // namespace

std::string PaintSkinSheet(const std::string& title, const std::vector<SheetItem>& items) {
  // Lay the cells out in rows first, then paint on a page of the right height.
  std::vector<Placed> placed;
  // Starts 56 pixels below the top margin to leave room for the title.
  int x = kMargin, y = kMargin + 56, rowHeight = 0;
  for (const SheetItem& item : items) {
    const int frameWidth = cairo_image_surface_get_width(item.preview) / std::max(1, item.frames);
    const int frameHeight = cairo_image_surface_get_height(item.preview);
    const int stripWidth = frameWidth * item.frames + kFrameGap * (item.frames - 1);
    // Small pictures are doubled so their pixels can be judged.
    double scale = std::max(frameWidth, frameHeight) <= 40 ? 2.0 : 1.0;
    if (stripWidth * scale > kWidest) scale = static_cast<double>(kWidest) / stripWidth;
    // Example: four 32x32 frames get scale 2, stripWidth 146 and w = max(240, ceil(256 + 18)) =
    // 274, h = 64 + 52 = 116.
    const int w =
        std::max(240, static_cast<int>(std::ceil((frameWidth * item.frames) * scale + kFrameGap * (item.frames - 1))));
    const int h = static_cast<int>(std::ceil(frameHeight * scale)) + kCaption;
    // A cell that would cross the right margin starts a new row, which lies below the tallest cell
    // of the row before.
    if (x + w > kSheetWidth - kMargin) {
      x = kMargin;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    placed.push_back({&item, scale, frameWidth, frameHeight, x, y, w, h});
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  // The last row's height closes the page.
  const int height = y + rowHeight + kMargin;

  Canvas page(kSheetWidth, height);
  // An empty string is the failure result the caller checks for.
  if (!page.Ok()) return {};
  cairo_t* cr = page.Context();
  SetColour(cr, kWindow);
  cairo_paint(cr);
  DrawTextAt(cr, title, {20, true, kText}, kMargin, kMargin);

  for (const Placed& cell : placed) {
    for (int f = 0; f < cell.item->frames; ++f) {
      // Each frame sits one scaled frame width plus kFrameGap to the right of the one before.
      const double fx = cell.x + f * (cell.frameWidth * cell.scale + kFrameGap);
      // The save and restore keep this frame's transform and clip from reaching the next frame or
      // the captions.
      cairo_save(cr);
      // The half-pixel offset puts the 1-pixel outline on whole pixels, just outside the frame.
      cairo_rectangle(cr, fx - 0.5, cell.y - 0.5, cell.frameWidth * cell.scale + 1, cell.frameHeight * cell.scale + 1);
      SetColour(cr, Hex(0x1C2733));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      cairo_translate(cr, fx, cell.y);
      cairo_scale(cr, cell.scale, cell.scale);
      cairo_rectangle(cr, 0, 0, cell.frameWidth, cell.frameHeight);
      cairo_clip(cr);
      // Shifting the source left by f frames, inside the one-frame clip, shows only frame f.
      cairo_set_source_surface(cr, cell.item->preview, -f * cell.frameWidth, 0);
      // Nearest filtering keeps enlarged pixels square instead of blurring them.
      if (cell.scale > 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    // The three caption lines sit 6, 22 and 36 pixels below the picture, inside the kCaption space
    // reserved for them.
    const int captionY = cell.y + static_cast<int>(std::ceil(cell.frameHeight * cell.scale)) + 6;
    // At about 6 pixels per character, a 240-pixel cell leaves room for 40 bytes.
    const size_t room = static_cast<size_t>(std::max(cell.w, 240) / 6);
    DrawTextAt(cr, cell.item->name, {13, true, kText}, cell.x, captionY);
    DrawTextAt(cr, cell.item->detail, {11, false, kTealBright}, cell.x, captionY + 16);
    DrawTextAt(cr, Shorten(cell.item->usedBy, room), {11, false, kGlyphDim}, cell.x, captionY + 30);
  }
  return PngBytes(page.Surface());
}

}  // namespace skin
