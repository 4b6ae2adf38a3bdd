// Text measurement and drawing with Pango.
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>

#include "MRender.h"
#include "base/Utf8.h"
#include "framework/MCairo.h"
#include "framework/MTextContext.h"

namespace vela::text {

namespace {

// FontsChanged increments this counter, and each thread compares it with the generation its own
// Pango context was built for.
std::atomic<unsigned> g_fontGeneration{0};

// Holds one Pango font map and context per thread, both released when the thread ends.
struct ThreadText {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  unsigned generation = 0;

  void Release() {
    if (context) g_object_unref(context);
    if (map) g_object_unref(map);
    context = nullptr;
    map = nullptr;
  }
  ~ThreadText() { Release(); }
};

}  // namespace

// Builds the calling thread's context on first use and rebuilds it, with a new font map, whenever
// FontsChanged has run since the last build. The returned pointer belongs to this thread and is
// released at the next rebuild, so callers must not keep it across a font change.
PangoContext* ThreadContext() {
  thread_local ThreadText text;
  const unsigned generation = g_fontGeneration.load(std::memory_order_acquire);
  if (!text.context || text.generation != generation) {
    text.Release();
    text.map = pango_cairo_font_map_new();
    text.context = pango_font_map_create_context(text.map);
    // Greyscale anti-aliasing: the surfaces have alpha, and coloured
    // sub-pixel fringes would show on any background they are put on.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(text.context, options);
    cairo_font_options_destroy(options);
    text.generation = generation;
  }
  return text.context;
}

// Only marks contexts as stale; each thread rebuilds its own context on its next ThreadContext
// call.
void FontsChanged() { g_fontGeneration.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace vela::text

namespace {

struct LayoutDeleter {
  // Drops the one reference that pango_layout_new returns.
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Pango takes only valid UTF-8 and stops at a NUL, so text is cut at the
// first NUL and bad sequences become U+FFFD.
std::string CleanText(const std::string& text) {
  // For example, "ab\0cd" becomes "ab"; when there is no NUL, find returns npos and substr keeps
  // the whole string.
  std::string clean = text.substr(0, text.find('\0'));
  if (!Utf8IsValid(clean)) clean = Utf8Sanitize(clean);
  return clean;
}

// `width` is the wrapping or ellipsis width in pixels (≤ 0: none).
Layout MakeLayout(const MFont& font, const std::string& text, UINT format, int width) {
  Layout layout(pango_layout_new(vela::text::ThreadContext()));
  PangoFontDescription* description = pango_font_description_new();
  // An empty family falls back to "Sans", and sizes below 1 become 1. The size is set as an
  // absolute size, in device units.
  pango_font_description_set_family(description, font.family.empty() ? "Sans" : font.family.c_str());
  pango_font_description_set_absolute_size(description, std::max(1, font.size) * PANGO_SCALE);
  if (font.style & MFont::kFontBold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  if (font.style & MFont::kFontItalic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
  pango_layout_set_font_description(layout.get(), description);
  pango_font_description_free(description);
  if (font.style & MFont::kFontUnderline) {
    // The underline is added as a single attribute that covers the whole text.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
  }

  std::string clean = CleanText(text);
  if (format & kTextSingleLine) {
    // Line breaks neither break the line nor show as a glyph.
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  }
  pango_layout_set_text(layout.get(), clean.data(), static_cast<int>(clean.size()));
  // Width matters only with word break or end ellipsis; when both flags are set, word break wins.
  if (width > 0 && (format & (kTextWordBreak | kTextEndEllipsis))) {
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
    if (format & kTextWordBreak) {
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    } else {
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
  }
  // The low two format bits pick the horizontal alignment; vertical placement is done later by
  // GetOriginPoint.
  switch (format & 3) {
    case kTextCenter: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER); break;
    case kTextRight: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT); break;
    default: break;
  }
  return layout;
}

PangoRectangle LogicalExtents(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return logical;
}

}  // namespace

CSize MRender::GetTextBounds(const MFont& font, UINT format, int maxWidth, const std::string& text) {
  if (text.empty()) return {};
  // Measuring never ellipsizes: the caller wants the room the text needs.
  const Layout layout = MakeLayout(font, text, format & ~kTextEndEllipsis, maxWidth);
  const PangoRectangle logical = LogicalExtents(layout.get());
  return {logical.width, logical.height};
}

CSize MRender::GetTextBounds(const MFont& font, UINT format, const std::string& text) {
  return GetTextBounds(font, format, 0, text);
}

CSize MRender::GetTextBounds(const MFont& font, const std::string& text) { return GetTextBounds(font, 0, 0, text); }

// Returns one offset per UTF-8 character start plus one for the end, so n characters give n + 1
// offsets: "ab" gives 0, the width of "a", and the width of "ab".
std::vector<int> MRender::GetCaretOffsets(const MFont& font, const std::string& text) {
  const std::string clean = CleanText(text);
  const Layout layout = MakeLayout(font, clean, kTextSingleLine, 0);
  std::vector<int> offsets;
  offsets.reserve(clean.size() + 1);
  for (size_t i = 0; i < clean.size();) {
    PangoRectangle position;
    pango_layout_index_to_pos(layout.get(), static_cast<int>(i), &position);
    // Taking the minimum of x and x + width gives the leading edge even when Pango reports a
    // negative width.
    offsets.push_back(PANGO_PIXELS(std::min(position.x, position.x + position.width)));
    i = Utf8Next(clean, i);
  }
  // The final offset is the full logical width, or 0 for empty text.
  offsets.push_back(clean.empty() ? 0 : LogicalExtents(layout.get()).width);
  return offsets;
}

// hAlign 1 centres and 2 aligns right; vAlign 4 centres and 8 aligns to the bottom; any other
// value keeps the top-left corner. Example: x 0, w 100, width 30 and hAlign 1 give x 35.
CPoint MRender::GetOriginPoint(int x, int y, int w, int h, int width, int height, UINT hAlign, UINT vAlign) {
  CPoint origin(x, y);
  if (hAlign == 1) origin.x = x + (w - width) / 2;
  if (hAlign == 2) origin.x = x + w - width;
  if (vAlign == 4) origin.y = y + (h - height) / 2;
  if (vAlign == 8) origin.y = y + h - height;
  return origin;
}

CPoint MRender::GetOriginPoint(const CRect& rect, int width, int height, UINT hAlign, UINT vAlign) {
  return GetOriginPoint(rect.left, rect.top, rect.Width(), rect.Height(), width, height, hAlign, vAlign);
}

CRect MRender::GetCaretRect(const MFont& font, const CRect& rect, UINT format, const std::string& text, size_t index) {
  const std::string clean = CleanText(text);
  const Layout layout = MakeLayout(font, clean, format, rect.Width());
  const PangoRectangle logical = LogicalExtents(layout.get());
  // The byte where the character `index` starts (the end after the last).
  const size_t byte = Utf8Truncate(clean, index).size();
  PangoRectangle caret;
  pango_layout_get_cursor_pos(layout.get(), static_cast<int>(byte), &caret, nullptr);
  // Placed exactly as DrawText places the layout in `rect`.
  const CPoint origin = GetOriginPoint(rect, logical.width, logical.height, format & 3, format & 12);
  // Subtracting logical.x and logical.y undoes the layout's own offset, so the logical box's
  // top-left lands on the origin, as it does in DrawText.
  const int x = origin.x - logical.x + PANGO_PIXELS(caret.x);
  const int y = origin.y - logical.y + PANGO_PIXELS(caret.y);
  // The caret is one pixel wide and at least one pixel tall.
  return {x, y, x + 1, y + std::max(1, PANGO_PIXELS(caret.height))};
}

CSize MRender::DrawText(MDC& dc, const CRect& rect, const std::string& text, ARGB colour, const MFont& font,
                        UINT format) {
  if (text.empty()) return {};
  const Layout layout = MakeLayout(font, text, format, rect.Width());
  const PangoRectangle logical = LogicalExtents(layout.get());
  // An invisible colour or an empty rectangle still returns the measured size, but nothing is
  // drawn.
  if (AlphaOf(colour) == 0 || rect.IsRectEmpty()) return {logical.width, logical.height};

  const CPoint origin = GetOriginPoint(rect, logical.width, logical.height, format & 3, format & 12);
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  if (!(format & kTextNoClip)) {
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
  }
  vela::cairo::SetSourceArgb(cr, colour);
  cairo_move_to(cr, origin.x - logical.x, origin.y - logical.y);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  return {logical.width, logical.height};
}
