// The label view's side of the design window around it: the small dialogs it opens (new guide
// line, zoom, align), the colour and barcode chosen in the toolbar library's palettes, the
// toolbox button it shows, and the texts of its label window (modified mark, dimensions, the
// status bar's owner when the view takes the focus).
#include <algorithm>
#include <memory>

#include "designwin/TControlBars.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TKadroStatusBar.h"
#include "designwin/TRuler.h"
#include "designwin/TTextControlBar.h"
#include "designwin/TViewDialogs.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/TGuideLineDlg.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "objects/TRectangle.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TScroller.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TRTFText.h"
#include "services/CommandIds.h"

namespace {

namespace tbl = kadro::platform::toolbars;

// The barcode type the palette's choice of it never takes over from the stored defaults.
constexpr int kShellAlwaysSkipType = 49;

bool ShellCtrlDown() { return kadro::platform::GetKeyState(VK_CONTROL) < 0; }

TKadroFrame* ShellMainFrame() {
  TApplication* app = TApplication::Current();
  return app != nullptr ? dynamic_cast<TKadroFrame*>(app->GetMainWindow()) : nullptr;
}

}  // namespace

// --- the label window's texts ----------------------------------------------------------------

void kadroView::MarkModified() {
  Doc().SetDirty(true);
  if (TLabel* label = Label()) label->DocumentModified = true;
  if (Child != nullptr) kadroChild::ShowModifiedMark(Child, true);
}

void kadroView::KeepUnmodified() {
  Doc().SetDirty(false);
  if (TLabel* label = Label()) label->DocumentModified = false;
  if (Child != nullptr) kadroChild::ShowModifiedMark(Child, false);
}

void kadroView::ShowDimensions() {
  if (Child == nullptr) return;
  LastDimensions = ComputeDimensions();
  const TDimensions& d = LastDimensions;
  Child->ShowDimensions(d.x, d.y, d.unit, d.width, d.height, d.guideKind);
}

void kadroView::CheckToolbox(UINT button) {
  LastToolboxButton = button;
  // One toolbox serves every label window: the library is asked only when the button it shows
  // changes.
  static long shown = 0;
  if (static_cast<long>(button) == shown) return;
  if (tbl::KBarsCheckToolbox(static_cast<long>(button)) == 0) shown = static_cast<long>(button);
}

void kadroView::ForgetRulerMarks() {
  if (Child == nullptr) return;
  if (Child->HorizontalRuler != nullptr) Child->HorizontalRuler->MarkVisible = false;
  if (Child->VerticalRuler != nullptr) Child->VerticalRuler->MarkVisible = false;
}

void kadroView::SetRulerScroll(long xRange, long yRange, long xPos, long yPos) {
  if (Child == nullptr) return;
  const auto follow = [](TRuler* ruler, long range, long pos, bool horizontal) {
    TScroller* s = ruler != nullptr ? ruler->GetScroller() : nullptr;
    if (s == nullptr) return;
    const long want = std::max(range, static_cast<long>(TRuler::ScrollRange));
    if ((horizontal ? s->XRange : s->YRange) != want)
      horizontal ? s->SetRange(want, s->YRange) : s->SetRange(s->XRange, want);
    if ((horizontal ? s->XPos : s->YPos) != pos) {
      horizontal ? s->ScrollTo(pos, 0) : s->ScrollTo(0, pos);
      ruler->Invalidate(true);
    }
  };
  follow(Child->HorizontalRuler, xRange, xPos, true);
  follow(Child->VerticalRuler, yRange, yPos, false);
}

void kadroView::SyncRulers() {
  // The rulers measure what the view shows: they take its scroll position (both scroll by the
  // same unit).
  const TScroller* s = GetScroller();
  if (s != nullptr) SetRulerScroll(s->XRange, s->YRange, s->XPos, s->YPos);
}

void kadroView::RepaintRulers() {
  if (Child == nullptr) return;
  for (TRuler* ruler : {Child->HorizontalRuler, Child->VerticalRuler})
    if (ruler != nullptr) ruler->Invalidate(true);
}

