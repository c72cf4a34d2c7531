// A label bound to its printer: geometry and scales from each shipped model, moves between
// printers, and the binding of a stored printer after reading, with the fallbacks it takes.
#include "label/TLabel.h"

#include "services/ErrorReport.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/TDeskTop.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "richobjects/CreateObjectOfKind.h"
#include "objects/TGroup.h"
#include "objects/TText.h"
#include "objects/TRectangle.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "richobjects/TBarcode.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"
#include "designwin/TSelectPrinter.h"
#include "printer/PrinterDialogHooks.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using kadro::platform::AddPrinter;
using kadro::test::LabelPrinter;
using kadro::test::PlainPrinter;

class TLabelPrinterBindingTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    ASSERT_EQ(AddPrinter(LabelPrinter("Dock 203", "kadro-tl203.model", InHome("dock.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(LabelPrinter("Dock 300", "kadro-tl300r.model", InHome("dock300.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(PlainPrinter("Office Laser", InHome("office.pdf"))), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("Dock 203"), ERROR_SUCCESS);
    ASSERT_EQ(VerifyPrinters(nullptr, false), 3);
    app_ = std::make_unique<TApplication>("test");
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes_.push_back(box.text);
      return IDOK;
    });
    label_ = std::make_unique<TLabel>(false);
  }
  void TearDown() override {
    label_.reset();
    SetMessageBoxResponder(nullptr);
    SetDialogResponder(nullptr);
    app_.reset();
    SilentMode = false;
    KadroPrinters.Flush();
    KadroTest::TearDown();
  }
  // The stored form of a printer's DEVMODE, as a label file keeps it.
  static TLabelPrinterBinding::TStoredPrinter Stored(const std::string& device, const DEVMODE& dm) {
    TLabelPrinterBinding::TStoredPrinter p;
    p.Driver = kadro::platform::LabelDriverName;
    p.Device = device;
    p.ResX = p.ResY = 203;
    p.DevMode = dm.Bytes();
    return p;
  }

  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TLabel> label_;
  std::vector<std::string> boxes_;
};

