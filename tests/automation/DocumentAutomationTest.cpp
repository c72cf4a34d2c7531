#include "automation/AutomationServer.h"
#include "automation/kadroAppAutomation.h"
#include "automation/kadroDocumentAutomation.h"
#include "designwin/kadroClient.h"
#include "printrun/TPrintRunner.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "variables/TVar.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/ole/TAutoConnection.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>

namespace {

struct TServedApp : TApplication, TAutoServed {};

class DocumentAutomationTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    MakeAutomationClasses();
    auto frame = std::make_unique<TFrameWindow>(nullptr, "frame");
    frame->SetClientWindow(new kadroClient);
    app.SetMainWindow(std::move(frame));
    app.SetDocManager(std::make_unique<kadroDocManager>(dmMDI, &app, std::vector<TDocTemplate*>{}));
    RegisterApplicationObject("Tessaly2.Application", &app, kadroAppClass, false);
    doc = std::make_unique<kadroDocument>(nullptr, dynamic_cast<kadroDocManager*>(app.GetDocManager()));
    TLabelSettings& s = doc->GetLabel()->GetSettings();
    s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 8000;
    s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 4000;
    s.SetupUnitValues(doc->GetLabel());
    RegisterServedClass("Test.Document", [this](TAutoDescriptor& out) {
      out = TAutoDescriptor{doc.get(), kadroDocumentClass, 0};
      return S_OK_;
    });
    SilentError = TSilentError{};
  }
  void TearDown() override {
    UnregisterServedClass("Test.Document");
    UnregisterApplicationObject();
    // The windows go first, as in the program.
    app.DeleteMainWindow();
    doc.reset();
    DestroyAutomationClasses();
    KadroTest::TearDown();
  }
  TAutoHandle Create(const char16_t* progId) {
    TAutoRequest r;
    r.Op = TAutoOp::CreateObject;
    r.Text = progId;
    return connection.Handle(r).Value.Get<TAutoHandle>();
  }
  TAutoVal Call(TAutoHandle h, const char* member, std::vector<TAutoVal> args = {}, uint8_t kind = akMethod) {
    const int32_t id = ClassOf(h)->FindName(member);
    TAutoRequest r;
    r.Op = TAutoOp::Invoke;
    r.Handle = h.Id;
    r.DispId = id;
    r.Kind = kind;
    r.Args = std::move(args);
    const TAutoReply reply = connection.Handle(r);
    EXPECT_EQ(reply.Result, S_OK_) << member;
    return reply.Value;
  }
  TAutoClass* ClassOf(TAutoHandle h) { return h.Id == docHandle.Id ? kadroDocumentClass : kadroAppClass; }

  TServedApp app;
  std::unique_ptr<kadroDocument> doc;
  TAutoConnection connection;
  TAutoHandle docHandle;
};

TEST_F(DocumentAutomationTest, TheApplicationsMembersHaveTheirNumbersAndReadTheLastError) {
  struct Case {
    const char* name;
    int32_t id;
  } ids[] = {{"Application", 1}, {"Quit", 2}, {"Internal1", 3}, {"Internal8", 10}, {"DetailedMessage", 11},
             {"Internal9", 12}, {"Internal15", 18}, {"ErrorID", 19}};
  for (const Case& c : ids) EXPECT_EQ(kadroAppClass->FindName(c.name), c.id) << c.name;
  EXPECT_EQ(kadroAppClass->GetTypeFlags(), 323u);
  EXPECT_STREQ(kadroAppClass->GetDescription(), "KADRO Label Application Object");

  const TAutoHandle appHandle = Create(u"tessaly2.application");
  SilentError = TSilentError{1023, "short", "long text"};
  for (const char* m : {"DetailedMessage", "Internal1", "Internal3", "Internal8"})
    EXPECT_TRUE(Call(appHandle, m, {}, akGet) == TAutoVal(u"long text")) << m;
  for (const char* m : {"ErrorID", "Internal9", "Internal12", "Internal15"})
    EXPECT_TRUE(Call(appHandle, m, {}, akGet) == TAutoVal(int32_t{1023})) << m;
  // A cleared id hides the texts that are still stored.
  SilentError.ErrorID = 0;
  EXPECT_TRUE(Call(appHandle, "DetailedMessage", {}, akGet) == TAutoVal(u""));
  EXPECT_EQ(SilentError.detailedMessage, "long text");
  // Application hands back the same object; Quit of a user-started program does nothing.
  EXPECT_TRUE(Call(appHandle, "Application", {}, akGet) == TAutoVal(appHandle));
  Call(appHandle, "Quit");
  EXPECT_FALSE(app.QuitReceived());
  EXPECT_EQ(app.QueueSize(), 0u);
}

