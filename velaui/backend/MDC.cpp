/*
 * Wraps a Cairo ARGB32 image surface and its drawing context as an off-screen canvas. Each drawing
 * method saves and restores the Cairo state, so an operator or source set for one call does not
 * reach the next. Callers writing through Pixels are expected to call MarkDirty afterwards, and
 * reads go through Flush first.
 */
#include "MDC.h"

#include <cairo.h>

#include <algorithm>

#include "backend/Premultiplied.h"

MDC::MDC(int width, int height) : m_width(std::max(0, width)), m_height(std::max(0, height)) {
  // The surface is at least 1x1, while m_width and m_height keep the clamped size. For example,
  // (-5, 3) gives m_width 0 and a 1x3 surface.
  m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, m_width), std::max(1, m_height));
  m_cairo = cairo_create(m_surface);
  if (m_width == 0 || m_height == 0) {
    // Nothing drawn on an empty surface may show.
    cairo_rectangle(m_cairo, 0, 0, 0, 0);
    cairo_clip(m_cairo);
  }
}

MDC::~MDC() {
  cairo_destroy(m_cairo);
  cairo_surface_destroy(m_surface);
}

uint32_t* MDC::Pixels() { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_surface)); }

int MDC::Stride() const { return cairo_image_surface_get_stride(m_surface); }

void MDC::Flush() { cairo_surface_flush(m_surface); }

void MDC::MarkDirty() { cairo_surface_mark_dirty(m_surface); }

ARGB MDC::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  // Flushing lands pending Cairo drawing in memory before the pixel is read.
  Flush();
  return vela::backend::StraightFromPremultiplied(
      *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_surface) + y * Stride() + 4 * x));
}

MDC::ClipScope::ClipScope(MDC& dc, const CRect& rect) : m_dc(dc) {
  cairo_save(m_dc.m_cairo);
  cairo_rectangle(m_dc.m_cairo, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_clip(m_dc.m_cairo);
}

MDC::ClipScope::~ClipScope() { cairo_restore(m_dc.m_cairo); }

void MDC::Clear(const CRect& rect, ARGB argb) {
  cairo_save(m_cairo);
  // SOURCE replaces pixels, alpha included, instead of blending. 0x80FF0000 sets red 1.0 and alpha
  // 128/255.
  cairo_set_operator(m_cairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(m_cairo, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
  cairo_rectangle(m_cairo, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(m_cairo);
  cairo_restore(m_cairo);
}

void MDC::Blit(MDC& source, int x, int y) { Blit(source, source.Rect(), x, y); }

void MDC::Blit(MDC& source, const CRect& sourceRect, int x, int y) {
  cairo_save(m_cairo);
  // Offsets the source so that sourceRect's corner lands at (x, y). With left 10 and x 2, the
  // surface sits at -8. Blit blends over the canvas, while Copy replaces it.
  cairo_set_source_surface(m_cairo, source.m_surface, x - sourceRect.left, y - sourceRect.top);
  cairo_rectangle(m_cairo, x, y, sourceRect.Width(), sourceRect.Height());
  cairo_fill(m_cairo);
  cairo_restore(m_cairo);
}

void MDC::Copy(MDC& source, const CRect& sourceRect, int x, int y) {
  cairo_save(m_cairo);
  cairo_set_operator(m_cairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(m_cairo, source.m_surface, x - sourceRect.left, y - sourceRect.top);
  cairo_rectangle(m_cairo, x, y, sourceRect.Width(), sourceRect.Height());
  cairo_fill(m_cairo);
  cairo_restore(m_cairo);
}

bool MDC::SaveToPng(const char* path) {
  Flush();
  return cairo_surface_write_to_png(m_surface, path) == CAIRO_STATUS_SUCCESS;
}
