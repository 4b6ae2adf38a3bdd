#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <string>

#include "MFontCache.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "RenderTestSupport.h"
#include "support/TempDir.h"

using namespace render_test;

// Findings inside fontconfig and Pango that are not ours, for the sanitizer
// builds of this test program (other builds never call these hooks). One
// definition per program: the other test files of this program rely on
// them too.
// - fontconfig loses a little memory while it parses its configuration, and
//   keeps font sets behind encoded offsets the leak checker cannot follow.
// - Pango loads and matches fonts on worker threads and hands the results
//   over through GLib's futex-based locks, which the thread checker cannot
//   see, so fontconfig's reads of those results look like races, and a font
//   map released at thread exit looks like it unlocks a lock it never took.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so\n"
         "mutex:libpangoft2-1.0.so\n";
}

namespace {

const std::string kChinese = "键盘灯光设置";  // "keyboard lighting settings"

// The smallest rectangle holding every pixel that is not transparent.
CRect InkBounds(MDC& dc) {
  CRect ink;
  for (int y = 0; y < dc.Height(); ++y) {
    for (int x = 0; x < dc.Width(); ++x) {
      if (dc.PixelAt(x, y) >> 24) ink.UnionRect(ink, CRect(x, y, x + 1, y + 1));
    }
  }
  return ink;
}

MFont Font(int size, int style = 0) {
  MFont font;
  font.family = "Arial";
  font.size = size;
  font.style = style;
  return font;
}

TEST(RenderText, BoundsGrowWithTextSizeStyleAndLines) {
  const CSize one = MRender::GetTextBounds(Font(14), "A");
  const CSize four = MRender::GetTextBounds(Font(14), "AAAA");
  const CSize large = MRender::GetTextBounds(Font(28), "A");
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(one.cy, 0);
  EXPECT_GT(four.cx, 3 * one.cx);
  EXPECT_EQ(four.cy, one.cy);
  EXPECT_GT(large.cx, one.cx);
  EXPECT_GT(large.cy, one.cy);
  EXPECT_GT(MRender::GetTextBounds(Font(14, MFont::kFontBold), "Keyboard").cx,
            MRender::GetTextBounds(Font(14), "Keyboard").cx);
  EXPECT_EQ(MRender::GetTextBounds(Font(14), ""), CSize(0, 0));

  // A line feed starts a new line unless single-line layout is asked for.
  EXPECT_GE(MRender::GetTextBounds(Font(14), "A\nA").cy, 2 * one.cy);
  EXPECT_EQ(MRender::GetTextBounds(Font(14), kTextSingleLine, "A\nA").cy, one.cy);

  // Wrapping at a width keeps the text within it, on more lines.
  const std::string sentence = "Restore the default key assignments of this profile";
  const CSize wrapped = MRender::GetTextBounds(Font(14), kTextWordBreak, 80, sentence);
  EXPECT_LE(wrapped.cx, 80);
  EXPECT_GE(wrapped.cy, 3 * one.cy);
}

TEST(RenderText, ChineseTextHasRealGlyphs) {
  const CSize size = MRender::GetTextBounds(Font(14), kChinese);
  EXPECT_GT(size.cx, 6 * 10);
  EXPECT_GT(size.cy, 10);

  // The family alone lacks these characters; a fallback face must supply
  // them instead of boxes.
  MDC dc(200, 40);
  PangoLayout* layout = pango_cairo_create_layout(dc.Cairo());
  PangoFontDescription* description = pango_font_description_from_string("Arial 14px");
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, kChinese.c_str(), -1);
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
  pango_font_description_free(description);
  g_object_unref(layout);

  MRender::DrawText(dc, dc.Rect(), kChinese, 0xFFFFFFFF, Font(14), kTextVCenter);
  EXPECT_GT(InkBounds(dc).Width(), 6 * 10);
}

TEST(RenderText, AlignmentFlagsPlaceTheTextBoxInTheRectangle) {
  // The ink moves between alignments by exactly the room left around the
  // measured text box.
  const CRect rect(10, 10, 190, 70);
  const std::string text = "Apply";
  const CSize box = MRender::GetTextBounds(Font(14), text);
  const auto inkFor = [&](UINT format) {
    MDC dc(200, 80);
    MRender::DrawText(dc, rect, text, 0xFFFFFFFF, Font(14), format);
    return InkBounds(dc);
  };
  const CRect topLeft = inkFor(kTextLeft | kTextTop);
  const CRect centred = inkFor(kTextCenter | kTextVCenter);
  const CRect bottomRight = inkFor(kTextRight | kTextBottom);
  ASSERT_FALSE(topLeft.IsRectEmpty());
  EXPECT_LE(topLeft.left - rect.left, 3);
  EXPECT_EQ(centred.left - topLeft.left, (rect.Width() - box.cx) / 2);
  EXPECT_EQ(centred.top - topLeft.top, (rect.Height() - box.cy) / 2);
  EXPECT_EQ(bottomRight.left - topLeft.left, rect.Width() - box.cx);
  EXPECT_EQ(bottomRight.top - topLeft.top, rect.Height() - box.cy);
}

