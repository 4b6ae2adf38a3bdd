#include "session/Session.h"

#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/DeviceRefresh.h"
#include "device/FeatureReportProtocol.h"
#include "device/OutputReportProtocol.h"
#include "keys/KeyFilterClient.h"
#include "keys/KeyRemapper.h"
#include "keys/VHidev.h"
#include "lighting/LightSettings.h"
#include "macros/MacroPlayer.h"
#include "platform/AccessSetup.h"
#include "platform/HotplugMonitor.h"
#include "platform/KeyFilterDevice.h"
#include "platform/KeyboardRecorder.h"
#include "platform/VirtualHidDevice.h"
#include "profiles/ProfileList.h"
#include "session/VirtualKeyboardOutput.h"
#include "storage/DataStore.h"
#include "update/UpdateService.h"

namespace {

// The word new profiles are named after ("Profile 1" …).
constexpr int kProfileBaseWordText = 65;

}  // namespace

Session::Session(SessionServices services)
    : m_services(services),
      m_configuration(GetProgramFolder(), *this, services.link.Catalogue(),
                      [](const std::string& model) { return GetDataStore().OpenStore(GetDataFolder(), model); }),
      m_layout(std::make_shared<const KeyboardLayout>()),
      m_worker(*this),
      m_lightSender(services.link),
      m_live(services.link, m_lightSender, services.sound, m_liveNews) {
  // The model file is read once per model: the pages show the keyboard the
  // session read with it.
  m_configuration.SetModelSectionReader(KeyboardSectionReader(m_readLayout, {}));
  m_refresh = std::make_unique<DeviceRefresh>(services.link, m_configuration.Modes(), m_state,
                                              static_cast<DeviceStateView&>(*this));
  m_vhidev = std::make_unique<VHidev>(services.virtualDevice);
  m_filterClient = std::make_unique<KeyFilterClient>(services.filter, services.clock);
  m_remapper = std::make_unique<KeyRemapper>(*m_filterClient, *m_vhidev, services.shell, services.clock);
  m_macroOutput = std::make_unique<VirtualKeyboardOutput>(*m_vhidev);
  m_macroPlayer = std::make_unique<MacroPlayer>(*m_macroOutput, services.clock);
  // A switch-profile key is heard on the filter's thread, where the table
  // cannot be changed; the worker switches.
  m_remapper->SetProfileSwitchHandler([this](int profile) {
    m_worker.PushTask([this, profile] { SetProfile(profile); });
  });
  if (services.updates) {
    UpdateEvents events;
    events.offered = [this](UpdateKind kind) {
      Notify([&](SessionObserver& o) { o.UpdateOffered(kind == UpdateKind::kSoftware, 1); });
    };
    events.progress = [this](UpdateKind kind, int percent) {
      Notify([&](SessionObserver& o) { o.UpdateProgress(kind == UpdateKind::kSoftware, percent); });
    };
    events.failed = [this](UpdateKind kind, const std::string& reason) {
      Notify([&](SessionObserver& o) { o.UpdateFailed(kind == UpdateKind::kSoftware, reason); });
    };
    events.installerStarted = [this] { Notify([](SessionObserver& o) { o.ExitRequested(); }); };
    m_updates = std::make_unique<UpdateService>(*services.updates, GetDataFolder(), std::move(events));
  }
}

Session::~Session() { Shutdown(); }

// ---------------------------------------------------------------- observers

void Session::Subscribe(SessionObserver* observer) {
  std::lock_guard<std::recursive_mutex> guard(m_observerLock);
  m_observers.push_back(observer);
}

void Session::Unsubscribe(SessionObserver* observer) {
  std::lock_guard<std::recursive_mutex> guard(m_observerLock);
  std::erase(m_observers, observer);
}

template <typename Call>
void Session::Notify(const Call& call) {
  // Held while observers run, so one that leaves is never called after.
  std::lock_guard<std::recursive_mutex> guard(m_observerLock);
  for (SessionObserver* observer : m_observers) call(*observer);
}

