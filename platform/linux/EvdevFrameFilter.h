#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/InputCodes.h"
#include "platform/KeyFilterDevice.h"

namespace platform {

// One evdev event as the filter sees it; the time stamp plays no part.
struct EvdevEvent {
  uint16_t type = 0;
  uint16_t code = 0;
  int32_t value = 0;
  bool operator==(const EvdevEvent&) const = default;
};

// The decisions of the key filter for one grabbed keyboard node, with no
// I/O: events read from the node go in, and out come the events its clone
// is to send and the presses and releases of withheld keys.
//
// Events are decided a whole frame (up to SYN_REPORT) at a time. A key
// whose Linux code stands for a key code of the table is withheld together
// with the MSC_SCAN before it; everything else goes to the clone as it came,
// except the keyboard's lights and sounds, which are only the echo of what
// was passed on from the clone, and a frame with nothing left sends nothing. A key's release and repeats
// go the way its press went, whatever the table says by then: a profile
// switch in the middle of a key press must not leave the key held on the
// clone or report a release the program never saw pressed.
class EvdevFrameFilter {
 public:
  // `codes` relates Linux codes to key codes (the first row of a Linux code
  // wins). `cloneRepeats`: the clone makes its own autorepeat (it has
  // EV_REP), so the keyboard's repeats would double it and are dropped.
  EvdevFrameFilter(std::span<const InputCode> codes, bool cloneRepeats);

  // The key codes withheld from now on; keys already held keep their way.
  void SetTable(std::span<const int> keyCodes);

  // Takes one event. When it ends a frame, the frame's events for the clone
  // (closed by SYN_REPORT) are appended to `toClone` and the withheld keys'
  // presses and releases to `keys`. SYN_DROPPED throws the unfinished frame
  // away; the events that resynchronise the state follow as a frame of
  // their own.
  void Feed(const EvdevEvent& event, std::vector<EvdevEvent>& toClone, std::vector<FilterKeyEvent>& keys);

 private:
  void EndFrame(std::vector<EvdevEvent>& toClone, std::vector<FilterKeyEvent>& keys);
  // The key code a Linux code stands for; 0 for none.
  int KeyCodeOf(uint16_t linuxCode) const;

  std::unordered_map<int, int> m_keyCodes;  // Linux code → key code
  std::unordered_set<int> m_table;
  bool m_cloneRepeats;
  std::vector<EvdevEvent> m_frame;
  // Held keys by Linux code: true when their press was withheld.
  std::unordered_map<uint16_t, bool> m_withheld;
};

}  // namespace platform
