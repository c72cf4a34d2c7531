/*
 * Runs the pages on which a label's printer, paper, margins, label sizes, stock and store mode are
 * chosen. The page's values live in three places: the controls, the record Xfer and a label's
 * settings; TransferPageControls moves them between the first two, LoadFromLabel and StoreToLabel
 * between the last two. Edits end in a recalculation that decides whether the labels fit and
 * repaints a preview drawn by a scratch label. Printer choices act on a private copy, which
 * CanClose hands to the label together with the page. BindLabel has to come before SetupWindow,
 * which uses the label at once.
 */
#include "labelsetup/TBaseLabelDlg.h"

#include "label/SimulationPass.h"

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "richobjects/TGraphics.h"
#include "labelsetup/TLabelPreview.h"
#include "labelsetup/TStockDefinition.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/print/Printers.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TUnitEdit.h"
#include "platform/utility/TWizzard.h"
#include "printer/TKadroPrintDC.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrinters.h"
#include "services/CommandIds.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TIStockManagerProxy.h"
#include "services/WaitCursor.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// A stock's printer settings file is never larger than this; a longer one is not the server's.
constexpr std::streamoff kLargestDevModeFile = 1024 * 1024;

// Opening at the end makes tellg give the length. An empty path, a file that cannot be opened, one
// that is empty or too long and a short read all give an empty result, so callers have one failure
// to look for.
std::vector<uint8_t> ReadSetupFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (path.empty()) return bytes;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return bytes;
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kLargestDevModeFile) return bytes;
  in.seekg(0);
  bytes.resize(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
  return bytes;
}

// Callers pass whatever path they hold. An empty one is skipped, and a file that is already gone
// causes no message because the result of remove is dropped.
void RemoveSetupFile(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

// Compares byte by byte without regard to case. The casts are needed because tolower is undefined
// for negative values, which a plain char above 127 can have. An empty head matches any text.
bool StartsWithNoCase(const std::string& text, const std::string& head) {
  if (head.size() > text.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(head[i])))
      return false;
  return true;
}

void FillCombo(TComboBox* list, const TComboBoxData& data) {
  list->ClearList();
  for (size_t i = 0; i < data.Strings.size(); ++i) {
    // The item data goes to the row AddString answered, so it stays with its text even if the list
    // puts the row elsewhere. Strings beyond the end of ItemDatas get no data.
    const int row = list->AddString(data.Strings[i]);
    if (i < data.ItemDatas.size()) list->SetItemData(row, data.ItemDatas[i]);
  }
  list->SetSelIndex(data.SelIndex);
}

void SetBox(TCheckBox* box, bool on) { box->SetCheck(on ? BF_CHECKED : BF_UNCHECKED); }

}  // namespace

// Edits report when they lose the focus, so the page is worked out once per finished entry and not
// at each key. The two label counts also report their own number changes, which take effect at
// once.
DEFINE_RESPONSE_TABLE1(TBaseLabelDlg, TEventHandler)
EV_CHILD_NOTIFY(TBaseLabelDlg::IdUnit, TBaseLabelDlg::CodeClicked, CmUnit),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdDefaultPrinter, TBaseLabelDlg::CodeClicked, CmDefaultPrinter),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdPrinterSetup, TBaseLabelDlg::CodeClicked, CmPrinterSetup),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdFollowDefault, TBaseLabelDlg::CodeClicked, CmFollowDefaultPrinter),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdFixedPrinter, TBaseLabelDlg::CodeClicked, CmFixedPrinter),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdPrinters, TBaseLabelDlg::CodeSelChange, CbnPrinterChange),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdFourMargins, TBaseLabelDlg::CodeClicked, MarginModeChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdTwoMargins, TBaseLabelDlg::CodeClicked, MarginModeChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdPapers, TBaseLabelDlg::CodeSelChange, CbnPaperChange),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdPaperHeight, TBaseLabelDlg::CodeKillFocus, EnPaperSizeKillFocus),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdPaperWidth, TBaseLabelDlg::CodeKillFocus, EnPaperSizeKillFocus),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdLandscape, TBaseLabelDlg::CodeClicked, CmLandscape),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdPortrait, TBaseLabelDlg::CodeClicked, CmPortrait),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdRotated, TBaseLabelDlg::CodeClicked, CmRotatedOutput),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdLabelWidth, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdLabelHeight, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdRadiusX, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdRadiusY, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdLeftMargin, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdRightMargin, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdTopMargin, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdBottomMargin, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdGapAcross, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdAcross, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdAcross, TBaseLabelDlg::CodeNumberChange, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdGapDown, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdDown, TBaseLabelDlg::CodeKillFocus, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdDown, TBaseLabelDlg::CodeNumberChange, GeometryChanged),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdStockTypes, TBaseLabelDlg::CodeSelChange, CbnStockTypeChange),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdStockNames, TBaseLabelDlg::CodeSelChange, CbnStockNameChange),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdStockManager, TBaseLabelDlg::CodeClicked, CmStockManager),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdApplyStock, TBaseLabelDlg::CodeClicked, CmApplyStock),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdUseStock, TBaseLabelDlg::CodeClicked, CmUseStock),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdNormalPrinting, TBaseLabelDlg::CodeClicked, CmNormalPrinting),
EV_CHILD_NOTIFY(TBaseLabelDlg::IdStoreRecall, TBaseLabelDlg::CodeClicked, CmStoreRecall),
END_RESPONSE_TABLE;

TBaseLabelDlg::TBaseLabelDlg(TWizzard* owner, TBaseLabelDlgXfer* xfer, int hostKind)
    : Owner(owner), Xfer(xfer), HostKind(hostKind) {
  StockList.reserve(50);
}

// The bitmap has to be out of the device context before either is destroyed, since GDI does not
// delete a bitmap that is still selected.
TBaseLabelDlg::~TBaseLabelDlg() {
  if (PreviewDC) PreviewDC->RestoreBitmap();
}

// The dialog works on a printer of its own, built from the label's printer data and DEVMODE, so
// trying out printers leaves the label's printer alone until CanClose. The driver mark and the
// turned-paper mark are not among the constructor's arguments and are carried over by hand.
void TBaseLabelDlg::BindLabel(TLabel* label) {
  Label = label;
  const TKadroPrinter& p = label->GetPrinter();
  Printer = TKadroPrinter(p.GetInfo(), p.GetDevMode());
  Printer.SetKadroDriver(HasKadroDriverData(p.GetDevMode()));
  Printer.MarkPaperTurned(p.IsPaperTurned());
  Landscape = p.GetDevMode().dmOrientation() == DMORIENT_LANDSCAPE;
  Unit = label->GetUnit();
}

bool TBaseLabelDlg::IsChecked(const TCheckBox* box) const { return box && box->GetCheck() == BF_CHECKED; }

// The answer is either a valid index into PaperList or -1, which covers a missing list, no
// selection and a row beyond the known papers. Callers index Sizes and Ids with it after testing
// the sign alone.
int TBaseLabelDlg::SelectedPaper() const {
  const int sel = C.Papers ? C.Papers->GetSelIndex() : -1;
  return sel >= 0 && sel < PaperList.Count() ? sel : -1;
}

int TBaseLabelDlg::CurrentPage() const { return Owner ? Owner->GetCurrentPage() : -1; }

std::string TBaseLabelDlg::ListText(TComboBox* list) const {
  const int sel = list->GetSelIndex();
  return sel >= 0 ? list->GetString(sel).substr(0, 255) : std::string();
}

void TBaseLabelDlg::SelectListText(TComboBox* list, const std::string& text) {
  // The list's own search: from the second item on, wrapping to the first.
  const int n = list->GetCount();
  // With three items the order is 1, 2, 0. A match needs only the beginning of the item, so a text
  // that starts several items takes the first one in that order. Without a match the selection
  // stays as it was.
  for (int k = 0; k < n; ++k) {
    const int i = (k + 1) % n;
    if (StartsWithNoCase(list->GetString(i), text)) {
      list->SetSelIndex(i);
      return;
    }
  }
}

namespace {

// The picture object a linked stock picture is tried with.
constexpr uint32_t kLinkedStockPictureId = 9878;

// The details of a linked picture that cannot serve.
constexpr long kPictureFileMissingDetail = 15030, kNoPictureInFileDetail = 15031;

// Why a linked stock picture cannot serve, as a detail of the report (0 when it serves): the
// label reads the file the same way. A file that is there but holds no picture (a text, a
// damaged PNG) is told apart from a missing one, with the reason the picture reader gave.
std::pair<long, std::string> PictureFault(TLabel* label, const std::string& path) {
  if (path.empty()) return {kPictureFileMissingDetail, "FileName="};
  const TGraphics picture(label, kLinkedStockPictureId, 0, 0, path);
  if (picture.GetDib() != nullptr || picture.GetMetafile() != nullptr) return {0, std::string()};
  const std::string& why = picture.LoadFailure();
  // A file counts as missing only if the reader gave no reason of its own; any reason it did give
  // leads to the other detail and is passed on with the file name.
  if (!kadro::platform::FileExists(path) && why.empty()) return {kPictureFileMissingDetail, "FileName=" + path};
  return {kNoPictureInFileDetail, (why.empty() ? std::string("not a picture that can be read") : why) + "\r\nFileName=" + path};
}

}  // namespace

// --- filling and finishing -------------------------------------------------------------------

void TBaseLabelDlg::SetupWindow() {
  // While this is set, ReadDriverInfo does not fill the store list, and UpdateRotatedOutput takes
  // the rotation the driver holds instead of asking a box that is not filled yet.
  Initializing = true;
  TLabel& label = *Label;
  // The record has to be loaded before the controls are filled from it further down; the paper and
  // margin steps then read those controls back.
  LoadFromLabel(label, false);
  C.Unit->SetCaption(LoadResString(static_cast<unsigned>(MsgUnitFirst + Unit)));
  // A second colour: a second side, or the mark the colour printer's driver prints.
  Xfer->ColourPrint = label.Settings.PlaneCount > 1 || label.Settings.TwoSided || label.Settings.TwoColourMode ? 1 : 0;
  Xfer->UseDefaultPrinter = 0;
  // One setting fills both members of a pair as opposites, so exactly one of fixed and follow is
  // on, and likewise one of two and four margins.
  Xfer->FixedPrinter = label.Settings.UseDefaultPrinter ? 0 : 1;
  Xfer->FollowDefaultPrinter = label.Settings.UseDefaultPrinter ? 1 : 0;
  Xfer->TwoMargins = label.Settings.SheetPaper ? 1 : 0;
  Xfer->FourMargins = label.Settings.SheetPaper ? 0 : 1;
  FillPrinterCombo(Xfer->Printers, Printer.GetDevice());
  if (Xfer->Printers.SelIndex < 0 && !Printer.GetDevice().empty()) {
    // A printer the list does not hold (not checked yet) is still the label's.
    Xfer->Printers.AddString(Printer.GetDevice(), true);
  }
  FillCombo(C.Printers, Xfer->Printers);
  // Modes 0 and 1 switch on one box each; a label with any other saved mode starts with both off.
  Xfer->NormalPrinting = label.GetSavedStoreRecallMode() == 0 ? 1 : 0;
  Xfer->StoreAndRecall = label.GetSavedStoreRecallMode() == 1 ? 1 : 0;
  TransferPageControls(1);
  SetBox(C.DefaultPrinter, false);
  SetBox(C.FixedPrinter, Xfer->FixedPrinter != 0);
  SetBox(C.FollowDefault, Xfer->FollowDefaultPrinter != 0);
  SetBox(C.NormalPrinting, Xfer->NormalPrinting != 0);
  SetBox(C.StoreRecall, Xfer->StoreAndRecall != 0);
  // The scratch label has to exist before the paper list is filled, because FillPaperList
  // recalculates the page only when it does. The preview bitmap is made later, so a preview asked
  // for in between returns without drawing.
  ScratchLabel = std::make_unique<TLabel>(false);
  FillPaperList();
  C.GapAcross->EnableWindow(Xfer->LabelsAcross > 1);
  C.GapDown->EnableWindow(Xfer->LabelsDown > 1);
  const bool four = Xfer->FourMargins != 0;
  C.RightMargin->EnableWindow(four);
  C.BottomMargin->EnableWindow(four);
  if (!four) {
    Xfer->ChooseTwoMargins();
    C.RightMargin->SetUnit(Xfer->RightMargin);
    C.BottomMargin->SetUnit(Xfer->BottomMargin);
  }
  const RECT client = C.PreviewButton->GetClientRect();
  // A button without a client area still gets a bitmap of one pixel, since a bitmap of no size
  // could not be drawn into.
  const int w = std::max<int>(1, client.Width()), h = std::max<int>(1, client.Height());
  PreviewDC = std::make_unique<TMemoryDC>();
  PreviewBitmap = std::make_unique<TBitmap>(*PreviewDC, w, h);
  PreviewDC->SelectObject(*PreviewBitmap);
  ApplySelectedPaper();
  Suppress = true;
  CmDefaultPrinter();
  Suppress = false;
  UpdateMarginModeChoice();
  PaintLabelPreview();
  HideColourCheck();
  // Stocks: the label's type and name, without applying the stock again (the label has it).
  FillStockList(C.StockTypes, std::string(), true);
  const std::string noStock = LoadResString(MsgNoStock);
  if (!label.Settings.StockType.empty()) SelectListText(C.StockTypes, label.Settings.StockType);
  // The filled type list starts with the no-stock entry selected, and SelectListText changes
  // nothing when it finds no match. A label whose type the list lacks therefore ends in this
  // branch as well, with the name list and the link box closed.
  if (label.Settings.StockType.empty() || ListText(C.StockTypes) == noStock) {
    C.StockNames->ClearList();
    C.StockNames->EnableWindow(false);
    C.UseStock->Uncheck();
    C.UseStock->EnableWindow(false);
    ShowStockDescription(std::string());
  } else {
    C.StockNames->ClearList();
    FillStockList(C.StockNames, ListText(C.StockTypes), false);
    // Remembering the type lets CbnStockTypeChange skip loading the same names again.
    ShownStockType = ListText(C.StockTypes);
    SelectListText(C.StockNames, label.Settings.StockName);
    CbnStockNameChange();
    // Choosing the name above marks the stock as waiting to be applied. The label already has its
    // values, so the mark is removed; otherwise closing or leaving the stock page would apply the
    // stock over them.
    StockPending = false;
    SetBox(C.UseStock, label.Settings.IsLinkedToStock);
    if (label.Settings.IsLinkedToStock) CmUseStock();
  }
  // LoadFromLabel does not fill the record's two orientation fields. The boxes are set from
  // Landscape here, and the transfer after them brings the record in line.
  SetBox(C.Landscape, Landscape);
  SetBox(C.Portrait, !Landscape);
  TransferPageControls(0);
  if (label.Settings.Locked) EnableControls(false);
  Initializing = false;
  C.DefaultPrinter->ShowWindow(SW_HIDE);
  // This call makes up for the one ReadDriverInfo left out during initialization; at this point
  // the store names and flags have been read.
  FillStoreLocations();
}

