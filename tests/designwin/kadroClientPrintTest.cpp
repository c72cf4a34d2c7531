// The print command of the design window, driven as a user does: the active label window, the
// quick-print dialog answered by a scripted user, the runs it starts, the choices it offers the
// next time, and the simulation dialog stepping through the sheets.
#include "designwin/TPrintFileDialog.h"
#include "label/TExportDef.h"
#include "labelsetup/TAdvancedExport.h"
#include "platform/filelib/FileDialogs.h"
#include "designwin/TSimulateDialog.h"
#include "designwin/TWindowRunHost.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "printrun/TPrintRunner.h"
#include "printrun/TProduction.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TWindowBackend.h"
#include "printer/TKadroPrinters.h"
#include "platform/print/Printers.h"
#include "designwin/TPrinterAbortDlg.h"
#include "designwin/TSelectPrinter.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "platform/servers/StockManagerServer.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/JobState.h"
#include "services/MessageIds.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TIStockManagerProxy.h"
#include "services/TDeskTop.h"
#include "labelfile/TStockDocument.h"
#include "tests/printrun/PrintRunFixture.h"
#include "richobjects/TGraphics.h"
#include "variables/TPromptVar.h"

#include <gtest/gtest.h>

namespace {

// Control ids of the quick-print dialog.
constexpr int kQuantityEdit = 110, kSetsEdit = 113, kSimulateButton = 101, kProdKindCheck = 123;

struct PaperCase;

class PrintCommandTest : public PrintRunTest {
 protected:
  void SetUp() override {
    PrintRunTest::SetUp();
    InstallPrinterDialogHooks();
    app = std::make_unique<TApplication>("print");
    app->SetDocManager(std::make_unique<TDocManager>(dmMDI, app.get(), std::vector<TDocTemplate*>{}));
    mdi = new kadroClient;
    frame = std::make_unique<TDecoratedMDIFrame>("frame", 0, *mdi);
    frame->Create();
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetPrinterDialogHooks({});
    if (doc != nullptr) doc->DetachLabel();
    label->Document = nullptr;
    label->Window = nullptr;
    frame.reset();
    app.reset();
    PrintRunTest::TearDown();
  }
  // The label in a label document of the application, shown in the active MDI child.
  void Open(int across = 1, int down = 1, bool plain = false, const char* model = "kadro-tl203.model") {
    MakeLabel(model, across, down, plain);
    TCommonDocData::SetPendingLabel(label.get());
    auto owned = std::make_unique<kadroDocument>();
    doc = owned.get();
    app->GetDocManager()->AddDocument(std::move(owned));
    ASSERT_EQ(doc->GetLabel(), label.get());
    label->Document = doc;
    doc->SetDocPath(InHome("series.lbl"));
    window = new TWindow(nullptr, "label");
    label->Window = window;
    auto* child = new TMDIChild(*mdi, "series", window);
    child->Create();
    ASSERT_EQ(mdi->ActiveLabel(), label.get());
  }
  // Answers the quick-print dialog with `quick` and the simulation dialog with `simulate`.
  // A second label printer, "Aardvark", which sorts before the others.
  void DeclareAardvark() {
    kadro::platform::PrinterInfo other;
    other.Name = "Aardvark";
    other.Driver = kadro::platform::LabelDriverName;
    other.Model = "kadro-tl203.model";
    other.Port = InHome("aardvark.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(other), ERROR_SUCCESS);
  }
  // The printer set-up dialog, when it comes, chooses the printer and answers OK.
  void ChooseInPrinterSetup(const std::string& name) {
    Answer([name](TWindow& dialog) {
      auto* list = static_cast<TListBox*>(dialog.ChildWithId(TSelectPrinter::PrinterListId));
      for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetString(i) == name) list->SetSelIndex(i);
      return IDOK;
    });
  }
  void Answer(std::function<int(TWindow&)> quick, std::function<int(TSimulateDialog&)> simulate = nullptr) {
    SetDialogResponder([=](TWindow& dialog) {
      if (auto* s = dynamic_cast<TSimulateDialog*>(&dialog)) return simulate ? simulate(*s) : IDCANCEL;
      return quick(dialog);
    });
  }
  // The print dialog asked for `quantity` labels chooses Simulate; each sheet the simulation shows
  // is answered by `sheet`.
  void Simulate(const char* quantity, std::function<int(TSimulateDialog&)> sheet) {
    DeskTop.QuickPrintBits = 2;
    Answer(
        [quantity](TWindow& dialog) {
          SetEdit(dialog, kQuantityEdit, quantity);
          return kSimulateButton;
        },
        std::move(sheet));
    mdi->PrintLabel(2);
  }
  static std::string EditText(TWindow& dialog, int id) { return static_cast<TEdit*>(dialog.ChildWithId(id))->GetText(); }
  static void SetEdit(TWindow& dialog, int id, const std::string& text) {
    static_cast<TEdit*>(dialog.ChildWithId(id))->SetText(text);
  }
  std::string CounterValue() const { return counter->Value.Narrow(); }
  void ExpectPaperAfterSetup(const PaperCase& c);

