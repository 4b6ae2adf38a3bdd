#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MDC.h"
#include "MImage.h"
#include "MTypes.h"

// A font as the text functions take it: a family name (resolved through
// fontconfig, so "Arial" finds a metric-compatible face when Arial itself is
// missing, and characters the face lacks, such as Chinese, come from a
// fallback face), an em size in pixels and style bits.
struct MFont {
  std::string family = "Arial";
  int size = 14;
  int style = 0;  // kFontBold | kFontItalic | kFontUnderline

  static constexpr int kFontBold = 1;
  static constexpr int kFontItalic = 2;
  static constexpr int kFontUnderline = 4;
};

// Layout flags of MRender::DrawText and GetTextBounds. The alignment values
// equal the controls' alignment values (horizontal 0/1/2, vertical 0/4/8),
// so a control passes `hAlign | vAlign` unchanged.
enum MTextFormat : UINT {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextTop = 0,
  kTextVCenter = 4,
  kTextBottom = 8,
  kTextWordBreak = 0x10,    // wrap at the rectangle's width (GetTextBounds: at maxWidth)
  kTextSingleLine = 0x20,   // line feeds do not start new lines
  kTextNoClip = 0x100,      // may draw outside the rectangle
  kTextEndEllipsis = 0x8000 // a line too long for the rectangle ends in "…"
};

// Outline styles of MRender::DrawRectangle.
enum MPenStyle : int { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5 };

// Names of the pictures built into the library (LoadImageFromResource) and
// the resource ids the paint manager installs for its scroll bars.
//
// "scroll_horizontal", id 101: 22 × 20, two frames of 11 × 20 (normal,
//   active), each a rounded thumb on a transparent ground, for a nine-patch
//   with corner 3.
// "scroll_vertical", id 102: 28 × 239, four frames of 7 × 239 (normal,
//   hover, pressed, disabled), each a rounded thumb for a nine-patch with
//   corner 3.
inline constexpr const char* kResScrollHorizontal = "scroll_horizontal";
inline constexpr const char* kResScrollVertical = "scroll_vertical";
inline constexpr UINT kResIdScrollHorizontal = 101;
inline constexpr UINT kResIdScrollVertical = 102;

// The drawing functions every control uses. All coordinates are device
// pixels on an MDC; rectangles are half-open. Windows paint on the UI
// thread; the image and shape functions may also be called from other
// threads as long as each MDC is used by one thread at a time, and text
// keeps a separate layout context per thread (Pango objects are never shared
// between threads).
// Colours: COLORREF where the function paints opaque pixels, ARGB where it
// blends. Nothing here draws outside the rectangle it is given.
class MRender {
 public:
  MRender() = delete;

  // ---- images
  // Decodes a picture file (PNG, GIF with all frames, ICO); null when the
  // file is missing or not a picture. The path is used as given, after
  // turning '\' into '/'.
  static std::shared_ptr<MImage> LoadImageFromFile(const std::string& path);
  // A picture built into the library (kResScroll...); null for an unknown
  // name. Built once and shared.
  static std::shared_ptr<MImage> LoadImageFromResource(const std::string& name);
  // The same by resource id (kResIdScroll...); null for an unknown id.
  static std::shared_ptr<MImage> LoadImageFromResource(UINT id);
  // The icon to show for a file. Linux has no per-file shell icon, so this
  // is the file itself when it is a picture (an .ico gives its largest
  // image), and null otherwise.
  static std::shared_ptr<MImage> LoadIconFromFile(const std::string& path);

  // Draws `src` of frame `frame` of `image` stretched over `dest` (bilinear,
  // edge pixels repeated rather than mixed with their neighbours outside
  // `src`), blended with `opacity` (0…1). A null image or an empty rectangle
  // draws nothing; `src` is clipped to the picture.
  static void DrawImage(MDC& dc, const MImage* image, const CRect& dest, const CRect& src, size_t frame = 0,
                        double opacity = 1.0);

  // Nine-patch: the source rectangle (usually one frame of a strip) is cut
  // into a 3 × 3 grid with corner size `corner`; the corners are drawn
  // unscaled at the corners of `dest`, the edges stretched along `dest`, the
  // centre stretched over the rest. When `dest` is smaller than two corners
  // the corners overlap (drawn top-left, top-right, bottom-left,
  // bottom-right) and the edges and centre are not drawn. Borders larger
  // than the source frame draw only the part of each piece that lies in the
  // frame. Drawing is clipped to `dest`.
  static void DrawImageFrame(MDC& dc, const MImage* image, const CRect& dest, int srcX, int srcY, int srcWidth,
                             int srcHeight, int corner, size_t frame = 0);
  // The same with separate border sizes.
  static void DrawImageFrameMID(MDC& dc, const MImage* image, const CRect& dest, int srcX, int srcY, int srcWidth,
                                int srcHeight, int left, int top, int right, int bottom, size_t frame = 0);

  // ---- surfaces
  // A transparent width × height surface; null for a size outside
  // 1…32767. `bits`, when given, receives the first pixel (rows top-down,
  // MDC::Stride() bytes apart, premultiplied).
  static std::unique_ptr<MDC> CreateARGB32Bitmap(int width, int height, uint32_t** bits = nullptr);
  // Copies (replaces, no blending) the width × height block at (srcX, srcY)
  // of `src` to (x, y) of `dst`.
  static void BitBlt(MDC& dst, int x, int y, int width, int height, MDC& src, int srcX, int srcY);
  // Writes the surface as PNG. False when it cannot be written.
  static bool SaveBitmapToFile(MDC& dc, const std::string& path);

