/*
 * A row list of recorded key actions, each showing a name, an action type and a delay in its own
 * column. Items are owned here in m_items, and each change is reported to the base class through
 * the matching row hook. A press on the delay column calls ShowEdit. PrepareEdit, EditTextOf,
 * EditRectFor and ApplyEdit give that field its setup, text, place and result. Rows are outlined
 * when hovered or selected.
 */
#include "CRecordList.h"

#include <charconv>
#include <utility>

#include "ControlFactory.h"
#include "MRender.h"

namespace {
const bool kRegistered = ControlFactory::Register<CRecordList>("CRecordList");

// A one-pixel outline along the inside of `rect`, blended.
void Outline(MDC& dc, const CRect& rect, ARGB colour) {
  // The left and right edges skip the top and bottom lines, so no corner pixel is blended twice.
  MRender::DrawColor(dc, CRect(rect.left, rect.top, rect.right, rect.top + 1), colour);
  MRender::DrawColor(dc, CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), colour);
  MRender::DrawColor(dc, CRect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1), colour);
  MRender::DrawColor(dc, CRect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1), colour);
}

// The leading digits of `text` as a number, 0 without any.
int LeadingNumber(const std::string& text) {
  int value = 0;
  // Parsing stops at the first non-digit, and value stays 0 when none is found or the number is
  // too large for an int. For example, "250ms" gives 250 and "x" gives 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}
}  // namespace

CRecordList::CRecordList(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MRowList(parent, id, rect, title, visible, enabled, kDefaultRowHeight) {
  m_hAlign = 1;
}

const char* CRecordList::ActionText(int type) {
  // Types other than 2 and 3 show an empty action column.
  switch (type) {
    case 2: return "Key Down";
    case 3: return "Key Up";
    default: return "";
  }
}

// ------------------------------------------------------------------ rows

int CRecordList::AddString(const std::string& text, int type, int value, int delay) {
  // The new record goes at the end, the list scrolls to it, and its index is returned.
  m_items.push_back(std::make_unique<RecordItem>(RecordItem{text, type, value, delay}));
  const int index = RowCount() - 1;
  RowInserted(index);
  ScrollToEnd();
  return index;
}

bool CRecordList::UpdateDelayTime(int delay) {
  if (m_items.empty()) return false;
  // Only the last record's delay changes.
  m_items.back()->delay = delay;
  UpdateControl(1, 0);
  return true;
}

int CRecordList::DeleteItem(int index) {
  if (!IsValidIndex(index)) return 0;
  m_items.erase(m_items.begin() + index);
  RowRemoved(index);
  return 1;
}

void CRecordList::DeleteAllItems() {
  m_items.clear();
  RowsCleared();
}

void CRecordList::SwapItem(int a, int b) {
  // Out-of-range or equal indexes do nothing.
  if (!IsValidIndex(a) || !IsValidIndex(b) || a == b) return;
  std::swap(m_items[a], m_items[b]);
  RowsSwapped(a, b);
}

std::vector<const RecordItem*> CRecordList::GetRecordItems() const {
  std::vector<const RecordItem*> items;
  items.reserve(m_items.size());
  // The pointers stay owned by the list and are valid only while those items remain in it;
  // swapping items keeps them valid.
  for (const auto& item : m_items) items.push_back(item.get());
  return items;
}

// ------------------------------------------------------------------ input

int CRecordList::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  // A press may come without a move before it.
  TrackHover(point);
  Select(m_hover);
  if (m_hover >= 0) {
    const int x = point.x - m_rect.left;
    // Only presses whose x lies between kDelayLeft and kDelayLeft + kDelayWidth, measured from the
    // control's left, open the field. Presses elsewhere on a row call HideEdit(0).
    if (x >= kDelayLeft && x < kDelayLeft + kDelayWidth) {
      ShowEdit();
    } else {
      HideEdit(0);
    }
  }
  // The parent is notified even when no row is hit, with m_curSel as it stands after Select.
  SendMessageW(kNotifyPressed, static_cast<WPARAM>(m_curSel), 0);
  return 1;
}

int CRecordList::OnControlRButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  TrackHover(point);
  Select(m_hover);
  // A right-release off every row notifies no one.
  if (m_hover < 0) return 0;
  SendMessageW(kNotifyRightUp, static_cast<WPARAM>(m_hover), 0);
  return 1;
}

// ------------------------------------------------------------------ editing

CRect CRecordList::EditRectFor(const CRect& row) const {
  // The delay column, one line of text high, centred on the row.
  const int top = row.top + (row.Height() - m_fontSize) / 2 - 3;
  // Example: a row from 100 to 130 with m_fontSize 14 gives top 100 + 8 - 3 = 105 and bottom 122.
  // The right edge is capped at the row's right.
  return {row.left + kDelayLeft, top, std::min(row.right, row.left + kDelayLeft + kDelayWidth),
          top + m_fontSize + 3};
}

std::string CRecordList::EditTextOf(int index) const { return std::to_string(m_items[index]->delay); }

bool CRecordList::ApplyEdit(int index, const std::string& text) {
  // An empty field stores kEmptyDelay; otherwise the leading digits are used. Returns false when
  // the delay does not change.
  const int delay = text.empty() ? kEmptyDelay : LeadingNumber(text);
  if (delay == m_items[index]->delay) return false;
  m_items[index]->delay = delay;
  return true;
}

void CRecordList::PrepareEdit(MEdit& edit) {
  edit.SetLimitText(kDelayDigits);
  edit.SetNumberOnly(1);
  // No fill: the field shows on the list's own background.
  edit.SetEditBKColor(0xFFFFFFFF);
  edit.SetTextColor(m_textColour);
  edit.SetFont(m_fontName, m_fontSize, m_fontStyle);
  edit.SetAlignment(1);
}

// ------------------------------------------------------------------ drawing

void CRecordList::DrawRow(MDC& dc, int index, const CRect& row) {
  const bool selected = index == m_curSel;
  if (selected || index == m_hover) {
    // Selection wins over hover for the outline colour; the right edge is drawn one pixel in.
    Outline(dc, CRect(row.left, row.top, row.right - 1, row.bottom), selected ? m_selectColour : m_hoverColour);
  }
  const RecordItem& item = *m_items[index];
  const ARGB colour = selected ? m_highlightText : m_normalText;
  const MFont font = GetGDIFont();
  // kTextNoClip lets long text run past its column.
  const UINT format = kTextCenter | kTextVCenter | kTextSingleLine | kTextNoClip;
  const auto column = [&](int left, int width) {
    return CRect(row.left + left, row.top, row.left + left + width, row.bottom);
  };
  MRender::DrawText(dc, column(kNameLeft, kNameWidth), item.text, colour, font, format);
  MRender::DrawText(dc, column(kActionLeft, kActionWidth), ActionText(item.type), colour, font, format);
  // The row being edited shows its delay in the field.
  if (index != m_editIndex) {
    MRender::DrawText(dc, column(kDelayLeft, kDelayWidth), std::to_string(item.delay), colour, font, format);
  }
}
