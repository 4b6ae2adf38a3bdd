#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MControl.h"
#include "MDC.h"
#include "MFontCache.h"
#include "MMessages.h"
#include "MSkinCache.h"

class AnimationTimer;
class ControlTimerTable;
class InputRouter;
class MAirBladder;
class MImage;
class MWindow;
class OverlayPainter;
class WindowServices;

// How the overlay at the bottom of a dialog shows a message.
enum MsgLevel { kMsgInfo = 0, kMsgWarning = 1, kMsgError = 2 };
// How the background image is drawn: at its natural size at (0, 0), or as a
// nine-patch frame over the whole client area.
enum enumBackMode { kBackNatural = 0, kBackFrame = 1 };

// The engine inside every dialog: owns the window's windowless controls and
// repaints the window through one off-screen bitmap per paint. It composes
// the parts that do the rest, each behind the functions below:
//   - an input router (hover, focus, capture, mouse, wheel and key routing,
//     moving the window by its background),
//   - a timer table for the controls' window timers,
//   - the shared animation timer of the animated controls,
//   - an overlay painter (tooltip, balloon, message and progress strip).
//
// Threads: everything runs on the user-interface thread. The shared
// animation timer ticks on a thread of its own, which only posts the tick to
// the window; the animated controls then step on the window's thread, so no
// control state is ever touched by two threads. It ticks only while a
// control animates (see WakeAnimation).
//
// Painting: the loop paints the window at most once per kFramePeriodMs,
// gathering the invalidations in between, without ever sleeping on the
// window's thread. OnPaint itself paints at once, whenever it is called.
//
// Window timer ids: the ids below (kMessageHoldTimer … kCaretTimer) belong
// to the window itself; a control timer never gets one of them, nor 0, nor
// an id another control timer holds.
class PaintManager {
 public:
  PaintManager();
  ~PaintManager();
  PaintManager(const PaintManager&) = delete;
  PaintManager& operator=(const PaintManager&) = delete;

  void Init(HWND window, MWindow* owner);
  // Releases everything: timers, controls, caches. A second call does nothing.
  void DestroyData();
  bool IsInitialised() const { return m_initialised; }

