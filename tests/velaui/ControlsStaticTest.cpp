/*
 * Paints area, text, picture and animated picture controls into the test surface. Each test then
 * checks single pixels, or counts of pixels of one colour, against the layout a setting should
 * produce. Near compares colours channel by channel where blending can round. The GIF fixture
 * writes a three-frame animation and a still image into the skin folder before each of its tests
 * and drives playback with animation tick messages.
 */
#include <cstdlib>

#include "CArea.h"
#include "CGifPicture.h"
#include "ImageTestEncoders.h"
#include "PaintManager.h"
#include "ControlsTestFixture.h"
#include "MPicture.h"
#include "MText.h"
#include "Manager.h"

namespace {

// Compares all four bytes, alpha included, allowing a difference of up to tolerance in each;
// 0xFF404D59 and 0xFF424D59 differ by 2 in one byte and count as near.
bool Near(ARGB a, ARGB b, int tolerance = 3) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace

TEST_F(ControlsTest, AreasFillOpaqueFramedOrFadingOverTheBackground) {
  auto* area = Create<CArea>("CArea", 10, CRect(20, 20, 120, 120));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetRresponse(), 0) << "an area takes no input";

  // White at 80 % transparency: alpha 51 over the background.
  Paint();
  // The blended colour is checked with Near's tolerance instead of exact equality.
  EXPECT_TRUE(Near(Pixel(70, 70), 0xFF404D59)) << std::hex << Pixel(70, 70);

