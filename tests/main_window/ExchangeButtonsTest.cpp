// The export and import buttons of the key and macro pages, through the
// file dialog to the files and back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DListBox.h"
#include "MTabLayout.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyPage.h"
#include "main_window/PageBuilder.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

// m_files answers the file dialog with answer. It can hold answers until Release and records each
// request in asked, and the tests use these to drive each button through the dialog.
class ExchangeButtonsTest : public MainWindowTest {
 protected:
  DListBox& Profiles() {
    // The profile list is control 66 of the key page and the macro list is control 207 of the
    // macro page; these casts rely on those ids holding DListBox controls.
    return *static_cast<DListBox*>(static_cast<MTabLayout*>(m_window->GetControl(kIdKeyPage))->GetControl(66));
  }
  DListBox& Macros() {
    return *static_cast<DListBox*>(static_cast<MTabLayout*>(m_window->GetControl(kIdMacroPage))->GetControl(207));
  }
  // A click only: the dialog's answer waits on the window's thread.
  void Click(UINT id) { m_window->OnMessage(id, kNotifyClicked, 0, 0); }
  // A click, and the window handles the dialog's answer.
  void Use(UINT id) {
    Click(id);
    // The dialog's answer reaches the window as queued work, so without this step the file would
    // not yet be written or read when the test checks.
    m_window->RunQueuedWork();
  }
  std::string File(const std::string& name) { return m_data.Path() + "/" + name; }
  // A macro row's item data is the macro's id, the same value that key assignments store as
  // macro_value.
  int SelectedMacro() { return static_cast<int>(Macros().GetItemData(Macros().GetCurSel())); }
  size_t StoredLines(int macroId) {
    std::vector<MacroRecord> records;
    GetDataStore().GetMacroRecords(macroId, records);
    return records.size();
  }

  static constexpr UINT kImportProfile = 63, kExportProfile = 64;
  static constexpr UINT kNewMacro = 217, kImportMacro = 220, kExportMacro = 221;
  static constexpr UINT kStartRecording = 230, kStopRecording = 231;
  static constexpr int kLinuxA = 30;  // KEY_A

  // The user answers the held dialog; the answer comes on the dialog's own
  // thread, as zenity's does.
  void AnswerFromTheDialogsThread() {
    // The release runs on a separate thread that is joined, so the answer arrives off the window's
    // thread and takes effect only at the next RunQueuedWork.
    std::thread dialog([this] { m_files.Release(); });
    dialog.join();
  }
};

