#pragma once

// The list controls' tests: the controls dialog widened to 600 × 320 (the
// record list's delay column ends 420 pixels in), with keyboard and wheel
// helpers, and a parent that can empty a list from inside its own
// notifications.

#include <functional>
#include <memory>

#include "ControlsTestFixture.h"
#include "MRowList.h"
#include "PaintManager.h"

// Stands between a list and the dialog: runs `onNote` on every notification
// before passing it on, as a page would that reacts to the list.
struct ReactingParent : MObject {
  MObject* dialog = nullptr;
  std::function<void(UINT code)> onNote;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    if (onNote && code != 14) onNote(code);
    return dialog->OnBaseMessage(id, code, wParam, lParam);
  }
  int OnControlUpdate(CRect rect, int redrawCache, MControl* control) override {
    return dialog->OnControlUpdate(rect, redrawCache, control);
  }
};

class ListsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_dialog.MoveWindow(100, 100, 600, 320));
    // The plain background stretched over the wider window.
    Manager().SetBackMode(kBackFrame, 4);
  }

  // A list of class T added to the dialog's controls (the dialog's factory
  // does not know the list classes; pages create them).
  template <class T>
  T* Add(UINT id, CRect rect, MObject* parent = nullptr) {
    auto list = std::make_unique<T>(parent ? parent : &m_dialog, id, rect, "", 1, 1);
    return static_cast<T*>(Manager().AddControl(std::move(list), 1));
  }
  void Key(UINT key) { Send(WM_KEYDOWN, key, 1); }
  void Type(const std::u32string& text) {
    for (char32_t ch : text) Send(WM_CHAR, ch, 1);
  }
  // Empties a field that opened with its caret at the end.
  void Erase(size_t characters) {
    for (size_t i = 0; i < characters; ++i) Key(VK_BACK);
  }
  void Wheel(CPoint p, int delta) {
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16, MAKELPARAM(p.x + 100, p.y + 100));
  }
  void RightClick(CPoint p) {
    Move(p);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  static bool Editing(MRowList* list) {
    return list->GetEditIndex() >= 0 && list->GetEditWindow() && list->GetEditWindow()->IsEditFocused();
  }
  // The centre of row `row` of `list` at its current scroll, `x` pixels in.
  static CPoint InRow(MRowList* list, int row, int x) {
    const CRect rect = list->GetItemRect(row);
    return {rect.left + x, (rect.top + rect.bottom) / 2};
  }
  static constexpr WPARAM kNone = static_cast<WPARAM>(-1);
};
