#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Configuration.h"
#include "app/ConfigurationView.h"
#include "device/DeviceStateView.h"
#include "keyboard_model/KeyboardLayout.h"
#include "lighting/LightSender.h"
#include "session/DeviceWorker.h"
#include "session/LiveEffects.h"
#include "session/PageInterfaces.h"
#include "session/SessionObserver.h"
#include "session/SessionServices.h"

class DeviceRefresh;
class KeyFilterClient;
class KeyRemapper;
class LiveColourSource;
class MacroOutput;
class MacroPlayer;
class UpdateService;
class VHidev;

// A running Clavio without its window: the keyboards that come and go and
// the device worker that talks to them, the model shown, the profile in
// force and its remapped keys, the light effect and the live effects, macro
// playback and the updates. Front ends drive it and hear what changed
// through SessionObserver.
//
// Threads: one thread drives the session (the window's, or a test's): it
// calls Start, Shutdown and the page interfaces. The device worker runs
// device commands, live frames and macros; the hot-plug monitor, the key
// filter and the update service have threads of their own. Observers hear
// from all of them.
class Session : public SettingsSession,
                public LightingSession,
                private DeviceWorkerHost,
                private DeviceStateView,
                private ConfigurationView {
 public:
  explicit Session(SessionServices services);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Observers hear every change from now until they leave; Unsubscribe
  // waits for a call in progress. Neither may be called from a notification.
  void Subscribe(SessionObserver* observer);
  void Unsubscribe(SessionObserver* observer);

  // Reads the configuration, opens remapping, loads the model shown and
  // starts following the keyboards; the worker starts its thread when the
  // services say so. The first refresh and the update check are queued.
  void Start();
  // Stops everything the session runs and lets go of every device: nothing
  // stays held, no keyboard stays grabbed, a macro that plays stops and
  // queued ones are dropped. Safe to call twice.
  void Shutdown();
  // Without a worker thread: runs worker steps until nothing is queued (at
  // most `maxSteps`).
  void Settle(int maxSteps = 64);

  // --- The model.
  const ModelState& Model() const override { return m_configuration.Model(); }
  std::shared_ptr<const KeyboardLayout> Layout() const override;
  const Configuration& Config() const { return m_configuration; }
  const DeviceState& State() const { return m_state; }
  bool IsDeviceConnected() override;
  // Shows model `deviceType`: its model file, database and picture; the
  // link sends to its interfaces from now on.
  void SwitchModel(int deviceType);

  // --- Remapping.
  // Whether remapped keys work (the filter and the virtual device are
  // reachable). When they are not, SetUpAccess runs the setup; the outcome,
  // with what is missing, comes as RemappingAvailability.
  bool IsRemappingAvailable() const { return m_remappingAvailable; }
  void SetUpAccess();
  int Profile() const override { return m_profile; }
  void SetProfile(int id) override;
  void ApplyKeyTable() override;
  platform::KeyboardRecorder& Recorder() override;

  // --- Lighting.
  int ConnectionMode() const override { return m_state.connectionMode; }
  void SetEffect(int effect, int bits) override;
  int Effect() const { return m_effect; }
  // Makes stored effect `effect` the active one and sends it to the
  // keyboard (a live effect streams instead). False when the model has no
  // such effect.
  bool ChooseEffect(int effect);
  void SetLayoutNumber(int layout) override { m_layoutNumber = layout; }
  bool QueueDeviceCommand(int command) override { return m_worker.PushCommandOnce(command); }
  std::vector<int> QueuedDeviceCommands() const override { return m_worker.QueuedCommands(); }
  void RequestModeSelect() override { m_lightSender.RequestModeSelect(); }
  void SendCustomLayout(const LightSetting& row, int layout) override;
  MusicLevelChoice& MusicLevels() override { return m_live.MusicLevels(); }
  Visualizer* MusicVisualizer() override { return m_live.MusicVisualizer(); }
  MusicLevelMeter* LevelMeter() override { return m_live.LevelMeter(); }
  // Whether a front end shows the live effects now (the window: the lighting
  // page on the screen). Without a front end that says otherwise they run.
  void SetLiveEffectsShown(bool shown) { m_liveShown = shown; }
  // The live colours of the music and screen effects; null music: the
  // session's visualiser. Set before Start.
  void SetLiveColourSources(LiveColourSource* music, LiveColourSource* screen);

  // --- Macros.
  // Queues macro `id` to play after those queued before.
  void QueueMacro(int id) { m_worker.PushMacro(id); }
  // Stops the macro that plays and drops the queued ones.
  void StopMacros();

  // --- The model's stored data and the updates.
  void RecreateModelStore() override;
  void FactoryReset() override;
  void AskForUpdate(bool software) override;
  // Asks the update server for the program's version again, as at start.
  void CheckSoftwareUpdate();

  // For tests and the still picture.
  DeviceWorker& Worker() { return m_worker; }

  // DeviceWorkerHost: the worker calls them; a test that steps the worker
  // itself may too.
  bool IsAnyInterfaceOpen() override;
  void DeviceCommandBusy(bool busy, int command) override;
  void DeviceCommandDropped(int command) override;
  void RunCommand(int command) override;
  bool WantsLiveColours() override;
  void StreamLiveColours() override;
  unsigned MacroTicket() override;
  void PlayMacro(int macroId, unsigned ticket) override;
  bool TakeKeyMacro(int& macroId) override;

 private:
  // Calls `call` on every observer.
  template <typename Call>
  void Notify(const Call& call);
  // Reads the model's stored profile and effect and applies them; every
  // front end then reloads (worker command 5 and a model switch).
  void LoadStoredData();
  // Loads and shows model `deviceType`; `resend`: its keyboard gets the
  // stored lighting.
  void ShowModel(int deviceType, bool resend);
  // The model just read, published for the worker.
  void PublishModel();
  // Loads the key filter with the keys of the profile in force; called with
  // m_profileLock held.
  void ApplyProfileKeys();
  // Queues the stored lighting's sends again (a keyboard came back).
  void ResendLighting();
  void OnHotplug(bool arrival, const std::string& identity);
  void CheckFirmware();


  // DeviceStateView (worker thread), carried over to the observers.
  void ResetDeviceStates() override;
  void SetDeviceState(int deviceType, int state) override;
  void SetStatusText(int number) override;
  void SetPageTabVisible(int tab, bool visible) override;
  void SelectPageTab(int tab) override;
  void SetPagesVisible(bool visible) override;
  void SetPageFlags(unsigned flags) override;
  void SetResetButtonVisible(bool visible) override;
  void SetDeviceTitle(int number, const std::string& picture) override;
  void QueueCommand(int command) override { m_worker.PushCommand(command); }

  // ConfigurationView (driving thread).
  void AddDevice(const std::string& name, int value1, int value2, int deviceType, bool flag) override;
  void SetVersionText(const std::string& text) override;
  void SetNoticeText(const std::string& text) override;
  void SetLightSliderMaxima(int brightnessMax, int speedMax) override;
  void SetFirmwareButtonVisible(bool visible) override;
  void RegisterDeviceNotifications() override;

  // Forwards the live effects' news to the observers.
  class LiveNews : public SessionObserver {
   public:
    explicit LiveNews(Session& session) : m_session(session) {}
    void LiveFrameShown(const std::vector<KeyColour>& keys) override;
    void LiveProblem(const std::string& problem) override;
    void MusicLevelShown() override;

   private:
    Session& m_session;
  };

  SessionServices m_services;
  // Listed before everything that may notify.
  mutable std::recursive_mutex m_observerLock;  // held while observers are called
  std::vector<SessionObserver*> m_observers;

  DeviceState m_state;
  Configuration m_configuration;
  // The model file's keyboard, read with the model; replaced whole so the
  // worker's frames keep the one they started with.
  KeyboardLayout m_readLayout;  // the reader's, driving thread only
  mutable std::mutex m_layoutLock;
  std::shared_ptr<const KeyboardLayout> m_layout;
  std::string m_firmwareUrl;  // the model's, copied for the worker under m_layoutLock
  bool m_hasFirmwareTool = false;  // likewise

  std::unique_ptr<DeviceRefresh> m_refresh;
  DeviceWorker m_worker;
  LightSender m_lightSender;
  LiveNews m_liveNews{*this};
  LiveEffects m_live;

  std::unique_ptr<VHidev> m_vhidev;
  std::unique_ptr<KeyFilterClient> m_filterClient;
  std::unique_ptr<KeyRemapper> m_remapper;
  std::unique_ptr<MacroOutput> m_macroOutput;
  std::unique_ptr<MacroPlayer> m_macroPlayer;
  std::atomic<bool> m_remappingAvailable{false};
  // Held by a profile switch from naming the profile to telling it (the
  // observers hear it under the lock, as they never call back), and while a
  // profile's keys are loaded. m_profile is also read without it.
  std::mutex m_profileLock;
  std::atomic<int> m_profile{0};

  std::atomic<int> m_effect{0};
  std::atomic<int> m_effectBits{0};
  std::atomic<int> m_layoutNumber{0};
  std::atomic<bool> m_liveShown{true};

  std::unique_ptr<UpdateService> m_updates;

  mutable std::mutex m_stateLock;
  bool m_started = false;
  bool m_shutDown = false;
};
