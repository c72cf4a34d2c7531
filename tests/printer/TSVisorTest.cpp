/*
 * Exercises the exchange between a label and its printer driver without hardware: a visor sends
 * escape frames through a recording tap into an in-process driver built from a model file. Tests
 * attach a printer first, which settles whether the old or the new way of calling is used, then
 * send single records or run the whole information read. They check the bytes at the tap, the
 * records the driver kept, the printer's DEVMODE and the tables the visor filled. Model text
 * written inside a test sets up odd versions, false counts and failures. Log path, driver switch,
 * desktop and resource module are globals shared with the program, so the fixture resets them
 * after each test.
 */
#include "printer/TSVisor.h"
#include "platform/framework/TControl.h"

#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "platform/core/Folders.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;
using kadro::platform::GetI16;
using kadro::platform::GetI32;
using kadro::platform::GetU16;
using kadro::platform::GetText;
using kadro::platform::LabelDriver;
using kadro::platform::LabelPrinterModel;
using kadro::platform::PrinterInfo;
using kadro::platform::PutU32;

// Blocks are written as hex text in little-endian words, with spaces only for grouping: "0C 00" is
// 12 and "F4 17" is 0x17F4, or 6132.
Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }

// Sits between the program and a driver and keeps every call with its bytes; can make the next
// calls fail before they reach the driver.
class Tap : public PrinterEscapeChannel {
 public:
  // One call as it reached the tap. The input is a copy taken before forwarding, so it still shows
  // what was sent when the driver answers inside the same buffer.
  struct Call {
    bool ext = false;
    int escape = 0;
    Bytes input;
    int result = 0;
  };
  explicit Tap(PrinterEscapeChannel& inner) : inner_(inner) {}
  // The call is stored first and its result filled in afterwards, so failed calls are counted too.
  // While failNext is above zero it drops by one and -7 comes back without the driver seeing
  // anything; tests rely on -7 being distinct from the -1 for a frame that was never sent.
  int Escape(int escape, std::span<uint8_t> input) override {
    calls.push_back({false, escape, Bytes(input.begin(), input.end()), 0});
    return calls.back().result = failNext > 0 ? (--failNext, -7) : inner_.Escape(escape, input);
  }
  // Follows the same steps as Escape but marks the call as extended, which is how tests tell the
  // new way from the old. The output buffer is passed on and not kept; a simulated failure leaves
  // it untouched.
  int ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) override {
    calls.push_back({true, escape, Bytes(input.begin(), input.end()), 0});
    return calls.back().result = failNext > 0 ? (--failNext, -7) : inner_.ExtEscape(escape, input, output);
  }
  std::vector<Call> calls;
  int failNext = 0;

 private:
  // A reference, not a copy: the wrapped driver must outlive the tap.
  PrinterEscapeChannel& inner_;
};

// Returns a value, so it can't use ASSERT, which needs a void function. A model that fails to load
// marks the test failed with the loader's message, and an empty model lets the test run on without
// dereferencing nothing.
LabelPrinterModel LoadModel(const std::string& file) {
  std::string error;
  auto m = kadro::platform::LoadLabelPrinterModel(file, &error);
  EXPECT_TRUE(m) << error;
  return m ? *m : LabelPrinterModel{};
}


// A label printer of one model, bound to a label's driver companion, with the driver its DC
// would carry and a tap on that driver's channel.
struct Bench {
  // With bind false the printer stays unattached, so a test can change the DEVMODE or the switches
  // before SetPrinter looks at them, or can check what an unattached visor does.
  explicit Bench(const std::string& file, bool bind = true)
      : model(LoadModel(file)),
        printer(PrinterInfo{"P", kadro::platform::LabelDriverName, "", file, true}, LabelDriver::DefaultDevMode(model, "P")),
        driver(model, printer.GetDevMode()),
        tap(driver) {
    if (bind) visor.SetPrinter(&printer);
  }
  // Lists what the driver took, in order. Query records share one code, so each is shown as the
  // negative of its query number: -304 is query 304, while 6132 is a plain record. Release notices
  // and calls failed by the tap don't appear, as they add no record.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& r : driver.Records())
      codes.push_back(r.Code == DF_Query ? -GetI16(r.Payload, DriverQuery::Code) : r.Code);
    return codes;
  }
  // Members are built in this order and each needs those above it: the printer's DEVMODE comes
  // from the model, the driver takes both, and the tap refers to the driver. The visor is given
  // the address of the printer member, so a Bench must stay where it was built and not be copied.
  LabelPrinterModel model;
  TKadroPrinter printer;
  LabelDriver driver;
  Tap tap;
  TSVisor visor;
};

