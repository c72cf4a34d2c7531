#include "services/ErrorReport.h"
#include "platform/core/TextConv.h"

#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "platform/framework/ModalResponder.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "tests/support/KadroFixture.h"

#include <memory>

using namespace kadro::platform;

namespace {

// Records every call the report makes to the error handler.
struct RecordingHandler : TAutoDispatch {
  struct Call {
    int32_t dispId;
    std::vector<TAutoVal> args;
  };
  std::vector<Call> calls;
  ErrorHandlerServer real;
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override {
    calls.push_back({dispId, args});
    return real.Invoke(dispId, kind, args, ok);
  }
  std::vector<const Call*> Of(int32_t id) const {
    std::vector<const Call*> out;
    for (const auto& c : calls)
      if (c.dispId == id) out.push_back(&c);
    return out;
  }
};

class ErrorReportTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    handler_ = std::make_shared<RecordingHandler>();
    RegisterAutoServer("KLog5.ErrorHandler", [h = handler_] { return h; });
    SetErrorDisplay([this](const ShownError& e) {
      shown_.push_back(e);
      return answerToGive_;
    });
  }
  void TearDown() override {
    ReleaseErrorHandlerProxy();
    ReleaseSilentErrorProxy();
    RegisterAutoServer("KLog5.ErrorHandler", [] { return std::make_shared<ErrorHandlerServer>(); });
    SetErrorDisplay(nullptr);
    ExtKadroError().Clear();
    SilentMode = false;
    SilentError = {};
    KadroTest::TearDown();
  }

  std::shared_ptr<RecordingHandler> handler_;
  std::vector<ShownError> shown_;
  int32_t answerToGive_ = 1;
};

TEST_F(ErrorReportTest, MinusTwoIsReportedAsTheGeneralFailureToTheMainWindow) {
  ReportError(nullptr, -2);
  const auto shows = handler_->Of(203);
  ASSERT_EQ(shows.size(), 1u);
  const auto& args = shows[0]->args;
  ASSERT_EQ(args.size(), 7u);
  EXPECT_EQ(args[0].AsLong(), static_cast<int32_t>(MainWindowHandle()));
  EXPECT_EQ(args[1].AsLong(), 91083);
  EXPECT_EQ(args[3].AsText(), u"");
  EXPECT_TRUE(args[4].IsEmpty());
  EXPECT_TRUE(args[6].Is<int32_t*>());  // a temporary answer even when the caller passes none
  EXPECT_TRUE(handler_->Of(205).empty());
}

TEST_F(ErrorReportTest, TheProxyIsBoundOnceAndCheckedBeforeEveryUse) {
  ReportError(nullptr, 1);
  ReportError(nullptr, 2);
  ASSERT_EQ(handler_->Of(201).size(), 1u);
  EXPECT_EQ(handler_->Of(201)[0]->args[0].AsLong(), 6);
  ASSERT_EQ(handler_->Of(206).size(), 1u);
  EXPECT_EQ(handler_->Of(206)[0]->args[0].AsLong(), 2);
  EXPECT_EQ(handler_->Of(204).size(), 2u);
  EXPECT_EQ(handler_->calls[0].dispId, 201);
  EXPECT_EQ(handler_->calls[1].dispId, 206);
}

TEST_F(ErrorReportTest, DetailsAreJoinedSentAndCleared) {
  auto& details = ExtKadroError();
  details.Add("A", "Database Module");
  details.Add("B", "x");
  details.Add("C", "y");
  details.AddEntry(17, "entry text");
  answerToGive_ = 4;
  int answer = 0;
  ReportError(nullptr, 1234, &answer, "file.lbl");
  EXPECT_EQ(answer, 4);
  const auto entries = handler_->Of(205);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->args[0].AsLong(), 17);
  EXPECT_EQ(entries[0]->args[1].AsText(), u"entry text");
  const auto& args = handler_->Of(203)[0]->args;
  EXPECT_EQ(args[2].AsText(), u"file.lbl");
  // Each piece on a line of its own: run together, a database's reason and its code read as one.
  EXPECT_EQ(args[3].AsText(), u"A\r\nB\r\nC");
  EXPECT_EQ(details.GetEntryCount(), 0);
  EXPECT_EQ(details.GetTextPairCount(), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].entries.size(), 1u);
}

