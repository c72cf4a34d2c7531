#include "labelsetup/TLabelWizard.h"

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "labelsetup/TLabelPreview.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/gdi/TDib.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TUnitEdit.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/MessageIds.h"

namespace {

// A count of labels: besides keeping its number in range it tells the set-up when the user left
// it, as the length edits do.
class TLabelCountEdit : public TExNumEdit {
 public:
  TLabelCountEdit(TWindow* parent, int id) : TExNumEdit(parent, id, 1, 1000, 0) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = TExNumEdit::HandleMessage(msg, wParam, lParam);
    if (msg == WM_KILLFOCUS && IsWindow()) Notify(TBaseLabelDlg::CodeKillFocus);
    return result;
  }
};

std::vector<TWizzardCategory> LabelWizardPages() {
  // The page's header text is its section title; 7520 marks the pages as the set-up's.
  return {
      {"IDSEC_LSEXP_PRINTER", 1400, 0, 7520},    {"IDSEC_LSEXP_STORERECALL", 1410, 0, 7520},
      {"IDSEC_LSEXP_STOCK", 1402, 0, 7520},      {"IDSEC_LSEXP_PAPER", 1404, 0, 7520},
      {"IDSEC_LSEXP_LAYOUT", 1468, 0, 7520},     {"IDSEC_LSEXP_LABEL", 1406, 0, 7520},
  };
}

std::vector<TWizzardSection> LabelWizardSections() {
  return {{1400, 1401}, {1410, 1411}, {1402, 1403}, {1404, 1405}, {1468, 1469}, {1406, 1407}};
}

RECT PlaceOf(const TWindow* w) { return RECT{w->Attr.X, w->Attr.Y, w->Attr.X + w->Attr.W, w->Attr.Y + w->Attr.H}; }

}  // namespace

