/*
 * Ties an object to a backend window. Binding forwards the backend's window procedure to
 * HandleMessage, which brackets each message with PaintManager::EnterMessage and LeaveMessage.
 * Handle binds m_hWnd and registers the window with Manager on WM_NCCREATE, and undoes both on
 * WM_NCDESTROY. Accessors go through GetSafeHwnd and give 0, false or nothing once the window is
 * gone. ShowModal runs its own message loop with the owner disabled until this window is
 * destroyed.
 */
#include "MWindow.h"

#include <algorithm>

#include "Manager.h"
#include "PaintManager.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {

WindowSystem& System() { return WindowSystem::Get(); }

}  // namespace

// Connects the backend's window procedure to the object.
struct MWindow::Binding : vela::backend::WindowProcedure {
  // Only a reference is held; the object owns its Binding through m_binding, so the two go away
  // together.
  explicit Binding(MWindow& owner) : window(owner) {}
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    return window.HandleMessage(hwnd, message, wParam, lParam);
  }
  MWindow& window;
};

// The binding exists before Create, because its address is handed to the backend as the window
// procedure.
MWindow::MWindow() : m_binding(std::make_unique<Binding>(*this)) {}

MWindow::~MWindow() {
  // A window must not outlive the object that handles its messages.
  if (m_hWnd && System().IsWindow(m_hWnd)) System().Destroy(m_hWnd);
}

// The window is placed at the origin, 800 by 600, and titled with the class name.
HWND MWindow::Create(HWND parent) {
  return Create(parent, GetWindowClassName(), 0x80B, 0, CRect(0, 0, 800, 600));
}

HWND MWindow::Create(HWND parent, const CRect& rect) { return Create(parent, GetWindowClassName(), 0x80B, 0, rect); }

// A second call while the window lives only returns the existing handle. m_hWnd is set by Handle
// on WM_NCCREATE, not from the value returned here.
HWND MWindow::Create(HWND parent, const std::string& title, uint32_t style, uint32_t exStyle, const CRect& rect) {
  if (m_hWnd && System().IsWindow(m_hWnd)) return m_hWnd;
  m_hParent = parent;
  vela::backend::WindowCreateParams params;
  params.className = GetWindowClassName();
  params.title = title;
  params.style = style;
  params.exStyle = exStyle;
  params.rect = rect;
  params.owner = parent;
  params.procedure = m_binding.get();
  // The window is bound during creation, by its first message.
  const HWND created = System().Create(params);
  OnInitDialog();
  return created;
}

const char* MWindow::GetWindowClassName() { return "VelaClient"; }

const char* MWindow::GetSuperClassName() { return nullptr; }

void MWindow::ShowWindow(int showCommand) {
  if (m_hWnd) System().Show(m_hWnd, showCommand);
}

LRESULT MWindow::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultWindowProc(message, wParam, lParam);
}

// 0 means not consumed, so ShowModal goes on to dispatch the message.
int MWindow::PreTranslateMessage(MSG*) { return 0; }

int MWindow::OnInitDialog() { return 1; }

void MWindow::OnDestroyMessage(HWND) {}

LRESULT MWindow::DefaultWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return System().DefaultProc(m_hWnd, message, wParam, lParam);
}

LRESULT MWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Controls removed while this runs are deleted after the outermost
  // message of the thread, when nothing can still be using them. This object
  // itself may go with them, so nothing of it is touched after Leave.
  PaintManager::EnterMessage();
  // The result is kept in a local, because this object may already be deleted when LeaveMessage
  // returns.
  const LRESULT result = Handle(hwnd, message, wParam, lParam);
  PaintManager::LeaveMessage();
  return result;
}

LRESULT MWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Storing the handle here lets hooks run during creation see m_hWnd. The hook's result is
  // ignored and 1 is returned.
  if (message == WM_NCCREATE) {
    m_hWnd = hwnd;
    Manager::AddWnd(this);
    OnWindowMessage(message, wParam, lParam);
    return 1;
  }
  // The default procedure runs while the handle is still set. The object then unbinds and
  // unregisters, so OnDestroyMessage sees m_hWnd null and gets the old handle as its argument.
  if (message == WM_NCDESTROY) {
    const LRESULT result = System().DefaultProc(hwnd, message, wParam, lParam);
    m_hWnd = nullptr;
    Manager::DeleteWnd(this);
    OnDestroyMessage(hwnd);
    return result;
  }
  return OnWindowMessage(message, wParam, lParam);
}

