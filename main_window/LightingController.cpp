/*
 * Turns the lighting page's control notifications into stored light settings and device sends.
 * OnControl hands each notification first to the music controller and otherwise to a handler
 * chosen by control id. Most handlers read the current effect's row through LoadRow, change one
 * field, write it back with StoreRow and then queue a send to the keyboard. ApplyLightMode works
 * in the other direction: from the effect's flag bits (m_bits) it decides which controls show, and
 * fills them and the keyboard picture with the row's values. Attach must come first; the helpers
 * that check m_page do nothing while it is null, and the others use it as given.
 */
#include "main_window/LightingController.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CRadioButton.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MSlider.h"
#include "MTabLayout.h"
#include "MText.h"
#include "lighting/LightSettings.h"
#include "main_window/PageHost.h"
#include "keyboard_model/ModelState.h"
#include "session/PageInterfaces.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "device/WorkerCommand.h"
#include "main_window/WindowCloser.h"
#include "storage/DataStore.h"

namespace {

constexpr UINT kIdEffectList = 71;
constexpr UINT kIdKeyboard = 72;
constexpr UINT kIdBrightnessLabel = 74, kIdBrightness = 75;
constexpr UINT kIdSpeedLabel = 76, kIdSpeed = 77;
constexpr UINT kIdDirectionLabel = 78;
constexpr UINT kIdLeft = 79, kIdRight = 80, kIdUp = 81, kIdDown = 82;
constexpr UINT kIdLayoutChooser = 110;
constexpr UINT kIdCurrentColour = 112;
constexpr UINT kIdColourful = 113;
constexpr UINT kIdWheelLabel = 114, kIdWheel = 116;
constexpr UINT kIdRed = 120, kIdBlue = 122;
constexpr UINT kIdRedNumber = 123, kIdBlueNumber = 125;
constexpr UINT kIdRgbLabel = 117;
constexpr UINT kIdFirstPreset = 126, kIdLastPreset = 134;
constexpr UINT kIdFirstArea = 158, kIdLastArea = 204;
constexpr UINT kIdLayoutLabel = 1087;
// Area n's swatches start at kIdFirstArea + 8·n and its label is the id just before, so the last
// swatch is 158 + 5·8 + 6 = 204 (kIdLastArea).
constexpr int kAreaPitch = 8;  // each area: seven swatches and a label
constexpr int kPerKeyLight = 128;

// The three colour rows: attribute bit, label, first swatch.
struct ColourRow {
  int bit;
  UINT label;
  UINT first;
};
constexpr ColourRow kRows[] = {{kLightColourRow1, 83, 84}, {kLightColourRow2, 92, 93}, {kLightColourRow3, 101, 102}};
constexpr COLORREF kPresets[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x000000};

// Each row owns eight consecutive ids from its first swatch (84–91, 93–100, 102–109); any other id
// gives null, which OnControl and OnParameterChanged use to tell swatches from other controls.
const ColourRow* RowOf(UINT id) {
  for (const ColourRow& row : kRows) {
    if (id >= row.first && id < row.first + 8) return &row;
  }
  return nullptr;
}

// Index 0 is the lowest byte, so for 0x123456 the components for indexes 0, 1 and 2 are 0x56, 0x34
// and 0x12; ShowRgb pairs index i with the controls kIdRed + i and kIdRedNumber + i.
int Component(uint32_t colour, int index) { return static_cast<int>((colour >> (8 * index)) & 0xFF); }

}  // namespace

KeyboardCtrl* LightingController::Picture() {
  // Null while no page is attached, so every caller checks the result before using the picture.
  return m_page ? static_cast<KeyboardCtrl*>(m_page->GetControl(kIdKeyboard)) : nullptr;
}

void LightingController::Show(UINT id, bool visible) {
  // Ids that have no control on the page are skipped without complaint, which lets the loops in
  // ApplyLightMode run over whole id ranges.
  if (MControl* control = m_page ? m_page->GetControl(id) : nullptr) control->SetVisible(visible ? 1 : 0);
}

bool LightingController::LoadRow(LightSetting& row) {
  // False before any effect has been applied (m_effect is still 0) or when the store has no row
  // for it; handlers that edit a row return early on false.
  return m_effect != 0 && GetDataStore().GetLightSetting(kLightProfile, m_effect, row);
}

void LightingController::StoreRow(const LightSetting& row) {
  GetDataStore().UpdateLightSetting(kLightProfile, row.mode, row);
}