TEST_F(TLabelPrinterBindingTest, BindsToEachShippedModelAndBack) {
  TLabel& label = *label_;
  struct Case {
    std::string printer;
    int dpi;
    long physX;  // 0.01 mm: the print head's width
  } cases[] = {
      {"Dock 203", 203, 832 * 2540 / 203},
      {"Dock 300", 300, 0},
      {"Dock 203", 203, 832 * 2540 / 203},
  };
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  ASSERT_NE(label.PrintDC, nullptr);
  EXPECT_TRUE(label.PrintDC->IsValid());
  EXPECT_FALSE(label.Binding.NewLabel);
  // A new label fills the printable area.
  EXPECT_EQ(label.Settings.LabelSizeX, label.Settings.PageSizeX);
  EXPECT_EQ(label.Settings.LabelSizeY, label.Settings.PageSizeY);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].printer);
    ASSERT_TRUE(label.Binding.SetPrinterByName(cases[i].printer));
    EXPECT_EQ(label.Printer.GetDevice(), cases[i].printer);
    EXPECT_TRUE(label.Printer.IsKadroDriver());
    EXPECT_EQ(label.GetResX(), cases[i].dpi);
    EXPECT_EQ(label.GetResY(), cases[i].dpi);
    if (cases[i].physX) {
      EXPECT_NEAR(label.Settings.PhysPageSizeX, cases[i].physX, 2);
    }
    // The label never outgrows the page it is on.
    EXPECT_LE(label.Settings.LabelSizeX, label.Settings.PhysPageSizeX + 10);
    EXPECT_LE(label.Settings.LabelSizeX + label.Settings.LabelOffsetX, label.Settings.PhysPageSizeX + 10);
    ASSERT_NE(label.PrintDC, nullptr);
    EXPECT_EQ(label.PrintDC->GetDeviceCaps(LOGPIXELSX), cases[i].dpi);
  }
  // A plain printer: not our driver, the paper comes from the printer.
  ASSERT_TRUE(label.Binding.SetPrinterByName("office laser"));
  EXPECT_EQ(label.Printer.GetDevice(), "Office Laser");
  EXPECT_FALSE(label.Printer.IsKadroDriver());
  EXPECT_TRUE(label.Settings.UsePrinterPaper);
  // The merged settings carry the label printer's quality over to the plain printer.
  EXPECT_EQ(label.GetResX(), label.Printer.GetDevMode().dmPrintQuality());

  // Names that are not installed are refused with a message and change nothing.
  boxes_.clear();
  EXPECT_FALSE(label.Binding.SetPrinterByName("Basement"));
  EXPECT_EQ(label.Printer.GetDevice(), "Office Laser");
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(TLabelPrinterBindingTest, AStoredPrinterThatIsGoneFallsBackToTheDefaultWhenNobodyCanBeAsked) {
  TLabelPrinterBinding::TStoredPrinter stored = Stored("Gone Away", kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Dock 300")).value());
  SilentMode = true;
  ASSERT_TRUE(label_->Binding.BindStoredPrinter(stored));
  EXPECT_EQ(label_->Printer.GetDevice(), "Dock 203");
  EXPECT_TRUE(label_->Printer.IsKadroDriver());
  label_->Binding.ChangePrinter(false, false, true);
  EXPECT_NE(label_->PrintDC, nullptr);
}

TEST_F(TLabelPrinterBindingTest, AStoredPrinterThatIsGoneAsksTheUser) {
  TLabelPrinterBinding::TStoredPrinter stored = Stored("Office upstairs", DEVMODE::Make("x", 0));
  stored.DriverModel = "Office Laser";
  // The program's printer dialogs, as the design window installs them, for this test only.
  struct Installed {
    Installed() { InstallPrinterDialogHooks(); }
    ~Installed() { SetPrinterDialogHooks({}); }
  } installed;
  std::string offered;
  SetDialogResponder([&](TWindow& w) {
    auto* list = dynamic_cast<TListBox*>(w.ChildWithId(891));
    offered = list->GetString(list->GetSelIndex());
    return IDOK;
  });
  ASSERT_TRUE(label_->Binding.BindStoredPrinter(stored));
  EXPECT_EQ(offered, "Office Laser");  // the stored driver's printer
  EXPECT_EQ(label_->Printer.GetDevice(), "Office Laser");
  EXPECT_TRUE(label_->DocumentModified);

  // Cancelled: reading fails.
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  TLabel other(false);
  EXPECT_FALSE(other.Binding.BindStoredPrinter(stored));
}

TEST_F(TLabelPrinterBindingTest, AStoredDevModeIsRestoredOnlyWhenItIsWholeAndOfTheSameDriver) {
  DeskTop.MergeDevMode = false;
  DEVMODE dm = kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Dock 203")).value();
  dm.SetCopies(7);
  dm.SetOrientation(DMORIENT_LANDSCAPE);
  ASSERT_TRUE(label_->Binding.BindStoredPrinter(Stored("Dock 203", dm)));
  EXPECT_EQ(label_->Printer.GetDevMode().Bytes(), dm.Bytes());  // byte for byte

  // Lying sizes: a driver part that claims far more than the file holds is never taken whole.
  struct Lie {
    uint16_t size, extra;
  } lies[] = {{156, 60000}, {4000, 0}, {20, 0}, {156, 1}};
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.extra);
    DEVMODE forged = dm;
    forged.WriteU16(DevModeOffset::Size, lie.size);
    forged.WriteU16(DevModeOffset::DriverExtra, lie.extra);
    TLabel other(false);
    ASSERT_TRUE(other.Binding.BindStoredPrinter(Stored("Dock 203", forged)));
    EXPECT_TRUE(other.Printer.GetDevMode().IsValid());
    EXPECT_TRUE(HasKadroDriverData(other.Printer.GetDevMode()));
    other.Binding.ChangePrinter(false, false, true);
    EXPECT_NE(other.PrintDC, nullptr);
  }
  // A stored DEVMODE cut short merges what it holds.
  DeskTop.MergeDevMode = true;
  std::vector<uint8_t> cut(dm.Bytes().begin(), dm.Bytes().begin() + 50);
  TLabelPrinterBinding::TStoredPrinter shortStored = Stored("Dock 203", dm);
  shortStored.DevMode = cut;
  TLabel third(false);
  ASSERT_TRUE(third.Binding.BindStoredPrinter(shortStored));
  EXPECT_TRUE(HasKadroDriverData(third.Printer.GetDevMode()));
}

