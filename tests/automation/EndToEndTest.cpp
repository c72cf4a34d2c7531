// The automation server as a client meets it: "kadro -Automation" in a fresh home with a declared
// printer of our driver, driven by kadro-auto through the socket.
#include "app/ExampleLabel.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "database/TSeekOperator.h"
#include "functions/TConcOperator.h"
#include "objects/TText.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "platform/core/TextConv.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/ole/TAutoClass.h"
#include "platform/ole/TAutoClient.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "services/StringResources.h"
#include "services/TRegProfile.h"
#include "tests/automation/PortFileLabels.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/PictureInks.h"
#include "platform/gdi/TDib.h"
#include "richobjects/TGraphics.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <filesystem>
#include <fcntl.h>
#include <sys/wait.h>
#include <sstream>
#include <thread>
#include <unistd.h>

extern char** environ;

using kadro::test::ExitCodeOf;
using kadro::test::StartChild;

namespace {

class EndToEndTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::platform::PrinterInfo printer;
    printer.Name = "Shelf";
    printer.Driver = kadro::platform::LabelDriverName;
    printer.Model = "kadro-tl203.model";
    printer.Port = InHome("shelf.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(printer), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter(printer.Name), ERROR_SUCCESS);
  }
  std::string MakeLabel(const std::function<void(TLabel&)>& more = {}) {
    const std::string path = InHome("served label.lbl");
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    TLabelSettings& s = label.GetSettings();
    s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 6000;
    s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 3000;
    s.SetupUnitValues(&label);
    auto text = std::make_unique<TText>(&label, label.NewObjectId());
    text->Rect = RECT{300, 300, 5000, 1500};
    text->Contents = TKadroContents("served");
    text->SetupUnits();
    label.AddObject(std::move(text), false);
    if (more) more(label);
    doc.SetDirty(true);
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  // "kadro -Automation" in the test's home, once its socket is there: a client that came before
  // the socket would start a server of its own. -1 when it could not be started.
  pid_t StartServer() {
    const pid_t server = StartChild({kadro::test::BuildDir() + "/bin/kadro", "-Automation"}, InHome("server.out"));
    for (int i = 0; server > 0 && i < 1500 && !std::filesystem::exists(InHome("run/automation.sock")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return server;
  }
  // Runs kadro-auto on the calls against a fresh server, which must end with 0 (the calls end
  // with Quit); gives what the client printed and answers its exit code (-1: no client).
  int RunClient(const std::string& calls, std::string& out) {
    const pid_t server = StartServer();
    EXPECT_GT(server, 0);
    if (server <= 0) return -1;
    const std::string script = WriteFile(InHome("calls.txt"), calls);
    const pid_t client = StartChild({kadro::test::BuildDir() + "/bin/kadro-auto", script}, InHome("client.out"));
    EXPECT_GT(client, 0);
    const int code = client > 0 ? ExitCodeOf(client, 60) : -1;
    EXPECT_EQ(ExitCodeOf(server, 60), 0);
    out = ReadFile(InHome("client.out"));
    return code;
  }
  // What the client answered, without the object handles (numbered by the connection) and,
  // unless kept, the empty answers of puts and releases.
  std::vector<std::string> Answers(bool keepEmpty) const {
    std::vector<std::string> values;
    std::istringstream out(ReadFile(InHome("client.out")));
    for (std::string line; std::getline(out, line);)
      if (line.rfind("ok obj ", 0) != 0 && (keepEmpty || line != "ok empty")) values.push_back(line);
    return values;
  }
};

TEST_F(EndToEndTest, AClientOpensALabelCallsItAndQuitsTheServer) {
  const std::string label = MakeLabel();
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "get $doc LabelFileName\n"
                                       "call $doc Save\n"
                                       "call $doc Print s:0\n"
                                       "get $app ErrorID\n"
                                       "call $doc Print \"s: unlimited\"\n"
                                       "get $app errorid\n"
                                       "call $doc NoSuchMember\n"
                                       "call $doc Print\n"
                                       "call $app Quit\n");
  // kadro-auto finds the server through the socket of the shared home.
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 1);  // two calls were refused
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
  EXPECT_EQ(ReadFile(InHome("client.out")),
            "ok obj 1\n"
            "ok obj 2\n"
            "ok str " + label + "\n"
            "ok bool -1\n"
            "ok i4 1\n"
            "ok i4 0\n"
            "ok i4 1\n"  // " unlimited" reads 0: nothing to print, no failure
            "ok i4 0\n"
            "error 0x80020006\n"
            "error 0x8002000F\n"
            "ok empty\n");
}

// A label that cannot be opened is refused with the reason where the client reads errors: the
// application's ErrorID and DetailedMessage, not the server's terminal.
TEST_F(EndToEndTest, AnOpenThatFailsSaysWhyToTheClient) {
  const std::string damaged = WriteFile(InHome("damaged.lbl"), "not a label at all");
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + InHome("missing.lbl") + "\"\n"
                      "get $app ErrorID\n"
                      "get $app DetailedMessage\n"
                      "$doc = open \"" + damaged + "\"\n"
                      "get $app ErrorID\n"
                      "get $app DetailedMessage\n"
                      "call $app Quit\n",
                      out),
            1);
  // Each refused open is followed by its reason: the message's number and text with the file.
  const size_t missing = out.find("error 0x800401EA\nok i4 180123\nok str The label file cannot be opened.");
  ASSERT_NE(missing, std::string::npos) << out;
  const size_t damagedAt = out.find("error 0x800401EA\nok i4 180123\nok str The label file cannot be opened.", missing + 1);
  ASSERT_NE(damagedAt, std::string::npos) << out;
  EXPECT_NE(out.find("The file does not exist.", missing), std::string::npos) << out;
  EXPECT_NE(out.find("The file is damaged or is not a label.", damagedAt), std::string::npos) << out;
}

