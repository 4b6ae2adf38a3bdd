/*
 * Serves one window. It owns two control lists, areas drawn first and then controls, each under
 * its own recursive mutex. It hands timers, animation, overlay and input to ControlTimerTable,
 * AnimationTimer, OverlayPainter and InputRouter. Messages come in through OnWindowMessage, where
 * top-level controls get the first chance to consume them. Painting redraws only the update area
 * of a kept off-screen frame and presents it. Each removed control passes through Retire, which
 * makes every helper forget it and deletes it at once, or when this thread's outermost message
 * ends. Init binds the window, and DestroyData undoes Init once.
 */
#include "PaintManager.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"
#include "MWindow.h"
#include "Manager.h"
#include "WindowServices.h"
#include "backend/WindowSystem.h"
#include "framework/AnimationTimer.h"
#include "framework/ControlTimerTable.h"
#include "framework/InputRouter.h"
#include "framework/OverlayPainter.h"

using vela::backend::WindowSystem;

namespace {

WindowSystem& System() { return WindowSystem::Get(); }

// Messages being handled on this thread, across every window, and the
// controls waiting for the outermost one to end.
thread_local int t_dispatchDepth = 0;
// Per thread, like the depth, because message nesting is counted per thread.
thread_local std::vector<std::unique_ptr<MControl>> t_retired;

// The list is swapped out before destruction, so controls retired while those are destroyed land
// in a fresh list and are handled by the next pass.
void FlushRetired() {
  while (!t_retired.empty()) {
    std::vector<std::unique_ptr<MControl>> retired;
    retired.swap(t_retired);
  }
}

}  // namespace

// The timer table is given the four ids that OnTimer handles for the manager itself.
PaintManager::PaintManager()
    : m_fontName(Manager::GetFontName()),
      m_timers(std::make_unique<ControlTimerTable>(
          std::initializer_list<UINT>{kMessageHoldTimer, kMessageFadeTimer, kProgressTimer, kCaretTimer})),
      m_animation(std::make_unique<AnimationTimer>(kAnimationTickMessage)),
      m_overlay(std::make_unique<OverlayPainter>(*this)),
      m_input(std::make_unique<InputRouter>(*this)) {}

PaintManager::~PaintManager() {
  // Ticks must stop before the controls they step go away.
  m_animation->Stop();
  DestroyData();
}

// A handle that is not a live window is ignored and leaves the manager uninitialised.
void PaintManager::Init(HWND window, MWindow* owner) {
  if (!System().IsWindow(window)) return;
  m_window = window;
  m_owner = owner;
  m_timers->SetWindow(window);
  m_animation->SetWindow(window);
  // Controls that change faster than a screen shows (a light preview, the
  // music picture, live colour frames) would otherwise repaint the window on
  // every change.
  System().SetFramePeriod(window, kFramePeriodMs);
  m_initialised = true;
  // The program may ship its own face for the library font.
  m_fonts.AddModuleFont();
  // Default scroll resource ids, which SetScrollResID replaces.
  m_vScrollRes = 102;
  m_hScrollRes = 101;
}

// Animation and timers stop before the controls go, so no tick reaches a deleted control. The
// guard makes further calls do nothing until the next Init.
void PaintManager::DestroyData() {
  if (!m_initialised) return;
  m_animation->Stop();
  ClearTimers();
  m_animation->RemoveAll();
  m_input->ForgetControls();
  ClearAllControls();
  m_backImage.reset();
  m_lastFrame.reset();
  m_overlay->CloseWindows();
  m_skins.ClearImgResInfo();
  m_fonts.ClearTempFont();
  m_initialised = false;
}

void PaintManager::Invalidate() { InvalidateRect(nullptr, true); }

// The erase flag is ignored.
void PaintManager::InvalidateRect(const CRect* rect, bool) {
  if (m_window) System().Invalidate(m_window, rect);
}

CRect PaintManager::GetClientRect() const { return m_window ? System().GetClientRect(m_window) : CRect(); }

void PaintManager::GetClientSize(int& width, int& height) const {
  const CRect client = GetClientRect();
  width = client.Width();
  height = client.Height();
}

void PaintManager::SetCapture() {
  if (!m_window) return;
  System().SetCapture(m_window);
  m_captured = true;
}