void TBaseLabelDlg::ChangeProperty() {
  const int page = CurrentPage();
  if (page == PagePrinter) {
    HideColourCheck();
    CmDefaultPrinter();
  }
  // Suppress is set by ApplyPendingStock while it goes back to the stock page, which keeps the
  // recalculation from running over a stock that was just turned down.
  if (!Suppress && (page == PageStock || page == PageLabel)) GeometryChanged();
  if (page == PagePaper || page == PageLayout) UpdateMarginModeChoice();
  // Once a page other than the printer page is reached, the label counts as started: a later
  // change of printer no longer replaces its margins and label size with defaults taken from the
  // paper.
  if (page != PagePrinter) NewLabel = false;
  // Settling the margin mode above can open edits again, so the locks of a linked stock are put
  // back after it. A locked label comes last and overrides both.
  if (IsChecked(C.UseStock)) ApplyStockText(UsedStockText);
  if (Label->Settings.Locked) EnableControls(false);
  C.DefaultPrinter->ShowWindow(SW_HIDE);
  if (page == PageLayout) C.RotationNote->ShowWindow(RotationSupported ? SW_HIDE : SW_SHOW);
}

void TBaseLabelDlg::MoveSecondColourObjects(TLabel& label, long dx, long dy) {
  if (dx == 0 && dy == 0) return;
  // The objects are gathered first and moved afterwards, so that moving one cannot disturb the
  // walk through the label's list. A label that grows from 10000 to 12000 in width shifts them by
  // 2000, which keeps their distance to the right edge.
  std::vector<TObject*> marked;
  for (TObject* o : label.GetObjects())
    if (o->Side == 1) marked.push_back(o);
  for (TObject* o : marked) {
    // A move goes from the drag-start rectangle.
    o->SaveTrackRects();
    o->MoveBy(POINT{static_cast<LONG>(dx), static_cast<LONG>(dy)});
  }
}

// Goes through a waiting stock, the page checks, the stock binding, the page values, the store
// mode and the printer, in this order. The checks stand before the first assignment to the label's
// settings here, so a page that Validate refuses does not reach them.
bool TBaseLabelDlg::CanClose() {
  TLabel& label = *Label;
  // A stock chosen on this page and not applied yet.
  if (CurrentPage() == PageStock && StockPending) {
    // The mark is cleared before the attempt, so closing again after a failure goes on with the
    // page as it stands instead of asking for the same stock once more.
    StockPending = false;
    if (!BindStockServer()) return false;
    if (ListText(C.StockNames) != LoadResString(MsgNoStock)) {
      std::string devModeFile, pictureFile;
      const auto text = FetchChosenStock(true, &devModeFile, &pictureFile);
      bool applied = text.has_value() && ApplyStockDefinition(*text);
      // Applying the stock reads both temporary files, so they are removed after it, whether it
      // succeeded or not.
      RemoveSetupFile(devModeFile);
      RemoveSetupFile(pictureFile);
      if (!applied) {
        // Forgetting the name makes CbnStockNameChange treat the same stock as a new choice when
        // the user picks it again.
        if (text) ChosenStockName.clear();
        return false;
      }
    }
  }
  // The page checks.
  if (Xfer->FourMargins) GeometryChanged();
  TransferPageControls(0);
  // Puts the shown paper size into the chosen entry of PaperList. The DEVMODE for the label takes
  // its paper size from that entry further down.
  EnPaperSizeKillFocus();
  const TBaseLabelDlgXfer::FinishError error = Xfer->Validate();
  if (error.Message != 0) {
    if (error.Focus != 0) {
      if (TWindow* control = Owner->ChildWithId(error.Focus)) control->SetFocus();
      Owner->SelectCatWithFocus();
    }
    ReportError(Owner, error.Message);
    return false;
  }
  // The stock binding.
  const std::string allTypes = LoadResString(MsgAllTypes);
  std::string type = ListText(C.StockTypes), name = ListText(C.StockNames);
  // Under the all-types entry the row's text is built for that view and need not be the plain
  // stock name. The row's item data leads to the entry in StockList that holds type and name
  // apart; without a valid row the shown texts are used.
  if (type == allTypes) {
    const int sel = C.StockNames->GetSelIndex();
    if (sel >= 0 && static_cast<size_t>(C.StockNames->GetItemData(sel)) < StockList.size()) {
      const TStockListData& entry = StockList[C.StockNames->GetItemData(sel)];
      type = entry.Type;
      name = entry.Name;
    }
  }
  label.Settings.StockType = type;
  label.Settings.StockName = name;
  label.Settings.IsLinkedToStock = IsChecked(C.UseStock);
  if (!type.empty() && type != LoadResString(MsgNoStock)) {
    std::string definition;
    // The warning needs both a definition that could be fetched and its flag for checking the
    // stock level, so a failed fetch switches it off. The temporary files of the fetch are deleted
    // after both branches.
    label.Settings.StockWarning =
        label.FetchStockFiles(definition) && (TStockDefinition(definition).Flags() & TStockDefinition::ChecksStockLevel);
  } else {
    label.Settings.StockWarning = false;
  }
  label.DeleteStockTempFiles();
  // The page into the label. Objects of the second colour that the printer now marks itself (the
  // label was not a two-sided label of a printer without the colour) keep their distance to the
  // label's right and bottom edges.
  const long oldWidth = label.Settings.LabelSizeX, oldHeight = label.Settings.LabelSizeY;
  // This and the old size have to be read before StoreToLabel, which overwrites the plane count,
  // the two-sided mark and the label size.
  const bool wasSecondSide = label.Settings.PlaneCount == 2 && !label.Settings.TwoSided;
  StoreToLabel(label);
  label.CurrUnit = label.Settings.LabelDimensionsUnit;
  if (label.Settings.PlaneCount == 1 && label.Settings.TwoSided && !wasSecondSide)
    MoveSecondColourObjects(label, label.Settings.LabelSizeX - oldWidth, label.Settings.LabelSizeY - oldHeight);
  // Store mode.
  if (Xfer->NormalPrinting) {
    label.SetStoreMode(0);
  } else if (Xfer->StoreAndRecall) {
    label.SetStoreMode(1);
    // Without a chosen row the location is stored as an empty name together with index -1. The
    // saved and the current location are set alike.
    const int sel = C.StoreLocations->GetSelIndex();
    const std::string location = sel >= 0 ? C.StoreLocations->GetString(sel).substr(0, 260) : std::string();
    label.SetStoreLocation(location.c_str());
    label.SetCurrentStoreLocation(location.c_str());
    const int index = sel >= 0 ? static_cast<int>(C.StoreLocations->GetItemData(sel)) : -1;
    label.SetStoreLocationId(index);
    label.SetCurrentStoreLocationId(index);
  }
  label.Settings.SheetPaper = Xfer->FourMargins == 0;
  // The label follows the default printer only if both boxes agree on it; a record with neither
  // box on counts as a fixed printer.
  label.Settings.UseDefaultPrinter = Xfer->FixedPrinter == 0 && Xfer->FollowDefaultPrinter != 0;
  // Printer and paper.
  label.Binding.QueryDriverSettings(Printer);
  // The copy is taken after the driver settings were queried, so whatever that call changes in
  // Printer's DEVMODE goes along to the label.
  DEVMODE copy = Printer.GetDevMode();
  if (const int sel = SelectedPaper(); sel >= 0) {
    const TPaperSize& size = PaperList.Sizes[static_cast<size_t>(sel)];
    copy.SetPaperSize(static_cast<int16_t>(PaperList.Ids[static_cast<size_t>(sel)]));
    // The DEVMODE keeps these lengths as signed 16-bit tenths of a millimetre. A paper of 4000 mm
    // would be 40000 and is stored as 32767, where a plain cast would turn it negative.
    copy.SetPaperWidth(static_cast<int16_t>(std::clamp<long>(size.Width, 0, 0x7FFF)));
    copy.SetPaperLength(static_cast<int16_t>(std::clamp<long>(size.Height, 0, 0x7FFF)));
  }
  // Our own driver on another printer with a user-defined paper where the label's printer had a
  // standard one: the binding lets barcodes go to the printer again. Judged by the paper the label
  // gets (the chosen entry), not by what the driver's settings held before the choice.
  const bool becameUserDefined = Printer.GetDevice() != label.GetPrinter().GetDevice() && Printer.IsKadroDriver() &&
                                 copy.dmPaperSize() == TPaperList::UserDefinedId &&
                                 label.GetPrinter().GetDevMode().dmPaperSize() != TPaperList::UserDefinedId;
  // Has to be compared before the next statement replaces the label's printer; after that the two
  // orientations would be the same.
  if (copy.dmOrientation() != label.GetPrinter().GetDevMode().dmOrientation()) label.Binding.OrientationChanged = true;
  label.GetPrinter() = TKadroPrinter(Printer.GetInfo(), copy);
  // As in BindLabel, the two marks do not come with the constructor. The driver mark is judged
  // anew from the DEVMODE that the label receives.
  label.GetPrinter().SetKadroDriver(HasKadroDriverData(copy));
  label.GetPrinter().MarkPaperTurned(Printer.IsPaperTurned());
  try {
    // Not silent: the status bar shows the new printer and paper, and the messages of objects the
    // new printer cannot take reach the user.
    label.Binding.ChangePrinter(true, becameUserDefined, false);
  } catch (const TXOwl& e) {
    ReportError(Owner, static_cast<int>(e.GetErrorCode()));
    return false;
  }
  label.SetupPageFinished = CurrentPage();
  return true;
}

// --- page model --------------------------------------------------------------------------------

void TBaseLabelDlg::TransferPageControls(int direction) {
  // One set of tables serves both directions: 0 reads the controls into the record, any other
  // value shows the record. The boxes for fixed or default printer and for the store mode are not
  // in the tables; their own handlers write the record.
  TBaseLabelDlgXfer& x = *Xfer;
  struct UnitField {
    TUnitEdit* edit;
    TUnit* value;
  };
  const UnitField units[] = {
      {C.PaperHeight, &x.PaperHeight}, {C.PaperWidth, &x.PaperWidth},     {C.GapAcross, &x.GapAcross},
      {C.GapDown, &x.GapDown},         {C.LabelWidth, &x.LabelWidth},     {C.LabelHeight, &x.LabelHeight},
      {C.LeftMargin, &x.LeftMargin},   {C.RightMargin, &x.RightMargin},   {C.TopMargin, &x.TopMargin},
      {C.BottomMargin, &x.BottomMargin}, {C.RadiusX, &x.CornerRadiusX}, {C.RadiusY, &x.CornerRadiusY},
  };
  struct BoxField {
    TCheckBox* box;
    uint16_t* value;
  };
  const BoxField boxes[] = {
      {C.FourMargins, &x.FourMargins}, {C.TwoMargins, &x.TwoMargins}, {C.Colour, &x.ColourPrint},
      {C.Portrait, &x.OrientPortrait}, {C.Landscape, &x.OrientLandscape},
  };
  if (direction == 0) {
    for (const BoxField& b : boxes) *b.value = b.box->GetCheck() == BF_CHECKED ? 1 : 0;
    for (const UnitField& u : units) *u.value = u.edit->GetUnit();
    x.LabelsAcross = static_cast<int32_t>(C.Across->GetValue());
    x.LabelsDown = static_cast<int32_t>(C.Down->GetValue());
  } else {
    for (const BoxField& b : boxes) b.box->SetCheck(*b.value ? BF_CHECKED : BF_UNCHECKED);
    for (const UnitField& u : units) u.edit->SetUnit(*u.value);
    C.Across->SetValue(x.LabelsAcross);
    C.Down->SetValue(x.LabelsDown);
  }
}

