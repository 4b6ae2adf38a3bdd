/*
 * Draws images, nine-patch frames, fills, outlines, rounded boxes, gradients and alpha transitions
 * onto an MDC through Cairo. Image drawing runs DrawImage → DrawClipped → DrawSurfacePart: the
 * source rectangle is trimmed to the image, then drawn from a surface pattern. Nine-patch frames
 * split one source frame into nine pieces and send each piece down that same path. Linear
 * transitions turn start and end percentages into alphas and blend through a gradient mask. The
 * corner transition instead writes pixels directly, so it flushes both surfaces first and marks
 * the target dirty afterwards. Each Cairo helper saves and restores the context state around its
 * changes.
 */
#include "MRender.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "base/Path.h"
#include "framework/MCairo.h"

namespace {

using vela::cairo::AddRoundedRectangle;
using vela::cairo::SetSourceArgb;

// Forces the alpha byte to 255, whatever alpha the colour carries.
void SetSourceOpaque(cairo_t* cr, ARGB colour) { SetSourceArgb(cr, colour | 0xFF000000u); }

void AddRectangle(cairo_t* cr, const CRect& rect) {
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
}

// Draws `src` of `surface` over `dest`. Unscaled pieces are copied pixel for
// pixel; stretched ones are sampled bilinearly from a sub-surface with its
// edge pixels repeated, so neighbouring frames or grid cells never bleed in.
// `src` must lie on the surface: a sub-surface reaching past its target
// would be read past the end of the pixels.
void DrawSurfacePart(cairo_t* cr, cairo_surface_t* surface, const CRect& src, const CRect& dest, double opacity) {
  if (src.IsRectEmpty() || dest.IsRectEmpty()) return;
  const CRect bounds(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  CRect inside;
  // A source that reaches past the surface is dropped whole here, not trimmed; DrawClipped does
  // the trimming before it calls this function.
  if (!inside.IntersectRect(src, bounds) || inside != src) return;
  // When the sizes are equal, only a translation is needed: a 16×16 source drawn into a 16×16
  // destination is copied pixel for pixel.
  const bool unscaled = src.Width() == dest.Width() && src.Height() == dest.Height();
  cairo_save(cr);
  cairo_pattern_t* pattern;
  cairo_surface_t* sub = nullptr;
  cairo_matrix_t matrix;
  if (unscaled) {
    pattern = cairo_pattern_create_for_surface(surface);
    // User space maps to pattern space through this matrix: for a source at (32,0) drawn at a
    // destination of (100,50), user pixel (100,50) samples surface pixel (32,0).
    cairo_matrix_init_translate(&matrix, src.left - dest.left, src.top - dest.top);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  } else {
    sub = cairo_surface_create_for_rectangle(surface, src.left, src.top, src.Width(), src.Height());
    pattern = cairo_pattern_create_for_surface(sub);
    // Cairo applies the translate first and the scale second: user point p samples ((p.x −
    // dest.left) × sw/dw, …) inside the sub-surface. For example, a 10-wide source stretched to 40
    // wide samples x = 2.5 at 10 pixels into the destination.
    cairo_matrix_init_scale(&matrix, static_cast<double>(src.Width()) / dest.Width(),
                            static_cast<double>(src.Height()) / dest.Height());
    cairo_matrix_translate(&matrix, -dest.left, -dest.top);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // PAD repeats the sub-surface's edge pixels when bilinear sampling reaches past its border,
    // instead of fading them towards transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  }
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_set_source(cr, pattern);
  AddRectangle(cr, dest);
  // At full opacity the path is filled directly. Otherwise the path becomes a clip and the source
  // is painted with a constant alpha, which is clamped at 0 from below.
  if (opacity >= 1.0) {
    cairo_fill(cr);
  } else {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::max(0.0, opacity));
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(sub);
  cairo_restore(cr);
}

// Draws the part of `src` that lies within `bounds` where it falls in
// `dest` (mapping `src` onto `dest` linearly). A nine-patch whose borders
// exceed its source frame asks for pieces partly outside the frame; only
// what exists is drawn, at the scale the piece has.
void DrawClipped(cairo_t* cr, cairo_surface_t* surface, const CRect& bounds, const CRect& src, const CRect& dest,
                 double opacity) {
  if (src.IsRectEmpty() || dest.IsRectEmpty()) return;
  CRect part;
  // If no part of the source lies on the image, there is nothing to draw.
  if (!part.IntersectRect(src, bounds)) return;
  if (part == src) {
    DrawSurfacePart(cr, surface, src, dest, opacity);
    return;
  }
  // Worked example: source (−4,0,12,8) on bounds (0,0,10,8), mapped to destination (0,0,32,16),
  // has scale 2 on both axes. The part (0,0,10,8) therefore lands at destination x 8 … 28 and y 0
  // … 16, keeping the piece's own scale.
  const double scaleX = static_cast<double>(dest.Width()) / src.Width();
  const double scaleY = static_cast<double>(dest.Height()) / src.Height();
  // Mapped edges are rounded to whole pixels, so each edge of a drawn part may sit up to half a
  // pixel away from its exact position.
  const auto mapX = [&](int x) { return dest.left + static_cast<int>(std::lround((x - src.left) * scaleX)); };
  const auto mapY = [&](int y) { return dest.top + static_cast<int>(std::lround((y - src.top) * scaleY)); };
  DrawSurfacePart(cr, surface, part, CRect(mapX(part.left), mapY(part.top), mapX(part.right), mapY(part.bottom)),
                  opacity);
}

void DrawNinePatch(MDC& dc, const MImage* image, const CRect& dest, const CRect& source, int left, int top, int right,
                   int bottom, size_t frameIndex) {
  if (!image || dest.IsRectEmpty()) return;
  CRect frame;
  // The frame is the source clipped to the image; a source lying wholly outside the image draws
  // nothing.
  if (!frame.IntersectRect(source, CRect(0, 0, image->Width(), image->Height()))) return;
  // Negative border widths count as 0.
  left = std::max(0, left);
  top = std::max(0, top);
  right = std::max(0, right);
  bottom = std::max(0, bottom);
  cairo_surface_t* surface = image->GetFrame(frameIndex).surface;
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  // Every piece is clipped to the destination, so borders wider than the destination cannot spill
  // past it.
  AddRectangle(cr, dest);
  cairo_clip(cr);

  const int sx = frame.left, sy = frame.top, sr = frame.right, sb = frame.bottom;
  const int dx = dest.left, dy = dest.top, dr = dest.right, db = dest.bottom;
  // Each piece is bounded by the frame, not by the whole image, so a piece that extends past its
  // frame never draws pixels from a neighbouring frame.
  const auto piece = [&](const CRect& src, const CRect& to) { DrawClipped(cr, surface, frame, src, to, 1.0); };
  // Corners, unscaled.
  piece(CRect(sx, sy, sx + left, sy + top), CRect(dx, dy, dx + left, dy + top));
  piece(CRect(sr - right, sy, sr, sy + top), CRect(dr - right, dy, dr, dy + top));
  piece(CRect(sx, sb - bottom, sx + left, sb), CRect(dx, db - bottom, dx + left, db));
  piece(CRect(sr - right, sb - bottom, sr, sb), CRect(dr - right, db - bottom, dr, db));
  // Edges and centre; a negative size on either side draws nothing.
  piece(CRect(sx, sy + top, sx + left, sb - bottom), CRect(dx, dy + top, dx + left, db - bottom));
  piece(CRect(sr - right, sy + top, sr, sb - bottom), CRect(dr - right, dy + top, dr, db - bottom));
  // Example: frame (0,0,30,30) with all borders 10, drawn into (0,0,100,50). The corners are 10×10
  // copies, the top edge stretches 10 source pixels across 80, and the centre becomes 80×30.
  piece(CRect(sx + left, sy, sr - right, sy + top), CRect(dx + left, dy, dr - right, dy + top));
  piece(CRect(sx + left, sb - bottom, sr - right, sb), CRect(dx + left, db - bottom, dr - right, db));
  piece(CRect(sx + left, sy + top, sr - right, sb - bottom), CRect(dx + left, dy + top, dr - right, db - bottom));
  cairo_restore(cr);
}

int ClampPercent(int percent) { return std::clamp(percent, 0, 100); }

// The alphas of the first and last row or column of a transition.
std::pair<int, int> TransitionAlphas(int from, int to) {
  // Both percentages are clamped to 0 … 100 before they are converted.
  from = ClampPercent(from);
  to = ClampPercent(to);
  // Example: from 20 and to 80 give opaqueEnd = 255 − 51 = 204 and clearEnd = 20 × 255 / 100 = 51,
  // so the result is (204, 51). Swapping the arguments gives (51, 204). The lower percentage
  // always gets the higher alpha.
  const int opaqueEnd = 255 - std::min(from, to) * 255 / 100;
  const int clearEnd = (100 - std::max(from, to)) * 255 / 100;
  return from <= to ? std::pair{opaqueEnd, clearEnd} : std::pair{clearEnd, opaqueEnd};
}

// Blends srcRect of `src` (scaled to dstRect) onto dstRect of `dst` through
// a mask whose alpha runs linearly from `first` to `last` along one axis,
// constant across it: sampled at pixel centres, row (or column) i of n gets
// first + (last − first) × i / (n − 1).
void BlendWithRamp(MDC& dst, MDC& src, const CRect& dstRect, const CRect& srcRect, int first, int last,
                   bool vertical) {
  if (dstRect.IsRectEmpty() || srcRect.IsRectEmpty()) return;
  // A surface cannot be both source and target of one operation.
  std::unique_ptr<MDC> copy;
  MDC* source = &src;
  CRect sourceRect = srcRect;
  // When a surface is blended into itself, the source region is first copied into a temporary
  // surface, whose whole rectangle then serves as the source rectangle.
  if (&dst == &src) {
    copy = std::make_unique<MDC>(srcRect.Width(), srcRect.Height());
    copy->Copy(src, srcRect, 0, 0);
    source = copy.get();
    sourceRect = copy->Rect();
  }
  cairo_t* cr = dst.Cairo();
  cairo_save(cr);
  AddRectangle(cr, dstRect);
  cairo_clip(cr);

  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source->Surface());
  cairo_matrix_t matrix;
  // A destination point maps to the source as follows: subtract dstRect's corner, scale by the
  // ratio of source to destination size, then add sourceRect's corner. For example, with dstRect
  // (0,0,50,50) and sourceRect (10,10,110,110), destination (25,25) samples source (60,60).
  cairo_matrix_init_translate(&matrix, sourceRect.left, sourceRect.top);
  cairo_matrix_scale(&matrix, static_cast<double>(sourceRect.Width()) / dstRect.Width(),
                     static_cast<double>(sourceRect.Height()) / dstRect.Height());
  cairo_matrix_translate(&matrix, -dstRect.left, -dstRect.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  const bool unscaled = sourceRect.Size() == dstRect.Size();
  // Unscaled blends sample with the nearest pixel, so pixels come through without blurring.
  cairo_pattern_set_filter(pattern, unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_set_source(cr, pattern);

  const int count = vertical ? dstRect.Height() : dstRect.Width();
  // A one-pixel band, or a band whose two ends have the same alpha, needs no gradient: one
  // constant paint with `first` is enough.
  if (count == 1 || first == last) {
    cairo_paint_with_alpha(cr, first / 255.0);
  } else {
    const double start = (vertical ? dstRect.top : dstRect.left) + 0.5;
    // Example: a 5-row band from 255 to 0 gives the rows 255, 191.25, 127.5, 63.75 and 0 before
    // Cairo rounds them.
    const double end = (vertical ? dstRect.bottom : dstRect.right) - 0.5;
    cairo_pattern_t* mask = vertical ? cairo_pattern_create_linear(0, start, 0, end)
                                     : cairo_pattern_create_linear(start, 0, end, 0);
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, first / 255.0);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, last / 255.0);
    cairo_pattern_set_extend(mask, CAIRO_EXTEND_PAD);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
  }
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

int Transition(MDC& dst, MDC& src, const CRect& dstRect, const CRect& srcRect, int from, int to, bool vertical) {
  const auto [first, last] = TransitionAlphas(from, to);
  BlendWithRamp(dst, src, dstRect, srcRect, first, last, vertical);
  // Returns `last` whenever the band has any length along its axis and `first` otherwise, whether
  // or not anything was actually drawn.
  const int count = vertical ? dstRect.Height() : dstRect.Width();
  return count > 0 ? last : first;
}


}  // namespace

// ---------------------------------------------------------------- images

std::shared_ptr<MImage> MRender::LoadImageFromFile(const std::string& path) {
  // An empty path yields null; any other path is normalised before it is loaded.
  if (path.empty()) return nullptr;
  return MImage::FromFile(NormalizePath(path));
}

std::shared_ptr<MImage> MRender::LoadIconFromFile(const std::string& path) { return LoadImageFromFile(path); }

void MRender::DrawImage(MDC& dc, const MImage* image, const CRect& dest, const CRect& src, size_t frame,
                        double opacity) {
  // Non-positive opacity draws nothing. The whole image is passed as the bounds, so DrawClipped
  // trims `src` to the image.
  if (!image || opacity <= 0) return;
  DrawClipped(dc.Cairo(), image->GetFrame(frame).surface, CRect(0, 0, image->Width(), image->Height()), src, dest,
              opacity);
}

void MRender::DrawImageFrame(MDC& dc, const MImage* image, const CRect& dest, int srcX, int srcY, int srcWidth,
                             int srcHeight, int corner, size_t frame) {
  // One corner size serves as all four borders.
  DrawNinePatch(dc, image, dest, CRect(srcX, srcY, srcX + srcWidth, srcY + srcHeight), corner, corner, corner, corner,
                frame);
}

void MRender::DrawImageFrameMID(MDC& dc, const MImage* image, const CRect& dest, int srcX, int srcY, int srcWidth,
                                int srcHeight, int left, int top, int right, int bottom, size_t frame) {
  DrawNinePatch(dc, image, dest, CRect(srcX, srcY, srcX + srcWidth, srcY + srcHeight), left, top, right, bottom,
                frame);
}

// ---------------------------------------------------------------- surfaces

std::unique_ptr<MDC> MRender::CreateARGB32Bitmap(int width, int height, uint32_t** bits) {
  constexpr int kMaxSide = 32767;  // Cairo's limit for image surfaces
  // `*bits` is cleared first, so it is null after every failure return.
  if (bits) *bits = nullptr;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto dc = std::make_unique<MDC>(width, height);
  // If the surface failed to be created or has no pixel memory, the function returns null rather
  // than a broken DC.
  if (cairo_surface_status(dc->Surface()) != CAIRO_STATUS_SUCCESS || !dc->Pixels()) return nullptr;
  if (bits) *bits = dc->Pixels();
  return dc;
}

void MRender::BitBlt(MDC& dst, int x, int y, int width, int height, MDC& src, int srcX, int srcY) {
  if (width <= 0 || height <= 0) return;
  const CRect srcRect(srcX, srcY, srcX + width, srcY + height);
  // A copy within one DC goes through a temporary surface, so overlapping source and target areas
  // still read the original pixels.
  if (&dst == &src) {
    MDC copy(width, height);
    copy.Copy(src, srcRect, 0, 0);
    dst.Copy(copy, copy.Rect(), x, y);
    return;
  }
  dst.Copy(src, srcRect, x, y);
}

bool MRender::SaveBitmapToFile(MDC& dc, const std::string& path) {
  return !path.empty() && dc.SaveToPng(NormalizePath(path).c_str());
}

// ---------------------------------------------------------------- fills and shapes

void MRender::CheckAlphaColor(uint32_t& colour) {
  // Sets the lowest bit when all RGB bits are zero, leaving alpha untouched; any other colour is
  // left as it is.
  if ((colour & 0x00FFFFFFu) == 0) colour |= 1;
}

void MRender::FillSolidRect(MDC& dc, const CRect& rect, COLORREF colour) {
  if (rect.IsRectEmpty()) return;
  dc.Clear(rect, ColorRefToARGB(colour));
}

void MRender::FillSolidRect(MDC& dc, int x, int y, int width, int height, COLORREF colour) {
  FillSolidRect(dc, CRect(x, y, x + width, y + height), colour);
}

void MRender::DrawColor(MDC& dc, const CRect& rect, ARGB colour) {
  // A fully transparent colour or an empty rectangle draws nothing; otherwise the colour is
  // blended over the rectangle.
  if (AlphaOf(colour) == 0 || rect.IsRectEmpty()) return;
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  SetSourceArgb(cr, colour);
  AddRectangle(cr, rect);
  cairo_fill(cr);
  cairo_restore(cr);
}

void MRender::DrawGradient(MDC& dc, const CRect& rect, ARGB from, ARGB to, bool vertical) {
  // The gradient stops carry only RGB, and the two alphas are averaged into one constant paint
  // alpha: for example, 255 and 128 give 191.
  const int alpha = (AlphaOf(from) + AlphaOf(to)) / 2;
  if (alpha == 0 || rect.IsRectEmpty()) return;
  // The end colours sit on the centres of the first and last pixel, so both
  // appear exactly.
  double start = (vertical ? rect.top : rect.left) + 0.5;
  double end = (vertical ? rect.bottom : rect.right) - 0.5;
  if (end <= start) end = start + 1;  // a one-pixel band shows `from`
  cairo_pattern_t* pattern =
      vertical ? cairo_pattern_create_linear(0, start, 0, end) : cairo_pattern_create_linear(start, 0, end, 0);
  const auto addStop = [pattern](double offset, ARGB c) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                     (c & 0xFF) / 255.0);
  };
  addStop(0, from);
  addStop(1, to);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  AddRectangle(cr, rect);
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha / 255.0);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
}