// Releases the backend capture only if this manager took it, and always clears the flag.
void PaintManager::ReleaseCapture() {
  if (m_captured) System().ReleaseCapture();
  m_captured = false;
}

void PaintManager::SetBackMode(enumBackMode mode, int frameSize) {
  m_backMode = mode;
  m_frameSize = frameSize;
}

void PaintManager::SetBackColor(COLORREF background, COLORREF border) {
  m_backColour = background;
  m_borderColour = border;
}

void PaintManager::SetBackImage(std::shared_ptr<MImage> image) { m_backImage = std::move(image); }

void PaintManager::SetScrollResID(UINT vertical, UINT horizontal) {
  m_vScrollRes = vertical;
  m_hScrollRes = horizontal;
}

LRESULT PaintManager::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_window && System().IsWindow(m_window) ? System().Send(m_window, message, wParam, lParam) : 0;
}

LRESULT PaintManager::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_window && System().IsWindow(m_window) ? System().Post(m_window, message, wParam, lParam) : 0;
}

WindowServices& PaintManager::Services() { return WindowServices::Current(); }

void PaintManager::EnableWndDrag(int on) { m_input->EnableWndDrag(on); }

// ------------------------------------------------------------------ controls

MControl* PaintManager::CreateControl(UINT listKind, MObject* parent, const std::string& className, UINT id,
                                      CRect rect, const std::string& text, int visible, int enabled) {
  // listKind 0 puts the control in the areas list and any other value in the controls list. A
  // failed factory call returns null.
  auto control = ControlFactory::Create(ControlFactory::Level::kDialog, className, parent, id, rect, text, visible,
                                        enabled);
  return control ? AddControl(std::move(control), listKind) : nullptr;
}

MControl* PaintManager::CreateArea(MObject* parent, const std::string& className, UINT id, CRect rect,
                                   const std::string& text, int visible, int enabled) {
  return CreateControl(0, parent, className, id, rect, text, visible, enabled);
}

MControl* PaintManager::CreateControl(MObject* parent, const std::string& className, UINT id, CRect rect,
                                      const std::string& text, int visible, int enabled) {
  return CreateControl(1, parent, className, id, rect, text, visible, enabled);
}

// The returned pointer stays valid only while the list owns the control, until it is removed or
// cleared.
MControl* PaintManager::AddControl(std::unique_ptr<MControl> control, UINT listKind) {
  if (!control) return nullptr;
  MControl* raw = control.get();
  raw->SetManager(this);
  if (listKind == 0) {
    std::lock_guard<std::recursive_mutex> guard(m_areaLock);
    m_areas.push_back(std::move(control));
  } else {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    m_controls.push_back(std::move(control));
  }
  return raw;
}

// Areas come first, and each control is checked before its descendants, so an id used twice
// resolves to the first one met. The lists are copies, so no lock is held while controls are
// called.
MControl* PaintManager::GetControl(UINT id) {
  for (const auto& list : {GetAreas(), GetControls()}) {
    for (MControl* control : list) {
      if (control->GetControlID() == id) return control;
      if (MControl* found = control->GetControl(id)) return found;
    }
  }
  return nullptr;
}

std::vector<MControl*> PaintManager::GetControls() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  std::vector<MControl*> all;
  for (auto& control : m_controls) all.push_back(control.get());
  return all;
}

std::vector<MControl*> PaintManager::GetAreas() {
  std::lock_guard<std::recursive_mutex> guard(m_areaLock);
  std::vector<MControl*> all;
  for (auto& control : m_areas) all.push_back(control.get());
  return all;
}

// Only the controls list is searched; an area or an unknown pointer is left alone. Focus is
// dropped before the control is retired.
void PaintManager::RemoveControl(MControl* control) {
  std::unique_ptr<MControl> removed;
  {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    auto found = std::find_if(m_controls.begin(), m_controls.end(), [&](auto& c) { return c.get() == control; });
    if (found == m_controls.end()) return;
    removed = std::move(*found);
    m_controls.erase(found);
  }
  if (GetFocusControl() == control) SetFocusControl(nullptr);
  Retire(std::move(removed));
}

void PaintManager::ClearAllControls() {
  ClearAreaControls();
  ClearControls();
}

