/*
 * Keeps four text fields and a message area and draws them in one strip. A setter drops the call
 * unless its window is the Owner, so SetActiveView has to name a label window before its texts get
 * through. Field texts then go to SetGadgetText, which widens the field if needed and asks for a
 * repaint. GadgetRect works out the places from the current widths, and both Paint and GadgetAt
 * ask it, so a double-click hits the field drawn there.
 */
#include "designwin/TKadroStatusBar.h"

#include "designwin/kadroChild.h"

#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/gdi/TDC.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

DEFINE_RESPONSE_TABLE1(TKadroStatusBar, TStatusBar)
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
END_RESPONSE_TABLE;

TKadroStatusBar* TKadroStatusBar::Instance = nullptr;

namespace {
// Room between a field's edge and its text.
constexpr int kTextMargin = 4;
}  // namespace

TKadroStatusBar::TKadroStatusBar(TWindow* frame, const std::string& fontFace, int fontHeight, int fontWeight)
    : TStatusBar(frame) {
  Attr.Id = 32040;
  SetWindowFont(fontFace, fontHeight, fontWeight, false);
  // The order is the layout: GadgetRect places the first two entries from the left edge and the
  // other two from the right.
  gadgets_[0] = TGadget{PageId, 15, {}, true};
  gadgets_[1] = TGadget{PrinterId, 15, {}, true};
  gadgets_[2] = TGadget{PositionId, 15, {}, true};
  gadgets_[3] = TGadget{ModifiedId, 2, {}, true};
  Instance = this;
}

TKadroStatusBar::~TKadroStatusBar() {
  // A bar made later may have taken Instance over; clearing it then would cut the label windows
  // off from that bar.
  if (Instance == this) Instance = nullptr;
}

TKadroStatusBar::TGadget* TKadroStatusBar::Find(int id) {
  for (TGadget& g : gadgets_)
    if (g.Id == id) return &g;
  return nullptr;
}

const std::string& TKadroStatusBar::GadgetText(int id) const {
  static const std::string none;
  for (const TGadget& g : gadgets_)
    if (g.Id == id) return g.Text;
  return none;
}

void TKadroStatusBar::SetGadgetText(int id, const std::string& text) {
  TGadget* g = Find(id);
  // An unchanged text is dropped here, so repeated calls with the same position do not repaint the
  // bar.
  if (g == nullptr || g->Text == text) return;
  g->Text = text;
  // The width only grows: a text of 50 pixels asks for 58, and a later shorter or empty one leaves
  // that in place.
  if (!text.empty()) g->ShownWidth = std::max(g->ShownWidth, TextWidth(text) + 2 * kTextMargin);
  Invalidate(true);
}

void TKadroStatusBar::SetActiveView(TWindow* window) { Owner = window; }

std::string TKadroStatusBar::FormatPosition(double x, double y, int unitKind, double width, double height,
                                            int axes) {
  const bool dots = unitKind == 2;
  char size[96] = "";
  // The size is added when neither value is exactly -1. With x 12.5, y 3, width 40, height 20,
  // axes 0 and a unit kind other than 2, the result is "X: 12.50 Y:  3.00  |  40.00 x 20.00".
  if (width != -1.0 && height != -1.0) {
    if (dots)
      std::snprintf(size, sizeof size, "  |  %04d x %04d", static_cast<int>(width), static_cast<int>(height));
    else
      std::snprintf(size, sizeof size, "  |  %.2f x %.2f", width, height);
  }
  char text[192];
  if (axes == 2) {
    if (dots) std::snprintf(text, sizeof text, "Y: %04d%s", static_cast<int>(y), size);
    else std::snprintf(text, sizeof text, "Y:%6.2f%s", y, size);
  } else if (axes == 1) {
    if (dots) std::snprintf(text, sizeof text, "X: %04d%s", static_cast<int>(x), size);
    else std::snprintf(text, sizeof text, "X:%6.2f%s", x, size);
  } else {
    if (dots)
      std::snprintf(text, sizeof text, "X:  %04d  Y:  %04d%s", static_cast<int>(x), static_cast<int>(y), size);
    else
      std::snprintf(text, sizeof text, "X:%6.2f Y:%6.2f%s", x, y, size);
  }
  return text;
}

std::string TKadroStatusBar::FormatPageText(const std::string& text) {
  // The first run of three spaces parts the page text from the path: "1/2   C:\labels\box.lbl"
  // becomes "1/2   box.lbl". Without such a run the head is empty and the result starts with the
  // three spaces.
  const size_t run = text.find("   ");
  const std::string head = run == std::string::npos ? std::string() : text.substr(0, run);
  std::string path = run == std::string::npos ? text : text.substr(run + 3);
  // Only the file name and extension are shown. The name keeps its case: on this system two
  // names that differ in case are two files. Folders end at either separator.
  const size_t cut = path.find_last_of("/\\:");
  if (cut != std::string::npos) path = path.substr(cut + 1);
  return head + "   " + path;
}

void TKadroStatusBar::ShowPosition(TWindow* window, double x, double y, int unitKind, double width,
                                   double height, int axes) {
  if (window != Owner) return;
  SetGadgetText(PositionId, FormatPosition(x, y, unitKind, width, height, axes));
}

void TKadroStatusBar::ShowModified(TWindow* window, bool modified) {
  if (window != Owner) return;
  SetGadgetText(ModifiedId, modified ? "*" : "");
}

void TKadroStatusBar::ShowPrinterText(TWindow* window, const std::string& text) {
  if (window != Owner) return;
  SetGadgetText(PrinterId, text);
}

