/*
 * Creates, positions and retitles the controls of the macro page. Build makes each control from
 * the id and language-text tables above and stores the page; Layout and RefreshTexts do nothing
 * until Build has run. RefreshTexts walks the same tables again, so a control added to a table is
 * both created and retitled. Build also attaches the page to the editor, which handles the
 * controls' events and fills the macro list and record list.
 */
#include "main_window/MacroPage.h"

#include <span>

#include "CArea.h"
#include "CImageButton.h"
#include "CRadioButton.h"
#include "CRecordList.h"
#include "DListBox.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MText.h"
#include "main_window/PageBuilder.h"

namespace {

constexpr UINT kIdArea = 205;
constexpr UINT kIdListTitle = 206;
constexpr UINT kIdMacroList = 207;
constexpr UINT kIdInsertTitle = 208;
constexpr UINT kIdInsertPlace = 209;
constexpr UINT kIdKeyField = 213;
constexpr UINT kIdDelayField = 214;
constexpr UINT kIdMouseButton = 215;
constexpr UINT kIdInsert = 216;
constexpr UINT kIdPlayCount = 223;
constexpr UINT kIdPlayCountLabel = 224;
constexpr UINT kIdFixedDelay = 228;
constexpr UINT kIdFixedDelayUnit = 229;
constexpr UINT kIdRecord = 230;
constexpr UINT kIdStop = 231;
constexpr UINT kIdListCard = 232;
constexpr UINT kIdEventsTitle = 233;
constexpr UINT kIdMacroCard = 238;
constexpr UINT kIdRecordList = 242;
constexpr UINT kIdSaveLines = 243;

// Controls whose title is a language text.
struct Titled {
  UINT id;
  int text;
};
// The ids 239, 240 and 241 are the three column headings; Layout places them as 239 + i over the
// record list's columns, so they must stay consecutive and in column order.
constexpr Titled kLabels[] = {
    {kIdListTitle, 930},  {kIdInsertTitle, 931}, {kIdPlayCountLabel, 942}, {kIdFixedDelayUnit, 946},
    {kIdEventsTitle, 950}, {239, 951},           {240, 952},               {241, 953},
};
// The macro buttons: new, delete, copy, rename, import, export, in two
// columns under the macro list.
constexpr Titled kMacroButtons[] = {{217, 936}, {218, 937}, {219, 938}, {222, 941}, {220, 939}, {221, 940}};
// These share the macro buttons' image and are retitled with them. The stop button is created here
// as well, and Build then hides it.
constexpr Titled kOtherButtons[] = {{kIdInsert, 935}, {kIdRecord, 947}, {kIdStop, 948}, {kIdSaveLines, 949}};
// The event kinds (key, mouse button, delay) and the delay modes (record
// the delays, none, a fixed one).
constexpr Titled kEventKinds[] = {{210, 932}, {211, 933}, {212, 934}};
// The third entry is the fixed mode: Layout shortens its row to make room for the fixed delay
// field. makeRadios checks the first entry of each group, so a new page starts with the delays
// recorded and with the key event kind.
constexpr Titled kDelayModes[] = {{225, 943}, {226, 944}, {227, 945}};

struct LineButton {
  UINT id;
  const char* image;
  int tooltip;
};
// Image buttons with a tooltip text instead of a title, placed left to right in this order as 32
// px squares.
constexpr LineButton kLineButtons[] = {
    {234, "btn_record_time.png", 954},
    {235, "btn_record_up.png", 955},
    {236, "btn_record_down.png", 956},
    {237, "btn_record_del.png", 957},
};

// Language texts for the two combo boxes, in item order.
constexpr int kInsertPlaces[] = {302, 303};
constexpr int kMouseButtons[] = {307, 308, 309};

// The card fill is a COLORREF for SetTransparent, while the frame and heading colours are ARGB
// values with full alpha.
constexpr COLORREF kCardColour = 0x3A2514;
constexpr ARGB kCardFrame = 0xFF285055;
constexpr ARGB kHeaderColour = 0xFF9FB3C2;

// The record list draws its columns at these offsets and widths; the
// headings stand above them.
constexpr int kColumnLeft[] = {CRecordList::kNameLeft, CRecordList::kActionLeft, CRecordList::kDelayLeft};
constexpr int kColumnWidth[] = {CRecordList::kNameWidth, CRecordList::kActionWidth, CRecordList::kDelayWidth};
// Layout uses this as the width of the whole middle column, so the record and save buttons end at
// the record list's right edge and the right column starts after it.
constexpr int kRecordListWidth = CRecordList::kDelayLeft + CRecordList::kDelayWidth + 10;  // and the scroll bar

constexpr int kButtonHeight = 32;
constexpr int kFieldHeight = 30;
constexpr int kComboHeight = 38;
constexpr int kRowHeight = 24;  // radio buttons

MControlFont* Font(MTabLayout& page, UINT id) { return static_cast<MControlFont*>(page.GetControl(id)); }

// Rewrites the texts of the items that already exist and appends the ones that are missing, so the
// same call fills a combo in Build and retitles it in RefreshTexts without adding duplicates. For
// example, an empty combo given three texts gets three AddItem calls and item 0 selected; a later
// call on that combo makes three SetItemText calls and leaves its selection as it is. A combo with
// more items than texts keeps the extra ones.
void SetComboTexts(MTabLayout& page, UINT id, std::span<const int> texts) {
  auto* combo = static_cast<MComboBox*>(page.GetControl(id));
  if (!combo) return;
  int index = 0;
  for (int text : texts) {
    if (index < combo->GetItemCount()) {
      combo->SetItemText(index, DialogText(text));
    } else {
      combo->AddItem(DialogText(text));
    }
    ++index;
  }
  if (combo->GetCurSel() < 0) combo->SetCurSel(0);
}

}  // namespace

