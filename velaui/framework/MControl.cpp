/*
 * Implements the base control of a tree in which each control owns two ordered child lists: areas,
 * which are drawn behind it, and controls, which are drawn over it and receive input. Both lists
 * are guarded by recursive mutexes. Most walks iterate a pointer snapshot instead of holding a
 * lock, so handlers may add or remove children while the walk runs. Mouse and key events enter at
 * the top and pass down through m_childTarget, the child last found under the pointer or pressed.
 * Repaint requests and notifications go up through the parent chain to the paint manager set by
 * SetManager. Removed children are handed to that manager's Retire.
 */
#include "MControl.h"

#include <algorithm>

#include "PaintManager.h"
#include "WindowServices.h"

MControl::MControl(MObject* parent, UINT id, CRect rect, int visible, int enabled, int mouseResponse)
    : m_parent(parent), m_id(id), m_rect(rect), m_visible(visible), m_enabled(enabled), m_mouseResponse(mouseResponse) {}

MControl::~MControl() {
  // The manager forgets this control first, so it stops referring to a control that is being
  // destroyed.
  if (m_manager) m_manager->ForgetControl(this);
  // Children go with their parent: areas first, then controls. They are
  // taken out under the locks and deleted outside them, since deleting one
  // reaches into the manager's lists.
  std::vector<std::unique_ptr<MControl>> areas, controls;
  {
    std::lock_guard<std::recursive_mutex> guard(m_areaLock);
    areas.swap(m_areas);
  }
  {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    // m_childTarget points into m_controls, so it is cleared before those children are released.
    m_childTarget = nullptr;
    controls.swap(m_controls);
  }
  areas.clear();
  controls.clear();
}

std::vector<MControl*> MControl::Snapshot(ListKind list) {
  // The copy holds raw pointers that the lists still own. A child removed during the walk can
  // leave a dangling entry in a snapshot taken before the removal.
  std::lock_guard<std::recursive_mutex> guard(list == kAreaList ? m_areaLock : m_controlLock);
  const auto& children = list == kAreaList ? m_areas : m_controls;
  std::vector<MControl*> copy;
  copy.reserve(children.size());
  for (const auto& child : children) copy.push_back(child.get());
  return copy;
}

const char* MControl::GetClassNameW() { return "FSControl"; }

LRESULT MControl::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  // A container passes its children's notifications on unchanged.
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

int MControl::OnControlUpdate(CRect rect, int redrawCache, MControl* control) {
  return m_parent ? m_parent->OnControlUpdate(rect, redrawCache, control) : 0;
}

void MControl::InitControl(PaintManager*) {}

int MControl::PtInRect(CPoint point) { return m_visible && m_rect.PtInRect(point) ? 1 : 0; }

void MControl::DrawSubControls(HDC& dc, CRect paintRect) {
  for (MControl* child : Snapshot(kControlList)) {
    // Children paint in list order, so later children cover earlier ones. The event code also lets
    // later children win.
    if (child->IsVisible()) child->Draw(dc, paintRect);
  }
}

int MControl::IsDraw(CPoint) { return 0; }

void MControl::SetUpdate(int cacheValid, COLORREF colour) {
  m_cacheValid = cacheValid;
  for (ListKind list : {kAreaList, kControlList}) {
    for (MControl* child : Snapshot(list)) {
      // Only children that overlap this control's rectangle are reached, and the same flag travels
      // down the tree. SetUpdate(0, …) therefore marks overlapping caches for rebuild in
      // DrawCachedStates.
      if (child->GetRect().Intersects(m_rect)) child->SetUpdate(cacheValid, colour);
    }
  }
}

int MControl::SetControlFocus(int focus) {
  if (!focus) {
    // Losing focus is pushed down to every child control, but gaining focus is not.
    for (MControl* child : Snapshot(kControlList)) child->SetControlFocus(0);
  }
  return 0;
}

void MControl::InitUI(CRect) {}

void MControl::OnMousePointChange(CPoint&) {}

int MControl::OnCheckMouseResponse(UINT, CPoint) { return 0; }

LRESULT MControl::OnWindowMessage(UINT, WPARAM, LPARAM) { return 0; }

LRESULT MControl::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

void MControl::SetControlRect(CRect rect) { m_rect = rect; }

void MControl::SetControlVisible(int visible) { m_visible = visible; }

void MControl::SetControlWndVisible(int) {}

