// The rulers of a label window: one along the top and one down the left of the label view. A
// ruler shows the label's extent, major ticks with numbers and minor ticks in the chosen unit at
// the view's zoom, follows the view's scrolling, and carries a position mark (a line at the
// pointer, or a band over the selection) that is drawn inverted so it can be moved cheaply.
#pragma once

#include "platform/framework/TWindow.h"

#include <vector>

class TLabel;

class TRuler : public TWindow {
  DECLARE_RESPONSE_TABLE(TRuler);

 public:
  // Units: 0 cm, 1 in, 2 dot, 3 mm.
  static constexpr int UnitCm = 0, UnitIn = 1, UnitDot = 2, UnitMm = 3;
  // Pixels per scroll unit and the scroll range in units, on both axes.
  static constexpr int ScrollUnit = 10;
  static constexpr int ScrollRange = 1000;

  TRuler(TWindow* parent, bool horizontal, const std::string& title = std::string(), TModule* module = nullptr);

  void SetLabel(TLabel* label) { Label = label; }
  TLabel* GetLabel() const { return Label; }
  // -1 takes the next unit (cm, in, dot, mm, cm ...); any other value is stored as given.
  void SetUnit(int unit);
  int GetUnit() const { return Unit; }
  bool IsHorizontal() const { return Horizontal; }
  // Moves the position mark to a (client pixels along the axis); b above 1 makes it a band of
  // that length, else a line. A negative position hides it.
  void ShowMark(int a, int b);

  // The scroll offset along the ruler's axis, in pixels.
  int ScrollOffset() const;

  // Cleared by the view when it repaints the rulers anyway (before zooming, after scrolling).
  bool MarkVisible = false;
  int MarkPosition = 0;
  int MarkLength = 1;
  int MarkContentPosition = 0;

  // What the scale of a paint holds, in client pixels along the axis: major ticks, minor
  // ticks, and the numbers (the value shown, centred at the position).
  struct TScaleItem {
    enum TKind { Major, Minor, Number };
    TKind Kind;
    int Position;
    long Value;
    friend bool operator==(const TScaleItem&, const TScaleItem&) = default;
  };
  // The scale along the whole scrollable strip (empty without a label).
  std::vector<TScaleItem> Scale() const;

  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 protected:
  void SetupWindow() override;
  LRESULT EvRulerHScroll(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonDown(WPARAM wParam, LPARAM lParam);

 private:
  // A rectangle from spans along and across the axis.
  RECT AxisRect(int along0, int across0, int along1, int across1) const;
  void InvertSpan(TDC& dc, int from, int to) const;
  void DrawMarkLine(TDC& dc, int at) const;
  // The label's drawing origin along the axis, on the screen's scale.
  int LabelOrigin() const;
  // Where the scrollable strip ends along the axis, in content pixels: the client's length plus
  // the range the ruler scrolls over (the view's, when that is the larger).
  int StripEnd() const;

  bool Horizontal;
  TLabel* Label = nullptr;
  int Unit = UnitCm;
};
