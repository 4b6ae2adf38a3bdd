/*
 * Presents four USB HID interfaces to the kernel through /dev/uhid, with one uhid descriptor per
 * interface, and acts as the device side of each. Plug opens and creates each device, starts the
 * serving thread, then polls sysfs until each interface has a hidraw node; Unplug destroys the
 * devices, and Close stops the thread and releases the descriptors. The serving thread reads
 * kernel events, records each report as a Frame, passes it to the KeyboardFirmware and replies to
 * set and get requests. m_lock guards the frames, the firmware, the failure switch and the error
 * text, and m_framesChanged wakes waiters after each recorded frame. Input reports go the other
 * way through SendInput, from the caller's thread.
 */
#include "tests/vm/UhidKeyboard.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using platform::sim::Frame;
using platform::sim::FrameKind;

namespace {

// The report descriptors of the keyboard's interfaces.
const std::vector<uint8_t> kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,                          // keyboard
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,  // modifiers
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01,
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02,  // LEDs
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,  // keys
    0xC0};
const std::vector<uint8_t> kConsumerAndSystem = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x03,  // consumer control
    0x19, 0x00, 0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x02, 0x19, 0x81, 0x29, 0x83,  // system control
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xC0};
// 64-byte output reports without a report ID, 8-byte feature reports with ID 7.
const std::vector<uint8_t> kVendorCommand = {
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x40, 0x09, 0x01, 0x91, 0x02,              // output
    0x85, 0x07, 0x95, 0x07, 0x09, 0x02, 0xB1, 0x02,  // feature
    0xC0};
const std::vector<uint8_t> kVendorStream = {
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x40, 0x09, 0x01, 0x91, 0x02,  // output
    0xC0};
// Indexed by interface number: Plug sends kDescriptors[n] as the report descriptor of interface n,
// so the order here decides which collection each interface carries.
const std::vector<uint8_t>* const kDescriptors[UhidKeyboard::kInterfaces] = {&kBootKeyboard, &kConsumerAndSystem,
                                                                              &kVendorCommand, &kVendorStream};

// One budget for all interfaces together. Plug computes a single deadline before waiting on the
// first node, so a slow first node leaves less time for the rest.
constexpr auto kNodeTimeout = std::chrono::seconds(5);

// True only when the whole event was written; a short or failed write counts as failure.
bool Send(int fd, const uhid_event& event) { return write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event); }

// Reads the whole file as text. A file that cannot be opened gives an empty string, which matches
// nothing in FindHidrawNode.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

UhidKeyboard::UhidKeyboard(uint16_t vendorId, uint16_t productId) : m_vendorId(vendorId), m_productId(productId) {}

UhidKeyboard::~UhidKeyboard() { Unplug(); }

