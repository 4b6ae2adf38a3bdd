/*
 * Runs a keyboard picture control whose keys come in through AddKeyItem and are hit-tested and
 * drawn in picture coordinates, shifted by the picture offset. All key state sits behind
 * m_itemLock: colours, checks, hover and selection indices, and the preview frames cut from one
 * byte per key. Render draws everything except the selection band into a cached bitmap, as plain
 * keys in kModeNone or as outlines on the picture otherwise. OnControlTimer steps the preview
 * frames. The mouse handlers track hover and tips, select keys with a click or a dragged band, and
 * send click notifications to the parent after the lock is released.
 */
#include "KeyboardCtrl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ControlFactory.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "PaintManager.h"
#include "WindowServices.h"

namespace {

const bool kRegistered = ControlFactory::Register<KeyboardCtrl>("KeyboardCtrl");

constexpr ARGB kLabelColour = 0xFFFFFFFF;
constexpr ARGB kLabelShadow = 0xFF505050;
// Key outlines: corner radii of a 24th of the key, a 2-pixel pen.
constexpr int kOutlineRoundness = 12;
constexpr int kOutlinePen = 2;
// The label font is this many pixels at scale 1.
constexpr double kLabelSize = 10.0;
// An icon under a label sits in the key's bottom 20 pixels.
constexpr int kIconBand = 20;
// Preview outlines are cyan, as bright as the frame's byte for the key.
constexpr ARGB kPreviewRgb = 0x0000FFFF;
// Key sizes whose outline coverage is kept; a layout has a handful.
constexpr size_t kMaxOutlineMasks = 64;

// Normalises two drag corners into a rectangle, in whatever order they were given: corners (30,20)
// and (10,40) give (10,20,30,40). A band thinner than kMinBand on either axis comes back empty, so
// a click with no drag selects nothing.
CRect Band(CPoint a, CPoint b) {
  const CRect band(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  if (band.Width() < KeyboardCtrl::kMinBand || band.Height() < KeyboardCtrl::kMinBand) return {};
  return band;
}

}  // namespace

KeyboardCtrl::KeyboardCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MPanel(parent, id, rect, title, visible, enabled) {}

KeyboardCtrl::KeyboardCtrl(MObject* parent, UINT id, CRect rect, int visible)
    : KeyboardCtrl(parent, id, rect, "", visible, 1) {}

KeyboardCtrl::~KeyboardCtrl() = default;

void KeyboardCtrl::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  AddMTimer();
  SetControlRect(m_rect);
}

// Each resize resets the scale and offsets, but only once SetWidthAndHeight has given a picture
// size with both sides positive.
void KeyboardCtrl::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  if (m_pictureWidth > 0 && m_pictureHeight > 0) PlacePicture();
  UpdateControl(1, 0);
}

void KeyboardCtrl::SetControlVisible(int visible) {
  MPanel::SetControlVisible(visible);
  if (!visible) {
    // A page that goes away takes its hover and tip with it.
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    m_hover = -1;
    SetTips(nullptr, CRect(), false);
  }
}

// Centres the picture horizontally and keeps its top at the control's top. For example, an
// 800-pixel control with a 700-pixel picture gives an offset of 50. A picture wider than the
// control gives a negative offset.
void KeyboardCtrl::PlacePicture() {
  m_scale = 1.0;
  m_offsetY = 0;
  m_offsetX = (m_rect.Width() - m_pictureWidth) / 2;
}

// Key rects are stored relative to the picture, so hit tests against window points add the picture
// offset and the control's own origin.
CRect KeyboardCtrl::KeyWindowRect(const KEY_INFO& key) const {
  CRect rect = key.rect;
  rect.OffsetRect(m_offsetX + m_rect.left, m_offsetY + m_rect.top);
  return rect;
}

// ------------------------------------------------------------------ items

KEY_INFO* KeyboardCtrl::FindKey(uint32_t keyValue) {
  // Linear search that returns the first key with this value, so a duplicate value is never
  // reached. Callers hold m_itemLock.
  for (auto& item : m_items) {
    if (item->keyValue == keyValue) return item.get();
  }
  return nullptr;
}

KEY_INFO* KeyboardCtrl::ItemAt(int index) {
  // Bounds-checked lookup. The -1 that means "no hover" or "no selection" yields nullptr.
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].get() : nullptr;
}

