#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MDC.h"
#include "MObject.h"

class PaintManager;
class WindowServices;

// Notification codes a control sends to its parent (OnBaseMessage code).
enum ControlNotify : UINT {
  kNotifyPressed = 1,
  kNotifyClicked = 2,
  kNotifyDoubleClick = 3,
  kNotifyRightUp = 5,
  kNotifyCheckChanged = 7,
  kNotifyPositionChanging = 8,
  kNotifyItemButton = 9,
  kNotifyKey = 14,
  kNotifyRightUpOutside = 24,
  kNotifyTextChanged = 26,
  kNotifyColourPicked = 27,
  kNotifySpinChanged = 28,
  kNotifyEditEnded = 29,
  kNotifyEditStarted = 30,
  kNotifyIconReleased = 31,
};

// A relative position (PositionItem2Value).
struct FS_POSITION_ITEM {
  int kind = 0;          // 0 from an edge, 1 from the centre, 2 percent
  int fromEnd = 0;       // count from the high end (kind 0) or below the centre (kind 1)
  float value = 0;
};

// The base of every windowless control. A control lives in a paint manager's
// list or in a container control's child lists, draws itself into the
// window's off-screen bitmap, receives mouse, wheel, key and timer events
// from its container and reports user actions to its parent with a
// notification code.
//
// Ownership: a list owns its controls; removing a control from a list
// deletes it (once the event being handled is over). Threads: everything
// runs on the user-interface thread, OnTimer of animated controls too: the
// shared animation timer's thread only posts the tick to the window.
class MControl : public MObject {
 public:
  MControl(MObject* parent, UINT id, CRect rect, int visible, int enabled, int mouseResponse);
  ~MControl() override;

  // --- Overridables (classic slot order).
  const char* GetClassNameW() override;  // "FSControl"
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  int OnControlUpdate(CRect rect, int redrawCache, MControl* control) override;
  virtual void InitControl(PaintManager* manager);
  virtual int PtInRect(CPoint point);
  virtual void DrawControl(HDC& dc, CRect paintRect) = 0;
  virtual void DrawSubControls(HDC& dc, CRect paintRect);
  virtual int IsDraw(CPoint point);
  virtual void SetUpdate(int cacheValid, COLORREF colour);
  virtual int SetControlFocus(int focus);
  virtual void InitUI(CRect rect);
  virtual void OnMousePointChange(CPoint& point);
  // 0 when the control takes the mouse at this point as usual; containers
  // and lists return non-zero where they do not want it.
  virtual int OnCheckMouseResponse(UINT flags, CPoint point);
  virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  virtual void SetControlRect(CRect rect);
  virtual void SetControlVisible(int visible);
  virtual void SetControlWndVisible(int visible);
  virtual void SetControlEnabled(int enabled);
  virtual int OnControlTimer();
  // Whether a tick of the shared animation timer would step anything now
  // (the control runs its timer and is shown; those are asked apart). The
  // timer ticks only while a listed control says yes, and a control that
  // starts to animate calls WakeAnimation. The default says yes: a control
  // that joined the timer without saying when it rests is stepped as long
  // as it runs its timer.
  virtual bool IsAnimationRunning();
  virtual MDC* GetControlDropBitmap();
  virtual int OnControlMouseMove(UINT flags, CPoint point);
  // Whether a drag held on this control (or on the child it was pressed on)
  // keeps following the pointer outside the control, as a captured native
  // slider or scroll bar does. Other controls see moves only inside them.
  virtual bool TracksDragOutside();
  virtual int OnControlSetCursor(UINT flags, CPoint point);
  virtual int OnControlLButtonDown(UINT flags, CPoint point);
  virtual int OnControlLButtonUp(UINT flags, CPoint point);
  virtual int OnControlLButtonDblClk(UINT flags, CPoint point);
  virtual int OnControlScroll(int bar, UINT down, CPoint point);
  virtual int OnControlRButtonDown(UINT flags, CPoint point);
  virtual int OnControlRButtonUp(UINT flags, CPoint point);
  virtual int OnControlRButtonDblClk(UINT flags, CPoint point);
  virtual int OnControlKeyDown(UINT key, UINT repeat, UINT modifiers);
  virtual void OnPositionChange();
  virtual void InvalidateRect(const CRect* rect, bool erase);

  // --- State.
  void SetManager(PaintManager* manager);
  // Calls `visit` for this control and every control below it.
  void ForEachInTree(const std::function<void(MControl*)>& visit);
  // The control and everything below it stop referring to their manager
  // (they are about to be deleted after the manager may have gone).
  void DetachFromManager();
  PaintManager* GetManager() const { return m_manager; }
  // Cursor, keyboard state, clipboard and window places: through the
  // manager's window, or the process's services for a control in no window.
  WindowServices& Services() const;
  void SetParent(MObject* parent) { m_parent = parent; }
  MObject* GetParantObject() const { return m_parent; }
  UINT GetControlID() const { return m_id; }
  CRect GetRect() const { return m_rect; }
  void SetRect(CRect rect);
  void SetRect(int x, int y, int width, int height);
  void SetVisible(int visible);
  void SetVisible(int visible, int repaint);
  int IsVisible() const { return m_visible; }
  // 1 when this control and every control up to the dialog is visible.
  int IsParentVisible();
  void SetEnabled(int enabled);
  int IsEnabled() const { return m_enabled; }
  void SetDragDrop(int on) { m_dragDrop = on; }
  int IsDragDrop() const { return m_dragDrop; }
  void SetRresponse(int on) { m_mouseResponse = on; }
  int GetRresponse() const { return m_mouseResponse; }
  void SetTabStop(int on) { m_tabStop = on; }
  int IsTabStop() const { return m_tabStop; }
  void SetDblClk(int on) { m_doubleClick = on; }
  int GetDblClk() const { return m_doubleClick; }
  void SetDblClkNotify(int on) { m_doubleClickNotify = on; }
  int IsFocused() const { return m_focused; }
  // 1 when the window's focus control is this one.
  int IsFocusControl();
  int OnFocus(int focus) { return SetControlFocus(focus); }
  void SetHotKey(UINT key, UINT modifiers) {
    m_hotKey = key;
    m_hotKeyModifiers = modifiers;
  }
  void SetRunTimer(int on);
  int IsRunTimer() const { return m_runTimer; }
  // Joins the window's shared animation timer.
  void AddMTimer();
  // Tells the window's animation timer that this control may have started
  // to animate.
  void WakeAnimation();
  // "arrow", "wait", "cross", "sizewe", "sizens", "hand", "help"; 0 for any
  // other name (the cursor stays).
  int SetCursorEx(const std::string& name);
  void SetTooltip(const std::string& text) { m_tooltip = text; }
  void SetTooltip(const std::string& text, CRect rect);
  void ClearTooltip();
  const std::string& GetTooltip() const { return m_tooltip; }
  int GetUpdate() const { return m_cacheValid; }
  int IsAnimating() const { return m_animating; }

