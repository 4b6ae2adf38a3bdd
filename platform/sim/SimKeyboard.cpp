#include "platform/sim/SimKeyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::sim {

namespace {

constexpr int kCommandInterface = 2;
constexpr int kStreamInterface = 3;

std::string KeyOf(uint16_t vendorId, uint16_t productId) {
  char key[16];
  std::snprintf(key, sizeof key, "%04x-%04x", vendorId, productId);
  return key;
}

bool StartsWith(const uint8_t* p, size_t length, std::initializer_list<uint8_t> prefix) {
  if (length < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), p);
}

bool AllZero(const uint8_t* p, size_t length) {
  return std::all_of(p, p + length, [](uint8_t b) { return b == 0; });
}

}  // namespace

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  char byte[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
    out += byte;
  }
  return out;
}

// One open interface of a simulated keyboard. The SimKeyboard that opened it
// must outlive it.
class SimKeyboard::Interface : public HidDevice {
 public:
  Interface(SimKeyboard& bus, std::shared_ptr<Keyboard> keyboard, int number)
      : m_bus(bus), m_keyboard(std::move(keyboard)), m_number(number) {}
  ~Interface() override {
    std::lock_guard<std::mutex> guard(m_bus.m_lock);
    --m_bus.m_openInterfaces;
  }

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
  int Fail(int result, const char* text) {
    if (result < 0) {
      std::lock_guard<std::mutex> guard(m_bus.m_lock);
      m_lastError = text;
    }
    return result;
  }

  SimKeyboard& m_bus;
  std::shared_ptr<Keyboard> m_keyboard;
  int m_number;
  std::string m_lastError;
};

SimKeyboard::SimKeyboard(Clock& clock) : m_clock(clock) {}

void SimKeyboard::Plug(uint16_t vendorId, uint16_t productId, bool bluetooth) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto keyboard = std::make_shared<Keyboard>();
  keyboard->vendorId = vendorId;
  keyboard->productId = productId;
  keyboard->bluetooth = bluetooth;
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
  static constexpr Collection kCollections[] = {
      {0, 0x0001, 0x0006}, {1, 0x000C, 0x0001}, {1, 0x0001, 0x0080}, {kCommandInterface, 0xFF01, 0x0001},
      {kStreamInterface, 0xFF01, 0x0001},
  };
  std::vector<HidInterfaceInfo> interfaces;
  bool bluetooth = false;
  {
    auto found = m_keyboards.find(KeyOf(vendorId, productId));
    if (found != m_keyboards.end()) bluetooth = found->second->bluetooth;
  }
  for (const Collection& c : kCollections) {
    HidInterfaceInfo info;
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
  for (const auto& [key, keyboard] : m_keyboards) {
    for (const HidInterfaceInfo& info : InterfacesOf(keyboard->vendorId, keyboard->productId)) all.push_back(info);
  }
  return all;
}