// The icon is loaded before the lock is taken. The returned index is the key's position in m_items
// and is also stored in the key itself.
int KeyboardCtrl::AddKeyItem(const std::string& name, const std::string& text, uint32_t keyValue, CRect rect,
                             const std::string& iconName) {
  auto key = std::make_unique<KEY_INFO>();
  key->keyValue = keyValue;
  key->name = name;
  key->text = text;
  key->rect = rect;
  key->colour = kDefaultKeyColour;
  if (!iconName.empty()) LoadIconStrip(iconName, 1, key->icon, key->iconWidth, key->iconHeight);
  int index;
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    index = key->index = static_cast<int>(m_items.size());
    m_items.push_back(std::move(key));
    // The preview data is cut into frames of one byte per key.
    RecountFrames();
  }
  // Data given before the keys makes frames only now.
  WakeAnimation();
  return index;
}

void KeyboardCtrl::ClearItem() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    m_items.clear();
    // Indices into the old list would name keys of the next one.
    m_hover = -1;
    m_selected = -1;
    RecountFrames();
    SetTips(nullptr, CRect(), false);
  }
  UpdateControl(1, 0);
}

// The pointers refer to keys that m_items owns; ClearItem destroys them.
std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  std::vector<KEY_INFO*> items;
  items.reserve(m_items.size());
  for (auto& item : m_items) items.push_back(item.get());
  return items;
}

int KeyboardCtrl::GetItemCount() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  return static_cast<int>(m_items.size());
}

int KeyboardCtrl::GetCheckItemCount() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](auto& item) { return item->check != 0; }));
}

void KeyboardCtrl::SetKeyCheck(uint32_t keyValue, int mark) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) key->check = mark;
}

void KeyboardCtrl::ResetAllItemCheck() { ResetAllItemCheck(0); }

void KeyboardCtrl::ResetAllItemCheck(int mark) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    for (auto& item : m_items) item->check = mark;
    m_selected = -1;
  }
  UpdateControl(1, 0);
}

// Accepts -1 to clear the selection and ignores any other index that names no key. It does not
// repaint.
void KeyboardCtrl::SetSelectItem(int index) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (index == -1 || ItemAt(index)) m_selected = index;
}

// ------------------------------------------------------------------ colours

void KeyboardCtrl::SetKeyColor(uint32_t keyValue, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) key->colour = colour;
}

COLORREF KeyboardCtrl::GetKeyColor(uint32_t keyValue) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  const KEY_INFO* key = FindKey(keyValue);
  return key ? key->colour : 0;
}

void KeyboardCtrl::ResetAllItemsColor(COLORREF colour) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    for (auto& item : m_items) item->colour = colour;
  }
  UpdateControl(1, 0);
}

// Recolours the selected key and every checked key, for example the keys picked with a band.
void KeyboardCtrl::SetAllSelectColor(COLORREF colour) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      if (i == m_selected || m_items[i]->check) m_items[i]->colour = colour;
    }
  }
  UpdateControl(1, 0);
}

void KeyboardCtrl::SetLightModeColor(int white, COLORREF colour) {
  ResetAllItemsColor(white ? 0xFFFFFF : colour);
}

// A repeated brightness returns early with no repaint. Otherwise every key takes kMusicColour, and
// the brightness itself is only recorded.
void KeyboardCtrl::SetMusicBrightness(int brightness) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    if (brightness == m_musicBrightness) return;
    for (auto& item : m_items) item->colour = kMusicColour;
    m_musicBrightness = brightness;
  }
  UpdateControl(1, 0);
}

// ------------------------------------------------------------------ picture and modes

int KeyboardCtrl::SetKeyboardImage(const std::string& fileName) {
  // SkinPath refuses names that would leave the skin folder.
  const std::string path = MSkinCache::SkinPath(fileName);
  auto picture = path.empty() ? nullptr : MRender::LoadImageFromFile(path);
  // Returns 1 only when the image loaded. A failed or refused load still replaces the picture with
  // nothing.
  const int loaded = picture ? 1 : 0;
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    // A model without a picture must not go on showing the last one.
    m_picture = std::move(picture);
  }
  UpdateControl(1, 0);
  return loaded;
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height) {
  // Negative sizes are clamped to 0. Placement waits until the control has a rect, and
  // SetControlRect redoes it later.
  m_pictureWidth = std::max(0, width);
  m_pictureHeight = std::max(0, height);
  if (!m_rect.IsRectEmpty()) PlacePicture();
  UpdateControl(1, 0);
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
  // Modes outside kModeNone to kModeMusic are ignored silently.
  if (mode < kModeNone || mode > kModeMusic) return;
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    m_mode = mode;
  }
  UpdateControl(1, 0);
  WakeAnimation();
}

