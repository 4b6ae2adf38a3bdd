#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sim {

// One report as a keyboard received it.
enum class FrameKind { kOutput, kFeatureSet, kFeatureGet };
struct Frame {
  int64_t timeUs = 0;
  uint16_t productId = 0;  // of the keyboard that received it
  int interfaceNumber = 0;
  FrameKind kind = FrameKind::kOutput;
  std::vector<uint8_t> bytes;
  bool accepted = true;  // false when the write or request failed
};

// The firmware of one keyboard: what the reports it receives do to its
// state, and how it answers a feature read. It does no I/O and keeps no
// lock, so the simulated bus and a peer behind the kernel's uhid both drive
// the same logic; each serialises its own calls.
class KeyboardFirmware {
 public:
  // The vendor command collection and the colour-stream collection.
  static constexpr int kCommandInterface = 2;
  static constexpr int kStreamInterface = 3;

  // What the firmware holds after the commands it received.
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

  // An output report (byte 0 = report ID) arrived on an interface.
  void ReceiveOutput(int interfaceNumber, const uint8_t* data, size_t length);
  // A set-feature request (byte 0 = report ID) arrived on an interface.
  void ReceiveSetFeature(int interfaceNumber, const uint8_t* data, size_t length);
  // The answer to a get-feature request: the version reply (report ID,
  // major, minor, zeros), cut to the reply length set and to `capacity`.
  std::vector<uint8_t> AnswerGetFeature(size_t capacity) const;

  const State& GetState() const { return m_state; }

  // Replies carry this report ID (0x07 normally) and this many bytes (8
  // normally; 0 = an empty reply).
  void SetReplyReportId(uint8_t id) { m_replyId = id; }
  void SetReplyLength(int length) { m_replyLength = length < 0 ? 0 : length; }
  void SetFirmwareVersion(uint16_t version) { m_firmwareVersion = version; }

 private:
  State m_state;
  uint8_t m_replyId = 0x07;
  int m_replyLength = 8;
  uint16_t m_firmwareVersion = 0x0105;
};

// "07 F7 00 ..." — frames as tests and logs show them.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace platform::sim