std::unique_ptr<HidDevice> SimKeyboard::Open(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_openFails) return nullptr;
  for (const auto& [key, keyboard] : m_keyboards) {
    for (const HidInterfaceInfo& info : InterfacesOf(keyboard->vendorId, keyboard->productId)) {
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
  m_frames.push_back({m_clock.NowMicroseconds(), keyboard.productId, interfaceNumber, kind,
                      std::vector<uint8_t>(data, data + length), accepted});
}

int SimKeyboard::Write(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  const bool accepted = keyboard.plugged && m_writeBudget != 0 && length > 0;
  Record(keyboard, interfaceNumber, FrameKind::kOutput, data, length, accepted);
  if (!accepted) return -1;
  if (m_writeBudget > 0) --m_writeBudget;
  if (interfaceNumber == kCommandInterface || interfaceNumber == kStreamInterface) ApplyOutput(keyboard.state, data, length);
  return static_cast<int>(length);
}

int SimKeyboard::SendFeature(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  const bool accepted = keyboard.plugged && !m_featureFails && length > 0;
  Record(keyboard, interfaceNumber, FrameKind::kFeatureSet, data, length, accepted);
  if (!accepted) return -1;
  if (interfaceNumber == kCommandInterface) ApplyFeature(keyboard.state, data, length);
  return static_cast<int>(length);
}

int SimKeyboard::GetFeature(Keyboard& keyboard, int interfaceNumber, uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  const bool accepted = keyboard.plugged && !m_featureFails && length > 0;
  Record(keyboard, interfaceNumber, FrameKind::kFeatureGet, data, length, accepted);
  if (!accepted) return -1;
  const uint8_t reply[8] = {m_replyId, static_cast<uint8_t>(m_firmwareVersion >> 8),
                            static_cast<uint8_t>(m_firmwareVersion & 0xFF), 0, 0, 0, 0, 0};
  const size_t n = std::min({length, sizeof reply, static_cast<size_t>(m_replyLength)});
  std::memcpy(data, reply, n);
  return static_cast<int>(n);
}

void SimKeyboard::ApplyOutput(State& s, const uint8_t* p, size_t length) {
  if (length < 5) return;
  const size_t offset = p[3] | (p[4] << 8);
  const size_t count = std::min<size_t>(p[2], length - 5);
  const auto copyInto = [&](std::array<uint8_t, 600>& table) {
    if (offset < table.size()) std::memcpy(table.data() + offset, p + 5, std::min(count, table.size() - offset));
  };
  if (StartsWith(p, length, {0x00, 0xFF, 0xFE, 0xAA, 0xFF})) {
    ++s.factoryResets;
  } else if (StartsWith(p, length, {0x00, 0xF0, 0xF4, 0x01})) {
    ++s.colourStreamStarts;
  } else if (StartsWith(p, length, {0x00, 0xBB, 0xAA, 0x99, 0x88})) {
    // Feature commands carried in an output report; the prefix stands where
    // the report ID and command byte would be.
    if (length >= 11 && p[5] == 0xAA && std::all_of(p + 6, p + 11, [](uint8_t b) { return b == 0xAA; })) {
      ++s.factoryResets;
    } else if (length >= 12 && p[5] == 0xAA) {
      if (p[6] == 0x08 && AllZero(p + 7, length - 7)) ++s.modeEightPreFrames;
      s.effect = p[6];
      std::memcpy(s.effectBytes.data(), p + 6, s.effectBytes.size());
    }
  } else if (p[1] == 0x88) {
    s.selectedMode = p[3];
  } else if (p[1] == 0x89) {
    std::memcpy(s.parameters.data(), p + 3, s.parameters.size());
  } else if (p[1] == 0x8B) {
    copyInto(s.customTable);
  } else if (p[1] == 0xF1) {
    copyInto(s.colourFrame);
    if (offset + count >= 330) ++s.colourFramesCompleted;
  }
}

void SimKeyboard::ApplyFeature(State& s, const uint8_t* p, size_t length) {
  if (length < 8 || p[0] != 0x07) return;
  if (p[1] == 0xF7) {
    if (p[2] == 0x08 && AllZero(p + 3, 5)) ++s.modeEightPreFrames;
    s.effect = p[2];
    std::memcpy(s.effectBytes.data(), p + 2, s.effectBytes.size());
  } else if (p[1] == 0xF0 && p[2] == 0xAA) {
    ++s.factoryResets;
  } else if (StartsWith(p, length, {0x07, 0x23, 0x45, 0x67, 0x89})) {
    s.musicEffect = p[5];
    s.musicColour = p[6];
    s.musicLevel = p[7];
  } else if (p[1] == 0xFD) {
    ++s.firmwareReads;
  }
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
}

void SimKeyboard::SetReplyLength(int length) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_replyLength = std::max(0, length);
}

void SimKeyboard::SetFirmwareVersion(uint16_t version) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_firmwareVersion = version;
}

void SimKeyboard::SetOutputReportLength(size_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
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
  return found == m_keyboards.end() ? State{} : found->second->state;
}

int SimKeyboard::OpenInterfaces() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_openInterfaces;
}

}  // namespace platform::sim
