#pragma once

#include <atomic>

#include "MTypes.h"
#include "storage/Records.h"

class KeyboardDlg;
class MTabLayout;

// What keyboards that light themselves to the music are told with each
// loudness: their effect, the colour and the sensitivity. Kept by the main
// window for the session; the "Capture" thread reads it.
struct MusicLevelChoice {
  static constexpr int kSensitivityScale = 50;  // sensitivity = slider position / 50

  std::atomic<int> effect{1};
  std::atomic<int> sensitivity{kSensitivityScale};  // slider position
  std::atomic<int> colour{0};                       // colour number 0–6

  // The loudness (0–127) scaled by the sensitivity, as the keyboard takes it.
  int Scaled(int level) const;
};

// The music controls of the lighting page. For keyboards that take colour
// frames: the bar effect, gain, background effect and its brightness, kept
// in the stored music layer and given to the visualiser. For keyboards that
// run their own music effect: the effect, sensitivity, sample period and
// colour, kept for the session. Window thread only.
class MusicController {
 public:
  explicit MusicController(KeyboardDlg& window) : m_window(window) {}

  void Attach(MTabLayout* page) { m_page = page; }

  // Makes the stored music layer when there is none yet, and shows it.
  void LoadMusicLayer();
  // Shows the music controls of the current model's family, or hides all.
  void Show(bool musicEffect);
  // The keyboard's own music effect starts with what the controls show.
  void ReadLevelControls();
  // A notification of one of the music controls; 0 when it is not one.
  LRESULT OnControl(UINT id, UINT code);

 private:
  void ApplyMusicLayer(int layerId);
  void StoreLayerValue(UINT id, int value);
  void GiveToVisualizer(const MusicLayer& layer);
  int SelectedData(UINT comboId);
  void SelectData(UINT comboId, int data);
  int SliderPosition(UINT id);
  void SetSliderPosition(UINT id, int position);
  bool TakesColourFrames() const;

  KeyboardDlg& m_window;
  MTabLayout* m_page = nullptr;
};