void TKadroStatusBar::ShowPageText(TWindow* window, const std::string& text) {
  if (window != Owner) return;
  SetGadgetText(PageId, FormatPageText(text));
}

void TKadroStatusBar::ShowMessage(TWindow* window, const std::string& text) {
  if (window != Owner) return;
  SetText(text);
}

void TKadroStatusBar::ClearAll() {
  SetText(std::string());
  // The texts are cleared directly, past the owner test; ShownWidth stays, so the fields keep
  // their places.
  for (TGadget& g : gadgets_) g.Text.clear();
  Invalidate(true);
}

int TKadroStatusBar::CharWidth() const {
  // The average width of the bar's font: about half its height, at least 6 pixels.
  const int h = std::abs(GetFontHeight());
  // Six tenths of the height, rounded: 11 gives 71 / 10 = 7. A height of 0 gives 6.
  return std::max(6, h > 0 ? (h * 6 + 5) / 10 : 6);
}

int TKadroStatusBar::TextWidth(const std::string& text) const {
  TMemoryDC dc;
  // The face, the height and the -11 used for height 0 have to match those in Paint, or fields
  // would be sized for another font than the one drawn.
  const TFont font(GetFontFace().c_str(), GetFontHeight() != 0 ? GetFontHeight() : -11);
  dc.SelectObject(font);
  const int width = static_cast<int>(dc.GetTextExtent(text).cx);
  dc.RestoreFont();
  return width;
}

int TKadroStatusBar::GadgetWidth(const TGadget& g) const { return std::max(g.WidthChars * CharWidth(), g.ShownWidth); }

RECT TKadroStatusBar::GadgetRect(int id) const {
  const RECT client = GetClientRect();
  int left = 0;
  for (size_t i = 0; i < 2; ++i) {
    const int w = GadgetWidth(gadgets_[i]);
    if (gadgets_[i].Id == id) return RECT{left, client.top, left + w, client.bottom};
    left += w;
  }
  int right = client.right;
  // The index is tested before it is lowered, so the body runs for 3 and then 2. In a bar 600 wide
  // with widths 14 and 105, modified takes 586 to 600 and position 481 to 586.
  for (size_t i = gadgets_.size(); i-- > 2;) {
    const int w = GadgetWidth(gadgets_[i]);
    if (gadgets_[i].Id == id) return RECT{right - w, client.top, right, client.bottom};
    right -= w;
  }
  return RECT{0, 0, 0, 0};
}

int TKadroStatusBar::GadgetAt(POINT p) const {
  for (const TGadget& g : gadgets_) {
    const RECT r = GadgetRect(g.Id);
    // Right and bottom edges are outside, so fields that touch share no pixel; where a narrow bar
    // makes them overlap, the earlier entry wins.
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return g.Id;
  }
  return 0;
}

LRESULT TKadroStatusBar::EvLButtonDblClk(WPARAM keys, LPARAM point) {
  const POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(point))),
                static_cast<short>(HIWORD(static_cast<DWORD>(point)))};
  const int id = GadgetAt(p);
  const TGadget* g = Find(id);
  const bool usable = g != nullptr && (g->Enabled || TWindow::GetCapture() == this);
  TApplication* app = GetApplication();
  TWindow* main = app != nullptr ? app->GetMainWindow() : nullptr;
  if (usable && main != nullptr && id == PrinterId) {
    main->PostMessage(WM_COMMAND, (keys & MK_CONTROL) ? CmPrinterSetup : CmPrinterProperties, 0);
    return 0;
  }
  // The position shows the next unit: centimetres, inches, printer dots, millimetres; the rulers
  // of the label window follow.
  if (usable && id == PositionId) {
    // With no owner, or one of another kind, the cast gives null and the click is used up without
    // effect.
    if (auto* child = dynamic_cast<kadroChild*>(Owner)) child->SetUnit(-1);
    return 0;
  }
  if (usable && main != nullptr && id == PageId) {
    main->PostMessage(WM_COMMAND, CmPageField, 0);
    return 0;
  }
  return DefWindowProc(WM_LBUTTONDBLCLK, keys, point);
}

void TKadroStatusBar::Paint(TDC& dc, bool, const RECT&) {
  const RECT r = GetClientRect();
  dc.FillRect(r, TBrush(GetSysColor(COLOR_BTNFACE)));
  const TPen shadow(GetSysColor(COLOR_BTNSHADOW), 1);
  dc.SelectObject(shadow);
  dc.MoveTo(0, 0);
  dc.LineTo(r.right, 0);
  dc.RestorePen();
  const TFont font(GetFontFace().c_str(), GetFontHeight() != 0 ? GetFontHeight() : -11);
  dc.SelectObject(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  // Every text stays in its own field: a long file name or message must not cover the printer,
  // the position or the modified mark beside it.
  for (const TGadget& g : gadgets_) {
    const RECT gr = GadgetRect(g.Id);
    dc.ExtTextOut(gr.left + kTextMargin, 4, ETO_CLIPPED, &gr, g.Text);
  }
  const RECT left = GadgetRect(PrinterId), right = GadgetRect(PositionId);
  // The message gets what lies between printer and position; once the fields have grown until no
  // more than 4 pixels are left, it is not drawn.
  if (right.left > left.right + 4) {
    const RECT message{left.right + 4, r.top, right.left, r.bottom};
    dc.ExtTextOut(message.left, 4, ETO_CLIPPED, &message, GetCaption());
  }
  dc.RestoreFont();
}
