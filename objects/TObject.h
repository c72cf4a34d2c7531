// The base class of every object that can stand on a label. It holds what every label object
// has (identity, geometry in label units and in the label's measurement unit, colour, rotation,
// resize rules, anchor, linked variable and format, page and side, RFID binding, design-view
// state and the working values of a print run) and the virtual operations through which the
// label, the design view, the print run, the wizards and automation reach every object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/ObjectKind.h"
#include "objects/TObjectAnchor.h"
#include "objects/TResizeData.h"
#include "platform/core/LogFont.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ole/TAutoServed.h"
#include "platform/utility/TKadroContents.h"
#include "platform/utility/TUnit.h"

class TAutoObject;
class TBitmap;
class TClipboard;
class TDib;
class TDC;
class TFormat;
class TGroup;
class TIO;
class TLabelCore;
class TOperator;
struct TVarObjectView;
class TVar;
class TWindow;

// Object status: what the design view shows and whether the object prints.
enum ObjectStatus : int32_t {
  StatusNormal = 0,
  StatusWarning = 1,   // drawn red, with a hint text
  StatusHidden = 2,    // drawn pale, never printed
  StatusLoadFailed = 3,
  StatusPictureError = 4,
};

// Design-view state of an object.
enum ObjectViewState : int32_t {
  ViewNormal = 0,
  ViewSelected = 1,
  ViewMoving = 2,
  ViewResizing = 3,
  ViewEditing = 4,
};

// Per-label contents slots of a print run and the value number held in each.
struct TValueCache {
  std::vector<TKadroContents> Texts;
  std::vector<int32_t> Numbers;
};

// One entry of a print pass's table: an object kind (or 314 natively printed lines, 315 inverse
// boxes) and which of its objects the pass prints.
struct TPrintPass {
  int16_t Kind = 0;
  uint8_t Flags = 0;  // PassWithVariable | PassWithoutVariable
};
inline constexpr uint8_t PassWithVariable = 1;
inline constexpr uint8_t PassWithoutVariable = 2;

