#pragma once

#include <functional>
#include <memory>
#include <string>

#include "MControlFont.h"

class MImage;

// The scroll bar a panel keeps as its child 1 (vertical) or 2 (horizontal).
// Its position runs over [0, range] in content pixels; the thumb's length
// shows how much of the content the panel shows. Dragging the thumb or
// pressing the track beside it moves the position and tells the panel.
class MScrollBar : public MControl {
 public:
  MScrollBar(MObject* parent, UINT id, CRect rect, bool vertical);

  const char* GetClassNameW() override { return "MScrollBar"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  bool TracksDragOutside() override { return m_dragging; }
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  bool IsVertical() const { return m_vertical; }
  // `range` = content size − shown size (0 or less: nothing to scroll),
  // `page` = the shown size. The position is kept inside the new range.
  void SetScrollInfo(int range, int page);
  int GetRange() const { return m_range; }
  int GetPos() const { return m_pos; }
  // Limits `pos` to [0, range]; true when the position changed.
  bool SetPos(int pos);
  void SetStep(int step) { m_step = step > 0 ? step : 1; }
  int GetStep() const { return m_step; }
  CRect GetThumbRect() const;
  // Called after the user moved the position.
  void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  int TrackLength() const { return m_vertical ? m_rect.Height() : m_rect.Width(); }
  int ThumbLength() const;
  void UserMove(int pos);

  bool m_vertical;
  int m_range = 0;
  int m_page = 0;
  int m_pos = 0;
  int m_step = 20;
  bool m_dragging = false;
  bool m_hot = false;
  CPoint m_dragStart;
  int m_dragStartPos = 0;
  std::shared_ptr<MImage> m_image;
  std::function<void()> m_onChange;
};

// A container: children are created into it by class name and receive the
// panel's mouse points. When its content (virtual size) is larger than the
// panel and scrolling is on, the two scroll bars appear, the children's
// points and repaint requests are shifted by the scroll positions, and the
// ordinary child drawing is left to the derived class (which knows how to
// draw its scrolled content). The panel draws nothing of its own and passes
// its children's notifications to its parent unchanged.
class MPanel : public MControlFont {
 public:
  static constexpr int kBarThickness = 7;

  MPanel(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MPanel"; }
  void InitControl(PaintManager* manager) override;
  void DrawControl(HDC& dc, CRect paintRect) override;
  void DrawSubControls(HDC& dc, CRect paintRect) override;
  void OnMousePointChange(CPoint& point) override;
  int OnControlUpdate(CRect rect, int redrawCache, MControl* control) override;
  int OnControlScroll(int bar, UINT down, CPoint point) override;
  void SetControlRect(CRect rect) override;

  void SetVirtualWidth(int width);
  void SetVirtualHeight(int height);
  int GetVirtualWidth() const { return m_virtualWidth; }
  int GetVirtualHeight() const { return m_virtualHeight; }
  void SetEnableScroll(int on);
  int GetEnableScroll() const { return m_enableScroll; }
  MScrollBar* GetScrollVertical() const { return m_vbar; }
  MScrollBar* GetScrollHorizontal() const { return m_hbar; }
  // Scrolling is on and the content does not fit.
  bool IsScrolling() const;
  // How far the content is scrolled (0, 0 when it fits or scrolling is off).
  CSize GetScrollOffset() const;

  // The container factory: a class the container level knows, appended to
  // the area list (kind 0) or the control list (kind 1). The panel becomes
  // the control's parent whatever `parent` says, so that its points and
  // repaints are shifted with the scrolling; its notifications still reach
  // the panel's parent unchanged. Null for an unknown class and for the ids
  // 1 and 2, which belong to the scroll bars.
  MControl* CreateControl(UINT listKind, MObject* parent, const std::string& className, UINT id, CRect rect,
                          const std::string& text, int visible, int enabled);
  MControl* CreateControl(const std::string& className, UINT id, CRect rect, const std::string& text, int visible,
                          int enabled);
  MControl* CreateArea(const std::string& className, UINT id, CRect rect, const std::string& text, int visible,
                       int enabled);
  // Clearing a panel removes its content; the scroll bars stay, since the
  // panel keeps using them.
  void RemoveControl(MControl* control) override;
  void RemoveAllControl() override;

 private:
  void LayoutBars();

  int m_virtualWidth = 0;
  int m_virtualHeight = 0;
  int m_enableScroll = 1;
  MScrollBar* m_vbar = nullptr;
  MScrollBar* m_hbar = nullptr;
};
