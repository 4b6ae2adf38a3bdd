#pragma once

#include <memory>
#include <string>

#include "MDC.h"
#include "MWindow.h"

class PaintManager;

// Where a balloon sits relative to its anchor point (screen coordinates).
enum AIRBLADDER_TYPE {
  kBalloonRight = 1,           // right of the point, vertically centred
  kBalloonLeftAbove = 2,       // left of and above it
  kBalloonRightBelow = 3,      // right of and below it
  kBalloonAbove = 4,           // centred above it; stays until hidden
  kBalloonRightShort = 5,      // right of it, two lines shorter
};
// Which edge of a button a balloon belongs to (image buttons).
enum AIRBLADDER_MODE { kBalloonNone = 0, kBalloonAtRight = 1, kBalloonAtLeft = 2 };

// A small pop-up window with a text: the balloon tip of a dialog, drawn from
// the skin ("img_tip_bk.png" as a frame, arrows left, right and top), and the
// plain tooltip (a light box with dark text, at most 256 pixels wide). It
// never takes the focus.
class MAirBladder : public MWindow {
 public:
  enum class Look { kBalloon, kTooltip };
  static constexpr UINT kAutoHideTimer = 10;
  static constexpr UINT kAutoHideMs = 5000;

  MAirBladder(PaintManager& manager, Look look);
  ~MAirBladder() override;

  // Shows `text` at `point` (screen) placed by `type`. The same text, point,
  // type and mode again change nothing. Balloons other than type 4 hide
  // themselves after 5 s.
  void Show(const std::string& text, CPoint point, int type, int mode);
  void Hide();
  bool IsShown() const;
  const std::string& GetText() const { return m_text; }
  CRect GetPlacedRect() const { return m_placed; }

  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();

  PaintManager& m_manager;
  Look m_look;
  std::string m_text;
  CPoint m_point;
  int m_type = 0;
  int m_mode = -1;
  CRect m_placed;
  std::unique_ptr<MDC> m_surface;
};
