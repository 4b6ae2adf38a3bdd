/*
 * Checks how DeviceLink enumerates interfaces. It covers which collections become command entries,
 * which plugged keyboard takes commands and what connection mode is reported, narrowing by device
 * type, and FindEntry. It also covers catalogue entries with a product name, overlong paths,
 * failed opens, CloseAll, and the canonical identity string. ListedBackend lets a test list
 * interfaces that the simulated bus does not produce.
 */
#include <memory>

#include "platform/HidBackend.h"
#include "tests/device/SimLinkFixture.h"

namespace {

class Discovery : public SimLinkFixture {};

// A backend that lists what a test gives it and opens through the simulated
// keyboard, for paths the simulated bus does not make.
class ListedBackend : public platform::HidBackend {
 public:
  explicit ListedBackend(platform::sim::SimKeyboard& keyboard) : m_keyboard(keyboard) {}
  std::vector<platform::HidInterfaceInfo> listed;
  std::vector<platform::HidInterfaceInfo> Enumerate() override { return listed; }
  // Ignores the requested path and always opens the simulated 0x0201 vendor interface, counting
  // each call in opens.
  std::unique_ptr<platform::HidDevice> Open(const std::string& path) override {
    ++opens;
    auto device = m_keyboard.Open("/sim/c1a0-0201/mi2");
    (void)path;
    return device;
  }
  int opens = 0;

 private:
  platform::sim::SimKeyboard& m_keyboard;
};

}  // namespace

TEST_F(Discovery, OnlyTheVendorCollectionsOfCataloguedKeyboardsAreKept) {
  m_keyboard.Plug(kVendor, 0x0201);
  m_keyboard.Plug(kVendor, 0x0999);  // not in the catalogue
  m_keyboard.Plug(0x1234, 0x0201);   // another vendor
  Reopen();
  const auto entries = m_link.GetEntries();
  ASSERT_EQ(entries.size(), 1u) << "keyboard, consumer and stream collections are not command entries";
  EXPECT_EQ(entries[0].identity, "HID#VID_C1A0&PID_0201&MI_02#/SIM/C1A0-0201/MI2");
  EXPECT_EQ(entries[0].deviceType, 201);
  EXPECT_EQ(entries[0].connectionMode, 0);
  EXPECT_EQ(entries[0].productString, "");
  EXPECT_TRUE(m_link.HasStreamInterface());
  // Only the command and stream interfaces stay open after discovery.
  EXPECT_EQ(m_keyboard.OpenInterfaces(), 2) << "the other collections were closed again";
}

TEST_F(Discovery, CommandsPreferTheCableWhileTheReportedModeOrderIsZeroTwoOne) {
  const struct {
    std::vector<uint16_t> plugged;
    uint16_t commandProduct;
    int connectionMode;
  } cases[] = {
      {{0x0201, 0x0211}, 0x0201, 0},
      {{0x0211, 0x0212}, 0x0211, 2},  // commands through mode 1, mode 2 reported
      {{0x0212}, 0x0212, 2},
      {{}, 0, -1},
  };
  // In these cases the cable 0x0201 takes commands over receivers, and with only receivers plugged
  // 0x0211 takes them. Mode 2 is reported whenever 0x0212 is plugged, and nothing plugged gives no
  // interface and −1.
  for (const auto& c : cases) {
    for (uint16_t product : c.plugged) m_keyboard.Plug(kVendor, product);
    Reopen();
    EXPECT_EQ(m_link.GetConnectionMode(), c.connectionMode);
    platform::HidDevice* command = m_link.GetCommandInterface();
    if (c.commandProduct == 0) {
      EXPECT_EQ(command, nullptr);
    } else {
      ASSERT_NE(command, nullptr);
      m_keyboard.ClearFrames();
      // An empty output report shows which product the command interface belongs to.
      m_link.WriteReport(OutputReport{});
      const auto frames = m_keyboard.Frames();
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].productId, c.commandProduct);
    }
    for (uint16_t product : c.plugged) m_keyboard.Unplug(kVendor, product);
  }
}

TEST_F(Discovery, SelectingADeviceTypeNarrowsEntriesAndForgetsTheCommandInterface) {
  m_keyboard.Plug(kVendor, 0x0201);
  m_keyboard.Plug(kVendor, 0x0100);
  Reopen();
  EXPECT_EQ(m_link.GetEntries().size(), 2u);
  // Type 100 keeps only its entries, switching to 201 picks another command interface, and type
  // 300 clears the interface and the mode.
  m_link.SelectDeviceType(100);
  ASSERT_EQ(m_link.GetEntries().size(), 1u);
  EXPECT_EQ(m_link.GetEntries()[0].productId, 0x0100);
  platform::HidDevice* forModel100 = m_link.GetCommandInterface();
  m_link.SelectDeviceType(201);
  EXPECT_NE(m_link.GetCommandInterface(), forModel100);
  m_link.SelectDeviceType(300);
  EXPECT_EQ(m_link.GetCommandInterface(), nullptr);
  EXPECT_EQ(m_link.GetConnectionMode(), -1);
}

