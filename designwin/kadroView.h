// The window in which one label is designed: the client window of its MDI child and the view of
// its label document. It owns no label data; it turns mouse, keys and commands into edits of the
// document's label and paints the label through the label's own painting.
//
// Coordinates: client points are window pixels; label device points are client points plus
// GetScrollOffset(); logical points are the label's units of 1/100 mm.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "labelfile/TCommonDocData.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TOleView.h"

class TClientDC;
class TLabel;
class TObject;
class TProduction;
class TRichEdit;
class kadroDocument;

// The tools and mouse states of the view (`Tool`).
enum ViewTool : int {
  ToolSelect = 1,
  ToolBand = 2,
  ToolSelected = 3,
  ToolMoving = 4,
  ToolSizing = 5,
  ToolZoom = 6,
  ToolZoomBand = 7,
  ToolBandAdding = 8,
  ToolRectangle = 9,
  ToolText = 10,
  ToolGraphics = 11,
  ToolBarcode = 12,
  ToolLine = 16,
  ToolInverse = 17,
  ToolEditing = 18,
  ToolSimulation = 20,
  ToolDataText = 22,
  ToolDataGraphics = 23,
  ToolDataBarcode = 24,
  ToolParagraph = 25,
  ToolDataParagraph = 26,
  ToolAnchor = 27,
  ToolRichText = 29,
  ToolEllipse = 30,
  ToolGraphics2 = 31,
  ToolRfidText = 32,
  ToolRfidBarcode = 33,
  ToolGuideH = 34,
  ToolGuideV = 35,
  ToolCurvedText = 36,
  ToolFreeLine = 37,
  ToolText2 = 38,
};

// The cursors of the view, in table order.
enum ViewCursor : int {
  CurRectangle, CurLine, CurEllipse, CurInverse, CurText, CurIBeam, CurParagraph, CurRtf, CurGraphics,
  CurBarcode, CurZoom, CurUnzoom, CurMove, CurDDMove, CurDDCopy, CurDDDelete, CurDDNo, CurHand, CurSplitH,
  CurSplitV, CurCurvedText, CurCount
};

// The private message that refreshes the view after its document's OLE parts changed.
inline constexpr UINT kViewOleRefresh = 1224;

// Drop modes of a drag between views.
enum ViewDropMode : int { DropNone = 0, DropMove = 1, DropCopy = 2, DropDelete = 3, DropRefused = 4 };

class kadroView : public TOleView, public TCommonViewData {
  DECLARE_RESPONSE_TABLE(kadroView);

 public:
  kadroView(kadroDocument& document, TWindow* parent = nullptr);
  ~kadroView() override;

  // The window class of label views.
  static const char* GetClassName(int backgroundColour = -1);

  TLabel* Label() const { return GetLabel(false); }
  // Client points plus this offset are label device points.
  POINT GetScrollOffset() const;
  TWindow* GetWindow() override { return this; }
  const char* GetViewName() const override { return "kadroView"; }

  // Whether an edit may start now: no in-place editor (unless forced), not in layout mode and
  // not edit-locked (unless modes are ignored), and no print run under way.
  bool CanEdit(bool force, bool ignoreModes) const;

  void InvalidateObject(TObject* object);
  // -2 the label's unit, -1 the next of the four, else the unit given.
  void SetUnit(int unit);
  // What the dimensions panel of the child shows: position, size (-1 not shown) in the unit,
  // and the guide line under drag (2 horizontal, 1 vertical, 0 none).
  struct TDimensions {
    double x = 0, y = 0, width = -1, height = -1;
    int unit = 0;
    int guideKind = 0;
  };
  TDimensions ComputeDimensions() const;
  void ShowDimensions();
  void SetProduction(TProduction* production) { Production = production; }
  // Takes the areas the label asked to have repainted.
  void TakeInvalidAreas();

  // Framework overrides.
  void SetupDC(TDC& dc) override;
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  bool CanClose() override;
  // A saved label loses its modified mark.
  void DocumentCommitted() override;
  void DocumentModifiedChanged() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;
  bool SetDocTitle(const std::string& docName, int index) override;