// The paper a label was saved with, met by the printer it opens on: the first binding after the
// open tells the user what became of it, once.
TEST_F(TLabelPrinterBindingTest, AnOpenedLabelSaysWhenItsPrinterDoesNotKnowItsPaper) {
  DEVMODE custom = kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Dock 203")).value();
  custom.SetPaperSize(DMPAPER_USER);
  custom.SetPaperWidth(800);
  custom.SetPaperLength(300);
  DEVMODE a4 = kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Office Laser")).value();
  a4.SetPaperSize(9);
  a4.SetPaperWidth(2100);
  a4.SetPaperLength(2970);
  const struct {
    const char* device;
    const DEVMODE* stored;
    int paperFormat;
    bool usePrinterPaper, sheet;
    std::vector<int32_t> told;
  } cases[] = {
      {"Office Laser", &custom, DMPAPER_USER, true, false, {Msg::StoredPaperUnknownToPrinter}},
      {"Office Laser", &custom, DMPAPER_USER, false, false, {Msg::StoredPaperUnknownToPrinter}},
      // A4 is no paper of the label printer: the sheet is laid out on its custom paper.
      {"Dock 203", &a4, DMPAPER_USER, false, true, {Msg::SheetPaperBecameCustom}},
      {"Office Laser", &a4, 9, false, true, {}},
      {"Office Laser", &a4, 9, true, true, {}},
      {"Dock 203", &custom, DMPAPER_USER, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.sheet ? " sheet" : " roll") + (c.usePrinterPaper ? " printer paper" : ""));
    TLabel label(false);
    label.Settings.UsePrinterPaper = c.usePrinterPaper;
    label.Settings.SheetPaper = c.sheet;
    label.Settings.PaperSizeX = 8000;
    label.Settings.PaperSizeY = 3000;
    label.Settings.PaperFormat = c.paperFormat;
    label.BeingLoaded = true;
    ASSERT_TRUE(label.Binding.BindStoredPrinter(Stored(c.device, *c.stored)));
    std::vector<int32_t> told;
    int reports = 0;
    kadro::platform::SetErrorDisplay([&](const kadro::platform::ShownError& e) {
      ++reports;
      for (const auto& [id, text] : e.entries) told.push_back(id);
      return IDOK;
    });
    label.Binding.ChangePrinter(false, false, false);
    EXPECT_EQ(told, c.told);
    // Told once: a later binding of the same label says nothing of it.
    told.clear();
    label.Binding.ChangePrinter(false, false, false);
    kadro::platform::SetErrorDisplay(nullptr);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(reports, c.told.empty() ? 0 : 1);
  }
}

TEST_F(TLabelPrinterBindingTest, AnOldFileTakesQualityAndPaperFromTheSettings) {
  TLabelPrinterBinding::TStoredPrinter stored = Stored("Office Laser", DEVMODE());
  stored.Version = 2;
  label_->Settings.PrintQuality = 600;
  label_->Settings.PaperFormat = 11;
  label_->Settings.PaperSizeX = 14850;
  label_->Settings.PaperSizeY = 21000;
  ASSERT_TRUE(label_->Binding.BindStoredPrinter(stored));
  const DEVMODE& dm = label_->Printer.GetDevMode();
  EXPECT_EQ(dm.dmPrintQuality(), 600);
  EXPECT_EQ(dm.dmYResolution(), 203);
  EXPECT_EQ(dm.dmPaperSize(), 11);
  EXPECT_EQ(dm.dmPaperWidth(), 1485);
  EXPECT_EQ(dm.dmPaperLength(), 2100);
}

}  // namespace

