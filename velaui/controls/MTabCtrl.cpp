/*
 * A tab strip that lays out TabItemInfo entries as a row or a column, tracks hover and selection
 * by index, and shows only the page control attached to the selected tab. Item changes and layout
 * setters call RefreshItems. It recomputes every item rect in absolute coordinates, repairs a
 * selection that fell off the end, and resets page visibility through ShowPages. SetSelectItem
 * notifies the parent and can start a timer-driven slide, which OnControlTimer steps down to zero.
 * DrawControl caches four looks of the whole strip (normal, hover, selected, disabled) and copies
 * the hovered and selected tabs out of their cache slots over the base look.
 */
#include "MTabCtrl.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "PaintManager.h"

namespace {
const bool kRegistered = ControlFactory::Register<MTabCtrl>("MTabCtrl");

// Column tabs: the icon with a text band under it, the two centred together.
constexpr int kColumnTextBand = 25;
constexpr int kColumnTextHeight = 20;
constexpr int kColumnFontSize = 13;
// Column-tab text colours: the first for state 0, the second for every other state.
constexpr ARGB kColumnText = 0xFFFFFFFF;
constexpr ARGB kColumnActiveText = 0xFFFF0000;
}  // namespace

MTabCtrl::MTabCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

int MTabCtrl::InsertItem(UINT id, const std::string& text, const std::string& iconName, MControl* page,
                         int frameCount, int width) {
  TabItemInfo item;
  item.id = id;
  item.text = text;
  item.page = page;
  // A frame count below 1 falls back to 3 frames.
  item.iconCount = frameCount < 1 ? 3 : frameCount;
  if (!iconName.empty()) {
    // SkinPath refuses names that would leave the skin folder.
    const std::string path = MSkinCache::SkinPath(iconName);
    // The icon is kept only if it loads and gives each frame at least one pixel. If not, the tab
    // is still added without an icon.
    if (auto icon = path.empty() ? nullptr : MRender::LoadImageFromFile(path); icon && icon->Width() >= item.iconCount) {
      item.icon = std::move(icon);
      item.iconWidth = item.icon->Width() / item.iconCount;
      item.iconHeight = item.icon->Height();
    }
  }
  // Width comes from the explicit width if given, else the icon frame width, else the shared
  // m_itemWidth.
  item.width = width > 0 ? width : item.iconWidth > 0 ? item.iconWidth : m_itemWidth;
  m_items.push_back(std::move(item));
  RefreshItems();
  RequestRedraw();
  // New tabs are always appended, so this is the last index.
  return GetItemCount() - 1;
}

void MTabCtrl::DeleteItem(int index) {
  if (!Valid(index)) return;
  m_items.erase(m_items.begin() + index);
  // Indexes past the removed tab move down by one, so they still name the
  // same tab; the hover is re-found on the next move.
  if (m_select > index) --m_select;
  if (m_previous > index) --m_previous;
  else if (m_previous == index) m_previous = -1;
  m_hover = -1;
  RefreshItems();
  RequestRedraw();
}

void MTabCtrl::RefreshItems() {
  int x = m_rect.left + m_leftPad;
  int y = m_rect.top + m_topPad;
  for (auto& item : m_items) {
    if (!item.visible) {
      // Hidden tabs get an empty rect, so hit testing skips them.
      item.rect = CRect();
      continue;
    }
    // Columns stack downward one pixel apart, each tab with its own width. Rows sit side by side
    // at the shared m_itemWidth.
    if (m_type == TAB_VERTICAL) {
      item.rect = CRect(x, y, x + item.width, y + m_itemHeight);
      y += m_itemHeight + 1;
    } else {
      item.rect = CRect(x, y, x + m_itemWidth, y + m_itemHeight);
      x += m_itemWidth;
    }
  }
  // If no tab is visible, the selection becomes -1.
  if (m_select >= GetItemCount()) {
    m_select = -1;
    for (int i = GetItemCount() - 1; i >= 0; --i) {
      if (m_items[i].visible) {
        m_select = i;
        break;
      }
    }
  }
  ShowPages();
}

void MTabCtrl::ShowPages() {
  for (int i = 0; i < GetItemCount(); ++i) {
    // Tabs without a page are skipped. A selection of -1 hides every page.
    if (m_items[i].page) m_items[i].page->SetVisible(i == m_select ? 1 : 0);
  }
}