  // ---- fills and shapes
  // Pure black (red, green and blue 0) becomes 0x…000001 with its alpha byte
  // kept, so that it is not mistaken for "nothing drawn" by the layered
  // window's alpha repair. Works on COLORREF and ARGB alike.
  static void CheckAlphaColor(uint32_t& colour);
  // Opaque fill that replaces the pixels.
  static void FillSolidRect(MDC& dc, const CRect& rect, COLORREF colour);
  static void FillSolidRect(MDC& dc, int x, int y, int width, int height, COLORREF colour);
  // Blended fill; nothing when the alpha byte is 0.
  static void DrawColor(MDC& dc, const CRect& rect, ARGB colour);
  // Linear gradient from `from` (first row or column) to `to` (last one),
  // top to bottom when `vertical`, else left to right. Both colours are
  // drawn opaque and the whole gradient is blended with the mean of their
  // alpha bytes; nothing when that mean is 0.
  static void DrawGradient(MDC& dc, const CRect& rect, ARGB from, ARGB to, bool vertical);
  // Outline `width` pixels wide (at least 1) along the inside of `rect`.
  static void DrawRectangle(MDC& dc, const CRect& rect, int width, COLORREF colour, int style = kPenSolid);
  // Rounded rectangle. `roundness` divides the size: the corner radii are
  // width / (2 × roundness) and height / (2 × roundness), both set to the
  // smaller one when they differ by more than 10; roundness ≤ 0 gives square
  // corners. The first form fills; the second fills when the fill's alpha is
  // not 0 and, when `border` is set, draws an outline `penWidth` wide along
  // the inside of the shape.
  static void DrawRoundRectangle(MDC& dc, int x, int y, int width, int height, int roundness, ARGB fill);
  static void DrawRoundRectangle(MDC& dc, int x, int y, int width, int height, int roundness, ARGB fill,
                                 int penWidth, bool border, ARGB borderColour);

  // ---- transitions (blend `src` over `dst`; the two must be different surfaces)
  // Row i of `srcRect` (scaled to `dstRect`) is blended onto row i of
  // `dstRect` with a constant alpha running linearly from the first row to
  // the last: percentages are transparency, 0 opaque, 100 invisible (clamped
  // to 0…100). With from ≤ to the rows run from 255 − from × 255 / 100 down
  // to (100 − to) × 255 / 100, otherwise from (100 − from) × 255 / 100 up to
  // 255 − to × 255 / 100. Returns the alpha of the last row (of the first
  // row when the rectangle is empty).
  static int DrawVerticalTransition(MDC& dst, MDC& src, const CRect& dstRect, const CRect& srcRect, int fromPercent,
                                    int toPercent);
  // The same per column, left to right.
  static int DrawHorizontalTransition(MDC& dst, MDC& src, const CRect& dstRect, const CRect& srcRect,
                                      int fromPercent, int toPercent);
  // Fades the size × size square at the bottom-right of `rect` radially: a
  // pixel at distance d from the square's inner (top-left) corner is
  // blended with alpha 255 − 255 × min(size, d) / size.
  static void DrawRightBottomTransition(MDC& dst, MDC& src, const CRect& rect, int size);

  // ---- text
  // Logical size of `text` laid out in one line per line feed (or wrapped
  // at `maxWidth` pixels when `format` has kTextWordBreak and maxWidth > 0).
  // Empty text measures (0, 0).
  static CSize GetTextBounds(const MFont& font, UINT format, const std::string& text);
  static CSize GetTextBounds(const MFont& font, UINT format, int maxWidth, const std::string& text);
  static CSize GetTextBounds(const MFont& font, const std::string& text);
  // For a single line: the x offset of the caret before each character
  // and, last, after the text (one layout for the whole line, so callers
  // that place a caret need not measure every prefix). The text is cut at
  // its first NUL, as when drawn.
  static std::vector<int> GetCaretOffsets(const MFont& font, const std::string& text);
  // The one-pixel-wide caret before character `index` (after the text when
  // past its end) of `text` as DrawText(dc, rect, text, …, format) lays it
  // out, wrapped lines included.
  static CRect GetCaretRect(const MFont& font, const CRect& rect, UINT format, const std::string& text, size_t index);

  // Top-left point that places a width × height item in the rectangle:
  // hAlign 1 centres, 2 right-aligns, anything else left-aligns; vAlign 4
  // centres, 8 bottom-aligns, anything else top-aligns.
  static CPoint GetOriginPoint(const CRect& rect, int width, int height, UINT hAlign, UINT vAlign);
  static CPoint GetOriginPoint(int x, int y, int w, int h, int width, int height, UINT hAlign, UINT vAlign);

  // Draws UTF-8 text in `rect` by `format` (MTextFormat flags) and returns
  // its logical size. The vertical alignment applies to single and
  // multi-line text alike. Clipped to `rect` unless kTextNoClip.
  static CSize DrawText(MDC& dc, const CRect& rect, const std::string& text, ARGB colour, const MFont& font,
                        UINT format);
};