// Checks the backend as well, so a handle whose window was destroyed elsewhere counts as none.
HWND MWindow::GetSafeHwnd() const { return m_hWnd && System().IsWindow(m_hWnd) ? m_hWnd : nullptr; }

HWND MWindow::GetParentHwnd() const { return GetSafeHwnd() ? System().GetOwner(m_hWnd) : nullptr; }

uint32_t MWindow::GetStyle() const { return GetSafeHwnd() ? System().GetStyle(m_hWnd) : 0; }

uint32_t MWindow::GetExStyle() const { return GetSafeHwnd() ? System().GetExStyle(m_hWnd) : 0; }

// Returns 1 only when the style really changes, and a nonzero positionFlags only repaints the
// whole window.
int MWindow::ModifyStyle(uint32_t remove, uint32_t add, UINT positionFlags) {
  if (!GetSafeHwnd()) return 0;
  const uint32_t old = GetStyle();
  // Example: old 0b0101, remove 0b0100, add 0b0010 gives 0b0011.
  const uint32_t style = (old & ~remove) | add;
  if (style == old) return 0;
  System().SetStyle(m_hWnd, style, GetExStyle());
  if (positionFlags) System().Invalidate(m_hWnd, nullptr);
  return 1;
}

// Same as ModifyStyle, but for the extended style; the plain style is passed on unchanged.
int MWindow::ModifyExStyle(uint32_t remove, uint32_t add, UINT positionFlags) {
  if (!GetSafeHwnd()) return 0;
  const uint32_t old = GetExStyle();
  const uint32_t exStyle = (old & ~remove) | add;
  if (exStyle == old) return 0;
  System().SetStyle(m_hWnd, GetStyle(), exStyle);
  if (positionFlags) System().Invalidate(m_hWnd, nullptr);
  return 1;
}

bool MWindow::GetClientRect(CRect& rect) const {
  if (!GetSafeHwnd()) return false;
  rect = System().GetClientRect(m_hWnd);
  return true;
}

bool MWindow::GetWindowRect(CRect& rect) const {
  if (!GetSafeHwnd()) return false;
  rect = System().GetWindowRect(m_hWnd);
  return true;
}

bool MWindow::SetWindowTextW(const std::string& text) { return GetSafeHwnd() && System().SetTitle(m_hWnd, text); }

bool MWindow::GetWindowTextW(std::string& text) const {
  if (!GetSafeHwnd()) return false;
  text = System().GetTitle(m_hWnd);
  return true;
}

// This is the byte size of the title string, which for multibyte text is more than the number of
// characters.
int MWindow::GetWindowTextLengthW() const {
  return GetSafeHwnd() ? static_cast<int>(System().GetTitle(m_hWnd).size()) : 0;
}

bool MWindow::EnableWindow(bool enable) { return GetSafeHwnd() && System().Enable(m_hWnd, enable); }

bool MWindow::IsWindowEnabled() const { return GetSafeHwnd() && System().IsEnabled(m_hWnd); }

bool MWindow::IsWindowVisible() const { return GetSafeHwnd() && System().IsVisible(m_hWnd); }

bool MWindow::IsIconic() const { return GetSafeHwnd() && System().IsIconic(m_hWnd); }

bool MWindow::IsZoomed() const { return GetSafeHwnd() && System().IsZoomed(m_hWnd); }

// The erase flag is ignored.
bool MWindow::InvalidateRect(const CRect* rect, bool) {
  if (!GetSafeHwnd()) return false;
  System().Invalidate(m_hWnd, rect);
  return true;
}

void MWindow::SetCapture() {
  if (GetSafeHwnd()) System().SetCapture(m_hWnd);
}

void MWindow::ReleaseCapture() {
  // Releases capture only when this window holds it, so capture held by another window is left
  // alone.
  if (GetSafeHwnd() && System().GetCapture() == m_hWnd) System().ReleaseCapture();
}

void MWindow::SetFocus() {
  if (GetSafeHwnd()) System().SetFocus(m_hWnd);
}

bool MWindow::SetTimer(UINT id, UINT elapseMs) { return GetSafeHwnd() && System().SetTimer(m_hWnd, id, elapseMs); }

bool MWindow::KillTimer(UINT id) { return GetSafeHwnd() && System().KillTimer(m_hWnd, id); }

