// The label set-up: the part of a dialog that edits one label's printer, paper, label size and
// arrangement, stock and store-and-recall choice on scratch copies, and writes them into the
// label only when the dialog finishes.
//
// It is a mix-in: it makes no window and owns no control. The dialog that mixes it in (the
// new-label wizard) creates the controls by the ids below as its own children, owns the page
// record, hands both over with BindControls, and calls SetupWindow, ChangeProperty and CanClose
// from its own versions of them. Its response table answers the page controls' notifications;
// the dialog asks it after its own tables.
//
// The page arithmetic is the record's (TBaseLabelDlgXfer); the paper list is TPaperList; stock
// definitions are read by TStockDefinition. This class ties them to the controls, the scratch
// printer and the label.
#pragma once

#include "labelsetup/TBaseLabelDlgXfer.h"
#include "labelsetup/TPaperList.h"
#include "labelsetup/TStockListData.h"
#include "platform/framework/TEventHandler.h"
#include "printer/TKadroPrinter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TExNumEdit;
class TKadroPrintDC;
class TLabel;
class TLabelButton;
class TLabelPreview;
class TMemoryDC;
class TBitmap;
class TPrinterLayout;
class TRadioButton;
class TSVisor;
class TStatic;
class TUnitEdit;
class TWindow;
class TWizzard;

class TBaseLabelDlg : public TEventHandler {
 public:
  // Control ids of the page controls.
  enum : int {
    IdDefaultPrinter = 204, IdFourMargins = 989, IdTwoMargins = 1486, IdPaperHeight = 121, IdPaperWidth = 120,
    IdColour = 205, IdGapAcross = 213, IdGapDown = 214, IdAcross = 215, IdDown = 216, IdLabelWidth = 218,
    IdLabelHeight = 219, IdLeftMargin = 872, IdRightMargin = 873, IdTopMargin = 874, IdBottomMargin = 875,
    IdRadiusX = 231, IdRadiusY = 232, IdPortrait = 150, IdLandscape = 151, IdStockTypes = 883,
    IdStockNames = 884, IdUseStock = 885, IdStockInfo = 886, IdStockStatus = 888, IdStockManager = 889,
    IdApplyStock = 890, IdFixedPrinter = 893, IdFollowDefault = 894, IdPrinters = 117, IdRotated = 1378,
    IdNormalPrinting = 1610, IdStoreRecall = 1611, IdStoreLocations = 1612, IdStoreText = 1613,
    IdStoreHint = 1615, IdPrinterSetup = 118, IdPapers = 126, IdUnit = 128, IdPreviewButton = 227,
    IdPaperPreview = 1379, IdPrinterLayout = 1380, IdRotationNote = 1478, IdPaperCaption1 = 1487,
    IdPaperCaption2 = 1488, IdPaperCaption3 = 27120, IdPaperCaption4 = 27121,
  };
  // Notification codes of the page controls.
  static constexpr UINT CodeClicked = 0, CodeSelChange = 1, CodeKillFocus = 0x200, CodeNumberChange = 0x602;
  // Pages of the wizard.
  enum : int { PagePrinter = 0, PageStoreRecall = 1, PageStock = 2, PagePaper = 3, PageLayout = 4, PageLabel = 5 };
  // Messages.
  static constexpr int MsgUnitFirst = 7579, MsgNoStock = 9093, MsgAllTypes = 9094, MsgUnsuitableStock = 1019,
                       MsgPictureMissing = 1064, MsgNoStoreLocation = 9244, MsgStoreHint = 9243,
                       MsgSeveralLabels = 9239, MsgAnchoring = 9242;