void Session::LiveNews::LiveFrameShown(const std::vector<KeyColour>& keys) {
  m_session.Notify([&](SessionObserver& o) { o.LiveFrameShown(keys); });
}

void Session::LiveNews::LiveProblem(const std::string& problem) {
  m_session.Notify([&](SessionObserver& o) { o.LiveProblem(problem); });
}

void Session::LiveNews::MusicLevelShown() {
  m_session.Notify([](SessionObserver& o) { o.MusicLevelShown(); });
}

// ---------------------------------------------------------------- start and end

void Session::Start() {
  {
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_started || m_shutDown) return;
    m_started = true;
  }
  m_readLayout.Clear();
  m_configuration.ReadConfiguration();
  PublishModel();
  m_state.deviceType = m_configuration.Model().deviceType;
  // The filter looks for the catalogued keyboards, so it opens once the
  // configuration is read, and before the profile's keys are applied.
  platform::KeyFilterDevice::DeviceIds keyboards;
  for (const CatalogueEntry& entry : m_services.link.Catalogue().Entries()) {
    keyboards.emplace_back(static_cast<uint16_t>(entry.vendorId), static_cast<uint16_t>(entry.productId));
  }
  m_services.filter.SetKeyboards(keyboards);
  m_remappingAvailable = m_remapper->Open();
  LoadStoredData();
  m_worker.PushCommand(kFirstRefreshCommand);
  CheckSoftwareUpdate();
  if (m_services.runWorkerThread) m_worker.Start();
}

void Session::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_shutDown) return;
    m_shutDown = true;
  }
  // A download stops first: it may run for minutes.
  if (m_updates) m_updates->Stop();
  m_services.hotplug.Stop();
  // A recording gives the keyboards back before anything else goes.
  m_services.recorder.Stop();
  // The macro that plays ends within its next wait, and one the worker takes
  // from its queue meanwhile does not start; the worker drops the rest.
  m_macroPlayer->Close();
  m_worker.Stop();
  // The music and screen effects' threads end with the worker that ran them.
  m_live.Follow(LiveEffects::Effect::kNone);
  // Nothing stays held and no keyboard stays grabbed once the session goes.
  m_remapper->Shutdown();
  m_filterClient->CloseFilter();
  m_services.filter.Close();
  m_services.virtualDevice.Close();
  m_services.link.CloseAll();
}

void Session::Settle(int maxSteps) {
  for (int i = 0; i < maxSteps && m_worker.HasQueuedWork(); ++i) m_worker.Step();
}

// ---------------------------------------------------------------- the model

void Session::PublishModel() {
  auto layout = std::make_shared<const KeyboardLayout>(m_readLayout);
  std::lock_guard<std::mutex> guard(m_layoutLock);
  m_layout = std::move(layout);
  m_firmwareUrl = m_configuration.Model().firmwareUrl;
  m_hasFirmwareTool = m_configuration.Model().HasFirmwareTool();
}

std::shared_ptr<const KeyboardLayout> Session::Layout() const {
  std::lock_guard<std::mutex> guard(m_layoutLock);
  return m_layout;
}

bool Session::IsDeviceConnected() { return m_services.link.IsOpen() && m_state.configuredModePresent; }

void Session::SwitchModel(int deviceType) { ShowModel(deviceType, true); }

void Session::ShowModel(int deviceType, bool resend) {
  // The model file, its layout and database become the chosen model's; the
  // command family follows the device type, and the link sends to that
  // model's interfaces from now on.
  m_readLayout.Clear();
  m_configuration.LoadModel(deviceType);
  PublishModel();
  m_state.deviceType = deviceType;
  m_services.link.SelectDeviceType(deviceType);
  LoadStoredData();
  // The pages show the model's data whether its keyboard is there or not;
  // the keyboard gets the model's lighting when it is.
  if (resend) ResendLighting();
  Notify([deviceType](SessionObserver& o) { o.ModelLoaded(deviceType); });
}

