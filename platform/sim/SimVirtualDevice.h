#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/VirtualHidDevice.h"

namespace platform::sim {

// One change of the input a virtual device sends to the system.
struct SimInput {
  enum Kind { kKey, kMouseButton, kConsumer };
  Kind kind = kKey;
  int code = 0;  // keyboard usage, mouse report bit or consumer usage
  bool pressed = false;
  bool operator==(const SimInput&) const = default;
};

// A virtual input device that turns reports into the presses and releases
// the system would see, and records both. Reports are checked as the real
// device checks them; each one is compared with the report before it on the
// same channel, and every difference becomes one SimInput: keyboard usages
// and mouse bits in ascending order, a changed consumer usage as the release
// of the old one before the press of the new one.
class SimVirtualDevice : public VirtualHidDevice {
 public:
  bool Open() override;
  // Releases everything held (recorded like any release) and removes the
  // device.
  void Close() override;
  bool IsOpen() const override;
  std::string LastError() const override;
  bool Write(std::span<const uint8_t> report) override;

  // Open fails with this text from now on; empty: Open works again.
  void SetOpenError(const std::string& error);
  // Called for every input change, in order, under the device's lock: it
  // must not call back into the device.
  void SetObserver(std::function<void(const SimInput&)> observer);

  std::vector<SimInput> Inputs() const;
  // Every accepted report, as written.
  std::vector<std::vector<uint8_t>> Reports() const;
  void ClearRecords();
  // What the system sees held now, in ascending order; 0 for no consumer
  // usage.
  std::vector<int> HeldKeys() const;
  std::vector<int> HeldButtons() const;
  int HeldConsumer() const;
  // How often the device was created (an Open of an open device does not
  // count).
  int Creations() const;

 private:
  void Change(SimInput::Kind kind, int code, bool pressed);

  mutable std::mutex m_lock;
  bool m_open = false;
  int m_creations = 0;
  std::string m_openError;
  std::string m_lastError;
  std::array<uint8_t, 32> m_keys{};
  uint8_t m_buttons = 0;
  int m_consumer = 0;
  std::vector<SimInput> m_inputs;
  std::vector<std::vector<uint8_t>> m_reports;
  std::function<void(const SimInput&)> m_observer;
};

}  // namespace platform::sim
