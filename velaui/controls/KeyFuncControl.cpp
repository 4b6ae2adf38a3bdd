/*
 * Shows a clickable on-screen keyboard: a top row of icon buttons from kIconButtons, then rows of
 * key items. Each item has a content-relative rectangle, an item code, a text and two further
 * values. InitItemInfo builds the layout after clearing any old one. Mouse moves track m_hover,
 * set the cursor and show a tooltip for items coded above kLastKeyCode; a press records m_clicked
 * and sends kNotifyPressed, after which GetCurItemData reports the pressed item. The recursive
 * m_itemLock guards m_items, and all four indices into it are reset whenever the list is cleared.
 */
#include "KeyFuncControl.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"
#include "PaintManager.h"
#include "WindowServices.h"

namespace {

const bool kRegistered = ControlFactory::Register(
    "KeyFuncControl", [](MObject* parent, UINT id, CRect rect, const std::string&, int visible, int) {
      // The factory's enabled argument is not passed on.
      return std::make_unique<KeyFuncControl>(parent, id, rect, visible);
    });

// The icon buttons of the top row, left to right: item code and icon.
constexpr struct {
  int code;
  const char* icon;
} kIconButtons[] = {
    {249, "icon//icon_pc.png"},          {242, "icon//icon_cal.png"},
    {240, "icon//icon_email.png"},       {232, "icon//icon_multimedia.png"},
    {238, "icon//icon_playpause.png"},   {236, "icon//icon_stop.png"},
    {237, "icon//icon_pre.png"},         {239, "icon//icon_next.png"},
    {233, "icon//icon_vol_down.png"},    {234, "icon//icon_vol_up.png"},
    {235, "icon//icon_vol_mute.png"},    {241, "icon//icon_home.png"},
    {246, "icon//icon_web_refresh.png"}, {245, "icon//icon_web_stop.png"},
    {243, "icon//icon_web_backward.png"}, {244, "icon//icon_web_foreward.png"},
    {248, "icon//icon_favorites.png"},   {247, "icon//icon_web_search.png"},
};
// Icon buttons stand 50 pixels apart and are 43 wide, which leaves a 7-pixel gap; the eighteenth
// button starts at x 850.
constexpr int kIconButtonPitch = 50;
constexpr int kIconButtonWidth = 43;
constexpr int kIconButtonHeight = 28;

}  // namespace

KeyFuncControl::KeyFuncControl(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, "", visible, 1) {}

// ------------------------------------------------------------------ items

std::shared_ptr<MImage> KeyFuncControl::LoadIcon(const std::string& name) {
  // Through the window's skin cache when there is one, so every chooser of
  // the window shares the pictures.
  if (m_manager) {
    // Returns null when the skin cache gives no record.
    auto record = m_manager->AddImgResInfo(name, 1);
    return record ? record->image : nullptr;
  }
  std::shared_ptr<MImage> icon;
  int width = 0, height = 0;
  // The frame sizes that LoadIconStrip reports are not kept.
  LoadIconStrip(name, 1, icon, width, height);
  return icon;
}

void KeyFuncControl::AddKeyItem(const std::string& text, int itemData, CRect rect, const std::string& iconName) {
  Item item;
  item.text = text;
  item.itemData = itemData;
  item.rect = rect;
  // A missing icon leaves the item without one; its (empty) text is drawn.
  if (!iconName.empty()) item.icon = LoadIcon(iconName);
  // The icon is loaded before the lock is taken; only the push onto m_items is guarded.
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  m_items.push_back(std::move(item));
}

void KeyFuncControl::AddKeyRun(int y, int x, int pitch, std::initializer_list<Key> keys) {
  for (const Key& key : keys) {
    AddKeyItem(key.label, key.code, CRect(x, y, x + key.width, y + key.height), "");
    // x advances by pitch whatever a key's width, so a key wider than pitch would overlap the next
    // one. Every wider key in InitItemInfo is alone in its run or is the last key of it.
    x += pitch;
  }
}