// The list is emptied by a swap under the lock, and the controls are retired after the lock is
// released.
void PaintManager::ClearAreaControls() {
  std::vector<std::unique_ptr<MControl>> removed;
  {
    std::lock_guard<std::recursive_mutex> guard(m_areaLock);
    removed.swap(m_areas);
  }
  for (auto& control : removed) Retire(std::move(control));
}

void PaintManager::ClearControls() {
  std::vector<std::unique_ptr<MControl>> removed;
  {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    removed.swap(m_controls);
  }
  for (auto& control : removed) Retire(std::move(control));
}

// Input, animation and timers forget the control and its whole subtree. With no message in
// progress on this thread, the control is deleted when this function returns.
void PaintManager::Retire(std::unique_ptr<MControl> control) {
  if (!control) return;
  control->ForEachInTree([this](MControl* c) { ForgetControl(c); });
  if (t_dispatchDepth > 0) {
    // Deleted later, perhaps after this manager: nothing may point back.
    control->DetachFromManager();
    t_retired.push_back(std::move(control));
  }
}

void PaintManager::EnterMessage() { ++t_dispatchDepth; }

// Only the outermost LeaveMessage flushes: with nested messages, depth 2 to 1 keeps the list.
void PaintManager::LeaveMessage() {
  if (--t_dispatchDepth == 0) FlushRetired();
}

void PaintManager::ForgetControl(MControl* control) {
  m_input->ForgetControl(control);
  m_animation->Remove(control);
  m_timers->Forget(control);
}

// Later controls in draw order that are visible and overlap the rectangle get their caches marked
// and widen the repaint. Example: rect (0,0,100,100) and a later control at (50,50,150,150)
// repaint (0,0,150,150). A layered window repaints whole.
int PaintManager::OnControlUpdate(CRect rect, int redrawCache, MControl* control) {
  if (redrawCache && control) control->SetUpdate(0, 0);
  CRect repaint = rect;
  if (m_initialised && control) {
    // Controls drawn above the requester and overlapping it must redraw
    // their caches too, or they would show what lay beneath them before.
    bool found = false;
    for (const auto& list : {GetAreas(), GetControls()}) {
      for (MControl* other : list) {
        if (other == control) {
          found = true;
          continue;
        }
        // Overlap is tested against the requested rectangle, not the growing repaint area.
        if (found && other->IsVisible() && other->GetRect().Intersects(rect)) {
          other->SetUpdate(0, 0);
          repaint.UnionRect(repaint, other->GetRect());
        }
      }
    }
  }
  if (m_layered) {
    InvalidateRect(nullptr, true);
  } else {
    InvalidateRect(&repaint, false);
  }
  return 1;
}

void PaintManager::SetFocusControl(MControl* control) { m_input->SetFocusControl(control); }

MControl* PaintManager::GetFocusControl() const { return m_input->GetFocusControl(); }

MControl* PaintManager::GetHoverControl() const { return m_input->GetHoverControl(); }

MControl* PaintManager::GetNextFocusableControl() { return m_input->GetNextFocusableControl(); }

MControl* PaintManager::GetPrevFocusableControl() { return m_input->GetPrevFocusableControl(); }

// ------------------------------------------------------------------ timers

int PaintManager::SetTimer(MControl* control, UINT key, UINT elapseMs) { return m_timers->Set(control, key, elapseMs); }

void PaintManager::KillTimer(MControl* control, UINT key) { m_timers->Kill(control, key); }

// Kills every timer the control holds.
void PaintManager::KillTimer(MControl* control) { m_timers->Forget(control); }

void PaintManager::ClearTimers() { m_timers->Clear(); }

UINT PaintManager::GetTimerId(MControl* control, UINT key) { return m_timers->IdOf(control, key); }

void PaintManager::SetMTimer(UINT elapseMs) { m_animation->Start(elapseMs); }

void PaintManager::KillMTimer(UINT id) { m_animation->Stop(id); }

void PaintManager::KillMTimer() { m_animation->Stop(); }

void PaintManager::AddMTimer(MControl* control) { m_animation->Add(control); }

void PaintManager::DeleteFSTimer(MControl* control) { m_animation->Remove(control); }

