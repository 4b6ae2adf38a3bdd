/*
 * A list of devices, each with a name, a type code and a state, drawn as rows with connected
 * devices first. The entries, their layout and their lookups are read and changed under a
 * recursive mutex, and every change lays the rows out again through LayoutLocked. SetDeviceState
 * finds a device by its type; the current index and the connected count follow from it. Pressing a
 * row makes it current and sends its index to the parent.
 */
#include "CDeviceCtrl.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "WindowServices.h"

namespace {
const bool kRegistered = ControlFactory::Register<CDeviceCtrl>("CDeviceCtrl");
}  // namespace

CDeviceCtrl::CDeviceCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

// Two passes put connected entries at the top in list order, then all others. For example, states
// absent, connected and flagged get rows 1, 0 and 2. Row rects are relative to the control's
// top-left corner. The caller must hold m_entryLock.
void CDeviceCtrl::LayoutLocked() {
  const int width = m_rect.Width();
  int row = 0;
  for (bool connected : {true, false}) {
    for (Entry& entry : m_entries) {
      if ((entry.state == kConnected) != connected) continue;
      entry.rect = CRect(0, row * kRowHeight, width, (row + 1) * kRowHeight);
      ++row;
    }
  }
}

void CDeviceCtrl::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  LayoutLocked();
}

void CDeviceCtrl::AddDevice(const std::string& name, int value1, int value2, int deviceType, bool flag) {
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  Entry entry;
  entry.name = name;
  entry.value1 = value1;
  entry.value2 = value2;
  entry.deviceType = deviceType;
  // A new entry starts flagged or absent, never connected.
  entry.state = flag ? kFlagged : kAbsent;
  entry.flag = flag;
  m_entries.push_back(std::move(entry));
  LayoutLocked();
}

void CDeviceCtrl::SetDeviceState(int deviceType, int state) {
  // Any other state value is ignored.
  if (state != kAbsent && state != kConnected && state != kFlagged) return;
  {
    std::lock_guard<std::recursive_mutex> guard(m_entryLock);
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& entry) { return entry.deviceType == deviceType; });
    if (found == m_entries.end()) return;
    found->state = state;
    // Setting a device to absent leaves m_current where it was.
    if (state != kAbsent) m_current = static_cast<int>(found - m_entries.begin());
    // Counted again on each change rather than adjusted, so repeated calls for the same state
    // cannot drift it.
    m_connected = static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.state == kConnected; }));
    LayoutLocked();
  }
  // The redraw is requested after the lock has been released.
  UpdateControl(1, 0);
}

void CDeviceCtrl::ResetAllState() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_entryLock);
    for (Entry& entry : m_entries) entry.state = kAbsent;
    m_connected = 0;
    LayoutLocked();
  }
  UpdateControl(1, 0);
}

int CDeviceCtrl::GetCurDeviceType() {
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  // Reports 0 while nothing is connected, even when m_current is a valid index.
  if (m_connected == 0 || m_current < 0 || m_current >= static_cast<int>(m_entries.size())) return 0;
  return m_entries[m_current].deviceType;
}

void CDeviceCtrl::ClearList() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_entryLock);
    m_entries.clear();
  }
  // Hover and current are cleared so they cannot point into the emptied list.
  m_hover = m_current = -1;
  m_connected = 0;
  UpdateControl(1, 0);
}

int CDeviceCtrl::GetDeviceCount() {
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  return static_cast<int>(m_entries.size());
}

bool CDeviceCtrl::GetDevice(int index, Entry& entry) {
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return false;
  // The entry is copied out, so the caller holds nothing that is guarded by the lock.
  entry = m_entries[index];
  return true;
}

int CDeviceCtrl::EntryAt(CPoint point) {
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  return EntryAtLocked(point);
}

int CDeviceCtrl::EntryAtLocked(CPoint point) const {
  // Rows below the control's bottom are not shown and take no pointer.
  if (!m_rect.PtInRect(point)) return -1;
  // The point is made control-local to match the entry rects.
  const CPoint p(point.x - m_rect.left, point.y - m_rect.top);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].rect.PtInRect(p)) return static_cast<int>(i);
  }
  return -1;
}

int CDeviceCtrl::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const int hover = EntryAt(point);
  const bool inside = m_rect.PtInRect(point);
  // Outside the control the pointer belongs to someone else: only a hover
  // that ends gives the arrow back.
  if (inside || m_hover >= 0) {
    Services().SetCursor(hover >= 0 ? WindowServices::Cursor::kHand : WindowServices::Cursor::kArrow);
  }
  if (hover != m_hover) {
    m_hover = hover;
    UpdateControl(0, 0);
  }
  return 0;
}

int CDeviceCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const int index = EntryAt(point);
  if (index < 0) return 0;
  // The pressed row becomes current even when it is not connected; GetCurDeviceType still needs at
  // least one connected entry.
  m_current = index;
  SendMessageW(kNotifyPressed, static_cast<WPARAM>(index), 0);
  return 1;
}

void CDeviceCtrl::DrawControl(HDC& dc, CRect) {
  // The lock is held for the whole draw, so entries cannot change while rows are painted.
  std::lock_guard<std::recursive_mutex> guard(m_entryLock);
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) {
    for (const Entry& entry : m_entries) {
      CRect row = entry.rect;
      row.OffsetRect(slot.left, slot.top);
      // Rows outside the slot are skipped.
      if (!row.Intersects(slot)) continue;
      const bool connected = entry.state == kConnected;
      // Connected rows use skin frame 1; all others use frame 0.
      DrawSkinFrame(cache, row, connected ? 1 : 0, kConnectedCorner);
      if (entry.name.empty()) continue;
      // The name keeps clear of the frame's rounded corners.
      CRect text = row;
      text.DeflateRect(kConnectedCorner, 0);
      MRender::DrawText(cache, text, entry.name, connected ? m_textColour : kAbsentTextColour, GetGDIFont(),
                        m_hAlign | m_vAlign | kTextSingleLine | kTextEndEllipsis);
    }
  });
}