TEST_F(ErrorReportTest, SilentModeRecordsTheLastError) {
  auto& details = ExtKadroError();
  details.Add("A", "");
  details.Add("B", "");
  details.Add("C", "");
  SilentMode = true;
  ReportError(nullptr, 91083, nullptr, "x");
  const auto& args = handler_->Of(203)[0]->args;
  EXPECT_EQ(args[3].AsText(), u"AB\r\nC");
  EXPECT_NE(args[4].AsDispatch(), nullptr);  // the silent-error server's object
  EXPECT_TRUE(shown_.empty());               // nothing shown
  EXPECT_EQ(SilentError.ErrorID, 91083);
  EXPECT_EQ(SilentError.message, "The operation could not be completed.\nx");
  EXPECT_EQ(SilentError.detailedMessage, "The operation could not be completed.\nx\r\nAB\r\nC");
  EXPECT_EQ(details.GetTextPairCount(), 0);
}

// A database lookup that found no record leaves its pending details and the print run reports
// its answer: the user reads the message, the lookup's pair and each detail entry by its text,
// with what the caller gave after a caption; an entry without a text keeps its number.
TEST_F(ErrorReportTest, TheReportShowsTheMessageAndEachDetailEntryByItsText) {
  auto& details = ExtKadroError();
  details.Add("Products:\r\nshelf products.db, Products", "Database Module");
  details.AddEntry(15014, TKadroContents(std::string()));
  details.AddEntry(1167, TKadroContents(std::string("Fields=Name")));
  details.AddEntry(15030, TKadroContents(std::string("FileName=gone.png")));
  details.AddEntry(99, TKadroContents(std::string("Raw=1")));
  ReportError(nullptr, 1271);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].message, "No record of the database matches the lookup.");
  EXPECT_EQ(shown_[0].detailedMessage,
            "No record of the database matches the lookup.\r\n"
            "Products:\r\nshelf products.db, Products\r\n"
            "No record matches the values the lookup searched for.\r\n"
            "A field is missing from the database's records: Fields=Name\r\n"
            "The picture file does not exist.\r\nFileName=gone.png\r\n"
            "99: Raw=1");
}

// A detail whose message is a pattern takes the values of its lines in order and reads as one
// sentence, an empty value leaving no blank; lines that do not fill its places show as lines.
TEST_F(ErrorReportTest, ADetailWhoseMessageIsAPatternReadsAsASentence) {
  const struct {
    const char* detail;
    const char* shown;
  } cases[] = {
      {"MaxLen=up to\r\nLength=20\r\nCharacters=characters", "up to 20 characters"},
      {"MaxLen=\r\nLength=14\r\nCharacters=digits", "14 digits"},
      {"Length=14", "%s %s %s\r\nLength=14"},
  };
  for (const auto& c : cases) {
    ExtKadroError().AddEntry(1208, TKadroContents(std::string(c.detail)));
    ReportError(nullptr, 1210);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back().detailedMessage,
              "The value does not have the length the application identifier asks for.\r\n" + std::string(c.shown))
        << c.detail;
  }
}

// A barcode of fixed length refusing a shorter variable says both lengths in words.
TEST_F(ErrorReportTest, AFixedLengthRefusalNamesBothLengths) {
  ExtKadroError().AddEntry(15015, TKadroContents(std::string("Length=12\r\nFullLength=10")));
  ReportError(nullptr, 1049);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].detailedMessage,
            "The barcode cannot show this variable.\r\n"
            "The barcode has a fixed length of 12 characters, but the variable gives only 10.");
}