// Gives each test a home folder for models and logs, and undoes the global settings a test may
// have changed, so that the order of tests doesn't matter.
class TSVisorTest : public kadro::test::KadroTest {
 protected:
  // ResModule may still point at a module that was local to the test body and is gone by now, so
  // it has to be cleared before anything else could read it. A log path left set would turn on
  // logging and the retry in the next test.
  void TearDown() override {
    ErrorLogPath.clear();
    NoKadroDriver = false;
    DeskTop = TDeskTop();
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // DataVersion 2 makes the visor treat the driver as an old one, called through Escape alone.
  // Tests append further sections to this text.
  static constexpr const char* OldDriver = "[Printer]\nName = Old\nDataVersion = 2\n";
  // A model of the test's own, as a file in its home folder.
  std::string ParseModel(const std::string& text) {
    // The running number gives each model its own path, so a test with two benches doesn't
    // overwrite the first model with the second.
    const std::string path = InHome("models/model" + std::to_string(++models_) + ".model");
    WriteFile(path, text);
    return path;
  }

 private:
  // Starts at 0 for each test, since googletest builds a new fixture object per test.
  int models_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Frames

TEST_F(TSVisorTest, NewDriversGetExtEscapeAndThenTheReleaseNotice) {
  // The expected return of 18 is the whole frame: 6 bytes of header and 12 of payload. The start
  // value -99 shows that the reply word is really written.
  Bench b("kadro-tl203.model");
  ASSERT_TRUE(b.visor.IsNewDriver());
  Bytes block = Hex("0C 00 00 00 00 00 00 00 00 00 00 00");
  int16_t reply = -99;
  EXPECT_EQ(b.visor.SendEscape(&b.tap, 2, block, &reply), 18);
  ASSERT_EQ(b.tap.calls.size(), 2u);
  EXPECT_TRUE(b.tap.calls[0].ext);
  EXPECT_EQ(b.tap.calls[0].escape, PASSTHROUGH);
  // Header words are length, code and reply. The length leaves out its own two bytes, so 12 bytes
  // of payload give 12 + 4 = 16, or 10 00; the code is 2 and the reply goes out as 0.
  EXPECT_EQ(b.tap.calls[0].input, Hex("10 00 02 00 00 00  0C 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_FALSE(b.tap.calls[1].ext);
  // The notice goes through plain Escape even for a new driver. FE FF is -2, the negated code, and
  // the reply word now holds the 1 the driver gave.
  EXPECT_EQ(b.tap.calls[1].input, Hex("10 00 FE FF 01 00  0C 00 01 00 0F 27 0F 27 20 00 50 00"))
      << "the answered record with the code negated";
  EXPECT_EQ(block, Hex("0C 00 01 00 0F 27 0F 27 20 00 50 00"));
  EXPECT_EQ(reply, 1);
  ASSERT_EQ(b.driver.Records().size(), 1u);
  EXPECT_TRUE(b.driver.Records()[0].Released);
}

// An old driver gets one Escape whose buffer serves both ways, so there is nothing to release and
// just one call is seen. Block and reply word must still reach the caller as they do with a new
// driver.
TEST_F(TSVisorTest, OldDriversAnswerInTheRecordItself) {
  Bench b(ParseModel(std::string(OldDriver) + "[VariableLimits]\nMode = 1\n"));
  ASSERT_FALSE(b.visor.IsNewDriver());
  EXPECT_EQ(b.visor.GetDriverVersion(), 2);
  Bytes block = Hex("0C 00 00 00 00 00 00 00 00 00 00 00");
  int16_t reply = 0;
  EXPECT_GT(b.visor.SendEscape(&b.tap, 2, block, &reply), 0);
  ASSERT_EQ(b.tap.calls.size(), 1u);
  EXPECT_FALSE(b.tap.calls[0].ext);
  EXPECT_EQ(block, Hex("0C 00 01 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(reply, 1);
}

// With no payload the frame is the bare header: length 4 for the code and reply words, then 6132.
// The driver's count of 3 has only the reply word to travel in.
TEST_F(TSVisorTest, AnEmptyPayloadSendsSixBytesAndTheCountComesBackInTheReplyWord) {
  Bench b("kadro-tl300r.model");
  int16_t count = 0;
  EXPECT_GE(b.visor.SendEscape(&b.tap, DF_Elements, 0, nullptr, &count), 0);
  EXPECT_EQ(b.tap.calls[0].input, Hex("04 00 F4 17 00 00"));
  EXPECT_EQ(count, 3);
}

// The caller's block and reply may be changed only after a successful exchange, so a caller can
// preset defaults and ignore a failure. The reply starts at 5 so that a stray 0 or 1 would show.
TEST_F(TSVisorTest, AFailedExchangeLeavesBufferAndReplyAsTheyWere) {
  Bench b("kadro-tl203.model");
  b.tap.failNext = 1;
  Bytes block = Hex("0C 00 00 00 00 00 00 00 00 00 00 00");
  int16_t reply = 5;
  EXPECT_EQ(b.visor.SendEscape(&b.tap, 2, block, &reply), -7);
  EXPECT_EQ(block, Hex("0C 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(reply, 5);
  EXPECT_EQ(b.tap.calls.size(), 1u) << "no retry and no release notice with the log off";
  EXPECT_FALSE(kadro::platform::FileExists(InHome("driver.log")));
  // One byte above the limit is refused before the channel is touched: the result is -1, and the
  // call count stays at the 1 left by the exchange before.
  Bytes huge(DriverCommand::MaxPayload + 1, 0);
  EXPECT_EQ(b.visor.SendEscape(&b.tap, 6097, huge, nullptr), -1) << "a length that does not fit its word";
  EXPECT_EQ(b.tap.calls.size(), 1u);
}

// Setting a log path also switches on the single retry. The caller still gets the first attempt's
// -7 even when the retry works, so the return value alone doesn't tell whether block and reply
// were filled.
TEST_F(TSVisorTest, WithTheLogOnAFailureIsLoggedAndSentOnceMore) {
  struct Case {
    int failures;
    int expectedCalls;       // calls reaching the channel (the release notice included)
    int expectedRecords;     // records the driver took
    int failureLines;
    bool resendLine;
  };
  const Case cases[] = {
      {1, 3, 1, 1, true},   // the retry goes through: ExtEscape failed, ExtEscape, release notice
      {5, 2, 0, 2, false},  // a driver that always fails: exactly two attempts
  };
  for (const Case& c : cases) {
    Bench b("kadro-tl203.model");
    ErrorLogPath = InHome("driver-" + std::to_string(c.failures) + ".log");
    // With 1 the retry reaches the driver; with 5 both attempts use up a failure and three remain,
    // which shows that the visor stops by itself and not because the channel recovered.
    b.tap.failNext = c.failures;
    Bytes block = Hex("0C 00 00 00 00 00 00 00 00 00 00 00");
    int16_t reply = 0;
    EXPECT_EQ(b.visor.SendEscape(&b.tap, 2, block, &reply), -7) << "the first attempt's result";
    EXPECT_EQ(static_cast<int>(b.tap.calls.size()), c.expectedCalls);
    EXPECT_EQ(static_cast<int>(b.driver.Records().size()), c.expectedRecords);
    EXPECT_EQ(reply, c.resendLine ? 1 : 0) << "a retry that succeeds fills the reply";
    const std::string log = ReadFile(ErrorLogPath);
    size_t lines = 0;
    // Stepping on by one after each hit moves the search past the line just counted; without it
    // the same position would be found forever.
    for (size_t at = 0; (at = log.find("Send escape failed with return code: -7 Error ID: ", at)) != std::string::npos; ++at)
      ++lines;
    EXPECT_EQ(static_cast<int>(lines), c.failureLines) << log;
    EXPECT_EQ(log.find("Resend data (SenEscape) succeeded with return code: 18") != std::string::npos, c.resendLine)
        << log;
  }
}

// Resending here would hand the driver the same variable record twice. The two calls are the
// record and its refused notice, and neither a log line nor a retry may follow from the refusal.
TEST_F(TSVisorTest, ARecordTheDriverTookIsNeverSentAgain) {
  // The driver takes the record and refuses its release notice: that is no failed exchange.
  Bench b(ParseModel("[Printer]\nName = R\n[Faults]\nFailRelease = 1\n"));
  ErrorLogPath = InHome("driver.log");
  Bytes data(16, 0);
  EXPECT_GE(b.visor.SendEscape(&b.tap, DF_VariableRecord, data, nullptr), 0);
  EXPECT_EQ(b.driver.RecordsOf(DF_VariableRecord).size(), 1u);
  EXPECT_EQ(b.tap.calls.size(), 2u);
  EXPECT_FALSE(kadro::platform::FileExists(ErrorLogPath));
}

// The calling way must come from the printer passed in, not from the one attached to the visor.
// The second printer is never bound to a visor, so only its DEVMODE can tell that it is old.
TEST_F(TSVisorTest, SendingForAnotherPrinterFollowsThatPrintersDevMode) {
  // The label's printer speaks the new way, the other printer the old way, retry included.
  Bench label("kadro-tl203.model");
  Bench other(ParseModel(OldDriver), false);
  ErrorLogPath = InHome("driver.log");
  other.tap.failNext = 1;
  Bytes block(8, 0);
  // The block carries its own size in its first word, here 8 for 8 bytes.
  kadro::platform::PutU16(block, 0, 8);
  int16_t reply = 0;
  // The first Escape fails at the tap and the retry succeeds: the result remains -7 while the
  // reply becomes 1. An old driver gets no release notice, so two calls are expected and not
  // three.
  EXPECT_EQ(label.visor.SendEscapeForDevMode(&other.tap, &other.printer, 3, block.size(), block.data(), &reply), -7);
  ASSERT_EQ(other.tap.calls.size(), 2u);
  EXPECT_FALSE(other.tap.calls[0].ext);
  EXPECT_FALSE(other.tap.calls[1].ext);
  EXPECT_EQ(reply, 1);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(TSVisorTest, QueryValuesFollowTheReplyKind) {
  // Kinds 2 and 4 yield the value, while kinds 0 and 1 give -1 although the model holds a 3 and a
  // 9 for them. Query 497 isn't in the model and gives -1 as well.
  Bench b(ParseModel(
      "[Printer]\nName = Q\n"
      "[Query]\nCode = 304\nKind = 1\nValue = 3\n"
      "[Query]\nCode = 291\nKind = 2\nValue = 7\n"
      "[Query]\nCode = 308\nKind = 0\nValue = 9\n"
      "[Query]\nCode = 309\nKind = 4\nValue = 11\n"));
  struct Case {
    int16_t query;
    int expected;
  };
  for (const Case& c : {Case{304, -1}, Case{291, 7}, Case{308, -1}, Case{309, 11}, Case{497, -1}})
    EXPECT_EQ(b.visor.QueryDriver(&b.tap, c.query), c.expected) << c.query;
  Bench rotation(ParseModel("[Printer]\nName = Q\n[Query]\nCode = 304\nKind = 4\nValue = 2\n"));
  EXPECT_EQ(rotation.visor.QueryDriver(&rotation.tap, 304), 2);
  // The free function reaches the same answer from a printer and a channel, with no visor.
  EXPECT_EQ(QueryDriverValue(&rotation.tap, &rotation.printer, 304), 2);
  // A query frame is 49 bytes: length 47, code 6127, then the 43-byte query.
  EXPECT_EQ(Bytes(rotation.tap.calls.back().input.begin(), rotation.tap.calls.back().input.begin() + 10),
            Hex("2F 00 11 E8 01 00 2B 00 30 01")) << "the release notice of query 304";
  EXPECT_EQ(rotation.tap.calls.back().input.size(), 49u);

  // Without our driver nothing is asked.
  Bench off(ParseModel("[Printer]\nName = Q\n[Query]\nCode = 291\nKind = 2\nValue = 7\n"), false);
  EXPECT_EQ(off.visor.QueryDriver(&off.tap, 291), -1);
  EXPECT_TRUE(off.tap.calls.empty());
  TKadroPrinter plain(PrinterInfo{"Office", "PS", "", "", true}, DEVMODE::Make("Office", 0));
  EXPECT_EQ(QueryDriverValue(&off.tap, &plain, 291), -1);
  EXPECT_TRUE(off.tap.calls.empty());
}

// The first query carries no room for text; the second is longer by the space the text needs. Here
// that is 45 bytes, so the payload grows from 43 to 88 and the word at offset 10 says 45.
TEST_F(TSVisorTest, ListQueriesAskTwiceForTheText) {
  Bench b("kadro-tl203.model");
  std::string unit;
  const auto list = b.visor.QueryDriverList(&b.tap, 309, &unit);
  ASSERT_TRUE(list);
  EXPECT_EQ(unit, "in/s");
  ASSERT_EQ(list->size(), 5u);
  EXPECT_EQ((*list)[0], (DriverListItem{2, "2 in/s"}));
  EXPECT_EQ((*list)[4], (DriverListItem{6, "6 in/s"}));
  const auto queries = b.driver.RecordsOf(DF_Query);
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0]->Payload.size(), 43u);
  EXPECT_EQ(queries[1]->Payload.size(), 43u + 45u);
  EXPECT_EQ(GetI16(queries[1]->Payload, 10), 45);
  // A query the driver doesn't know gives no list at all, which is different from an empty one.
  EXPECT_FALSE(b.visor.QueryDriverList(&b.tap, 999));
}

// ---------------------------------------------------------------------------------------------
// Attaching a printer and writing its settings

TEST_F(TSVisorTest, AttachingAPrinterWritesTheModeWordAndTheLanguage) {
  // The program runs in the language whose list entry has the id 0x0407.
  DeskTop.LanguageCount = 1;
  DeskTop.LanguageIds = {0x0407};
  DeskTop.CurrentIndex = 1;
  struct Case {
    std::string model;
    bool nokadro;
    bool labelSetting;
    bool flag;
    uint16_t mode;
    bool language;
  };
  const Case cases[] = {
      {"[Printer]\nName = A\nDataVersion = 509\n", false, true, true, 3, true},
      {"[Printer]\nName = A\nDataVersion = 506\n", false, true, true, 3, false},
      {"[Printer]\nName = A\nDataVersion = 2\n", false, true, true, 1, false},
      {"[Printer]\nName = A\nDataVersion = 501\n", false, true, true, 1, false},
      {"[Printer]\nName = A\nDataVersion = 509\n", true, true, false, 0, false},
      {"[Printer]\nName = A\nDataVersion = 509\n", false, false, false, 0, false},
  };
  for (const Case& c : cases) {
    // Left unbound, because attaching is the step under test and the DEVMODE has to be prepared
    // first.
    Bench b(ParseModel(c.model), false);
    NoKadroDriver = c.nokadro;
    b.visor.SetUseKadroDriver(c.labelSetting);
    DriverDevModeTail before = *ReadDriverTail(b.printer.GetDevMode());
    // A 9 is none of the expected modes, so a mode of 0 proves that the word was cleared and not
    // merely left alone.
    before.ModeWord = 9;
    WriteDriverTail(b.printer.GetDevMode(), before);
    b.visor.SetPrinter(&b.printer);
    const DEVMODE& dm = b.printer.GetDevMode();
    EXPECT_EQ(b.visor.HasDriverData(), c.flag);
    EXPECT_EQ(ReadDriverTail(dm)->ModeWord, c.mode);
    // The language sits 81 bytes before the end of the private area. When it isn't written, the
    // DEVMODE keeps the 0x0409 it started with.
    EXPECT_EQ(dm.ReadU16(dm.PrivateEnd() - 81), c.language ? 0x0407 : 0x0409);
  }
  // 501 is version 1 reached the new way.
  Bench b(ParseModel("[Printer]\nName = A\nDataVersion = 501\n"));
  EXPECT_EQ(b.visor.GetDriverVersion(), 1);
  EXPECT_TRUE(b.visor.IsNewDriver());
  // A printer without the driver's tail is left as it is.
  TKadroPrinter plain(PrinterInfo{"Office", "PS", "", "", true}, DEVMODE::Make("Office", 40));
  const DEVMODE untouched = plain.GetDevMode();
  b.visor.SetPrinter(&plain);
  EXPECT_FALSE(b.visor.HasDriverData());
  EXPECT_EQ(plain.GetDevMode(), untouched);
}

// A driver gives positions as distances back from the end of the private area, so 96 means end -
// 96. A write must fit in the area and stay clear of the tail at its end; otherwise it would
// damage the mode word or foreign memory.
TEST_F(TSVisorTest, SettingsAreWrittenOnlyAtPositionsInsideThePrivateArea) {
  // Positions: rotation inside, labels per cut past the area, cutter kind over the tail.
  Bench b(ParseModel(
      "[Printer]\nName = W\nDriverExtra = 200\n"
      "[Query]\nCode = 304\nKind = 4\nValue = 0\nPosition = 96\nBytes = 2\n"
      "[Query]\nCode = 306\nKind = 2\nPosition = 5000\n"
      "[Query]\nCode = 307\nKind = 2\nPosition = -3\n"
      "[Query]\nCode = 219\nKind = 2\nPosition = 16\n"
      "[Query]\nCode = 382\nKind = 2\nPosition = 120\n"));
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  EXPECT_EQ(b.visor.GetSettingPosition(306), 5000) << "kept as the driver gave it";
  // Taken after the read, so that only the setting writes below can make a difference.
  const DEVMODE before = b.printer.GetDevMode();
  // Four writes that must do nothing: 5000 lies before the area, -3 after it, 16 within the tail,
  // and query 291 has no position in this model.
  b.visor.WriteDevModeSetting(&b.printer, 306, 4);
  b.visor.WriteDevModeSetting(&b.printer, 307, 1);
  b.visor.WriteDevModeSetting(&b.printer, 219, 2);
  b.visor.WriteDevModeSetting(&b.printer, 291, 2);
  EXPECT_EQ(b.printer.GetDevMode(), before) << "no write outside the area or over the tail";

  // Position 120 is valid and takes four bytes, while rotation at 96 takes two as its Bytes entry
  // says, so the two writes don't overlap.
  b.visor.WriteDevModeSetting(&b.printer, 382, 0x01020304);
  const size_t end = b.printer.GetDevMode().PrivateEnd();
  EXPECT_EQ(b.printer.GetDevMode().ReadI32(end - 120), 0x01020304);

  // Updates both the DEVMODE and the rotation the visor holds, so a later question needs no new
  // exchange.
  b.visor.SetPrintRotation(&b.printer, 2);
  EXPECT_EQ(b.printer.GetDevMode().ReadI16(end - 96), 2);
  EXPECT_EQ(b.visor.GetQueryValue(), 2);
  DEVMODE expected = before;
  expected.WriteI32(end - 120, 0x01020304);
  expected.WriteI16(end - 96, 2);
  EXPECT_EQ(b.printer.GetDevMode(), expected) << "nothing else changes";
}

// ---------------------------------------------------------------------------------------------
// Reading the driver information

TEST_F(TSVisorTest, ReadsEveryTableOfThe203DotModelInItsOrder) {
  const TResourceModule english("RESENG.DLL");
  ResModule = &english;
  Bench b("kadro-tl203.model");
  std::vector<DriverValueFormat> handed;
  // The handler takes its own copy, so that it can be compared with the visor's list after the
  // read.
  b.visor.SetFormatsHandler([&](const std::vector<DriverValueFormat>& f) { handed = f; });
  // The false means not quiet, which is why code 3 and the second query 307 for the label's cutter
  // appear in the order below.
  b.visor.ReadDriverInfo(&b.printer, &b.tap, false);

  const std::vector<int> order = {
      6117, 2, 6132, -306, -307, -219, -382, -304,  // driver record, limits, element count, positions
      3, -307,                                       // the label's cutter settings
      6132,                                          // the elements
      10, 11, 17, 12, 13, 6, 8, 14, 15, 16,          // capabilities, date and time pictures
      4, 5, 5,                                       // print mode, format count, formats
      6112, 6113, 6113, 6100,                        // stored graphics, names
      6125, 6141,                                    // no tag types, no sub-types
      6134, 6123, 6133, -251,                        // locations, identity, synch, option word
      -497, -304, -291};                             // halftone, rotation, the value beside it
  EXPECT_EQ(b.Codes(), order);

  const auto& m = b.model;
  // Compares a stored table byte for byte with the model's block. The ASSERT leaves only this
  // lambda, so the tables after a missing one are still checked.
  auto same = [&](int function, std::span<const uint8_t> stored) {
    const auto* block = m.Block(function);
    ASSERT_TRUE(block) << function;
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), *block) << "block " << function << " as the driver gave it";
  };
  same(2, b.visor.GetVariableLimits());
  same(3, b.visor.GetCutterInfo());
  same(4, b.visor.GetInfoBlock4());
  same(6, b.visor.GetInfoBlock6());
  same(10, b.visor.GetBoxCaps());
  same(11, b.visor.GetLineCaps());
  same(12, b.visor.GetInverseBoxCaps());
  same(13, b.visor.GetToolCaps());
  same(14, b.visor.GetPrinterVariableCaps());
  same(17, b.visor.GetEllipseCaps());
  same(6100, b.visor.GetNamesBlock());
  same(6112, b.visor.GetGraphicMemory());
  same(6117, b.visor.GetDriverInfo());
  same(6123, b.visor.GetIdentity());
  same(6133, b.visor.GetSynchBlock());
  same(6134, b.visor.GetStoreLocations());

  EXPECT_TRUE(b.printer.IsKadroDriver());
  ASSERT_EQ(b.visor.GetObjectInfoCount(), 2);
  EXPECT_EQ(GetText(*b.visor.GetObjectInfo(0), 2, 16), "Cutter");
  EXPECT_EQ(GetU16(*b.visor.GetObjectInfo(0), 20), 306);
  EXPECT_EQ(b.visor.GetObjectInfo(2), nullptr);
  EXPECT_EQ(b.visor.GetDatePictures(), (std::vector<std::string>{"DD.MM.YY", "DD.MM.YYYY", "MM/DD/YY", "YYYY-MM-DD", "DDD"}));
  EXPECT_EQ(b.visor.GetTimePictures(), (std::vector<std::string>{"hh:mm", "hh:mm:ss", "hh:mm AM"}));
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed, b.visor.GetDriverFormats());
  // Each format arrives as the value-format record: its name at 2, its id at 18, a bit for every
  // character it allows from 20 on (most significant first).
  Bytes record(52);
  // The thirteen 32-bit words are laid out again as 52 bytes: 20 for the head and 32 for the
  // character bits, which is one bit for each of 256 codes.
  for (size_t w = 0; w < 13; ++w) PutU32(record, 4 * w, static_cast<uint32_t>(handed[1].Words[w]));
  EXPECT_EQ(GetText(record, 2, 16), "Capitals");
  EXPECT_EQ(GetU16(record, 18), 1001);
  // For 'A', code 65, the byte is 20 + 65 / 8 = 28 and the bit is 0x80 >> 1 = 0x40.
  const auto allows = [&](int code) { return (record[20 + static_cast<size_t>(code / 8)] & (0x80 >> (code % 8))) != 0; };
  EXPECT_TRUE(allows('A') && allows('Z'));
  // '@' and '[' are the neighbours of 'A' and 'Z', so a bit order off by one would be caught here.
  EXPECT_FALSE(allows('a') || allows('0') || allows('@') || allows('['));
  ASSERT_EQ(b.visor.GetStoredGraphicCount(), 3);
  EXPECT_EQ(b.visor.GetStoredGraphic(1), "CE_MARK");
  std::vector<int> first, second;
  int kind = 0;
  bool flagA = false, flagB = true;
  ASSERT_TRUE(b.visor.GetStoredGraphicSizes(&first, &second, &kind, &flagA, &flagB));
  EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 6, 8}));
  EXPECT_EQ(kind, 7);
  EXPECT_TRUE(flagA);
  EXPECT_FALSE(flagB);
  std::string locations;
  EXPECT_EQ(b.visor.GetDownloadLocationList(&locations), 2);
  EXPECT_EQ(locations, "Internal flash");
  EXPECT_TRUE(b.visor.HasStoreLocation());
  EXPECT_EQ(b.visor.GetPrinterLanguage(), 203);
  EXPECT_EQ(b.visor.GetPrinterModel(), 2031);
  EXPECT_EQ(b.visor.GetDriverOptionWord(), 4);
  EXPECT_FALSE(b.visor.IsHalftone());
  EXPECT_EQ(b.visor.GetQueryValue(), 0);
  EXPECT_EQ(b.visor.GetPrintRotation(), 0);
  EXPECT_TRUE(b.visor.HasPrintRotation());
  EXPECT_EQ(b.visor.GetSettingPosition(306), 104);
  EXPECT_EQ(b.visor.GetSettingPosition(382), 0) << "not answered by this model";
  EXPECT_EQ(b.visor.GetSettingPosition(304), 96);
  EXPECT_FALSE(b.visor.SupportsRfid());
  EXPECT_FALSE(b.visor.IsObjectOutputMode());
  EXPECT_TRUE(b.visor.GetColourList(0).empty());
  EXPECT_EQ(b.visor.GetCutterSettings(), (DriverCutterSettings{true, 0, 1}));
  // The read did ask for the cutter settings, and the flag is off once it has finished.
  EXPECT_FALSE(b.visor.GetAskDriverCutter());
  EXPECT_EQ(b.visor.GetVariableCapabilities(), (std::pair<uint16_t, uint16_t>{1, 0x2F}));
}

// Covers the parts the 203 dot model lacks: two colour lists, tag types with sub-types, and
// synchronous printing. The type list is walked until the driver reports its end, and only then is
// each entry fetched, which makes 2 + 1 + 2 = 5 exchanges.
TEST_F(TSVisorTest, ReadsColoursTagTypesAndSubtypesOfThe300DotModel) {
  Bench b("kadro-tl300r.model");
  b.visor.SetAskDriverCutter(false);
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  const std::vector<int> tail = {6125, 6125, 6125, 6125, 6125,  // two types, the end, two fetched
                                 6141, 6141, 6141, 6141, 6141,  // two sub-types likewise
                                 6134, 6123, 6133, -251, 6135, 6135, 6135, 6135, -497, -304, -291};
  const std::vector<int> codes = b.Codes();
  // Without this check a short list would put the iterator below before the beginning.
  ASSERT_GE(codes.size(), tail.size());
  EXPECT_EQ(std::vector<int>(codes.end() - static_cast<long>(tail.size()), codes.end()), tail);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 3), 0) << "quiet: the label's cutter is not asked";

  EXPECT_EQ(b.visor.GetColourList(0), (std::vector<uint32_t>{0x000000, 0x0000FF}));
  EXPECT_EQ(b.visor.GetColourList(1), (std::vector<uint32_t>{0x000000}));
  EXPECT_EQ(b.visor.GetObjectInfoCount(), 3);
  EXPECT_EQ(b.visor.GetStoredGraphicCount(), 4);
  EXPECT_EQ(GetU16(b.visor.GetGraphicMemory(), 56), 31) << "a capability word without 0x10 becomes 31";
  EXPECT_EQ(b.visor.GetStoreLocationCount(), 3);
  EXPECT_TRUE(b.visor.IsObjectOutputMode());
  EXPECT_TRUE(b.visor.IsObjectOutputModeOption());
  EXPECT_TRUE(b.visor.IsSynchPrintSupported());
  EXPECT_TRUE(b.visor.IsHalftone());
  EXPECT_EQ(b.visor.GetPrintRotation(), 1);
  EXPECT_EQ(b.visor.GetDriverOptionWord(), 0x0C);
  EXPECT_EQ(b.visor.GetSettingPosition(382), 112);
  EXPECT_EQ(b.visor.GetPrinterLanguage(), 231);
  EXPECT_TRUE(b.visor.GetDriverFormats().size() == 4u);

  ASSERT_TRUE(b.visor.SupportsRfid());
  ASSERT_EQ(b.visor.GetTagTypeCount(), 2);
  EXPECT_EQ(b.visor.GetTagSubtypes().size(), 2u);
  const auto& uhf = b.visor.GetTagTypes()[0];
  EXPECT_EQ(GetI16(uhf, 4), 101);
  EXPECT_EQ(GetText(uhf, 18, 32), "UHF EPC Class 1 Gen 2");
  // The name field takes 32 bytes from offset 18, so byte 49 is its last and has to be zero for
  // the name to end inside the field.
  EXPECT_EQ(uhf[49], 0);
  EXPECT_EQ(uhf[149], 0);
  EXPECT_EQ(GetU16(uhf, 2), 0) << "the index asked for stays in the entry";
  EXPECT_EQ(GetU16(b.visor.GetTagTypes()[1], 2), 1);
}