TEST_F(EndToEndTest, QuitFromOneClientWaitsForTheOthersThatHoldObjects) {
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  std::string why;
  TAutoClient first, second;
  ASSERT_TRUE(first.Connect(why)) << why;
  ASSERT_TRUE(second.Connect(why)) << why;
  TAutoHandle app1, app2;
  ASSERT_EQ(first.CreateObject(u"Tessaly2.Application", app1), S_OK_);
  ASSERT_EQ(second.CreateObject(u"Tessaly2.Application", app2), S_OK_);
  int32_t quit = 0;
  ASSERT_EQ(second.GetIdOfName(app2, u"Quit", quit), S_OK_);
  // The first client still works with the program: the second's Quit is refused and says why.
  TAutoVal result;
  std::u16string text;
  EXPECT_EQ(second.Invoke(app2, quit, akMethod, {}, result, &text), DISP_E_EXCEPTION);
  EXPECT_NE(text.find(u"Another automation client"), std::u16string::npos);
  int32_t errorId = 0;
  ASSERT_EQ(first.GetIdOfName(app1, u"ErrorID", errorId), S_OK_);
  EXPECT_EQ(first.Invoke(app1, errorId, akGet, {}, result), S_OK_);
  // Once the second let go of its objects (still connected), the first one's Quit ends the program.
  EXPECT_EQ(second.Release(app2), S_OK_);
  EXPECT_EQ(first.Invoke(app1, quit, akMethod, {}, result), S_OK_);
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
}

// A client that leaves in the middle of a print session: its document goes with it and ends the
// session first, and the program ends as with any client that left (the sanitizer build checks
// that nothing of the session outlives its label).
TEST_F(EndToEndTest, AClientLeavingWithItsSessionOpenEndsTheProgramCleanly) {
  const std::string label = MakeLabel();
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "call $doc SessionStart\n"
                                       "call $doc SessionPrint s:1\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0) << ReadFile(InHome("client.out"));
  EXPECT_EQ(ReadFile(InHome("client.out")), "ok obj 1\nok obj 2\nok bool -1\nok bool -1\n");
  EXPECT_EQ(ExitCodeOf(server, 60), 0) << ReadFile(InHome("server.out"));
}

// A client that leaves with its print session open while another still holds the label: its
// session ends as SessionEnd would, the labels asked for so far one whole job in its port file.
// A session left waiting for its next request does not hold up SIGTERM either: the job is
// completed and the program ends.
TEST_F(EndToEndTest, ASessionWhoseClientLeftEndsAsAWholeJobAndSigtermEndsAWaitingOne) {
  const std::string label = MakeLabel();
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  std::string why;
  TAutoClient holder;
  ASSERT_TRUE(holder.Connect(why)) << why;
  TAutoHandle doc;
  ASSERT_EQ(holder.GetObject(kadro::platform::Utf8ToUtf16(label), doc), S_OK_);
  const std::string left = InHome("left.prn");
  const std::string script = WriteFile(InHome("calls.txt"), "$doc = open \"" + label + "\"\n"
                                                            "put $doc PrinterPort s:" + left + "\n"
                                                            "call $doc SessionStart\n"
                                                            "call $doc SessionPrint s:2\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0) << ReadFile(InHome("client.out"));
  for (int i = 0; i < 500 && !std::filesystem::exists(left); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(left)) << "the session stayed open after its client left";
  EXPECT_FALSE(std::filesystem::exists(left + ".part"));
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(left)), 2);

  // The holder's own session, waiting for its next request when the signal comes.
  const auto call = [&](const char16_t* member, uint8_t kind, std::vector<TAutoVal> args) {
    int32_t id = 0;
    TAutoVal result;
    EXPECT_EQ(holder.GetIdOfName(doc, member, id), S_OK_);
    EXPECT_EQ(holder.Invoke(doc, id, kind, args, result), S_OK_) << kadro::platform::Utf16ToUtf8(member);
  };
  const std::string waiting = InHome("waiting.prn");
  call(u"PrinterPort", akPut, {TAutoVal(kadro::platform::Utf8ToUtf16(waiting))});
  call(u"SessionStart", akMethod, {});
  call(u"SessionPrint", akMethod, {TAutoVal(u"3")});
  ::kill(server, SIGTERM);
  const int code = ExitCodeOf(server, 30);
  EXPECT_NE(code, -1) << "the program ran on after SIGTERM";
  EXPECT_NE(code, 128 + SIGTERM) << "the signal cut the program short";
  EXPECT_FALSE(std::filesystem::exists(waiting + ".part"));
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(waiting)), 3);
}

// A print of quantity VARIABLE on a label without a quantity variable would never end: the
// print and the session's print both answer false at once, with the application's ErrorID set.
TEST_F(EndToEndTest, APrintOfVariableQuantityWithoutAQuantityVariableFails) {
  const std::string label = MakeLabel();
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "call $doc Print s:VARIABLE\n"
                                       "get $app ErrorID\n"
                                       "call $doc SessionStart\n"
                                       "call $doc SessionPrint s:variable\n"
                                       "get $app ErrorID\n"
                                       "call $app Quit\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0) << ReadFile(InHome("client.out"));
  EXPECT_EQ(ExitCodeOf(server, 60), 0) << ReadFile(InHome("server.out"));
  // 91083: the general failure, whose text names the missing quantity variable.
  EXPECT_EQ(ReadFile(InHome("client.out")),
            "ok obj 1\nok obj 2\nok i4 0\nok i4 91083\nok bool -1\nok bool 0\nok i4 91083\nok empty\n");
}