// The controls are read first so that the check sees what was typed. They are written back only if
// the record repaired something, which leaves the edits undisturbed in the usual case.
void TBaseLabelDlg::FitCheck() {
  TransferPageControls(0);
  const TBaseLabelDlgXfer::FitResult r = Xfer->FitCheck(Unit);
  DoesNotFit = r.DoesNotFit;
  if (r.Repaired) TransferPageControls(1);
}

void TBaseLabelDlg::GeometryChanged() {
  if (OwnerBusy()) return;
  TransferPageControls(0);
  TBaseLabelDlgXfer& x = *Xfer;
  const long tw = x.TotalWidth(), th = x.TotalHeight();
  // With four margins and a user-defined paper the paper size follows from the labels. In the
  // other cases the paper is given and is only compared with the labels' total: a total of 22000
  // on a paper 21000 wide does not fit.
  if (x.FourMargins) {
    DoesNotFit = false;
    const int sel = SelectedPaper();
    if (sel < 0) return;
    if (IsUserDefined(sel)) {
      DoesNotFit = x.FollowLabels(Unit, MinPaperW, MinPaperH, MaxPaperW, MaxPaperH, ResolutionX, ResolutionY);
      // A gap exists only between labels, so its range is set from two labels on. The bound
      // depends on the label size and margins, which makes it change with nearly every edit on
      // this page.
      if (x.LabelsAcross > 1)
        C.GapAcross->SetRange(0, TBaseLabelDlgXfer::GapBound(MaxPaperW, x.LabelsAcross, x.LabelWidth.GetIntValue(),
                                                             x.LeftMargin.GetIntValue(), x.RightMargin.GetIntValue()));
      if (x.LabelsDown > 1)
        C.GapDown->SetRange(0, TBaseLabelDlgXfer::GapBound(MaxPaperH, x.LabelsDown, x.LabelHeight.GetIntValue(),
                                                           x.TopMargin.GetIntValue(), x.BottomMargin.GetIntValue()));
      C.PaperWidth->SetUnit(x.PaperWidth);
      C.PaperHeight->SetUnit(x.PaperHeight);
    } else {
      DoesNotFit = x.PaperWidth.GetIntValue() < tw || x.PaperHeight.GetIntValue() < th;
    }
  } else {
    DoesNotFit = x.PaperWidth.GetIntValue() < tw || x.PaperHeight.GetIntValue() < th;
  }
  // The fit has to be decided before this call, because the preview crosses itself out when the
  // labels do not fit.
  PaintLabelPreview();
  // With a linked stock the gap edits keep the lock ApplyStockText gave them.
  if (!IsChecked(C.UseStock)) {
    C.GapAcross->EnableWindow(x.LabelsAcross > 1);
    C.GapDown->EnableWindow(x.LabelsDown > 1);
  }
  C.PaperPreview->SetPaperSize(x.PaperWidth.GetIntValue(), x.PaperHeight.GetIntValue());
  // The store mode is offered for a single label only, so a changed label count has to reach that
  // page too.
  UpdateStoreRecall();
}

void TBaseLabelDlg::MarginModeChanged() {
  TransferPageControls(0);
  if (Xfer->FourMargins) {
    // Four margins need a paper to work on. If no row is chosen, the first user-defined one is
    // taken; a paper already chosen is kept.
    if (PaperList.Count() > 0 && SelectedPaper() < 0) C.Papers->SetSelIndex(PaperList.FirstUserDefined());
    C.Papers->EnableWindow(PaperList.Count() > 1);
    C.RightMargin->EnableWindow(true);
    C.BottomMargin->EnableWindow(true);
    Xfer->ChooseFourMargins();
  } else {
    C.RightMargin->EnableWindow(false);
    C.BottomMargin->EnableWindow(false);
    Xfer->ChooseTwoMargins();
    C.Papers->EnableWindow(true);
  }
  // The far margins go into the edits before the paper is applied. ApplySelectedPaper ends in
  // FitCheck, which reads the edits into the record, and old texts there would undo what the
  // record has just worked out.
  C.RightMargin->SetUnit(Xfer->RightMargin);
  C.BottomMargin->SetUnit(Xfer->BottomMargin);
  ApplySelectedPaper();
}

// Takes the controls' current values, swaps them in the record and shows the result, so entries
// not yet transferred are turned as well.
void TBaseLabelDlg::SwapAxes() {
  TransferPageControls(0);
  Xfer->SwapAxes();
  TransferPageControls(1);
}

void TBaseLabelDlg::CmUnit() {
  Unit = TBaseLabelDlgXfer::NextUnit(Unit);
  // The captions lie in consecutive string resources in the order of the unit numbers.
  C.Unit->SetCaption(LoadResString(static_cast<unsigned>(MsgUnitFirst + Unit)));
  TransferPageControls(0);
  // Each length read from an edit brings its unit along, so the values can be read after Unit has
  // moved on; the conversion then brings the whole record to the new unit at once.
  Xfer->ConvertTo(Unit);
  TransferPageControls(1);
}

// --- printer, paper, orientation -------------------------------------------------------------

void TBaseLabelDlg::ShowPaperSize() {
  C.PaperWidth->SetUnit(Xfer->PaperWidth);
  C.PaperHeight->SetUnit(Xfer->PaperHeight);
}

void TBaseLabelDlg::UpdatePaperExtents(bool replaceZeroMinimum) {
  auto unpack = [](long packed, long& w, long& h, long failW) {
    // A printer that gives no answer gets a smallest paper of 100 and a largest of 14140 tenths of
    // a millimetre in both directions, that is 10 mm and 1414 mm.
    if (packed <= 0) {
      w = h = failW;
      return;
    }
    // Width lies in the low word and height in the high word: 0x0B9A0834 gives 2100 and 2970, a
    // sheet of 210 by 297 mm.
    w = packed & 0xFFFF;
    h = (packed >> 16) & 0xFFFF;
  };
  unpack(Printer.DeviceCapabilities(kadro::platform::DC_MINEXTENT), MinPaperW, MinPaperH, 100);
  unpack(Printer.DeviceCapabilities(kadro::platform::DC_MAXEXTENT), MaxPaperW, MaxPaperH, 14140);
  // The limits are reported for the upright sheet and are exchanged for landscape. A printer whose
  // paper is marked as turned needs no exchange.
  if (Landscape && !Printer.IsPaperTurned()) {
    std::swap(MinPaperW, MinPaperH);
    std::swap(MaxPaperW, MaxPaperH);
  }
  if (replaceZeroMinimum) {
    // A smallest size of zero is raised to 10, one millimetre, when the caller asks for it.
    if (MinPaperW == 0) MinPaperW = 10;
    if (MinPaperH == 0) MinPaperH = 10;
  }
}

void TBaseLabelDlg::SetSizeEditRanges() {
  // The limits are tenths of a millimetre; the factor gives centimetres, so 2970 becomes 29.7.
  C.PaperWidth->SetRange(MinPaperW * 0.01, MaxPaperW * 0.01);
  C.PaperHeight->SetRange(MinPaperH * 0.01, MaxPaperH * 0.01);
}

void TBaseLabelDlg::SetLabelEditRanges() {
  const TBaseLabelDlgXfer& x = *Xfer;
  // With several labels on the sheet the largest label depends on the count, the gaps and the
  // margins; a single label may be as large as the largest paper. The values come from the record,
  // so callers transfer the controls first.
  if (x.LabelsAcross > 1 || x.LabelsDown > 1) {
    C.LabelWidth->SetRange(0, TBaseLabelDlgXfer::LabelSizeBound(MaxPaperW, x.LabelsAcross, x.GapAcross.GetIntValue(),
                                                                x.LeftMargin.GetIntValue(), x.RightMargin.GetIntValue()));
    C.LabelHeight->SetRange(0, TBaseLabelDlgXfer::LabelSizeBound(MaxPaperH, x.LabelsDown, x.GapDown.GetIntValue(),
                                                                 x.TopMargin.GetIntValue(), x.BottomMargin.GetIntValue()));
  } else {
    C.LabelWidth->SetRange(0, MaxPaperW * 0.01);
    C.LabelHeight->SetRange(0, MaxPaperH * 0.01);
  }
}

void TBaseLabelDlg::FillPaperList() {
  // A user-defined paper without a size takes the printer's page.
  {
    DEVMODE& dm = Printer.GetDevMode();
    if (dm.dmPaperSize() == TPaperList::UserDefinedId && dm.dmPaperWidth() < 2 && dm.dmPaperLength() < 2) {
      TKadroPrintDC dc(Printer.GetInfo(), dm);
      if (dc.IsValid()) {
        DEVMODE copy = dm;
        // The device context answers in whole millimetres and the DEVMODE holds tenths, so 210
        // becomes 2100. The block closes this device context before the next one is opened with
        // the new size.
        copy.SetPaperWidth(static_cast<int16_t>(10 * dc.GetDeviceCaps(HORZSIZE)));
        copy.SetPaperLength(static_cast<int16_t>(10 * dc.GetDeviceCaps(VERTSIZE)));
        Printer.SetDevMode(std::move(copy));
      }
    }
  }
  // Our driver's tail.
  const bool ours = HasKadroDriverData(Printer.GetDevMode());
  if (ours) SetDriverModeWord(Printer.GetDevMode(), 3);
  Printer.SetKadroDriver(ours);
  // The chosen printer may bring an orientation of its own, so the flag and the boxes follow its
  // DEVMODE. Extents and paper sizes below are turned by this flag and have to come after it.
  Landscape = Printer.GetDevMode().dmOrientation() == DMORIENT_LANDSCAPE;
  SetBox(C.Landscape, Landscape);
  SetBox(C.Portrait, !Landscape);
  TKadroPrintDC dc(Printer.GetInfo(), Printer.GetDevMode());
  if (dc.IsValid()) {
    // Resolution, printable area and driver data come from one open device context, which also
    // serves the rotation queries near the end. If it could not be opened, the earlier values stay
    // in force.
    ResolutionX = dc.GetDeviceCaps(LOGPIXELSX);
    ResolutionY = dc.GetDeviceCaps(LOGPIXELSY);
    Xfer->LabelHeight.ChangeRes(ResolutionY);
    Xfer->LabelWidth.ChangeRes(ResolutionX);
    ReadPrintableArea(dc);
    ReadDriverInfo(dc);
  }
  UpdatePaperExtents(true);
  SetSizeEditRanges();
  std::vector<uint16_t> ids;
  std::vector<TPaperSize> sizes;
  std::vector<std::string> names;
  // An unusable printer leaves the three lists empty. Build still has to answer an index that
  // exists in PaperList, since it is used without a check a few lines further down.
  if (Printer.IsValid()) {
    for (const auto& p : kadro::platform::PaperList(Printer.GetInfo())) {
      ids.push_back(static_cast<uint16_t>(p.Id));
      sizes.push_back({p.Width, p.Length});
      names.push_back(p.Name.substr(0, 63));
    }
  }
  const DEVMODE& dm = Printer.GetDevMode();
  const int selected =
      PaperList.Build(ids, sizes, names, dm.dmPaperSize(), TPaperSize{dm.dmPaperWidth(), dm.dmPaperLength()});
  C.Papers->ClearList();
  for (const std::string& name : PaperList.Names) C.Papers->AddString(name);
  // The two casts bring the signed DEVMODE field and the unsigned list entry to one form. If the
  // selected entry has another id than the DEVMODE, the record keeps its paper size instead of
  // taking one the printer is not set to.
  const bool matched = PaperList.Ids[static_cast<size_t>(selected)] == static_cast<uint16_t>(dm.dmPaperSize());
  if (matched) {
    TPaperSize size = PaperList.Sizes[static_cast<size_t>(selected)];
    if (Landscape && !Printer.IsPaperTurned()) std::swap(size.Width, size.Height);
    // List sizes are tenths of a millimetre and record lengths hundredths: 2100 becomes 21000.
    Xfer->PaperWidth.Setup(Unit, size.Width * 10, ResolutionX);
    Xfer->PaperHeight.Setup(Unit, size.Height * 10, ResolutionY);
    // A new label on this driver starts as large as the page inside its margins: 21000 less 500 on
    // both sides gives 20000. ReadPrintableArea has set those margins earlier in this method.
    if (NewLabel && Printer.IsKadroDriver()) {
      const TBaseLabelDlgXfer& x = *Xfer;
      Xfer->LabelWidth.Setup(Unit, size.Width * 10 - x.LeftMargin.GetIntValue() - x.RightMargin.GetIntValue(),
                             ResolutionX);
      Xfer->LabelHeight.Setup(Unit, size.Height * 10 - x.TopMargin.GetIntValue() - x.BottomMargin.GetIntValue(),
                              ResolutionY);
      C.LabelWidth->SetUnit(Xfer->LabelWidth);
      C.LabelHeight->SetUnit(Xfer->LabelHeight);
    }
  }
  C.Papers->SetSelIndex(selected);
  // A standard paper cannot follow the labels, so it goes with two margins.
  if (PaperList.Ids[static_cast<size_t>(selected)] < TPaperList::UserDefinedId) {
    SetBox(C.TwoMargins, true);
    SetBox(C.FourMargins, false);
  }
  ShowPaperSize();
  UpdateMarginModeChoice();
  C.PaperPreview->SetPaperSize(Xfer->PaperWidth.GetIntValue(), Xfer->PaperHeight.GetIntValue());
  // Rotation of our driver.
  if (Printer.IsKadroDriver() && dc.IsValid() && Visor) {
    // An answer of -1 to query 304 means that the driver cannot rotate, while other values are
    // settings.
    RotationSupported = Visor->QueryDriver(dc.Channel(), 304) != -1;
    DriverRotation = Visor->QueryDriver(dc.Channel(), 291);
  } else {
    RotationSupported = false;
    DriverRotation = -1;
    // A printer flagged in the program's own list counts as able to rotate although its driver
    // cannot be asked.
    if (IsPrinterFlagged(Printer.GetDevice())) {
      RotationSupported = true;
      DriverRotation = 1;
    }
  }
  UpdateRotatedOutput();
  HideColourCheck();
  // Comes last because it judges the labels against the paper, resolution and limits gathered
  // above. It is left out until SetupWindow has made the scratch label.
  if (ScratchLabel) GeometryChanged();
}

