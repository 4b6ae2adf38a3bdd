// The lighting page holds its controls, each of its class, inside the page
// and its panel; controls that may show together never cover one another;
// every text fits its control in each language; the keyboard picture and
// the effect list follow the current model.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MControlFont.h"
#include "MRender.h"
#include "MTabLayout.h"
#include "app/LanguageText.h"
#include "keyboard_model/KeyboardLayout.h"
#include "main_window/ControlIds.h"
#include "session/DeviceWorker.h"
#include "main_window/LightingPage.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

// The page area and its two panels; every control must lie inside one of these.
constexpr UINT kPageArea = 70, kListPanel = 73, kParameterPanel = 115;
constexpr UINT kChooserLabel = LightingPage::kIdLayoutLabel;

// One control: its class and the panel it must lie in (0: the page).
struct Entry {
  UINT id;
  const char* className;
  UINT within;
};

// An inclusive range; when first is greater than last the vector is empty.
std::vector<UINT> Range(UINT first, UINT last) {
  std::vector<UINT> ids;
  for (UINT id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// Built once on first use. Each entry gives a control id, its expected class and the panel that
// must contain it, where 0 means the page.
const std::vector<Entry>& Inventory() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    const auto add = [&e](std::vector<UINT> ids, const char* className, UINT within) {
      for (UINT id : ids) e.push_back({id, className, within});
    };
    add({kPageArea}, "CArea", 0);
    add({kListPanel, kParameterPanel}, "CArea", kPageArea);
    add({71}, "DListBox", kListPanel);
    add({72}, "KeyboardCtrl", kPageArea);
    add({74, 76, 78, 83, 92, 101, 114, 117, 118, 119, 135, 137, 139, 141, 143, 145, 147, 149, 157, 165, 173, 181,
         189, 197, kChooserLabel},
        "MText", kParameterPanel);
    add({75, 77, 120, 121, 122, 138, 142, 146}, "MSlider", kParameterPanel);
    add(Range(79, 82), "CRadioButton", kParameterPanel);
    add({110, 136, 140, 144, 148}, "MComboBox", kParameterPanel);
    add({111}, "MButton", kParameterPanel);
    // Ranges of colour buttons; the pair {112, 112} adds just the single button 112.
    for (auto [first, last] : {std::pair{84u, 91u}, {93u, 100u}, {102u, 109u}, {112u, 112u}, {126u, 134u},
                               {150u, 156u}, {158u, 164u}, {166u, 172u}, {174u, 180u}, {182u, 188u},
                               {190u, 196u}, {198u, 204u}}) {
      add(Range(first, last), "CColorButton", kParameterPanel);
    }
    add({113}, "CCheckButton", kParameterPanel);
    add({116}, "CirclePalette", kParameterPanel);
    add({123, 124, 125}, "MEdit", kParameterPanel);
    return e;
  }();
  return entries;
}

// Panels are left out of the overlap checks because they contain other controls.
bool IsPanel(UINT id) { return id == kPageArea || id == kListPanel || id == kParameterPanel; }

