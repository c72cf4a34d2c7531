// The model of one open label: its settings, objects, selection and z-order, variables and
// functions, printer and driver companion, device scales, zoom history, store/recall state and
// the stream through which it reads and writes its file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "label/TInPlaceEditor.h"
#include "label/TLabelClipboard.h"
#include "label/TLabelPainter.h"
#include "label/TLabelPrinterBinding.h"
#include "label/TLabelVariableRegistry.h"
#include "variables/TLabelCore.h"
#include "services/PrintRunMode.h"
#include "platform/utility/DeviceScale.h"
#include "variables/TLabelSettings.h"
#include "label/TUndoRing.h"
#include "label/TZoomState.h"
#include "services/TIO.h"
#include "objects/TObjects.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/TDib.h"
#include "printer/TKadroPrintDC.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/TKadroPrinter.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTag.h"
#include "functions/TExternalOpProviderStorage.h"
#include "functions/TOperator.h"
#include "variables/TFormat.h"
#include "variables/TVars.h"

class TAutoObject;
class TAutoDispatch;
class TBitmap;
class TClipboard;
struct TPrintPass;
struct TPrintOptions;
class TDC;
class TDocument;
class TExportDef;
// Deletes an export definition where its class is known (TLabelExportDef.cpp), so that this
// header needs no more than its name.
struct TExportDefDelete {
  void operator()(TExportDef* definition) const;
};
class TExternalOpProviderStorage;
class TGraphics;
class TKadroDatabase;
class TLabelBarServer;
class TMetaFilePict;
class TOcPart;
class TOleObject;
class TProfileIO;
class TKadroProfile;
class TProduction;
class TUndoData;
class TUndoLabelPart;
class TWindow;

class TOcPartCollection;

// Snapping preferences, read at the moment of each test (the modifier keys reverse them).
struct TSnapPreferences {
  bool GuidelinesVisible = true;
  bool SnapToGuidelines = true;
  bool SnapToGrid = false;
  long GridOffsetX = 0, GridOffsetY = 0;  // logical units
  long GridSizeX = 10, GridSizeY = 10;    // logical units
};

class TLabel : public TLabelCore {
  friend class TLabelClipboard;
  friend class TLabelPainter;
  friend class TLabelPrinterBinding;

 public:
  explicit TLabel(bool isStock);
  virtual ~TLabel();
  TLabel(const TLabel&) = delete;
  TLabel& operator=(const TLabel&) = delete;

  // The automation object of "ILabel", as in-process servers (the RFID dialog) call it; none
  // until the automation layer has installed its maker.
  std::shared_ptr<TAutoDispatch> GetAutomationObject() override;
  using TAutomationObjectMaker = std::shared_ptr<TAutoDispatch> (*)(TLabel&);
  static void SetAutomationObjectMaker(TAutomationObjectMaker maker);

  void ClearForStock();

  // --- object list and z-order -----------------------------------------------------------------
  // The label takes the object; returns it, now owned by the label (null for none).
  TObject* AddObject(std::unique_ptr<TObject> object, bool byZOrder) override;
  // Takes the object out of the label. With destroy it is deleted (and null returned); without,
  // it is handed back to the caller.
  std::unique_ptr<TObject> RemoveObject(TObject* object, bool destroy) override;
  void RenumberZOrder();
  void BringSelectionToFront();
  // A change the text bar makes to the selection (a font, a size, a style, an alignment): one
  // undo step holds the selection as it was, and the selected objects that are not locked are
  // marked as being changed, each remembering its rectangle. Locked objects are left alone.
  void ApplyTextBarChange();
  // Hands each object ApplyTextBarChange marked to `take` (which gives it the bar's setting),
  // then shows it selected again. With a device context of the view, the area the objects
  // covered before and after the change is painted anew on it.
  void PaintSelection(TDC* dc, const std::function<void(TObject&)>& take);
  TObject* FindObjectByName(const std::string& name) const override;
  bool HasObjectOfKind(int kind) const;
  int CountSelectedOfKind(int kind) const;
  bool UsesAnchoring() const;
  int CountDependentFiles() const;
  void DeselectAll();
  // The anchoring pass: every anchored object placed after the objects it is anchored to;
  // objects anchored in a cycle keep their positions.
  void ApplyAnchors(bool repaint);
  void ResolveAnchors(bool view) { ApplyAnchors(view); }
  // Anchors, then the length fitted to the objects, then anchors again when the length changed.
  void ResolveAnchorsAndSize(bool view);
  // Fits the label length to its objects when variable sizing is on; true when it changed.
  bool ApplyVariableLabelSize(bool view);
  TObject* FindLastObject(bool landscape) const;
  TObject* FindFirstEndAnchoredObject(bool landscape) const;
  // Asks the design view to repaint an object's area (nothing without a view).
  void InvalidateObject(TObject* object) override;
  // The refresh after value or layout changes: anchors, layouts, measurement values, statuses.
  void UpdateObjects() override;
  // Each object's status from where it lies now: invalid (drawn red, printed only when invalid
  // elements print) when it asks for it or leaves the label; phantoms and failed pictures stay.
  void UpdateObjectStates();
  void ShowValueInObjects(int variableId, const TKadroContents& text) override;
  // Deletes the selected objects with the variables and functions that only feed them, as one
  // undo step; refused with a message (nothing deleted) when a selected object's variable feeds
  // a function, another object is anchored to a selected one (those become selected), or the
  // RFID tag uses a selected object's variable. Locked objects are only deselected. Answers
  // whether the deletion went ahead, so that a refusal leaves the label unchanged.
  bool DeleteSelection();
  // The next free object ID (raises the counter and answers the new value).
  uint32_t NewObjectId() { return static_cast<uint32_t>(++LastId); }

  // --- painting ---------------------------------------------------------------------------------
  // Draws the label on any device context, with the switches of its next paints.
  TLabelPainter Painter{*this};
  // A logical rectangle as device pixels of the design view (screen scale, minus the origin).
  RECT ToViewRect(const RECT& logical) const;
  // Whether an object is on the current page and side; a colour mark counts only on a label in
  // two colours, and with `always` an object of the other side counts on a two-sided label too.
  bool OnCurrentPage(const TObject* o, bool always) const;

