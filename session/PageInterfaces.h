#pragma once

#include <memory>
#include <vector>

class LightSender;
class MusicLevelMeter;
class Visualizer;
struct KeyboardLayout;
struct LightSetting;
struct ModelState;
struct MusicLevelChoice;
namespace platform {
class KeyboardRecorder;
}

// What each page of a front end reads from the session and asks of it. The
// session implements them all; a page sees only its own. Calls come on the
// thread that drives the session (the window's).

// The model shown and the picture of its keyboard, read once per model.
class ModelView {
 public:
  virtual ~ModelView() = default;
  virtual const ModelState& Model() const = 0;
  // The keyboard picture and its keys as the model file gives them; never
  // null (empty before a model file was read).
  virtual std::shared_ptr<const KeyboardLayout> Layout() const = 0;
  // True when a configured keyboard is present and its link open.
  virtual bool IsDeviceConnected() = 0;
};

// The key and macro pages: the profile in force and its keys.
class KeySession : public virtual ModelView {
 public:
  // The profile whose keys are remapped now.
  virtual int Profile() const = 0;
  // Puts profile `id` in force and applies its keys; a macro that plays
  // stops and queued ones are dropped (they belong to the old keys).
  virtual void SetProfile(int id) = 0;
  // Applies the profile in force again after its assignments changed.
  virtual void ApplyKeyTable() = 0;
  // The keyboards while a macro records.
  virtual platform::KeyboardRecorder& Recorder() = 0;
};

// The lighting page: the effect shown, its sends, the live effects' music.
class LightingSession : public virtual ModelView {
 public:
  // The connection of the keyboard shown: 0 cable, 1 and 2 receivers, -1 none.
  virtual int ConnectionMode() const = 0;
  // The effect the page shows and its capability bits; the live effects
  // follow them.
  virtual void SetEffect(int effect, int bits) = 0;
  // The per-key layout number (0–2) the sends use.
  virtual void SetLayoutNumber(int layout) = 0;
  // Queues a device command unless it is queued already; true when queued.
  virtual bool QueueDeviceCommand(int command) = 0;
  // The device commands waiting, the one that runs first.
  virtual std::vector<int> QueuedDeviceCommands() const = 0;
  // The next send selects the effect rather than only its parameters.
  virtual void RequestModeSelect() = 0;
  // Sends a per-key layout choice at once (keyboards that select layouts).
  virtual void SendCustomLayout(const LightSetting& row, int layout) = 0;
  virtual MusicLevelChoice& MusicLevels() = 0;
  // Null without a sound source.
  virtual Visualizer* MusicVisualizer() = 0;
  virtual MusicLevelMeter* LevelMeter() = 0;
};

// The settings page: the model's stored data, the keyboard's defaults and
// the updates.
class SettingsSession : public virtual KeySession {
 public:
  // Deletes the model's database and loads the model again on a new one.
  virtual void RecreateModelStore() = 0;
  // Restores the keyboard's own defaults (after RecreateModelStore).
  virtual void FactoryReset() = 0;
  // The user asked for the offered update: the program's (true) or the
  // firmware tool's.
  virtual void AskForUpdate(bool software) = 0;
};
