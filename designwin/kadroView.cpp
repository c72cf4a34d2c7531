// The label view itself: construction, painting (also the print simulation's sheet), scrolling,
// the cursor choice, the dimensions display and the framework overrides.
#include "designwin/kadroView.h"

#include <algorithm>
#include <cstdio>
#include <cctype>

#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroClient.h"
#include "label/SimulationPass.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TDC.h"
#include "platform/print/Printers.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "services/TPrintOptions.h"
#include "printrun/TProduction.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "printrun/TPrintRunner.h"
#include "platform/framework/TApplication.h"

namespace {

// Pixels per scroll unit of the view, on both axes.
constexpr int kViewScrollUnit = 10;
// Room for the selection handles around an object, in pixels.
constexpr int kViewHandleMargin = 11;
// The toolbox's pointer button.
constexpr UINT kPointerButton = 201;
// No printer is installed.
constexpr int kNoPrinterInstalled = 1011;

// The cursor pictures of the program module, in table order; entry 5 is the system I-beam.
constexpr unsigned kViewCursorIds[CurCount] = {4001, 4002, 4003, 4004, 4005, 0,    4007, 4008, 4009, 4010, 4011,
                                               4012, 4013, 4014, 4015, 4016, 4017, 4018, 4019, 4020, 4021};
// What stands in for a picture the module lacks.
constexpr unsigned kViewCursorStandIns[CurCount] = {
    IDC_CROSS, IDC_CROSS, IDC_CROSS, IDC_CROSS, IDC_CROSS, IDC_IBEAM, IDC_CROSS, IDC_CROSS, IDC_CROSS, IDC_CROSS, IDC_CROSS,
    IDC_CROSS, IDC_SIZEALL, IDC_ARROW, IDC_ARROW, IDC_NO, IDC_NO, IDC_HAND, IDC_SIZENS, IDC_SIZEWE, IDC_CROSS};

// The standard sizing cursors of the handles, row by row (the centre is the move cursor).
constexpr unsigned kViewHandleCursors[9] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZEALL,
                                            IDC_SIZEWE,   IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE};

bool ViewKeyDown(int vk) { return kadro::platform::GetKeyState(vk) < 0; }

bool ViewSameName(const std::string& a, const char* b) {
  const std::string other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i]))) return false;
  return true;
}

}  // namespace

POINT kadroView::ResizeRemainder{0, 0};
int kadroView::NextObjectSource = -1;

kadroView::kadroView(kadroDocument& document, TWindow* parent) : TOleView(document, parent) {
  TCommonViewData::Clear();
  DocData = &document;
  for (int i = 0; i < CurCount; ++i) {
    std::optional<TCursor> c;
    if (kViewCursorIds[i] != 0) c = TModule::ProgramPictures().LoadCursor(kViewCursorIds[i]);
    Cursors[static_cast<size_t>(i)] = c ? *c : TCursor(kViewCursorStandIns[i]);
  }
  Attr.Style |= WS_HSCROLL | WS_VSCROLL | WS_TABSTOP;
  auto* scroller = new TScroller(this, kViewScrollUnit, kViewScrollUnit, 100, 100);
  scroller->XPage = scroller->YPage = 5;
  scroller->AutoMode = true;
  scroller->TrackMode = true;
  scroller->AutoOrg = false;
  SetScroller(scroller);
  if (TLabel* label = Label()) Unit = label->GetUnit();
  Background = DeskTop.BackgroundColor;
}

void kadroView::SetBackground(COLORREF colour) {
  Background = colour;
  if (IsWindow()) Invalidate(true);
}

LRESULT kadroView::EvEraseBkgnd(WPARAM wParam, LPARAM) {
  auto* dc = reinterpret_cast<TDC*>(wParam);
  if (dc == nullptr) return 0;
  dc->FillRect(GetClientRect(), TBrush(ResolveStoredColor(Background)));
  return 1;
}

