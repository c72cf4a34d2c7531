// Page geometry, document texts and set-up options of a label. All lengths are logical units
// (0.01 mm); each length the user sees also has a TUnit companion in the shown unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "variables/TGuideLine.h"
#include "platform/ole/TAutoServed.h"
#include "platform/utility/TKadroContents.h"
#include "platform/utility/TUnit.h"

class TLabel;
class TAutoObject;

// Unit type codes of the shown values.
enum UnitCode : int { UnitCm = 0, UnitIn = 1, UnitDot = 2, UnitMm = 3 };

// A value as text with the precision of its unit: "%.3f" in, "%.0f" dot, "%.1f" mm, "%.2f" else.
std::string FormatUnitValue(int unit, double value);

// Limits of the paper a printer takes, in tenths of a millimetre.
struct TPaperExtents {
  long MinX = 100, MinY = 100, MaxX = 14140, MaxY = 14140;
};

// What the paper-extent queries answered: each answer (negative on failure) and the two outputs
// of the query in tenths of a millimetre (-987 while unfilled).
struct TPaperQuery {
  long MinAnswer = -1, MinX = -987, MinY = -987;
  long MaxAnswer = -1, MaxX = -987, MaxY = -987;
};
// The paper limits from the answers: a failed query gives 100 and 14140; packed answers are
// unpacked when asked; x and y are swapped in landscape.
TPaperExtents ResolvePaperExtents(const TPaperQuery& query, bool unpack, bool landscape);
class TKadroPrinter;
TPaperExtents QueryPaperExtentsOf(const TKadroPrinter& printer, bool unpack);
class DEVMODE;
// The driver's code of the paper a DEVMODE describes: the paper of its size and form name, else
// the last standard paper (code below 256) of its size; 0 when the driver lists none.
int FindDriverPaperCode(const TKadroPrinter& printer, const DEVMODE& devMode);

// One entry of the program history kept with a label file: which program version saved it.
struct TProgramHistoryEntry {
  int Kind = 0;
  std::string Program;
  std::string Version;
  long Time = 0;  // seconds since 1970
  friend bool operator==(const TProgramHistoryEntry&, const TProgramHistoryEntry&) = default;
};

class TIO;

class TLabelSettings : public TAutoServed {
 public:
  TLabelSettings();
  virtual ~TLabelSettings();
  TLabelSettings(const TLabelSettings&) = delete;

  // The automation object of "ILabelSettings"; none without an automation descriptor.
  virtual TAutoObject* GetAutomationObject();

  // Copies every member but the owner; owned arrays are copied, never shared.
  void Assign(const TLabelSettings& other);

  void SetupUnitValues(TLabel* label);
  void ReadUnitValues();
  void SaveLabelOffset();
  void RestoreLabelOffset();
  void MirrorLabelOffsetX();
  bool IsAcrossReversed() const;
  // Start cell, end cell (exclusive) and step of the label positions on a sheet; the first
  // component runs fastest. Any other order leaves the outputs untouched.
  void GetSheetOrder(int start[2], int end[2], int step[2]) const;
  void UpdatePaperLimits(TLabel* label);
  // The automation method SetLabelSize; false (nothing changed) on a negative size or a paper
  // outside the printer's limits.
  bool SetLabelSize(long width, long height, long left, long top, long right, long bottom);

  // The settings block of the label file: written right after the header, read back in the same
  // place. Sub-streams that are missing or short leave their defaults; a failure in the main part
  // leaves as a stream exception.
  void Write(TIO* stream, TLabel* label);
  void Read(TIO* stream, TLabel* label);

  // The right and bottom margins left on the physical page (never negative).
  long RightMargin() const;
  long BottomMargin() const;

  // Automation accessors of the unit companions.
  std::string GetULabelSizeX() const { return FormatUnitValue(ULabelSizeX.GetUnit(), ULabelSizeX.GetValue()); }
  std::string GetULabelSizeY() const { return FormatUnitValue(ULabelSizeY.GetUnit(), ULabelSizeY.GetValue()); }
  std::string GetULabelOffsetX() const { return FormatUnitValue(ULabelOffsetX.GetUnit(), ULabelOffsetX.GetValue()); }
  std::string GetULabelOffsetY() const { return FormatUnitValue(ULabelOffsetY.GetUnit(), ULabelOffsetY.GetValue()); }
  std::string GetULabelOffsetR() const { return FormatUnitValue(ULabelOffsetR.GetUnit(), ULabelOffsetR.GetValue()); }
  std::string GetULabelOffsetB() const { return FormatUnitValue(ULabelOffsetB.GetUnit(), ULabelOffsetB.GetValue()); }
  std::string GetUGapX() const { return FormatUnitValue(UGapX.GetUnit(), UGapX.GetValue()); }
  std::string GetUGapY() const { return FormatUnitValue(UGapY.GetUnit(), UGapY.GetValue()); }
  std::string GetUOverlap() const { return FormatUnitValue(UOverlap.GetUnit(), UOverlap.GetValue()); }
  std::string GetURadiusX() const { return FormatUnitValue(URadiusX.GetUnit(), URadiusX.GetValue()); }
  std::string GetURadiusY() const { return FormatUnitValue(URadiusY.GetUnit(), URadiusY.GetValue()); }
  std::string GetUPaperSizeX() const { return FormatUnitValue(UPaperSizeX.GetUnit(), UPaperSizeX.GetValue()); }
  std::string GetUPaperSizeY() const { return FormatUnitValue(UPaperSizeY.GetUnit(), UPaperSizeY.GetValue()); }