void PaintManager::WakeAnimation() {
  if (!m_window) return;
  // The wake message is handled in OnWindowMessage on the window's own thread.
  if (System().IsUiThread()) {
    m_animation->Refresh();
  } else {
    // Only the queue is shared with other threads.
    System().Post(m_window, kAnimationWakeMessage, 0, 0);
  }
}

UINT PaintManager::GetMTimerId() const { return m_animation->GetTimerId(); }

void PaintManager::OnTimer(UINT id) {
  // Caret ticks are swallowed here, strip ticks go to the overlay, and the rest go to the control
  // owning the id; unknown ids are ignored.
  if (id == kCaretTimer || m_overlay->OnTimer(id)) return;
  // Looked up first and called outside the table: the tick may set or kill
  // timers.
  if (MControl* owner = m_timers->OwnerOf(id)) owner->OnTimer();
}

// ------------------------------------------------------------------ tips and overlay

void PaintManager::SetTooltip(const std::string& text, CRect rect) {
  // The pointer is InputRouter's last mouse position, in client coordinates.
  m_overlay->SetTooltip(text, rect, m_input->GetLastMouse());
}

void PaintManager::ClearTooltip() { m_overlay->ClearTooltip(); }

const std::string& PaintManager::GetTooltipText() const { return m_overlay->GetTooltipText(); }

void PaintManager::SetTooltipCtrlID(int id) { m_overlay->SetTooltipCtrlID(id); }

int PaintManager::GetTooltipCtrlID() const { return m_overlay->GetTooltipCtrlID(); }

MAirBladder* PaintManager::GetTooltipWindow() const { return m_overlay->GetTooltipWindow(); }

void PaintManager::SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type, int mode) {
  m_overlay->SetAirBladderMsg(text, screenPoint, type, mode);
}

void PaintManager::ShowAirBladder(int show, int ownerId) { m_overlay->ShowAirBladder(show, ownerId); }

MAirBladder* PaintManager::GetAirBladder() const { return m_overlay->GetAirBladder(); }

void PaintManager::SetMessage(const std::string& text, CRect rect, MsgLevel level) {
  m_overlay->SetMessage(text, rect, level);
}

void PaintManager::SetProgress(int percent, const std::string& text, CRect rect) {
  m_overlay->SetProgress(percent, text, rect);
}

const PaintManager::Overlay& PaintManager::GetOverlay() const { return m_overlay->GetOverlay(); }

// ------------------------------------------------------------------ messages

int PaintManager::PreTranslateMessage(MSG* msg) { return m_input->PreTranslateMessage(msg); }

LRESULT PaintManager::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the controls list, not areas, is offered messages, in list order; the first nonzero reply
  // consumes the message with result 0.
  for (MControl* control : GetControls()) {
    if (control->OnWindowMessage(message, wParam, lParam)) return 0;
  }
  // The point is meaningful only for mouse messages.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 1;
    case WM_GETMINMAXINFO:
      return 1;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_MOUSEHOVER:
      return 1;
    case WM_NCDESTROY:
      // Everything is freed here; OnDestroyMessage calling DestroyData later does nothing, thanks
      // to its guard.
      DestroyData();
      return 1;
    case WM_NCACTIVATE:
      m_input->OnActivate(wParam != 0);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The low word of lParam, which in key messages holds the repeat count.
      m_input->OnKeyDown(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF));
      return 1;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return 1;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      return 1;
    case kAnimationTickMessage:
      m_animation->RunTick();
      return 1;
    case kAnimationWakeMessage:
      m_animation->Refresh();
      return 1;
    case WM_SHOWWINDOW:
      // A hidden window's controls rest; shown again, they animate again.
      m_animation->Refresh();
      return 0;
    case WM_MOUSEMOVE:
      m_input->OnMouseMove(static_cast<UINT>(wParam), point);
      return 1;
    case WM_LBUTTONDOWN:
      m_input->OnButtonDown(false, static_cast<UINT>(wParam), point);
      return 1;
    case WM_LBUTTONUP:
      m_input->OnButtonUp(false, static_cast<UINT>(wParam), point);
      return 1;
    case WM_LBUTTONDBLCLK:
      m_input->OnButtonDblClk(false, static_cast<UINT>(wParam), point);
      return 1;
    case WM_RBUTTONDOWN:
      m_input->OnButtonDown(true, static_cast<UINT>(wParam), point);
      return 1;
    case WM_RBUTTONUP:
      m_input->OnButtonUp(true, static_cast<UINT>(wParam), point);
      return 1;
    case WM_RBUTTONDBLCLK:
      m_input->OnButtonDblClk(true, static_cast<UINT>(wParam), point);
      return 1;
    case WM_MOUSEWHEEL:
      m_input->OnMouseWheel(wParam, lParam);
      return 1;
    case WM_MOUSELEAVE:
      m_input->OnMouseLeave();
      return 1;
    default:
      return 0;
  }
}

