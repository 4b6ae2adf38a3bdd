// The device link on hidapi's hidraw backend, against the keyboard behind
// /dev/uhid: discovery, identities, the frames as the kernel delivers them,
// feature replies coming back, and a keyboard pulled mid-frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/Configuration.h"
#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/OutputReportProtocol.h"
#include "platform/HidBackend.h"
#include "platform/linux/HidapiBackend.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimKeyboard.h"
#include "support/SilentConfigurationView.h"
#include "tests/device/CommandCases.h"
#include "tests/vm/UhidKeyboard.h"

namespace {

using platform::sim::Frame;
using platform::sim::FrameKind;

constexpr uint16_t kVendor = 0xC1A0;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// "set 07 FD 00 …", "out …", "stream …", "get 07"; "set!" for a refused
// request. The pauses between frames are the real clock's, so they are not
// part of the line.
std::vector<std::string> Lines(const std::vector<Frame>& frames) {
  std::vector<std::string> lines;
  for (const Frame& frame : frames) {
    std::string kind = frame.kind == FrameKind::kFeatureSet ? "set"
                       : frame.kind == FrameKind::kFeatureGet ? "get"
                       : frame.interfaceNumber == platform::sim::KeyboardFirmware::kStreamInterface ? "stream"
                                                                                                    : "out";
    if (!frame.accepted) kind += "!";
    lines.push_back(kind + " " + platform::sim::HexBytes(frame.bytes));
  }
  return lines;
}

std::vector<uint8_t> Fill(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length, 0);
  return bytes;
}

// The device link on hidapi's hidraw backend and the real clock, with the
// catalogue of the shipped configuration.
class KernelLink : public ::testing::Test {
 protected:
  KernelLink() {
    m_link.SetBackend(&m_backend, nullptr);
    SilentConfigurationView view;
    Configuration(CLAVIO_SOURCE_DATA_DIR, view, m_link.Catalogue(), nullptr).ReadConfiguration();
  }

  // What a device refresh does to the link.
  void Refresh() {
    m_link.CloseAll();
    m_link.Enumerate();
    m_link.SetOpen(true);
    m_link.SelectDeviceType(0);
  }

  platform::HidapiBackend m_backend;
  DeviceLink m_link;
};

// Opens interfaces through another backend and calls a function after each
// output report that was written, so a test can act between two frames.
class AfterEachWrite : public platform::HidBackend {
 public:
  AfterEachWrite(platform::HidBackend& inner, std::function<void()> hook) : m_inner(inner), m_hook(std::move(hook)) {}
  std::vector<platform::HidInterfaceInfo> Enumerate() override { return m_inner.Enumerate(); }
  std::unique_ptr<platform::HidDevice> Open(const std::string& path) override {
    auto device = m_inner.Open(path);
    return device ? std::make_unique<Device>(std::move(device), m_hook) : nullptr;
  }

 private:
  class Device : public platform::HidDevice {
   public:
    Device(std::unique_ptr<platform::HidDevice> inner, std::function<void()>& hook)
        : m_inner(std::move(inner)), m_hook(hook) {}
    int Write(const uint8_t* data, size_t length) override {
      const int written = m_inner->Write(data, length);
      if (written > 0) m_hook();
      return written;
    }
    int SendFeatureReport(const uint8_t* data, size_t length) override { return m_inner->SendFeatureReport(data, length); }
    int GetFeatureReport(uint8_t* data, size_t length) override { return m_inner->GetFeatureReport(data, length); }
    size_t OutputReportLength() const override { return m_inner->OutputReportLength(); }
    std::string LastError() const override { return m_inner->LastError(); }

   private:
    std::unique_ptr<platform::HidDevice> m_inner;
    std::function<void()>& m_hook;
  };

  platform::HidBackend& m_inner;
  std::function<void()> m_hook;
};

}  // namespace