// When not exporting, run mode decides. When exporting, only storage 2 looks at the store, which
// has to be an index into the two locations: 0 and 1 pass, 2 and -1 don't. With storage 1 even
// store 5 is accepted.
TEST_F(TSVisorTest, DecidesOnPrinterSideVariablesFromTheDriverInformation) {
  Bench b("kadro-tl203.model");  // flags 0x3F1, printer variables on; locations: flash (3), RAM (2)
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  struct Case {
    bool exporting;
    std::optional<int> storage;
    int store;
    bool runMode;
    bool expected;
  };
  const Case cases[] = {
      {false, std::nullopt, 0, false, true},  {false, std::nullopt, 0, true, false},
      {true, std::nullopt, 0, false, true},   {true, 1, 5, false, true},
      {true, 2, 0, false, true},              {true, 2, 1, false, true},
      {true, 2, 2, false, false},             {true, 2, -1, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(b.visor.UsePrinterSideVariables(c.exporting, c.storage, c.store, c.runMode), c.expected)
        << c.exporting << " " << c.storage.value_or(-9) << " " << c.store << " " << c.runMode;
  EXPECT_TRUE(b.visor.UsePrinterSideValues(true));
  EXPECT_FALSE(b.visor.UsePrinterSideValues(false));
  // A model without flags, printer variables or locations has to give false on each path.
  Bench bare(ParseModel("[Printer]\nName = Bare\n"));
  bare.visor.ReadDriverInfo(&bare.printer, &bare.tap, true);
  EXPECT_FALSE(bare.visor.UsePrinterSideVariables(false, std::nullopt, 0, false));
  EXPECT_FALSE(bare.visor.UsePrinterSideVariables(true, std::nullopt, 0, false));
  EXPECT_FALSE(bare.visor.UsePrinterSideValues(true));
}

// Type 101 is the UHF tag and 201 the HF tag of this model; 999 is in no table and stands for a
// miss. Misses give null, -1, 0 or false, depending on the method.
TEST_F(TSVisorTest, LooksUpTagTypesAndFitsTheirData) {
  Bench b("kadro-tl300r.model");
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  TSVisor& v = b.visor;
  ASSERT_TRUE(v.FindTagType(201));
  // Asked straight after a hit so that a remembered last result can't pass for an answer.
  EXPECT_EQ(v.FindTagType(999), nullptr) << "a miss right after a hit finds nothing";
  EXPECT_EQ(v.FindTagTypeByName("HF ISO 15693"), v.FindTagType(201));
  EXPECT_EQ(v.GetTagTypeOption(101), 1);
  EXPECT_EQ(v.GetTagTypeOption(999), -1);
  // The UHF type has two sub-types; the HF type none.
  EXPECT_EQ(v.CountTagSubtypes(101), 2);
  // A type without sub-types of its own counts as 1, while an unknown type counts as 0.
  EXPECT_EQ(v.CountTagSubtypes(201), 1);
  EXPECT_EQ(v.CountTagSubtypes(999), 0);
  EXPECT_TRUE(v.HasSeveralTagSubtypes(101));
  EXPECT_TRUE(v.HasSeveralTagSubtypes(201));
  EXPECT_TRUE(v.IsTagLockable(101));
  EXPECT_TRUE(v.IsTagLockable(201));
  EXPECT_TRUE(v.IsPlainTagType(201));
  EXPECT_FALSE(v.IsPlainTagType(101));
  EXPECT_TRUE(v.IsTagUsableFor(201, 301));
  EXPECT_TRUE(v.IsTagUsableFor(101, 304));
  EXPECT_TRUE(v.HasTagRoomFor(201, 1));
  EXPECT_TRUE(v.HasTagRoomFor(201, 2));
  EXPECT_TRUE(v.HasTagRoomFor(101, 2));
  EXPECT_FALSE(v.HasTagRoomFor(101, 4));
  EXPECT_EQ(v.GetTagBlockSize(101, 2), 2);
  EXPECT_EQ(v.GetTagMemorySize(101, 2), 64);
  EXPECT_EQ(v.GetTagMemorySize(201, 0), 112);
  // The pointer leads into the visor's own table and not to a copy.
  EXPECT_EQ(v.FindTagSubtype(2), &v.GetTagSubtypes()[1]);
  EXPECT_EQ(v.FindTagSubtype(8), nullptr);

  // Twenty characters are asked for, but ten bytes hold nine and the closing zero, so the result
  // is 9 question marks.
  char out[10];
  EXPECT_EQ(v.FitTagData(201, 2, 20, "", true, out, sizeof out), 9);
  EXPECT_EQ(std::string(out), "?????????");
  char wide[40];
  // A length of 0 leaves the size to the tag's field, which gives 12 here; the larger buffer
  // doesn't limit it.
  EXPECT_EQ(v.FitTagData(101, 1, 0, "", true, wide, sizeof wide), 12);
  EXPECT_EQ(std::string(wide), "????????????");
  // Given data is cut to the length asked for: eight letters become four.
  EXPECT_EQ(v.FitTagData(201, 1, 4, "ABCDEFGH", false, wide, sizeof wide), 4);
  EXPECT_EQ(std::string(wide), "ABCD");
  // Field 3 is filled with zeros instead of question marks.
  EXPECT_EQ(v.FitTagData(201, 3, 0, "", true, wide, sizeof wide), 8);
  EXPECT_EQ(std::string(wide), "00000000");
  EXPECT_EQ(v.FitTagData(999, 1, 0, "x", false, wide, sizeof wide), 0);
}

// Kinds are the label's object types: 301 is text, 304 a barcode and 305 a line. The lists carry
// the ids as item data, so selections are checked by id wherever the position could change.
TEST_F(TSVisorTest, FillsTheObjectWizardsTagLists) {
  Bench b("kadro-tl300r.model");
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  TSVisor& v = b.visor;
  TComboBoxData types;
  EXPECT_FALSE(v.FillTagTypeCombo(305, 201, types)) << "a line takes no tag";
  EXPECT_TRUE(types.Strings.empty());
  ASSERT_TRUE(v.FillTagTypeCombo(304, 201, types));
  EXPECT_EQ(types.ItemDatas, (std::vector<uint32_t>{201, 101})) << "by name";
  EXPECT_EQ(types.Selection, "HF ISO 15693");

  // Field types: the UHF type's own, by bit; the HF type's unique id and user data. A refill
  // keeps the field chosen where the new type has it.
  TComboBoxData fields;
  v.FillTagSubtypeCombo(fields, 101);
  EXPECT_EQ(fields.ItemDatas, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(fields.Strings[1], "User memory");
  EXPECT_EQ(fields.SelIndex, -1);
  v.SelectDefaultTagSubtype(fields, 101);
  EXPECT_EQ(fields.SelIndex, 0);
  // Field 2 is chosen first so that the refill for the HF type has a choice to keep; that type
  // also has a 2, at index 1.
  ASSERT_TRUE(SelectComboItemById(fields, 2));
  v.FillTagSubtypeCombo(fields, 201);
  EXPECT_EQ(fields.ItemDatas, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(fields.SelIndex, 1);
  v.SelectDefaultTagSubtype(fields, 201);
  EXPECT_EQ(fields.ItemDatas[static_cast<size_t>(fields.SelIndex)], 2u) << "the HF type has a user data field";
  EXPECT_FALSE(SelectComboItemById(fields, 7));
  v.FillTagSubtypeCombo(fields, 999);
  EXPECT_TRUE(fields.Strings.empty());

  // The first four numbers and takeDefault go into the call; offered is its return value, and the
  // last two describe the filled list. Each offer bit adds one choice, and takeDefault sets the
  // current choice aside in favour of the type's default word.
  struct Case {
    int id, kind, fieldType, current;
    bool takeDefault, offered;
    std::vector<uint32_t> choices;
    uint32_t selected;
  };
  const Case cases[] = {
      {201, 301, 1, 1, false, true, {0, 1}, 1},   // the type's own offer word, text bits 0x8, 0x10
      {201, 301, 1, 1, true, true, {0, 1}, 0},    // its default word holds 0x8
      {201, 301, 2, 2, false, true, {0}, 0},      // 0x1 only; a choice not offered falls to the first
      {201, 304, 1, 0, true, true, {0, 1}, 0},    // barcode bits 0x200, 0x400
      {201, 304, 2, 0, false, false, {0}, 0},     // no barcode bit for field type 2
      {101, 301, 1, 1, false, true, {0, 1}, 1},   // the EPC field's words: 0x80 and 0x40
      {101, 304, 2, 2, false, true, {0, 2}, 2},   // user memory: 0x80 and 0x100
      {101, 301, 4, 0, false, false, {0}, 0},     // not a field of the type
      {999, 301, 1, 0, true, false, {0}, 0},
  };
  for (const Case& c : cases) {
    TComboBoxData choices;
    EXPECT_EQ(v.FillTagFieldCombo(choices, c.id, c.kind, c.fieldType, c.current, c.takeDefault), c.offered)
        << c.id << " " << c.kind << " " << c.fieldType;
    EXPECT_EQ(choices.ItemDatas, c.choices) << c.id << " " << c.kind << " " << c.fieldType;
    // Even when nothing is offered, the list gets a single entry 0 and selects it. The check also
    // stops a -1 from turning into a huge index in the next line.
    ASSERT_GE(choices.SelIndex, 0);
    EXPECT_EQ(choices.ItemDatas[static_cast<size_t>(choices.SelIndex)], c.selected) << c.id << " " << c.fieldType;
  }
  EXPECT_TRUE(v.EnableTagButton(201, 1));
  EXPECT_TRUE(v.EnableTagButton(101, 2));
  EXPECT_FALSE(v.EnableTagButton(101, 4));
  EXPECT_FALSE(v.EnableTagButton(999, 1));
}

// Counts come from the driver and can't be believed. Those too large are cut to the table's room
// and negative ones become 0, so that neither a buffer nor a loop follows the driver's number.
TEST_F(TSVisorTest, ADriverThatLiesIsBoundedByTheRoomOfItsTables) {
  Bench b(ParseModel(
      "[Printer]\nName = Liar\n"
      "[PrinterVariables]\nDateCount = 30000\nTimeCount = -4\n"
      "[DatePictures]\nPicture = DD.MM.YY\n"
      "[GraphicMemory]\nStores = 1\nCapabilities = 0x10\ni16@4 = 40\ni16@30 = -2\n"
      "[StoreLocations]\nCount = 200\n"
      "[DriverInfo]\nColour = 1\n"
      "[Colours]\nList0 = 1, 2\n"
      "[Elements]\nElement = Cutter, 0, 306, 1, 1\n"
      "[TagType]\nId = 7\nName = Endless\n"
      "[Faults]\nCount = 6132/30000, 5/-3, 6113/9999, 6135/-5\nEndlessTagTypes = 1\n"));
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  EXPECT_EQ(b.visor.GetObjectInfoCount(), TSVisor::MaxElements);
  EXPECT_EQ(GetText(*b.visor.GetObjectInfo(0), 2, 16), "Cutter");
  // The fetch is sized by the capped count, 26 bytes per element, and not by the 30000 the driver
  // reported.
  EXPECT_EQ(b.driver.RecordsOf(DF_Elements).back()->Payload.size(), 26u * TSVisor::MaxElements);
  EXPECT_EQ(b.visor.GetDatePictures().size(), static_cast<size_t>(TSVisor::MaxPictures));
  EXPECT_EQ(b.visor.GetDatePictures()[0], "DD.MM.YY");
  EXPECT_TRUE(b.visor.GetTimePictures().empty());
  EXPECT_TRUE(b.visor.GetDriverFormats().empty());
  EXPECT_EQ(b.visor.GetStoredGraphicCount(), TSVisor::MaxStoredGraphics);
  std::vector<int> first, second;
  // The outputs a caller doesn't need may be null.
  ASSERT_TRUE(b.visor.GetStoredGraphicSizes(&first, &second, nullptr, nullptr, nullptr));
  // The first list's count is at 4 and the second's at 30. Entries of two bytes from 6 on leave
  // room for (30 - 6) / 2 = 12, so the claimed 40 is cut to 12.
  EXPECT_EQ(first.size(), 12u);
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(b.visor.GetStoreLocationCount(), TSVisor::MaxStoreLocations);
  std::string names;
  EXPECT_EQ(b.visor.GetDownloadLocationList(&names), TSVisor::MaxStoreLocations);
  EXPECT_TRUE(b.visor.GetColourList(0).empty());
  EXPECT_EQ(b.visor.GetTagTypeCount(), TSVisor::MaxTagTypes) << "a driver that never ends its list";
}

// Blocks are filled with defaults before the driver is asked, and a failed or short answer must
// leave them usable. The model does hold a location and language 203, so the zeros below come from
// the faults and not from missing data.
TEST_F(TSVisorTest, FailedAndShortAnswersKeepTheDefaults) {
  Bench b(ParseModel(
      "[Printer]\nName = Failing\n"
      "[OutputMode]\nMode = 3\n"
      "[Identity]\nLanguage = 203\nModelCode = 7\n"
      "[StoreLocations]\nLocation = Flash, 1\n"
      "[Faults]\nFail = 6117, 13, 6134, 6125\nShort = 6123/4\n"));
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  EXPECT_EQ(GetI32(b.visor.GetDriverInfo(), 2), 9999) << "largest copies";
  EXPECT_EQ(GetU16(b.visor.GetDriverInfo(), 6), 1) << "preset before asking";
  EXPECT_EQ(b.visor.GetToolCaps()[2], 1);
  EXPECT_EQ(GetI16(b.visor.GetToolCaps(), 4), -1);
  EXPECT_EQ(b.visor.GetStoreLocationCount(), 0);
  // The first word of the block is its own size and is set by the program, so it's there even
  // though the driver never answered. The identity block keeps its 76 in the same way.
  EXPECT_EQ(GetU16(b.visor.GetStoreLocations(), 0), 644);
  EXPECT_EQ(b.visor.GetPrinterLanguage(), 0) << "answered short";
  EXPECT_EQ(GetU16(b.visor.GetIdentity(), 0), 76);
  EXPECT_FALSE(b.visor.SupportsRfid());
}

// Turns the old driver's version 2 into 1. The visor then has to leave out the records 6117, 15
// and 6112 and work from defaults.
TEST_F(TSVisorTest, AnOldDriverGetsTheShortVariableBlockAndNoPictures) {
  Bench b(ParseModel(std::string(OldDriver).replace(std::string(OldDriver).find("= 2"), 3, "= 1") +
                     "[DatePictures]\nPicture = DD.MM.YY\n[Cutter]\nPresent = 1\nLabelsPerCut = 3\nValue = 9\n"));
  const TResourceModule english("RESENG.DLL");
  ResModule = &english;
  b.visor.SetAskDriverCutter(false);
  b.visor.ReadDriverInfo(&b.printer, &b.tap, false);
  const auto codes = b.Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 6117), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 15), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 6112), 0);
  // The block's own size word is 4, so this driver is handed just the short form of record 14.
  EXPECT_EQ(GetU16(b.driver.RecordsOf(14)[0]->Payload, 0), 4);
  EXPECT_EQ(GetI32(b.visor.GetDriverInfo(), 2), 9999);
  // No elements listed, but a cutter: the one element the program makes for it.
  ASSERT_EQ(b.visor.GetObjectInfoCount(), 1);
  const auto& cutter = *b.visor.GetObjectInfo(0);
  EXPECT_EQ(GetText(cutter, 2, 16), "Cutter");
  // After the name come four words: 1, then 0x0132 = 306, then the 3 labels per cut and the value
  // 9 from the model's cutter section.
  EXPECT_EQ(Bytes(cutter.begin() + 18, cutter.end()), Hex("01 00 32 01 03 00 09 00"));
}