  // --- selection, hit testing and dragging --------------------------------------------------------
  void SetObjectSelected(TObject* object, bool selected);
  RECT GetSelectionBounds(bool withoutLocked) const;
  RECT GetSelectionRect(bool withHandles) const;
  int SelectInRect(const RECT& band, bool additive, bool touching);
  int SelectAllOfKind(int kind);
  // The handle code (0..8, 4 inside, -1 outside) of an object's selection frame at a device point.
  int HandleAt(const TObject* object, POINT devicePoint) const;
  void SetAnchorPointAt(POINT devicePoint);
  void BeginResizeSelection(POINT devicePoint);
  // Starts a move of the selection; its undo step is taken back by TakeBackUnmovedMove when the
  // move ends where it began (a click), with the steps that could be redone as they were.
  void BeginMoveSelection();
  void TakeBackUnmovedMove() { UndoHistory.Retract(); }
  bool CanMoveSelectionTo(POINT deviceOffset);
  void DragSelectedObjects(TDC& dc, POINT deviceOffset, bool yFixed, bool xFixed);
  void ResizeSelectedObjects(TDC& dc, POINT& deviceOffset);
  void FinishObjectDrag(TDC& dc);
  // The ungrouped object of the current page and side under a device point (smallest first);
  // none over an embedded part.
  TObject* ObjectAtPoint(POINT devicePoint);
  // Tab stepping: selects the object after (or before) the first selected one among the objects
  // of the current page and side, wrapping round; the first of them when nothing is selected.
  void SelectNextObject(bool backward);
  void RepaintDragArea(TDC& dc, const RECT& deviceRect);
  // Repaints several areas of the view (device units from the label origin), each once.
  void RepaintDragAreas(TDC& dc, std::vector<RECT> areas);

 private:
  // Deleting: the variable a deleted object showed, with its source function when nothing else
  // uses them; a variable taken out of the label and deleted, unlinked from every object.
  void DropShownVariable(TObject* object, TVar* variable);
  void ForgetVariable(TVar* variable);
  void ForgetDeletedVariable(TVar* variable);
  // Empties a function's output list, deleting its variables (already out of the label's list).
  void DeleteFunctionOutputs(TOperator* function);
  bool TwoPassColour() const { return Settings.TwoSided || Settings.PlaneCount > 1; }
  // Invalidates an object's area in the view (its device rectangle and 11 pixels around it).
  void InvalidateArea(const RECT& logical);
  void ShowVariable(TVar* variable);
  // The functions whose propagation is under way: a cycle of functions ends where it began.
  std::vector<TOperator*> PropagationChain;

 public:

  // --- editing: insertion, alignment, properties ------------------------------------------------
  // Makes a new object of a kind (301 text, 302 rectangle, 303 picture, 304 barcode, 305 line,
  // 306 inverse box, 309 paragraph, 312 rich text, 313 ellipse; any other kind makes nothing) at
  // a device point of the view, with the insertion flags below. 0 when the call completed (also
  // after a cancel), -1 when a failure was reported.
  int InsertNewObject(int kind, POINT at, unsigned flags, unsigned format);
  // Aligns the selected objects (mode: 1 tops, 2 vertical centres, 4 bottoms, 8 spread down;
  // 16 left edges, 32 horizontal centres, 64 right edges, 128 spread across; 4096 relative to
  // the label), as one undo step. Locked objects stay but count in the bounds.
  void AlignSelectedObjects(unsigned mode);
  // Opens the editor of the object under a device point (every selected one with `all`); on a
  // guide line its dialog; on empty space the label set-up wizard.
  void EditObjectProperties(POINT at, bool all, bool barcodeSourcePage, const POINT* logicalAt = nullptr);

  // --- view extent and the fitting zooms ----------------------------------------------------------
  // Stores the fitting mode (0 free, 1 label, 2 page, 3 all objects) and, for 1 to 3, the zoom
  // that fits it into the window. Follow it with UpdateViewExtent.
  void SetZoomMode(int mode);
  // The canvas (31 by 31 physical pages), DrawOrigin, the scroll range and position; centre
  // modes 1 to 3 put the label, the page or the objects in the middle, 0 keeps ViewCentre.
  void UpdateViewExtent(int centreMode);
  // The canvas point now in the middle of the window becomes ViewCentre (after a scroll).
  void StoreViewCenter();
  // ViewCentre measured from the physical page's top-left corner.
  POINT GetPageRelativeViewCentre() const;
  // After the label set-up: keeps the centre when no size changed, else fits with "Default Zoom".
  void ApplyPageChange(SIZE oldLabelSize, SIZE oldPageSize, SIZE oldPhysPageSize);
  // Runs the label set-up wizard and applies what it changed.
  void RunLabelSetupWizard();
  // The scroll state of the view: the window's scroller, or the label's own without one.
  struct TViewScroll {
    int XUnit = 1, YUnit = 1;
    long XRange = 0, YRange = 0;
    long XPos = 0, YPos = 0;
  };
  TViewScroll ViewScroll() const;

  // --- clipboard, drag transfer, label file insertion -----------------------------------------------
  // Copies the objects of the current page of another label file onto the page given.
  bool InsertLabelFile(int page);
  // Copy, cut and paste of its objects, and the drag between views.
  TLabelClipboard Clipboard{*this};
  // While set, Ctrl does not open the rectangle wizard (the frame commands).
  bool NoShapeWizard = false;
  // The next label set-up wizard opens as the new-label wizard.
  bool NewLabelWizardPending = true;
  // The page of the label set-up that was current when the set-up last finished (-1: never).
  int SetupPageFinished = -1;
  // The Ctrl key is held (the design view keeps it up to date, like ShiftHeld and AltHeld).
  bool CtrlHeld = false;
  // Raised by the label reader while it asks for a picture that replaces a missing one.
  bool ReplacementMode = false;
  // The folder the picture file dialog last chose from, for every label.
  static inline std::string LastPictureFolder;
  // Whether a label without OLE objects, unfiled pictures or an embedded background may be
  // saved as a stock.
  bool CanSaveAsStock() const;