namespace {

TEST_F(TLabelPrinterBindingTest, PrintParametersByKeyReachTheDevMode) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  auto valueAt = [&](int position) {
    const DEVMODE& dm = label.Printer.GetDevMode();
    return dm.ReadI32(*dm.PrivateOffsetFromEnd(position, 4)).value();
  };
  struct Case {
    std::string key, value;
    int result, position, written;
  } cases[] = {
      {"PRINTSPEED", "4 IN/S", 0, 120, 4},   // names match in any letter case
      {"printspeed", "5", 1359, 120, 4},     // a listed number is not a name
      {"PrintDarkness", "12", 0, 116, 12},
      {"PRINTDARKNESS5", "3", 1358, 0, 0},   // query 383, which this model does not answer
      {"PRINTHEAT", "1", 1357, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    EXPECT_EQ(label.Binding.SetPrintParam(c.key, c.value), c.result);
    if (c.position) {
      EXPECT_EQ(valueAt(c.position), c.written);
    }
  }
  EXPECT_TRUE(HasKadroDriverData(label.Printer.GetDevMode()));

  EXPECT_EQ(label.Binding.SetPrintParam("PAPERBIN", "manual feed"), 0);
  EXPECT_EQ(label.Printer.GetDevMode().dmDefaultSource(), 4);
  EXPECT_EQ(label.Binding.SetPrintParam("PAPERBIN", "Drawer 9"), 1356);
  EXPECT_EQ(label.Binding.SetPrintParam("printoffsetx", "250"), 0);
  EXPECT_EQ(label.Binding.SetPrintParam("PRINTOFFSETY", "-40"), 0);
  EXPECT_EQ(label.PrintOffset.x, 250);
  EXPECT_EQ(label.PrintOffset.y, -40);
}

}  // namespace

#include "services/RunLog.h"

namespace {

// The binding's run-log lines tell how far a binding got; they come in a fixed order.
TEST_F(TLabelPrinterBindingTest, TheBindingWritesItsStepsToTheRunLog) {
  label_->Printer.SetPrinterByName("Dock 203");
  label_->Binding.ChangePrinter(false, false, true);  // the first binding lays the label out
  RunLogPath = InHome("run.log");
  label_->Binding.ChangePrinter(true, false, true);
  RunLogPath.clear();
  std::vector<std::string> lines;
  for (const std::string& line : kadro::test::RunLogLines(InHome("run.log")))
    if (line.rfind("...", 0) == 0 && line.rfind("....", 0) != 0) lines.push_back(line);
  EXPECT_THAT(lines, ::testing::ElementsAre(
                         "...ChangePrinter BEGIN", "...svisor prepare printer", "...bNotDefined == false ",
                         "...retrieving printer data", "...retrieving devmode", "...before PrintDC",
                         "...after PrintDC", "...escape GETPHYSPAGESIZE", "...escape GETPRINTINGOFFSET",
                         "...svisor change printer", "...labelbarserver set printer", "...not new",
                         "...retrieving printer data", "...retrieving devmode", "...setting PrnDC",
                         "...setting up all sizes of objects", "...RFIDData change printer",
                         "...updating printer name variables", "...update unknown values",
                         "...update printer cutter settings", "...ChangePrinter END"));
}

// A label without a defined printer takes its geometry from its DEVMODE alone.
TEST_F(TLabelPrinterBindingTest, ALabelWithoutADefinedPrinterUsesItsDevModeAlone) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.NotDefined = true;
  label.Printer.GetDevMode().SetOrientation(DMORIENT_LANDSCAPE);
  label.Printer.GetDevMode().SetPaperWidth(500);
  label.Printer.GetDevMode().SetPaperLength(800);
  label.Binding.ChangePrinter(false, false, true);
  EXPECT_EQ(label.Settings.PhysPageSizeX, 8000);
  EXPECT_EQ(label.Settings.PhysPageSizeY, 5000);
  EXPECT_EQ(label.Settings.PageOffsetX, 0);
}

}  // namespace

