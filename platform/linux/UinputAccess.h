#pragma once

#include <string>

namespace platform {

// What keeps this program from making uinput devices, in words a user can
// act on; empty when /dev/uinput can be opened for writing.
std::string UinputAccessProblem();

// The same words for an error number a uinput call failed with (ENOENT,
// EACCES, ...); `what` names the device that could not be made.
std::string DescribeUinputError(int error, const std::string& what);

}  // namespace platform
