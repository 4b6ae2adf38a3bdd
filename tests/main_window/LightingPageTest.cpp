// The lighting page end to end on the simulated keyboard: effects chosen in
// the list, parameters and colours changed, keys painted and areas picked
// end as stored rows and as the state the keyboard was sent.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CDeviceCtrl.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MEdit.h"
#include "MSlider.h"
#include "MTabLayout.h"
#include "lighting/LightSettings.h"
#include "lighting/LiveColourSource.h"
#include "lighting/MusicLevelMeter.h"
#include "lighting/ScreenColours.h"
#include "lighting/Visualizer.h"
#include "MComboBox.h"
#include "MText.h"
#include "platform/ScreenCapture.h"
#include "support/Tone.h"
#include "main_window/ControlIds.h"
#include "main_window/LightingPage.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

// Drives the lighting page of the main window against simulated keyboards and checks what each
// user step leaves behind: the rows in the data store, the commands queued for the device worker,
// and the state the simulated firmware holds once the window has settled. Each test opens the page
// through Open, which plugs a keyboard, makes its model the shown one and switches to tab 3.
// Controls are then driven by clicks or by the notices the page handles. Settle runs the queued
// work, so checks before it see only what was stored or queued, and checks after it see what
// reached the keyboard. Live effects are fed by colour sources the test owns, and each frame is
// pushed by calling StreamLiveColours directly.
constexpr uint16_t kCable100 = 0x0100;
constexpr uint16_t kReceiver211 = 0x0211;

class LightingPageTest : public MainWindowTest {
 protected:
  // Plugs a keyboard, makes its model the shown one (a click on its row of
  // the device list, the only connected one) and opens the page.
  void Open(uint16_t product, int deviceType) {
    Plug(product);
    m_window->Settle();
    // The device list is clicked only when the session shows another model, so a test that plugs a
    // second keyboard still ends on the model it asked for.
    if (m_session->State().deviceType != deviceType) {
      auto* devices = static_cast<CDeviceCtrl*>(
          static_cast<MTabLayout*>(m_window->GetControl(kIdHomePage))->GetControl(kIdDeviceList));
      m_window->SelectTab(0);
      // The point 25 pixels below the list's top lands in its first row; the later test that wants
      // the second row clicks 75 pixels below it.
      ClickAt(CPoint(devices->GetRect().left + 20, devices->GetRect().top + 25));
      m_window->Settle();
    }
    ASSERT_EQ(m_session->State().deviceType.load(), deviceType);
    m_window->SelectTab(3);
    m_window->Settle();
    m_product = product;
    // Frames sent while plugging and opening are dropped here, so frame counts taken later in a
    // test see only its own sends.
    m_keyboard.ClearFrames();
  }

  MTabLayout& Page() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdLightPage)); }
  template <class T>
  T& Control(UINT id) {
    return *static_cast<T*>(Page().GetControl(id));
  }
  DListBox& Effects() { return Control<DListBox>(71); }
  KeyboardCtrl& Picture() { return Control<KeyboardCtrl>(72); }
  // Reads the simulated firmware of the keyboard Open plugged, found by the fixture's vendor and
  // the remembered product.
  platform::sim::KeyboardFirmware::State Keyboard() { return m_keyboard.GetState(kVendor, m_product); }
  std::vector<int> Queued() { return m_session->Worker().QueuedCommands(); }
  LightSetting Row(int mode) {
    LightSetting row;
    // A missing row fails the test, but a default-built row is still returned, so the caller's
    // checks also run and report.
    EXPECT_TRUE(GetDataStore().GetLightSetting(1, mode, row));
    return row;
  }

  void Send(UINT message, WPARAM wParam, CPoint p) { m_window->SendMessageW(message, wParam, MAKELPARAM(p.x, p.y)); }
  void ClickAt(CPoint p) {
    // The pointer moves to the point before the press and the release, as a real pointer does
    // before it clicks.
    Send(WM_MOUSEMOVE, 0, p);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, p);
    Send(WM_LBUTTONUP, 0, p);
  }
  // Picks an effect by clicking its row, as a user does.
  void ChooseEffect(int mode) {
    const int row = Effects().FindItemData(mode);
    ASSERT_GE(row, 0) << "effect " << mode << " is not listed";
    ClickAt(Effects().GetItemRect(row).CenterPoint());
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    ASSERT_EQ(Effects().GetCurSel(), row);
  }
  void MoveSlider(UINT id, int value) {
    // SetProgress only moves the slider, so the notice the page reacts to is sent by hand next.
    Control<MSlider>(id).SetProgress(value);
    m_window->OnMessage(id, kNotifyClicked, 0, 0);
  }

  // Remembered by Open so that Keyboard() queries the keyboard that test opened.
  uint16_t m_product = 0;
};