namespace {

TEST_F(TLabelPrinterBindingTest, AnchorNamesAreKeptOnceInTheirOrder) {
  label_->AddAnchorName("Logo");
  label_->AddAnchorName("Price");
  label_->AddAnchorName("Logo");
  EXPECT_EQ(label_->GetAnchorNames(), "Logo, Price");
  label_->ClearAnchorNames();
  EXPECT_EQ(label_->GetAnchorNames(), "");
}

}  // namespace

// An object whose contents cannot be computed for the printer it is bound to.
class UncomputableObject : public TRectangle {
 public:
  using TRectangle::TRectangle;
  void RecalcContents() override { throw std::runtime_error("no value for this printer"); }
};

class UncomputableGroup : public TGroup {
 public:
  using TGroup::TGroup;
  void RecalcContents() override { throw std::runtime_error("no value for this printer"); }
};

TEST_F(TLabelPrinterBindingTest, ObjectsThatCannotBeComputedLeaveTheLabelAndTheirGroupDissolves) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  TObject* kept = label.AddObject(std::make_unique<TRectangle>(&label, label.NewObjectId()), false);
  TObject* failing = label.AddObject(std::make_unique<UncomputableObject>(&label, label.NewObjectId()), false);
  TObject* alone = label.AddObject(std::make_unique<TRectangle>(&label, label.NewObjectId()), false);
  auto* group = static_cast<TGroup*>(label.AddObject(std::make_unique<TGroup>(&label, label.NewObjectId()), false));
  group->AddMember(failing);
  group->AddMember(alone);
  failing->Select(true);
  label.Selection.Add(failing);

  boxes_.clear();
  label.Binding.ChangePrinter(true, false, false);
  // Message 1179 says so; the failed object is gone, and the group, left with one member, too.
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(label.GetObjects().Size(), 2u);
  EXPECT_EQ(alone->Group, nullptr);
  // Neither the failed object nor the dissolved group stays selected (selecting a member selects
  // its whole group, so the member that stays may stay selected).
  for (TObject* o : label.GetSelection()) {
    EXPECT_NE(o, failing);
    EXPECT_NE(o, static_cast<TObject*>(group));
  }
  EXPECT_EQ(label.GetZOrder(), (std::vector<TObject*>{kept, alone}));

  // A group that fails itself leaves; its members stay, no longer grouped.
  auto* failingGroup = static_cast<TGroup*>(
      label.AddObject(std::make_unique<UncomputableGroup>(&label, label.NewObjectId()), false));
  failingGroup->AddMember(kept);
  failingGroup->AddMember(alone);
  label.Binding.ChangePrinter(true, false, true);
  EXPECT_EQ(label.GetZOrder(), (std::vector<TObject*>{kept, alone}));
  EXPECT_EQ(kept->Group, nullptr);
  EXPECT_EQ(alone->Group, nullptr);
}

// A barcode whose stored text its engine refuses (here a wrong check digit) is no object that
// does not suit the printer: it stays on the label, marked invalid with the engine's reason, on
// every printer, and is valid again once its text is mended.
TEST_F(TLabelPrinterBindingTest, ABarcodeWhoseStoredTextCannotEncodeStaysOnTheLabelMarkedInvalid) {
  TLabel& label = *label_;
  static TBarServerBase engine{1, "", false, nullptr, false, 12};
  label.BarServer = std::make_unique<TLabelBarServer>(&engine);
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  label.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeEan13, 0);
  auto* b = static_cast<TBarcode*>(
      label.AddObject(std::make_unique<TBarcode>(&label, label.NewObjectId(), 500, 500), false));
  ASSERT_TRUE(b->SetContents(TKadroContents(std::string("4006381333931")), -1, 0));
  b->Contents = TKadroContents(std::string("4006381333932"));
  for (const char* printer : {"Dock 300", "Office Laser", "Dock 203"}) {
    SCOPED_TRACE(printer);
    boxes_.clear();
    ASSERT_TRUE(label.Binding.SetPrinterByName(printer));
    EXPECT_THAT(boxes_, ::testing::Not(::testing::Contains(LoadResString(1179))));
    ASSERT_EQ(label.GetObjects().Size(), 1u);
    EXPECT_EQ(b->Status, StatusWarning);
    EXPECT_NE(b->HintText.find(LoadResString(1110)), std::string::npos) << b->HintText;
    EXPECT_EQ(b->Contents.Narrow(), "4006381333932");
  }
  ASSERT_TRUE(b->SetContents(TKadroContents(std::string("4006381333931")), -1, 0));
  label.UpdateObjects();
  EXPECT_EQ(b->Status, StatusNormal);
}

