#pragma once

#include <string>

#include "MObject.h"
#include "MWindow.h"
#include "PaintManager.h"

// A skinned dialog: a window with one paint manager hosting its windowless
// controls. A program dialog builds its controls in InitUI, lays them out in
// UISize and handles their notifications in OnMessage.
//
// Ending a dialog: DoOK, DoCancel, DoClose, DoYes and DoNo post message 1090
// with the result (1, 2, 2, 6, 7); the dialog turns it into WM_CLOSE with the
// same code, which ShowModal returns.
class MDialog : public MWindow, public MObject {
 public:
  static constexpr UINT kEndDialogMessage = WM_USER + 66;  // 1090

  MDialog();
  ~MDialog() override;

  // --- Window side.
  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int PreTranslateMessage(MSG* msg) override;
  int OnInitDialog() override;
  void OnDestroyMessage(HWND hwnd) override;
  virtual CPoint GetAirBladderPoint(MControl* control, UINT type);
  virtual void OnMinimize();
  virtual void OnMaximize();
  virtual void InitUI(CRect client);
  virtual void UISize(CRect client);
  virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCreate();
  virtual LRESULT OnSize(UINT type, int width, int height);
  virtual LRESULT OnMouseMove(UINT flags, CPoint point);
  virtual LRESULT OnMouseLeave();
  virtual LRESULT OnMouseHover(UINT flags, CPoint point);
  virtual LRESULT OnLButtonDown(UINT flags, CPoint point);
  virtual LRESULT OnLButtonUp(UINT flags, CPoint point);
  virtual LRESULT OnLButtonDblClk(UINT flags, CPoint point);
  virtual LRESULT OnRButtonDown(UINT flags, CPoint point);
  virtual LRESULT OnRButtonUp(UINT flags, CPoint point);
  virtual LRESULT OnRButtonDblClk(UINT flags, CPoint point);
  virtual LRESULT OnNcActivate(bool active);
  virtual LRESULT OnWindowPosChanging();
  virtual LRESULT OnWindowPosChanged();
  virtual LRESULT OnPaint();
  virtual void OnTimer(UINT id);
  virtual LRESULT OnClose();
  virtual LRESULT OnDestroy();
  virtual void PostNcDestroy();

  // --- Object side.
  const char* GetClassNameW() override;  // "MDialog"
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  int OnControlUpdate(CRect rect, int redrawCache, MControl* control) override;

  // --- Controls.
  MControl* CreateControl(const std::string& className, UINT id, CRect rect, const std::string& text, int visible,
                          int enabled);
  MControl* CreateArea(const std::string& className, UINT id, CRect rect, const std::string& text, int visible,
                       int enabled);
  MControl* GetControl(UINT id) { return m_manager.GetControl(id); }
  std::vector<MControl*> GetControls() { return m_manager.GetControls(); }
  void SetFocusControl(MControl* control);
  PaintManager& GetPaintManager() { return m_manager; }

  int LoadBKImage(const std::string& fileName) { return m_manager.LoadBKImage(fileName); }
  void SetBackMode(enumBackMode mode, int frameSize) { m_manager.SetBackMode(mode, frameSize); }
  void SetLayeredWindow(int layered) { m_manager.SetLayeredWindow(layered); }
  void EnableWndDrag(int on) { m_manager.EnableWndDrag(on); }
  void SetScrollResID(UINT vertical, UINT horizontal) { m_manager.SetScrollResID(vertical, horizontal); }
  void SetMTimer(UINT elapseMs) { m_manager.SetMTimer(elapseMs); }
  void KillMTimer(UINT id) { m_manager.KillMTimer(id); }
  void SetTooltip(const std::string& text, CRect rect) { m_manager.SetTooltip(text, rect); }
  void ClearTooltip() { m_manager.ClearTooltip(); }
  void SetTooltipCtrlID(int id) { m_manager.SetTooltipCtrlID(id); }
  // The balloon at a screen point; 0 (and nothing shown) when either
  // coordinate is 0.
  int SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type);

  // Drop shadow parameters, checked against their ranges (0 when out of
  // range, nothing changes). No window of the program turns the shadow on;
  // the parameters are kept for one that does.
  int SetSize(int size);
  int SetSharpness(UINT sharpness);
  int SetDarkness(UINT darkness);
  int SetPosition(int x, int y);
  int SetShadowColor(COLORREF colour);
  struct Shadow {
    int size = 0;
    UINT sharpness = 5;
    UINT darkness = 200;
    int x = 0;
    int y = 0;
    COLORREF colour = 0;
    bool shown = false;
  };
  const Shadow& GetShadow() const { return m_shadow; }
  int GetTooltipCtrlID() const { return m_manager.GetTooltipCtrlID(); }

  // The overlay at the bottom of the dialog; an empty rectangle means a
  // 200-pixel strip centred at the bottom (moved down by the message offset).
  void SetMessage(const std::string& text, CRect rect, MsgLevel level);
  void SetProgress(int percent, const std::string& text, CRect rect);
  void SetMessageOffset(int offset) { m_messageOffset = offset; }

  void SetColorKey(COLORREF key) { m_colourKey = key; }
  void SetWindowAlpha(int alpha) { m_alpha = alpha; }
  void SetupBackTranslucent();
  CRect GetClientRectCached() const { return m_clientRect; }

  void DoOK();
  void DoCancel();
  void DoClose();
  void DoYes();
  void DoNo();

 protected:
  PaintManager m_manager;
  CRect m_clientRect;
  COLORREF m_colourKey = 0xFFFFFF;
  int m_alpha = 255;
  int m_messageOffset = 0;
  Shadow m_shadow;

 private:
  void EndWith(WPARAM code);
};