// hidapi must see the keyboard behind the kernel exactly as the simulated
// bus shows it, and the link must pick the same two interfaces by the
// shipped configuration's identity texts.
TEST_F(KernelLink, FindsAndOpensTheKeyboardsInterfacesThroughHidraw) {
  UhidKeyboard keyboard(kVendor, 0x0201);
  ASSERT_TRUE(keyboard.Plug()) << keyboard.Error();

  using Collection = std::tuple<int, uint16_t, uint16_t>;  // interface, usage page, usage
  std::multiset<Collection> found, simulated;
  for (const platform::HidInterfaceInfo& info : m_backend.Enumerate()) {
    SCOPED_TRACE(info.path);
    EXPECT_EQ(info.vendorId, kVendor);
    EXPECT_EQ(info.productId, 0x0201);
    EXPECT_FALSE(info.bluetooth);
    EXPECT_EQ(info.path, keyboard.HidrawNode(info.interfaceNumber)) << "the interface number names the node";
    found.insert({info.interfaceNumber, info.usagePage, info.usage});
  }
  platform::sim::SimClock clock;
  platform::sim::SimKeyboard sim(clock);
  for (const platform::HidInterfaceInfo& info : sim.InterfacesOf(kVendor, 0x0201)) {
    simulated.insert({info.interfaceNumber, info.usagePage, info.usage});
  }
  EXPECT_EQ(found, simulated);

  Refresh();
  const std::vector<DeviceEntry> entries = m_link.GetEntries();
  ASSERT_EQ(entries.size(), 1u) << "only the command interface is an entry";
  EXPECT_EQ(entries[0].identity, "HID#VID_C1A0&PID_0201&MI_02#" + Upper(keyboard.HidrawNode(2)));
  EXPECT_EQ(entries[0].path, keyboard.HidrawNode(2));
  EXPECT_EQ(entries[0].deviceType, 201);
  EXPECT_EQ(entries[0].connectionMode, 0);
  CatalogueEntry cable;
  ASSERT_TRUE(m_link.Catalogue().Match(kVendor, 0x0201, "", cable));
  EXPECT_NE(entries[0].identity.find(cable.interfaceText), std::string::npos);
  EXPECT_TRUE(m_link.HasStreamInterface());
  EXPECT_EQ(m_link.GetConnectionMode(), 0);
  ASSERT_NE(m_link.GetCommandInterface(), nullptr);
  EXPECT_EQ(m_link.GetCommandInterface()->OutputReportLength(), 65u) << "read from the report descriptor in sysfs";
}

// The same commands as on the simulated bus; here the frames cross the
// kernel (hidraw write → uhid output, feature ioctl → uhid set-report) and
// must arrive unchanged, each on its interface. The pauses are the real
// clock's and not compared.
TEST_F(KernelLink, EveryCommandsFramesArriveByteForByte) {
  std::unique_ptr<UhidKeyboard> keyboard;  // one at a time: two would change the command interface
  for (const CommandCase& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    if (!keyboard || keyboard->ProductId() != c.productId) {
      keyboard.reset();
      keyboard = std::make_unique<UhidKeyboard>(kVendor, c.productId);
      ASSERT_TRUE(keyboard->Plug()) << keyboard->Error();
      Refresh();
    }
    keyboard->ClearFrames();
    EXPECT_TRUE(c.run(m_link)) << "every frame was written";
    std::vector<std::string> expected;
    for (const SimLinkFixture::Expected& frame : c.frames) {
      expected.push_back(std::string(frame.kind) + " " + platform::sim::HexBytes(frame.bytes));
    }
    EXPECT_TRUE(keyboard->WaitForFrames(expected.size()));
    EXPECT_EQ(Lines(keyboard->Frames()), expected);
  }
}