// ---------------------------------------------------------------- effects

void LightingController::LoadLightModes() {
  auto* list = m_page ? static_cast<DListBox*>(m_page->GetControl(kIdEffectList)) : nullptr;
  if (!list) return;
  DataStore& store = GetDataStore();
  // Creates the rows for a new database before reading them, so the list is never filled from an
  // empty table in that case.
  EnsureLightSettings(store, m_session.Model());
  list->DeleteAllItems();
  std::vector<LightSetting> rows;
  store.GetLightSettings(kLightProfile, rows);
  // Through a receiver the keyboard cannot follow the music by itself.
  const int connection = m_session.ConnectionMode();
  for (const LightSetting& row : rows) {
    // Music rows are left out when the session reports connection mode 1 or 2.
    if (row.config_func == kLightMusic && (connection == 1 || connection == 2)) continue;
    // The stored name holds a number that picks the dialog text; the effect's mode is kept as item
    // data, which ApplyLightMode reads back.
    list->AddString(DialogText(std::atoi(row.name.c_str())), static_cast<long>(row.mode), 0);
  }
  // Selects the stored active effect by its item data; ApplyLightMode then returns early if
  // nothing ended up selected.
  list->SetCurSel(list->FindItemData(store.GetActiveLightMode(kLightProfile)));
  m_music.LoadMusicLayer();
  ApplyLightMode();
}

void LightingController::ApplyLightMode() {
  auto* list = m_page ? static_cast<DListBox*>(m_page->GetControl(kIdEffectList)) : nullptr;
  if (!list || list->GetCurSel() < 0) return;
  const int effect = static_cast<int>(list->GetItemData(list->GetCurSel()));
  LightSetting row;
  if (!GetDataStore().GetLightSetting(kLightProfile, effect, row)) return;
  // m_effect and m_bits change only after the row is found, so a failed lookup leaves the page on
  // the effect it showed before.
  m_effect = effect;
  m_bits = row.config_func;
  // The live effects follow what the page shows.
  m_session.SetEffect(effect, m_bits);
  // The chosen effect becomes the stored active one, which LoadLightModes selects the next time it
  // fills the list.
  GetDataStore().SetActiveLightMode(kLightProfile, effect);
  KeyboardCtrl* picture = Picture();
  if (picture) picture->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);

  auto slider = [this](UINT id, UINT label, bool shown, int value) {
    Show(id, shown);
    Show(label, shown);
    // A hidden slider is set to 0 instead of the row's value.
    if (auto* s = static_cast<MSlider*>(m_page->GetControl(id))) s->SetProgress(shown ? value : 0);
  };
  slider(kIdBrightness, kIdBrightnessLabel, m_bits & kLightBrightness, row.brightness);
  slider(kIdSpeed, kIdSpeedLabel, m_bits & kLightSpeed, row.speed);
  if ((m_bits & kLightSpeed) && picture) picture->SetLightSpeed(row.speed);

  const bool leftRight = m_bits & kLightLeftRight;
  // Left/right wins: when both direction bits are set only the left and right buttons show.
  const bool upDown = !leftRight && (m_bits & kLightUpDown);
  for (UINT id : {kIdLeft, kIdRight}) Show(id, leftRight);
  for (UINT id : {kIdUp, kIdDown}) Show(id, upDown);
  Show(kIdDirectionLabel, leftRight || upDown);
  auto check = [this](UINT id, bool on) {
    if (auto* radio = static_cast<CRadioButton*>(m_page->GetControl(id))) radio->SetControlCheck(on ? 1 : 0);
  };
  if (leftRight) {
    // A stored direction of 1 ticks left, any other value ticks right; for up/down, 2 ticks up and
    // anything else ticks down.
    check(kIdLeft, row.direction == 1);
    check(kIdRight, row.direction != 1);
  } else if (upDown) {
    check(kIdUp, row.direction == 2);
    check(kIdDown, row.direction != 2);
  }

  const bool current = m_bits & kLightCurrentColour;
  Show(kIdCurrentColour, current);
  Show(kIdColourful, current);
  if (current) {
    if (auto* button = static_cast<CColorButton*>(m_page->GetControl(kIdCurrentColour))) {
      button->SetColor(row.color_value);
    }
    if (auto* box = static_cast<CCheckButton*>(m_page->GetControl(kIdColourful))) box->SetCheck(row.colorful == 1);
    if (picture) picture->SetLightModeColor(row.colorful == 1 ? 1 : 0, row.color_value);
  }

  const bool rgb = m_bits & kLightRgb;
  // Covers every id from the RGB label through the blue number box, that is the three sliders and
  // the three number boxes as well.
  for (UINT id = kIdRgbLabel; id <= kIdBlueNumber; ++id) Show(id, rgb);
  for (UINT id = kIdFirstPreset; id <= kIdLastPreset; ++id) Show(id, rgb);
  // A colourful row shows the start colour in the sliders, not its stored colour.
  if (rgb) ShowRgb(row.colorful == 1 ? kStartLightColour : static_cast<uint32_t>(row.color_value));

  for (const ColourRow& colours : kRows) {
    const bool shown = m_bits & colours.bit;
    Show(colours.label, shown);
    for (UINT i = 0; i < 8; ++i) {
      Show(colours.first + i, shown);
      if (auto* swatch = static_cast<CColorButton*>(m_page->GetControl(colours.first + i))) {
        // Only the swatch at the row's colorindex is ticked, and only in rows that show.
        swatch->SetControlCheck(shown && static_cast<int>(i) == row.colorindex ? 1 : 0);
      }
    }
  }

  // The wheel picks a colour for the effects that take one.
  const bool wheel = m_bits & (kLightRgb | kLightCurrentColour | kLightPerKey);
  Show(kIdWheel, wheel);
  Show(kIdWheelLabel, wheel);

  const bool perKey = m_bits & kLightPerKey;
  Show(kIdLayoutChooser, perKey);
  Show(kIdLayoutLabel, perKey);
  // ShowPerKeyEffect runs after the RGB and current-colour steps and shows those controls again.
  if (perKey) ShowPerKeyEffect(row);
  // Music and screen effects switch the picture to its music mode, after the preview or per-key
  // mode set before.
  if ((m_bits & (kLightMusic | kLightScreen)) && picture) picture->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
  m_music.Show(m_bits & kLightMusic);
  // The worker says again why there is no screen if it still cannot read it.
  ShowLiveProblem({});
  ShowAreas(row);
  if (picture) picture->UpdateControl(1, 0);
  m_page->UpdateControl(1, 0);
}

