/*
 * Provides a Win32-style window manager on top of SDL. Windows are records keyed by counter
 * handles, each backed by a borderless SDL window, and each has a procedure that receives WM_
 * messages. Send calls the procedure directly on the user-interface thread, while posted messages
 * go through the queue that PeekMessage and GetMessage read. SDL events become queued messages,
 * other threads post or send through a mutex-guarded queue and wake the loop with a registered SDL
 * event, and paints and timers come out only when that queue is empty. Present keeps a front
 * buffer per window and copies it to the SDL window surface.
 */
#include "WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "FramePacer.h"
#include "MDC.h"
#include "base/Utf8.h"
#include "VirtualKeys.h"

namespace vela::backend {

namespace {

// Handles are the window counter reinterpreted as a pointer. nextId starts at 1 and only grows, so
// no window gets a null handle.
HWND HandleOf(uint64_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

// Per-window record: the Win32-style state the library queries, the SDL window that shows it, and
// paint bookkeeping. The style word mirrors visibility and enabling through WS_VISIBLE and
// WS_DISABLED.
struct Window {
  HWND handle = nullptr;
  SDL_Window* sdl = nullptr;
  std::string className;
  std::string title;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  CRect rect;
  HWND owner = nullptr;
  WindowProcedure* procedure = nullptr;
  bool visible = false;
  bool enabled = true;
  bool iconic = false;
  bool zoomed = false;
  bool destroying = false;
  // Collects the client area that still needs painting; PeekMessage moves it into painting when it
  // hands out WM_PAINT.
  CRect invalid;
  CRect painting;  // the part being painted by the current WM_PAINT
  // Paces WM_PAINT for this window. A paint is handed out only when WaitFrom reports no wait left,
  // and GetMessage sleeps for the wait it reports.
  FramePacer frames;
  // Replaced by Present whenever its size differs from the window's. ReadPixel and SaveWindowImage
  // read it, so they see what was last presented.
  std::unique_ptr<MDC> front;  // what the window shows
};

// A repeating timer. The due time is in SDL_GetTicks64 milliseconds and moves forward by one
// interval each time the timer fires.
struct Timer {
  UINT interval = 0;
  uint64_t due = 0;
};

// A message sent from another thread: the sender waits until the
// user-interface thread has run it.
struct SentMessage {
  // The result and done fields are written by the user-interface thread under queueLock, and the
  // sender waits on sentDone until done turns true.
  MSG msg;
  LRESULT result = 0;
  bool done = false;
};

}  // namespace

// State of the single WindowSystem. The queue, the sent list and the quit flag are read and
// written under queueLock; the other fields are used without it.
struct WindowSystem::Impl {
  // Captured when Impl is built, that is on the first call to WindowSystem::Get; that thread
  // counts as the user-interface thread from then on.
  std::thread::id uiThread = std::this_thread::get_id();
  bool eventsReady = false;
  bool videoReady = false;
  // Makes Ready attempt SDL video initialization once; a failure is remembered and never retried.
  bool videoTried = false;
  // SDL event type registered for wake-ups. It stays 0 when events failed to initialize, and then
  // Wake pushes nothing.
  Uint32 wakeEvent = 0;

  uint64_t nextId = 1;
  std::map<HWND, std::unique_ptr<Window>> windows;
  // Maps SDL window IDs back to handles so that Translate can route events.
  std::map<Uint32, HWND> bySdlId;
  // Keyed by window and timer id, so calling SetTimer again with the same pair replaces the
  // existing timer.
  std::map<std::pair<HWND, UINT>, Timer> timers;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND foreground = nullptr;
  // MK_ bits of the mouse buttons currently held, kept up to date by Translate from button events.
  UINT mouseButtons = 0;
  std::map<WindowSystem::Cursor, SDL_Cursor*> cursors;

  // Shared with other threads.
  mutable std::mutex queueLock;
  // Notified when a sent message completes. GetMessage also waits on it when SDL events are
  // unavailable.
  std::condition_variable sentDone;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;

  Window* Find(HWND hwnd) const {
    auto found = windows.find(hwnd);
    return found == windows.end() ? nullptr : found->second.get();
  }
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread; }

  // Pushes the registered event so that a pending SDL_WaitEventTimeout in GetMessage returns at
  // once; Translate turns the event itself into nothing.
  void Wake() {
    if (!eventsReady) return;
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  }
};

// Built on the first call, and the calling thread becomes the user-interface thread through Impl's
// initializer.
WindowSystem& WindowSystem::Get() {
  static WindowSystem system;
  return system;
}

WindowSystem::WindowSystem() : m_impl(std::make_unique<Impl>()) {
  // Termination signals keep their ordinary meaning for the process; SDL
  // would turn them into an event nobody here asked for.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Events work without a display; they carry the wake-ups of Post.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    m_impl->eventsReady = true;
    m_impl->wakeEvent = SDL_RegisterEvents(1);
  }
}