void MRender::DrawRectangle(MDC& dc, const CRect& rect, int width, COLORREF colour, int style) {
  if (style == kPenNull || rect.IsRectEmpty()) return;
  // Widths below 1 are drawn as 1.
  width = std::max(1, width);
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  SetSourceOpaque(cr, ColorRefToARGB(colour));
  // Example: a 10×10 rectangle with width 5 meets 10 ≤ 2 × 5, so it is filled solid.
  if (rect.Width() <= 2 * width || rect.Height() <= 2 * width) {
    // No room for a hole: the outline covers everything.
    AddRectangle(cr, rect);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // Dash lengths as the classic pens draw them, scaled by the width.
  static constexpr double kDash[] = {18, 6};
  static constexpr double kDot[] = {3, 3};
  static constexpr double kDashDot[] = {9, 6, 3, 6};
  static constexpr double kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const double* pattern = nullptr;
  int count = 0;
  // Any other style draws solid lines.
  switch (style) {
    case kPenDash: pattern = kDash, count = 2; break;
    case kPenDot: pattern = kDot, count = 2; break;
    case kPenDashDot: pattern = kDashDot, count = 4; break;
    case kPenDashDotDot: pattern = kDashDotDot, count = 6; break;
    default: break;
  }
  if (pattern) {
    // Six slots are enough for the longest pattern.
    double scaled[6];
    for (int i = 0; i < count; ++i) scaled[i] = pattern[i] * width;
    cairo_set_dash(cr, scaled, count, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_width(cr, width);
  const double half = width / 2.0;
  // The path is inset by half the width, so the stroke lies exactly inside `rect`: width 3 on a
  // rectangle whose left edge is 10 covers x 10 … 13.
  cairo_rectangle(cr, rect.left + half, rect.top + half, rect.Width() - width, rect.Height() - width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void MRender::DrawRoundRectangle(MDC& dc, int x, int y, int width, int height, int roundness, ARGB fill) {
  DrawRoundRectangle(dc, x, y, width, height, roundness, fill, 0, false, 0);
}

void MRender::DrawRoundRectangle(MDC& dc, int x, int y, int width, int height, int roundness, ARGB fill, int penWidth,
                                 bool border, ARGB borderColour) {
  if (width <= 0 || height <= 0) return;
  double rx = 0, ry = 0;
  if (roundness > 0) {
    // Larger roundness gives smaller corners. For example, a 100×40 box with roundness 2 gets rx
    // 25 and ry 10; because these differ by more than 10, both become 10.
    rx = width / (2.0 * roundness);
    ry = height / (2.0 * roundness);
    if (std::fabs(rx - ry) > 10) rx = ry = std::min(rx, ry);
  }
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  if (AlphaOf(fill) != 0) {
    AddRoundedRectangle(cr, x, y, width, height, rx, ry);
    SetSourceArgb(cr, fill);
    cairo_fill(cr);
  }
  if (border && penWidth > 0 && AlphaOf(borderColour) != 0) {
    const double half = penWidth / 2.0;
    // The border path is inset by half the pen so the stroke stays inside the box, and its radii
    // shrink by the same amount. A box no larger than the pen is filled with the border colour
    // instead.
    if (width > penWidth && height > penWidth) {
      AddRoundedRectangle(cr, x + half, y + half, width - penWidth, height - penWidth, std::max(0.0, rx - half),
                          std::max(0.0, ry - half));
      cairo_set_line_width(cr, penWidth);
      SetSourceArgb(cr, borderColour);
      cairo_stroke(cr);
    } else {
      AddRoundedRectangle(cr, x, y, width, height, rx, ry);
      SetSourceArgb(cr, borderColour);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// ---------------------------------------------------------------- transitions

int MRender::DrawVerticalTransition(MDC& dst, MDC& src, const CRect& dstRect, const CRect& srcRect, int fromPercent,
                                    int toPercent) {
  return Transition(dst, src, dstRect, srcRect, fromPercent, toPercent, true);
}

int MRender::DrawHorizontalTransition(MDC& dst, MDC& src, const CRect& dstRect, const CRect& srcRect,
                                      int fromPercent, int toPercent) {
  return Transition(dst, src, dstRect, srcRect, fromPercent, toPercent, false);
}

void MRender::DrawRightBottomTransition(MDC& dst, MDC& src, const CRect& rect, int size) {
  if (size <= 0) return;
  CRect area;
  // The corner square of side `size` is clipped to `rect` and to both surfaces, which keeps the
  // pixel loops below in bounds.
  if (!area.IntersectRect(CRect(rect.right - size, rect.bottom - size, rect.right, rect.bottom), rect)) return;
  if (!area.IntersectRect(area, dst.Rect()) || !area.IntersectRect(area, src.Rect())) return;
  const int cornerX = rect.right - size;
  const int cornerY = rect.bottom - size;
  // The pixels are edited directly, so pending Cairo drawing is flushed first, and MarkDirty
  // afterwards tells Cairo that the memory has changed.
  dst.Flush();
  src.Flush();
  auto* dstBytes = reinterpret_cast<unsigned char*>(dst.Pixels());
  const auto* srcBytes = reinterpret_cast<const unsigned char*>(src.Pixels());
  for (int y = area.top; y < area.bottom; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(dstBytes + static_cast<size_t>(y) * dst.Stride());
    const auto* in = reinterpret_cast<const uint32_t*>(srcBytes + static_cast<size_t>(y) * src.Stride());
    for (int x = area.left; x < area.right; ++x) {
      // Alpha falls from 255 at the square's top-left corner to 0 at distance `size` and beyond:
      // with size 10, a pixel 5 away gets 255 − 127 = 128.
      const double distance = std::hypot(x - cornerX, y - cornerY);
      const uint32_t alpha = 255 - static_cast<uint32_t>(255 * std::min<double>(size, distance) / size);
      // Premultiplied source-over with a constant alpha on the source.
      const uint32_t s = in[x];
      const uint32_t d = out[x];
      // All four bytes, alpha included, are scaled by the constant alpha with rounding. Each
      // destination byte is then weighted by whatever the scaled source alpha leaves, and every
      // sum is capped at 255.
      const uint32_t sourceAlpha = ((s >> 24) * alpha + 127) / 255;
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (((s >> shift) & 0xFF) * alpha + 127) / 255;
        const uint32_t dc = (d >> shift) & 0xFF;
        result |= std::min<uint32_t>(255, sc + (dc * (255 - sourceAlpha) + 127) / 255) << shift;
      }
      out[x] = result;
    }
  }
  dst.MarkDirty();
}
