/*
 * Builds 65-byte output reports, with byte 0 left at zero and the command at byte 1, for mode,
 * parameters, reset and the two colour tables, and one feature report for the layout choice. The
 * tables pass through SendTable, which cuts a 600-byte array into 60-byte packets, each with a
 * length byte and a little-endian offset. Colour frames go to the stream interface.
 * BeginColourStream first checks and sets the link's started flag, so the start frame is repeated
 * with each colour frame until one write of it succeeds.
 */
#include "device/OutputReportProtocol.h"

#include <algorithm>
#include <array>

#include "device/DeviceLink.h"
#include "device/ProtocolConstants.h"
#include "platform/Clock.h"

namespace OutputReportProtocol {

namespace {

constexpr uint8_t kSelectMode = 0x88;
constexpr uint8_t kParameters = 0x89;
constexpr uint8_t kCustomTable = 0x8B;
constexpr uint8_t kColourFrame = 0xF1;
constexpr int kPayloadBytes = 60;
constexpr int kPacketPauseMs = 1;  // between the packets of one table

// Sends `packets` output reports carrying `table` in 60-byte pieces with
// their offsets; the last one carries `lastLength` bytes. Stops at the first
// report the keyboard did not take.
template <size_t N>
bool SendTable(DeviceLink& link, uint8_t command, const std::array<uint8_t, N>& table, int packets, int lastLength,
               bool onStream) {
  // The 1 ms pause comes before every packet, the first included.
  for (int k = 0; k < packets; ++k) {
    link.ProtocolClock().PauseMilliseconds(kPacketPauseMs);
    const int offset = kPayloadBytes * k;
    OutputReport report{};
    report[1] = command;
    // Custom table: 7 × 60 + 20 = 440 bytes, 110 positions of four. Colour frame: 5 × 60 + 30 =
    // 330 bytes, 110 of three. The last custom packet has offset 420, sent as A4 01.
    report[2] = static_cast<uint8_t>(k == packets - 1 ? lastLength : kPayloadBytes);
    report[3] = offset & 0xFF;
    report[4] = (offset >> 8) & 0xFF;
    // The full 60 bytes are copied even for a short last packet; the last copy ends at 480 or 360,
    // which the 600-byte arrays hold.
    std::copy_n(table.begin() + offset, kPayloadBytes, report.begin() + 5);
    if (!(onStream ? link.WriteStreamReport(report) : link.WriteReport(report))) return false;
  }
  return true;
}

}  // namespace

bool SelectLightMode(DeviceLink& link, const LightCommand& light) {
  auto lock = link.Lock();
  OutputReport report{};
  report[1] = kSelectMode;
  report[3] = static_cast<uint8_t>(light.mode);
  return link.WriteReport(report);
}

bool SetLightParameters(DeviceLink& link, const LightCommand& light) {
  auto lock = link.Lock();
  OutputReport report{};
  report[1] = kParameters;
  // Byte 3 packs direction's low two bits into bits 4–5, the colourful flag as 0x40, and speed's
  // low four bits: direction 2, colourful, speed 5 gives 0x65.
  report[3] = static_cast<uint8_t>(((light.direction & 3) << 4) | (light.colourful ? 0x40 : 0) | (light.speed & 0x0F));
  report[4] = RedOf(light.colour);
  report[5] = GreenOf(light.colour);
  report[6] = BlueOf(light.colour);
  report[7] = static_cast<uint8_t>(light.brightness);
  return link.WriteReport(report);
}

bool RestoreFactoryDefaults(DeviceLink& link) {
  auto lock = link.Lock();
  OutputReport report{};
  report[1] = 0xFF;
  report[2] = 0xFE;
  report[3] = 0xAA;
  report[4] = 0xFF;
  const bool written = link.WriteReport(report);
  link.ProtocolClock().PauseMilliseconds(kResetPauseMs);
  return written;
}

bool SendCustomLightTable(DeviceLink& link, const std::vector<KeyColour>& keyLights, const LightIndexMap& positions) {
  // 150 positions of four bytes; the keyboard takes the first 110.
  std::array<uint8_t, 600> table{};
  for (const KeyColour& light : keyLights) {
    int p;
    // Keys without a light position are skipped, and their slots stay zero.
    if (!LightPosition(positions, light.keyCode, p)) continue;
    table[4 * p] = RedOf(light.colour);
    table[4 * p + 1] = GreenOf(light.colour);
    table[4 * p + 2] = BlueOf(light.colour);
    // Only positions that got a colour have 0xFF in their fourth byte; all other positions stay at
    // zero.
    table[4 * p + 3] = 0xFF;
  }
  auto lock = link.Lock();
  return SendTable(link, kCustomTable, table, 8, 20, false);
}

bool BeginColourStream(DeviceLink& link) {
  auto lock = link.Lock();
  // Once one start frame has been written, later calls send nothing and report success.
  if (link.ColourStreamStarted()) return true;
  OutputReport report{};
  report[1] = 0xF0;
  report[2] = 0xF4;
  report[3] = 0x01;
  // The flag is set only after a successful write, so a failed start is tried again on the next
  // call.
  if (!link.WriteReport(report)) return false;
  link.MarkColourStreamStarted();
  return true;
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
  // The frame goes out even when the start did not: the stream interface
  // is a different one, and the start is tried again with the next frame.
  const bool started = BeginColourStream(link);
  // SendTable comes first in the &&, so the frame is sent whether or not the start worked.
  return SendTable(link, kColourFrame, frame, 6, 30, true) && started;
}

bool SelectCustomLightLayout(DeviceLink& link, const LightCommand& light, int layout) {
  auto lock = link.Lock();
  const FeatureReport report = {kFeatureReportId,
                                0xFF,
                                0xFF,
                                static_cast<uint8_t>(light.mode - 1),
                                static_cast<uint8_t>(light.brightness),
                                static_cast<uint8_t>(light.speed),
                                0x00,
                                static_cast<uint8_t>(light.perKeyLayout ? layout : 0)};
  // Unlike the other operations here, this goes through SendFeature, so it gets the feature pause
  // and uses the command interface.
  return link.SendFeature(report);
}

}  // namespace OutputReportProtocol