void kadroView::TookFocus() {
  // Only the active label window speaks in the status bar: a view in a window behind it (the
  // focus coming back to it as a dialog closes) must not take the bar over.
  const auto* client = Child != nullptr ? dynamic_cast<const TMDIClient*>(Child->GetParent()) : nullptr;
  if (client != nullptr && client->GetActiveMDIChild() != nullptr && client->GetActiveMDIChild() != Child) return;
  if (TKadroStatusBar* bar = TKadroStatusBar::Instance; bar != nullptr && Child != nullptr) bar->SetActiveView(Child);
  ShowLabelTexts();
}

void kadroView::ShowLabelTexts() {
  TLabel* label = Label();
  if (label != nullptr && Child != nullptr) {
    Child->ShowPageText(label->ShowPageStatus());
    Child->ShowPrinterText(label->ShowPrinterName());
  }
  if (Child != nullptr) kadroChild::ShowModifiedMark(Child, Doc().IsDirty());
}

void kadroView::DocumentModifiedChanged() {
  if (Child != nullptr) kadroChild::ShowModifiedMark(Child, Doc().IsDirty());
}

void kadroView::DocumentCommitted() {
  if (Child != nullptr) kadroChild::ShowModifiedMark(Child, false);
}

// --- dialogs ---------------------------------------------------------------------------------

void kadroView::CmAddGuideLine() {
  if (ContextHelp(809)) return;
  if (!CanEdit(false, false)) return;
  if (RunNewGuideLine(this, *Label()) != IDOK) return;
  MarkModified();
  Invalidate(true);
}

void kadroView::CmZoomDialog() {
  if (ContextHelp(114)) return;
  TLabel* label = Label();
  const RECT bounds = label->GetObjectsBounds(false);
  int zoom = label->Zoom;
  TZoomDialog dialog(this, !bounds.IsEmpty(), &zoom);
  // A percent the user names ends the fitting of the label to the window; without that the
  // fitting would take the zoom straight back.
  switch (dialog.Execute()) {
    case IDOK:
      label->SetZoomMode(0);
      label->SetZoom(zoom);
      break;
    case TZoomDialog::Zoom100:
      label->SetZoomMode(0);
      label->SetZoom(100);
      break;
    case TZoomDialog::FitLabel: CmFitLabel(); break;
    case TZoomDialog::FitPage: CmFitPage(); break;
    case TZoomDialog::FitObjects: CmFitObjects(); break;
    default: return;
  }
  ForgetRulerMarks();
  Invalidate(true);
}

void kadroView::CmAlignDialog() {
  if (ContextHelp(108)) return;
  TLabel* label = Label();
  if (RichEditor != nullptr) return;
  int mode = 0;
  TAlignDialog dialog(this, &mode);
  if (dialog.Execute() != IDOK) return;
  InvalidateSelection();
  label->AlignSelectedObjects(static_cast<unsigned>(mode));
  InvalidateSelection();
  MarkModified();
  TakeInvalidAreas();
}

void kadroView::CeAlignDialog(TCommandEnabler& ce) {
  const TLabel* label = Label();
  ce.Enable(!label->GetSelectionRect(false).IsEmpty() && LayoutMode == 0 && RichEditor == nullptr &&
            CanEdit(false, false));
}

// --- the toolbar library's palettes ----------------------------------------------------------

LRESULT kadroView::EvPaletteColour(WPARAM wParam, LPARAM lParam) {
  TLabel* label = Label();
  if (label == nullptr || label->GetSelection().Empty()) return 0;
  // The library sends the palette number; the colour is looked up behind it.
  const auto number = static_cast<int>(wParam);
  COLORREF colour = 0;
  if (tbl::KBarsGetSelectedColor(number, &colour) != 0) return 0;
  // The library says which colour the user picked (fill or text); Ctrl asks for the fill too.
  const bool fill = lParam == 1 || ShellCtrlDown();
  label->SaveUndo(1);
  label->UndoSnapshotObjects(4, label->GetSelection());
  for (TObject* o : label->GetSelection()) {
    auto* shape = dynamic_cast<TRectangle*>(o);
    if (fill && shape != nullptr && (o->Kind == KindRectangle || o->Kind == KindEllipse))
      shape->SetFillColor(static_cast<int32_t>(colour));
    else
      o->SetColor(static_cast<int32_t>(colour));
    o->ColorId = number;
    if (auto* rich = dynamic_cast<TRTFText*>(o); rich != nullptr && o->Kind == KindRichText) {
      rich->SetTextColor(colour);
      rich->RecalcLayout();
    }
  }
  MarkModified();
  Invalidate(true);
  return 0;
}

