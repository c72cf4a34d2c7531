/*
 * Draws a ruler strip beside the label view and keeps an inverted position mark on it. Scale works
 * out ticks and numbers in client pixels, and Paint draws them over the background, label band and
 * frames. ShowMark changes the mark between paints by inverting pixels, which works only while the
 * Mark fields agree with what is on the screen; Paint and the scroll handler therefore update them
 * too. A press on the strip is handed to the view as the start of a guide line.
 */
#include "designwin/TRuler.h"

#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "services/TDeskTop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

DEFINE_RESPONSE_TABLE1(TRuler, TWindow)
  EV_MESSAGE(WM_HSCROLL, EvRulerHScroll),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
END_RESPONSE_TABLE;

namespace {

// The mark and the label band lie across from 4 to 16 pixels.
constexpr int kMarkTop = 4;
constexpr int kMarkBottom = 17;  // exclusive

}  // namespace

TRuler::TRuler(TWindow* parent, bool horizontal, const std::string& title, TModule* module)
    : TWindow(parent, title, module), Horizontal(horizontal) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  // The paint code applies the scroll offset itself and draws the whole strip.
  auto* scroller = new TScroller(this, ScrollUnit, ScrollUnit, ScrollRange, ScrollRange);
  scroller->AutoOrg = false;
  scroller->XPage = scroller->YPage = 5;
  SetScroller(scroller);
}

void TRuler::SetupWindow() { TWindow::SetupWindow(); }

void TRuler::SetUnit(int unit) {
  Unit = unit == -1 ? (Unit + 1) % 4 : unit;
  Invalidate(true);
}

int TRuler::ScrollOffset() const {
  const TScroller* s = GetScroller();
  if (s == nullptr) return 0;
  return static_cast<int>((Horizontal ? s->XPos : s->YPos) * ScrollUnit);
}

// With a client length of 800 and a range of 1000 units the strip ends at 800 + 1000 * 10 + 1 =
// 10801.
int TRuler::StripEnd() const {
  const RECT client = GetClientRect();
  const int length = Horizontal ? client.Width() : client.Height();
  const TScroller* s = GetScroller();
  const long range = std::max<long>(ScrollRange, s == nullptr ? 0 : Horizontal ? s->XRange : s->YRange);
  return length + static_cast<int>(range) * ScrollUnit + 1;
}

RECT TRuler::AxisRect(int along0, int across0, int along1, int across1) const {
  return Horizontal ? RECT{along0, across0, along1, across1} : RECT{across0, along0, across1, along1};
}

// The caller selects the pen and R2_NOT first; drawing the same line a second time then removes
// it. LineTo leaves out its end point, which is why kMarkBottom is exclusive.
void TRuler::DrawMarkLine(TDC& dc, int at) const {
  if (Horizontal) {
    dc.MoveTo(at, kMarkTop);
    dc.LineTo(at, kMarkBottom);
  } else {
    dc.MoveTo(kMarkTop, at);
    dc.LineTo(kMarkBottom, at);
  }
}

// Empty and reversed spans are skipped, and ShowMark relies on that when it passes the differences
// of two bands.
void TRuler::InvertSpan(TDC& dc, int from, int to) const {
  if (to <= from) return;
  dc.InvertRect(AxisRect(from, kMarkTop, to, kMarkBottom));
}

// Label must be set: the callers test it first. CurrentScale is switched only for the one call and
// put back, so the label keeps its printer setup.
int TRuler::LabelOrigin() const {
  // The origin is that of the screen even while the label is set up for its printer.
  TLabel& label = *Label;
  POINT origin;
  if (label.CurrentScale == &label.PrinterScale) {
    label.CurrentScale = &label.ScreenScale;
    origin = label.GetDrawOrigin();
    label.CurrentScale = &label.PrinterScale;
  } else {
    origin = label.GetDrawOrigin();
  }
  return Horizontal ? origin.x : origin.y;
}

