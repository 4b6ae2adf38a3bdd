#pragma once

#include <vector>

#include "device/CommandSet.h"
#include "storage/Records.h"

class DeviceLink;

// The commands of keyboards with device types up to 200, carried in 65-byte
// output reports: 00, command, payload length, 16-bit offset, 60 bytes of
// payload. The custom light table, the colour stream and the layout choice
// are also used by other models where noted. Every operation holds the link
// for its whole run, pauses included.
namespace OutputReportProtocol {

// 00 88 00 mode.
void SelectLightMode(DeviceLink& link, const LightSetting& setting);
// 00 89 00 (direction, colourful, speed) red green blue brightness.
void SetLightParameters(DeviceLink& link, const LightSetting& setting);
// 00 FF FE AA FF, then the 100 ms the keyboard needs to reset.
void RestoreFactoryDefaults(DeviceLink& link);
// The colours of the custom layout (any device type): eight 00 8B frames of
// a 440-byte table, four bytes per light index. False when a frame was not
// written (the rest are not sent).
bool SendCustomLightTable(DeviceLink& link, const std::vector<KeyLight>& keyLights, const LightIndexMap& positions);
// 00 F0 F4 01 on the command interface, once per run of the program.
void BeginColourStream(DeviceLink& link);
// The live colour of every key: six 00 F1 frames on the stream interface,
// three bytes per light index, after starting the stream if needed. False
// when a frame was not written (the rest are not sent).
bool SendColourFrame(DeviceLink& link, const std::vector<KeyColour>& colours, const LightIndexMap& positions);
// Feature report 07 FF FF (mode - 1) brightness speed 00 layout, for device
// types below 200; the layout byte is 0 unless the effect has per-key
// colours (0x100).
void SelectCustomLightLayout(DeviceLink& link, const LightSetting& setting, int layout);

}  // namespace OutputReportProtocol