  // Mouse.
  void EvLButtonDown(UINT modKeys, POINT point);
  void EvMouseMove(UINT modKeys, POINT point);
  void EvLButtonUp(UINT modKeys, POINT point);
  void EvLButtonDblClk(UINT modKeys, POINT point);
  void EvRButtonUp(UINT modKeys, POINT point);
  LRESULT EvMouseWheel(WPARAM wParam);
  // Keys.
  void EvKeyDown(UINT key, UINT repeat, UINT flags);
  void EvKeyUp(UINT key, UINT repeat, UINT flags);
  void EvChar(UINT ch, UINT repeat, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeat, UINT flags);
  void EvSysKeyUp(UINT key, UINT repeat, UINT flags);
  LRESULT EvImeChar(UINT ch, UINT flags);
  // The workspace around the page: the "Background" preference (a colour, or a system colour
  // that a change of the system's colours gives anew), as the MDI client passes it.
  void SetBackground(COLORREF colour);
  // The label's page and printer texts and the modified mark, shown in the label window.
  void ShowLabelTexts();
  // What the window shows after the label set-up: the label's unit, its page and printer.
  void AfterLabelSetup();
  COLORREF GetBackground() const { return Background; }
  LRESULT EvEraseBkgnd(WPARAM dc, LPARAM);
  // Cursor and scrolling.
  bool EvSetCursor();
  void EvHScroll(UINT code, int pos);
  void EvVScroll(UINT code, int pos);
  // After a scroll: the label follows the position and keeps its centre; the layout markers repaint.
  void AfterScroll(UINT code);
  // Drag between views.
  void TrackDropTarget(UINT modKeys, POINT point);
  void DropSelection(POINT point);
  bool ContainsClientPoint(POINT point) const;
  // Where the dragged selection's top-left lands in the target's label device points: the
  // pointer in the target plus the grab offset at the target's zoom.
  POINT DropPastePoint(POINT point) const;

  // Edit commands.
  void CmEditUndo();
  void CmEditRedo();
  void CmEditDelete();
  // The object requests of automation (EditRequest::ObjectProperties and DeleteObject): false
  // when no object has the id or the label cannot be edited now, or the deletion was refused.
  bool EvObjectRequest(int32_t id, bool remove);
  // Deletes the selected objects as one undo step and repaints; false when the label refused.
  bool DeleteSelectedObjects();
  void CmZoomIn();
  void CmZoomOut();
  // One zoom step in or out (while a text is edited in place, its font size instead).
  void ZoomStep(bool in);
  void CmRotate90();
  void CmGroup();
  void Ungroup();
  void CmPointerTool();
  void SelectTool(UINT id);
  void CmSelectKind(UINT id);
  void CmDeselectAll();
  void CmSelectContext(UINT id);
  void CmLockToggle();
  void CmLayoutMode();
  void CmPreviousZoom();
  void CmZoomTool();
  void CmDeleteGuideLine();
  void CmDeleteAllGuideLines();
  void CmContextProperties();
  void CmPrintRotation(UINT id);
  void CmContextVariable();
  void CeContextVariable(TCommandEnabler& ce);
  void CeContextInputKind(TCommandEnabler& ce);
  void CeContextObject(TCommandEnabler& ce);
  void CmEditInsertObject();
  void CmEditPasteLink();
  void CePrinterModel(TCommandEnabler& ce);
  bool IsTwoSided() const;
  void CmSide(UINT id);
  void CeSide(TCommandEnabler& ce);
  void CmDropPictureLinks();
  void CeDropPictureLinks(TCommandEnabler& ce);
  void CmRfidDialog(UINT id);
  // Command 741: the label's RFID tag dialog on the tag's printer settings (also run by the
  // wizards' tag-settings buttons).
  void CmRfidTag();
  void CeRfid(TCommandEnabler& ce);
  void CmRfidLock();
  void CeRfidLock(TCommandEnabler& ce);
  void ForwardToClient(UINT id);
  void CeForwardToClient(TCommandEnabler& ce);
  // The document's OLE parts changed: the label takes them again once the framework is done.
  bool EvOcPartsChanged();
  void EvOleRefresh();
  // Where a new OLE part goes: the view's top-left corner on the label, 5 mm in at the least.
  RECT GetInsertPosition() const;
  void CmContextBarcodeProperties();
  // The text fitting of the paragraph or rich text the context menu was opened on.
  void CmTextFitting();
  // The properties of the variable of the object the context menu was opened on, or else of the
  // one selected object: its name, counting and roll-over.
  void CmVariableProperties();
  void CmGuideLineProperties();
  void CmLabelSetup(UINT id);
  void CmEditCopy();
  void CmEditCut();
  void CmEditPaste();
  void CmEditPasteAt();
  void CmFitLabel();
  void CmFitPage();
  void CmFitObjects();
  void CmFitDefault();
  void FrameSelection();
  void FrameEachObject();
  void CeFrame(TCommandEnabler& ce);
  void CmNothing() {}
  void CmHelpOnly();
  // 809 a new guide line, 114 the zoom dialog, 108 the align dialog.
  void CmAddGuideLine();
  void CmZoomDialog();
  void CmAlignDialog();
  void CeAlignDialog(TCommandEnabler& ce);
  // The toolbar library's palettes (through the label window): a colour for the selection
  // (wParam the colour, lParam 1 the fill) and the barcode kind new barcodes take.
  LRESULT EvPaletteColour(WPARAM wParam, LPARAM lParam);
  LRESULT EvDefaultBarcode(WPARAM wParam, LPARAM lParam);
  // 503 and 506 belong to the frame's database bar; a selection change in the in-place rich-text
  // control refreshes the frame's text bar.
  // Finds a command in the first docking bar of the frame that handles it.
  bool FindInBars(TEventInfo& info);
  void ForwardToDatabaseBar(UINT id);
  // A style or size key pressed over the label (B, I, U; the signs "<" and ">") as the text bar's
  // command: bold, italic and underline switch their state, "<" and ">" step the size. Whether
  // the key was one of them.
  bool KeyToTextBar(UINT key);
  void CeForwardToDatabaseBar(TCommandEnabler& ce);
  void RichEditSelectionChanged();
  // After a zoom change the rulers draw their position marks afresh.
  void ForgetRulerMarks();
  // The rulers' scrollers take these ranges and positions; SyncRulers hands them the view's.
  void SetRulerScroll(long xRange, long yRange, long xPos, long yPos);
  void SyncRulers();
  // The rulers paint their scales again (the label's corner moved on the page).
  void RepaintRulers();
  // The view took the focus: its label window owns the status bar and shows its texts.
  void TookFocus();
  // The rich-edit control over a paragraph: opened by a double click (a new
  // paragraph when its size was dragged out), closed by a press outside, keeping the text.
  void OpenRichEditor(TObject* object);
  void CloseRichEditor();
  TObject* RichEditedObject = nullptr;
  // The open control (a child window of the view, which deletes it with itself), or null.
  TRichEdit* RichEditor = nullptr;
  // The edited paragraph was just drawn: left empty it goes again, else it becomes one insertion.
  bool RichEditedIsNew = false;
  // A paragraph the paragraph tool made, its size dragged out: typed into at once, and recorded
  // for undo with its first words (or at once when it cannot be typed into here).
  void EditNewParagraph(TObject& paragraph);
  // A press on the selection marks the label changed at once and records an undo step; when the
  // button comes up where it went down nothing moved: no step, and the label is as changed as before.
  bool PressMayChangeNothing = false;
  bool ModifiedBeforePress = false;
  POINT PressPoint{};
  RECT PressSelection{};
  // Takes back the changed mark MarkModified put on an unchanged label.
  void KeepUnmodified();
  // A rich text just drawn takes its first text once its size is dragged out: 1 in the rich-text
  // editor, 2 (Ctrl held when it was drawn) in the text wizard; 0 none pending.
  int NewRichTextPending = 0;
  // Whether the label was changed before the new shape was drawn: one that goes again without
  // text leaves the label as changed as it was.
  bool ModifiedBeforeShape = false;
  // Runs that first edit; a rich text left without text goes again.
  void FillNewRichText(TObject* placed, bool wizard);
  // Ends the in-place editing (committing its text) and returns to a selection tool.
  void EndInPlaceEditing();
  // OLE container events of the view: a part's rectangle to the view and back.
  bool EvOcViewSetSiteRect(RECT& rect) const;
  bool EvOcViewGetSiteRect(RECT& rect) const;
  bool EvOcViewGetScale(int& siteSize, int& partSize) const;