void MacroPage::Build(MTabLayout& page) {
  m_page = &page;
  m_editor.Attach(&page);
  if (auto* area = MakeControl<CArea>(page, "CArea", kIdArea)) area->SetTransparent(20, 20, kPagePanelColour);
  for (UINT id : {kIdListCard, kIdMacroCard}) {
    if (auto* card = MakeControl<CArea>(page, "CArea", id)) {
      card->SetTransparent(10, 10, kCardColour);
      card->SetFrame(1, kCardFrame);
    }
  }

  // Every label is left aligned first; the loops below change style or alignment only for some of
  // them.
  for (const Titled& label : kLabels) {
    auto* text = MakeControl<MText>(page, "MText", label.id, label.text);
    if (!text) continue;
    text->SetAlignment(kTextLeft, kTextVCenter);
  }
  for (UINT id : {kIdListTitle, kIdEventsTitle, kIdInsertTitle}) {
    if (MControlFont* title = Font(page, id)) title->SetFontStyle(1);
  }
  // The column headings replace the left alignment with centred text in the heading colour.
  for (UINT id : {239u, 240u, 241u}) {
    if (MControlFont* header = Font(page, id)) {
      header->SetAlignment(kTextCenter, kTextVCenter);
      header->SetTextColor(kHeaderColour);
    }
  }

  // Macros are renamed in place, as profiles are.
  if (auto* macros = MakeControl<DListBox>(page, "DListBox", kIdMacroList)) {
    macros->SetImage("icon//icon_circle.png", 2);
    macros->SetEditImage("img_edit.png", 1);
    macros->EnableEdit(1);
  }
  MakeControl<CRecordList>(page, "CRecordList", kIdRecordList);

  // Every text button, macro or other, gets the same image.
  const auto makeButtons = [&page](std::span<const Titled> buttons) {
    for (const Titled& b : buttons) {
      if (auto* button = MakeControl<MButton>(page, "MButton", b.id, b.text)) button->SetImage("btn_apply.png", 4);
    }
  };
  makeButtons(kMacroButtons);
  makeButtons(kOtherButtons);
  // Recording shows the stop button in place of the record button.
  if (MControl* stop = page.GetControl(kIdStop)) stop->SetVisible(0);

  for (const LineButton& b : kLineButtons) {
    if (auto* button = MakeControl<CImageButton>(page, "CImageButton", b.id)) button->SetImage(b.image, 4);
  }

  // Each group of three radio buttons gets a shared group name, and the group's first button
  // starts checked.
  const auto makeRadios = [&page](const Titled (&radios)[3], const char* group) {
    for (const Titled& r : radios) {
      auto* radio = MakeControl<CRadioButton>(page, "CRadioButton", r.id, r.text);
      if (!radio) continue;
      radio->SetImage("btn_radiobox.png", 8);
      radio->SetGroupName(group);
      radio->SetAlignment(kTextLeft, kTextVCenter);
    }
    if (auto* first = static_cast<CRadioButton*>(page.GetControl(radios[0].id))) first->SetCheck(1);
  };
  makeRadios(kEventKinds, "MACRO_EVENT");
  makeRadios(kDelayModes, "DELAY_TIME");

  // The initial text, text limit and number-only flag of each edit field. Number fields are
  // centred; the key field starts empty and is left aligned.
  const struct {
    UINT id;
    const char* text;
    int limit;
    bool number;
  } fields[] = {
      {kIdKeyField, "", 120, false},
      {kIdDelayField, "10", 5, true},
      {kIdPlayCount, "1", 2, true},
      {kIdFixedDelay, "10", 5, true},
  };
  for (const auto& f : fields) {
    auto* edit = MakeControl<MEdit>(page, "MEdit", f.id);
    if (!edit) continue;
    edit->SetImage("img_edit.png", 1);
    edit->SetLimitText(f.limit);
    edit->SetNumberOnly(f.number);
    edit->SetEditText(f.text);
    edit->SetAlignment(f.number ? kTextCenter : kTextLeft, kTextVCenter);
  }
  // The fixed delay counts only while its mode is chosen.
  if (MControl* fixed = page.GetControl(kIdFixedDelay)) fixed->SetEnabled(0);

  for (UINT id : {kIdInsertPlace, kIdMouseButton}) {
    if (auto* combo = MakeControl<MComboBox>(page, "MComboBox", id)) combo->SetImage("img_combobox.png", 4);
  }
  SetComboTexts(page, kIdInsertPlace, kInsertPlaces);
  SetComboTexts(page, kIdMouseButton, kMouseButtons);
}