 private:
  SIZE ViewClientSize() const;
  // The pixels of CoveredViewLeft that a fit of the sheet (page view, stock) leaves free.
  long SheetCoveredLeft() const;
  void StoreViewScroll(const TViewScroll& scroll);
  RECT GetAllObjectsBounds() const;
  void ClearAnchorsTo(TObject* target);
  void MoveAlignedObject(TObject* object, POINT offset);
  int32_t DriverDotsToLogical(int16_t dots) const;
  void FitInsertedPicture(TObject& picture, POINT at);
  void AddInsertedObject(std::unique_ptr<TObject> object, bool selected, bool undo);
  void AddSizingObject(std::unique_ptr<TObject> object, int handle);
  int InsertPicture(uint32_t id, POINT logicalAt, POINT deviceAt, unsigned flags, unsigned format);
  TViewScroll OwnScroll;

 public:
  // --- OLE parts -----------------------------------------------------------------------------
  void ConnectOleParts(TOcPartCollection& parts, int mode);
  TOleObject* AddOlePartAsObject(TOcPart* part, const std::string& name);
  TOleObject* OleObjectAtPoint(POINT devicePoint);
  TOcPart* GetSelectedOlePart() const;
  TOleObject* FindOleObjectOfPart(const std::string& partName) const;
  bool IsOleObjectSelected() const;
  // After the objects are painted: each OLE object whose part proved to have no area at its
  // first paint is invalidated, taken out and destroyed. Answers how many went.
  int RemoveEmptyOleObjects();

  // --- undo entry points the editing operations call ----------------------------------------
  // Kind 1 remembers the selected objects' IDs for the next entry; other kinds open an entry.
  bool SaveUndo(int kind) override;
  // Records one step of kind 2 to 5 for the objects (only read); call after SaveUndo(1) and
  // before the change (for an insertion: after the objects are in the label).
  bool UndoSnapshotObject(int kind, TObject* object) override;
  bool UndoSnapshotObjects(int kind, const TObjects& objects) override;
  // Records the objects as UndoSnapshotObjects does, in a step that also keeps the page as it is
  // now (the printer's paper and orientation, the label's sizes, the background picture's turn):
  // for a change that turns the whole page, which undo and redo then turn back and forth.
  bool UndoSnapshotPageTurn(const TObjects& objects);
  // Undo (undo true) or the redo that Redo chose; false when there is nothing to apply.
  bool UndoRedoStep(void* context, bool undo);
  bool Redo(void* context);
  bool CanUndo() const;
  bool CanRedo() const;
  void UndoSaveVariable(TUndoData* entry, TVar* variable);
  // Records one step that changed the RFID tag: the tag as it was and whether the label used it,
  // which undo and redo trade with the label's (the tag dialog's changes come back with Undo).
  void UndoSnapshotRfidTag(const TRFIDTag& before, bool usedBefore);
  TOperator* UndoRestoreFunction(TUndoData* entry, TVar* variable);
  // The part of a step for an editor that put a new variable in the place of `before` under its
  // number: undo brings `before` back whole where the new one stands, redo the new one. A part
  // the step has besides goes along (`alongside`, may be null).
  std::unique_ptr<TUndoLabelPart> UndoPartForReplacedVariable(const TVar& before,
                                                              std::unique_ptr<TUndoLabelPart> alongside);
  // The label's variable with the ID, else the named variable when it is parked (`parked` set:
  // the caller brings it back).
  TVar* UndoVariableBack(const TVar* named, int32_t id, bool& parked);
  // Parks a variable that a step left shown by no object and used by nothing else.
  void UndoParkIfLeft(TVar* variable);
  TObject* FindObjectById(uint32_t id) const;
  // Turns the selection a quarter turn about the centre of its bounds, as one undo step: every
  // selected object but the locked ones and the marker line; a selected group then takes the
  // bounds of its turned members.
  void RotateSelection();

  // --- store / recall ------------------------------------------------------------------------
  void SetStoreMode(unsigned mode);
  int GetSavedStoreRecallMode() const { return SavedStoreMode; }
  void SetStoreRecallMode(int phase) { StoreRecallPhase = phase; }
  void SetStoreLocationId(int index) { SavedStoreLocation = index; }
  void SetCurrentStoreLocationId(int index) { CurrentStoreLocation = index; }
  int GetStoreLocationIndex() const { return SavedStoreLocation; }
  void SetStoreLocation(const char* name);
  void SetCurrentStoreLocation(const char* name);
  void ClearStoreLocationOverride() { CurrentStoreLocationName.clear(); }
  void ClearSavedStoreLocation() { SavedStoreLocationName.clear(); }
  std::string GetCurrentStoreLocation() const;
  bool IsStoreRecallPrint() const;
  bool PrintsInColourPlanes() const override;

  // --- geometry and scales -------------------------------------------------------------------
  POINT GetOrigin() const override;
  POINT GetDrawOrigin() const;
  // The orientation of the printer's DEVMODE (2 landscape).
  short GetOrientation() const override { return Printer.GetDevMode().dmOrientation(); }

  // --- the printer binding ---------------------------------------------------------------------
  // Binding the label to its printer, the driver's cutter and what clients ask of the printer.
  TLabelPrinterBinding Binding{*this};

  // --- sheet layout and defaults -------------------------------------------------------------
  void ReadLabelDefaults();
  void SetPageView(bool on);
  void QueryPaperExtents();
  void BeginLayoutDrag(int kind);
  void DragLayoutMarker(int kind, POINT delta);
  // The feedback of a layout drag on the view's device context, in the caller's drawing mode:
  // two squares beside the paper at the edge the kind moves, and the outline of every label
  // position of the sheet. Drawn in NOT mode twice, it erases itself.
  void DrawLayoutMarker(TDC& dc, int kind);
  void ApplyPaperSize();
  // Tells the label's window that the label's size or layout changed under a drag or a paint,
  // so its dimensions panel shows the new values.
  void NotifyLayoutChanged();
  int HitTestHandles(POINT devicePoint);
  int HitTestLayoutMarkers(POINT devicePoint) const;

