#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/HidBackend.h"
#include "platform/sim/KeyboardFirmware.h"

namespace platform::sim {

// A simulated keyboard on a simulated HID bus. A plugged keyboard shows the
// interfaces of the real one: a boot keyboard (usage page 1, usage 6) and a
// consumer collection (0x0C/1), which the program must skip, the vendor
// command collection (0xFF01/1) on interface 2 and the vendor colour-stream
// collection (0xFF01/1) on interface 3. Every report it receives is recorded
// with the time of the clock it was given, and handed to the keyboard's
// firmware (KeyboardFirmware), whose state the commands change.
class SimKeyboard : public HidBackend {
 public:
  using FrameKind = sim::FrameKind;
  using Frame = sim::Frame;
  // What the keyboard's firmware holds after the commands it received.
  using State = KeyboardFirmware::State;

  explicit SimKeyboard(Clock& clock);

  // Puts a keyboard with these ids on the bus; `bluetooth` marks its
  // interfaces as Bluetooth ones. Its paths are "/sim/<vid>-<pid>/mi<n>".
  void Plug(uint16_t vendorId, uint16_t productId, bool bluetooth = false);
  // Takes it off the bus: open interfaces fail from now on.
  void Unplug(uint16_t vendorId, uint16_t productId);
  // The interfaces of a plugged keyboard, as enumeration reports them.
  std::vector<HidInterfaceInfo> InterfacesOf(uint16_t vendorId, uint16_t productId) const;

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidDevice> Open(const std::string& path) override;

  // Failure injection. After `count` more accepted output writes every
  // write fails (-1 for unlimited).
  void SetWriteBudget(int count);
  void SetFeatureRequestsFail(bool fail);
  // Replies to feature reads carry this report ID (0x07 normally) and this
  // many bytes (8 normally; 0 = an empty reply).
  void SetReplyReportId(uint8_t id);
  void SetReplyLength(int length);
  void SetFirmwareVersion(uint16_t version);
  // The output report length the vendor interfaces declare (65 normally).
  void SetOutputReportLength(size_t length);
  void SetOpenFails(bool fail);

  std::vector<Frame> Frames() const;
  void ClearFrames();
  // Keeps only the newest frames, between `limit` and twice as many (0: all),
  // so a long run does not grow without end.
  void SetFrameLimit(size_t limit);
  // Called with every frame as it is recorded, under the keyboard's lock:
  // the observer must not call back into the keyboard.
  void SetFrameObserver(std::function<void(const Frame&)> observer);
  State GetState(uint16_t vendorId, uint16_t productId) const;
  int OpenInterfaces() const;

 private:
  class Interface;
  struct Keyboard {
    uint16_t vendorId = 0, productId = 0;
    bool bluetooth = false;
    bool plugged = true;
    KeyboardFirmware firmware;
  };

  int Write(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length);
  int SendFeature(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length);
  int GetFeature(Keyboard& keyboard, int interfaceNumber, uint8_t* data, size_t length);
  void Record(const Keyboard& keyboard, int interfaceNumber, FrameKind kind, const uint8_t* data, size_t length, bool accepted);

  Clock& m_clock;
  mutable std::mutex m_lock;
  std::map<std::string, std::shared_ptr<Keyboard>> m_keyboards;  // "vid-pid"
  std::vector<Frame> m_frames;
  size_t m_frameLimit = 0;
  std::function<void(const Frame&)> m_frameObserver;
  int m_writeBudget = -1;
  bool m_featureFails = false;
  uint8_t m_replyId = 0x07;
  int m_replyLength = 8;
  uint16_t m_firmwareVersion = 0x0105;
  size_t m_outputLength = 65;
  bool m_openFails = false;
  int m_openInterfaces = 0;
};

}  // namespace platform::sim
