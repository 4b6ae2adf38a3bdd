#include "lighting/LightSender.h"

#include "device/DeviceLink.h"
#include "device/FeatureReportProtocol.h"
#include "device/OutputReportProtocol.h"
#include "lighting/LightSettings.h"
#include "storage/DataStore.h"

namespace {

constexpr int kPaintedLayoutLight = 128;  // the per-key layout the user paints

}  // namespace

bool LightSender::SendLightSettings(DataStore& store, int deviceType, int layout) {
  LightSetting row;
  if (!store.GetLightSetting(kLightProfile, store.GetActiveLightMode(kLightProfile), row)) return false;
  const LightCommand command = LightCommandOf(row);

  // The connection mode and the frames must come from the same set of open
  // interfaces, so the link is held from the check to the last frame.
  auto lock = m_link.Lock();
  // With no keyboard to take it, nothing is tried and a pending mode select
  // stays pending: the effect the user chose is selected by the next send
  // once a keyboard is there, instead of its parameters landing on whatever
  // effect the keyboard shows.
  if (!m_link.IsOpen() || m_link.GetCommandInterface() == nullptr) return false;

  switch (FamilyOf(deviceType)) {
    case CommandFamily::kOutputReports: {
      // Taken and cleared in one step so a request made while this send runs
      // is kept for the next one. A frame that was tried and failed still
      // clears it: the transport has already retried, and the next change
      // sends its parameters as usual.
      const bool select = m_modeSelect.exchange(false);
      return select ? OutputReportProtocol::SelectLightMode(m_link, command)
                    : OutputReportProtocol::SetLightParameters(m_link, command);
    }
    case CommandFamily::kFeatureReports:
      return FeatureReportProtocol::SetLightEffect(m_link, command, row.mode, layout, m_link.GetConnectionMode());
    case CommandFamily::kNone:
      break;
  }
  return false;
}

bool LightSender::SendPerKeyTable(DataStore& store, const LightIndexMap& positions) {
  std::vector<KeyLight> rows;
  store.GetKeyLights(kPaintedLayoutLight, rows);
  std::vector<KeyColour> colours;
  colours.reserve(rows.size());
  for (const KeyLight& row : rows) colours.push_back({row.key_code, static_cast<uint32_t>(row.key_rgb)});
  return OutputReportProtocol::SendCustomLightTable(m_link, colours, positions);
}

bool LightSender::StreamColourFrame(const std::vector<KeyColour>& colours, const LightIndexMap& positions) {
  auto lock = m_link.Lock();
  // Marked only once the start went out, so a start tried while no keyboard
  // took it is tried again before the next frame.
  if (!m_streamOpened && OutputReportProtocol::BeginColourStream(m_link)) m_streamOpened = true;
  return OutputReportProtocol::SendColourFrame(m_link, colours, positions);
}