// Requests that would print nothing, or without end, answer failure at once with their ErrorID
// and a detailed message that says why; a request in range prints. After the client's Quit every
// call still to come prints why it did not run.
TEST_F(EndToEndTest, RequestsOutOfRangeOrRefusedAnswerFailureWithTheirReason) {
  // A text anchored to the label's right edge: store and recall printing cannot print it.
  const std::string label = MakeLabel([](TLabel& l) {
    TObject* text = *l.GetObjects().begin();
    text->Anchor.HMode = AnchorToLabel;
    text->Anchor.HEdge = EdgeRight;
    text->Anchor.HOffsetLogical = -1000;
    text->Anchor.SetupUnits();
  });
  const struct {
    std::string call;
    std::string answer;
    int errorId;  // -1: not looked at
    std::string detail;
  } cases[] = {
      {"call $doc Print s:-1", "ok i4 0", 1278, "The quantity must be 1 or more"},
      {"call $doc Print s:99999999999", "ok i4 0", 1278, "does not fit in 32 bits"},
      {"call $doc Print s:1,0,2147483647,2147483647", "ok i4 0", 1278, "must not exceed 2147483647"},
      {"call $doc Print s:1,0,1,1,RECALLPRINTING", "ok i4 0", 1606, "store and recall printing cannot print"},
      {"call $doc ExecuteMacro \"s:PRINT 99999999999\"", "ok i4 0", 1278, "does not fit in 32 bits"},
      {"call $doc ExecuteMacro \"s:PRINT -1\"", "ok i4 0", 1278, "The quantity must be 1 or more"},
      {"call $doc ExecuteMacro \"s:PRINTER \"\"No such printer\"\"\"", "ok i4 0", 1289, "No such printer"},
      {"call $doc ExecuteMacro \"s:SESSIONSTART\"", "ok i4 1", -1, ""},
      {"call $doc ExecuteMacro \"s:SESSIONPRINT 99999999999\"", "ok i4 0", 1278, "does not fit in 32 bits"},
      {"call $doc ExecuteMacro \"s:SESSIONEND\"", "ok i4 1", -1, ""},
      {"call $doc SessionStart", "ok bool -1", 0, ""},
      {"call $doc SessionPrint s:-1", "ok bool 0", 1278, "The quantity must be 1 or more"},
      {"call $doc SessionEnd", "ok bool 0", -1, ""},  // the refused part ended the session
      {"call $doc Print s:2", "ok i4 1", 0, ""},
  };
  std::string calls = "$app = create Tessaly2.Application\n$doc = open \"" + label + "\"\n";
  for (const auto& c : cases) calls += c.call + "\nget $app ErrorID\nget $app DetailedMessage\n";
  calls += "call $app Quit\n";
  // The calls go through a pipe: the last two only once the server has ended.
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t client = StartChild({kadro::test::BuildDir() + "/bin/kadro-auto", "-"}, InHome("client.out"), "", [&] {
    ::dup2(pipeEnds[0], 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
  });
  ::close(pipeEnds[0]);
  ASSERT_GT(client, 0);
  const auto send = [&](const std::string& text) {
    EXPECT_EQ(::write(pipeEnds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  send(calls);
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
  send("get $app ErrorID\ncall $doc Print s:1\n");
  ::close(pipeEnds[1]);
  EXPECT_EQ(ExitCodeOf(client, 60), 1);
  const std::string out = ReadFile(InHome("client.out"));
  std::vector<std::string> lines;
  std::istringstream answers(out);
  for (std::string line; std::getline(answers, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2 + 3 * std::size(cases) + 3) << out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(lines[2 + 3 * i], c.answer) << c.call;
    if (c.errorId >= 0) {
      EXPECT_EQ(lines[3 + 3 * i], "ok i4 " + std::to_string(c.errorId)) << c.call;
    }
    EXPECT_NE(lines[4 + 3 * i].find(c.detail), std::string::npos) << c.call << "\n" << lines[4 + 3 * i];
  }
  // Two labels of the one request in range, and nothing of the others.
  EXPECT_TRUE(std::filesystem::exists(InHome("shelf-0002.png")));
  EXPECT_FALSE(std::filesystem::exists(InHome("shelf-0003.png")));
  // Quit answered; the calls after it say that they did not run.
  EXPECT_EQ(lines[lines.size() - 3], "ok empty");
  for (size_t i = lines.size() - 2; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind("error 0x80010108 kadro has ended the connection", 0), 0u) << lines[i];
}

TEST_F(EndToEndTest, TheClientStartsAServerWhenNoneAnswersAndItEndsWithItsClient) {
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "get $app ErrorID\n"
                                       "get $app #11\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0);
  EXPECT_EQ(ReadFile(InHome("client.out")), "ok obj 1\nok i4 0\nok str \n");
  // The client went: releasing the application object of a program started for automation
  // ends it, and its socket goes with it.
  const std::string socket = InHome("run/automation.sock");
  for (int i = 0; i < 1500 && std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(std::filesystem::exists(socket));
}

// Help, and a file that cannot be read, are answered by the client alone: no server starts.
TEST_F(EndToEndTest, TheClientsHelpAndAnUnreadableFileStartNoServer) {
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t help = StartChild({bin + "kadro-auto", "--help"}, InHome("help.out"));
  EXPECT_EQ(ExitCodeOf(help, 30), 0);
  EXPECT_NE(ReadFile(InHome("help.out")).find("usage: kadro-auto [FILE ...]"), std::string::npos);
  const pid_t missing = StartChild({bin + "kadro-auto", InHome("none.txt")}, InHome("missing.out"), InHome("missing.err"));
  EXPECT_EQ(ExitCodeOf(missing, 30), 2);
  EXPECT_NE(ReadFile(InHome("missing.err")).find("cannot read"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(InHome("run/automation.sock")));
}

// The label's own members on a document the client opened: a print that names no job, a print
// the request refuses, and an export into the printer's store written to a file.
TEST_F(EndToEndTest, AClientPrintsThroughTheLabelsMembers) {
  const std::string label = MakeLabel();
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "call $doc PrintAndGetJobID s:3 s:extra\n"
                                       "call $doc PrintAndGetJobID s:abc s:\n"
                                       "get $doc SynchronizedPrinting\n"
                                       "call $doc ExportToPrinter i:3 \"s:" + InHome("export.prn") + "\" b:false\n"
                                       "call $app Quit\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0);
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
  EXPECT_EQ(ReadFile(InHome("client.out")),
            "ok obj 1\n"
            "ok obj 2\n"
            "ok str Logging Disabled\n"
            "ok str Logging Disabled\n"  // a quantity without digits prints nothing and fails nothing
            "ok bool 0\n"
            "ok i4 1\n"
            "ok empty\n");
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(InHome("shelf.prn"))), 3);
  EXPECT_GT(kadro::test::LabelsInJobStream(ReadFile(InHome("export.prn"))), -1) << "whole driver records";
  EXPECT_FALSE(ReadFile(InHome("export.prn")).empty());
}

// The whole road a client takes to print a series: open the example label, set its counter with
// a job command, print three labels. The driver's port file holds three labels and the pictures it
// drew of them carry the counted values in their barcodes.
TEST_F(EndToEndTest, AClientSetsAVariableAndPrintsASeries) {
  std::string error;
  const std::string label = MakeExampleLabel(&error);
  ASSERT_FALSE(label.empty()) << error;
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "call $doc ExecuteMacro \"s:SET Counter=000042\"\n"
                                       "call $doc Print s:3\n"
                                       "get $app ErrorID\n"
                                       "call $app Quit\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0);
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
  EXPECT_EQ(ReadFile(InHome("client.out")), "ok obj 1\nok obj 2\nok i4 1\nok i4 1\nok i4 0\nok empty\n");
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(InHome("shelf.prn"))), 3);
  const char* const expected[] = {"000042", "000043", "000044"};
  for (int n = 1; n <= 3; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "shelf-%04d.png", n);
    const auto found = kadro::test::ReadPngWithZbar(InHome(name));
    ASSERT_TRUE(found) << name;
    ASSERT_EQ(found->size(), 1u) << name;
    EXPECT_EQ(kadro::test::ZbarData(found->front()), expected[n - 1]) << name;
  }
}

// A client killed while its print runs: nobody will read the answer, so the print stops after
// the page under way instead of printing on to its end, and the client that calls next is served
// at once. The pages printed before stay whole.
TEST_F(EndToEndTest, APrintWhoseClientWasKilledStopsAndTheNextClientIsServed) {
  std::string error;
  const std::string label = MakeExampleLabel(&error);
  ASSERT_FALSE(label.empty()) << error;
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  constexpr int kAsked = 100000;
  const std::string script = WriteFile(InHome("calls.txt"), "$app = create Tessaly2.Application\n"
                                                             "$doc = open \"" + label + "\"\n"
                                                             "call $doc ExecuteMacro \"s:SET Counter=000001\"\n"
                                                             "call $doc Print s:" + std::to_string(kAsked) + "\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  // The print is under way once its second page is drawn.
  for (int i = 0; i < 3000 && !std::filesystem::exists(InHome("shelf-0002.png")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(InHome("shelf-0002.png"))) << ReadFile(InHome("server.out"));
  ::kill(client, SIGKILL);
  EXPECT_EQ(ExitCodeOf(client, 30), 128 + SIGKILL);
  const std::string next = WriteFile(InHome("next.txt"), "$app = create Tessaly2.Application\n"
                                                         "get $app ErrorID\n"
                                                         "call $app Quit\n");
  const pid_t second = StartChild({bin + "kadro-auto", next}, InHome("next.out"));
  ASSERT_GT(second, 0);
  EXPECT_EQ(ExitCodeOf(second, 60), 0) << ReadFile(InHome("server.out"));
  EXPECT_EQ(ReadFile(InHome("next.out")), "ok obj 1\nok i4 0\nok empty\n");
  EXPECT_EQ(ExitCodeOf(server, 60), 0) << ReadFile(InHome("server.out"));
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Home()))
    if (entry.path().filename().string().rfind("shelf-", 0) == 0) ++pages;
  EXPECT_GE(pages, 2);
  EXPECT_LT(pages, kAsked / 10) << "the print went on after its client was gone";
  if (std::filesystem::exists(InHome("shelf.prn"))) {
    EXPECT_NE(kadro::test::LabelsInJobStream(ReadFile(InHome("shelf.prn"))), -1) << "whole records only";
  }
}

// A printer that refuses the record that starts each label: Print answers 0 (not printed) and
// the application's ErrorID says why, instead of a success with fewer labels.
TEST_F(EndToEndTest, APrintWhoseRecordIsRefusedAnswersFalseWithItsErrorId) {
  const kadro::platform::PrinterInfo refusing = kadro::test::LabelPrinter(
      "Refusing", kadro::test::FaultyModel(Home(), "kadro-tl203.model", "[Faults]\nFail = 6094"), InHome("refusing.prn"));
  ASSERT_EQ(kadro::platform::AddPrinter(refusing), ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::SetDefaultPrinter(refusing.Name), ERROR_SUCCESS);
  std::string error;
  const std::string label = MakeExampleLabel(&error);
  ASSERT_FALSE(label.empty()) << error;
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "call $doc Print s:3\n"
                      "get $app ErrorID\n"
                      "call $app Quit\n",
                      out),
            0);
  std::istringstream answers(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(answers, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << ReadFile(InHome("client.out"));
  EXPECT_EQ(lines[2], "ok i4 0");
  EXPECT_NE(lines[3], "ok i4 0");
  EXPECT_EQ(lines[3].rfind("ok i4 ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(InHome("refusing-0001.png")));
}

// Each face of a label's functions and database lookups once through the socket: the lists,
// a function, an external function made by the client (found again by its name with its own
// members), a lookup with its definition, a condition
// and a field copy the client releases.
TEST_F(EndToEndTest, AClientWalksTheFunctionsAndDatabaseLookupsOfALabel) {
  const std::string label = MakeLabel([](TLabel& l) {
    auto conc = std::make_unique<TConcOperator>(&l, 1, nullptr, 0);
    conc->SetName("Join");
    l.Functions.Add(std::move(conc));
    auto seek = std::make_unique<TSeekOperator>(&l, 2);
    seek->SetName("Orders");
    seek->TableName = "Orders";
    TKadroField field;
    field.Name = "Code";
    field.Number = 1;
    seek->Fields.Add(field);
    seek->nFields = 1;
    l.Functions.Add(std::move(seek));
  });
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "$funcs = get $doc Functions\n"
                                       "get $funcs Count\n"
                                       "$f = call $funcs Item i:1\n"
                                       "get $f Name\n"
                                       "$ext = call $funcs CreateExternalFunction\n"
                                       "get $ext ID\n"
                                       "put $ext Definition \"s:x = \xc3\xa4\"\n"
                                       "get $ext Definition\n"
                                       "$named = call $funcs FindByName \"s:ContentsProvider 3\"\n"
                                       "get $named ID\n"
                                       "get $named Name\n"
                                       "$dbs = get $doc Databases\n"
                                       "get $dbs Count\n"
                                       "$db = call $dbs FindByName s:Orders\n"
                                       "release $dbs\n"
                                       "get $db Table\n"
                                       "put $db Separator \"s:; \"\n"
                                       "get $db Separator\n"
                                       "$params = get $db Parameters\n"
                                       "$p = call $params Create s:Code\n"
                                       "get $p Field\n"
                                       "get $params Count\n"
                                       "release $p\n"
                                       "$fields = get $db Fields\n"
                                       "$code = call $fields Item i:1\n"
                                       "get $code Name\n"
                                       "release $code\n"
                                       "get $db Name\n"
                                       "call $app Quit\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0);
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
  // Object handles are numbered by the connection; the values are the faces' answers.
  EXPECT_EQ(Answers(true), (std::vector<std::string>{"ok i4 1", "ok str Join", "ok i4 3", "ok empty", "ok str x = \xc3\xa4",
                                              "ok i4 3", "ok str ContentsProvider 3", "ok i4 1", "ok empty", "ok str Orders", "ok empty", "ok str ;",
                                              "ok str Code", "ok i4 0", "ok empty", "ok str Code", "ok empty",
                                              "ok str Orders", "ok empty"}));
}

// A variable's face read and written through the socket: its printed and pure values, its texts,
// the checks and pictures a put resets, the status members and the list hooks every kind answers.
TEST_F(EndToEndTest, AClientReadsAndWritesAVariablesMembers) {
  const std::string label = MakeLabel([](TLabel& l) {
    auto* lot = new TVar(&l, 7);
    lot->LongName = "Lot";
    lot->Description = "lot number";
    l.Vars.Add(lot);
    auto text = std::make_unique<TText>(&l, l.NewObjectId());
    text->Rect = RECT{300, 1600, 5000, 2800};
    text->SetupUnits();
    text->LinkVariable(lot, false);
    l.AddObject(std::move(text), false);
  });
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  const pid_t server = StartServer();
  ASSERT_GT(server, 0);
  const std::string script = WriteFile(InHome("calls.txt"),
                                       "$app = create Tessaly2.Application\n"
                                       "$doc = open \"" + label + "\"\n"
                                       "$vars = get $doc Variables\n"
                                       "$v = call $vars FindByName s:Lot\n"
                                       "get $v Description\n"
                                       "put $v Prefix s:L-\n"
                                       "put $v Suffix s:!\n"
                                       "call $v SetValue \"s:B \xc3\xa4\"\n"
                                       "call $v GetValue\n"
                                       "get $v #0\n"
                                       "call $v GetPureValue\n"
                                       "get $v VarType\n"
                                       "get $v IsUsed\n"
                                       "get $v IsInternal\n"
                                       "get $v IsStoreVariable\n"
                                       "put $v FormatID i:4242\n"
                                       "get $v FormatID\n"
                                       "put $v PictureType i:3\n"
                                       "get $v PictureType\n"
                                       "put $v InputPicture s:9.99\n"
                                       "get $v InputPicture\n"
                                       "put $v PictureType i:7\n"
                                       "get $v PictureType\n"
                                       "get $v InputPicture\n"
                                       "put $v PadCharacter s:xyz\n"
                                       "get $v PadCharacter\n"
                                       "put $v HasMaxValue b:true\n"
                                       "put $v MaxValue s:Z9\n"
                                       "get $v MaxValue\n"
                                       "put $v Tag i:-77\n"
                                       "get $v Tag\n"
                                       "get $v HasPickList\n"
                                       "get $v PickList\n"
                                       "get $v HasAdditionalListPropertyPage\n"
                                       "call $v ShowAdditionalPropertyPage i:0\n"
                                       "call $v GetSelectedListElement\n"
                                       "call $v DependsOnFunction i:999\n"
                                       "put $v TraceOn b:false\n"
                                       "call $v ShouldTraceNow b:true\n"
                                       "put $v TraceOn b:true\n"
                                       "call $v ShouldTraceNow b:true\n"
                                       "call $v UpdateDependantOperators\n"
                                       "put $v IsDisabled b:true\n"
                                       "get $v IsDisabled\n"
                                       "release $v\n"
                                       "release $vars\n"
                                       "call $app Quit\n");
  const pid_t client = StartChild({bin + "kadro-auto", script}, InHome("client.out"));
  ASSERT_GT(client, 0);
  EXPECT_EQ(ExitCodeOf(client, 60), 0);
  EXPECT_EQ(ExitCodeOf(server, 60), 0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{
                        "ok str lot number",
                        "ok i4 0",                            // the value was taken
                        "ok str L-B \xc3\xa4!", "ok str L-B \xc3\xa4!",  // prefix and suffix around it, as Default
                        "ok str B \xc3\xa4",                  // the value as given
                        "ok i4 0",                            // still the plain kind it was
                        "ok i4 1", "ok i4 0", "ok i4 0",      // used, not internal, not asked for
                        "ok i4 0",                            // an unknown format falls back to 0
                        "ok i4 3", "ok str 9.99",
                        "ok i4 0", "ok str ",                 // an unknown picture type is plain
                        "ok str x",
                        "ok str Z9",
                        "ok i4 -77",
                        "ok i4 0", "ok str ", "ok i4 0", "ok i4 0", "ok str ",
                        "ok i4 0",                            // no such function
                        "ok i4 0", "ok i4 1",                 // traced only with TraceOn
                        "ok i4 0",
                        "ok i4 1",                            // disabled
                    }));
}

// A value asked every n labels keeps its n in the label file: a client that opens the label reads
// it back as the variable's PromptCount. A lifetime that some other prompted value was saved with
// is left over from a run and reads as unlimited.
TEST_F(EndToEndTest, AValueAskedEveryNLabelsKeepsItsCountInTheFile) {
  const std::string label = MakeLabel([](TLabel& l) {
    const struct {
      const char* name;
      int promptType, lifetime;
    } prompts[] = {{"Every3", 1, 3}, {"Once", 0, 5}};
    int32_t id = 7;
    for (const auto& p : prompts) {
      auto* v = new TPromptVar(&l, id++);
      v->LongName = p.name;
      v->PromptType = p.promptType;
      v->Lifetime = p.lifetime;
      l.Vars.Add(v);
      auto text = std::make_unique<TText>(&l, l.NewObjectId());
      text->Rect = RECT{300, 1600, 5000, 2800};
      text->SetupUnits();
      text->LinkVariable(v, false);
      l.AddObject(std::move(text), false);
    }
  });
  std::string out;
  ASSERT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "$vars = get $doc Variables\n"
                      "$every = call $vars FindByName s:Every3\n"
                      "get $every PromptCount\n"
                      "$once = call $vars FindByName s:Once\n"
                      "get $once PromptCount\n"
                      "call $app Quit\n",
                      out),
            0)
      << out;
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok i4 3", "ok i4 -1"}));
}

