/*
 * Turns the virtual device's fixed-size reports into Linux key presses and releases. The
 * constructor fills three tables from the code rows: keyboard usage, mouse bit and consumer usage,
 * each mapped to a Linux code. Decode checks a report and sends it by report id to one channel's
 * decoder, which compares the new state with the state it stored last time, appends the
 * differences, and stores the new state. ReleaseAll passes an empty state through all three
 * decoders.
 */
#include "platform/linux/UinputReportDecoder.h"

#include <algorithm>
#include <set>

#include "platform/VirtualHidDevice.h"

namespace platform {

namespace {

// Keyboard usages 0xE0–0xE7: Ctrl, Shift, Alt and the logo keys.
constexpr int kFirstModifier = 0xE0;
constexpr int kLastModifier = 0xE7;
// The 32 bytes from this offset hold one bit for each keyboard usage from 0 to 255.
constexpr size_t kBitmapOffset = 3;  // marker, report id, a 0 byte

bool IsModifier(int usage) { return usage >= kFirstModifier && usage <= kLastModifier; }

// Bit n is bit n%8 of byte n/8, counting from the low bit: usage 225 is bit 1 of byte 28.
bool Bit(std::span<const uint8_t> bytes, int bit) { return (bytes[bit / 8] >> (bit % 8)) & 1; }

}  // namespace

UinputReportDecoder::UinputReportDecoder(std::span<const InputCode> codes) {
  // The first row of a code wins, as in the key table's own look-ups.
  for (auto row = codes.rbegin(); row != codes.rend(); ++row) {
    // Rows with no Linux code are left out of every table, so their usages stay silent.
    if (row->linuxCode == 0) continue;
    // Walking the rows back to front means an earlier row writes last and overwrites a later row
    // for the same usage. Key code 0 and anything past 255 are left out.
    if (row->keyCode > 0 && row->keyCode < static_cast<int>(m_keyboardCodes.size())) {
      m_keyboardCodes[row->keyCode] = row->linuxCode;
    }
    if (row->mouseBit >= 0 && row->mouseBit < static_cast<int>(m_mouseCodes.size())) {
      m_mouseCodes[row->mouseBit] = row->linuxCode;
    }
    // Consumer usage 0 is never stored, because 0 is what DecodeConsumer treats as nothing held.
    if (row->consumerUsage != 0) m_consumerCodes[row->consumerUsage] = row->linuxCode;
  }
}

bool UinputReportDecoder::IsWellFormed(std::span<const uint8_t> report) {
  // Any report id from kKeyboardReportId through kReservedReportId passes.
  return report.size() == kVirtualReportBytes && report[0] == kVirtualReportMarker &&
         report[1] >= kKeyboardReportId && report[1] <= kReservedReportId;
}

bool UinputReportDecoder::Decode(std::span<const uint8_t> report, std::vector<KeyChange>& changes) {
  if (!IsWellFormed(report)) return false;
  switch (report[1]) {
    case kKeyboardReportId:
      DecodeKeyboard(report.subspan<kBitmapOffset, 32>(), changes);
      break;
    case kMouseReportId:
      DecodeMouse(report[2], changes);
      break;
    case kConsumerReportId:
      // The consumer usage is little-endian in bytes 2 and 3: bytes 0x34 and 0x12 give usage
      // 0x1234.
      DecodeConsumer(report[2] | (report[3] << 8), changes);
      break;
    default:  // the reserved channel carries nothing
      break;
  }
  return true;
}

void UinputReportDecoder::DecodeKeyboard(std::span<const uint8_t, 32> bitmap, std::vector<KeyChange>& changes) {
  // Compared by Linux code, so two usages of one key (the non-US "#" and
  // the backslash) hold it until neither is held.
  const auto heldCodes = [this](std::span<const uint8_t> bytes) {
    std::set<int> codes;
    for (int usage = 0; usage < 256; ++usage) {
      if (Bit(bytes, usage) && m_keyboardCodes[usage] != 0) codes.insert(m_keyboardCodes[usage]);
    }
    return codes;
  };
  // Sets of held Linux codes, before and after this report.
  const std::set<int> before = heldCodes(m_keys), after = heldCodes(bitmap);
  std::set<int> sent;
  // A release comes from the old bitmap and is skipped if its code is still held after; a press
  // comes from the new bitmap and is skipped if its code was already held. `sent` makes sure each
  // code is appended only once.
  const auto emit = [&](bool pressed, bool modifiers) {
    const std::span<const uint8_t> from = pressed ? std::span<const uint8_t>(bitmap) : m_keys;
    const std::set<int>& other = pressed ? before : after;
    for (int usage = 0; usage < 256; ++usage) {
      const int code = m_keyboardCodes[usage];
      if (IsModifier(usage) != modifiers || code == 0 || !Bit(from, usage) || other.contains(code)) continue;
      if (sent.insert(code).second) changes.push_back({code, pressed});
    }
  };
  // Keys are released, then modifiers released, then modifiers pressed, then keys pressed. For
  // example, Shift+A followed by A alone gives only Shift up, and Shift+A followed by Shift+B
  // gives A up, then B down.
  emit(false, false);
  emit(false, true);
  emit(true, true);
  emit(true, false);
  // Stored so the next report is compared against this one.
  std::copy(bitmap.begin(), bitmap.end(), m_keys.begin());
}

void UinputReportDecoder::DecodeMouse(uint8_t buttons, std::vector<KeyChange>& changes) {
  // All releases are sent before any press. For example, stored buttons 0b01 and new buttons 0b10
  // give bit 0's code up, then bit 1's code down. Bits with no code send nothing but are still
  // stored.
  for (bool pressed : {false, true}) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool now = (buttons >> bit) & 1;
      if (now == pressed && now != ((m_buttons >> bit) & 1) && m_mouseCodes[bit] != 0) {
        changes.push_back({m_mouseCodes[bit], pressed});
      }
    }
  }
  m_buttons = buttons;
}

void UinputReportDecoder::DecodeConsumer(int usage, std::vector<KeyChange>& changes) {
  // The same usage again changes nothing.
  if (usage == m_consumer) return;
  const auto linuxCode = [this](int u) {
    const auto found = m_consumerCodes.find(u);
    return found == m_consumerCodes.end() ? 0 : found->second;
  };
  // A usage with no row maps to 0, so nothing is sent for it on either side.
  const int before = linuxCode(m_consumer), after = linuxCode(usage);
  // Two usages of one Linux code are the same key held on.
  if (before != after) {
    if (before != 0) changes.push_back({before, false});
    if (after != 0) changes.push_back({after, true});
  }
  m_consumer = usage;
}

std::vector<KeyChange> UinputReportDecoder::ReleaseAll() {
  std::vector<KeyChange> changes;
  // Zero states release only what is actually held, and they also reset the stored keyboard,
  // button and consumer state.
  DecodeKeyboard(std::array<uint8_t, 32>{}, changes);
  DecodeMouse(0, changes);
  DecodeConsumer(0, changes);
  return changes;
}

}  // namespace platform
