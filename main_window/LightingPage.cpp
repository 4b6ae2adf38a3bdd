#include "main_window/LightingPage.h"

#include <iterator>
#include <cstdlib>
#include <string>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CRadioButton.h"
#include "CirclePalette.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MRender.h"
#include "MSlider.h"
#include "MText.h"
#include "main_window/PageHost.h"
#include "keyboard_model/ModelState.h"
#include "session/PageInterfaces.h"
#include "main_window/ModelKeyboard.h"
#include "main_window/PageBuilder.h"

namespace {

// ---------------------------------------------------------------- ids

constexpr UINT kIdArea = 70;
constexpr UINT kIdEffectList = 71;
constexpr UINT kIdKeyboard = 72;
constexpr UINT kIdListArea = 73;
constexpr UINT kIdBrightness = 75;
constexpr UINT kIdSpeed = 77;
constexpr UINT kIdLeft = 79, kIdRight = 80, kIdUp = 81, kIdDown = 82;
constexpr UINT kIdLayoutChooser = 110;
constexpr UINT kIdLayoutApply = 111;
constexpr UINT kIdCurrentColour = 112;
constexpr UINT kIdColourful = 113;
constexpr UINT kIdParameterArea = 115;
constexpr UINT kIdWheel = 116;
constexpr UINT kIdRed = 120;        // sliders 120–122, number fields 123–125
constexpr UINT kIdRedNumber = 123;
constexpr UINT kIdFirstPreset = 126;  // 126–134
constexpr UINT kIdBarEffect = 136, kIdGain = 138, kIdBackground = 140, kIdBackgroundBrightness = 142;
constexpr UINT kIdMusicEffect = 144, kIdSensitivity = 146, kIdSamplePeriod = 148;
constexpr UINT kIdFirstMusicColour = 150;  // 150–156
constexpr UINT kIdLayoutLabel = LightingPage::kIdLayoutLabel;

// ---------------------------------------------------------------- labels

struct Label {
  UINT id;
  int text;
};
constexpr Label kLabels[] = {
    {74, 901},  {76, 902},  {78, 903},  {83, 904},  {92, 904},  {101, 904}, {114, 905}, {117, 906},
    {118, 907}, {119, 908}, {135, 910}, {137, 911}, {139, 912}, {141, 913}, {143, 914}, {145, 915},
    {147, 916}, {149, 917}, {157, 918}, {165, 919}, {173, 920}, {181, 921}, {189, 922}, {197, 923},
    {kIdLayoutLabel, 87},
};

// ---------------------------------------------------------------- colours

// The three colour rows of eight swatches: the label, the first swatch, the
// group and the colours (0: the colourful swatch, drawn by its picture).
struct ColourRow {
  UINT label;
  UINT first;
  const char* group;
  COLORREF colours[8];
  bool colourfulFirst;
};
constexpr ColourRow kColourRows[] = {
    {83, 84, "IDC_LIGHT_STC_COLORS", {0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF}, true},
    {92, 93, "IDC_LIGHT_STC_COLORSS",
     {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF}, false},
    {101, 102, "IDC_LIGHT_STC_COLORSSS",
     {0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF}, true},
};
constexpr COLORREF kPresets[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x000000};
// The music colours and the colours of each custom area.
constexpr COLORREF kSevenColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr COLORREF kStartColour = 0x0000FF;
// The picture's keys while the keyboard follows the music by itself.
constexpr COLORREF kMusicLevelColour = 0xFFFF00;

// The six custom areas: label, first of its seven swatches, group.
struct CustomArea {
  UINT label;
  UINT first;
  const char* group;
};
constexpr CustomArea kCustomAreas[] = {
    {157, 158, "IDC_LIGHT_CUSTOM_STC_AREA1"}, {165, 166, "IDC_LIGHT_CUSTOM_STC_AREA2"},
    {173, 174, "IDC_LIGHT_CUSTOM_STC_AREA3"}, {181, 182, "IDC_LIGHT_CUSTOM_STC_AREA4"},
    {189, 190, "IDC_LIGHT_CUSTOM_STC_AREA5"}, {197, 198, "IDC_LIGHT_CUSTOM_STC_AREA6"},
};

// ---------------------------------------------------------------- combo box items

struct Choice {
  long data;
  int text;
};
constexpr Choice kLayouts[] = {{1, 924}, {2, 925}, {3, 926}};
constexpr Choice kBarEffects[] = {{9, 106},  {13, 107}, {14, 108}, {17, 109}, {19, 110}, {1, 111},
                                  {2, 112},  {3, 113},  {4, 114},  {5, 115},  {7, 118}};
constexpr Choice kBackgrounds[] = {{0, 117}, {1, 111},  {2, 112},  {3, 113},  {4, 114},  {7, 118},
                                   {5, 115}, {9, 106},  {13, 107}, {14, 108}, {17, 109}, {19, 110}};
constexpr Choice kMusicEffects[] = {{1, 120}, {2, 121}};
constexpr struct {
  long data;
  const char* text;
} kSamplePeriods[] = {{33, "33ms"}, {66, "66ms"}, {99, "99ms"}};

// ---------------------------------------------------------------- look

constexpr COLORREF kPageColour = 0x28180C;
constexpr COLORREF kPanelColour = 0x3A2514;
constexpr ARGB kPanelFrame = 0xFF285055;

// Geometry. The keyboard picture of the widest model is 1000 pixels wide and
// takes the top right of the page; the effect list gets what is left on the
// left, so the page's margins are narrower than the other pages' and the
// list's text is a size smaller than the page's.
constexpr int kMargin = 4;
constexpr int kListPanelWidth = 179;
constexpr int kListInset = 1;  // the list fills its panel inside the frame
constexpr int kListFontSize = 12;
constexpr int kPanelPadX = 20;
constexpr int kPanelPadY = 18;
constexpr int kRowPitch = 50;     // parameter rows
constexpr int kRowHeight = 36;    // a slider's thumb, a combo box
constexpr int kLabelWidth = 120;  // the first column's labels
constexpr int kControlGap = 8;    // label to control
constexpr int kSliderWidth = 240;
constexpr int kSwatch = 24;
constexpr int kSwatchPitch = 30;
constexpr int kBoxGap = 6;
constexpr int kDirection = 32;
constexpr int kDirectionPitch = 40;
constexpr int kWheel = 140;
constexpr int kRgbLabelWidth = 70;
constexpr int kNumberWidth = 52;
constexpr int kNumberGap = 10;
constexpr int kNumberHeight = 30;
constexpr int kComboWidth = 200;
constexpr int kChooserWidth = 160;
constexpr int kApplyGap = 10;
constexpr int kApplyWidth = 100;
constexpr int kApplyHeight = 32;
constexpr int kMusicLabelWidth = 160;
constexpr int kAreaColumnPitch = 350;

// ---------------------------------------------------------------- helpers

template <class T>
T* Get(MTabLayout* page, UINT id) {
  return page ? static_cast<T*>(page->GetControl(id)) : nullptr;
}

void SetVisible(MTabLayout& page, UINT id, bool visible) {
  if (MControl* control = page.GetControl(id)) control->SetVisible(visible ? 1 : 0);
}

MSlider* MakeSlider(MTabLayout& page, UINT id, int maximum, int value) {
  auto* slider = MakeControl<MSlider>(page, "MSlider", id);
  if (!slider) return nullptr;
  slider->SetImage("img_slider_back.png", 1);
  slider->SetThumbImage("img_thumb.png");
  slider->SetShowText(0);
  slider->SetMinProgress(0);
  slider->SetMaxProgress(maximum);
  slider->SetProgress(value);
  return slider;
}

MComboBox* MakeCombo(MTabLayout& page, UINT id) {
  auto* combo = MakeControl<MComboBox>(page, "MComboBox", id);
  if (combo) combo->SetImage("img_combobox.png", 4);
  return combo;
}

template <size_t N>
void AddChoices(MComboBox* combo, const Choice (&choices)[N]) {
  if (!combo) return;
  for (const Choice& choice : choices) combo->AddItem(DialogText(choice.text), choice.data);
  combo->SetCurSel(0);
}

template <size_t N>
void RetitleChoices(MComboBox* combo, const Choice (&choices)[N]) {
  if (!combo) return;
  for (size_t i = 0; i < N; ++i) combo->SetItemText(static_cast<int>(i), DialogText(choices[i].text));
}

CColorButton* MakeSwatch(MTabLayout& page, UINT id, COLORREF colour, const char* group) {
  auto* swatch = MakeControl<CColorButton>(page, "CColorButton", id);
  if (!swatch) return nullptr;
  swatch->SetColor(colour);
  swatch->SetGroupName(group);
  return swatch;
}

// A control of `size` centred vertically in the row starting at `top`.
CRect InRow(int left, int top, int width, int height) {
  const int y = top + (kRowHeight - height) / 2;
  return CRect(left, y, left + width, y + height);
}

}  // namespace

