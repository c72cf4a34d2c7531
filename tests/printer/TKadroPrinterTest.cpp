/*
 * Checks how a TKadroPrinter is selected, takes over DEVMODEs and runs print sessions, and how the
 * selection dialog replaces a printer that is gone. The fixture declares two label printers and a
 * plain one and fills the global printer list; a printer added later is verified into that list
 * before it is selected. A session goes from BeginSession through one or more PrintPageBands calls
 * to EndSession, with the printout drawing when it is called back. Dialogs run in the modal loop
 * of the fixture's application, where a responder plays the user.
 */
#include "printer/TKadroPrinter.h"

#include "services/TDeskTop.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TPrintout.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"
#include "printer/PrinterDialogHooks.h"
#include "printer/TKadroPrinters.h"
#include "printer/DriverCommand.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"
#include "designwin/TSelectPrinter.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using kadro::platform::AddPrinter;
using kadro::test::LabelPrinter;
using kadro::test::PlainPrinter;

class TKadroPrinterTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    ASSERT_EQ(AddPrinter(LabelPrinter("Dock 203", "kadro-tl203.model", InHome("dock.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(LabelPrinter("Dock 300", "kadro-tl300r.model", InHome("dock300.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(PlainPrinter("Office Laser", InHome("office.pdf"))), ERROR_SUCCESS);
    ASSERT_EQ(VerifyPrinters(nullptr, false), 3);
    app_ = std::make_unique<TApplication>("test");
  }
  // Undoes SetUp backwards. The responder is dropped because a test may hand in a lambda that
  // refers to its own local variables, and the list is flushed so that the next test, with another
  // home, does not find these printers.
  void TearDown() override {
    app_.reset();
    SetDialogResponder(nullptr);
    KadroPrinters.Flush();
    KadroTest::TearDown();
  }
  std::unique_ptr<TApplication> app_;  // dialogs run in an application's modal loop
};

TEST_F(TKadroPrinterTest, PaperSizeComesFromTheStandardTableOrTheDevMode) {
  TKadroPrinter printer;
  printer.SetPrinterByName("Office Laser");
  // Sizes are in tenths of a millimetre: id 9 is A4, 2100 by 2970. Landscape swaps the two unless
  // the paper is marked as turned already. Ids 256 and 300 take the DEVMODE's own width and
  // length, so 1000 by 500 in landscape gives 500 by 1000; id 0 with neither falls back to 2159 by
  // 2794, US Letter.
  struct Case {
    int16_t id, width, length, orientation;
    bool turned;
    int x, y;
  } cases[] = {
      {9, 0, 0, DMORIENT_PORTRAIT, false, 2100, 2970},
      {9, 0, 0, DMORIENT_LANDSCAPE, false, 2970, 2100},
      {9, 0, 0, DMORIENT_LANDSCAPE, true, 2100, 2970},
      {11, 0, 0, DMORIENT_PORTRAIT, false, 1485, 2100},
      {0, 0, 0, DMORIENT_PORTRAIT, false, 2159, 2794},
      {256, 500, 300, DMORIENT_PORTRAIT, false, 500, 300},
      {300, 1000, 500, DMORIENT_LANDSCAPE, false, 500, 1000},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // A new printer for each case, because the turned mark cannot be taken off again, as the end
    // of this test shows.
    TKadroPrinter p;
    p.SetPrinterByName("Office Laser");
    p.GetDevMode().SetPaperSize(cases[i].id);
    p.GetDevMode().SetPaperWidth(cases[i].width);
    p.GetDevMode().SetPaperLength(cases[i].length);
    p.GetDevMode().SetOrientation(cases[i].orientation);
    p.MarkPaperTurned(cases[i].turned);
    EXPECT_EQ(GetDevModePaperSize(p), std::make_pair(cases[i].x, cases[i].y));
  }
  // Once marked, the turned paper stays marked.
  printer.MarkPaperTurned(true);
  printer.MarkPaperTurned(false);
  EXPECT_TRUE(printer.IsPaperTurned());
}

TEST_F(TKadroPrinterTest, SelectsListedPrintersOnlyAndKnowsOurDriver) {
  TKadroPrinter printer;
  try {
    printer.SetPrinterByName("Basement");
    FAIL() << "a printer that is not listed was selected";
  } catch (const TXOwl& e) {
    EXPECT_EQ(e.ResId(), 1012u);
  }
  printer.SetPrinterByName("dock 300");  // the list finds it ignoring case
  EXPECT_EQ(printer.GetDevice(), "Dock 300");
  EXPECT_TRUE(printer.IsKadroDriver());
  EXPECT_TRUE(PaperSizeKnown(printer));  // the label driver lists a paper of its own
  printer.SelectDefaultPrinter();
  EXPECT_EQ(printer.GetDevice(), "Dock 203");
  printer.SetPrinterByName("Office Laser");
  EXPECT_FALSE(printer.IsKadroDriver());
  EXPECT_FALSE(PaperSizeKnown(printer));
  printer.GetDevMode().SetPaperSize(DMPAPER_USER);
  EXPECT_TRUE(PaperSizeKnown(printer));
  const auto copy = CopyPrinterDevMode(printer);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Bytes(), printer.GetDevMode().Bytes());
  EXPECT_TRUE(HasNoUpperCase("dock 7"));
  EXPECT_FALSE(HasNoUpperCase("Dock 7"));
}