  HWND GetPaintWnd() const { return m_window; }
  MWindow* GetOwner() const { return m_owner; }
  void Invalidate();
  void InvalidateRect(const CRect* rect, bool erase);
  CRect GetClientRect() const;
  void GetClientSize(int& width, int& height) const;
  void SetCaptionRect(CRect rect) { m_captionRect = rect; }
  CRect GetCaptionRect() const { return m_captionRect; }
  void SetWindowMaxSize(int width, int height) { m_maxSize = {width, height}; }
  void SetWindowMixSize(int width, int height) { m_minSize = {width, height}; }
  CSize GetWindowManSize() const { return m_maxSize; }
  CSize GetWindowMinSize() const { return m_minSize; }
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_captured; }
  void SetLayeredWindow(int layered) { m_layered = layered; }
  int IsLayered() const { return m_layered; }
  void EnableWndDrag(int on);
  void SetBackMode(enumBackMode mode, int frameSize);
  void SetBackColor(COLORREF background, COLORREF border);
  COLORREF GetBackColor() const { return m_backColour; }
  COLORREF GetBorderColor() const { return m_borderColour; }
  // The dialog's background image from the skin folder; 0 when it cannot be
  // loaded (the background stays as it was).
  int LoadBKImage(const std::string& fileName);
  void SetBackImage(std::shared_ptr<MImage> image);
  void SetScrollResID(UINT vertical, UINT horizontal);
  COLORREF GetDefaultEnabledColor() const { return m_disabledColour; }
  void SetDefaultEnabledColor(COLORREF colour) { m_disabledColour = colour; }
  LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT PostMessageW(UINT message, WPARAM wParam, LPARAM lParam);
  // Cursor, keyboard state, clipboard, text input and window places, for
  // the controls of this window.
  WindowServices& Services();

  // --- Controls. The factory creates a control by class name; list kind 0
  // is the area list (painted first, never hit-tested), 1 the control list.
  MControl* CreateControl(UINT listKind, MObject* parent, const std::string& className, UINT id, CRect rect,
                          const std::string& text, int visible, int enabled);
  MControl* CreateArea(MObject* parent, const std::string& className, UINT id, CRect rect, const std::string& text,
                       int visible, int enabled);
  MControl* CreateControl(MObject* parent, const std::string& className, UINT id, CRect rect,
                          const std::string& text, int visible, int enabled);
  // Adds a ready control (taking ownership) to a list.
  MControl* AddControl(std::unique_ptr<MControl> control, UINT listKind);
  MControl* GetControl(UINT id);
  std::vector<MControl*> GetControls();
  std::vector<MControl*> GetAreas();
  void RemoveControl(MControl* control);
  void ClearAllControls();
  void ClearAreaControls();
  void ClearControls();
  // Controls removed while any window's message is being handled may still
  // be on the call stack (a button whose click clears its page, a combo box
  // removed while its drop-down reports the pick); they are deleted once the
  // outermost message of the thread has been handled.
  void Retire(std::unique_ptr<MControl> control);
  // Every window message of the thread is handled between these two; the
  // last Leave deletes the retired controls.
  static void EnterMessage();
  static void LeaveMessage();
  // A control that goes away: the manager forgets every pointer to it.
  void ForgetControl(MControl* control);
  int OnControlUpdate(CRect rect, int redrawCache, MControl* control);
  void SetFocusControl(MControl* control);
  MControl* GetFocusControl() const;
  MControl* GetHoverControl() const;
  MControl* GetNextFocusableControl();
  MControl* GetPrevFocusableControl();

  // --- Per-control window timers. SetTimer returns 0 when the (control,
  // key) timer runs already or the window refuses a timer. A killed timer
  // comes back under its old id.
  int SetTimer(MControl* control, UINT key, UINT elapseMs);
  void KillTimer(MControl* control, UINT key);
  void KillTimer(MControl* control);
  void ClearTimers();
  // The window timer id a (control, key) timer uses; 0 when none.
  UINT GetTimerId(MControl* control, UINT key);
  // --- The shared animation timer.
  void SetMTimer(UINT elapseMs);
  void KillMTimer(UINT id);
  void KillMTimer();
  void AddMTimer(MControl* control);
  void DeleteFSTimer(MControl* control);
  // Something may have started to animate (a control shown, started, given
  // frames): the animation timer ticks again if a listed control animates.
  // From any thread; off the window's thread the check is posted to it.
  void WakeAnimation();
  // The id of the animation timer while it ticks; 0 while nothing animates.
  UINT GetMTimerId() const;

  // --- Tooltip and overlay.
  void SetTooltip(const std::string& text, CRect rect);
  void ClearTooltip();
  const std::string& GetTooltipText() const;
  void SetTooltipCtrlID(int id);
  int GetTooltipCtrlID() const;
  // The tip window, once a tooltip was shown (tests look at it).
  MAirBladder* GetTooltipWindow() const;
  // The balloon: `text` at a screen point, placed by type (1–5).
  void SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type, int mode);
  // Shows or hides the balloon; a hide with an owner id is ignored unless
  // that control opened it.
  void ShowAirBladder(int show, int ownerId);
  MAirBladder* GetAirBladder() const;
  void SetMessage(const std::string& text, CRect rect, MsgLevel level);
  void SetProgress(int percent, const std::string& text, CRect rect);
  struct Overlay {
    std::string text;
    MsgLevel level = kMsgInfo;
    int alpha = 0;
    int shownPercent = 0;
    int targetPercent = 0;
    bool progress = false;
    CRect rect;
  };
  const Overlay& GetOverlay() const;

  // --- Messages (from the dialog, after its own handlers). 1 = consumed.
  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  int PreTranslateMessage(MSG* msg);
  void OnDestroyMessage(HWND hwnd);

  // The window's own timers: the message strip's and the caret's.
  static constexpr UINT kMessageHoldTimer = 66;
  static constexpr UINT kMessageFadeTimer = 88;
  static constexpr UINT kProgressTimer = 99;
  static constexpr UINT kCaretTimer = 6553;
  // The animation timer's tick, handed from its thread to the window's.
  static constexpr UINT kAnimationTickMessage = 0x7F00;
  // WakeAnimation called on another thread, handed to the window's.
  static constexpr UINT kAnimationWakeMessage = 0x7F01;
  // The loop paints the window at most once per this period, on deadlines
  // whole periods apart: about the refresh period of a screen.
  static constexpr UINT kFramePeriodMs = 16;

  // Paints the update rectangle now (what WM_PAINT does); public for the
  // screenshot tool. Returns false when there was nothing to paint. Never
  // waits: the loop's frame period paces the window's paints.
  bool OnPaint();
  // The last painted frame (the whole client area), for screenshots.
  MDC* GetLastFrame() const { return m_lastFrame.get(); }

  // --- Skin pictures and fonts of this window.
  MSkinCache& Skins() { return m_skins; }
  MFontCache& Fonts() { return m_fonts; }
  std::shared_ptr<const ImgResInfo> AddImgResInfo(const std::string& name, int count) {
    return m_skins.AddImgResInfo(name, count);
  }
  // The family the library font (or `family`) is drawn with; empty when the
  // system has none.
  std::string FindTempFont(const std::string& family);
  const std::string& GetFontName() const { return m_fontName; }

 private:
  void OnTimer(UINT id);
  void DrawBackground(MDC& dc);

  bool m_initialised = false;
  HWND m_window = nullptr;
  MWindow* m_owner = nullptr;
  CRect m_captionRect;
  COLORREF m_backColour = 0x130D09;
  COLORREF m_borderColour = 0x555028;
  CSize m_maxSize;
  CSize m_minSize;
  int m_layered = 0;
  std::shared_ptr<MImage> m_backImage;
  enumBackMode m_backMode = kBackNatural;
  int m_frameSize = 4;
  bool m_captured = false;
  UINT m_vScrollRes = 0;
  UINT m_hScrollRes = 0;
  COLORREF m_disabledColour = 0x808080;
  std::unique_ptr<MDC> m_lastFrame;
  std::string m_fontName;
  MSkinCache m_skins;
  MFontCache m_fonts;

  std::recursive_mutex m_areaLock;
  std::vector<std::unique_ptr<MControl>> m_areas;
  std::recursive_mutex m_controlLock;
  std::vector<std::unique_ptr<MControl>> m_controls;

  std::unique_ptr<ControlTimerTable> m_timers;
  std::unique_ptr<AnimationTimer> m_animation;
  std::unique_ptr<OverlayPainter> m_overlay;
  std::unique_ptr<InputRouter> m_input;
};
