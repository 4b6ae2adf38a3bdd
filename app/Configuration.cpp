/*
 * Reads config.xml and a model's layout file through one XmlDocument cursor: FindElement moves to
 * a named element, EnterElement steps into its children and LeaveElement steps back out.
 * ReadConfiguration fills the model and mode records, puts each model in the view and each mode in
 * the device catalogue, then reads the software section. LoadModel then picks a model by device
 * type, opens its database and applies its menu, function, firmware and light settings before
 * passing the document on to the section reader. Enters and leaves must stay paired, or later
 * searches run at the wrong level.
 */
#include "app/Configuration.h"

#include "app/ProductName.h"
#include "base/Path.h"
#include "app/ConfigurationView.h"
#include "base/NumberText.h"
#include "device/DeviceCatalogue.h"
#include "xml/XmlDocument.h"

namespace {

// A document counts as loaded only when the file is read and also parsed. The flags value is
// passed in but never looked at afterwards.
bool LoadDocument(XmlDocument& doc, const std::string& path) {
  uint32_t flags = 0;
  return doc.LoadFile(path, nullptr, &flags) && doc.ParseDocument();
}

// Only the exact text "1" is on, so "true", "01" or a missing attribute are all off.
bool IsOn(const XmlDocument& doc, const char* attribute) { return doc.GetAttribute(attribute) == "1"; }

int Decimal(const XmlDocument& doc, const char* attribute) { return DecimalValue(doc.GetAttribute(attribute)); }

// Reads `attribute` of the next sibling named `element`, when there is one.
void ReadOptional(XmlDocument& doc, const char* element, const char* attribute, std::string& out) {
  // When the element is absent, `out` keeps whatever it held before.
  if (doc.FindElement(element)) out = doc.GetAttribute(attribute);
}

}  // namespace

bool ReadProductName(const std::string& programFolder) {
  XmlDocument doc;
  if (!LoadDocument(doc, JoinPath(programFolder, "config.xml"))) return false;
  if (!doc.FindElement("config") || !doc.EnterElement() || !doc.FindElement("software")) return false;
  const std::string name = doc.GetAttribute("name");
  // An empty name counts as missing, so the product name already set stays in place.
  if (name.empty()) return false;
  SetProductName(name);
  return true;
}

Configuration::Configuration(std::string programFolder, ConfigurationView& view, DeviceCatalogue& catalogue,
                             DatabaseOpener openDatabase)
    : m_programFolder(std::move(programFolder)),
      m_view(view),
      m_catalogue(catalogue),
      m_openDatabase(std::move(openDatabase)) {}

std::string Configuration::ConfigPath() const { return JoinPath(m_programFolder, "config.xml"); }

std::string Configuration::ModelFilePath(const std::string& layoutName) const {
  // An unmatched device type leaves LoadModel with an empty layout name, so the path it tries ends
  // in "layouts/.xml".
  return JoinPath(m_programFolder, "layouts/" + layoutName + ".xml");
}

void Configuration::Clear() {
  // Only the two record lists are emptied. The software info, the current model and any entries
  // already added to the catalogue or the view are left as they are.
  m_models.clear();
  m_modes.clear();
}

void Configuration::ReadConfiguration() {
  // Clearing first means a second read does not append the same records twice.
  Clear();
  XmlDocument doc;
  if (LoadDocument(doc, ConfigPath()) && doc.FindElement("config") && doc.EnterElement()) {
    ReadModels(doc);
    ReadSoftware(doc);
  }
  // Runs even when config.xml failed to load. With no models the name stays empty, and the
  // database opener is still called with it.
  LoadModel(201);
  m_view.RegisterDeviceNotifications();
}

void Configuration::ReadModels(XmlDocument& doc) {
  // Only a document that has the models' container is entered and left
  // again; leaving without having entered would climb out of `config` and
  // lose the software section after it.
  if (!doc.FindElement("device.info") || !doc.EnterElement()) return;
  // Each keyboard goes into the view with zeros for both values and false for the flag.
  while (doc.FindElement("keyboard")) {
    DeviceInfo model;
    model.name = doc.GetAttribute("name");
    model.deviceType = Decimal(doc, "device_type");
    model.layoutName = doc.GetAttribute("device_info");
    m_models.push_back(model);
    m_view.AddDevice(model.name, 0, 0, model.deviceType, false);

    // A keyboard with no children was never entered, so it must not be left either; continue skips
    // the LeaveElement below.
    if (!doc.EnterElement()) continue;
    while (doc.FindElement("mode")) {
      ModeRecord mode;
      mode.connectionMode = Decimal(doc, "value");
      mode.description = doc.GetAttribute("desc");
      mode.vendorId = HexValue(doc.GetAttribute("vid"));
      mode.productId = HexValue(doc.GetAttribute("pid"));
      mode.productName = doc.GetAttribute("product_name");
      mode.interfaceText = doc.GetAttribute("hid_interface");
      // Each mode takes its device type and layout from the keyboard it sits under, because the
      // mode element itself does not carry them.
      mode.deviceType = model.deviceType;
      mode.layoutName = model.layoutName;
      m_modes.push_back(mode);
      m_catalogue.Add({mode.vendorId, mode.productId, mode.productName, mode.deviceType, mode.connectionMode,
                       mode.interfaceText});
    }
    doc.LeaveElement();
  }
  doc.LeaveElement();
}

