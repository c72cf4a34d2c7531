/*
 * These tests run the printer check, VerifyPrinters, against printers declared on the platform
 * beforehand, and look at what it leaves in the global printer list, in its two files and in its
 * message boxes. A test declares printers, runs the check, then queries the list by name, share or
 * default. "chkprint.inf" marks a test in progress and "xprint.inf" keeps the printers that
 * failed, so several tests run the check again to see how one run affects the next. DeskTop,
 * KadroPrinters and RunLogPath are globals, so whatever a test changes there has to be put back
 * before the next one.
 */
#include "printer/TKadroPrinters.h"

#include "label/TLabel.h"

#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "platform/print/Printers.h"
#include "platform/registry/Registry.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using kadro::platform::AddPrinter;
using kadro::test::LabelPrinter;
using kadro::test::PlainPrinter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test its own system folder, turns the printer check on, and collects message boxes in
// boxes_ instead of showing them.
class TKadroPrintersTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Kept before it is overwritten, because DeskTop outlives the fixture and TearDown puts the
    // folder back.
    savedSystemDir_ = DeskTop.SystemDir;
    DeskTop.SystemDir = InHome("system");
    std::filesystem::create_directories(DeskTop.SystemDir);
    DeskTop.PrinterCheckEnabled = true;
    // Keeps a box as "caption: text", the form the expected messages are written in, and answers
    // OK so that the check goes on.
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes_.push_back(box.caption + ": " + box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The responder captured this fixture, so it must be gone before the fixture is destroyed.
    SetMessageBoxResponder(nullptr);
    DeskTop.PrinterCheckEnabled = false;
    DeskTop.SystemDir = savedSystemDir_;
    // The list is global too; without this the next test would start with this one's printers.
    KadroPrinters.Flush();
    KadroTest::TearDown();
  }
  // Valid after SetUp only, since it follows the folder DeskTop holds at the time of the call.
  std::string System(const std::string& file) const { return kadro::platform::JoinPath(DeskTop.SystemDir, file); }
  // Keeps the list's own order, so ElementsAre on the result checks the order as well as the
  // names.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : KadroPrinters.Entries()) names.push_back(e->Name);
    return names;
  }
  // A failed ASSERT returns from this helper only; the calling test carries on.
  void DeclareShipped() {
    ASSERT_EQ(AddPrinter(LabelPrinter("Dock 203", "kadro-tl203.model", InHome("dock.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(LabelPrinter("Dock 300", "kadro-tl300r.model", InHome("dock300.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(PlainPrinter("Office", InHome("office.pdf"))), ERROR_SUCCESS);
  }

  std::vector<std::string> boxes_;
  std::string savedSystemDir_;
};

TEST_F(TKadroPrintersTest, ListsTheDeclaredPrintersWithTheirDriversPortsAndTheDefault) {
  DeclareShipped();
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Dock 300"), ERROR_SUCCESS);
  EXPECT_EQ(VerifyPrinters(nullptr, false), 3);
  EXPECT_THAT(Names(), ElementsAre("Dock 203", "Dock 300", "Office"));
  EXPECT_EQ(KadroPrinterCount, 3);
  const TCXPrinterInfo* dock = FindPrinterInfo("DOCK 300");
  ASSERT_NE(dock, nullptr);
  // Index counts from 0: "Dock 203" is 0, "Dock 300" is 1, "Office" is 2.
  EXPECT_EQ(dock->Index, 1);
  EXPECT_EQ(dock->Status, 1);
  EXPECT_TRUE(dock->IsDefault);
  EXPECT_EQ(dock->DriverName, kadro::platform::LabelDriverName);
  EXPECT_EQ(GetInstalledPrinterPort("dock 300"), InHome("dock300.prn"));
  std::string name;
  GetDefaultLabelPrinter(name);
  EXPECT_EQ(name, "Dock 300");
  // The DEVMODEs tell our label driver from any other.
  ASSERT_NE(GetPrinterDevMode("Dock 203"), nullptr);
  EXPECT_TRUE(HasKadroDriverData(*GetPrinterDevMode("Dock 203")));
  EXPECT_FALSE(HasKadroDriverData(*GetPrinterDevMode("Office")));
  EXPECT_EQ(GetPrinterDevMode("Nowhere"), nullptr);
  // Nothing failed: no check file is left behind, and no crash marker.
  EXPECT_FALSE(std::filesystem::exists(System("chkprint.inf")));
  EXPECT_TRUE(boxes_.empty());

  // Returns 0 when the default was changed and -1 when no name matched. The lookup is stricter
  // than FindPrinterInfo, which took "DOCK 300" above.
  EXPECT_EQ(SetDefaultInList("Office"), 0);
  EXPECT_EQ(SetDefaultInList("office"), -1);  // exact name only
  GetDefaultLabelPrinter(name);
  EXPECT_EQ(name, "Office");
  std::string list;
  // Names are joined by commas, and those containing a space are put in quotes, which is why
  // Office has none.
  EXPECT_EQ(GetInstalledPrinterList(list), "\"Dock 203\",\"Dock 300\",Office");
}

TEST_F(TKadroPrintersTest, APrinterWhoseDriverFailsTheTestIsRecordedAndLeftOutAtLaterStarts) {
  DeclareShipped();
  const std::string model = kadro::test::FaultyModel(Home(), "kadro-tl203.model", "[Faults]\nZeroPage = 1");
  ASSERT_EQ(AddPrinter(LabelPrinter("Broken", model, InHome("broken.prn"))), ERROR_SUCCESS);
  // The DEVMODE's size is the third line of the record, so it is taken from the declared printer
  // rather than written as a fixed number.
  const auto size = std::to_string(kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Broken"))->PrivateEnd());

  // The log is on for this one check, so the positions searched below all belong to a single run.
  RunLogPath = InHome("run.log");
  // Four printers are declared; the failing one is left out of the count and of the list.
  EXPECT_EQ(VerifyPrinters(nullptr, false), 3);
  RunLogPath.clear();
  EXPECT_THAT(Names(), ElementsAre("Dock 203", "Dock 300", "Office"));
  // Without the watchdog the program goes on, and its log warns of the driver's other printers.
  const std::string log = ReadFile(InHome("run.log"));
  const size_t failed = log.find(".......Printer 1 DC test failed (Broken); the physical page is empty\r\n");
  const size_t warned = log.find(".......WARNING: printer has failed, it is possible that subsequent printers of the "
                                 "same driver might fail because of this!\n");
  ASSERT_NE(failed, std::string::npos) << log;
  ASSERT_NE(warned, std::string::npos) << log;
  EXPECT_GT(warned, failed);
  EXPECT_LT(warned, log.find(".......DC test result: FAILED", failed));
  // A record is three lines, each ended by CR LF: printer name, driver name, DEVMODE size.
  const std::string record = "Broken\r\n" + std::string(kadro::platform::LabelDriverName) + "\r\n" + size + "\r\n";
  EXPECT_EQ(ReadFile(System("xprint.inf")), record);

  // The next check skips it without testing it, and keeps its record.
  EXPECT_EQ(VerifyPrinters(nullptr, false), 3);
  EXPECT_EQ(ReadFile(System("xprint.inf")), record);

  // Once the printer is gone its record is dropped.
  ASSERT_EQ(kadro::platform::DeletePrinter("Broken", true), ERROR_SUCCESS);
  EXPECT_EQ(VerifyPrinters(nullptr, false), 3);
  EXPECT_EQ(ReadFile(System("xprint.inf")), "");
}

TEST_F(TKadroPrintersTest, ARecordMatchesByNameDriverAndDevModeSize) {
  DeclareShipped();
  const auto size = kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Dock 203"))->PrivateEnd();
  struct Case {
    std::string size;
    bool checkEnabled;
    bool listed;
  } cases[] = {
      {std::to_string(size), true, false},
      {std::to_string(size + 4), true, true},   // the driver changed: tested again
      {std::to_string(size), false, true},      // without the check only the default printer is left out
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    DeskTop.PrinterCheckEnabled = true;
    // Written afresh in each round, because the check itself rewrites this file and could change
    // what the next case meets.
    WriteFile(System("xprint.inf"),
              "Dock 203\r\n" + std::string(kadro::platform::LabelDriverName) + "\r\n" + cases[i].size + "\r\n");
    DeskTop.PrinterCheckEnabled = cases[i].checkEnabled;
    VerifyPrinters(nullptr, false);
    EXPECT_EQ(FindPrinterInfo("Dock 203") != nullptr, cases[i].listed);
  }
}

TEST_F(TKadroPrintersTest, ARecordedDefaultPrinterIsLeftOutWithAMessageEvenWithoutTheCheck) {
  DeclareShipped();
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Office"), ERROR_SUCCESS);
  DeskTop.PrinterCheckEnabled = false;
  // All three lines must match the declared printer, or the record would not apply to it and
  // Office would stay listed.
  WriteFile(System("xprint.inf"), "Office\r\nOffice Laser\r\n" +
                                      std::to_string(kadro::platform::GetPrinterDevMode(*kadro::platform::FindPrinter("Office"))->PrivateEnd()) +
                                      "\r\n");
  // Without the check the file is not even read; a crash marker is what brings a record in.
  EXPECT_EQ(VerifyPrinters(nullptr, false), 3);
  // The marker has the same three-line form as a record, so a copy stands in for a check that
  // ended while testing Office.
  ASSERT_EQ(std::filesystem::copy_file(System("xprint.inf"), System("chkprint.inf")), true);
  boxes_.clear();
  EXPECT_EQ(VerifyPrinters(nullptr, false), 2);
  EXPECT_EQ(FindPrinterInfo("Office"), nullptr);
  // Three boxes in order: the driver problem, the left-out printer, and the new default.
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_THAT(boxes_[0], HasSubstr("Printer Driver Problem: In process of verifying the installed printer drivers, it is determined that the printer driver Office is not"));
  EXPECT_THAT(boxes_[1], HasSubstr("(Office)"));
  // Another printer becomes the default, with a message.
  EXPECT_THAT(boxes_[2], HasSubstr("Dock 203"));
  std::string name;
  GetDefaultLabelPrinter(name);
  EXPECT_EQ(name, "Dock 203");
  // A new label binds to the printer the check chose, never to the one it left out.
  TLabel label(false);
  EXPECT_EQ(label.GetPrinter().GetDevice(), "Dock 203");
}

// A driver that ends the program during its test: the crash marker survives, and the next check
// records the printer in "xprint.inf", tells the user, and lists the other printers.
TEST_F(TKadroPrintersTest, ADriverThatCrashesTheCheckIsRememberedAndSkipped) {
  // The child shares this test's home, so the crash marker it leaves is seen here.
  GTEST_FLAG_SET(death_test_style, "fast");
  DeclareShipped();
  const std::string model = kadro::test::FaultyModel(Home(), "kadro-tl203.model", "[Faults]\nCrash = 1");
  ASSERT_EQ(AddPrinter(LabelPrinter("Crasher", model, InHome("crash.prn"))), ERROR_SUCCESS);
  // The check runs in a forked child, so this process keeps its own list and an empty boxes_; what
  // the child leaves behind is its files.
  EXPECT_DEATH(VerifyPrinters(nullptr, false), "");
  ASSERT_TRUE(std::filesystem::exists(System("chkprint.inf")));
  EXPECT_THAT(ReadFile(System("chkprint.inf")), HasSubstr("Crasher\r\n"));

  // The marker becomes a record before any driver is tested. If Crasher were tested again, this
  // process would end as the child did.
  EXPECT_EQ(VerifyPrinters(nullptr, false), 3);
  EXPECT_EQ(FindPrinterInfo("Crasher"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(System("chkprint.inf")));
  EXPECT_THAT(ReadFile(System("xprint.inf")), HasSubstr("Crasher\r\n"));
  ASSERT_FALSE(boxes_.empty());
  EXPECT_THAT(boxes_[0], HasSubstr("the printer driver Crasher is not Windows compliant"));
  EXPECT_THAT(boxes_[0], HasSubstr("delete the file " + DeskTop.SystemDir + "/xprint.inf"));
}

TEST_F(TKadroPrintersTest, NoPrinterAtAllAnswersZeroAndNoDefault) {
  EXPECT_EQ(VerifyPrinters(nullptr, false), 0);
  // Starts non-empty to show that the call clears the name when there is no default, rather than
  // leaving it as it was.
  std::string name = "x";
  GetDefaultLabelPrinter(name);
  EXPECT_EQ(name, "");
}

TEST_F(TKadroPrintersTest, FindsPrintersByNameOrShareAndSkipsUnusableOnes) {
  DeclareShipped();
  // The port's folder does not exist. The printer is still listed, but with status 3 where a
  // usable one has 1.
  ASSERT_EQ(AddPrinter(PlainPrinter("Locked", "/nonexistent-folder/out.pdf")), ERROR_SUCCESS);
  VerifyPrinters(nullptr, false);
  ASSERT_NE(FindPrinterInfo("Locked"), nullptr);
  EXPECT_EQ(FindPrinterInfo("Locked")->Status, 3);

  TCXPrinterInfo* office = FindPrinterInfo("Office");
  // Written straight into the list's own entry, so the lookup below sees the server and share
  // names.
  office->ServerName = "Depot";
  office->ShareName = "Laser";
  std::string found;
  EXPECT_TRUE(FindPrinterByNameOrPort("\\\\depot\\LASER", found));
  EXPECT_EQ(found, "Office");
  found.clear();
  // The name is filled in although the answer is false, so a caller must go by the return value
  // and not by whether found is empty.
  EXPECT_FALSE(FindPrinterByNameOrPort("locked", found));
  EXPECT_EQ(found, "Locked");  // matched, but unusable
  found.clear();
  EXPECT_FALSE(FindPrinterByNameOrPort("Elsewhere", found));
  EXPECT_EQ(found, "");

  TComboBoxData combo;
  FillPrinterCombo(combo, "Office");
  // "Locked" is in the printer list but is not offered here, so positions in the combo need not
  // equal an entry's Index.
  EXPECT_THAT(combo.Strings, ElementsAre("Dock 203", "Dock 300", "Office"));
  EXPECT_EQ(combo.SelIndex, 2);
  TListBoxData list;
  FillPrinterListBox(list, "dock");
  // No printer is called just "dock"; the selection lands on the first entry that begins with it,
  // in any letter case.
  EXPECT_EQ(list.GetSelIndex(), 0);
}

TEST_F(TKadroPrintersTest, TheMakersPaperLibraryIsNeverFoundSoNoPrinterIsServedByIt) {
  WriteFile(System("epson.ini"), "[SupportedPrinters]\r\nNumPrinters=1\r\nPrinter1=EPSON TM-L90\r\n");
  EXPECT_TRUE(HasSupportedEpsonPrinters());
  EXPECT_TRUE(IsSupportedEpsonPrinter("EPSON TM-L90"));
  // One character short of the listed name: a partial match does not count.
  EXPECT_FALSE(IsSupportedEpsonPrinter("EPSON TM-L9"));
  kadro::platform::PrinterInfo p = PlainPrinter("EPSON TM-L90", InHome("tm.pdf"));
  // The driver carries the listed name too, so the false flag below cannot come from a mismatch
  // with the ini file. Being listed there is not enough to set it.
  p.Driver = "EPSON TM-L90";
  ASSERT_EQ(AddPrinter(p), ERROR_SUCCESS);
  EXPECT_EQ(VerifyPrinters(nullptr, false), 1);
  EXPECT_FALSE(FindPrinterInfo("EPSON TM-L90")->IsEpson);
}

}  // namespace