// The request goes out as a set-feature, the reply comes back through the
// get-feature ioctl; the kernel passes only the report number of a get on.
TEST_F(KernelLink, TheFirmwareVersionReadsBackThroughTheKernel) {
  const std::string request = "set " + platform::sim::HexBytes(Fill({0x07, 0xFD}, 8));
  const struct {
    const char* name;
    uint8_t replyId;
    int replyLength;
    bool refuse;
    bool read;
    uint16_t version;
    std::vector<std::string> lines;
  } cases[] = {
      {"a reply with the report ID", 0x07, 8, false, true, 0x0210, {request, "get 07"}},
      {"a reply without it is read once more", 0x05, 8, false, true, 0x0210, {request, "get 07", "get 07"}},
      {"empty replies are no version", 0x07, 0, false, false, 0xBEEF, {request, "get 07", "get 07"}},
      {"a refused request", 0x07, 8, true, false, 0xBEEF, {"set! " + request.substr(4)}},
  };
  UhidKeyboard keyboard(kVendor, 0x0201);
  ASSERT_TRUE(keyboard.Plug()) << keyboard.Error();
  Refresh();
  keyboard.SetFirmwareVersion(0x0210);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keyboard.ClearFrames();
    keyboard.SetReplyReportId(c.replyId);
    keyboard.SetReplyLength(c.replyLength);
    keyboard.SetFeatureRequestsFail(c.refuse);
    uint16_t version = 0xBEEF;
    EXPECT_EQ(ReadFirmwareVersion(m_link, version), c.read);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(Lines(keyboard.Frames()), c.lines) << "feature requests complete before the call returns";
  }
  EXPECT_EQ(keyboard.GetState().firmwareReads, 3);
}

// Pulled after the second of six stream packets: the next write fails in
// the kernel, its retry too, and the frame stops there. Plugged again, the
// keyboard is found by a refresh and takes a whole frame.
TEST_F(KernelLink, AKeyboardPulledMidFrameFailsTheFrameAndIsFoundAgainWhenItReturns) {
  UhidKeyboard keyboard(kVendor, 0x0100);
  ASSERT_TRUE(keyboard.Plug()) << keyboard.Error();
  size_t writes = 0, pullAfter = 3;  // the stream start, then two packets
  AfterEachWrite backend(m_backend, [&] {
    if (++writes != pullAfter) return;
    ASSERT_TRUE(keyboard.WaitForFrames(pullAfter));
    keyboard.Unplug();
  });
  m_link.SetBackend(&backend, nullptr);
  Refresh();

  const LightIndexMap positions = {{4, 1}};
  const std::vector<KeyColour> colours = {{4, 0x332211}};
  std::array<uint8_t, 600> frame{};  // three bytes per light index: key 4 at index 1
  frame[3] = 0x11, frame[4] = 0x22, frame[5] = 0x33;
  std::vector<std::string> packets;
  for (int k = 0; k < 6; ++k) {
    std::vector<uint8_t> bytes(65, 0);
    bytes[1] = 0xF1;
    bytes[2] = k == 5 ? 30 : 60;
    bytes[3] = (60 * k) & 0xFF;
    bytes[4] = (60 * k) >> 8;
    std::copy(frame.begin() + 60 * k, frame.begin() + 60 * k + 60, bytes.begin() + 5);
    packets.push_back("stream " + platform::sim::HexBytes(bytes));
  }
  EXPECT_FALSE(OutputReportProtocol::SendColourFrame(m_link, colours, positions));
  EXPECT_EQ(Lines(keyboard.Frames()),
            (std::vector<std::string>{"out " + platform::sim::HexBytes(Fill({0x00, 0xF0, 0xF4, 0x01}, 65)), packets[0],
                                      packets[1]}));

  ASSERT_TRUE(keyboard.Plug()) << keyboard.Error();
  keyboard.ClearFrames();
  Refresh();
  ASSERT_EQ(m_link.GetEntries().size(), 1u);
  EXPECT_EQ(m_link.GetEntries()[0].path, keyboard.HidrawNode(2));
  EXPECT_TRUE(OutputReportProtocol::SendColourFrame(m_link, colours, positions));
  ASSERT_TRUE(keyboard.WaitForFrames(packets.size()));
  EXPECT_EQ(Lines(keyboard.Frames()), packets) << "the stream was started once this run";
  EXPECT_EQ(keyboard.GetState().colourFramesCompleted, 1);
}
