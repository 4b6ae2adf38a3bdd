#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CKeyboardTips.h"
#include "MImage.h"
#include "MPanel.h"

// One key of the keyboard picture. Owned by its KeyboardCtrl.
struct KEY_INFO {
  int index = 0;            // position in the item list when it was added
  uint32_t keyValue = 0;    // the program's identifier of the key; look-ups use it
  std::string name;         // label drawn on the key in the plain mode (100)
  std::string text;         // first line of the key's tip
  std::string tipLine1;     // SetTipKey; empty by default
  std::string tipLine2;
  CRect rect;               // relative to the keyboard picture's top-left corner
  int check = 0;            // mark: SetKeyCheck, ResetAllItemCheck, frame selection
  COLORREF colour = 0x0000E1FF;
  std::shared_ptr<MImage> icon;
  int iconWidth = 0;
  int iconHeight = 0;
};

// A picture of the keyboard with one clickable item per key. It marks hovered,
// selected and marked keys, shows every key's colour for per-key and music
// lighting, animates a light-effect preview from per-frame brightness data,
// shows a tip above the hovered key and reports clicks to its parent:
//   - kNotifyClicked (2) on a left release inside: wParam = the selected
//     key's index, or 0xFFFFFFFF when no key is selected; lParam = its key
//     value, or 0;
//   - kNotifyRightUp (5) on a right release inside: wParam = the index of the
//     key under the pointer, or 0xFFFFFFFF; lParam = its key value, or 0;
//   - kNotifyRightUpOutside (24) on a right release that ends a frame
//     selection: 0, 0.
//
// Geometry: a key's place in the window is its rectangle + the picture
// offset + the control's top-left corner.
//
// Indices and key values that name no key are ignored (GetKeyColor gives 0
// for them). A setter that changes one key (SetKeyColor, SetKeyCheck) does
// not repaint; the caller asks for the repaint (UpdateControl(1, 0)) once it
// has changed all it wants to.
//
// Threads: the items, the preview data and the indices into them are guarded
// by the control's lock, which drawing, input, the setters and the animation
// step all take. Pointers handed out by GetKeyItems stay valid until
// ClearItem or the control's end.
class KeyboardCtrl : public MPanel {
 public:
  enum Mode {
    kModeNone = 100,     // no picture: blue keys with their labels
    kModeCustom = 101,   // key assignment: marked, hovered and selected keys outlined
    kModePreview = 102,  // light effect preview: outlines lit by the preview data
    kModeUser = 103,     // per-key colours; a click paints the custom colour
    kModeMusic = 104,    // music lighting: every key in its own colour
  };
  static constexpr ARGB kPlainKeyFill = 0xFF007ACC;
  static constexpr ARGB kMarkColour = 0xFFFF7D00;
  static constexpr ARGB kBandColour = 0xFF4CFF29;
  static constexpr COLORREF kDefaultKeyColour = 0x0000E1FF;
  static constexpr COLORREF kMusicColour = 0xFFFF00;
  static constexpr uint32_t kNoKey = 0xFFFFFFFF;
  // A frame selection follows the pointer in steps larger than this.
  static constexpr int kFrameStep = 20;
  // A band narrower or lower than this selects nothing.
  static constexpr int kMinBand = 6;

  KeyboardCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);
  KeyboardCtrl(MObject* parent, UINT id, CRect rect, int visible);
  ~KeyboardCtrl() override;

  const char* GetClassNameW() override { return "KeyboardCtrl"; }
  void InitControl(PaintManager* manager) override;
  void DrawControl(HDC& dc, CRect paintRect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlRButtonDown(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;
  int OnControlTimer() override;
  // While the preview has frames to step (and for the first step).
  bool IsAnimationRunning() override;
  void SetControlRect(CRect rect) override;
  void SetControlVisible(int visible) override;

  // --- Items.
  // Appends a key and returns its index. The icon, when named, is read from
  // the skin folder; a missing file leaves the key without one.
  int AddKeyItem(const std::string& name, const std::string& text, uint32_t keyValue, CRect rect,
                 const std::string& iconName);
  void ClearItem();
  std::vector<KEY_INFO*> GetKeyItems();
  int GetItemCount();
  int GetCheckItemCount();
  void SetKeyCheck(uint32_t keyValue, int mark);
  // Clears every mark (or sets every mark to `mark`), clears the selection
  // and repaints.
  void ResetAllItemCheck();
  void ResetAllItemCheck(int mark);
  // −1 clears the selection; other indices outside the list are ignored. No
  // repaint.
  void SetSelectItem(int index);
  int GetSelectItem() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }
  uint32_t GetCurrentKeyValue() const { return m_currentKeyValue; }

  // --- Colours (COLORREF).
  void SetKeyColor(uint32_t keyValue, COLORREF colour);
  COLORREF GetKeyColor(uint32_t keyValue);
  void ResetAllItemsColor(COLORREF colour);
  // The selected key and every marked key.
  void SetAllSelectColor(COLORREF colour);
  // What a click gives a key in the user-light mode.
  void SetCustomColor(COLORREF colour) { m_customColour = colour; }
  COLORREF GetCustomColor() const { return m_customColour; }
  // Every key white when `white` is non-zero, else `colour`.
  void SetLightModeColor(int white, COLORREF colour);
  // A new brightness turns every key to kMusicColour; the current one
  // changes nothing.
  void SetMusicBrightness(int brightness);
  int GetMusicBrightness() const { return m_musicBrightness; }

  // --- Picture and modes.
  // The keyboard picture from the skin folder; 0, and no picture, when it
  // cannot be read (the modes that need it then draw nothing).
  int SetKeyboardImage(const std::string& fileName);
  // The picture's size; centres it horizontally in the control.
  void SetWidthAndHeight(int width, int height);
  // One of the Mode values; any other value is ignored.
  void SetKeyboardCtrlMode(int mode);
  int GetKeyboardCtrlMode() const { return m_mode; }
  // Preview frames: one brightness byte per key, in item order, frame after
  // frame. A length that is not positive (or no data) clears them. Bytes
  // beyond the last whole frame are kept but never shown.
  void SetLightModeData(const unsigned char* data, int length);
  // 0 slowest … 3, anything else fastest.
  void SetLightSpeed(int speed);
  int GetFrameCount();
  int GetCurrentFrame();
  int GetTicksPerFrame() const { return m_ticksPerFrame; }
  CPoint GetPictureOffset() const { return {m_offsetX, m_offsetY}; }
  // A key's rectangle in the window.
  CRect KeyWindowRect(const KEY_INFO& key) const;

  // --- Tips and descriptions.
  void EnableKBTips(bool on);
  void SetTipKey(uint32_t keyValue, const std::string& line1, const std::string& line2);
  // Empties both tip lines of every key.
  void ResetTipKey();
  // Replaces both the name and the text of a key.
  void SetKeyDesc(uint32_t keyValue, const std::string& desc);
  // Shows the tip for `key` above `keyRect` (window coordinates), or hides
  // it; nothing while tips are off.
  void SetTips(const KEY_INFO* key, CRect keyRect, bool show);
  CKeyboardTips* GetTipWindow() const { return m_tips.get(); }
  void EnableFrameSelect(int on) { m_frameSelectEnabled = on; }
  bool IsFrameSelecting() const { return m_frameActive; }

 private:
  KEY_INFO* FindKey(uint32_t keyValue);
  KEY_INFO* ItemAt(int index);
  void RecountFrames();
  void PlacePicture();
  void ClearFrameSelect();
  void UpdateFrameSelect();
  // Repaints for a hover or selection change, unless the animation step
  // repaints this control anyway.
  void RepaintForState();
  void Render(MDC& cache);
  void DrawOutline(MDC& dc, const CRect& rect, ARGB colour);
  // The coverage of a key outline of this size, rendered once: painting a
  // colour through it is far cheaper than stroking the outline again.
  cairo_surface_t* OutlineMask(int width, int height);
  void DrawTextAndIcon(MDC& dc, const KEY_INFO& key, const CRect& rect);

  std::recursive_mutex m_itemLock;
  std::vector<std::unique_ptr<KEY_INFO>> m_items;
  int m_hover = -1;
  int m_selected = -1;
  std::shared_ptr<MImage> m_picture;
  int m_mode = kModeNone;
  int m_offsetX = 6;
  int m_offsetY = 6;
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
  double m_scale = 1.0;
  std::vector<unsigned char> m_previewData;
  int m_frameCount = 0;
  int m_currentFrame = 0;
  int m_musicBrightness = 255;
  int m_tickCounter = 0;
  int m_ticksPerFrame = 0;
  COLORREF m_customColour = 0x0000FF;
  uint32_t m_currentKeyValue = 0;
  bool m_tipsEnabled = false;
  int m_frameSelectEnabled = 0;
  bool m_frameArmed = false;   // a press inside gave the band its start point
  bool m_frameActive = false;  // the band has followed the pointer at least once
  CPoint m_frameStart;
  CPoint m_frameCurrent;
  std::unique_ptr<CKeyboardTips> m_tips;
  std::map<std::pair<int, int>, std::shared_ptr<cairo_surface_t>> m_outlineMasks;
};