// Frees the cached cursors and the SDL windows directly, without sending WM_DESTROY or
// WM_NCDESTROY to any procedure, then shuts down the SDL subsystems it started.
WindowSystem::~WindowSystem() {
  for (auto& [kind, cursor] : m_impl->cursors) SDL_FreeCursor(cursor);
  for (auto& [hwnd, window] : m_impl->windows) {
    if (window->sdl) SDL_DestroyWindow(window->sdl);
  }
  if (m_impl->videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (m_impl->eventsReady) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Video starts lazily, on the first window creation or an explicit call, so code that only posts
// messages runs without a display.
bool WindowSystem::Ready() {
  if (!m_impl->videoTried) {
    m_impl->videoTried = true;
    // Windows show a software surface the library paints itself; a GPU
    // renderer behind it would only add start-up time and driver state.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_impl->videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  return m_impl->videoReady;
}

// Creates the record and a hidden SDL window, sends WM_NCCREATE and WM_CREATE, then shows the
// window if WS_VISIBLE was asked for. Returns null when video is unavailable, when SDL refuses the
// window, or when either creation message rejects it.
HWND WindowSystem::Create(const WindowCreateParams& params) {
  if (!Ready()) return nullptr;
  auto window = std::make_unique<Window>();
  window->handle = HandleOf(m_impl->nextId++);
  window->className = params.className;
  window->title = params.title;
  // Show sets WS_VISIBLE later, so the style word reports visible only once the window is shown
  // and WM_SHOWWINDOW has gone out.
  window->style = params.style & ~WS_VISIBLE;
  window->exStyle = params.exStyle;
  window->rect = params.rect;
  window->owner = params.owner;
  window->procedure = params.procedure;
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (params.exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (params.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // SDL rejects zero sizes, so each side is at least 1; the record still keeps the requested
  // rectangle as given.
  window->sdl = SDL_CreateWindow(params.title.c_str(), params.rect.left, params.rect.top,
                                 std::max(1, params.rect.Width()), std::max(1, params.rect.Height()), flags);
  if (!window->sdl) return nullptr;
  const HWND hwnd = window->handle;
  // Registered before the creation messages, because their handlers may already call methods that
  // look the window up.
  m_impl->bySdlId[SDL_GetWindowID(window->sdl)] = hwnd;
  m_impl->windows[hwnd] = std::move(window);

  // The procedure binds itself to the window on its first message.
  if (!Send(hwnd, WM_NCCREATE, 0, 0) || Send(hwnd, WM_CREATE, 0, 0) == -1) {
    Destroy(hwnd);
    return nullptr;
  }
  if (params.style & WS_VISIBLE) Show(hwnd, SW_SHOW);
  return hwnd;
}

// Returns false for unknown handles and for a window already being destroyed, which stops a
// destroy handler from re-entering for the same window.
bool WindowSystem::Destroy(HWND hwnd) {
  Window* window = m_impl->Find(hwnd);
  if (!window || window->destroying) return false;
  window->destroying = true;
  // Owned windows go first, as their owner's children would.
  std::vector<HWND> owned;
  for (const auto& [other, record] : m_impl->windows) {
    if (record->owner == hwnd) owned.push_back(other);
  }
  // The recursion also reaches windows owned by owned windows, and each one is marked destroying
  // before its own messages go out.
  for (HWND other : owned) Destroy(other);

  Send(hwnd, WM_DESTROY, 0, 0);
  // Focus and foreground are cleared without WM_KILLFOCUS. Capture goes through ReleaseCapture so
  // that SDL also stops capturing the mouse.
  if (m_impl->focus == hwnd) m_impl->focus = nullptr;
  if (m_impl->capture == hwnd) ReleaseCapture();
  if (m_impl->foreground == hwnd) m_impl->foreground = nullptr;
  for (auto it = m_impl->timers.begin(); it != m_impl->timers.end();) {
    it = it->first.first == hwnd ? m_impl->timers.erase(it) : std::next(it);
  }
  Send(hwnd, WM_NCDESTROY, 0, 0);
  // Looked up again after the handlers have run, rather than reusing the earlier pointer.
  window = m_impl->Find(hwnd);
  if (window) {
    m_impl->bySdlId.erase(SDL_GetWindowID(window->sdl));
    SDL_DestroyWindow(window->sdl);
    m_impl->windows.erase(hwnd);
  }
  return true;
}

bool WindowSystem::IsWindow(HWND hwnd) const { return hwnd && m_impl->Find(hwnd) != nullptr; }

// Returns whether the window was visible before the call. Every command except SW_HIDE shows the
// window, and an unlisted command shows it and clears the minimized state. A visible result
// invalidates the whole client area, and WM_SHOWWINDOW is sent only when visibility changes.
bool WindowSystem::Show(HWND hwnd, int command) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return false;
  const bool wasVisible = window->visible;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(window->sdl);
      window->visible = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      SDL_ShowWindow(window->sdl);
      SDL_MinimizeWindow(window->sdl);
      window->visible = true;
      window->iconic = true;
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(window->sdl);
      SDL_MaximizeWindow(window->sdl);
      window->visible = true;
      window->iconic = false;
      window->zoomed = true;
      break;
    case SW_RESTORE:
      SDL_ShowWindow(window->sdl);
      SDL_RestoreWindow(window->sdl);
      window->visible = true;
      window->iconic = false;
      window->zoomed = false;
      break;
    default:
      SDL_ShowWindow(window->sdl);
      window->visible = true;
      window->iconic = false;
      break;
  }
  if (window->visible) {
    window->style |= WS_VISIBLE;
    Invalidate(hwnd, nullptr);
  } else {
    window->style &= ~WS_VISIBLE;
  }
  if (wasVisible != window->visible) Send(hwnd, WM_SHOWWINDOW, window->visible, 0);
  return wasVisible;
}

bool WindowSystem::IsVisible(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window && window->visible;
}

bool WindowSystem::IsIconic(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window && window->iconic;
}

bool WindowSystem::IsZoomed(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window && window->zoomed;
}

// Returns whether the window was disabled before the call. WM_ENABLE and the WS_DISABLED update
// happen only when the state actually changes.
bool WindowSystem::Enable(HWND hwnd, bool enable) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return false;
  const bool wasDisabled = !window->enabled;
  if (window->enabled != enable) {
    window->enabled = enable;
    if (enable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
    Send(hwnd, WM_ENABLE, enable, 0);
  }
  return wasDisabled;
}

bool WindowSystem::IsEnabled(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window && window->enabled;
}

// The rectangle is stored first, so handlers of WM_MOVE and WM_SIZE already see it. Example:
// moving (0,0,100,50) to (10,0,110,50) sends only WM_MOVE, while changing it to (0,0,120,50) sends
// WM_SIZE with 120×50 and invalidates the client area.
bool WindowSystem::SetWindowRect(HWND hwnd, const CRect& rect) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return false;
  const CRect old = window->rect;
  window->rect = rect;
  SDL_SetWindowPosition(window->sdl, rect.left, rect.top);
  SDL_SetWindowSize(window->sdl, std::max(1, rect.Width()), std::max(1, rect.Height()));
  if (old.TopLeft() != rect.TopLeft()) Send(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (old.Size() != rect.Size()) {
    Send(hwnd, WM_SIZE, 0, MAKELPARAM(rect.Width(), rect.Height()));
    Invalidate(hwnd, nullptr);
  }
  return true;
}

CRect WindowSystem::GetWindowRect(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? window->rect : CRect();
}

// Windows are borderless, so the client area is the whole window rectangle moved to the origin.
CRect WindowSystem::GetClientRect(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? CRect(0, 0, window->rect.Width(), window->rect.Height()) : CRect();
}

bool WindowSystem::SetTitle(HWND hwnd, const std::string& title) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return false;
  window->title = title;
  SDL_SetWindowTitle(window->sdl, title.c_str());
  return true;
}

std::string WindowSystem::GetTitle(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? window->title : std::string();
}

std::string WindowSystem::GetClassName(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? window->className : std::string();
}

uint32_t WindowSystem::GetStyle(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? window->style : 0;
}

uint32_t WindowSystem::GetExStyle(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? window->exStyle : 0;
}

bool WindowSystem::SetStyle(HWND hwnd, uint32_t style, uint32_t exStyle) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return false;
  // Visibility and enabling have their own calls; the style words follow them.
  window->style = (style & ~(WS_VISIBLE | WS_DISABLED)) | (window->style & (WS_VISIBLE | WS_DISABLED));
  window->exStyle = exStyle;
  // Of the extended style, only WS_EX_TOPMOST reaches SDL after creation.
  SDL_SetWindowAlwaysOnTop(window->sdl, (exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
  return true;
}

HWND WindowSystem::GetOwner(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  return window ? window->owner : nullptr;
}

// Returns the first match in handle order and skips windows that are being destroyed.
HWND WindowSystem::Find(const std::string& className, const std::string& title) const {
  for (const auto& [hwnd, window] : m_impl->windows) {
    if (window->className == className && window->title == title && !window->destroying) return hwnd;
  }
  return nullptr;
}

// Includes windows that are in the middle of Destroy.
std::vector<HWND> WindowSystem::Windows() const {
  std::vector<HWND> all;
  for (const auto& [hwnd, window] : m_impl->windows) all.push_back(hwnd);
  return all;
}

namespace {

// Invalidation asked for on another thread travels to the user-interface
// thread as this message, the rectangle packed in 16-bit coordinates.
constexpr UINT kInvalidateMessage = 0x7FFE;

}  // namespace

// Off the user-interface thread, the request is posted and PeekMessage applies it later. A null
// rect becomes the widest 16-bit rectangle, which the client clip narrows to the whole client
// area. On the user-interface thread, the rectangle is clipped to the client area and added to the
// pending area; a rectangle wholly outside adds nothing.
void WindowSystem::Invalidate(HWND hwnd, const CRect* rect) {
  if (!m_impl->OnUiThread()) {
    const CRect r = rect ? *rect : CRect(-32768, -32768, 32767, 32767);
    // Example: (-5, 20, 110, 220) packs wParam as 0xFFFB | 20<<16 and lParam as 110 | 220<<16, and
    // PeekMessage's int16_t unpack restores -5. Coordinates beyond the 16-bit range are clamped
    // first.
    const auto pack = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(std::clamp(v, -32768, 32767))); };
    Post(hwnd, kInvalidateMessage, static_cast<WPARAM>(pack(r.left) | (pack(r.top) << 16)),
         static_cast<LPARAM>(pack(r.right) | (pack(r.bottom) << 16)));
    return;
  }
  Window* window = m_impl->Find(hwnd);
  if (!window) return;
  const CRect client(0, 0, window->rect.Width(), window->rect.Height());
  CRect area = client;
  if (rect && !area.IntersectRect(*rect, client)) return;
  window->invalid.UnionRect(window->invalid, area);
}

// During a WM_PAINT this is the area taken for the paint plus anything invalidated since; outside
// a paint it is just the pending area.
CRect WindowSystem::GetUpdateRect(HWND hwnd) const {
  const Window* window = m_impl->Find(hwnd);
  if (!window) return {};
  CRect update;
  update.UnionRect(window->painting, window->invalid);
  return update;
}

// Clears both areas, so a paint handler that validates also drops any invalidation made while it
// ran.
void WindowSystem::Validate(HWND hwnd) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return;
  window->invalid.SetRectEmpty();
  window->painting.SetRectEmpty();
}