// A save that cannot write answers false and says why where the client reads errors: the reason
// and the path it could not write (it answered false with ErrorID 0).
TEST_F(EndToEndTest, ASaveThatCannotWriteSaysWhyToTheClient) {
  const std::string label = MakeLabel();
  const std::string nowhere = InHome("no such folder/label.lbl");
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "put $doc LabelFileName \"s:" + nowhere + "\"\n"
                      "call $doc Save\n"
                      "get $app ErrorID\n"
                      "get $app DetailedMessage\n"
                      "put $doc LabelFileName \"s:" + InHome("saved.lbl") + "\"\n"
                      "call $doc Save\n"
                      "call $app Quit\n",
                      out),
            0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok bool 0", "ok i4 1281", "ok str " + nowhere, "ok bool -1"}))
      << out;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  EXPECT_TRUE(std::filesystem::exists(InHome("saved.lbl")));
}

// Job commands that make or delete files, run through the document, are confined as a job's are;
// one that was refused answers false with its reason (it answered true for nothing done).
TEST_F(EndToEndTest, FileCommandsOfAMacroAnswerWhetherTheyWereDone) {
  const std::string label = MakeLabel();
  const std::string allowed = InHome("out");
  std::filesystem::create_directories(allowed);
  TRegProfile("DESKTOP", true, false).SetString("Job File Folders", allowed);
  const std::string made = allowed + "/made.txt";
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "call $doc ExecuteMacro \"s:CREATEFILE " + made + "\"\n"
                      "call $doc ExecuteMacro \"s:CREATEFILE " + InHome("elsewhere.txt") + "\"\n"
                      "get $app ErrorID\n"
                      "call $app Quit\n",
                      out),
            0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok i4 1", "ok i4 0", "ok i4 1139"})) << out;
  EXPECT_EQ(ReadFile(made), "KadroLabel");
  EXPECT_FALSE(std::filesystem::exists(InHome("elsewhere.txt")));
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "call $doc ExecuteMacro \"s:DELETEFILE " + made + "\"\n"
                      "call $doc ExecuteMacro \"s:DELETEFILE " + allowed + "\"\n"
                      "call $app Quit\n",
                      out),
            0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok i4 1", "ok i4 0"})) << out;  // a folder is never deleted
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_directory(allowed));
}