// Reuses a visor that already holds a label printer's tables, so anything not reset would show up
// as left over from the first printer.
TEST_F(TSVisorTest, OtherPrintersGetTheDefaultsWithoutAnyExchange) {
  Bench b("kadro-tl203.model");
  b.visor.ReadDriverInfo(&b.printer, &b.tap, true);
  ASSERT_GT(b.visor.GetObjectInfoCount(), 0);
  TKadroPrinter plain(PrinterInfo{"Office", "PS", "", "", true}, DEVMODE::Make("Office", 0));
  b.visor.SetPrinter(&plain);
  // Drops the calls of the first read, so that an empty list proves the second one asked nothing.
  b.tap.calls.clear();
  b.visor.ReadDriverInfo(&plain, &b.tap, false);
  EXPECT_TRUE(b.tap.calls.empty());
  EXPECT_FALSE(plain.IsKadroDriver());
  EXPECT_EQ(GetI32(b.visor.GetDriverInfo(), 2), 999) << "the printer's own copies";
  EXPECT_EQ(b.visor.GetObjectInfoCount(), 0);
  EXPECT_EQ(b.visor.GetBoxCaps()[2], 1);
  EXPECT_EQ(b.visor.GetInfoBlock4()[2], 2);
  EXPECT_EQ(b.visor.GetSettingPosition(304), 0);
  EXPECT_EQ(b.visor.GetPrintRotation(), -1);

  // Set only by a handler call with an empty list, so it shows both that the handler ran and that
  // it got no formats.
  bool handed = false;
  b.visor.SetFormatsHandler([&](const std::vector<DriverValueFormat>& f) { handed = f.empty(); });
  b.visor.ReadDriverInfo(nullptr, nullptr, true);
  EXPECT_TRUE(handed) << "no printer: an empty format list, quiet or not";
  EXPECT_FALSE(b.visor.HasDriverData());
}

}  // namespace