// A label that does not fit the page of its new printer is made smaller to fit, and whoever looks
// at the label is told what it was and what it is now; a move that changes nothing says nothing.
TEST_F(TLabelPrinterBindingTest, ALabelMadeSmallerForItsPrinterSaysSo) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Office Laser");
  label.Binding.ChangePrinter(false, false, true);
  TLabelSettings& s = label.Settings;
  s.LabelSizeX = 20320;  // 8 x 6 in
  s.LabelSizeY = 15240;
  s.LabelOffsetX = s.LabelOffsetY = 0;
  s.WebX = s.WebY = 1;
  s.SetupUnitValues(&label);
  s.ULabelSizeX.ConvertTo(TUnit::In);
  boxes_.clear();
  ASSERT_TRUE(label.Binding.SetPrinterByName("Dock 203"));
  EXPECT_LT(s.LabelSizeX, 20320);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_THAT(boxes_[0], testing::HasSubstr(LoadResString(Msg::LabelShrunkForPrinter)));
  EXPECT_THAT(boxes_[0], testing::HasSubstr(" x 6.000 in (8.000 x 6.000 in)"));
  // A printer a little wider cuts it a little less, and says what it is now against what it was
  // designed as; one with room gives the label back its size without a word.
  const long cut = s.LabelSizeX;
  boxes_.clear();
  ASSERT_TRUE(label.Binding.SetPrinterByName("Dock 300"));
  EXPECT_GT(s.LabelSizeX, cut);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_THAT(boxes_[0], testing::HasSubstr(" x 15.24 cm (20.32 x 15.24 cm)"));
  boxes_.clear();
  ASSERT_TRUE(label.Binding.SetPrinterByName("Dock 300"));
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
  ASSERT_TRUE(label.Binding.SetPrinterByName("Office Laser"));
  EXPECT_EQ(s.LabelSizeX, 20320);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
}

TEST_F(TLabelPrinterBindingTest, MessagesCollectedWhileBindingAreReportedOnceAndAPlainPrinterHasNoCutter) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Office Laser");
  label.Settings.CutterMode = true;
  label.Binding.AddPendingPrinterMessage(1179);
  boxes_.clear();
  label.Binding.ChangePrinter(false, false, false);
  // The list is emptied at the start of each binding: nothing to report.
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(label.Settings.CutterMode);
  EXPECT_EQ(kadro::platform::toolbars::KBarsState().printerName, "");  // the bars were never started

  kadro::platform::toolbars::KBarsInit(6, 9, "", 0, "", "");
  label.Binding.SetPrinterByName("Dock 203");
  EXPECT_EQ(kadro::platform::toolbars::KBarsState().printerName, "Dock 203");
  kadro::platform::toolbars::KBarsReset();
}

