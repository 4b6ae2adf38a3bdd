#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "device/DeviceLink.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimKeyboard.h"

// A device link on the simulated bus with virtual time: the catalogue of the
// sample configuration (model 201 on cable 0201 and receivers 0211/0212,
// model 100 on cable 0100).
class SimLinkFixture : public ::testing::Test {
 public:
  // One expected frame: the pause before it (ms since the previous frame or
  // the start), where it went and its bytes (zero-filled to its length).
  struct Expected {
    int pauseMs;
    const char* kind;  // "out" on the command interface, "stream", "set", "get"
    std::vector<uint8_t> bytes;
  };
  static Expected Out(int pauseMs, std::initializer_list<uint8_t> bytes) { return {pauseMs, "out", Fill(bytes, 65)}; }
  static Expected Stream(int pauseMs, std::vector<uint8_t> bytes) { return {pauseMs, "stream", Fill(bytes, 65)}; }
  static Expected Set(int pauseMs, std::initializer_list<uint8_t> bytes) { return {pauseMs, "set", Fill(bytes, 8)}; }
  static Expected Get(int pauseMs, std::initializer_list<uint8_t> bytes) { return {pauseMs, "get", Fill(bytes, 8)}; }
  static std::vector<uint8_t> Fill(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length, 0);
    return bytes;
  }

 protected:
  static constexpr uint16_t kVendor = 0xC1A0;

  SimLinkFixture() : m_keyboard(m_clock) {
    m_link.SetBackend(&m_keyboard, &m_clock);
    m_link.AddCatalogueEntry(kVendor, 0x0201, "", 201, 0, "VID_C1A0&PID_0201&MI_02");
    m_link.AddCatalogueEntry(kVendor, 0x0211, "", 201, 1, "VID_C1A0&PID_0211&MI_02");
    m_link.AddCatalogueEntry(kVendor, 0x0212, "", 201, 2, "VID_C1A0&PID_0212&MI_02");
    m_link.AddCatalogueEntry(kVendor, 0x0100, "", 100, 0, "VID_C1A0&PID_0100&MI_02");
  }

  // What a device refresh does to the link.
  void Reopen() {
    m_link.CloseAll();
    m_link.Enumerate();
    m_link.SetOpen(true);
    m_link.SelectDeviceType(0);
  }
  void PlugAndOpen(uint16_t productId) {
    m_keyboard.Plug(kVendor, productId);
    Reopen();
    m_keyboard.ClearFrames();
    m_start = m_clock.NowMicroseconds();
  }

  // The frames since the start, as readable lines: "+16ms set 07 F7 ...".
  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    int64_t previous = m_start;
    for (const auto& frame : m_keyboard.Frames()) {
      lines.push_back(Line(static_cast<int>((frame.timeUs - previous) / 1000), KindOf(frame), frame.bytes));
      previous = frame.timeUs;
    }
    return lines;
  }
  static std::vector<std::string> Lines(const std::vector<Expected>& expected) {
    std::vector<std::string> lines;
    for (const auto& e : expected) lines.push_back(Line(e.pauseMs, e.kind, e.bytes));
    return lines;
  }

  platform::sim::SimClock m_clock;
  platform::sim::SimKeyboard m_keyboard;
  DeviceLink m_link;
  int64_t m_start = 0;

 private:
  static std::string KindOf(const platform::sim::SimKeyboard::Frame& frame) {
    using Kind = platform::sim::SimKeyboard::FrameKind;
    std::string kind = frame.kind == Kind::kFeatureSet ? "set" : frame.kind == Kind::kFeatureGet ? "get"
                       : frame.interfaceNumber == 3                                                ? "stream"
                                                                                                   : "out";
    if (!frame.accepted) kind += "!";
    return kind;
  }
  static std::string Line(int pauseMs, const std::string& kind, const std::vector<uint8_t>& bytes) {
    return "+" + std::to_string(pauseMs) + "ms " + kind + " " + platform::sim::HexBytes(bytes);
  }
};
