/*
 * Simulates a keyboard's firmware by matching each received report against fixed prefixes and
 * command bytes, and recording the effect in State. ReceiveOutput and ReceiveSetFeature only
 * update counters and copies. AnswerGetFeature builds the version reply from the configured ID,
 * version and length. HexBytes formats frames for tests and logs.
 */
#include "platform/sim/KeyboardFirmware.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace platform::sim {

namespace {

// A buffer shorter than the prefix never matches.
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
    // A space goes before every byte but the first: {0x07, 0xF7, 0x00} gives "07 F7 00". Four
    // chars fit " XX" plus the terminator.
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
    out += byte;
  }
  return out;
}

void KeyboardFirmware::ReceiveOutput(int interfaceNumber, const uint8_t* p, size_t length) {
  if (interfaceNumber != kCommandInterface && interfaceNumber != kStreamInterface) return;
  // Five header bytes are needed before any data.
  if (length < 5) return;
  State& s = m_state;
  // Little-endian: bytes 0x2C 0x01 give offset 300. The count in byte 2 is capped to the bytes
  // actually present after the header.
  const size_t offset = p[3] | (p[4] << 8);
  const size_t count = std::min<size_t>(p[2], length - 5);
  // Offsets past the table end are dropped and copies are truncated: offset 590 with count 20
  // copies 10 bytes.
  const auto copyInto = [&](std::array<uint8_t, 600>& table) {
    if (offset < table.size()) std::memcpy(table.data() + offset, p + 5, std::min(count, table.size() - offset));
  };
  // The prefix tests come first; a report matching none of them is dispatched on its command byte
  // p[1].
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
      // Effect 8 with all the remaining bytes zero is counted, and it is still recorded as the
      // current effect.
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
    // Uses the capped count: a packet whose data reaches offset 330 or beyond marks the frame
    // complete.
    if (offset + count >= 330) ++s.colourFramesCompleted;
  }
}

void KeyboardFirmware::ReceiveSetFeature(int interfaceNumber, const uint8_t* p, size_t length) {
  if (interfaceNumber != kCommandInterface) return;
  // Requests shorter than 8 bytes or with a report ID other than 0x07 are ignored.
  if (length < 8 || p[0] != 0x07) return;
  State& s = m_state;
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

std::vector<uint8_t> KeyboardFirmware::AnswerGetFeature(size_t capacity) const {
  std::vector<uint8_t> reply = {m_replyId, static_cast<uint8_t>(m_firmwareVersion >> 8),
                                static_cast<uint8_t>(m_firmwareVersion & 0xFF), 0, 0, 0, 0, 0};
  // The reply is cut to the smallest of capacity, 8 and m_replyLength. Version 0x0105 with
  // capacity 4 gives 07 01 05 00.
  reply.resize(std::min({capacity, reply.size(), static_cast<size_t>(m_replyLength)}));
  return reply;
}

}  // namespace platform::sim
