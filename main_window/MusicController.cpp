/*
 * Runs the music-effect controls of a lighting page in two groups, chosen by device type.
 * Keyboards that take colour frames use a stored music layer: ApplyMusicLayer loads it into the
 * controls, StoreLayerValue writes each change back whole, and both hand the layer to the
 * visualizer. The other keyboards keep their choices in the session, read straight from the
 * controls. Show makes at most one group visible, and every control access tolerates a missing
 * page or control.
 */
#include "main_window/MusicController.h"

#include <algorithm>

#include "CColorButton.h"
#include "MComboBox.h"
#include "MSlider.h"
#include "MTabLayout.h"
#include "lighting/MusicLevelMeter.h"
#include "lighting/Visualizer.h"
#include "main_window/PageHost.h"
#include "keyboard_model/ModelState.h"
#include "session/PageInterfaces.h"
#include "main_window/PageBuilder.h"
#include "storage/DataStore.h"

namespace {

// All music layers are kept under profile 1.
constexpr int kMusicProfile = 1;
constexpr int kLayerNameText = 101;

// Keyboards that take colour frames.
constexpr UINT kIdFirstFrameLabel = 135;
// Show toggles ids as ranges (kIdFirstFrameLabel to kIdBackgroundBrightness, kIdFirstLevelLabel to
// kIdLastColour), so every id inside a range belongs to that group.
constexpr UINT kIdBarEffect = 136, kIdGain = 138, kIdBackground = 140, kIdBackgroundBrightness = 142;
// Keyboards that run their own music effect.
constexpr UINT kIdFirstLevelLabel = 143;
constexpr UINT kIdMusicEffect = 144, kIdSensitivity = 146, kIdSamplePeriod = 148;
constexpr UINT kIdFirstColour = 150, kIdLastColour = 156;

// A stored gain of 300 shows as slider position 60, and position 60 stores 300. Integer division
// makes 303 show as 60.
constexpr int kGainScale = 5;  // gain = slider position × 5
constexpr int kStartGainPosition = 60;
constexpr int kStartBrightness = 100;

}  // namespace

bool MusicController::TakesColourFrames() const {
  const int type = m_session.Model().deviceType;
  // Device types 200 to 299 run their own music effect; every other type takes colour frames.
  return type < 200 || type >= 300;
}

// Returns -1 with no page, no combo or no selection, and callers ignore negative results.
int MusicController::SelectedData(UINT comboId) {
  auto* combo = m_page ? static_cast<MComboBox*>(m_page->GetControl(comboId)) : nullptr;
  if (!combo || combo->GetCurSel() < 0) return -1;
  return static_cast<int>(combo->GetItemData(combo->GetCurSel()));
}

void MusicController::SelectData(UINT comboId, int data) {
  auto* combo = m_page ? static_cast<MComboBox*>(m_page->GetControl(comboId)) : nullptr;
  if (!combo) return;
  // A stored value the list does not offer leaves the first item shown.
  int index = 0;
  for (int i = 0; i < combo->GetItemCount(); ++i) {
    // When several items hold the value, the last one found is selected.
    if (combo->GetItemData(i) == data) index = i;
  }
  combo->SetCurSel(index);
}

int MusicController::SliderPosition(UINT id) {
  auto* slider = m_page ? static_cast<MSlider*>(m_page->GetControl(id)) : nullptr;
  if (!slider) return 0;
  // The result is kept within the slider's range; with no slider it is 0.
  return std::clamp(slider->GetProgress(), slider->GetMinProgress(), slider->GetMaxProgress());
}

void MusicController::SetSliderPosition(UINT id, int position) {
  if (auto* slider = m_page ? static_cast<MSlider*>(m_page->GetControl(id)) : nullptr) {
    slider->SetProgress(std::clamp(position, slider->GetMinProgress(), slider->GetMaxProgress()));
  }
}

void MusicController::LoadMusicLayer() {
  DataStore& store = GetDataStore();
  // A profile with no layer gets a first one, using bar effect 17 on per-key-colour models and 1
  // otherwise. The new layer is selected only when the store returns a positive id.
  if (store.CountMusicLayers(kMusicProfile) == 0) {
    const int barEffect = m_session.Model().perKeyColour ? 17 : 1;
    const int layer = store.AddMusicLayer(kMusicProfile, DialogText(kLayerNameText) + " 1", barEffect);
    if (layer > 0) store.SelectMusicLayer(kMusicProfile, layer);
  }
  ApplyMusicLayer(store.GetSelectedMusicLayer(kMusicProfile));
}