void KeyFuncControl::InitItemInfo() {
  // Clearing first means InitItemInfo can be called again without doubling the items.
  ClearItems();
  int x = 0;
  for (const auto& button : kIconButtons) {
    AddKeyItem("", button.code, CRect(x, 0, x + kIconButtonWidth, kIconButtonHeight), button.icon);
    x += kIconButtonPitch;
  }

  // Key rows sit at y 38, 76, 109, 142, 175 and 208 below the 28-pixel icon row, and each
  // AddKeyRun call starts a block at its own x.
  AddKeyRun(38, 0, 39, {{"Esc", 41}});
  AddKeyRun(38, 78, 39, {{"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61}});
  AddKeyRun(38, 260, 39, {{"F5", 62}, {"F6", 63}, {"F7", 64}, {"F8", 65}});
  AddKeyRun(38, 442, 39, {{"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69}});
  AddKeyRun(38, 616, 39, {{"Print", 70}, {"Scroll Lock", 71}, {"Pause", 72}});

  AddKeyRun(76, 0, 39,
            {{"~", 53}, {"1", 30}, {"2", 31}, {"3", 32}, {"4", 33}, {"5", 34}, {"6", 35}, {"7", 36}, {"8", 37},
             {"9", 38}, {"0", 39}, {"-", 45}, {"=", 46}, {"Back", 42, 88}});
  AddKeyRun(76, 616, 39, {{"Ins", 73}, {"Home", 74}, {"PgUp", 75}});
  AddKeyRun(76, 750, 39, {{"NumLock", 83}, {"/", 84}, {"*", 85}, {"-", 86}});

  AddKeyRun(109, 0, 39, {{"Tab", 43, 75}});
  AddKeyRun(109, 78, 39,
            {{"Q", 20}, {"W", 26}, {"E", 8}, {"R", 21}, {"T", 23}, {"Y", 28}, {"U", 24}, {"I", 12}, {"O", 18},
             {"P", 19}, {"[", 47, 35}, {"]", 48, 35}, {"\\", 49, 49}});
  AddKeyRun(109, 616, 39, {{"Del", 76}, {"End", 77}, {"PgDn", 78}});
  AddKeyRun(109, 750, 39, {{"7", 95}, {"8", 96}, {"9", 97}, {"+", 87, 36, 61}});

  AddKeyRun(142, 0, 39, {{"Caps", 57, 85}});
  AddKeyRun(142, 88, 39,
            {{"A", 4}, {"S", 22}, {"D", 7}, {"F", 9}, {"G", 10}, {"H", 11}, {"J", 13}, {"K", 14}, {"L", 15},
             {";", 51}, {"'", 52}, {"Enter", 40, 78}});
  AddKeyRun(142, 750, 39, {{"4", 92}, {"5", 93}, {"6", 94}});

  AddKeyRun(175, 0, 39, {{"Shift", 225, 101}});
  AddKeyRun(175, 104, 39,
            {{"Z", 29}, {"X", 27}, {"C", 6}, {"V", 25}, {"B", 5}, {"N", 17}, {"M", 16}, {",<", 54}, {".>", 55},
             {"/?", 56}, {"Shift", 229, 101}});
  AddKeyRun(175, 655, 39, {{"Up", 82}});
  AddKeyRun(175, 750, 39, {{"1", 89}, {"2", 90}, {"3", 91}, {"Enter", 88, 36, 61}});

  AddKeyRun(208, 0, 53, {{"Ctrl", 224, 50}, {"Win", 227, 50}, {"Alt", 226, 50}, {"Space", 44, 224}});
  AddKeyRun(208, 386, 53, {{"Alt", 230, 50}, {"Win", 231, 50}, {"App", 101, 50}, {"Ctrl", 228, 50}});
  AddKeyRun(208, 616, 39, {{"Left", 80}, {"Down", 81}, {"Right", 79}});
  AddKeyRun(208, 750, 39, {{"0", 98}, {".", 99, 75}});
  UpdateControl(1, 0);
}

void KeyFuncControl::ClearItems() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    m_items.clear();
  }
  m_hover = m_clicked = m_marked = m_tooltipIndex = -1;
  // The window's tooltip is cleared only when this control owns it, so a tooltip belonging to
  // another control stays.
  if (m_manager && m_manager->GetTooltipCtrlID() == static_cast<int>(m_id)) ClearTooltip();
  UpdateControl(1, 0);
}

void KeyFuncControl::SetItemDesc(int itemData, const std::string& text) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const Item& i) { return i.itemData == itemData; });
    // Unknown codes change nothing and cause no redraw; only the first item with the code gets the
    // new text.
    if (found == m_items.end()) return;
    found->text = text;
  }
  // Icon items show their text only as a tooltip, but key items draw it.
  UpdateControl(1, 0);
}