TEST_F(LightingPageTest, ANewDatabase_ListsTheModelsEffects_WithItsDefaultActive) {
  Open(kCable201, 201);
  EXPECT_EQ(Effects().GetItemCount(), static_cast<int>(m_session->Config().Model().lightModes.size()));
  EXPECT_EQ(Effects().GetItemData(Effects().GetCurSel()), m_session->Config().Model().defaultMode);
  // Mode 1 is the row a new database stores for this model: colourful on, colour 0x0000FF and
  // config_func 103.
  const LightSetting row = Row(1);
  EXPECT_EQ(row.colorful, 1);
  EXPECT_EQ(row.color_value, 0x0000FF);
  EXPECT_EQ(row.config_func, 103);
}

TEST_F(LightingPageTest, ThroughAReceiver_TheMusicOnlyEffectIsNotListed) {
  Open(kReceiver211, 201);
  EXPECT_LT(Effects().FindItemData(10), 0) << "attribute 0x200 alone";
  EXPECT_GE(Effects().FindItemData(11), 0);
}

TEST_F(LightingPageTest, AnEffectAndItsParameters_ReachAFeatureReportKeyboard) {
  Open(kCable201, 201);
  ChooseEffect(2);
  // Choosing an effect queues exactly one light command and shows one wait prompt; nothing reaches
  // the keyboard until Settle runs the worker.
  EXPECT_EQ(Queued(), std::vector<int>{kSendLightCommand});
  EXPECT_EQ(m_prompts.waits, 1);
  m_window->Settle();
  EXPECT_EQ(Keyboard().effect, 1) << "mode 2 travels as 1";

  // Two quick moves queue one send, which carries the later value.
  MoveSlider(75, 1);
  MoveSlider(75, 3);
  // Only one command stays queued after the two moves, yet the stored brightness is already the
  // later value, so storing happens at once and the send happens later.
  EXPECT_EQ(Queued(), std::vector<int>{kSendLightCommand});
  EXPECT_EQ(Row(2).brightness, 3);
  m_window->Settle();
  EXPECT_EQ(Keyboard().effectBytes[4], 2) << "brightness 3 travels as 2";

  // Left and right store 1 and 2 for this family.
  m_window->OnMessage(79, kNotifyClicked, 0, 0);
  // Control 79 stores 1 and control 80 stores 2 as the direction of the effect's row.
  EXPECT_EQ(Row(2).direction, 1);
  m_window->OnMessage(80, kNotifyClicked, 0, 0);
  EXPECT_EQ(Row(2).direction, 2);
}

TEST_F(LightingPageTest, AnOutputReportKeyboard_GetsTheSelectionFirstAndTheParametersNext) {
  Open(kCable100, 100);
  ASSERT_TRUE(m_session->IsDeviceConnected());
  ChooseEffect(4);
  m_window->Settle();
  EXPECT_EQ(Keyboard().selectedMode, 4);
  // The parameters are saved before the slider moves, so the check after it proves they were sent
  // while the selected mode stayed 4.
  const auto before = Keyboard().parameters;
  MoveSlider(77, 1);
  m_window->Settle();
  EXPECT_EQ(Keyboard().selectedMode, 4);
  EXPECT_NE(Keyboard().parameters, before) << "the parameters followed the selection";
}

