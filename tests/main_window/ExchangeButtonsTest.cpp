// The export and import buttons of the key and macro pages, through the
// file dialog to the files and back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DListBox.h"
#include "MTabLayout.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyPage.h"
#include "main_window/PageBuilder.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

class ExchangeButtonsTest : public MainWindowTest {
 protected:
  DListBox& Profiles() {
    return *static_cast<DListBox*>(static_cast<MTabLayout*>(m_window->GetControl(kIdKeyPage))->GetControl(66));
  }
  DListBox& Macros() {
    return *static_cast<DListBox*>(static_cast<MTabLayout*>(m_window->GetControl(kIdMacroPage))->GetControl(207));
  }
  void Click(UINT id) { m_window->OnMessage(id, kNotifyClicked, 0, 0); }
  std::string File(const std::string& name) { return m_data.Path() + "/" + name; }
};

TEST_F(ExchangeButtonsTest, AProfileWithItsMacro_GoesOutAndComesBackAsANewProfile) {
  Macro macro;
  macro.name = "Hi";
  macro.play_times = 1;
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

  m_files.answer = File("gaming.second.xml");
  Click(64);
  ASSERT_TRUE(std::filesystem::exists(m_files.answer));
  GetDataStore().DeleteMacro(macroId);  // the importing side no longer has it

  Click(63);
  ASSERT_EQ(Profiles().GetItemCount(), 4);
  EXPECT_EQ(Profiles().GetItemText(Profiles().GetCurSel()), "gaming");
  const int imported = m_window->Keys().CurrentProfile();
  std::vector<KeyAssignment> keys;
  GetDataStore().GetKeyAssignments(imported, 0, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_NE(keys[0].macro_value, macroId) << "the key plays the macro the file brought";
  EXPECT_GE(Macros().FindItemData(keys[0].macro_value), 0) << "and the macro page lists it";
  EXPECT_EQ(m_filter.TableCodes(), std::vector<int>{0x04});
}

TEST_F(ExchangeButtonsTest, ARefusedFile_ChangesNothingAndSaysWhy) {
  std::ofstream(File("broken.xml")) << "<?xml version=\"1.0\"?><profile><keyitems><item key_code=\"x\"";
  m_files.answer = File("broken.xml");
  Click(63);
  EXPECT_EQ(Profiles().GetItemCount(), 3);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_EQ(m_prompts.messages[0].message.rfind(DialogText(1107), 0), 0u);

  m_files.answer.clear();  // cancelled
  Click(63);
  EXPECT_EQ(m_prompts.messages.size(), 1u);

  m_files.unavailable = true;
  Click(64);
  ASSERT_EQ(m_prompts.messages.size(), 2u);
  EXPECT_NE(m_prompts.messages[1].message.find(m_files.LastError()), std::string::npos);
}

TEST_F(ExchangeButtonsTest, AMacroGoesOutAndComesBackUnderTheFilesName) {
  m_window->SelectTab(2);
  Click(217);
  m_files.answer = File("combo.xml");
  Click(221);
  ASSERT_TRUE(std::filesystem::exists(m_files.answer));
  Click(220);
  ASSERT_EQ(Macros().GetItemCount(), 2);
  EXPECT_EQ(Macros().GetItemText(Macros().GetCurSel()), "combo");

  m_files.answer = m_data.Path() + "/no-such-folder/out.xml";
  Click(221);
  ASSERT_FALSE(m_prompts.messages.empty());
  EXPECT_EQ(m_prompts.messages.back().message.rfind(DialogText(1108), 0), 0u);
}

}  // namespace
