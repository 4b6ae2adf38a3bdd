#pragma once

#include <cstdint>
#include <string>

#include "MTypes.h"
#include "main_window/MusicController.h"
#include "storage/Records.h"

class KeyboardCtrl;
class LightingSession;
class PageHost;
class MTabLayout;

// What the lighting page's controls do: the effect list, each effect's
// parameters and colours, the preview on the keyboard picture, per-key
// painting, the layout chooser and the custom areas. Every change is
// stored in the effect's row first and then queued for the keyboard, so the
// keyboard follows the stored setting (also after a replug). Window thread
// only.
class LightingController {
 public:
  // The label that says why a live effect has no colours to show.
  static constexpr UINT kIdLiveProblem = 1088;

  LightingController(PageHost& window, LightingSession& session)
      : m_window(window), m_session(session), m_music(window, session) {}

  void Attach(MTabLayout* page) {
    m_page = page;
    m_music.Attach(page);
  }

  // Fills the effect list from the stored rows (creating them for a new
  // database) and shows the active effect.
  void LoadLightModes();
  // Shows the controls of the list's current effect with its stored values.
  void ApplyLightMode();
  // A notification of one of the page's controls; 0 when it is not one
  // this page acts on.
  LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  // Says why the live effect shown has no colours; empty hides the message.
  void ShowLiveProblem(const std::string& problem);
  // Back to the first per-key layout (the keys or the defaults were reset).
  void SelectFirstLayout();

 private:
  bool LoadRow(LightSetting& row);
  void StoreRow(const LightSetting& row);
  void OnEffectChosen();
  void OnParameterChanged(UINT id);
  void OnColourful(bool clickedItself);
  void OnColourInput(uint32_t colour);
  void ClearColourful();
  void OnRgbSlider(UINT id);
  void OnRgbNumber(UINT id);
  void SetLightColour(uint32_t colour);
  void ShowRgb(uint32_t colour);
  uint32_t RgbShown();
  void ShowPerKeyEffect(const LightSetting& row);
  void SavePerKeyColours();
  void SelectCustomLayout();
  void SetCustomArea(UINT id);
  void ShowAreas(const LightSetting& row);
  // Queues job 7 unless one is already waiting (the waiting one reads the
  // row when it runs, so it carries this change too).
  void QueueLightSend(bool withWaitDialog);
  void QueuePerKeySend();
  KeyboardCtrl* Picture();
  void Show(UINT id, bool visible);

  PageHost& m_window;
  LightingSession& m_session;
  MusicController m_music;
  MTabLayout* m_page = nullptr;
  int m_effect = 0;
  // What the page shows; the session keeps its own copy for the sends.
  int m_bits = 0;
  int m_layoutNumber = 0;
};