// Called with m_itemLock held. For example, 100 keys and 450 bytes of data give 4 frames, and the
// last 50 bytes are never shown. A current frame beyond the new count restarts at frame 0.
void KeyboardCtrl::RecountFrames() {
  const size_t keys = m_items.size();
  // No keys, or less data than one frame: no frames, and nothing divides by
  // zero or reads past the data.
  m_frameCount = keys == 0 ? 0 : static_cast<int>(m_previewData.size() / keys);
  if (m_currentFrame >= m_frameCount) m_currentFrame = 0;
}

// New data always restarts playback at frame 0 with a fresh tick count.
void KeyboardCtrl::SetLightModeData(const unsigned char* data, int length) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    if (length <= 0 || !data) {
      m_previewData.clear();
    } else {
      m_previewData.assign(data, data + length);
    }
    m_currentFrame = 0;
    m_tickCounter = 0;
    RecountFrames();
  }
  UpdateControl(1, 0);
  WakeAnimation();
}

// Higher speeds mean fewer timer ticks per frame: speed 0 holds each frame for 5 ticks and speed 3
// for 2. Any other value, negatives included, gives 1.
void KeyboardCtrl::SetLightSpeed(int speed) {
  switch (speed) {
    case 0:
      m_ticksPerFrame = 5;
      break;
    case 1:
      m_ticksPerFrame = 4;
      break;
    case 2:
      m_ticksPerFrame = 3;
      break;
    case 3:
      m_ticksPerFrame = 2;
      break;
    default:
      m_ticksPerFrame = 1;
      break;
  }
}

int KeyboardCtrl::GetFrameCount() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  return m_frameCount;
}

int KeyboardCtrl::GetCurrentFrame() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  return m_currentFrame;
}

bool KeyboardCtrl::IsAnimationRunning() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  // The first step hands the hover repaints over to the timer
  // (RepaintForState), so it is taken even while no preview moves.
  return !m_animationFlag || (m_mode == kModePreview && m_frameCount > 0);
}

int KeyboardCtrl::OnControlTimer() {
  // From now on the animation step drives this control's repaints.
  m_animationFlag = 1;
  if (!m_visible) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (m_mode != kModePreview) return 1;
  if (m_frameCount <= 0) return 0;
  // Before any speed is set every tick shows the next frame.
  if (++m_tickCounter >= m_ticksPerFrame) {
    m_tickCounter = 0;
    m_currentFrame = (m_currentFrame + 1) % m_frameCount;
    UpdateControl(1, 0);
  }
  return 1;
}

// ------------------------------------------------------------------ tips

void KeyboardCtrl::EnableKBTips(bool on) {
  // The tip is hidden before the flag clears, because SetTips does nothing once tips are disabled.
  if (!on) SetTips(nullptr, CRect(), false);
  m_tipsEnabled = on;
}

void KeyboardCtrl::SetTipKey(uint32_t keyValue, const std::string& line1, const std::string& line2) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) {
    key->tipLine1 = line1;
    key->tipLine2 = line2;
  }
}

void KeyboardCtrl::ResetTipKey() {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  for (auto& item : m_items) {
    item->tipLine1.clear();
    item->tipLine2.clear();
  }
}

void KeyboardCtrl::SetKeyDesc(uint32_t keyValue, const std::string& desc) {
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) {
    // The name is the label drawn on the key, and the text is the tip's title, so both take the
    // description.
    key->name = desc;
    key->text = desc;
  }
}

// Tips are created lazily and anchored at the middle of the key's top edge in screen coordinates.
// For example, a key spanning x 100 to 140 with top 50, in a window at (200,300), anchors at
// (320,350). A key without its own tip lines shows its text, the control title, and its text
// again.
void KeyboardCtrl::SetTips(const KEY_INFO* key, CRect keyRect, bool show) {
  if (!m_tipsEnabled) return;
  if (!show) {
    if (m_tips) m_tips->Hide();
    return;
  }
  if (!key || !m_manager || !m_manager->GetPaintWnd()) return;
  if (!m_tips) m_tips = std::make_unique<CKeyboardTips>();
  if (!m_tips->Open(m_manager->GetPaintWnd())) return;
  const CRect window = Services().GetWindowRect(m_manager->GetPaintWnd());
  const CPoint anchor((keyRect.left + keyRect.right) / 2 + window.left, keyRect.top + window.top);
  if (!key->tipLine1.empty() || !key->tipLine2.empty()) {
    m_tips->SetAirBladderMsg(key->text, key->tipLine1, key->tipLine2, anchor);
  } else {
    m_tips->SetAirBladderMsg(key->text, m_title, key->text, anchor);
  }
  m_tips->Show();
}