void MusicController::GiveToVisualizer(const MusicLayer& layer) {
  Visualizer* visualizer = m_session.MusicVisualizer();
  if (!visualizer) return;
  // Brightness is clamped to 0 to 100 only for the visualizer; the stored layer keeps its value.
  visualizer->SetSettings({layer.fore_amplitude, layer.foremode, layer.backmode, std::clamp(layer.backb_right, 0, 100)});
}

void MusicController::ApplyMusicLayer(int layerId) {
  // The controls are reset to their defaults first, so an unreadable layer leaves the defaults
  // shown and the visualizer unchanged.
  SelectData(kIdBarEffect, -1);
  SelectData(kIdBackground, -1);
  SetSliderPosition(kIdGain, kStartGainPosition);
  SetSliderPosition(kIdBackgroundBrightness, kStartBrightness);
  MusicLayer layer;
  if (!GetDataStore().GetMusicLayer(layerId, layer)) return;
  SelectData(kIdBarEffect, layer.foremode);
  SetSliderPosition(kIdGain, layer.fore_amplitude / kGainScale);
  SelectData(kIdBackground, layer.backmode);
  SetSliderPosition(kIdBackgroundBrightness, layer.backb_right);
  GiveToVisualizer(layer);
}

void MusicController::Show(bool musicEffect) {
  // With musicEffect false, both groups are hidden.
  const bool frames = musicEffect && TakesColourFrames();
  const bool levels = musicEffect && !frames;
  auto show = [this](UINT id, bool shown) {
    if (MControl* control = m_page ? m_page->GetControl(id) : nullptr) control->SetVisible(shown ? 1 : 0);
  };
  for (UINT id = kIdFirstFrameLabel; id <= kIdBackgroundBrightness; ++id) show(id, frames);
  for (UINT id = kIdFirstLevelLabel; id <= kIdLastColour; ++id) show(id, levels);
}

void MusicController::ReadLevelControls() {
  MusicLevelChoice& choice = m_session.MusicLevels();
  // Effect and period are taken only when positive, so an empty selection keeps the earlier
  // choice; sensitivity is always read.
  if (const int effect = SelectedData(kIdMusicEffect); effect > 0) choice.effect = effect;
  choice.sensitivity = SliderPosition(kIdSensitivity);
  if (MusicLevelMeter* meter = m_session.LevelMeter()) {
    if (const int period = SelectedData(kIdSamplePeriod); period > 0) meter->SetPeriod(period);
  }
}

void MusicController::StoreLayerValue(UINT id, int value) {
  DataStore& store = GetDataStore();
  MusicLayer layer;
  // Nothing is stored or sent when the selected layer cannot be read. Otherwise only the field
  // matching the control changes before the whole layer is written back.
  if (!store.GetMusicLayer(store.GetSelectedMusicLayer(kMusicProfile), layer)) return;
  if (id == kIdBarEffect) layer.foremode = value;
  if (id == kIdGain) layer.fore_amplitude = value;
  if (id == kIdBackground) layer.backmode = value;
  if (id == kIdBackgroundBrightness) layer.backb_right = value;
  store.UpdateMusicLayer(kMusicProfile, layer);
  GiveToVisualizer(layer);
}

LRESULT MusicController::OnControl(UINT id, UINT code) {
  // Only clicked notifications are handled, for combos and sliders alike.
  if (code != kNotifyClicked || !m_page) return 0;
  switch (id) {
    case kIdBarEffect:
    case kIdBackground:
      if (const int data = SelectedData(id); data >= 0) StoreLayerValue(id, data);
      return 1;
    case kIdGain:
      // The slider position is stored multiplied by 5, the inverse of ApplyMusicLayer's division.
      StoreLayerValue(id, SliderPosition(id) * kGainScale);
      return 1;
    case kIdBackgroundBrightness:
      StoreLayerValue(id, SliderPosition(id));
      return 1;
    case kIdMusicEffect:
    case kIdSensitivity:
    case kIdSamplePeriod:
      ReadLevelControls();
      return 1;
    default:
      break;
  }
  // The ids 150 to 156 are colour swatches: the colour index is id - 150, from 0 to 6, and only
  // the clicked swatch is shown checked.
  if (id < kIdFirstColour || id > kIdLastColour) return 0;
  m_session.MusicLevels().colour = static_cast<int>(id - kIdFirstColour);
  for (UINT other = kIdFirstColour; other <= kIdLastColour; ++other) {
    if (auto* swatch = static_cast<CColorButton*>(m_page->GetControl(other))) swatch->SetControlCheck(other == id ? 1 : 0);
  }
  return 1;
}