// Two colour planes live only on a printer that prints them: elsewhere the second colour goes to
// the back side; a page fitted to the label on such a printer turns two sides into two colours.
TEST_F(TLabelPrinterBindingTest, TwoColoursBecomeTwoSidesOnAPrinterWithoutThemAndBack) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 300");
  label.Binding.ChangePrinter(false, false, true);
  TObject* first = label.AddObject(std::make_unique<TRectangle>(&label, label.NewObjectId()), false);
  TObject* second = label.AddObject(std::make_unique<TRectangle>(&label, label.NewObjectId()), false);
  first->Side = 0;
  second->Side = 1;
  label.Settings.TwoSided = true;
  label.Settings.CurrentSide = 1;
  label.Binding.ChangePrinter(false, false, true);  // the 300 dpi model prints two colours
  EXPECT_TRUE(label.Settings.TwoSided);
  EXPECT_EQ(second->Side, 1);

  ASSERT_TRUE(label.Binding.SetPrinterByName("Office Laser"));
  EXPECT_FALSE(label.Settings.TwoSided);
  EXPECT_EQ(label.Settings.CurrentSide, 0);
  EXPECT_EQ(label.Settings.PlaneCount, 2);
  EXPECT_EQ(first->PageNumber, 1);
  EXPECT_EQ(second->PageNumber, 2);
  EXPECT_EQ(second->Side, 0);

  label.Printer.SetPrinterByName("Dock 300");
  label.Settings.CurrentPlane = 2;
  label.Binding.FitPageToLabel = true;
  label.Binding.ChangePrinter(false, false, true);
  EXPECT_TRUE(label.Settings.TwoSided);
  EXPECT_EQ(label.Settings.CurrentSide, 1);
  EXPECT_EQ(label.Settings.CurrentPlane, 1);
  EXPECT_EQ(second->PageNumber, 1);
  EXPECT_EQ(second->Side, 1);
  EXPECT_EQ(first->Side, 0);
}

TEST_F(TLabelPrinterBindingTest, ANewLabelGetsAMarkerLineAlongItsTrailingEdgeWhenThePreferenceAsks) {
  DeskTop.CreateLineMarker = true;
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  DeskTop.CreateLineMarker = false;
  TObject* line = label.FindObjectByName("Marker Line");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->MarkerLine);
  EXPECT_TRUE(label.HasMarkerLine);
  const long y = label.Settings.LabelSizeY - 1200 - 300;
  EXPECT_EQ(line->Rect.left, 0);
  EXPECT_EQ(line->Rect.top, y);
  EXPECT_EQ(line->Rect.right, label.Settings.LabelSizeX);
  EXPECT_EQ(line->Rect.bottom, y + 300);
  // A later binding keeps the one line where the label's size puts it.
  label.Settings.LabelSizeY -= 1000;
  label.Binding.ChangePrinter(false, false, true);
  EXPECT_EQ(label.GetObjects().Size(), 1u);
  EXPECT_EQ(line->Rect.top, y - 1000);
}

TEST_F(TLabelPrinterBindingTest, TheDriversPaperCodeIsFoundBySizeAndFormName) {
  TKadroPrinter office("Office Laser");
  const auto papers = kadro::platform::PaperList(office.GetInfo());
  ASSERT_FALSE(papers.empty());
  const auto& standard = *std::find_if(papers.begin(), papers.end(), [](const auto& p) { return p.Id < 256; });
  DEVMODE dm = DEVMODE::Make("Office Laser", 0);
  dm.SetPaperWidth(standard.Width);
  dm.SetPaperLength(standard.Length);
  EXPECT_EQ(FindDriverPaperCode(office, dm), standard.Id);
  dm.SetFormName(standard.Name);
  EXPECT_EQ(FindDriverPaperCode(office, dm), standard.Id);
  dm.SetPaperWidth(static_cast<int16_t>(standard.Width + 1));
  EXPECT_EQ(FindDriverPaperCode(office, dm), 0);  // no paper of that size
}

TEST_F(TLabelPrinterBindingTest, ATextWhoseVariableWentMissingShowsCountedSampleCharacters) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  auto* text = static_cast<TText*>(label.AddObject(
      std::unique_ptr<TObject>(CreateObjectOfKind(&label, KindText, label.NewObjectId())), false));
  text->Contents = TKadroContents("XYZW");
  text->VariableID = 10007;  // no such variable in the label
  label.UnresolvedVarLinks = true;
  label.Binding.ChangePrinter(false, false, true);
  // Without a format the characters are the digits, counted from the second one.
  EXPECT_EQ(text->Contents.Narrow(), "1234");
}