void Session::LoadStoredData() {
  DataStore& store = GetDataStore();
  EnsureLightSettings(store, m_configuration.Model());
  const ProfileListing listing =
      LoadProfileListing(store, LanguageText("KB.DIALOG", kProfileBaseWordText), GetLanguageId());
  const int effect = store.GetActiveLightMode(kLightProfile);
  LightSetting row;
  SetEffect(effect, store.GetLightSetting(kLightProfile, effect, row) ? row.config_func : 0);
  SetProfile(listing.current);
}

void Session::ResendLighting() {
  if (!IsDeviceConnected()) return;
  const int effect = m_effect;
  const int bits = m_effectBits;
  if (effect == 0 || (bits & (kLightMusic | kLightScreen))) return;
  m_lightSender.RequestModeSelect();
  m_worker.PushCommand(kSendLightCommand);
  // A keyboard that selects an effect and takes its parameters apart gets
  // the parameters too.
  if (FamilyOf(m_state.deviceType) == CommandFamily::kOutputReports) m_worker.PushCommand(kSendLightCommand);
  if (bits & kLightPerKey) m_worker.PushCommandOnce(kSendKeyColoursCommand);
}

void Session::RecreateModelStore() {
  const int deviceType = m_configuration.Model().deviceType;
  if (deviceType == 0) return;
  GetDataStore().CloseStore();
  GetDataStore().DeleteStoreFile(GetDataFolder(), m_configuration.Model().modelName);
  // The keyboard gets the new database's lighting after its own reset.
  ShowModel(deviceType, false);
}

void Session::FactoryReset() { m_worker.PushCommand(kFactoryResetCommand); }

void Session::CheckSoftwareUpdate() {
  if (m_updates) m_updates->CheckSoftware(m_configuration.Software().version, m_configuration.Software().upgradeUrl);
}

void Session::AskForUpdate(bool software) {
  if (!m_updates) return;
  const std::string address = software ? m_configuration.Software().upgradeUrl : m_configuration.Model().firmwareUrl;
  m_updates->Download(software ? UpdateKind::kSoftware : UpdateKind::kFirmwareTool, address);
}

// ---------------------------------------------------------------- remapping

platform::KeyboardRecorder& Session::Recorder() { return m_services.recorder; }

void Session::SetUpAccess() {
  if (m_remappingAvailable) {
    Notify([](SessionObserver& o) { o.RemappingAvailability(true, {}); });
    return;
  }
  // The setup asks for an administrator's consent and may take long: it
  // answers on a thread of its own, and the worker opens the devices.
  m_services.accessSetup.RunAsync([this](bool ranToEnd, std::string error) {
    m_worker.PushTask([this, ranToEnd, error = std::move(error)] {
      if (ranToEnd && m_remapper->Open()) {
        m_remappingAvailable = true;
        ApplyKeyTable();
        Notify([](SessionObserver& o) { o.RemappingAvailability(true, {}); });
        return;
      }
      const std::string detail = ranToEnd ? m_remapper->MissingAccess() : error;
      Notify([&](SessionObserver& o) { o.RemappingAvailability(false, detail); });
    });
  });
}

void Session::SetProfile(int id) {
  // The front end and a switch-profile key (on the worker) both switch. One
  // switch at a time, from naming the profile to telling it: otherwise the
  // switch that read its profile's keys first could load them last, and
  // the keys in force and the profile last told would be another profile's
  // than the one the session names.
  std::lock_guard<std::mutex> guard(m_profileLock);
  const bool changed = m_profile.exchange(id) != id;
  ApplyProfileKeys();
  if (changed) Notify([id](SessionObserver& o) { o.ProfileChanged(id); });
}

void Session::ApplyKeyTable() {
  // A page that changed a key reloads the profile's keys; a switch that runs
  // meanwhile must not be overtaken by the keys of the profile before it.
  std::lock_guard<std::mutex> guard(m_profileLock);
  ApplyProfileKeys();
}