kadroView::~kadroView() {
  StickyTool = -999;
  // The one toolbox of every label window does not stay on a drawing tool of a window gone.
  if (LastToolboxButton != 0 && LastToolboxButton != kPointerButton) CheckToolbox(kPointerButton);
  if (TLabel* label = Label()) {
    label->CloseInPlaceEditor();
    if (label->View == this) {
      // A print session of this label reports to this window: it ends with the window, not
      // later with the label, when the window is already gone.
      TPrintRunner::Program().LabelGoingAway(*label);
      label->View = nullptr;
      label->Window = nullptr;
    }
  }
  if (TWindow::GetCapture() == this) TWindow::ReleaseCapture();
}

kadroDocument& kadroView::Doc() const { return static_cast<kadroDocument&>(GetDocument()); }

const char* kadroView::GetClassName(int backgroundColour) {
  static char buffer[64];
  // A system background colour names its own class, so windows of different colours differ.
  if (backgroundColour >= 0) {
    std::snprintf(buffer, sizeof buffer, "%s:%X", "KadroView_Window", static_cast<unsigned>(backgroundColour));
    return buffer;
  }
  return "KadroView_Window";
}

void kadroView::SetupWindow() {
  TOleView::SetupWindow();
  if (TLabel* label = Label()) {
    label->Window = this;
    label->View = this;
  }
  if (GetScroller()) GetScroller()->SetPageSize();
}

POINT kadroView::GetScrollOffset() const {
  const TScroller* s = GetScroller();
  const TLabel* label = Label();
  const POINT origin = label ? label->GetStoredDrawOrigin() : POINT{0, 0};
  const long sx = s ? s->XPos * s->XUnit : 0, sy = s ? s->YPos * s->YUnit : 0;
  return POINT{static_cast<LONG>(sx - origin.x), static_cast<LONG>(sy - origin.y)};
}

void kadroView::SyncLabel() const {
  TLabel* label = Label();
  if (!label) return;
  const TScroller* s = GetScroller();
  if (s) label->ScrollPosition = POINT{static_cast<LONG>(s->XPos * s->XUnit), static_cast<LONG>(s->YPos * s->YUnit)};
  const RECT client = GetClientRect();
  if (client.Width() > 0 && client.Height() > 0) label->ClientSize = SIZE{client.Width(), client.Height()};
}

POINT kadroView::ToLogical(POINT client) const {
  const POINT o = GetScrollOffset();
  return ToLogicalPoint(Label()->ScreenScale, client.x + o.x, client.y + o.y);
}

bool kadroView::HasEditor() const {
  const TLabel* label = Label();
  return label != nullptr && label->IsEditingInPlace();
}

int kadroView::SelectionTool() const {
  const TLabel* label = Label();
  return label == nullptr || label->GetSelectionRect(false).IsEmpty() ? ToolSelect : ToolSelected;
}

bool kadroView::CanEdit(bool force, bool ignoreModes) const {
  const TLabel* label = Label();
  const bool a = force || (Tool != ToolEditing && !HasEditor());
  const bool b = ignoreModes || LayoutMode == 0;
  const bool c = ignoreModes || label == nullptr || !label->Settings.Locked;
  const bool d = TPrintRunner::PrintRuns == 0;
  const bool e = !LabelFailed;
  return a && b && c && d && e;
}

RECT kadroView::SelectionArea() const {
  const TLabel* label = Label();
  if (!label) return RECT{};
  RECT r = label->GetSelectionRect(true);
  const POINT o = GetScrollOffset();
  return RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
}

void kadroView::InvalidateSelection() {
  const RECT r = SelectionArea();
  if (!r.IsEmpty()) InvalidateRect(r, true);
}

void kadroView::InvalidateObject(TObject* object) {
  TLabel* label = Label();
  if (!object || !label) return;
  RECT r = ToDeviceRect(label->ScreenScale, object->Rect).Grown(kViewHandleMargin);
  const POINT o = GetScrollOffset();
  InvalidateRect(RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y}, true);
}