bool UhidKeyboard::Plug() {
  // Starting from nothing lets Plug be called on a keyboard that is already plugged: the old
  // devices are destroyed and their thread is stopped first.
  Unplug();
  // Records the reason under m_lock, since Error() reads it from other threads. It then tears down
  // whatever was built so far, including the serving thread if it has started.
  const auto fail = [this](const std::string& what) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_error = what;
    }
    Close();
    return false;
  };
  // The eventfd only wakes the serving thread for shutdown: Close writes to it, and Serve treats
  // any event on it as the signal to return.
  m_wakeFd = eventfd(0, EFD_CLOEXEC);
  if (m_wakeFd < 0) return fail(std::string("eventfd: ") + std::strerror(errno));
  for (int number = 0; number < kInterfaces; ++number) {
    Interface interface;
    interface.number = number;
    interface.phys = "usb-0000:00:14.0-1/input" + std::to_string(number);
    interface.fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (interface.fd < 0) return fail(std::string("cannot open /dev/uhid: ") + std::strerror(errno));
    // Stored before the create request so that a failing request still has its descriptor closed
    // by Close.
    m_interfaces.push_back(interface);

    uhid_event create{};
    create.type = UHID_CREATE2;
    auto& req = create.u.create2;
    // Every interface gets the same name built from the ids; for example, vendor 0x1234 and
    // product 0xABCD give "Keyboard 1234:ABCD". Only the phys string tells the interfaces apart.
    std::snprintf(reinterpret_cast<char*>(req.name), sizeof req.name, "Keyboard %04X:%04X", m_vendorId, m_productId);
    std::snprintf(reinterpret_cast<char*>(req.phys), sizeof req.phys, "%s", interface.phys.c_str());
    req.bus = BUS_USB;
    req.vendor = m_vendorId;
    req.product = m_productId;
    req.version = 0x0100;
    const std::vector<uint8_t>& descriptor = *kDescriptors[number];
    req.rd_size = static_cast<uint16_t>(descriptor.size());
    std::memcpy(req.rd_data, descriptor.data(), descriptor.size());
    if (!Send(interface.fd, create)) return fail("cannot create interface " + std::to_string(number) + ": " + std::strerror(errno));
  }
  // Serve copies m_interfaces into its poll list once, when it starts, so the thread is started
  // only after every interface exists.
  m_thread = std::thread([this] { Serve(); });

  // The kernel adds a created device in the background; its hidraw node
  // follows shortly after.
  const auto deadline = std::chrono::steady_clock::now() + kNodeTimeout;
  for (Interface& interface : m_interfaces) {
    // Waits for both the sysfs entry and the /dev file, because the node name can show up in sysfs
    // before its device file exists. Interfaces are checked in turn, sleeping 2 ms between tries.
    while ((interface.node = FindHidrawNode(interface)).empty() || access(interface.node.c_str(), F_OK) != 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        return fail("no hidraw node for interface " + std::to_string(interface.number) + " after " +
                    std::to_string(kNodeTimeout.count()) + " s");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // On success the thread keeps running and every Interface holds its node path.
  return true;
}

void UhidKeyboard::Unplug() {
  // Sends UHID_DESTROY to each device and ignores failures, so the kernel removes the devices at
  // once. With nothing plugged the loop does nothing and Close only resets state.
  for (const Interface& interface : m_interfaces) {
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    Send(interface.fd, destroy);
  }
  Close();
}

void UhidKeyboard::Close() {
  // The thread must be stopped before the descriptors are closed and m_interfaces is cleared,
  // because Serve polls those descriptors and indexes m_interfaces by position.
  if (m_thread.joinable()) {
    const uint64_t one = 1;
    // Writing 1 makes the eventfd readable, which ends Serve's poll so that join can return.
    [[maybe_unused]] ssize_t ignored = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
  }
  // Closing a uhid descriptor also destroys a device that is still there.
  for (const Interface& interface : m_interfaces) close(interface.fd);
  m_interfaces.clear();
  if (m_wakeFd >= 0) close(m_wakeFd);
  // Reset to -1 so that a later Close, for example from the destructor after Unplug, does not
  // close the same number again.
  m_wakeFd = -1;
}

std::string UhidKeyboard::FindHidrawNode(const Interface& interface) const {
  char id[32];
  // Both lines are matched with their trailing newline, so a value cannot match as the prefix of a
  // longer one. The id line holds BUS_USB, vendor and product as 4, 8 and 8 upper-case hex digits.
  std::snprintf(id, sizeof id, "HID_ID=%04X:%08X:%08X\n", BUS_USB, m_vendorId, m_productId);
  const std::string phys = "HID_PHYS=" + interface.phys + "\n";
  std::error_code error;
  // With the error_code overload, a missing /sys/class/hidraw ends the loop instead of throwing;
  // the caller gets an empty result and keeps waiting.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", error)) {
    const std::string uevent = ReadText(entry.path() / "device" / "uevent");
    if (uevent.find(id) != std::string::npos && uevent.find(phys) != std::string::npos) {
      // The hidraw directory name is the device file name, so "hidraw3" becomes "/dev/hidraw3".
      return "/dev/" + entry.path().filename().string();
    }
  }
  return {};
}

