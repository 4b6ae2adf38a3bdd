#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MPanel.h"

class MImage;

// The key-function chooser of the key page: a small on-screen keyboard
// (104 keys) under a row of 18 media and application buttons with icons.
// Every item carries an item code (the key code of its label, or 232–249 for
// the icon buttons) and two further values, which are 0 for the built-in
// items. A left press reports the item under the pointer to the parent with
// kNotifyPressed (wParam = item index, or -1 where no item lies); the page
// then reads the pressed item with GetCurItemData. The page also marks the
// item of the function a key has (SetItemCheckByItemData).
//
// Look: each item is a frame of the skin strip ("img_customkey.png", four
// frames: normal, hover, pressed or marked, and one never drawn) stretched
// over it, or drawn as a nine-patch with corner 8 when the item is wider than
// 60 pixels; then its 20 × 20 icon or its label, centred. The items'
// normal look is cached; a hover or a mark repaints only the items whose look
// changed over it.
//
// Threads: the user-interface thread only. The item list has a lock of its
// own that is never held while the parent is notified.
class KeyFuncControl : public MPanel {
 public:
  struct Item {
    std::string text;  // label of key items; tooltip of icon items
    int itemData = 0;
    int value = 0;
    int value2 = 0;
    std::shared_ptr<MImage> icon;  // null: the label is drawn
    CRect rect;                    // relative to the control's top-left corner
  };

  // Frames of the skin strip.
  enum Frame { kFrameNormal = 0, kFrameHover = 1, kFramePressed = 2 };
  // Items up to this width stretch their frame; wider ones draw it as a
  // nine-patch with kItemCorner.
  static constexpr int kStretchWidth = 60;
  static constexpr int kItemCorner = 8;
  static constexpr int kIconSize = 20;
  // Labels of one word shrink down to this size to fit their key; labels of
  // several words wrap instead.
  static constexpr int kMinLabelSize = 7;
  // Item codes above this one belong to the icon buttons, whose text is a
  // tooltip rather than a label.
  static constexpr int kLastKeyCode = 231;

  KeyFuncControl(MObject* parent, UINT id, CRect rect, int visible);

  const char* GetClassNameW() override { return "KeyFuncControl"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  // The wheel is taken and does nothing: the chooser never scrolls by it.
  int OnControlScroll(int bar, UINT down, CPoint point) override;

  // Replaces the items by the built-in table (122 items); icons come from
  // the skin folder.
  void InitItemInfo();
  void ClearItems();
  // The text of the first item with this item code; nothing for a code no
  // item has.
  void SetItemDesc(int itemData, const std::string& text);
  // Forgets the pressed and the marked item; with a non-zero item code the
  // first item whose three values equal the arguments becomes the marked
  // one.
  void SetItemCheckByItemData(int itemData, int value, int value2);
  // The values and text of the item pressed since the last
  // SetItemCheckByItemData; false when none was (or the press hit no item).
  // `first` is left as it is.
  bool GetCurItemData(int& first, int& itemData, int& value, int& value2, std::string& text);

  int GetItemCount();
  // A copy of item `index`; false for an index out of range.
  bool GetItem(int index, Item& item);
  // Where item `index` is in window coordinates (empty when out of range).
  CRect GetItemRect(int index);
  int GetHoverIndex() const { return m_hover; }
  int GetMarkedIndex() const { return m_marked; }
  int GetClickedIndex() const { return m_clicked; }

 private:
  struct Key {
    const char* label;
    int code;
    int width = 36;
    int height = 28;
  };
  void AddKeyItem(const std::string& text, int itemData, CRect rect, const std::string& iconName);
  // Keys left to right from x, `pitch` pixels apart, on the row at y.
  void AddKeyRun(int y, int x, int pitch, std::initializer_list<Key> keys);
  std::shared_ptr<MImage> LoadIcon(const std::string& name);
  // The item under a point in content coordinates (window point plus the
  // scroll offset); -1 for none. Caller holds the item lock.
  int ItemAtLocked(CPoint contentPoint) const;
  CRect ItemWindowRectLocked(int index) const;
  int FrameOf(int index) const;
  void RenderItem(MDC& dc, const Item& item, const CRect& dest, int frame);

  std::recursive_mutex m_itemLock;
  std::vector<Item> m_items;
  int m_hover = -1;
  int m_clicked = -1;
  int m_marked = -1;
  int m_tooltipIndex = -1;
  bool m_pointerInside = false;
};