 protected:
  // The member-wise copy behind Assign; a settings block is otherwise never copied whole, since
  // its owner must stay.
  TLabelSettings& operator=(const TLabelSettings&) = default;

 public:

  // --- members, in declaration order ---------------------------------------------------------
  TLabel* Owner = nullptr;
  std::string Title, Description, Author;
  TKadroContents SummaryTexts[7];
  std::string ProgramVersionText = "2.5.0";
  std::string FormatText = "20";
  std::string FeatureNotes;
  int DefaultQuantity = 1;
  int QuantityOption = 1;
  bool PrintPages = false;
  int LabelDimensionsUnit = UnitMm;
  bool DriverOption = false;
  bool MergeGraphics = false;
  bool BarServerFlag = true;
  bool Locked = false;
  bool PasswordSet = false;
  std::string Password;
  std::string SpareText;
  // The label follows the default printer: it moves to the new one when that changes.
  bool UseDefaultPrinter = false;
  bool SheetPaper = false;
  bool UsePrinterPaper = true;
  bool MergeDevModeOnPrinterChange = true;
  long PhysPageSizeX = 0, PhysPageSizeY = 0;
  long PageSizeX = 0, PageSizeY = 0;
  long PageOffsetX = 0, PageOffsetY = 0;
  long LabelSizeX = 0, LabelSizeY = 0;
  TUnit ULabelSizeX, ULabelSizeY;
  long LabelOffsetX = 0, LabelOffsetY = 0;
  TUnit ULabelOffsetX, ULabelOffsetY, ULabelOffsetR, ULabelOffsetB;
  long GapX = 0, GapY = 0;
  TUnit UGapX, UGapY;
  int WebX = 1, WebY = 1;
  int NumberOfBands = 1;
  long Overlap = 0;
  bool IsMultiband = false;
  TUnit UOverlap;
  long RadiusX = 200, RadiusY = 200;  // held doubled: the shown radius is half
  TUnit URadiusX, URadiusY;
  int PrintQuality = 0;
  long PaperSizeX = 0, PaperSizeY = 0;
  TUnit UPaperSizeX, UPaperSizeY;
  int PaperFormat = 0;  // 256: a user-defined size
  std::vector<TGuideLine> GuideLines;
  bool FormFileOption = false;
  std::string FormFileName;
  bool GuideLinesOption = false;
  // Production block.
  int ProdMode = 0;
  int ProdStep = 1;
  std::string ProdText;
  bool ProdFlag = false;
  TKadroContents ProdContents;
  std::string ProdText2;
  short ProdValue1 = 0;
  bool ProdFlag1 = false, ProdFlag2 = false, ProdFlag3 = false;
  bool Plane2 = false;
  short ProdValue2 = 0;
  bool Plane3 = false;
  short ProdValue3 = 0;
  bool OldFile = true;
  // Driver block.
  bool CutterMode = false;
  int DriverValue1 = 0;
  int DriverValue2 = 1;
  std::string DriverText;
  bool DriverFlag = false;
  TKadroContents DriverContents;
  std::string DriverText2;
  bool DriverFlag2 = false;
  int PlaneCount = 1;
  int CurrentPlane = 1;
  int LabelProcessingOrder = 0;
  bool ProdFlag4 = false;
  int RevisionCount = 0;
  std::vector<std::string> Revisions;
  std::vector<uint8_t> RevisionAux;
  std::string StockType, StockName;
  bool IsLinkedToStock = false;
  bool TwoSided = false;
  int CurrentSide = 0;
  // Two colour planes instead of two sides; the plane that painting draws now (0 or 1).
  bool TwoColourMode = false;
  int TwoColourBackSide = 0;
  bool VariableSizing = false;
  TUnit UVariableSizingMargin;
  long VariableSizingMargin = 0;
  long MinPaperX = 0, MinPaperY = 0, MaxPaperX = 0, MaxPaperY = 0;
  // Variable label sizing changed the length; a print-out clears it before it fits a label.
  bool LengthChanged = false;
  std::vector<TProgramHistoryEntry> ProgramHistory;
  // The stock the label is printed on asks for its level to be checked after every print (bit
  // 16 of the stock definition's "StockFlags").
  bool StockWarning = false;
  bool OffsetSaved = false;
  long SavedOffsetX = 0, SavedOffsetY = 0;
};