TEST_F(LightingPageTest, ColourInputs_AreClampedAndClearColourful) {
  Open(kCable201, 201);
  ChooseEffect(6);  // red, green and blue, the current colour, the colour rows
  ASSERT_EQ(Row(6).colorful, 1);

  auto& red = Control<MEdit>(123);
  // Typing 300 into the red box is clamped to 255, and the red slider and the low byte of the
  // stored colour follow it.
  red.SetEditText("300");
  m_window->OnMessage(123, kNotifyTextChanged, 0, 0);
  EXPECT_EQ(red.GetEditText(), "255");
  EXPECT_EQ(Control<MSlider>(120).GetProgress(), 255);
  EXPECT_EQ(Row(6).color_value & 0xFF, 255);
  EXPECT_EQ(Row(6).colorful, 0) << "a colour change clears colourful";

  // Ticking and clicking colourful off again gives red.
  auto& colourful = Control<CCheckButton>(113);
  // Each SetCheck is followed by the click notice, because the page acts on the notice and not on
  // the check state alone.
  colourful.SetCheck(1);
  m_window->OnMessage(113, kNotifyClicked, 0, 0);
  EXPECT_EQ(Row(6).colorful, 1);
  colourful.SetCheck(0);
  m_window->OnMessage(113, kNotifyClicked, 0, 0);
  // Turning colourful off again stores 0x0000FF, the same colour a new row holds for mode 1.
  EXPECT_EQ(Row(6).color_value, 0x0000FF);

  // A wheel colour while colourful is ticked keeps the picked colour.
  colourful.SetCheck(1);
  m_window->OnMessage(113, kNotifyClicked, 0, 0);
  // The picked colour travels in the last argument. For 0x00FF8000 the second byte is 0x80, so the
  // second colour box (control 124) shows 128.
  m_window->OnMessage(116, kNotifyColourPicked, 0, 0x00FF8000);
  EXPECT_EQ(Row(6).colorful, 0);
  EXPECT_EQ(Row(6).color_value, 0x00FF8000);
  EXPECT_EQ(Control<MEdit>(124).GetEditText(), "128");
}

TEST_F(LightingPageTest, PaintingKeys_StoresEveryKeyAndSendsTheTable) {
  Open(kCable100, 100);
  ChooseEffect(8);  // per-key colours
  m_window->Settle();
  EXPECT_EQ(Picture().GetKeyboardCtrlMode(), KeyboardCtrl::kModeUser);
  m_window->OnMessage(116, kNotifyColourPicked, 0, 0x0000FF00);  // green paint
  m_window->Settle();

  // The first key of the picture is used; any painted key would do, because the whole table is
  // stored.
  const KEY_INFO* key = Picture().GetKeyItems().front();
  ClickAt(Picture().KeyWindowRect(*key).CenterPoint());
  EXPECT_EQ(Picture().GetKeyColor(key->keyValue), 0x0000FF00u);
  std::vector<KeyLight> rows;
  GetDataStore().GetKeyLights(128, rows);
  // The stored rows match the picture's key count, so one click stores a row for every key and not
  // only the clicked one.
  EXPECT_EQ(rows.size(), Picture().GetKeyItems().size());
  EXPECT_EQ(Queued(), std::vector<int>{kSendKeyColoursCommand});
  m_window->Settle();
  const int led = m_window->Lighting().Keyboard().LightIndexOf(static_cast<int>(key->keyValue));
  ASSERT_GE(led, 0);
  // The table holds four bytes per light; the green paint sets byte 1 of the key's group, and byte
  // 3 is expected to be full as well.
  EXPECT_EQ(Keyboard().customTable[4 * led + 1], 0xFF) << "green";
  EXPECT_EQ(Keyboard().customTable[4 * led + 3], 0xFF);

  // Clicking it again turns it black.
  ClickAt(Picture().KeyWindowRect(*key).CenterPoint());
  EXPECT_EQ(Picture().GetKeyColor(key->keyValue), 0u);
}

