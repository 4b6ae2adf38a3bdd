/*
 * Runs the profile and macro export and import buttons through the platform's asynchronous file
 * dialog. Ask shows the dialog and sets m_asking. The dialog's callback locks the shared Link and,
 * if the buttons still exist, posts the answer to the window thread. There Answered clears
 * m_asking and runs the chosen action on the path. The destructor nulls the Link under its lock,
 * so an answer that arrives later, or that is already posted, is dropped.
 */
#include "main_window/ExchangeFiles.h"

#include <mutex>
#include <utility>

#include "macros/MacroExchange.h"
#include "main_window/PageHost.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "profiles/ProfileExchange.h"
#include "storage/DataStore.h"

namespace {

using Result = platform::FileDialog::Result;

constexpr int kTitleText = 1106;
constexpr int kImportRefused = 1107;
constexpr int kExportFailed = 1108;
constexpr int kNoDialog = 1109;
constexpr int kImportProfileTitle = 26, kExportProfileTitle = 27;
constexpr int kImportMacroTitle = 939, kExportMacroTitle = 940;
constexpr char kXmlPattern[] = "*.xml";

}  // namespace

// The dialog answers on a thread of its own, possibly after the buttons are
// gone; it reaches them only through here.
struct ExchangeFiles::Link {
  std::mutex lock;
  ExchangeFiles* buttons = nullptr;  // null once they are gone
};

// The Link is shared with every outstanding answer, so it outlives these buttons; it points back
// at them until the destructor runs.
ExchangeFiles::ExchangeFiles(PageHost& window) : m_window(window), m_link(std::make_shared<Link>()) {
  m_link->buttons = this;
}

ExchangeFiles::~ExchangeFiles() {
  // An answer holds the lock only while it hands itself over, which never
  // waits for this thread.
  std::lock_guard<std::mutex> guard(m_link->lock);
  m_link->buttons = nullptr;
}

// Shows the body text with the error detail on a second line; an empty detail shows the body
// alone.
void ExchangeFiles::Complain(int bodyText, const std::string& detail) {
  m_window.Prompts().Message(m_window.Hwnd(), DialogText(kTitleText),
                             detail.empty() ? DialogText(bodyText) : DialogText(bodyText) + "\n" + detail,
                             CUIMessageBox::kOk);
}

void ExchangeFiles::Ask(bool save, int titleText, const std::string& filterName, Chosen chosen) {
  // A request while a dialog is showing is ignored; m_asking stays set until Answered handles the
  // answer.
  if (m_asking) return;
  m_asking = true;
  platform::FileDialog::Done done = [link = m_link, chosen = std::move(chosen)](
                                        Result result, std::string path, std::string error) mutable {
    // Holding the lock while posting keeps the destructor from clearing the pointer between this
    // check and the use of its m_window.
    std::lock_guard<std::mutex> guard(link->lock);
    if (!link->buttons) return;
    link->buttons->m_window.RunOnWindowThread(
        [link, result, path = std::move(path), error = std::move(error), chosen = std::move(chosen)] {
          // The pointer is read again on the window thread, because the buttons may have been
          // destroyed after the answer was posted.
          ExchangeFiles* buttons = nullptr;
          {
            std::lock_guard<std::mutex> guard(link->lock);
            buttons = link->buttons;
          }
          if (buttons) buttons->Answered(result, path, error, chosen);
        });
  };
  platform::FileDialog& files = m_window.Files();
  if (save) {
    files.SaveAsync(DialogText(titleText), filterName, kXmlPattern, std::move(done));
  } else {
    files.OpenAsync(DialogText(titleText), filterName, kXmlPattern, std::move(done));
  }
}

void ExchangeFiles::Answered(Result result, const std::string& path, const std::string& error, const Chosen& next) {
  m_asking = false;
  // Results other than kUnavailable and kChosen do nothing beyond clearing m_asking.
  if (result == Result::kUnavailable) Complain(kNoDialog, error);
  if (result == Result::kChosen) next(path);
}

void ExchangeFiles::ExportProfile(int profileId, const std::string& shownName) {
  // This is checked before the id, so a click during a dialog shows no message either; an id of 0
  // or below gets the message instead of a dialog.
  if (m_asking) return;
  if (profileId <= 0) {
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(kTitleText), DialogText(1110), CUIMessageBox::kOk);
    return;
  }
  // The captured this is used only from Answered, which is reached only while the Link still
  // points at these buttons.
  Ask(true, kExportProfileTitle, "Profile (*.xml)", [this, profileId, shownName](const std::string& path) {
    const ExchangeResult result = ::ExportProfile(GetDataStore(), profileId, shownName, path);
    if (!result.ok) Complain(kExportFailed, result.error);
  });
}

void ExchangeFiles::ImportProfile(Imported imported) {
  Ask(false, kImportProfileTitle, "Custom Key (*.xml)",
      [this, imported = std::move(imported)](const std::string& path) {
        const ProfileImport made = ::ImportProfile(GetDataStore(), path);
        // A failed import reports its error and skips the callback; a success without a positive
        // id, or without a callback, ends quietly.
        if (!made.result.ok) return Complain(kImportRefused, made.result.error);
        if (made.profileId > 0 && imported) imported(made.profileId);
      });
}

void ExchangeFiles::ExportMacro(int macroId) {
  if (m_asking) return;
  if (macroId <= 0) {
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(541), DialogText(540), CUIMessageBox::kOk);
    return;
  }
  Ask(true, kExportMacroTitle, "Macro (*.xml)", [this, macroId](const std::string& path) {
    const ExchangeResult result = ::ExportMacro(GetDataStore(), macroId, path);
    if (!result.ok) Complain(kExportFailed, result.error);
  });
}

void ExchangeFiles::ImportMacro(Imported imported) {
  Ask(false, kImportMacroTitle, "Macros (*.xml)", [this, imported = std::move(imported)](const std::string& path) {
    const MacroImport made = ::ImportMacro(GetDataStore(), path);
    if (!made.result.ok) return Complain(kImportRefused, made.result.error);
    if (made.macroId > 0 && imported) imported(made.macroId);
  });
}
