#pragma once

#include <cstdint>
#include <string>

// Where live key colours come from: the music visualiser or the screen
// sampler. Each gives a colour (0x00BBGGRR) per cell of the keyboard's key
// grid; the device worker asks once per step while a live effect shows.
class LiveColourSource {
 public:
  virtual ~LiveColourSource() = default;
  // Whether the effect shows now. A source that works on threads of its own
  // runs them only while active, so an effect nobody sees costs nothing.
  // Called on the device worker's thread, only when the answer changes.
  virtual void SetActive(bool active) { (void)active; }
  // Called on the device worker's thread before a frame is walked, with the
  // rows and columns of the keyboard's key grid.
  virtual void BeginFrame(int rows, int columns) {
    (void)rows;
    (void)columns;
  }
  virtual uint32_t CellColour(int row, int column) = 0;
  // Why the source has no colours to give (no screen to read, say); empty
  // when it has. Read after BeginFrame.
  virtual std::string Problem() const { return {}; }
};
