/*
 * On a paced render thread, each frame reads the loopback sound and analyses it into a spectrum.
 * It builds the background and bar tables at the current phase, draws the picture and swaps it in
 * as the shown one. BeginFrame maps the shown picture onto the key grid, and CellColour reads
 * those cells. Settings cross threads under their own lock, and starting and stopping are
 * serialised by m_activeLock.
 */
#include "lighting/Visualizer.h"

#include <algorithm>

#include "platform/AudioLoopback.h"

namespace {

constexpr int kGridRows = 8;
constexpr int kGridColumns = 32;
// Half a second of sound: more than one frame ever waits for.
constexpr size_t kSampleCapacity = platform::AudioLoopback::kSampleRate * platform::AudioLoopback::kChannels / 2;

}  // namespace

// Each table holds 64 × 256 colours, so the four are kept on the heap.
Visualizer::Visualizer(platform::AudioLoopback& sound)
    : m_sound(sound),
      m_samples(kSampleCapacity),
      m_background(std::make_unique<MusicTable>()),
      m_bars(std::make_unique<MusicTable>()),
      m_drawing(std::make_unique<MusicTable>()),
      m_shown(std::make_unique<MusicTable>()) {
  m_background->fill(0);
  m_bars->fill(0);
  m_drawing->fill(0);
  m_shown->fill(0);
}

Visualizer::~Visualizer() { Stop(); }

void Visualizer::SetSettings(const Settings& settings) {
  std::lock_guard<std::mutex> guard(m_settingsLock);
  m_settings = settings;
}

Visualizer::Settings Visualizer::CurrentSettings() const {
  std::lock_guard<std::mutex> guard(m_settingsLock);
  return m_settings;
}

void Visualizer::SetActive(bool active) {
  if (!active) {
    Stop();
    return;
  }
  std::lock_guard<std::mutex> guard(m_activeLock);
  if (m_renderThread.IsRunning()) return;
  // A new showing starts from silence, not from the sound of the last one.
  m_analyser.Reset();
  m_phase = 0;
  {
    std::lock_guard<std::mutex> shown(m_shownLock);
    m_shown->fill(0);
    m_shownSpectrum.fill(0);
  }
  m_sound.Start();
  // If the thread fails to start, the capture is stopped again so that sound and thread run
  // together or not at all.
  if (!m_renderThread.Start([this] { RenderFrame(); })) m_sound.Stop();
}

bool Visualizer::IsActive() const { return m_renderThread.IsRunning(); }

void Visualizer::Stop() {
  std::lock_guard<std::mutex> guard(m_activeLock);
  if (!m_renderThread.IsRunning()) return;
  // The thread ends before the sound stops, so no frame reads from a stopped capture.
  m_renderThread.Stop();
  m_sound.Stop();
}

void Visualizer::RenderFrame() {
  const Settings settings = CurrentSettings();
  const size_t read = m_sound.Read(m_samples);
  // Setting the gain every frame lets a changed setting take effect on the next frame.
  m_analyser.SetGain(settings.gain);
  m_analyser.Analyse(std::span<const float>(m_samples.data(), read));
  m_phase = NormalisedPhase(m_phase);

  BuildEffectTable(settings.backgroundEffect, settings.backgroundBrightness, m_phase, *m_background);
  // The bars always draw at full brightness; only the background takes the brightness setting.
  BuildEffectTable(settings.barEffect, 100, m_phase, *m_bars);
  DrawMusicPicture(m_analyser.Spectrum(), *m_background, *m_bars, *m_drawing);
  {
    std::lock_guard<std::mutex> guard(m_shownLock);
    // Swapping pointers publishes the finished picture without copying it. DrawMusicPicture writes
    // every cell, so the old picture left in m_drawing is fully overwritten next frame.
    std::swap(m_shown, m_drawing);
    m_shownSpectrum = m_analyser.Spectrum();
  }
  // With the default step of 500, the phase advances 5 degrees per frame.
  m_phase = NextPhase(m_phase);
}

std::array<float, MusicAnalyser::kBins> Visualizer::Spectrum() const {
  std::lock_guard<std::mutex> guard(m_shownLock);
  return m_shownSpectrum;
}

void Visualizer::BeginFrame(int rows, int columns) {
  m_rows = std::clamp(rows, 0, kGridRows);
  m_columns = std::clamp(columns, 0, kGridColumns);
  const MusicGridMapping mapping(m_rows, m_columns);
  std::lock_guard<std::mutex> guard(m_shownLock);
  for (int r = 0; r < m_rows; ++r) {
    const int pictureRow = mapping.PictureRow(r);
    for (int c = 0; c < m_columns; ++c) {
      // With 6 rows the row step is 62 / 6 = 10, so key row 0 reads picture row ⌊0 + 2 + 5⌋ = 7
      // and key row 5 reads row 57.
      m_cells[r * kGridColumns + c] = (*m_shown)[pictureRow * kMusicColumns + mapping.PictureColumn(c)];
    }
  }
}

uint32_t Visualizer::CellColour(int row, int column) {
  // Cells outside the grid of the last BeginFrame are black.
  if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return 0;
  return m_cells[row * kGridColumns + column];
}