// ---------------------------------------------------------------- building

void LightingPage::Build(MTabLayout& page) {
  m_page = &page;
  if (auto* area = MakeControl<CArea>(page, "CArea", kIdArea)) area->SetTransparent(20, 20, kPageColour);
  for (UINT id : {kIdListArea, kIdParameterArea}) {
    if (auto* area = MakeControl<CArea>(page, "CArea", id)) {
      area->SetTransparent(10, 10, kPanelColour);
      area->SetFrame(1, kPanelFrame);
    }
  }
  if (auto* list = MakeControl<DListBox>(page, "DListBox", kIdEffectList)) {
    list->SetImage("icon//icon_circle.png", 2);
    list->SetFontWidth(kListFontSize);
  }
  if (auto* keyboard = MakeControl<KeyboardCtrl>(page, "KeyboardCtrl", kIdKeyboard)) {
    keyboard->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    keyboard->SetRunTimer(1);
  }
  for (const Label& label : kLabels) MakeControl<MText>(page, "MText", label.id, label.text);
  if (auto* caption = Get<MText>(&page, 114)) caption->SetAlignment(kTextCenter, kTextVCenter);

  BuildEffectControls(page);
  BuildColourControls(page);
  BuildMusicControls(page);
  BuildCustomAreas(page);
  // Why a live effect has nothing to show (no screen to read, say).
  if (auto* problem = MakeControl<MText>(page, "MText", LightingController::kIdLiveProblem)) {
    problem->EnableMultiLine(1);
    problem->SetVisible(0);
  }
  m_controller.Attach(&page);
}

