#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/DeviceCatalogue.h"

namespace platform {
class Clock;
class HidBackend;
class HidDevice;
}  // namespace platform

// One opened command-capable interface of a keyboard.
struct DeviceEntry {
  int index = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string path;
  std::string identity;       // canonical upper-case interface identity
  std::string productString;  // never read from the device: always empty
  std::shared_ptr<platform::HidDevice> device;
  int deviceType = 0;
  int connectionMode = 0;
};

using OutputReport = std::array<uint8_t, 65>;
using FeatureReport = std::array<uint8_t, 8>;
using ReportPayload = std::array<uint8_t, 64>;

// The one owner of the keyboard's open HID interfaces: which keyboards to
// look for (the catalogue), which of their interfaces are open, which one
// takes commands and which one colour frames, and the transport that writes
// reports to them with the pauses and retries the keyboard needs.
//
// Threads: the device worker refreshes and sends, the user-interface thread
// and the audio thread send too. Every operation takes the link's lock, and
// a caller that sends a sequence of reports holds Lock() around all of them,
// so the frames of two commands never interleave. The lock is re-entrant.
class DeviceLink {
 public:
  // The process-wide link, created on first use.
  static DeviceLink& Get();

  DeviceLink();
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Chooses the HID backend and the clock of the protocol's pauses (the
  // system clock when null). Closes whatever is open. Both must outlive the
  // link or the next call of SetBackend.
  void SetBackend(platform::HidBackend* backend, platform::Clock* clock);

  std::unique_lock<std::recursive_mutex> Lock();

  // --- Catalogue and discovery ---
  void AddCatalogueEntry(uint32_t vendorId, uint32_t productId, const std::string& productName, int deviceType,
                         int connectionMode, const std::string& interfaceText);
  const DeviceCatalogue& Catalogue() const { return m_catalogue; }
  DeviceCatalogue& Catalogue() { return m_catalogue; }

  // Opens every vendor command interface (usage page 0xFF01, usage 1) of
  // every catalogued keyboard that is present; the one on interface 3 is the
  // colour-stream interface instead.
  void Enumerate();
  // Closes everything and clears the open flag.
  void CloseAll();
  // Marks the link open (after a refresh, also when nothing was found).
  void SetOpen(bool open);
  bool IsOpen() const;
  // 0 = all models; otherwise only entries of this device type count.
  void SelectDeviceType(int deviceType);
  // The interface of the first entry of connection mode 0, else 1, else 2.
  platform::HidDevice* GetCommandInterface();
  // 0 when any entry is in mode 0, else 2, else 1, else -1.
  int GetConnectionMode();
  std::vector<DeviceEntry> GetEntries();
  // The index of the first entry with these ids and connection mode, when
  // `productName` is empty or equals its product string; else -1.
  int FindEntry(uint32_t vendorId, uint32_t productId, const std::string& productName, int connectionMode);
  bool HasStreamInterface();

  // --- Transport. Each fails without I/O when the link is closed or lacks
  // the interface. ---
  // Pause 16 ms, then set the feature report. Most callers ignore the
  // result (a failure is recorded on the interface); the firmware read needs
  // it.
  bool SendFeature(const FeatureReport& report);
  // Sets the feature report at once.
  bool SendFeatureNow(const FeatureReport& report);
  // Gets a feature report into `report` (report ID in byte 0 on entry).
  // Bytes returned, or -1.
  int GetFeatureReply(FeatureReport& report);
  // Writes the output report; when nothing was written, pauses 10 ms and
  // writes once more. True when either write wrote something.
  bool WriteReport(const OutputReport& report);
  // The same on the colour-stream interface.
  bool WriteStreamReport(const OutputReport& report);
  // Writes report ID 0 + the payload; on failure pauses 32 ms and writes
  // once more. True when the last write succeeded.
  bool WritePayload(const ReportPayload& payload);

  // The clock of the protocol's pauses.
  platform::Clock& ProtocolClock();

  // Set by the first colour-stream start of the run and never cleared, so
  // the stream is started once per run even across unplugging.
  bool ColourStreamStarted() const { return m_colourStreamStarted; }
  void MarkColourStreamStarted() { m_colourStreamStarted = true; }

 private:
  int WriteWithRetry(platform::HidDevice* device, const OutputReport& report, int retryPauseMs);
  std::vector<const DeviceEntry*> SelectedEntries() const;

  mutable std::recursive_mutex m_lock;
  platform::HidBackend* m_backend = nullptr;
  platform::Clock* m_clock = nullptr;
  bool m_open = false;
  std::vector<DeviceEntry> m_entries;
  DeviceCatalogue m_catalogue;
  int m_selectedType = 0;
  platform::HidDevice* m_commandInterface = nullptr;
  // The colour-stream interface of each keyboard present, with its device
  // type: frames go to the keyboard of the model shown, not to whichever
  // keyboard was found last.
  std::vector<std::pair<int, std::shared_ptr<platform::HidDevice>>> m_streamInterfaces;
  // The stream interface of the selected device type (any while none is
  // selected); null when there is none. Called with m_lock held.
  platform::HidDevice* SelectedStreamInterface() const;
  bool m_colourStreamStarted = false;
};