  // Settings of the system changed (section name): "devices" or "windows" (any case) let the
  // label follow a changed default printer, "clear cache" binds its printer again. When the
  // printer binding fails and no printer is left, the program says so and ends.
  void SettingChanged(const std::string& section);
  // Reads whether the label's printer prints colours; when that changed (or forced), the colour
  // palette of the tool bars offers the printer's colours of the side shown, or none.
  void UpdateColourPrinter(bool force);

  // The cursor of a table entry.
  const TCursor& CursorOf(int entry) const { return Cursors[static_cast<size_t>(entry)]; }

  // --- state ---------------------------------------------------------------------------------
  // Drag state of one mouse operation.
  std::unique_ptr<TClientDC> DragDC;
  POINT DragPoint{0, 0};
  RECT DragRect{};
  POINT DragStart{0, 0};
  int SavedRop = 0;

  int Unit = 0;
  COLORREF Background = RGB(192, 192, 192);
  int Tool = ToolSelect;
  int PreviousTool = ToolSelect;
  int StickyTool = 0;
  int HitCode = 0;
  int LayoutMode = 0;
  // The sheet-layout marker a press in layout mode took, 0 while no layout drag runs: only a
  // press on a marker starts a drag, and its release ends it.
  int LayoutDrag = 0;
  POINT LastMousePoint{0, 0};
  bool MoveLockH = false;
  bool MoveLockV = false;
  TProduction* Production = nullptr;
  int SimulationCount = 0;
  std::array<TCursor, CurCount> Cursors;
  bool SimulationByte = false;
  int DropMode = DropNone;
  kadroView* DropTarget = nullptr;
  bool HandMode = false;
  POINT ContextPoint{0, 0};
  TObject* ContextObject = nullptr;
  // Forgets the context menu's object once it is no longer on the label (deleted, cut, undone):
  // the menu's commands and their enablers never reach an object that is gone.
  void DropGoneContextObject();
  bool ColourPrinter = false;
  bool Creating = false;
  // Set when the window could not be set up for its label (the printer failed to bind while it
  // opened): the label is on its way out, and the bars and editing leave it alone.
  bool LabelFailed = false;

