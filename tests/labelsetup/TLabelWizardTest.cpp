// The new-label wizard run without a display on labels bound to our label printers: the page
// flow, the printer's papers, the stock page with our stock server, store and recall, the
// rotation word in the driver's settings, the preview picture, and what Finish writes.
#include "labelsetup/TLabelWizard.h"

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/TLabelPreview.h"
#include "platform/framework/SysColors.h"
#include "objects/TObject.h"
#include "objects/TRectangle.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "platform/resources/ResourceModule.h"
#include "platform/servers/StockManagerServer.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TUnitEdit.h"
#include "richobjects/TBarcode.h"
#include "printer/TKadroPrinters.h"
#include "services/ErrorReport.h"
#include "services/MessageFormat.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TIStockManagerProxy.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using kadro::platform::RegisterAutoServer;
using kadro::platform::StockManagerServer;
using kadro::platform::UnregisterAutoServer;

// Gives each test two label printers, a folder of stocks behind a real stock server, and a label
// bound to Dock 203. Run executes the wizard with a function in the user's place; tests then look
// at the label, at the wizard's scratch state from inside that function, or at SilentError. Much
// of this is global (printers, DeskTop, ResModule, the server's registration), so what SetUp
// changes TearDown has to put back.
class TLabelWizardTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
    ResModule = module_->Resources();
    kadro::platform::AddPrinter(kadro::test::LabelPrinter("Dock 300", "kadro-tl300r.model", InHome("dock300.prn")));
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    stocks_ = InHome("stocks");
    std::filesystem::create_directories(stocks_ + "/Thermal");
    // The factory holds this fixture and reads stocks_ when a server is asked for, so the
    // registration must end before the fixture does.
    RegisterAutoServer(TIStockManagerProxy::ProgId, [this] {
      return std::make_shared<StockManagerServer>(std::vector<std::string>{stocks_});
    });
    // In silent mode an error is recorded in SilentError, where the tests read its id and detail.
    SilentMode = true;
    SilentError = {};
    DeskTop = TDeskTop();
    // A set bit means the walk page by page, a cleared one the dialog mode. Both are set, so new
    // and existing labels start as a wizard unless a test changes it.
    DeskTop.WizardUsage |= TLabelWizard::ShowModeBit | TLabelWizard::NewLabelShowModeBit;
    label = std::make_unique<TLabel>(false);
    BindTo("Dock 203");
  }
  void TearDown() override {
    // The responder refers to the arguments of the last Run, which no longer exist, so it is taken
    // out before anything else is dismantled.
    SetDialogResponder(nullptr);
    label.reset();
    ResModule = nullptr;
    SilentMode = false;
    SilentError = {};
    ExtKadroError().Clear();
    // The proxy is let go before its server's registration is withdrawn, and the label above goes
    // before its printers are forgotten.
    StockManagerProxy.reset();
    UnregisterAutoServer(TIStockManagerProxy::ProgId);
    kadro::test::ForgetLabelPrinters();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }

  // Assigning the printer is half of the work; ChangePrinter then lets the label's binding follow
  // it. The assertion leaves only this helper, so after a failure the calling test still runs on.
  void BindTo(const std::string& printer) {
    label->GetPrinter() = TKadroPrinter(printer);
    ASSERT_TRUE(label->GetPrinter().IsValid());
    label->Binding.ChangePrinter(true, false, true);
  }
  // The folder is the stock's type and the file name its name, the same path that tests use to
  // remove a stock. Binary mode keeps the \r\n line ends as they are written.
  void WriteStock(const std::string& type, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(stocks_ + "/" + type);
    std::ofstream(stocks_ + "/" + type + "/" + name + ".stock", std::ios::binary) << text;
  }

  // Runs the wizard; act plays the user and answers the button pressed last.
  int Run(const std::function<int(TLabelWizard&)>& act, bool newLabel = false, TLabel* on = nullptr) {
    // Dialogs the wizard opens (the stock manager's window) are answered by otherDialog.
    SetDialogResponder([&](TWindow& w) {
      // The window's type decides who answers: the wizard goes to act, other windows go to
      // otherDialog, and without one they are cancelled so that no test hangs on them.
      if (auto* wizard = dynamic_cast<TLabelWizard*>(&w)) return act(*wizard);
      return otherDialog ? otherDialog(w) : IDCANCEL;
    });
    // A test that works on a document's label passes it as on; otherwise the fixture's label is
    // set up.
    TLabelWizard wizard(nullptr, on ? on : label.get(), module_.get(), newLabel);
    return wizard.Execute();
  }
  // Gives a negative index when the text isn't in the list; tests use that to show that an entry
  // is absent.
  static int Row(TComboBox* list, const std::string& text) { return list->FindExactString(text); }
  // A small picture in a PNG file.
  static std::string WritePicture(const std::string& path) {
    TDib dib(4, 3, 24);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) dib.SetPixel(x, y, RGB(40 * x, 60 * y, 200));
    const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(dib);
    return WriteFile(path, std::string(png.begin(), png.end()));
  }

  // Enters a length in millimetres whatever unit the edit shows: its unit is converted first, so
  // the number is read as millimetres. The WM_KILLFOCUS stands for the user leaving the field,
  // which is when the wizard takes the value over and adjusts what depends on it.
  static void Type(TUnitEdit* edit, double mm) {
    TUnit u = edit->GetUnit();
    u.ConvertTo(TUnit::Mm);
    u.SetValue(mm);
    edit->SetUnit(u);
    edit->SendMessage(WM_KILLFOCUS, 0, 0);
  }
  // The same for whole numbers: the value counts once the field has lost the focus.
  static void Count(TExNumEdit* edit, int n) {
    edit->SetValue(n);
    edit->SendMessage(WM_KILLFOCUS, 0, 0);
  }
  // Reads a length in hundredths of a millimetre, so what Type enters as 40 comes back as 4000.
  static long Logical(const TUnitEdit* edit) { return edit->GetUnit().GetIntValue(); }

  std::function<int(TWindow&)> otherDialog;
  std::unique_ptr<TModule> module_;
  std::unique_ptr<TLabel> label;
  std::string stocks_;
};

// The measures agree with each other, and a change to one needs the others: across 2 + 25 + 6 + 25
// + 2 = 60 mm, down 1.5 + 40 + 1.5 = 43 mm. PaperSizeX and PaperSizeY give the same paper in
// hundredths of a millimetre.
const char kThermalRoll[] =
    "StockFlags=16\r\nPaperFormat=256\r\nPaperSizeX=6000\r\nPaperSizeY=4300\r\nUnitType=3\r\nSheets=0\r\n"
    "UPaperSizeX=60\r\nUPaperSizeY=43\r\nULabelSizeX=25\r\nULabelSizeY=40\r\nULabelOffsetX=2\r\n"
    "ULabelOffsetY=1.5\r\nULabelOffsetR=2\r\nULabelOffsetB=1.5\r\nUGapX=6\r\nUGapY=0\r\nWEBX=2\r\nWEBY=1\r\n"
    "URadiusX=1\r\nURadiusY=1\r\nDescription=Two across\r\nAuthor=kadro\r\n";

// The two-across roll with other stock flags.
std::string Flagged(int flags) {
  // Everything up to the first line end is replaced, so StockFlags has to stay the first line of
  // the roll's text.
  std::string text = kThermalRoll;
  text.replace(0, text.find("\r\n"), "StockFlags=" + std::to_string(flags));
  return text;
}

TEST_F(TLabelWizardTest, WalksAllPagesInOrderWithFinishEverywhere) {
  std::vector<int> pages;
  // The first two flags start at the wrong value, so they pass only if the wizard was really
  // asked. The third gathers over all rounds and therefore starts true.
  bool backOnFirst = true, nextOnLast = true, finishEverywhere = true;
  const int answer = Run([&](TLabelWizard& w) {
    backOnFirst = w.BackButton()->IsWindowEnabled();
    // Eight rounds for six pages: the last presses of Next come on page 5 and must leave the
    // wizard there, hence the repeated 5 at the end of the list.
    for (int i = 0; i < 8; ++i) {
      pages.push_back(w.GetCurrentPage());
      finishEverywhere = finishEverywhere && w.FinishButton()->IsWindowEnabled();
      w.NextClicked();
    }
    nextOnLast = w.NextButton()->IsWindowEnabled();
    return IDCANCEL;
  });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_FALSE(backOnFirst);
  EXPECT_FALSE(nextOnLast);
  EXPECT_TRUE(finishEverywhere);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5}));
}