void Session::ApplyProfileKeys() {
  m_worker.ClearMacros();
  m_macroPlayer->Stop();
  if (!m_remappingAvailable) return;
  std::vector<KeyAssignment> rows;
  GetDataStore().GetKeyAssignments(m_profile, 0, rows);
  m_remapper->ApplyKeyTable(rows, [](int id, KeyOtherData& out) {
    int type = -1;
    GetDataStore().GetKeyOtherData(id, out.macro_desc, out.param, type);
    if (type < 0) return false;
    out.macro_value = id;
    out.type = type;
    return true;
  });
}

void Session::StopMacros() {
  m_worker.ClearMacros();
  m_macroPlayer->Stop();
}

bool Session::TakeKeyMacro(int& macroId) { return m_remapper->TakeQueuedMacro(macroId); }

unsigned Session::MacroTicket() { return m_macroPlayer->StopTicket(); }

void Session::PlayMacro(int macroId, unsigned ticket) { m_macroPlayer->PlayMacro(GetDataStore(), macroId, ticket); }

// ---------------------------------------------------------------- lighting

void Session::SetEffect(int effect, int bits) {
  m_effect = effect;
  m_effectBits = bits;
}

bool Session::ChooseEffect(int effect) {
  LightSetting row;
  if (!GetDataStore().GetLightSetting(kLightProfile, effect, row)) return false;
  GetDataStore().SetActiveLightMode(kLightProfile, effect);
  SetEffect(effect, row.config_func);
  if (row.config_func & (kLightMusic | kLightScreen)) return true;
  m_lightSender.RequestModeSelect();
  m_worker.PushCommandOnce(kSendLightCommand);
  return true;
}

void Session::SendCustomLayout(const LightSetting& row, int layout) {
  if (FamilyOf(m_state.deviceType) != CommandFamily::kOutputReports) return;
  // The keyboard is written to on the worker only: a slow or hung transfer
  // must not hold the thread that asked.
  const LightCommand command = LightCommandOf(row);
  m_worker.PushTask([this, command, layout] {
    if (IsDeviceConnected()) OutputReportProtocol::SelectCustomLightLayout(m_services.link, command, layout);
  });
}

void Session::SetLiveColourSources(LiveColourSource* music, LiveColourSource* screen) {
  m_live.SetSources(music, screen);
}

bool Session::WantsLiveColours() {
  LiveEffects::Situation situation;
  situation.deviceType = m_state.deviceType;
  situation.bits = m_effectBits;
  situation.connected = IsDeviceConnected();
  situation.shown = m_liveShown;
  return m_live.Follow(m_live.Wanted(situation));
}

void Session::StreamLiveColours() {
  // The layout loaded now, shared rather than copied every frame.
  if (const std::shared_ptr<const KeyboardLayout> layout = Layout()) m_live.Stream(*layout);
}

// ---------------------------------------------------------------- the worker

bool Session::IsAnyInterfaceOpen() { return m_state.anyInterfaceOpen; }

void Session::DeviceCommandBusy(bool busy, int command) {
  Notify([&](SessionObserver& o) { o.DeviceCommandBusy(busy, command); });
}

void Session::DeviceCommandDropped(int command) {
  Notify([&](SessionObserver& o) { o.DeviceCommandDropped(command); });
}

void Session::RunCommand(int command) {
  switch (command) {
    case kFirstRefreshCommand: m_refresh->FirstRefresh(); break;
    case kArrivalCommand: m_refresh->RefreshDevices(); break;
    case kRemovalCommand:
      // Queued macros were meant for the keyboard that went.
      m_worker.ClearMacros();
      m_refresh->RefreshDevices();
      break;
    case kReloadPagesCommand:
      // A keyboard that came back shows the stored lighting again.
      ResendLighting();
      Notify([this](SessionObserver& o) { o.ModelLoaded(m_state.deviceType); });
      break;
    case kSendLightCommand:
      m_lightSender.SendLightSettings(GetDataStore(), m_state.deviceType, m_layoutNumber);
      break;
    case kSendKeyColoursCommand: m_lightSender.SendPerKeyTable(GetDataStore(), Layout()->lightIndexes); break;
    case kFactoryResetCommand:
      switch (FamilyOf(m_state.deviceType)) {
        case CommandFamily::kFeatureReports:
          FeatureReportProtocol::RestoreFactoryDefaults(m_services.link, m_state.connectionMode);
          break;
        case CommandFamily::kOutputReports: OutputReportProtocol::RestoreFactoryDefaults(m_services.link); break;
        case CommandFamily::kNone: break;
      }
      // The keyboard shows the stored lighting again, and the pages the new
      // database's profiles, macros and lighting.
      ResendLighting();
      Notify([this](SessionObserver& o) { o.ModelLoaded(m_state.deviceType); });
      break;
    case kFirmwareCheckCommand: CheckFirmware(); break;
    default: break;
  }
}