void LightingPage::BuildEffectControls(MTabLayout& page) {
  // The sliders start with four steps until a model says otherwise.
  MakeSlider(page, kIdBrightness, 4, 4);
  MakeSlider(page, kIdSpeed, 4, 2);
  const struct {
    UINT id;
    const char* image;
    const char* group;
  } directions[] = {
      {kIdLeft, "btn_direction_left.png", "IDC_LIGHT_STC_DIRECTION1"},
      {kIdRight, "btn_direction_right.png", "IDC_LIGHT_STC_DIRECTION1"},
      {kIdUp, "btn_direction_top.png", "IDC_LIGHT_STC_DIRECTION2"},
      {kIdDown, "btn_direction_bottom.png", "IDC_LIGHT_STC_DIRECTION2"},
  };
  for (const auto& d : directions) {
    if (auto* radio = MakeControl<CRadioButton>(page, "CRadioButton", d.id)) {
      radio->SetImage(d.image, 8);
      radio->SetGroupName(d.group);
    }
  }
  if (auto* right = Get<CRadioButton>(&page, kIdRight)) right->SetControlCheck(1);
  if (auto* down = Get<CRadioButton>(&page, kIdDown)) down->SetControlCheck(1);

  if (auto* chooser = MakeCombo(page, kIdLayoutChooser)) AddChoices(chooser, kLayouts);
  if (auto* apply = MakeControl<MButton>(page, "MButton", kIdLayoutApply)) apply->SetImage("btn_apply.png", 4);

  // Up and down share the place of left and right; the chooser shows only
  // for per-key colours.
  for (UINT id : {kIdUp, kIdDown, kIdLayoutChooser, kIdLayoutApply, kIdLayoutLabel}) SetVisible(page, id, false);
}

