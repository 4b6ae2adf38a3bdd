#pragma once

#include <string>

// A rectangle in pixels, right and bottom exclusive (the layout of CRect, so
// a keyboard control converts it member by member).
struct KeyRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const KeyRect&) const = default;
};

// A keyboard picture of a page: what the keyboard layout delivers to it when
// a model is loaded. The keyboard control implements it; it owns the key
// items it is given. Called on the user-interface thread.
class KeyboardPictureSink {
 public:
  virtual ~KeyboardPictureSink() = default;

  // Removes every key item.
  virtual void ClearItems() = 0;
  // Appends one key: its label, its description (first line of its tip), its
  // key code, its rectangle relative to the picture's top-left corner and an
  // optional icon file name (empty: none).
  virtual void AddKeyItem(const std::string& label, const std::string& description, int code, const KeyRect& rect,
                          const std::string& icon) = 0;
  // Places the picture: the control's rectangle in the page, the picture
  // file name (empty: none) and the picture's size.
  virtual void SetPicture(const KeyRect& rect, const std::string& image, int width, int height) = 0;
};