// A client makes new documents by their classes: a label, a text label that is saved in the text
// form (it was saved as a compound label under the .lbt name), and no stock, with the reason.
// A label a client makes is bound to its printer as one made in the window: its page settings
// read what the same label answers once saved and opened again, not an unbound page of zeros.
TEST_F(EndToEndTest, ANewClientLabelAnswersItsPageSettingsAsWhenOpenedAgain) {
  const std::string label = InHome("page.lbl");
  std::string reads = "$s = get $doc LabelSettings\n";
  for (const char* m : {"PhysPageSizeX", "PageSizeY", "PaperSizeX", "PaperFormat", "LabelSizeX", "ULabelSizeX",
                        "ULabelSizeY", "UPaperSizeX", "ULabelOffsetR", "URadiusX", "WebX", "WebY"})
    reads += std::string("get $s ") + m + "\n";
  std::string out;
  ASSERT_EQ(RunClient("$app = create Tessaly2.Application\n$doc = create dadodudaz6.Document.1\n" + reads +
                          "put $doc LabelFileName \"s:" + label + "\"\ncall $doc Save\ncall $app Quit\n",
                      out),
            0)
      << out;
  std::vector<std::string> made = Answers(false);
  ASSERT_EQ(made.size(), 13u) << out;
  EXPECT_EQ(made.back(), "ok bool -1");
  made.pop_back();
  EXPECT_NE(made[0], "ok i4 0");
  EXPECT_NE(made[5], "ok str 0.00");
  ASSERT_EQ(RunClient("$app = create Tessaly2.Application\n$doc = open \"" + label + "\"\n" + reads + "call $app Quit\n", out), 0)
      << out;
  EXPECT_EQ(Answers(false), made) << out;
}