// A copy of a shipped model with one line replaced, declared as a printer of its own.
std::string DeclareChangedModel(const std::string& home, const std::string& printer, const std::string& shipped,
                                const std::string& line, const std::string& replacement) {
  std::ifstream in(kadro::platform::LabelPrinterModelPath(shipped));
  std::string text(std::istreambuf_iterator<char>(in), {});
  const size_t at = text.find(line);
  // An ASSERT can't be used in a function that returns a value, so the failure is noted here and
  // the replacement skipped by the test below.
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.replace(at, line.size(), replacement);
  const std::string path = home + "/" + printer + ".model";
  std::ofstream(path) << text;
  kadro::platform::AddPrinter(kadro::test::LabelPrinter(printer, path, home + "/" + printer + ".prn"));
  // A printer added after SetUp is followed by this call before a label is bound to it; keep that
  // order in new tests.
  VerifyPrinters(nullptr, false);
  return path;
}

TEST_F(TLabelWizardTest, FinishWritesTheLayoutAndAUserPaperThatFollowsTheLabels) {
  const int answer = Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    // Our printer offers its own size: the four-margin layout is open, and the paper follows.
    EXPECT_EQ(w.Papers().Ids[static_cast<size_t>(c.Papers->GetSelIndex())], 256);
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(c.LabelWidth, 40);
    Type(c.LabelHeight, 30);
    w.SelectPage(TBaseLabelDlg::PageLayout);
    EXPECT_TRUE(c.FourMargins->IsWindowEnabled());
    c.FourMargins->Click();
    // The gap across has a meaning only between labels, so its field opens with the second label;
    // the count must come before the gap.
    Count(c.Across, 2);
    EXPECT_TRUE(c.GapAcross->IsWindowEnabled());
    Type(c.GapAcross, 3);
    for (TUnitEdit* e : {c.LeftMargin, c.RightMargin, c.TopMargin, c.BottomMargin}) Type(e, 2);
    // 2 + 40 + 3 + 40 + 2 across, 2 + 30 + 2 down.
    EXPECT_EQ(Logical(c.PaperWidth), 8700);
    EXPECT_EQ(Logical(c.PaperHeight), 3400);
    return TWizzard::FinishId;
  });
  ASSERT_EQ(answer, IDOK);
  const TLabelSettings& s = label->GetSettings();
  EXPECT_EQ(s.WebX, 2);
  EXPECT_EQ(s.WebY, 1);
  EXPECT_EQ(s.LabelSizeX, 4000);
  EXPECT_EQ(s.LabelSizeY, 3000);
  EXPECT_EQ(s.GapX, 300);
  EXPECT_EQ(s.LabelOffsetX, 200);
  EXPECT_FALSE(s.SheetPaper);
  const DEVMODE& dm = label->GetPrinter().GetDevMode();
  // The printer's settings count in tenths of a millimetre, the wizard in hundredths: 8700 becomes
  // 870 and 3400 becomes 340.
  EXPECT_EQ(dm.dmPaperSize(), 256);
  EXPECT_EQ(dm.dmPaperWidth(), 870);
  EXPECT_EQ(dm.dmPaperLength(), 340);
}