int MTabCtrl::SetSelectItem(int index) {
  const int previous = m_select;
  // Reselecting the current tab or passing a bad index returns the old selection, with no notice.
  if (index == m_select || !Valid(index)) return previous;
  m_previous = previous;
  m_select = index;
  UpdateControl(0, 0);
  // The parent learns of the change before the pages switch, so it can
  // prepare the page that is about to appear.
  SendMessageW(kNotifyClicked, static_cast<WPARAM>(index), 0);
  ShowPages();
  // The slide needs a manager and a previous selection; a first selection appears at once.
  if (m_animate && m_manager && previous >= 0) {
    m_animDirection = m_select > previous ? 1 : -1;
    m_animStep = m_animSteps;
    // For example, going from tab 1 to tab 3 in a 400-pixel-wide row starts the offset at +400.
    m_animOffset = m_animDirection * (m_type == TAB_VERTICAL ? m_rect.Height() : m_rect.Width());
    // Killing the timer before setting it restarts any slide already running.
    m_manager->KillTimer(this, kAnimationTimer);
    m_manager->SetTimer(this, kAnimationTimer, kAnimationMs);
  }
  return previous;
}

int MTabCtrl::OnControlTimer() {
  if (m_animStep <= 0) return 0;
  --m_animStep;
  const int length = m_type == TAB_VERTICAL ? m_rect.Height() : m_rect.Width();
  // For example, with 8 steps, length 400 and direction 1, the first tick leaves step 7 and offset
  // 350. At step 0 the offset is 0 and the timer stops.
  m_animOffset = m_animDirection * length * m_animStep / m_animSteps;
  if (m_animStep == 0 && m_manager) m_manager->KillTimer(this, kAnimationTimer);
  UpdateControl(0, 0);
  return 1;
}

UINT MTabCtrl::GetItemID(int index) const { return Valid(index) ? m_items[index].id : 0; }

TabItemInfo* MTabCtrl::GetItemInfo(int index) { return Valid(index) ? &m_items[index] : nullptr; }

void MTabCtrl::SetItemText(int index, const std::string& text) {
  if (!Valid(index)) return;
  m_items[index].text = text;
  RequestRedraw();
}

void MTabCtrl::SetItemVisible(int index, int visible) {
  // Visibility is compared as a flag, so 2 and 1 count as the same.
  if (!Valid(index) || (m_items[index].visible != 0) == (visible != 0)) return;
  m_items[index].visible = visible ? 1 : 0;
  if (m_hover == index) m_hover = -1;
  RefreshItems();
  RequestRedraw();
}

int MTabCtrl::GetItemVisible(int index) const { return Valid(index) ? m_items[index].visible : 0; }

void MTabCtrl::SetItemWidth(int width) {
  // Negative sizes are stored as 0.
  m_itemWidth = std::max(0, width);
  RefreshItems();
  RequestRedraw();
}

void MTabCtrl::SetItemHeight(int height) {
  m_itemHeight = std::max(0, height);
  RefreshItems();
  RequestRedraw();
}

void MTabCtrl::SetLeftRightPading(int left, int right) {
  m_leftPad = left;
  m_rightPad = right;
  RefreshItems();
  RequestRedraw();
}

void MTabCtrl::SetTopBottomPading(int top, int bottom) {
  m_topPad = top;
  m_bottomPad = bottom;
  RefreshItems();
  RequestRedraw();
}

void MTabCtrl::SetTabType(TAB_TYPE type) {
  m_type = type;
  RefreshItems();
  RequestRedraw();
}

void MTabCtrl::SetTabTooltip(int index, const std::string& text) {
  if (Valid(index)) m_items[index].tooltip = text;
}

void MTabCtrl::ClearTabTooltip() {
  for (auto& item : m_items) item.tooltip.clear();
}

void MTabCtrl::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  // Item rects are absolute, so they must follow the new control rect.
  RefreshItems();
}

int MTabCtrl::HitTest(CPoint point) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    // The first visible tab containing the point wins.
    if (m_items[i].visible && m_items[i].rect.PtInRect(point)) return i;
  }
  return -1;
}

int MTabCtrl::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const int hover = m_rect.PtInRect(point) ? HitTest(point) : -1;
  if (hover == m_hover) return 0;
  m_hover = hover;
  // The tooltip is set only on entering a tab that has tooltip text. The move is never claimed.
  if (hover >= 0 && !m_items[hover].tooltip.empty()) {
    SetTooltip(m_items[hover].tooltip, m_items[hover].rect);
  }
  UpdateControl(0, 0);
  return 0;
}

int MTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || HitTest(point) < 0) return 0;
  m_pressed = true;
  return 1;
}

int MTabCtrl::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  m_pressed = false;
  const int hit = HitTest(point);
  // The release selects a tab only when the pointer is over the tab that is also hovered.
  if (hit < 0 || hit != m_hover) return 0;
  SetSelectItem(hit);
  return 1;
}

void MTabCtrl::DrawControl(HDC& dc, CRect) {
  // When disabled, the whole strip is drawn from cache state 3 and no overlays follow.
  const int base = m_enabled ? 0 : 3;
  DrawCachedStates(*dc, 4, base, [this](MDC& cache, const CRect& slot, int state) { RenderSlot(cache, slot, state); });
  MDC* cache = GetCacheDC();
  if (!m_enabled || !cache) return;
  const int width = m_rect.Width();
  // Copies one tab from cache slot `slot`, shifted by `offset` along the strip's direction.
  const auto copyTab = [&](int index, int slot, int offset) {
    if (!Valid(index) || !m_items[index].visible) return;
    CRect dest = m_items[index].rect;
    if (m_type == TAB_VERTICAL) dest.OffsetRect(0, offset);
    else dest.OffsetRect(offset, 0);
    // A sliding tab is cut at the control's edges.
    CRect shown;
    if (!shown.IntersectRect(dest, m_rect)) return;
    CRect src = shown;
    // Takes the visible part of the tab from its unshifted place in the slot. For example, in a
    // 400-wide control at x 0 with the tab at 100..200 and m_animOffset 50, dest and shown are
    // 50..150, and src becomes 900..1000, which is the tab in slot 2.
    src.OffsetRect(-dest.left + m_items[index].rect.left - m_rect.left + slot * width, -dest.top + m_items[index].rect.top - m_rect.top);
    dc->Copy(*cache, src, shown.left, shown.top);
  };
  // The hovered look is skipped on the selected tab, so the selected look shows there.
  if (m_hover != m_select) copyTab(m_hover, 1, 0);
  // While a change slides in, the selected look starts one control length
  // back along the direction of the change and moves to its place.
  copyTab(m_select, 2, -m_animOffset);
}

void MTabCtrl::RenderSlot(MDC& cache, const CRect& slot, int state) {
  for (const auto& item : m_items) {
    if (!item.visible) continue;
    CRect r = item.rect;
    r.OffsetRect(slot.left - m_rect.left, slot.top - m_rect.top);
    // The state is capped at the icon's last frame: a 3-frame icon in state 3 uses frame 2.
    const int frame = std::min(state, item.iconCount - 1);
    if (m_type == TAB_VERTICAL) {
      // The icon and the text band under it are centred vertically as one block.
      const int top = r.top + (r.Height() - (item.iconHeight + kColumnTextBand)) / 2;
      if (item.icon) {
        const int x = r.left + (r.Width() - item.iconWidth) / 2;
        MRender::DrawImage(cache, item.icon.get(), CRect(x, top, x + item.iconWidth, top + item.iconHeight),
                           CRect(frame * item.iconWidth, 0, (frame + 1) * item.iconWidth, item.iconHeight));
      }
      MFont font = GetGDIFont();
      font.size = kColumnFontSize;
      const int textTop = top + item.iconHeight;
      MRender::DrawText(cache, CRect(r.left, textTop, r.right, textTop + kColumnTextHeight), item.text,
                        state == 0 ? kColumnText : kColumnActiveText, font, kTextCenter | kTextVCenter);
    } else {
      if (item.icon) {
        const CPoint at = MRender::GetOriginPoint(r, item.iconWidth, item.iconHeight, 1, 4);
        MRender::DrawImage(cache, item.icon.get(), CRect(at.x, at.y, at.x + item.iconWidth, at.y + item.iconHeight),
                           CRect(frame * item.iconWidth, 0, (frame + 1) * item.iconWidth, item.iconHeight));
      }
      // Disabled (state 3) falls through to the normal row colour.
      const ARGB colour = state == 2 ? m_rowSelectText : state == 1 ? m_rowHoverText : m_rowText;
      MRender::DrawText(cache, r, item.text, colour, GetGDIFont(), kTextCenter | kTextVCenter);
    }
  }
}