void PaintManager::OnDestroyMessage(HWND hwnd) {
  if (hwnd == m_window) DestroyData();
}

// ------------------------------------------------------------------ painting

std::string PaintManager::FindTempFont(const std::string& family) {
  // An empty family falls back to the font name taken from Manager when this manager was built.
  return m_fonts.FindTempFont(family.empty() ? m_fontName : family);
}

// Count 1 treats the picture as a single frame. On failure 0 is returned and the previous
// background stays.
int PaintManager::LoadBKImage(const std::string& fileName) {
  auto record = m_skins.AddImgResInfo(fileName, 1);
  if (!record || !record->image) return 0;
  m_backImage = record->image;
  return 1;
}

// Covers all of the clip: nothing the frame held before shows through.
void PaintManager::DrawBackground(MDC& dc) {
  const CRect client = dc.Rect();
  if (m_backImage) {
    // Drawing starts from transparent, as on a new bitmap: the picture need
    // not be opaque and must not blend with the previous frame.
    dc.Clear(client, 0);
    const CRect source(0, 0, m_backImage->Width(), m_backImage->Height());
    // kBackFrame draws into the whole client through DrawImageFrame with m_frameSize; otherwise
    // the picture is drawn at its own size from the top-left.
    if (m_backMode == kBackFrame) {
      MRender::DrawImageFrame(dc, m_backImage.get(), client, 0, 0, source.Width(), source.Height(), m_frameSize);
    } else {
      MRender::DrawImage(dc, m_backImage.get(), source, source);
    }
    return;
  }
  // Alpha 254 marks what the manager itself painted, as the layered fix-up
  // expects of opaque content. The border colour replaces what was there,
  // which gives the same pixels as drawing it over transparent.
  dc.Clear(client, ColorRefToARGB(m_borderColour, 254));
  // The outer 1 px ring keeps the border colour from Clear.
  CRect inner = client;
  inner.DeflateRect(1, 1);
  MRender::DrawColor(dc, inner, ColorRefToARGB(m_backColour, 254));
}

bool PaintManager::OnPaint() {
  // A minimised or unbound window is validated, so it stops asking to be painted.
  if (!m_window || System().IsIconic(m_window)) {
    if (m_window) System().Validate(m_window);
    return false;
  }
  const CRect update = System().GetUpdateRect(m_window);
  System().Validate(m_window);
  if (update.IsRectEmpty()) return false;
  const CRect client = GetClientRect();
  // The frame is kept from paint to paint: outside what is repainted it
  // already holds what the window shows. A new or resized frame holds
  // nothing yet, so it is painted whole.
  bool whole = m_layered != 0;
  if (!m_lastFrame || m_lastFrame->Width() != client.Width() || m_lastFrame->Height() != client.Height()) {
    m_lastFrame = std::make_unique<MDC>(client.Width(), client.Height());
    whole = true;
  }
  CRect paintRect = client;
  // IntersectRect narrows paintRect to the update area, and an empty overlap draws nothing. A
  // whole paint keeps the full client.
  if (!whole && !paintRect.IntersectRect(update, client)) return false;
  MDC& frame = *m_lastFrame;
  {
    // The clip keeps every draw inside paintRect and ends with the block, before Present.
    MDC::ClipScope clip(frame, paintRect);
    DrawBackground(frame);
    HDC dc = &frame;
    // Each list is walked over a copy taken under its lock, areas first.
    for (MControl* area : GetAreas()) area->Draw(dc, paintRect);
    for (MControl* control : GetControls()) control->Draw(dc, paintRect);
    m_overlay->Draw(frame);
  }
  // Only paintRect is copied to the window; the rest of the frame is kept for the next paint.
  System().Present(m_window, frame, paintRect);
  return true;
}
