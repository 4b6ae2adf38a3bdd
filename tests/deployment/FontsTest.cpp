#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string output;
  if (!pipe) return output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  return output;
}

}  // namespace

// Every text is drawn in the family "Arial", which the program does not
// ship: fontconfig must put the metric-compatible free face in its place so
// texts keep the widths the pages were laid out for. Chinese texts need a
// face with CJK glyphs, or they show as boxes.
TEST(Fonts, ArialAndChineseResolveToInstalledFreeFaces) {
  EXPECT_EQ(CommandOutput("fc-match -f '%{family[0]}' Arial"), "Liberation Sans");
  EXPECT_EQ(CommandOutput("fc-match -f '%{family[0]}' 'Arial:bold'"), "Liberation Sans");
  EXPECT_NE(CommandOutput("fc-list ':lang=zh-cn' family"), "") << "no font with Simplified Chinese glyphs";
}
