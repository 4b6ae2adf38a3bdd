#pragma once

#include <string>

#include "MTypes.h"

class PageHost;
class MTabLayout;

// One page of the main window: it creates its controls in the page
// container, places them, re-applies its language texts and handles the
// notifications the dispatch routes to it. A page whose feature is not
// built yet still shows its controls and answers notifications with 0,
// changing nothing. Every call comes on the window's thread.
class PageHandler {
 public:
  explicit PageHandler(PageHost& window) : m_window(window) {}
  virtual ~PageHandler() = default;
  PageHandler(const PageHandler&) = delete;
  PageHandler& operator=(const PageHandler&) = delete;

  // Creates the page's controls in `page`.
  virtual void Build(MTabLayout& page) = 0;
  // Places them; `page` is the page's rectangle in window coordinates.
  virtual void Layout(const CRect& page) = 0;
  // Looks every text up again in the current language.
  virtual void RefreshTexts() = 0;
  // A control notification routed to this page; 0 when nothing happened.
  virtual LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    (void)id, (void)code, (void)wParam, (void)lParam;
    return 0;
  }
  // Reloads what the page shows from the stored data (worker command 5).
  virtual void Reload() {}

 protected:
  PageHost& m_window;
};