TEST_F(TLabelWizardTest, CancelLeavesTheLabelAsItWas) {
  const long width = label->GetSettings().LabelSizeX;
  // The bytes are copied before the run, so the comparison covers the whole of the printer's
  // settings and not just the orientation that the test turns. The wizard works on a scratch
  // printer and a record of its own; Cancel has to leave both behind.
  const std::vector<uint8_t> devMode = label->GetPrinter().GetDevMode().Bytes();
  Run([&](TLabelWizard& w) {
    for (int i = 0; i < 5; ++i) w.NextClicked();
    Type(w.Controls().LabelWidth, 12);
    w.Controls().Landscape->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(label->GetSettings().LabelSizeX, width);
  EXPECT_EQ(label->GetPrinter().GetDevMode().Bytes(), devMode);
}

TEST_F(TLabelWizardTest, ARefusedFinishShowsTheOffendingControlAndItsMessage) {
  struct Case {
    std::function<void(const TBaseLabelDlg::TControls&)> edit;
    long message;
    int focus;
  };
  // A width of 0 is refused with 1360 and leads to the width field. A radius of 30 mm is more than
  // half of either side of the 50 x 30 label and is refused with 1009; focus 0 means that page and
  // focus are not checked for it.
  const Case cases[] = {
      {[](const auto& c) { Type(c.LabelWidth, 0); }, 1360, TBaseLabelDlg::IdLabelWidth},
      {[](const auto& c) { Type(c.RadiusX, 30); }, 1009, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Cleared for each case, or the message of the case before could be taken for this one's.
    SilentError = {};
    int page = -1;
    int focus = 0;
    const int answer = Run([&](TLabelWizard& w) {
      for (int k = 0; k < 5; ++k) w.NextClicked();
      Type(w.Controls().LabelWidth, 50);
      Type(w.Controls().LabelHeight, 30);
      w.SelectPage(0);
      cases[i].edit(w.Controls());
      // Back to page 0 before finishing, so that a move to the label page can only come from the
      // refusal.
      w.SelectPage(0);
      // Finish is pressed while the responder is still running: a refused wizard stays open, and
      // its page and focus can be read before the cancel closes it.
      w.FinishClicked();
      page = w.GetCurrentPage();
      focus = TWindow::GetFocus() ? TWindow::GetFocus()->GetId() : 0;
      return IDCANCEL;
    });
    EXPECT_EQ(answer, IDCANCEL) << i;
    EXPECT_EQ(SilentError.ErrorID, cases[i].message) << i;
    if (cases[i].focus != 0) {
      EXPECT_EQ(page, TBaseLabelDlg::PageLabel) << i;
      EXPECT_EQ(focus, cases[i].focus) << i;
    }
  }
}

TEST_F(TLabelWizardTest, APaperOfTheDriversOwnWithoutASizeTakesThePrintersPage) {
  DEVMODE& dm = label->GetPrinter().GetDevMode();
  // The user-defined paper with both sides 0 tells nothing about its size, which leaves the
  // printer's page as the only source.
  dm.SetPaperSize(256);
  dm.SetPaperWidth(0);
  dm.SetPaperLength(0);
  TKadroPrintDC dc(label->GetPrinter().GetInfo(), dm);
  ASSERT_TRUE(dc.IsValid());
  // HORZSIZE and VERTSIZE are whole millimetres and the paper list holds tenths, hence the factor
  // 10: a page 100 mm wide would be listed as 1000.
  const TPaperSize page{10L * dc.GetDeviceCaps(HORZSIZE), 10L * dc.GetDeviceCaps(VERTSIZE)};
  // If the device gave 0 here, a paper without a size would match and the test would prove
  // nothing.
  ASSERT_GT(page.Width, 0);
  Run([&](TLabelWizard& w) {
    const int sel = w.Controls().Papers->GetSelIndex();
    EXPECT_EQ(w.Papers().Ids[static_cast<size_t>(sel)], 256);
    EXPECT_EQ(w.Papers().Sizes[static_cast<size_t>(sel)], page);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, AStandardPaperForcesTwoMarginsAndSnapsItsSize) {
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  BindTo("Office");
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    const int sel = c.Papers->GetSelIndex();
    EXPECT_GE(sel, 0);
    // The responder returns an int, so ASSERT isn't available; this return keeps a -1 from being
    // used as an index.
    if (sel < 0) return IDCANCEL;
    EXPECT_EQ(w.Papers().Ids[static_cast<size_t>(sel)], 9);
    // Paper 9 is A4, listed in tenths as 2100 x 2970. The width field below holds the same 210 mm
    // in hundredths, 21000.
    EXPECT_EQ(w.Papers().Sizes[static_cast<size_t>(sel)], (TPaperSize{2100, 2970}));
    EXPECT_EQ(c.TwoMargins->GetCheck(), BF_CHECKED);
    // A right and a bottom margin would let the paper follow the labels, which a standard paper
    // can't do, so that layout and its field stay closed.
    EXPECT_FALSE(c.FourMargins->IsWindowEnabled());
    EXPECT_FALSE(c.RightMargin->IsWindowEnabled());
    EXPECT_EQ(Logical(c.PaperWidth), 21000);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, ChoosingAPrinterOffersItsPapersAndBindsTheLabelOnFinish) {
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  Run([&](TLabelWizard& w) {
    auto* printers = w.Controls().Printers;
    const int office = printers->FindExactString("Office");
    EXPECT_GE(office, 0);
    // Picking a row acts like the user's choice: the scratch printer changes and the papers are
    // listed anew, while the label's own printer changes only with Finish.
    printers->Pick(office);
    EXPECT_EQ(w.ScratchPrinter().GetDevice(), "Office");
    EXPECT_EQ(w.Controls().Papers->GetCount(), 3);
    // The same printer again changes nothing.
    const std::vector<uint8_t> before = w.ScratchPrinter().GetDevMode().Bytes();
    printers->Pick(office);
    EXPECT_EQ(w.ScratchPrinter().GetDevMode().Bytes(), before);
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(w.Controls().LabelWidth, 50);
    Type(w.Controls().LabelHeight, 30);
    return TWizzard::FinishId;
  });
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Office");
}

// Finishing on our label printer with its user-defined paper, coming from a printer whose paper
// was a standard one, gives the barcodes that the old printer took as pictures back to the
// printer; coming from a label printer whose paper was already user-defined leaves them so.
TEST_F(TLabelWizardTest, APaperThatBecameUserDefinedOnAnotherPrinterGivesTheBarcodesBack) {
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  struct Case {
    const char* from;
    bool stillPicture;
  };
  // Both cases finish on Dock 300 with the user-defined paper; only the paper they come from
  // differs. From Office's standard paper the mark is cleared, from Dock 203's user-defined one it
  // stays.
  for (const Case& c : {Case{"Office", false}, Case{"Dock 203", true}}) {
    SCOPED_TRACE(c.from);
    BindTo(c.from);
    auto* barcode = new TBarcode(label.get(), label->NewObjectId(), 500, 500);
    // The label owns the barcode from here on. The plain pointer is good until RemoveObject at the
    // end of the round, which also keeps this barcode out of the next case.
    label->AddObject(std::unique_ptr<TObject>(barcode), false);
    ASSERT_TRUE(barcode->SetContents(TKadroContents("12345"), -1, 0));
    // Set by hand, this stands for an old printer that could print the barcode only as a picture.
    barcode->Description.ForcePicture = true;
    ASSERT_EQ(Run([&](TLabelWizard& w) {
                auto* printers = w.Controls().Printers;
                printers->Pick(printers->FindExactString("Dock 300"));
                // The printer's own paper size, whatever paper the old printer's settings brought.
                EXPECT_GE(w.Papers().FirstUserDefined(), 0);
                w.Controls().Papers->Pick(w.Papers().FirstUserDefined());
                return TWizzard::FinishId;
              }),
              IDOK);
    EXPECT_EQ(label->GetPrinter().GetDevice(), "Dock 300");
    EXPECT_EQ(barcode->Description.ForcePicture, c.stillPicture);
    label->RemoveObject(barcode, true);
  }
}

// A shown label bound to another printer by the set-up says so in the status bar at once.
TEST_F(TLabelWizardTest, FinishingOnAnotherPrinterShowsItsNameInTheStatusBar) {
  TWindow window(nullptr, "label");
  // The label borrows a window that lives only as long as this test. It is taken back right after
  // the run, before an assertion could leave the test and destroy the window while the label,
  // which belongs to the fixture, still points to it.
  label->Window = &window;
  label->SetZoomInitialised(true);
  EXPECT_EQ(label->ShowPrinterName(), "Dock 203");
  const int answer = Run([&](TLabelWizard& w) {
    auto* printers = w.Controls().Printers;
    printers->Pick(printers->FindExactString("Dock 300"));
    return TWizzard::FinishId;
  });
  label->Window = nullptr;
  ASSERT_EQ(answer, IDOK);
  EXPECT_EQ(label->PrinterPaneText, "Dock 300");
}

// A label that follows the default printer and gets another printer picked by hand keeps that
// printer: the pick is the user's choice, which the next change of the default must not undo.
TEST_F(TLabelWizardTest, AHandPickedPrinterIsKeptByALabelThatFollowedTheDefault) {
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  const std::string standard = kadro::platform::GetDefaultPrinter();
  // If Office were the default already, picking it would change nothing and the radio button would
  // have no reason to move.
  ASSERT_NE(standard, "Office");
  BindTo(standard);
  label->Settings.UseDefaultPrinter = true;
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    // The choice goes from the default to the label's own printer through the pick alone; no radio
    // button is clicked.
    EXPECT_TRUE(c.FollowDefault->GetCheck() == BF_CHECKED);
    c.Printers->Pick(c.Printers->FindExactString("Office"));
    EXPECT_TRUE(c.FixedPrinter->GetCheck() == BF_CHECKED);
    return TWizzard::FinishId;
  });
  EXPECT_FALSE(label->Settings.UseDefaultPrinter);
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Office");
}

// The choice between the label's own printer and the default one is never shown nor enabled, on
// any walk, in either show mode: the label's flag goes through unchanged.
TEST_F(TLabelWizardTest, ThePrinterChoiceIsHiddenOnEveryWalkAndTheFlagGoesThroughUnchanged) {
  struct Case {
    bool newLabel, dialogMode, follows;
  };
  for (const Case& k : {Case{true, false, true}, Case{false, false, true}, Case{true, true, false},
                        Case{false, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "new " << k.newLabel << " dialog " << k.dialogMode << " follows " << k.follows);
    // New and existing labels each have a bit of their own, so every case sets or clears the one
    // that its own run will look at and leaves the other as it was.
    const int bit = k.newLabel ? TLabelWizard::NewLabelShowModeBit : TLabelWizard::ShowModeBit;
    if (k.dialogMode)
      DeskTop.WizardUsage &= ~bit;
    else
      DeskTop.WizardUsage |= bit;
    label->Settings.UseDefaultPrinter = k.follows;
    // They start true, so the expectations of false hold only if the responder really read the
    // controls.
    bool shownFirst = true, shownAgain = true, enabled = true;
    const int answer = Run(
        [&](TLabelWizard& w) {
          const auto& c = w.Controls();
          EXPECT_EQ(w.IsDialogMode(), k.dialogMode);
          EXPECT_EQ(w.GetCurrentPage(), 0);
          shownFirst = c.FixedPrinter->IsWindowVisible() || c.FollowDefault->IsWindowVisible();
          enabled = c.FixedPrinter->IsWindowEnabled() || c.FollowDefault->IsWindowEnabled();
          // Another page and back: showing the printer page again must not bring them back.
          w.SelectPage(3);
          w.SelectPage(0);
          shownAgain = c.FixedPrinter->IsWindowVisible() || c.FollowDefault->IsWindowVisible();
          EXPECT_EQ(c.FollowDefault->GetCheck() == BF_CHECKED, k.follows);
          return TWizzard::FinishId;
        },
        k.newLabel);
    ASSERT_EQ(answer, IDOK);
    EXPECT_FALSE(shownFirst);
    EXPECT_FALSE(shownAgain);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(label->Settings.UseDefaultPrinter, k.follows);
  }
}

TEST_F(TLabelWizardTest, TheRotationWordIsWrittenWhereTheDriverSaysAndNowhereElse) {
  Run([&](TLabelWizard& w) {
    // A copy of the settings as they were; the bytes read after the call below are a reference
    // into the living scratch printer, so the two can be compared.
    DEVMODE before = w.ScratchPrinter().GetDevMode();
    w.SetDriverRotation(1);
    const std::vector<uint8_t>& after = w.ScratchPrinter().GetDevMode().Bytes();
    std::vector<uint8_t> expected = before.Bytes();
    // The model keeps the rotation 96 bytes before the end of the private area; the tail's
    // mode word (the tail's first two bytes) says the driver's data are in use.
    const size_t end = before.PrivateEnd();
    // Both words are stored low byte first: rotation 1 is 01 00 and mode 3 is 03 00. All other
    // bytes are taken from the old settings, so a write to a wrong place shows up as a difference.
    expected[end - 96] = 0x01;
    expected[end - 95] = 0x00;
    expected[end - 15] = 0x03;
    expected[end - 14] = 0x00;
    EXPECT_EQ(after, expected);
    return IDCANCEL;
  });
  // A position outside the private area is never written.
  DeclareChangedModel(InHome(""), "Far Away", "kadro-tl203.model", "Position = 96", "Position = 5000");
  BindTo("Far Away");
  Run([&](TLabelWizard& w) {
    const std::vector<uint8_t> before = w.ScratchPrinter().GetDevMode().Bytes();
    w.SetDriverRotation(1);
    EXPECT_EQ(w.ScratchPrinter().GetDevMode().Bytes(), before);
    return IDCANCEL;
  });
  // A printer of another driver has no rotation word.
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  BindTo("Office");
  Run([&](TLabelWizard& w) {
    const std::vector<uint8_t> before = w.ScratchPrinter().GetDevMode().Bytes();
    w.SetDriverRotation(1);
    EXPECT_EQ(w.ScratchPrinter().GetDevMode().Bytes(), before);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, ThePreviewCrossesALayoutThatDoesNotFitAndShowsNoPaperAsAPlainRectangle) {
  // A standard paper: its size is fixed, so nothing repairs a label that is too long.
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  BindTo("Office");
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(c.LabelWidth, 50);
    Type(c.LabelHeight, 30);
    EXPECT_FALSE(w.GetDoesNotFit());
    // The pointer is fetched once and read again after each change below: the wizard repaints the
    // same bitmap, so it shows the newest state.
    const TBitmap* picture = w.GetPreviewBitmap();
    EXPECT_NE(picture, nullptr);
    if (!picture) return IDCANCEL;
    const int cw = picture->Width(), ch = picture->Height();
    EXPECT_NE(picture->GetPixel(cw / 2, ch / 2), RGB(255, 0, 0));
    // 500 mm is far wider than the paper's 210. The centre and the point a quarter in from the
    // corner both lie on a diagonal of the picture, so red at both means a cross and not a single
    // spot.
    Type(c.LabelWidth, 500);
    EXPECT_TRUE(w.GetDoesNotFit());
    EXPECT_EQ(picture->GetPixel(cw / 2, ch / 2), RGB(255, 0, 0));
    EXPECT_EQ(picture->GetPixel(cw / 4, ch / 4), RGB(255, 0, 0));
    // A stock with a paper of no width: only the picture's frame.
    w.PaintLabelPreview(true, "UnitType=3\r\nUPaperSizeX=0\r\nUPaperSizeY=40\r\n");
    EXPECT_EQ(picture->GetPixel(cw / 2, ch / 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(picture->GetPixel(0, ch / 2), RGB(0, 0, 0)) << "the frame";
    return IDCANCEL;
  });
}

// The preview is the page as the label paints it: the first label in the label colour, the
// others in the colour of labels not being edited, each with its round corners.
TEST_F(TLabelWizardTest, ThePreviewIsThePagePaintedByTheLabel) {
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(c.LabelWidth, 40);
    Type(c.LabelHeight, 30);
    w.SelectPage(TBaseLabelDlg::PageLayout);
    c.FourMargins->Click();
    Count(c.Across, 2);
    Type(c.GapAcross, 4);
    Type(c.RadiusX, 6);
    Type(c.RadiusY, 6);
    // Across 2 + 40 + 4 + 40 + 2 = 88 mm, down 2 + 30 + 2 = 34 mm: the paper that the positions
    // below are reckoned on.
    for (TUnitEdit* e : {c.LeftMargin, c.RightMargin, c.TopMargin, c.BottomMargin}) Type(e, 2);
    const TBitmap* picture = w.GetPreviewBitmap();
    EXPECT_NE(picture, nullptr);
    if (!picture) return IDCANCEL;
    // The paper (88 x 34 mm) fitted across the picture, centred down it.
    const int cw = picture->Width(), ch = picture->Height();
    // Pixels per millimetre, from the width, which the paper fills. The rest of the height is
    // shared equally above and below and gives top.
    const double scale = static_cast<double>(cw) / 88;
    const int top = static_cast<int>((ch - 34 * scale) / 2);
    // Takes a point in millimetres from the paper's top left corner. The labels lie at x 2 to 42
    // and 46 to 86, so 22 and 66 are their centres and 44 is the middle of the gap.
    auto at = [&](double x, double y) { return picture->GetPixel(static_cast<int>(x * scale), top + static_cast<int>(y * scale)); };
    EXPECT_EQ(at(22, 17), DeskTop.LabelColor) << "the first label";
    EXPECT_EQ(at(66, 17), DeskTop.InactiveColor) << "the second label";
    EXPECT_EQ(at(44, 17), RGB(255, 255, 255)) << "the gap is the paper's";
    // Above and below the paper the dialog shows through: no black bands.
    EXPECT_GT(top, 4);
    for (int y : {2, top / 2, top - 2, ch - top / 2})
      EXPECT_EQ(picture->GetPixel(cw / 2, y), GetSysColor(COLOR_BTNFACE)) << "row " << y;
    // Corners of 6 mm: the paper shows at the second label's corner, the label a little inside.
    EXPECT_EQ(at(46.3, 2.3), RGB(255, 255, 255)) << cw << " x " << ch;
    EXPECT_EQ(at(49.5, 5.5), DeskTop.InactiveColor) << cw << " x " << ch;
    return IDCANCEL;
  });
}

// A printer that prints the second colour itself takes a label of two sides as one side whose
// back-side objects are marked for the second colour; finishing keeps that, nothing is lost.
TEST_F(TLabelWizardTest, FinishOnAColourPrinterMergesTheBackSideIntoTheSecondColour) {
  BindTo("Dock 300");
  // A reference into the label's settings, so the values read after each run are the ones that
  // Finish wrote.
  TLabelSettings& s = label->GetSettings();
  s.PlaneCount = 2;
  s.CurrentPlane = 2;
  s.TwoSided = false;
  auto* front = new TRectangle(label.get(), label->NewObjectId(), 100, 100, 500, 500, false, false, false);
  auto* back = new TRectangle(label.get(), label->NewObjectId(), 700, 100, 500, 500, false, false, false);
  front->PageNumber = 1;
  // PageNumber says which of the two sides an object is on. After the merge it is 1 for both
  // objects, and Side tells them apart: 0 for the front one, 1 for the one that was on the back.
  back->PageNumber = 2;
  label->AddObject(std::unique_ptr<TObject>(front), false);
  label->AddObject(std::unique_ptr<TObject>(back), false);
  ASSERT_EQ(Run([](TLabelWizard&) { return TWizzard::FinishId; }), IDOK);
  EXPECT_EQ(s.PlaneCount, 1);
  EXPECT_EQ(s.CurrentPlane, 1);
  EXPECT_TRUE(s.TwoSided) << "the driver prints the second colour";
  EXPECT_EQ(s.CurrentSide, 1) << "the back side was shown: the second colour is";
  EXPECT_EQ(front->PageNumber, 1);
  EXPECT_EQ(front->Side, 0);
  EXPECT_EQ(back->PageNumber, 1);
  EXPECT_EQ(back->Side, 1);
  // Again: the second colour stays as it is.
  ASSERT_EQ(Run([](TLabelWizard&) { return TWizzard::FinishId; }), IDOK);
  EXPECT_EQ(s.PlaneCount, 1);
  EXPECT_TRUE(s.TwoSided);
  EXPECT_EQ(back->Side, 1);
}

// On a printer that prints the second colour itself, a label that grows or shrinks keeps its
// second-colour objects at their distance from the right and bottom edges; the first colour's
// stay. The label remembers the page the set-up finished on.
TEST_F(TLabelWizardTest, FinishMovesTheSecondColourWithTheLabelsSizeAndRemembersThePage) {
  BindTo("Dock 300");
  TLabelSettings& s = label->GetSettings();
  s.PlaneCount = 1;
  s.TwoSided = true;
  auto* first = new TRectangle(label.get(), label->NewObjectId(), 100, 100, 500, 500, false, false, false);
  auto* second = new TRectangle(label.get(), label->NewObjectId(), 700, 100, 500, 500, false, false, false);
  second->Side = 1;
  label->AddObject(std::unique_ptr<TObject>(first), false);
  label->AddObject(std::unique_ptr<TObject>(second), false);
  // The first finish settles the label on the printer; a finish that changes nothing then moves
  // nothing.
  ASSERT_EQ(Run([](TLabelWizard&) { return TWizzard::FinishId; }), IDOK);
  // The size is taken after the first finish, since that one may still change it; the moves below
  // are measured from this state. The rectangles are copies for the same reason.
  const long width = s.LabelSizeX, height = s.LabelSizeY;
  const RECT settled = second->Rect, kept = first->Rect;
  ASSERT_EQ(Run([](TLabelWizard&) { return TWizzard::FinishId; }), IDOK);
  EXPECT_EQ(second->Rect, settled);
  ASSERT_EQ(Run([&](TLabelWizard& w) {
              const auto& c = w.Controls();
              w.SelectPage(TBaseLabelDlg::PageLabel);
              // The settings count in hundredths of a millimetre and Type takes millimetres. Less
              // 1000 is 10 mm narrower, plus 500 is 5 mm higher.
              Type(c.LabelWidth, (width - 1000) / 100.0);
              Type(c.LabelHeight, (height + 500) / 100.0);
              return TWizzard::FinishId;
            }),
            IDOK);
  ASSERT_EQ(s.LabelSizeX, width - 1000);
  ASSERT_EQ(s.LabelSizeY, height + 500);
  // The right edge came in by 1000 and the bottom went down by 500, so the object's left and top
  // change by just that. Its width is compared too, because it has to be moved and not stretched.
  EXPECT_EQ(second->Rect.left, settled.left - 1000);
  EXPECT_EQ(second->Rect.top, settled.top + 500);
  EXPECT_EQ(second->Rect.right - second->Rect.left, settled.right - settled.left);
  EXPECT_EQ(first->Rect, kept) << "the first colour stays";
  EXPECT_EQ(label->SetupPageFinished, TBaseLabelDlg::PageLabel);
}

TEST_F(TLabelWizardTest, TheSetUpOpensAgainOnThePageItWasFinishedOn) {
  // Finishing from the layout page is what makes the label remember it; the runs below are
  // cancelled and only look at where the wizard opens.
  ASSERT_EQ(Run([](TLabelWizard& w) {
              w.SelectPage(TBaseLabelDlg::PageLayout);
              return TWizzard::FinishId;
            }),
            IDOK);
  ASSERT_EQ(label->SetupPageFinished, TBaseLabelDlg::PageLayout);
  int opened = -1, back = -1;
  Run([&](TLabelWizard& w) {
    opened = w.GetCurrentPage();
    w.PrevClicked();
    back = w.GetCurrentPage();
    return IDCANCEL;
  });
  EXPECT_EQ(opened, TBaseLabelDlg::PageLayout);
  EXPECT_EQ(back, TBaseLabelDlg::PageLayout - 1) << "Back walks the pages before it";
  // The new-label road always starts with the printer.
  Run([&](TLabelWizard& w) {
    opened = w.GetCurrentPage();
    return IDCANCEL;
  }, true);
  EXPECT_EQ(opened, TBaseLabelDlg::PagePrinter);
}

TEST_F(TLabelWizardTest, TheShowModeBoxKeepsItsChoiceInTheRunsOwnBit) {
  for (bool newLabel : {true, false}) {
    // Both bits are set before each round. Checking the box clears the run's own bit only: 0x201
    // becomes 0x001 for a new label and 0x200 for an existing one.
    DeskTop.WizardUsage = 0x201;
    DeskTop.LabelSetupWizard = true;
    Run(
        [&](TLabelWizard& w) {
          // SetCheck only changes the box, so the handler of the click is called explicitly. The
          // run is then cancelled: the choice of mode is kept all the same, unlike changes to the
          // label.
          w.ShowModeBox()->SetCheck(BF_CHECKED);
          w.CBShowModeClicked();
          return IDCANCEL;
        },
        newLabel);
    if (newLabel) {
      EXPECT_EQ(DeskTop.WizardUsage, 0x001);
      EXPECT_FALSE(DeskTop.LabelSetupWizard);
    } else {
      EXPECT_EQ(DeskTop.WizardUsage, 0x200);
      EXPECT_TRUE(DeskTop.LabelSetupWizard);
    }
  }
}

TEST_F(TLabelWizardTest, AStockOfAnyTypeIsFetchedOnceAndAppliedWhenItsPageIsLeft) {
  WriteStock("Thermal", "Roll 1", kThermalRoll);
  std::string description;
  const int answer = Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageStock);
    EXPECT_EQ(c.StockTypes->GetString(0), LoadResString(9093));
    // This entry lists the stocks of all types at once, so each name carries its type in brackets.
    // With a single type chosen, as in the tests below, the bare name is listed.
    c.StockTypes->Pick(Row(c.StockTypes, LoadResString(9094)));
    const int roll = Row(c.StockNames, "Roll 1 (Thermal)");
    EXPECT_GT(roll, 0);
    c.StockNames->Pick(roll);
    // The second pick of the same row must not ask the server again; the count of 1 below proves
    // it.
    c.StockNames->Pick(roll);
    EXPECT_EQ(w.GetStockFetchCount(), 1);
    EXPECT_TRUE(w.IsStockPending());
    description = c.StockInfo->GetText();
    // A picked stock is only pending. Leaving the page applies it, which costs a second fetch, and
    // afterwards nothing is pending, so walking back and forth leaves the count at 2.
    w.NextClicked();
    EXPECT_EQ(w.GetCurrentPage(), TBaseLabelDlg::PagePaper);
    EXPECT_EQ(w.GetStockFetchCount(), 2);  // applied with its files
    // Back and forth again applies nothing more.
    w.PrevClicked();
    w.NextClicked();
    EXPECT_EQ(w.GetStockFetchCount(), 2);
    EXPECT_EQ(w.GetUnit(), TUnit::Mm);
    EXPECT_EQ(w.Record().LabelsAcross, 2);
    EXPECT_EQ(w.Record().LabelWidth.GetIntValue(), 2500);
    EXPECT_EQ(w.Record().GapAcross.GetIntValue(), 600);
    return TWizzard::FinishId;
  });
  ASSERT_EQ(answer, IDOK);
  // The description is made from the roll's label size and its Description line; both are searched
  // with their indent and line end.
  EXPECT_NE(description.find("    25 x 40 mm\r\n"), std::string::npos) << description;
  EXPECT_NE(description.find("    Two across\r\n"), std::string::npos) << description;
  const TLabelSettings& s = label->GetSettings();
  EXPECT_EQ(s.StockType, "Thermal");
  EXPECT_EQ(s.StockName, "Roll 1");
  EXPECT_TRUE(s.StockWarning);  // the stock asks for its level to be checked
  EXPECT_EQ(s.WebX, 2);
  EXPECT_EQ(s.LabelSizeX, 2500);
  // The temporary files of the fetches are gone.
  for (const auto& entry : std::filesystem::directory_iterator(kadro::platform::TempDir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.rfind("devmode", 0) == 0 || name.rfind("bgpic", 0) == 0) << name;
  }
}

TEST_F(TLabelWizardTest, AStockThatDoesNotSuitThePrinterKeepsTheWizardOnTheStockPage) {
  // 12mm reads 12: 0.12 mm of paper, below the printer's smallest.
  WriteStock("Thermal", "Tiny", "UnitType=3\r\nPaperFormat=256\r\nPaperSizeX=12mm\r\nPaperSizeY=4000\r\n"
                                "ULabelSizeX=10\r\nULabelSizeY=10\r\nWEBX=1\r\nWEBY=1\r\n");
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageStock);
    c.StockTypes->Pick(Row(c.StockTypes, "Thermal"));
    c.StockNames->Pick(Row(c.StockNames, "Tiny"));
    // The stock is fetched for its description when picked and judged only here. The refusal keeps
    // the page, puts the list back to its first row and forgets the chosen name, so that the next
    // press of Next doesn't apply it.
    w.NextClicked();
    EXPECT_EQ(SilentError.ErrorID, 1019);
    EXPECT_EQ(w.GetCurrentPage(), TBaseLabelDlg::PageStock);
    EXPECT_EQ(c.StockNames->GetSelIndex(), 0);
    EXPECT_TRUE(w.GetChosenStockName().empty());
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, TheServersFailureIsReportedWithItsTextAndCode) {
  WriteStock("Thermal", "Gone", kThermalRoll);
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageStock);
    c.StockTypes->Pick(Row(c.StockTypes, "Thermal"));
    // The file goes after the list was filled and before the name is picked: the wizard still
    // offers the stock, but the server can't find it any more.
    std::filesystem::remove(stocks_ + "/Thermal/Gone.stock");
    c.StockNames->Pick(Row(c.StockNames, "Gone"));
    EXPECT_FALSE(w.IsStockPending());
    return IDCANCEL;
  });
  EXPECT_EQ(SilentError.ErrorID, kadro::platform::kStockNotFound);
  // The server's own text is the report's detail.
  EXPECT_NE(SilentError.detailedMessage.find("The stock was not found"), std::string::npos) << SilentError.detailedMessage;
}