TEST_F(EndToEndTest, AClientMakesLabelsByTheirClassesAndIsToldThatStocksAreNotServed) {
  const std::string label = InHome("made.lbl"), text = InHome("made.lbt");
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = create dadodudaz6.Document.1\n"
                      "put $doc LabelFileName \"s:" + label + "\"\n"
                      "call $doc Save\n"
                      "$txt = create dadodudaz6.Document.2\n"
                      "put $txt LabelFileName \"s:" + text + "\"\n"
                      "call $txt Save\n"
                      "$stock = create dadodudaz6.Stock.1\n"
                      "get $app ErrorID\n"
                      "call $app Quit\n",
                      out),
            1);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok bool -1", "ok bool -1", "error 0x80004005", "ok i4 1290"}))
      << out;
  EXPECT_FALSE(kadroDocument::IsTextLabelFile(label));
  EXPECT_TRUE(kadroDocument::IsTextLabelFile(text));
  // Each opens again as what it was made.
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "$txt = open \"" + text + "\"\n"
                      "get $txt LabelFileName\n"
                      "call $app Quit\n",
                      out),
            0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok str " + text})) << out;
}

// A label a client makes has no window to measure its page: it is measured from its printer as a
// new label in a window is, and its file keeps the page and paper (they were saved as 0).
TEST_F(EndToEndTest, ALabelAClientMakesIsSavedWithItsPrintersPageAndPaper) {
  static const TResourceModule english("RESENG.DLL");
  ResModule = &english;
  kadro::platform::InstallPrintDriverFactory();
  ASSERT_EQ(VerifyPrinters(nullptr, false), 1);
  TLabel measured(false);
  measured.Binding.ChangePrinter(true, false, true);
  const TLabelSettings& want = measured.GetSettings();
  ASSERT_EQ(want.PaperSizeX, 10000);
  ASSERT_EQ(want.PaperSizeY, 5000);
  for (const char* name : {"made.lbl", "made.lbt"}) {
    SCOPED_TRACE(name);
    const std::string path = InHome(name);
    const bool text = std::string(name).ends_with(".lbt");
    std::string out;
    ASSERT_EQ(RunClient("$app = create Tessaly2.Application\n"
                        "$doc = create dadodudaz6.Document." + std::string(text ? "2" : "1") + "\n"
                        "put $doc LabelFileName \"s:" + path + "\"\n"
                        "call $doc Save\n"
                        "call $app Quit\n",
                        out),
              0)
        << out;
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    ASSERT_TRUE(doc.InitDoc());
    ASSERT_TRUE(doc.Open(0));
    const TLabelSettings& s = doc.GetLabel()->GetSettings();
    EXPECT_EQ(s.PaperSizeX, want.PaperSizeX);
    EXPECT_EQ(s.PaperSizeY, want.PaperSizeY);
    EXPECT_EQ(s.PageSizeX, want.PageSizeX);
    EXPECT_EQ(s.PageSizeY, want.PageSizeY);
    EXPECT_EQ(s.LabelSizeX, want.LabelSizeX);
    EXPECT_EQ(s.LabelSizeY, want.LabelSizeY);
  }
}