  // --- guide lines and snapping --------------------------------------------------------------
  void AddGuideLine(bool horizontal, POINT point);
  void DeleteGuideLineAt(POINT point);
  void ClearGuideLines() { Settings.GuideLines.clear(); }
  int FindGuideLine(POINT devicePoint, bool wide, bool skipHorizontal, bool skipVertical) const;
  int FindGuideLineNear(POINT point, bool wide, bool skipHorizontal, bool skipVertical) const;
  int SnapRectToGuideLines(RECT& rect) const;
  int SnapToGuideLines(POINT& point) const;
  void SnapToGrid(POINT& point, bool yFixed, bool xFixed) const;
  // The preferences as they are now, with the modifier keys applied.
  TSnapPreferences CurrentSnapPreferences() const;
  // The grid and guide-line preferences as they are now (the grid in logical units): read at
  // each test, so that a switch of the View menu or the Options dialog reaches every open label.
  static TSnapPreferences ReadSnapPreferences();

  // The names of anchored objects met while deleting ("Objects=" of the message that lists them),
  // and of the objects a label file could not place; joined by ", " in the order met.
  void AddAnchorName(const std::string& name) override;
  void ClearAnchorNames() { AnchorNames.clear(); }
  std::string GetAnchorNames() const;

  // --- zoom and status -----------------------------------------------------------------------
  void ZoomIn(bool fine);
  void ZoomOut(bool fine);
  void SetZoom(int zoom);
  void PushZoomState(const RECT& deviceRect);
  void PopZoomState();
  bool HasZoomHistory() const { return !ZoomHistory.Empty(); }
  std::string ShowPrinterName();
  std::string ShowPageStatus();
  std::string ShowSelectionStatus(bool notifyBars);
  // Tells the bars of the label's window that they show it afresh: `printer` after a binding.
  void NotifyFrameBars(bool printer = false);
  // Hands a status text to the message pane of the label's window.
  void ShowSelectionStatusText(const std::string& text);
  // Destroys the variable as one operation: out of every list (the label's, the parked ones,
  // every function's), unlinked from objects and lookup conditions, its client handles cut.
  void DeleteVariable(TVar* variable);
  // Notes the centre mode of the change and, in a window, recomputes the view extent with it.
  void RecalcViewExtent(int mode);

  // --- the in-place text editor its window opened on the label, if any ---
  bool IsEditingInPlace() const { return OpenEditor != nullptr; }
  TInPlaceEditor* InPlaceEditor() const { return OpenEditor.get(); }
  // Takes the editor the window opened; one open before ends first, its text kept.
  void OpenInPlaceEditor(std::unique_ptr<TInPlaceEditor> editor);
  // Ends the editing, keeping what was typed. Nothing happens when none is open.
  void CloseInPlaceEditor();

  // --- variables and functions ---
  // The parked variables and functions, the outside providers' records and the label file's
  // parts of them.
  TLabelVariableRegistry Registry{*this};
  // The storage record of the provider of that internal name (ignoring case), or null.
  TExternalOpProviderStorage* FindProviderStorage(const std::string& name) const override {
    return Registry.FindProviderStorage(name);
  }
  // The full recomputation after a variable changed: evaluation levels, then the used functions
  // level by level; a function that fails leaves its outputs empty.
  void EvaluateAllFunctions();
  // Carries values to the functions that consume them and to the objects that show them: with
  // a function, its outputs (evaluated first, with its consumers, when the design view shows
  // live values); without, every variable. With refresh the label is refreshed afterwards.
  void PropagateVariable(TOperator* function, bool evaluate, bool refresh);
  // The plain recomputation of every used function, level by level, without touching the
  // objects: what undo and the preview pictures ask for after they changed variables.
  void PropagateVariable() { EvaluateAllFunctions(); }
  // Ends the lifetimes of the functions (database lookups close their connections).
  void ReleaseDatabaseConnections();
  // Sets a variable by its name (case and surrounding blanks ignored) as a command does, with an
  // increment step (-9999 keeps the variable's own, 0 none, else up or down by its size) and a
  // repeat count (used above 0). 0, or the message id of the failure (1140 no such variable,
  // 1355 disabled); a failure after a match leaves the variable's description as detail 1095.
  int SetVariableValue(const std::string& name, const std::string& value, int step, int count);
  // Every enabled variable that takes values from outside goes back to its default value.
  bool ResetVariableValues();
  // 0 when every object (and the RFID tag) allows the export variant, else the first refusal.
  int CheckExportSupport(int exportVariant);
  // Linked pictures without a variable lose their file link (they keep what they show).
  void ClearUnlinkedGraphics();

  // --- stock link ----------------------------------------------------------------------------
  // Asks the stock-management server for the definition of the label's stock; on true the
  // definition text is given and the two temporary files (StockDevModeFile, StockPictureFile)
  // hold the stock's printer settings and background picture.
  bool FetchStockFiles(std::string& definition);
  // Takes the stock's restriction flag anew from the server (off when it cannot be asked).
  void RefreshStockFlags();
  // Deletes the temporary files of the last fetch that still exist; the names stay.
  void DeleteStockTempFiles();