  std::unique_ptr<TApplication> app;
  kadroClient* mdi = nullptr;
  std::unique_ptr<TDecoratedMDIFrame> frame;
  kadroDocument* doc = nullptr;
  TWindow* window = nullptr;
};

TEST_F(PrintCommandTest, TheDialogOffersTheLabelsQuantityAndPrintsWhatTheUserChose) {
  Open();
  label->GetSettings().DefaultQuantity = 3;
  std::vector<std::string> offered;
  Answer([&](TWindow& dialog) {
    offered.push_back(EditText(dialog, kQuantityEdit));
    EXPECT_EQ(dialog.ChildWithId(kProdKindCheck), nullptr) << "a plain label prints the quantity typed";
    SetEdit(dialog, kQuantityEdit, "4");
    return IDOK;
  });
  DeskTop.QuickPrintBits = 2;  // close after printing
  mdi->PrintLabel(1);
  EXPECT_EQ(offered, std::vector<std::string>{"3"});
  EXPECT_EQ(CounterValue(), "000005") << "four labels printed from 1";
  EXPECT_EQ(label->GetSettings().DefaultQuantity, 4) << "the label keeps the quantity chosen";
  ASSERT_NE(label->LastPrintOptions, nullptr);
  ASSERT_NE(label->LastDefaultOptions, nullptr);
  EXPECT_EQ(label->LastPrintOptions->Quantity, 4);
  EXPECT_FALSE(label->Simulating);
}

TEST_F(PrintCommandTest, TheNextDialogStartsFromTheLastChoicesUntilTheLabelOffersOthers) {
  Open();
  DeskTop.QuickPrintBits = 2;
  std::vector<std::string> sets;
  Answer([&](TWindow& dialog) {
    sets.push_back(EditText(dialog, kSetsEdit));
    SetEdit(dialog, kSetsEdit, "2");
    SetEdit(dialog, kQuantityEdit, "3");
    return IDOK;
  });
  mdi->PrintLabel(1);
  EXPECT_EQ(CounterValue(), "000007") << "two label sets of three";
  mdi->PrintLabel(1);
  EXPECT_EQ(CounterValue(), "000013");
  // The printer keeping the variables makes the defaults of the label change: fresh ones.
  label->CurrentStoreMode = 1;
  Answer([&](TWindow& dialog) {
    sets.push_back(EditText(dialog, kSetsEdit));
    return IDCANCEL;
  });
  mdi->PrintLabel(1);
  EXPECT_EQ(sets, (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(CounterValue(), "000013") << "a cancelled dialog prints nothing";
}

TEST_F(PrintCommandTest, WithoutCloseAfterPrintingTheDialogOpensAgainUntilCancelled) {
  Open();
  DeskTop.QuickPrintBits = 0;
  int shown = 0;
  Answer([&](TWindow& dialog) {
    SetEdit(dialog, kQuantityEdit, "2");
    return ++shown < 3 ? IDOK : IDCANCEL;
  });
  mdi->PrintLabel(1);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(CounterValue(), "000005");
}

TEST_F(PrintCommandTest, APromptedValueGivenInTheDialogHoldsForTheRunAndTheVariableIsPromptedAgain) {
  Open();
  auto* prompt = new TPromptVar(label.get(), 7);
  std::snprintf(prompt->Name, sizeof prompt->Name, "%s", "Lot");
  prompt->InputType = VarPrompted;
  prompt->Value = TKadroContents(std::string("A1"));
  label->Vars.Add(prompt);
  ASSERT_TRUE(greeting->LinkVariable(prompt, false));
  DeskTop.QuickPrintBits = 2;
  Answer([&](TWindow& dialog) {
    SetEdit(dialog, 200, "B7");
    SetEdit(dialog, kQuantityEdit, "1");
    return IDOK;
  });
  mdi->PrintLabel(1);
  EXPECT_EQ(prompt->Value.Narrow(), "B7");
  EXPECT_EQ(prompt->InputType, VarPrompted) << "the kind given for the run is put back";
}

// A quantity variable asked for each print: the dialog offers it, ticked; the run prints the
// quantity given and ends (it once printed on without end).
TEST_F(PrintCommandTest, AQuantityAskedForEachPrintPrintsThatManyLabels) {
  Open();
  auto* copies = new TPromptVar(label.get(), 7);
  std::snprintf(copies->Name, sizeof copies->Name, "%s", "Copies");
  copies->InputType = VarPrompted;
  copies->PromptType = 2;
  copies->Lifetime = -10;
  copies->VarQuantity = true;
  copies->Value = TKadroContents(std::string("3"));
  label->Vars.Add(copies);
  ASSERT_TRUE(greeting->LinkVariable(copies, false));
  DeskTop.QuickPrintBits = 2;
  int quick = 0, others = 0;
  bool ticked = false;
  Answer([&](TWindow& dialog) {
    if (dialog.ChildWithId(kQuantityEdit) == nullptr) return ++others, IDCANCEL;
    ++quick;
    auto* box = dynamic_cast<TCheckBox*>(dialog.ChildWithId(kProdKindCheck));
    ticked = box != nullptr && box->GetCheck() == BF_CHECKED;
    SetEdit(dialog, 200, "3");
    return quick == 1 ? IDOK : IDCANCEL;
  });
  mdi->PrintLabel(1);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(quick, 1);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(CounterValue(), "000004") << "three labels";
}

// Where nobody watches (a job or automation drives the window's print) the dialog answers from
// its request; the command prints once and ends, instead of opening the dialog for the next
// print, which would answer the same again.
TEST_F(PrintCommandTest, AnUnattendedDialogPrintsOnceAndTheCommandEnds) {
  Open();
  label->GetSettings().DefaultQuantity = 2;
  DeskTop.QuickPrintBits = 0;  // the dialog would open again after a print
  kadro::platform::QuickPrintDialogServer::SetUnattended(NobodyWatches);
  JobFileRunning = true;
  int asked = 0;
  Answer([&](TWindow&) { return ++asked, IDCANCEL; });
  mdi->PrintLabel(1);
  JobFileRunning = false;
  kadro::platform::QuickPrintDialogServer::SetUnattended(nullptr);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(CounterValue(), "000003") << "the label's two labels, once";
}

TEST_F(PrintCommandTest, NoActiveLabelWindowNoDialog) {
  MakeLabel();
  bool asked = false;
  Answer([&](TWindow&) {
    asked = true;
    return IDOK;
  });
  mdi->PrintLabel(1);
  EXPECT_FALSE(asked);
  TCommandEnabler ce(24337);
  mdi->CePrint(ce);
  EXPECT_FALSE(ce.Enabled);
}

TEST_F(PrintCommandTest, PrintAndSimulateAreEnabledForAnActiveLabelWhenNoRunIsUnderWay) {
  Open();
  TCommandEnabler ce(24337);
  mdi->CePrint(ce);
  EXPECT_TRUE(ce.Enabled);
  ++TPrintRunner::PrintRuns;
  TCommandEnabler during(24340);
  mdi->CePrint(during);
  --TPrintRunner::PrintRuns;
  EXPECT_FALSE(during.Enabled);
}

// Five labels on sheets of 2 x 2: the first sheet shows 1 - 4, the second 5 and ends the run.
TEST_F(PrintCommandTest, TheSimulationStepsThroughTheSheetsAndBack) {
  Open(2, 2);
  std::vector<std::string> texts;
  std::vector<bool> ends, previous;
  std::vector<std::string> counters;
  const std::vector<int> steps = {TSimulateDialog::IdNext, TSimulateDialog::IdPrevious, TSimulateDialog::IdNext,
                                  IDCANCEL};
  size_t step = 0;
  Simulate("5", [&](TSimulateDialog& dialog) {
    texts.push_back(dialog.ChildWithId(TSimulateDialog::IdLabels)->GetCaption());
    ends.push_back(dialog.IsEndState());
    previous.push_back(dialog.ChildWithId(TSimulateDialog::IdPrevious)->IsWindowEnabled());
    if (dialog.IsEndState()) {
      EXPECT_FALSE(dialog.ChildWithId(TSimulateDialog::IdNext)->IsWindowEnabled());
    }
    return step < steps.size() ? steps[step++] : IDCANCEL;
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"1 - 4", "5", "1 - 4", "5"}));
  EXPECT_EQ(ends, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(previous, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(CounterValue(), "000001") << "a simulation leaves the values as they were";
  EXPECT_FALSE(label->Simulating);
  EXPECT_EQ(label->Production, nullptr);
}

// A label with a back page, one label a sheet: each sheet shows its labels on the front and
// again on the back, each time with the side in brackets.
TEST_F(PrintCommandTest, TheSimulationNamesTheSideOfALabelWithABackPage) {
  Open();
  label->GetSettings().PlaneCount = 2;
  std::vector<std::string> texts;
  std::vector<bool> ends, previous;
  Simulate("2", [&](TSimulateDialog& dialog) {
    texts.push_back(dialog.ChildWithId(TSimulateDialog::IdLabels)->GetCaption());
    ends.push_back(dialog.IsEndState());
    previous.push_back(dialog.ChildWithId(TSimulateDialog::IdPrevious)->IsWindowEnabled());
    return dialog.IsEndState() || texts.size() > 6 ? IDCANCEL : static_cast<int>(TSimulateDialog::IdNext);
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"1 (1)", "1 (2)", "2 (1)", "2 (2)"}));
  EXPECT_EQ(ends, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(previous, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(label->GetSettings().CurrentPlane, 1) << "the side shown before the simulation";
}

// The back of a label with a back page runs reversed across the sheet: stepping back to the
// front shows it at its own offset again, and forward to the back mirrored again.
TEST_F(PrintCommandTest, SteppingBackInTheSimulationGivesEachSideItsOwnOffset) {
  Open(2, 1);
  TLabelSettings& s = label->GetSettings();
  s.PlaneCount = 2;
  // A sheet wider than its labels, placed off the left edge: mirrored, the offset changes.
  s.PhysPageSizeX += 1000;
  s.LabelOffsetX = 200;
  const long front = s.LabelOffsetX;
  ASSERT_NE(s.RightMargin(), front);
  std::vector<long> offsets;
  const std::vector<int> steps = {TSimulateDialog::IdNext, TSimulateDialog::IdPrevious, TSimulateDialog::IdNext};
  Simulate("2", [&](TSimulateDialog&) {
    offsets.push_back(s.LabelOffsetX);
    return offsets.size() <= steps.size() ? steps[offsets.size() - 1] : IDCANCEL;
  });
  ASSERT_EQ(offsets.size(), 4u);
  EXPECT_EQ(offsets[0], front);
  EXPECT_NE(offsets[1], front);
  EXPECT_EQ(offsets[2], front) << "the front again";
  EXPECT_EQ(offsets[3], offsets[1]) << "the back again";
  EXPECT_EQ(s.LabelOffsetX, front) << "the label's own offset after the simulation";
}

// A label in two colours whose view shows the second colour: the simulated sheet is the printed
// one, in its first colour pass, so its labels are not mirrored across the sheet.
TEST_F(PrintCommandTest, TheSimulationShowsATwoColourSheetUnmirroredWhateverColourTheViewShows) {
  Open(2, 1, false, "kadro-tl300r.model");
  TLabelSettings& s = label->GetSettings();
  s.TwoSided = true;
  s.CurrentSide = 1;
  s.PhysPageSizeX += 1000;
  s.LabelOffsetX = 200;
  ASSERT_NE(s.RightMargin(), 200);
  std::vector<long> offsets;
  Simulate("2", [&](TSimulateDialog&) {
    offsets.push_back(s.LabelOffsetX);
    return IDCANCEL;
  });
  EXPECT_EQ(offsets, std::vector<long>{200});
  EXPECT_EQ(s.CurrentSide, 1) << "the view shows its colour again";
}

TEST_F(PrintCommandTest, PrintFromTheSimulationPrintsTheRunSimulated) {
  Open(2, 2);
  Simulate("5", [](TSimulateDialog&) { return static_cast<int>(TSimulateDialog::IdPrint); });
  EXPECT_EQ(CounterValue(), "000006");
}

// Print to file asks for the file: the label's name in the last print-file folder; the
// user's name gets the extension; replacing a file is asked; cancel prints nothing.
TEST_F(PrintCommandTest, PrintToFileAsksForTheFileFirst) {
  Open();
  kadroClient::LastPrintFileFolder.clear();
  std::vector<std::string> offered;
  int replaceAsked = 0;
  SetMessageBoxResponder([&](const TMessageBoxInfo&) {
    ++replaceAsked;
    return IDNO;
  });
  // The desktop's save dialog: the name offered is noted, the user's name chosen in the folder
  // offered; shown again after a refused replace, the user then gives up.
  const auto printToFile = [&](const std::string& name, int answer) {
    int shown = 0;
    SetDialogResponder([&, name, answer](TWindow& dialog) {
      auto* chooser = dynamic_cast<kadro::platform::filelib::TFileChooser*>(&dialog);
      if (chooser == nullptr || ++shown > 1) return IDCANCEL;
      EXPECT_TRUE(chooser->IsSave());
      EXPECT_EQ(chooser->GetCaption(), "Print to file");
      EXPECT_EQ(chooser->DefaultExtension(), "prn");
      offered.push_back(chooser->InitialName());
      chooser->Choose(chooser->InitialFolder() + "/" + name);
      return answer;
    });
    InitPrintOptions(options);
    options.Quantity = 2;
    options.PrintToFile = true;
    options.RunFlags = 1;
    TPrintRunner::Program().RunPrintJob(*label, options, RunFromDialog, nullptr, &mdi->RunHost());
  };
  printToFile("job7", IDOK);
  EXPECT_TRUE(std::filesystem::exists(InHome("job7.prn")));
  EXPECT_EQ(kadroClient::LastPrintFileFolder, InHome("").substr(0, InHome("").size() - 1));
  EXPECT_EQ(CounterValue(), "000003");
  printToFile("job7", IDOK);  // exists: the user does not replace it, the dialog stays, then gives up
  EXPECT_GE(replaceAsked, 1);
  EXPECT_EQ(CounterValue(), "000003") << "nothing printed";
  printToFile("job8.prn", IDCANCEL);
  EXPECT_FALSE(std::filesystem::exists(InHome("job8.prn")));
  EXPECT_EQ(offered.front(), "series.prn");
  EXPECT_EQ(CounterValue(), "000003");
  EXPECT_FALSE(std::filesystem::exists(Port())) << "the printer's port gets nothing";
  SetMessageBoxResponder(nullptr);
}

// The printer's properties: the label takes the DEVMODE confirmed and the driver's cutter
// settings, and its document counts as changed whether or not anything changed; an edit-locked
// label is not offered them.
TEST_F(PrintCommandTest, PrinterPropertiesTakeTheDriversCutterAndMarkTheDocument) {
  Open();
  ASSERT_GT(VerifyPrinters(nullptr, false), 0);
  label->Binding.ChangePrinter(true, false, true);
  ASSERT_TRUE(label->GetPrinter().IsKadroDriver());
  label->GetSettings().CutterMode = true;
  doc->SetDirty(false);
  TCommandEnabler ce(24342);
  mdi->CePrinterProperties(ce);
  EXPECT_TRUE(ce.Enabled);
  mdi->CmPrinterProperties();
  EXPECT_TRUE(doc->IsDirty());
  // The driver's settings as the printer holds them: no count of labels per cut and no cut at
  // the end of a job, so the label's cutter is off.
  EXPECT_FALSE(label->GetSettings().CutterMode);
  EXPECT_EQ(label->GetSettings().DriverValue1, 0);

  // An edit-locked label shows its set-up unchanged: no properties are offered or taken.
  label->GetSettings().Locked = true;
  doc->SetDirty(false);
  TCommandEnabler locked(24342);
  mdi->CePrinterProperties(locked);
  EXPECT_FALSE(locked.Enabled);
  mdi->CmPrinterProperties();
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(PrintCommandTest, ACancelledPrinterSetupKeepsThePrinter) {
  Open();
  const std::string device = label->GetPrinter().GetDevice();
  Answer([](TWindow&) { return IDCANCEL; });
  mdi->CmPrinterSetup();
  EXPECT_EQ(label->GetPrinter().GetDevice(), device);
  label->GetSettings().UseDefaultPrinter = true;
  TCommandEnabler ce(24338);
  mdi->CePrinterSetup(ce);
  EXPECT_FALSE(ce.Enabled) << "a label that follows the default printer has no set-up of its own";
}

// File > Printer setup offers the label's own printer, not the first one of the same driver
// and not as missing; choosing another printer changes the label, which is then marked changed.
TEST_F(PrintCommandTest, PrinterSetupOffersTheLabelsPrinterAndAnotherChoiceChangesTheLabel) {
  Open();
  const std::string own = label->GetPrinter().GetDevice();
  DeclareAardvark();
  ASSERT_GT(VerifyPrinters(nullptr, false), 1);
  std::string info, offered;
  Answer([&](TWindow& dialog) {
    info = static_cast<TStatic*>(dialog.ChildWithId(897))->GetText();
    auto* list = static_cast<TListBox*>(dialog.ChildWithId(TSelectPrinter::PrinterListId));
    offered = list->GetSelIndex() >= 0 ? list->GetString(list->GetSelIndex()) : std::string();
    return IDCANCEL;
  });
  mdi->CmPrinterSetup();
  EXPECT_EQ(offered, own);
  EXPECT_EQ(info, LoadResString(Msg::ChooseLabelPrinter));
  EXPECT_FALSE(doc->IsDirty());

  ChooseInPrinterSetup("Aardvark");
  mdi->CmPrinterSetup();
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Aardvark");
  EXPECT_TRUE(doc->IsDirty()) << "the label's new printer would be lost on close";
}

// A stock window has a printer too: File > Printer setup is offered there and sets up the
// printer of the stock's label; another printer marks the stock changed.
TEST_F(PrintCommandTest, PrinterSetupWorksInAStockWindow) {
  MakeLabel();
  DeclareAardvark();
  ASSERT_GT(VerifyPrinters(nullptr, false), 1);
  auto owned = std::make_unique<TStockDocument>();
  TStockDocument* stock = owned.get();
  app->GetDocManager()->AddDocument(std::move(owned));
  TLabel* stockLabel = stock->GetLabel();
  stockLabel->GetPrinter().SetPrinterByName(label->GetPrinter().GetDevice());
  stockLabel->Binding.ChangePrinter(false, false, true);
  auto* sheet = new TWindow(nullptr, "stock");
  stockLabel->Window = sheet;
  (new TMDIChild(*mdi, "stock", sheet))->Create();
  ASSERT_EQ(mdi->ActiveLabel(), nullptr) << "no label window: printing stays a label's";

  TCommandEnabler ce(24338);
  mdi->CePrinterSetup(ce);
  EXPECT_TRUE(ce.Enabled);
  stock->SetDirty(false);
  ChooseInPrinterSetup("Aardvark");
  mdi->CmPrinterSetup();
  EXPECT_EQ(stockLabel->GetPrinter().GetDevice(), "Aardvark");
  EXPECT_TRUE(stock->IsDirty());
  stockLabel->Window = nullptr;
}

// The set-up's paper step: a paper the driver lists under an id below 256 takes the driver's
// size; the label printer's own papers (256 and up) keep the size the label gave them. The
// printer's settings do not mark the paper's width and length, so the set-up's merge of the
// settings it had before leaves the size the paper step wrote.
struct PaperCase {
  int16_t paper;
  int16_t width, length;  // expected, 0.1 mm
};

void PrintCommandTest::ExpectPaperAfterSetup(const PaperCase& c) {
  SCOPED_TRACE(c.paper);
  DEVMODE& dm = label->GetPrinter().GetDevMode();
  dm.SetPaperSize(c.paper);
  dm.SetPaperWidth(1234);
  dm.SetPaperLength(567);
  dm.WriteU32(DevModeOffset::Fields, (dm.dmFields() | DM_PAPERSIZE) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH));
  const std::string device = label->GetPrinter().GetDevice();
  int shown = 0;
  Answer([&](TWindow&) {
    ++shown;
    return IDOK;
  });
  mdi->CmPrinterSetup();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(label->GetPrinter().GetDevice(), device) << "the dialog keeps the label's printer";
  const DEVMODE& after = label->GetPrinter().GetDevMode();
  EXPECT_EQ(after.dmPaperSize(), c.paper);
  EXPECT_EQ(after.dmPaperWidth(), c.width);
  EXPECT_EQ(after.dmPaperLength(), c.length);
}

TEST_F(PrintCommandTest, PrinterSetupGivesAPaperThePlainPrintersDriverListsItsSize) {
  Open(1, 1, true);
  ASSERT_GT(VerifyPrinters(nullptr, false), 0);
  for (const PaperCase& c : {PaperCase{9, 2100, 2970}, PaperCase{11, 1485, 2100}, PaperCase{70, 1234, 567}})
    ExpectPaperAfterSetup(c);
}

TEST_F(PrintCommandTest, PrinterSetupLeavesTheLabelPrintersOwnPapersTheirSize) {
  Open();
  ASSERT_GT(VerifyPrinters(nullptr, false), 0);
  for (const PaperCase& c : {PaperCase{300, 1234, 567}, PaperCase{256, 1234, 567}}) ExpectPaperAfterSetup(c);
}

// The display a user sits at: the user presses the abort window's Cancel as soon as the window
// shows, and reads the page it names whenever that changes, while automation calls are held or
// not.
class UserAtTheDisplay : public THeadlessBackend {
 public:
  void CreateWidget(TWindow& w) override {
    if (dynamic_cast<TPrinterAbortDlg*>(&w) != nullptr && pressCancel) w.PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  void WindowChanged(TWindow& w, TWindowChange what) override {
    TPrinterAbortDlg* abort = TPrinterAbortDlg::Current();
    if (what != TWindowChange::Text || abort == nullptr || &w != abort->ChildWithId(TPrinterAbortDlg::IdPage)) return;
    pages.push_back(abort->GetPageText());
    held.push_back(TApplication::OutsideRequestsHeld());
  }
  bool pressCancel = true;
  std::vector<std::string> pages;
  std::vector<bool> held;
};

// Another window of the program with work waiting in the queue (a job command, say): it notes
// whether a print was running when its turn came.
class WaitingWork : public TWindow {
 public:
  static constexpr UINT Run = WM_USER + 77;
  WaitingWork() : TWindow(nullptr, "work") {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != Run) return TWindow::HandleMessage(msg, wParam, lParam);
    ranDuringPrint.push_back(TPrinterAbortDlg::Current() != nullptr);
    return 0;
  }
  std::vector<bool> ranDuringPrint;
};

TEST_F(PrintCommandTest, CancelInTheAbortWindowStopsTheRunAtTheNextLabel) {
  Open();
  auto display = std::make_unique<UserAtTheDisplay>();
  UserAtTheDisplay& user = *display;
  SetWindowBackend(std::move(display));
  struct Restore {
    ~Restore() { SetWindowBackend(nullptr); }
  } restore;
  WaitingWork work;
  ASSERT_TRUE(work.Create());
  work.PostMessage(WaitingWork::Run);
  EXPECT_FALSE(Print(10));
  EXPECT_EQ(lastError, 6515);
  // Cancel was heard once the printer took the first label, while the window named the second.
  EXPECT_EQ(user.pages, std::vector<std::string>{"Page 2"});
  EXPECT_EQ(user.held, std::vector<bool>{true}) << "automation waits while the pages print";
  EXPECT_FALSE(TApplication::OutsideRequestsHeld());
  EXPECT_EQ(options.PrintedCount, 1);
  EXPECT_EQ(ReadPicture(Picture(1)), std::vector<std::string>{"CODE-128:000001"});
  EXPECT_FALSE(std::filesystem::exists(Picture(2)));
  const std::string stream = ReadFile(Port());
  const std::string parameters("\x1A\x00\xD2\x17", 4);  // a print-parameter record: 22 bytes and 4, code 6098
  EXPECT_NE(stream.find(parameters), std::string::npos);
  EXPECT_EQ(stream.find(parameters, stream.find(parameters) + 1), std::string::npos) << "one label only";
  EXPECT_EQ(CounterValue(), "000002");
  EXPECT_EQ(TPrinterAbortDlg::Current(), nullptr) << "the window goes with its session";
  // The work that waited in the queue runs after the run, not between its labels.
  EXPECT_TRUE(work.ranDuringPrint.empty());
  app->PumpWaitingMessages();
  EXPECT_EQ(work.ranDuringPrint, std::vector<bool>{false});
  // The next run has a window of its own, not cancelled.
  user.pressCancel = false;
  EXPECT_TRUE(Print(2)) << lastError;
  EXPECT_EQ(CounterValue(), "000004");
}

// The stock server hears of every print of a label whose stock asks for it: the labels printed,
// and it may warn.
TEST_F(PrintCommandTest, AfterAPrintTheStockServerChecksTheStockLevel) {
  class StockServer : public TAutoDispatch {
   public:
    TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
      ok = true;
      ids.push_back(dispId);
      if (dispId == 7 && args.size() == 3) counted.push_back(args[2].AsLong());
      return TAutoVal(int32_t{1});  // ready; the stock is low
    }
    std::vector<int32_t> ids, counted;
  };
  auto server = std::make_shared<StockServer>();
  kadro::platform::RegisterAutoServer(TIStockManagerProxy::ProgId, [&] { return server; });
  Open();
  TLabelSettings& s = label->GetSettings();
  s.StockType = "Roll";
  s.StockName = "White 50 x 30";
  s.StockWarning = true;
  DeskTop.QuickPrintBits = 2;
  Answer([](TWindow& dialog) {
    SetEdit(dialog, kQuantityEdit, "3");
    return IDOK;
  });
  mdi->PrintLabel(1);
  EXPECT_EQ(server->counted, std::vector<int32_t>{3});
  EXPECT_NE(std::find(server->ids.begin(), server->ids.end(), 8), server->ids.end()) << "the warning is shown";
  // A label without a stock of its own: no check.
  server->counted.clear();
  s.StockName = LoadResString(9093);
  mdi->PrintLabel(1);
  EXPECT_TRUE(server->counted.empty());
  StockManagerProxy.reset();
  kadro::platform::UnregisterAutoServer(TIStockManagerProxy::ProgId);
}

}  // namespace

namespace {

constexpr int kStoreButton = 102;

// The job records (6120) of an export in the driver's byte stream: the store number of each.
std::vector<int> StoreNumbersSent(const std::string& stream) {
  std::vector<int> numbers;
  const std::string head("\xAE\x00\xE8\x17", 4);  // 170 bytes and the record's 4, code 6120
  for (size_t at = stream.find(head); at != std::string::npos && at + 6 + 170 <= stream.size();
       at = stream.find(head, at + 1)) {
    const auto* p = reinterpret_cast<const uint8_t*>(stream.data()) + at + 6;
    numbers.push_back(p[84] | p[85] << 8);
  }
  return numbers;
}

TEST_F(PrintCommandTest, StoringFromTheDialogPutsTheLabelIntoItsStoreLocationAndOpensTheDialogAgain) {
  Open();
  label->SetStoreLocationId(3);
  DeskTop.QuickPrintBits = 2;
  int shown = 0;
  Answer([&](TWindow&) { return ++shown == 1 ? kStoreButton : IDCANCEL; });
  std::vector<std::string> boxes;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  mdi->PrintLabel(1);
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(shown, 2) << "a store does not close the dialog";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::string stream = ReadFile(Port());
  const std::vector<int> numbers = StoreNumbersSent(stream);
  ASSERT_FALSE(numbers.empty()) << "the export sends its job record";
  for (int n : numbers) EXPECT_EQ(n, 3);
  EXPECT_EQ(label->GetPrintMode(), 0);
  EXPECT_FALSE(DeskTop.LabelExportMode);
}

// The graphic numbers of the stored-graphic records (6114) in the driver's byte stream.
std::vector<int> StoredGraphicsSent(const std::string& stream) {
  std::vector<int> numbers;
  const std::string head("\xE2\x17", 2);
  for (size_t at = stream.find(head); at != std::string::npos && at + 8 <= stream.size(); at = stream.find(head, at + 1)) {
    const auto* p = reinterpret_cast<const uint8_t*>(stream.data()) + at + 4;
    if (p[0] == 16 && p[1] == 0) numbers.push_back(p[2] | p[3] << 8);
  }
  return numbers;
}

// A label stored in the printer for recall cannot take a picture per label: a picture whose
// printer graphic a variable names is stored as the printer's first graphic, and one whose file
// a variable names keeps what it shows, even when that file is not there (the store does not
// fail for it). Printed at once, the variable's graphic prints.
TEST_F(PrintCommandTest, AStoredLabelsVariablePicturesStandForNoFileOrThePrintersFirstGraphic) {
  Open();
  auto* mark = new TPromptVar(label.get(), 7);
  std::snprintf(mark->Name, sizeof mark->Name, "%s", "Mark");
  mark->InputType = VarPrompted;
  mark->Length = 40;
  mark->Value = TKadroContents(std::string("CE_MARK"));
  label->Vars.Add(mark);
  auto* stored = Place(new TGraphics(label.get(), label->NewObjectId()));
  stored->FileName = "CE_MARK";
  stored->OnMemoryCard = true;
  stored->RotateFlag = 7;
  stored->Rect = RECT{3500, 1100, 4000, 1400};
  ASSERT_TRUE(stored->LinkVariable(mark, false));
  stored->RecalcContents();
  auto* file = new TPromptVar(label.get(), 8);
  std::snprintf(file->Name, sizeof file->Name, "%s", "Photo");
  file->InputType = VarPrompted;
  file->Length = 200;
  file->Value = TKadroContents(InHome("not there yet.png"));
  label->Vars.Add(file);
  auto* photo = Place(new TGraphics(label.get(), label->NewObjectId()));
  photo->Rect = RECT{3500, 1500, 4000, 1900};
  ASSERT_TRUE(photo->LinkVariable(file, false));
  label->PropagateVariable(nullptr, true, true);

  DeskTop.QuickPrintBits = 2;
  int shown = 0;
  Answer([&](TWindow&) { return ++shown == 1 ? kStoreButton : IDCANCEL; });
  std::vector<std::string> boxes;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  mdi->PrintLabel(1);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  std::string stream = ReadFile(Port());
  ASSERT_FALSE(StoreNumbersSent(stream).empty()) << "the label went into the printer";
  EXPECT_EQ(StoredGraphicsSent(stream), std::vector<int>{1}) << "LOGO, the printer's first graphic";
  EXPECT_EQ(stored->FileName, "CE_MARK") << "the label keeps its own";

  std::filesystem::remove(Port());
  file->Value = TKadroContents(std::string());
  label->PropagateVariable(nullptr, true, true);
  photo->UnlinkVariable();
  Answer([&](TWindow&) { return IDOK; });
  mdi->PrintLabel(1);
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(StoredGraphicsSent(ReadFile(Port())), std::vector<int>{2}) << "CE_MARK, as the variable names";
}

TEST_F(PrintCommandTest, TheStoreCommandIsOfferedOnlyForAPrinterThatKeepsLabels) {
  Open();
  TCommandEnabler ce(147);
  mdi->CeExportToPrinter(ce);
  const auto info = label->GetVisor().GetDriverInfo();
  EXPECT_EQ(ce.Enabled, (info[8] & 1) != 0);
  // Without a store location chosen the label goes to the first.
  mdi->CmExportToPrinter();
  const std::vector<int> numbers = StoreNumbersSent(ReadFile(Port()));
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 0);
}

// A printer with three store locations (the TL-300R: internal flash, memory card, RAM) asks where
// the label goes, and the export goes there; Cancel stops it.
TEST_F(PrintCommandTest, ThePrintersStoreLocationsAreOfferedAndTheChosenOneIsUsed) {
  // The export definition the program ships: the printer says what an export may hold.
  const std::string savedSystem = DeskTop.SystemDir;
  DeskTop.SystemDir = InHome("system");
  std::filesystem::create_directories(DeskTop.SystemDir);
  std::ofstream(TExportDef::FilePath(), std::ios::binary) << "[Export0]\r\nLimitation=Printer\r\n";
  Open(1, 1, false, "kadro-tl300r.model");
  doc->SetDocPath(InHome("crate.lbl"));
  std::vector<std::string> rows;
  int pick = 2;
  SetDialogResponder([&](TWindow& dialog) {
    auto* chooser = dynamic_cast<TAdvancedExport*>(&dialog);
    if (chooser == nullptr) return IDCANCEL;
    auto* list = dynamic_cast<TListBox*>(chooser->ChildWithId(TAdvancedExport::ChoiceListId));
    rows.clear();
    for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i));
    if (pick < 0) return IDCANCEL;
    list->SetSelIndex(pick);
    return IDOK;
  });
  mdi->CmExportToPrinter();
  EXPECT_EQ(rows, (std::vector<std::string>{"Internal flash", "Memory card", "RAM"}));
  const std::vector<int> numbers = StoreNumbersSent(ReadFile(Port()));
  ASSERT_FALSE(numbers.empty());
  for (int n : numbers) EXPECT_EQ(n, 2);
  std::filesystem::remove(Port());
  pick = -1;
  mdi->CmExportToPrinter();
  EXPECT_FALSE(std::filesystem::exists(Port())) << "cancelled";
  DeskTop.SystemDir = savedSystem;
}

// A printer that keeps stored labels under names of at most 8 characters: a label file whose
// name is longer warns with the name cut to 8 whole characters, and the user may stop the
// export or go on; a name within the limit asks nothing.
TEST_F(PrintCommandTest, AStoreNameLongerThanThePrinterKeepsIsWarnedAndTheUserChooses) {
  Open();
  ASSERT_EQ(label->GetVisor().GetMaxStoreNameLength(), 8);
  std::vector<kadro::platform::ShownError> shown;
  int answer = 2;
  kadro::platform::SetErrorDisplay([&](const kadro::platform::ShownError& e) {
    shown.push_back(e);
    return answer;
  });
  const std::string limit = LoadResString(9192) + " 8\r\n" + LoadResString(9193) + " ";
  struct Name {
    std::string file, kept, next;
  };
  const Name names[] = {{"Jobs/ShelfLabels.lbl", "ShelfLab", "e"},
                        {"\xC3\x84pfelk\xC3\xB6rbe.lbl", "\xC3\x84pfelk\xC3\xB6r", "b"}};
  for (const auto& [file, kept, next] : names) {
    SCOPED_TRACE(file);
    shown.clear();
    doc->SetDocPath(InHome(file));
    answer = 2;
    mdi->CmExportToPrinter();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 5508);
    EXPECT_EQ(shown[0].style & 0xF, static_cast<UINT>(MB_OKCANCEL)) << "the user may go on or stop";
    EXPECT_NE(shown[0].details.find(limit + kept), std::string::npos) << shown[0].details;
    EXPECT_EQ(shown[0].details.find(limit + kept + next), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Port())) << "stopped: nothing went to the printer";
  }
  answer = 1;
  mdi->CmExportToPrinter();
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_FALSE(StoreNumbersSent(ReadFile(Port())).empty()) << "the user went on";
  std::filesystem::remove(Port());
  shown.clear();
  doc->SetDocPath(InHome("Shelf8ch.lbl"));
  mdi->CmExportToPrinter();
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(StoreNumbersSent(ReadFile(Port())).empty());
  kadro::platform::SetErrorDisplay(nullptr);
}