// Compares the rotation wanted with the one the driver holds and brings driver, box and layout
// picture into line. The box is open only for a fixed printer whose driver can rotate; a label
// that follows the default printer shows the driver's setting without letting it be changed.
void TBaseLabelDlg::UpdateRotatedOutput() {
  int current = 0;
  const bool ours = Printer.IsKadroDriver();
  if (ours && RotationSupported && Visor) {
    TKadroPrintDC dc(Printer.GetInfo(), Printer.GetDevMode());
    // A driver that answers -1 is taken as not rotated.
    if (dc.IsValid()) current = std::max(0, Visor->QueryDriver(dc.Channel(), 304));
  }
  if (IsChecked(C.FixedPrinter) && ours && RotationSupported) {
    C.Rotated->EnableWindow(true);
    if (NewLabel)
      RotationState = DeskTop.DisableHandlingOfRotated ? current : (DriverRotation == 1 ? 1 : 0);
    else if (Initializing)
      RotationState = current;
    else
      RotationState = IsChecked(C.Rotated) ? 1 : 0;
    SetBox(C.Rotated, RotationState != 0);
    // The margins are exchanged only when the rotation really changes, so repeated calls do not
    // turn them back and forth. All four are read before the first is written: left 500 and right
    // 200 become left 200 and right 500.
    if (RotationState != current) {
      SetDriverRotation(RotationState);
      // The page is turned half a turn: every margin shows its opposite.
      const TUnit left = C.LeftMargin->GetUnit(), right = C.RightMargin->GetUnit();
      const TUnit top = C.TopMargin->GetUnit(), bottom = C.BottomMargin->GetUnit();
      C.LeftMargin->SetUnit(right);
      C.RightMargin->SetUnit(left);
      C.TopMargin->SetUnit(bottom);
      C.BottomMargin->SetUnit(top);
    }
  } else if (IsChecked(C.FixedPrinter)) {
    RotationState = 0;
    C.Rotated->Uncheck();
    C.Rotated->EnableWindow(false);
  } else {
    // Shows what the driver holds, because the default printer's settings are not changed from
    // here.
    RotationState = RotationSupported ? current : 0;
    C.Rotated->EnableWindow(false);
    SetBox(C.Rotated, RotationState != 0);
  }
  C.PrinterLayout->SetState(RotationState, Landscape);
  C.PrinterLayout->SetDriverRotation(DriverRotation);
  C.PrinterLayout->Invalidate(true);
}

void TBaseLabelDlg::UpdateMarginModeChoice() {
  if (PaperList.Count() == 0) return;
  const int sel = SelectedPaper();
  // A choice between two and four margins exists for a user-defined paper of known size. In the
  // other cases two margins are forced and both boxes closed.
  if (PaperSizeKnown(Printer) && PaperList.IsUserDefinedStrict(sel)) {
    C.FourMargins->EnableWindow(true);
    C.TwoMargins->EnableWindow(true);
  } else {
    SetBox(C.TwoMargins, true);
    SetBox(C.FourMargins, false);
    C.FourMargins->EnableWindow(false);
    C.TwoMargins->EnableWindow(false);
  }
  // Setting a box from code does not bring its click handler into play, so it is called here to
  // carry a forced mode into the record and the edits.
  MarginModeChanged();
}

