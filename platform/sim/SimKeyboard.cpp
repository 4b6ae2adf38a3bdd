/*
 * Simulates a HID bus of keyboards keyed by vendor and product id, each owning a KeyboardFirmware
 * that receives the reports sent to it. Open hands out an Interface that shares ownership of its
 * keyboard and sends each write and feature request back through the SimKeyboard. Under one mutex,
 * SimKeyboard applies the injected failures, records a Frame stamped with the clock and passes
 * accepted reports to the firmware. Reply settings are kept on the bus for later Plugs and on each
 * plugged keyboard. The open-interface count rises in Open and falls in the Interface destructor.
 */
#include "platform/sim/SimKeyboard.h"

#include <algorithm>
#include <cstdio>

namespace platform::sim {

namespace {

constexpr int kCommandInterface = KeyboardFirmware::kCommandInterface;
constexpr int kStreamInterface = KeyboardFirmware::kStreamInterface;

// Formats both ids as four lowercase hex digits: 0x1234 and 0xab give "1234-00ab", ten bytes with
// the terminator, which fits the buffer.
std::string KeyOf(uint16_t vendorId, uint16_t productId) {
  char key[16];
  std::snprintf(key, sizeof key, "%04x-%04x", vendorId, productId);
  return key;
}

}  // namespace

// One open interface of a simulated keyboard. The SimKeyboard that opened it
// must outlive it.
class SimKeyboard::Interface : public HidDevice {
 public:
  Interface(SimKeyboard& bus, std::shared_ptr<Keyboard> keyboard, int number)
      : m_bus(bus), m_keyboard(std::move(keyboard)), m_number(number) {}
  // The count shares the bus lock with Open and OpenInterfaces.
  ~Interface() override {
    std::lock_guard<std::mutex> guard(m_bus.m_lock);
    --m_bus.m_openInterfaces;
  }

  // Each call goes through the bus, so an unplugged keyboard or an injected failure returns -1 and
  // leaves this text for LastError.
  int Write(const uint8_t* data, size_t length) override {
    return Fail(m_bus.Write(*m_keyboard, m_number, data, length), "write failed: the device is not responding");
  }
  int SendFeatureReport(const uint8_t* data, size_t length) override {
    return Fail(m_bus.SendFeature(*m_keyboard, m_number, data, length), "set feature failed");
  }
  int GetFeatureReport(uint8_t* data, size_t length) override {
    return Fail(m_bus.GetFeature(*m_keyboard, m_number, data, length), "get feature failed");
  }
  size_t OutputReportLength() const override {
    std::lock_guard<std::mutex> guard(m_bus.m_lock);
    return m_bus.m_outputLength;
  }
  std::string LastError() const override {
    std::lock_guard<std::mutex> guard(m_bus.m_lock);
    return m_lastError;
  }

 private:
  // Only a failure changes the text, and a later success keeps it. The text is guarded by the bus
  // lock, under which LastError reads it.
  int Fail(int result, const char* text) {
    if (result < 0) {
      std::lock_guard<std::mutex> guard(m_bus.m_lock);
      m_lastError = text;
    }
    return result;
  }

  SimKeyboard& m_bus;
  // Shared ownership keeps the keyboard alive after Unplug erases it from the map, so calls find
  // plugged false instead of a freed object.
  std::shared_ptr<Keyboard> m_keyboard;
  int m_number;
  std::string m_lastError;
};

SimKeyboard::SimKeyboard(Clock& clock) : m_clock(clock) {}

void SimKeyboard::Plug(uint16_t vendorId, uint16_t productId, bool bluetooth) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Plugging the same ids again replaces the entry with a fresh keyboard and firmware state, which
  // takes the current reply settings.
  auto keyboard = std::make_shared<Keyboard>();
  keyboard->vendorId = vendorId;
  keyboard->productId = productId;
  keyboard->bluetooth = bluetooth;
  keyboard->firmware.SetReplyReportId(m_replyId);
  keyboard->firmware.SetReplyLength(m_replyLength);
  keyboard->firmware.SetFirmwareVersion(m_firmwareVersion);
  m_keyboards[KeyOf(vendorId, productId)] = keyboard;
}

