// The key, macro and settings pages hold their controls, each of its class,
// placed inside the page without covering one another, with every title
// fitting its control in each language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCheckButton.h"
#include "KeyboardCtrl.h"
#include "MControlFont.h"
#include "MRender.h"
#include "MTabLayout.h"
#include "app/LanguageText.h"
#include "keyboard_model/KeyboardLayout.h"
#include "main_window/ControlIds.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

// One control of a page. A panel lies behind other controls; every other
// control must not share a pixel with another that shows.
struct Entry {
  UINT page;
  UINT id;
  const char* className;
  bool panel = false;
};

// The list is built once, on the first call, as a function-local static, and every test of this
// file reads the same entries.
const std::vector<Entry>& Inventory() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    // Expands one id list into one Entry per id, all sharing the page, class and panel flag.
    const auto add = [&e](UINT page, std::initializer_list<UINT> ids, const char* className, bool panel = false) {
      for (UINT id : ids) e.push_back({page, id, className, panel});
    };
    // Panels are exempt only from the overlap check. They must still be placed and lie inside
    // their page.
    add(kIdKeyPage, {59, 65}, "CArea", true);
    add(kIdKeyPage, {60, 61, 62, 63, 64}, "CImageButton");
    add(kIdKeyPage, {66}, "DListBox");
    add(kIdKeyPage, {67}, "KeyboardCtrl");
    add(kIdKeyPage, {69}, "KeyFuncControl");

    add(kIdMacroPage, {205, 232, 238}, "CArea", true);
    add(kIdMacroPage, {206, 208, 224, 229, 233, 239, 240, 241}, "MText");
    add(kIdMacroPage, {207}, "DListBox");
    add(kIdMacroPage, {209, 215}, "MComboBox");
    add(kIdMacroPage, {210, 211, 212, 225, 226, 227}, "CRadioButton");
    add(kIdMacroPage, {213, 214, 223, 228}, "MEdit");
    add(kIdMacroPage, {216, 217, 218, 219, 220, 221, 222, 230, 231, 243}, "MButton");
    add(kIdMacroPage, {234, 235, 236, 237}, "CImageButton");
    add(kIdMacroPage, {242}, "CRecordList");

    add(kIdSettingsPage, {244}, "CArea", true);
    add(kIdSettingsPage, {245}, "MText");
    add(kIdSettingsPage, {246}, "MComboBox");
    add(kIdSettingsPage, {247}, "CCheckButton");
    add(kIdSettingsPage, {248, 249}, "MButton");
    add(kIdSettingsPage, {250, 251}, "UpgradeButton");
    add(kIdSettingsPage, {252}, "KeyboardCtrl");
    return e;
  }();
  return entries;
}

// Edges are inclusive, so a control exactly the size of its page counts as inside.
bool Inside(const CRect& inner, const CRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Rects are half-open: a = (0,0,10,10) and b = (10,0,20,10) give 10 < 10, which is false, so
// controls that only touch do not overlap.
bool Overlap(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const Entry& e) { return "page " + std::to_string(e.page) + " control " + std::to_string(e.id); }

class PagesInventory : public MainWindowTest {
 protected:
  MTabLayout& Page(UINT id) { return *static_cast<MTabLayout*>(m_window->GetControl(id)); }
  MControl* Control(const Entry& e) { return Page(e.page).GetControl(e.id); }
};

}  // namespace