void MControl::SetControlEnabled(int enabled) { m_enabled = enabled; }

int MControl::OnControlTimer() { return 0; }

bool MControl::IsAnimationRunning() { return true; }

MDC* MControl::GetControlDropBitmap() { return nullptr; }

int MControl::OnControlMouseMove(UINT, CPoint) { return 0; }

int MControl::OnControlSetCursor(UINT, CPoint point) {
  // A negative m_cursor means no cursor has been chosen. The return value tells the caller whether
  // the cursor was set.
  if (m_cursor < 0 || !m_rect.PtInRect(point)) return 0;
  Services().SetCursor(static_cast<WindowServices::Cursor>(m_cursor));
  return 1;
}

int MControl::OnControlLButtonDown(UINT, CPoint) { return 0; }
int MControl::OnControlLButtonUp(UINT, CPoint) { return 0; }
int MControl::OnControlLButtonDblClk(UINT, CPoint) { return 0; }
int MControl::OnControlScroll(int, UINT, CPoint) { return 0; }
int MControl::OnControlRButtonDown(UINT, CPoint) { return 0; }
int MControl::OnControlRButtonUp(UINT, CPoint) { return 0; }
int MControl::OnControlRButtonDblClk(UINT, CPoint) { return 0; }

int MControl::OnControlKeyDown(UINT key, UINT, UINT modifiers) {
  // A key counts as the hot key only when its modifiers match exactly. A hot key of 0 means none
  // is set.
  return m_hotKey != 0 && key == m_hotKey && modifiers == m_hotKeyModifiers ? 1 : 0;
}

void MControl::OnPositionChange() {}

void MControl::InvalidateRect(const CRect* rect, bool erase) {
  if (!m_manager) return;
  // A layered window is always invalidated whole, with erase, whatever rectangle was asked for.
  if (m_manager->IsLayered()) {
    m_manager->InvalidateRect(nullptr, true);
  } else {
    m_manager->InvalidateRect(rect ? rect : &m_rect, erase);
  }
}

// ------------------------------------------------------------------ state

void MControl::SetManager(PaintManager* manager) {
  m_manager = manager;
  // InitControl runs on every manager change, including a change to nullptr.
  InitControl(manager);
}

void MControl::ForEachInTree(const std::function<void(MControl*)>& visit) {
  // The walk is pre-order: this control first, then its areas, then its controls, each area and
  // control with its own subtree.
  visit(this);
  for (ListKind list : {kAreaList, kControlList}) {
    for (MControl* child : Snapshot(list)) child->ForEachInTree(visit);
  }
}

void MControl::DetachFromManager() {
  // Only the pointers are cleared here. Unlike the destructor, nothing is told to ForgetControl.
  ForEachInTree([](MControl* control) { control->m_manager = nullptr; });
}

void MControl::SetRect(CRect rect) {
  const CRect old = m_rect;
  SetControlRect(rect);
  if (m_visible) {
    CRect both;
    // The union covers both the old and the new position. For example, a move from (0,0,10,10) to
    // (5,0,15,10) repaints (0,0,15,10).
    both.UnionRect(old, m_rect);
    UpdateControl(both, 0, 1);
  }
}

void MControl::SetRect(int x, int y, int width, int height) { SetRect(CRect(x, y, x + width, y + height)); }

void MControl::SetVisible(int visible) { SetVisible(visible, 1); }

void MControl::SetVisible(int visible, int repaint) {
  // Only a change between zero and non-zero counts, so SetVisible(2) on a control already showing
  // 1 does nothing.
  if ((visible != 0) == (m_visible != 0)) return;
  SetControlVisible(visible);
  // A hidden control is still repainted once, to clear where it was.
  if (repaint) UpdateControl(1, 1);
  // Shown, this control or one below it may animate again.
  if (visible) WakeAnimation();
}

int MControl::IsParentVisible() {
  MObject* object = this;
  // The walk climbs through MControl parents and stops with 1 at the first MDialog, or at any
  // parent that is not an MControl.
  while (object && !object->IsClass("MDialog")) {
    auto* control = dynamic_cast<MControl*>(object);
    if (!control) break;
    if (!control->IsVisible()) return 0;
    object = control->GetParantObject();
  }
  return 1;
}

void MControl::SetEnabled(int enabled) {
  if ((enabled != 0) == (m_enabled != 0)) return;
  SetControlEnabled(enabled);
  // Hidden controls skip the repaint. SetVisible repaints when they are shown again.
  if (m_visible) UpdateControl(1, 0);
}

