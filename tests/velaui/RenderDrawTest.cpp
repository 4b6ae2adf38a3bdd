/*
 * Checks MRender's drawing routines pixel by pixel on MDC surfaces: nine-patch frames, source
 * rectangles that reach past the picture, colour and alignment rules, gradient, solid and blended
 * fills, outlines and rounded rectangles, alpha transitions, bitmap creation, copy and PNG round
 * trip, clip scopes, picture pixel reads and built-in pictures. Pictures are built by MakeImage
 * from straight ARGB colours and read back with PixelAt or FramePixel. Readings are compared
 * exactly, or with Near where blending rounds. Most nine-patch checks use pictures made of
 * flat-coloured cells, so every expected pixel can be computed from the destination geometry
 * alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MRender.h"
#include "RenderTestSupport.h"
#include "support/TempDir.h"

using namespace render_test;

namespace {

// ---------------------------------------------------------------- nine-patch

// Nine distinct opaque colours, one per grid cell (row-major).
constexpr ARGB kCell[9] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                           0xFFFF00FF, 0xFF800000, 0xFF008000, 0xFF000080};

// Maps a coordinate along one axis to its grid column or row: 0 before the low border, 2 within
// the last `high` pixels, 1 between. The low test comes first, so the low cell wins when the two
// borders overlap. With size 30 and borders 10, v = 5, 15 and 25 give 0, 1 and 2.
int CellIndex(int v, int size, int low, int high) { return v < low ? 0 : v >= size - high ? 2 : 1; }

// A w × h picture whose pixels are coloured by the 3 × 3 grid cell they are
// in, with borders l, t, r, b.
std::shared_ptr<MImage> Grid(int w, int h, int l, int t, int r, int b) {
  // Each cell is one flat colour, so a stretched edge or centre still shows exactly its own cell's
  // colour; row * 3 + column picks that colour in row-major order.
  return MakeImage(w, h, [=](int x, int y) { return kCell[CellIndex(y, h, t, b) * 3 + CellIndex(x, w, l, r)]; });
}

// Checks every pixel of `dc` against `expected`; reports the first few
// mismatches.
void ExpectEveryPixel(MDC& dc, const std::function<ARGB(int, int)>& expected) {
  // Every mismatch is counted but only the first five are reported, so one wrong region does not
  // flood the log while the final count still fails the test.
  int mismatches = 0;
  for (int y = 0; y < dc.Height(); ++y) {
    for (int x = 0; x < dc.Width(); ++x) {
      const ARGB got = dc.PixelAt(x, y);
      if (got != expected(x, y) && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Hex{got} << ", expected " << Hex{expected(x, y)};
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Each case draws a 30 × 30 grid and expects corners to keep their border sizes, edges to stretch
// along one axis and the centre along both.
TEST(RenderNinePatch, CornersStayUnscaledEdgesAndCentreStretch) {
  struct Case {
    const char* what;
    int l, t, r, b;   // borders (DrawImageFrame when all equal)
    CRect dest;
  };
  // In the second case the destination is 25 × 25, so the 10-pixel corners leave a 5 × 5 centre,
  // smaller than the source's 10 × 10 centre.
  const Case cases[] = {
      {"one corner size, enlarged", 10, 10, 10, 10, CRect(5, 5, 105, 65)},
      {"one corner size, centre shrunk", 10, 10, 10, 10, CRect(3, 2, 28, 27)},
      {"four margins", 4, 6, 9, 3, CRect(7, 3, 97, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = Grid(30, 30, c.l, c.t, c.r, c.b);
    MDC dc(110, 70);
    // Equal borders go through the single-size DrawImageFrame and unequal ones through
    // DrawImageFrameMID; both paths are held to the same expectation below.
    if (c.l == c.t && c.t == c.r && c.r == c.b) {
      MRender::DrawImageFrame(dc, image.get(), c.dest, 0, 0, 30, 30, c.l);
    } else {
      MRender::DrawImageFrameMID(dc, image.get(), c.dest, 0, 0, 30, 30, c.l, c.t, c.r, c.b);
    }
    ExpectEveryPixel(dc, [&](int x, int y) -> ARGB {
      // Pixels outside the destination must stay at the new surface's transparent 0.
      if (!c.dest.PtInRect({x, y})) return 0;
      // The expected cell is computed from the destination with the same borders; in the first
      // case x = 100 is 95 pixels in, at or past 100 − 10, so it falls in column 2.
      const int column = CellIndex(x - c.dest.left, c.dest.Width(), c.l, c.r);
      const int row = CellIndex(y - c.dest.top, c.dest.Height(), c.t, c.b);
      return kCell[row * 3 + column];
    });
  }
}

TEST(RenderNinePatch, OneFrameOfAStripTakesNothingFromItsNeighbours) {
  // Frame 1 is white, frame 2 the grid; stretching frame 2's left edge
  // must not pull white in from frame 1, nor frame 3's black.
  const auto grid = Grid(30, 30, 8, 8, 8, 8);
  const auto strip = MakeImage(90, 30, [&](int x, int y) -> ARGB {
    if (x < 30) return 0xFFFFFFFF;
    if (x >= 60) return 0xFF000000;
    return kCell[CellIndex(y, 30, 8, 8) * 3 + CellIndex(x - 30, 30, 8, 8)];
  });
  MDC dc(80, 50);
  const CRect dest(0, 0, 80, 50);
  // Source rectangle (30, 0, 30, 30) selects the middle 30-pixel frame of the 90-pixel strip with
  // corner 8, and the destination covers the whole 80 × 50 surface, so every pixel is checked.
  MRender::DrawImageFrame(dc, strip.get(), dest, 30, 0, 30, 30, 8, 0);
  ExpectEveryPixel(dc, [&](int x, int y) {
    // Only grid colours are expected, so any white or black pixel means the stretch sampled
    // outside its frame.
    return kCell[CellIndex(y, 50, 8, 8) * 3 + CellIndex(x, 80, 8, 8)];
  });
}

TEST(RenderNinePatch, DestinationSmallerThanTwoCornersOverlapsTheCorners) {
  // The corners are drawn in the order top-left, top-right, bottom-left,
  // bottom-right, each unscaled; edges and centre have negative size and
  // draw nothing; nothing lands outside the destination.
  const auto image = Grid(30, 30, 10, 10, 10, 10);
  for (const CRect dest : {CRect(2, 3, 14, 15), CRect(4, 4, 10, 10)}) {
    SCOPED_TRACE(::testing::Message() << "destination " << dest.Width() << " × " << dest.Height());
    MDC dc(20, 20);
    MRender::DrawImageFrame(dc, image.get(), dest, 0, 0, 30, 30, 10);
    ExpectEveryPixel(dc, [&](int x, int y) -> ARGB {
      if (!dest.PtInRect({x, y})) return 0;
      // right and bottom mark where the 10-pixel right and bottom corners reach; for the 12 × 12
      // destination at (2, 3) that is x ≥ 4 and y ≥ 5.
      const bool right = x >= dest.right - 10;
      const bool bottom = y >= dest.bottom - 10;
      ARGB shown = kCell[0];
      if (right && y < dest.top + 10) shown = kCell[2];
      if (bottom && x < dest.left + 10) shown = kCell[6];
      // Later corners override earlier ones, as in their draw order. In the 6 × 6 destination both
      // flags hold everywhere, so every pixel shows the bottom-right colour.
      if (right && bottom) shown = kCell[8];
      return shown;
    });
  }
}

TEST(RenderNinePatch, BordersLargerThanTheSourceFrameDrawOnlyWhatExists) {
  // Found by fuzzing: a 3-pixel-high picture with corner 11 made the
  // stretched top and bottom edges read rows below the picture's pixels.
  // Each row of the picture has its own colour; only those three rows may
  // appear, at the top and at the bottom of the destination.
  constexpr ARGB kRow[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  // Each row's colour depends only on y, so the expectation ignores x and all 24 columns must
  // match.
  const auto image = MakeImage(40, 3, [&](int, int y) { return kRow[y]; });
  MDC dc(24, 16);
  MRender::DrawImageFrame(dc, image.get(), dc.Rect(), 0, 0, 40, 3, 11);
  ExpectEveryPixel(dc, [&](int, int y) -> ARGB {
    if (y < 3) return kRow[y];
    // The bottom copy fills the last three rows, 16 − 3 = 13 to 15; rows 3 to 12 must stay
    // transparent.
    if (y >= 13) return kRow[y - 13];
    return 0;
  });
}

TEST(RenderNinePatch, NullImageOrEmptyRectangleDrawsNothing) {
  MDC dc(10, 10);
  const auto image = Grid(30, 30, 10, 10, 10, 10);
  // Three calls that must draw nothing: a null picture, a zero-width destination whose left and
  // right are both 5, and a source starting at x = 40, past the 30-pixel-wide picture.
  MRender::DrawImageFrame(dc, nullptr, dc.Rect(), 0, 0, 30, 30, 10);
  MRender::DrawImageFrame(dc, image.get(), CRect(5, 5, 5, 9), 0, 0, 30, 30, 10);
  MRender::DrawImageFrame(dc, image.get(), dc.Rect(), 40, 0, 30, 30, 10);  // source beside the picture
  ExpectEveryPixel(dc, [](int, int) { return 0u; });
}

TEST(RenderImage, PartOfTheSourceOutsideThePictureIsLeftOut) {
  const auto image = MakeImage(4, 4, [](int, int) { return 0xFF00FF00; });
  MDC dc(8, 8);
  // Source (2, 0)–(6, 4) at scale 2: only its first two columns exist.
  MRender::DrawImage(dc, image.get(), dc.Rect(), CRect(2, 0, 6, 4));
  // Scale 2 maps the two existing source columns to destination x 0–3, so x = 3 is green and x =
  // 4, where the missing columns would land, stays empty.
  EXPECT_EQ(dc.PixelAt(3, 4), 0xFF00FF00u);
  EXPECT_EQ(dc.PixelAt(4, 4), 0u);
  // The same picture is drawn unscaled into the right half with last argument 0.5; the green must
  // arrive at about half alpha, 0x80, within one step of rounding.
  MRender::DrawImage(dc, image.get(), CRect(4, 0, 8, 4), CRect(0, 0, 4, 4), 0, 0.5);
  EXPECT_TRUE(Near(dc.PixelAt(6, 1), 0x8000FF00, 1)) << Hex{dc.PixelAt(6, 1)};
}

// ---------------------------------------------------------------- rules

TEST(RenderRules, CheckAlphaColorLiftsOnlyPureBlack) {
  // Only colours whose red, green and blue bytes are all zero change: the low byte becomes 1 and
  // alpha is kept whatever it was. Any colour with even one nonzero colour bit passes through
  // unchanged.
  const struct {
    uint32_t in, out;
  } cases[] = {
      {0xFF000000, 0xFF000001}, {0x00000000, 0x00000001}, {0x80000000, 0x80000001},
      {0xFF000100, 0xFF000100}, {0x00010000, 0x00010000}, {0xFF0000FF, 0xFF0000FF}, {0x00FFFFFF, 0x00FFFFFF},
  };
  for (const auto& c : cases) {
    uint32_t colour = c.in;
    MRender::CheckAlphaColor(colour);
    EXPECT_EQ(colour, c.out) << Hex{c.in};
  }
}

TEST(RenderRules, GetOriginPointPlacesAnItemByAlignment) {
  const CRect rect(10, 20, 110, 70);  // 100 × 50
  // h 0, 1, 2 align left, centre, right and v 0, 4, 8 align top, centre, bottom. For {30, 10, 1,
  // 4}, x = 10 + (100 − 30) / 2 = 45 and y = 20 + (50 − 10) / 2 = 40.
  const struct {
    int width, height;
    UINT h, v;
    CPoint expected;
  } cases[] = {
      {30, 10, 0, 0, {10, 20}},   {30, 10, 1, 4, {45, 40}},  {30, 10, 2, 8, {80, 60}},
      {30, 10, 2, 0, {80, 20}},   {30, 10, 0, 8, {10, 60}},  {30, 11, 1, 4, {45, 39}},
      {30, 10, 3, 12, {10, 20}},  // unknown values align left and top
      {130, 70, 1, 4, {-5, 10}},  // larger than the rectangle: overhangs evenly
  };
  // {30, 11, 1, 4} gives y 39 because (50 − 11) / 2 truncates to 19. {130, 70, 1, 4} gives x = 10
  // + (100 − 130) / 2 = −5 and y = 20 − 10 = 10.
  for (const auto& c : cases) {
    // The rectangle overload and the x, y, width, height overload must agree on each case.
    EXPECT_EQ(MRender::GetOriginPoint(rect, c.width, c.height, c.h, c.v), c.expected)
        << c.width << "×" << c.height << " h" << c.h << " v" << c.v;
    EXPECT_EQ(MRender::GetOriginPoint(10, 20, 100, 50, c.width, c.height, c.h, c.v), c.expected);
  }
}

// ---------------------------------------------------------------- fills

TEST(RenderFill, GradientEndsExactlyOnItsTwoColoursAndBlendsWithTheMeanAlpha) {
  // first and last are straight colours at the two ends of the gradient. The third case shows the
  // colour channels still run from end to end while one alpha, the mean of the two, is used for
  // the whole fill.
  const struct {
    bool vertical;
    ARGB from, to;
    ARGB first, last;  // expected first and last pixel along the gradient
  } cases[] = {
      {false, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF},
      {true, 0xFF00FF00, 0xFF000000, 0xFF00FF00, 0xFF000000},
      {false, 0xFFFF0000, 0x000000FF, 0x7FFF0000, 0x7F0000FF},  // alpha (255 + 0) / 2
  };
  for (const auto& c : cases) {
    MDC dc(40, 40);
    const CRect rect(5, 5, 35, 25);
    MRender::DrawGradient(dc, rect, c.from, c.to, c.vertical);
    const CPoint first(5, 5);
    // The rectangle spans x 5–34 and y 5–24, so its last pixel along the gradient is at x 34
    // horizontally or y 24 vertically.
    const CPoint last = c.vertical ? CPoint(5, 24) : CPoint(34, 5);
    EXPECT_TRUE(Near(dc.PixelAt(first.x, first.y), c.first, 1)) << Hex{dc.PixelAt(first.x, first.y)};
    EXPECT_TRUE(Near(dc.PixelAt(last.x, last.y), c.last, 1)) << Hex{dc.PixelAt(last.x, last.y)};
    // Across the gradient the colour does not change; outside nothing is drawn.
    EXPECT_EQ(dc.PixelAt(c.vertical ? 30 : 5, c.vertical ? 5 : 20), dc.PixelAt(first.x, first.y));
    // (4, 5) lies just left of the rectangle and (5, 25) just below it.
    EXPECT_EQ(dc.PixelAt(4, 5), 0u);
    EXPECT_EQ(dc.PixelAt(5, 25), 0u);
  }
  MDC untouched(4, 4);
  // Alphas 0 and 1 average to 0 under integer division, so nothing is drawn.
  MRender::DrawGradient(untouched, untouched.Rect(), 0x00FF0000, 0x01FF0000, true);  // mean alpha 0
  EXPECT_EQ(untouched.PixelAt(1, 1), 0u);
}

TEST(RenderFill, SolidFillReplacesAndColourFillBlends) {
  MDC dc(6, 6);
  // The half-transparent white background lets the checks tell a replacing fill from a blending
  // one.
  dc.Clear(dc.Rect(), 0x80FFFFFF);
  MRender::FillSolidRect(dc, CRect(0, 0, 3, 6), RGB(255, 0, 0));  // COLORREF: red in the low byte
  // The x, y, width, height overload fills (3, 0)–(6, 3) with opaque blue.
  MRender::FillSolidRect(dc, 3, 0, 3, 3, RGB(0, 0, 255));
  MRender::DrawColor(dc, CRect(3, 3, 6, 6), 0x00FF0000);  // alpha 0: nothing
  EXPECT_EQ(dc.PixelAt(1, 1), 0xFFFF0000u);
  EXPECT_EQ(dc.PixelAt(4, 1), 0xFF0000FFu);
  EXPECT_EQ(dc.PixelAt(4, 4), 0x80FFFFFFu);
  MRender::DrawColor(dc, CRect(0, 0, 6, 6), 0x800000FF);
  // This colour is ARGB, with red in bits 16–23, unlike the COLORREF above. Half-alpha blue over
  // opaque red lowers red to about 255 × 0.5 = 0x7F and raises blue to 0x80, while alpha stays
  // 0xFF.
  EXPECT_TRUE(Near(dc.PixelAt(1, 1), 0xFF7F0080, 1)) << Hex{dc.PixelAt(1, 1)};
}

TEST(RenderFill, RectangleOutlineStaysInsideItsRectangle) {
  MDC dc(12, 12);
  // A 2-pixel outline of (1, 1)–(11, 11) covers columns and rows 1–2 and 9–10. The checks sample
  // corners and an edge, the hollow inside at (3, 3), and points just outside at (0, 0) and (11,
  // 6).
  MRender::DrawRectangle(dc, CRect(1, 1, 11, 11), 2, RGB(0, 255, 0));
  EXPECT_EQ(dc.PixelAt(1, 1), 0xFF00FF00u);
  EXPECT_EQ(dc.PixelAt(2, 6), 0xFF00FF00u);
  EXPECT_EQ(dc.PixelAt(10, 10), 0xFF00FF00u);
  EXPECT_EQ(dc.PixelAt(3, 3), 0u);
  EXPECT_EQ(dc.PixelAt(0, 0), 0u);
  EXPECT_EQ(dc.PixelAt(11, 6), 0u);
  MDC none(4, 4);
  // kPenNull draws no outline at all.
  MRender::DrawRectangle(none, none.Rect(), 1, RGB(0, 255, 0), kPenNull);
  EXPECT_EQ(none.PixelAt(0, 0), 0u);
}

TEST(RenderFill, RoundRectangleRadiiComeFromTheRoundnessDivisor) {
  // 48 × 24 with roundness 2: radii 12 and 6 (they differ by less than 10).
  MDC filled(50, 26);
  // Origin (1, 1) and size 48 × 24 put the shape over x 1–48 and y 1–24; the rounded corner leaves
  // (1, 1) empty.
  MRender::DrawRoundRectangle(filled, 1, 1, 48, 24, 2, 0xFF0000FF);
  EXPECT_EQ(filled.PixelAt(1, 1), 0u) << "corner cut";
  EXPECT_EQ(filled.PixelAt(25, 1), 0xFF0000FFu) << "top edge between the corners";
  EXPECT_EQ(filled.PixelAt(1, 13), 0xFF0000FFu) << "left edge between the corners";
  EXPECT_EQ(filled.PixelAt(25, 13), 0xFF0000FFu);
  EXPECT_EQ(filled.PixelAt(0, 13), 0u);

  // Outline only, 2 pixels wide, inside the shape.
  MDC outline(50, 26);
  // With outline drawing and width 2, rows 1 and 2 are coloured at the top middle, while row 3,
  // the centre and the row above the shape stay empty. (48, 13) is the rightmost column of the
  // right edge.
  MRender::DrawRoundRectangle(outline, 1, 1, 48, 24, 12, 0, 2, true, 0xFFFF7D00);
  EXPECT_EQ(outline.PixelAt(25, 1), 0xFFFF7D00u);
  EXPECT_EQ(outline.PixelAt(25, 2), 0xFFFF7D00u);
  EXPECT_EQ(outline.PixelAt(25, 3), 0u);
  EXPECT_EQ(outline.PixelAt(25, 13), 0u);
  EXPECT_EQ(outline.PixelAt(25, 0), 0u);
  EXPECT_EQ(outline.PixelAt(48, 13), 0xFFFF7D00u);
}

// ---------------------------------------------------------------- transitions

TEST(RenderTransition, AlphaRunsLinearlyBetweenThePercentages) {
  // Red source over blue destination: the red level of a pixel is the alpha
  // its row (or column) was blended with.
  const struct {
    // A percentage p is checked as alpha 255 × (100 − p) / 100: 20 and 60 give 204 and 102 at the
    // ends. 50 → 50 allows 127.5 to round either way, and −20 → 150 must give the same alphas as 0
    // → 100.
    bool vertical;
    int from, to;
    int first, middle, last;  // alpha of rows/columns 0, 5, 10
  } cases[] = {
      {true, 0, 100, 255, 128, 0},  {true, 100, 0, 0, 128, 255},  {false, 0, 100, 255, 128, 0},
      {true, 20, 60, 204, 153, 102}, {true, 50, 50, 128, 128, 127}, {true, -20, 150, 255, 128, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.from << " → " << c.to);
    MDC src(11, 11);
    MDC dst(11, 11);
    src.Clear(src.Rect(), 0xFFFF0000);
    dst.Clear(dst.Rect(), 0xFF0000FF);
    const int returned = c.vertical ? MRender::DrawVerticalTransition(dst, src, dst.Rect(), src.Rect(), c.from, c.to)
                                    : MRender::DrawHorizontalTransition(dst, src, dst.Rect(), src.Rect(), c.from, c.to);
    // The returned value must equal the alpha used for the last row or column.
    EXPECT_EQ(returned, c.last);
    const auto alphaAt = [&](int i) {
      // Samples across the fade at column or row 7; the blue destination has no red, so the red
      // channel alone is the alpha that was blended.
      const ARGB p = c.vertical ? dst.PixelAt(7, i) : dst.PixelAt(i, 7);
      return static_cast<int>((p >> 16) & 0xFF);
    };
    EXPECT_NEAR(alphaAt(0), c.first, 1);
    EXPECT_NEAR(alphaAt(5), c.middle, 1);
    EXPECT_NEAR(alphaAt(10), c.last, 1);
  }
}

TEST(RenderTransition, RightBottomCornerFadesWithDistanceFromItsInnerCorner) {
  MDC src(20, 20);
  MDC dst(20, 20);
  src.Clear(src.Rect(), 0xFFFF0000);
  dst.Clear(dst.Rect(), 0xFF0000FF);
  // Corner size 10 in a 20 × 20 rectangle: the faded square starts at the inner corner (10, 10),
  // and alpha falls with distance from it.
  MRender::DrawRightBottomTransition(dst, src, CRect(0, 0, 20, 20), 10);
  EXPECT_EQ(dst.PixelAt(10, 10), 0xFFFF0000u) << "inner corner: alpha 255";
  EXPECT_EQ(dst.PixelAt(19, 19), 0xFF0000FFu) << "distance ≥ size: alpha 0";
  EXPECT_EQ(dst.PixelAt(5, 5), 0xFF0000FFu) << "outside the corner square";
  // (15, 10) is 5 pixels from the inner corner: 255 − 255 × 5 / 10 = 255 − 127 = 128 under integer
  // division.
  EXPECT_NEAR(static_cast<int>((dst.PixelAt(15, 10) >> 16) & 0xFF), 255 - 255 * 5 / 10, 1);
}

// ---------------------------------------------------------------- surfaces and resources

TEST(RenderSurface, BitmapCopyAndFileRoundTrip) {
  // Zero width, negative height and a 40000-pixel width must all be refused with nullptr.
  for (const auto& [w, h] : {std::pair{0, 5}, {5, -1}, {40000, 2}}) {
    EXPECT_EQ(MRender::CreateARGB32Bitmap(w, h), nullptr) << w << " × " << h;
  }
  uint32_t* bits = nullptr;
  // The optional out-parameter receives the same pixel pointer the surface exposes, and a new
  // bitmap starts fully transparent.
  const auto dc = MRender::CreateARGB32Bitmap(6, 4, &bits);
  ASSERT_TRUE(dc);
  EXPECT_EQ(bits, dc->Pixels());
  EXPECT_EQ(dc->PixelAt(5, 3), 0u);

  MDC src(6, 4);
  src.Clear(CRect(0, 0, 3, 4), 0x80FF0000);
  dc->Clear(dc->Rect(), 0xFF00FF00);
  // Source columns 1–4 go to the same columns. Column 2 takes the half-red, and column 3 takes the
  // source's transparent pixel in place of green, so the copy replaces rather than blends; column
  // 0 lies outside the copy and stays green.
  MRender::BitBlt(*dc, 1, 0, 4, 4, src, 1, 0);  // replaces, alpha included
  EXPECT_EQ(dc->PixelAt(0, 0), 0xFF00FF00u);
  EXPECT_TRUE(Near(dc->PixelAt(2, 1), 0x80FF0000, 1));
  EXPECT_EQ(dc->PixelAt(3, 1), 0u);
  // Columns 4–5 go to columns 0–1 of the same surface. Column 4 became transparent in the previous
  // copy, while column 5 kept its green.
  MRender::BitBlt(*dc, 0, 0, 2, 4, *dc, 4, 0);  // within one surface
  EXPECT_EQ(dc->PixelAt(1, 2), 0xFF00FF00u);
  EXPECT_EQ(dc->PixelAt(0, 2), 0u);

  TempDir dir;
  ASSERT_TRUE(MRender::SaveBitmapToFile(*dc, dir.File("shot.png")));
  const auto back = MRender::LoadImageFromFile(dir.File("shot.png"));
  ASSERT_TRUE(back);
  // The half-alpha red must survive saving and reloading within 2 per channel.
  EXPECT_TRUE(Near(FramePixel(*back, 0, 2, 1), 0x80FF0000, 2));
  EXPECT_FALSE(MRender::SaveBitmapToFile(*dc, dir.File("missing/folder/shot.png")));
}

TEST(RenderSurface, ClipScopesLimitDrawingNestAndEnd) {
  MDC dc(10, 10);
  {
    // Nested scopes intersect, so the inner clear lands only in (2, 2)–(5, 5). After the inner
    // scope ends, the outer one alone limits the green clear to x 5–7, y 2–7. After both end, the
    // blue pixel at (9, 9) is drawn unclipped.
    const MDC::ClipScope outer(dc, CRect(2, 2, 8, 8));
    {
      const MDC::ClipScope inner(dc, CRect(0, 0, 5, 5));
      dc.Clear(dc.Rect(), 0xFFFF0000);
    }
    dc.Clear(CRect(5, 0, 10, 10), 0xFF00FF00);
  }
  dc.Clear(CRect(9, 9, 10, 10), 0xFF0000FF);
  ExpectEveryPixel(dc, [](int x, int y) -> ARGB {
    if (x == 9 && y == 9) return 0xFF0000FF;     // after both scopes ended
    if (x >= 5 && x < 8 && y >= 2 && y < 8) return 0xFF00FF00;  // the outer scope alone
    if (x >= 2 && x < 5 && y >= 2 && y < 5) return 0xFFFF0000;  // both scopes
    return 0;
  });
}

TEST(RenderSurface, PicturePixelsReadStraightAndNothingOutside) {
  // The colour repeats every four steps of x + y and covers opaque, half, faint and zero alpha.
  const auto image = MakeImage(4, 3, [](int x, int y) -> ARGB {
    static const ARGB kColours[] = {0xFFFF0000, 0x80008000, 0x200000FF, 0x00000000};
    return kColours[(x + y) % 4];
  });
  for (int y = 0; y < 3; ++y) {
    // MImage::PixelAt must agree with the straight colour that FramePixel derives from the stored
    // frame.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image->PixelAt(x, y), FramePixel(*image, 0, x, y)) << x << "," << y;
  }
  EXPECT_TRUE(Near(image->PixelAt(1, 0), 0x80008000, 1));
  EXPECT_EQ(image->PixelAt(3, 0), 0u) << "fully transparent";
  // One step past each edge must read 0.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
    EXPECT_EQ(image->PixelAt(x, y), 0u) << x << "," << y;
  }
}

TEST(RenderSurface, BuiltInScrollBarPicturesHaveTheirSizes) {
  const auto horizontal = MRender::LoadImageFromResource(kResScrollHorizontal);
  const auto vertical = MRender::LoadImageFromResource(kResIdScrollVertical);
  ASSERT_TRUE(horizontal);
  ASSERT_TRUE(vertical);
  EXPECT_EQ(CSize(horizontal->Width(), horizontal->Height()), CSize(22, 20));
  EXPECT_EQ(CSize(vertical->Width(), vertical->Height()), CSize(28, 239));
  EXPECT_EQ(MRender::LoadImageFromResource(kResIdScrollHorizontal), horizontal) << "built once, shared";
  EXPECT_NE(FramePixel(*vertical, 0, 3, 120), 0u) << "the thumb is drawn";
  // An unknown name and an unknown numeric id must both give nullptr.
  EXPECT_EQ(MRender::LoadImageFromResource("missing"), nullptr);
  EXPECT_EQ(MRender::LoadImageFromResource(106u), nullptr);
}

}  // namespace
