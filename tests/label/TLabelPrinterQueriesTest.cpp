// What automation clients ask of the label's printer, on a model of our label-printer driver:
// parameter values and value lists, setting a parameter into the DEVMODE, storage locations,
// page colours, and drivers whose replies are short, overlong or point outside the DEVMODE.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/print/DevMode.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "printer/TKadroPrinters.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/StringResources.h"
#include "tests/objects/PrinterBench.h"

namespace {

// The print speed of the models here: two pairs, kept 120 bytes before the end of the private
// area as a 32-bit value.
constexpr const char* kSpeedQuery = R"(
[Query]
Code = 309
Kind = 1
Value = 1
Unit = ips
Position = 120
List = 1|slow|2|fast|
)";

class TLabelPrinterQueriesTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    SilentError = TSilentError{};
    // As a client's call runs: reports go to the last error, not to the screen.
    SilentMode = true;
  }
  void TearDown() override {
    SilentMode = false;
    KadroPrinters.Flush();
    PrinterBench::TearDown();
  }
  // A copy of a shipped model with extra sections.
  std::string Model(const std::string& extra, const std::string& shipped = "kadro-tl203.model") {
    std::ifstream in(kadro::platform::LabelPrinterModelPath(shipped));
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return WriteFile(InHome("model-" + std::to_string(++models_) + ".model"), text + "\n" + extra + "\n");
  }
  int32_t SpeedInDevMode() {
    const DEVMODE& dm = label->GetPrinter().GetDevMode();
    const auto at = dm.PrivateOffsetFromEnd(120, 4);
    return at ? dm.ReadI32(*at).value_or(-1) : -1;
  }
  static std::string NotAvailable() { return LoadResString(7891); }
  int models_ = 0;
};

TEST_F(TLabelPrinterQueriesTest, TheSpeedListGivesNamesValuesOrBoth) {
  Bind(Model(kSpeedQuery));
  EXPECT_EQ(label->Binding.GetPrinterSpeedList(""), "slow,fast");
  EXPECT_EQ(label->Binding.GetPrinterSpeedListValues(""), "1,2");
  EXPECT_EQ(label->Binding.GetPrintParamList("", "PrintSpeed", 2), "1,slow,2,fast");
  EXPECT_EQ(label->Binding.GetPrinterSpeedUnit(""), "ips");
  // The shipped darkness list: its names hold no blank, so none is quoted.
  EXPECT_EQ(label->Binding.GetPrinterDarknessListValues("").substr(0, 6), "0,2,4,");
  // A key without a query, and the colour lists of a printer without colours.
  EXPECT_EQ(label->Binding.GetPrintParamList("", "PAPERBIN", 0), "\"" + NotAvailable() + "\"");
  EXPECT_EQ(label->Binding.GetPrintParamList("", "FRONT_PAGE_COLOR_LIST", 0), "");
}

// The two steps as the driver takes them: the bare head, then the head with room for the text
// whose length the first reply gave.
TEST_F(TLabelPrinterQueriesTest, TheQueryAsksForTheLengthAndThenForTheText) {
  Bind(Model(kSpeedQuery));
  TSVisor::QueryReply r;
  ASSERT_EQ(label->GetVisor().AskQuery(dc->Channel(), &label->GetPrinter(), 309, r), 0);
  const auto taken = Taken(DF_Query);
  ASSERT_EQ(taken.size(), 2u);
  std::vector<uint8_t> head(43, 0);
  head[0] = 43;
  head[2] = 309 & 0xFF;
  head[3] = 309 >> 8;
  EXPECT_EQ(taken[0], head);
  std::vector<uint8_t> full = head;
  full.resize(43 + 14, 0);
  full[10] = 14;
  EXPECT_EQ(taken[1], full);
  EXPECT_EQ(r.Kind, 1);
  EXPECT_EQ(r.Unit, "ips");
  EXPECT_EQ(r.Text, "1|slow|2|fast|");
  EXPECT_EQ(r.TextRoom, 14u);
  // A reply that fills only its first bytes names no text: nothing is read past the head.
  Bind(Model(std::string(kSpeedQuery) + "\n[Faults]\nShort = 6127/4"));
  ASSERT_EQ(label->GetVisor().AskQuery(dc->Channel(), &label->GetPrinter(), 309, r), 0);
  EXPECT_EQ(r.TextRoom, 0u);
  EXPECT_EQ(r.Text, "");
  ASSERT_EQ(Taken(DF_Query).size(), 2u);
  EXPECT_EQ(Taken(DF_Query)[1], head);
}