// Walks the axis in steps of S logical units (1000 to the centimetre, 2540 to the inch) from just
// before the visible start to the far end. D is the length of a step in pixels. Positions are
// computed in content coordinates (d) and stored in client coordinates (c).
std::vector<TRuler::TScaleItem> TRuler::Scale() const {
  std::vector<TScaleItem> items;
  if (Label == nullptr) return items;
  const TLabel& label = *Label;
  const TXY& scale = label.ScreenScale;
  const int offset = ScrollOffset();
  const int O = LabelOrigin();
  // The shrunk strip, in content coordinates.
  const int inStart = 4, inEnd = StripEnd() - 4;

  const long L1 = ToLogical(scale, inStart - O, Horizontal);
  const long L2 = ToLogical(scale, inEnd - O, Horizontal);
  // Pixels per 1000 logical units, cut to a whole number: 378 pixels for 10000 units give P = 37,
  // so a centimetre step is 37 and an inch step 93.98 pixels.
  const int P = ToDevice(scale, 10000, Horizontal) / 10;
  long S;
  double D;
  long N;
  if (Unit == UnitCm || Unit == UnitMm) {
    S = 1000;
    D = P;
    N = L2 / 1000;
  } else if (Unit == UnitIn) {
    S = 2540;
    D = P * 2.54;
    N = static_cast<long>(L2 * (1.0 / 2540));
  } else {
    S = 2540;
    D = P * 2.54;
    N = static_cast<long>(L2 * (1.0 / 25.4));
  }
  // The least distance between numbers, at 10 pixels a digit: N = 25 gives W = 20.
  const double W = static_cast<double>(std::to_string(N).size() * 10);

  // Division cuts towards zero, so a negative start takes one step more to begin before the strip:
  // L1 = -1500 with S = 1000 gives k0 = -2 and a walk from -2000.
  const long k0 = L1 / S - (L1 < 0 ? 1 : 0);
  const int resolution = Horizontal ? label.GetResX() : label.GetResY();
  // Pixels walked since the last number; exactly 0 means that this step may carry one.
  double A = 0.0;
  long steps = 0;
  long v = k0 * S;
  // The walk ends after the far end, or at once when the scale has no length at all.
  while (v <= L2 && D > 0.0) {
    const int d = ToDevice(scale, static_cast<int32_t>(v), Horizontal) + O;
    const int c = d - offset;
    // A step shows either a number or a major tick, as the number takes the tick's place. Zero is
    // the exception: it gets the tick and no number.
    if ((A != 0.0 || v == 0) && d > 4) items.push_back({TScaleItem::Major, c, 0});
    if (A == 0.0 && d > 4 && v / S != 0) {
      // Rounds to the nearest whole step on both sides of zero: -2000 gives -2 - 1 + 0.5 = -2.5,
      // which is cut to -2.
      const long n = static_cast<long>(static_cast<double>(v) / S - (v < 0 ? 1 : 0) + 0.5);
      long shown = n;
      if (Unit == UnitDot) shown = n * resolution;
      else if (Unit == UnitMm) shown = n * 10;
      items.push_back({TScaleItem::Number, c, shown});
    }
    int m = Unit == UnitIn ? 8 : 10;
    // Halves the division until the minor ticks are far enough apart. For centimetres with D = 37,
    // ten parts would be 3.7 pixels each, so m becomes 5 (7.4 pixels) and four minor ticks are
    // drawn. At m = 1 there are none.
    const double minSpacing = Unit == UnitDot ? 10.0 : 6.0;
    while (D / m < minSpacing && m > 1) m /= 2;
    if (m > 1) {
      double q = 0.0;
      for (int i = 1; i < m; ++i) {
        q += D / m;
        if (d + q + 0.5 > 4) items.push_back({TScaleItem::Minor, static_cast<int>(std::lround(d + q)) - offset, 0});
      }
    }
    A += D;
    // With D = 8 and W = 20, A runs 8, 16, 24 and falls back to 0, so every third step gets a
    // number.
    if (A > W) A = 0.0;
    steps += S;
    v = k0 * S + steps;
  }
  return items;
}