TEST_F(LightingPageTest, AnotherPerKeyLayout_IsSentByTheWorker_NotByTheWindowThread) {
  Open(kCable100, 100);
  ChooseEffect(8);  // per-key colours
  m_window->Settle();
  auto layoutFrames = [&] {
    int count = 0;
    for (const auto& frame : m_keyboard.Frames()) {
      // Counts the frames the test treats as layout sends. The size check keeps the read of byte 7
      // inside the frame.
      if (frame.bytes.size() > 7 && frame.bytes[1] == 0xFF && frame.bytes[2] == 0xFF && frame.bytes[7] == 2) ++count;
    }
    return count;
  };
  const int before = layoutFrames();
  Control<MComboBox>(110).SetCurSel(2);
  m_window->OnMessage(110, kNotifyClicked, 0, 0);
  // Right after the combo box notice no new layout frame exists. One appears only after Settle, so
  // the worker writes it and not the window's thread.
  EXPECT_EQ(layoutFrames(), before) << "the window's thread wrote to the keyboard";
  m_window->Settle();
  EXPECT_EQ(layoutFrames(), before + 1);
}

TEST_F(LightingPageTest, ACustomArea_StoresItsColourInItsField) {
  Open(kCable201, 201);
  ChooseEffect(12);
  m_window->Settle();
  // Areas have their own runs of colour buttons: 166 plus an index for area 2 and 174 plus an
  // index for area 3.
  m_window->OnMessage(166 + 2, kNotifyClicked, 0, 0);  // area 2, third colour
  m_window->OnMessage(174 + 5, kNotifyClicked, 0, 0);  // area 3, sixth colour
  // The expected 0x52 puts area 3's index 5 in the high four bits and area 2's index 2 in the low
  // four bits of the direction field.
  EXPECT_EQ(Row(12).direction, 0x52);
  EXPECT_EQ(Queued(), std::vector<int>{kSendLightCommand});
}

TEST_F(LightingPageTest, AKeyboardPluggedAgain_GetsTheStoredLightingAgain) {
  Open(kCable201, 201);
  ChooseEffect(3);
  m_window->Settle();
  Unplug(kCable201);
  m_window->Settle();
  // With the keyboard unplugged the slider change is stored, and the Settle after it has no
  // keyboard to send to.
  MoveSlider(75, 1);  // changed while the keyboard is away: stored only
  m_window->Settle();
  EXPECT_EQ(Row(3).brightness, 1);

  // Frames are cleared again so that the checks after replugging see only what the new connection
  // sent.
  m_keyboard.ClearFrames();
  Plug(kCable201);
  m_window->Settle();
  // Mode 3 arrives as 2, one less than the mode, just as mode 2 arrived as 1 earlier.
  EXPECT_EQ(Keyboard().effect, 2);
  EXPECT_EQ(Keyboard().effectBytes[4], 0) << "brightness 1 travels as 0";
}

}  // namespace

