/*
 * Builds the light, reset and music commands as byte frames. When connectionMode is 0 they go out
 * as 8-byte feature reports; otherwise the same bytes go out as output-report payloads behind the
 * four tunnel bytes. Each operation takes the link's lock before its first write and keeps it
 * until it returns, so the pauses between frames stay inside it.
 */
#include "device/FeatureReportProtocol.h"

#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/ProtocolConstants.h"
#include "platform/Clock.h"

namespace FeatureReportProtocol {

namespace {

constexpr uint8_t kReportId = kFeatureReportId;
constexpr uint8_t kEffect = 0xF7;
constexpr uint8_t kTunnel[] = {0xBB, 0xAA, 0x99, 0x88};
constexpr uint8_t kTunnelCommand = 0xAA;

// Effects whose bytes differ from the common frame, by m = mode - 1.
constexpr uint8_t kSingleColourEffect = 3;  // colour in place of direction, speed, layout
constexpr uint8_t kPreFramedEffect = 7;     // announced by a frame of its own first
constexpr int kUnscaledSpeedMode = 9;       // speed sent as it is

// Turns 1-based user values into 0-based bytes while keeping 0 at 0 instead of wrapping: speed 3
// gives 2, speed 0 gives 0.
uint8_t LessOne(int value) { return static_cast<uint8_t>(value != 0 ? value - 1 : 0); }

// The given bytes start at index 4, after the prefix, and the rest stays zero; WritePayload then
// shifts the whole payload to report index 1.
ReportPayload Tunnelled(std::initializer_list<uint8_t> bytes) {
  ReportPayload payload{};
  std::copy(std::begin(kTunnel), std::end(kTunnel), payload.begin());
  std::copy(bytes.begin(), bytes.end(), payload.begin() + 4);
  return payload;
}

}  // namespace

bool SetLightEffect(DeviceLink& link, const LightCommand& light, int mode, int layout, int connectionMode) {
  const uint8_t m = static_cast<uint8_t>(mode - 1);
  const uint8_t layoutByte = light.perKeyLayout ? static_cast<uint8_t>(layout) : 0;
  const uint32_t colour = light.colour;
  const auto colourIndex = static_cast<uint8_t>(light.colourIndex);
  const auto direction = static_cast<uint8_t>(light.direction);
  auto lock = link.Lock();

  // The announcement of mode 8 and the effect frame are both sent even when
  // the first fails, as the keyboard may still take the second.
  bool written = true;
  if (connectionMode == 0) {
    if (m == kPreFramedEffect) written = link.SendFeature({kReportId, kEffect, 0x08, 0, 0, 0, 0, 0});
    FeatureReport p = {kReportId, kEffect, m, colourIndex, direction, LessOne(light.speed),
                       LessOne(light.brightness), layoutByte};
    // Mode 4 replaces direction with red, speed with green and layout with blue, keeping
    // brightness at index 6.
    if (m == kSingleColourEffect) {
      p[4] = RedOf(colour);
      p[5] = GreenOf(colour);
      p[7] = BlueOf(colour);
    }
    // Mode 9 only changes byte 5: speed 5 goes out as 5 rather than 4.
    if (mode == kUnscaledSpeedMode) {
      p[3] = colourIndex;
      p[4] = direction;
      p[5] = static_cast<uint8_t>(light.speed);
    }
    // SendFeature comes first in the &&, so this frame is sent even when the announcement failed.
    return link.SendFeature(p) && written;
  }

  if (m == kPreFramedEffect) written = link.WritePayload(Tunnelled({kTunnelCommand, 0x08}));
  ReportPayload payload = Tunnelled({kTunnelCommand, m, colourIndex, direction, LessOne(light.speed),
                                     LessOne(light.brightness), layoutByte});
  // Payload indexes are the feature indexes plus 3, because the prefix and tunnel command take the
  // place of report ID and F7.
  if (m == kSingleColourEffect) {
    payload[7] = RedOf(colour);
    payload[8] = GreenOf(colour);
    payload[10] = BlueOf(colour);
  }
  return link.WritePayload(payload) && written;
}

// On the cable the pause runs even when the write failed, so the next command never comes sooner
// than 100 ms.
bool RestoreFactoryDefaults(DeviceLink& link, int connectionMode) {
  auto lock = link.Lock();
  if (connectionMode == 0) {
    const bool written = link.SendFeature({kReportId, 0xF0, 0xAA, 0, 0, 0, 0, 0});
    link.ProtocolClock().PauseMilliseconds(kResetPauseMs);
    return written;
  }
  // The reset is five AA bytes after the tunnel command; the frame after the pause carries only
  // the prefix. WritePayload comes first in the &&, so that end frame goes out even when the reset
  // failed.
  const bool reset = link.WritePayload(Tunnelled({kTunnelCommand, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
  link.ProtocolClock().PauseMilliseconds(kTunnelledResetPauseMs);
  return link.WritePayload(Tunnelled({})) && reset;
}

// Goes out as a feature report whatever the connection mode, and without the 16 ms pause that
// SendFeature adds.
bool SetMusicLevel(DeviceLink& link, int effect, int colour, int level) {
  auto lock = link.Lock();
  return link.SendFeatureNow({kReportId, 0x23, 0x45, 0x67, 0x89, static_cast<uint8_t>(effect),
                              static_cast<uint8_t>(colour), static_cast<uint8_t>(level)});
}

}  // namespace FeatureReportProtocol
