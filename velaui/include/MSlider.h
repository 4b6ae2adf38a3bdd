#pragma once

#include <memory>
#include <string>

#include "MControlFont.h"

// A horizontal slider over [minimum, maximum] (default 0…10). The skin image
// is the track: its upper half is the filled part left of the thumb, its
// lower half the empty track. The thumb picture has two frames (normal,
// hovered or dragged). Dragging sends kNotifyPositionChanging with each new
// value and kNotifyClicked on release; the wheel steps by one and sends
// kNotifyClicked when the value changed. SetProgress never notifies.
class MSlider : public MControlFont {
 public:
  MSlider(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MSlider"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  bool TracksDragOutside() override { return m_dragging; }
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int bar, UINT down, CPoint point) override;

  // The thumb picture (two frames); its frame size becomes the thumb size.
  // 0 when it cannot be loaded.
  int SetThumbImage(const std::string& name);
  // Limits `value` to the range and shows it; returns the value after the
  // call. No notification.
  int SetProgress(int value);
  int GetProgress() const { return m_value; }
  // Changing a bound keeps the other bound and the value inside the range.
  void SetMinProgress(int minimum);
  int GetMinProgress() const { return m_min; }
  void SetMaxProgress(int maximum);
  int GetMaxProgress() const { return m_max; }
  // Whether title + value is written under the track.
  void SetShowText(int on);
  // Moves the thumb to the value under `point` (a drag step); sends
  // kNotifyPositionChanging when the value changed.
  void MoveThumbPos(CPoint point);

  CRect GetThumbRect() const { return m_thumb; }
  bool IsDragging() const { return m_dragging; }

 private:
  int UsableWidth() const { return m_rect.Width() - m_thumbSize.cx; }
  void PlaceThumb();
  void SetHot(bool hot);
  void RenderState(MDC& cache, const CRect& slot, int hot);

  int m_min = 0;
  int m_max = 10;
  int m_value = 0;
  CRect m_thumb;
  CSize m_thumbSize{36, 36};
  std::shared_ptr<const ImgResInfo> m_thumbImage;
  int m_showText = 1;
  bool m_hot = false;
  bool m_pressed = false;
  bool m_dragging = false;
};