void TBaseLabelDlg::ApplySelectedPaper() {
  const int sel = SelectedPaper();
  if (sel >= 0) {
    TPaperSize size = PaperList.Sizes[static_cast<size_t>(sel)];
    // List entries are kept upright and exchanged for a landscape page: 2100 by 2970 is shown as
    // 2970 by 2100.
    if (Landscape && !Printer.IsPaperTurned()) std::swap(size.Width, size.Height);
    Xfer->PaperWidth.Setup(Unit, size.Width * 10, ResolutionX);
    Xfer->PaperHeight.Setup(Unit, size.Height * 10, ResolutionY);
    // The edits have to show the new size before FitCheck at the end reads them back, or the
    // previous paper would return to the record.
    ShowPaperSize();
    const bool two = IsChecked(C.TwoMargins);
    // The size can be typed only with two margins; with four it follows from the labels and an
    // entry would be overwritten.
    const bool editable = PaperList.IsUserDefinedStrict(sel) && PaperSizeKnown(Printer) && two;
    // The size edits belong to the paper page. Away from it they are hidden, which keeps them from
    // appearing over another page.
    const bool onPaperPage = CurrentPage() == PagePaper;
    C.PaperWidth->EnableWindow(editable);
    C.PaperHeight->EnableWindow(editable);
    // In four-margin mode a fixed paper's edits go; a user-defined one follows the labels.
    const bool shown = (editable || two) && onPaperPage;
    for (TWindow* w : {static_cast<TWindow*>(C.PaperWidth), static_cast<TWindow*>(C.PaperHeight),
                       static_cast<TWindow*>(C.PaperCaptions[0]), static_cast<TWindow*>(C.PaperCaptions[1]),
                       static_cast<TWindow*>(C.PaperCaptions[2]), static_cast<TWindow*>(C.PaperCaptions[3])})
      if (w && (onPaperPage || !shown)) w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
  FitCheck();
}

void TBaseLabelDlg::CbnPaperChange() {
  UpdateMarginModeChoice();
  const int sel = SelectedPaper();
  // Only a sheet with a single label takes over the new paper size. In a layout of several the
  // label size stays, and the check already run through UpdateMarginModeChoice judges whether it
  // still fits.
  if (sel < 0 || Xfer->LabelsAcross != 1 || Xfer->LabelsDown != 1) return;
  TPaperSize size = PaperList.Sizes[static_cast<size_t>(sel)];
  if (Landscape) std::swap(size.Width, size.Height);
  Xfer->LabelWidth.Setup(Unit, size.Width * 10, ResolutionX);
  Xfer->LabelHeight.Setup(Unit, size.Height * 10, ResolutionY);
  C.LabelWidth->SetUnit(Xfer->LabelWidth);
  C.LabelHeight->SetUnit(Xfer->LabelHeight);
  FitCheck();
  C.PaperPreview->SetPaperSize(Xfer->PaperWidth.GetIntValue(), Xfer->PaperHeight.GetIntValue());
}

void TBaseLabelDlg::EnPaperSizeKillFocus() {
  const bool editable = C.PaperWidth->IsWindowEnabled() && C.PaperHeight->IsWindowEnabled();
  // With four margins the edits are closed, but the size worked out from the labels still has to
  // reach the paper entry, so that mode goes on.
  if (!editable && !IsChecked(C.FourMargins)) return;
  const int sel = SelectedPaper();
  if (sel < 0) return;
  Xfer->PaperWidth = C.PaperWidth->GetUnit();
  Xfer->PaperHeight = C.PaperHeight->GetUnit();
  // 0.1 mm, rounded.
  const long w = static_cast<long>(Xfer->PaperWidth.GetIntValue() / 10.0 + 0.5);
  // In numbers, 21004 hundredths become 2100 tenths and 21005 become 2101.
  const long h = static_cast<long>(Xfer->PaperHeight.GetIntValue() / 10.0 + 0.5);
  // The entry stays upright whatever the page shows: in landscape a shown 2970 by 2100 is stored
  // as 2100 by 2970, so that later readers can turn it again.
  TPaperSize& entry = PaperList.Sizes[static_cast<size_t>(sel)];
  entry = Landscape ? TPaperSize{h, w} : TPaperSize{w, h};
  FitCheck();
  C.PaperPreview->SetPaperSize(Xfer->PaperWidth.GetIntValue(), Xfer->PaperHeight.GetIntValue());
}

void TBaseLabelDlg::CbnPrinterChange() {
  const int sel = C.Printers->GetSelIndex();
  if (sel < 0) return;
  const std::string name = C.Printers->GetString(sel).substr(0, 255);
  const std::string previous = Printer.GetDevice();
  if (name == previous) return;
  // SetPrinterByName puts the new printer's settings in place of the old ones, so these are saved
  // first for the merge.
  const DEVMODE old = Printer.GetDevMode();
  try {
    Printer.SetPrinterByName(name);
    // Old settings are carried over only when the preference asks for it and the label is past its
    // first page; a new label starts with the printer's own.
    if (!NewLabel && DeskTop.MergeDevMode) Printer.ApplyDevMode(old, DeskTop.DevModeDriverVersionCompatibiltyMerge);
  } catch (const TXOwl& e) {
    ReportError(Owner, static_cast<int>(e.GetErrorCode()));
    try {
      Printer.SetPrinterByName(previous);
    } catch (const TXOwl&) {
      // The previous printer is gone too: the dialog keeps the settings it had.
    }
    SelectListText(C.Printers, previous);
    return;
  }
  // Another printer than the default one chosen by hand: the label keeps it.
  if (IsChecked(C.FollowDefault) && name != kadro::platform::GetDefaultPrinter().substr(0, 255)) {
    SetBox(C.FollowDefault, false);
    SetBox(C.FixedPrinter, true);
    CmFixedPrinter();
  }
  // Papers, limits, resolution and driver data belong to the former printer until this call has
  // replaced them.
  FillPaperList();
  // On a user-defined paper the new printer starts with four margins, so the paper size follows
  // the labels.
  if (PaperList.IsUserDefined(SelectedPaper())) {
    SetBox(C.FourMargins, true);
    SetBox(C.TwoMargins, false);
    MarginModeChanged();
  }
}

void TBaseLabelDlg::CmPrinterSetup() {
  DEVMODE copy = Printer.GetDevMode();
  if (HasKadroDriverData(copy)) {
    SetDriverModeWord(copy, 3);
    // The driver's own dialog speaks the program's language; the block is found through checked
    // offsets only (its place comes from counts the driver wrote).
    if (const auto tail = ReadDriverTail(copy)) {
      const int version = tail->DataVersion;
      if ((version >= 7 && version <= 499) || version >= 507)
        WriteDevModeLanguage(copy, static_cast<uint16_t>(DeskTop.CurrentLanguageId()));
    }
  }
  // Size and orientation are noted before the driver's dialog opens, because only the comparison
  // afterwards tells what the user changed there.
  const auto [oldW, oldH] = GetDevModePaperSize(Printer);
  const int oldOrientation = copy.dmOrientation();
  // The dialog edits a copy. If it is cancelled, the method ends before Printer or the page is
  // touched.
  if (!GetPrinterDevModeCopy(Owner, copy, Printer.GetDevice())) return;
  Printer.SetDevMode(copy);
  if (copy.dmOrientation() != oldOrientation) {
    // The driver's dialog has already turned the paper in the DEVMODE, so only the page's own
    // values are exchanged here and SetOrientation is not needed.
    SwapAxes();
    SetBox(C.Landscape, copy.dmOrientation() == DMORIENT_LANDSCAPE);
    SetBox(C.Portrait, copy.dmOrientation() != DMORIENT_LANDSCAPE);
  }
  const auto [newW, newH] = GetDevModePaperSize(Printer);
  // Differences of up to 2 tenths of a millimetre count as rounding by the driver: 2100 against
  // 2102 keeps the label size, 2103 replaces it with the new paper.
  if (std::abs(newW - oldW) > 2 || std::abs(newH - oldH) > 2) {
    Xfer->LabelWidth.Setup(Unit, newW * 10L, ResolutionX);
    Xfer->LabelHeight.Setup(Unit, newH * 10L, ResolutionY);
    C.LabelWidth->SetUnit(Xfer->LabelWidth);
    C.LabelHeight->SetUnit(Xfer->LabelHeight);
  }
  Landscape = copy.dmOrientation() == DMORIENT_LANDSCAPE;
  // Opened after the new settings are in place, since the user may have changed the resolution in
  // the driver's dialog.
  TKadroPrintDC dc(Printer.GetInfo(), Printer.GetDevMode());
  if (dc.IsValid()) {
    ResolutionX = dc.GetDeviceCaps(LOGPIXELSX);
    ResolutionY = dc.GetDeviceCaps(LOGPIXELSY);
  }
  Xfer->LabelHeight.ChangeRes(ResolutionY);
  Xfer->LabelWidth.ChangeRes(ResolutionX);
  // The limits depend on Landscape, which was updated above, and the label ranges set after them
  // depend on the limits and on a fresh record.
  UpdatePaperExtents(false);
  TransferPageControls(0);
  SetLabelEditRanges();
  C.PaperPreview->SetPaperSize(Xfer->LabelWidth.GetIntValue(), Xfer->LabelHeight.GetIntValue());
  // Rotated output.
  const bool ours = Printer.IsKadroDriver();
  int word = 0;
  if (ours && RotationSupported && Visor && dc.IsValid()) word = std::max(0, Visor->QueryDriver(dc.Channel(), 304));
  // The user may have changed the rotation in the driver's dialog, so it is read back. The box can
  // be open only for this driver with a fixed printer; otherwise it shows the value and stays
  // closed.
  if (!ours || IsChecked(C.FollowDefault)) {
    C.Rotated->EnableWindow(false);
    RotationState = RotationSupported && ours ? word : 0;
    C.PrinterLayout->SetState(RotationState, Landscape);
    C.PrinterLayout->SetDriverRotation(DriverRotation);
    SetBox(C.Rotated, RotationState != 0);
  } else if (RotationSupported) {
    if (!NewLabel) RotationState = word;
    C.Rotated->EnableWindow(!Label->Settings.UseDefaultPrinter);
    SetBox(C.Rotated, RotationState != 0);
    C.PrinterLayout->SetState(RotationState, Landscape);
  } else {
    C.Rotated->Uncheck();
    C.Rotated->EnableWindow(false);
    C.PrinterLayout->SetState(0, Landscape);
    C.PrinterLayout->SetDriverRotation(DriverRotation);
  }
}

void TBaseLabelDlg::SetOrientation(int orientation) {
  // Without this test, choosing the orientation already in force would exchange width and height
  // although nothing turns.
  if (Printer.GetDevMode().dmOrientation() == orientation) return;
  SwapAxes();
  DEVMODE copy = Printer.GetDevMode();
  copy.SetOrientation(static_cast<int16_t>(orientation));
  // For a printer whose paper is marked as turned, the size fields of the DEVMODE turn along: 2100
  // by 2970 becomes 2970 by 2100. Both values are read before either is written.
  if (Printer.IsPaperTurned()) {
    const int16_t w = copy.dmPaperWidth(), l = copy.dmPaperLength();
    copy.SetPaperWidth(l);
    copy.SetPaperLength(w);
  }
  // Set before the paper size and the limits are worked out below, since both are turned by it.
  Landscape = orientation == DMORIENT_LANDSCAPE;
  Printer.SetDevMode(std::move(copy));
  if (const int sel = SelectedPaper(); sel >= 0) {
    TPaperSize size = PaperList.Sizes[static_cast<size_t>(sel)];
    if (Landscape) std::swap(size.Width, size.Height);
    Xfer->PaperWidth.Setup(Unit, size.Width * 10, ResolutionX);
    Xfer->PaperHeight.Setup(Unit, size.Height * 10, ResolutionY);
    ShowPaperSize();
  }
  UpdatePaperExtents(false);
  SetSizeEditRanges();
  // The label ranges are taken from the record, so the controls, whose own ranges may just have
  // changed, are read first.
  TransferPageControls(0);
  SetLabelEditRanges();
  PaintLabelPreview();
  if (HasKadroDriverData(Printer.GetDevMode()) && Visor) {
    TKadroPrintDC dc(Printer.GetInfo(), Printer.GetDevMode());
    // The driver is asked again under the new orientation because its answer may depend on it; -1
    // stands for no answer.
    DriverRotation = dc.IsValid() ? Visor->QueryDriver(dc.Channel(), 291) : -1;
  } else {
    DriverRotation = IsPrinterFlagged(Printer.GetDevice()) ? 1 : -1;
  }
  C.PrinterLayout->SetDriverRotation(DriverRotation);
}

void TBaseLabelDlg::CmPortrait() {
  // The preview turns first: the new orientation then hands it the paper size as shown, which
  // must not be turned a second time.
  C.PaperPreview->SetLandscape(false);
  SetOrientation(DMORIENT_PORTRAIT);
  C.PrinterLayout->SetLandscape(false);
  C.PrinterLayout->Invalidate(true);
}

void TBaseLabelDlg::CmLandscape() {
  // The preview turns first: the new orientation then hands it the paper size as shown, which
  // must not be turned a second time.
  C.PaperPreview->SetLandscape(true);
  SetOrientation(DMORIENT_LANDSCAPE);
  C.PrinterLayout->SetLandscape(true);
  C.PrinterLayout->Invalidate(true);
}

void TBaseLabelDlg::CmRotatedOutput() {
  // The layout picture turns first, then the setting goes into the driver's private data. Printers
  // without such data show the picture and store nothing.
  RotationState = IsChecked(C.Rotated) ? 1 : 0;
  C.PrinterLayout->SetRotated(RotationState);
  C.PrinterLayout->Invalidate(true);
  SetDriverRotation(RotationState);
}

void TBaseLabelDlg::CmDefaultPrinter() {
  // The default-printer box is hidden and off in the wizard: the printer choice stays open.
  C.PrinterSetup->EnableWindow(true);
  C.Printers->EnableWindow(true);
}

void TBaseLabelDlg::CmFollowDefaultPrinter() {
  // A label that follows the default printer is laid out on it from now on, not at the next
  // change of the default.
  const std::string name = kadro::platform::GetDefaultPrinter().substr(0, 255);
  const int row = name.empty() ? -1 : C.Printers->FindExactString(name);
  // A default printer that the list lacks, or that is chosen already, leaves the current one in
  // place.
  if (row >= 0 && row != C.Printers->GetSelIndex()) {
    C.Printers->SetSelIndex(row);
    // Selecting a row from code sends no change notification, so the handler is called directly.
    // As the name equals the default printer's, the handler does not switch the label to a fixed
    // printer.
    CbnPrinterChange();
  }
  // The finish writes the label before the controls are read back.
  Xfer->FixedPrinter = IsChecked(C.FixedPrinter) ? 1 : 0;
  Xfer->FollowDefaultPrinter = IsChecked(C.FollowDefault) ? 1 : 0;
  UpdateRotatedOutput();
}

void TBaseLabelDlg::CmFixedPrinter() {
  Xfer->FixedPrinter = IsChecked(C.FixedPrinter) ? 1 : 0;
  Xfer->FollowDefaultPrinter = IsChecked(C.FollowDefault) ? 1 : 0;
  UpdateRotatedOutput();
}

// --- transfer, binding, preview -------------------------------------------------------------

void TBaseLabelDlg::LoadFromLabel(TLabel& label, bool keepPrintArea) {
  const TLabelSettings& s = label.Settings;
  TBaseLabelDlgXfer& x = *Xfer;
  x.LabelHeight = s.ULabelSizeY;
  x.LabelWidth = s.ULabelSizeX;
  x.LeftMargin = s.ULabelOffsetX;
  x.TopMargin = s.ULabelOffsetY;
  // The far margins are what the labels leave of the paper, unless the label's own is within
  // 0.1 mm of that.
  auto farMargin = [](long paper, long printable, int count, long size, long gap, long nearMargin, TUnit margin) {
    // Three labels of 6000 with gaps of 500 use 19000. On a paper of 21000 with 20000 printable
    // and a near margin of 500 the far margin becomes 1500. A stored margin from 1490 to 1510 is
    // kept as it is. Labels that fill the printable width or more keep the stored margin too.
    const long used = count * size + (count - 1) * gap;
    if (used < printable) {
      // Labels wider than the paper leave no margin, not a negative one.
      const long remainder = std::max(0L, paper - used - nearMargin);
      if (std::labs(margin.GetIntValue() - remainder) > 10) margin.SetIntValue(remainder);
    }
    return margin;
  };
  x.RightMargin = farMargin(s.PaperSizeX, s.PageSizeX, s.WebX, s.LabelSizeX, s.GapX, s.LabelOffsetX, s.ULabelOffsetR);
  x.BottomMargin = farMargin(s.PaperSizeY, s.PageSizeY, s.WebY, s.LabelSizeY, s.GapY, s.LabelOffsetY, s.ULabelOffsetB);
  x.GapAcross = s.UGapX;
  x.GapDown = s.UGapY;
  x.LabelsAcross = s.WebX;
  x.LabelsDown = s.WebY;
  x.PaperWidth = s.UPaperSizeX;
  x.PaperHeight = s.UPaperSizeY;
  x.CornerRadiusX = s.URadiusX;
  x.CornerRadiusY = s.URadiusY;
  // With keepPrintArea the offsets, unprintable edges and resolution measured on the dialog's
  // printer stay; otherwise the label's own replace them.
  if (!keepPrintArea) {
    PrintOffset = POINT{static_cast<LONG>(s.PageOffsetX), static_cast<LONG>(s.PageOffsetY)};
    // What is left of the physical page after the printable part and the offset is the far edge:
    // 21000 less 20000 less 400 gives 600.
    UnprintableRight = s.PhysPageSizeX - s.PageSizeX - s.PageOffsetX;
    UnprintableBottom = s.PhysPageSizeY - s.PageSizeY - s.PageOffsetY;
    if (label.GetResX() > 0) ResolutionX = label.GetResX();
    if (label.PrinterScale.dpiY > 0) ResolutionY = label.PrinterScale.dpiY;
  }
}

// The page of a record into a label's settings, in the record's unit.
void TBaseLabelDlg::WritePage(TLabel& label, const TBaseLabelDlgXfer& x, int unit) {
  TLabelSettings& s = label.Settings;
  s.ULabelSizeY = x.LabelHeight;
  s.ULabelSizeX = x.LabelWidth;
  s.ULabelOffsetX = x.LeftMargin;
  s.ULabelOffsetY = x.TopMargin;
  s.ULabelOffsetR = x.RightMargin;
  s.ULabelOffsetB = x.BottomMargin;
  s.UPaperSizeX = x.PaperWidth;
  s.UPaperSizeY = x.PaperHeight;
  s.URadiusX = x.CornerRadiusX;
  s.URadiusY = x.CornerRadiusY;
  s.UGapX = x.GapAcross;
  s.UGapY = x.GapDown;
  s.WebX = x.LabelsAcross;
  s.WebY = x.LabelsDown;
  s.LabelDimensionsUnit = unit;
  // The lengths may arrive in different units, so they are converted together before
  // ReadUnitValues takes its values from them. A length added to the settings has to join this
  // list as well.
  for (TUnit* u : {&s.ULabelSizeX, &s.ULabelSizeY, &s.ULabelOffsetX, &s.ULabelOffsetY, &s.ULabelOffsetR,
                   &s.ULabelOffsetB, &s.UPaperSizeX, &s.UPaperSizeY, &s.URadiusX, &s.URadiusY, &s.UGapX, &s.UGapY})
    u->ConvertTo(unit);
  s.ReadUnitValues();
}

void TBaseLabelDlg::StoreToLabel(TLabel& label) {
  // Serves two targets: the edited label when the dialog closes and the scratch label for each
  // preview. What is written here must therefore hold for a label without objects too.
  TransferPageControls(0);
  TLabelSettings& s = label.Settings;
  const TBaseLabelDlgXfer& x = *Xfer;
  label.Orientation = Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  WritePage(label, x, Unit);
  // The second colour. A printer that prints it itself takes it as a mark on the objects of one
  // side (a label of two sides becomes one, its back side's objects marked); another printer
  // prints it as a second side (the marked objects go there). The label's sides are the
  // objects' page numbers, the second colour their side mark. A label in the printer's
  // two-colour mode keeps its planes as they are.
  if (!s.TwoColourMode) {
    const bool colour = x.ColourPrint != 0;
    if (DriverHasColour) {
      if (s.PlaneCount == 2 && colour) {
        // Has to be read while CurrentPlane still tells the open side: a label open on its back
        // side stays on the same objects, now the second colour, after the planes are joined.
        s.CurrentSide = s.CurrentPlane == 2 ? 1 : 0;
        label.Binding.MoveBackSideToSecondColour();
      }
      s.PlaneCount = 1;
      s.TwoSided = colour;
      if (!colour) s.CurrentSide = 0;
    } else {
      s.PlaneCount = colour ? 2 : 1;
      // Objects are moved only if the label carried its second colour as a mark until now; a label
      // that already has two planes keeps them in place.
      if (s.TwoSided && s.PlaneCount == 2) label.Binding.MoveSecondColourToBackSide();
      s.TwoSided = false;
      s.CurrentSide = 0;
    }
  }
  // A label that was open on plane 2 and now has one plane goes back to plane 1.
  if (s.PlaneCount < s.CurrentPlane) s.CurrentPlane = 1;
}

void TBaseLabelDlg::EnableControls(bool enable) {
  TWindow* controls[] = {C.Unit, C.PrinterSetup, C.FourMargins, C.TwoMargins, C.PaperHeight, C.PaperWidth,
                         C.Papers, C.GapAcross, C.GapDown, C.Across, C.Down, C.LabelWidth, C.LabelHeight,
                         C.LeftMargin, C.RightMargin, C.TopMargin, C.BottomMargin, C.RadiusX, C.RadiusY,
                         C.Printers, C.Portrait, C.Landscape, C.StockTypes, C.StockNames, C.UseStock};
  // Opening is done without regard to the margin mode, the label count or the stock, so callers
  // close again what those rule out, as ApplyStockText does with the far margins.
  for (TWindow* w : controls) w->EnableWindow(enable);
  // The default-printer box and the colour box stay closed whatever the caller asks for.
  C.DefaultPrinter->EnableWindow(false);
  C.Colour->EnableWindow(false);
}

void TBaseLabelDlg::HideColourCheck() {
  C.Colour->EnableWindow(false);
  C.Colour->ShowWindow(SW_HIDE);
}

void TBaseLabelDlg::PaintLabelPreview(bool fromStock, const std::string& stockText) {
  // Until SetupWindow has made all three parts there is nothing to draw on, and calls that come
  // earlier end here.
  if (!PreviewDC || !PreviewBitmap || !ScratchLabel) return;
  // The scratch label takes the page as the record (or the stock) has it and paints itself:
  // its labels with their corners, the first in the label colour.
  TLabel& scratch = *ScratchLabel;
  // The page offsets are not part of the record, so the scratch label takes them from the edited
  // label.
  scratch.Settings.PageOffsetX = Label->Settings.PageOffsetX;
  scratch.Settings.PageOffsetY = Label->Settings.PageOffsetY;
  if (fromStock) {
    // A stock that is only being looked at is drawn from its own text; the record and the controls
    // are not touched.
    LoadStockIntoLabel(scratch, stockText);
  } else {
    // Settles the paper size first, which can also decide anew whether the labels fit, and so has
    // to come before the cross is drawn.
    EnPaperSizeKillFocus();
    StoreToLabel(scratch);
  }
  const int w = PreviewBitmap->Width(), h = PreviewBitmap->Height();
  TDC& dc = *PreviewDC;
  // The picture's ground is the dialog's face, framed: where the paper's shape leaves room above
  // and below it (or beside it), the dialog shows through instead of heavy black bands.
  dc.SelectObject(TBrush(GetSysColor(COLOR_BTNFACE)));
  dc.Rectangle(0, 0, w, h);
  const long pw = scratch.Settings.PaperSizeX, ph = scratch.Settings.PaperSizeY;
  if (pw > 0 && ph > 0) {
    // The paper fitted into the picture, centred across the other direction.
    long zoom = std::min(10000L * w / pw, 10000L * h / ph);
    // The zoom counts ten-thousandths of a pixel per hundredth of a millimetre, and the smaller
    // direction wins. A sheet of 21000 by 29700 in 200 by 200 pixels gives 95 and 67, so 67 is
    // used: the paper becomes 140 by 198 pixels with 30 free on the left. A zoom cut down to zero
    // is replaced by 100.
    if (zoom <= 0) zoom = 100;
    const int fw = static_cast<int>(pw * zoom / 10000), fh = static_cast<int>(ph * zoom / 10000);
    const RECT paper{(w - fw) / 2, (h - fh) / 2, (w - fw) / 2 + fw, (h - fh) / 2 + fh};
    dc.SelectStockObject(WHITE_BRUSH);
    dc.Rectangle(paper);
    scratch.Settings.PhysPageSizeX = pw;
    scratch.Settings.PhysPageSizeY = ph;
    // The sheet as the print simulation shows it: every label of the page, the first in the
    // label colour.
    scratch.PageView = true;
    scratch.Painter.SimulationPass = SimulationSheet;
    // A count of zero in one direction is taken as one, so a label is drawn even before the counts
    // are filled in.
    scratch.Painter.SimulationCount = std::max(1, scratch.Settings.WebX) * std::max(1, scratch.Settings.WebY);
    scratch.PaintFitted(dc, paper, zoom, SIZE{w, h});
    // The scratch label is used again for the next preview, so its painter goes back to the idle
    // state.
    scratch.Painter.SimulationPass = SimulationIdle;
    if (DoesNotFit) {
      TPen red(RGB(255, 0, 0), 1, PS_SOLID);
      dc.SelectObject(red);
      dc.MoveTo(0, 0);
      dc.LineTo(w - 1, h - 1);
      dc.MoveTo(w - 1, 0);
      dc.LineTo(0, h - 1);
      // The pen lives only in this block and has to leave the device context before it is
      // destroyed.
      dc.RestorePen();
    }
  }
  // The button gets a plain pointer to the device context, which this object keeps owning; the
  // context has to exist as long as the button draws with it.
  C.PreviewButton->SetPicture(PreviewDC.get(), SIZE{w, h});
  C.PreviewButton->Invalidate(true);
}

void TBaseLabelDlg::ReadDriverInfo(TKadroPrintDC& dc) {
  // A new object for each reading drops the data of the printer chosen before.
  Visor = std::make_unique<TSVisor>(Label);
  Visor->SetPrinter(&Printer);
  Visor->ReadDriverInfo(&Printer, dc.Channel(), true);
  // A driver with a single colour needs no second-colour mark; StoreToLabel uses this to decide
  // between a mark and a second side.
  DriverHasColour = Visor->HasDriverData() && Visor->GetColourList(0).size() > 1;
  DriverHasInverseBox = false;
  // The first two bytes form a number, low byte first: 0x32 and 0x01 give 306.
  for (int i = 0; i < Visor->GetObjectInfoCount(); ++i)
    if (const auto* o = Visor->GetObjectInfo(i); o && ((*o)[0] | ((*o)[1] << 8)) == 306) DriverHasInverseBox = true;
  StoreNames.clear();
  StoreFlags.clear();
  // Names and flags are filled in step, so one index serves both lists.
  for (int i = 0; i < Visor->GetStoreLocationCount(); ++i) {
    StoreNames.push_back(Visor->GetStoreLocationName(i));
    StoreFlags.push_back(Visor->GetStoreLocationFlags(i));
  }
  if (!Initializing && C.StoreLocations) FillStoreLocations();
}

void TBaseLabelDlg::ReadPrintableArea(TKadroPrintDC& dc) {
  // A resolution of zero would make the conversions divide by zero, so it is raised to 1.
  const int rx = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), ry = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  // An inch has 2540 hundredths of a millimetre: at 300 dots per inch 2480 pixels give 20997.
  auto logicalX = [rx](long px) { return px * 2540 / rx; };
  auto logicalY = [ry](long px) { return px * 2540 / ry; };
  long physW = logicalX(dc.GetDeviceCaps(PHYSICALWIDTH)), physH = logicalY(dc.GetDeviceCaps(PHYSICALHEIGHT));
  const long offX = logicalX(dc.GetDeviceCaps(PHYSICALOFFSETX)), offY = logicalY(dc.GetDeviceCaps(PHYSICALOFFSETY));
  const long printW = logicalX(dc.GetDeviceCaps(HORZRES)), printH = logicalY(dc.GetDeviceCaps(VERTRES));
  // A driver that reports no physical size is taken to print over its whole page. The far
  // remainder can then fall below zero, and the margins below are held at zero or more.
  if (physW == 0 || physH == 0) {
    physW = printW;
    physH = printH;
  }
  PrintOffset = POINT{static_cast<LONG>(offX), static_cast<LONG>(offY)};
  UnprintableRight = physW - printW - offX;
  UnprintableBottom = physH - printH - offY;
  // A new label starts with margins as wide as the edges the printer cannot reach; a label already
  // worked on keeps its own.
  if (NewLabel) {
    Xfer->LeftMargin.Setup(Unit, std::max(0L, offX), ResolutionX);
    Xfer->TopMargin.Setup(Unit, std::max(0L, offY), ResolutionY);
    Xfer->RightMargin.Setup(Unit, std::max(0L, UnprintableRight), ResolutionX);
    Xfer->BottomMargin.Setup(Unit, std::max(0L, UnprintableBottom), ResolutionY);
    C.LeftMargin->SetUnit(Xfer->LeftMargin);
    C.TopMargin->SetUnit(Xfer->TopMargin);
    C.RightMargin->SetUnit(Xfer->RightMargin);
    C.BottomMargin->SetUnit(Xfer->BottomMargin);
  }
}