  // The controls the owning dialog made; the mix-in works on these.
  struct TControls {
    TCheckBox* DefaultPrinter = nullptr;
    TRadioButton *FourMargins = nullptr, *TwoMargins = nullptr;
    TUnitEdit *PaperHeight = nullptr, *PaperWidth = nullptr;
    TCheckBox* Colour = nullptr;
    TUnitEdit *GapAcross = nullptr, *GapDown = nullptr;
    TExNumEdit *Across = nullptr, *Down = nullptr;
    TUnitEdit *LabelWidth = nullptr, *LabelHeight = nullptr, *LeftMargin = nullptr, *RightMargin = nullptr,
              *TopMargin = nullptr, *BottomMargin = nullptr, *RadiusX = nullptr, *RadiusY = nullptr;
    TRadioButton *Portrait = nullptr, *Landscape = nullptr;
    TComboBox *StockTypes = nullptr, *StockNames = nullptr;
    TCheckBox* UseStock = nullptr;
    TEdit* StockInfo = nullptr;
    TStatic* StockStatus = nullptr;
    TButton *StockManager = nullptr, *ApplyStock = nullptr;
    TRadioButton *FixedPrinter = nullptr, *FollowDefault = nullptr;
    TComboBox* Printers = nullptr;
    TCheckBox* Rotated = nullptr;
    TRadioButton *NormalPrinting = nullptr, *StoreRecall = nullptr;
    TComboBox* StoreLocations = nullptr;
    TStatic *StoreText = nullptr, *StoreHint = nullptr;
    TButton* PrinterSetup = nullptr;
    TComboBox* Papers = nullptr;
    TButton* Unit = nullptr;
    TLabelButton* PreviewButton = nullptr;
    TLabelPreview* PaperPreview = nullptr;
    TPrinterLayout* PrinterLayout = nullptr;
    TStatic *RotationNote = nullptr, *PaperCaptions[4] = {};
  };

  // owner: the dialog that mixes this in (messages, pages, the two flags); xfer: its record.
  TBaseLabelDlg(TWizzard* owner, TBaseLabelDlgXfer* xfer, int hostKind);
  ~TBaseLabelDlg() override;
  TBaseLabelDlg(const TBaseLabelDlg&) = delete;
  TBaseLabelDlg& operator=(const TBaseLabelDlg&) = delete;

  // The label to set up: its printer (names, DEVMODE, turned paper) becomes the scratch printer,
  // its unit the dialog's.
  void BindLabel(TLabel* label);
  void BindControls(const TControls& controls) { C = controls; }
  void SetNewLabel(bool flag) { NewLabel = flag; }

  // The operations the owning dialog calls from its own versions of them.
  virtual void SetupWindow();
  virtual bool CanClose();
  virtual void ChangeProperty();
  virtual void EnableControls(bool enable);
  virtual void ApplyStockText(const std::string& text);

  // --- page model (geometry) ---
  void TransferPageControls(int direction);
  void FitCheck();
  void GeometryChanged();
  void MarginModeChanged();
  void SwapAxes();
  void CmUnit();

  // --- printer, paper, orientation ---
  void FillPaperList();
  void UpdateMarginModeChoice();
  void ApplySelectedPaper();
  void CbnPaperChange();
  void EnPaperSizeKillFocus();
  void CbnPrinterChange();
  void CmPrinterSetup();
  void SetOrientation(int orientation);
  void CmPortrait();
  void CmLandscape();
  void CmRotatedOutput();
  void CmDefaultPrinter();
  void CmFollowDefaultPrinter();
  void CmFixedPrinter();

  // --- stocks ---
  void FillStockList(TComboBox* list, const std::string& type, bool types);
  void CbnStockTypeChange();
  void CbnStockNameChange();
  void CmStockManager();
  void CmApplyStock();
  void CmUseStock();
  bool ApplyPendingStock();
  bool ApplyStockDefinition(const std::string& text);
  void ShowStockDescription(const std::string& text);
  void LoadStockIntoLabel(TLabel& label, const std::string& text);

  // --- transfer, binding, preview ---
  void LoadFromLabel(TLabel& label, bool keepPrintArea);
  void StoreToLabel(TLabel& label);
  // Moves the objects of the second colour (their side mark set) by the change of the label size.
  static void MoveSecondColourObjects(TLabel& label, long dx, long dy);
  static void WritePage(TLabel& label, const TBaseLabelDlgXfer& page, int unit);
  void HideColourCheck();
  int CurrentPage() const;
  void PaintLabelPreview(bool fromStock = false, const std::string& stockText = std::string());
  void ReadDriverInfo(TKadroPrintDC& dc);
  void ReadPrintableArea(TKadroPrintDC& dc);
  void SetDriverRotation(int value);

