#include "lighting/MusicPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

constexpr int kColumns = kMusicColumns;
constexpr int kRows = kMusicRows;

// The one-colour effects 0–8.
constexpr std::array<uint32_t, 9> kPlainColours = {0x000000, 0xFFFFFF, 0x0000FF, 0x0040FF, 0x00FFFF,
                                                   0x00FF00, 0xFFFF00, 0xFF0000, 0xFF0040};

// The colour stops of effects 9–14, stop 0 at the bottom of a bar and at the
// centre of the level line.
constexpr std::array<uint32_t, 3> kStops9 = {0x00FF00, 0x00FFFF, 0x0000FF};
constexpr std::array<uint32_t, 3> kStops10 = {0x00FF00, 0xFFFFFF, 0x0000FF};
constexpr std::array<uint32_t, 3> kStops11 = {0xFF0000, 0xFFFF00, 0xFFFFFF};
constexpr std::array<uint32_t, 3> kStops12 = {0x0000FF, 0xFFFFFF, 0xFF0000};
constexpr std::array<uint32_t, 6> kStops13 = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
constexpr std::array<uint32_t, 6> kStops14 = {0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF};

std::span<const uint32_t> StopsOf(int type) {
  switch (type) {
    case 9: return kStops9;
    case 10: return kStops10;
    case 11: return kStops11;
    case 12: return kStops12;
    case 13: return kStops13;
    default: return kStops14;
  }
}

uint32_t Rgb(int red, int green, int blue) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// Each byte × c / 256, rounded down.
uint32_t Scale(uint32_t colour, int c) {
  const auto byte = [&](int shift) { return static_cast<int>((colour >> shift) & 0xFF) * c / 256; };
  return Rgb(byte(0), byte(8), byte(16));
}

// The mathematical modulo: a hue below zero wraps to the top of the circle.
int Modulo(int value, int divisor) {
  const int rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

// Three sines 120° apart. The angle uses 3.14 for π: where the circle closes
// the colour jumps by a fraction of a degree, too little to see.
uint32_t SineRainbow(double degreesFloor, int c) {
  const double a = Modulo(static_cast<int>(degreesFloor), 360) / 360.0 * 2.0 * 3.14;
  const auto byte = [c](double s) { return static_cast<int>(std::floor((s + 1.0) * 127.0)) * c / 256; };
  return Rgb(byte(std::sin(a)), byte(std::sin(a - 2.0933335)), byte(std::sin(a + 2.0933335)));
}

// Column x of the level line: the stop grows outwards from stop 0 at the
// centre to the last stop at both edges.
int LevelLineStop(int x, int n) {
  if (x < kColumns / 2) {
    // ⌊N − N·x/128⌋ = N − ⌈N·x/128⌉
    return std::min(n - (n * x + 127) / 128, n - 1);
  }
  return (x - 128) * n / 128;
}

// Bar row y ≥ 1: stop 0 at the bottom (row 63), the last stop at the top.
int BarRowStop(int y, int n) { return n - (n * y + 62) / 63; }

void FillStops(MusicTable& table, std::span<const uint32_t> stops, int c) {
  const int n = static_cast<int>(stops.size());
  for (int x = 0; x < kColumns; ++x) table[x] = Scale(stops[LevelLineStop(x, n)], c);
  for (int y = 1; y < kRows; ++y) {
    const uint32_t colour = Scale(stops[BarRowStop(y, n)], c);
    std::fill_n(table.begin() + y * kColumns, kColumns, colour);
  }
}

// Fills every row with row 0, for the effects that change only by column.
void RepeatFirstRow(MusicTable& table) {
  for (int y = 1; y < kRows; ++y) std::copy_n(table.begin(), kColumns, table.begin() + y * kColumns);
}

// The angle of each cell around a wheel's centre, in whole degrees 0–359:
// fixed, so worked out once rather than for every cell of every frame.
using WheelAngles = std::array<int16_t, kRows * kColumns>;
WheelAngles MakeWheelAngles(int centreRow) {
  WheelAngles angles{};
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const double degrees = std::atan2(y - centreRow, x - 128) * 180.0 / std::numbers::pi;
      angles[y * kColumns + x] = static_cast<int16_t>(Modulo(static_cast<int>(std::floor(degrees + 180.0)), 360));
    }
  }
  return angles;
}

