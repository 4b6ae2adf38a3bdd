#pragma once

#include <functional>
#include <memory>
#include <string>

#include "MControlFont.h"
#include "MScrollBar.h"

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
  // Window messages the panel is offered (typed characters) go on to its
  // children, as the window offers them to its own controls, so an edit
  // field on a page takes typing; 1 when a child used the message.
  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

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
