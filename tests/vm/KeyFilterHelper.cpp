// A separate process for the kernel tests of the key filter and the virtual
// device, for what a test cannot do to itself:
//
//   key_filter_helper hold VID PID KEYCODE
//     filters the keyboard with a table of one key, holds A on the virtual
//     device, prints "ready" and waits to be killed;
//   key_filter_helper open-as UID VID PID
//     opens both as that user and prints "filter: …" and "device: …", each
//     "open" or the error the user would read.

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard_model/LinuxKeyTable.h"
#include "platform/linux/EvdevKeyFilter.h"
#include "platform/linux/UinputVirtualDevice.h"

namespace {

uint16_t Hex(const char* text) { return static_cast<uint16_t>(std::strtoul(text, nullptr, 16)); }

int Hold(uint16_t vendorId, uint16_t productId, int keyCode) {
  platform::EvdevKeyFilter filter(InputCodesOfKeyTable(), {{vendorId, productId}});
  platform::UinputVirtualDevice device(InputCodesOfKeyTable());
  if (!filter.Open() || !device.Open()) {
    std::printf("cannot open: %s%s\n", filter.LastError().c_str(), device.LastError().c_str());
    return 1;
  }
  std::vector<uint8_t> table(platform::kKeyTableBytes, 0);
  table[0] = keyCode & 0xFF;
  table[1] = keyCode >> 8;
  table[2] = platform::kKeyTableEntryKind;
  table[3] = platform::kKeyTableEntryFlags;
  std::vector<uint8_t> report(platform::kVirtualReportBytes, 0);
  report[0] = platform::kVirtualReportMarker;
  report[1] = platform::kKeyboardReportId;
  report[3] = 1 << 4;  // usage 4, A
  if (!filter.Request(platform::kFilterLoadTable, table, {}) || !device.Write(report)) {
    std::printf("cannot filter or press\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}

int OpenAs(uid_t user, uint16_t vendorId, uint16_t productId) {
  if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0) {
    std::printf("cannot become user %u\n", user);
    return 1;
  }
  platform::EvdevKeyFilter filter(InputCodesOfKeyTable(), {{vendorId, productId}});
  platform::UinputVirtualDevice device(InputCodesOfKeyTable());
  std::printf("filter: %s\n", filter.Open() ? "open" : filter.LastError().c_str());
  std::printf("device: %s\n", device.Open() ? "open" : device.LastError().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hold" && argc == 5) return Hold(Hex(argv[2]), Hex(argv[3]), std::atoi(argv[4]));
  if (mode == "open-as" && argc == 5) return OpenAs(static_cast<uid_t>(std::atoi(argv[2])), Hex(argv[3]), Hex(argv[4]));
  std::fprintf(stderr, "usage: %s hold VID PID KEYCODE | open-as UID VID PID\n", argv[0]);
  return 2;
}