// ------------------------------------------------------------------ input

void KeyboardCtrl::RepaintForState() {
  // Once the animation step runs for this control it repaints it anyway.
  if (!m_animationFlag) UpdateControl(1, 0);
}

void KeyboardCtrl::ClearFrameSelect() {
  m_frameArmed = false;
  m_frameActive = false;
  m_frameStart = m_frameCurrent = CPoint();
}

// Every key's check is replaced by whether its window rect meets the band, so earlier checks are
// lost. A band below the minimum size clears all checks.
void KeyboardCtrl::UpdateFrameSelect() {
  const CRect band = Band(m_frameStart, m_frameCurrent);
  for (auto& item : m_items) item->check = band.IsRectEmpty() ? 0 : KeyWindowRect(*item).Intersects(band);
  UpdateControl(1, 0);
}

int KeyboardCtrl::OnControlMouseMove(UINT flags, CPoint point) {
  if (!m_enabled) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  const bool inside = m_rect.PtInRect(point);
  // A band drag needs a button-down inside the control to arm it, a held button, and a move of
  // more than kFrameStep on either axis since the last recorded point.
  if (m_frameSelectEnabled && m_frameArmed && inside && (flags & (MK_LBUTTON | MK_RBUTTON)) &&
      (std::abs(point.x - m_frameCurrent.x) > kFrameStep || std::abs(point.y - m_frameCurrent.y) > kFrameStep)) {
    m_frameCurrent = point;
    m_frameActive = true;
    UpdateFrameSelect();
  }
  // While a band is being dragged, hover and tips stay frozen.
  if (m_frameActive) return 0;

  const int before = m_hover;
  if (!inside) {
    m_hover = -1;
    SetTips(nullptr, CRect(), false);
  } else {
    // While the pointer stays on the hovered key, its tip is refreshed and nothing repaints.
    if (const KEY_INFO* hovered = ItemAt(m_hover)) {
      const CRect rect = KeyWindowRect(*hovered);
      if (rect.PtInRect(point)) {
        SetTips(hovered, rect, true);
        return 0;
      }
    }
    m_hover = -1;
    SetTips(nullptr, CRect(), false);
    // A newly hovered key gets no tip yet; the tip appears on the next move that stays inside that
    // key.
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      if (KeyWindowRect(*m_items[i]).PtInRect(point)) {
        m_hover = i;
        break;
      }
    }
  }
  if (m_hover != before) RepaintForState();
  return 0;
}

int KeyboardCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (m_frameActive) {
    ClearFrameSelect();
    UpdateControl(1, 0);
  }
  const int before = m_selected;
  if (m_rect.PtInRect(point)) {
    m_frameStart = m_frameCurrent = point;
    m_frameArmed = true;
    // Pressing selects whatever key is hovered, possibly none (-1), and arms a possible band drag.
    m_selected = m_hover;
  } else {
    ClearFrameSelect();
  }
  if (m_selected != before) RepaintForState();
  return 1;
}

int KeyboardCtrl::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  WPARAM index = kNoKey;
  LPARAM keyValue = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    if (m_frameActive) UpdateControl(1, 0);
    ClearFrameSelect();
    // A release outside the control sends no notification.
    if (!m_rect.PtInRect(point)) return 0;
    m_currentKeyValue = 0;
    if (KEY_INFO* key = ItemAt(m_selected)) {
      if (m_mode == kModeUser) {
        // In user mode a click toggles the key between the custom colour and 0.
        key->colour = key->colour == m_customColour ? 0 : m_customColour;
        UpdateControl(1, 0);
      }
      m_currentKeyValue = key->keyValue;
      index = static_cast<WPARAM>(m_selected);
      keyValue = static_cast<LPARAM>(key->keyValue);
    }
  }
  // Outside the lock: the parent may change the items in return.
  SendMessageW(kNotifyClicked, index, keyValue);
  return 1;
}