void TBaseLabelDlg::SetDriverRotation(int value) {
  // The checks run on a copy, and Printer gets it only at the very end, so an early return leaves
  // the settings as they were.
  std::optional<DEVMODE> copy = CopyPrinterDevMode(Printer);
  if (!copy || !HasKadroDriverData(*copy)) return;
  SetDriverModeWord(*copy, 3);
  const int position = Visor ? Visor->QueryPrinterDriver(&Printer, 304) : 0;
  if (position <= 0) return;
  // The driver names a place counted back from the end of the DEVMODE: it is written only when
  // it lies inside the private area and before the driver's tail, whose signature marks it.
  const auto at = copy->PrivateOffsetFromEnd(position, 2);
  if (!at) return;
  // The value takes two bytes: with the tail at 500, offset 498 is accepted and 499 refused.
  if (const auto tail = DriverTailOffset(*copy); tail && *at + 2 > *tail) return;
  copy->WriteI16(*at, static_cast<int16_t>(value));
  Printer.SetDevMode(std::move(*copy));
}

// --- store and recall -------------------------------------------------------------------------

bool TBaseLabelDlg::HasStoreLocations() const {
  for (uint8_t f : StoreFlags)
    if (f & 1) return true;
  return false;
}

bool TBaseLabelDlg::IsMultiLabelLayout() const { return Xfer->IsMultiLabel() || (Label && Label->UsesAnchoring()); }

std::string TBaseLabelDlg::FormatStoreRecallHint() const {
  return TBaseLabelDlgXfer::StoreRecallHint(LoadResString(MsgStoreHint), Xfer->IsMultiLabel(),
                                            Label && Label->UsesAnchoring(), LoadResString(MsgSeveralLabels),
                                            LoadResString(MsgAnchoring));
}

void TBaseLabelDlg::FillStoreLocations() {
  // The stores are offered only when the record could list some and the layout permits the mode.
  // The list and its text also need the store mode itself to be on.
  const bool listed = Xfer->FillStoreLocations(StoreNames, StoreFlags, Label->GetCurrentStoreLocation());
  FillCombo(C.StoreLocations, Xfer->StoreLocations);
  const bool offer = listed && CanStoreRecall();
  C.StoreRecall->EnableWindow(offer);
  C.StoreLocations->EnableWindow(offer && Xfer->StoreAndRecall);
  C.StoreText->EnableWindow(offer && Xfer->StoreAndRecall);
  ShowPrintModeBoxes();
}

// Normal printing leaves no store location to choose; the two boxes show the record's mode.
void TBaseLabelDlg::ShowPrintModeBoxes() {
  if (Xfer->NormalPrinting) {
    C.StoreLocations->EnableWindow(false);
    C.StoreText->EnableWindow(false);
  }
  SetBox(C.NormalPrinting, Xfer->NormalPrinting != 0);
  SetBox(C.StoreRecall, Xfer->StoreAndRecall != 0);
}

void TBaseLabelDlg::UpdateStoreRecall() {
  const bool onPage = CurrentPage() == PageStoreRecall;
  auto showFour = [&](bool show) {
    // Away from the store page the four controls are left alone, since showing them would put them
    // on top of another page.
    if (!onPage) return;
    for (TWindow* w : {static_cast<TWindow*>(C.NormalPrinting), static_cast<TWindow*>(C.StoreRecall),
                       static_cast<TWindow*>(C.StoreLocations), static_cast<TWindow*>(C.StoreText)})
      w->ShowWindow(show ? SW_SHOW : SW_HIDE);
  };
  // Three cases: without a usable location the controls stay in view but closed and the record
  // goes back to normal printing; a layout of several labels or with anchoring hides them and
  // explains why; otherwise they open as the mode permits.
  if (!HasStoreLocations()) {
    C.StoreHint->SetText(LoadResString(MsgNoStoreLocation));
    PlaceStoreRecallHint(true);
    showFour(true);
    C.StoreRecall->EnableWindow(false);
    C.StoreLocations->EnableWindow(false);
    C.StoreText->EnableWindow(false);
    Xfer->ChooseNormalPrinting();
  } else if (IsMultiLabelLayout()) {
    C.StoreHint->SetText(FormatStoreRecallHint());
    PlaceStoreRecallHint(false);
    showFour(false);
  } else {
    C.StoreHint->SetText(LoadResString(MsgNoStoreLocation));
    PlaceStoreRecallHint(true);
    showFour(true);
    C.StoreRecall->EnableWindow(true);
    C.StoreLocations->EnableWindow(Xfer->StoreAndRecall != 0);
    C.StoreText->EnableWindow(Xfer->StoreAndRecall != 0);
  }
  ShowPrintModeBoxes();
}

void TBaseLabelDlg::PlaceStoreRecallHint(bool belowRadio) {
  const TWindow* limit = belowRadio ? static_cast<const TWindow*>(C.NormalPrinting) : C.StoreLocations;
  // The hint reaches down to the next visible control: the normal-printing box when that is shown,
  // the place of the store list when it is hidden. With the hint at 20 and the limit at 60 it
  // becomes 40 high.
  const int height = limit->Attr.Y - C.StoreHint->Attr.Y;
  // A limit at or above the hint would give no usable height, so the hint keeps its size.
  if (height <= 0) return;
  C.StoreHint->MoveWindow(C.StoreHint->Attr.X, C.StoreHint->Attr.Y, C.StoreHint->Attr.W, height, false);
}

