/*
 * Stands in for a keyboard picture and stores every item and picture a layout sends it, so tests
 * can compare what was delivered using plain equality.
 */
#pragma once

#include <string>
#include <vector>

#include "keyboard_model/KeyboardPictureSink.h"

// A keyboard picture that keeps what the layout delivered to it.
struct RecordingPictureSink : KeyboardPictureSink {
  struct Item {
    std::string label, description;
    int code = 0;
    KeyRect rect;
    std::string icon;
    // The defaulted comparison lets tests compare whole items or lists at once.
    bool operator==(const Item&) const = default;
  };
  struct Picture {
    KeyRect rect;
    std::string image;
    int width = 0, height = 0;
    bool operator==(const Picture&) const = default;
  };

  std::vector<Item> items;
  std::vector<Picture> pictures;  // every SetPicture call
  // Counts ClearItems calls. The items vector holds only what was added since the last clear.
  int clears = 0;

  void ClearItems() override {
    ++clears;
    items.clear();
  }
  void AddKeyItem(const std::string& label, const std::string& description, int code, const KeyRect& rect,
                  const std::string& icon) override {
    items.push_back({label, description, code, rect, icon});
  }
  void SetPicture(const KeyRect& rect, const std::string& image, int width, int height) override {
    pictures.push_back({rect, image, width, height});
  }
};