TEST_F(TLabelWizardTest, AStocksPictureReachesTheLabelOnlyWithASuccessfulFinish) {
  const std::string picture = WritePicture(InHome("ground.png"));
  const std::string other = InHome("keep.bmp");
  std::ofstream(other) << "not ours";
  WriteStock("Thermal", "Pictured",
             Flagged(24) + "HasBgPic=1\r\nShouldEmbedd=0\r\nBgPicPath=" + picture +
                 "\r\nShouldPrintBgPic=1\r\nBgPicMode=2\r\nBgPicRotation=5\r\n");
  // Picks the pictured stock and leaves the page, which is what applies it. Both runs below use
  // it, so they differ only in how they end.
  auto choose = [&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageStock);
    c.StockTypes->Pick(Row(c.StockTypes, "Thermal"));
    c.StockNames->Pick(Row(c.StockNames, "Pictured"));
    w.NextClicked();
  };
  // Refused (no label width), then cancelled: the label keeps its ground.
  Run([&](TLabelWizard& w) {
    choose(w);
    // The picture is already in the wizard's own state here. It reaches the label only with an
    // accepted Finish, so after the refusal and the cancel the label must still have none.
    EXPECT_TRUE(w.Background().Has);
    EXPECT_EQ(w.Background().Rotation, 0);  // code 5 is no rotation
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(w.Controls().LabelWidth, 0);
    w.FinishClicked();
    EXPECT_EQ(SilentError.ErrorID, 1360);
    return IDCANCEL;
  });
  EXPECT_FALSE(label->BackgroundPictureHas);
  EXPECT_TRUE(label->BackgroundPicturePath.empty());
  ASSERT_EQ(Run([&](TLabelWizard& w) {
              choose(w);
              return TWizzard::FinishId;
            }),
            IDOK);
  EXPECT_TRUE(label->BackgroundPictureHas);
  EXPECT_EQ(label->BackgroundPicturePath, picture);
  EXPECT_EQ(label->BackgroundPictureMode, 2);
  EXPECT_TRUE(label->BackgroundPictureFlag);
  // A definition naming a file the dialog did not make never loses that file.
  Run([&](TLabelWizard& w) {
    // Here the definition claims an embedded picture but names a file from outside. The dialog
    // cleans up temporary files of its own making and must not count this one among them.
    w.ApplyStockDefinition(Flagged(8) + "HasBgPic=1\r\nShouldEmbedd=1\r\nBgPic=" + other + "\r\n");
    return IDCANCEL;
  });
  EXPECT_TRUE(std::filesystem::exists(other));
}