int MControl::IsFocusControl() { return m_manager && m_manager->GetFocusControl() == this ? 1 : 0; }

WindowServices& MControl::Services() const {
  // A control without a manager falls back to the process-wide current services.
  return m_manager ? m_manager->Services() : WindowServices::Current();
}

void MControl::SetRunTimer(int on) {
  m_runTimer = on;
  if (on) WakeAnimation();
}

void MControl::AddMTimer() {
  if (m_manager) m_manager->AddMTimer(this);
}

void MControl::WakeAnimation() {
  if (m_manager) m_manager->WakeAnimation();
}

int MControl::SetCursorEx(const std::string& name) {
  static const struct {
    const char* name;
    WindowServices::Cursor cursor;
  } kCursors[] = {
      {"arrow", WindowServices::Cursor::kArrow},   {"wait", WindowServices::Cursor::kWait},
      {"cross", WindowServices::Cursor::kCross},   {"sizewe", WindowServices::Cursor::kSizeWE},
      {"sizens", WindowServices::Cursor::kSizeNS}, {"hand", WindowServices::Cursor::kHand},
      {"help", WindowServices::Cursor::kHelp},
  };
  // An unknown name returns 0 and leaves the current cursor unchanged.
  for (const auto& entry : kCursors) {
    if (name == entry.name) {
      m_cursor = static_cast<int>(entry.cursor);
      return 1;
    }
  }
  return 0;
}

void MControl::SetTooltip(const std::string& text, CRect rect) {
  if (!m_manager) return;
  m_manager->SetTooltip(text, rect);
  // The ID lets OnMouseMove tell that this control's tooltip is already showing.
  m_manager->SetTooltipCtrlID(static_cast<int>(m_id));
}

void MControl::ClearTooltip() {
  if (m_manager) m_manager->ClearTooltip();
}

// ------------------------------------------------------------------ children

MControl* MControl::AddChild(std::unique_ptr<MControl> child, ListKind list) {
  if (!child) return nullptr;
  MControl* raw = child.get();
  // Parent and manager are set before the child is stored, so InitControl runs before the child is
  // reachable through the lists.
  raw->SetParent(this);
  raw->SetManager(m_manager);
  if (list == kAreaList) {
    std::lock_guard<std::recursive_mutex> guard(m_areaLock);
    m_areas.push_back(std::move(child));
  } else {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    m_controls.push_back(std::move(child));
  }
  return raw;
}

MControl* MControl::GetControl(UINT id) {
  // The search is depth-first: areas first, then controls, and each child before its own subtree.
  // The first match wins when IDs repeat.
  for (ListKind list : {kAreaList, kControlList}) {
    for (MControl* child : Snapshot(list)) {
      if (child->GetControlID() == id) return child;
      if (MControl* found = child->GetControl(id)) return found;
    }
  }
  return nullptr;
}

std::vector<MControl*> MControl::GetControls() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  std::vector<MControl*> all;
  for (auto& child : m_controls) all.push_back(child.get());
  return all;
}

std::vector<MControl*> MControl::GetSiblings() {
  if (auto* container = dynamic_cast<MControl*>(m_parent)) return container->GetControls();
  // A control whose parent is not an MControl takes its siblings from the manager's top-level
  // list, or gets none when it has no manager.
  return m_manager ? m_manager->GetControls() : std::vector<MControl*>{};
}

void MControl::RemoveControl(MControl* control) {
  std::unique_ptr<MControl> removed;
  // Only direct children are searched. The locks are taken one list at a time.
  for (auto* list : {&m_areas, &m_controls}) {
    std::lock_guard<std::recursive_mutex> guard(list == &m_areas ? m_areaLock : m_controlLock);
    auto found = std::find_if(list->begin(), list->end(), [&](auto& child) { return child.get() == control; });
    if (found != list->end()) {
      removed = std::move(*found);
      list->erase(found);
      break;
    }
  }
  if (!removed) return;
  if (m_childTarget == control) m_childTarget = nullptr;
  if (m_manager) {
    // Without a manager, the removed child is deleted when `removed` goes out of scope.
    m_manager->Retire(std::move(removed));
  }
}