TLabelWizard::TLabelWizard(TWindow* parent, TLabel* label, TModule* module, bool newLabel)
    : TWizzard(parent, LabelWizardPages(), LabelWizardSections(), FrameTemplate, module, 0),
      TBaseLabelDlg(this, &xfer_, 2) {
  TControls c;
  // Created in the order of the record's fields: radio buttons next to each other form a group.
  c.DefaultPrinter = new TCheckBox(this, IdDefaultPrinter);
  c.FourMargins = new TRadioButton(this, IdFourMargins);
  c.TwoMargins = new TRadioButton(this, IdTwoMargins);
  c.PaperHeight = new TUnitEdit(this, IdPaperHeight);
  c.PaperWidth = new TUnitEdit(this, IdPaperWidth);
  c.Colour = new TCheckBox(this, IdColour);
  c.GapAcross = new TUnitEdit(this, IdGapAcross);
  c.GapDown = new TUnitEdit(this, IdGapDown);
  c.Across = new TLabelCountEdit(this, IdAcross);
  c.Down = new TLabelCountEdit(this, IdDown);
  c.LabelWidth = new TUnitEdit(this, IdLabelWidth);
  c.LabelHeight = new TUnitEdit(this, IdLabelHeight);
  c.LeftMargin = new TUnitEdit(this, IdLeftMargin);
  c.RightMargin = new TUnitEdit(this, IdRightMargin);
  c.TopMargin = new TUnitEdit(this, IdTopMargin);
  c.BottomMargin = new TUnitEdit(this, IdBottomMargin);
  c.RadiusX = new TUnitEdit(this, IdRadiusX);
  c.RadiusY = new TUnitEdit(this, IdRadiusY);
  c.Portrait = new TRadioButton(this, IdPortrait);
  c.Landscape = new TRadioButton(this, IdLandscape);
  c.StockTypes = new TComboBox(this, IdStockTypes);
  c.StockNames = new TComboBox(this, IdStockNames);
  c.UseStock = new TCheckBox(this, IdUseStock);
  c.StockInfo = new TEdit(this, IdStockInfo);
  c.StockStatus = new TStatic(this, IdStockStatus);
  c.StockManager = new TButton(this, IdStockManager);
  c.ApplyStock = new TButton(this, IdApplyStock);
  c.FixedPrinter = new TRadioButton(this, IdFixedPrinter);
  c.FollowDefault = new TRadioButton(this, IdFollowDefault);
  c.Printers = new TComboBox(this, IdPrinters);
  c.Rotated = new TCheckBox(this, IdRotated);
  c.NormalPrinting = new TRadioButton(this, IdNormalPrinting);
  c.StoreRecall = new TRadioButton(this, IdStoreRecall);
  c.StoreLocations = new TComboBox(this, IdStoreLocations);
  c.StoreText = new TStatic(this, IdStoreText);
  c.StoreHint = new TStatic(this, IdStoreHint);
  c.PrinterSetup = new TButton(this, IdPrinterSetup);
  c.Papers = new TComboBox(this, IdPapers);
  c.Unit = new TButton(this, IdUnit);
  c.PreviewButton = new TLabelButton(this, IdPreviewButton);
  c.PaperPreview = new TLabelPreview(this, IdPaperPreview, label);
  c.PrinterLayout = new TPrinterLayout(this, IdPrinterLayout, 1584, label);
  placeholder_ = new TLabelButton(this, IdPlaceholder);
  c.RotationNote = new TStatic(this, IdRotationNote);
  c.PaperCaptions[0] = new TStatic(this, IdPaperCaption1);
  c.PaperCaptions[1] = new TStatic(this, IdPaperCaption2);
  c.PaperCaptions[2] = new TStatic(this, IdPaperCaption3);
  c.PaperCaptions[3] = new TStatic(this, IdPaperCaption4);
  for (TUnitEdit* e : {c.PaperHeight, c.PaperWidth, c.GapAcross, c.GapDown, c.LabelWidth, c.LabelHeight,
                       c.LeftMargin, c.RightMargin, c.TopMargin, c.BottomMargin, c.RadiusX, c.RadiusY})
    e->SetRange(0, 0);
  BindControls(c);
  BindLabel(label);
  SetNewLabel(newLabel);
  // The show mode of this run: the new-label road keeps its own bit.
  SetDialogMode((DeskTop.WizardUsage & (newLabel ? NewLabelShowModeBit : ShowModeBit)) == 0);
}

TLabelWizard::~TLabelWizard() = default;

bool TLabelWizard::Find(TEventInfo& info) { return TWizzard::Find(info) || TBaseLabelDlg::Find(info); }

LRESULT TLabelWizard::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A length edit was left with a value: the set-up's rows answer it as the edit's loss of focus.
  if (msg == TUnitEdit::UnitChangedMessage) {
    TEventInfo info;
    info.Msg = WM_COMMAND;
    info.Id = static_cast<UINT>(wParam);
    info.NotifyCode = CodeKillFocus;
    info.FromControl = true;
    if (TBaseLabelDlg::Find(info)) TEventHandler::Dispatch(info, wParam, lParam);
    return 0;
  }
  return TWizzard::HandleMessage(msg, wParam, lParam);
}