  // --- the label file -------------------------------------------------------------------------
  // Reads the whole label from the streams attached to IO (the compound file's or the stock
  // file's), or, in the text form, from the document's file. False after a reported failure.
  bool Read();
  // Writes the whole label the same way. Stream failures leave as TXIO.
  bool Write();
  // The objects part: eight families, a count and the records of each.
  bool WriteObjects(const std::vector<TObject*>& list, TIO& io, bool clipboard);
  bool WriteObjects(const TOwnedObjects& list, TIO& io, bool clipboard);
  bool WriteObjects(const TObjects& list, TIO& io, bool clipboard);
  // Without clipboard the objects go to the label (list is its Objects); with it they are
  // appended to list, the paste's own.
  bool ReadObjects(TOwnedObjects& list, TIO& io, bool clipboard);
  // Puts a document stream into IO's slot n, or empties the slot.
  void AttachInStream(std::istream* in, int n) { IO.AttachInStream(n, in); }
  void AttachOutStream(std::ostream* out, int n) { IO.AttachOutStream(n, out); }
  void SetTextFormat(bool on) { TextForm = on; }
  bool IsTextFormat() const { return TextForm; }
  void SetZoomInitialised(bool on) { ZoomInitialised = on; }
  // The previews kept in the label file: an unsigned long byte count and a packed DIB of the
  // label fitted into 100 x 100 (300 x 300 for the large one); the count is 0 without previews.
  void WritePreviewPicture(TIO& io);
  void WriteLargePreview(TIO& io);
  // Reads one preview block (a stock file's) and drops it.
  void SkipPreviewBlock(TIO& io);
  // The label drawn into a square of `side` pixels keeping its proportions: a full-colour picture
  // of the fitted size; none for a label without a size.
  std::optional<TDib> RenderPreview(int side);
  // The preview picture: the label (or its page in the page view) fitted into width x height
  // pixels; with exactSize the picture is that size with the label centred on black, else the
  // fitted size less one pixel. With sampleValues the variables show sample values meanwhile.
  // A 16-colour DIB, but a full-colour one while the label renders a preview for automation (on
  // the face colour when the label is alone); none for a label without a size.
  std::optional<TDib> MakePreviewDib(int width, int height, bool sampleValues, bool exactSize);
  // Paints the label (its page in a page view) as the previews show it, without design aids, at
  // `zoom` into the rectangle `fitted` of a picture of the given size.
  void PaintFitted(TDC& dc, const RECT& fitted, long zoom, SIZE picture);

  // --- object-mode print on our label-printer driver (TLabelPrintRaster.cpp) -----------------
  // Prints the label at position `positionIndex` of the page: the pictures' raster when the
  // driver takes pictures that way, then every printable object of the kind list, each
  // announced and printed band by band as the driver asks. The kind list is the driver's
  // dialogue answer for the print: `kindCount` entries of 3 bytes, a 16-bit object kind and a
  // flag byte (bit 0 on kind 303: pictures go as a raster). 0, or -1 when an announcement or a
  // band request failed (the page is then abandoned). Origin, colour plane and the
  // raster-painting switch are as they were when it returns.
  int RenderPrintRaster(TDC& printerDc, const std::vector<uint8_t>& kinds, int kindCount, int positionIndex);
  // The colour raster of plane k cut into strips: 24-bit PCX images, or raw rows at the
  // printer's colour depth. The caller has made k the current colour plane.
  int SendRasterStripsPcx(TDC& printerDc, int plane, int positionIndex);
  int SendRasterStripsRaw(TDC& printerDc, int plane, int positionIndex);
  // The bounds of the objects on the current colour plane (only picture and OLE objects when
  // asked), device units of the current scale.
  RECT GetObjectsBounds(bool picturesOnly);
  // --- checks before a print (PrinterChecks.cpp) -----------------------------------------------
  // True when the label uses none of the layout features some printing paths cannot do: a
  // second or third side, more than one label across or down, bands, variable sizing, anchors.
  bool UsesNoAdvancedFeatures() const;
  // Appends the names of the features in use, joined by ", ".
  void ListUnsupportedFeatures(std::string& text) const;
  // Reports message 1606 with the list as its detail, when any feature is in use.
  void ReportUnsupportedFeatures();
  // The number of the label's variables in use.
  int CountUsedVars();

  // --- before a print (TLabelPrintPrep.cpp) ---------------------------------------------------
  // Shows the quick-print dialog for the prompted variables; answers its code: 0 or less
  // cancelled (also when the dialog cannot be reached), 1 print, 2 simulate. With settings
  // given, they are replaced by the dialog's reply after a positive code. Print and simulate
  // mark the prompted variables as given (kind 9, their kind kept) until the print restores them.
  int QuickPrintDialog(TVars& prompts, int startMode, std::string* settings, bool buildSettings);
  // Appends the variables that must be asked for at print time.
  int CollectPrintDialogVars(TVars& list);
  // Appends the prompted variables the printer keeps in its store.
  int CollectStoredPromptVars(TVars& list);
  // Whether a text of the label shows the variable in a font of the printer.
  bool ShowsInPrinterFont(const TVar* variable) const;
  // Whether an object of the label shows the variable as a picture (not drawn by the printer).
  bool ShowsAsPicture(const TVar* variable) const;
  // Whether every label of a run prints the same (no counter the program keeps, no prompt per
  // label, no database look-up per label).
  bool AllLabelsIdentical();
  // The print options that follow from the label: its remembered quantity, copies and pages
  // flag, its printer-variable mode and store location, what its quantity variable and its first
  // database look-up offer (SetupFlags) and the production kind that follows.
  void FindQuantityVar(TPrintOptions& options);
  // Whether the defaults of the last print dialog still hold for two option records: the same
  // SetupFlags and print type, and as many database look-ups as then.
  bool MatchesLastDefaultOptions(TPrintOptions a, TPrintOptions b) const;
  // The number of database look-up functions of the label.
  int CountDatabaseFunctions() const;
  // The printer's value formats (IDs 1000 to 1999) replace those of the printer before; every
  // variable and object that used one looks its format up again (format 0 when it is gone), and
  // objects showing a clock compute their text again.
  void ReplaceDriverFormats(const std::vector<DriverValueFormat>& formats);
  // The options the user confirmed in the last print dialog of this label, and the defaults
  // computed for that dialog with the number of database look-ups then; created on first use.
  std::unique_ptr<TPrintOptions> LastPrintOptions;
  std::unique_ptr<TPrintOptions> LastDefaultOptions;
  int LastDatabaseFunctionCount = 0;
  // Raised while the print command is in simulation mode.
  bool Simulating = false;
  // Raised while the quick-print dialog is open.
  bool InPrintDialog = false;