TEST_F(Discovery, FindEntryMatchesProductNamesAgainstTheUnreadProductString) {
  m_keyboard.Plug(kVendor, 0x0201);
  Reopen();
  EXPECT_EQ(m_link.FindEntry(kVendor, 0x0201, "", 0), 0);
  // Entries hold an empty product string, so a named search fails; the connection mode and product
  // id must match too.
  EXPECT_EQ(m_link.FindEntry(kVendor, 0x0201, "Clavio K7", 0), -1) << "a named mode is never found";
  EXPECT_EQ(m_link.FindEntry(kVendor, 0x0201, "", 1), -1);
  EXPECT_EQ(m_link.FindEntry(kVendor, 0x0202, "", 0), -1);
}

TEST_F(Discovery, CatalogueEntriesWithAProductNameNeverMatch) {
  DeviceLink link;
  link.SetBackend(&m_keyboard, &m_clock);
  // This link's catalogue holds only a named entry, so enumeration finds no entry and no stream
  // interface.
  link.AddCatalogueEntry(kVendor, 0x0201, "Clavio K7", 201, 0, "");
  m_keyboard.Plug(kVendor, 0x0201);
  link.Enumerate();
  EXPECT_TRUE(link.GetEntries().empty());
  EXPECT_FALSE(link.HasStreamInterface());
}

TEST_F(Discovery, OverlongPathsAndUnopenableInterfacesAreSkipped) {
  ListedBackend backend(m_keyboard);
  m_keyboard.Plug(kVendor, 0x0201);
  platform::HidInterfaceInfo info;
  info.vendorId = kVendor;
  info.productId = 0x0201;
  info.usagePage = 0xFF01;
  info.usage = 1;
  info.interfaceNumber = 2;
  // The 1024-character path is skipped without an open call; the 1023-character one is opened and
  // kept.
  info.path = std::string(1024, 'p');
  backend.listed = {info};
  info.path = std::string(1023, 'p');
  backend.listed.push_back(info);
  m_link.SetBackend(&backend, &m_clock);
  m_link.Enumerate();
  EXPECT_EQ(backend.opens, 1) << "the 1024-character path is never opened";
  EXPECT_EQ(m_link.GetEntries().size(), 1u);

  m_link.SetBackend(&m_keyboard, &m_clock);
  m_keyboard.SetOpenFails(true);
  // When every open fails, enumeration leaves no entries, yet the link still reports itself open.
  Reopen();
  EXPECT_TRUE(m_link.GetEntries().empty());
  EXPECT_TRUE(m_link.IsOpen()) << "finding nothing is not an error";
}

TEST_F(Discovery, CloseAllClosesEveryInterfaceOnlyWhenOpen) {
  m_keyboard.Plug(kVendor, 0x0201);
  Reopen();
  EXPECT_EQ(m_keyboard.OpenInterfaces(), 2);
  m_link.CloseAll();
  EXPECT_EQ(m_keyboard.OpenInterfaces(), 0);
  EXPECT_FALSE(m_link.IsOpen());
  EXPECT_TRUE(m_link.GetEntries().empty());
}

TEST(InterfaceIdentity, IsUpperCaseWithIdsInterfaceAndTheLeServiceForBluetooth) {
  platform::HidInterfaceInfo info;
  info.path = "/dev/hidraw3";
  info.vendorId = 0xc1a0;
  info.productId = 0x20b;
  info.interfaceNumber = 2;
  // Ids are four upper-case hex digits and the interface number is two digits; the path is
  // upper-cased.
  EXPECT_EQ(platform::CanonicalInterfaceIdentity(info), "HID#VID_C1A0&PID_020B&MI_02#/DEV/HIDRAW3");
  // For Bluetooth, interface −1 prints as MI_00, and service 0x1812 in Bluetooth base-UUID form is
  // appended.
  info.bluetooth = true;
  info.interfaceNumber = -1;
  EXPECT_EQ(platform::CanonicalInterfaceIdentity(info),
            "HID#VID_C1A0&PID_020B&MI_00#/DEV/HIDRAW3#{00001812-0000-1000-8000-00805F9B34FB}");
}
