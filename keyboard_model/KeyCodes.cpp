/*
 * Holds the media-function table and converts Windows virtual-key codes into the program's key
 * codes. FindMediaKey and MediaKeys index the table directly by code minus 232, so they rely on
 * its rows staying in code order with no gaps. VirtualKeyToKeyCode also searches the same table by
 * virtual key.
 */
#include "keyboard_model/KeyCodes.h"

#include <array>

namespace {

// Row i must have code 232 + i, because FindMediaKey finds a row by its position; reordering or
// inserting a row would return the wrong function for every code after it.
constexpr std::array<MediaKey, 18> kMediaKeys{{
    {232, 0x183, 181, "Multimedia", "icon//icon_multimedia.png", 272},
    {233, 0xEA, 174, "Vol Down", "icon//icon_vol_down.png", 235},
    {234, 0xE9, 175, "Vol Up", "icon//icon_vol_up.png", 234},
    {235, 0xE2, 173, "Vol Mute", "icon//icon_vol_mute.png", 236},
    {236, 0xB7, 178, "Stop", "icon//icon_stop.png", 231},
    {237, 0xB6, 177, "Prev Track", "icon//icon_pre.png", 232},
    {238, 0xCD, 179, "Play/Pause", "icon//icon_playpause.png", 230},
    {239, 0xB5, 176, "Next Track", "icon//icon_next.png", 233},
    {240, 0x18A, 180, "EMail", "icon//icon_email.png", 271},
    {241, 0x223, 172, "Web-Home", "icon//icon_home.png", 273},
    {242, 0x192, 183, "Calculator", "icon//icon_cal.png", 270},
    {243, 0x224, 166, "Web-Backward", "icon//icon_web_backward.png", 276},
    {244, 0x225, 167, "Web-Forward", "icon//icon_web_foreward.png", 277},
    {245, 0x226, 169, "Web-Stop", "icon//icon_web_stop.png", 275},
    {246, 0x227, 168, "Web-Refresh", "icon//icon_web_refresh.png", 274},
    {247, 0x221, 170, "Web-Search", "icon//icon_web_search.png", 279},
    {248, 0x22A, 171, "Web-Favorites", "icon//icon_favorites.png", 278},
    {249, 0x194, 182, "My Computer", "icon//icon_pc.png", 252},
}};

}  // namespace

std::span<const MediaKey> MediaKeys() { return kMediaKeys; }

const MediaKey* FindMediaKey(int code) {
  // The range test comes first, so no index is formed for a code outside 232–249. Example: code
  // 240 gives index 8, the EMail row.
  return IsMediaCode(code) ? &kMediaKeys[static_cast<size_t>(code - kFirstMediaCode)] : nullptr;
}

// Contiguous virtual-key runs are converted by a fixed offset first, then the media table is
// searched by virtual key, and the switch covers the rest. Examples: 65 gives 4 (A), 112 gives 58
// (F1), and 174 matches the Vol Down row and gives 233.
int VirtualKeyToKeyCode(int vk) {
  if (vk >= 65 && vk <= 90) return vk - 61;   // A–Z
  if (vk >= 49 && vk <= 57) return vk - 19;   // 1–9
  if (vk >= 136 && vk <= 139) return vk;      // the international keys keep their number
  if (vk >= 112 && vk <= 123) return vk - 54;  // F1–F12
  if (vk >= 124 && vk <= 135) return vk - 20;  // F13–F24
  // Keypad 1–9 become 89–97, and keypad 0 (96) becomes 98 through the switch, so the keypad digits
  // end with 0 as KeyCodeLabel's digit string expects.
  if (vk >= 97 && vk <= 105) return vk - 8;   // keypad 1–9
  for (const MediaKey& media : kMediaKeys) {
    if (media.virtualKey == vk) return media.code;
  }
  switch (vk) {
    case 48: return 39;
    case 13: return 40;
    case 27: return 41;
    case 8: return 42;
    case 9: return 43;
    case 32: return 44;
    case 189: return 45;
    case 187: return 46;
    case 219: return 47;
    case 221: return 48;
    case 220: return 49;
    case 666: return 50;
    case 186: return 51;
    case 222: return 52;
    case 192: return 53;
    case 188: return 54;
    case 190: return 55;
    case 191: return 56;
    case 20: return 57;
    case 44: return 70;
    case 145: return 71;
    case 19: return 72;
    case 45: return 73;
    case 36: return 74;
    case 33: return 75;
    case 46: return 76;
    case 35: return 77;
    case 34: return 78;
    case 39: return 79;
    case 37: return 80;
    case 40: return 81;
    case 38: return 82;
    case 144: return 83;
    case 111: return 84;
    case 106: return 85;
    case 109: return 86;
    case 107: return 87;
    case 108: return 88;
    case 96: return 98;
    case 110: return 99;
    case 162: return 224;
    case 160: return 225;
    case 164: return 226;
    case 91: return 227;
    case 163: return 228;
    case 161: return 229;
    case 165: return 230;
    case 92: return 231;
    case 93: return 101;
    // Fn gets the program's own code 175; the media search above cannot return it because media
    // codes start at 232.
    case 254: return kKeyCodeFn;
    case 226: return 100;
    default: return kKeyCodeNone;
  }
}