// Every rectangle comes from the page rectangle: a 10 px inset for the background area and a 20 px
// inset for the content. Inside that, the list card has a fixed width of 260 and the macro card
// takes the rest.
void MacroPage::Layout(const CRect& page) {
  if (!m_page) return;
  MTabLayout& p = *m_page;
  Place(p, kIdArea, CRect(page.left + 10, page.top + 10, page.right - 10, page.bottom - 10));
  const CRect inner(page.left + 20, page.top + 20, page.right - 20, page.bottom - 20);
  constexpr int kPad = 16;
  constexpr int kGap = 20;

  // Left: the macro list, its title above and its buttons below.
  const CRect listCard(inner.left, inner.top, inner.left + 260, inner.bottom);
  Place(p, kIdListCard, listCard);
  Place(p, kIdListTitle, CRect(listCard.left + kPad, listCard.top + 10, listCard.right - kPad, listCard.top + 42));
  // Two columns with a 10 px gap inside the card's 16 px padding: (260 - 32 - 10) / 2 = 109.
  const int buttonWidth = (listCard.Width() - 2 * kPad - 10) / 2;
  const int buttonRows = static_cast<int>(std::size(kMacroButtons)) / 2;
  // With six buttons there are 3 rows, so the buttons start 16 + 3 × 32 + 2 × 10 = 132 px above
  // the card's bottom.
  const int buttonsTop = listCard.bottom - kPad - buttonRows * kButtonHeight - (buttonRows - 1) * 10;
  for (int i = 0; i < static_cast<int>(std::size(kMacroButtons)); ++i) {
    // Even indices go in the left column and odd ones in the right. For example, i = 3 lands at x
    // = left + 16 + 119 and y = buttonsTop + 42.
    const int x = listCard.left + kPad + (i % 2) * (buttonWidth + 10);
    const int y = buttonsTop + (i / 2) * (kButtonHeight + 10);
    Place(p, kMacroButtons[i].id, CRect(x, y, x + buttonWidth, y + kButtonHeight));
  }
  // The list is inset 1 px from the card's sides, sits below the title and ends 16 px above the
  // first button row.
  Place(p, kIdMacroList, CRect(listCard.left + 1, listCard.top + 50, listCard.right - 1, buttonsTop - kPad));

  // Right of it, on one card, the selected macro: its event lines under
  // their column headings with the record button beside the title and the
  // line buttons below, then how it plays and the insertion of one event.
  const CRect macroCard(listCard.right + kGap, inner.top, inner.right, inner.bottom);
  Place(p, kIdMacroCard, macroCard);
  const int contentLeft = macroCard.left + kPad;
  // The middle column has a fixed width set by the record list's columns, not by the card's width.
  const int contentRight = contentLeft + kRecordListWidth;
  Place(p, kIdEventsTitle, CRect(contentLeft, macroCard.top + 10, contentLeft + 200, macroCard.top + 42));
  const CRect recordButton(contentRight - 110, macroCard.top + 10, contentRight, macroCard.top + 10 + kButtonHeight);
  Place(p, kIdRecord, recordButton);
  // Record and stop share one rectangle, so showing one and hiding the other swaps them in place.
  Place(p, kIdStop, recordButton);
  const int headerTop = macroCard.top + 50;
  for (int i = 0; i < 3; ++i) {
    const int x = contentLeft + kColumnLeft[i];
    Place(p, 239 + i, CRect(x, headerTop, x + kColumnWidth[i], headerTop + 26));
  }
  const int lineButtonsTop = macroCard.bottom - kPad - kButtonHeight;
  // The record list runs from 30 px below the heading top to 12 px above the line buttons.
  Place(p, kIdRecordList, CRect(contentLeft, headerTop + 30, contentRight, lineButtonsTop - 12));
  for (int i = 0; i < static_cast<int>(std::size(kLineButtons)); ++i) {
    const int x = contentLeft + i * (32 + 10);
    Place(p, kLineButtons[i].id, CRect(x, lineButtonsTop, x + 32, lineButtonsTop + 32));
  }
  Place(p, kIdSaveLines, CRect(contentRight - 110, lineButtonsTop, contentRight, lineButtonsTop + kButtonHeight));

  // The right column begins 40 px past the record list, and its fields start 180 px into it.
  // Number fields are 70 px wide.
  const int left = contentRight + 2 * kGap;
  const int right = macroCard.right - kPad;
  const int fieldLeft = left + 180;  // after the longest radio or label
  const int numberRight = fieldLeft + 70;
  // Every row of this column is as high as a combo box; what it holds sits
  // in its middle.
  const auto row = [](int x0, int x1, int top, int height) {
    // Centres an item of the given height in a 38 px row: a 30 px field sits 4 px down, and a 24
    // px radio button sits 7 px down.
    const int y0 = top + (kComboHeight - height) / 2;
    return CRect(x0, y0, x1, y0 + height);
  };
  int y = macroCard.top + 6;
  Place(p, kIdPlayCountLabel, row(left, fieldLeft - 10, y, kFieldHeight));
  Place(p, kIdPlayCount, row(fieldLeft, numberRight, y, kFieldHeight));
  y += kComboHeight + 6;
  for (const Titled& mode : kDelayModes) {
    // Only the fixed-mode radio stops short of the field column; the other two span the full
    // width.
    Place(p, mode.id, row(left, mode.id == kDelayModes[2].id ? fieldLeft - 10 : right, y, kRowHeight));
    y += kComboHeight;
  }
  // Steps back to the fixed mode's row, so the fixed delay field and its unit sit beside that
  // radio.
  y -= kComboHeight;
  Place(p, kIdFixedDelay, row(fieldLeft, numberRight, y, kFieldHeight));
  Place(p, kIdFixedDelayUnit, row(numberRight + 8, right, y, kFieldHeight));
  // An extra 32 px separates the playback settings from the insertion section.
  y += kComboHeight + 32;

  Place(p, kIdInsertTitle, row(left, right, y, 32));
  y += kComboHeight + 4;
  Place(p, kIdInsertPlace, row(left, right, y, kComboHeight));
  y += kComboHeight + 16;
  // This is in the same order as kEventKinds (key, mouse button, delay), so row i pairs event kind
  // i with its input.
  const struct {
    UINT input;
    int right, height;
  } inputs[] = {{kIdKeyField, right, kFieldHeight}, {kIdMouseButton, right, kComboHeight},
                {kIdDelayField, numberRight, kFieldHeight}};
  for (size_t i = 0; i < std::size(inputs); ++i) {
    Place(p, kEventKinds[i].id, row(left, fieldLeft - 10, y, kRowHeight));
    Place(p, inputs[i].input, row(fieldLeft, inputs[i].right, y, inputs[i].height));
    y += kComboHeight + 10;
  }
  // The insert button is right aligned in the row after the last input.
  Place(p, kIdInsert, row(right - 110, right, y, kButtonHeight));
}

// Retitles every control from the same tables after a language change. Combo items are rewritten
// in place, and the editor then shows the macro names again.
void MacroPage::RefreshTexts() {
  if (!m_page) return;
  MTabLayout& p = *m_page;
  const auto retitle = [&p](std::span<const Titled> controls) {
    for (const Titled& t : controls) {
      if (MControlFont* control = Font(p, t.id)) control->SetTitle(DialogText(t.text));
    }
  };
  retitle(kLabels);
  retitle(kMacroButtons);
  retitle(kOtherButtons);
  retitle(kEventKinds);
  retitle(kDelayModes);
  for (const LineButton& b : kLineButtons) {
    if (MControl* button = p.GetControl(b.id)) button->SetTooltip(DialogText(b.tooltip));
  }
  SetComboTexts(p, kIdInsertPlace, kInsertPlaces);
  SetComboTexts(p, kIdMouseButton, kMouseButtons);
  m_editor.RefreshNames();
}
