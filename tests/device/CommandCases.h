/*
 * Lists the device command cases as data: a label, the product to plug, a call on DeviceLink, and
 * the frames that call must send, each with the pause before it. The same table is checked against
 * the simulated keyboard with virtual time and against the uhid keyboard. Feature-report cases put
 * their payload after 0x07, 0xF7 and wait 16 ms before each frame. Tunnelled cases carry the same
 * payload as output reports behind a fixed six-byte header, with no pause.
 */
#pragma once

#include <functional>
#include <vector>

#include "device/CommandSet.h"
#include "device/FeatureReportProtocol.h"
#include "device/OutputReportProtocol.h"
#include "tests/device/SimLinkFixture.h"

// One command of either family and the frames it must send, in order, with
// the pauses before them.
struct CommandCase {
  const char* name;
  // Passed to PlugAndOpen before run and to Unplug after it, so each case sees only this keyboard.
  uint16_t productId;  // which keyboard (and so which connection mode) is plugged
  std::function<bool(DeviceLink&)> run;
  std::vector<SimLinkFixture::Expected> frames;
  // Compared in whole milliseconds with the virtual clock after run returns; the two reset
  // commands expect 100.
  int trailingPauseMs = 0;  // pause after the last frame
};

// Every command with its frames: checked against the simulated keyboard with
// virtual time, and against the keyboard behind the kernel's uhid byte for
// byte.
inline std::vector<CommandCase> CommandCases() {
  using P = SimLinkFixture;
  // Fills every positional LightCommand field but leaves colourful at its default; the
  // light-parameters case sets that flag afterwards.
  const auto Setting = [](int mode, int brightness, int speed, int direction, int colourIndex, uint32_t colour,
                          bool perKeyLayout) {
    LightCommand c;
    c.mode = mode;
    c.brightness = brightness;
    c.speed = speed;
    c.direction = direction;
    c.colourIndex = colourIndex;
    c.colour = colour;
    c.perKeyLayout = perKeyLayout;
    return c;
  };
  // After 0x07, 0xF7 the effect frame holds mode − 1, colour index, direction, speed − 1,
  // brightness − 1 and layout. For wave (1, 4, 2, 1, 3) that gives 00 03 01 01 03 00.
  const LightCommand wave = Setting(1, 4, 2, 1, 3, 0x0000FF, false);
  // Single colour writes 0x332211 low byte first: 11 22 go in the direction and speed slots, and
  // 33 goes in the layout slot.
  const LightCommand single = Setting(4, 3, 2, 1, 5, 0x332211, false);
  // The layout byte 02 comes from the call's third argument; wave passes 5 but sends 00 because
  // its perKeyLayout is false.
  const LightCommand perKey = Setting(8, 4, 4, 2, 1, 0, true);
  // Mode 9 sends speed 3 as 03 without subtracting one, while brightness 2 still becomes 01.
  const LightCommand spectrum = Setting(9, 2, 3, 1, 6, 0, false);
  // Zero fields must not wrap below zero; only the mode byte 01 is listed.
  const LightCommand zeros = Setting(2, 0, 0, 0, 0, 0, false);
  return {
      {"effect on the cable", 0x0201,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, wave, 1, 5, 0); },
       {P::Set(16, {0x07, 0xF7, 0x00, 0x03, 0x01, 0x01, 0x03, 0x00})}},
      {"single colour takes the places of direction, speed and layout", 0x0201,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, single, 4, 0, 0); },
       {P::Set(16, {0x07, 0xF7, 0x03, 0x05, 0x11, 0x22, 0x02, 0x33})}},
      {"mode 8 is announced first and sends its layout", 0x0201,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, perKey, 8, 2, 0); },
       {P::Set(16, {0x07, 0xF7, 0x08}), P::Set(16, {0x07, 0xF7, 0x07, 0x01, 0x02, 0x03, 0x03, 0x02})}},
      {"mode 9 sends its speed as it is", 0x0201,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, spectrum, 9, 0, 0); },
       {P::Set(16, {0x07, 0xF7, 0x08, 0x06, 0x01, 0x03, 0x01, 0x00})}},
      {"zero speed and brightness stay zero", 0x0201,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, zeros, 2, 0, 0); },
       {P::Set(16, {0x07, 0xF7, 0x01})}},
      {"through a receiver the effect is tunnelled", 0x0211,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, perKey, 8, 2, 1); },
       {P::Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x08}),
        P::Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x07, 0x01, 0x02, 0x03, 0x03, 0x02})}},
      {"tunnelled single colour", 0x0212,
       [=](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, single, 4, 0, 2); },
       {P::Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x03, 0x05, 0x11, 0x22, 0x02, 0x33})}},
      {"factory reset on the cable", 0x0201, [](DeviceLink& l) { return FeatureReportProtocol::RestoreFactoryDefaults(l, 0); },
       {P::Set(16, {0x07, 0xF0, 0xAA})}, 100},
      {"tunnelled factory reset", 0x0211, [](DeviceLink& l) { return FeatureReportProtocol::RestoreFactoryDefaults(l, 1); },
       {P::Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}),
        P::Out(1600, {0x00, 0xBB, 0xAA, 0x99, 0x88})}},
      {"music level goes out at once", 0x0201, [](DeviceLink& l) { return FeatureReportProtocol::SetMusicLevel(l, 1, 0, 300); },
       {P::Set(0, {0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x00, 0x2C})}},
      {"select light mode", 0x0100, [=](DeviceLink& l) { return OutputReportProtocol::SelectLightMode(l, single); },
       {P::Out(0, {0x00, 0x88, 0x00, 0x04})}},
      {"light parameters", 0x0100,
       [=](DeviceLink& l) {
         // Direction sits in the high nibble and only the low four speed bits are kept. Direction
         // 2 with speed 3 gives 0x23, and direction 7 with speed 0x1F gives 0x7F.
         LightCommand colourful = Setting(5, 1, 0x1F, 7, 0, 0xFFFFFF, false);
         colourful.colourful = true;
         return OutputReportProtocol::SetLightParameters(l, Setting(5, 4, 3, 2, 0, 0x332211, false)) &&
                OutputReportProtocol::SetLightParameters(l, colourful);
       },
       {P::Out(0, {0x00, 0x89, 0x00, 0x23, 0x11, 0x22, 0x33, 0x04}),
        P::Out(0, {0x00, 0x89, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x01})}},
      {"output factory reset", 0x0100, [](DeviceLink& l) { return OutputReportProtocol::RestoreFactoryDefaults(l); },
       {P::Out(0, {0x00, 0xFF, 0xFE, 0xAA, 0xFF})}, 100},
      {"custom layout choice keeps the layout only for per-key effects", 0x0100,
       [=](DeviceLink& l) {
         // This output-family call still sends a 16 ms feature frame. perKey gives mode 07,
         // brightness 04, speed 04 and layout 3, while wave gives mode 00, speed 02 and layout 00.
         return OutputReportProtocol::SelectCustomLightLayout(l, perKey, 3) &&
                OutputReportProtocol::SelectCustomLightLayout(l, wave, 3);
       },
       {P::Set(16, {0x07, 0xFF, 0xFF, 0x07, 0x04, 0x04, 0x00, 0x03}),
        P::Set(16, {0x07, 0xFF, 0xFF, 0x00, 0x04, 0x02, 0x00, 0x00})}},
  };
}