// The groups an effect shows or hides as one (by its capability bits).
struct Group {
  const char* name;
  std::vector<UINT> ids;
};
std::vector<Group> Groups() {
  // with appends one id list to another, so a label and its range form one group.
  const auto with = [](std::vector<UINT> a, const std::vector<UINT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  return {
      {"list and keyboard", {71, 72}},
      {"brightness", {74, 75}},
      {"speed", {76, 77}},
      {"left and right", {78, 79, 80}},
      {"up and down", {78, 81, 82}},
      {"colour row 1", with({83}, Range(84, 91))},
      {"colour row 2", with({92}, Range(93, 100))},
      {"colour row 3", with({101}, Range(102, 109))},
      {"current colour and colourful", {112, 113}},
      {"wheel, red, green, blue and presets", with({114, 116}, Range(117, 134))},
      {"layout chooser", {kChooserLabel, 110, 111}},
      {"music from colour frames", Range(135, 142)},
      {"music of the keyboard's own", Range(143, 156)},
      {"custom areas", Range(157, 204)},
  };
}

// Whether two groups never show at the same time, so they may share a place.
bool Exclusive(const std::string& a, const std::string& b) {
  const auto either = [&](const char* x, const char* y) { return (a == x && b == y) || (a == y && b == x); };
  const auto isRow = [](const std::string& n) { return n.rfind("colour row", 0) == 0; };
  const auto isMusic = [](const std::string& n) { return n.rfind("music", 0) == 0; };
  // Colour rows exclude one another, and so do the left/right and up/down groups.
  if (isRow(a) && isRow(b)) return true;
  if (either("left and right", "up and down")) return true;
  // The music effects and the custom areas show nothing of the others,
  // the custom areas keep the brightness.
  if (a == "list and keyboard" || b == "list and keyboard") return false;
  if (isMusic(a) || isMusic(b)) return true;
  // Music groups were handled above, so here custom areas exclude every group except brightness.
  if (a == "custom areas" || b == "custom areas") return a != "brightness" && b != "brightness";
  return false;
}

// The language texts of the combo boxes' items.
std::vector<std::pair<UINT, std::vector<int>>> ComboTexts() {
  // Twelve text numbers, shared by combos 136 and 140.
  const std::vector<int> musicColours = {106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 117, 118};
  return {{110, {924, 925, 926}}, {136, musicColours}, {140, musicColours}, {144, {120, 121}}};
}

bool Inside(const CRect& inner, const CRect& outer) {
  // Touching edges still count as inside.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const CRect& a, const CRect& b) {
  // Strict comparisons mean rectangles that share only an edge do not overlap: with a spanning 0
  // to 10 and b starting at 10, 10 < 10 is false, so there is no overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class LightingPageInventory : public MainWindowTest {
 protected:
  MTabLayout& Page() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdLightPage)); }
  MControl* Control(UINT id) { return Page().GetControl(id); }
  CRect RectOf(UINT id) { return Control(id) ? Control(id)->GetRect() : CRect(); }
};

}  // namespace

TEST_F(LightingPageInventory, EveryControlHasItsClassAndItsOwnPlace) {
  const CRect page = Page().GetRect();
  std::vector<UINT> shown;
  for (const Entry& e : Inventory()) {
    MControl* control = Control(e.id);
    ASSERT_NE(control, nullptr) << "control " << e.id << " is missing";
    EXPECT_STREQ(control->GetClassNameW(), e.className) << "control " << e.id;
    const CRect rect = control->GetRect();
    EXPECT_FALSE(rect.IsRectEmpty()) << "control " << e.id << " was never placed";
    EXPECT_TRUE(Inside(rect, e.within ? RectOf(e.within) : page)) << "control " << e.id << " leaves its panel";
    // Collects the visible controls that are not panels, for the check of the page before any
    // effect is chosen.
    if (!IsPanel(e.id) && control->IsVisible()) shown.push_back(e.id);
  }
  // What the page shows before an effect chooses.
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      EXPECT_FALSE(Overlap(RectOf(shown[i]), RectOf(shown[j])))
          << "controls " << shown[i] << " and " << shown[j] << " overlap";
    }
  }
  // What any effect may show: groups that can show together share no pixel.
  const std::vector<Group> groups = Groups();
  for (size_t g = 0; g < groups.size(); ++g) {
    // h starts at g so each group is also checked against itself. Inside one group, a >= b skips
    // repeated pairs, and a == b skips an id shared between two groups.
    for (size_t h = g; h < groups.size(); ++h) {
      if (h != g && Exclusive(groups[g].name, groups[h].name)) continue;
      for (UINT a : groups[g].ids) {
        for (UINT b : groups[h].ids) {
          if (a >= b && g == h) continue;
          if (a == b) continue;
          EXPECT_FALSE(Overlap(RectOf(a), RectOf(b)))
              << "control " << a << " (" << groups[g].name << ") and " << b << " (" << groups[h].name << ") overlap";
        }
      }
    }
  }
}