// An entry of the reported error without text of its own (a barcode leaves its refusal so that
// the run can report it) still reaches the error handler, which does not say the headline a
// second time; one with text still shows.
TEST_F(ErrorReportTest, AnEntryThatOnlyRepeatsTheReportedErrorIsNotShownTwice) {
  auto& details = ExtKadroError();
  details.AddEntry(1271, TKadroContents(std::string()));
  details.AddEntry(15030, TKadroContents(std::string("FileName=gone.png")));
  ReportError(nullptr, 1271);
  const auto sent = handler_->Of(205);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]->args[0].AsLong(), 1271);
  EXPECT_EQ(sent[0]->args[1].AsText(), u"");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].detailedMessage,
            "No record of the database matches the lookup.\r\n"
            "The picture file does not exist.\r\nFileName=gone.png");
  details.AddEntry(1271, TKadroContents(std::string("Table=Products")));
  ReportError(nullptr, 1271);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].detailedMessage,
            "No record of the database matches the lookup.\r\n"
            "No record of the database matches the lookup.\r\nTable=Products");
}

// Each question is shown with the buttons its caller reads the answer of, and the button the
// user presses reaches the caller as the error handler's code: a caller that goes on only on 4
// (Yes) must be able to hear 8 (No), one that goes on on 1 (OK) must be able to hear 2 (Cancel).
TEST_F(ErrorReportTest, QuestionsOfferTheButtonsTheirCallersCompareTheAnswerWith) {
  SetErrorDisplay(nullptr);
  const struct {
    int id;
    UINT buttons;
  } table[] = {
      {5508, MB_OKCANCEL}, {6525, MB_OKCANCEL}, {6526, MB_OKCANCEL}, {6532, MB_OKCANCEL}, {1594, MB_YESNO},
      {6502, MB_YESNO},    {6505, MB_YESNO},    {6506, MB_YESNO},    {6512, MB_YESNO},    {6518, MB_YESNO},
      {6519, MB_YESNO},    {6524, MB_YESNO},    {6527, MB_YESNO},    {6530, MB_YESNO},    {6531, MB_YESNO},
      {91083, MB_OK},      {1612, MB_OK},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.id);
    for (const bool first : {true, false}) {
      UINT shownType = 0;
      std::string text;
      SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
        shownType = box.type;
        text = box.text;
        if ((box.type & MB_TYPEMASK) == MB_YESNO) return first ? IDYES : IDNO;
        if ((box.type & MB_TYPEMASK) == MB_OKCANCEL) return first ? IDOK : IDCANCEL;
        return IDOK;
      });
      int answer = 0;
      ReportError(nullptr, row.id, &answer);
      EXPECT_EQ(shownType & MB_TYPEMASK, row.buttons);
      const int expected = row.buttons == MB_YESNO ? (first ? 4 : 8) : row.buttons == MB_OKCANCEL ? (first ? 1 : 2) : 1;
      EXPECT_EQ(answer, expected);
      // A question reads as one, so the user knows what Yes or OK does.
      if (row.buttons != MB_OK) {
        EXPECT_EQ(text.back(), '?') << text;
      }
    }
  }
  SetMessageBoxResponder(nullptr);
}

TEST_F(ErrorReportTest, InsertTextFillsThePlaceholderOfTheMessage) {
  SetMessageCatalog([](unsigned id) -> std::optional<std::string> {
    if (id == 500) return std::string("Cannot open %s.");
    return std::nullopt;
  });
  ReportError(nullptr, 500, nullptr, "a.lbl");
  ReportError(nullptr, 501);
  SetMessageCatalog(nullptr);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].message, "Cannot open a.lbl.");
  EXPECT_EQ(shown_[1].message, "Error 501.");
}