void LightingController::OnEffectChosen() {
  ApplyLightMode();
  // ApplyLightMode has already set m_bits from the newly chosen row, so these tests see the new
  // effect.
  if (m_bits & kLightMusic) {
    // The music view takes over (no send here); a keyboard that runs its own
    // music effect starts with what the controls show.
    m_music.ReadLevelControls();
    return;
  }
  if (m_bits & kLightScreen) return;  // the screen view takes over
  m_session.RequestModeSelect();
  // Wait windows are closed before queueing, so QueueLightSend can open a fresh one.
  CloseWindowsTitled({"WaitDlg"});
  QueueLightSend(true);
}

void LightingController::QueueLightSend(bool withWaitDialog) {
  // When the session does not accept the command, no wait dialog opens; the dialog also stays away
  // while no device is connected.
  if (!m_session.QueueDeviceCommand(kSendLightCommand)) return;
  if (withWaitDialog && m_session.IsDeviceConnected()) m_window.Prompts().WaitForDevice(m_window.Window());
}

void LightingController::QueuePerKeySend() {
  // A per-key send already waiting makes this one return, without closing wait windows or opening
  // a dialog.
  if (std::ranges::count(m_session.QueuedDeviceCommands(), kSendKeyColoursCommand)) return;
  CloseWindowsTitled({"WaitDlg"});
  m_session.QueueDeviceCommand(kSendKeyColoursCommand);
  if (m_session.IsDeviceConnected()) m_window.Prompts().WaitForDevice(m_window.Window());
}

// ---------------------------------------------------------------- parameters