void TBaseLabelDlg::CmNormalPrinting() {
  C.StoreLocations->EnableWindow(false);
  C.StoreText->EnableWindow(false);
  // The record is written here because TransferPageControls leaves this pair out; CanClose reads
  // the mode from the record.
  Xfer->NormalPrinting = IsChecked(C.NormalPrinting) ? 1 : 0;
  Xfer->StoreAndRecall = IsChecked(C.StoreRecall) ? 1 : 0;
}

void TBaseLabelDlg::CmStoreRecall() {
  C.StoreLocations->EnableWindow(true);
  C.StoreText->EnableWindow(true);
  Xfer->NormalPrinting = IsChecked(C.NormalPrinting) ? 1 : 0;
  Xfer->StoreAndRecall = IsChecked(C.StoreRecall) ? 1 : 0;
}

// --- stocks -------------------------------------------------------------------------------------

bool TBaseLabelDlg::BindStockServer() {
  // An existing connection is used again. If starting fails but leaves an object behind, that
  // object supplies the reason for the report and is then dropped, so the next call makes a new
  // attempt.
  if (StockManagerProxy) return true;
  if (InitStockManager() == 0 && StockManagerProxy) return true;
  if (StockManagerProxy) {
    ReportStockManagerFailure(*StockManagerProxy);
    StockManagerProxy.reset();
  }
  return false;
}

// Asks the server for the definition of the stock shown in the lists. The server has to be bound
// already, since the proxy is used without a test. A failure is reported here, so callers just
// stop on an empty result.
std::optional<std::string> TBaseLabelDlg::FetchChosenStock(bool withFiles, std::string* devModeFile,
                                                           std::string* pictureFile) {
  std::string type = ListText(C.StockTypes), name = ListText(C.StockNames);
  if (type == LoadResString(MsgAllTypes)) {
    const int sel = C.StockNames->GetSelIndex();
    if (sel >= 0 && C.StockNames->GetItemData(sel) < StockList.size()) {
      const TStockListData& entry = StockList[C.StockNames->GetItemData(sel)];
      type = entry.Type;
      name = entry.Name;
    }
  }
  std::string devMode, picture;
  if (withFiles) {
    const std::string temp = kadro::platform::TempDir();
    devMode = kadro::platform::MakeTempFile(temp, "devmode");
    picture = kadro::platform::MakeTempFile(temp, "bgpic");
    // The paths reach the caller before the server is asked, so the caller can delete both files
    // even if the request fails.
    if (devModeFile) *devModeFile = devMode;
    if (pictureFile) *pictureFile = picture;
  }
  ++StockFetches;
  std::string reply = StockManagerProxy->GetStockDefinition(type, name, devMode, picture);
  if (TStockDefinition::IsFailureReply(reply)) {
    ReportStockManagerFailure(*StockManagerProxy);
    return std::nullopt;
  }
  return reply;
}

// Does two jobs: with types set it fills the list of stock types, otherwise the list of names for
// one type or for all. The earlier selection is put back where the new list still has it.
void TBaseLabelDlg::FillStockList(TComboBox* list, const std::string& type, bool types) {
  if (!BindStockServer()) return;
  const std::string noStock = LoadResString(MsgNoStock), allTypes = LoadResString(MsgAllTypes);
  if (types) {
    // The two fixed entries come first and remain even when the server gives no types.
    std::vector<std::string> items{noStock, allTypes};
    std::string reply;
    if (StockManagerProxy->GetStockTypes(reply) == 0) {
      const auto more = TStockListData::SplitList(reply);
      items.insert(items.end(), more.begin(), more.end());
    }
    const std::string remembered = ListText(list);
    list->ClearList();
    for (const std::string& item : items) list->AddString(item);
    if (!remembered.empty())
      SelectListText(list, remembered);
    else
      list->SetSelIndex(0);
    return;
  }
  TStockListData rememberedEntry;
  // The chosen entry is copied before StockList is emptied, because the row's item data is an
  // index into that list.
  if (const int sel = list->GetSelIndex(); sel >= 0 && list->GetItemData(sel) < StockList.size())
    rememberedEntry = StockList[list->GetItemData(sel)];
  StockList.clear();
  // Entry 0 stands for no stock and has no type, which tells it apart from real entries below.
  StockList.push_back(TStockListData{std::string(), noStock});
  const bool all = type == allTypes || type.empty();
  auto addNames = [this](const std::string& t) {
    std::string reply;
    if (StockManagerProxy->GetStockNames(t, reply) != 0) return;
    for (std::string& n : TStockListData::SplitList(reply)) StockList.push_back(TStockListData{t, std::move(n)});
  };
  if (all) {
    // The names of all types are gathered by asking for each type in the type list, so that list
    // has to be filled first. The two fixed entries are not types the server knows and are left
    // out.
    for (int i = 0; i < C.StockTypes->GetCount(); ++i) {
      const std::string t = C.StockTypes->GetString(i);
      if (t != type && t != noStock && t != allTypes) addNames(t);
    }
  } else {
    addNames(type);
  }
  std::string remembered = ListText(list);
  list->ClearList();
  for (size_t i = 0; i < StockList.size(); ++i) {
    const int row = list->AddString(StockList[i].ItemText(all));
    // The item data leads from a row to its entry, whatever text the view gives the row.
    list->SetItemData(row, static_cast<uint32_t>(i));
  }
  if (!remembered.empty()) {
    // One stock can read differently in the view of a single type and in that of all types, so the
    // text to look for is built again for the new view.
    if (!rememberedEntry.Type.empty() && !rememberedEntry.Name.empty()) remembered = rememberedEntry.ItemText(all);
    SelectListText(list, remembered);
  }
  if (list->GetSelIndex() < 0) list->SetSelIndex(0);
}

void TBaseLabelDlg::CbnStockTypeChange() {
  const std::string type = ListText(C.StockTypes);
  if (type == LoadResString(MsgNoStock)) {
    // The emptied list gives an empty name, which CbnStockNameChange takes as no stock: it clears
    // the description and repaints the preview from the record.
    C.StockNames->ClearList();
    C.StockNames->EnableWindow(false);
    C.UseStock->Uncheck();
    C.UseStock->EnableWindow(false);
    StockPending = false;
    CbnStockNameChange();
  } else if (type == ShownStockType) {
    CbnStockNameChange();
  } else {
    C.StockNames->EnableWindow(true);
    // The server may take its time over a type's names and the chosen stock's definition.
    struct WaitCursor {
      WaitCursor() { BeginWaitCursor(); }
      ~WaitCursor() { EndWaitCursor(); }
    } wait;
    FillStockList(C.StockNames, type, false);
    if (C.StockNames->GetSelIndex() < 0) C.StockNames->SetSelIndex(0);
    CbnStockNameChange();
  }
  ShownStockType = type;
}

void TBaseLabelDlg::CbnStockNameChange() {
  if (!BindStockServer()) return;
  const std::string name = ListText(C.StockNames), type = ListText(C.StockTypes);
  // A repeated choice of the same type and name ends here without asking the server. Code that
  // needs a fresh answer clears ChosenStockName first.
  if (name == ChosenStockName && type == ChosenStockType) return;
  ChosenStockName = name;
  ChosenStockType = type;
  if (name.empty() || name == LoadResString(MsgNoStock)) {
    C.UseStock->Uncheck();
    C.UseStock->EnableWindow(false);
    ShowStockDescription(std::string());
    PaintLabelPreview();
    return;
  }
  C.UseStock->EnableWindow(true);
  // Looking at a stock needs its text alone; printer settings and picture are fetched when it is
  // applied.
  const auto reply = FetchChosenStock(false, nullptr, nullptr);
  if (!reply) return;
  // Set only after the server answered: from here on, closing the dialog or leaving the page
  // applies the stock.
  StockPending = true;
  ShowStockDescription(*reply);
  PaintLabelPreview(true, *reply);
}

void TBaseLabelDlg::CmStockManager() {
  // The program's own command opens the manager: it reports the server's failure and refreshes
  // the stock marks of the open labels afterwards, as the Tools menu does.
  TApplication* app = TApplication::Current();
  if (app && app->GetMainWindow() && app->HasCommand(Cmd::StockManager)) {
    app->GetMainWindow()->SendMessage(WM_COMMAND, Cmd::StockManager, 0);
  } else {
    if (!BindStockServer()) return;
    if (StockManagerProxy->OpenManager(0) < 0) ReportStockManagerFailure(*StockManagerProxy);
  }
  // A server the command could not reach has been reported there once: the lists stay as they are.
  if (!StockManagerProxy) return;
  const std::string remembered = ListText(C.StockTypes);
  // FillStockList restores what the list shows when called, but it is emptied here, so the chosen
  // type is kept and selected again by this method.
  C.StockTypes->ClearList();
  FillStockList(C.StockTypes, std::string(), true);
  if (!remembered.empty()) SelectListText(C.StockTypes, remembered);
  // Without a remembered type CbnStockTypeChange loads the names again, as the manager may have
  // changed stocks of the same type.
  ShownStockType.clear();
  CbnStockTypeChange();
}

void TBaseLabelDlg::CmApplyStock() {
  if (!BindStockServer()) return;
  if (ChosenStockName == LoadResString(MsgNoStock)) {
    C.UseStock->Uncheck();
    C.UseStock->EnableWindow(false);
    return;
  }
  C.UseStock->EnableWindow(true);
  std::string devModeFile, pictureFile;
  if (const auto text = FetchChosenStock(true, &devModeFile, &pictureFile)) {
    ApplyStockDefinition(*text);
    C.ApplyStock->EnableWindow(false);
    C.ApplyStock->ShowWindow(SW_HIDE);
    C.StockStatus->ShowWindow(SW_HIDE);
  }
  // Also reached when the fetch failed, since the two files exist before the server is asked.
  RemoveSetupFile(devModeFile);
  RemoveSetupFile(pictureFile);
}

void TBaseLabelDlg::CmUseStock() {
  // On the stock page the link box has no effect yet; ApplyPendingStock calls this method again
  // when the choice is taken over.
  if (CurrentPage() == PageStock) return;
  // Closing the controls can take the focus from the link box, so it is noted here and given back
  // at the end.
  const bool hadFocus = TWindow::GetFocus() == C.UseStock;
  if (IsChecked(C.UseStock)) {
    if (!BindStockServer()) return;
    const auto reply = FetchChosenStock(false, nullptr, nullptr);
    if (!reply) {
      C.UseStock->Uncheck();
    } else {
      ApplyStockText(*reply);
      // Keeping the text lets ChangeProperty set the locks again on each page without asking the
      // server.
      UsedStockText = *reply;
    }
  } else {
    ApplyStockText(std::string());
  }
  if (hadFocus) C.UseStock->SetFocus();
}

void TBaseLabelDlg::ApplyStockText(const std::string& text) {
  const std::string noStock = LoadResString(MsgNoStock);
  // Decides which controls are open and copies no values from the stock. While it is linked the
  // page is closed, apart from the printer choice if the stock names no printer.
  if (IsChecked(C.UseStock)) {
    const int flags = TStockDefinition(text).Flags();
    EnableControls(false);
    if (!(flags & TStockDefinition::NamesPrinter)) {
      C.Printers->EnableWindow(true);
      C.PrinterSetup->EnableWindow(true);
      C.DefaultPrinter->EnableWindow(false);
      HideColourCheck();
    }
    // Closed together with the others a moment ago; the stock lists and the link box have to open
    // again, or the user could not change or end the link.
    C.StockTypes->EnableWindow(true);
    C.StockNames->EnableWindow(true);
    C.UseStock->EnableWindow(true);
    return;
  }
  EnableControls(true);
  // EnableControls has opened the far margins too, although with two margins they are worked out
  // and not typed.
  if (!IsChecked(C.FourMargins)) {
    C.RightMargin->EnableWindow(false);
    C.BottomMargin->EnableWindow(false);
    Xfer->ChooseTwoMargins();
    C.RightMargin->SetUnit(Xfer->RightMargin);
    C.BottomMargin->SetUnit(Xfer->BottomMargin);
  }
  // Without a stock name there is nothing to link to, so the box is cleared and closed.
  const bool noName = ChosenStockName.empty() || ChosenStockName == noStock;
  if (noName) C.UseStock->Uncheck();
  C.UseStock->EnableWindow(!noName);
  C.StockNames->EnableWindow(!(ChosenStockType.empty() || ChosenStockType == noStock));
}

// Applies a stock that was chosen but not yet taken over, then sets the locks of the link. On
// failure it goes back to the stock page with the focus on a stock list and answers false.
bool TBaseLabelDlg::ApplyPendingStock() {
  if (StockPending) {
    StockPending = false;
    if (!BindStockServer()) {
      C.StockTypes->SetFocus();
      ReturnToPage(PageStock);
      return false;
    }
    if (ChosenStockName != LoadResString(MsgNoStock)) {
      std::string devModeFile, pictureFile;
      const auto text = FetchChosenStock(true, &devModeFile, &pictureFile);
      if (!text) {
        RemoveSetupFile(devModeFile);
        RemoveSetupFile(pictureFile);
        C.StockTypes->SetFocus();
        ReturnToPage(PageStock);
        return false;
      }
      const bool applied = ApplyStockDefinition(*text);
      RemoveSetupFile(devModeFile);
      RemoveSetupFile(pictureFile);
      if (!applied) {
        // With the name forgotten and the first row shown, picking the same stock again counts as
        // a new choice.
        ChosenStockName.clear();
        C.StockNames->SetSelIndex(0);
        C.StockNames->SetFocus();
        C.UseStock->EnableWindow(false);
        // Holds back the recalculation that ChangeProperty would run on reaching the stock page.
        Suppress = true;
        ReturnToPage(PageStock);
        Suppress = false;
        return false;
      }
    }
  }
  CmUseStock();
  return true;
}