// A client replaces a label's picture by another file: the object takes the new picture's size,
// an unreadable file leaves it as it was, the label depends on the new file and prints it.
TEST_F(EndToEndTest, AClientLoadsAnotherPictureAndItIsPrinted) {
  const auto writeBmp = [this](const std::string& name, int w, int h) {
    TDib dib(w, h, 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dib.SetPixel(x, y, RGB(0, 0, 0));
    const std::vector<uint8_t> bytes = kadro::platform::imaging::EncodeBmp(dib);
    return WriteFile(InHome(name), std::string(bytes.begin(), bytes.end()));
  };
  const std::string first = writeBmp("first.bmp", 16, 16), second = writeBmp("second.bmp", 160, 80);
  const std::string label = MakeLabel([&](TLabel& l) {
    l.AddObject(std::make_unique<TGraphics>(&l, l.NewObjectId(), 500, 1600, first), false);
  });
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "$objs = get $doc Objects\n"
                      "$g = call $objs Item i:1\n"
                      "get $g FileName\n"
                      "call $g Load \"s:" + second + "\"\n"
                      "call $g Load \"s:" + InHome("notes.xyz") + "\"\n"
                      "get $g FileName\n"
                      "get $g ImageType\n"
                      "get $g Left\n"
                      "get $g Top\n"
                      "get $g Width\n"
                      "get $g Height\n"
                      "call $doc GetDependantFilesList i:2\n"
                      "call $doc Print s:1\n"
                      "call $app Quit\n",
                      out),
            0);
  const std::vector<std::string> answers = Answers(false);
  ASSERT_EQ(answers.size(), 11u) << out;
  EXPECT_EQ(answers[0], "ok str " + first);
  EXPECT_EQ(answers[1], "ok i4 0");
  EXPECT_EQ(answers[2], "ok i4 -1");  // no picture there: the object keeps the second one
  EXPECT_EQ(answers[3], "ok str " + second);
  EXPECT_EQ(answers[4], "ok i4 1");
  const auto number = [&](size_t i) { return static_cast<LONG>(std::stol(answers[i].substr(std::string("ok i4 ").size()))); };
  const RECT area{number(5), number(6), number(5) + number(7), number(6) + number(8)};
  // 160 x 80 dots at the printer's 203 dots per inch: about 20 x 10 mm.
  EXPECT_NEAR(area.right - area.left, 2002, 15);
  EXPECT_NEAR(area.bottom - area.top, 1001, 15);
  EXPECT_EQ(answers[9], "ok str " + second + ",");
  EXPECT_EQ(answers[10], "ok i4 1");
  // The print shows the new picture whole: its area is all but black.
  const RECT inner{area.left + 100, area.top + 100, area.right - 100, area.bottom - 100};
  const kadro::test::Inks inks = kadro::test::InksIn(InHome("shelf-0001.png"), inner, 203);
  const int dots = (inner.right - inner.left) * 8 / 100 * ((inner.bottom - inner.top) * 8 / 100);
  EXPECT_GT(inks.dark, dots * 9 / 10) << inks.dark << " of " << dots;
}

// A port the client gave that cannot be a file is refused before the print, with the reason and
// the name (the run broke off with "Printer error 1"); a PRINT command answers whether it printed.
TEST_F(EndToEndTest, APortThatCannotBeAFileIsRefusedWithItsName) {
  const std::string label = MakeLabel();
  const std::string missing = InHome("no such folder/out.prn");
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "put $doc PrinterPort \"s:" + missing + "\"\n"
                      "call $doc Print s:1\n"
                      "get $app ErrorID\n"
                      "get $app DetailedMessage\n"
                      "call $doc SessionStart\n"
                      "call $doc ExecuteMacro \"s:PRINT 1\"\n"
                      "put $doc PrinterPort \"s:" + InHome("good.prn") + "\"\n"
                      "call $doc ExecuteMacro \"s:PRINT 2\"\n"
                      "call $app Quit\n",
                      out),
            0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{
                                "ok i4 0", "ok i4 1281",
                                "ok str The file cannot be written there. Choose another name or folder.\\n" + missing,
                                "ok bool 0", "ok i4 0", "ok i4 1"}))
      << out;
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(InHome("good.prn"))), 2);
  EXPECT_FALSE(std::filesystem::exists(InHome("no such folder")));
}

// The driver's parameters asked of the label's printer and of another one by name; a name that
// no printer has ends the call with the message's text, not its bare number.
TEST_F(EndToEndTest, AClientAsksPrintParametersOfPrintersByName) {
  const std::string label = MakeLabel();
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "call $doc GetPrinterSpeedListValues s:\n"
                      "call $doc GetPrintParamEx s:Shelf s:PRINTSPEED\n"
                      "call $doc SetPrintParam s:PRINTSPEED \"s:6 in/s\"\n"
                      "call $doc GetPrintParam s:PRINTSPEED\n"
                      "call $doc GetPrintParamEx s:Nowhere s:PRINTSPEED\n"
                      "call $app Quit\n",
                      out),
            1);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{
                                "ok str 2,3,4,5,6",
                                "ok str 4",
                                "ok i4 1",
                                "ok str 6",
                                "error 0x80020009 The printer cannot be selected.\\nPrinterName=Nowhere",
                            }))
      << out;
}

