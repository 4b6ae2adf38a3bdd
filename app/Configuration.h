#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ConfigurationRecords.h"

class ConfigurationView;
class DeviceCatalogue;
class XmlDocument;

// Reads the product name from "<programFolder>/config.xml" (config →
// software → name) and makes it the product name. False, with the name
// unchanged, when the file, the elements or the attribute are missing.
bool ReadProductName(const std::string& programFolder);

// The keyboard models the program serves (config.xml) and the model that is
// loaded now (its file in layouts/). Owned by the main window and used on
// its thread.
class Configuration {
 public:
  // Opens the database of a model by its name, closing the one open before.
  using DatabaseOpener = std::function<bool(const std::string& modelName)>;

  Configuration(std::string programFolder, ConfigurationView& view, DeviceCatalogue& catalogue,
                DatabaseOpener openDatabase);

  // Reads config.xml into the model and mode records, the catalogue and the
  // view, then loads model 201 and registers for device notifications. A
  // missing or malformed file leaves no models; the program runs without a
  // keyboard.
  void ReadConfiguration();

  // Makes the first model of `deviceType` the current one: opens its
  // database and reads its model file. A missing model file leaves the page
  // flags, lighting defaults and firmware data as they were.
  void LoadModel(int deviceType);

  // Reads the rest of a model file: called by LoadModel with the document
  // inside `device.info`, after the elements read here (the keyboard picture
  // and its keys come next in the file).
  using ModelSectionReader = std::function<void(XmlDocument& doc, const ModelState& model)>;
  void SetModelSectionReader(ModelSectionReader reader) { m_readRest = std::move(reader); }

  // Frees the model and mode records.
  void Clear();

  const std::vector<DeviceInfo>& Models() const { return m_models; }
  std::vector<ModeRecord>& Modes() { return m_modes; }
  const std::vector<ModeRecord>& Modes() const { return m_modes; }
  const SoftwareInfo& Software() const { return m_software; }
  const ModelState& Model() const { return m_model; }
  ModelState& Model() { return m_model; }

  std::string ConfigPath() const;
  std::string ModelFilePath(const std::string& layoutName) const;

 private:
  void ReadModels(XmlDocument& doc);
  void ReadSoftware(XmlDocument& doc);
  void ApplyPageFlags();

  std::string m_programFolder;
  ConfigurationView& m_view;
  DeviceCatalogue& m_catalogue;
  DatabaseOpener m_openDatabase;
  ModelSectionReader m_readRest;

  std::vector<DeviceInfo> m_models;
  std::vector<ModeRecord> m_modes;
  SoftwareInfo m_software;
  ModelState m_model;
};