TEST_F(TLabelPrinterQueriesTest, SettingTheSpeedByItsNameWritesItsValueIntoTheDevMode) {
  Bind(Model(kSpeedQuery));
  EXPECT_EQ(label->Binding.GetPrintParam("printspeed"), std::to_string(SpeedInDevMode()));
  EXPECT_TRUE(label->Binding.AutoSetPrintParam("PRINTSPEED", "FAST"));
  EXPECT_EQ(SpeedInDevMode(), 2);
  EXPECT_EQ(label->Binding.GetPrintParam("PRINTSPEED"), "2");
  EXPECT_EQ(SilentError.ErrorID, 0);

  const std::vector<uint8_t> before = label->GetPrinter().GetDevMode().Bytes();
  EXPECT_FALSE(label->Binding.AutoSetPrintParam("PRINTSPEED", "medium"));
  EXPECT_EQ(SilentError.ErrorID, 1359);
  EXPECT_FALSE(label->Binding.AutoSetPrintParam("NOSUCHKEY", "1"));
  EXPECT_EQ(SilentError.ErrorID, 1357);
  // A job that ignores errors hears of no refusal.
  JobIgnoreErrors = true;
  SilentError.ErrorID = 0;
  EXPECT_FALSE(label->Binding.AutoSetPrintParam("PRINTSPEED", "medium"));
  EXPECT_EQ(SilentError.ErrorID, 0);
  JobIgnoreErrors = false;
  // A rotation other than 0 or 1 is refused without a message.
  SilentError.ErrorID = 0;
  EXPECT_FALSE(label->Binding.AutoSetPrintParam("PRINTROTATION", "2"));
  EXPECT_EQ(SilentError.ErrorID, 0);
  EXPECT_EQ(label->GetPrinter().GetDevMode().Bytes(), before);
}

TEST_F(TLabelPrinterQueriesTest, ValuesOfKeysTheDriverDoesNotKnow) {
  Bind(Model(kSpeedQuery));
  EXPECT_EQ(label->Binding.GetPrintParam("NOSUCHKEY"), LoadResString(1357));
  EXPECT_EQ(label->Binding.GetPrintParam("NUMBER_OF_FRONT_PAGE_COLORS"), "0");
  // PRINTDARKNESS5 asks query 383, which this driver does not answer.
  EXPECT_EQ(label->Binding.GetPrintParam("printdarkness5"), NotAvailable());
  EXPECT_EQ(TLabelPrinterBinding::GetPrintParamQueryId("printdarkness5"), 383);
  EXPECT_EQ(TLabelPrinterBinding::GetPrintParamQueryId("PAPERBIN"), -1);
}

TEST_F(TLabelPrinterQueriesTest, StorageLocationsListOnlyThoseUsableForDownloads) {
  Bind("kadro-tl203.model");
  label->GetPrinter().SetKadroDriver(true);
  // "Internal flash" has flag 3, "RAM" flag 2.
  EXPECT_EQ(label->Binding.GetDownloadLocationsList(), "\"Internal flash\"");
  EXPECT_EQ(label->Binding.GetDownloadLocationsListForPrinter(""), "\"Internal flash\"");
  EXPECT_TRUE(label->Binding.GetIsStoreRecallSupported());
  EXPECT_TRUE(label->Binding.GetIsStoreRecallPrintingAvailable());
  label->GetSettings().WebX = 2;
  EXPECT_FALSE(label->Binding.GetIsStoreRecallPrintingAvailable());
}

TEST_F(TLabelPrinterQueriesTest, PageColoursOfAColourPrinter) {
  Bind("kadro-tl300r.model");
  label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  const std::string front = label->Binding.GetPrintParam("NUMBER_OF_FRONT_PAGE_COLORS");
  EXPECT_NE(front, "0");
  const std::string list = label->Binding.GetPrintParamList("", "FRONT_PAGE_COLOR_LIST", 0);
  EXPECT_EQ(static_cast<size_t>(std::count(list.begin(), list.end(), ',')) + 1, std::stoul(front)) << list;
  // Without the label's own printer context the colours are not asked for.
  label->PrintDC.reset();
  EXPECT_EQ(label->Binding.GetPrintParamList("", "FRONT_PAGE_COLOR_LIST", 0), "");
}

TEST_F(TLabelPrinterQueriesTest, MisbehavingDriversGiveTheFixedAnswers) {
  const std::string quotedNA = "\"" + NotAvailable() + "\"";
  struct Case {
    const char* faults;
    const char* speedList;      // GetPrinterSpeedList
    std::string speedValue;     // GetPrintParam("PRINTSPEED")
    int setError;               // SetPrintParam("PRINTSPEED", "fast")
  } cases[] = {
      // Replies that fill only the first bytes: no list length reaches the program.
      {"Short = 6127/4", nullptr, NotAvailable(), 1359},
      // A list length far past the text written: the text is read inside its block.
      {"Count = 6127/30000", "slow,fast", "", 0},
      // A negative length is no length.
      {"Count = 6127/-5", nullptr, NotAvailable(), 1359},
      // The driver does not answer at all.
      {"Fail = 6127", nullptr, NotAvailable(), 1358},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    Bind(Model(std::string(kSpeedQuery) + "\n[Faults]\n" + c.faults));
    EXPECT_EQ(label->Binding.GetPrinterSpeedList(""), c.speedList ? std::string(c.speedList) : quotedNA);
    if (!c.speedValue.empty()) {
      EXPECT_EQ(label->Binding.GetPrintParam("PRINTSPEED"), c.speedValue);
    }
    SilentError.ErrorID = 0;
    EXPECT_EQ(label->Binding.AutoSetPrintParam("PRINTSPEED", "fast"), c.setError == 0);
    EXPECT_EQ(SilentError.ErrorID, c.setError);
  }
}