  // Opaque from the top to invisible at the bottom.
  area->SetTransparent(0, 100, RGB(255, 0, 0));
  Paint();
  EXPECT_EQ(Pixel(70, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(70, 119), kBack);

  area->SetTransparent(0, 0, RGB(0, 0, 255));
  // A one-pixel green frame covers the outermost pixels, x 20 and x 119 included, and the blue
  // fill starts inside it; nothing is drawn outside the control.
  area->SetFrame(1, 0xFF00FF00);
  Paint();
  EXPECT_EQ(Pixel(20, 70), 0xFF00FF00u);
  EXPECT_EQ(Pixel(119, 119), 0xFF00FF00u);
  EXPECT_EQ(Pixel(21, 21), 0xFF0000FFu);
  EXPECT_EQ(Pixel(19, 19), kBack);

  // With a zero-width frame the corner belongs to the fill.
  area->SetFrame(0, 0xFF00FF00);
  Paint();
  EXPECT_EQ(Pixel(20, 20), 0xFF0000FFu);
}

TEST_F(ControlsTest, MarkTextFindsTheFirstOccurrenceFromACharacterIndex) {
  auto* text = Create<MText>("MText", 11, CRect(10, 10, 290, 60), "\xC3\xA4\xC3\xA4x\xC3\xA4\xC3\xA4");  // "ääxää"
  ASSERT_NE(text, nullptr);
  const struct {
    std::string mark;
    int start;
    std::pair<size_t, size_t> range;
  } cases[] = {
      {"\xC3\xA4", 0, {0, 2}},  {"\xC3\xA4", 1, {2, 4}}, {"\xC3\xA4", 3, {5, 7}},
      {"\xC3\xA4", 5, {0, 0}},  // past the last occurrence
      {"\xC3\xA4", 99, {0, 0}}, {"\xC3\xA4", -1, {0, 0}}, {"", 0, {0, 0}}, {"y", 0, {0, 0}},
  };
  // The string has five characters but nine bytes, since each ä takes two. The start counts
  // characters and the range counts bytes, end exclusive: from character 3, the match is the
  // fourth character at bytes 5 to 7. A start past the last match, out of range or negative, an
  // empty mark or an absent one all give {0, 0}.
  for (const auto& c : cases) {
    text->SetMarkText(c.mark, 0xFF00FF00, c.start);
    EXPECT_EQ(text->MarkedRange(), c.range) << c.mark << " from " << c.start;
  }
}

TEST_F(ControlsTest, TextDrawsItsMarkShadowBackgroundAndIcon) {
  auto* text = Create<MText>("MText", 12, CRect(10, 10, 290, 60), "WWWMMMWWW");
  ASSERT_NE(text, nullptr);
  text->SetFont(Manager::GetFontName(), 30, MFont::kFontBold);
  // Both the title mark and the mark text name MMM, drawn green, while the rest stays white at
  // size 30 bold.
  text->SetTitleMarkText("WWWMMMWWW", "MMM", 0);
  text->SetMarkText("MMM", 0xFF00FF00, 0);
  Paint();
  const CRect all(10, 10, 290, 60);
  int white = Count(all, 0xFFFFFFFF), green = Count(all, 0xFF00FF00);
  EXPECT_GT(white, 50);
  EXPECT_GT(green, 50);
  // The marked part lies between the unmarked ones.
  int firstGreen = 290, lastWhite = 0;
  // Scans every pixel for the leftmost green column and the rightmost white column.
  for (int x = 10; x < 290; ++x)
    for (int y = 10; y < 60; ++y) {
      if (Pixel(x, y) == 0xFF00FF00u) firstGreen = std::min(firstGreen, x);
      if (Pixel(x, y) == 0xFFFFFFFFu) lastWhite = std::max(lastWhite, x);
    }
  EXPECT_LT(firstGreen, lastWhite);

  // An empty mark removes the green, and shadow and text background are switched on in red and
  // blue.
  text->SetMarkText("");
  text->EnableShadow(1);
  text->SetShadowColor(0xFFFF0000);
  text->EnableTextBack(1, 0xFF0000FF);
  Paint();
  EXPECT_EQ(Count(all, 0xFF00FF00), 0) << "an empty mark marks nothing";
  EXPECT_GT(Count(all, 0xFFFF0000), 20) << "shadow";
  // The text background reaches the control's last pixel, (289, 59), while the pixel just outside
  // stays background.
  EXPECT_EQ(Pixel(289, 59), 0xFF0000FFu) << "background";
  EXPECT_EQ(Pixel(9, 9), kBack);

  // An icon is drawn at the left edge, centred, and pushes the text after it.
  Strip("icon.png", 10, 10, {0xFFFFFF00, 0xFF00FFFF});
  text->EnableShadow(0);
  text->EnableTextBack(0, 0);
  ASSERT_EQ(text->SetImage("icon.png", 2), 1);
  Paint();
  // The control spans y 10 to 60, so an icon at the left edge centred on 35 covers (15, 35).
  EXPECT_EQ(Pixel(15, 35), 0xFFFFFF00u);
  EXPECT_EQ(Count(CRect(10, 10, 25, 60), 0xFFFFFFFF), 0) << "no text under the icon or the gap";
  EXPECT_EQ(Count(all, 0xFF00FFFF), 0) << "only the first frame";
}

TEST_F(ControlsTest, MultiLineTextWrapsAndReportsItsHeight) {
  const std::string words = "one two three four five six seven eight nine ten";
  auto* text = Create<MText>("MText", 13, CRect(10, 10, 90, 190), words);
  ASSERT_NE(text, nullptr);
  // Height of one line in the control's font, the unit the checks below measure in.
  const int oneLine = MRender::GetTextBounds(text->GetGDIFont(), "one").cy;
  // The virtual height already counts the wrapped lines of ten words in 80 pixels, more than three
  // lines, even before multi-line drawing is on.
  EXPECT_GT(text->GetVirtualHeight(), 3 * oneLine);
  text->SetVAlignment(0);
  Paint();
  // With vertical alignment 0 and single-line drawing, nothing white lies more than two pixels
  // below the first line.
  EXPECT_EQ(Count(CRect(10, 10 + oneLine + 2, 90, 190), 0xFFFFFFFF), 0) << "one line without multi-line";
  text->EnableMultiLine(1);
  Paint();
  EXPECT_GT(Count(CRect(10, 10 + 2 * oneLine, 90, 190), 0xFFFFFFFF), 20) << "wrapped lines below the first";
  // Wrapped drawing stops within the reported virtual height.
  EXPECT_EQ(Count(CRect(10, 10 + text->GetVirtualHeight() + 2, 90, 190), 0xFFFFFFFF), 0);
  text->EnableVCenter(1);
  Paint();
  // Centred in the 180-pixel height, the text begins (180 - height) / 2 below the top, so the band
  // above that, less two pixels, stays empty.
  EXPECT_EQ(Count(CRect(10, 10, 90, 10 + (180 - text->GetVirtualHeight()) / 2 - 2), 0xFFFFFFFF), 0)
      << "centred: nothing near the top";
}

// A 10 × 10 picture, red on the left half and blue on the right half, in
// a 40 × 30 picture control at (20, 20).
TEST_F(ControlsTest, PicturesDrawTheirFirstFrameByShowMode) {
  // The image is 20 wide: the first 10 pixels hold the picture, and the green block after them
  // lies outside it.
  MDC halves(20, 10);
  halves.Clear(CRect(0, 0, 5, 10), 0xFFFF0000);
  halves.Clear(CRect(5, 0, 10, 10), 0xFF0000FF);
  halves.Clear(CRect(10, 0, 20, 10), 0xFF00FF00);  // a second frame, never shown
  ASSERT_TRUE(halves.SaveToPng(m_dir.File("skins/theme1/halves.png").c_str()));
  auto* picture = Create<MPicture>("MPicture", 14, CRect(20, 20, 60, 50));
  ASSERT_NE(picture, nullptr);
  // A missing file returns 0 and leaves the control empty.
  EXPECT_EQ(picture->SetImage("missing.png", 2), 0);
  Paint();
  EXPECT_EQ(Pixel(22, 22), kBack) << "without a picture only the background";
  ASSERT_EQ(picture->SetImage("halves.png", 2), 1);

  constexpr ARGB R = 0xFFFF0000, B = 0xFF0000FF, K = kBack;
  const struct {
    enumShowMode mode;
    UINT h, v;
    CRect custom;
    std::vector<std::pair<CPoint, ARGB>> expect;
  } cases[] = {
      {kShowNatural, 0, 0, {}, {{{21, 21}, R}, {{28, 28}, B}, {{31, 21}, K}, {{21, 31}, K}}},
      {kShowNatural, 2, 8, {}, {{{59, 49}, B}, {{51, 41}, R}, {{49, 41}, K}, {{59, 39}, K}}},
      {kShowNatural, 1, 4, {}, {{{35, 30}, R}, {{44, 39}, B}, {{34, 30}, K}, {{45, 30}, K}}},
      {kShowTile, 0, 0, {}, {{{31, 21}, R}, {{36, 21}, B}, {{51, 41}, R}, {{59, 49}, B}}},
      {kShowStretch, 0, 0, {}, {{{21, 21}, R}, {{30, 40}, R}, {{50, 40}, B}, {{59, 49}, B}}},
      {kShowCustom, 0, 0, CRect(5, 0, 10, 10), {{{20, 20}, B}, {{40, 35}, B}}},
      {kShowCustom, 0, 0, CRect(5, 0, 500, 500), {{{20, 20}, B}, {{59, 49}, 0xFF00FF00}}},
      {kShowFrame, 0, 0, {}, {{{20, 20}, R}, {{20, 49}, R}, {{59, 20}, B}, {{59, 49}, B}}},
  };
  // Each case sets the mode with corner 4, the alignment and the custom rect, then checks points
  // in the 20 to 60 by 20 to 50 area. Natural mode with alignment 0,0 puts the 10 × 10 picture at
  // the top left, 2,8 at the bottom right (50 to 60, 40 to 50) and 1,4 centred (35 to 45, 30 to
  // 40). Tile repeats every 10 pixels, so (31, 21) is red and (36, 21) blue. Stretch gives each
  // colour 20 of the 40 pixels.
  for (const auto& c : cases) {
    picture->SetShowMode(c.mode, 4);
    picture->SetAlignment(c.h, c.v);
    // A custom rect picks part of the image: the blue half alone fills the control, and a rect
    // running past the picture reaches the green block at the bottom right.
    picture->SetCustomRect(c.custom);
    Paint();
    for (const auto& [point, colour] : c.expect) {
      EXPECT_EQ(Pixel(point.x, point.y), colour) << "mode " << c.mode << " align " << c.h << "," << c.v << " at "
                                                 << point.x << "," << point.y;
    }
  }

  // Four equal values switch the mode to kShowFrameMID, and the corners still show the left and
  // right colours.
  picture->SetShowModeMID(2, 2, 2, 2);
  EXPECT_EQ(picture->GetShowMode(), kShowFrameMID);
  Paint();
  EXPECT_EQ(Pixel(20, 20), R);
  EXPECT_EQ(Pixel(59, 49), B);

  // SetShowMode returns 1 when the mode or corner differs from the current one and 0 when both
  // repeat.
  EXPECT_EQ(picture->SetShowMode(kShowStretch), 1);
  EXPECT_EQ(picture->SetShowMode(kShowStretch), 0);
  EXPECT_EQ(picture->SetShowMode(kShowFrame, 3), 1);
  EXPECT_EQ(picture->SetShowMode(kShowFrame, 3), 0);
  EXPECT_EQ(picture->SetShowMode(kShowFrame, 5), 1) << "a new corner counts as a change";
}

// A 4 × 4 GIF of three frames, red, green and blue, in a 20 × 20 control.
class ControlsGifTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Stops before writing files if the base set-up was skipped or failed fatally.
    if (IsSkipped() || HasFatalFailure()) return;
    using namespace render_test;
    std::vector<GifFrame> frames;
    // Each frame fills all 16 pixels with one palette index, 0, 1 or 2, so with the palette below
    // the frames are red, green and blue.
    for (uint8_t index : {0, 1, 2}) frames.push_back({0, 0, 4, 4, std::vector<uint8_t>(16, index), 100});
    m_dir.Write("skins/theme1/anim.gif", EncodeGif(4, 4, {0xFF0000, 0x00FF00, 0x0000FF}, frames));
    Strip("still.png", 4, 4, {0xFFFFFFFF});
    m_gif = Create<CGifPicture>("CGifPicture", 70, CRect(20, 20, 40, 40));
    ASSERT_NE(m_gif, nullptr);
  }
  void Ticks(int n) {
    // Sends one animation tick message per step; the tests count frames in ticks, not in time.
    for (int i = 0; i < n; ++i) Send(PaintManager::kAnimationTickMessage, 0, 0);
  }
  CGifPicture* m_gif = nullptr;
};