void WindowSystem::SetFramePeriod(HWND hwnd, UINT periodMs) {
  if (Window* window = m_impl->Find(hwnd)) window->frames.SetPeriod(periodMs);
}

// Copies rect of dc into the front buffer, then copies the part that lies inside the SDL window
// surface to the screen. Returns true when there was nothing to copy. Returns false for unknown
// windows and for a surface that is missing or not 4 bytes per pixel; in that case the front
// buffer has already been updated.
bool WindowSystem::Present(HWND hwnd, MDC& dc, const CRect& rect) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return false;
  const int width = window->rect.Width();
  const int height = window->rect.Height();
  // A size change replaces the front buffer, so it never keeps pixels at a stale size.
  if (!window->front || window->front->Width() != width || window->front->Height() != height) {
    window->front = std::make_unique<MDC>(width, height);
  }
  CRect area;
  if (!area.IntersectRect(rect, window->front->Rect())) return true;
  window->front->Copy(dc, area, area.left, area.top);

  SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  CRect target;
  if (!target.IntersectRect(area, CRect(0, 0, surface->w, surface->h))) return true;
  window->front->Flush();
  const auto* source = reinterpret_cast<const uint8_t*>(window->front->Pixels());
  const int sourceStride = window->front->Stride();
  const SDL_PixelFormat* format = surface->format;
  // A surface laid out as our frame (red, green, blue from the high byte
  // down) takes whole rows; any other layout goes through SDL pixel by pixel.
  const bool sameLayout = format->Rmask == 0x00FF0000 && format->Gmask == 0x0000FF00 && format->Bmask == 0x000000FF;
  const size_t rowBytes = static_cast<size_t>(target.Width()) * sizeof(uint32_t);
  SDL_LockSurface(surface);
  for (int y = target.top; y < target.bottom; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(source + y * sourceStride) + target.left;
    auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch) + target.left;
    // Without a compositor the window is opaque: what shows through a
    // transparent pixel is black, which a premultiplied pixel's colour
    // already is.
    if (sameLayout && format->Amask == 0) {
      std::memcpy(to, from, rowBytes);
    } else if (sameLayout && format->Amask == 0xFF000000) {
      // The surface's alpha must say opaque, as SDL_MapRGB would write it.
      for (int x = 0; x < target.Width(); ++x) to[x] = from[x] | 0xFF000000;
    } else {
      // Any other layout drops alpha, and SDL_MapRGB packs the channels in the surface's own
      // order.
      for (int x = 0; x < target.Width(); ++x) {
        const uint32_t p = from[x];
        to[x] = SDL_MapRGB(format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    }
  }
  SDL_UnlockSurface(surface);
  SDL_Rect sdlRect{target.left, target.top, target.Width(), target.Height()};
  // Only the changed rectangle is pushed to the screen.
  SDL_UpdateWindowSurfaceRects(window->sdl, &sdlRect, 1);
  return true;
}