void KeyFuncControl::SetItemCheckByItemData(int itemData, int value, int value2) {
  // Any earlier press is forgotten. The mark goes to the first item that matches all three values,
  // and an itemData of 0 only clears.
  m_clicked = m_marked = -1;
  if (itemData != 0) {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    for (size_t i = 0; i < m_items.size(); ++i) {
      const Item& item = m_items[i];
      if (item.itemData == itemData && item.value == value && item.value2 == value2) {
        m_marked = static_cast<int>(i);
        break;
      }
    }
  }
  UpdateControl(0, 0);
}

// The first parameter is unused. Returns false, leaving the outputs untouched, when m_clicked is
// not an index into m_items.
bool KeyFuncControl::GetCurItemData(int&, int& itemData, int& value, int& value2, std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (m_clicked < 0 || m_clicked >= static_cast<int>(m_items.size())) return false;
  const Item& item = m_items[m_clicked];
  itemData = item.itemData;
  value = item.value;
  value2 = item.value2;
  text = item.text;
  return true;
}

int KeyFuncControl::GetItemCount() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  return static_cast<int>(m_items.size());
}

bool KeyFuncControl::GetItem(int index, Item& item) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
  // The item is copied under the lock, so the caller's copy stays valid after the list changes.
  item = m_items[index];
  return true;
}

CRect KeyFuncControl::GetItemRect(int index) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  return ItemWindowRectLocked(index);
}

// The caller must hold m_itemLock. Item rectangles are relative to the content, so this adds the
// control's origin and subtracts the scroll offset. Example: a control at (10, 20) with scroll (0,
// 30) turns an item top of 38 into a window top of 28.
CRect KeyFuncControl::ItemWindowRectLocked(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return {};
  const CSize offset = GetScrollOffset();
  CRect rect = m_items[index].rect;
  rect.OffsetRect(m_rect.left - offset.cx, m_rect.top - offset.cy);
  return rect;
}

// Takes a content point, which is a window point plus the scroll offset, and subtracts only the
// control's origin. The first item containing the point wins; otherwise the result is -1.
int KeyFuncControl::ItemAtLocked(CPoint contentPoint) const {
  const CPoint p(contentPoint.x - m_rect.left, contentPoint.y - m_rect.top);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].rect.PtInRect(p)) return static_cast<int>(i);
  }
  return -1;
}

// ------------------------------------------------------------------ mouse

