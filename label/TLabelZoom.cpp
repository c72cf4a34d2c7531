// Zoom steps and the zoom-to-rectangle history of a label, and the status-bar texts of its view.
#include <algorithm>
#include <cstdio>

#include "services/StringResources.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "platform/print/Printers.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "services/MessageIds.h"

namespace {

// The same limits as kViewMinZoom and kViewMaxZoom in label/TLabelViewExtent.cpp; change both
// pairs together, or fitted zooms and stepped zooms stop at different ends.
constexpr int kMinZoom = 3;
constexpr int kMaxZoom = 3000;
// The status text while a text is typed in place.
constexpr unsigned kEditingTextStatus = 7819;

}  // namespace

// Zoom and ScreenScale.zoom hold the same percentage, and the conversions read the one in the
// scale. It is therefore brought up to date before the extent is worked out again.
void TLabel::ZoomChanged(int mode) {
  ScreenScale.zoom = Zoom;
  RecalcViewExtent(mode);
}

// A step is a quarter of the present zoom, or a tenth when fine, but at least 1: at zoom 3 the
// division gives 0, and without that minimum the zoom would stand still.
void TLabel::ZoomIn(bool fine) {
  const int step = std::max(fine ? Zoom / 10 : Zoom / 4, 1);
  Zoom = std::min(Zoom + step, kMaxZoom);
  ZoomChanged(0);
}

// The coarse divisor differs from ZoomIn's so that one step undoes the other: 100 grows by 25 to
// 125, and 125 shrinks by 125 / 5 = 25 to 100. Fine steps only come close: 100 goes to 110, then
// back to 101.
void TLabel::ZoomOut(bool fine) {
  const int step = std::max(fine ? Zoom / 12 : Zoom / 5, 1);
  Zoom = std::max(Zoom - step, kMinZoom);
  ZoomChanged(0);
}

void TLabel::SetZoom(int zoom) {
  Zoom = zoom;
  ZoomChanged(ZoomMode);
}

// Zooms so that the given window rectangle fills the client area. The old centre and zoom go onto
// the history first, since both are overwritten below and PopZoomState needs them.
void TLabel::PushZoomState(const RECT& deviceRect) {
  ZoomHistory.Push(TZoomState{ViewCentre.x, ViewCentre.y, Zoom});
  // Converted while the scale still has the old zoom, the one the device rectangle was measured
  // in; after the change the same pixels would mean another place.
  const RECT logical = ToLogicalRect(ScreenScale, deviceRect.left, deviceRect.top,
                                     deviceRect.right, deviceRect.bottom);
  // The 10 added pixels leave a little room around the rectangle. With a client area of 800 by 600
  // and a rectangle of 190 by 290, the factors are 400 and 200; the smaller one wins, so zoom 100
  // becomes 200.
  const long w = (deviceRect.right - deviceRect.left) + 10;
  const long h = (deviceRect.bottom - deviceRect.top) + 10;
  long fx = 100, fy = 100;
  if (w != 0 && h != 0) {
    fx = ClientSize.cx * 100L / w;
    fy = ClientSize.cy * 100L / h;
  }
  // A zoom of 0 would stop every later conversion; the smallest zoom stands in for it.
  const long zoom = std::min(fx, fy) * Zoom / 100;
  Zoom = static_cast<int>(std::clamp(zoom, static_cast<long>(kMinZoom), static_cast<long>(kMaxZoom)));
  ScreenScale.zoom = Zoom;
  // The centre is a canvas position: the 15 pages before the physical page, the label's offset on
  // that page, then the middle of the rectangle. UpdateViewExtent builds its centres from the same
  // parts.
  ViewCentre.x = static_cast<LONG>(15 * Settings.PhysPageSizeX + Settings.LabelOffsetX +
                                   (logical.left + logical.right) / 2);
  ViewCentre.y = static_cast<LONG>(15 * Settings.PhysPageSizeY + Settings.LabelOffsetY +
                                   (logical.top + logical.bottom) / 2);
  RecalcViewExtent(0);
}

// On an empty history the view stays as it is. Otherwise zoom, scale and centre are all put back
// before the extent is worked out from them.
void TLabel::PopZoomState() {
  TZoomState state;
  if (!ZoomHistory.Pop(state)) return;
  Zoom = state.zoom;
  ScreenScale.zoom = Zoom;
  ViewCentre = POINT{state.x, state.y};
  RecalcViewExtent(ZoomMode);
}