// Served to automation clients as itself: a client handle on a deleted object reads as
// disconnected, never as freed memory.
class TObject : public TAutoServed {
 public:
  TObject(TLabelCore* label, uint32_t id);
  TObject(TLabelCore* label, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  TObject(const TObject& other);
  TObject& operator=(const TObject&) = delete;

  // --- virtual operations ---------------------------------------------------------------------
  virtual ~TObject();
  virtual uint32_t CheckVariableLink(int exportVariant);
  virtual void SetPrinterSideVariable(bool flag);
  virtual bool GetPrinterSideVariable();
  // The printer alignment code in effect (0, 1 or 2).
  int GetPrinterAlignment() const;
  // The code an object that never had one set follows.
  virtual int DerivedPrinterAlignment() const { return 0; }
  virtual int GetAnchorColumn(int pointIndex);
  virtual bool IsEngineKind();
  // Objects that print part of themselves as objects of their own (a barcode's human-readable
  // line) append those to `extra` for a print run.
  virtual void RefreshEngineData(std::vector<std::unique_ptr<TObject>>& extra);
  virtual int GetExtraValue();
  virtual bool GetExtraText(std::string& text);
  virtual std::unique_ptr<TObject> Clone();
  virtual void MakeDefaultName(const char* givenName, bool keepReferences,
                               const char* leadingText);
  virtual void SetupUnits();
  virtual void ConvertUnits(int unit);
  virtual void ResetUnitResolution();
  virtual void ChangeUnitResolution();
  virtual void RecalcSize();
  virtual void Invalidate();
  virtual void Paint(TDC& dc, const RECT& clip);
  virtual void PaintHandles(TDC& dc);
  virtual void GetStatusText(std::string& text);
  virtual int GetDataLength();
  // Whether the data length above is one every value must have (a barcode of fixed length).
  virtual bool HasFixedDataLength() { return false; }
  virtual void Edit(bool flag);
  // Whether the object shows a prompted variable that always gives its fixed value.
  bool LinksFixedPrompt() const;
  virtual bool IsPrinterNative();
  virtual void DrawPolyPath(TDC& dc, const POINT* points, const BYTE* types, int count);
  virtual bool IsRunPrinting();
  virtual void PaintOutline(TDC& memoryDc, const RECT& clip);
  virtual bool AcceptsHit(POINT point);
  virtual void Select(bool flag);
  virtual int CountPrintPackets(TDC* screenDc);
  virtual RECT GetPrintPacketRect(int packetIndex);
  virtual void SaveTrackRects();
  virtual bool HitTest(POINT point);
  virtual bool IsGrouped();
  virtual bool IsEditable();
  virtual void MoveBy(POINT offset);
  virtual void AdjustDrag(POINT& delta);
  // After a program resized the object through its drags (Resize), before its measures are set
  // up again: a barcode whose layout is pending asks the engine for bars that fit the new size.
  // The base does nothing.
  virtual void FitToNewSize();
  // A line forgets whether a drag turned it (between horizontal and vertical): a program's
  // Resize is not bent by the turn of an earlier mouse drag, and leaves none behind. The base
  // has no such state.
  virtual void ForgetDragTurn();
  virtual void ResizeTrack();
  virtual void Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual bool IsHorizontal();
  virtual void RecalcContents();
  virtual void RecalcLayout();
  virtual void Load(TIO& io, bool defaultsOnly, bool keepNames);
  virtual void Save(TIO& io, bool defaultsOnly);
  virtual COLORREF GetShadeColor(COLORREF color, int level);
  virtual TBrush GetFillBrush(COLORREF color, int style);
  virtual TPen GetLinePen(COLORREF color, int width, int style);
  virtual COLORREF GetDrawColor();
  virtual bool UpdateHint();
  virtual bool LinkVariable(TVar* variable, bool checkContents);
  virtual void BackupContents();
  virtual void RestoreContents();
  virtual bool IsEmpty();
  virtual bool SetContents(const TKadroContents& text, int valueNumber, int slot);
  virtual void UnlinkVariable();
  virtual void ApplyPicture(int n);
  virtual bool IsPrintable(const TPrintPass* passTable, int count);
  virtual uint32_t GetPrintKind();
  // Whether the object goes in the label's picture raster on a driver that takes one: pictures
  // and OLE objects, but not a picture the printer keeps, which prints as its own record.
  bool GoesInPictureRaster();
  virtual int Print(TDC& dc, const RECT& rect, int plane);
  virtual bool IsMultiColor();
  virtual COLORREF GetPlaneColor(int plane);
  virtual int GetPlaneIndex(int plane);
  virtual void RenderToBitmap(TDC& dc, const RECT& rect, bool forPrint, bool dither,
                              COLORREF planeColor);
  virtual bool CopyToClipboard(TClipboard& clipboard);
  virtual int PrepareDriverData(bool report);
  virtual std::string GetDefaultsFileName();
  virtual HGLOBAL GetDefaultsBlock(bool create);
  virtual void ApplyDefaults();
  virtual void SaveContentsForPrint();
  virtual void PrepareContentsForPrint();
  virtual void RestoreContentsAfterPrint();
  virtual TOperator* FindExternalFunction();
  // Whether the variable the object shows gives the object its name when the label is read: a
  // variable named for the value it holds does; one the object keeps only to carry its own
  // contents does not, nor the output of a database lookup.
  virtual bool TakesNameOfVariable(const TVar* variable) const;
  // What the object shows of the label's variables, as the variables and functions see it.
  TVarObjectView VariableView();
  virtual TAutoObject* GetAutomationObject();
  virtual int ExtraHook(int value1, int value2, int value3);

  // --- identity -------------------------------------------------------------------------------
  bool HasSameID(const TObject& other) const { return ID == other.ID; }
  // The order of the label's lists: smaller area first, equal areas by smaller ID.
  bool IsBefore(const TObject& other) const;
  std::string GetName() const { return Name; }
  void SetName(const std::string& newName, bool keepReferences);
  // Every anchor of the label's objects that names oldName (horizontally or vertically), and
  // every group's list of member names, names newName instead: the references follow a renamed
  // object (a rename, and the undo or redo of one).
  static void RenameReferences(TLabelCore& label, const std::string& oldName, const std::string& newName);
  bool IsSelected() const { return ViewState == ViewSelected; }

  int32_t Width() const { return Rect.right - Rect.left; }
  int32_t Height() const { return Rect.bottom - Rect.top; }
  int32_t GetLeft() const { return Rect.left; }
  int32_t GetTop() const { return Rect.top; }
  // The automation method Move: the same size at a new top-left corner.
  void Move(int32_t x, int32_t y);
  void FreePrintBitmap();

  // --- changes a client makes (each recorded for undo before it changes anything) -------------
  // The undo entry of a change: the selected IDs, then a copy of this object, or of the whole
  // selection when `wholeSelectionWhenGrouped` and the object sits in a group.
  void RecordUndo(bool wholeSelectionWhenGrouped);
  // False (the name-taken error reported) when another object carries the name in any letter case.
  bool SetNameChecked(const std::string& newName);
  void SetSelected(bool flag);
  // Quarter turns 0..3, or degrees 0..359 with a free angle; callers check the range.
  void SetRotation(int32_t value);
  void SetLocked(bool flag);
  void SetAnchorPoint(int32_t point);
  void SetAnchorElementID(int32_t id);
  void SetAnchorLevel(int32_t level);
  void SetZOrder(int32_t index);
  void SetPageNumber(int32_t page);
  void SetFormatID(int32_t id);
  // The automation method Resize: the object's size rules decide the size it ends at.
  void Resize(int32_t width, int32_t height);
  // 0 linked (or -1 asked: the link stays), -1 no such variable or the link refused.
  int32_t SetVariable(int32_t id);
  // The colour with a system colour resolved to its current value; SetColor stores and repaints.
  COLORREF GetColor() const;
  void SetColor(int32_t value);

  // --- painting and printing support -----------------------------------------------------------
  // A colour as the design view shows it for the object's status and state.
  COLORREF GetDisplayColor(COLORREF color);
  // The ink the label's printer prints a colour of this object in, which the design view shows:
  // a label printer of one colour prints every colour but white in its one ink, one of two
  // colours prints the label's second colour in its second ink; any other printer prints the
  // colour itself.
  COLORREF GetPrintedColor(COLORREF color) const;
  bool CanFitMark(const RECT& deviceRect) const;
  // The printer-element mark (a small printer) in the next free place of the rectangle's lower
  // right corner, when it fits there.
  void PaintPrinterMark(TDC& dc, const RECT& deviceRect);
  // The object's rectangle on the device of the label's current scale, moved by the label's origin.
  RECT DeviceRect() const;
  // Sends the object to the label-printer driver as bitmap records; 0 when sent, below 0 when the
  // driver refused a record or no driver is reached through the device context.
  // A colour plane of a picture: its dots nearest (among the printer's colours and the paper's
  // white) to the plane's colour black, all others white.
  static TDib PlaneDots(const TDib& picture, COLORREF planeColor, const std::vector<uint32_t>& colours);
  int PrintAsBitmap(TDC& dc, const RECT& deviceRect, COLORREF planeColor);
  // The per-label contents slots of a print run of n labels (none without a variable).
  void AllocatePrintValues(int n);
  // The outside-provider function that gives the linked variable (kinds 8 and 6, or a variable
  // that was one), or null.
  TOperator* FindProviderFunction();
  // The 1 x 1 white picture of an empty object in the driver's PCX form.
  static const std::vector<uint8_t>& WhiteDotPcx();
  // Whether the object touches more than one band of a multi-band label.
  bool SpansSeveralBands() const;

  // --- geometry helpers ------------------------------------------------------------------------
  int GetQuarterTurns() const;
  int GetRotatedAnchorPoint() const;
  int RotateHandleIndex(int handle) const;
  POINT GetAnchorPosition() const;
  void AlignToAnchor(POINT position, SIZE size);
  void AlignToAnchorPoint(SIZE size);
  bool IsAnchoredTo(TObject* other, bool record);
  bool HasAnchoredObjects();
  bool AnchorChainHasVariable();
  void UpdateDependentAnchors();

  // --- fields, in declaration order ----------------------------------------------------------
  std::string Name;
  int32_t PrintPacketCount = 0;
  bool MarkerLine = false;
  bool MarkerArmed = false;
  uint32_t ID;
  bool ExtraFlag = false;
  uint32_t Kind = KindPlain;
  int32_t Status = StatusNormal;
  std::string HintText;
  uint32_t PendingMessage = 0;
  RECT Rect{10, 10, 110, 110};
  TUnit XUnit;
  TUnit YUnit;
  TUnit WidthUnit;
  TUnit HeightUnit;
  COLORREF Color = RGB(0, 0, 0);
  // The palette number the colour was last picked by (0: the first colour).
  int32_t ColorId = 0;
  int32_t ViewState = ViewNormal;
  TResizeData ResizeData;
  uint8_t ResizeFlag = 255;
  int32_t DragHandle = 0;
  uint8_t RotateFlag = 7;
  int32_t Rotation = 0;
  int32_t RotationTarget = 0;
  bool NoSizeClamp = false;
  RECT SavedRect{};
  RECT TrackRect{};
  bool bLocked = false;
  int32_t AnchorPoint = 0;
  bool AnchorDefaulted = false;
  int32_t AnchorElementID = -1;
  intptr_t AnchorLevel = 0;
  TVar* Variable = nullptr;
  TVar* SecondVariable = nullptr;
  int32_t VariableID = 0;
  TFormat* Format = nullptr;
  int32_t FormatID = 0;
  uint8_t RunFlag = 0;
  bool ContentsChanged = true;
  std::unique_ptr<TValueCache> ValueCache;
  int32_t RunValue1 = 0;
  int32_t RunValue2 = 0;
  int32_t RunCounts[5] = {0, 0, 0, 0, 0};
  uint8_t RunFlag2 = 0;
  int32_t RunValue3 = 0;
  bool PrinterCounter = false;
  bool CounterFlagMissing = false;
  bool NeedsLayout = true;
  bool UnitsDirty = true;
  int32_t ZOrder = -1;
  int32_t PageNumber = 1;
  int32_t Side = 0;
  int32_t PlaneIndex = 0;
  LOGFONT BadgeFont{};
  uint16_t TextFlags = 0;
  TObjectAnchor Anchor;
  std::unique_ptr<TObjectAnchor> ExtraAnchor;
  // Shared only so that the object model need not see the bitmap type; the object is its one owner.
  std::shared_ptr<TBitmap> PrintBitmap;
  TLabelCore* Label;
  int32_t RfidRole = 100;
  int32_t RfidFieldType = 0;
  int32_t RfidSubType = 0;
  // What the object does with its tag field (the object wizards' data-field choice, 0 to 2).
  // The tag itself goes by RfidFieldType alone.
  int32_t RfidDataField = 0;
  int32_t RfidStart = 0;
  int32_t RfidLength = 0;
  int32_t RfidExtra = 0;
  TGroup* Group = nullptr;
  int32_t GroupID = 0;
  int32_t MarkOffset = 0;
  bool PrinterSideVariable = false;
  // Where a printer that fills the object's value itself lines it up: 0 left, 1 centre, 2 right
  // (larger codes count modulo 3). -1 until set: it then follows the object's own alignment.
  int32_t PrinterAlignment = -1;
  // The printer-side state a label check leaves: the state byte an announcement carries (on
  // when the printer computes the object's variable) and two bytes beside it, and the two
  // printer-side values sent with it.
  uint8_t PrinterSideState[3] = {0, 0, 0};
  int16_t PrinterSideValue[2] = {0, 0};
  // What a print run leaves for the label it prepares: the printer counts the shown counter on
  // from the value sent, keeping each value for PrinterLabelsPerValue labels (copies included)
  // and stepping by PrinterCountStep (negative counts down).
  bool PrinterCounts = false;
  int32_t PrinterLabelsPerValue = 0;
  int32_t PrinterCountStep = 0;
  // Working mark of the label's anchoring pass: the object has been placed in this pass.
  bool AnchorPlaced = true;

 private:
  void InitFromLabel();
  bool DrawsDecorations() const;
  void PaintBadge(TDC& dc, const RECT& deviceRect);

 protected:
  // Sets the label's origin so that the object's top-left corner lands at `corner` of the
  // device; answers what to restore.
  struct SavedOrigin {
    POINT draw{}, print{};
  };
  SavedOrigin PlaceAtDeviceOrigin(POINT corner);
  void RestoreOrigin(const SavedOrigin& saved);
  // Drops the link to the variable (its use count, an outside provider's output that no object
  // shows any more) without touching the contents; the caller puts the contents in its place.
  void ReleaseVariable();

 private:
  // One axis of a resize: the new step index or clamped size for a wanted size.
  void ResolveAxis(TWAxisData& axis, int32_t& size, bool keepCurrent);
};

// Whether a linked variable's value counts as empty for the anchoring of objects to its object
// (during a print run its print text, else its computed value).
bool VariablePrintsEmpty(const TVar* variable, bool printRun);
// The name of a linked variable and its kind; empty and 0 while variables are not linked.
std::string LinkedVariableName(const TVar* variable);
int LinkedVariableKind(const TVar* variable);
// The variable's own link check (message id, 0 when it has no objection).
uint32_t LinkedVariableCheck(TVar* variable, int exportVariant);
// The label's format with an ID (the global list when the label has none), or null.
TFormat* FindLabelFormat(TLabelCore* label, int id);
// The label's variable with an ID (the pasted data's list during a paste), or null.
TVar* FindLabelVariable(TLabelCore* label, int id);
int FormatIdOf(const TFormat* format);
int VariableIdOf(const TVar* variable);
