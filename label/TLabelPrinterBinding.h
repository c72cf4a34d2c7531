// The label's binding to its printer: the page geometry the printer's driver gives, the driver
// companion and device context, the objects laid out again for the printer, the choice of another
// printer, the binding of a label read from a file to its stored printer, the driver's cutter,
// and what automation clients ask of the label's printer. The label keeps the printer itself
// (its DEVMODE, device context and scales); this keeps the state of binding it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TKadroPrintDC;
class TKadroPrinter;
class TLabel;

class TLabelPrinterBinding {
 public:
  explicit TLabelPrinterBinding(TLabel& label) : label_(label) {}
  TLabelPrinterBinding(const TLabelPrinterBinding&) = delete;
  TLabelPrinterBinding& operator=(const TLabelPrinterBinding&) = delete;

  // --- binding (TLabelPrinterBinding.cpp) ---------------------------------------------------------
  // Binds the label to its printer: page geometry, scales, driver companion, device context and
  // the objects laid out for the printer. Raises TXOwl 1011 when no printer can be found.
  void ChangePrinter(bool resetUnits, bool restorePrinterBarcodes, bool silent);
  // Binds another installed printer by its name or its network name; false (with a message) when
  // it is not listed or not usable.
  bool SetPrinterByName(const std::string& nameOrPort);
  // A label that follows the system's default printer moves to a new default.
  void FollowDefaultPrinter();
  // The least binding to the label's printer: its DC and scale, the driver companion and the
  // barcode engine (a new label makes it once).
  void BindPrinterDevice();
  // Two colour planes become two sides (objects of the second colour go to the back side), and
  // back: objects of the back side become the second colour, all on the first side.
  void MoveSecondColourToBackSide();
  void MoveBackSideToSecondColour();
  std::string ResolvePrinterPort() const;
  void StorePrinterPort(const std::string& port);

  // The printer stored in a label file, as the reader found it.
  struct TStoredPrinter {
    std::string Driver, Device, Port, DriverModel;
    int ResX = 0, ResY = 0;
    std::vector<uint8_t> DevMode;  // as stored; its sizes are checked before use
    int Version = 29;
    bool TextForm = false;
    // The printer settings of a linked stock; when present they take the place of the stored
    // DEVMODE in a merge.
    std::vector<uint8_t> StockDevMode;
  };
  // Binds a label read from a file to its stored printer or a fallback and settles the DEVMODE;
  // false when reading must fail (the message was given).
  bool BindStoredPrinter(const TStoredPrinter& stored);
  // Sets one print parameter by key ("PAPERBIN", "PRINTOFFSETX", "PRINTSPEED", "PRINTDARKNESS" ...);
  // 0 when done, else the message id that tells why not.
  int SetPrintParam(const std::string& key, const std::string& value);
  // The index of a usable storage location of the printer with exactly that name, or -1.
  int FindStoreLocation(const std::string& name) const;

  // --- what the label adapts to the printer (TLabelPrinterAdapt.cpp) -------------------------------
  // The place of the marker line along the label's trailing edge (preferences "LineThickness" and
  // "LineXOffset"), and the first marker line of the label moved there.
  void GetMarkerLineRect(bool landscape, int& x, int& y, int& width, int& height) const;
  void UpdateMarkerLine();
  // Writes the label's cutter settings into the printer's DEVMODE through the driver's queries
  // (our driver only); dc may be null, a temporary one is made then.
  void ApplyCutterSettings(TKadroPrinter& printer, TKadroPrintDC* dc);
  // The reverse: the label's cutter settings as the driver of its printer holds them now (after
  // the driver's own dialogs changed them).
  void QueryDriverSettings(TKadroPrinter& printer);
  // Messages collected while binding (by the driver-table reader and the objects), reported
  // together at the end of the binding.
  void AddPendingPrinterMessage(int id);
  void AddPendingPrinterMessage(const std::string& text);