void Configuration::ReadSoftware(XmlDocument& doc) {
  if (!doc.FindElement("software")) return;
  m_software.version = doc.GetAttribute("version");
  // The label is set even when the version is empty, and then reads "Ver: ".
  m_view.SetVersionText("Ver: " + m_software.version);
  // Without children, the URLs and the notice keep their earlier values.
  if (!doc.EnterElement()) return;
  ReadOptional(doc, "website", "url", m_software.websiteUrl);
  ReadOptional(doc, "store", "url", m_software.storeUrl);
  ReadOptional(doc, "upgrade", "url", m_software.upgradeUrl);
  if (doc.FindElement("copyright")) {
    m_software.notice = doc.GetAttribute("info");
    m_view.SetNoticeText(m_software.notice);
  }
}

void Configuration::LoadModel(int deviceType) {
  // Only the firmware URL is cleared up front. Every other field keeps the previous model's value
  // unless the new model's file sets it.
  m_model.firmwareUrl.clear();
  std::string name;
  std::string layoutName;
  for (const DeviceInfo& model : m_models) {
    if (model.deviceType == deviceType) {
      name = model.name;
      layoutName = model.layoutName;
      break;
    }
  }
  // The device type is stored and the opener is called even when no model matched. The opener's
  // result is ignored.
  m_model.deviceType = deviceType;
  if (m_openDatabase) m_openDatabase(name);
  m_model.modelName = name;

  XmlDocument doc;
  if (!LoadDocument(doc, ModelFilePath(layoutName)) || !doc.FindElement("device.info") || !doc.EnterElement()) {
    return;
  }

  if (doc.FindElement("menu")) {
    // The key page and tab 7 are always on once a menu element exists. For example, macro="1" with
    // light_mode="0" shows tabs 1, 2 and 7 and hides tab 3.
    m_model.pageFlags = kKeyPage | kPageTab7;
    if (IsOn(doc, "macro")) m_model.pageFlags |= kMacroPage;
    if (IsOn(doc, "light_mode")) m_model.pageFlags |= kLightPage;
    ApplyPageFlags();
  }
  if (doc.FindElement("function")) m_model.sleepTime = IsOn(doc, "sleep_time");
  if (doc.FindElement("firmware")) {
    m_model.firmwareVersion = doc.GetAttribute("version");
    m_model.firmwareFile = doc.GetAttribute("file");
    m_model.firmwareUrl = doc.GetAttribute("url");
    // The button's visibility is decided after all three firmware fields are stored.
    m_view.SetFirmwareButtonVisible(m_model.HasFirmwareTool());
  }
  if (doc.FindElement("light")) {
    m_model.perKeyColour = IsOn(doc, "rgb_keyboard");
    m_model.defaultMode = Decimal(doc, "default_mode");
    m_model.defaultBrightness = Decimal(doc, "default_brightness");
    m_model.defaultSpeed = Decimal(doc, "default_speed");
    m_view.SetLightSliderMaxima(Decimal(doc, "brightness_max"), Decimal(doc, "speed_max"));
    // The mode list is cleared only when a light element exists, so without one the previous
    // model's list remains.
    m_model.lightModes.clear();
    if (doc.EnterElement()) {
      while (doc.FindElement("info")) {
        m_model.lightModes.push_back({doc.GetAttribute("name"), Decimal(doc, "mode"), Decimal(doc, "attribute")});
      }
      doc.LeaveElement();
    }
  }
  // The reader gets the document still inside device.info, after the light element, so it can go
  // on to the elements that follow.
  if (m_readRest) m_readRest(doc, m_model);
}

void Configuration::ApplyPageFlags() {
  // Each flag test is converted to bool, so a tab shows exactly when its bit is set.
  m_view.SetPageTabVisible(1, m_model.pageFlags & kKeyPage);
  m_view.SetPageTabVisible(2, m_model.pageFlags & kMacroPage);
  m_view.SetPageTabVisible(3, m_model.pageFlags & kLightPage);
  m_view.SetPageTabVisible(7, m_model.pageFlags & kPageTab7);
}