// A stock whose linked picture the label could not draw says so (message 1064, the file named in
// the detail) whether the file is missing or holds no picture, and the rest of the stock applies.
// A linked stock picture that cannot serve is reported, and the detail says why: a missing file
// as missing, a file that is there as holding no picture, with the reader's reason.
TEST_F(TLabelWizardTest, AStocksLinkedPictureThatCannotServeIsReportedWithItsReason) {
  const std::string good = WritePicture(InHome("good.png"));
  const std::string png = ReadFile(good);
  const std::string missing = LoadResString(15030), noPicture = LoadResString(15031);
  // One good picture, one path without a file, and three files that exist but can't be read as a
  // picture: plain text, a PNG cut in half and an empty file. Only the last three come with a
  // reason from the reader.
  const struct {
    std::string file;
    bool reported;
    std::string detail;  // the detail's message, then the reason the reader gave
    std::string reason;
  } cases[] = {
      {good, false, "", ""},
      {InHome("missing.png"), true, missing, ""},
      {WriteFile(InHome("notes.png"), "only a text\n"), true, noPicture, "not a picture format"},
      {WriteFile(InHome("cut.png"), png.substr(0, png.size() / 2)), true, noPicture, "PNG data cut short"},
      {WriteFile(InHome("empty.png"), ""), true, noPicture, "the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SilentError = {};
    Run([&](TLabelWizard& w) {
      // The definition counts as applied even when its picture is refused; the picture's failure
      // is only reported.
      EXPECT_TRUE(w.ApplyStockDefinition(Flagged(8) + "HasBgPic=1\r\nShouldEmbedd=0\r\nBgPicPath=" + c.file +
                                         "\r\nBgPicMode=2\r\n"));
      return IDCANCEL;
    });
    EXPECT_EQ(SilentError.ErrorID, c.reported ? 1064 : 0);
    if (c.reported) {
      const std::string& shown = SilentError.detailedMessage;
      EXPECT_NE(shown.find(c.file), std::string::npos) << shown;
      EXPECT_NE(shown.find(c.detail), std::string::npos) << shown;
      // The two texts exclude each other: a file that is there must not be called missing, nor a
      // missing one be said to hold no picture.
      EXPECT_EQ(shown.find(c.detail == missing ? noPicture : missing), std::string::npos) << shown;
      // The reader's reason follows the detail's own words.
      if (!c.reason.empty()) {
        EXPECT_NE(shown.find(c.detail + " " + c.reason), std::string::npos) << shown;
      }
    }
  }
  // The picture is dropped; the stock's other settings stay.
  Run([&](TLabelWizard& w) {
    w.ApplyStockDefinition(Flagged(8) + "HasBgPic=1\r\nShouldEmbedd=0\r\nBgPicPath=" + InHome("notes.png") +
                           "\r\nBgPicMode=2\r\n");
    // The path is emptied, while the mode of 2 that came with the same definition is kept.
    EXPECT_TRUE(w.Background().Path.empty());
    EXPECT_EQ(w.Background().Mode, 2);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, WithoutUsableLocationsTheLabelPrintsNormally) {
  // The changed number makes the model's store location unusable, so this printer has nowhere to
  // store a label.
  DeclareChangedModel(InHome(""), "No Store", "kadro-tl203.model", "Location = Internal flash, 3",
                      "Location = Internal flash, 2");
  BindTo("No Store");
  // The label asks for store and recall, so normal printing in the record below is the wizard's
  // own decision and not just what the label brought along.
  label->SetStoreMode(1);
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.NextClicked();
    EXPECT_EQ(w.GetCurrentPage(), TBaseLabelDlg::PageStoreRecall);
    EXPECT_FALSE(c.StoreRecall->IsWindowEnabled());
    EXPECT_EQ(w.Record().NormalPrinting, 1);
    EXPECT_EQ(c.NormalPrinting->GetCheck(), BF_CHECKED);
    EXPECT_EQ(c.StoreHint->GetText(), LoadResString(9244));
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, StoreAndRecallOffersTheUsableLocationsAndWritesTheChoice) {
  BindTo("Dock 300");
  label->SetStoreMode(1);
  // No location has this name. The wizard has to fall back on the first row and not leave the list
  // without a selection.
  label->SetStoreLocation("Nowhere");
  const int answer = Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(c.LabelWidth, 50);
    Type(c.LabelHeight, 30);
    w.SelectPage(TBaseLabelDlg::PageStoreRecall);
    // Usable ones only, in table order; an unknown name gets the first.
    EXPECT_EQ(c.StoreLocations->GetCount(), 2);
    EXPECT_EQ(c.StoreLocations->GetSelIndex(), 0);
    EXPECT_EQ(c.StoreLocations->GetString(0), "Internal flash");
    EXPECT_TRUE(c.StoreRecall->IsWindowEnabled());
    // Switching to normal printing and back shows that the location list opens and closes with the
    // radio button; it has to be open again before a location is picked.
    c.NormalPrinting->Click();
    EXPECT_FALSE(c.StoreLocations->IsWindowEnabled());
    c.StoreRecall->Click();
    EXPECT_TRUE(c.StoreLocations->IsWindowEnabled());
    c.StoreLocations->Pick(Row(c.StoreLocations, "Memory card"));
    return TWizzard::FinishId;
  });
  ASSERT_EQ(answer, IDOK) << SilentError.ErrorID;
  EXPECT_EQ(label->GetSavedStoreRecallMode(), 1);
  // The index counts the usable locations from 0, so Memory card, the second row, is 1. Name and
  // index must tell of the same place.
  EXPECT_EQ(label->GetStoreLocationIndex(), 1);
  EXPECT_EQ(label->GetCurrentStoreLocation(), "Memory card");
}

TEST_F(TLabelWizardTest, SeveralLabelsAcrossWithdrawStoreAndRecallWithAReason) {
  BindTo("Dock 300");
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(c.LabelWidth, 30);
    w.SelectPage(TBaseLabelDlg::PageLayout);
    // The second label across is what withdraws store and recall; going back to one further down
    // brings the controls back in the same run.
    Count(c.Across, 2);
    w.SelectPage(TBaseLabelDlg::PageStoreRecall);
    const std::string reason = LoadResString(9239);
    // The hint's text has two places for the reason, and both get the same one here.
    EXPECT_EQ(c.StoreHint->GetText(), FormatMessageText(LoadResString(9243), {reason, reason}));
    EXPECT_FALSE(c.StoreRecall->IsWindowVisible());
    EXPECT_FALSE(c.StoreLocations->IsWindowVisible());
    // The longer hint takes the room of the hidden controls, down to the location list; back on
    // one label across it ends above the first radio again.
    EXPECT_EQ(c.StoreHint->Attr.Y + c.StoreHint->Attr.H, c.StoreLocations->Attr.Y);
    w.SelectPage(TBaseLabelDlg::PageLayout);
    Count(c.Across, 1);
    w.SelectPage(TBaseLabelDlg::PageStoreRecall);
    EXPECT_TRUE(c.StoreRecall->IsWindowVisible());
    EXPECT_EQ(c.StoreHint->Attr.Y + c.StoreHint->Attr.H, c.NormalPrinting->Attr.Y);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, TheSetUpSurvivesSavingAndOpeningTheLabel) {
  WriteStock("Thermal", "Roll 1", kThermalRoll);
  kadroDocManager manager{dmMDI, nullptr, {}};
  const std::string path = InHome("set-up.lbl");
  {
    // This document lives only inside the block, so what the second one shows below can have come
    // from the file alone.
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& l = *doc.GetLabel();
    l.GetPrinter() = TKadroPrinter("Dock 300");
    l.Binding.ChangePrinter(true, false, true);
    const int answer = Run(
        [&](TLabelWizard& w) {
          const auto& c = w.Controls();
          w.SelectPage(TBaseLabelDlg::PageStock);
          c.StockTypes->Pick(Row(c.StockTypes, "Thermal"));
          c.StockNames->Pick(Row(c.StockNames, "Roll 1"));
          w.NextClicked();
          c.UseStock->Check();
          w.SelectPage(TBaseLabelDlg::PageLayout);
          w.SelectPage(TBaseLabelDlg::PageLayout);
          // The roll brings two labels across, which would withdraw store and recall. The count
          // goes to 1 before that page is opened, so that its radio button can be used.
          Count(c.Across, 1);
          w.SelectPage(TBaseLabelDlg::PageStoreRecall);
          c.StoreRecall->Click();
          return TWizzard::FinishId;
        },
        false, &l);
    ASSERT_EQ(answer, IDOK);
    ASSERT_TRUE(doc.Commit(true));
  }
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(path);
  ASSERT_TRUE(doc.InitDoc());
  ASSERT_TRUE(doc.Open(0));
  TLabel& l = *doc.GetLabel();
  const TLabelSettings& s = l.Settings;
  EXPECT_EQ(s.StockType, "Thermal");
  EXPECT_EQ(s.StockName, "Roll 1");
  EXPECT_TRUE(s.IsLinkedToStock);
  // Still the roll's 25 x 40 mm: changing the count across doesn't touch the size of the single
  // label.
  EXPECT_EQ(s.LabelSizeX, 2500);
  EXPECT_EQ(s.LabelSizeY, 4000);
  EXPECT_EQ(l.GetSavedStoreRecallMode(), 1);
  EXPECT_EQ(l.GetPrinter().GetDevice(), "Dock 300");
}

// A label opened from its file shows its own margins in its first set-up; only a label just made
// starts from the printer's margins and paper (its set-up opens as the new-label wizard).
TEST_F(TLabelWizardTest, TheFirstSetUpOfAnOpenedLabelShowsItsOwnMargins) {
  kadroDocManager manager{dmMDI, nullptr, {}};
  const std::string path = InHome("margins.lbl");
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& l = *doc.GetLabel();
    l.GetPrinter() = TKadroPrinter("Dock 300");
    l.Binding.ChangePrinter(true, false, true);
    // Odd values on purpose: margins of 7.2 and 15.1 mm are unlikely to be what a printer would
    // propose, so finding them in the wizard means that they came from the file.
    l.Settings.LabelOffsetX = 720;
    l.Settings.LabelOffsetY = 1510;
    l.Settings.LabelSizeX = 3000;
    l.Settings.LabelSizeY = 2000;
    l.Settings.SetupUnitValues(&l);
    ASSERT_TRUE(doc.Commit(true));
  }
  std::vector<std::pair<long, long>> shown;
  std::vector<bool> asNew;
  TLabelEditorHooks hooks = LabelEditorHooks();
  // Stands in for the program's own way to the wizard. The label decides whether it counts as new
  // and passes that on; the hook notes the flag, runs the wizard on that label and keeps the
  // margins it shows.
  hooks.LabelSetupWizard = [&](TLabel& on, bool newLabel) {
    asNew.push_back(newLabel);
    Run(
        [&](TLabelWizard& w) {
          shown.emplace_back(w.Record().LeftMargin.GetIntValue(), w.Record().TopMargin.GetIntValue());
          return IDCANCEL;
        },
        newLabel, &on);
    return 2;
  };
  SetLabelEditorHooks(hooks);
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(path);
  ASSERT_TRUE(doc.InitDoc());
  ASSERT_TRUE(doc.Open(0));
  doc.GetLabel()->RunLabelSetupWizard();
  // This document was never opened from a file, so its label is one just made, and the hook must
  // be told so.
  kadroDocument fresh(nullptr, &manager);
  fresh.GetLabel()->RunLabelSetupWizard();
  // The hook refers to locals of this test and is global, so it is taken out before they go.
  SetLabelEditorHooks({});
  EXPECT_EQ(asNew, (std::vector<bool>{false, true}));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], (std::pair<long, long>{720, 1510}));
}

