#pragma once

// A dialog for the standard controls' tests: a 300 × 200 window at (100,
// 100) with a plain dark background, a temporary skin folder the tests put
// generated strips in, and helpers for mouse input, painting and pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeldKeys.h"
#include "MDialog.h"
#include "MSkinCache.h"
#include "backend/WindowSystem.h"
#include "support/TempDir.h"

class NoteDialog : public MDialog {
 public:
  struct Note {
    UINT id, code;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Note&) const = default;
  };
  std::vector<Note> notes;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    if (code != 14) notes.push_back({id, code, wParam, lParam});  // key routing noise
    return 0;
  }
};

inline std::ostream& operator<<(std::ostream& out, const NoteDialog::Note& n) {
  return out << "{id " << n.id << ", code " << n.code << ", " << n.wParam << ", " << n.lParam << "}";
}

class ControlsTest : public ::testing::Test {
 protected:
  static constexpr ARGB kBack = 0xFF102030;

  void SetUp() override {
    if (!vela::backend::WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver";
    m_dir.Write("skins/theme1/.keep", "");
    MSkinCache::SetModuleFolder(m_dir.Path());
    ASSERT_NE(m_dialog.Create(nullptr, "Controls", WS_POPUP | WS_VISIBLE, 0, CRect(100, 100, 400, 300)), nullptr);
    MDC back(300, 200);
    back.Clear(back.Rect(), kBack);
    ASSERT_TRUE(back.SaveToPng(m_dir.File("skins/theme1/bk.png").c_str()));
    ASSERT_EQ(m_dialog.LoadBKImage("bk.png"), 1);
  }
  void TearDown() override { MSkinCache::SetModuleFolder(""); }

  // A strip of `colours.size()` solid frames of w × h in the skin folder.
  void Strip(const std::string& name, int w, int h, const std::vector<ARGB>& colours) {
    MDC strip(w * static_cast<int>(colours.size()), h);
    for (size_t i = 0; i < colours.size(); ++i) strip.Clear(CRect(w * i, 0, w * (i + 1), h), colours[i]);
    ASSERT_TRUE(strip.SaveToPng(m_dir.File("skins/theme1/" + name).c_str()));
  }
  template <class T>
  T* Create(const std::string& className, UINT id, CRect rect, const std::string& text = "") {
    return dynamic_cast<T*>(m_dialog.CreateControl(className, id, rect, text, 1, 1));
  }
  PaintManager& Manager() { return m_dialog.GetPaintManager(); }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return m_dialog.SendMessageW(message, wParam, lParam); }
  void Move(CPoint p) { Send(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }
  void Down(CPoint p) { Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  void Up(CPoint p) { Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
  void Click(CPoint p) {
    Move(p);
    Down(p);
    Up(p);
  }
  void Paint() {
    m_dialog.InvalidateRect(nullptr, false);
    ASSERT_TRUE(Manager().OnPaint());
  }
  ARGB Pixel(int x, int y) { return vela::backend::WindowSystem::Get().ReadPixel(m_dialog.GetSafeHwnd(), x, y); }
  // Pixels of `colour` inside `rect`.
  int Count(const CRect& rect, ARGB colour) {
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) n += Pixel(x, y) == colour;
    return n;
  }

  // Pixels within `tolerance` of `colour` in every channel.
  int CountNear(const CRect& rect, ARGB colour, int tolerance = 3) {
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const ARGB p = Pixel(x, y);
        bool near = true;
        for (int shift = 0; shift < 32; shift += 8) {
          const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
          near = near && d <= tolerance && d >= -tolerance;
        }
        n += near;
      }
    return n;
  }

  TempDir m_dir;
  // Keys a test holds; released when the test ends.
  HeldKeys m_keys;
  NoteDialog m_dialog;
};
