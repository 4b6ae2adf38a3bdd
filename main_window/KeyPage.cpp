#include "main_window/KeyPage.h"

#include "CArea.h"
#include "main_window/PageBuilder.h"

namespace {
constexpr UINT kIdArea = 59;
}  // namespace

void KeyPage::Build(MTabLayout& page) {
  m_page = &page;
  if (auto* area = MakeControl<CArea>(page, "CArea", kIdArea)) area->SetTransparent(20, 20, 0x28180C);
}

void KeyPage::Layout(const CRect& page) {
  if (!m_page) return;
  Place(*m_page, kIdArea, CRect(page.left + 10, page.top + 10, page.right - 10, page.bottom - 10));
}

void KeyPage::RefreshTexts() {}