TEST_F(DocumentAutomationTest, DocumentMembersAnswerBooleansOfTheirOwnTypes) {
  struct Case {
    const char* name;
    int32_t id;
  } ids[] = {{"LabelFileName", 1}, {"Application", 2}, {"Save", 3}, {"Print", 4}, {"ExecuteMacro", 5},
             {"ExportToZerivadu", 6}, {"SessionStart", 7}, {"SessionPrint", 8}, {"SessionEnd", 9}, {"GetLabelPreview", 10}};
  for (const Case& c : ids) EXPECT_EQ(kadroDocumentClass->FindName(c.name), c.id) << c.name;

  docHandle = Create(u"Test.Document");
  EXPECT_TRUE(Call(docHandle, "LabelFileName", {}, akGet) == TAutoVal(u""));  // never saved
  const std::string path = InHome("served.lbl");
  Call(docHandle, "LabelFileName", {TAutoVal(kadro::platform::Utf8ToUtf16(path))}, akPut);
  EXPECT_EQ(doc->GetDocPath(), path);
  doc->SetDirty(true);
  // Save answers a boolean (-1); Print a long 1 (a quantity of 0 prints nothing and succeeds).
  const TAutoVal saved = Call(docHandle, "Save");
  EXPECT_EQ(saved.VarType(), VT_BOOL);
  EXPECT_TRUE(saved == TAutoVal(true));
  EXPECT_TRUE(std::filesystem::exists(path));
  const TAutoVal printed = Call(docHandle, "Print", {TAutoVal(u"0")});
  EXPECT_TRUE(printed == TAutoVal(int32_t{1}));
  EXPECT_TRUE(Call(docHandle, "ExportToZerivadu", {TAutoVal(u"/anywhere")}) == TAutoVal(int32_t{0}));
  EXPECT_TRUE(Call(docHandle, "Application", {}, akGet) == TAutoVal(Create(u"Tessaly2.Application")));
}

TEST_F(DocumentAutomationTest, AQuantityWithoutDigitsPrintsNothingAndSucceeds) {
  docHandle = Create(u"Test.Document");
  SilentMode = false;
  // A keyword after a blank is no keyword: the quantity reads 0 and nothing is printed.
  SilentError.ErrorID = 555;
  EXPECT_TRUE(Call(docHandle, "Print", {TAutoVal(u" unlimited")}) == TAutoVal(int32_t{1}));
  EXPECT_EQ(SilentError.ErrorID, 0);
  EXPECT_FALSE(SilentMode);  // put back as it was
  // A real quantity clears the error first; until print runs take the call it breaks off.
  EXPECT_TRUE(Call(docHandle, "Print", {TAutoVal(u"3")}) == TAutoVal(int32_t{0}));
  EXPECT_EQ(SilentError.ErrorID, 32742);
  EXPECT_TRUE(Call(docHandle, "Print", {TAutoVal(u"abc,1")}) == TAutoVal(int32_t{1}));
  EXPECT_EQ(SilentError.ErrorID, 0);
  // A successful Print after a failed one: the id reads 0 and the texts are hidden again.
  const TAutoHandle appHandle = Create(u"Tessaly2.Application");
  EXPECT_TRUE(Call(docHandle, "Print", {TAutoVal(u"3")}) == TAutoVal(int32_t{0}));
  EXPECT_FALSE(Call(appHandle, "DetailedMessage", {}, akGet) == TAutoVal(u""));
  EXPECT_TRUE(Call(docHandle, "Print", {TAutoVal(u"0")}) == TAutoVal(int32_t{1}));
  EXPECT_TRUE(Call(appHandle, "ErrorID", {}, akGet) == TAutoVal(int32_t{0}));
  EXPECT_TRUE(Call(appHandle, "DetailedMessage", {}, akGet) == TAutoVal(u""));
}

// A print that breaks off while the printer holds a text of its own (an unattended printer keeps
// its error for the caller) reports 32742 with that text among the details, and takes the text.
TEST_F(DocumentAutomationTest, APrintThatBreaksOffCarriesThePrintersText) {
  docHandle = Create(u"Test.Document");
  const TAutoHandle appHandle = Create(u"Tessaly2.Application");
  doc->GetLabel()->GetPrinter().SetErrorText("Printer error 7");
  EXPECT_TRUE(Call(docHandle, "Print", {TAutoVal(u"3")}) == TAutoVal(int32_t{0}));
  EXPECT_EQ(SilentError.ErrorID, 32742);
  const TAutoVal detailed = Call(appHandle, "DetailedMessage", {}, akGet);
  EXPECT_NE(kadro::platform::Utf16ToUtf8(detailed.AsText()).find("Printer error 7"), std::string::npos)
      << kadro::platform::Utf16ToUtf8(detailed.AsText());
  EXPECT_EQ(doc->GetLabel()->GetPrinter().TakeErrorText(), "");
}