void LightingController::OnParameterChanged(UINT id) {
  LightSetting row;
  if (!LoadRow(row)) return;
  if (id == kIdBrightness || id == kIdSpeed) {
    auto* slider = static_cast<MSlider*>(m_page->GetControl(id));
    if (!slider) return;
    // A slider outside its range is pulled back, e.g. a progress of 120 with a maximum of 100
    // stores 100.
    const int value = std::clamp(slider->GetProgress(), slider->GetMinProgress(), slider->GetMaxProgress());
    if (id == kIdBrightness) {
      row.brightness = value;
    } else {
      row.speed = value;
      if (KeyboardCtrl* picture = Picture()) picture->SetLightSpeed(value);
    }
  } else if (id == kIdLeft || id == kIdRight) {
    // StoredDirection turns the clicked button into the direction value for this device type.
    row.direction = StoredDirection(m_session.Model().deviceType, id == kIdLeft);
  } else if (const ColourRow* colours = RowOf(id)) {
    // The swatch's place in its row, e.g. id 95 in the row starting at 93 stores colorindex 2.
    row.colorindex = static_cast<int>(id - colours->first);
  } else {
    // Up and down reach this method through the kIdLeft–kIdDown range in OnControl, and return
    // here without storing or sending.
    return;  // up and down show a stored direction but choose none
  }
  StoreRow(row);
  CloseWindowsTitled({"WaitDlg"});
  QueueLightSend(true);
}

// ---------------------------------------------------------------- colours

void LightingController::ShowRgb(uint32_t colour) {
  for (int i = 0; i < 3; ++i) {
    if (auto* slider = static_cast<MSlider*>(m_page->GetControl(kIdRed + i))) slider->SetProgress(Component(colour, i));
    if (auto* number = static_cast<MEdit*>(m_page->GetControl(kIdRedNumber + i))) {
      number->SetEditText(std::to_string(Component(colour, i)));
    }
  }
}

uint32_t LightingController::RgbShown() {
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (auto* number = static_cast<MEdit*>(m_page->GetControl(kIdRedNumber + i))) {
      // ClampColourComponent reads each box's text into the component value; a missing box leaves
      // that component 0.
      parts[i] = ClampColourComponent(number->GetEditText());
    }
  }
  return ComposeColour(parts[0], parts[1], parts[2]);
}

void LightingController::SetLightColour(uint32_t colour) {
  if (auto* button = static_cast<CColorButton*>(m_page->GetControl(kIdCurrentColour))) button->SetColor(colour);
  LightSetting row;
  if (!LoadRow(row)) return;
  row.color_value = static_cast<int>(colour);
  // In a per-key effect the colour is stored and given to the picture to paint with, and no light
  // send is queued.
  if (m_bits & kLightPerKey) {
    // The colour paints keys; nothing goes to the keyboard until a key is.
    if (KeyboardCtrl* picture = Picture()) picture->SetCustomColor(colour);
    StoreRow(row);
    return;
  }
  if (KeyboardCtrl* picture = Picture()) picture->SetLightModeColor(0, colour);
  StoreRow(row);
  QueueLightSend(false);
}

void LightingController::ClearColourful() {
  // A colour chosen by hand is one colour: colourful goes off.
  auto* box = static_cast<CCheckButton*>(m_page->GetControl(kIdColourful));
  // Only acts when the box is ticked, so manual colour changes on an already one-colour effect
  // skip the extra store and send.
  if (!box || !box->GetCheck()) return;
  box->SetCheck(0);
  OnColourful(false);
}

void LightingController::OnColourInput(uint32_t colour) {
  ShowRgb(colour);
  // SetLightColour must store the colour before ClearColourful, because OnColourful(false) reads
  // color_value back from the row and shows it.
  SetLightColour(colour);
  ClearColourful();
}

void LightingController::OnRgbSlider(UINT id) {
  auto* slider = static_cast<MSlider*>(m_page->GetControl(id));
  // The matching number box sits at the same offset: slider 121 pairs with box 124.
  auto* number = static_cast<MEdit*>(m_page->GetControl(id - kIdRed + kIdRedNumber));
  if (!slider || !number) return;
  number->SetEditText(std::to_string(std::clamp(slider->GetProgress(), 0, 255)));
  const uint32_t colour = RgbShown();
  SetLightColour(colour);
  ClearColourful();
}

void LightingController::OnRgbNumber(UINT id) {
  auto* number = static_cast<MEdit*>(m_page->GetControl(id));
  if (!number) return;
  const std::string text = number->GetEditText();
  const int value = ClampColourComponent(text);
  // The box is rewritten only when its text differs from the clamped number, which avoids
  // resetting text the user is still typing when it is already valid.
  if (std::to_string(value) != text) number->SetEditText(std::to_string(value));
  if (auto* slider = static_cast<MSlider*>(m_page->GetControl(id - kIdRedNumber + kIdRed))) slider->SetProgress(value);
  SetLightColour(RgbShown());
  ClearColourful();
}