TEST_F(ControlsGifTest, RunningPicturesStepOneFrameEveryFifthTick) {
  EXPECT_EQ(m_gif->SetRunState(1, 0), 0) << "no picture yet";
  ASSERT_EQ(m_gif->SetImage("anim.gif", 1), 1);
  EXPECT_EQ(m_gif->GetFrameCount(), 3);
  Ticks(10);
  // Ticks change nothing until the run state is set.
  EXPECT_EQ(m_gif->GetCurrentFrame(), 0) << "not running";

  ASSERT_EQ(m_gif->SetRunState(1, 0), 1);
  Paint();
  EXPECT_EQ(Pixel(30, 30), 0xFFFF0000u);
  // One frame per five ticks: frame 1 after tick 5, frame 2 after tick 10 and back to 0 after tick
  // 15, since there are three frames.
  const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0};
  for (int i = 0; i < 15; ++i) {
    Ticks(1);
    EXPECT_EQ(m_gif->GetCurrentFrame(), expected[i]) << "after tick " << i + 1;
  }
  // Five more ticks reach frame 1, which paints green.
  Ticks(5);
  Paint();
  EXPECT_EQ(Pixel(30, 30), 0xFF00FF00u);

  m_gif->SetVisible(0);
  Ticks(10);
  EXPECT_EQ(m_gif->GetCurrentFrame(), 1) << "hidden pictures rest";
  m_gif->SetVisible(1);
  // Stopping at frame 2 shows that frame and holds it.
  ASSERT_EQ(m_gif->SetRunState(0, 2), 1);
  Ticks(10);
  EXPECT_EQ(m_gif->GetCurrentFrame(), 2) << "stopped";
  Paint();
  EXPECT_EQ(Pixel(30, 30), 0xFF0000FFu);
  // Frames 7 and -1 lie outside the three frames, so both start from frame 0.
  EXPECT_EQ(m_gif->SetRunState(1, 7), 1);
  EXPECT_EQ(m_gif->GetCurrentFrame(), 0) << "a frame outside the picture means the first";
  EXPECT_EQ(m_gif->SetRunState(1, -1), 1);
  EXPECT_EQ(m_gif->GetCurrentFrame(), 0);

  ASSERT_EQ(m_gif->SetImage("still.png", 1), 1);
  EXPECT_EQ(m_gif->SetRunState(1, 0), 0) << "a still picture does not run";
}

TEST_F(ControlsGifTest, HoverActivePicturesRunOnlyUnderTheMouse) {
  ASSERT_EQ(m_gif->SetImage("anim.gif", 1), 1);
  // With hover activation, moving over the control starts the run and leaving stops it.
  m_gif->SetMouseMoveActive(true);
  Move(CPoint(30, 30));
  EXPECT_TRUE(m_gif->IsRunning());
  Ticks(7);
  // Seven ticks pass one five-tick step.
  EXPECT_EQ(m_gif->GetCurrentFrame(), 1);
  Move(CPoint(200, 150));
  EXPECT_FALSE(m_gif->IsRunning());
  // Leaving resets to the first frame, and later ticks leave it there.
  EXPECT_EQ(m_gif->GetCurrentFrame(), 0);
  Ticks(10);
  EXPECT_EQ(m_gif->GetCurrentFrame(), 0);
}