void MControl::RemoveAllControl() {
  std::vector<std::unique_ptr<MControl>> removed;
  for (auto* list : {&m_areas, &m_controls}) {
    std::lock_guard<std::recursive_mutex> guard(list == &m_areas ? m_areaLock : m_controlLock);
    for (auto& child : *list) removed.push_back(std::move(child));
    list->clear();
  }
  m_childTarget = nullptr;
  if (m_manager) {
    for (auto& child : removed) m_manager->Retire(std::move(child));
  }
}

MControl* MControl::GetFocusControl() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  for (auto& child : m_controls) {
    if (child->IsFocused()) return child.get();
  }
  return nullptr;
}

MControl* MControl::GetNextFocusableControl() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  // GetFocusControl locks the same recursive mutex again, which is allowed on the same thread.
  MControl* focus = GetFocusControl();
  // With no focused child, the first eligible child counts as next.
  bool passed = focus == nullptr;
  for (auto& child : m_controls) {
    if (child.get() == focus) {
      passed = true;
      continue;
    }
    if (passed && child->IsVisible() && child->IsEnabled() && child->IsTabStop()) return child.get();
  }
  // The second pass wraps round from the start. For the list [A, B, C] with B focused and C not
  // eligible, the result is A. The focused child itself can be returned if it is the only eligible
  // one.
  for (auto& child : m_controls) {
    if (child->IsVisible() && child->IsEnabled() && child->IsTabStop()) return child.get();
  }
  return nullptr;
}

MControl* MControl::GetPrevFocusableControl() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  MControl* focus = GetFocusControl();
  bool passed = focus == nullptr;
  // This mirrors GetNextFocusableControl, walking the list from the end.
  for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
    if (it->get() == focus) {
      passed = true;
      continue;
    }
    if (passed && (*it)->IsVisible() && (*it)->IsEnabled() && (*it)->IsTabStop()) return it->get();
  }
  for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
    if ((*it)->IsVisible() && (*it)->IsEnabled() && (*it)->IsTabStop()) return it->get();
  }
  return nullptr;
}

// ------------------------------------------------------------------ repaint

void MControl::UpdateControl(int redrawCache, int force) {
  // force lets a hidden control still report its rectangle, which SetVisible uses to clear the
  // place it left.
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(m_rect, redrawCache, this);
}

void MControl::UpdateControl(CRect rect, int force, int redrawCache) {
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(rect, redrawCache, this);
}

void MControl::UpdateAControl(int animate, int force) {
  m_animating = !animate;
  UpdateControl(0, force);
}

MDC& MControl::UpdateMemDC(int width, int height) {
  // A new surface is made only when the size changes, and every call marks the cache valid.
  if (!m_cache || m_cache->Width() != width || m_cache->Height() != height) {
    m_cache = std::make_unique<MDC>(width, height);
  }
  m_cacheValid = 1;
  return *m_cache;
}

MDC& MControl::UpdateAnimateDC(int width, int height) {
  if (!m_animation || m_animation->Width() != width || m_animation->Height() != height) {
    m_animation = std::make_unique<MDC>(width, height);
  }
  return *m_animation;
}

void MControl::DrawCachedStates(MDC& dc, int states, int state,
                                const std::function<void(MDC&, const CRect&, int)>& render) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0 || states < 1) return;
  if (state < 0 || state >= states) state = 0;
  // The cache is a strip of `states` slots, each as wide as the control. Three states on a
  // 40-pixel control make a 120×height cache, and state 2 is read from x 80 to 120. The strip is
  // rebuilt when it has been invalidated or the control's size has changed.
  if (!m_cacheValid || !m_cache || m_cache->Width() != states * width || m_cache->Height() != height) {
    MDC& cache = UpdateMemDC(states * width, height);
    for (int i = 0; i < states; ++i) {
      const CRect slot(i * width, 0, (i + 1) * width, height);
      // Each slot starts with the background currently under the control, so translucent drawing
      // in render blends over that background.
      cache.Copy(dc, m_rect, slot.left, 0);
      // A slot's drawing never spills into its neighbours.
      const MDC::ClipScope clip(cache, slot);
      render(cache, slot, i);
    }
  }
  dc.Copy(*m_cache, CRect(state * width, 0, (state + 1) * width, height), m_rect.left, m_rect.top);
}