void UhidKeyboard::Serve() {
  std::vector<pollfd> fds;
  // pollfd i belongs to m_interfaces[i]. The wake descriptor goes last, so the interface number is
  // found by index and the loop below can stop just before it.
  for (const Interface& interface : m_interfaces) fds.push_back({interface.fd, POLLIN, 0});
  fds.push_back({m_wakeFd, POLLIN, 0});
  for (;;) {
    // Waits with no timeout. An interrupting signal retries; any other poll error ends the thread
    // and leaves the devices unserved.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the wake descriptor stops serving at once, even when interface events are
    // pending in the same round.
    if (fds.back().revents) return;
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) Handle(m_interfaces[i].number, fds[i].fd);
    }
  }
}

void UhidKeyboard::Handle(int interfaceNumber, int fd) {
  uhid_event event{};
  // One read returns one event; an empty or failed read is dropped.
  if (read(fd, &event, sizeof event) <= 0) return;
  uhid_event reply{};
  bool replying = false;
  {
    // A frame and what it does to the firmware are seen together.
    std::lock_guard<std::mutex> guard(m_lock);
    // Recording, the firmware update and building the reply all happen under one lock. The reply
    // is written only after the lock is released.
    switch (event.type) {
      case UHID_OUTPUT: {
        const auto& out = event.u.output;
        // The kernel's size is clamped to the data buffer before it is used for the record and for
        // the firmware.
        const size_t size = std::min<size_t>(out.size, UHID_DATA_MAX);
        Record(interfaceNumber, FrameKind::kOutput, out.data, size, true);
        m_firmware.ReceiveOutput(interfaceNumber, out.data, size);
        break;
      }
      case UHID_SET_REPORT: {
        const auto& set = event.u.set_report;
        const size_t size = std::min<size_t>(set.size, UHID_DATA_MAX);
        const bool output = set.rtype == UHID_OUTPUT_REPORT;
        // While feature requests fail, even an output-type SET_REPORT is recorded as not accepted
        // and refused with EIO.
        Record(interfaceNumber, output ? FrameKind::kOutput : FrameKind::kFeatureSet, set.data, size, !m_featureFails);
        replying = true;
        reply.type = UHID_SET_REPORT_REPLY;
        // The reply carries the request's id, which the kernel uses to match it with the waiting
        // request.
        reply.u.set_report_reply.id = set.id;
        if (m_featureFails) {
          reply.u.set_report_reply.err = EIO;
        } else if (output) {
          m_firmware.ReceiveOutput(interfaceNumber, set.data, size);
        } else {
          m_firmware.ReceiveSetFeature(interfaceNumber, set.data, size);
        }
        break;
      }
      case UHID_GET_REPORT: {
        // The request carries only the report number, never the caller's
        // buffer; that number is what is recorded.
        const auto& get = event.u.get_report;
        // Only feature reads get an answer. Input or output GET_REPORT requests are refused with
        // EIO, and so is every read while failures are switched on.
        const bool answered = !m_featureFails && get.rtype == UHID_FEATURE_REPORT;
        Record(interfaceNumber, FrameKind::kFeatureGet, &get.rnum, 1, answered);
        replying = true;
        reply.type = UHID_GET_REPORT_REPLY;
        auto& answer = reply.u.get_report_reply;
        answer.id = get.id;
        if (!answered) {
          answer.err = EIO;
        } else {
          // The firmware is told the largest reply that fits, and the reply length is whatever it
          // returns.
          const std::vector<uint8_t> bytes = m_firmware.AnswerGetFeature(UHID_DATA_MAX);
          answer.size = static_cast<uint16_t>(bytes.size());
          std::copy(bytes.begin(), bytes.end(), answer.data);
        }
        break;
      }
      default:  // start, stop, open, close: nothing to do
        // Returns without notifying waiters, since nothing was recorded.
        return;
    }
  }
  // Notified after the lock is released, so woken waiters can take it at once.
  m_framesChanged.notify_all();
  if (replying) Send(fd, reply);
}

