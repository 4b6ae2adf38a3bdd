/*
 * Tests the skin image cache and the image list with PNG strips built in memory, each frame 10 × 6
 * pixels in a kFrame colour. SkinCacheTest points the module folder at a temporary directory,
 * where skins go under skins/theme1, and puts the old folder back in TearDown. The cache hands out
 * shared records: one path maps to one record, the first request fixes its frame count, and failed
 * loads are not kept. The image list tests cover index rules, which frame gets drawn, and items
 * whose picture could not be read.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "MImageList.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "RenderTestSupport.h"
#include "support/TempDir.h"

using namespace render_test;

namespace {

// A strip of `frames` frames of 10 × 6, frame i filled with kFrame[i].
constexpr ARGB kFrame[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
// Pixel x belongs to frame x / 10, so frames may number at most 4, the size of kFrame.
std::string StripPng(int frames) {
  return PngBytes(*MakeImage(10 * frames, 6, [](int x, int) { return kFrame[x / 10]; }));
}

class SkinCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so that each test leaves the module folder as it found it.
    m_savedFolder = MSkinCache::GetModuleFolder();
    MSkinCache::SetModuleFolder(m_module.Path());
  }
  void TearDown() override { MSkinCache::SetModuleFolder(m_savedFolder); }

  std::string WriteSkin(const std::string& name, const std::string& bytes) {
    return m_module.Write("skins/theme1/" + name, bytes);
  }

  TempDir m_module;
  MSkinCache m_cache;

 private:
  std::string m_savedFolder;
};

// SkinPath turns backslashes into slashes. It returns an empty path for an absolute or empty name,
// or for one that climbs out through "..", but keeps two dots inside a name.
TEST_F(SkinCacheTest, SkinFolderIsBelowTheModuleFolder) {
  EXPECT_EQ(MSkinCache::GetSkinFolder(), m_module.Path() + "/skins/theme1/");
  EXPECT_EQ(MSkinCache::SkinPath("icon\\icon_circle.png"), m_module.Path() + "/skins/theme1/icon/icon_circle.png");
  for (const char* escaping : {"../secret.png", "icon/../../x.png", "..", "/etc/passwd", ""}) {
    EXPECT_EQ(MSkinCache::SkinPath(escaping), "") << escaping;
  }
  EXPECT_NE(MSkinCache::SkinPath("a..b.png"), "") << "dots inside a name are fine";
}

// A second request with another count returns the same record, so the frame width stays 40 / 4 =
// 10.
TEST_F(SkinCacheTest, FirstRequestDecidesTheFrameCount) {
  WriteSkin("btn_apply.png", StripPng(4));
  const auto first = m_cache.AddImgResInfo("btn_apply.png", 4);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->frameWidth, 10);
  EXPECT_EQ(first->frameHeight, 6);
  EXPECT_EQ(first->count, 4);
  EXPECT_EQ(first->name, "btn_apply.png");
  const auto second = m_cache.AddImgResInfo("btn_apply.png", 2);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->frameWidth, 10);
}

// A doubled slash and a backslash are expected to give the same key.
TEST_F(SkinCacheTest, SpellingsOfOneSubFolderPathShareARecord) {
  WriteSkin("icon/icon_circle.png", StripPng(1));
  const auto slash = m_cache.AddImgResInfo("icon//icon_circle.png", 1);
  ASSERT_TRUE(slash);
  EXPECT_EQ(m_cache.AddImgResInfo("icon\\icon_circle.png", 3), slash);
}

// A missing file, bytes that are not an image, and a path with ".." all give null and leave no
// entry, so the file written afterwards loads normally.
TEST_F(SkinCacheTest, FailuresAreNotCached) {
  EXPECT_EQ(m_cache.AddImgResInfo("img_edit.png", 1), nullptr);
  WriteSkin("broken.png", "not a picture");
  EXPECT_EQ(m_cache.AddImgResInfo("broken.png", 1), nullptr);
  EXPECT_EQ(m_cache.AddImgResInfo("../skins/theme1/broken.png", 1), nullptr);

  WriteSkin("img_edit.png", StripPng(2));
  const auto later = m_cache.AddImgResInfo("img_edit.png", 2);
  ASSERT_TRUE(later) << "the missing file is looked for again";
  EXPECT_EQ(later->frameWidth, 10);
}

// A count of 0 is read as 1, so the 3-frame strip, 30 wide, becomes one 30-wide frame.
TEST_F(SkinCacheTest, ZeroCountIsOneFrame) {
  WriteSkin("logo.png", StripPng(3));
  const auto record = m_cache.AddImgResInfo("logo.png", 0);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->count, 1);
  EXPECT_EQ(record->frameWidth, 30);
}

// ClearImgResInfo drops the cache's records, but a pointer held outside keeps its image usable.
// The next request builds a new record with the new count: 40 / 2 = 20.
TEST_F(SkinCacheTest, ClearForgetsRecordsButHoldersKeepTheirs) {
  WriteSkin("btn_checkbox.png", StripPng(4));
  const auto held = m_cache.AddImgResInfo("btn_checkbox.png", 4);
  ASSERT_TRUE(held);
  m_cache.ClearImgResInfo();
  const auto fresh = m_cache.AddImgResInfo("btn_checkbox.png", 2);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, held);
  EXPECT_EQ(fresh->frameWidth, 20);
  EXPECT_EQ(held->image->Width(), 40) << "still usable after the clear";
}

// Built-in pictures are looked up by resource id, and an unknown id gives null.
TEST_F(SkinCacheTest, BuiltInPicturesAreCachedByResourceId) {
  const auto vertical = m_cache.AddResImgResInfo(kResIdScrollVertical, 4);
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->frameWidth, 7);
  EXPECT_EQ(vertical->frameHeight, 239);
  EXPECT_EQ(vertical->resId, kResIdScrollVertical);
  EXPECT_EQ(m_cache.AddResImgResInfo(kResIdScrollVertical, 1), vertical);
  EXPECT_EQ(m_cache.AddResImgResInfo(106, 1), nullptr);
}

// Eight threads ask for the same name with counts 1 to 8. All must get the same pointer, whichever
// count came first.
TEST_F(SkinCacheTest, ThreadsAskingForOneNameGetOneRecord) {
  WriteSkin("loading.gif", StripPng(1));
  std::vector<std::shared_ptr<const ImgResInfo>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] { seen[i] = m_cache.AddImgResInfo("loading.gif", static_cast<int>(i) + 1); });
  }
  for (auto& t : threads) t.join();
  ASSERT_TRUE(seen[0]);
  for (const auto& record : seen) EXPECT_EQ(record, seen[0]);
}

// ---------------------------------------------------------------- image list

TEST(ImageList, IndexRules) {
  // InsertImage takes an index from 0 up to the item count, or -1 to append, and returns the new
  // item's index or -1. An empty path is refused. Inserting id 40 before item 1 moves id 20 to
  // index 2.
  TempDir dir;
  const std::string a = dir.Write("a.png", StripPng(2));
  const std::string b = dir.Write("b.png", StripPng(4));
  MImageList list;
  EXPECT_EQ(list.InsertImage(0, a, 1, 2), -1) << "no item 0 in an empty list";
  EXPECT_EQ(list.AddImage(a, 10, 2), 0);
  EXPECT_EQ(list.AddImage(b, 20, 4), 1);
  EXPECT_EQ(list.InsertImage(-1, a, 30, 2), 2) << "-1 appends";
  EXPECT_EQ(list.InsertImage(1, b, 40, 4), 1) << "inserts before item 1";
  EXPECT_EQ(list.InsertImage(4, a, 50, 2), -1) << "past the last item";
  EXPECT_EQ(list.InsertImage(-2, a, 50, 2), -1);
  EXPECT_EQ(list.AddImage("", 50, 2), -1);
  EXPECT_EQ(list.GetImageCount(), 4);

  EXPECT_EQ(list.GetItemImageData(1)->id, 40);
  EXPECT_EQ(list.GetItemImageData(2)->id, 20);
  // Item 2 is b's strip of 4 frames, 40 wide, so each frame is 10.
  EXPECT_EQ(list.GetItemImageData(2)->frameWidth, 10);
  EXPECT_EQ(list.GetImagePathByID(30), a);
  EXPECT_EQ(list.GetImagePath(1), b);
  EXPECT_EQ(list.GetImageDataByID(99), nullptr);
  EXPECT_EQ(list.GetItemImageData(4), nullptr);
  EXPECT_EQ(list.GetImagePath(-1), "");

  // An unreadable file keeps its place so later indices stay as counted.
  EXPECT_EQ(list.AddImage(dir.File("missing.png"), 60, 1), 4);
  // The unreadable item has a record but no image.
  EXPECT_EQ(list.GetItemImageData(4)->image, nullptr);

  list.DelAllImages();
  EXPECT_EQ(list.GetImageCount(), 0);
}

// A frame below 0 draws frame 0, and a frame past the last draws the last. The frame is stretched
// to fill the 30 × 10 rectangle exactly, so its corners (5,5) and (34,14) take the frame's colour
// while (35,14) stays clear.
TEST(ImageList, DrawsTheChosenFrameStretched) {
  TempDir dir;
  MImageList list;
  ASSERT_EQ(list.AddImage(dir.Write("strip.png", StripPng(3)), 1, 3), 0);
  ASSERT_EQ(list.AddImage(dir.File("missing.png"), 2, 1), 1);
  const struct {
    int frame;  // −2: the form without a frame
    ARGB shown;
  } cases[] = {{-2, kFrame[0]}, {1, kFrame[1]}, {2, kFrame[2]}, {3, kFrame[2]}, {99, kFrame[2]}, {-1, kFrame[0]}};
  for (const auto& c : cases) {
    MDC dc(40, 20);
    const CRect rect(5, 5, 35, 15);
    // -2 selects the overload without a frame argument, which is expected to draw frame 0.
    if (c.frame == -2) {
      list.DrawItemIcon(dc, rect, 0);
    } else {
      list.DrawItemIcon(dc, rect, 0, c.frame);
    }
    EXPECT_EQ(dc.PixelAt(5, 5), c.shown) << "frame " << c.frame;
    EXPECT_EQ(dc.PixelAt(34, 14), c.shown) << "frame " << c.frame;
    EXPECT_EQ(dc.PixelAt(35, 14), 0u);
  }
  // An item without a picture, an index past the end, and -1 are each expected to leave the fresh
  // 10 × 10 surface all zero.
  MDC dc(10, 10);
  list.DrawItemIcon(dc, dc.Rect(), 1);
  list.DrawItemIcon(dc, dc.Rect(), 7);
  list.DrawItemIcon(dc, dc.Rect(), -1);
  int drawn = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) drawn += dc.PixelAt(x, y) != 0;
  }
  EXPECT_EQ(drawn, 0) << "an item without picture and unknown indices draw nothing";
}

}  // namespace
