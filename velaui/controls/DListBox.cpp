/*
 * Keeps a list of text rows, each with an icon state and a long of item data, on top of MRowList.
 * MRowList is told of every insertion, removal, swap or clear, so its row bookkeeping matches
 * m_items. Mouse presses select the row found by TrackHover and send kNotifyPressed,
 * kNotifyClicked or kNotifyRightUp with that row's index. DrawRow paints one row at a time; the
 * row at m_editIndex shows only an optional marker, and PrepareEdit, EditRectFor and ApplyEdit
 * serve its edit field.
 */
#include "DListBox.h"

#include <algorithm>
#include <utility>

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"

namespace {
const bool kRegistered = ControlFactory::Register<DListBox>("DListBox");
}  // namespace

DListBox::DListBox(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MRowList(parent, id, rect, title, visible, enabled, kDefaultRowHeight) {
  // Renaming is for the lists whose page offers it.
  m_editEnabled = 0;
}

int DListBox::SetEditImage(const std::string& name, int count) {
  // Returns 0 and keeps the current edit image when there is no manager or the picture cannot be
  // loaded.
  if (!m_manager) return 0;
  auto record = m_manager->AddImgResInfo(name, count);
  if (!record || !record->image) return 0;
  m_editImage = std::move(record);
  UpdateControl(1, 0);
  return 1;
}

// ------------------------------------------------------------------ rows

int DListBox::AddString(const std::string& text, int iconState) { return InsertString(-1, text, iconState, 0); }

int DListBox::AddString(const std::string& text, long itemData, int iconState) {
  return InsertString(-1, text, iconState, itemData);
}

int DListBox::InsertString(int index, const std::string& text, int iconState, long itemData) {
  const int count = RowCount();
  // Index -1 appends, and so does 0 on an empty list, which has no row 0 to insert before. Any
  // other index must pass IsValidIndex, and the new row takes that position. Returns the new row's
  // index, or -1.
  const bool append = index == -1 || (index == 0 && count == 0);
  if (!append && !IsValidIndex(index)) return -1;
  const int at = append ? count : index;
  m_items.insert(m_items.begin() + at, std::make_unique<ListBoxItem>(ListBoxItem{text, iconState, itemData}));
  RowInserted(at);
  // The view scrolls to the end after every insertion, including insertions in the middle of the
  // list.
  ScrollToEnd();
  return at;
}

int DListBox::SetItemData(int index, long data) {
  if (!IsValidIndex(index)) return 0;
  m_items[index]->data = data;
  return 1;
}

// Out-of-range rows read as 0, which is the same as stored data of 0.
long DListBox::GetItemData(int index) const { return IsValidIndex(index) ? m_items[index]->data : 0; }

int DListBox::ModifyItemString(int index, const std::string& text) {
  if (!IsValidIndex(index)) return 0;
  m_items[index]->text = text;
  UpdateControl(1, 0);
  return 1;
}

std::string DListBox::GetItemText(int index) const { return IsValidIndex(index) ? m_items[index]->text : ""; }

int DListBox::GetItemIconState(int index) const { return IsValidIndex(index) ? m_items[index]->iconState : 0; }

int DListBox::FindString(const std::string& text) const {
  const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->text == text; });
  return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

int DListBox::FindItemData(long data) const {
  const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->data == data; });
  return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

int DListBox::SetCurData(long data) {
  const int index = FindItemData(data);
  // When no row has the data, the selection is left alone and -1 is returned.
  if (index >= 0) SetCurSel(index);
  return index;
}

long DListBox::GetCurData() const { return GetItemData(m_curSel); }

int DListBox::DeleteItem(int index) {
  if (!IsValidIndex(index)) return 0;
  m_items.erase(m_items.begin() + index);
  // m_items no longer holds the row by the time MRowList hears of the removal.
  RowRemoved(index);
  return 1;
}

void DListBox::DeleteAllItems() {
  m_items.clear();
  RowsCleared();
}

void DListBox::SwapItem(int a, int b) {
  // Invalid indices, or a swap of a row with itself, change nothing and tell MRowList nothing.
  if (!IsValidIndex(a) || !IsValidIndex(b) || a == b) return;
  std::swap(m_items[a], m_items[b]);
  RowsSwapped(a, b);
}

// ------------------------------------------------------------------ input

int DListBox::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  // A press may come without a move before it.
  TrackHover(point);
  if (m_hover >= 0) {
    // The row is read once, so Select, the notice and HideEdit all act on the same index.
    const int row = m_hover;
    Select(row);
    SendMessageW(kNotifyPressed, static_cast<WPARAM>(row), 0);
    HideEdit(0);
  }
  // A press inside the list that lands on no row only repaints.
  UpdateControl(1, 0);
  return 1;
}

