#include "device/OutputReportProtocol.h"

#include <algorithm>
#include <array>

#include "device/DeviceLink.h"
#include "platform/Clock.h"

namespace OutputReportProtocol {

namespace {

constexpr uint8_t kSelectMode = 0x88;
constexpr uint8_t kParameters = 0x89;
constexpr uint8_t kCustomTable = 0x8B;
constexpr uint8_t kColourFrame = 0xF1;
constexpr int kPayloadBytes = 60;
constexpr int kPacketPauseMs = 1;  // between the packets of one table
constexpr int kResetPauseMs = 100;
constexpr int kPerKeyLayoutBit = 0x100;

// Sends `packets` output reports carrying `table` in 60-byte pieces with
// their offsets; the last one carries `lastLength` bytes. Stops at the first
// report the keyboard did not take.
template <size_t N>
bool SendTable(DeviceLink& link, uint8_t command, const std::array<uint8_t, N>& table, int packets, int lastLength,
               bool onStream) {
  for (int k = 0; k < packets; ++k) {
    link.ProtocolClock().PauseMilliseconds(kPacketPauseMs);
    const int offset = kPayloadBytes * k;
    OutputReport report{};
    report[1] = command;
    report[2] = static_cast<uint8_t>(k == packets - 1 ? lastLength : kPayloadBytes);
    report[3] = offset & 0xFF;
    report[4] = (offset >> 8) & 0xFF;
    std::copy_n(table.begin() + offset, kPayloadBytes, report.begin() + 5);
    if (!(onStream ? link.WriteStreamReport(report) : link.WriteReport(report))) return false;
  }
  return true;
}

}  // namespace

void SelectLightMode(DeviceLink& link, const LightSetting& setting) {
  auto lock = link.Lock();
  OutputReport report{};
  report[1] = kSelectMode;
  report[3] = static_cast<uint8_t>(setting.mode);
  link.WriteReport(report);
}

void SetLightParameters(DeviceLink& link, const LightSetting& setting) {
  auto lock = link.Lock();
  OutputReport report{};
  report[1] = kParameters;
  report[3] = static_cast<uint8_t>(((setting.direction & 3) << 4) | (setting.colorful ? 0x40 : 0) | (setting.speed & 0x0F));
  const auto colour = static_cast<uint32_t>(setting.color_value);
  report[4] = RedOf(colour);
  report[5] = GreenOf(colour);
  report[6] = BlueOf(colour);
  report[7] = static_cast<uint8_t>(setting.brightness);
  link.WriteReport(report);
}

void RestoreFactoryDefaults(DeviceLink& link) {
  auto lock = link.Lock();
  OutputReport report{};
  report[1] = 0xFF;
  report[2] = 0xFE;
  report[3] = 0xAA;
  report[4] = 0xFF;
  link.WriteReport(report);
  link.ProtocolClock().PauseMilliseconds(kResetPauseMs);
}

bool SendCustomLightTable(DeviceLink& link, const std::vector<KeyLight>& keyLights, const LightIndexMap& positions) {
  // 150 positions of four bytes; the keyboard takes the first 110.
  std::array<uint8_t, 600> table{};
  for (const KeyLight& light : keyLights) {
    int p;
    if (!LightPosition(positions, light.key_code, p)) continue;
    const auto colour = static_cast<uint32_t>(light.key_rgb);
    table[4 * p] = RedOf(colour);
    table[4 * p + 1] = GreenOf(colour);
    table[4 * p + 2] = BlueOf(colour);
    table[4 * p + 3] = 0xFF;
  }
  auto lock = link.Lock();
  return SendTable(link, kCustomTable, table, 8, 20, false);
}

void BeginColourStream(DeviceLink& link) {
  auto lock = link.Lock();
  if (link.ColourStreamStarted()) return;
  link.MarkColourStreamStarted();
  OutputReport report{};
  report[1] = 0xF0;
  report[2] = 0xF4;
  report[3] = 0x01;
  link.WriteReport(report);
}

bool SendColourFrame(DeviceLink& link, const std::vector<KeyColour>& colours, const LightIndexMap& positions) {
  // 200 positions of three bytes; the keyboard takes the first 110.
  std::array<uint8_t, 600> frame{};
  for (const KeyColour& key : colours) {
    int p;
    if (!LightPosition(positions, key.keyCode, p)) continue;
    frame[3 * p] = RedOf(key.colour);
    frame[3 * p + 1] = GreenOf(key.colour);
    frame[3 * p + 2] = BlueOf(key.colour);
  }
  auto lock = link.Lock();
  BeginColourStream(link);
  return SendTable(link, kColourFrame, frame, 6, 30, true);
}

void SelectCustomLightLayout(DeviceLink& link, const LightSetting& setting, int layout) {
  auto lock = link.Lock();
  const FeatureReport report = {0x07,
                                0xFF,
                                0xFF,
                                static_cast<uint8_t>(setting.mode - 1),
                                static_cast<uint8_t>(setting.brightness),
                                static_cast<uint8_t>(setting.speed),
                                0x00,
                                static_cast<uint8_t>((setting.config_func & kPerKeyLayoutBit) ? layout : 0)};
  link.SendFeature(report);
}

}  // namespace OutputReportProtocol