namespace {

// Goes through a printer known by name instead of a bench, so there is no tap and the results
// alone are checked.
TEST_F(TSVisorTest, ReadsADeclaredPrinterThroughADCOfItsOwn) {
  // Has to come before AddPrinter, which needs the machine hive to be writable for the declaration
  // to succeed.
  kadro::platform::SetMachineHiveWritableForTesting(true);
  ASSERT_EQ(kadro::platform::AddPrinter({"Shipping", kadro::platform::LabelDriverName, "", "kadro-tl300r.model", true}),
            ERROR_SUCCESS);
  TKadroPrinter printer("Shipping");
  ASSERT_TRUE(printer.IsValid());
  TSVisor visor;
  visor.SetPrinter(&printer);
  ASSERT_TRUE(visor.HasDriverData());
  // A null channel makes the visor open a device context for the printer by itself.
  visor.ReadDriverInfo(&printer, nullptr, true);
  EXPECT_TRUE(printer.IsKadroDriver());
  EXPECT_EQ(visor.GetTagTypeCount(), 2);
  EXPECT_EQ(visor.GetPrinterModel(), 3002);
  // The 96 is not the rotation itself, which this model gives as 1 in the 300 dot test.
  EXPECT_EQ(visor.QueryPrinterDriver(&printer, 304), 96);
  EXPECT_EQ(ReadDriverTail(printer.GetDevMode())->ModeWord, 3);
  EXPECT_FALSE(TKadroPrinter("Nowhere").IsValid());
  kadro::platform::SetMachineHiveWritableForTesting(std::nullopt);
}

}  // namespace
