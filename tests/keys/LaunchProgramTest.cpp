// A launch-program key starts a real program file through the desktop shell
// the program runs with.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "keyboard_model/KeyFunction.h"
#include "keys/KeyFilterClient.h"
#include "keys/KeyRemapper.h"
#include "keys/VHidev.h"
#include "platform/linux/XdgShell.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimVirtualDevice.h"
#include "support/TempDir.h"

namespace {

// What a started program writes into `fifo`; empty when nothing came within
// ten seconds (a guard against a hang, not a measure of speed).
std::string ReadFromFifo(const std::string& fifo) {
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  pollfd waiting{fd, POLLIN, 0};
  if (poll(&waiting, 1, 10000) > 0 && (waiting.revents & POLLIN)) {
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) text.assign(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace

TEST(LaunchProgram, TheKeyStartsTheProgramFileItNamesWithoutAShell) {
  TempDir folder;
  const std::string fifo = folder.File("started");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A name a shell would split and expand: started without one, it is
  // just a file name.
  const std::string program = folder.Write("my tool $HOME", "#!/bin/sh\necho started > '" + fifo + "'\n");
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);

  platform::sim::SimClock clock;
  platform::sim::SimKeyFilter filter;
  platform::sim::SimVirtualDevice device;
  platform::XdgShell shell;
  KeyFilterClient client(filter, clock);
  VHidev vhidev(device);
  KeyRemapper remapper(client, vhidev, shell, clock);
  ASSERT_TRUE(remapper.Open());
  KeyAssignment row;
  row.key_code = 30;
  row.macro_type = kFunctionLaunch;
  row.macro_value = 7;
  remapper.ApplyKeyTable({row}, [&](int id, KeyOtherData& out) {
    out = {id, "My tool", program, kFunctionLaunch};
    return true;
  });
  ASSERT_TRUE(filter.PressKey(30, true));
  EXPECT_EQ(ReadFromFifo(fifo), "started\n");
}

TEST(LaunchProgram, AProgramThatCannotBeStartedIsRefused) {
  TempDir folder;
  const std::string notExecutable = folder.Write("plain.txt", "text");
  platform::XdgShell shell;
  for (const std::string& path : {std::string(), folder.File("missing"), notExecutable, folder.Path()}) {
    EXPECT_FALSE(shell.Start(path)) << path;
  }
}
