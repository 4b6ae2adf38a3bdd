#pragma once

#include <atomic>
#include <vector>

#include "device/CommandSet.h"
#include "keyboard_model/LightPositions.h"

class DataStore;
class DeviceLink;

// What the device worker sends for the lighting page: the active effect's
// settings (job 7), the painted per-key table (job 8) and live colour
// frames. Runs on the worker's thread; the flags may be set from any.
class LightSender {
 public:
  explicit LightSender(DeviceLink& link) : m_link(link) {}

  // The next settings send of an output-report keyboard selects the effect
  // (instead of setting its parameters); set by every effect change.
  void RequestModeSelect() { m_modeSelect = true; }
  bool ModeSelectRequested() const { return m_modeSelect; }

  // Job 7: reads the active effect's row of profile 1 and sends it — device
  // types up to 200: SelectLightMode when a mode select was requested, else
  // SetLightParameters, and the request is cleared; 201–299: SetLightEffect
  // with every parameter and `layout` (the per-key layout number 0–2).
  // False when nothing could be sent (no row, no keyboard, a failed frame).
  bool SendLightSettings(DataStore& store, int deviceType, int layout);

  // Job 8: the 440-byte table of light 128's colours through `positions`.
  bool SendPerKeyTable(DataStore& store, const LightIndexMap& positions);

  // One live frame of 330 bytes; the colour stream is opened before the
  // first frame of the program's run.
  bool StreamColourFrame(const std::vector<KeyColour>& colours, const LightIndexMap& positions);
  bool StreamOpened() const { return m_streamOpened; }

 private:
  DeviceLink& m_link;
  std::atomic<bool> m_modeSelect{false};
  std::atomic<bool> m_streamOpened{false};
};