// Works in content coordinates and subtracts the scroll offsets in each drawing call, since the
// scroller does not move the origin. Later layers cover earlier ones, so the order is background,
// band, frames, scale, mark.
void TRuler::Paint(TDC& dc, bool, const RECT& rect) {
  if (Label == nullptr) return;
  TLabel& label = *Label;
  const TScroller* scroller = GetScroller();
  const int offset = ScrollOffset();
  const int acrossOffset =
      scroller == nullptr ? 0 : static_cast<int>((Horizontal ? scroller->YPos : scroller->XPos) * ScrollUnit);

  const int O = LabelOrigin();
  const TXY& scale = label.ScreenScale;

  // Tools.
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF appBack = DeskTop.BackgroundColor;
  const TBrush appBrush(appBack);
  const TBrush labelBrush(label.LabelColor);

  // The background strip, in content coordinates along the axis.
  const RECT client = GetClientRect();
  const int across = Horizontal ? client.Height() : client.Width();
  const int stripEnd = StripEnd();
  const int stripAcross = across + 1;
  {
    RECT strip = AxisRect(-offset, -acrossOffset, stripEnd - offset, stripAcross - acrossOffset);
    dc.FillRect(strip, appBrush);
  }
  const int inEnd = stripEnd - 4;                              // along, content coordinates
  const int inAcrossStart = 4, inAcrossEnd = stripAcross - 4;  // across

  // The label band.
  const int labelLength =
      Horizontal ? ToDeviceSize(scale, label.GetWidth(), label.GetHeight()).cx
                 : ToDeviceSize(scale, label.GetWidth(), label.GetHeight()).cy;
  dc.FillRect(AxisRect(O - offset, 4 - acrossOffset, O + labelLength - offset, kMarkBottom - acrossOffset),
              labelBrush);

  // Frames around the label band and the parts before and after it.
  const TPen framePen(appBack == shadow ? face : shadow);
  dc.SelectObject(framePen);
  // Takes content positions with an exclusive end. The five points close the outline, and the -1
  // keeps it inside the rectangle.
  const auto frame = [&](int a0, int a1) {
    if (a1 <= a0) return;
    const RECT r = AxisRect(a0 - offset, 3 - acrossOffset, a1 - offset, kMarkBottom + 1 - acrossOffset);
    const POINT pts[5] = {{r.right - 1, r.top}, {r.left, r.top}, {r.left, r.bottom - 1},
                          {r.right - 1, r.bottom - 1}, {r.right - 1, r.top}};
    dc.Polyline(pts, 5);
  };
  // With O = 100 and a label length of 400 the label's frame spans 99 to 501, and its neighbours
  // 12 to 96 and 504 to inEnd. At an origin of 16 or less the leading frame has no length and is
  // left out.
  const int grownStart = O - 1, grownEnd = O + labelLength + 1;
  frame(grownStart, grownEnd);
  frame(12, grownStart - 3);
  frame(grownEnd + 3, inEnd);
  dc.RestorePen();
  const int oldBkMode = dc.SetBkMode(TRANSPARENT);

  // The scale.
  const TPen tickPen(RGB(0, 0, 0));
  dc.SelectObject(tickPen);
  const TFont font("", 12, 0, 0, 0, FW_NORMAL);
  dc.SelectObject(font);
  const UINT oldAlign = dc.SetTextAlign(TA_CENTER);
  dc.SetTextColor(RGB(0, 0, 0));
  // What lies outside the update box would be clipped away: it is not drawn at all (a number
  // reaches half its width, at most 40 pixels, beyond its position).
  const int from = (Horizontal ? rect.left : rect.top) - 40, to = (Horizontal ? rect.right : rect.bottom) + 40;
  for (const TScaleItem& item : Scale()) {
    const int c = item.Position;
    if (c < from || c > to) continue;
    switch (item.Kind) {
      case TScaleItem::Major:
        if (Horizontal) {
          // The end point is not drawn, so a major tick covers 14 down to 7 and a minor one 12
          // down to 9.
          dc.MoveTo(c, 14);
          dc.LineTo(c, 6);
        } else {
          dc.MoveTo(14, c);
          dc.LineTo(6, c);
        }
        break;
      case TScaleItem::Minor:
        if (Horizontal) {
          dc.MoveTo(c, 12);
          dc.LineTo(c, 8);
        } else {
          dc.MoveTo(12, c);
          dc.LineTo(8, c);
        }
        break;
      case TScaleItem::Number:
        if (Horizontal) dc.TextOut(c, 5, std::to_string(item.Value));
        else dc.TextOut(10, c - 6, std::to_string(item.Value));
        break;
    }
  }

  // Restore, then the mark: a band is not drawn again and counts as gone.
  dc.SetTextAlign(oldAlign);
  dc.RestoreFont();
  const int oldRop = dc.SetROP2(R2_NOT);
  // A line is drawn again from its content position, so it stays at the same place of the label
  // after scrolling. A band is only marked as gone, so that the next ShowMark does not try to
  // invert it back.
  if (MarkVisible) {
    if (MarkLength > 1) {
      MarkVisible = false;
    } else {
      const int at = MarkContentPosition - offset;
      if (Horizontal) {
        dc.MoveTo(at, inAcrossStart);
        dc.LineTo(at, inAcrossEnd);
      } else {
        dc.MoveTo(inAcrossStart, at);
        dc.LineTo(inAcrossEnd, at);
      }
    }
  }
  dc.RestorePen();
  dc.SetROP2(oldRop);
  dc.SetBkMode(oldBkMode);
}

