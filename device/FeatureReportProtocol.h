#pragma once

#include "device/CommandSet.h"

class DeviceLink;

// The commands of keyboards with device types 201–299: 8-byte feature
// reports with report ID 7 on the cable; off the cable (connection modes 1
// and 2, through a receiver) the same commands travel in output reports
// behind the prefix BB AA 99 88. Every operation holds the link for its
// whole run, pauses included, and returns true when every one of its frames
// was written.
namespace FeatureReportProtocol {

// 07 F7 (mode - 1) colour-index direction (speed - 1) (brightness - 1)
// layout, with the variations of modes 4, 8 and 9; `mode` is the current
// light mode, `layout` is sent only for effects with per-key colours.
bool SetLightEffect(DeviceLink& link, const LightCommand& light, int mode, int layout, int connectionMode);
// 07 F0 AA on the cable; through a receiver the tunnelled reset, 1.6 s for
// the keyboard, and the tunnelled end frame.
bool RestoreFactoryDefaults(DeviceLink& link, int connectionMode);
// 07 23 45 67 89 effect colour level, at once (the audio thread calls it at
// its own pace).
bool SetMusicLevel(DeviceLink& link, int effect, int colour, int level);

}  // namespace FeatureReportProtocol
