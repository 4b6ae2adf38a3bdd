#pragma once

#include <functional>
#include <memory>

#include "MControl.h"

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