std::string TLabel::ShowPrinterName() {
  // Without a device the text from the last call stands.
  if (Printer.GetDevice().empty()) return PrinterPaneText;
  if (Binding.NoPrinter)
    PrinterPaneText = "none";
  else if (Printer.IsKadroDriver())
    PrinterPaneText = Printer.GetDevice();
  else
    PrinterPaneText = Printer.GetDevice() + " (" +
                      LoadResString(Printer.GetInfo().Driver == kadro::platform::PdfFileDriverName ? Msg::PrinterKindPdfFile
                                                                                                  : Msg::PrinterKindQueue) +
                      ")";
  return PrinterPaneText;
}

std::string TLabel::ShowPageStatus() {
  const TLabelSettings& s = Settings;
  std::string text;
  if (s.PlaneCount > 1) {
    int c = s.CurrentPlane;
    std::string name;
    // The texts of the back and third page are also the hints of the menu items that show them:
    // the page's name is the part after the line feed.
    const auto pageName = [](int id) {
      const std::string text = LoadResString(id);
      const size_t feed = text.rfind('\n');
      return feed == std::string::npos ? text : text.substr(feed + 1);
    };
    // Positions count in the order back, front, third page, leaving out a page that is not there.
    // With both extra pages the front is 2/3; with only the third page the front is 1/2 and the
    // third 2/2.
    if (s.CurrentPlane == 2 && s.Plane2) {
      c = 1;
      name = pageName(Msg::Back);
    } else if (s.CurrentPlane == 3 && s.Plane3) {
      c = s.Plane2 ? 3 : 2;
      name = pageName(Msg::ThirdPage);
    } else if (s.CurrentPlane == 1 && (s.Plane2 || s.Plane3)) {
      c = s.Plane2 ? 2 : 1;
      name = pageName(Msg::Front);
    }
    // The total comes from the same two flags as the position; PlaneCount is used only when
    // neither is set.
    const int n = (s.Plane2 && s.Plane3) ? 3 : (s.Plane2 || s.Plane3) ? 2 : s.PlaneCount;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, s.TwoSided ? "%d/%d %s " : "%d/%d %s   ", c, n,
                  name.c_str());
    text = buffer;
  }
  if (s.TwoSided) {
    char buffer[64];
    // CurrentSide counts from 0, the text from 1.
    std::snprintf(buffer, sizeof buffer, "(%d/%d)   ", s.CurrentSide + 1, 2);
    text += buffer;
  }
  text += s.FormFileName;
  PagePaneText = text;
  return text;
}

std::string TLabel::ShowSelectionStatus(bool notifyBars) {
  std::string text;
  if (IsEditingInPlace()) {
    text = LoadResString(kEditingTextStatus);
  } else {
    int counted = 0;
    bool memberSelected = false;
    TObject* single = nullptr;
    for (TObject* o : Selection) {
      // A grouped object is not counted by itself, but it is remembered: one counted object
      // together with a group member gets the counting text, not its own status. If only group
      // members are selected, the text stays empty.
      if (o->IsGrouped()) {
        memberSelected = true;
      } else {
        ++counted;
        single = o;
      }
    }
    if (counted >= 2 || (counted == 1 && memberSelected)) {
      text = std::to_string(counted) + " " + LoadResString(Msg::ObjectsSelected);
    } else if (counted == 1 && Window != nullptr) {
      single->GetStatusText(text);
    }
  }
  // The selection's colour: the first object that is not an inverse box gives it, another colour
  // after it makes it mixed; without such an object there is none (shown as mixed: no colour).
  bool anyColour = false, mixed = false;
  COLORREF colour = 0;
  for (const TObject* o : Selection) {
    if (o->Kind == KindInverseBox) continue;
    if (!anyColour) {
      anyColour = true;
      colour = o->Color;
    } else if (o->Color != colour) {
      mixed = true;
    }
  }
  MessagePaneText = text;
  ShowSelectionStatusText(text);
  if (notifyBars && Window != nullptr) {
    NotifyFrameBars();
    // The second argument is true both for differing colours and for no colour at all, so the 0
    // that colour starts with is not taken for black.
    kadro::platform::toolbars::KBarsSetSelectedColor(colour, mixed || !anyColour);
  }
  return text;
}

void TLabel::ShowSelectionStatusText(const std::string& text) {
  if (Window == nullptr) return;
  if (const auto& shown = LabelEditorHooks().SelectionStatusShown) shown(*this, text);
}

void TLabel::NotifyLayoutChanged() {
  if (Window == nullptr) return;
  if (const auto& notice = LabelEditorHooks().LayoutChanged) notice(*this);
}

void TLabel::NotifyFrameBars(bool printer) {
  if (Window == nullptr) return;
  if (const auto& notice = LabelEditorHooks().FrameBarsNotice) notice(*this, printer);
}