namespace {

// A colour source that paints every cell one colour.
class OneColour : public LiveColourSource {
 public:
  explicit OneColour(uint32_t colour) : m_colour(colour) {}
  // Both coordinates are ignored, so every cell gets the one colour.
  uint32_t CellColour(int, int) override { return m_colour; }
  // Public so that the test can change the colour between streamed frames.
  uint32_t m_colour;
};

TEST_F(LightingPageTest, ALiveEffect_StreamsFramesWorthSending_AndPaintsThePicture) {
  // 0x000001 is dark enough that the frame is painted on the picture but not sent to the keyboard.
  OneColour music(0x000001);  // dark: painted, not sent
  // The sources are set before Open so that the page sees them when it first shows.
  m_session->SetLiveColourSources(&music, nullptr);
  Open(kCable100, 100);
  // A keyboard of the other model beside it must not get the frames.
  Plug(kCable201);
  m_window->Settle();
  m_window->SelectTab(3);
  ChooseEffect(10);  // music
  EXPECT_TRUE(Queued().empty()) << "the music effect sends no settings";
  ASSERT_TRUE(m_session->WantsLiveColours());

  // Streaming is called directly, so each call here yields exactly one frame.
  m_session->StreamLiveColours();
  m_window->Settle();
  EXPECT_EQ(Keyboard().colourStreamStarts, 0) << "a dark frame is not sent";
  const KEY_INFO* key = Picture().GetKeyItems().front();
  EXPECT_EQ(Picture().GetKeyColor(key->keyValue), 0x000001u);

  music.m_colour = 0x00FF00;
  m_session->StreamLiveColours();
  m_session->StreamLiveColours();
  m_window->Settle();
  // Two lit frames give one stream start and two completed frames, so the stream stays open
  // between frames.
  EXPECT_EQ(Keyboard().colourStreamStarts, 1) << "the stream opens once";
  EXPECT_EQ(Keyboard().colourFramesCompleted, 2);
  const int led = m_window->Lighting().Keyboard().LightIndexOf(static_cast<int>(key->keyValue));
  ASSERT_GE(led, 0);
  // Live frames carry three bytes per light, and a green source fills byte 1 of the key's group.
  EXPECT_EQ(Keyboard().colourFrame[3 * led + 1], 0xFF);

  // Another page, or an effect that is not live, stops the stream.
  ChooseEffect(1);
  EXPECT_FALSE(m_session->WantsLiveColours());
  // The source lives on this test's stack, so the session's pointer to it is cleared before the
  // test returns.
  m_session->SetLiveColourSources(nullptr, nullptr);
}

}  // namespace

namespace {

TEST_F(LightingPageTest, ClickingAnotherConnectedModel_ShowsItsEffects) {
  Plug(kCable201);
  Plug(kCable100);
  m_window->Settle();
  auto* home = static_cast<MTabLayout*>(m_window->GetControl(kIdHomePage));
  auto* devices = static_cast<CDeviceCtrl*>(home->GetControl(kIdDeviceList));
  m_window->SelectTab(0);  // a connected keyboard opened the key page
  m_window->Settle();
  const CRect list = devices->GetRect();
  // Clicks the second row of the device list, which the expectations tie to the model-100
  // keyboard.
  ClickAt(CPoint(list.left + 20, list.top + 75));  // the second row
  m_window->Settle();
  EXPECT_EQ(m_session->State().deviceType.load(), 100);
  // Effect 3 is listed for model 201 but not for this model, so the list was rebuilt for the
  // clicked model.
  EXPECT_LT(Effects().FindItemData(3), 0) << "this model has no effect 3";
}

}  // namespace

namespace {

constexpr int kMusicEffect = 10, kScreenEffect = 11;

// Reports whether the page's control with this id is currently shown.
bool Visible(MTabLayout& page, UINT id) { return page.GetControl(id)->IsVisible(); }

// Runs worker steps until `done` holds; the sound's own threads need real
// time to pass.
bool StepUntil(KeyboardDlg& window, const std::function<bool()>& done) {
  // Gives up after five seconds of wall time and returns false, so the calling EXPECT fails
  // instead of the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Each pass runs one worker step, then the work it posted to the window, then sleeps one
    // worker period so the sound threads get real time.
    window.GetSession().Worker().Step();
    window.RunQueuedWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(DeviceWorker::kStepMs));
  }
  return true;
}

