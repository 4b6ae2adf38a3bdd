#pragma once

#include <cstdint>

// Where live key colours come from: the music visualiser or the screen
// sampler. Each gives a colour (0x00BBGGRR) per cell of the keyboard's key
// grid; the device worker asks once per step while a live effect shows.
class LiveColourSource {
 public:
  virtual ~LiveColourSource() = default;
  // Called on the device worker's thread before a frame is walked.
  virtual void BeginFrame() {}
  virtual uint32_t CellColour(int row, int column) = 0;
};