TEST_F(TLabelWizardTest, PrinterSettingsWhoseSizesDisagreeWithTheFileMergeNothing) {
  // The printer's own settings turned to landscape: merged, they turn the scratch printer.
  std::vector<uint8_t> bytes = label->GetPrinter().GetDevMode().Bytes();
  // Cut off after the private area, the file is exactly as long as the sizes inside the settings
  // say, which is the condition for a merge.
  bytes.resize(label->GetPrinter().GetDevMode().PrivateEnd());
  bytes[DevModeOffset::Orientation] = DMORIENT_LANDSCAPE;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
    const std::string file = InHome(name);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return file;
  };
  const std::string good = write("good.devmode", bytes);
  bytes.push_back(0);  // a stray byte: the sizes no longer tell the file's length
  const std::string bad = write("bad.devmode", bytes);
  for (const auto& [file, merged] : {std::pair{good, true}, std::pair{bad, false}}) {
    Run([&](TLabelWizard& w) {
      // The orientation is what tells whether the merge happened: the scratch printer turns to
      // landscape with the good file and stays as it was with the one that is a byte too long.
      w.ApplyStockDefinition("StockFlags=2\r\nHasPrnSettings=1\r\nDevMode=" + file + "\r\n");
      EXPECT_EQ(w.ScratchPrinter().GetDevMode().dmOrientation() == DMORIENT_LANDSCAPE, merged) << file;
      return IDCANCEL;
    });
  }
}

