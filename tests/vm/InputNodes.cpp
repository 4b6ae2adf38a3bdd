/*
 * Lists the machine's event nodes by walking /sys/class/input, reading each node's name and the
 * HID_ID and HID_PHYS properties of the HID device beneath it. The wait helpers re-read that list
 * every 5 ms for up to 10 s, so a test can wait for a node to appear exactly once or to vanish.
 * EventReader opens one node non-blocking and turns each non-sync event into a "NAME value" line
 * through libevdev. It queues lines read past the awaited one for the next call, and marks itself
 * gone once a read fails with ENODEV.
 */
#include "tests/vm/InputNodes.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr auto kNodeTimeout = std::chrono::seconds(10);

std::string ReadLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Matches "KEY=" only at the start of a line, so "HID_ID=0003:0000C1A0:00000201" yields
// "0003:0000C1A0:00000201"; a missing file or key yields an empty string.
std::string Property(const fs::path& uevent, const std::string& key) {
  std::ifstream in(uevent);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

template <typename Done>
bool WaitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kNodeTimeout;
  // done() runs at least once, and the wait fails only after the deadline has passed.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

std::vector<InputNode> InputNodes() {
  std::vector<InputNode> nodes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/class/input", error)) {
    const std::string event = entry.path().filename().string();
    // Entries such as "input7" or "mouse0" are skipped; only eventN entries have a /dev/input
    // node.
    if (event.rfind("event", 0) != 0) continue;
    const fs::path input = entry.path() / "device";
    InputNode node;
    node.devNode = "/dev/input/" + event;
    node.name = ReadLine(input / "name");
    // On failure canonical returns an empty path, which leaves inputName empty instead of
    // throwing.
    node.inputName = fs::canonical(input, error).filename().string();
    // A HID device's input sits on it; a uinput device's on nothing.
    node.hidId = Property(input / "device" / "uevent", "HID_ID");
    node.hidPhys = Property(input / "device" / "uevent", "HID_PHYS");
    // A node without a name, or whose /dev entry does not exist yet, is left out, so the waiters
    // keep polling.
    if (!node.name.empty() && access(node.devNode.c_str(), F_OK) == 0) nodes.push_back(node);
  }
  return nodes;
}

InputNode WaitForNode(const std::function<bool(const InputNode&)>& match) {
  InputNode found;
  WaitUntil([&] {
    int count = 0;
    for (const InputNode& node : InputNodes()) {
      if (match(node)) {
        found = node;
        ++count;
      }
    }
    // Two matches, such as an old keyboard's node lingering beside a new one, count as none until
    // only one remains.
    if (count != 1) found = {};
    return count == 1;
  });
  return found;
}

bool WaitUntilNoNode(const std::function<bool(const InputNode&)>& match) {
  return WaitUntil([&] {
    for (const InputNode& node : InputNodes()) {
      if (match(node)) return false;
    }
    return true;
  });
}

std::function<bool(const InputNode&)> KeyboardNode(uint16_t vendorId, uint16_t productId, int interfaceNumber,
                                                   const std::string& suffix) {
  char id[32];
  // For example, vendor 0xC1A0 and product 0x0201 give "0003:0000C1A0:00000201", the same form as
  // the HID_ID property.
  std::snprintf(id, sizeof id, "%04X:%08X:%08X", BUS_USB, vendorId, productId);
  const std::string physEnd = "/input" + std::to_string(interfaceNumber);
  return [=](const InputNode& node) {
    return node.hidId == id && EndsWith(node.hidPhys, physEnd) && EndsWith(node.name, suffix);
  };
}

std::function<bool(const InputNode&)> UinputNode(const std::string& name) {
  return [=](const InputNode& node) { return node.hidId.empty() && node.name == name; };
}

std::string EventLine(unsigned type, unsigned code, int value) {
  const char* name = libevdev_event_code_get_name(type, code);
  return (name ? std::string(name) : std::to_string(type) + ":" + std::to_string(code)) + " " + std::to_string(value);
}

EventReader::EventReader(const std::string& devNode) : m_fd(open(devNode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

EventReader::~EventReader() {
  if (m_fd >= 0) close(m_fd);
}

bool EventReader::ReadSome() {
  input_event events[64];
  const ssize_t got = read(m_fd, events, sizeof events);
  // Only ENODEV marks the device as gone; EAGAIN just means nothing was waiting on the
  // non-blocking descriptor.
  if (got < 0 && errno == ENODEV) m_gone = true;
  if (got <= 0) return false;
  for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(input_event); ++i) {
    if (events[i].type != EV_SYN) m_unread.push_back(EventLine(events[i].type, events[i].code, events[i].value));
  }
  return true;
}

std::vector<std::string> EventReader::ReadUntil(const std::string& line, std::chrono::milliseconds timeout) {
  std::vector<std::string> lines;
  if (m_fd < 0) return lines;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (!m_unread.empty()) {
      lines.push_back(m_unread.front());
      m_unread.pop_front();
      // Stops at the first match and leaves later lines queued in m_unread.
      if (lines.back() == line) return lines;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Checked only after the queue is drained, so lines already read are returned even past the
    // deadline.
    if (left.count() <= 0 || m_gone) return lines;
    pollfd fd = {m_fd, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) > 0) ReadSome();
  }
}

std::vector<std::string> EventReader::Pending() {
  if (m_fd >= 0) {
    // Reads until a read returns nothing, normally with EAGAIN.
    while (ReadSome()) {
    }
  }
  std::vector<std::string> lines(m_unread.begin(), m_unread.end());
  m_unread.clear();
  return lines;
}

std::set<int> EventReader::HeldKeys() const {
  std::set<int> held;
  unsigned char bits[KEY_MAX / 8 + 1] = {};
  if (m_fd < 0 || ioctl(m_fd, EVIOCGKEY(sizeof bits), bits) < 0) return held;
  for (int code = 0; code <= KEY_MAX; ++code) {
    // The kernel sets bit code%8 of byte code/8, so code 30 is bit 6 of byte 3.
    if (bits[code / 8] & (1 << (code % 8))) held.insert(code);
  }
  return held;
}
