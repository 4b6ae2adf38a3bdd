#pragma once

#include <string>
#include <vector>

#include "MDialog.h"

class MenuItem;

// A pop-up menu: a window titled "Menu Window" with its own paint manager
// and a column of MenuItem lines. Every notification of an item is posted
// to the parent window as the menu's message (wParam = the notification's
// wParam, lParam = the item id); after a click the menu closes itself, and
// it also closes when it loses activation. Closing destroys the window; the
// MenuWnd object stays with its owner.
class MenuWnd : public MDialog {
 public:
  static constexpr int kItemHeight = 35;
  static constexpr int kTextOffset = 5;
  static constexpr int kTopMargin = 6;
  static constexpr int kBottomMargin = 6;
  static constexpr int kSeparatorStep = 4;

  explicit MenuWnd(MObject* owner);

  // Creates the window `width` wide at `screenPoint`; nonzero on success.
  int Create(HWND parent, CPoint screenPoint, UINT message, const std::string& backImage, int backFrame, int width,
             enumBackMode backMode);
  // Adds a line; `checkItem` makes it a check item and `group` (non-zero)
  // one that a click always checks. Returns the item.
  MenuItem* AddMenu(const std::string& text, UINT id, const std::string& icon = "", int checkItem = 0, int group = 0);
  MenuItem* AddSeparator(UINT id, const std::string& icon = "");
  // Posts the menu's message to the parent window: wParam = `wParam`,
  // lParam = `itemId`.
  void SendMessageToParent(UINT code, UINT wParam, UINT itemId, long lParam);

  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNcActivate(bool active) override;
  int GetMenuWidth() const { return m_width; }
  MObject* GetOwner() const { return m_owner; }

 private:
  void Layout();
  void Close();

  MObject* m_owner;
  HWND m_parent = nullptr;
  UINT m_message = 0;
  int m_width = 300;
  std::vector<MenuItem*> m_items;
  bool m_closing = false;
};
