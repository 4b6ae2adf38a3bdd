#pragma once

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/sim/SimVirtualDevice.h"

// Readable forms of what reaches the simulated virtual device, so that tests
// compare plain lists: "key 05 down", "button 1 up", "consumer 00CD down".
inline std::string InputLine(const platform::sim::SimInput& input) {
  char text[40];
  const char* state = input.pressed ? "down" : "up";
  switch (input.kind) {
    case platform::sim::SimInput::kKey:
      std::snprintf(text, sizeof text, "key %02X %s", input.code, state);
      break;
    case platform::sim::SimInput::kMouseButton:
      std::snprintf(text, sizeof text, "button %d %s", input.code, state);
      break;
    case platform::sim::SimInput::kConsumer:
      std::snprintf(text, sizeof text, "consumer %04X %s", input.code, state);
      break;
  }
  return text;
}

inline std::vector<std::string> InputLines(const std::vector<platform::sim::SimInput>& inputs) {
  std::vector<std::string> lines;
  for (const auto& input : inputs) lines.push_back(InputLine(input));
  return lines;
}

// A report as hex bytes without its trailing zeros: "05 01 00 40".
inline std::string ReportLine(std::span<const uint8_t> report) {
  size_t end = report.size();
  while (end > 0 && report[end - 1] == 0) --end;
  std::string line;
  for (size_t i = 0; i < end; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", report[i]);
    line += byte;
  }
  return line;
}

// The line of a report of channel `id` whose payload bytes are zero except
// the ones given (payload index -> value).
inline std::string ExpectedReport(uint8_t id, std::map<int, uint8_t> payload = {}) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 5;
  report[1] = id;
  for (const auto& [at, value] : payload) report[2 + at] = value;
  return ReportLine(report);
}
