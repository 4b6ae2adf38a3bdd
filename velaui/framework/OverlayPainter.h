#pragma once

#include <memory>
#include <string>

#include "PaintManager.h"

class MAirBladder;
class MDC;

// What a window shows above its controls: the tooltip of the control under
// the pointer and the balloon (each a small window of its own), and the
// message or progress strip drawn over the bottom of the window, which holds
// for a while and then fades. The strip runs on the window's reserved timers
// (PaintManager::kMessageHoldTimer, kMessageFadeTimer, kProgressTimer).
//
// Threads: the user-interface thread.
class OverlayPainter {
 public:
  explicit OverlayPainter(PaintManager& manager);
  ~OverlayPainter();
  OverlayPainter(const OverlayPainter&) = delete;
  OverlayPainter& operator=(const OverlayPainter&) = delete;

  // --- Tooltip: shown below and right of `pointer` (client coordinates);
  // an empty text clears it.
  void SetTooltip(const std::string& text, CRect rect, CPoint pointer);
  void ClearTooltip();
  const std::string& GetTooltipText() const { return m_tooltipText; }
  void SetTooltipCtrlID(int id) { m_tooltipCtrlId = id; }
  int GetTooltipCtrlID() const { return m_tooltipCtrlId; }
  MAirBladder* GetTooltipWindow() const { return m_tooltipWindow.get(); }

  // --- Balloon.
  void SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type, int mode);
  void ShowAirBladder(int show, int ownerId);
  MAirBladder* GetAirBladder() const { return m_balloon.get(); }

  // --- Message and progress strip.
  void SetMessage(const std::string& text, CRect rect, MsgLevel level);
  void SetProgress(int percent, const std::string& text, CRect rect);
  const PaintManager::Overlay& GetOverlay() const { return m_overlay; }
  // A tick of the window timer `id`; false when it is not one of the strip's.
  bool OnTimer(UINT id);
  // Draws the strip (if it shows) over everything else.
  void Draw(MDC& dc);

  // Closes the tooltip and balloon windows (the window is going away).
  void CloseWindows();

 private:
  void SetWindowTimer(UINT id, UINT elapseMs);
  void KillWindowTimer(UINT id);

  PaintManager& m_manager;
  std::string m_tooltipText;
  CRect m_tooltipRect;
  int m_tooltipCtrlId = 0;
  std::unique_ptr<MAirBladder> m_tooltipWindow;
  std::unique_ptr<MAirBladder> m_balloon;
  int m_balloonOwner = 0;
  PaintManager::Overlay m_overlay;
};