  // Where plane 1 of a two-colour label is printed: set by the print-out with the print origin.
  POINT SecondPrintOrigin{0, 0};
  // Moves every label of a print from its place on the paper, in label units (the print
  // parameters PRINTOFFSETX and PRINTOFFSETY); kept while the label is open.
  POINT PrintOffset{0, 0};



  // --- exports, print jobs, previews and label data for automation (TLabelAutomationData.cpp) --
  bool GeneralExport(const std::string& folder);
  bool GeneralExportEx(const std::string& folder, const std::string& parameters);
  int GetCurrentState() const;
  bool GetLabelPreviewEx(const std::string& file, int32_t width, int32_t height, int32_t page, int32_t side,
                         bool border);
  std::string GetDependantFilesList(int listType);
  int32_t GetLastRevisionID() const;
  bool GetIsLabelReadOnly() const;
  void SetDirty(bool flag) override;
  void SetLocalActiveX(bool on);
  // Shows (status 0) or hides (status 2) the first object of that name: 1610 none, 1611 an
  // object in another state.
  bool SetObjectVisible(const std::string& name, bool visible);
  int32_t GetGenVariableForFunction(int32_t functionId) const;
  // Posts one of the editing requests (EditRequest in services/CommandIds.h) to the design view; false without a view.
  bool PostEditRequest(unsigned message, int32_t id);
  // Cleared by each automation print that hands back a job id; nothing fills it yet.
  std::string PrintJobId;

  // --- accessors -----------------------------------------------------------------------------
  TOwnedObjects& GetObjects() override { return Objects; }
  const TOwnedObjects& GetObjects() const override { return Objects; }
  TObjects& GetSelection() override { return Selection; }
  const std::vector<TObject*>& GetZOrder() const { return ZOrder; }
  TFormats& GetFormats() override { return Formats; }
  // The label's variables; while a paste is read, the pasted data's own list.
  TVars* GetVars() override { return ReadingPaste && PastedVars != nullptr ? PastedVars : &Vars; }
  TVars& LabelVars() override { return Vars; }
  TOperators& GetFunctions() override { return Functions; }
  std::vector<std::shared_ptr<TKadroDatabase>>& GetDatabases() override { return Databases; }
  std::unique_ptr<TRFIDTag>& ExtraTag() override { return ExtraRFIDTag; }
  TLabelBarServer* GetBarServer() override { return BarServer.get(); }
  TPrintOptions* GetLastPrintOptions() override { return LastPrintOptions.get(); }
  bool HasView() const override { return View != nullptr; }
  bool IsStockLabel() const { return IsStock; }
  TIO& GetIO() { return IO; }
  TRFIDTag& GetRFIDTag() override { return RFIDTag; }
  TKadroPrinter& GetPrinter() override { return Printer; }
  TSVisor& GetVisor() override { return Visor; }
  // The label's export definition, read from "export.def" on first use (defaults when the file
  // cannot be read).
  TExportDef& GetExportDef();

  // Print state: labels printed by the current run (grows by the copies of each page), and the
  // option to let the printer make the copies of a group of identical labels.
  int RunningLabelCount = 0;
  bool DevModeCopiesOption = false;
  // The batch settings of production, as the label file keeps them in the settings' production
  // block: mode 0 one batch for the run, 1 every Size labels; a new page after a batch; a
  // leading separator label before each batch (printed with the label's second side) and a
  // trailing one after it (its third side).
  // Mode 2 ends a batch when the value of the variable named Variable changes; mode 3 (with a
  // quantity from a variable) after as many labels as the quantity variable gives per record.
  // With the end condition, a batch ends only where EndVariable's value is EndValue. The
  // action (a driver element kind; 0 or 9999 none) is what the printer does after a batch;
  // the separators may have element kinds of their own. With a fill option the rest of the
  // sheet stays empty behind a leading (trailing) separator.
  struct TBatchSettings {
    explicit TBatchSettings(TLabelSettings& s)
        : Mode(s.ProdMode), Size(s.ProdStep), NewPage(s.ProdFlag1), Leading(s.Plane2), Trailing(s.Plane3),
          FillAfterLeading(s.ProdFlag3), FillAfterTrailing(s.ProdFlag4), Variable(s.ProdText),
          EndCondition(s.ProdFlag), EndValue(s.ProdContents), EndVariable(s.ProdText2), ActionKind(s.ProdValue1),
          LeadingKind(s.ProdValue2), TrailingKind(s.ProdValue3) {}
    int& Mode;
    int& Size;
    bool& NewPage;
    bool& Leading;
    bool& Trailing;
    bool& FillAfterLeading;
    bool& FillAfterTrailing;
    std::string& Variable;
    bool& EndCondition;
    TKadroContents& EndValue;
    std::string& EndVariable;
    short& ActionKind;
    short& LeadingKind;
    short& TrailingKind;
  } Batch{Settings};
  // The cutter of production runs beside the cutter settings (on: Settings.CutterMode; mode
  // Settings.DriverValue1: 0 at the end of the run, 1 every Settings.DriverValue2 labels, 2 when
  // Variable changes, 3 as batch mode 3): its cut-end condition, kept in the settings' driver
  // block, and a new page after a cut, kept in the production block beside the batch's.
  struct TCutSettings {
    explicit TCutSettings(TLabelSettings& s)
        : Variable(s.DriverText), EndCondition(s.DriverFlag), EndValue(s.DriverContents),
          EndVariable(s.DriverText2), NewPage(s.ProdFlag2) {}
    std::string& Variable;
    bool& EndCondition;
    TKadroContents& EndValue;
    std::string& EndVariable;
    bool& NewPage;
  } Cut{Settings};

