/*
 * Reads the configuration shipped in the source data folder through a real Configuration and
 * DeviceCatalogue, then checks every connection mode's identity and loads each listed model in
 * turn to check its layout file and light modes. The view only records the firmware-button call.
 * Editing data/config.xml or a layout file can fail this test with no code change, because it
 * reads the shipped files themselves.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/Configuration.h"
#include "device/DeviceCatalogue.h"
#include "support/SilentConfigurationView.h"
#include "support/TempDir.h"

namespace {

struct QuietView : SilentConfigurationView {
  // Stays -1 until SetFirmwareButtonVisible is called, then holds 1 or 0 from the bool's
  // conversion.
  int firmwareButton = -1;
  void SetFirmwareButtonVisible(bool visible) override { firmwareButton = visible; }
};

}  // namespace

// The configuration and model files that ship with the program must read
// completely: every model has its file, every connection mode its identity.
TEST(ShippedData, EveryModelAndModeOfTheShippedConfigurationIsComplete) {
  QuietView view;
  DeviceCatalogue catalogue;
  Configuration config(CLAVIO_SOURCE_DATA_DIR, view, catalogue, nullptr);
  config.ReadConfiguration();

  // At least two models must be listed, so a configuration that reads only partly fails here
  // rather than passing with an empty loop below.
  ASSERT_GE(config.Models().size(), 2u);
  EXPECT_FALSE(config.Software().version.empty());
  EXPECT_FALSE(config.Software().upgradeUrl.empty());
  std::set<std::pair<uint32_t, uint32_t>> ids;
  for (const ModeRecord& mode : config.Modes()) {
    EXPECT_NE(mode.vendorId, 0u);
    // insert returns false in .second when the same vendor and product pair was already seen, so
    // two modes sharing one identity fail.
    EXPECT_TRUE(ids.insert({mode.vendorId, mode.productId}).second) << "ids are unique per mode";
    EXPECT_NE(mode.interfaceText.find("VID_"), std::string::npos) << mode.description;
    // Any lower-case letter fails this, e.g. an interface text containing "VID_c1a0".
    EXPECT_EQ(mode.interfaceText.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos)
        << "interface texts are compared with upper-case identities";
  }
  for (const DeviceInfo& model : config.Models()) {
    // Model() reflects the last model loaded, so LoadModel must come before every read of
    // config.Model() in this loop.
    config.LoadModel(model.deviceType);
    EXPECT_FALSE(ReadWholeFile(config.ModelFilePath(model.layoutName)).empty()) << model.name;
    EXPECT_FALSE(config.Model().lightModes.empty()) << model.name;
    EXPECT_GT(config.Model().defaultMode, 0) << model.name;
    bool defaultListed = false;
    // The OR keeps the flag true once any listed light mode matches the default, so the order of
    // the list does not matter.
    for (const LightModeInfo& mode : config.Model().lightModes) defaultListed |= mode.mode == config.Model().defaultMode;
    EXPECT_TRUE(defaultListed) << model.name;
  }
}