TEST_F(LightingPageTest, TheMusicEffectOfAFrameKeyboard_KeepsItsOptionsInTheMusicLayer_AndLightsTheKeysToATone) {
  Open(kCable100, 100);
  ChooseEffect(kMusicEffect);
  // On the model-100 keyboard the first group of controls is shown and the second is hidden; the
  // model-201 test below expects the reverse for 136 and 138 and for 144 to 150.
  for (UINT id : {135u, 136u, 138u, 140u, 142u}) EXPECT_TRUE(Visible(Page(), id)) << id;
  for (UINT id : {144u, 146u, 148u, 150u}) EXPECT_FALSE(Visible(Page(), id)) << id;

  // The first showing made the layer: bars of the hue wheel on a keyboard
  // with per-key colours, the stored gain on the slider.
  DataStore& store = GetDataStore();
  MusicLayer layer;
  ASSERT_TRUE(store.GetMusicLayer(store.GetSelectedMusicLayer(1), layer));
  EXPECT_EQ(layer.name, "Music 1");
  EXPECT_EQ(layer.foremode, 17);
  // The slider shows the stored gain divided by 5, the inverse of the gain = position × 5 rule
  // checked below.
  EXPECT_EQ(Control<MSlider>(138).GetProgress(), layer.fore_amplitude / 5);
  Visualizer& visualizer = *m_session->MusicVisualizer();
  EXPECT_EQ(visualizer.CurrentSettings().barEffect, 17);

  MoveSlider(138, 100);
  auto& bars = Control<MComboBox>(136);
  bars.SetCurSel(0);  // data 9
  m_window->OnMessage(136, kNotifyClicked, 0, 0);
  ASSERT_TRUE(store.GetMusicLayer(store.GetSelectedMusicLayer(1), layer));
  EXPECT_EQ(layer.fore_amplitude, 500) << "gain = position × 5";
  EXPECT_EQ(layer.foremode, 9);
  // After the two edits the visualizer carries the stored gain 500 and bar mode 9, so the page
  // passes the layer to it as well as storing it.
  EXPECT_EQ(visualizer.CurrentSettings(), (Visualizer::Settings{500, 9, 0, 100}));

  // Shown, it captures; a tone lights keys on the keyboard and the picture.
  EXPECT_FALSE(m_sound.IsStarted());
  ASSERT_TRUE(m_session->WantsLiveColours());
  EXPECT_TRUE(visualizer.IsActive());
  EXPECT_TRUE(m_sound.IsStarted());
  const std::vector<float> tone = StereoTone(400, 0.5f, 960);
  // The tone is played again on every pass, so sound keeps arriving until a lit frame completes on
  // the keyboard.
  EXPECT_TRUE(StepUntil(*m_window, [&] {
    m_sound.Play(tone);
    return Keyboard().colourFramesCompleted > 0;
  })) << "no lit frame reached the keyboard";

  // Another page: nothing captures or renders any more.
  m_window->SelectTab(0);
  // Leaving the page is checked three ways: no live colours wanted, the visualizer inactive and
  // sound stopped.
  EXPECT_FALSE(m_session->WantsLiveColours());
  EXPECT_FALSE(visualizer.IsActive());
  EXPECT_FALSE(m_sound.IsStarted());
}