void SimKeyboard::Unplug(uint16_t vendorId, uint16_t productId) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_keyboards.find(KeyOf(vendorId, productId));
  if (found == m_keyboards.end()) return;
  found->second->plugged = false;  // open interfaces keep the object and fail
  m_keyboards.erase(found);
}

std::vector<HidInterfaceInfo> SimKeyboard::InterfacesOf(uint16_t vendorId, uint16_t productId) const {
  struct Collection {
    int number;
    uint16_t usagePage, usage;
  };
  // Five collections in enumeration order; interface 1 appears twice with two usages, so its path
  // repeats.
  static constexpr Collection kCollections[] = {
      {0, 0x0001, 0x0006}, {1, 0x000C, 0x0001}, {1, 0x0001, 0x0080}, {kCommandInterface, 0xFF01, 0x0001},
      {kStreamInterface, 0xFF01, 0x0001},
  };
  std::vector<HidInterfaceInfo> interfaces;
  bool bluetooth = false;
  {
    // The lookup only fetches the Bluetooth flag; ids that are not on the bus still get all five
    // entries, marked not Bluetooth.
    auto found = m_keyboards.find(KeyOf(vendorId, productId));
    if (found != m_keyboards.end()) bluetooth = found->second->bluetooth;
  }
  for (const Collection& c : kCollections) {
    HidInterfaceInfo info;
    // Example: ids 0x1234 and 0x00ab give "/sim/1234-00ab/mi0" for interface 0.
    info.path = "/sim/" + KeyOf(vendorId, productId) + "/mi" + std::to_string(c.number);
    info.vendorId = vendorId;
    info.productId = productId;
    info.usagePage = c.usagePage;
    info.usage = c.usage;
    info.interfaceNumber = c.number;
    info.bluetooth = bluetooth;
    interfaces.push_back(info);
  }
  return interfaces;
}

std::vector<HidInterfaceInfo> SimKeyboard::Enumerate() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<HidInterfaceInfo> all;
  // The map is ordered by its "vid-pid" text, so keyboards come out in that order, each with its
  // five interfaces.
  for (const auto& [key, keyboard] : m_keyboards) {
    for (const HidInterfaceInfo& info : InterfacesOf(keyboard->vendorId, keyboard->productId)) all.push_back(info);
  }
  return all;
}

std::unique_ptr<HidDevice> SimKeyboard::Open(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  // While the failure switch is on, each open returns null, even for a valid path.
  if (m_openFails) return nullptr;
  for (const auto& [key, keyboard] : m_keyboards) {
    for (const HidInterfaceInfo& info : InterfacesOf(keyboard->vendorId, keyboard->productId)) {
      // The first matching path wins, so both usages of interface 1 open the same interface
      // number.
      if (info.path == path) {
        ++m_openInterfaces;
        return std::make_unique<Interface>(*this, keyboard, info.interfaceNumber);
      }
    }
  }
  return nullptr;
}

void SimKeyboard::Record(const Keyboard& keyboard, int interfaceNumber, FrameKind kind, const uint8_t* data,
                         size_t length, bool accepted) {
  // The bytes are copied as they were at the call; for a feature read, that is the caller's buffer
  // before the reply fills it.
  m_frames.push_back({m_clock.NowMicroseconds(), keyboard.productId, interfaceNumber, kind,
                      std::vector<uint8_t>(data, data + length), accepted});
  // The observer runs with the bus lock held, right after the frame is stored.
  if (m_frameObserver) m_frameObserver(m_frames.back());
  // Dropping in blocks keeps the cost of the limit low.
  if (m_frameLimit > 0 && m_frames.size() > 2 * m_frameLimit) {
    // Example: with a limit of 100, the 201st frame triggers this and the oldest 101 are dropped,
    // leaving the newest 100.
    m_frames.erase(m_frames.begin(), m_frames.end() - static_cast<long>(m_frameLimit));
  }
}

