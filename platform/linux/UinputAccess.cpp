/*
 * Checks whether /dev/uinput can be opened for writing, and turns the error numbers of uinput
 * calls into messages a user can act on. UinputAccessProblem opens the node, closes it at once,
 * and passes any errno on with an empty device name.
 */
#include "platform/linux/UinputAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr char kUinput[] = "/dev/uinput";

}  // namespace

std::string UinputAccessProblem() {
  const int fd = open(kUinput, O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  return DescribeUinputError(errno, "");
}

std::string DescribeUinputError(int error, const std::string& what) {
  switch (error) {
    // A node left from a module that is gone answers ENODEV.
    case ENOENT:
    case ENODEV:
      return std::string(kUinput) + " is missing: the uinput module is not loaded; run the setup to load it";
    case EACCES:
    case EPERM:
      return std::string("no permission to write ") + kUinput + "; run the setup to install the access rule";
    default:
      // An empty `what` gives "cannot use /dev/uinput: <reason>"; otherwise "cannot create <what>:
      // <reason>".
      return (what.empty() ? std::string("cannot use ") + kUinput : "cannot create " + what) + ": " +
             std::strerror(error);
  }
}

}  // namespace platform