TEST_F(LightingPageInventory, EveryTextFitsItsControlInEachLanguage) {
  auto* list = static_cast<DListBox*>(Control(71));
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->GetItemCount(), 0);
  // Three language ids; the texts are reloaded before each round of measuring.
  for (int language : {1033, 2052, 1046}) {
    SetLanguageId(language);
    m_window->RefreshTexts();
    // Measures the text in the control's own font. The width must fit the room given and the
    // height must fit the control.
    const auto fits = [language](MControlFont& control, const std::string& text, int room, const std::string& what) {
      EXPECT_FALSE(text.empty()) << what << " in " << language;
      const CSize size = MRender::GetTextBounds(control.GetGDIFont(), text);
      EXPECT_LE(size.cx, room) << what << " '" << text << "' in " << language;
      EXPECT_LE(size.cy, control.GetRect().Height()) << what << " in " << language;
    };
    for (const Entry& e : Inventory()) {
      const std::string kind = e.className;
      MControl* raw = Control(e.id);
      ASSERT_NE(raw, nullptr) << e.id;
      // Areas and pictures carry no text.
      auto* control = dynamic_cast<MControlFont*>(raw);
      if (!control) continue;
      const std::string what = "control " + std::to_string(e.id);
      if (kind == "MText") fits(*control, control->GetTitle(), control->GetRect().Width(), what);
      if (kind == "CCheckButton") {
        // The box's picture (20 pixels in the skin) and a gap come before
        // the title.
        fits(*control, control->GetTitle(), control->GetRect().Width() - 20 - 8, what);
      }
    }
    // A combo box's text stops short of its arrow.
    for (const auto& [id, numbers] : ComboTexts()) {
      auto* combo = static_cast<MControlFont*>(Control(id));
      ASSERT_NE(combo, nullptr) << id;
      for (int number : numbers) {
        fits(*combo, LanguageText("KB.DIALOG", number), combo->GetRect().Width() - 36,
             "control " + std::to_string(id) + " item " + std::to_string(number));
      }
    }
    // Effect names start after the list's icon column.
    const int bar = list->GetScrollVertical() && list->GetScrollVertical()->IsVisible() ? MPanel::kBarThickness : 0;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      fits(*list, list->GetItemText(i), list->GetRect().Width() - DListBox::kIconColumn - bar,
           "effect " + std::to_string(i));
    }
  }
  // Language 1033 is restored so later tests start with it.
  SetLanguageId(1033);
}

TEST_F(LightingPageInventory, TheKeyboardAndTheEffectsAreTheCurrentModels) {
  for (int deviceType : {201, 100}) {
    // Switches only when the model isn't current already; Settle lets the page rebuild.
    if (deviceType != m_session->Config().Model().deviceType) {
      m_session->SwitchModel(deviceType);
      m_window->Settle();
    }
    const ModelState& model = m_session->Config().Model();
    ASSERT_EQ(model.deviceType, deviceType);
    // The last DeviceInfo with this type wins, and its layout file gives the key count and height
    // to compare against.
    const DeviceInfo* info = nullptr;
    for (const DeviceInfo& d : m_session->Config().Models()) {
      if (d.deviceType == deviceType) info = &d;
    }
    ASSERT_NE(info, nullptr);
    KeyboardLayout layout;
    ASSERT_TRUE(LoadKeyboardLayoutFile(m_session->Config().ModelFilePath(info->layoutName), 0, {}, layout));

    auto* keyboard = static_cast<KeyboardCtrl*>(Control(72));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetItemCount(), static_cast<int>(layout.keys.size())) << deviceType;
    // A non-negative picture offset means the picture fits across the control.
    EXPECT_GE(keyboard->GetPictureOffset().x, 0) << "the picture fits across, model " << deviceType;
    EXPECT_GE(keyboard->GetRect().Height(), layout.height) << "and down, model " << deviceType;
    EXPECT_FALSE(Overlap(keyboard->GetRect(), RectOf(kParameterPanel))) << deviceType;

    auto* list = static_cast<DListBox*>(Control(71));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(model.lightModes.size())) << deviceType;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      // Each light mode's name holds a text number, which atoi reads before the text is looked up.
      EXPECT_EQ(list->GetItemText(i), LanguageText("KB.DIALOG", std::atoi(model.lightModes[i].name.c_str())));
      EXPECT_EQ(list->GetItemData(i), model.lightModes[i].mode);
    }
    // The selected effect is the model's default mode.
    EXPECT_EQ(list->GetCurData(), model.defaultMode) << deviceType;
  }
}