TEST_F(TKadroPrinterTest, ApplyDevModeTakesMarkedFieldsAndTheDriverPartOfTheSameDriverOnly) {
  TKadroPrinter label;
  label.SetPrinterByName("Dock 203");
  const DEVMODE before = label.GetDevMode();

  // A plain printer's DEVMODE gives its paper and orientation; the driver part stays ours.
  TKadroPrinter office;
  office.SetPrinterByName("Office Laser");
  DEVMODE plain = office.GetDevMode();
  plain.SetOrientation(DMORIENT_LANDSCAPE);
  plain.SetPaperLength(777);
  label.ApplyDevMode(plain, false);
  EXPECT_EQ(label.GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(label.GetDevMode().dmPaperLength(), 777);
  EXPECT_EQ(label.GetDevMode().DeviceName(), "Dock 203");
  EXPECT_TRUE(HasKadroDriverData(label.GetDevMode()));
  EXPECT_EQ(label.GetDevMode().PrivateEnd(), before.PrivateEnd());

  // A DEVMODE that claims more bytes than it has: only what it holds is read.
  std::vector<uint8_t> bytes(plain.Bytes().begin(), plain.Bytes().begin() + 60);
  DEVMODE liar = DEVMODE::FromBytes(bytes);
  // Size and driver part together claim 62000 bytes where 60 exist, and every field bit is set. A
  // reader that went by these numbers would run past the buffer.
  liar.WriteU16(DevModeOffset::Size, 2000);
  liar.WriteU16(DevModeOffset::DriverExtra, 60000);
  liar.WriteU32(DevModeOffset::Fields, 0xFFFFFFFF);
  liar.WriteI16(DevModeOffset::Orientation, DMORIENT_PORTRAIT);
  label.ApplyDevMode(liar, true);
  // The step above left the label in landscape, so portrait can only have come from this DEVMODE.
  EXPECT_EQ(label.GetDevMode().dmOrientation(), DMORIENT_PORTRAIT);  // inside its 60 bytes
  EXPECT_EQ(label.GetDevMode().dmCopies(), before.dmCopies());      // beyond them: untouched
  EXPECT_TRUE(HasKadroDriverData(label.GetDevMode()));

  // A printer that is not declared any more cannot take a DEVMODE.
  ASSERT_EQ(kadro::platform::DeletePrinter("Dock 203", true), ERROR_SUCCESS);
  // The list has not been verified again since the deletion; ApplyDevMode finds out by itself and
  // throws.
  EXPECT_THROW(label.ApplyDevMode(plain, false), TXOwl);
}

// Settings a label took on one printer, moved to a printer whose driver is of another version:
// the settings go over, the driver version stays the new printer's (the label lays out its
// records for the driver it prints through).
TEST_F(TKadroPrinterTest, SettingsMovedToAnotherDriverVersionKeepTheNewDriversVersion) {
  std::ifstream in(kadro::platform::LabelPrinterModelPath("kadro-tl203.model"));
  std::string model(std::istreambuf_iterator<char>(in), {});
  const size_t at = model.find("DataVersion = 509");
  // Both strings are 17 characters, so replace touches nothing else. The check comes first because
  // replace throws when handed npos.
  ASSERT_NE(at, std::string::npos);
  model.replace(at, 17, "DataVersion = 504");
  const std::string path = InHome("older.model");
  std::ofstream(path) << model;
  ASSERT_EQ(AddPrinter(LabelPrinter("Older", path, InHome("older.prn"))), ERROR_SUCCESS);
  ASSERT_EQ(VerifyPrinters(nullptr, false), 4);

  TKadroPrinter from;
  from.SetPrinterByName("Dock 203");
  DEVMODE stored = from.GetDevMode();
  // The setting is addressed by its distance from the end of the driver part, 116 bytes back and 4
  // long; the same call finds it again in the other printer's DEVMODE.
  const auto darkness = stored.PrivateOffsetFromEnd(116, 4);
  ASSERT_TRUE(darkness);
  stored.WriteI32(*darkness, 26);

  TKadroPrinter to;
  to.SetPrinterByName("Older");
  // Checked before the move as well, so that 504 afterwards means the version was kept and not
  // overwritten with the 509 of the stored settings.
  ASSERT_EQ(ReadDriverTail(to.GetDevMode())->DataVersion, 504);
  to.ApplyDevMode(stored, false);
  const DEVMODE& now = to.GetDevMode();
  EXPECT_EQ(ReadDriverTail(now)->DataVersion, 504);
  EXPECT_TRUE(HasKadroDriverData(now));
  EXPECT_EQ(now.ReadI32(*now.PrivateOffsetFromEnd(116, 4)), 26) << "the label's own settings went over";
}

// Offers as many pages as available says. The test raises that number between two calls to
// PrintPageBands, so a further page turns up while the session is open; printed records the pages
// drawn, in order.
class TwoPagePrintout : public TPrintout {
 public:
  TwoPagePrintout() : TPrintout("Two pages") {}
  bool HasPage(int page) override { return page <= available; }
  void PrintPage(int page, const RECT& rect, unsigned) override {
    if (rect.left == -2) return;
    TFont font("Liberation Sans", 80);
    dc_->SelectObject(font);
    dc_->TextOut(200, 200, "Label page " + std::to_string(page));
    printed.push_back(page);
  }
  int available = 1;
  std::vector<int> printed;
};

// The second call must go on with page 2 and not repeat page 1, and both must end up in one
// document. The file is read only after EndSession.
TEST_F(TKadroPrinterTest, ASessionWithTwoPageCallsMakesOneDocumentWithContinuedPages) {
  TKadroPrinter printer;
  printer.SetPrinterByName("Office Laser");
  TwoPagePrintout printout;
  ASSERT_TRUE(printer.BeginSession(printout, nullptr, false));
  EXPECT_TRUE(printer.IsPrinting());
  EXPECT_TRUE(printer.PrintPageBands());
  printout.available = 2;
  EXPECT_TRUE(printer.PrintPageBands());
  EXPECT_TRUE(printer.EndSession());
  EXPECT_FALSE(printer.IsPrinting());
  EXPECT_EQ(printout.printed, (std::vector<int>{1, 2}));

  FILE* pipe = ::popen(("pdftotext '" + InHome("office.pdf") + "' - 2>&1").c_str(), "r");
  std::string text;
  std::array<char, 256> buf{};
  while (pipe && std::fgets(buf.data(), buf.size(), pipe)) text += buf.data();
  if (pipe) ::pclose(pipe);
  // If pdftotext is missing the shell says "not found", which 2>&1 brings into the text, and the
  // text checks are skipped. The page count below is read from the PDF itself and is checked
  // either way.
  if (text.find("not found") == std::string::npos) {
    EXPECT_THAT(text, ::testing::HasSubstr("Label page 1"));
    EXPECT_THAT(text, ::testing::HasSubstr("Label page 2"));
  }
  EXPECT_NE(ReadFile(InHome("office.pdf")).find("/Count 2"), std::string::npos);
}

// A printout that announces an object to a driver of the older interface and never asks for
// the object's band: the driver keeps handing that band to the page loop.
class StallingPrintout : public TPrintout {
 public:
  explicit StallingPrintout(TKadroPrinter& printer) : TPrintout("Stalls"), printer_(printer) {}
  bool HasPage(int page) override { return page <= 1; }
  bool WantBanding() const override { return true; }
  void PrintPage(int, const RECT& rect, unsigned) override {
    if (rect.left == -2) return;
    ++bands;
    TSVisor visor;
    visor.SetPrinter(&printer_);
    ObjectRecords::Announcement a;
    // The version comes from the printer in use, so the record gets the size word that goes with
    // its driver.
    a.DriverVersion = visor.GetDriverVersion();
    a.ObjectNumber = 1;
    a.Rect = RECT{10, 10, 100, 50};
    a.ObjectKind = 303;
    ObjectRecords::Record record = ObjectRecords::BuildAnnouncement(a);
    int16_t reply = 0;
    auto* dc = dynamic_cast<TKadroPrintDC*>(dc_);
    ASSERT_NE(dc, nullptr);
    visor.SendEscape(dc->Channel(), DF_ObjectAnnouncement, record.Bytes(), &reply);
  }
  int bands = 0;

 private:
  TKadroPrinter& printer_;
};

TEST_F(TKadroPrinterTest, APageWhoseBandsDoNotAdvanceFailsWithItsMessage) {
  std::ifstream in(kadro::platform::LabelPrinterModelPath("kadro-tl203.model"));
  std::string model(std::istreambuf_iterator<char>(in), {});
  model.replace(model.find("DataVersion = 509"), 17, "DataVersion = 502");
  const std::string path = InHome("older.model");
  std::ofstream(path) << model;
  ASSERT_EQ(AddPrinter(LabelPrinter("Older", path, InHome("older.prn"))), ERROR_SUCCESS);
  ASSERT_EQ(VerifyPrinters(nullptr, false), 4);
  TKadroPrinter printer;
  printer.SetPrinterByName("Older");
  printer.Unattended = true;
  StallingPrintout printout(printer);
  ASSERT_TRUE(printer.BeginSession(printout, nullptr, false));
  // The page fails in PrintPageBands, and EndSession reports the failure again, so a caller that
  // checks just the end still learns of it.
  EXPECT_FALSE(printer.PrintPageBands());
  EXPECT_FALSE(printer.EndSession());
  EXPECT_EQ(printout.bands, 2) << "the band handed out again stops the page";
  EXPECT_EQ(printer.TakeErrorText(), LoadResString(Msg::PrinterBandsDidNotAdvance));
}

// The abort window names where the job goes: the file the caller gave, else the printer's port.
TEST_F(TKadroPrinterTest, TheAbortWindowNamesTheFileTheJobGoesTo) {
  std::string shownPort;
  TPrinterDialogHooks hooks;
  hooks.AbortWindow = [&](const std::string&, const std::string&, const std::string& port,
                          TDC*) -> std::unique_ptr<TPrintAbortWindow> {
    // Returning no window is allowed: the session still begins and prints. All the hook is needed
    // for is the port text.
    shownPort = port;
    return nullptr;
  };
  SetPrinterDialogHooks(std::move(hooks));
  for (const bool toFile : {true, false}) {
    SCOPED_TRACE(toFile);
    TKadroPrinter printer;
    printer.SetPrinterByName("Dock 203");
    const std::string file = InHome("elsewhere.prn");
    printer.SetOutputFile(toFile ? file.c_str() : nullptr);
    TwoPagePrintout printout;
    ASSERT_TRUE(printer.BeginSession(printout, nullptr, true));
    EXPECT_EQ(shownPort, toFile ? file : InHome("dock.prn"));
    EXPECT_TRUE(printer.PrintPageBands());
    EXPECT_TRUE(printer.EndSession());
  }
  // The hook refers to shownPort, a local of this test, so it is taken out before the test
  // returns.
  SetPrinterDialogHooks({});
}

// The printer was selected while it existed; BeginSession throws instead of returning false, and
// leaves no session open.
TEST_F(TKadroPrinterTest, ASessionOnAPrinterThatIsGoneFailsWithAnException) {
  TKadroPrinter printer;
  printer.SetPrinterByName("Office Laser");
  ASSERT_EQ(kadro::platform::DeletePrinter("Office Laser", true), ERROR_SUCCESS);
  TwoPagePrintout printout;
  EXPECT_THROW(printer.BeginSession(printout, nullptr, false), TXOwl);
  EXPECT_FALSE(printer.IsPrinting());
}

// The selection dialog preselects by driver, then by first word, then the default printer.
TEST_F(TKadroPrinterTest, TheSelectionDialogPreselectsTheLikeliestReplacement) {
  // The expected caption shows name and driver, or the name alone when the two are equal, and cuts
  // after 32 characters: "A printer name of more than thir" plus three dots. The first-word match
  // ignores case, so OFFICE finds Office Laser.
  struct Case {
    std::string stored, driver, chosen, info;
    bool firstWord;
  } cases[] = {
      {"Gone Away", kadro::platform::LabelDriverName, "Dock 203", "\"Gone Away (Kadro Label Printer)\"", false},
      {"OFFICE upstairs", "", "Office Laser", "\"OFFICE upstairs ()\"", true},
      {"Nothing like it", "Nothing like it", "Dock 203", "\"Nothing like it\"", false},
      {"A printer name of more than thirty-two", "A printer name of more than thirty-two", "Dock 203",
       "\"A printer name of more than thir...\"", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // The string is both input and output: the dialog gets the stored name and, after IDOK, leaves
    // the chosen printer in it.
    std::string name = cases[i].stored;
    TSelectPrinter dialog(nullptr, name, cases[i].driver);
    std::string info, selected;
    // Called while the dialog is open, so caption and preselection are read before anything is
    // chosen by hand; returning IDOK accepts the preselected printer.
    SetDialogResponder([&](TWindow& w) {
      auto& d = dynamic_cast<TSelectPrinter&>(w);
      info = d.ChildWithId(897)->GetCaption();
      auto* list = dynamic_cast<TListBox*>(d.ChildWithId(891));
      selected = list->GetString(list->GetSelIndex());
      return IDOK;
    });
    ASSERT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(selected, cases[i].chosen);
    EXPECT_EQ(name, cases[i].chosen);
    EXPECT_EQ(info, cases[i].info);
    EXPECT_EQ(dialog.FirstWordMatched, cases[i].firstWord);
  }
}

TEST_F(TKadroPrinterTest, DoubleClickingAPrinterChoosesIt) {
  std::string name = "Gone";
  TSelectPrinter dialog(nullptr, name, "");
  SetDialogResponder([](TWindow& w) {
    auto* list = dynamic_cast<TListBox*>(w.ChildWithId(891));
    list->SetSelIndex(1);
    // This is the notification a list box sends its parent: control id in the low word,
    // notification code in the high word. Execute gives IDOK although the responder ends with
    // IDCANCEL, so the double click decides.
    w.SendMessage(WM_COMMAND, MAKELONG(891, LBN_DBLCLK), list->GetHandle());
    return IDCANCEL;  // not reached: the double click closed the dialog
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(name, "Dock 300");
}

}  // namespace