void UhidKeyboard::Record(int interfaceNumber, FrameKind kind, const uint8_t* data, size_t length, bool accepted) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  Frame frame;
  // Time comes from the steady clock, so it only orders frames and measures gaps between them; it
  // is not wall-clock time.
  frame.timeUs = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  frame.productId = m_productId;
  frame.interfaceNumber = interfaceNumber;
  frame.kind = kind;
  frame.bytes.assign(data, data + length);
  frame.accepted = accepted;
  m_frames.push_back(std::move(frame));
}

bool UhidKeyboard::SendInput(int interfaceNumber, const std::vector<uint8_t>& report) {
  // Looks up by interface number rather than by index; false when unplugged or when the number is
  // unknown.
  for (const Interface& interface : m_interfaces) {
    if (interface.number != interfaceNumber) continue;
    uhid_event input{};
    input.type = UHID_INPUT2;
    // Longer reports are cut to UHID_DATA_MAX bytes rather than refused.
    input.u.input2.size = static_cast<uint16_t>(std::min<size_t>(report.size(), UHID_DATA_MAX));
    std::copy_n(report.begin(), input.u.input2.size, input.u.input2.data);
    return Send(interface.fd, input);
  }
  return false;
}

bool UhidKeyboard::SendKeys(uint8_t modifiers, const std::vector<uint8_t>& usages) {
  // More than six held usages do not fit the boot report, and nothing is sent.
  if (usages.size() > 6) return false;
  // Byte 1 stays zero and the usages fill bytes 2 to 7 in order; for example, modifiers 0x02 with
  // {0x04} give 02 00 04 00 00 00 00 00.
  std::vector<uint8_t> report = {modifiers, 0, 0, 0, 0, 0, 0, 0};
  std::copy(usages.begin(), usages.end(), report.begin() + 2);
  return SendInput(0, report);
}

bool UhidKeyboard::SendConsumer(uint16_t usage) {
  // Report id 1 comes first, then the usage with its low byte first, so usage 0x0123 sends 01 23
  // 01.
  return SendInput(1, {0x01, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)});
}

bool UhidKeyboard::WaitForLeds(uint8_t leds, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_lock);
  return m_framesChanged.wait_for(lock, timeout, [&] {
    // Only the newest one-byte output frame on interface 0 counts. If it differs from leds the
    // wait goes on, even when an older frame matched.
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
      // The boot keyboard's light report has no report id: one byte.
      if (frame->interfaceNumber == 0 && frame->kind == FrameKind::kOutput && frame->bytes.size() == 1) {
        return frame->bytes[0] == leds;
      }
    }
    return false;
  });
}

std::string UhidKeyboard::HidrawNode(int interfaceNumber) const {
  // Close clears m_interfaces, so every interface reads as empty while unplugged.
  for (const Interface& interface : m_interfaces) {
    if (interface.number == interfaceNumber) return interface.node;
  }
  return {};
}

std::string UhidKeyboard::Error() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_error;
}

std::vector<Frame> UhidKeyboard::Frames() const {
  std::lock_guard<std::mutex> guard(m_lock);
  // Returns a copy taken under the lock, so the caller can use it while the serving thread keeps
  // appending.
  return m_frames;
}

void UhidKeyboard::ClearFrames() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_frames.clear();
}

bool UhidKeyboard::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_lock);
  // Counts every frame since the last ClearFrames, not only new ones. The predicate is checked
  // before waiting, so a count already reached returns true at once.
  return m_framesChanged.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

// The serving thread also uses the firmware, so each access to it here holds m_lock.
platform::sim::KeyboardFirmware::State UhidKeyboard::GetState() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_firmware.GetState();
}

void UhidKeyboard::SetFirmwareVersion(uint16_t version) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_firmware.SetFirmwareVersion(version);
}

void UhidKeyboard::SetReplyReportId(uint8_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_firmware.SetReplyReportId(id);
}

void UhidKeyboard::SetReplyLength(int length) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_firmware.SetReplyLength(length);
}

void UhidKeyboard::SetFeatureRequestsFail(bool fail) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Takes effect from the next request Handle reads, since Handle reads the flag under the same
  // lock.
  m_featureFails = fail;
}