TEST_F(TLabelWizardTest, TheStockManagersWindowAddsAStockThatTheListsThenOffer) {
  // Works the stock manager's window by its control ids: 102 takes the type, 103 the name, 104 the
  // definition, and command 105 adds the stock. It is closed with IDCANCEL, since the stock has
  // been added by then.
  otherDialog = [](TWindow& window) {
    window.ChildWithId(102)->SetCaption("Sheets");
    window.ChildWithId(103)->SetCaption("Mine");
    window.ChildWithId(104)->SetCaption(kThermalRoll);
    window.SendMessage(WM_COMMAND, 105, 0);
    return IDCANCEL;
  };
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageStock);
    // The type isn't known yet, so finding it after the window closes shows that the lists were
    // read again.
    EXPECT_LT(Row(c.StockTypes, "Sheets"), 0);
    c.StockManager->Click();
    c.StockTypes->Pick(Row(c.StockTypes, "Sheets"));
    EXPECT_GT(Row(c.StockNames, "Mine"), 0);
    return IDCANCEL;
  });
  EXPECT_TRUE(std::filesystem::exists(stocks_ + "/Sheets/Mine.stock"));
  // Deleting it through the window takes it out of the folder.
  otherDialog = [](TWindow& window) {
    window.ChildWithId(102)->SetCaption("Sheets");
    window.ChildWithId(103)->SetCaption("Mine");
    window.SendMessage(WM_COMMAND, 106, 0);
    return IDCANCEL;
  };
  Run([&](TLabelWizard& w) {
    w.SelectPage(TBaseLabelDlg::PageStock);
    w.Controls().StockManager->Click();
    return IDCANCEL;
  });
  EXPECT_FALSE(std::filesystem::exists(stocks_ + "/Sheets/Mine.stock"));
}