// Removes the old mark and draws the new one by inversion, with one case for each pairing of line
// and band. A line at a negative position falls outside the client, so only the removal shows. The
// position is recorded even without a window.
void TRuler::ShowMark(int a, int b) {
  if (IsWindow()) {
    TClientDC dc(*this);
    const TPen pen(RGB(0, 0, 0));
    dc.SelectObject(pen);
    const int oldRop = dc.SetROP2(R2_NOT);
    const bool oldLine = MarkLength <= 1;
    const bool newLine = b <= 1;
    if (oldLine && newLine) {
      if (MarkVisible) DrawMarkLine(dc, MarkPosition);
      DrawMarkLine(dc, a);
    } else if (oldLine) {
      if (MarkVisible) DrawMarkLine(dc, MarkPosition);
      InvertSpan(dc, a, a + b);
    } else if (!newLine) {
      const int o0 = MarkPosition, o1 = MarkPosition + MarkLength;
      const int n0 = a, n1 = a + b;
      // The common part of both bands stays inverted. Moving from 100-150 to 120-180 gives lo =
      // 120 and hi = 150: 150-180 is inverted to appear, 100-120 to vanish, and the other two
      // spans are empty.
      const int lo = std::max(o0, n0), hi = std::min(o1, n1);
      if (!MarkVisible || lo >= hi) {
        if (MarkVisible) InvertSpan(dc, o0, o1);
        InvertSpan(dc, n0, n1);
      } else {
        // Only what lies outside the common part changes.
        InvertSpan(dc, n0, lo);
        InvertSpan(dc, hi, n1);
        InvertSpan(dc, o0, lo);
        InvertSpan(dc, hi, o1);
      }
    } else {
      if (MarkVisible) InvertSpan(dc, MarkPosition, MarkPosition + MarkLength);
      DrawMarkLine(dc, a);
    }
    dc.SetROP2(oldRop);
    dc.RestorePen();
  }
  MarkVisible = a >= 0;
  MarkPosition = a;
  MarkLength = b;
  // Kept with the scroll offset added, because Paint may run at another offset than the one in
  // force now.
  MarkContentPosition = a + ScrollOffset();
}

// A line has to be inverted back before the strip scrolls, while MarkPosition still matches the
// screen; clearing MarkVisible then keeps ShowMark from removing it a second time.
LRESULT TRuler::EvRulerHScroll(WPARAM wParam, LPARAM lParam) {
  if (MarkVisible && IsWindow()) {
    TClientDC dc(*this);
    const TPen pen(RGB(0, 0, 0));
    dc.SelectObject(pen);
    const int oldRop = dc.SetROP2(R2_NOT);
    DrawMarkLine(dc, MarkPosition);
    dc.SetROP2(oldRop);
    dc.RestorePen();
  }
  MarkVisible = false;
  return EvHScroll(wParam, lParam);
}

LRESULT TRuler::EvLButtonDown(WPARAM wParam, LPARAM) {
  // A press on a ruler pulls a new guide line out of it: the view takes over the drag from its
  // own corner, and its capture then follows the pointer into the label.
  auto* view = Label != nullptr ? dynamic_cast<kadroView*>(Label->View) : nullptr;
  // The press is ignored without an editable view, and also while guide lines are hidden.
  if (view == nullptr || !view->CanEdit(false, false)) return 0;
  if (!Label->CurrentSnapPreferences().GuidelinesVisible) return 0;
  // Saved before Tool is overwritten; the guide tool must be in place before the press is passed
  // on to the view.
  view->PreviousTool = view->Tool;
  view->Tool = Horizontal ? ToolGuideH : ToolGuideV;
  view->EvLButtonDown(static_cast<UINT>(wParam), POINT{0, 0});
  return 0;
}
