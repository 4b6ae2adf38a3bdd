/*
 * Checks how Configuration reads config.xml and the layouts/<name>.xml model files of a temporary
 * folder. ReadConfiguration fills the models, their modes and the DeviceCatalogue, reports the
 * software section to a RecordingView, then loads a model and opens its database through the
 * callback given at construction; LoadModel later switches to another device type the same way.
 * The fixture's callback records every model name it is asked to open and always reports success,
 * so m_opened shows which databases were opened and in what order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/ProductName.h"
#include "app/Configuration.h"
#include "app/ConfigurationView.h"
#include "device/DeviceCatalogue.h"
#include "support/TempDir.h"

namespace {

// Records what reaches the main window's controls.
struct RecordingView : ConfigurationView {
  // One entry per AddDevice call, so the list keeps file order; model K7 of device_type 201
  // becomes "K7/201".
  std::vector<std::string> devices;  // "name/type"
  std::string version, notice;
  std::map<int, bool> tabs;
  // -1 tells a view that was never given slider maxima apart from one given 0 for missing
  // attributes.
  int brightnessMax = -1, speedMax = -1;
  // Holds the last bool passed, so 0 means hidden and 1 shown.
  int firmwareButton = -1;  // -1: never set
  int registrations = 0;

  void AddDevice(const std::string& name, int, int, int type, bool) override {
    devices.push_back(name + "/" + std::to_string(type));
  }
  void SetVersionText(const std::string& text) override { version = text; }
  void SetNoticeText(const std::string& text) override { notice = text; }
  void SetPageTabVisible(int tab, bool visible) override { tabs[tab] = visible; }
  void SetLightSliderMaxima(int b, int s) override {
    brightnessMax = b;
    speedMax = s;
  }
  void SetFirmwareButtonVisible(bool visible) override { firmwareButton = visible; }
  void RegisterDeviceNotifications() override { ++registrations; }
};

class ConfigurationFixture : public ::testing::Test {
 protected:
  Configuration Make() {
    return Configuration(m_dir.Path(), m_view, m_catalogue, [this](const std::string& model) {
      m_opened.push_back(model);
      return true;
    });
  }
  void WriteConfig(const std::string& body) { m_dir.Write("config.xml", body); }
  void WriteModel(const std::string& name, const std::string& body) { m_dir.Write("layouts/" + name + ".xml", body); }

  TempDir m_dir;
  RecordingView m_view;
  DeviceCatalogue m_catalogue;
  std::vector<std::string> m_opened;
};

// Three models, two of them of type 201, and three modes, since K7 twin has none; the ids mix hex
// with and without 0x, and the texts carry XML entities that must come out decoded.
const char kTwoModels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<config>\r\n"
    " <device.info>\r\n"
    "  <keyboard name=\"K7\" device_type=\"201\" device_info=\"k7\">\r\n"
    "   <mode value=\"0\" desc=\"Cable\" vid=\"0xC1A0\" pid=\"0201\" product_name=\"\" "
    "hid_interface=\"VID_C1A0&amp;PID_0201&amp;MI_02\"/>\r\n"
    "   <mode value=\"2\" desc=\"Receiver\" vid=\"c1a0\" pid=\"0x0212\" product_name=\"Named\" hid_interface=\"\"/>\r\n"
    "  </keyboard>\r\n"
    "  <keyboard name=\"K7 twin\" device_type=\"201\" device_info=\"twin\"/>\r\n"
    "  <keyboard name=\"K5\" device_type=\"100\" device_info=\"k5\">\r\n"
    "   <mode value=\"0\" desc=\"Cable\" vid=\"C1A0\" pid=\"0100\"/>\r\n"
    "  </keyboard>\r\n"
    " </device.info>\r\n"
    " <software name=\"Ignored Here\" version=\"2.1.0\">\r\n"
    "  <website url=\"https://a.example\"/>\r\n"
    "  <upgrade url=\"https://u.example/v.xml\"/>\r\n"
    "  <copyright info=\"&#169; Us\"/>\r\n"
    " </software>\r\n"
    "</config>\r\n";

}  // namespace

TEST_F(ConfigurationFixture, ReadsModelsModesCatalogueAndSoftwareInFileOrder) {
  WriteConfig(kTwoModels);
  Configuration config = Make();
  config.ReadConfiguration();

  ASSERT_EQ(config.Models().size(), 3u);
  EXPECT_EQ(m_view.devices, (std::vector<std::string>{"K7/201", "K7 twin/201", "K5/100"}));
  ASSERT_EQ(config.Modes().size(), 3u);
  // Modes are listed model by model in file order, so index 1 is K7's second mode, the receiver.
  const ModeRecord& receiver = config.Modes()[1];
  EXPECT_EQ(receiver.connectionMode, 2);
  EXPECT_EQ(receiver.vendorId, 0xC1A0u) << "hex with and without 0x reads the same";
  EXPECT_EQ(receiver.productId, 0x212u);
  EXPECT_EQ(receiver.productName, "Named");
  EXPECT_EQ(receiver.deviceType, 201);
  EXPECT_EQ(receiver.layoutName, "k7");
  EXPECT_EQ(receiver.present, 0);
  EXPECT_EQ(config.Modes()[0].interfaceText, "VID_C1A0&PID_0201&MI_02");
  EXPECT_EQ(config.Modes()[2].interfaceText, "") << "a missing attribute reads empty";

  // The catalogue gets one entry per mode; entry 2 is K5's cable mode, whose pid "0100" reads as
  // hex 0x100.
  const auto entries = m_catalogue.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].productId, 0x100u);
  EXPECT_EQ(entries[2].deviceType, 100);

  EXPECT_EQ(config.Software().version, "2.1.0");
  EXPECT_EQ(m_view.version, "Ver: 2.1.0");
  EXPECT_EQ(config.Software().websiteUrl, "https://a.example");
  EXPECT_EQ(config.Software().storeUrl, "") << "optional entries may be left out";
  EXPECT_EQ(config.Software().upgradeUrl, "https://u.example/v.xml");
  EXPECT_EQ(m_view.notice, "© Us");

  EXPECT_EQ(m_opened, (std::vector<std::string>{"K7"})) << "model 201 is loaded, the first of that type";
  EXPECT_EQ(config.Model().deviceType, 201);
  // Notifications are registered a single time for the whole read, not once per model.
  EXPECT_EQ(m_view.registrations, 1);
}

TEST_F(ConfigurationFixture, AMissingOrBrokenConfigurationLeavesNoModelsButTheProgramRuns) {
  // Each body below must leave no models, no catalogue entries and no version, yet a model
  // database is still opened and notifications registered.
  const char* bodies[] = {
      nullptr,  // no file
      "",
      "<config><device.info><keyboard name=\"K\" device_type=\"201\">",  // truncated
      "<other/>",
      "\xFF\xFE<\0c\0",  // UTF-16 fragment
      "<config/><config/>",
  };
  for (const char* body : bodies) {
    // A fresh folder, view and catalogue per body, so nothing carries over from the fixture or
    // from an earlier case.
    TempDir dir;
    if (body) dir.Write("config.xml", body);
    RecordingView view;
    DeviceCatalogue catalogue;
    std::vector<std::string> opened;
    Configuration config(dir.Path(), view, catalogue, [&](const std::string& m) {
      opened.push_back(m);
      return true;
    });
    config.ReadConfiguration();
    EXPECT_TRUE(config.Models().empty()) << (body ? body : "(none)");
    EXPECT_EQ(catalogue.Size(), 0u);
    EXPECT_EQ(view.version, "");
    EXPECT_EQ(opened, (std::vector<std::string>{""})) << "a database with an empty model name is opened";
    EXPECT_EQ(view.registrations, 1);
  }
}

TEST_F(ConfigurationFixture, TheSoftwareSectionIsReadEvenWithoutModels) {
  WriteConfig("<config><software version=\"3.0\"><store url=\"s\"/></software></config>");
  Configuration config = Make();
  config.ReadConfiguration();
  EXPECT_EQ(m_view.version, "Ver: 3.0");
  EXPECT_EQ(config.Software().storeUrl, "s");
}

// ProductName is program-wide state: the test sets a known name first and restores it at the end
// so other tests see the same value.
TEST(ProductName, ComesFromTheSoftwareElementOrStaysAsItWas) {
  TempDir dir;
  SetProductName("Clavio");
  // A false result leaves the name as it was, both when the file is missing and when software has
  // no name attribute.
  EXPECT_FALSE(ReadProductName(dir.Path())) << "no file";
  dir.Write("config.xml", "<config><software version=\"1\"/></config>");
  EXPECT_FALSE(ReadProductName(dir.Path())) << "no name";
  EXPECT_EQ(ProductName(), "Clavio");
  dir.Write("config.xml", "<config><device.info/><software name=\"Клавио 键盘\"/></config>");
  EXPECT_TRUE(ReadProductName(dir.Path()));
  EXPECT_EQ(ProductName(), "Клавио 键盘");
  SetProductName("Clavio");
}

TEST_F(ConfigurationFixture, LoadModelReadsPagesFirmwareAndLightEffects) {
  WriteConfig(kTwoModels);
  WriteModel("k7",
             "<device.info>"
             "<menu macro=\"1\" light_mode=\"0\"/>"
             "<function sleep_time=\"1\"/>"
             "<firmware version=\"105\" file=\"tool\" url=\"https://f.example\"/>"
             "<light rgb_keyboard=\"1\" default_mode=\"3\" default_brightness=\"4\" default_speed=\"2\" "
             "brightness_max=\"5\" speed_max=\"6\">"
             "<info name=\"801\" mode=\"1\" attribute=\"103\"/>"
             "<other/>"
             "<info name=\"804\" mode=\"4\" attribute=\"145\"/>"
             "</light>"
             "</device.info>");
  Configuration config = Make();
  config.ReadConfiguration();

  const ModelState& model = config.Model();
  EXPECT_EQ(model.modelName, "K7");
  // pageFlags keeps tab n in bit n-1: tabs 1 and 7 always (0x41), macro="1" adds 0x02 for tab 2,
  // and light_mode="1" would add 0x04 for tab 3, giving 0x43 here.
  EXPECT_EQ(model.pageFlags, 0x43u);
  EXPECT_EQ(m_view.tabs, (std::map<int, bool>{{1, true}, {2, true}, {3, false}, {7, true}}));
  EXPECT_TRUE(model.sleepTime);
  EXPECT_EQ(model.firmwareVersion, "105");
  EXPECT_EQ(model.firmwareFile, "tool");
  EXPECT_EQ(model.firmwareUrl, "https://f.example");
  EXPECT_EQ(m_view.firmwareButton, 1);
  EXPECT_TRUE(model.perKeyColour);
  EXPECT_EQ(model.defaultMode, 3);
  EXPECT_EQ(model.defaultBrightness, 4);
  EXPECT_EQ(model.defaultSpeed, 2);
  EXPECT_EQ(m_view.brightnessMax, 5);
  EXPECT_EQ(m_view.speedMax, 6);
  // The other element between the two info elements is skipped, not counted as a light mode.
  ASSERT_EQ(model.lightModes.size(), 2u);
  EXPECT_EQ(model.lightModes[1].name, "804");
  EXPECT_EQ(model.lightModes[1].mode, 4);
  EXPECT_EQ(model.lightModes[1].attribute, 145);
}

TEST_F(ConfigurationFixture, ModelFileDetailsFollowTheirAttributes) {
  WriteConfig(kTwoModels);
  // Every element is present but without attributes, to show the value each one falls back to.
  WriteModel("k5", "<device.info><menu/><firmware version=\"9\"/><light/></device.info>");
  Configuration config = Make();
  config.ReadConfiguration();
  // Switches from K7, loaded by ReadConfiguration, to K5, which opens K5's database.
  config.LoadModel(100);

  EXPECT_EQ(m_opened, (std::vector<std::string>{"K7", "K5"}));
  EXPECT_EQ(config.Model().deviceType, 100);
  EXPECT_EQ(config.Model().pageFlags, 0x41u) << "a menu with neither attribute shows tabs 1 and 7 only";
  EXPECT_EQ(m_view.tabs, (std::map<int, bool>{{1, true}, {2, false}, {3, false}, {7, true}}));
  EXPECT_EQ(m_view.firmwareButton, 0) << "a version without a tool hides the upgrade button";
  EXPECT_EQ(m_view.brightnessMax, 0) << "missing maxima read as 0";
  EXPECT_FALSE(config.Model().perKeyColour);
}

TEST_F(ConfigurationFixture, AMissingModelFileKeepsThePreviousModelDetails) {
  WriteConfig(kTwoModels);
  WriteModel("k7",
             "<device.info><menu macro=\"1\" light_mode=\"1\"/>"
             "<firmware version=\"1\" file=\"t\" url=\"u\"/>"
             "<light default_mode=\"2\"><info name=\"1\" mode=\"1\"/></light></device.info>");
  Configuration config = Make();
  config.ReadConfiguration();
  // 0x47: both menu attributes are set, so tabs 1, 2, 3 and 7 show.
  ASSERT_EQ(config.Model().pageFlags, 0x47u);

  for (int type : {100, 555}) {  // K5 has no file; 555 is no model at all
    // Each load takes the new device type, but with no model file to read, the page flags,
    // defaults and light modes stay those of K7; type 555 opens a database with an empty name.
    config.LoadModel(type);
    EXPECT_EQ(config.Model().deviceType, type);
    EXPECT_EQ(config.Model().pageFlags, 0x47u);
    EXPECT_EQ(config.Model().defaultMode, 2);
    EXPECT_EQ(config.Model().lightModes.size(), 1u);
    EXPECT_EQ(config.Model().firmwareUrl, "") << "the firmware address is cleared on every load";
  }
  EXPECT_EQ(m_opened, (std::vector<std::string>{"K7", "K5", ""}));
}

TEST_F(ConfigurationFixture, ElementsOutOfOrderAreNotFound) {
  WriteConfig(kTwoModels);
  // Menu is still found although light comes first, but light is not, so the default mode stays 0
  // and the view's slider maxima are never set.
  WriteModel("k7", "<device.info><light default_mode=\"5\"/><menu macro=\"1\"/></device.info>");
  Configuration config = Make();
  config.ReadConfiguration();
  EXPECT_EQ(config.Model().pageFlags, 0x43u);
  EXPECT_EQ(config.Model().defaultMode, 0) << "light before menu is never reached";
  EXPECT_EQ(m_view.brightnessMax, -1);
}