TEST_F(TLabelWizardTest, TurningThePageSwapsTheAxesAndTheUnitButtonOnlyChangesTheDisplay) {
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PageLabel);
    Type(c.LabelWidth, 50);
    Type(c.LabelHeight, 30);
    w.SelectPage(TBaseLabelDlg::PageLayout);
    Type(c.LeftMargin, 2);
    Type(c.TopMargin, 1);
    w.SelectPage(TBaseLabelDlg::PagePaper);
    c.Landscape->Click();
    EXPECT_TRUE(w.IsLandscape());
    EXPECT_EQ(w.ScratchPrinter().GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
    // Turning exchanges the axes for label and margins alike: 50 x 30 mm becomes 30 x 50, and left
    // 2, top 1 becomes left 1, top 2. Portrait undoes it.
    EXPECT_EQ(Logical(c.LabelWidth), 3000);
    EXPECT_EQ(Logical(c.LabelHeight), 5000);
    EXPECT_EQ(Logical(c.LeftMargin), 100);
    EXPECT_EQ(Logical(c.TopMargin), 200);
    c.Portrait->Click();
    EXPECT_EQ(Logical(c.LabelWidth), 5000);
    // Four presses of the unit button: every unit once, then the first again, lengths kept.
    const int unit = w.GetUnit();
    const std::string caption = c.Unit->GetCaption();
    for (int i = 0; i < 4; ++i) {
      c.Unit->Click();
      // The units go round in a circle of four. Starting at 3, the presses give 0, 1, 2 and 3
      // again.
      EXPECT_EQ(c.LabelWidth->GetUnit().GetUnit(), (unit + i + 1) % 4);
    }
    EXPECT_EQ(w.GetUnit(), unit);
    EXPECT_EQ(c.Unit->GetCaption(), caption);
    EXPECT_EQ(Logical(c.LabelWidth), 5000);
    EXPECT_EQ(Logical(c.LabelHeight), 3000);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, AReadOnlyLabelIsShownWithItsPageControlsLocked) {
  label->GetSettings().Locked = true;
  Run([&](TLabelWizard& w) {
    // The same three controls, which belong to different pages, are tested on each page, since
    // showing a page must not unlock what the label's lock has closed.
    for (int page = 0; page < 6; ++page) {
      w.SelectPage(page);
      const auto& c = w.Controls();
      EXPECT_FALSE(c.LabelWidth->IsWindowEnabled()) << page;
      EXPECT_FALSE(c.Papers->IsWindowEnabled()) << page;
      EXPECT_FALSE(c.Printers->IsWindowEnabled()) << page;
    }
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, ThePrintersPropertiesGetTheProgramsLanguageInsideTheDriversBlockOnly) {
  Run([&](TLabelWizard& w) {
    // A copy taken before the click; the settings read afterwards belong to the scratch printer
    // and change with it.
    DEVMODE before = w.ScratchPrinter().GetDevMode();
    w.Controls().PrinterSetup->Click();
    const DEVMODE& after = w.ScratchPrinter().GetDevMode();
    EXPECT_EQ(after.ByteCount(), before.ByteCount());
    const auto block = FindDevModeLanguageBlock(after);
    EXPECT_TRUE(block.has_value());
    if (!block) return IDCANCEL;
    // The language id is the word two bytes into the block; only the block's place is searched
    // for.
    EXPECT_EQ(after.ReadU16(*block + 2), static_cast<uint16_t>(DeskTop.CurrentLanguageId()));
    // Nothing else of the settings moved.
    std::vector<uint8_t> expected = before.Bytes();
    // The two bytes of the language are taken over from the new settings, so the comparison fails
    // if any other byte has changed.
    expected[*block + 2] = after.Bytes()[*block + 2];
    expected[*block + 3] = after.Bytes()[*block + 3];
    EXPECT_EQ(after.Bytes(), expected);
    return IDCANCEL;
  });
}

TEST_F(TLabelWizardTest, KeepingTheLabelLinkedToItsStockLocksThePageButThePrinterAndStockChoice) {
  // Flags 0 leave out the level check, which is why StockWarning is false at the end, unlike with
  // the roll's own 16.
  WriteStock("Thermal", "Roll 1", Flagged(0));
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    // A label without a stock: no names to choose, nothing to keep.
    EXPECT_EQ(c.StockNames->GetCount(), 0);
    EXPECT_FALSE(c.StockNames->IsWindowEnabled());
    EXPECT_FALSE(c.UseStock->IsWindowEnabled());
    w.SelectPage(TBaseLabelDlg::PageStock);
    c.StockTypes->Pick(Row(c.StockTypes, "Thermal"));
    c.StockNames->Pick(Row(c.StockNames, "Roll 1"));
    // The stock must be applied before the label can be tied to it, and leaving the page does
    // that; until then the box is closed.
    w.NextClicked();
    // Ticking the box ties all measures to the stock. What stays open is what chooses the printer
    // or the stock, and the box itself, or there would be no way back.
    c.UseStock->Click();
    EXPECT_EQ(c.UseStock->GetCheck(), BF_CHECKED);
    for (TWindow* open : std::initializer_list<TWindow*>{c.Printers, c.PrinterSetup, c.StockTypes, c.StockNames,
                                                         c.UseStock})
      EXPECT_TRUE(open->IsWindowEnabled()) << open->GetId();
    for (TWindow* locked : std::initializer_list<TWindow*>{c.Papers, c.LabelWidth, c.Across, c.LeftMargin,
                                                           c.FourMargins, c.Unit, c.Portrait})
      EXPECT_FALSE(locked->IsWindowEnabled()) << locked->GetId();
    // Letting go of the stock opens the page again.
    c.UseStock->Click();
    EXPECT_TRUE(c.LabelWidth->IsWindowEnabled());
    return TWizzard::FinishId;
  });
  // The stock's name stays with the label even though the link was given up; only the link flag
  // tells the two states apart.
  EXPECT_EQ(label->GetSettings().StockName, "Roll 1");
  EXPECT_FALSE(label->GetSettings().IsLinkedToStock);
  EXPECT_FALSE(label->GetSettings().StockWarning);
}

TEST_F(TLabelWizardTest, ANewLabelOnOurPrinterStartsAsLargeAsItsPaperLessTheMargins) {
  Run(
      [&](TLabelWizard& w) {
        const auto& x = w.Record();
        const int sel = w.Controls().Papers->GetSelIndex();
        EXPECT_GE(sel, 0);
        if (sel < 0) return IDCANCEL;
        const TPaperSize paper = w.Papers().Sizes[static_cast<size_t>(sel)];
        // The paper list is in tenths of a millimetre and the record in hundredths, hence the
        // factor 10. A paper 600 wide with margins of 200 on each side would give 6000 - 400 =
        // 5600.
        EXPECT_EQ(x.LabelWidth.GetIntValue(),
                  paper.Width * 10 - x.LeftMargin.GetIntValue() - x.RightMargin.GetIntValue());
        EXPECT_EQ(x.LabelHeight.GetIntValue(),
                  paper.Height * 10 - x.TopMargin.GetIntValue() - x.BottomMargin.GetIntValue());
        return IDCANCEL;
      },
      true);
}

TEST_F(TLabelWizardTest, ChoosingAPaperGivesASingleLabelItsSizeTurnedInLandscape) {
  kadro::platform::AddPrinter(kadro::test::PlainPrinter("Office", InHome("office.pdf")));
  VerifyPrinters(nullptr, false);
  BindTo("Office");
  Run([&](TLabelWizard& w) {
    const auto& c = w.Controls();
    w.SelectPage(TBaseLabelDlg::PagePaper);
    c.Papers->Pick(Row(c.Papers, "A5"));
    EXPECT_EQ(Logical(c.PaperWidth), 14850);
    // With one label on the sheet its size follows the paper: A5 is listed as 148.5 x 210 mm, and
    // the label takes all of it and still fits.
    EXPECT_EQ(Logical(c.LabelWidth), 14850);
    EXPECT_EQ(Logical(c.LabelHeight), 21000);
    EXPECT_FALSE(w.GetDoesNotFit());
    c.Landscape->Click();
    EXPECT_EQ(Logical(c.PaperWidth), 21000);
    EXPECT_EQ(Logical(c.PaperHeight), 14850);
    // The paper preview turns with the paper, each way, once.
    for (const bool landscape : {true, false, true}) {
      SCOPED_TRACE(landscape);
      (landscape ? c.Landscape : c.Portrait)->Click();
      EXPECT_EQ(c.PaperPreview->IsLandscape(), landscape);
      EXPECT_EQ(c.PaperPreview->PaperWidth() > c.PaperPreview->PaperHeight(), landscape);
    }
    return IDCANCEL;
  });
}

}  // namespace
