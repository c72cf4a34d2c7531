// What the label's parts (its variables, functions, databases, RFID tag and objects) ask of the
// label they belong to: its scales and drawing state, its settings, printer and driver companion,
// its lists, its run and its undo. The label (label/TLabel) is one; the parts hold their label
// as this, so that none of them needs the label's own header and the model's folders keep one
// order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/ole/TAutoServed.h"
#include "platform/utility/DeviceScale.h"
#include "platform/utility/TKadroContents.h"
#include "platform/utility/TUnit.h"
#include "printer/TKadroPrintDC.h"
#include "services/PrintRunMode.h"
#include "variables/TFormat.h"
#include "variables/TLabelSettings.h"

class TAutoDispatch;
class TDocument;
class TExternalOpProviderStorage;
class TKadroDatabase;
class TKadroPrinter;
class TLabelBarServer;
class TObject;
class TObjects;
class TOperators;
class TOwnedObjects;
class TRFIDTag;
class TSVisor;
class TVar;
class TVars;
class TWindow;
struct TPrintOptions;


class TLabelCore : public TAutoServed {
 public:
  ~TLabelCore() override = default;

  // The variables of `list` ordered by the length of their names (the long name, else the
  // short one), longest first; names of equal length keep the list's order. A text that names
  // variables is searched in this order, so that Name2 is found before Name could match its
  // beginning.
  static void FillByNameLength(const TVars& list, std::vector<TVar*>& out);

  // --- the label's parts, held by the label ----------------------------------------------------
  virtual TOwnedObjects& GetObjects() = 0;
  virtual const TOwnedObjects& GetObjects() const = 0;
  virtual TObjects& GetSelection() = 0;
  // The label's variables; while a paste is read, the pasted data's own list.
  virtual TVars* GetVars() = 0;
  // The label's own variables, also while a paste is read.
  virtual TVars& LabelVars() = 0;
  virtual TOperators& GetFunctions() = 0;
  virtual TFormats& GetFormats() = 0;
  virtual std::vector<std::shared_ptr<TKadroDatabase>>& GetDatabases() = 0;
  virtual TExternalOpProviderStorage* FindProviderStorage(const std::string& name) const = 0;
  virtual TRFIDTag& GetRFIDTag() = 0;
  // The tag an RFID print keeps beside the label's own (none outside such a print).
  virtual std::unique_ptr<TRFIDTag>& ExtraTag() = 0;
  virtual TKadroPrinter& GetPrinter() = 0;
  virtual TSVisor& GetVisor() = 0;
  // The label's instance of the barcode engine; none when start-up built no engine.
  virtual TLabelBarServer* GetBarServer() = 0;
  // The options of the label's last print; none before it printed.
  virtual TPrintOptions* GetLastPrintOptions() = 0;
  // The automation object of "ILabel", as in-process servers call it; none until the automation
  // layer has installed its maker.
  virtual std::shared_ptr<TAutoDispatch> GetAutomationObject() = 0;
  // Whether a design view shows the label.
  virtual bool HasView() const = 0;

  // --- objects -----------------------------------------------------------------------------------
  // The label takes the object; returns it, now owned by the label (null for none).
  virtual TObject* AddObject(std::unique_ptr<TObject> object, bool byZOrder) = 0;
  // Takes the object out of the label. With destroy it is deleted (and null returned); without,
  // it is handed back to the caller.
  virtual std::unique_ptr<TObject> RemoveObject(TObject* object, bool destroy) = 0;
  virtual TObject* FindObjectByName(const std::string& name) const = 0;
  // Adds a name to the label's list of object names met (the anchored objects a deletion meets,
  // the objects a file could not place) unless it is there.
  virtual void AddAnchorName(const std::string& name) = 0;
  // Asks the design view to repaint an object's area (nothing without a view).
  virtual void InvalidateObject(TObject* object) = 0;
  // The refresh after value or layout changes: anchors, layouts, measurement values, statuses.
  virtual void UpdateObjects() = 0;
  // Every object showing the variable takes the text as its contents and is repainted.
  virtual void ShowValueInObjects(int variableId, const TKadroContents& text) = 0;

  // --- undo and the document -------------------------------------------------------------------
  virtual bool SaveUndo(int kind) = 0;
  virtual bool UndoSnapshotObject(int kind, TObject* object) = 0;
  virtual bool UndoSnapshotObjects(int kind, const TObjects& objects) = 0;
  virtual void SetDirty(bool flag) = 0;
  TDocument* GetDocument() const { return Document; }

  // --- geometry ----------------------------------------------------------------------------------
  // The label's logical origin in device units of the current scale.
  virtual POINT GetOrigin() const = 0;
  virtual short GetOrientation() const = 0;
  TLabelSettings& GetSettings() { return Settings; }
  long GetWidth() const { return Settings.LabelSizeX; }
  long GetHeight() const { return Settings.LabelSizeY; }
  int GetCurrentPage() const { return Settings.CurrentPlane; }
  int GetCurrentSide() const { return Settings.CurrentSide; }
  // Whether an object of this colour pass shows now. On paper each colour prints by itself; on
  // the screen a label in two colours shows (and lets the mouse take) the objects of both.
  bool ShowsColourPass(int side) const {
    return side == Settings.CurrentSide || (Settings.TwoSided && !IsPrinting());
  }
  int GetResX() const { return PrinterScale.dpiX; }
  int GetResY() const { return PrinterScale.dpiY; }
  int GetUnit() const { return CurrUnit; }
  int GetVersion() const { return Version; }
  POINT GetStoredDrawOrigin() const { return DrawOrigin; }
  void SetDrawOrigin(POINT p) { DrawOrigin = p; }
  POINT GetPrintOrigin() const { return PrintOrigin; }
  void SetPrintOrigin(POINT p) { PrintOrigin = p; }
  POINT GetPrintExtent() const { return PrintExtent; }