TEST_F(DocumentAutomationTest, SessionCallsKeepTheirOrder) {
  docHandle = Create(u"Test.Document");
  SilentError.ErrorID = 555;
  // Printing or ending before a start answers false and leaves the last error alone.
  EXPECT_TRUE(Call(docHandle, "SessionPrint", {TAutoVal(u"1")}) == TAutoVal(false));
  EXPECT_TRUE(Call(docHandle, "SessionEnd") == TAutoVal(false));
  EXPECT_EQ(SilentError.ErrorID, 555);
  // A start that breaks off records 32742 and leaves the session closed.
  EXPECT_TRUE(Call(docHandle, "SessionStart") == TAutoVal(false));
  EXPECT_EQ(SilentError.ErrorID, 32742);
  EXPECT_FALSE(doc->SessionRunning);
  // An open session: a failed part ends it; ending twice answers false the second time.
  doc->SessionRunning = true;
  EXPECT_TRUE(Call(docHandle, "SessionStart") == TAutoVal(false));  // already open
  EXPECT_TRUE(Call(docHandle, "SessionPrint", {TAutoVal(u"2")}) == TAutoVal(false));
  EXPECT_FALSE(doc->SessionRunning);
  EXPECT_TRUE(Call(docHandle, "SessionPrint", {TAutoVal(u"2")}) == TAutoVal(false));
  doc->SessionRunning = true;
  Call(docHandle, "SessionEnd");
  EXPECT_FALSE(doc->SessionRunning);
  EXPECT_TRUE(Call(docHandle, "SessionEnd") == TAutoVal(false));
}

TEST_F(DocumentAutomationTest, ASessionOfALabelWithAnOriginalPrintJobMarksTheJobIdSessionUntilItEnds) {
  docHandle = Create(u"Test.Document");
  PrintSessionActive = false;
  doc->GetLabel()->OriginalPrintIdGiven = true;
  Call(docHandle, "SessionStart");
  EXPECT_TRUE(PrintSessionActive);
  doc->SessionRunning = true;
  Call(docHandle, "SessionEnd");
  EXPECT_FALSE(PrintSessionActive);
  doc->GetLabel()->OriginalPrintIdGiven = false;
  Call(docHandle, "SessionStart");
  EXPECT_FALSE(PrintSessionActive);
  // A session that opened is ended before its label goes.
  if (doc->SessionRunning) Call(docHandle, "SessionEnd");
}

TEST_F(DocumentAutomationTest, MacroLinesActOnTheDocumentOrAreRefusedWithTheirMessage) {
  docHandle = Create(u"Test.Document");
  struct Case {
    const char16_t* line;
    bool session;
    int32_t answer;
    long error;
  } cases[] = {
      {u"PORT labels.prn", false, 1, 0},
      {u"PRINTJOBNAME Nightly", false, 1, 0},
      {u"LABEL other.lbl", false, 0, 0},
      {u"RETURN", false, 0, 0},
      {u"BOGUS 1", false, 0, 0},
      {u"WORKSTATION desk", false, 1, 0},
      {u"PRINT ten", false, 0, 1277},
      {u"SET NoSuchVariable=1", false, 0, -1},
      {u"PORT other.prn", true, 0, 1275},
      {u"PRINTJOBNAME Other", true, 0, 1275},
      {u"QUIT", true, 0, 1275},
      {u"SESSIONEND", false, 0, 1276},
      {u"SESSIONPRINT 2", false, 0, 1276},
      // The bounds of job files: refused at once, never clamped into a print without end.
      {u"PRINT 99999999999", false, 0, 1278},
      {u"PRINT -1", false, 0, 1278},
      {u"SESSIONPRINT 99999999999", true, 0, 1278},
      {u"PRINT 1 more", false, 0, 0},
      {u"PRINTER \"No such printer\"", false, 0, 1289},
  };
  for (const Case& c : cases) {
    SilentError = TSilentError{};
    doc->SessionRunning = c.session;
    const TAutoVal answer = Call(docHandle, "ExecuteMacro", {TAutoVal(std::u16string(c.line))});
    EXPECT_TRUE(answer == TAutoVal(c.answer)) << kadro::platform::Utf16ToUtf8(c.line);
    if (c.error >= 0) EXPECT_EQ(SilentError.ErrorID, c.error) << kadro::platform::Utf16ToUtf8(c.line);
    else EXPECT_NE(SilentError.ErrorID, 0) << kadro::platform::Utf16ToUtf8(c.line);
  }
  // The refused printer's name is in the detailed message the client reads.
  EXPECT_NE(SilentError.detailedMessage.find("No such printer"), std::string::npos) << SilentError.detailedMessage;
  doc->SessionRunning = false;
  EXPECT_EQ(doc->PrintPort, "labels.prn");
  EXPECT_EQ(TPrintRunner::PrintJobName, "Nightly");
  TPrintRunner::PrintJobName.clear();

  // With errors ignored a refused SET answers false and reports nothing.
  SilentError = TSilentError{};
  EXPECT_TRUE(Call(docHandle, "ExecuteMacro", {TAutoVal(u"IGNOREERROR ON")}) == TAutoVal(int32_t{1}));
  EXPECT_TRUE(Call(docHandle, "ExecuteMacro", {TAutoVal(u"SET NoSuchVariable=1")}) == TAutoVal(int32_t{0}));
  EXPECT_EQ(SilentError.ErrorID, 0);
  JobIgnoreErrors = false;
}