  // --- store and recall ---
  void FillStoreLocations();
  void UpdateStoreRecall();
  void ShowPrintModeBoxes();
  void CmNormalPrinting();
  void CmStoreRecall();
  bool HasStoreLocations() const;
  bool IsMultiLabelLayout() const;
  bool CanStoreRecall() const { return HasStoreLocations() && !IsMultiLabelLayout(); }
  std::string FormatStoreRecallHint() const;
  // The hint keeps its place and width and reaches down to radio 1610 (belowRadio) or to the
  // location list, which takes the room of the hidden controls for a longer hint.
  void PlaceStoreRecallHint(bool belowRadio);

  // What tests and the owner read.
  TKadroPrinter& ScratchPrinter() { return Printer; }
  const TPaperList& Papers() const { return PaperList; }
  bool GetDoesNotFit() const { return DoesNotFit; }
  int GetUnit() const { return Unit; }
  bool IsLandscape() const { return Landscape; }
  bool IsStockPending() const { return StockPending; }
  int GetRotationState() const { return RotationState; }
  const std::string& GetChosenStockName() const { return ChosenStockName; }
  const std::string& GetChosenStockType() const { return ChosenStockType; }
  // The preview picture behind the label preview button.
  const TBitmap* GetPreviewBitmap() const { return PreviewBitmap.get(); }
  // How many stock definitions were fetched from the server (each list change that needed one).
  int GetStockFetchCount() const { return StockFetches; }
  // The stock's background picture settings, for the owner to write into the label.
  struct TBackground {
    bool Has = false, Embed = false, Print = false, Clipping = false;
    int Mode = 0, Rotation = 0;
    std::string Path;
    std::string PackedDib;  // an embedded picture's data
  };

 protected:
  // The background picture a stock brought; applied by ApplyStockDefinition, written by the
  // owner on finish.
  virtual void TakeStockBackground(const TBackground& background) { (void)background; }

  TLabel* Label = nullptr;
  TPaperList PaperList;
  TKadroPrinter Printer;
  long MinPaperW = 100, MinPaperH = 100, MaxPaperW = 14140, MaxPaperH = 14140;  // 0.1 mm
  int Unit = 0;
  bool Landscape = false;
  POINT PrintOffset{0, 0};
  long UnprintableRight = 0, UnprintableBottom = 0;
  int ResolutionX = 300, ResolutionY = 300;
  std::unique_ptr<TBitmap> PreviewBitmap;
  std::unique_ptr<TMemoryDC> PreviewDC;
  std::unique_ptr<TLabel> ScratchLabel;
  bool DoesNotFit = false;
  bool NewLabel = false;
  bool Initializing = false;
  int RotationState = 0;
  int DriverRotation = -1;
  bool RotationSupported = false;
  bool DriverHasColour = false;
  bool DriverHasInverseBox = false;
  // The driver companion of the scratch printer.
  std::unique_ptr<TSVisor> Visor;
  // The driver's storage locations of the chosen printer.
  std::vector<std::string> StoreNames;
  std::vector<uint8_t> StoreFlags;
  std::vector<TStockListData> StockList;
  std::string ShownStockType, ChosenStockName, ChosenStockType, UsedStockText;
  bool StockPending = false;
  int StockFetches = 0;
  TWizzard* Owner;
  TBaseLabelDlgXfer* Xfer;
  int HostKind;
  TControls C;
  // Raised while the set-up changes controls itself: the page refresh leaves the geometry alone.
  bool Suppress = false;

  // Sends the owner back to a page (after a refused stock).
  virtual void ReturnToPage(int page) { (void)page; }
  // Whether the owner's busy flag is raised (the geometry then waits).
  virtual bool OwnerBusy() const { return false; }

 private:
  std::string ListText(TComboBox* list) const;
  void SelectListText(TComboBox* list, const std::string& text);
  // A stock's definition from the server; nullopt after the server's failure was reported.
  std::optional<std::string> FetchChosenStock(bool withFiles, std::string* devModeFile, std::string* pictureFile);
  bool BindStockServer();
  void ShowPaperSize();
  void SetLabelEditRanges();
  void SetSizeEditRanges();
  void UpdatePaperExtents(bool replaceZeroMinimum);
  void UpdateRotatedOutput();
  void ApplyStockBackground(const class TStockDefinition& d);
  bool IsUserDefined(int index) const { return PaperList.IsUserDefined(index); }
  int SelectedPaper() const;
  bool IsChecked(const TCheckBox* box) const;

  DECLARE_RESPONSE_TABLE(TBaseLabelDlg);
};
