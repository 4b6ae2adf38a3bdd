#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "device/CommandSet.h"
#include "lighting/MusicLevelChoice.h"

class DeviceLink;
class LightSender;
class LiveColourSource;
class MusicLevelMeter;
class SessionObserver;
class Visualizer;
struct KeyboardLayout;
namespace platform {
class AudioLoopback;
}

// The live effects: which one runs (none, the screen's or the music's
// colours streamed as frames, or the music's loudness sent to keyboards
// that light themselves to it), what it needs started and stopped, and each
// frame. Follow and Stream run on the device worker (or with it stopped).
class LiveEffects {
 public:
  enum class Effect { kNone, kScreen, kMusicFrames, kMusicLevels };
  // What decides the effect: the model, the effect's capability bits, whether
  // its keyboard is there and whether a front end wants live effects now.
  struct Situation {
    int deviceType = 0;
    int bits = 0;
    bool connected = false;
    bool shown = true;
  };

  // `notify` hears the frames, problems and the loudness picture; `sound`
  // null: the music effects show nothing.
  LiveEffects(DeviceLink& link, LightSender& sender, platform::AudioLoopback* sound, SessionObserver& notify);
  ~LiveEffects();
  LiveEffects(const LiveEffects&) = delete;
  LiveEffects& operator=(const LiveEffects&) = delete;

  // The live colours of the music and screen effects; null music: the
  // session's own visualiser. Set while the worker does not run.
  void SetSources(LiveColourSource* music, LiveColourSource* screen);
  // Which effect the situation asks for.
  Effect Wanted(const Situation& situation) const;
  // Starts what `wanted` needs and stops what the last effect needed; true
  // when colours are to be streamed now.
  bool Follow(Effect wanted);
  Effect Current() const { return m_effect; }
  // Walks one frame of the streaming effect over `layout`'s key grid: the
  // picture hears each frame that differs from the last, the keyboard gets
  // each frame worth sending, only on its cable.
  void Stream(const KeyboardLayout& layout);

  Visualizer* MusicVisualizer() { return m_visualizer.get(); }
  MusicLevelMeter* LevelMeter() { return m_levelMeter.get(); }
  MusicLevelChoice& MusicLevels() { return m_musicLevels; }

 private:
  // A loudness measured on the "Capture" thread, sent to the keyboard.
  void SendMusicLevel(int level);

  DeviceLink& m_link;
  LightSender& m_sender;
  SessionObserver& m_notify;
  std::unique_ptr<Visualizer> m_visualizer;
  std::unique_ptr<MusicLevelMeter> m_levelMeter;
  MusicLevelChoice m_musicLevels;
  LiveColourSource* m_musicSource = nullptr;
  LiveColourSource* m_screenSource = nullptr;
  Effect m_effect = Effect::kNone;       // the worker's
  std::string m_problem;                 // the worker's: what was told last
  std::vector<KeyColour> m_lastKeys;     // the worker's: the frame shown last
  std::atomic<bool> m_sendLevels{false};
  std::atomic<bool> m_levelPictureShown{false};
};