// A user's export asks for the values the print dialog asks for, and a cancelled dialog stops
// it; an export an automation client runs (the printer unattended) asks nobody and goes on.
TEST_F(PrintCommandTest, OnlyAUsersExportAsksForPromptedValues) {
  Open();
  auto* prompt = new TPromptVar(label.get(), 7);
  std::snprintf(prompt->Name, sizeof prompt->Name, "%s", "Lot");
  prompt->InputType = VarPrompted;
  prompt->Value = TKadroContents(std::string("A1"));
  label->Vars.Add(prompt);
  ASSERT_TRUE(greeting->LinkVariable(prompt, false));
  TVars asked(label.get(), false);
  label->CollectPrintDialogVars(asked);
  ASSERT_EQ(asked.Size(), 1);
  asked.Flush();
  int shown = 0;
  Answer([&](TWindow&) {
    ++shown;
    return IDCANCEL;
  });
  mdi->CmExportToPrinter();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(std::filesystem::exists(Port())) << "the user cancelled";
  // The dialog asks for the values alone, and its OK lets the export go on with them.
  bool quantityShown = true, simulateShown = true;
  Answer([&](TWindow& dialog) {
    ++shown;
    quantityShown = dialog.ChildWithId(kQuantityEdit) != nullptr;
    simulateShown = dialog.ChildWithId(kSimulateButton) != nullptr;
    if (auto* field = dynamic_cast<TEdit*>(dialog.ChildWithId(200))) field->SetText("B7");
    return IDOK;
  });
  mdi->CmExportToPrinter();
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(quantityShown);
  EXPECT_FALSE(simulateShown);
  EXPECT_EQ(prompt->Value.Narrow(), "B7");
  EXPECT_FALSE(StoreNumbersSent(ReadFile(Port())).empty()) << "exported with the value given";
  std::filesystem::remove(Port());
  label->GetPrinter().SetUnattended(true);
  mdi->CmExportToPrinter();
  label->GetPrinter().SetUnattended(false);
  EXPECT_EQ(shown, 2) << "nobody is asked";
  EXPECT_FALSE(StoreNumbersSent(ReadFile(Port())).empty());
  EXPECT_FALSE(DeskTop.LabelExportMode);
}