void FillHueWheel(MusicTable& table, int centreRow, float phase, int c) {
  static const WheelAngles wheel32 = MakeWheelAngles(32), wheel64 = MakeWheelAngles(64);
  const WheelAngles& angles = centreRow == 32 ? wheel32 : wheel64;
  // The phase turns every cell alike: one colour per angle, then a lookup.
  std::array<uint32_t, 360> colours;
  for (int angle = 0; angle < 360; ++angle) colours[angle] = HsvColour(static_cast<int>(angle + phase), 255, c);
  for (size_t i = 0; i < table.size(); ++i) table[i] = colours[angles[i]];
}

}  // namespace

void BuildEffectTable(int type, int brightness, float phase, MusicTable& table) {
  // ⌊brightness × 2.55⌋ in integers: in doubles 100 × 2.55 falls just below 255.
  const int c = std::clamp(brightness, 0, 100) * 255 / 100;
  // Every effect repeats after 360°; folding a stray phase back keeps the
  // integer conversions below defined.
  if (!std::isfinite(phase)) phase = 0.0f;
  if (phase < 0.0f || phase > 360.0f) phase = std::fmod(phase, 360.0f) + (phase < 0.0f ? 360.0f : 0.0f);
  if (type >= 0 && type <= 8) {
    table.fill(Scale(kPlainColours[type], c));
  } else if (type >= 9 && type <= 14) {
    FillStops(table, StopsOf(type), c);
  } else if (type == 15) {
    for (int x = 0; x < kColumns; ++x) table[x] = SineRainbow(std::floor(x * 1.4117647 - phase), c);
    RepeatFirstRow(table);
  } else if (type == 16) {
    for (int x = 0; x < kColumns; ++x) {
      table[x] = HsvColour(Modulo(static_cast<int>(std::floor(256 - x + phase)), 360), 255, c);
    }
    RepeatFirstRow(table);
  } else if (type == 17 || type == 18) {
    FillHueWheel(table, type == 17 ? 32 : 64, phase, c);
  } else if (type == 19) {
    table.fill(HsvColour(static_cast<int>(phase), 255, c));
  } else if (type == 20) {
    table.fill(SineRainbow(std::floor(1.4117647 - phase), c));
  }
}

void DrawMusicPicture(const std::array<float, 256>& spectrum, const MusicTable& background, const MusicTable& bars,
                      MusicTable& picture) {
  const float level = spectrum[5] - 0.05f;
  for (int x = 0; x < kColumns; ++x) {
    const int d = x < 128 ? 127 - x : x - 128;
    picture[x] = level > d / 128.0f ? bars[x] : background[x];
  }
  for (int y = 1; y < kRows; ++y) {
    const float threshold = (64 - y) / 64.0f;
    for (int x = 0; x < kColumns; ++x) {
      const int i = y * kColumns + x;
      picture[i] = spectrum[x] > threshold ? bars[i] : background[i];
    }
  }
}

float NormalisedPhase(float phase) {
  if (phase >= 360.0f) return 0.0f;
  if (phase < 0.0f) return 360.0f;
  return phase;
}

float NextPhase(float phase, int step) { return phase + static_cast<float>(step) / 100.0f; }

uint32_t HsvColour(int hue, int saturation, int value) {
  saturation = std::clamp(saturation, 0, 255);
  value = std::clamp(value, 0, 255);
  if (saturation == 0) return Rgb(value, value, value);
  hue = Modulo(hue, 360);
  const int region = hue / 60;
  const int remainder = (hue % 60) * 255 / 60;
  const int p = value * (255 - saturation) / 255;
  const int q = value * (255 - saturation * remainder / 255) / 255;
  const int t = value * (255 - saturation * (255 - remainder) / 255) / 255;
  switch (region) {
    case 0: return Rgb(value, t, p);
    case 1: return Rgb(q, value, p);
    case 2: return Rgb(p, value, t);
    case 3: return Rgb(p, q, value);
    case 4: return Rgb(t, p, value);
    default: return Rgb(value, p, q);
  }
}

MusicGridMapping::MusicGridMapping(int rows, int columns)
    : m_rowStep(62 / std::max(rows, 1)), m_columnStep(255 / std::max(columns, 1)) {}

// Each key row reads the middle of its band of bar rows.
int MusicGridMapping::PictureRow(int row) const {
  row = std::clamp(row, 0, kRows);
  const int pictureRow = static_cast<int>(std::floor(row * m_rowStep + 2 + m_rowStep * 0.5));
  return std::clamp(pictureRow, 0, kRows - 1);
}

int MusicGridMapping::PictureColumn(int column) const {
  return std::clamp(std::clamp(column, 0, kColumns) * m_columnStep, 0, kColumns - 1);
}
