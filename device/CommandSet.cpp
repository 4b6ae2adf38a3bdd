#include "device/CommandSet.h"

#include "device/DeviceLink.h"
#include "device/ProtocolConstants.h"
#include "platform/Clock.h"

CommandFamily FamilyOf(int deviceType) {
  if (deviceType <= 200) return CommandFamily::kOutputReports;
  if (deviceType <= 299) return CommandFamily::kFeatureReports;
  return CommandFamily::kNone;
}

bool ReadFirmwareVersion(DeviceLink& link, uint16_t& version) {
  auto lock = link.Lock();
  const FeatureReport request = {kFeatureReportId, 0xFD, 0, 0, 0, 0, 0, 0};
  if (!link.SendFeature(request)) return false;

  FeatureReport reply = request;
  link.ProtocolClock().PauseMilliseconds(kFeaturePauseMs);
  int received = link.GetFeatureReply(reply);
  if (received <= 0 || reply[0] != kFeatureReportId) {
    link.ProtocolClock().PauseMilliseconds(kFeaturePauseMs);
    FeatureReport second = request;
    const int again = link.GetFeatureReply(second);
    if (again > 0) {
      reply = second;
      received = again;
    }
  }
  // Without any reply the buffer still holds the request, whose bytes would
  // read as version FD00: that is no version at all.
  if (received <= 0) return false;
  version = static_cast<uint16_t>(reply[1] * 256 + reply[2]);
  return true;
}