TEST_F(PrintCommandTest, PrintingWithClearedValuesPrintsOneLabelAndGivesBackTheVariablesKinds) {
  Open();
  TVar* given = new TVar(label.get(), 2);
  given->LongName = "Given";
  given->InputType = 6;
  given->SavedKind = 0;
  given->SavedLifetime = 4;
  label->Vars.Add(given);
  mdi->CmPrintClearedValues();
  EXPECT_FALSE(PrintingClearedValues);
  EXPECT_TRUE(std::filesystem::exists(Picture(1)));
  EXPECT_FALSE(std::filesystem::exists(Picture(2))) << "one label";
  EXPECT_EQ(given->InputType, 0);
  EXPECT_EQ(given->Lifetime, 4);
  // With context help armed the command only shows its help.
  std::filesystem::remove(Picture(1));
  ContextHelpArmed = true;
  mdi->CmPrintClearedValues();
  EXPECT_FALSE(ContextHelpArmed);
  EXPECT_FALSE(std::filesystem::exists(Picture(1)));
}

}  // namespace

namespace {

// A program's print of a label on a stock that asks for it: the server counts the labels and
// warns, but only where someone can see the warning.
TEST_F(PrintCommandTest, AProgramsPrintChecksTheStockAndWarnsOnlyOutsideSilentRuns) {
  const std::string folder = InHome("stocks");
  std::filesystem::create_directories(folder + "/Rolls");
  std::ofstream(folder + "/Rolls/Small.stock", std::ios::binary) << "StockFlags=16\r\n";
  class LowStock : public kadro::platform::StockManagerServer {
   public:
    using StockManagerServer::StockManagerServer;
    TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override {
      if (dispId == 7 && args.size() == 3) {
        ok = true;
        counted.push_back(args[2].AsLong());
        return TAutoVal(int32_t{1});  // low
      }
      if (dispId == 8) warnings++;
      return StockManagerServer::Invoke(dispId, kind, args, ok);
    }
    std::vector<int32_t> counted;
    int warnings = 0;
  };
  auto server = std::make_shared<LowStock>(std::vector<std::string>{folder});
  kadro::platform::RegisterAutoServer(TIStockManagerProxy::ProgId, [&] { return server; });
  Open();
  TLabelSettings& s = label->GetSettings();
  s.StockType = "Rolls";
  s.StockName = "Small";
  s.StockWarning = true;
  TPrintRunner::Program().PrintWithOptions(4, 0, 1, 1, nullptr, 1, doc, "");
  EXPECT_EQ(server->counted, std::vector<int32_t>{4});
  EXPECT_EQ(server->warnings, 1);
  SilentMode = true;
  TPrintRunner::Program().PrintWithOptions(2, 0, 1, 1, nullptr, 1, doc, "");
  SilentMode = false;
  EXPECT_EQ(server->counted, (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(server->warnings, 1) << "no warning in a silent run";
  // A stock whose definition no longer asks for it: no count.
  std::ofstream(folder + "/Rolls/Small.stock", std::ios::binary) << "StockFlags=4\r\n";
  TPrintRunner::Program().PrintWithOptions(1, 0, 1, 1, nullptr, 1, doc, "");
  EXPECT_EQ(server->counted.size(), 2u);
  StockManagerProxy.reset();
  kadro::platform::UnregisterAutoServer(TIStockManagerProxy::ProgId);
}

// Closing the stock manager asks every open label's stock again: a stock changed there to ask
// for the level check makes the label check it, and back.
TEST_F(PrintCommandTest, RefreshingTheStockFlagsFollowsEachOpenLabelsStock) {
  const std::string folder = InHome("stocks");
  std::filesystem::create_directories(folder + "/Rolls");
  std::ofstream(folder + "/Rolls/Small.stock", std::ios::binary) << "StockFlags=16\r\n";
  auto server = std::make_shared<kadro::platform::StockManagerServer>(std::vector<std::string>{folder});
  int asked = 0;
  kadro::platform::RegisterAutoServer(TIStockManagerProxy::ProgId, [&] {
    ++asked;
    return server;
  });
  Open();
  TLabelSettings& s = label->GetSettings();
  s.StockType = "Rolls";
  s.StockName = "Small";
  s.StockWarning = false;
  mdi->RefreshStockFlags();
  EXPECT_TRUE(s.StockWarning);
  EXPECT_TRUE(label->StockDevModeFile.empty() || !std::filesystem::exists(label->StockDevModeFile)) << "temporary files removed";
  EXPECT_TRUE(label->StockPictureFile.empty() || !std::filesystem::exists(label->StockPictureFile));
  std::ofstream(folder + "/Rolls/Small.stock", std::ios::binary) << "StockFlags=4\r\n";
  mdi->RefreshStockFlags();
  EXPECT_FALSE(s.StockWarning);
  // A label of no stock asks nothing and reports nothing.
  s.StockName.clear();
  s.StockWarning = true;
  StockManagerProxy.reset();
  asked = 0;
  mdi->RefreshStockFlags();
  EXPECT_FALSE(s.StockWarning);
  EXPECT_EQ(asked, 0);
  kadro::platform::UnregisterAutoServer(TIStockManagerProxy::ProgId);
}

}  // namespace

namespace {

// While a simulation runs, the label's view holds its production and draws the sheet; after it
// the view selects again.
TEST_F(PrintCommandTest, TheViewDrawsTheSimulatedSheetForTheRunsDurationOnly) {
  Open();
  auto view = std::make_unique<kadroView>(*doc, nullptr);
  view->Tool = ToolZoom;
  int seenTool = 0, seenCount = 0;
  const TProduction* seenProduction = nullptr;
  Answer([](TWindow&) { return IDCANCEL; },
         [&](TSimulateDialog&) {
           seenTool = view->Tool;
           seenProduction = view->Production;
           seenCount = view->SimulationCount;
           return IDCANCEL;
         });
  InitPrintOptions(options);
  options.Quantity = 3;
  TWindowRunHost host(*mdi, view.get());
  EXPECT_THROW(TPrintRunner::Program().Simulate(*label, options, RunSimulate, false, &host), TXOwl) << "left early";
  EXPECT_EQ(seenTool, ToolSimulation);
  EXPECT_NE(seenProduction, nullptr);
  EXPECT_EQ(seenCount, 1);
  EXPECT_EQ(view->Production, nullptr);
  EXPECT_EQ(view->Tool, ToolSelect) << "nothing selected";
  // A print leaves the view selecting as well.
  view->Tool = ToolZoom;
  TPrintRunner::Program().RunPrintJob(*label, options, RunFromDialog, nullptr, &host);
  EXPECT_EQ(view->Tool, ToolSelect);
  EXPECT_EQ(view->PreviousTool, ToolZoom);
}

}  // namespace