int KeyFuncControl::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  // The point arrives shifted by the scroll offset; the control's own
  // rectangle is tested with the window point.
  const CSize offset = GetScrollOffset();
  const CPoint windowPoint(point.x - offset.cx, point.y - offset.cy);
  const int before = m_hover;
  // The tooltip's text and place are copied out, so SetTooltip runs after the lock has been
  // released.
  std::string tip;
  CRect tipRect;
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    const int count = static_cast<int>(m_items.size());
    // Uses the content point against the item rectangle moved by the control's origin, the same
    // mapping that ItemAtLocked applies.
    const auto stillHovered = [&] {
      if (m_hover < 0 || m_hover >= count) return false;
      CRect rect = m_items[m_hover].rect;
      rect.OffsetRect(m_rect.left, m_rect.top);
      return rect.PtInRect(point);
    };
    const bool inside = m_rect.PtInRect(windowPoint);
    const bool left = m_pointerInside && !inside;
    m_pointerInside = inside;
    if (!inside) {
      // A page hands a move that enters one of its controls to all of
      // them; outside, the pointer belongs to a sibling that may just have
      // set its own shape, so only the move that leaves the chooser gives
      // the arrow back.
      if (left) Services().SetCursor(WindowServices::Cursor::kArrow);
      if (m_manager && m_manager->GetTooltipCtrlID() == static_cast<int>(m_id)) ClearTooltip();
      m_hover = m_tooltipIndex = -1;
    } else if (stillHovered()) {
      Services().SetCursor(WindowServices::Cursor::kHand);
      const Item& item = m_items[m_hover];
      // The tooltip is set again only when the hovered item differs from the one that last
      // received it.
      if (item.itemData > kLastKeyCode && !item.text.empty() && m_hover != m_tooltipIndex) {
        m_tooltipIndex = m_hover;
        tip = item.text;
        tipRect = ItemWindowRectLocked(m_hover);
      }
    } else {
      m_hover = m_tooltipIndex = -1;
      ClearTooltip();
      // The hover is cleared and then found again, so a pointer inside the control but over no
      // item ends with m_hover at -1 and the arrow cursor.
      m_hover = ItemAtLocked(point);
      // The pointer's item shows at once: hand cursor and, for an icon
      // button with a text, its tooltip.
      Services().SetCursor(m_hover >= 0 ? WindowServices::Cursor::kHand : WindowServices::Cursor::kArrow);
      if (m_hover >= 0 && m_items[m_hover].itemData > kLastKeyCode && !m_items[m_hover].text.empty()) {
        m_tooltipIndex = m_hover;
        tip = m_items[m_hover].text;
        tipRect = ItemWindowRectLocked(m_hover);
      }
    }
  }
  if (!tip.empty()) SetTooltip(tip, tipRect);
  // Only the look of the items changes: the cached keyboard is reused.
  if (m_hover != before) UpdateControl(0, 0);
  return 0;
}

int KeyFuncControl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const CSize offset = GetScrollOffset();
  // A press outside the control still repaints and returns 1, but leaves m_clicked as it was and
  // sends nothing.
  const bool inside = m_rect.PtInRect(CPoint(point.x - offset.cx, point.y - offset.cy));
  if (inside) {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    // The item under the press, even when no move announced it.
    m_hover = ItemAtLocked(point);
    m_clicked = m_hover;
  }
  UpdateControl(0, 0);
  // The parent may clear or remove the chooser while handling the press:
  // nothing touches the control afterwards.
  if (inside) SendMessageW(kNotifyPressed, static_cast<WPARAM>(static_cast<intptr_t>(m_clicked)), 0);
  return 1;
}

int KeyFuncControl::OnControlLButtonUp(UINT, CPoint) { return 0; }

// Every scroll is reported as handled without changing anything here.
int KeyFuncControl::OnControlScroll(int, UINT, CPoint) { return 1; }

// ------------------------------------------------------------------ drawing

int KeyFuncControl::FrameOf(int index) const {
  // A marked or pressed item shows as pressed even while it is hovered.
  if (index == m_marked || index == m_clicked) return kFramePressed;
  return index == m_hover ? kFrameHover : kFrameNormal;
}

