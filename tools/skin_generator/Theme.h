#pragma once

#include "Painting.h"

// The colours of the dark theme. The program itself fixes a few of them (the
// window background and border, the selection colour of lists, the edit
// field background); everything else is chosen to sit with those: a navy
// ground, teal lines and highlights in the selection colour, and a warm red
// accent for what is chosen or pressed. Changing a value here and rebuilding
// re-skins every image.
namespace skin::theme {

// Fixed by the program.
inline constexpr Rgba kWindow = Hex(0x090D13);     // window background (red 9, green 13, blue 19)
inline constexpr Rgba kBorder = Hex(0x285055);     // window border and selection (40, 80, 85)
inline constexpr Rgba kEditField = Hex(0x061835);  // native edit background
inline constexpr Rgba kWaitBack = Hex(0x333333);   // wait dialog background

// Surfaces, from darkest to lightest.
inline constexpr Rgba kSunken = Hex(0x0C1218);
inline constexpr Rgba kPanel = Hex(0x121A24);
inline constexpr Rgba kPanelTop = Hex(0x1A2532);
inline constexpr Rgba kRaised = Hex(0x22303F);

// Lines and highlights.
inline constexpr Rgba kLine = Hex(0x2B3A48);
inline constexpr Rgba kTeal = Hex(0x3E8C94);
inline constexpr Rgba kTealBright = Hex(0x66C7CF);

// The accent.
inline constexpr Rgba kAccent = Hex(0xE5383B);
inline constexpr Rgba kAccentBright = Hex(0xFF5A5C);
inline constexpr Rgba kAccentDark = Hex(0xA9262A);
inline constexpr Rgba kAccentWarm = Hex(0xFF8A3D);

// Glyphs and text.
inline constexpr Rgba kText = Hex(0xFFFFFF);
inline constexpr Rgba kGlyph = Hex(0xB4BFCB);
inline constexpr Rgba kGlyphDim = Hex(0x8794A3);
inline constexpr Rgba kDisabledLine = Hex(0x252C35);
inline constexpr Rgba kDisabledFill = Hex(0x11161C);
inline constexpr Rgba kDisabledGlyph = Hex(0x4A525D);

// The look of one state of a four-state control (normal, hover, pressed,
// disabled).
struct StateLook {
  Rgba top;
  Rgba bottom;
  Rgba border;
  Rgba glyph;
};

inline StateLook ButtonLook(int state) {
  switch (state) {
    case 1:
      return {Hex(0x223243), Hex(0x1A2634), kTealBright, kText};
    case 2:
      return {Hex(0x0F171F), Hex(0x141E28), kAccent, kText};
    case 3:
      return {kDisabledFill, kDisabledFill, kDisabledLine, kDisabledGlyph};
    default:
      return {kPanelTop, kPanel, kTeal, kGlyph};
  }
}

// A checked control (check box, radio button, direction button) in the same
// four states: the accent carries the check.
inline StateLook CheckedLook(int state) {
  switch (state) {
    case 1:
      return {kAccentBright, kAccent, Hex(0xFF8C8E), kText};
    case 2:
      return {kAccentDark, Hex(0x8E1F22), kAccent, kText};
    case 3:
      return {Hex(0x4A2326), Hex(0x3D1D20), Hex(0x5A2C2F), Hex(0x8A8F96)};
    default:
      return {kAccent, kAccentDark, kAccentBright, kText};
  }
}

}  // namespace skin::theme