// Reads the front buffer, so it gives 0 until the window has been presented once.
ARGB WindowSystem::ReadPixel(HWND hwnd, int x, int y) const {
  const Window* window = m_impl->Find(hwnd);
  return window && window->front ? window->front->PixelAt(x, y) : 0;
}

bool WindowSystem::SaveWindowImage(HWND hwnd, const std::string& path) const {
  const Window* window = m_impl->Find(hwnd);
  return window && window->front && window->front->SaveToPng(path.c_str());
}

// Setting focus to an unknown handle clears focus. The old window gets WM_KILLFOCUS with the new
// handle, possibly null, before the new window gets WM_SETFOCUS with the old handle.
void WindowSystem::SetFocus(HWND hwnd) {
  if (hwnd == m_impl->focus) return;
  const HWND old = m_impl->focus;
  m_impl->focus = IsWindow(hwnd) ? hwnd : nullptr;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_impl->focus), 0);
  if (Window* window = m_impl->Find(m_impl->focus)) {
    SDL_RaiseWindow(window->sdl);
    // Raising asks the window manager for the keyboard; without one (a bare
    // X server) the keyboard would stay with the window that just closed.
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) SDL_SetWindowInputFocus(window->sdl);
    Send(m_impl->focus, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
}

HWND WindowSystem::GetFocus() const { return m_impl->focus; }