int DListBox::OnControlLButtonUp(UINT, CPoint point) {
  // There is no rectangle test here: the release counts only when TrackHover finds a row under the
  // point.
  if (!m_enabled) return 0;
  TrackHover(point);
  if (m_hover < 0) return 0;
  const int row = m_hover;
  Select(row);
  SendMessageW(kNotifyClicked, static_cast<WPARAM>(row), 0);
  return 1;
}

int DListBox::OnControlRButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  TrackHover(point);
  // The selection follows the pointer's row before the inside test, so a release outside the list
  // still changes it; only a release inside sends the notice.
  Select(m_hover);
  if (!m_rect.PtInRect(point)) return 0;
  SendMessageW(kNotifyRightUp, static_cast<WPARAM>(m_hover), 0);
  return 1;
}

// ------------------------------------------------------------------ editing

CRect DListBox::EditRectFor(const CRect& row) const {
  CRect rect = row;
  // The field starts past the icon column, one more column when an image list is set, and ends 10
  // pixels short of the right edge.
  rect.left += kIconColumn;
  if (m_imageList) rect.left += kIconColumn;
  rect.right -= 10;
  // The field's height follows the font; the common sizes sit one pixel
  // above the centre.
  int extra = 6, lift = 0;
  switch (m_fontSize) {
    case 8: extra = 4; break;
    case 14: extra = 6; lift = 1; break;
    case 16: extra = 8; lift = 1; break;
    default: break;
  }
  const int height = m_fontSize + extra;
  // Example: font size 14 gives a 20-pixel field. In a 30-pixel row it starts 5 pixels down, less
  // the 1-pixel lift, so at row.top + 4.
  rect.top = row.top + (row.Height() - height) / 2 - lift;
  rect.bottom = rect.top + height;
  return rect;
}

bool DListBox::ApplyEdit(int index, const std::string& text) {
  // index must be a valid row, because it is not checked. Returns false, and leaves the item as it
  // is, when the text is unchanged.
  if (text == m_items[index]->text) return false;
  m_items[index]->text = text;
  return true;
}

void DListBox::PrepareEdit(MEdit& edit) {
  // The field takes the list's font, text colour and m_editLimit, accepts any characters rather
  // than numbers only, and uses alignment 0.
  edit.SetLimitText(m_editLimit);
  edit.SetNumberOnly(0);
  edit.SetEditBKColor(kEditBackColour);
  edit.SetTextColor(m_textColour);
  edit.SetFont(m_fontName, m_fontSize, m_fontStyle);
  edit.SetAlignment(0);
}

// ------------------------------------------------------------------ drawing

void DListBox::DrawRow(MDC& dc, int index, const CRect& row) {
  const bool selected = index == m_curSel;
  if (selected) {
    MRender::DrawColor(dc, row, m_selectColour);
  } else if (index == m_hover) {
    MRender::DrawColor(dc, row, m_hoverColour);
  }
  if (const MImage* icon = GetImage(); icon && m_frameWidth > 0) {
    // Frame 1 of the icon strip marks a selected row, capped at the strip's last frame; with
    // m_imageCount 1, every row uses frame 0.
    const int frame = std::min(selected ? 1 : 0, m_imageCount - 1);
    const CPoint at = MRender::GetOriginPoint(CRect(row.left, row.top, row.left + kIconColumn, row.bottom),
                                              m_frameWidth, m_frameHeight, 1, 4);
    MRender::DrawImage(dc, icon, CRect(at.x, at.y, at.x + m_frameWidth, at.y + m_frameHeight),
                       CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
  }
  // The row being edited draws no text of its own, only the marker when editing is enabled.
  if (index == m_editIndex) {
    // The field shows the text, over the marker.
    if (m_editEnabled && m_editImage && m_editImage->image) {
      MRender::DrawImageFrame(dc, m_editImage->image.get(), EditRectFor(row), 0, 0, m_editImage->frameWidth,
                              m_editImage->frameHeight, kEditMarkerCorner);
    }
    return;
  }
  // Text always starts one icon column in, whether or not an icon was drawn.
  MRender::DrawText(dc, CRect(row.left + kIconColumn, row.top, row.right, row.bottom), m_items[index]->text,
                    selected ? m_highlightText : m_normalText, GetGDIFont(), kTextLeft | kTextVCenter | kTextSingleLine);
}