void TBaseLabelDlg::ShowStockDescription(const std::string& text) {
  if (text.empty()) {
    C.StockInfo->SetText(std::string());
    return;
  }
  const TStockDefinition d(text);
  // The sizes appear as the definition writes them, followed by the caption of the definition's
  // own unit, so nothing is converted here.
  const int unit = d.Unit(Unit);
  std::string s;
  auto line = [&s](const std::string& t) { s += t + "\r\n"; };
  line(LoadResString(Msg::LabelSize));
  line("    " + d.Text("ULabelSizeX") + " x " + d.Text("ULabelSizeY") + " " +
       LoadResString(static_cast<unsigned>(MsgUnitFirst + unit)));
  line(LoadResString(Msg::Labels));
  line("    " + LoadResString(Msg::Across) + " " + std::to_string(d.Int("WEBX")) + ", " + LoadResString(Msg::Down) + " " +
       std::to_string(d.Int("WEBY")));
  line(LoadResString(Msg::Description));
  line("    " + d.Text("Description"));
  line(LoadResString(Msg::Author));
  line("    " + d.Text("Author"));
  C.StockInfo->SetText(s.substr(0, 8191));
}

void TBaseLabelDlg::LoadStockIntoLabel(TLabel& label, const std::string& text) {
  const TStockDefinition d(text);
  // A record of its own takes the stock's page, so a preview leaves Xfer and the controls alone.
  // An orientation other than landscape, or none at all, counts as portrait.
  TBaseLabelDlgXfer page;
  const int unit = d.Unit(Unit);
  d.FillPage(page, unit);
  label.Orientation = d.Int("Orientation", 1) == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  WritePage(label, page, unit);
}

// Takes over a stock in steps that build on each other: the printer decides the papers and limits,
// then come unit, margin mode and paper, then the page values, the orientation and last the
// background. False means that the stock does not suit the printer, which has then been reported.
bool TBaseLabelDlg::ApplyStockDefinition(const std::string& text) {
  const TStockDefinition d(text);
  const int flags = d.Flags();
  // The stock's printer, or its paper on the printer chosen.
  if (flags & TStockDefinition::NamesPrinter) {
    try {
      Printer.SetPrinterByName(d.Text("PrnDevice", "0"));
      SelectListText(C.Printers, Printer.GetDevice());
      if (!(flags & TStockDefinition::MergesPrinterSettings)) FillPaperList();
    } catch (const TXOwl&) {
      // A printer that is not installed: the stock applies to the printer chosen.
    }
  } else {
    const int sel = SelectedPaper();
    // A definition without a paper keeps the one chosen; a paper the printer does not offer ends
    // the method with a message.
    const int id = d.Int("PaperFormat", sel >= 0 ? PaperList.Ids[static_cast<size_t>(sel)] : 0);
    const auto found = std::find(PaperList.Ids.begin(), PaperList.Ids.end(), static_cast<uint16_t>(id));
    if (found == PaperList.Ids.end()) {
      ReportError(Owner, MsgUnsuitableStock);
      return false;
    }
    DEVMODE& dm = Printer.GetDevMode();
    dm.SetPaperSize(static_cast<int16_t>(id));
    const long x = d.Int("PaperSizeX"), y = d.Int("PaperSizeY");
    // Stock sizes are hundredths of a millimetre and the DEVMODE holds tenths: 29700 becomes 2970.
    dm.SetPaperLength(static_cast<int16_t>(std::clamp<long>(y / 10, 0, 0x7FFF)));
    dm.SetPaperWidth(static_cast<int16_t>(std::clamp<long>(x / 10, 0, 0x7FFF)));
    const bool portrait = d.Int("Orientation", 1) != 2;
    const size_t entry = static_cast<size_t>(found - PaperList.Ids.begin());
    // The entry is stored upright: a landscape stock of 29700 by 21000 is entered as 2100 by 2970.
    // Sizes of zero leave the entry alone.
    if (x != 0 && y != 0)
      PaperList.Sizes[entry] = portrait ? TPaperSize{x / 10, y / 10} : TPaperSize{y / 10, x / 10};
    C.Papers->SetSelIndex(static_cast<int>(entry));
  }
  // The stock's printer settings: only a file whose sizes agree with its length is merged.
  if (d.Int("HasPrnSettings") != 0 && (flags & TStockDefinition::MergesPrinterSettings)) {
    const DEVMODE given = DEVMODE::FromBytes(ReadSetupFile(d.Text("DevMode")));
    if (given.IsValid() && given.ByteCount() == given.PrivateEnd())
      Printer.ApplyDevMode(given, DeskTop.DevModeDriverVersionCompatibiltyMerge);
    FillPaperList();
  }
  ShowStockDescription(text);
  // The limits were set when the paper list was filled. The test stands before the steps that
  // change the unit, the margin mode and the labels.
  if (!d.PaperWithin(MinPaperW, MinPaperH, MaxPaperW, MaxPaperH)) {
    ReportError(Owner, MsgUnsuitableStock);
    return false;
  }
  // The stock's unit, as the unit button would step to it.
  const int unit = d.Unit(Unit);
  // Steps through the units until the stock's is reached, so the controls are converted on the
  // way. The limit of four ends the loop if that unit never comes up.
  for (int i = 0; i < 4 && Unit != unit; ++i) CmUnit();
  // Margin mode.
  const bool two = d.Int("Sheets", 1) != 0;
  SetBox(C.TwoMargins, two);
  SetBox(C.FourMargins, !two);
  // Paper.
  {
    int sel = SelectedPaper();
    const int id = d.Int("PaperFormat", PaperList.Ids[static_cast<size_t>(sel >= 0 ? sel : 0)]);
    const auto found = std::find(PaperList.Ids.begin(), PaperList.Ids.end(), static_cast<uint16_t>(id));
    // A paper that is not in the list falls back to the first entry.
    sel = found == PaperList.Ids.end() ? 0 : static_cast<int>(found - PaperList.Ids.begin());
    C.Papers->SetSelIndex(sel);
    CbnPaperChange();
    C.Papers->SetSelIndex(sel);
  }
  // The stock's page goes into a label of its own: the edited label's settings in the dialog's
  // unit, measured on the dialog's printer, with the stock's values put in; the record is then
  // filled from that label as from any other.
  TLabel stock(false);
  stock.Settings.Assign(Label->Settings);
  {
    TKadroPrintDC dc(Printer.GetInfo(), Printer.GetDevMode());
    if (dc.IsValid()) InitDeviceScale(stock.PrinterScale, dc);
  }
  TLabelSettings& st = stock.Settings;
  // The copied settings may be in the label's former unit, so they are brought to the dialog's
  // before the stock's lengths go in beside them.
  for (TUnit* u : {&st.ULabelSizeX, &st.ULabelSizeY, &st.ULabelOffsetX, &st.ULabelOffsetY, &st.ULabelOffsetR,
                   &st.ULabelOffsetB, &st.UPaperSizeX, &st.UPaperSizeY, &st.URadiusX, &st.URadiusY, &st.UGapX, &st.UGapY})
    u->ConvertTo(Unit);
  st.LabelDimensionsUnit = Unit;
  // The stock's paper size counts for a user-defined paper (or when none is chosen).
  const int sel = SelectedPaper();
  const bool sizeCounts = sel < 0 || PaperList.IsUserDefined(sel);
  TransferPageControls(0);
  // Starts as a copy of the current page, so a length that FillPage does not set keeps the
  // dialog's value.
  TBaseLabelDlgXfer page = *Xfer;
  d.FillPage(page, Unit);
  if (sizeCounts) {
    Xfer->PaperWidth = page.PaperWidth;
    Xfer->PaperHeight = page.PaperHeight;
    TransferPageControls(1);
  }
  // A stock that gives no paper size leaves the page's paper as it is.
  const long paperX = d.Int("PaperSizeX"), paperY = d.Int("PaperSizeY");
  if (page.PaperWidth.GetIntValue() > 0 && page.PaperHeight.GetIntValue() > 0) {
    st.UPaperSizeX = page.PaperWidth;
    st.UPaperSizeY = page.PaperHeight;
    st.PaperSizeX = paperX;
    st.PaperSizeY = paperY;
  }
  if (sizeCounts && sel >= 0) {
    // The list entry and the DEVMODE get the same size, because later steps read the paper from
    // either of them.
    PaperList.Sizes[static_cast<size_t>(sel)] = TPaperSize{paperX / 10, paperY / 10};
    Printer.GetDevMode().SetPaperWidth(static_cast<int16_t>(std::clamp<long>(paperX / 10, 0, 0x7FFF)));
    Printer.GetDevMode().SetPaperLength(static_cast<int16_t>(std::clamp<long>(paperY / 10, 0, 0x7FFF)));
  }
  // The labels, as whole numbers and as lengths in the dialog's unit. The two forms carry the
  // same lengths; a definition that gives only the lengths in its unit gives the whole numbers
  // through them, or the far margins would be measured against labels of no size.
  st.LabelSizeX = d.Int("LabelSizeX", page.LabelWidth.GetIntValue());
  // As an example, a height of 50 mm without a LabelSizeY entry gives 5000 hundredths of a
  // millimetre.
  st.LabelSizeY = d.Int("LabelSizeY", page.LabelHeight.GetIntValue());
  st.LabelOffsetX = d.Int("LabelOffsetX", page.LeftMargin.GetIntValue());
  st.LabelOffsetY = d.Int("LabelOffsetY", page.TopMargin.GetIntValue());
  st.WebX = d.Int("WEBX");
  st.WebY = d.Int("WEBY");
  st.GapX = d.Int("GapX", page.GapAcross.GetIntValue());
  st.GapY = d.Int("GapY", page.GapDown.GetIntValue());
  st.ULabelSizeX = page.LabelWidth;
  st.ULabelSizeY = page.LabelHeight;
  st.ULabelOffsetX = page.LeftMargin;
  st.ULabelOffsetY = page.TopMargin;
  st.ULabelOffsetR = page.RightMargin;
  st.ULabelOffsetB = page.BottomMargin;
  st.UGapX = page.GapAcross;
  st.UGapY = page.GapDown;
  st.URadiusX = page.CornerRadiusX;
  st.URadiusY = page.CornerRadiusY;
  // Orientation: the dialog turns; the stock's page, read from its label below, lies as given.
  const int orientation = d.Int("Orientation", IsChecked(C.Portrait) ? 1 : 2);
  // Values other than 1 and 2 leave the orientation alone. SetOrientation also exchanges the
  // page's axes, which does no harm here because the stock's own page is loaded over them right
  // after.
  if (orientation == 1 || orientation == 2) {
    SetBox(C.Portrait, orientation == 1);
    SetBox(C.Landscape, orientation == 2);
    SetOrientation(orientation);
  }
  // Brings the boxes just set into the record. LoadFromLabel then replaces the lengths and counts
  // with the stock's, and the second transfer shows them.
  TransferPageControls(0);
  LoadFromLabel(stock, false);
  TransferPageControls(1);
  // Allowed label sizes.
  SetLabelEditRanges();
  // The labels are judged only now, when paper, margins, sizes and counts all come from the stock.
  GeometryChanged();
  FitCheck();
  // The background picture.
  if (flags & TStockDefinition::AppliesBackground) ApplyStockBackground(d);
  return true;
}

void TBaseLabelDlg::ApplyStockBackground(const TStockDefinition& d) {
  TBackground b;
  b.Has = d.Int("HasBgPic") != 0;
  b.Embed = d.Int("ShouldEmbedd") != 0;
  if (d.Int("ShouldEmbedd") == 1) {
    // The picture comes in the temporary file this dialog made; the dialog deletes it itself,
    // never a file the reply merely names.
    const std::vector<uint8_t> bytes = ReadSetupFile(d.Text("BgPic"));
    // An unreadable or oversized file gives no bytes, so the picture data is then empty.
    b.PackedDib.assign(bytes.begin(), bytes.end());
  } else {
    b.Path = d.Text("BgPicPath");
    // The link is tried only if the stock has a picture; otherwise the detail is 0 and nothing is
    // reported.
    const auto [detail, text] = b.Has ? PictureFault(ScratchLabel.get(), b.Path) : std::pair<long, std::string>{};
    if (detail != 0) {
      // Older entries are cleared so that the message shows this picture's reason alone.
      ExtKadroError().Clear();
      ExtKadroError().AddEntry(detail, text);
      ReportError(Owner, MsgPictureMissing);
      // A link that cannot serve is not handed on. The message does not stop the stock: the other
      // background settings are still taken over.
      b.Path.clear();
    }
  }
  b.Print = d.Int("ShouldPrintBgPic") != 0;
  b.Clipping = d.Int("BgPicClipping") != 0;
  b.Mode = d.Int("BgPicMode");
  b.Rotation = d.PictureRotation();
  TakeStockBackground(b);
}
