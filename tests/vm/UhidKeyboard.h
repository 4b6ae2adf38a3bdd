#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/KeyboardFirmware.h"

// The keyboard on the far side of the kernel: each of its four USB
// interfaces is a device of /dev/uhid with the keyboard's ids and the HID
// collections the real one declares — the boot keyboard (interface 0), the
// consumer and system controls (1), the vendor command collection (2) and
// the vendor colour-stream collection (3). Their HID_PHYS names the
// interface as a USB keyboard's kernel would ("usb-…/input2").
//
// Every report the kernel delivers is recorded and handed to the same
// firmware logic the simulated keyboard runs (KeyboardFirmware), which also
// answers feature reads. Keys are pressed through input reports on the boot
// keyboard and consumer interfaces, and the lights the system sets arrive
// as output reports on the boot keyboard's. A thread of its own serves the devices while they
// exist; the firmware's state lives as long as the object.
class UhidKeyboard {
 public:
  UhidKeyboard(uint16_t vendorId, uint16_t productId);
  ~UhidKeyboard();
  UhidKeyboard(const UhidKeyboard&) = delete;
  UhidKeyboard& operator=(const UhidKeyboard&) = delete;

  // Creates the four devices and waits (a few seconds at most) until each
  // has its hidraw node. False, with the reason in Error(), when /dev/uhid
  // cannot be used or a node does not appear.
  bool Plug();
  // Destroys the devices at once, as pulling the cable does: the kernel
  // fails every later request on their open hidraw nodes.
  void Unplug();

  // Sends the boot keyboard's input report (interface 0): the modifier
  // bits (bit 0 Left Ctrl … bit 7 Right GUI) and up to six held keyboard
  // usages. False when the kernel does not take it.
  bool SendKeys(uint8_t modifiers, const std::vector<uint8_t>& usages);
  // Sends the consumer control's input report (interface 1): the consumer
  // usage held, 0 for none.
  bool SendConsumer(uint16_t usage);
  // Waits until the last light report on the boot keyboard is `leds`
  // (bit 0 Num Lock, 1 Caps Lock, 2 Scroll Lock); false on timeout.
  bool WaitForLeds(uint8_t leds, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  uint16_t ProductId() const { return m_productId; }
  // "/dev/hidrawN" of an interface while plugged; empty otherwise.
  std::string HidrawNode(int interfaceNumber) const;
  std::string Error() const;

  std::vector<platform::sim::Frame> Frames() const;
  void ClearFrames();
  // Waits until at least `count` frames are recorded; false on timeout.
  bool WaitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  platform::sim::KeyboardFirmware::State GetState() const;
  void SetFirmwareVersion(uint16_t version);
  void SetReplyReportId(uint8_t id);
  void SetReplyLength(int length);
  // Get- and set-feature requests are answered with an I/O error.
  void SetFeatureRequestsFail(bool fail);

  static constexpr int kInterfaces = 4;

 private:
  struct Interface {
    int number = 0;
    int fd = -1;
    std::string phys;
    std::string node;
  };

  bool SendInput(int interfaceNumber, const std::vector<uint8_t>& report);
  void Serve();
  void Handle(int interfaceNumber, int fd);
  // Called with m_lock held.
  void Record(int interfaceNumber, platform::sim::FrameKind kind, const uint8_t* data, size_t length, bool accepted);
  std::string FindHidrawNode(const Interface& interface) const;
  void Close();

  uint16_t m_vendorId, m_productId;
  std::vector<Interface> m_interfaces;
  int m_wakeFd = -1;
  std::thread m_thread;

  mutable std::mutex m_lock;
  mutable std::condition_variable m_framesChanged;
  platform::sim::KeyboardFirmware m_firmware;
  std::vector<platform::sim::Frame> m_frames;
  bool m_featureFails = false;
  std::string m_error;
};