void KeyFuncControl::RenderItem(MDC& dc, const Item& item, const CRect& dest, int frame) {
  if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    // Frames beyond the skin strip fall back to the normal look.
    if (frame >= m_imageCount) frame = kFrameNormal;
    // Keys up to kStretchWidth take their frame as a plain scaled image; wider keys go through
    // DrawImageFrame with kItemCorner.
    if (dest.Width() <= kStretchWidth) {
      MRender::DrawImage(dc, image, dest, CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
    } else {
      MRender::DrawImageFrame(dc, image, dest, frame * m_frameWidth, 0, m_frameWidth, m_frameHeight, kItemCorner);
    }
  }
  if (item.icon) {
    const CPoint at = MRender::GetOriginPoint(dest, kIconSize, kIconSize, kTextCenter, kTextVCenter);
    MRender::DrawImage(dc, item.icon.get(), CRect(at.x, at.y, at.x + kIconSize, at.y + kIconSize),
                       CRect(0, 0, item.icon->Width(), item.icon->Height()));
  } else if (!item.text.empty()) {
    MFont font = GetGDIFont();
    // Labels are drawn in the plain style whatever the control font's style is.
    font.style = 0;
    UINT format = kTextCenter | kTextVCenter | kTextWordBreak;
    if (item.text.find(' ') == std::string::npos) {
      // A single word is never split over two lines ("NumLo-ck"): it gets
      // smaller until it fits its key.
      format = kTextCenter | kTextVCenter | kTextSingleLine;
      // Example: a 40-pixel label on a 36-pixel key is tried one size smaller at a time until it
      // is at most 34 wide. At kMinLabelSize it is drawn even if it still overflows.
      while (font.size > kMinLabelSize &&
             MRender::GetTextBounds(font, kTextSingleLine, item.text).cx > dest.Width() - 2) {
        --font.size;
      }
    }
    MRender::DrawText(dc, dest, item.text, m_textColour, font, format);
  }
}

void KeyFuncControl::DrawControl(HDC& dc, CRect) {
  const int width = m_rect.Width(), height = m_rect.Height();
  // The lock is held for the whole paint, so items cannot change between the cached pass and the
  // overlay.
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  const CSize offset = GetScrollOffset();
  // Slot 0: the keyboard with every item in its normal look; slot 1: the
  // background alone, which an item drawn in another look is laid on.
  DrawCachedStates(*dc, 2, 0, [&](MDC& cache, const CRect& slot, int state) {
    // This callback draws no items into slot 1.
    if (state != 0) return;
    for (const Item& item : m_items) {
      CRect dest = item.rect;
      // Items are moved from content coordinates to slot coordinates, and only those touching the
      // slot are drawn.
      dest.OffsetRect(slot.left - offset.cx, slot.top - offset.cy);
      if (dest.Intersects(slot)) RenderItem(cache, item, dest, kFrameNormal);
    }
  });
  // The overlay reads slot 1 from a cache two control-widths wide. When the cache is missing or
  // has another size, only the cached keyboard is shown.
  if (!m_cache || m_cache->Width() != 2 * width || m_cache->Height() != height) return;

  for (int index : {m_hover, m_clicked, m_marked}) {
    // Items in their normal look are already correct in the cached keyboard.
    if (index < 0 || index >= static_cast<int>(m_items.size()) || FrameOf(index) == kFrameNormal) continue;
    CRect shown;
    if (!shown.IntersectRect(ItemWindowRectLocked(index), m_rect)) continue;
    // The item's visible part is first covered with background from slot 1, which starts at x
    // offset width. Example: a 900-wide control at x 10, with the item showing from x 60, copies
    // from x 950 of the cache.
    dc->Copy(*m_cache,
             CRect(width + shown.left - m_rect.left, shown.top - m_rect.top, width + shown.right - m_rect.left,
                   shown.bottom - m_rect.top),
             shown.left, shown.top);
    // Drawing is clipped to the visible part, because the item's rectangle can reach past the
    // control when it is scrolled.
    const MDC::ClipScope clip(*dc, shown);
    RenderItem(*dc, m_items[index], ItemWindowRectLocked(index), FrameOf(index));
  }
}