  // The part of a keyboard resize the label did not apply, kept while Shift stays down.
  static POINT ResizeRemainder;
  // The data source the next object wizard starts with; -1 none.
  static int NextObjectSource;
  // The last dimensions shown (what the child's panel got).
  TDimensions LastDimensions;
  // The last context menu shown: its resource id (0 none).
  unsigned LastContextMenu = 0;
  // The toolbox button last shown pressed.
  UINT LastToolboxButton = 0;
  // Labels the last simulation paint drew on the sheet.
  int SimulationDrawn = 0;

 protected:
  void SetupWindow() override;

 public:
  // The parts of the view's own operations; public so that the response table's rows reach them.
  kadroDocument& Doc() const;
  // Sets the document modified and shows the modified mark.
  void MarkModified();
  void InvalidateSelection();
  RECT SelectionArea() const;
  bool HasEditor() const;
  void ResetToolAfterEditor();
  int SelectionTool() const;
  bool ContextHelp(UINT topic);
  void CheckToolbox(UINT button);
  void CheckPointerTool();
  // Feedback in NOT mode on the drag DC: the rubber band, a guide line across the view.
  void EnsureDragDC();
  void DropDragDC();
  void DrawBand();
  void DrawGuideLine(int tool, POINT at);
  void SnapPoint(POINT& point, UINT modKeys) const;
  // The creation tools: a new object at a label device point (texts, pictures, barcodes), or a
  // shape placed at the snapped pointer that is then sized by dragging.
  void PlaceObject(int kind, unsigned flags, POINT device, const RECT& oldArea);
  void PlaceShape(UINT modKeys, POINT point, const RECT& oldArea);
  POINT ToLogical(POINT client) const;
  void RulerMarks() {}
  void PaintSimulation(TDC& dc, const RECT& rect);
  void WalkSimulationSheet(TDC& dc, const RECT& clip);
  void SyncLabel() const;
  // Key helpers.
  int StepFor(UINT key, bool ctrl) const;
  void KeyResize(UINT key, int step);
  void KeyNudge(UINT key, int step, bool ctrl);
  void ReplayMoveForDrop();
  POINT PointerClient() const;

  LRESULT MsgSetFocusRow(WPARAM, LPARAM);
  LRESULT MsgKillFocusRow(WPARAM, LPARAM);

  void CeToolE1(TCommandEnabler& ce);
  void CeToolE2(TCommandEnabler& ce);
  void CeToolE3(TCommandEnabler& ce);
  void CeToolE4(TCommandEnabler& ce);
  void CeZoomTool(TCommandEnabler& ce);
  void CeUndo(TCommandEnabler& ce);
  void CeRedo(TCommandEnabler& ce);
  void CeDelete(TCommandEnabler& ce);
  void CeRotate90(TCommandEnabler& ce);
  void CeGroup(TCommandEnabler& ce);
  void CeUngroup(TCommandEnabler& ce);
  void CeSelectKind(TCommandEnabler& ce);
  void CeDeselectAll(TCommandEnabler& ce);
  void CeLockToggle(TCommandEnabler& ce);
  void CeLayoutMode(TCommandEnabler& ce);
  void CeGuideLines(TCommandEnabler& ce);
  void CeDeleteAllGuideLines(TCommandEnabler& ce);
  void CeContextProperties(TCommandEnabler& ce);
  void CeContextBarcodeProperties(TCommandEnabler& ce);
  void CeTextFitting(TCommandEnabler& ce);
  void CeVariableProperties(TCommandEnabler& ce);
  void CeCopy(TCommandEnabler& ce);
  void CePaste(TCommandEnabler& ce);
  void CeFitObjects(TCommandEnabler& ce);
  // The clipboard format a paste takes: CF_UNICODETEXT, CF_TEXT, 0 (the label's own), -1 none.
  int PasteFormat() const;
  void PasteAt(const POINT* at);
  void FitZoom(UINT id, int mode);
  void CeAlways(TCommandEnabler& ce);
  void CeOleServer(TCommandEnabler& ce);
  // The show-objects switch: frames around the objects of other programs, checked while on.
  void CmEditShowObjects();
  void CeEditShowObjects(TCommandEnabler& ce);
};

// Installs the guide-line dialog that a label opens from its properties command.
void InstallViewDialogHooks();
