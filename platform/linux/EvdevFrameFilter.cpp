#include "platform/linux/EvdevFrameFilter.h"

#include <linux/input-event-codes.h>

namespace platform {

EvdevFrameFilter::EvdevFrameFilter(std::span<const InputCode> codes, bool cloneRepeats) : m_cloneRepeats(cloneRepeats) {
  for (const InputCode& row : codes) {
    if (row.keyCode != 0 && row.linuxCode != 0) m_keyCodes.emplace(row.linuxCode, row.keyCode);
  }
}

void EvdevFrameFilter::SetTable(std::span<const int> keyCodes) { m_table = {keyCodes.begin(), keyCodes.end()}; }

int EvdevFrameFilter::KeyCodeOf(uint16_t linuxCode) const {
  const auto found = m_keyCodes.find(linuxCode);
  return found == m_keyCodes.end() ? 0 : found->second;
}

void EvdevFrameFilter::Feed(const EvdevEvent& event, std::vector<EvdevEvent>& toClone,
                            std::vector<FilterKeyEvent>& keys) {
  if (event.type == EV_SYN && event.code == SYN_REPORT) {
    EndFrame(toClone, keys);
  } else if (event.type == EV_SYN && event.code == SYN_DROPPED) {
    // The kernel lost events after these; they no longer describe anything.
    m_frame.clear();
  } else {
    m_frame.push_back(event);
  }
}

void EvdevFrameFilter::EndFrame(std::vector<EvdevEvent>& toClone, std::vector<FilterKeyEvent>& keys) {
  const size_t start = toClone.size();
  // The HID driver sends a key's scan code right before the key itself.
  bool scanBefore = false;
  for (const EvdevEvent& event : m_frame) {
    if (event.type == EV_MSC && event.code == MSC_SCAN) {
      toClone.push_back(event);
      scanBefore = true;
      continue;
    }
    if (event.type == EV_LED || event.type == EV_SND) {
      scanBefore = false;
      continue;
    }
    if (event.type != EV_KEY) {
      toClone.push_back(event);
      scanBefore = false;
      continue;
    }
    bool withheld;
    if (event.value == 1) {
      // A press of a key already held (events lost and resynchronised)
      // keeps the way the first press chose.
      const auto held = m_withheld.try_emplace(event.code, m_table.contains(KeyCodeOf(event.code))).first;
      withheld = held->second;
    } else {
      // A key held since before the grab has no way: it passes, and the
      // clone ignores the release of a key it does not hold.
      const auto held = m_withheld.find(event.code);
      withheld = held != m_withheld.end() && held->second;
      if (event.value == 0 && held != m_withheld.end()) m_withheld.erase(held);
    }
    bool dropped = withheld || (event.value == 2 && m_cloneRepeats);
    if (withheld && event.value != 2) keys.push_back({KeyCodeOf(event.code), kKeyEventKind, event.value == 1});
    if (dropped && scanBefore) toClone.pop_back();
    if (!dropped) toClone.push_back(event);
    scanBefore = false;
  }
  m_frame.clear();
  if (toClone.size() > start) toClone.push_back({EV_SYN, SYN_REPORT, 0});
}

}  // namespace platform