void LightingController::OnColourful(bool clickedItself) {
  LightSetting row;
  if (!LoadRow(row)) return;
  auto* box = static_cast<CCheckButton*>(m_page->GetControl(kIdColourful));
  const bool ticked = box && box->GetCheck();
  row.colorful = ticked ? 1 : 0;
  if (!ticked) {
    // Unticking the box itself resets to the start colour; unticking through a manual colour keeps
    // the colour just stored.
    const uint32_t colour = clickedItself ? kStartLightColour : static_cast<uint32_t>(row.color_value);
    ShowRgb(colour);
    row.color_value = static_cast<int>(colour);
    if (auto* button = static_cast<CColorButton*>(m_page->GetControl(kIdCurrentColour))) button->SetColor(colour);
    if ((m_bits & kLightPerKey)) {
      if (KeyboardCtrl* picture = Picture()) picture->SetCustomColor(colour);
    }
  }
  // Outside per-key effects the picture previews the effect with its colourful flag and colour.
  if (!(m_bits & kLightPerKey)) {
    if (KeyboardCtrl* picture = Picture()) picture->SetLightModeColor(row.colorful == 1 ? 1 : 0, row.color_value);
  }
  StoreRow(row);
  QueueLightSend(false);
}

// ---------------------------------------------------------------- per-key colours

void LightingController::ShowPerKeyEffect(const LightSetting& row) {
  KeyboardCtrl* picture = Picture();
  if (!picture) return;
  picture->SetKeyboardCtrlMode(KeyboardCtrl::kModeUser);
  picture->SetLightModeColor(0, 0);
  // The layout chooser and brightness slider are enabled here each time a per-key effect is shown.
  if (MControl* chooser = m_page->GetControl(kIdLayoutChooser)) chooser->SetEnabled(1);
  if (MControl* brightness = m_page->GetControl(kIdBrightness)) brightness->SetEnabled(1);
  std::vector<KeyLight> lights;
  // The preview shows the key lights stored under kPerKeyLight, that is layout number 0's group.
  GetDataStore().GetKeyLights(kPerKeyLight, lights);
  for (const KeyLight& light : lights) picture->SetKeyColor(light.key_code, light.key_rgb);
  const uint32_t colour = row.colorful == 1 ? kStartLightColour : static_cast<uint32_t>(row.color_value);
  Show(kIdCurrentColour, true);
  if (auto* button = static_cast<CColorButton*>(m_page->GetControl(kIdCurrentColour))) button->SetColor(colour);
  for (UINT id = kIdRgbLabel; id <= kIdBlueNumber; ++id) Show(id, true);
  ShowRgb(colour);
  picture->SetCustomColor(colour);
}

void LightingController::SavePerKeyColours() {
  KeyboardCtrl* picture = Picture();
  if (!picture) return;
  DataStore& store = GetDataStore();
  std::vector<KeyLight> rows;
  for (const KEY_INFO* key : picture->GetKeyItems()) {
    // One row per key on the picture, with its key value and current colour, all under
    // kPerKeyLight.
    rows.push_back({0, kLightProfile, kPerKeyLight, static_cast<int>(key->keyValue), static_cast<int>(key->colour)});
  }
  // The stored key lights are replaced by this set before the send is queued, so the send can read
  // them from the store.
  store.DeleteKeyLights();
  store.AddKeyLights(rows);
  QueuePerKeySend();
}

void LightingController::SelectCustomLayout() {
  auto* chooser = static_cast<MComboBox*>(m_page->GetControl(kIdLayoutChooser));
  if (!chooser) return;
  // A selection outside 0–2 (such as −1 for none) is clamped, so the key-light group read below is
  // kPerKeyLight + 0, 1 or 2.
  m_layoutNumber = std::clamp(chooser->GetCurSel(), 0, 2);
  m_session.SetLayoutNumber(m_layoutNumber);
  LightSetting row;
  if (!LoadRow(row)) return;
  // Outside per-key effects the layout sent is 0, whatever the chooser shows.
  m_session.SendCustomLayout(row, (m_bits & kLightPerKey) ? m_layoutNumber : 0);
  KeyboardCtrl* picture = Picture();
  if (!picture) return;
  picture->SetLightModeColor(0, 0);
  std::vector<KeyLight> lights;
  GetDataStore().GetKeyLights(kPerKeyLight + m_layoutNumber, lights);
  for (const KeyLight& light : lights) picture->SetKeyColor(light.key_code, light.key_rgb);
  picture->UpdateControl(1, 0);
}