  // --- members, in declaration order ---------------------------------------------------------
  bool HasMarkerLine = false;
  bool AspectRatio = false;
  TObject* LabelAnchor = nullptr;
  std::shared_ptr<TMetaFilePict> Metafile;
  std::unique_ptr<TExportDef, TExportDefDelete> ExportDef;
  bool IsStock;
  bool PageView = false;
  bool IsNew = true;
  // The design view showing the label, if any; the label asks nothing of it but that it is there.
  TWindow* View = nullptr;
  TOwnedObjects Objects;
  TObjects Selection;
  std::vector<TObject*> ZOrder;
  TFormats Formats;
  TVars Vars{this, true};
  TOperators Functions;
  std::vector<std::shared_ptr<TKadroDatabase>> Databases;
  int LastId = 1;
  int ZoomMode = 0;
  TZoomHistory ZoomHistory;
  POINT ViewCentre{0, 0};
  // Pixels at the left of the view that its window's dimensions panel covers while it shows: the
  // fitted sheet of the page view and of a stock lies right of them, so that every layout marker
  // can be seen and pressed. 0 while no panel shows.
  int CoveredViewLeft = 0;
  bool ZoomInitialised = false;
  TIO IO;
  TVars* PastedVars = nullptr;
  RECT ChangeBounds{};
  std::string StockDevModeFile, StockPictureFile;
  int SavedStoreLocation = -1;
  int CurrentStoreLocation = -1;
  std::string SavedStoreLocationName;
  std::string CurrentStoreLocationName;
  short Orientation = 0;
  // Nothing of the label is painted: a newly opened label whose printer could not be bound is
  // on its way out, and its half-set-up page must not be drawn meanwhile.
  bool PaintDisabled = false;
  // The label's instance of the barcode engine; none when start-up built no engine.
  std::unique_ptr<TLabelBarServer> BarServer;
  TKadroPrinter Printer;
  std::vector<std::string> AnchorNames;
  bool BackgroundPictureFlag = true;
  int BackgroundPictureMode = 0;
  std::string BackgroundPicturePath;
  TUndoRing UndoHistory;
  std::vector<uint32_t> PendingSelectionIds;
  TSVisor Visor{this};
  int PropagationMode = -1;
  bool LocalActiveX = false;
  TRFIDTag RFIDTag;
  std::unique_ptr<TRFIDTag> ExtraRFIDTag;
  COLORREF LabelColor = RGB(255, 255, 255);
  bool StopUpdates = false;
  std::string OriginalPrintId;
  bool OriginalPrintIdGiven = false;
  std::string OriginalPrintJobOwner, OriginalPrintJobWorkstation, OriginalPrinterName;
  // Sheet-layout drag state.
  bool ShowGapMarkers = false;
  bool PageDragActive = false;
  long PageDragStart = 0;
  long DragMinPaperX = 0, DragMinPaperY = 0, DragMaxPaperX = 0, DragMaxPaperY = 0;
  long DragStartPhysX = 0, DragStartPhysY = 0;
  // Refresh and object-reader state read by the objects.
  bool InsertEntryDue = false;
  // Grid snapping suspended by a command that works through the selected objects.
  bool GridSnapSuspended = false;
  // The modifier keys held now (Shift reverses guide-line snapping, Alt grid snapping); the
  // design view keeps them up to date.
  bool AltHeld = false;
  // Client size of the label's window in device pixels (the zoom tool fits into it).
  SIZE ClientSize{0, 0};
  // Scroll position of the label's window times its scroll unit, in device pixels.
  POINT ScrollPosition{0, 0};
  // Texts last shown in the status bar's panes.
  std::string PrinterPaneText, PagePaneText, MessagePaneText;
  int ViewExtentMode = -1;
  // On while the label fills the preview values of its variables and computes its functions
  // for them; on while the print command collects the variables to ask for.
  bool FillingPreview = false;
  bool CollectingPrompts = false;
  // What a variable without a value shows: 1 sample values, 0 placeholders (previews set 1).
  int SampleDisplayMode = 0;
  // The data generation stored with the label (this writer stores 20); the label reader sets
  // it. Variables of generations below 10 quote their list items on reading.
  int DataGeneration = 20;
  // Set by the reader; the printer binding that follows the open takes it up (with the paper
  // warnings the reader left). FirstSetup is cleared by the first set-up of a new label.
  bool BeingLoaded = false;
  bool FirstSetup = true;
  // The printer as the file names it (kept whatever printer the label is bound to).
  std::string StoredDriverName, StoredDeviceName, StoredPortName, StoredDriverModel;
  // The format level the file carried (this writer stores 20).
  int FormatLevel = 20;
  // --- the background picture (TLabelBackground.cpp) ------------------------------------------
  // Makes the picture object again from the stored settings and data (an embedded picture) or
  // the path (a linked one), turns it and places it (PrepareBackgroundForPrint). With `report`
  // a linked picture that cannot be read is reported (1064 with its file name); the label then
  // has none. Called whenever the background settings changed.
  void RebuildBackgroundPicture(bool report);
  // Places and sizes the picture object on the label by the placement mode: 1 centred at its
  // own size, 3 stretched over the label, 4 fitted into the label keeping its proportions (one
  // printer dot inside every edge); any other mode leaves it where it is.
  void PrepareBackgroundForPrint();
  TGraphics* GetBackgroundPicture() const { return BackgroundPicture.get(); }
  // Whether the background picture goes to the printer on the current page and colour pass.
  bool PrintsBackgroundPicture() const;
  // The stored form of the background picture. An embedded picture's data is kept as stored,
  // so that a save writes it back unchanged; the picture object is made from it.
  bool BackgroundPictureHas = false;
  bool BackgroundPictureEmbedded = false;
  int BackgroundPictureKind = 0;
  long BackgroundPictureWidth = 0, BackgroundPictureHeight = 0;
  bool BackgroundPicturePng = false;
  std::string BackgroundPictureData;
  int BackgroundPictureRotation = 0;
  bool BackgroundClipping = true;
  // The picture object shown and printed; none without a (readable) picture.
  std::unique_ptr<TGraphics> BackgroundPicture;
  // How PrepareBackgroundForPrint placed it: 0 stretched, 1 fitted, 2 at its own size; -1 not
  // placed (the picture stays where it was made).
  int BackgroundPlacement = -1;
  // The RFID state of the label beside its tag, as the dialog's exchange file names it:
  // "bUseRFTagInLabel" (the label writes its tag), "bHasUniqueRF" (objects show what the tag
  // reads), "bRFFromDialog"; the unique-id sample text an unbound unique-id object shows.
  bool RfidExtraFlag = false;
  // Previews are stored with the label file.
  bool SavePreviews = true;
  // Reference rectangle of the align command (logical; empty for none).
  RECT AlignReference{};
  // Set when a new object was added in the sizing state; the end of its drag records its insertion.
  bool SizingNewObject = false;
  // Propagation switched off (a print with options sets it); a preview bitmap is being made.
  bool UpdatesStopped = false;
  bool MakingPreviewDib = false;
  // Device areas the label asked its view to repaint since the view last took them.
  std::vector<RECT> InvalidAreas;
  // Two texts of the label kept with it unchanged.
  std::string LabelTexts[2];