LRESULT MControl::SendMessageW(UINT code, WPARAM wParam, LPARAM lParam) {
  return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

// kind 0 is an offset from low, or from high when fromEnd is set. kind 1 is an offset from the
// midpoint. kind 2 takes item.value as a percentage of the span, capped at high. With low 10, high
// 110 and value 20, the results are 30 or 90, then 80 or 40, then 30. Any other kind gives 0.
int MControl::PositionItem2Value(const FS_POSITION_ITEM& item, int low, int high) {
  const int value = static_cast<int>(item.value);
  switch (item.kind) {
    case 0:
      return item.fromEnd ? high - value : low + value;
    case 1: {
      const int centre = (high - low) / 2 + low;
      return item.fromEnd ? centre - value : centre + value;
    }
    case 2:
      return std::min(high, low + static_cast<int>((high - low) * item.value / 100));
    default:
      return 0;
  }
}

// ------------------------------------------------------------------ events

bool MControl::TracksDragOutside() { return m_pressedInside && m_childTarget && m_childTarget->TracksDragOutside(); }

int MControl::OnMouseMove(UINT flags, CPoint point) {
  if (!m_visible || !m_mouseResponse) return 0;
  const CPoint raw = point;
  OnMousePointChange(point);
  // Scroll bar children get the point as it was before OnMousePointChange changed it. All other
  // children get the changed point.
  const auto pointFor = [&](MControl* child) { return IsScrollBarId(child->GetControlID()) ? raw : point; };

  if (m_childTarget) {
    MControl* target = m_childTarget;
    const CPoint p = pointFor(target);
    // While a press is active, the target gets every move, even outside itself, so drags keep
    // going to it. Otherwise it keeps the move while the pointer stays on it and
    // OnCheckMouseResponse returns 0.
    if ((target->PtInRect(p) && target->OnCheckMouseResponse(flags, p) == 0) || m_pressedInside) {
      return target->OnMouseMove(flags, p);
    }
  }
  if (m_manager && !m_tooltip.empty() && m_rect.PtInRect(raw) &&
      m_manager->GetTooltipCtrlID() != static_cast<int>(m_id)) {
    SetTooltip(m_tooltip, m_rect);
  }
  int consumed = OnControlSetCursor(flags, point);
  consumed |= OnControlMouseMove(flags, point);
  m_childTarget = nullptr;
  // Every child gets the move, so children the pointer has left can react. The last child under
  // the pointer becomes the new target, which matches the drawing order.
  for (MControl* child : Snapshot(kControlList)) {
    const CPoint p = pointFor(child);
    child->OnMouseMove(flags, p);
    if (child->PtInRect(p)) m_childTarget = child;
  }
  return consumed;
}

bool MControl::ButtonDown(bool right, UINT flags, CPoint point) {
  if (!m_visible || !m_mouseResponse) return false;
  const CPoint raw = point;
  OnMousePointChange(point);
  // m_pressedInside is cleared in ButtonUp after the release is dispatched.
  if (m_rect.PtInRect(raw)) m_pressedInside = 1;
  MControl* target = nullptr;
  CPoint targetPoint;
  {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    // The scan runs to the end, so the last visible, enabled and responsive child under the
    // pointer wins.
    for (auto& child : m_controls) {
      const CPoint p = IsScrollBarId(child->GetControlID()) ? raw : point;
      if (child->IsVisible() && child->IsEnabled() && child->GetRresponse() && child->PtInRect(p)) {
        target = child.get();
        targetPoint = p;
      }
    }
  }
  m_childTarget = target;
  if (target) return right ? target->OnRButtonDown(flags, targetPoint) : target->OnLButtonDown(flags, targetPoint);
  // Focus moves to this control only when no child takes the press.
  if (m_manager) m_manager->SetFocusControl(this);
  return right ? OnControlRButtonDown(flags, point) : OnControlLButtonDown(flags, point);
}

bool MControl::ButtonUp(bool right, UINT flags, CPoint point) {
  if (!m_visible || !m_mouseResponse) return false;
  const CPoint raw = point;
  OnMousePointChange(point);
  int consumed;
  if (m_childTarget) {
    const CPoint p = IsScrollBarId(m_childTarget->GetControlID()) ? raw : point;
    consumed = right ? m_childTarget->OnRButtonUp(flags, p) : m_childTarget->OnLButtonUp(flags, p);
  } else {
    consumed = right ? OnControlRButtonUp(flags, point) : OnControlLButtonUp(flags, point);
  }
  // This is cleared even when a child handled the release, which ends the drag capture in
  // OnMouseMove.
  m_pressedInside = 0;
  return consumed;
}

bool MControl::ButtonDblClk(bool right, UINT flags, CPoint point) {
  if (!m_visible || !m_mouseResponse) return false;
  const CPoint raw = point;
  OnMousePointChange(point);
  if (m_childTarget) {
    MControl* child = m_childTarget;
    const CPoint p = IsScrollBarId(child->GetControlID()) ? raw : point;
    int consumed = right ? child->OnRButtonDblClk(flags, p) : child->OnLButtonDblClk(flags, p);
    // A child that does not take double clicks, and did not handle this one, gets it as a plain
    // press instead.
    if (!consumed && !child->GetDblClk()) {
      consumed = right ? child->OnRButtonDown(flags, p) : child->OnLButtonDown(flags, p);
    }
    return consumed;
  }
  // Without double clicks a second click is just another press.
  if (!m_doubleClick) return right ? OnControlRButtonDown(flags, point) : OnControlLButtonDown(flags, point);
  // The notification carries the address of the local point, which is valid only during the call.
  if (m_doubleClickNotify && m_rect.PtInRect(raw)) SendMessageW(kNotifyDoubleClick, flags, reinterpret_cast<LPARAM>(&point));
  return right ? OnControlRButtonDblClk(flags, point) : OnControlLButtonDblClk(flags, point);
}

int MControl::OnLButtonDown(UINT flags, CPoint point) { return ButtonDown(false, flags, point); }
int MControl::OnLButtonUp(UINT flags, CPoint point) { return ButtonUp(false, flags, point); }
int MControl::OnLButtonDblClk(UINT flags, CPoint point) { return ButtonDblClk(false, flags, point); }
int MControl::OnRButtonDown(UINT flags, CPoint point) { return ButtonDown(true, flags, point); }
int MControl::OnRButtonUp(UINT flags, CPoint point) { return ButtonUp(true, flags, point); }
int MControl::OnRButtonDblClk(UINT flags, CPoint point) { return ButtonDblClk(true, flags, point); }

int MControl::OnScroll(int bar, UINT down, CPoint point) {
  if (!m_visible || !m_mouseResponse || !m_enabled) return 0;
  // The current target gets the first try, then this control, then any child under the point, and
  // the first one to handle the scroll ends the search.
  if (m_childTarget && m_childTarget->PtInRect(point) && m_childTarget->OnCheckMouseResponse(0, point) == 0 &&
      m_childTarget->OnScroll(bar, down, point)) {
    return 1;
  }
  if (OnControlScroll(bar, down, point)) return 1;
  for (MControl* child : Snapshot(kControlList)) {
    if (child->PtInRect(point) && child->OnScroll(bar, down, point)) return 1;
  }
  return 0;
}

int MControl::OnKeyDown(UINT key, UINT repeat, UINT modifiers) {
  if (!m_visible || !m_mouseResponse) return 0;
  // A focused child takes the key alone. That path returns before the kNotifyKey notification
  // below.
  if (MControl* focused = GetFocusControl()) return focused->OnKeyDown(key, repeat, modifiers);
  int consumed = 0;
  if (m_childTarget) consumed = m_childTarget->OnKeyDown(key, repeat, modifiers);
  if (!consumed) consumed = OnControlKeyDown(key, repeat, modifiers);
  if (!consumed) {
    for (MControl* child : Snapshot(kControlList)) {
      consumed = child->OnKeyDown(key, repeat, modifiers);
      if (consumed) break;
    }
  }
  // The parent is told of every key that reaches this point, whether or not it was consumed.
  SendMessageW(kNotifyKey, key, modifiers);
  return consumed ? 1 : 0;
}

int MControl::OnTimer() {
  // The return value is the bitwise OR of the change flags. Children are only ticked while they
  // run a timer and are visible.
  int changed = OnControlTimer();
  for (MControl* child : Snapshot(kControlList)) {
    if (child->IsRunTimer() && child->IsVisible()) changed |= child->OnTimer();
  }
  return changed;
}

void MControl::Draw(HDC& dc, CRect paintRect) {
  if (!m_visible || !m_rect.Intersects(paintRect)) return;
  // Areas overlapping this control are drawn first, then the control itself, then its children.
  // Later calls paint over earlier ones.
  for (MControl* area : Snapshot(kAreaList)) {
    if (area->GetRect().Intersects(m_rect)) area->Draw(dc, paintRect);
  }
  DrawControl(dc, paintRect);
  DrawSubControls(dc, paintRect);
}