void LightingPage::BuildColourControls(MTabLayout& page) {
  for (const ColourRow& row : kColourRows) {
    for (int i = 0; i < 8; ++i) {
      auto* swatch = MakeSwatch(page, row.first + i, row.colours[i], row.group);
      if (swatch && i == 0 && row.colourfulFirst) swatch->SetImage("btn_colorful.png", 4);
      if (swatch && i == 0) swatch->SetControlCheck(1);
    }
  }
  // The three rows share one place; the first shows until an effect picks.
  for (const ColourRow& row : {kColourRows[1], kColourRows[2]}) {
    SetVisible(page, row.label, false);
    for (int i = 0; i < 8; ++i) SetVisible(page, row.first + i, false);
  }

  MakeSwatch(page, kIdCurrentColour, kStartColour, "IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
  if (auto* colourful = MakeControl<CCheckButton>(page, "CCheckButton", kIdColourful, 909)) {
    colourful->SetImage("btn_checkbox.png", 8);
    colourful->SetCheck(1);
  }
  if (auto* wheel = MakeControl<CirclePalette>(page, "CirclePalette", kIdWheel)) {
    wheel->SetImage("img_circlepalette.png", 1);
  }
  // Red, green and blue of the start colour.
  const int components[] = {kStartColour & 0xFF, (kStartColour >> 8) & 0xFF, (kStartColour >> 16) & 0xFF};
  for (int i = 0; i < 3; ++i) {
    MakeSlider(page, kIdRed + i, 255, components[i]);
    if (auto* number = MakeControl<MEdit>(page, "MEdit", kIdRedNumber + i)) {
      number->SetImage("img_edit.png", 1);
      number->SetNumberOnly(1);
      number->SetLimitText(3);
      number->SetAlignment(kTextCenter, kTextVCenter);
      number->SetEditText(std::to_string(components[i]));
    }
  }
  for (int i = 0; i < static_cast<int>(std::size(kPresets)); ++i) {
    MakeSwatch(page, kIdFirstPreset + i, kPresets[i], "IDC_LIGHT_STC_PRESETS");
  }
}

void LightingPage::BuildMusicControls(MTabLayout& page) {
  // Keyboards that take colour frames: bars, gain, background and its
  // brightness.
  AddChoices(MakeCombo(page, kIdBarEffect), kBarEffects);
  MakeSlider(page, kIdGain, 100, 60);
  AddChoices(MakeCombo(page, kIdBackground), kBackgrounds);
  MakeSlider(page, kIdBackgroundBrightness, 100, 100);
  // Keyboards that run their own music effect: effect, sensitivity, sample
  // period and colour.
  AddChoices(MakeCombo(page, kIdMusicEffect), kMusicEffects);
  MakeSlider(page, kIdSensitivity, 100, 50);
  if (auto* period = MakeCombo(page, kIdSamplePeriod)) {
    for (const auto& p : kSamplePeriods) period->AddItem(p.text, p.data);
    period->SetCurSel(0);
  }
  for (int i = 0; i < 7; ++i) {
    auto* swatch = MakeSwatch(page, kIdFirstMusicColour + i, kSevenColours[i], "IDC_LIGHT_STC_MUSICCOLORS");
    if (swatch && i == 0) swatch->SetControlCheck(1);
  }
  // Only the music effect shows them.
  for (UINT id = 135; id <= kIdFirstMusicColour + 6; ++id) SetVisible(page, id, false);
}

void LightingPage::BuildCustomAreas(MTabLayout& page) {
  for (const CustomArea& area : kCustomAreas) {
    SetVisible(page, area.label, false);
    for (int i = 0; i < 7; ++i) {
      auto* swatch = MakeSwatch(page, area.first + i, kSevenColours[i], area.group);
      if (swatch && i == 0) swatch->SetControlCheck(1);
      SetVisible(page, area.first + i, false);
    }
  }
}

// ---------------------------------------------------------------- model

void LightingPage::Reload() {
  if (!m_page) return;
  const int height = m_layout.height;
  LoadModel();
  // Another model's picture may be higher or lower; the panel under it
  // follows. Before the first layout there is nothing to move.
  if (m_layout.height != height && !m_page->GetRect().IsRectEmpty()) Layout(m_page->GetRect());
}

void LightingPage::LoadModel() {
  m_shownModel = m_session.Model().deviceType;
  if (auto* keyboard = Get<KeyboardCtrl>(m_page, kIdKeyboard)) {
    ShowModelKeyboard(m_session, *keyboard, kLightPage, m_layout);
  }
  m_controller.LoadLightModes();
}

// ---------------------------------------------------------------- layout

void LightingPage::Layout(const CRect& page) {
  if (!m_page) return;
  // The picture's height shapes the page, so the current model's picture is
  // read before anything is placed.
  if (m_shownModel != m_session.Model().deviceType) LoadModel();
  MTabLayout& p = *m_page;

  const CRect area(page.left + kMargin, page.top + kMargin, page.right - kMargin, page.bottom - kMargin);
  Place(p, kIdArea, area);
  const int top = area.top + kMargin, bottom = area.bottom - kMargin;
  const CRect listPanel(area.left + kMargin, top, area.left + kMargin + kListPanelWidth, bottom);
  Place(p, kIdListArea, listPanel);
  Place(p, kIdEffectList, CRect(listPanel.left + kListInset, listPanel.top + kListInset,
                                listPanel.right - kListInset, listPanel.bottom - kListInset));

  const int pictureHeight = KeyboardPictureHeight(m_layout);
  const int right = area.right - kMargin;
  const int keyboardLeft = listPanel.right + kMargin;
  Place(p, kIdKeyboard, CRect(keyboardLeft, top, right, top + pictureHeight));
  const CRect panel(keyboardLeft, top + pictureHeight + kMargin, right, bottom);
  Place(p, kIdParameterArea, panel);

  // The parameter panel: rows of a label and its control on the left, the
  // colour wheel in the middle, red, green, blue and the presets on the right.
  const int x0 = panel.left + kPanelPadX;
  const int y0 = panel.top + kPanelPadY;
  const auto row = [y0](int r) { return y0 + r * kRowPitch; };
  const int controlX = x0 + kLabelWidth + kControlGap;
  const auto label = [&p](UINT id, int left, int rowTop, int width) {
    Place(p, id, CRect(left, rowTop, left + width, rowTop + kRowHeight));
  };

  label(74, x0, row(0), kLabelWidth);
  Place(p, kIdBrightness, InRow(controlX, row(0), kSliderWidth, kRowHeight));
  label(76, x0, row(1), kLabelWidth);
  Place(p, kIdSpeed, InRow(controlX, row(1), kSliderWidth, kRowHeight));
  label(78, x0, row(2), kLabelWidth);
  for (UINT id : {kIdLeft, kIdUp}) Place(p, id, InRow(controlX, row(2), kDirection, kDirection));
  for (UINT id : {kIdRight, kIdDown}) {
    Place(p, id, InRow(controlX + kDirectionPitch, row(2), kDirection, kDirection));
  }
  for (const ColourRow& colours : kColourRows) {
    label(colours.label, x0, row(3), kLabelWidth);
    for (int i = 0; i < 8; ++i) {
      Place(p, colours.first + i, InRow(controlX + i * kSwatchPitch, row(3), kSwatch, kSwatch));
    }
  }
  // The current colour is two swatches wide; the colourful box follows it.
  Place(p, kIdCurrentColour, InRow(controlX, row(4), kSwatch + kSwatchPitch, kSwatch));
  const int colourfulX = controlX + 2 * kSwatchPitch + kBoxGap;
  Place(p, kIdColourful, InRow(colourfulX, row(4), controlX + kSliderWidth - colourfulX, kRowHeight));
  Place(p, LightingController::kIdLiveProblem, CRect(x0, row(0), panel.right - kPanelPadX, row(2)));
  label(kIdLayoutLabel, x0, row(5), kLabelWidth);
  Place(p, kIdLayoutChooser, InRow(controlX, row(5), kChooserWidth, kRowHeight));
  Place(p, kIdLayoutApply, InRow(controlX + kChooserWidth + kApplyGap, row(5), kApplyWidth, kApplyHeight));

  // The right column is built from the panel's right edge: the presets span
  // it, the sliders start where the presets do and end before the numbers.
  const int x1 = panel.right - kPanelPadX;
  const int presetCount = static_cast<int>(std::size(kPresets));
  const int rgbSliderX = x1 - (presetCount - 1) * kSwatchPitch - kSwatch;
  const int rgbLabelX = rgbSliderX - kControlGap - kRgbLabelWidth;
  const int numberX = x1 - kNumberWidth;
  for (int i = 0; i < 3; ++i) {
    label(117 + i, rgbLabelX, row(i), kRgbLabelWidth);
    Place(p, kIdRed + i, InRow(rgbSliderX, row(i), numberX - kNumberGap - rgbSliderX, kRowHeight));
    Place(p, kIdRedNumber + i, InRow(numberX, row(i), kNumberWidth, kNumberHeight));
  }
  for (int i = 0; i < presetCount; ++i) {
    Place(p, kIdFirstPreset + i, InRow(rgbSliderX + i * kSwatchPitch, row(3), kSwatch, kSwatch));
  }

  // The colour wheel in the middle of the room between the first column
  // (which ends with the chooser's button) and the right column.
  const int firstColumnRight = controlX + kChooserWidth + kApplyGap + kApplyWidth;
  const int wheelCentre = (firstColumnRight + rgbLabelX) / 2;
  label(114, wheelCentre - kWheel / 2 - 20, row(0), kWheel + 40);
  Place(p, kIdWheel, CRect(wheelCentre - kWheel / 2, row(1), wheelCentre + kWheel / 2, row(1) + kWheel));

  // Music: the two keyboard families' controls never show together, so both
  // take the first column.
  const int musicX = x0 + kMusicLabelWidth + kControlGap;
  const UINT music[][2] = {{135, kIdBarEffect}, {137, kIdGain}, {139, kIdBackground}, {141, kIdBackgroundBrightness},
                           {143, kIdMusicEffect}, {145, kIdSensitivity}, {147, kIdSamplePeriod}};
  for (int r = 0; r < 7; ++r) {
    label(music[r][0], x0, row(r % 4), kMusicLabelWidth);
    Place(p, music[r][1], InRow(musicX, row(r % 4), kComboWidth, kRowHeight));
  }
  label(149, x0, row(3), kMusicLabelWidth);
  for (int i = 0; i < 7; ++i) {
    Place(p, kIdFirstMusicColour + i, InRow(musicX + i * kSwatchPitch, row(3), kSwatch, kSwatch));
  }

  // Custom areas: under the brightness row, three rows of two areas; the
  // first column's swatches line up with the brightness slider.
  for (int a = 0; a < 6; ++a) {
    const int left = x0 + (a / 3) * kAreaColumnPitch;
    const int rowTop = row(1 + a % 3);
    label(kCustomAreas[a].label, left, rowTop, kLabelWidth);
    for (int i = 0; i < 7; ++i) {
      Place(p, kCustomAreas[a].first + i,
            InRow(left + kLabelWidth + kControlGap + i * kSwatchPitch, rowTop, kSwatch, kSwatch));
    }
  }
}

// ---------------------------------------------------------------- texts

void LightingPage::RefreshTexts() {
  if (!m_page) return;
  for (const Label& label : kLabels) {
    if (auto* text = Get<MText>(m_page, label.id)) text->SetTitle(DialogText(label.text));
  }
  if (auto* colourful = Get<CCheckButton>(m_page, kIdColourful)) colourful->SetTitle(DialogText(909));
  RetitleChoices(Get<MComboBox>(m_page, kIdLayoutChooser), kLayouts);
  RetitleChoices(Get<MComboBox>(m_page, kIdBarEffect), kBarEffects);
  RetitleChoices(Get<MComboBox>(m_page, kIdBackground), kBackgrounds);
  RetitleChoices(Get<MComboBox>(m_page, kIdMusicEffect), kMusicEffects);
  if (auto* list = Get<DListBox>(m_page, kIdEffectList)) {
    const std::vector<LightModeInfo>& effects = m_session.Model().lightModes;
    for (int i = 0; i < list->GetItemCount() && i < static_cast<int>(effects.size()); ++i) {
      list->ModifyItemString(i, DialogText(std::atoi(effects[i].name.c_str())));
    }
  }
}

void LightingPage::ShowMusicLevel() {
  auto* keyboard = Get<KeyboardCtrl>(m_page, kIdKeyboard);
  if (!keyboard) return;
  keyboard->ResetAllItemsColor(kMusicLevelColour);
  keyboard->UpdateControl(1, 0);
}

void LightingPage::ShowLiveColours(const std::vector<KeyColour>& keys) {
  auto* keyboard = Get<KeyboardCtrl>(m_page, kIdKeyboard);
  if (!keyboard) return;
  for (const KeyColour& key : keys) keyboard->SetKeyColor(static_cast<uint32_t>(key.keyCode), key.colour);
  keyboard->UpdateControl(1, 0);
}