// SDL_CaptureMouse keeps mouse events coming while the pointer is outside the window, and
// Translate routes motion and buttons to this window meanwhile.
void WindowSystem::SetCapture(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  m_impl->capture = hwnd;
  SDL_CaptureMouse(SDL_TRUE);
}

void WindowSystem::ReleaseCapture() {
  if (!m_impl->capture) return;
  m_impl->capture = nullptr;
  SDL_CaptureMouse(SDL_FALSE);
}

HWND WindowSystem::GetCapture() const { return m_impl->capture; }

// Raises the window and moves keyboard focus to it. Translate also sets the foreground when SDL
// reports that a window gained focus.
void WindowSystem::SetForeground(HWND hwnd) {
  Window* window = m_impl->Find(hwnd);
  if (!window) return;
  m_impl->foreground = hwnd;
  SDL_RaiseWindow(window->sdl);
  SetFocus(hwnd);
}

HWND WindowSystem::GetForeground() const { return m_impl->foreground; }

// Callable from any thread: the message goes to the tail of the shared queue and the loop is
// woken. Always returns true, even for unknown handles, which Dispatch later ignores.
bool WindowSystem::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> guard(m_impl->queueLock);
    m_impl->posted.push_back({hwnd, message, wParam, lParam});
  }
  m_impl->Wake();
  return true;
}

// On the user-interface thread, the procedure runs at once and its result comes back, with 0 for
// unknown windows. From another thread, the message joins the sent list and the caller blocks
// until PeekMessage on the user-interface thread has dispatched it.
LRESULT WindowSystem::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_impl->OnUiThread()) {
    Window* window = m_impl->Find(hwnd);
    if (!window || !window->procedure) return 0;
    return window->procedure->WindowProc(hwnd, message, wParam, lParam);
  }
  auto sent = std::make_shared<SentMessage>();
  sent->msg = {hwnd, message, wParam, lParam};
  std::unique_lock<std::mutex> guard(m_impl->queueLock);
  m_impl->sent.push_back(sent);
  m_impl->Wake();
  // The predicate guards against spurious wake-ups and against notifications meant for other
  // senders, since all senders share sentDone.
  m_impl->sentDone.wait(guard, [&] { return sent->done; });
  return sent->result;
}

bool WindowSystem::IsUiThread() const { return m_impl->OnUiThread(); }

// PeekMessage reports the quit flag only after the posted queue is empty; a second call before
// then only replaces the exit code.
void WindowSystem::PostQuit(int exitCode) {
  {
    std::lock_guard<std::mutex> guard(m_impl->queueLock);
    m_impl->quit = true;
    m_impl->quitCode = exitCode;
  }
  m_impl->Wake();
}

// WM_CLOSE destroys the window, and WM_PAINT marks it valid so the paint does not come back. Every
// other message is ignored and returns 0.
LRESULT WindowSystem::DefaultProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) Destroy(hwnd);
  if (message == WM_PAINT) Validate(hwnd);
  return 0;
}

