#include "main_window/ExchangeFiles.h"

#include "macros/MacroExchange.h"
#include "main_window/PageHost.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "platform/FileDialog.h"
#include "profiles/ProfileExchange.h"
#include "storage/DataStore.h"

namespace {

constexpr int kTitleText = 1106;
constexpr int kImportRefused = 1107;
constexpr int kExportFailed = 1108;
constexpr int kNoDialog = 1109;
constexpr int kImportProfileTitle = 26, kExportProfileTitle = 27;
constexpr int kImportMacroTitle = 939, kExportMacroTitle = 940;
constexpr char kXmlPattern[] = "*.xml";

}  // namespace

void ExchangeFiles::Complain(int bodyText, const std::string& detail) {
  m_window.Prompts().Message(m_window.Hwnd(), DialogText(kTitleText),
                             detail.empty() ? DialogText(bodyText) : DialogText(bodyText) + "\n" + detail,
                             CUIMessageBox::kOk);
}

bool ExchangeFiles::ChoosePath(bool save, int titleText, const std::string& filterName, std::string& path) {
  platform::FileDialog& files = m_window.Files();
  const platform::FileDialog::Result result = save
                                                  ? files.Save(DialogText(titleText), filterName, kXmlPattern, path)
                                                  : files.Open(DialogText(titleText), filterName, kXmlPattern, path);
  if (result == platform::FileDialog::Result::kUnavailable) Complain(kNoDialog, files.LastError());
  return result == platform::FileDialog::Result::kChosen;
}

void ExchangeFiles::ExportProfile(int profileId, const std::string& shownName) {
  if (profileId <= 0) {
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(kTitleText), DialogText(1110), CUIMessageBox::kOk);
    return;
  }
  std::string path;
  if (!ChoosePath(true, kExportProfileTitle, "Profile (*.xml)", path)) return;
  const ExchangeResult result = ::ExportProfile(GetDataStore(), profileId, shownName, path);
  if (!result.ok) Complain(kExportFailed, result.error);
}

int ExchangeFiles::ImportProfile() {
  std::string path;
  if (!ChoosePath(false, kImportProfileTitle, "Custom Key (*.xml)", path)) return 0;
  const ProfileImport imported = ::ImportProfile(GetDataStore(), path);
  if (!imported.result.ok) {
    Complain(kImportRefused, imported.result.error);
    return 0;
  }
  return imported.profileId;
}

void ExchangeFiles::ExportMacro(int macroId) {
  if (macroId <= 0) {
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(541), DialogText(540), CUIMessageBox::kOk);
    return;
  }
  std::string path;
  if (!ChoosePath(true, kExportMacroTitle, "Macro (*.xml)", path)) return;
  const ExchangeResult result = ::ExportMacro(GetDataStore(), macroId, path);
  if (!result.ok) Complain(kExportFailed, result.error);
}

int ExchangeFiles::ImportMacro() {
  std::string path;
  if (!ChoosePath(false, kImportMacroTitle, "Macros (*.xml)", path)) return 0;
  const MacroImport imported = ::ImportMacro(GetDataStore(), path);
  if (!imported.result.ok) {
    Complain(kImportRefused, imported.result.error);
    return 0;
  }
  return imported.macroId;
}