TEST_F(DocumentAutomationTest, PreviewPicturesHaveTheAskedSizeWithinLimits) {
  docHandle = Create(u"Test.Document");
  struct Case {
    int32_t width, height;
    bool made;
  } cases[] = {{200, 100, true}, {50, 120, true}, {0, 100, false}, {100, -1, false}, {10001, 10, false}};
  for (const Case& c : cases) {
    const std::string file = InHome("preview" + std::to_string(c.width) + ".png");
    const TAutoVal made =
        Call(docHandle, "GetLabelPreview", {TAutoVal(kadro::platform::Utf8ToUtf16(file)), TAutoVal(c.width), TAutoVal(c.height)});
    EXPECT_TRUE(made == TAutoVal(c.made)) << c.width;
    if (!c.made) continue;
    const auto picture = kadro::platform::imaging::ReadImageFile(file);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Width(), c.width);
    EXPECT_EQ(picture->Height(), c.height);
  }
}


// The document's preview is the picture the window's previews show: a text fed by a variable
// without a value shows the variable's sample there, and it is the label member's picture of
// the same size; the text shows its own value again afterwards.
TEST_F(DocumentAutomationTest, ThePreviewShowsTheSampleValuesOfTheWindowsPreviews) {
  docHandle = Create(u"Test.Document");
  TLabel& label = *doc->GetLabel();
  auto* v = new TVar(&label, 1);
  v->InputType = VarPrompted;
  v->LongName = "Item";
  std::snprintf(v->Name, sizeof v->Name, "Item");
  v->Length = 8;
  v->DefaultValue = TKadroContents("WWWWWWWW");
  label.Vars.Add(v);
  auto* text = new TText(&label, label.NewObjectId(), 500, 500);
  label.AddObject(std::unique_ptr<TObject>(text), false);
  ASSERT_TRUE(text->LinkVariable(v, false));
  label.PropagateVariable(nullptr, true, true);
  const std::string shown = text->Contents.Narrow();
  ASSERT_EQ(shown.find("WWWW"), std::string::npos);

  const auto picture = [&](const char* member, std::vector<TAutoVal> more) {
    const std::string file = InHome(std::string(member) + ".png");
    std::vector<TAutoVal> args = {TAutoVal(kadro::platform::Utf8ToUtf16(file)), TAutoVal(int32_t{160}), TAutoVal(int32_t{80})};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_TRUE(Call(docHandle, member, args) == TAutoVal(true)) << member;
    return kadro::platform::imaging::ReadImageFile(file);
  };
  const auto preview = picture("GetLabelPreview", {});
  ASSERT_TRUE(preview.has_value());
  ASSERT_EQ(preview->Width(), 160);
  ASSERT_EQ(preview->Height(), 80);
  // Ink in the upper left quarter of the label, where the text stands.
  int ink = 0;
  for (int y = 2; y < 40; ++y)
    for (int x = 2; x < 80; ++x)
      if (preview->GetPixel(x, y) != RGB(255, 255, 255)) ++ink;
  EXPECT_GT(ink, 20);
  const auto fromLabel = picture("GetLabelPreviewEx", {TAutoVal(int32_t{1}), TAutoVal(int32_t{0}), TAutoVal(true)});
  ASSERT_TRUE(fromLabel.has_value());
  bool same = fromLabel->Width() == 160 && fromLabel->Height() == 80;
  for (int y = 0; same && y < 80; ++y)
    for (int x = 0; same && x < 160; ++x) same = preview->GetPixel(x, y) == fromLabel->GetPixel(x, y);
  EXPECT_TRUE(same);
  EXPECT_EQ(text->Contents.Narrow(), shown);
}

}  // namespace
