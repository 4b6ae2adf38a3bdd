#pragma once

#include <vector>

#include "device/CommandSet.h"
#include "keyboard_model/KeyboardLayout.h"
#include "main_window/LightingController.h"
#include "main_window/PageHandler.h"

class LightingSession;
class MTabLayout;

// The lighting page: the model's light effects in a list on the left, the
// keyboard picture with its keys at the top right and, below it, the panel
// of effect parameters. The panel holds every group of controls an effect
// may show — brightness, speed, direction, the three colour rows, the
// colourful box, the colour wheel, the red, green and blue inputs and the
// presets; the music controls of both keyboard families; the per-key layout
// chooser; the six custom areas. Groups that never show together may share
// a place; groups that may show together never do.
class LightingPage : public PageHandler {
 public:
  // The layout chooser's label is not one of the page's numbered controls;
  // an id far above every page's range keeps it clear of routed ids.
  static constexpr UINT kIdLayoutLabel = 1087;

  LightingPage(PageHost& window, LightingSession& session)
      : PageHandler(window), m_session(session), m_controller(window, session) {}
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;
  LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    return m_controller.OnControl(id, code, wParam, lParam);
  }
  void Reload() override;

  LightingController& Controller() { return m_controller; }
  // Paints a frame of live colours on the keyboard picture.
  void ShowLiveColours(const std::vector<KeyColour>& keys);
  // Shows that the keyboard follows the music by itself.
  void ShowMusicLevel();

  // The keyboard picture the page shows, as read from the model file.
  const KeyboardLayout& Keyboard() const { return m_layout; }

 private:
  void BuildEffectControls(MTabLayout& page);
  void BuildColourControls(MTabLayout& page);
  void BuildMusicControls(MTabLayout& page);
  void BuildCustomAreas(MTabLayout& page);
  // Shows the current model's keyboard picture and light effects.
  void LoadModel();

  LightingSession& m_session;
  LightingController m_controller;
  MTabLayout* m_page = nullptr;
  KeyboardLayout m_layout;
  int m_shownModel = 0;  // device type whose picture and effects are shown; 0 none yet
};