  // --- Children.
  enum ListKind { kAreaList = 0, kControlList = 1 };
  // Appends a child (taking ownership); it joins this control's manager.
  MControl* AddChild(std::unique_ptr<MControl> child, ListKind list = kControlList);
  MControl* GetControl(UINT id);
  std::vector<MControl*> GetControls();
  // The controls beside this one, itself included: its container's
  // children, or the window's top-level controls.
  std::vector<MControl*> GetSiblings();
  virtual void RemoveControl(MControl* control);
  virtual void RemoveAllControl();
  MControl* GetFocusControl();
  MControl* GetNextFocusableControl();
  MControl* GetPrevFocusableControl();

  // --- Repaint requests and the drawing cache.
  void UpdateControl(int redrawCache, int force);
  void UpdateControl(CRect rect, int force, int redrawCache);
  void UpdateAControl(int animate, int force);
  // Makes the cache `width` × `height` (recreated only when the size
  // changed) and marks it valid.
  MDC& UpdateMemDC(int width, int height);
  MDC& UpdateAnimateDC(int width, int height);
  MDC* GetCacheDC() const { return m_cache.get(); }

  // Notification to the parent: OnBaseMessage(id, code, wParam, lParam).
  LRESULT SendMessageW(UINT code, WPARAM wParam, LPARAM lParam);
  MDC* GetDropBitmap() { return GetControlDropBitmap(); }
  static int PositionItem2Value(const FS_POSITION_ITEM& item, int low, int high);

  // --- Events from containers and the paint manager (1 = consumed).
  int OnMouseMove(UINT flags, CPoint point);
  int OnLButtonDown(UINT flags, CPoint point);
  int OnLButtonUp(UINT flags, CPoint point);
  int OnLButtonDblClk(UINT flags, CPoint point);
  int OnRButtonDown(UINT flags, CPoint point);
  int OnRButtonUp(UINT flags, CPoint point);
  int OnRButtonDblClk(UINT flags, CPoint point);
  int OnScroll(int bar, UINT down, CPoint point);
  int OnKeyDown(UINT key, UINT repeat, UINT modifiers);
  int OnKeyUp(UINT, UINT, UINT) { return 0; }
  int OnTimer();
  void Draw(HDC& dc, CRect paintRect);

 protected:
  // The children of a list as they are now. Walks that call into children
  // go over a copy, so no list lock is held while a child runs (a child may
  // reach its manager's lists, which would nest the locks the other way).
  std::vector<MControl*> Snapshot(ListKind list);
  // Where a child gets its point: scroll bars (ids 1, 2) the unscrolled one.
  static bool IsScrollBarId(UINT id) { return id == 1 || id == 2; }
  bool ButtonDown(bool right, UINT flags, CPoint point);
  bool ButtonUp(bool right, UINT flags, CPoint point);
  bool ButtonDblClk(bool right, UINT flags, CPoint point);
  // Paints through the drawing cache. When the cache is stale, it becomes a
  // strip of `states` slots of the control's size; each slot first gets the
  // window pixels under the control (so the background is baked in) and is
  // then rendered by `render(cache, slot, state)`. Every paint copies the
  // slot of `state` to the window, so a state change costs one copy.
  void DrawCachedStates(MDC& dc, int states, int state,
                        const std::function<void(MDC& cache, const CRect& slot, int state)>& render);

  MObject* m_parent;
  PaintManager* m_manager = nullptr;
  UINT m_id;
  CRect m_rect;
  int m_visible;
  int m_enabled;
  int m_dragDrop = 0;
  int m_mouseResponse;
  int m_tabStop = 0;
  int m_doubleClick = 0;
  int m_pressedInside = 0;
  int m_keyDown = 0;
  int m_focused = 0;
  UINT m_hotKey = 0;
  UINT m_hotKeyModifiers = 0;
  int m_cacheValid = 0;
  int m_animating = 0;
  int m_runTimer = 0;
  int m_animationFlag = 0;
  int m_imageEffect = 0;
  int m_trackLeave = 0;
  int m_outside = 1;
  int m_doubleClickNotify = 0;
  int m_cursor = -1;  // none
  std::string m_tooltip;

  std::recursive_mutex m_areaLock;
  std::vector<std::unique_ptr<MControl>> m_areas;
  std::recursive_mutex m_controlLock;
  std::vector<std::unique_ptr<MControl>> m_controls;
  MControl* m_childTarget = nullptr;

  std::unique_ptr<MDC> m_cache;
  std::unique_ptr<MDC> m_animation;
};