TEST_F(ExchangeButtonsTest, AProfileWithItsMacro_GoesOutAndComesBackAsANewProfile) {
  Macro macro;
  macro.name = "Hi";
  macro.play_times = 1;
  // AddMacroFull returns the new id, which the key below plays through macro_type 3.
  const int macroId = GetDataStore().AddMacroFull(macro);
  MacroRecord line;
  line.macro_id = macroId;
  line.type = 2;
  line.value = 0x41;
  line.desc = "A";
  GetDataStore().AddMacroRecord(line);
  KeyAssignment key;
  key.profile = m_window->Keys().CurrentProfile();
  key.key_code = 0x04;
  key.macro_type = 3;
  key.macro_value = macroId;
  ASSERT_GT(GetDataStore().SaveKeyAssignment(key), 0);

  // The import expects the name gaming, so only the part of the file name before its first dot
  // becomes the profile name.
  m_files.answer = File("gaming.second.xml");
  Use(kExportProfile);
  ASSERT_TRUE(std::filesystem::exists(m_files.answer));
  GetDataStore().DeleteMacro(macroId);  // the importing side no longer has it

  Use(kImportProfile);
  // The three starting profiles plus the imported one make four.
  ASSERT_EQ(Profiles().GetItemCount(), 4);
  EXPECT_EQ(Profiles().GetItemText(Profiles().GetCurSel()), "gaming");
  const int imported = m_window->Keys().CurrentProfile();
  std::vector<KeyAssignment> keys;
  GetDataStore().GetKeyAssignments(imported, 0, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_NE(keys[0].macro_value, macroId) << "the key plays the macro the file brought";
  EXPECT_GE(Macros().FindItemData(keys[0].macro_value), 0) << "and the macro page lists it";
  // The filter table still holds only 0x04, which now comes from the imported profile that the
  // import made current.
  EXPECT_EQ(m_filter.TableCodes(), std::vector<int>{0x04});
}

TEST_F(ExchangeButtonsTest, ARefusedFile_ChangesNothingAndSaysWhy) {
  // The file stops inside an element, so parsing it must fail.
  std::ofstream(File("broken.xml")) << "<?xml version=\"1.0\"?><profile><keyitems><item key_code=\"x\"";
  m_files.answer = File("broken.xml");
  Use(kImportProfile);
  EXPECT_EQ(Profiles().GetItemCount(), 3);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  // rfind with position 0 tests that the message starts with text 1107 and allows detail after it.
  EXPECT_EQ(m_prompts.messages[0].message.rfind(DialogText(1107), 0), 0u);

  m_files.answer.clear();  // cancelled
  Use(kImportProfile);
  // A cancelled dialog adds no message.
  EXPECT_EQ(m_prompts.messages.size(), 1u);

  m_files.unavailable = true;
  Use(kExportProfile);
  ASSERT_EQ(m_prompts.messages.size(), 2u);
  // When the dialog cannot be shown, the message carries the dialog's own error text.
  EXPECT_NE(m_prompts.messages[1].message.find(m_files.LastError()), std::string::npos);
}

TEST_F(ExchangeButtonsTest, AMacroGoesOutAndComesBackUnderTheFilesName) {
  // Tab 2 is the macro page, and the new macro made there is the one exported.
  m_window->SelectTab(2);
  Click(kNewMacro);
  m_files.answer = File("combo.xml");
  Use(kExportMacro);
  ASSERT_TRUE(std::filesystem::exists(m_files.answer));
  Use(kImportMacro);
  ASSERT_EQ(Macros().GetItemCount(), 2);
  // The imported macro takes its name from the file, combo, and is selected.
  EXPECT_EQ(Macros().GetItemText(Macros().GetCurSel()), "combo");

  // A folder that does not exist makes the write fail, and the message then starts with text 1108.
  m_files.answer = m_data.Path() + "/no-such-folder/out.xml";
  Use(kExportMacro);
  ASSERT_FALSE(m_prompts.messages.empty());
  EXPECT_EQ(m_prompts.messages.back().message.rfind(DialogText(1108), 0), 0u);
}

TEST_F(ExchangeButtonsTest, WhileTheDialogShows_TheWindowRunsOnAndOneDialogAtATime) {
  m_window->SelectTab(2);
  Click(kNewMacro);
  m_files.answer = File("profile.xml");
  Use(kExportProfile);
  m_files.answer = File("macro.xml");
  Use(kExportMacro);
  ASSERT_TRUE(std::filesystem::exists(File("profile.xml")) && std::filesystem::exists(File("macro.xml")));

  const struct {
    const char* what;
    UINT button;
    std::string answer;
    std::function<bool()> done;
  } buttons[] = {
      {"export a profile", kExportProfile, File("profile.out.xml"),
       [this] { return std::filesystem::exists(File("profile.out.xml")); }},
      {"import a profile", kImportProfile, File("profile.xml"), [this] { return Profiles().GetItemCount() == 4; }},
      {"export a macro", kExportMacro, File("macro.out.xml"),
       [this] { return std::filesystem::exists(File("macro.out.xml")); }},
      {"import a macro", kImportMacro, File("macro.xml"), [this] { return Macros().GetItemCount() == 2; }},
  };
  // From here each answer waits for AnswerFromTheDialogsThread, so after a click the dialog stays
  // open.
  m_files.HoldAnswers(true);
  for (const auto& row : buttons) {
    SCOPED_TRACE(row.what);
    m_files.answer = row.answer;
    const size_t asked = m_files.asked.size();
    Click(row.button);
    // Clicking all four buttons again while the dialog shows must not open another dialog.
    for (UINT again : {kExportProfile, kImportProfile, kExportMacro, kImportMacro}) Click(again);
    EXPECT_EQ(m_files.asked.size(), asked + 1) << "no second dialog while one shows";
    ASSERT_EQ(m_files.Held(), 1u);

    std::vector<std::string> events;
    // An event is marked file done when the row's result is already visible, which shows when the
    // file work happened.
    auto note = [&](const std::string& event) { events.push_back(row.done() ? event + " (file done)" : event); };
    m_window->RunOnWindowThread([&] { note("window work"); });
    m_window->RunQueuedWork();
    AnswerFromTheDialogsThread();
    note("answered");
    m_window->RunQueuedWork();
    note("window caught up");
    // Work queued on the window while the dialog shows still runs, the answer alone changes
    // nothing, and the next RunQueuedWork finishes the file.
    EXPECT_EQ(events, (std::vector<std::string>{"window work", "answered", "window caught up (file done)"}));
  }
  EXPECT_TRUE(m_prompts.messages.empty());
}

// An import may land while a recording begun since the click runs (the
// window stayed usable): the recording keeps its macro and its lines.
TEST_F(ExchangeButtonsTest, AnImportLandingDuringARecording_LeavesTheRecordingItsMacro) {
  m_window->SelectTab(2);
  Click(kNewMacro);
  m_files.answer = File("macro.xml");
  Use(kExportMacro);
  m_files.answer = File("profile.xml");
  Use(kExportProfile);

  // The count of 3 macros is the first macro plus the one made for recording plus the imported
  // one. The count of 4 profiles is the starting three plus the import.
  const struct {
    const char* what;
    UINT button;
    std::string file;
    std::function<bool()> imported;
  } imports[] = {
      {"a macro", kImportMacro, File("macro.xml"), [this] { return Macros().GetItemCount() == 3; }},
      {"a profile", kImportProfile, File("profile.xml"), [this] { return Profiles().GetItemCount() == 4; }},
  };
  m_files.HoldAnswers(true);
  for (const auto& row : imports) {
    SCOPED_TRACE(row.what);
    Click(kNewMacro);  // the macro to record into, listed last
    const int recorded = SelectedMacro();
    m_files.answer = row.file;
    Click(row.button);
    // The recording starts while the import's answer is still held, and it grabs the recorder.
    Click(kStartRecording);
    ASSERT_TRUE(m_recorder.IsGrabbed());
    // A press and a release, 100000 apart in the recorder's time, become the two lines checked
    // below.
    m_recorder.Press(kLinuxA, true, 1'000'000);
    m_recorder.Press(kLinuxA, false, 1'100'000);
    AnswerFromTheDialogsThread();
    m_window->RunQueuedWork();
    Click(kStopRecording);

    EXPECT_TRUE(row.imported());
    // The import that lands must not move the selection away from the recording's macro or take
    // its lines.
    EXPECT_EQ(SelectedMacro(), recorded);
    EXPECT_EQ(StoredLines(recorded), 2u) << "a press and a release";
  }
  EXPECT_TRUE(m_prompts.messages.empty());
}

// The dialog belongs to the program and outlives the window, which may go at
// any moment of the dialog's life.
enum class Step { kAnswer, kShutdown, kDestroy };
// An order of steps; the lambda at the end of the instantiation turns its name into the test's
// name.
struct Moment {
  const char* name;
  std::vector<Step> steps;
};

// Parameterised over the order in which the answer, Shutdown and the window's destruction happen.
class WindowGoneTest : public ExchangeButtonsTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(WindowGoneTest, AnAnswerForAWindowThatWent_ReachesNothing) {
  m_files.HoldAnswers(true);
  m_files.answer = File("late.xml");
  // The answer is held, so the dialog is still open when the window goes.
  Click(kExportProfile);
  ASSERT_EQ(m_files.Held(), 1u);
  for (Step step : GetParam().steps) {
    switch (step) {
      case Step::kAnswer: AnswerFromTheDialogsThread(); break;
      case Step::kShutdown: m_window->Shutdown(); break;
      case Step::kDestroy:
        m_window->DestroyWindow();
        // reset destroys the window object as well as its system window.
        m_window.reset();
        break;
    }
  }
  // In every order no file appears: the answer's queued work never reaches a live window.
  EXPECT_FALSE(std::filesystem::exists(File("late.xml")));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, WindowGoneTest,
    ::testing::Values(Moment{"AnsweredAfterTheWindowWent", {Step::kShutdown, Step::kDestroy, Step::kAnswer}},
                      Moment{"AnsweredWhileTheWindowCloses", {Step::kShutdown, Step::kAnswer, Step::kDestroy}},
                      Moment{"AnsweredBeforeTheWindowCaughtUp", {Step::kAnswer, Step::kShutdown, Step::kDestroy}}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