void LightingController::SelectFirstLayout() {
  if (auto* chooser = m_page ? static_cast<MComboBox*>(m_page->GetControl(kIdLayoutChooser)) : nullptr) {
    chooser->SetCurSel(0);
  }
  m_layoutNumber = 0;
  // Resets the session's layout too, not only the chooser, so the sends use the first layout.
  m_session.SetLayoutNumber(0);
}

// ---------------------------------------------------------------- custom areas

void LightingController::ShowAreas(const LightSetting& row) {
  const bool shown = m_bits & kLightAreas;
  for (int area = 0; area < 6; ++area) {
    const UINT first = kIdFirstArea + area * kAreaPitch;
    // The label is the id just before the area's first swatch, e.g. 157 for area 0 and 165 for
    // area 1.
    Show(first - 1, shown);  // the area's label
    // AreaColour gives the area's chosen swatch; when it matches no swatch index 0–6, none is
    // ticked.
    const int chosen = AreaColour(row, area);
    for (UINT i = 0; i < 7; ++i) {
      Show(first + i, shown);
      if (auto* swatch = static_cast<CColorButton*>(m_page->GetControl(first + i))) {
        swatch->SetControlCheck(static_cast<int>(i) == chosen ? 1 : 0);
      }
    }
  }
}

void LightingController::SetCustomArea(UINT id) {
  const int offset = static_cast<int>(id - kIdFirstArea);
  const int area = offset / kAreaPitch;
  const int colourNumber = offset % kAreaPitch;
  // Label ids fall through here: id 165 gives offset 7 and colour 7, which is rejected, while id
  // 175 gives area 2, colour 1.
  if (area < 0 || area > 5 || colourNumber > 6) return;
  LightSetting row;
  if (!LoadRow(row)) return;
  SetAreaColour(row, area, colourNumber);
  StoreRow(row);
  QueueLightSend(false);
}

// ---------------------------------------------------------------- notifications

void LightingController::ShowLiveProblem(const std::string& problem) {
  auto* label = m_page ? static_cast<MText*>(m_page->GetControl(kIdLiveProblem)) : nullptr;
  if (!label) return;
  // The text is only set when it is shown, and it shows only for a screen effect with a non-empty
  // problem.
  const bool shown = !problem.empty() && (m_bits & kLightScreen);
  if (shown) label->SetTitle(DialogText(1111) + "\n" + problem);
  label->SetVisible(shown ? 1 : 0);
}

LRESULT LightingController::OnControl(UINT id, UINT code, WPARAM, LPARAM lParam) {
  if (!m_page) return 0;
  // The music controller sees every notification first; a non-zero answer ends the dispatch here.
  if (const LRESULT handled = m_music.OnControl(id, code)) return handled;
  if (id == kIdWheel && code == kNotifyColourPicked) {
    // Only the low 24 bits of lParam are taken as the colour.
    OnColourInput(static_cast<uint32_t>(lParam) & 0xFFFFFF);
    return 1;
  }
  if (id >= kIdRedNumber && id <= kIdBlueNumber) {
    // Number boxes act only on text changes; their other notifications are reported as not
    // handled.
    if (code != kNotifyTextChanged) return 0;
    OnRgbNumber(id);
    return 1;
  }
  if (id == kIdKeyboard) {
    // A click on the picture saves the painted colours only in a per-key effect.
    if (code != kNotifyClicked || !(m_bits & kLightPerKey)) return 0;
    SavePerKeyColours();
    return 1;
  }
  // Every control below acts only on clicks.
  if (code != kNotifyClicked) return 0;
  if (id == kIdEffectList) {
    OnEffectChosen();
  } else if (id == kIdBrightness || id == kIdSpeed || (id >= kIdLeft && id <= kIdDown) || RowOf(id)) {
    OnParameterChanged(id);
  } else if (id == kIdColourful) {
    OnColourful(true);
  } else if (id >= kIdFirstPreset && id <= kIdLastPreset) {
    // The preset ids run from 126 to 134, one per entry of kPresets, so the index is 0–8.
    OnColourInput(kPresets[id - kIdFirstPreset]);
  } else if (id >= kIdRed && id <= kIdBlue) {
    OnRgbSlider(id);
  } else if (id == kIdLayoutChooser) {
    SelectCustomLayout();
  } else if (id >= kIdFirstArea && id <= kIdLastArea) {
    SetCustomArea(id);
  } else {
    return 0;
  }
  return 1;
}