  // --- what automation clients ask of the label's printer (TLabelPrinterQueries.cpp) ------------
  std::string GetPrinterName() const;
  // Refused with 1663 while the printer prints (the same name changes nothing); else the label
  // moves to the named printer as SetPrinterByName does.
  void SetPrinterName(const std::string& name);
  // The port a client gave the label's document, else the installed printer's, else the set-up's.
  std::string GetPrinterPort() const;
  void SetPrinterPort(const std::string& port);
  std::string GetPrintersList() const;
  std::string GetSavedPrinterName() const { return SavedPrinterName; }
  // One parameter's value text on the label's printer or on a named one ("" without our driver).
  std::string GetPrintParam(const std::string& name);
  std::string GetPrintParamEx(const std::string& printerName, const std::string& name);
  // The automation setter: PRINTROTATION through the driver companion, the rest through
  // SetPrintParam with its refusal reported (unless the job ignores errors).
  bool AutoSetPrintParam(const std::string& name, const std::string& value);
  // The value list of a parameter on a named printer: mode 0 the values, 1 the names, other both.
  std::string GetPrintParamList(const std::string& printerName, const std::string& name, int mode);
  std::string GetPrinterSpeedList(const std::string& printerName) { return QueryDriverListOf(printerName, 309, 1); }
  std::string GetPrinterSpeedListValues(const std::string& printerName) { return QueryDriverListOf(printerName, 309, 0); }
  std::string GetPrinterDarknessList(const std::string& printerName) { return QueryDriverListOf(printerName, 308, 1); }
  std::string GetPrinterDarknessListValues(const std::string& printerName) { return QueryDriverListOf(printerName, 308, 0); }
  std::string GetPrinterSpeedUnit(const std::string& printerName);
  std::string GetDownloadLocationsList() const;
  std::string GetDownloadLocationsListForPrinter(const std::string& printerName);
  bool GetSynchronizedPrinting() const;
  void SetSynchronizedPrinting(bool on);
  bool GetIsStoreRecallSupported() const;
  bool GetIsStoreRecallPrintingAvailable() const;
  std::string GetReasonForUnavailableStoreRecall() const;
  int GetPrintType() const;
  // The shared DEVMODE of the label's document (a label document only: 0, "" or false else).
  long GetDEVMODESize();
  std::string OpenDEVMODE();
  bool UpdateDEVMODE();
  bool CloseDEVMODE();
  // The key's driver query code: 309, 308, 370 to 373, 383, 304; -1 for others.
  static int GetPrintParamQueryId(const std::string& key);

  // --- state of the binding ------------------------------------------------------------------------
  // The label file says the label has no printer.
  bool NoPrinter = false;
  // The label's geometry comes from its DEVMODE alone, not from the driver.
  bool NotDefined = false;
  // The first binding of a new label gives it the page's size and offset.
  bool NewLabel = true;
  // Set by a change of the next binding: the orientation changed (the view is fitted again), a
  // custom paper became a standard one (the label takes the printing offset), a standard paper
  // became custom on printer paper (the page shrinks to the label), a label read from a file
  // that runs right to left mirrors its offset once.
  bool OrientationChanged = false;
  bool AdoptPrintingOffset = false;
  bool FitPageToLabel = false;
  bool MirrorOffsetPending = false;
  // A printer of one colour set the label's two colours aside (the colour the view showed, and
  // whether the second colour went to the back side); a later printer of two colours takes
  // them up again, so a label passing through another printer keeps its colours.
  struct SetAsideColours {
    bool Pending = false;
    int ShownColour = 0;
    bool OnBackSide = false;
  } ColoursSetAside;
  // A printer whose page is too small for the label's sheet cut it down (fewer labels across or
  // down, a smaller label or offset). The sheet as designed is set aside with what the cut left;
  // a later printer with room takes the design up again, unless the sheet was changed in
  // between, so a label passing through a smaller printer keeps its sheet.
  struct SheetLayout {
    long SizeX = 0, SizeY = 0, OffsetX = 0, OffsetY = 0;
    int WebX = 0, WebY = 0;
    bool operator==(const SheetLayout&) const = default;
  };
  struct SetAsideSheet {
    bool Pending = false;
    SheetLayout Designed, Cut;
  } SheetSetAside;
  // What the reader of a label file found about its paper on the printer it bound, for the first
  // binding after the open: the printer does not know the stored paper; a sheet label's paper
  // became a custom one; a roll label lost its custom paper with its printer.
  bool PaperMissingWarning = false;
  bool SheetLayoutWarning = false;
  bool RollLayoutWarning = false;
  // Set by the first binding that completed; the cutter settings go to the driver then.
  bool EverBound = false;
  // The printer name the label file stored, as the reader found it; empty for a new label.
  std::string SavedPrinterName;

 private:
  // Steps of the binding: what the label takes from the driver after every binding (the driver
  // option, and the printer and its resolution for the barcode engine); sample contents for
  // objects whose variable is missing; objects whose contents cannot be computed for the printer
  // leave the label (and their groups); a marker line for a new label when the preference
  // "CreateLineMarker" asks; the messages collected meanwhile.
  void TakeDriverInfo();
  // The first binding after an open takes up the reader's mark: a label that runs right to left
  // mirrors its offset once (the file holds the left one).
  void TakeUpLoadedLabel();
  void GiveSampleContentsToUnlinkedObjects();
  void DropFailedObjects(bool silent);
  void AddMarkerLine();
  void ReportPendingPrinterMessages(bool silent);
  std::string QueryDriverListOf(const std::string& printerName, int query, int mode);

  TLabel& label_;
  std::vector<int> PendingPrinterMessageIds;
  std::vector<std::string> PendingPrinterMessageTexts;
};