TEST_F(TLabelPrinterQueriesTest, AColourCountOutsideItsRangeReadsNone) {
  for (const char* count : {"-1", "40000", "300"}) {
    SCOPED_TRACE(count);
    Bind(Model(std::string("[Faults]\nCount = 6135/") + count, "kadro-tl300r.model"));
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    EXPECT_EQ(label->Binding.GetPrintParam("NUMBER_OF_BACK_PAGE_COLORS"), "0");
    EXPECT_EQ(label->Binding.GetPrintParamList("", "BACK_PAGE_COLOR_LIST", 0), "");
  }
}

TEST_F(TLabelPrinterQueriesTest, APositionOutsideThePrivatePartIsNeverWritten) {
  std::string query = kSpeedQuery;
  query.replace(query.find("Position = 120"), 14, "Position = 5000");
  Bind(Model(query));
  const std::vector<uint8_t> before = label->GetPrinter().GetDevMode().Bytes();
  EXPECT_FALSE(label->Binding.AutoSetPrintParam("PRINTSPEED", "fast"));
  EXPECT_EQ(SilentError.ErrorID, 1358);
  EXPECT_EQ(label->GetPrinter().GetDevMode().Bytes(), before);
}

TEST_F(TLabelPrinterQueriesTest, APrinterOfAnotherDriverAnswersEmptyOrNotAvailable) {
  ASSERT_EQ(kadro::platform::AddPrinter(kadro::platform::PrinterInfo{"Office", "Office Laser", InHome("office.pdf"), "", true}),
            ERROR_SUCCESS);
  Bind(Model(kSpeedQuery));
  ASSERT_GE(VerifyPrinters(nullptr, false), 2);
  EXPECT_EQ(label->Binding.GetPrintParamEx("Office", "PRINTSPEED"), "");
  EXPECT_EQ(label->Binding.GetPrinterSpeedList("Office"), "\"" + NotAvailable() + "\"");
  EXPECT_EQ(label->Binding.GetDownloadLocationsListForPrinter("Office"), "");
  // A named printer of our driver is asked itself.
  EXPECT_EQ(label->Binding.GetPrintParamEx(label->Binding.GetPrinterName(), "PRINTSPEED"), label->Binding.GetPrintParam("PRINTSPEED"));
  // A name no printer has breaks the call off.
  EXPECT_THROW(label->Binding.GetPrinterSpeedList("Nowhere"), TXOwl);
}

TEST_F(TLabelPrinterQueriesTest, ThePrintersListQuotesNamesWithBlanks) {
  ASSERT_EQ(kadro::platform::AddPrinter(kadro::platform::PrinterInfo{"Desk", "Office Laser", InHome("a.pdf"), "", true}),
            ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::AddPrinter(kadro::platform::PrinterInfo{"Back Office", "Office Laser", InHome("b.pdf"), "", true}),
            ERROR_SUCCESS);
  ASSERT_EQ(VerifyPrinters(nullptr, false), 2);
  const std::string list = label->Binding.GetPrintersList();
  EXPECT_TRUE(list == "Desk,\"Back Office\"" || list == "\"Back Office\",Desk") << list;
}

TEST_F(TLabelPrinterQueriesTest, SynchronizedPrintingNeedsADriverThatSupportsIt) {
  Bind("kadro-tl203.model");  // its synchronized-printing block says no
  label->Binding.SetSynchronizedPrinting(true);
  EXPECT_FALSE(label->Binding.GetSynchronizedPrinting());
  EXPECT_EQ(SilentError.ErrorID, 1601);
}

TEST_F(TLabelPrinterQueriesTest, APrinterNameNoInstalledPrinterHasIsRefused) {
  Bind(Model(kSpeedQuery));
  ASSERT_GE(VerifyPrinters(nullptr, false), 1);
  const std::string before = label->Binding.GetPrinterName();
  SilentError.ErrorID = 555;
  label->Binding.SetPrinterName("Nowhere");
  EXPECT_EQ(SilentError.ErrorID, 1612);
  EXPECT_EQ(label->Binding.GetPrinterName(), before);
}

}  // namespace