TEST_F(PagesInventory, EveryControlHasItsClassAndItsOwnPlaceInsideThePage) {
  struct Shown {
    const Entry* entry;
    CRect rect;
  };
  std::vector<Shown> shown;
  for (const Entry& e : Inventory()) {
    MControl* control = Control(e);
    ASSERT_NE(control, nullptr) << Describe(e) << " is missing";
    EXPECT_STREQ(control->GetClassNameW(), e.className) << Describe(e);
    const CRect rect = control->GetRect();
    const CRect page = Page(e.page).GetRect();
    // An empty rect means layout never gave the control a place.
    EXPECT_FALSE(rect.IsRectEmpty()) << Describe(e) << " was never placed";
    EXPECT_TRUE(Inside(rect, page)) << Describe(e) << " leaves its page";
    // Only visible controls that are not panels go into the overlap check, so hidden alternatives
    // may share a place.
    if (!e.panel && control->IsVisible()) shown.push_back({&e, rect});
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      // Controls on different pages never show together, so only pairs on the same page are
      // compared.
      if (shown[i].entry->page != shown[j].entry->page) continue;
      EXPECT_FALSE(Overlap(shown[i].rect, shown[j].rect))
          << Describe(*shown[i].entry) << " and control " << shown[j].entry->id << " overlap";
    }
  }
}

TEST_F(PagesInventory, TheKeyboardPicturesShowTheCurrentModelWhole) {
  const struct {
    int deviceType;
    const char* layoutName;
  } models[] = {{201, "clavio_k7"}, {100, "clavio_k5"}, {201, "clavio_k7"}};
  for (const auto& m : models) {
    // The first model is switched to only if it is not already current, so the first case checks
    // the picture as the window started.
    if (m_session->Config().Model().deviceType != m.deviceType) {
      m_session->SwitchModel(m.deviceType);
      // After the switch the layout is re-run at the window's fixed size, so each picture is
      // placed for its model.
      m_window->UISize(CRect(0, 0, KeyboardDlg::kWidth, KeyboardDlg::kHeight));
    }
    KeyboardLayout model;
    // The same layout file is loaded here so the key count and height can be compared with the
    // control's.
    ASSERT_TRUE(LoadKeyboardLayoutFile(m_session->Config().ModelFilePath(m.layoutName), 0, {}, model));
    for (UINT page : {kIdKeyPage, kIdSettingsPage}) {
      auto* keyboard = static_cast<KeyboardCtrl*>(Page(page).GetControl(page == kIdKeyPage ? 67 : 252));
      ASSERT_NE(keyboard, nullptr);
      const std::string where = std::string(m.layoutName) + " on page " + std::to_string(page);
      EXPECT_EQ(keyboard->GetItemCount(), static_cast<int>(model.keys.size())) << where;
      // An offset of zero or more means the picture is not wider than its control.
      EXPECT_GE(keyboard->GetPictureOffset().x, 0) << "the picture fits across, " << where;
      EXPECT_GE(keyboard->GetRect().Height(), model.height) << "and down, " << where;
    }
  }
}

TEST_F(PagesInventory, EveryTitleFitsItsControlInEachLanguage) {
  // The language is global, so it is reset at the end and does not leak into later tests.
  for (int language : {1033, 2052, 1046}) {
    SetLanguageId(language);
    m_window->RefreshTexts();
    for (const Entry& e : Inventory()) {
      const std::string kind = e.className;
      const bool checkBox = kind == "CCheckButton" || kind == "CRadioButton";
      // Only classes that draw a title are measured.
      if (!checkBox && kind != "MText" && kind != "MButton" && kind != "UpgradeButton") continue;
      auto* control = static_cast<MControlFont*>(Control(e));
      ASSERT_NE(control, nullptr) << Describe(e);
      ASSERT_FALSE(control->GetTitle().empty()) << Describe(e) << " in " << language;
      // A box takes its picture's width and a small gap before the title;
      // a button keeps its title off its rounded ends.
      const int room = control->GetRect().Width() - (checkBox ? control->GetImageSize().cx + 6 : 0) -
                       (kind == "MText" || checkBox ? 0 : 16);
      const CSize text = MRender::GetTextBounds(control->GetGDIFont(), control->GetTitle());
      EXPECT_LE(text.cx, room) << Describe(e) << " '" << control->GetTitle() << "' in " << language;
      EXPECT_LE(text.cy, control->GetRect().Height()) << Describe(e) << " in " << language;
    }
  }
  SetLanguageId(1033);
}
