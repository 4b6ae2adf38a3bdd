/*
 * Picks and drives the live lighting effect of the keyboard shown. Wanted maps a Situation to an
 * Effect by the model's command family and capability bits. Follow switches the running effect,
 * deactivating the old source or level meter before activating the new one. Stream pulls one frame
 * per worker step from the active colour source. SendMusicLevel forwards the meter's loudness only
 * while Follow has set m_sendLevels.
 */
#include "session/LiveEffects.h"

#include "device/DeviceLink.h"
#include "device/FeatureReportProtocol.h"
#include "keyboard_model/KeyboardLayout.h"
#include "lighting/LightSender.h"
#include "lighting/LightSettings.h"
#include "lighting/LiveColourSource.h"
#include "lighting/LiveFrame.h"
#include "lighting/MusicLevelMeter.h"
#include "lighting/Visualizer.h"
#include "session/SessionObserver.h"

LiveEffects::LiveEffects(DeviceLink& link, LightSender& sender, platform::AudioLoopback* sound,
                         SessionObserver& notify)
    : m_link(link), m_sender(sender), m_notify(notify) {
  // Without a sound source the level meter stays null, so Wanted never picks kMusicLevels; music
  // frames then need a source given through SetSources.
  if (sound) {
    m_visualizer = std::make_unique<Visualizer>(*sound);
    m_levelMeter = std::make_unique<MusicLevelMeter>(*sound, [this](int level) { SendMusicLevel(level); });
    m_musicSource = m_visualizer.get();
  }
}

LiveEffects::~LiveEffects() { Follow(Effect::kNone); }

void LiveEffects::SetSources(LiveColourSource* music, LiveColourSource* screen) {
  // Stopping first deactivates the source about to be replaced, rather than leaving it running
  // with nothing pointing at it.
  Follow(Effect::kNone);
  m_musicSource = music ? music : m_visualizer.get();
  m_screenSource = screen;
}

LiveEffects::Effect LiveEffects::Wanted(const Situation& s) const {
  if (!s.shown) return Effect::kNone;
  switch (FamilyOf(s.deviceType)) {
    case CommandFamily::kFeatureReports:
      // These keyboards light themselves to the music: they get its loudness.
      return (s.bits & kLightMusic) && m_levelMeter && s.connected ? Effect::kMusicLevels : Effect::kNone;
    case CommandFamily::kOutputReports:
      // The screen wins when both bits are set: bits holding kLightScreen and kLightMusic give
      // kScreen.
      if (s.bits & kLightScreen) return m_screenSource ? Effect::kScreen : Effect::kNone;
      if (s.bits & kLightMusic) return m_musicSource ? Effect::kMusicFrames : Effect::kNone;
      return Effect::kNone;
    case CommandFamily::kNone: break;
  }
  return Effect::kNone;
}

bool LiveEffects::Follow(Effect wanted) {
  if (wanted != m_effect) {
    // What the last effect ran stops before the next one starts: both may
    // capture the same sound.
    switch (m_effect) {
      case Effect::kScreen: m_screenSource->SetActive(false); break;
      case Effect::kMusicFrames: m_musicSource->SetActive(false); break;
      case Effect::kMusicLevels:
        m_sendLevels = false;
        m_levelMeter->SetActive(false);
        break;
      case Effect::kNone: break;
    }
    m_effect = wanted;
    // Clearing these makes the new effect report its problem and repaint its first frame, even
    // when they equal what the old effect left.
    m_problem.clear();
    m_lastKeys.clear();
    switch (wanted) {
      case Effect::kScreen: m_screenSource->SetActive(true); break;
      case Effect::kMusicFrames: m_musicSource->SetActive(true); break;
      case Effect::kMusicLevels:
        // Reset so that the first level after each start notifies MusicLevelShown once; the
        // exchange in SendMusicLevel keeps it to one.
        m_levelPictureShown = false;
        m_sendLevels = true;
        m_levelMeter->SetActive(true);
        break;
      case Effect::kNone: break;
    }
  }
  // kMusicLevels gives false: the meter's callback sends levels itself, so the worker streams
  // nothing.
  return m_effect == Effect::kScreen || m_effect == Effect::kMusicFrames;
}

void LiveEffects::Stream(const KeyboardLayout& layout) {
  LiveColourSource* source = m_effect == Effect::kScreen        ? m_screenSource
                             : m_effect == Effect::kMusicFrames ? m_musicSource
                                                                : nullptr;
  if (!source) return;
  source->BeginFrame(layout.rowCount, layout.colCount);
  // Without colours to give (no screen to read) the page says why rather
  // than show dark keys.
  if (std::string problem = source->Problem(); problem != m_problem) {
    m_problem = problem;
    m_notify.LiveProblem(m_problem);
  }
  // While a problem stands, no frame is walked, shown or sent.
  if (!m_problem.empty()) return;
  LiveFrame frame = WalkKeyGrid(layout, [source](int row, int column) { return source->CellColour(row, column); });
  if (frame.keys.empty()) return;
  // A still screen or silence costs no repaint.
  if (frame.keys != m_lastKeys) {
    m_lastKeys = frame.keys;
    m_notify.LiveFrameShown(m_lastKeys);
  }
  // An unlit frame still reaches the picture above but is not sent; nor is any frame unless the
  // connection mode is 0.
  if (frame.lit && m_link.GetConnectionMode() == 0) m_sender.StreamColourFrame(frame.keys, layout.lightIndexes);
}

void LiveEffects::SendMusicLevel(int level) {
  if (!m_sendLevels) return;
  if (!m_levelPictureShown.exchange(true)) m_notify.MusicLevelShown();
  FeatureReportProtocol::SetMusicLevel(m_link, m_musicLevels.effect, m_musicLevels.colour,
                                       m_musicLevels.Scaled(level));
}