int KeyboardCtrl::OnControlRButtonDown(UINT, CPoint point) {
  // Only arms a band. Selection for the right button happens on release.
  if (!m_enabled || !m_frameSelectEnabled) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  if (m_rect.PtInRect(point)) {
    m_frameStart = m_frameCurrent = point;
    m_frameArmed = true;
  } else {
    ClearFrameSelect();
  }
  return 1;
}

int KeyboardCtrl::OnControlRButtonUp(UINT, CPoint point) {
  // A disabled keyboard offers no context menu either.
  if (!m_enabled) return 0;
  UINT code = kNotifyRightUp;
  WPARAM index = kNoKey;
  LPARAM keyValue = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(m_itemLock);
    // Ending a band drag sends kNotifyRightUpOutside with index 0 and no key value, instead of
    // selecting a key.
    if (m_frameActive) {
      ClearFrameSelect();
      UpdateControl(1, 0);
      code = kNotifyRightUpOutside;
      index = 0;
    } else {
      m_frameArmed = false;
      if (!m_rect.PtInRect(point)) return 0;
      const int before = m_selected;
      m_selected = m_hover;
      const KEY_INFO* key = ItemAt(m_selected);
      m_currentKeyValue = key ? key->keyValue : 0;
      if (key) {
        index = static_cast<WPARAM>(m_selected);
        keyValue = static_cast<LPARAM>(key->keyValue);
      }
      if (m_selected != before) RepaintForState();
    }
  }
  SendMessageW(code, index, keyValue);
  return 1;
}

// ------------------------------------------------------------------ drawing

cairo_surface_t* KeyboardCtrl::OutlineMask(int width, int height) {
  // Masks are cached per key size, so keys of equal size share one mask whatever their colour. The
  // returned pointer is valid until the cache is cleared, which happens all at once when it
  // reaches kMaxOutlineMasks entries.
  const auto size = std::make_pair(width, height);
  if (auto found = m_outlineMasks.find(size); found != m_outlineMasks.end()) return found->second.get();
  auto shape = MRender::CreateARGB32Bitmap(width, height);
  if (!shape) return nullptr;
  MRender::DrawRoundRectangle(*shape, 0, 0, width, height, kOutlineRoundness, 0, kOutlinePen, true, 0xFFFFFFFF);
  std::shared_ptr<cairo_surface_t> mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height),
                                        cairo_surface_destroy);
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The outline's coverage is the alpha of the white shape.
  shape->Flush();
  cairo_surface_flush(mask.get());
  const auto* from = reinterpret_cast<const uint8_t*>(shape->Pixels());
  uint8_t* to = cairo_image_surface_get_data(mask.get());
  const int toStride = cairo_image_surface_get_stride(mask.get());
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(from + y * shape->Stride());
    // Takes the top byte of each 32-bit ARGB pixel, which is its alpha, into the
    // one-byte-per-pixel mask.
    for (int x = 0; x < width; ++x) to[y * toStride + x] = static_cast<uint8_t>(row[x] >> 24);
  }
  cairo_surface_mark_dirty(mask.get());
  if (m_outlineMasks.size() >= kMaxOutlineMasks) m_outlineMasks.clear();
  m_outlineMasks.emplace(size, mask);
  return mask.get();
}

void KeyboardCtrl::DrawOutline(MDC& dc, const CRect& rect, ARGB colour) {
  // Fully transparent colours and empty rects draw nothing. If no mask can be built, the outline
  // is drawn directly instead.
  if (AlphaOf(colour) == 0 || rect.IsRectEmpty()) return;
  cairo_surface_t* mask = OutlineMask(rect.Width(), rect.Height());
  if (!mask) {
    MRender::DrawRoundRectangle(dc, rect.left, rect.top, rect.Width(), rect.Height(), kOutlineRoundness, 0,
                                kOutlinePen, true, colour);
    return;
  }
  cairo_t* cr = dc.Cairo();
  cairo_save(cr);
  // The colour's alpha scales the mask, so a preview byte of 128 gives a half-transparent outline.
  cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        AlphaOf(colour) / 255.0);
  cairo_mask_surface(cr, mask, rect.left, rect.top);
  cairo_restore(cr);
}