LRESULT kadroView::EvDefaultBarcode(WPARAM wParam, LPARAM lParam) {
  TLabel* label = Label();
  if (label == nullptr) return 0;
  const auto type = static_cast<int32_t>(wParam), variant = static_cast<int32_t>(lParam);
  if (label->BarServer) label->BarServer->SetDefaultBarcode(type, variant);
  // A barcode made now shows whether the stored defaults would overrule the choice; if so the
  // next new barcode skips them once.
  {
    TBarcode probe(label, static_cast<uint32_t>(label->GetObjects().Size()));
    probe.ApplyDefaults();
    if (probe.Description.Type != type || type == kShellAlwaysSkipType) label->SkipDefaultsOnce = true;
  }
  SelectTool(202);
  return 0;
}

// --- the frame's docking bars -----------------------------------------------------------------

bool kadroView::FindInBars(TEventInfo& info) {
  TKadroFrame* frame = ShellMainFrame();
  if (frame == nullptr) return false;
  for (TExBarWindow* bar : std::initializer_list<TExBarWindow*>{frame->TextBar, frame->AlignBar, frame->DBBar})
    if (bar != nullptr && bar->Find(info)) return true;
  return false;
}

void kadroView::ForwardToDatabaseBar(UINT id) {
  TKadroFrame* frame = ShellMainFrame();
  if (frame != nullptr && frame->DBBar != nullptr) frame->DBBar->DispatchCommand(id);
}

bool kadroView::KeyToTextBar(UINT key) {
  TKadroFrame* frame = ShellMainFrame();
  if (frame == nullptr || frame->TextBar == nullptr) return false;
  TTextControlBar& bar = *frame->TextBar;
  UINT id = 0;
  switch (key) {
    case 'B': id = bar.Bold ? Cmd::BoldOff : Cmd::Bold; break;
    case 'U': id = bar.Underline ? Cmd::UnderlineOff : Cmd::Underline; break;
    case 'I': id = bar.Italic ? Cmd::ItalicOff : Cmd::Italic; break;
    case '<': id = Cmd::SmallerText; break;
    case '>': id = Cmd::LargerText; break;
    default: return false;
  }
  // The bar's own rows, as its buttons would send them: a command it offers not now is not sent.
  TCommandEnabler ce(id);
  if (bar.DispatchCommandEnable(ce) && !ce.Enabled) return true;
  bar.DispatchCommand(id);
  return true;
}

void kadroView::CeForwardToDatabaseBar(TCommandEnabler& ce) {
  TKadroFrame* frame = ShellMainFrame();
  // The bar's own rows: its message handling would route back to the view with the focus.
  if (frame == nullptr || frame->DBBar == nullptr || !frame->DBBar->DispatchCommandEnable(ce)) ce.Enable(false);
}

void kadroView::RichEditSelectionChanged() {
  // The text bar shows the formatting where the caret now stands.
  TKadroFrame* frame = ShellMainFrame();
  if (frame != nullptr && frame->TextBar != nullptr) frame->TextBar->UpdateFromLabel(Label());
}

// --- hooks -----------------------------------------------------------------------------------

void InstallViewDialogHooks() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.GuideLineDialog = [](TLabel& label, int index) {
    if (index < 0 || static_cast<size_t>(index) >= label.Settings.GuideLines.size()) return 0;
    const TGuideLine& line = label.Settings.GuideLines[static_cast<size_t>(index)];
    const POINT at{line.x, line.y};
    // The dialog takes the line back on OK; the label itself removes it on Delete.
    TGuideLine copy = line;
    TGuideLineDlg dialog(label.Window, TGuideLineDlg::Template, copy);
    const int answer = dialog.Execute();
    if (answer == IDOK) {
      const int again = label.FindGuideLineNear(at, false, false, false);
      if (again >= 0) label.Settings.GuideLines[static_cast<size_t>(again)] = copy;
    }
    return answer;
  };
  SetLabelEditorHooks(std::move(hooks));
}