void kadroView::TakeInvalidAreas() {
  TLabel* label = Label();
  if (!label || label->InvalidAreas.empty()) return;
  // The label measures its areas from the view's origin already.
  std::vector<RECT> areas;
  areas.swap(label->InvalidAreas);
  for (const RECT& r : areas) InvalidateRect(r, true);
}

// --- painting ---------------------------------------------------------------------------------

void kadroView::SetupDC(TDC&) {
  // The label places its drawing itself from the scroll offset.
}

void kadroView::Paint(TDC& dc, bool, const RECT& rect) {
  if (TPrintRunner::PrintRuns != 0) return;
  TLabel* label = Label();
  if (!label) return;
  SyncLabel();
  SyncRulers();
  if (Production != nullptr && Tool == ToolSimulation) {
    PaintSimulation(dc, rect);
    return;
  }
  const POINT o = GetScrollOffset();
  label->CurrentScale = &label->ScreenScale;
  label->Painter.Paint(dc, RECT{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y});
  // What the paint itself asked to repaint is painted now.
  label->InvalidAreas.clear();
}

void kadroView::PaintSimulation(TDC& dc, const RECT& rect) {
  TLabel* label = Label();
  if (label->Painter.SimulationPass == SimulationStopped) return;
  const bool ownDC = !label->PrintDC && label->Printer.IsValid();
  if (ownDC) label->PrintDC = std::make_unique<TKadroPrintDC>(label->Printer.GetInfo(), label->Printer.GetDevMode());
  label->Painter.SimulationCount = SimulationCount;
  SimulationDrawn = 0;
  const POINT o = GetScrollOffset();
  const RECT clip{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
  label->CurrentScale = &label->ScreenScale;
  label->Painter.SimulationPass = SimulationSheet;
  label->Painter.Paint(dc, clip);
  label->Painter.SimulationPass = SimulationLabel;
  WalkSimulationSheet(dc, clip);
  if (label->Painter.SimulationPass != SimulationStopped) label->Painter.SimulationPass = SimulationIdle;
  if (ownDC) label->PrintDC.reset();
}

void kadroView::WalkSimulationSheet(TDC& dc, const RECT& clip) {
  TLabel* label = Label();
  const TLabelSettings& s = label->Settings;
  int start[2] = {0, 0}, end[2] = {std::max(1, s.WebX), std::max(1, s.WebY)}, step[2] = {1, 1};
  s.GetSheetOrder(start, end, step);
  const bool turned = (label->Orientation & 1) != 0;
  const long stepX = s.LabelSizeX + s.GapX, stepY = s.LabelSizeY + s.GapY;
  const int skipped = Production->Options != nullptr ? Production->Options->SkipLabels : 0;
  const POINT savedOrigin = label->GetStoredDrawOrigin();
  // A label with separator sides shows, in each position, the side the production put there.
  const int savedSide = s.CurrentPlane;
  const bool sided = s.Plane2 || s.Plane3;
  int number = 0;
  for (int row = start[1]; row != end[1]; row += step[1]) {
    for (int col = start[0]; col != end[0]; col += step[0]) {
      ++number;
      if (number > SimulationCount) return;
      if (number <= skipped) continue;
      const int error = Production->PrepareLabel(number - 1);
      if (error != 0) {
        label->Painter.SimulationPass = SimulationStopped;
        ReportError(this, error);
        return;
      }
      const POINT offset = turned ? POINT{static_cast<LONG>(row * stepX), static_cast<LONG>(col * stepY)}
                                  : POINT{static_cast<LONG>(col * stepX), static_cast<LONG>(row * stepY)};
      const SIZE d = ToDeviceSize(label->ScreenScale, offset.x, offset.y);
      label->SetDrawOrigin(POINT{savedOrigin.x + d.cx, savedOrigin.y + d.cy});
      const int state = Production->GetPositionState(number - 1);
      if (sided) label->Settings.CurrentPlane = state >= 1 && state <= 3 ? state : -1;
      // A position the production leaves empty shows nothing.
      if (state == 0) label->Settings.CurrentPlane = -1;
      label->Painter.Paint(dc, clip);
      ++SimulationDrawn;
      label->SetDrawOrigin(savedOrigin);
      label->Settings.CurrentPlane = savedSide;
    }
  }
}

// --- scrolling --------------------------------------------------------------------------------

void kadroView::EvHScroll(UINT code, int pos) {
  if (GetScroller()) GetScroller()->HScroll(code, pos);
  AfterScroll(code);
}

void kadroView::EvVScroll(UINT code, int pos) {
  if (GetScroller()) GetScroller()->VScroll(code, pos);
  AfterScroll(code);
}

void kadroView::AfterScroll(UINT code) {
  SyncLabel();
  SyncRulers();
  if (TLabel* label = Label()) label->StoreViewCenter();
  if (LayoutMode != 0) {
    const RECT c = GetClientRect();
    if (code == 0 || code == 1)
      InvalidateRect(RECT{c.left, c.top, c.left + (c.bottom / 20) * 12 + kViewScrollUnit, c.bottom}, true);
    else
      Invalidate(true);
  }
}

// --- cursor -----------------------------------------------------------------------------------

bool kadroView::EvSetCursor() {
  TLabel* label = Label();
  const auto set = [this](int entry) { TCursor::Set(CursorOf(entry), this); };
  const auto textCursor = [&](uint32_t kind, int otherwise) {
    const POINT o = GetScrollOffset();
    TObject* obj = label ? label->ObjectAtPoint(POINT{DragPoint.x + o.x, DragPoint.y + o.y}) : nullptr;
    set(obj != nullptr && obj->Kind == kind && obj->Variable == nullptr ? CurIBeam : otherwise);
  };
  switch (Tool) {
    case ToolZoom: case ToolZoomBand: set(ViewKeyDown(VK_MENU) ? CurUnzoom : CurZoom); break;
    case ToolRectangle: set(CurRectangle); break;
    case ToolLine: case ToolFreeLine: set(CurLine); break;
    case ToolInverse: set(CurInverse); break;
    case ToolRichText: set(CurRtf); break;
    case ToolEllipse: set(CurEllipse); break;
    case ToolCurvedText: set(CurCurvedText); break;
    case ToolGraphics: case ToolDataGraphics: case ToolGraphics2: set(CurGraphics); break;
    case ToolBarcode: case ToolDataBarcode: case ToolRfidBarcode: set(CurBarcode); break;
    case ToolText: case ToolDataText: case ToolRfidText: case ToolText2: textCursor(KindText, CurText); break;
    case ToolParagraph: case ToolDataParagraph: textCursor(KindParagraph, CurParagraph); break;
    default:
      if (HandMode) {
        set(CurHand);
      } else if (HitCode == 0 || HitCode == 2) {
        TCursor::Set(TCursor(IDC_ARROW), this);
      } else if (HitCode == 1) {
        static constexpr int kDropCursors[5] = {CurMove, CurDDMove, CurDDCopy, CurDDDelete, CurDDNo};
        if (DropMode >= 0 && DropMode <= 4) set(kDropCursors[DropMode]);
      } else if (HitCode == 20) {
        set(CurSplitV);
      } else if (HitCode == 21) {
        set(CurSplitH);
      } else if (HitCode >= 3 && HitCode <= 11) {
        TCursor::Set(TCursor(kViewHandleCursors[HitCode - 3]), this);
      }
      break;
  }
  return true;
}

// --- dimensions -------------------------------------------------------------------------------

void kadroView::SetUnit(int unit) {
  if (unit == -2) Unit = Label() ? Label()->GetUnit() : 0;
  else if (unit == -1) Unit = (Unit + 1) % 4;
  else Unit = unit;
  ShowDimensions();
}

kadroView::TDimensions kadroView::ComputeDimensions() const {
  TDimensions d;
  const TLabel* label = Label();
  if (!label) return d;
  const bool ctrl = ViewKeyDown(VK_CONTROL), shift = ViewKeyDown(VK_SHIFT);
  if (Tool == ToolMoving || Tool == ToolSizing || ctrl || shift) {
    const RECT b = label->GetSelectionBounds(false);
    d.x = b.left * 0.001;
    d.y = b.top * 0.001;
    if (Tool == ToolSizing || shift) {
      d.width = b.Width() * 0.001;
      d.height = b.Height() * 0.001;
    }
  } else {
    const POINT p = ToLogicalPoint(label->ScreenScale, LastMousePoint.x, LastMousePoint.y);
    d.x = p.x * 0.001;
    d.y = p.y * 0.001;
  }
  const bool sized = d.width != -1 && d.height != -1;
  switch (Unit) {
    case 1:
    case 2: {
      constexpr double kPerCm = 0.39370078740157479763;
      d.x *= kPerCm;
      d.y *= kPerCm;
      if (sized) {
        d.width *= kPerCm;
        d.height *= kPerCm;
      }
      if (Unit == 2) {
        d.x *= label->GetResX();
        d.y *= label->GetResY();
        if (sized) {
          d.width *= label->GetResX();
          d.height *= label->GetResY();
        }
      }
      break;
    }
    case 3:
      d.x *= 10;
      d.y *= 10;
      if (sized) {
        d.width *= 10;
        d.height *= 10;
      }
      break;
    default: break;
  }
  d.unit = Unit;
  d.guideKind = Tool == ToolGuideH ? 2 : Tool == ToolGuideV ? 1 : 0;
  return d;
}

// --- framework --------------------------------------------------------------------------------

bool kadroView::CanClose() {
  if (TPrintRunner::PrintRuns != 0 || Creating) return false;
  // A modal dialog (an object's properties, the label set-up) works on the label under it: the
  // label stays open until the dialog is answered, whichever command asks to close it.
  if (const TApplication* app = GetApplication(); app != nullptr && app->ModalDepth() > 0) return false;
  return TOleView::CanClose();
}

void kadroView::EvCommand(UINT id, HWND control, UINT notifyCode) {
  TOleView::EvCommand(id, control, notifyCode);
  DropGoneContextObject();
  TakeInvalidAreas();
}

bool kadroView::SetDocTitle(const std::string& docName, int index) { return TOleView::SetDocTitle(docName, index); }

void kadroView::SettingChanged(const std::string& section) {
  TLabel* label = Label();
  if (!label) return;
  try {
    if (ViewSameName(section, "devices") || ViewSameName(section, "windows")) {
      const std::string before = label->GetPrinter().GetDevice();
      label->Binding.FollowDefaultPrinter();
      if (label->GetPrinter().GetDevice() != before) {
        Invalidate(true);
        ShowLabelTexts();
      }
    } else if (section == "clear cache") {
      label->Binding.ChangePrinter(false, false, false);
      Invalidate(true);
    }
  } catch (const TXOwl& e) {
    if (!kadro::platform::EnumPrinters().empty()) {
      ReportError(this, static_cast<int>(e.GetErrorCode()));
      return;
    }
    ReportError(this, kNoPrinterInstalled);
    if (TApplication* app = GetApplication())
      if (TFrameWindow* main = app->GetMainWindow()) main->PostMessage(WM_CLOSE);
  }
}

void kadroView::UpdateColourPrinter(bool force) {
  TLabel* label = Label();
  if (!label) return;
  const std::array<uint8_t, 74> info = label->GetVisor().GetDriverInfo();
  const bool colour = (info[10] | info[11]) != 0;
  if (colour == ColourPrinter && !force) return;
  ColourPrinter = colour;
  std::vector<COLORREF> colours;
  if (colour) {
    const std::vector<uint32_t>& list = label->GetVisor().GetColourList(label->GetCurrentPage() == 2 ? 1 : 0);
    for (size_t i = 0; i < list.size() && i < 16; ++i) colours.push_back(static_cast<COLORREF>(list[i]));
  }
  kadro::platform::toolbars::KBarsSetCustomColors(colours.data(), static_cast<int>(colours.size()));
}
