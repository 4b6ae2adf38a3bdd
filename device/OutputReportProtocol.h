#pragma once

#include <vector>

#include "device/CommandSet.h"

class DeviceLink;

// The commands of keyboards with device types up to 200, carried in 65-byte
// output reports: 00, command, payload length, 16-bit offset, 60 bytes of
// payload. The custom light table, the colour stream and the layout choice
// are also used by other models where noted. Every operation holds the link
// for its whole run, pauses included, and returns true when every one of its
// frames was written.
namespace OutputReportProtocol {

// 00 88 00 mode.
bool SelectLightMode(DeviceLink& link, const LightCommand& light);
// 00 89 00 (direction, colourful, speed) red green blue brightness.
bool SetLightParameters(DeviceLink& link, const LightCommand& light);
// 00 FF FE AA FF, then the 100 ms the keyboard needs to reset.
bool RestoreFactoryDefaults(DeviceLink& link);
// The colours of the custom layout (any device type): eight 00 8B frames of
// a 440-byte table, four bytes per light index. False when a frame was not
// written (the rest are not sent).
bool SendCustomLightTable(DeviceLink& link, const std::vector<KeyColour>& keyLights, const LightIndexMap& positions);
// 00 F0 F4 01 on the command interface, once per run of the program: the
// stream counts as started only once that frame went out, so a start tried
// while no keyboard takes it is sent again with the next colour frame. True
// when the stream is started.
bool BeginColourStream(DeviceLink& link);
// The live colour of every key: six 00 F1 frames on the stream interface,
// three bytes per light index, after starting the stream if needed. False
// when the start or a frame was not written (the frames after a failed one
// are not sent).
bool SendColourFrame(DeviceLink& link, const std::vector<KeyColour>& colours, const LightIndexMap& positions);
// Feature report 07 FF FF (mode - 1) brightness speed 00 layout, for device
// types below 200; the layout byte is 0 unless the effect has per-key
// colours (0x100).
bool SelectCustomLightLayout(DeviceLink& link, const LightCommand& light, int layout);

}  // namespace OutputReportProtocol