TEST_F(TLabelPrinterBindingTest, NewUnitsMeasureATextsFrameAgainOnThePrinter) {
  TLabel& label = *label_;
  label.Printer.SetPrinterByName("Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  auto* text = static_cast<TText*>(label.AddObject(
      std::unique_ptr<TObject>(CreateObjectOfKind(&label, KindText, label.NewObjectId())), false));
  // A printer font with a list of sizes: the frame is the size step nearest the point size.
  for (LOGFONT* f : {&text->Font, &text->ChosenFont}) {
    std::memset(f->lfFaceName, 0, sizeof f->lfFaceName);
    std::memcpy(f->lfFaceName, "Font A", 6);
  }
  text->PtSizeY = 240;
  text->Contents = TKadroContents("Frame");
  text->RecalcContents();
  text->RemeasureForPrinter(false);
  ASSERT_EQ(text->FontKind, TText::SizeListFont);
  const int32_t measured = text->ResizeData.VSizes.Current;
  ASSERT_GT(measured, 0);
  // A stale step is kept while the units stay, and measured again when they are reset.
  text->ResizeData.VSizes.Current = 0;
  label.Binding.ChangePrinter(false, false, true);
  EXPECT_EQ(text->ResizeData.VSizes.Current, 0);
  label.Binding.ChangePrinter(true, false, true);
  EXPECT_EQ(text->ResizeData.VSizes.Current, measured);
}

#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"

namespace {

// A sheet of address labels (3 across of 66.7 mm with 3.2 mm between them, 4.8 mm in) fits US
// Letter but not A4. Saved for a plain printer whose own paper is A4 and opened again, it gets its
// Letter back and keeps its three columns. The paper is chosen as the page set-up chooses it: its
// code with its width and length (sizes in the settings stand for themselves, whatever the code).
TEST_F(TLabelPrinterBindingTest, ASavedSheetGetsItsPaperBackOnAPlainPrinter) {
  {
    const std::string path = InHome("sheet.lbl");
    kadroDocManager manager(dmMDI, nullptr, {});
    {
      kadroDocument doc(nullptr, &manager);
      doc.SetDocPath(path);
      TLabel& label = *doc.GetLabel();
      label.Printer.SetPrinterByName("Office Laser");
      DEVMODE& dm = label.Printer.GetDevMode();
      dm.SetPaperSize(1);
      dm.SetPaperWidth(2159);
      dm.SetPaperLength(2794);
      label.Binding.ChangePrinter(false, false, true);
      TLabelSettings& s = label.Settings;
      s.SheetPaper = true;
      s.LabelSizeX = 6670, s.LabelSizeY = 2540, s.GapX = 320, s.GapY = 0;
      s.LabelOffsetX = 480, s.LabelOffsetY = 1270;
      s.WebX = 3, s.WebY = 10;
      s.SetupUnitValues(&label);
      label.Binding.ChangePrinter(false, false, true);
      EXPECT_EQ(s.WebX, 3);
      EXPECT_NEAR(s.PhysPageSizeX, 21590, 10);
      doc.SetDirty(true);
      ASSERT_TRUE(doc.Commit(true));
    }
    kadroDocument opened(nullptr, &manager);
    opened.SetDocPath(path);
    ASSERT_TRUE(opened.InitDoc() && opened.Open(0));
    TLabel& label = *opened.GetLabel();
    label.Binding.ChangePrinter(false, false, true);
    const TLabelSettings& s = label.Settings;
    EXPECT_EQ(label.Printer.GetDevice(), "Office Laser");
    EXPECT_EQ(label.Printer.GetDevMode().dmPaperSize(), 1);
    EXPECT_NEAR(s.PhysPageSizeX, 21590, 10);
    EXPECT_NEAR(s.PhysPageSizeY, 27940, 10);
    EXPECT_EQ(s.WebX, 3);
    EXPECT_EQ(s.WebY, 10);
    EXPECT_EQ(s.LabelOffsetX, 480);
  }
}

}  // namespace
