#pragma once

#include <atomic>

#include "MTypes.h"
#include "lighting/MusicLevelChoice.h"
#include "storage/Records.h"

class LightingSession;
class PageHost;
class MTabLayout;

// The music controls of the lighting page. For keyboards that take colour
// frames: the bar effect, gain, background effect and its brightness, kept
// in the stored music layer and given to the visualiser. For keyboards that
// run their own music effect: the effect, sensitivity, sample period and
// colour, kept for the session. Window thread only.
class MusicController {
 public:
  MusicController(PageHost& window, LightingSession& session) : m_window(window), m_session(session) {}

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

  PageHost& m_window;
  LightingSession& m_session;
  MTabLayout* m_page = nullptr;
};