TEST_F(LightingPageTest, TheMusicEffectOfAKeyboardThatLightsItself_SendsTheLoudnessWithItsOptions_AndNoFrames) {
  Open(kCable201, 201);
  ChooseEffect(kMusicEffect);
  for (UINT id : {143u, 144u, 146u, 148u, 150u, 156u}) EXPECT_TRUE(Visible(Page(), id)) << id;
  for (UINT id : {136u, 138u}) EXPECT_FALSE(Visible(Page(), id)) << id;
  m_window->OnMessage(152, kNotifyClicked, 0, 0);
  MoveSlider(146, 100);  // sensitivity 2
  auto& period = Control<MComboBox>(148);
  period.SetCurSel(1);
  m_window->OnMessage(148, kNotifyClicked, 0, 0);
  // Choosing the period at index 1 sets the level meter's period to 66.
  EXPECT_EQ(m_session->LevelMeter()->Period(), 66);

  // This model gets the loudness value and not colour frames, so no live colours are wanted and no
  // stream ever starts.
  EXPECT_FALSE(m_session->WantsLiveColours()) << "no colour frames for this family";
  EXPECT_TRUE(m_session->LevelMeter()->IsActive());
  const std::vector<float> quarter(960, 0.25f);  // loudness 32, sent as 64
  EXPECT_TRUE(StepUntil(*m_window, [&] {
    m_sound.Play(quarter);
    return Keyboard().musicLevel == 64;
  })) << "level " << Keyboard().musicLevel;
  EXPECT_EQ(Keyboard().musicEffect, 1);
  EXPECT_EQ(Keyboard().musicColour, 2);
  EXPECT_EQ(Keyboard().colourStreamStarts, 0);
  // Runs the work the last worker step posted to the window, so the picture holds its latest
  // colours before it is read.
  m_window->RunQueuedWork();
  const KEY_INFO* key = Picture().GetKeyItems().front();
  EXPECT_EQ(Picture().GetKeyColor(key->keyValue), 0xFFFF00u);

  ChooseEffect(1);
  // The result is not checked; the checks after it test that the level meter and the sound stopped
  // once effect 1 was chosen.
  m_session->WantsLiveColours();
  EXPECT_FALSE(m_session->LevelMeter()->IsActive());
  EXPECT_FALSE(m_sound.IsStarted());
}

// A screen that can be taken away.
class SwitchableScreen : public platform::ScreenCapture {
 public:
  bool Capture(std::span<const uint32_t>& pixels, int& width, int& height, int& stride) override {
    // Without a screen the capture fails and reports nothing, which is the case the page must
    // explain.
    if (!present) return false;
    pixels = m_pixels;
    // Describes a 4 by 2 image with a stride of 4, which fits the eight stored pixels.
    width = stride = 4;
    height = 2;
    return true;
  }
  // Gives the error text only while the screen is absent, and an empty text otherwise.
  std::string LastError() const override { return present ? "" : "no X display"; }
  bool present = false;

 private:
  // Eight pixels of 0xFFFF0000, one colour over the whole image.
  std::vector<uint32_t> m_pixels = std::vector<uint32_t>(8, 0xFFFF0000);
};

TEST_F(LightingPageTest, TheScreenEffectWithoutAScreen_SaysWhyInsteadOfShowingDarkKeys) {
  SwitchableScreen screen;
  ScreenColours colours(screen);
  m_session->SetLiveColourSources(nullptr, &colours);
  Open(kCable100, 100);
  ChooseEffect(kScreenEffect);
  const KEY_INFO* key = Picture().GetKeyItems().front();
  // The key's colour is read before streaming, so the check below proves a failed capture leaves
  // the picture as it was.
  const uint32_t before = Picture().GetKeyColor(key->keyValue);
  ASSERT_TRUE(m_session->WantsLiveColours());
  m_session->StreamLiveColours();
  m_window->Settle();
  auto& problem = Control<MText>(LightingController::kIdLiveProblem);
  EXPECT_TRUE(problem.IsVisible());
  // The shown problem must contain the capture's own error text.
  EXPECT_NE(problem.GetTitle().find("no X display"), std::string::npos) << problem.GetTitle();
  EXPECT_EQ(Keyboard().colourStreamStarts, 0);
  EXPECT_EQ(Picture().GetKeyColor(key->keyValue), before) << "the picture keeps its keys";

  screen.present = true;
  m_session->StreamLiveColours();
  m_window->Settle();
  EXPECT_FALSE(problem.IsVisible());
  // The screen's 0xFFFF0000 pixels appear on the picture as 0x0000FF, so the picture holds red in
  // the low byte.
  EXPECT_EQ(Picture().GetKeyColor(key->keyValue), 0x0000FFu) << "red screen";
  EXPECT_EQ(Keyboard().colourStreamStarts, 1);
  m_session->SetLiveColourSources(nullptr, nullptr);
}

}  // namespace