void TLabelWizard::TransferData(TTransferDirection direction) {
  TWizzard::TransferData(direction);
  if (direction == TTransferDirection::Size) return;
  const bool get = direction == TTransferDirection::Get;
  TransferPageControls(get ? 0 : 1);
  struct Box {
    TCheckBox* box;
    uint16_t* value;
  };
  const Box boxes[] = {{C.DefaultPrinter, &xfer_.UseDefaultPrinter}, {C.UseStock, &xfer_.UseStock},
                       {C.FixedPrinter, &xfer_.FixedPrinter},         {C.FollowDefault, &xfer_.FollowDefaultPrinter},
                       {C.Rotated, &xfer_.RotatedOutput},             {C.NormalPrinting, &xfer_.NormalPrinting},
                       {C.StoreRecall, &xfer_.StoreAndRecall}};
  for (const Box& b : boxes) {
    if (get)
      *b.value = b.box->GetCheck() == BF_CHECKED ? 1 : 0;
    else
      b.box->SetCheck(*b.value ? BF_CHECKED : BF_UNCHECKED);
  }
  // The lists are filled on the controls themselves; the record keeps what they show.
  if (get) {
    auto read = [](const TComboBox* list, TComboBoxData& data) {
      data.Clear();
      for (int i = 0; i < list->GetCount(); ++i) data.AddString(list->GetString(i));
      data.ItemDatas.clear();
      for (int i = 0; i < list->GetCount(); ++i) data.ItemDatas.push_back(list->GetItemData(i));
      data.SelIndex = list->GetSelIndex();
      data.Selection = data.SelIndex >= 0 ? list->GetString(data.SelIndex) : std::string();
    };
    read(C.StockTypes, xfer_.StockTypes);
    read(C.StockNames, xfer_.StockNames);
    read(C.Printers, xfer_.Printers);
    read(C.StoreLocations, xfer_.StoreLocations);
    xfer_.StockInfo = C.StockInfo->GetText();
    xfer_.StoreLocationText = C.StoreText->GetText();
  }
}

void TLabelWizard::SetupWindow() {
  TWizzard::SetupWindow();
  TBaseLabelDlg::SetupWindow();
  ready_ = true;
  TransferData(TTransferDirection::Set);
  previewRect_ = PlaceOf(C.PreviewButton);
  placeholderRect_ = PlaceOf(placeholder_);
  SetCaption(LoadResString(CaptionId));
  HideCheckBoxes(true, true);
  if (Label->GetIsLabelReadOnly()) {
    EnableControls(false);
    if (TButton* next = NextButton()) next->SetFocus();
  }
  // The set-up of a label that was set up before opens where it was finished last time (a user
  // who adjusts the label size again finds its page at once); Back still walks every page before
  // it. A new label starts with its printer.
  const int lastPage = Label->SetupPageFinished;
  if (!NewLabel && lastPage > 0 && lastPage < GetPageCount()) {
    std::vector<int> history;
    for (int page = 0; page < lastPage; ++page) history.push_back(page);
    SelectPage(lastPage);
    SetHistory(std::move(history));
  }
  previousPage_ = GetCurrentPage();
  ChangeProperty();
}

void TLabelWizard::ChangeProperty() {
  // The base calls this while it builds the window too, before the set-up has filled the pages.
  if (!ready_) {
    TWizzard::ChangeProperty();
    return;
  }
  const int page = GetCurrentPage();
  // Leaving the stock page applies the stock chosen there.
  if (page != PageStock && previousPage_ == PageStock) {
    previousPage_ = page;
    if (!ApplyPendingStock()) return;
  }
  previousPage_ = page;
  TWizzard::ChangeProperty();
  TBaseLabelDlg::ChangeProperty();
  C.Unit->SetCaption(LoadResString(static_cast<unsigned>(MsgUnitFirst + Unit)));
  placeholder_->ShowWindow(SW_HIDE);
  C.PreviewButton->ShowWindow(SW_HIDE);
  if (page == PageStock) {
    C.PreviewButton->MoveWindow(placeholderRect_);
    C.PreviewButton->ShowWindow(SW_SHOW);
  } else if (page == PageLabel) {
    C.PreviewButton->MoveWindow(previewRect_);
    C.PreviewButton->ShowWindow(SW_SHOW);
  }
  if (Label->GetIsLabelReadOnly()) {
    EnableControls(false);
    if (TButton* next = NextButton()) next->SetFocus();
  }
  // The choice between the label's own printer and the default one is never offered: the label
  // keeps what its file or template says (a read-only label above all). Showing the printer page
  // shows every control of it, so the choice is hidden again each time.
  for (TWindow* w : {static_cast<TWindow*>(C.FixedPrinter), static_cast<TWindow*>(C.FollowDefault)}) {
    w->EnableWindow(false);
    w->ShowWindow(SW_HIDE);
  }
  TWindow* storeControls[] = {C.NormalPrinting, C.StoreRecall, C.StoreLocations, C.StoreText, C.StoreHint};
  for (TWindow* w : storeControls) w->ShowWindow(page == PageStoreRecall ? SW_SHOW : SW_HIDE);
  if (page == PageStoreRecall) UpdateStoreRecall();
}

