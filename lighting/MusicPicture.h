#pragma once

#include <array>
#include <cstdint>

// The music effect's picture: 256 columns × 64 rows of colours (0x00BBGGRR),
// index row × 256 + column. Row 0 is a level line; rows 1–63 show the bars,
// row 63 at the bottom. Each key takes the colour of the cell its grid
// position maps to (MusicGridMapping).
inline constexpr int kMusicColumns = 256;
inline constexpr int kMusicRows = 64;
using MusicTable = std::array<uint32_t, kMusicRows * kMusicColumns>;

// The bar and background effects a table can show.
inline constexpr int kMusicEffectCount = 21;

// Fills `table` with effect `type` (0–20) at `brightness` (0–100) and the
// moving effects at `phase` (degrees, 0–360). 0–8 are one colour each, 9–14
// colour stops by height, 15 and 20 a sine rainbow, 16 a hue sweep, 17 and 18
// a hue wheel and 19 one hue. Another type leaves the table as it was, so a
// setting from a newer version shows the last effect rather than black.
void BuildEffectTable(int type, int brightness, float phase, MusicTable& table);

// Draws one frame into `picture`: bar cell (x, y ≥ 1) takes `bars` where
// spectrum[x] reaches above the row, `background` elsewhere; row 0 lights
// from the centre outwards as far as spectrum[5] (the bass) reaches.
void DrawMusicPicture(const std::array<float, 256>& spectrum, const MusicTable& background, const MusicTable& bars,
                      MusicTable& picture);

// The phase of the moving effects: NormalisedPhase() before the tables are built
// (at or above 360 it restarts at 0, below 0 it becomes 360), NextPhase()
// after the frame is shown; `step` is in hundredths of a degree per frame.
float NormalisedPhase(float phase);
float NextPhase(float phase, int step = 500);

// Hue in degrees (any value; taken modulo 360), saturation and value 0–255,
// as 0x00BBGGRR.
uint32_t HsvColour(int hue, int saturation, int value);

// Where a keyboard layout's key grid reads the picture: key rows at equal
// steps down the bar rows, each in the middle of its band, columns at equal
// steps from the left. A layout with
// no rows or columns, or a cell beyond it, still reads inside the picture.
struct MusicGridMapping {
  MusicGridMapping(int rows, int columns);
  int PictureRow(int row) const;
  int PictureColumn(int column) const;

 private:
  int m_rowStep;
  int m_columnStep;
};