// A value handed over whole by a file or a client (a megabyte printer name) is quoted by its
// beginning, cut on a character, with how long it was; short ones stand as they are.
TEST_F(ErrorReportTest, AHugeQuotedValueIsShownByItsBeginning) {
  const std::string huge = "\xC3\xA9" + std::string(1000000, 'X');
  ExtKadroError().Add("PrinterName=" + huge, "x");
  ExtKadroError().Add("short", "y");
  ReportError(nullptr, 1234, nullptr, huge.c_str());
  ASSERT_EQ(shown_.size(), 1u);
  for (const std::string* quoted : {&shown_[0].insert, &shown_[0].details}) {
    EXPECT_LT(quoted->size(), 1200u);
    EXPECT_NE(quoted->find("\xE2\x80\xA6 ("), std::string::npos) << quoted->substr(0, 80);
    EXPECT_TRUE(kadro::platform::IsValidUtf8(*quoted));
  }
  EXPECT_EQ(shown_[0].insert.rfind("\xC3\xA9XXX", 0), 0u);
  EXPECT_NE(shown_[0].insert.find("(1000002 bytes)"), std::string::npos);
  EXPECT_EQ(shown_[0].details.rfind("PrinterName=\xC3\xA9X", 0), 0u);
  EXPECT_NE(shown_[0].details.find("\r\nshort"), std::string::npos);
}

TEST(TExtKadroError, CapacityAndOutOfRangeReads) {
  TExtKadroError e;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.AddEntry(i + 1, "t" + std::to_string(i)), 0);
  EXPECT_EQ(e.AddEntry(99, "lost"), -1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.Add("x", "s"), 0);
  EXPECT_EQ(e.Add("lost", "s"), -1);
  long id = 0;
  TKadroContents text = "keep";
  EXPECT_EQ(e.GetEntry(9, id, text), 0);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(text.Narrow(), "t9");
  EXPECT_EQ(e.GetEntry(10, id, text), -1);
  EXPECT_EQ(id, -1);
  EXPECT_TRUE(text.IsEmpty());
  TKadroContents t2 = "a", s2 = "b";
  EXPECT_EQ(e.GetTextPair(-1, t2, s2), -1);
  EXPECT_TRUE(t2.IsEmpty() && s2.IsEmpty());
  e.Reset();  // contents go, counts stay
  EXPECT_EQ(e.GetEntryCount(), 10);
  EXPECT_EQ(e.GetEntry(0, id, text), 0);
  EXPECT_EQ(id, 0);
  e.Clear();
  EXPECT_EQ(e.GetEntryCount(), 0);
  EXPECT_EQ(e.GetTextPairCount(), 0);
}

TEST(StringResources, UnknownIdsGiveAPlaceholder) {
  std::string out;
  const TResourceModule english("RESENG.DLL");
  ASSERT_TRUE(english.IsLoaded());
  EXPECT_EQ(LoadResString(&english, 99999, out), 0);
  EXPECT_EQ(out, "Unknown string 99999.");
  const int length = LoadResString(&english, 91083, out);
  EXPECT_EQ(length, static_cast<int>(out.size()));
  EXPECT_EQ(out, "The operation could not be completed.");
  EXPECT_EQ(LoadResString(nullptr, 91083, out), 0);  // no module loaded yet
  EXPECT_EQ(GetDefaultPrinterFontNameForLanguage(203), "Orvek 4");
  EXPECT_EQ(GetDefaultPrinterFontNameForLanguage(231), "Orvek Hlv (4-0)");
  EXPECT_EQ(GetDefaultPrinterFontNameForLanguage(0), "ORVEK 0");
  EXPECT_EQ(GetDefaultFontSize(), 100);
}

TEST(ResourceModule, StringTableSyntax) {
  const auto table = ResourceModule::ParseStringTable(
      "# comment\n  12 = a\\tb\\nc \\\\ d\r\nnot a line\n13=\n99999999999 = too big\n14 =x = y\n");
  EXPECT_EQ(table.at(12), "a\tb\nc \\ d");
  EXPECT_EQ(table.at(13), "");
  EXPECT_EQ(table.at(14), "x = y");
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(ResourceModule::CodeFromModuleName("RESENG.DLL"), "ENG");
  EXPECT_EQ(ResourceModule::CodeFromModuleName("c:\\prog\\resdeu.dll"), "DEU");
  EXPECT_EQ(ResourceModule::CodeFromModuleName("FRA"), "FRA");
}

}  // namespace