LRESULT WindowSystem::Dispatch(const MSG& msg) {
  Window* window = m_impl->Find(msg.hwnd);
  if (!window || !window->procedure) return 0;
  return window->procedure->WindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// A zero interval is raised to 1 ms. Setting an existing window-and-id pair restarts the timer
// with the new interval.
bool WindowSystem::SetTimer(HWND hwnd, UINT id, UINT elapseMs) {
  if (!IsWindow(hwnd)) return false;
  const UINT interval = std::max<UINT>(elapseMs, 1);
  m_impl->timers[{hwnd, id}] = {interval, SDL_GetTicks64() + interval};
  return true;
}

// Returns whether such a timer existed.
bool WindowSystem::KillTimer(HWND hwnd, UINT id) { return m_impl->timers.erase({hwnd, id}) != 0; }

// Modifier keys come from SDL's modifier state, and left and right buttons from the bits Translate
// keeps. Other keys go through their scancode, and keys without one read as up.
bool WindowSystem::IsKeyDown(UINT virtualKey) const {
  if (!m_impl->videoReady) return false;
  switch (virtualKey) {
    case VK_SHIFT:
      return SDL_GetModState() & KMOD_SHIFT;
    case VK_CONTROL:
      return SDL_GetModState() & KMOD_CTRL;
    case VK_MENU:
      return SDL_GetModState() & KMOD_ALT;
    case VK_LBUTTON:
      return m_impl->mouseButtons & MK_LBUTTON;
    case VK_RBUTTON:
      return m_impl->mouseButtons & MK_RBUTTON;
    default:
      break;
  }
  const SDL_Scancode code = ScancodeFromVirtualKey(virtualKey);
  if (code == SDL_SCANCODE_UNKNOWN) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  // Guards against a scancode past the end of SDL's state array.
  return code < count && state[code];
}

// Gives the usable bounds of the display that holds the window, or of display 0 for unknown
// windows or when SDL reports no index. Falls back to the full display bounds when usable bounds
// fail, and to an empty rectangle when both fail.
CRect WindowSystem::WorkArea(HWND hwnd) const {
  if (!m_impl->videoReady) return {};
  int display = 0;
  if (const Window* window = m_impl->Find(hwnd)) display = std::max(0, SDL_GetWindowDisplayIndex(window->sdl));
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 && SDL_GetDisplayBounds(display, &bounds) != 0) return {};
  return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

// Each kind of SDL cursor is created on first use and kept until the destructor frees it.
void WindowSystem::SetCursor(Cursor cursor) {
  if (!m_impl->videoReady) return;
  SDL_Cursor*& cached = m_impl->cursors[cursor];
  if (!cached) {
    static constexpr SDL_SystemCursor kSystem[] = {SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND,
                                                   SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_CROSSHAIR,
                                                   SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,
                                                   SDL_SYSTEM_CURSOR_ARROW};
    cached = SDL_CreateSystemCursor(kSystem[static_cast<int>(cursor)]);
  }
  if (cached) SDL_SetCursor(cached);
}

// The area tells the input method where the text is being typed, so it can place its candidate
// window there.
void WindowSystem::SetTextInput(bool on, const CRect& area) {
  if (!m_impl->videoReady) return;
  if (!on) {
    SDL_StopTextInput();
    return;
  }
  SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
  SDL_SetTextInputRect(&rect);
  SDL_StartTextInput();
}

std::string WindowSystem::GetClipboardText() const {
  if (!m_impl->videoReady) return {};
  char* text = SDL_GetClipboardText();  // never null; "" on failure
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

bool WindowSystem::SetClipboardText(const std::string& text) {
  return m_impl->videoReady && SDL_SetClipboardText(text.c_str()) == 0;
}

// ---------------------------------------------------------------- the loop

namespace {

// Builds the wParam of mouse messages: the held-button bits plus MK_SHIFT and MK_CONTROL from
// SDL's modifier state.
UINT MouseFlags(UINT buttons) {
  UINT flags = buttons;
  const SDL_Keymod mods = SDL_GetModState();
  if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mods & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

}  // namespace

// Turns one SDL event into the messages it stands for, appended to `out`.
static void Translate(WindowSystem& system, WindowSystem::Impl& impl, const SDL_Event& event, std::deque<MSG>& out);

// Returns at most one message per call, in this order: messages sent from other threads
// (dispatched here, never returned), then SDL events moved onto the posted queue, posted messages,
// WM_QUIT, a due paint and a due timer. Returns false when none of these has anything.
bool WindowSystem::PeekMessage(MSG& msg) {
  Impl& impl = *m_impl;
  // Messages sent from other threads run first, outside any queue order.
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> guard(impl.queueLock);
      if (impl.sent.empty()) break;
      sent = impl.sent.front();
      impl.sent.pop_front();
    }
    // Dispatched without holding queueLock, so the procedure can itself post or send.
    const LRESULT result = Dispatch(sent->msg);
    {
      std::lock_guard<std::mutex> guard(impl.queueLock);
      sent->result = result;
      sent->done = true;
    }
    impl.sentDone.notify_all();
  }

  if (impl.eventsReady) {
    std::deque<MSG> input;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(*this, impl, event, input);
    if (!input.empty()) {
      std::lock_guard<std::mutex> guard(impl.queueLock);
      impl.posted.insert(impl.posted.end(), input.begin(), input.end());
    }
  }
  {
    std::lock_guard<std::mutex> guard(impl.queueLock);
    while (!impl.posted.empty()) {
      msg = impl.posted.front();
      impl.posted.pop_front();
      // Invalidation requests posted from other threads are applied here and never returned to the
      // caller.
      if (msg.message != kInvalidateMessage) return true;
      const auto unpack = [](uint64_t v, int shift) {
        return static_cast<int>(static_cast<int16_t>((v >> shift) & 0xFFFF));
      };
      const CRect r(unpack(msg.wParam, 0), unpack(msg.wParam, 16), unpack(msg.lParam, 0), unpack(msg.lParam, 16));
      // Requests for windows destroyed since they were posted are dropped.
      if (Window* window = impl.Find(msg.hwnd)) {
        const CRect client(0, 0, window->rect.Width(), window->rect.Height());
        CRect area;
        if (area.IntersectRect(r, client)) window->invalid.UnionRect(window->invalid, area);
      }
    }
    if (impl.quit) {
      impl.quit = false;
      msg = {nullptr, WM_QUIT, static_cast<WPARAM>(impl.quitCode), 0};
      return true;
    }
  }
  // Nothing queued: paint what is invalid and due, then run what timers are
  // due.
  const uint64_t now = SDL_GetTicks64();
  for (auto& [hwnd, window] : impl.windows) {
    // Paints one window per call, in handle order. The pending area moves into painting and
    // invalid is cleared, so invalidations made during the paint wait for the next one.
    if (window->visible && !window->invalid.IsRectEmpty() && window->frames.WaitFrom(now) == 0) {
      window->frames.Painted(now);
      window->painting = window->invalid;
      window->invalid.SetRectEmpty();
      msg = {hwnd, WM_PAINT, 0, 0};
      return true;
    }
  }
  for (auto& [key, timer] : impl.timers) {
    if (timer.due <= now) {
      // Ticks missed while busy are not made up for.
      timer.due = now + timer.interval;
      // wParam carries the timer id. Only one due timer fires per call; the others fire on later
      // calls.
      msg = {key.first, WM_TIMER, key.second, 0};
      return true;
    }
  }
  return false;
}

// Blocks until PeekMessage yields something, then returns false for WM_QUIT and true for anything
// else.
bool WindowSystem::GetMessage(MSG& msg) {
  Impl& impl = *m_impl;
  for (;;) {
    // The paint handler of a WM_PAINT sees the painted part through
    // GetUpdateRect; the window counts as valid again whatever it did.
    if (PeekMessage(msg)) return msg.message != WM_QUIT;
    // The wait ends at the next due timer or paced paint, or earlier when
    // a message or an event arrives.
    int wait = -1;
    const uint64_t now = SDL_GetTicks64();
    // Keeps the shortest wait in milliseconds, with -1 meaning nothing is scheduled. Example:
    // timers due in 30 and 5 ms and a paint paced 16 ms away give a wait of 5.
    const auto waitUntil = [&](uint64_t ms) {
      const int due = static_cast<int>(std::min<uint64_t>(ms, INT_MAX));
      wait = wait < 0 ? due : std::min(wait, due);
    };
    for (const auto& [key, timer] : impl.timers) waitUntil(timer.due <= now ? 0 : timer.due - now);
    for (const auto& [hwnd, window] : impl.windows) {
      if (window->visible && !window->invalid.IsRectEmpty()) waitUntil(window->frames.WaitFrom(now));
    }
    if (!impl.eventsReady) {
      // Without SDL events only posted messages can arrive.
      std::unique_lock<std::mutex> guard(impl.queueLock);
      // Post does not notify this variable, so the wait normally ends at its timeout: the nearest
      // due time, or 50 ms when nothing is scheduled.
      impl.sentDone.wait_for(guard, std::chrono::milliseconds(wait < 0 ? 50 : wait));
      continue;
    }
    SDL_Event event;
    // With nothing scheduled, the wait is capped at 1000 ms, after which the loop peeks again.
    if (SDL_WaitEventTimeout(&event, wait < 0 ? 1000 : wait)) {
      std::deque<MSG> input;
      // Only the event that ended the wait is translated here; further events are collected by
      // PeekMessage on the next pass.
      Translate(*this, impl, event, input);
      std::lock_guard<std::mutex> guard(impl.queueLock);
      impl.posted.insert(impl.posted.end(), input.begin(), input.end());
    }
  }
}

// Window events update the record and queue size, move, close, activation and leave messages.
// Mouse input goes to the capture window when there is one, and keyboard and text input go to the
// focus window. Input for disabled or unknown windows is dropped.
static void Translate(WindowSystem& system, WindowSystem::Impl& impl, const SDL_Event& event, std::deque<MSG>& out) {
  const auto windowOf = [&](Uint32 id) -> HWND {
    auto found = impl.bySdlId.find(id);
    return found == impl.bySdlId.end() ? nullptr : found->second;
  };
  const auto enabled = [&](HWND hwnd) { return hwnd && system.IsEnabled(hwnd); };

  switch (event.type) {
    case SDL_WINDOWEVENT: {
      const HWND hwnd = windowOf(event.window.windowID);
      Window* window = impl.Find(hwnd);
      if (!window) return;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.push_back({hwnd, WM_CLOSE, 0, 0});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          system.Invalidate(hwnd, nullptr);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // SDL reports the new size, and left and top stay as recorded. WM_SIZE goes out only
          // when the size really differs, since SetWindowRect already sent one for its own change.
          if (window->rect.Width() != event.window.data1 || window->rect.Height() != event.window.data2) {
            window->rect.right = window->rect.left + event.window.data1;
            window->rect.bottom = window->rect.top + event.window.data2;
            out.push_back({hwnd, WM_SIZE, 0, MAKELPARAM(event.window.data1, event.window.data2)});
            system.Invalidate(hwnd, nullptr);
          }
          break;
        case SDL_WINDOWEVENT_MOVED:
          if (window->rect.left != event.window.data1 || window->rect.top != event.window.data2) {
            // Offsets by the difference, so the size is kept.
            window->rect.OffsetRect(event.window.data1 - window->rect.left, event.window.data2 - window->rect.top);
            out.push_back({hwnd, WM_MOVE, 0, MAKELPARAM(event.window.data1, event.window.data2)});
          }
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          window->iconic = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
          window->iconic = false;
          window->zoomed = false;
          system.Invalidate(hwnd, nullptr);
          break;
        // Only the foreground is updated here; keyboard focus stays where SetFocus put it.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          impl.foreground = hwnd;
          out.push_back({hwnd, WM_NCACTIVATE, 1, 0});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.push_back({hwnd, WM_NCACTIVATE, 0, 0});
          break;
        case SDL_WINDOWEVENT_LEAVE:
          out.push_back({hwnd, WM_MOUSELEAVE, 0, 0});
          break;
        default:
          break;
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      HWND hwnd = impl.capture ? impl.capture : windowOf(event.motion.windowID);
      if (!enabled(hwnd)) return;
      CPoint point(event.motion.x, event.motion.y);
      // SDL reports motion relative to the window under the pointer. When that is not the
      // capturing window, the point is rebuilt from the global position and the capture window's
      // recorded rectangle.
      if (impl.capture && impl.capture != windowOf(event.motion.windowID)) {
        // Captured: the point is relative to the capturing window.
        int gx = 0, gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        const CRect rect = system.GetWindowRect(hwnd);
        point = CPoint(gx - rect.left, gy - rect.top);
      }
      out.push_back({hwnd, WM_MOUSEMOVE, MouseFlags(impl.mouseButtons), MAKELPARAM(point.x, point.y)});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND hwnd = impl.capture ? impl.capture : windowOf(event.button.windowID);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Every button other than left and right, including extra buttons, counts as middle.
      const UINT bit = event.button.button == SDL_BUTTON_LEFT    ? MK_LBUTTON
                       : event.button.button == SDL_BUTTON_RIGHT ? MK_RBUTTON
                                                                 : MK_MBUTTON;
      // The held-button bits are updated before the enabled check, so they stay correct even when
      // the message itself is dropped.
      if (down) {
        impl.mouseButtons |= bit;
      } else {
        impl.mouseButtons &= ~bit;
      }
      if (!enabled(hwnd)) return;
      UINT message;
      if (bit == MK_LBUTTON) {
        // Even click counts are double clicks: counts 2 and 4 give WM_LBUTTONDBLCLK, and counts 1
        // and 3 give WM_LBUTTONDOWN.
        message = down ? (event.button.clicks >= 2 && event.button.clicks % 2 == 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                       : WM_LBUTTONUP;
      } else if (bit == MK_RBUTTON) {
        message = down ? (event.button.clicks >= 2 && event.button.clicks % 2 == 0 ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                       : WM_RBUTTONUP;
      } else {
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      }
      out.push_back({hwnd, message, MouseFlags(impl.mouseButtons), MAKELPARAM(event.button.x, event.button.y)});
      break;
    }
    case SDL_MOUSEWHEEL: {
      const HWND hwnd = windowOf(event.wheel.windowID);
      if (!enabled(hwnd)) return;
      // One notch is 120. Example: y = -1 gives -120, stored as 0xFF88 in the high word of wParam,
      // and a flipped direction negates it. The position is in screen coordinates, taken from the
      // global mouse state.
      int delta = event.wheel.y * 120;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      int gx = 0, gy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      out.push_back({hwnd, WM_MOUSEWHEEL,
                     (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | MouseFlags(impl.mouseButtons),
                     MAKELPARAM(gx, gy)});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Keys go to the focus window, or to the window SDL names when nothing has focus.
      const HWND hwnd = impl.focus ? impl.focus : windowOf(event.key.windowID);
      if (!enabled(hwnd)) return;
      const UINT vk = VirtualKeyFromSdl(event.key.keysym.sym);
      // Keys without a virtual-key code are dropped.
      if (!vk) return;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      const bool down = event.type == SDL_KEYDOWN;
      const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      // The repeat count is 1, and bit 30 marks a key that was already down, as with auto-repeat.
      LPARAM lParam = 1;
      if (event.key.repeat) lParam |= LPARAM{1} << 30;
      out.push_back({hwnd, message, vk, lParam});
      break;
    }
    case SDL_TEXTINPUT: {
      const HWND hwnd = impl.focus ? impl.focus : windowOf(event.text.windowID);
      if (!enabled(hwnd)) return;
      // One WM_CHAR per character, as UTF-32 code points.
      for (char32_t cp : Utf8ToUtf32(event.text.text)) out.push_back({hwnd, WM_CHAR, cp, 1});
      break;
    }
    default:
      break;
  }
}

}  // namespace vela::backend