void KeyboardCtrl::DrawTextAndIcon(MDC& dc, const KEY_INFO& key, const CRect& rect) {
  MFont font = GetGDIFont();
  // The font size follows m_scale and never drops below 1.
  font.size = std::max(1, static_cast<int>(std::lround(kLabelSize * m_scale)));
  const UINT format = kTextCenter | kTextVCenter | kTextSingleLine;
  const auto label = [&](CRect area) {
    if (key.name.empty()) return;
    CRect shadow = area;
    shadow.OffsetRect(1, 1);
    MRender::DrawText(dc, shadow, key.name, kLabelShadow, font, format);
    MRender::DrawText(dc, area, key.name, kLabelColour, font, format);
  };
  // With both an icon and a label, the label fills the key above the bottom kIconBand pixels and
  // the icon's top sits at that band. For a 60-pixel key, the label takes the top 40 pixels. An
  // icon alone is centred: a 24×24 icon in a 60×60 key starts at (18,18).
  if (!key.icon) {
    label(rect);
    return;
  }
  const int w = key.iconWidth, h = key.iconHeight;
  CPoint at(rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2);
  if (!key.name.empty()) {
    label(CRect(rect.left, rect.top, rect.right, rect.bottom - kIconBand));
    at.y = rect.bottom - kIconBand;
  }
  MRender::DrawImage(dc, key.icon.get(), CRect(at.x, at.y, at.x + w, at.y + h), CRect(0, 0, w, h));
}

void KeyboardCtrl::Render(MDC& cache) {
  // The cache holds the control alone, so keys sit at their picture place.
  const auto place = [this](const KEY_INFO& key) {
    CRect rect = key.rect;
    rect.OffsetRect(m_offsetX, m_offsetY);
    return rect;
  };
  // Plain mode needs no picture. Each key is filled one pixel inside its rect and labelled.
  if (m_mode == kModeNone) {
    for (auto& item : m_items) {
      const CRect rect = place(*item);
      CRect fill = rect;
      fill.DeflateRect(1, 1);
      MRender::DrawColor(cache, fill, kPlainKeyFill);
      DrawTextAndIcon(cache, *item, rect);
    }
    return;
  }
  // Without the picture there is nothing for the outlines to sit on.
  if (!m_picture) return;
  const CRect source(0, 0, m_picture->Width(), m_picture->Height());
  CRect dest = source;
  dest.OffsetRect(m_offsetX, m_offsetY);
  MRender::DrawImage(cache, m_picture.get(), dest, source);

  const size_t keys = m_items.size();
  for (size_t i = 0; i < keys; ++i) {
    const KEY_INFO& key = *m_items[i];
    switch (m_mode) {
      case kModeCustom:
        // Custom mode outlines only checked, hovered or selected keys.
        if (key.check || static_cast<int>(i) == m_hover || static_cast<int>(i) == m_selected) {
          DrawOutline(cache, place(key), kMarkColour);
        }
        break;
      case kModePreview: {
        unsigned brightness = 255;
        if (m_frameCount > 0) {
          // Frame bytes are laid out frame by frame, with one byte per key in item order. For
          // example, with 3 keys, frame 2 key 1 reads byte 7. Without frames, outlines are fully
          // bright.
          const size_t at = static_cast<size_t>(m_currentFrame) * keys + i;
          if (at < m_previewData.size()) brightness = m_previewData[at];
        }
        DrawOutline(cache, place(key), (brightness << 24) | kPreviewRgb);
        break;
      }
      default:  // user light and music: the key's own colour, opaque
        DrawOutline(cache, place(key), ColorRefToARGB(key.colour, 255));
        break;
    }
  }
}

void KeyboardCtrl::DrawControl(HDC& dc, CRect) {
  // The lock is held through rendering so that keys cannot change in the middle of a paint.
  std::lock_guard<std::recursive_mutex> guard(m_itemLock);
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect&, int) { Render(cache); });
  // The band is drawn over the cache on every paint, clipped to the control, and only in custom
  // mode while a drag is active.
  if (m_mode != kModeCustom || !m_frameActive) return;
  const CRect band = Band(m_frameStart, m_frameCurrent);
  if (band.IsRectEmpty()) return;
  const MDC::ClipScope clip(*dc, m_rect);
  MRender::DrawRectangle(*dc, band, 2, RGB((kBandColour >> 16) & 0xFF, (kBandColour >> 8) & 0xFF, kBandColour & 0xFF),
                         kPenDot);
}