 private:
  std::unique_ptr<TInPlaceEditor> OpenEditor;
  // Drops the functions, variables, databases, format links, selection and objects, in that order.
  void DropContents();
  // Undo helpers: select by IDs, link objects to their groups by GroupID, take one object out.
  void UndoSelectIds(const std::vector<uint32_t>& ids);
  void UndoLinkGroups();
  std::unique_ptr<TObject> UndoTakeOut(TObject* object);
  // Records the objects in one step; `part` (may be null) goes with the step.
  bool UndoRecordObjects(int kind, const TObjects& objects, std::unique_ptr<TUndoLabelPart> part);
  bool WriteBody(std::unique_ptr<TProfileIO>& profile);
  // The layout (and with flag 0x4 the print defaults) of a linked stock's definition.
  void ApplyStockLayout(const TKadroProfile& definition, int flags);
  // The background picture of a linked stock's definition.
  void ApplyStockPicture(const TKadroProfile& definition);
  static std::vector<uint8_t> ReadStockFile(const std::string& path);
  // After the parts are read: prompted variables with a fixed default take the object named by
  // their description as its second variable; then outputs of external functions no object
  // shows leave the label with their functions.
  void LinkVariablesByName();
  void RemoveUnusedExternalOutputs();
  void WritePreviewBlock(TIO& io, int side);
  std::optional<TDib> DrawPreview(int width, int height, bool exactSize, bool sixteenColours, COLORREF background);
  // What a preview with sample values changes and puts back.
  struct SampleState {
    bool filling = false;
    int sampleMode = 0;
    bool making = false;
  };
  // On: the objects show their variables' sample values for a preview picture; off: what they
  // showed before.
  void ShowSampleValues(bool on, SampleState& state);
  std::vector<std::unique_ptr<TFormat>> PrinterFormats;
  void InsertZOrder(TObject* object, bool byZOrder);
  std::vector<int> ListUnsupportedFeatureIds() const;
  // Object-mode print helpers.
  int ColourPlaneCount() const;
  POINT PlaneOrigin(int plane) const;
  RECT LabelDeviceArea() const;
  // The label's area within the device's page: what a print offset moves past the page's edge
  // the printer cannot take, and is cut off there.
  RECT PrintableDeviceArea(const TDC& dc) const;
  void PaintPrintBand(TDC& dc, const RECT& band);
  // Lays the parts of a picture in the colour of the plane being printed over the plane's raster.
  void PaintPlaneOfPicture(TDC& dc, TObject& o);
  std::unique_ptr<TBitmap> PaintRasterBitmap(const TDC& compatible, const RECT& band, bool monochrome);
  int RasterTurn();
  uint16_t PrintNumber(long id, int positionIndex) const;
  int Announce(TDC& dc, const ObjectRecords::Announcement& a, int16_t* reply, RECT* band);
  int NextBand(TDC& dc, RECT* band);
  int SendRasterBitmap(TDC& dc, const TBitmap& bitmap);
  int SendBitmapRecord(TDC& dc, ObjectRecords::Record& record);
  ObjectRecords::Announcement RasterAnnouncement(long number, const RECT& rect, int plane, int positionIndex) const;
  RECT PictureRasterRect(const TDC& dc);
  int SendMonochromeRaster(TDC& dc, int plane, int positionIndex);
  std::vector<RECT> RasterStrips(const RECT& rect, size_t expected) const;
  int SendRasterStrips(TDC& dc, int plane, int positionIndex, bool raw);
  ObjectRecords::Announcement ObjectAnnouncement(TObject& o, const RECT& rect, int positionIndex);
  int PrintObjectPackets(TDC& dc, TObject& o, int positionIndex);
  std::vector<TObject*> PrintOrder() const;
  void ZoomChanged(int mode);
};

// Path of the label defaults file: "KADRO.INI" of the Windows folder, which is the user's
// settings folder here.
std::string LabelDefaultsPath();

// The number of the program's private clipboard format (registered by name on first use).
UINT KadroClipboardFormat();
// Whether a drag's block waits in the internal transfer buffer.
bool HasTransferBlock();

// Flags of TLabel::InsertNewObject.
inline constexpr unsigned InsertFromSource = 1;
inline constexpr unsigned InsertFromClipboard = 2;
inline constexpr unsigned InsertClipArt = 4;
inline constexpr unsigned InsertRfid = 8;
inline constexpr unsigned InsertInPlace = 16;

// Raised while an automation print session runs for a label that carries an original print id,
// or for a job that has a parent print-job id (the label's current state then reads 3).
extern bool PrintSessionActive;

// The label a part holds as its core: every core is a label.
inline TLabel* AsLabel(TLabelCore* core) { return static_cast<TLabel*>(core); }
inline const TLabel* AsLabel(const TLabelCore* core) { return static_cast<const TLabel*>(core); }