void Session::CheckFirmware() {
  std::string address;
  bool hasTool = false;
  {
    std::lock_guard<std::mutex> guard(m_layoutLock);
    address = m_firmwareUrl;
    hasTool = m_hasFirmwareTool;
  }
  uint16_t version = 0;
  if (!ReadFirmwareVersion(m_services.link, version) || !m_updates) return;
  // A model without a firmware tool has no firmware update to offer.
  if (!hasTool) return;
  m_updates->CheckFirmware(version, address);
}

// ---------------------------------------------------------------- keyboards

void Session::RegisterDeviceNotifications() {
  m_services.hotplug.Start([this](platform::HotplugMonitor::Event event, const std::string& identity) {
    OnHotplug(event == platform::HotplugMonitor::Event::kArrival, identity);
  });
}

void Session::OnHotplug(bool arrival, const std::string& identity) {
  // Only the catalogued keyboards count: a mouse that comes or goes changes
  // nothing here.
  if (!m_refresh->OnDeviceChange(arrival ? kDeviceArrival : kDeviceRemoveComplete, kInterfaceBroadcast, identity)) {
    return;
  }
  // A macro that plays while a keyboard goes stops at once, with nothing
  // left held; the worker that plays it would reach the removal only after.
  if (!arrival) m_macroPlayer->Stop();
  Notify([](SessionObserver& o) { o.KeyboardArrivedOrLeft(); });
}

void Session::ResetDeviceStates() {
  Notify([](SessionObserver& o) { o.DeviceListReset(); });
}

void Session::SetDeviceState(int deviceType, int state) {
  Notify([&](SessionObserver& o) { o.DeviceStateChanged(deviceType, state); });
}

void Session::SetStatusText(int number) {
  Notify([&](SessionObserver& o) { o.StatusTextChanged(number); });
}

void Session::SetPageTabVisible(int tab, bool visible) {
  Notify([&](SessionObserver& o) { o.PageTabChanged(tab, visible); });
}

void Session::SelectPageTab(int tab) {
  Notify([&](SessionObserver& o) { o.PageTabSelected(tab); });
}

void Session::SetPagesVisible(bool visible) {
  Notify([&](SessionObserver& o) { o.PagesVisibleChanged(visible); });
}

void Session::SetPageFlags(unsigned flags) {
  Notify([&](SessionObserver& o) { o.PageFlagsChanged(flags); });
}

void Session::SetResetButtonVisible(bool) {}

void Session::SetDeviceTitle(int number, const std::string& picture) {
  Notify([&](SessionObserver& o) { o.DeviceTitleChanged(number, picture); });
}

void Session::AddDevice(const std::string& name, int, int, int deviceType, bool) {
  Notify([&](SessionObserver& o) { o.ModelAdded(name, deviceType); });
}

void Session::SetVersionText(const std::string& text) {
  Notify([&](SessionObserver& o) { o.VersionText(text); });
}

void Session::SetNoticeText(const std::string& text) {
  Notify([&](SessionObserver& o) { o.NoticeText(text); });
}

void Session::SetLightSliderMaxima(int brightnessMax, int speedMax) {
  Notify([&](SessionObserver& o) { o.LightSliderMaxima(brightnessMax, speedMax); });
}

void Session::SetFirmwareButtonVisible(bool visible) {
  Notify([visible](SessionObserver& o) { o.FirmwareUpdateOffered(visible); });
}