  // --- the run and the drawing -------------------------------------------------------------------
  // Whether the label prints in colour planes: two colours on a label printer whose ribbons
  // print the colours of its colour table, one plane each.
  virtual bool PrintsInColourPlanes() const = 0;
  // The run the label is in (the print runner's production), or none.
  TLabelRun* GetProduction() const { return Production; }
  // The mode of the run the label is in (RunFromDialog without one).
  int GetRunMode() const { return Production != nullptr ? Production->GetRunMode() : RunFromDialog; }
  bool IsPrinting() const { return CurrentScale == &PrinterScale; }
  // The scale the design aids and the page are drawn at: the screen, or a preview's own.
  const TXY& ViewScale() const { return CurrentScale && CurrentScale != &PrinterScale ? *CurrentScale : ScreenScale; }
  // Whether the objects draw for the printer now: the printer scale is current, or an object
  // renders itself into a bitmap for printing.
  bool DrawsForPrinter() const { return CurrentScale == &PrinterScale || RenderingForPrint; }
  bool IsProfileMode() const { return TextForm && !CopyingToClipboard && !ReadingPaste; }
  bool IsXmlStorage() const { return XmlStorage; }
  bool IsCopyingToClipboard() const { return CopyingToClipboard; }
  bool IsRenderingPreview() const { return RenderingPreview; }
  int GetPrinterVarMode() const { return CurrentStoreMode; }
  int GetPrintMode() const { return StoreRecallPhase; }
  bool IsStoringForRecall() const { return SavedStoreMode == 1 && StoreRecallPhase == 1; }
  // The print mode of the run that stores the label in the printer (0 normal, 2 a recall).
  bool IsStoringInPrinter() const { return StoreRecallPhase == 1; }

  // --- drawing switches ------------------------------------------------------------------------
  // Set while the label is drawn for the clipboard, a preview image or an interactive print:
  // the objects leave out their design-view decorations.
  bool NoDecorations = false;
  // The design view's show-objects switch: frames around the label's embedded and linked
  // objects of other programs. Off until the user turns it on in the view.
  bool ShowPartFrames = false;
  // Set while the print side draws the label raster for the label-printer driver: only objects
  // that print as bitmaps draw themselves into it.
  bool RasterOnlyDrawing = false;
  bool RenderingForPrint = false;
  // Options the objects read when they render for the printer; no operation of the label sets
  // them yet, so they stay off.
  bool HalftoneOption = false;
  bool PicturesOffPrint = false;
  // Set while a position renders for a driver that works in raster mode but does not take
  // pictures into its raster (no raster flag on its picture kind): the pictures then print as
  // objects of their own instead of not at all.
  bool PictureRasterRefused = false;
  // Set by the print side while its pass table holds kinds 314 or 315.
  bool SeparatePass = false;

  // --- state the parts read --------------------------------------------------------------------
  bool SynchronizedPrinting = false;
  int Version = 29;
  TWindow* Window = nullptr;
  TDocument* Document = nullptr;
  int Zoom = 100;
  POINT DrawOrigin{100, 100};
  POINT PrintOrigin{0, 0};
  POINT PrintExtent{0, 0};
  bool CopyingToClipboard = false;
  bool ReadingPaste = false;
  TLabelRun* Production = nullptr;
  bool TextForm = false;
  bool XmlStorage = false;
  int SavedStoreMode = 0;
  int StoreRecallPhase = 0;
  int CurrentStoreMode = 0;
  TXY ScreenScale;
  TXY PrinterScale;
  TXY PreviewScale;
  TXY* CurrentScale = nullptr;
  TLabelSettings Settings;
  std::unique_ptr<TKadroPrintDC> PrintDC;
  bool DocumentModified = false;
  int CurrUnit = UnitMm;
  bool RenderingPreview = false;
  // Set while the design view recomputes the functions fed by a changed variable.
  bool Recalculating = false;
  // Refresh and object-reader state read by the objects.
  bool UnresolvedVarLinks = false;
  bool SkipDefaultsOnce = false;
  // Shift is held now (it reverses guide-line snapping); the design view keeps it up to date.
  bool ShiftHeld = false;
  // On while the label reader builds objects: output objects are not refreshed meanwhile.
  bool ReadingObjects = false;
  // The RFID state of the label beside its tag, as the dialog's exchange file names it:
  // "bUseRFTagInLabel" (the label writes its tag), "bHasUniqueRF" (objects show what the tag
  // reads), "bRFFromDialog"; the unique-id sample text an unbound unique-id object shows.
  bool RfidUseTag = false;
  bool RfidHasUniqueRF = false;
  bool RfidFromDialog = false;
  TKadroContents RfidData;
  // Message ids the last printer change collected for its summary.
  std::vector<int> PrinterChangeNotices;
};