// Offsets by the window rectangle's top-left, taking the client origin to be the window origin.
void MWindow::ClientToScreen(CPoint& point) const {
  if (!GetSafeHwnd()) return;
  const CRect rect = System().GetWindowRect(m_hWnd);
  point.x += rect.left;
  point.y += rect.top;
}

void MWindow::ClientToScreen(CRect& rect) const {
  if (!GetSafeHwnd()) return;
  const CRect window = System().GetWindowRect(m_hWnd);
  rect.OffsetRect(window.left, window.top);
}

void MWindow::ScreenToClient(CPoint& point) const {
  if (!GetSafeHwnd()) return;
  const CRect rect = System().GetWindowRect(m_hWnd);
  point.x -= rect.left;
  point.y -= rect.top;
}

void MWindow::ScreenToClient(CRect& rect) const {
  if (!GetSafeHwnd()) return;
  const CRect window = System().GetWindowRect(m_hWnd);
  rect.OffsetRect(-window.left, -window.top);
}

bool MWindow::MoveWindow(const CRect& rect) { return GetSafeHwnd() && System().SetWindowRect(m_hWnd, rect); }

// Turns width and height into right and bottom: (10, 20, 100, 50) becomes (10, 20, 110, 70).
bool MWindow::MoveWindow(int x, int y, int width, int height) { return MoveWindow(CRect(x, y, x + width, y + height)); }

bool MWindow::DestroyWindow() { return GetSafeHwnd() && System().Destroy(m_hWnd); }

// Send and Post test only the stored handle, not whether the window still exists.
LRESULT MWindow::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? System().Send(m_hWnd, message, wParam, lParam) : 0;
}

bool MWindow::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd && System().Post(m_hWnd, message, wParam, lParam);
}

// Returns 0xFFFFFFFF with no live window. Otherwise the loop runs until the window no longer
// exists.
UINT MWindow::ShowModal(int showCommand) {
  const HWND hwnd = GetSafeHwnd();
  if (!hwnd) return 0xFFFFFFFFu;
  const HWND owner = System().GetOwner(hwnd);
  ShowWindow(showCommand);
  if (owner) System().Enable(owner, false);
  UINT result = 0;
  bool quit = false;
  int quitCode = 0;
  MSG msg;
  while (System().IsWindow(hwnd)) {
    // A quit message ends the loop; its code is posted again afterwards so that the outer loop
    // ends too.
    if (!System().GetMessage(msg)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    // The close code in wParam becomes the result, and the owner is enabled before the close is
    // dispatched.
    if (msg.message == WM_CLOSE && msg.hwnd == hwnd) {
      result = static_cast<UINT>(msg.wParam);
      if (owner) {
        System().Enable(owner, true);
        System().SetFocus(owner);
      }
    }
    if (!PreTranslateMessage(&msg)) System().Dispatch(msg);
  }
  // The owner is enabled again here for loops that end without this window's WM_CLOSE, such as a
  // direct destroy or a quit.
  if (owner) {
    System().Enable(owner, true);
    System().SetFocus(owner);
  }
  if (quit) System().PostQuit(quitCode);
  return result;
}

void MWindow::CenterWindow(MWindow* over) {
  const HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  // A given window is used first, then the owner. A hidden or minimised reference is dropped, and
  // the window is then centred on the work area.
  HWND reference = over && over->GetSafeHwnd() ? over->GetSafeHwnd() : System().GetOwner(hwnd);
  if (reference && (!System().IsVisible(reference) || System().IsIconic(reference))) reference = nullptr;
  const CRect area = System().WorkArea(reference ? reference : hwnd);
  const CRect target = reference ? System().GetWindowRect(reference) : area;
  const CRect rect = System().GetWindowRect(hwnd);
  const int width = rect.Width();
  const int height = rect.Height();
  // Example: target from 0 to 1000 and width 300 give x = 500 - 150 = 350.
  int x = (target.left + target.right) / 2 - width / 2;
  int y = (target.top + target.bottom) / 2 - height / 2;
  // Pull back inside the work area, the top-left corner winning.
  if (x + width > area.right) x = area.right - width;
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = area.bottom - height;
  if (y < area.top) y = area.top;
  System().SetWindowRect(hwnd, CRect(x, y, x + width, y + height));
}

void MWindow::BringToTop() {
  const HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  System().SetForeground(hwnd);
  // A minimised window is restored; any other window is shown normally.
  System().Show(hwnd, System().IsIconic(hwnd) ? SW_RESTORE : SW_SHOWNORMAL);
}
