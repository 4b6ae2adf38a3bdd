#include "platform/linux/RecorderInput.h"

#include <linux/input.h>

#include "platform/linux/UinputVirtualDevice.h"

namespace platform {

bool IsRecordedKeyboard(const std::function<std::string(const char*)>& property, const std::string& name) {
  if (property("ID_INPUT_KEYBOARD") != "1") return false;
  for (const char* pointer : {"ID_INPUT_MOUSE", "ID_INPUT_TOUCHPAD", "ID_INPUT_TABLET", "ID_INPUT_POINTINGSTICK"}) {
    if (property(pointer) == "1") return false;
  }
  return name.rfind(UinputVirtualDevice::kName, 0) != 0;
}

std::optional<RecordedKey> RecorderEventDecoder::Feed(unsigned type, unsigned code, int value, int64_t seconds,
                                                      int64_t microseconds) {
  if (type == EV_MSC && code == MSC_SCAN) {
    m_scanCode = value;
  } else if (type == EV_SYN) {
    m_scanCode = 0;
  } else if (type == EV_KEY && (value == 0 || value == 1)) {
    // A scan code belongs to the key that follows it; the frame's next key
    // brings its own.
    const int scanCode = m_scanCode;
    m_scanCode = 0;
    return RecordedKey{static_cast<int>(code), scanCode, value == 1, seconds * 1000000 + microseconds};
  }
  return std::nullopt;
}

}  // namespace platform