void SimKeyboard::SetFrameLimit(size_t limit) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_frameLimit = limit;
}

void SimKeyboard::SetFrameObserver(std::function<void(const Frame&)> observer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_frameObserver = std::move(observer);
}

int SimKeyboard::Write(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A budget of -1 never runs out and 0 refuses every write; a refused or empty write is still
  // recorded, with accepted false.
  const bool accepted = keyboard.plugged && m_writeBudget != 0 && length > 0;
  Record(keyboard, interfaceNumber, FrameKind::kOutput, data, length, accepted);
  if (!accepted) return -1;
  // Example: a budget of 2 lets two writes through and fails the third; -1 is never decremented.
  if (m_writeBudget > 0) --m_writeBudget;
  keyboard.firmware.ReceiveOutput(interfaceNumber, data, length);
  return static_cast<int>(length);
}

int SimKeyboard::SendFeature(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  const bool accepted = keyboard.plugged && !m_featureFails && length > 0;
  Record(keyboard, interfaceNumber, FrameKind::kFeatureSet, data, length, accepted);
  if (!accepted) return -1;
  keyboard.firmware.ReceiveSetFeature(interfaceNumber, data, length);
  return static_cast<int>(length);
}

int SimKeyboard::GetFeature(Keyboard& keyboard, int interfaceNumber, uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Feature reads and feature writes share one failure switch.
  const bool accepted = keyboard.plugged && !m_featureFails && length > 0;
  Record(keyboard, interfaceNumber, FrameKind::kFeatureGet, data, length, accepted);
  if (!accepted) return -1;
  const std::vector<uint8_t> reply = keyboard.firmware.AnswerGetFeature(length);
  std::copy(reply.begin(), reply.end(), data);
  // The count is the reply's size, not the buffer's; with a reply length of 0, a read returns 0.
  return static_cast<int>(reply.size());
}

void SimKeyboard::SetWriteBudget(int count) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_writeBudget = count;
}

void SimKeyboard::SetFeatureRequestsFail(bool fail) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_featureFails = fail;
}

void SimKeyboard::SetReplyReportId(uint8_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_replyId = id;
  // The value is stored for later Plugs and pushed to each keyboard already plugged; the other
  // reply setters work the same way.
  for (auto& [key, keyboard] : m_keyboards) keyboard->firmware.SetReplyReportId(id);
}

void SimKeyboard::SetReplyLength(int length) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Negative lengths are clamped, so -5 becomes 0, an empty reply.
  m_replyLength = std::max(0, length);
  for (auto& [key, keyboard] : m_keyboards) keyboard->firmware.SetReplyLength(m_replyLength);
}

void SimKeyboard::SetFirmwareVersion(uint16_t version) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_firmwareVersion = version;
  for (auto& [key, keyboard] : m_keyboards) keyboard->firmware.SetFirmwareVersion(version);
}

void SimKeyboard::SetOutputReportLength(size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Each Interface reads this on every call, so a change also applies to interfaces already open.
  m_outputLength = length;
}

void SimKeyboard::SetOpenFails(bool fail) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_openFails = fail;
}

std::vector<SimKeyboard::Frame> SimKeyboard::Frames() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_frames;
}

void SimKeyboard::ClearFrames() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_frames.clear();
}

SimKeyboard::State SimKeyboard::GetState(uint16_t vendorId, uint16_t productId) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_keyboards.find(KeyOf(vendorId, productId));
  // Ids not on the bus give a default State.
  return found == m_keyboards.end() ? State{} : found->second->firmware.GetState();
}

int SimKeyboard::OpenInterfaces() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_openInterfaces;
}

}  // namespace platform::sim