// A label that looks its values up in an SQLite file depends on that file: a client that gathers a
// label's files to move it elsewhere is told of it (it was looked for as a table file in a folder
// of that name, found nowhere and left out).
TEST_F(EndToEndTest, ALabelsSqliteDatabaseIsAmongTheFilesItDependsOn) {
  std::string error;
  const std::string label = MakeExampleLookupLabel(InHome("shop"), &error);
  ASSERT_FALSE(label.empty()) << error;
  const std::string database = InHome("shop/kadro products.db");
  ASSERT_TRUE(std::filesystem::exists(database));
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "call $doc GetDependantFilesList i:3\n"
                      "call $doc GetDependantFilesList i:0\n"
                      "call $doc GetDependantFilesList i:2\n"
                      "call $app Quit\n",
                      out),
            0);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{"ok str \"" + database + "\",",
                                                      "ok str \"" + database + "\",", "ok str "}))
      << out;
}

// Values of several lines reach the server only in the client's escapes, and answers of several
// lines come back on one line each, so that a program reading the answers stays in step.
TEST_F(EndToEndTest, TextsOfSeveralLinesCrossTheClientInEscapes) {
  const std::string label = MakeLabel([](TLabel& l) {
    for (int id : {1, 2}) {
      auto* v = new TVar(&l, id);
      v->LongName = id == 1 ? "Lot" : "Note";
      v->Length = 30;
      l.Vars.Add(v);
    }
  });
  std::string out;
  EXPECT_EQ(RunClient("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "$vars = get $doc Variables\n"
                      "call $vars SetValues \"c:Lot=12\\r\\nNote=\"\"a=b\"\" c:\\\\x\"\n"
                      "$lot = call $vars FindByName s:Lot\n"
                      "call $lot GetPureValue\n"
                      "$note = call $vars FindByName s:Note\n"
                      "call $note GetPureValue\n"
                      "call $note SetValue \"c:two\\tcells\\nand a line\"\n"
                      "call $note GetPureValue\n"
                      "put $doc PrinterName s:NoSuch\n"
                      "get $app DetailedMessage\n"
                      "$none = call $vars FindByName s:Nobody\n"
                      "get $none Name\n"
                      "get $nowhere Name\n"
                      "call $app Quit\n",
                      out),
            1);
  EXPECT_EQ(Answers(false), (std::vector<std::string>{
                                "ok i4 0",
                                "ok str 12",
                                "ok str a=b c:\\\\x",  // quoted: its equals sign is the value's; a backslash doubled
                                "ok i4 0",
                                "ok str two\\tcells\\nand a line",
                                "ok str No installed printer has this name.\\nPrinterName=NoSuch",
                                // A name given to no object, and a name never given, say so.
                                "error 0x80070057 $none is no object (the call that named it answered none)",
                                "error 0x80070057 no object is named $nowhere",
                            }))
      << out;
}

}  // namespace

// The README's first command: "kadro -log -example" prints the example series and says where its
// run log went, the log being written; without "-log" it says nothing of a log.
TEST_F(EndToEndTest, TheExampleJobSaysWhereItsRunLogWent) {
  const std::string kadro = kadro::test::BuildDir() + "/bin/kadro";
  ASSERT_EQ(kadro::test::ExitCodeOf(StartChild({kadro, "-log", "-example"}, InHome("logged.out")), 120), 0);
  const std::string logged = ReadFile(InHome("logged.out"));
  EXPECT_NE(logged.find("Example series of 10 labels printed"), std::string::npos) << logged;
  const size_t at = logged.find("Run log: ");
  ASSERT_NE(at, std::string::npos) << logged;
  const std::string log = logged.substr(at + 9, logged.find('\n', at) - at - 9);
  EXPECT_EQ(log.front(), '/');
  EXPECT_TRUE(std::filesystem::exists(log)) << log;
  ASSERT_EQ(kadro::test::ExitCodeOf(StartChild({kadro, "-example"}, InHome("quiet.out")), 120), 0);
  EXPECT_EQ(ReadFile(InHome("quiet.out")).find("Run log"), std::string::npos);
}

namespace {

// A lookup's Check that finds no record (its records selected, the key one of none) answers its
// code and reports nothing; the details it gathered for that code go with the call, and the next
// message the program gives (an open that fails) says only its own reason, as it does without the
// Check before it.
TEST_F(EndToEndTest, DetailsOfACheckWithoutAReportDoNotJoinTheNextMessage) {
  std::string error;
  const std::string label = MakeExampleLookupLabel(Home(), &error);
  ASSERT_FALSE(label.empty()) << error;
  const std::string missing = InHome("missing.lbl");
  const std::string openMissing = "$gone = open \"" + missing + "\"\nget $app ErrorID\nget $app DetailedMessage\n";
  std::string out;
  RunClient("$app = create Tessaly2.Application\n" + openMissing + "call $app Quit\n", out);
  const std::string alone = out;
  ASSERT_NE(alone.find("ok i4 180123"), std::string::npos) << alone;

  RunClient("$app = create Tessaly2.Application\n"
            "$doc = open \"" + label + "\"\n"
            "$vars = get $doc Variables\n"
            "$counter = call $vars FindByName s:Counter\n"
            "$dbs = get $doc Databases\n"
            "$lookup = call $dbs Item i:1\n"
            "put $lookup Navigation i:2\n"
            "call $lookup SelectRecords i:0\n"
            "call $counter SetValue s:000099\n"
            "put $lookup IsChecked i:0\n"
            "call $lookup Check\n" +
                openMissing + "call $app Quit\n",
            out);
  std::istringstream lines(out);
  std::vector<std::string> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  ASSERT_NE(std::find(answers.begin(), answers.end(), "ok i4 1271"), answers.end()) << out;
  EXPECT_NE(out.find(alone.substr(alone.find("error "))), std::string::npos) << "with the Check:\n" << out << "\nalone:\n" << alone;
}

}  // namespace