void TLabelWizard::ReturnToPage(int page) {
  // Back along the history to the page, as Back would go.
  auto& history = const_cast<std::vector<int>&>(GetHistory());
  while (!history.empty() && history.back() != page) history.pop_back();
  if (!history.empty()) history.pop_back();
  SelectPage(page);
  previousPage_ = page;
  SelectCatWithFocus();
}

void TLabelWizard::NextClicked() {
  if (CanGoNext()) TWizzard::NextClicked();
}

void TLabelWizard::PrevClicked() {
  if (CanGoBack()) TWizzard::PrevClicked();
}

bool TLabelWizard::CanClose() {
  if (!TWizzard::CanClose()) return false;
  if (!TBaseLabelDlg::CanClose()) return false;
  // A stock's picture goes into the label only with the rest of the set-up: a refused finish
  // followed by Cancel leaves the label as it was.
  if (background_.Has) WriteBackground(*Label);
  return true;
}

void TLabelWizard::WriteBackground(TLabel& label) const {
  label.BackgroundPictureHas = background_.Has;
  label.BackgroundClipping = background_.Clipping;
  label.BackgroundPictureEmbedded = background_.Embed;
  label.BackgroundPictureFlag = background_.Print;
  label.BackgroundPictureMode = background_.Mode;
  label.BackgroundPicturePath = background_.Path;
  label.BackgroundPictureRotation = background_.Rotation;
  if (background_.Embed) {
    // The stock's picture came as a bitmap file; the label keeps it as a packed picture.
    constexpr size_t kFileHeader = 14;
    const std::string& bytes = background_.PackedDib;
    if (bytes.size() > kFileHeader + 40 && bytes[0] == 'B' && bytes[1] == 'M') {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      if (auto dib = TDib::FromPacked(data + kFileHeader, bytes.size() - kFileHeader)) {
        label.BackgroundPictureKind = 1;
        label.BackgroundPictureWidth = dib->Width();
        label.BackgroundPictureHeight = dib->Height();
        label.BackgroundPicturePng = false;
        label.BackgroundPictureData.assign(dib->Packed().begin(), dib->Packed().end());
      }
    }
  }
  // The picture object follows the settings, placed for the print.
  label.RebuildBackgroundPicture(false);
}

void TLabelWizard::CBShowModeClicked() {
  const bool boxSet = ShowModeBox()->GetCheck() == BF_CHECKED;
  const int bit = NewLabel ? NewLabelShowModeBit : ShowModeBit;
  if (boxSet)
    DeskTop.WizardUsage &= ~bit;
  else
    DeskTop.WizardUsage |= bit;
  if (bit == NewLabelShowModeBit) DeskTop.LabelSetupWizard = !boxSet;
  DeskTop.Save(false);
}

int RunLabelWizard(TWindow* parent, TLabel& label, bool newLabel, TModule* module) {
  TLabelWizard wizard(parent, &label, module, newLabel);
  if (label.IsStockLabel()) wizard.SetCaption(LoadResString(Msg::StockSetup));
  return wizard.Execute() == IDOK ? 1 : 2;
}

void InstallLabelSetupWizardHook() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.LabelSetupWizard = [](TLabel& label, bool newLabel) {
    TApplication* app = TApplication::Current();
    return RunLabelWizard(app ? app->GetMainWindow() : nullptr, label, newLabel, nullptr);
  };
  SetLabelEditorHooks(std::move(hooks));
}
