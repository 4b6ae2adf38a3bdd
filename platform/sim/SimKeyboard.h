#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/HidBackend.h"

namespace platform::sim {

// A simulated keyboard on a simulated HID bus. A plugged keyboard shows the
// interfaces of the real one: a boot keyboard (usage page 1, usage 6) and a
// consumer collection (0x0C/1), which the program must skip, the vendor
// command collection (0xFF01/1) on interface 2 and the vendor colour-stream
// collection (0xFF01/1) on interface 3. Every report it receives is recorded
// with the time of the clock it was given; the commands it understands
// change its state as the firmware would.
class SimKeyboard : public HidBackend {
 public:
  enum class FrameKind { kOutput, kFeatureSet, kFeatureGet };
  struct Frame {
    int64_t timeUs = 0;
    uint16_t productId = 0;  // of the keyboard that received it
    int interfaceNumber = 0;
    FrameKind kind = FrameKind::kOutput;
    std::vector<uint8_t> bytes;
    bool accepted = true;  // false when the write or request failed
  };

  // What the keyboard's firmware holds after the commands it received.
  struct State {
    // Feature family: the last effect frame (07 F7 ...).
    int effect = -1;  // m, the mode number minus 1; -1 before any
    std::array<uint8_t, 6> effectBytes{};  // P[2..7] of the last effect frame
    int modeEightPreFrames = 0;
    int musicEffect = -1, musicColour = -1, musicLevel = -1;
    // Output family.
    int selectedMode = -1;                   // 00 88
    std::array<uint8_t, 5> parameters{};     // 00 89: P[3..7]
    std::array<uint8_t, 600> customTable{};  // 00 8B frames by offset
    std::array<uint8_t, 600> colourFrame{};  // 00 F1 frames by offset
    int colourStreamStarts = 0;              // 00 F0 F4 01
    int colourFramesCompleted = 0;           // frames whose last packet arrived
    // Both.
    int factoryResets = 0;
    int firmwareReads = 0;
  };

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
  State GetState(uint16_t vendorId, uint16_t productId) const;
  int OpenInterfaces() const;

 private:
  class Interface;
  struct Keyboard {
    uint16_t vendorId = 0, productId = 0;
    bool bluetooth = false;
    bool plugged = true;
    State state;
  };

  int Write(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length);
  int SendFeature(Keyboard& keyboard, int interfaceNumber, const uint8_t* data, size_t length);
  int GetFeature(Keyboard& keyboard, int interfaceNumber, uint8_t* data, size_t length);
  void Record(const Keyboard& keyboard, int interfaceNumber, FrameKind kind, const uint8_t* data, size_t length, bool accepted);
  void ApplyOutput(State& state, const uint8_t* p, size_t length);
  void ApplyFeature(State& state, const uint8_t* p, size_t length);

  Clock& m_clock;
  mutable std::mutex m_lock;
  std::map<std::string, std::shared_ptr<Keyboard>> m_keyboards;  // "vid-pid"
  std::vector<Frame> m_frames;
  int m_writeBudget = -1;
  bool m_featureFails = false;
  uint8_t m_replyId = 0x07;
  int m_replyLength = 8;
  uint16_t m_firmwareVersion = 0x0105;
  size_t m_outputLength = 65;
  bool m_openFails = false;
  int m_openInterfaces = 0;
};

// "07 F7 00 ..." — frames as tests and logs show them.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace platform::sim
