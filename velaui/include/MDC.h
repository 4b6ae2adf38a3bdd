#pragma once

#include <cstdint>
#include <memory>

#include "MTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// A drawing surface: a 32-bit ARGB image held in memory (the window's
// off-screen bitmap, a control's drawing cache) with a Cairo context on it.
// Pixels are stored premultiplied, rows top-down, `Stride()` bytes apart;
// call Flush() before touching Pixels() and MarkDirty() after.
//
// Drawing goes through MRender or straight through Cairo(). A surface is
// used by one thread at a time.
class MDC {
 public:
  // A transparent surface; a zero or negative size makes a 1 × 1 surface
  // that drawing ignores (Width()/Height() report the size asked for, 0).
  MDC(int width, int height);
  ~MDC();
  MDC(const MDC&) = delete;
  MDC& operator=(const MDC&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  CRect Rect() const { return {0, 0, m_width, m_height}; }

  cairo_t* Cairo() const { return m_cairo; }
  cairo_surface_t* Surface() const { return m_surface; }

  uint32_t* Pixels();
  int Stride() const;
  void Flush();
  void MarkDirty();

  // The pixel at (x, y) as straight (not premultiplied) ARGB; 0 outside.
  ARGB PixelAt(int x, int y);

  // Sets every pixel of `rect` (clipped to the surface) to `argb`.
  void Clear(const CRect& rect, ARGB argb = 0);

  // Copies `source` onto this surface (source-over) with its top-left at
  // (x, y), or only `sourceRect` of it.
  void Blit(MDC& source, int x, int y);
  void Blit(MDC& source, const CRect& sourceRect, int x, int y);
  // Copies without blending: the pixels of `sourceRect` replace ours.
  void Copy(MDC& source, const CRect& sourceRect, int x, int y);

  // Writes the surface as a PNG file. False when it cannot be written.
  bool SaveToPng(const char* path);

  // Limits drawing on `dc` to `rect` (within any clip already in force)
  // until the scope ends; scopes nest. The surface must outlive the scope.
  class ClipScope {
   public:
    ClipScope(MDC& dc, const CRect& rect);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

   private:
    MDC& m_dc;
  };

 private:
  int m_width;
  int m_height;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cairo = nullptr;
};

// The handle form the drawing functions take.
using HDC = MDC*;
