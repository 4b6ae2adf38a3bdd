#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MControlFont.h"

class MImage;

enum TAB_TYPE { TAB_HORIZONTAL = 0, TAB_VERTICAL = 1 };

// One tab: an icon strip (a frame per look), a text, an id and optionally
// the page it shows. The page belongs to its own container; the tab only
// switches its visibility.
struct TabItemInfo {
  int visible = 1;
  std::shared_ptr<MImage> icon;
  int iconWidth = 0;   // one frame
  int iconHeight = 0;
  int iconCount = 3;
  int width = 0;       // the tab's own width (column type)
  CRect rect;          // window coordinates; empty while hidden
  std::string text;
  UINT id = 0;
  int state = 0;
  MControl* page = nullptr;
  std::string tooltip;
};

// A row (TAB_HORIZONTAL) or column (TAB_VERTICAL) of tabs. Selecting a tab
// by clicking it or with SetSelectItem sends kNotifyClicked with the new
// index, then shows that tab's page and hides the others.
//
// Looks: every tab is rendered in four slots once (slot s uses icon frame
// s); a paint copies slot 0, then the hovered tab from slot 1 and the
// selected tab from slot 2 (slot 3 for everything while disabled), so
// hovering costs no rendering.
class MTabCtrl : public MControlFont {
 public:
  static constexpr UINT kAnimationTimer = 100;
  static constexpr UINT kAnimationMs = 30;

  MTabCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MTabCtrl"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlTimer() override;

  // Appends a tab. The icon is read from the skin folder; `frameCount` −1
  // means 3. The tab is `width` wide, else as wide as an icon frame, else
  // the item width. Returns the new index.
  int InsertItem(UINT id, const std::string& text, const std::string& iconName, MControl* page, int frameCount = -1,
                 int width = 0);
  // Removes a tab (not its page). The same tab stays selected when it
  // still exists; a selection past the end moves to the last visible tab.
  void DeleteItem(int index);
  // Returns the previous selection; out of range or the current index
  // changes nothing.
  int SetSelectItem(int index);
  int GetSelectItem() const { return m_select; }
  int GetHoverItem() const { return m_hover; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  UINT GetItemID(int index) const;
  TabItemInfo* GetItemInfo(int index);
  void SetItemText(int index, const std::string& text);
  void SetItemVisible(int index, int visible);
  int GetItemVisible(int index) const;
  void SetItemWidth(int width);
  void SetItemHeight(int height);
  void SetTabCtrlWidth(int width) { m_ctrlWidth = width; }
  void SetTabCtrlHeight(int height) { m_ctrlHeight = height; }
  void SetLeftRightPading(int left, int right);
  void SetTopBottomPading(int top, int bottom);
  void SetTabType(TAB_TYPE type);
  TAB_TYPE GetTabType() const { return m_type; }
  void EnableAnimateChangeTab(int on) { m_animate = on ? 1 : 0; }
  // The tip shown while the pointer is over tab `index`.
  void SetTabTooltip(int index, const std::string& text);
  void ClearTabTooltip();
  // Places the tabs and shows only the selected tab's page.
  void RefreshItems();
  // Pixels the selected tab's look is still away from its place while a
  // change slides in (0 when still).
  int GetAnimationOffset() const { return m_animOffset; }

 private:
  bool Valid(int index) const { return index >= 0 && index < GetItemCount(); }
  int HitTest(CPoint point) const;
  void ShowPages();
  void RenderSlot(MDC& cache, const CRect& slot, int state);

  std::vector<TabItemInfo> m_items;
  int m_select = -1;
  int m_hover = -1;
  int m_previous = -1;
  bool m_pressed = false;
  TAB_TYPE m_type = TAB_HORIZONTAL;
  int m_itemWidth = 80;
  int m_itemHeight = 60;
  int m_ctrlWidth = 0;
  int m_ctrlHeight = 0;
  int m_leftPad = 0, m_rightPad = 0, m_topPad = 0, m_bottomPad = 0;
  int m_animate = 0;
  int m_animSteps = 10;
  int m_animStep = 0;
  int m_animOffset = 0;
  int m_animDirection = 0;
  ARGB m_rowText = 0xE1C8C8C8, m_rowSelectText = 0xFF191919, m_rowHoverText = 0xFFCCCCCC;
};
