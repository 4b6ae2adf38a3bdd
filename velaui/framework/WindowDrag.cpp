/*
 * Drags a window by shifting its rectangle at the press by how far the pointer has moved on
 * screen, turning each client point into a screen point with the window's current rectangle.
 */
#include "framework/WindowDrag.h"

#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

void WindowDrag::Begin(HWND window, CPoint point) {
  m_startRect = WindowSystem::Get().GetWindowRect(window);
  m_start = CPoint(point.x + m_startRect.left, point.y + m_startRect.top);
  m_window = window;
}

bool WindowDrag::Follow(CPoint point) {
  if (!m_window) return false;
  const CRect now = WindowSystem::Get().GetWindowRect(m_window);
  CRect moved = m_startRect;
  // Window left 100, press at client x 10, start 110; after the window reaches 120, client x 15 is
  // screen 135, so left becomes 125.
  moved.OffsetRect(point.x + now.left - m_start.x, point.y + now.top - m_start.y);
  WindowSystem::Get().SetWindowRect(m_window, moved);
  return true;
}
