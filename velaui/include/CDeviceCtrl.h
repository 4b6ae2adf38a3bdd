#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "MControlFont.h"

// The list of keyboard models on the home page: one row of 50 pixels per
// model, the connected ones first (skin frame 1 as a nine-patch with corner
// 12, name in the text colour), then the others (frame 0, name in grey),
// each group in the order the models were added. One entry is the current
// one: the last one connected or pressed. A left press on a row sends
// kNotifyPressed with the entry's index (its place in the order of
// AddDevice, not its row) in wParam.
//
// Threads: the user-interface thread only; the entries have a lock of their
// own that is never held while the parent is notified.
class CDeviceCtrl : public MControlFont {
 public:
  enum DeviceState { kAbsent = 0, kConnected = 1, kFlagged = 2 };
  struct Entry {
    std::string name;
    // The caller's own values (the program passes its catalogue's).
    int value1 = 0;
    int value2 = 0;
    int deviceType = 0;
    int state = kAbsent;
    bool flag = false;
    CRect rect;  // its row, relative to the control's top-left corner
  };
  static constexpr int kRowHeight = 50;
  static constexpr int kConnectedCorner = 12;
  static constexpr ARGB kAbsentTextColour = 0xFF808080;

  CDeviceCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CDeviceCtrl"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;

  // Appends an entry, kFlagged when `flag` is set, else kAbsent. Shown at
  // the next repaint.
  void AddDevice(const std::string& name, int value1, int value2, int deviceType, bool flag);
  // The first entry of this device type takes the state (kAbsent,
  // kConnected or kFlagged; other values are ignored), and becomes the
  // current entry unless the state is kAbsent. Nothing changes for a type no
  // entry has.
  void SetDeviceState(int deviceType, int state);
  // Every entry absent; the current entry stays, but counts only once one is
  // connected again.
  void ResetAllState();
  // The current entry's device type; 0 when there is none or no entry is
  // connected.
  int GetCurDeviceType();
  void ClearList();

  int GetDeviceCount();
  // A copy of entry `index`; false for an index out of range.
  bool GetDevice(int index, Entry& entry);
  int GetCurIndex() const { return m_current; }
  int GetHoverIndex() const { return m_hover; }
  int GetConnectedCount() const { return m_connected; }
  // The entry whose row lies under a window point; -1 for none.
  int EntryAt(CPoint point);

 private:
  // Gives every entry its row: connected ones first. Caller holds the lock.
  void LayoutLocked();
  int EntryAtLocked(CPoint point) const;

  std::recursive_mutex m_entryLock;
  std::vector<Entry> m_entries;
  int m_hover = -1;
  int m_current = -1;
  int m_connected = 0;
};
