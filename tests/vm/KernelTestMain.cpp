// The kernel tests need uhid, hidraw, evdev and uinput, which only the
// virtual machine of run-in-vm.sh has. Started on the host, this program
// runs itself there, once, with the same arguments; inside, it runs the
// tests, and a missing kernel facility fails them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (std::getenv("CLAVIO_IN_VM") == nullptr) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
      std::perror("readlink /proc/self/exe");
      return 1;
    }
    self[length] = '\0';
    // The build folder takes the tests' output; the source tree holds the
    // shipped data they read.
    std::vector<char*> args = {const_cast<char*>("bash"),        const_cast<char*>(CLAVIO_VM_RIG),
                               const_cast<char*>("--rw"),        const_cast<char*>(CLAVIO_VM_BUILD_DIR),
                               const_cast<char*>("--ro"),        const_cast<char*>(CLAVIO_VM_SOURCE_DIR),
                               const_cast<char*>("--"),          self};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(stdout);
    execvp("bash", args.data());
    std::fprintf(stderr, "cannot start %s: %s\n", CLAVIO_VM_RIG, std::strerror(errno));
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