TEST(RenderText, DrawingStaysInItsRectangleUnlessToldNotTo) {
  const std::string text = "A label far too long for its field";
  const CRect rect(20, 5, 80, 35);
  for (const UINT format : {UINT{kTextLeft}, UINT{kTextRight}, UINT{kTextEndEllipsis}}) {
    MDC dc(120, 40);
    const CSize drawn = MRender::DrawText(dc, rect, text, 0xFFFF0000, Font(14), format | kTextVCenter);
    const CRect ink = InkBounds(dc);
    EXPECT_GE(ink.left, rect.left) << format;
    EXPECT_LE(ink.right, rect.right) << format;
    if (format == kTextEndEllipsis) {
      EXPECT_LE(drawn.cx, rect.Width());
    }
    // Straight colour of the text: red only.
    EXPECT_EQ(dc.PixelAt(ink.left + 2, (ink.top + ink.bottom) / 2) & 0x0000FFFF, 0u);
  }
  MDC dc(120, 40);
  MRender::DrawText(dc, rect, text, 0xFFFF0000, Font(14), kTextNoClip | kTextVCenter);
  EXPECT_GT(InkBounds(dc).right, rect.right);
}

TEST(RenderText, BadUtf8AndNulBytesAreSafe) {
  MDC dc(100, 30);
  const std::string bad = std::string("ok\xC3(\xFF") + '\0' + "hidden";
  const CSize size = MRender::DrawText(dc, dc.Rect(), bad, 0xFFFFFFFF, Font(14), 0);
  EXPECT_GT(size.cx, 0);
  EXPECT_LT(size.cx, MRender::GetTextBounds(Font(14), "ok??hidden").cx) << "the text ends at the NUL";
}

// ---------------------------------------------------------------- font cache

class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { m_savedFolder = MSkinCache::GetModuleFolder(); }
  void TearDown() override { MSkinCache::SetModuleFolder(m_savedFolder); }

 private:
  std::string m_savedFolder;
};

TEST_F(FontCacheTest, InstalledFamiliesResolveAndUnknownOnesDoNot) {
  MFontCache fonts;
  const std::string arial = fonts.FindTempFont("Arial");
  EXPECT_FALSE(arial.empty()) << "Arial itself or a metric-compatible alias";
  EXPECT_EQ(fonts.FindTempFont("Arial"), arial);
  EXPECT_EQ(fonts.FindTempFont("WenQuanYi Micro Hei"), "WenQuanYi Micro Hei");
  EXPECT_EQ(fonts.FindTempFont("No Such Family Qz"), "");
  EXPECT_EQ(fonts.FindTempFont(""), "");
}

TEST_F(FontCacheTest, ProgramFontFileReplacesTheInstalledFamily) {
  const std::string serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  if (access(serif.c_str(), R_OK) != 0) GTEST_SKIP() << "fonts-liberation2 is not installed";
  // The font stays registered for the rest of the process, so its file must
  // outlive this test.
  static TempDir module;
  MSkinCache::SetModuleFolder(module.Path());
  MFontCache fonts;
  const std::string installed = fonts.FindTempFont("Arial");
  fonts.ClearTempFont();

  EXPECT_FALSE(fonts.AddModuleFont()) << "no font folder yet";
  module.Write("font/Arial.ttf", ReadWholeFile(serif));
  ASSERT_TRUE(fonts.AddModuleFont());
  EXPECT_EQ(fonts.FindTempFont("Arial"), "Liberation Serif") << "cached under the family the file declares";

  // Text still lays out after the font set changed.
  EXPECT_GT(MRender::GetTextBounds(Font(14), "Arial").cx, 0);

  fonts.ClearTempFont();
  EXPECT_EQ(fonts.FindTempFont("Arial"), installed);

  module.Write("font/Broken.ttf", "not a font at all");
  EXPECT_EQ(fonts.AddTempFont("Broken", module.File("font/Broken.ttf")), "");
  EXPECT_EQ(fonts.AddTempFont("Missing", module.File("font/Missing.ttf")), "");
  EXPECT_EQ(fonts.FindTempFont("Broken"), "");
}

}  // namespace
