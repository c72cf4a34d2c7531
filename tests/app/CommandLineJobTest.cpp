#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/AppMain.h"
#include "labelfile/TStockDocument.h"
#include "app/ExampleLabel.h"
#include "label/TLabel.h"
#include "app/ModuleRegistration.h"
#include "app/StartFlags.h"
#include "platform/framework/ModalResponder.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "printrun/JobCommand.h"
#include "services/JobState.h"
#include "services/RunLog.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "tests/printer/PrinterCatalog.h"
#include "services/TRegProfile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KadroFixture.h"
#include "platform/toolbars/ToolbarLibrary.h"

namespace fs = std::filesystem;

namespace {

// The program started in this process as from a shell, in a fresh home: a label printer whose
// port is a file, and the example label bound to it.
class CommandLineJobTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    ResetProcessState();
    program = InHome("bin/kadro");
    WriteFile(program, "");
    kadro::platform::PrinterInfo shelf;
    shelf.Name = "Shelf";
    shelf.Driver = kadro::platform::LabelDriverName;
    shelf.Model = "kadro-tl203.model";
    shelf.Port = InHome("shelf.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(shelf), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf"), ERROR_SUCCESS);
    kadro::platform::InstallPrintDriverFactory();
    std::string error;
    label = MakeExampleLabel(&error);
    ASSERT_FALSE(label.empty()) << error;
    SetMessageBoxDisplay([this](const TMessageBoxInfo& b) { boxes.push_back(b.text); });
  }
  void TearDown() override {
    SetMessageBoxDisplay(nullptr);
    ResetProcessState();
    KadroTest::TearDown();
  }
  static void ResetProcessState() {
    DeskTop = TDeskTop();
    ProgramPath.clear();
    RegistrationSwitch = false;
    AutomationStart = false;
    SilentSwitch = false;
    ProgramArguments.clear();
    AppRegInfo.Set("usage", "2");
    Registrar.reset();
    RunLogPath.clear();
    JobRunFailed = false;
    JobIgnoreErrors = false;
    JobTextQualifier = '"';
    SetPrintDriverFactory(nullptr);
  }
  int Start(std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = AppMain(static_cast<int>(args.size()), argv.data());
    SetMessageBoxDisplay([this](const TMessageBoxInfo& b) { boxes.push_back(b.text); });
    return rc;
  }

  std::string program, label;
  std::vector<std::string> boxes;
};

// Run in the child before the program starts: files it writes may hold 12,000 bytes at most,
// as on a full disk.
void LimitFileSize() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = 12000;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(CommandLineJobTest, ThePrintSwitchPrintsTheLabelsNamedAfterIt) {
  EXPECT_EQ(Start({"-p", label}), 0);
  EXPECT_TRUE(fs::exists(InHome("shelf-0001.png"))) << ::testing::PrintToString(boxes);
  EXPECT_FALSE(fs::exists(InHome("shelf-0002.png")));
  EXPECT_GT(fs::file_size(InHome("shelf.prn")), 0u);
}

// A label named with a version query after "?" is the file before the "?": the print switch
// and a job's LABEL line both print it.
TEST_F(CommandLineJobTest, ALabelNamedWithAVersionQueryPrintsTheFileBeforeTheQuery) {
  EXPECT_EQ(Start({"-p", label + "?v=3"}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("shelf-0001.png")));
  ResetProcessState();
  kadro::platform::InstallPrintDriverFactory();
  const std::string job =
      WriteFile(InHome("jobs/versioned.job"), "LABEL \"" + label + "?v=12\"\nPORT versioned.prn\nPRINT 2\nQUIT\n");
  EXPECT_EQ(Start({"-x", job}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("jobs/versioned-0002.png")));
}

TEST_F(CommandLineJobTest, ALabelOpenedFromTheCommandLineJoinsTheRecentFilesUnlessNobodyWatches) {
  const auto first = [] { return TRegProfile("MRU", true, false).GetString("MRU0", ""); };
  EXPECT_EQ(Start({label}), 0) << ::testing::PrintToString(boxes);
  EXPECT_EQ(first(), label);
  // A job run opens its label for nobody: the user's list stays as it was.
  fs::copy_file(label, InHome("other.lbl"));
  const std::string job = WriteFile(InHome("other.job"), "LABEL \"" + InHome("other.lbl") + "\"\nQUIT\n");
  ResetProcessState();
  EXPECT_EQ(Start({"-x", job}), 0) << ::testing::PrintToString(boxes);
  EXPECT_EQ(first(), label);
}

// A label named relative to the folder the program starts in joins the recent files once, by its
// full path: the list then opens it from any other folder too.
TEST_F(CommandLineJobTest, ALabelNamedRelativelyJoinsTheRecentFilesByItsFullPath) {
  fs::create_directories(InHome("t1"));
  fs::copy_file(label, InHome("t1/a.lbl"));
  const fs::path kept = fs::current_path();
  fs::current_path(Home());
  const int rc = Start({"./t1/a.lbl"});
  fs::current_path(kept);
  EXPECT_EQ(rc, 0) << ::testing::PrintToString(boxes);
  std::vector<std::string> listed;
  TRegProfile mru("MRU", true, false);
  for (int i = 0; i < 16; ++i)
    if (std::string v = mru.GetString(("MRU" + std::to_string(i)).c_str(), ""); !v.empty()) listed.push_back(v);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), InHome("t1/a.lbl")), 1) << ::testing::PrintToString(listed);
  for (const std::string& item : listed) EXPECT_EQ(item.front(), '/') << item;
}

TEST_F(CommandLineJobTest, ALabelNamedWithoutItsExtensionOpensAndANameOfNothingIsNotFound) {
  const auto first = [] { return TRegProfile("MRU", true, false).GetString("MRU0", ""); };
  const std::string stem = label.substr(0, label.size() - 4);
  EXPECT_EQ(Start({stem}), 0) << ::testing::PrintToString(boxes);
  EXPECT_EQ(first(), label);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // Printed by that name as well.
  ResetProcessState();
  EXPECT_EQ(Start({"-p", stem}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("shelf-0001.png")));

  // A name of nothing, with or without the extension, is not found, in the user's words.
  for (const std::string& missing : {InHome("nothing"), InHome("nothing.lbl")}) {
    ResetProcessState();
    boxes.clear();
    EXPECT_EQ(Start({missing}), 1) << missing;
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "The file " + missing + " was not found.");
  }
}

// A label whose printer is gone asks for another when it opens; the user's Cancel leaves it
// closed without telling the user that it could not be opened.
TEST_F(CommandLineJobTest, CancelInThePrinterChoiceOfAnOpeningLabelSaysNothing) {
  kadro::platform::PrinterInfo dock = *kadro::platform::FindPrinter("Shelf");
  dock.Name = "Dock";
  dock.Port = InHome("dock.prn");
  ASSERT_EQ(kadro::platform::AddPrinter(dock), ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Dock"), ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::DeletePrinter("Shelf", true), ERROR_SUCCESS);
  int asked = 0;
  SetDialogResponder([&](TWindow&) {
    ++asked;
    return IDCANCEL;
  });
  Start({label});
  SetDialogResponder(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(CommandLineJobTest, AFifoNamedAsALabelIsRefusedWithoutWaiting) {
  // Nobody writes into the FIFO: opening it to read would wait for good.
  const std::string fifo = InHome("waiting.lbl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Start({"-p", fifo}), 1);
  EXPECT_FALSE(fs::exists(InHome("shelf.prn")));
}

// The run log follows a label window's set-up: the window lays out its rulers and panels before
// it is activated, and the toolbar library learns the label's printer after the status bar.
TEST_F(CommandLineJobTest, TheRunLogFollowsTheLabelWindowsSetUp) {
  EXPECT_EQ(Start({"-log", label}), 0);
  const auto lines = kadro::test::RunLogLines(InHome("bin/KADRORUN.LOG"));
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  const auto end = static_cast<std::ptrdiff_t>(lines.size());
  EXPECT_LT(at("...child set label"), at("...child update children"));
  EXPECT_LT(at("...child update children"), at("...mdiactivate"));
  EXPECT_LT(at("...child setup unit"), at("...file label setup"));
  EXPECT_LT(at("...file label setup"), end);
  EXPECT_LT(at("...EvNewView END"), end);
}

TEST_F(CommandLineJobTest, WithoutItsBlankAtTheEndThePrintSwitchOnlyOpens) {
  EXPECT_EQ(Start({label, "-p"}), 0);
  EXPECT_FALSE(fs::exists(InHome("shelf.prn")));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(CommandLineJobTest, AJobFileRunsAndTheExitCodeSaysWhetherEveryJobPrinted) {
  const std::string good = WriteFile(InHome("jobs/series.job"),
                                     "LABEL \"" + label + "\"\nPORT series.prn\nSET Counter=000041\nPRINT 3\nQUIT\n");
  EXPECT_EQ(Start({"-i", good, label}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("jobs/series-0003.png")));
  // Only the job file ran: the label named after it was not printed.
  EXPECT_FALSE(fs::exists(InHome("shelf.prn")));

  ResetProcessState();
  kadro::platform::InstallPrintDriverFactory();
  const std::string bad =
      WriteFile(InHome("jobs/bad.job"), "LABEL \"" + label + "\"\nPORT ../elsewhere/out.prn\nPRINT 3\n");
  EXPECT_EQ(Start({"-x", bad}), 1);
  EXPECT_FALSE(fs::exists(InHome("elsewhere/out.prn")));
  EXPECT_FALSE(fs::exists(InHome("jobs/bad.prn")));
}

// A job that names no file prints to its printer's own port, which the user declared outside the
// job's folder: the print and a session reach it, while a file the job names in that folder is
// still refused.
TEST_F(CommandLineJobTest, AJobWithoutAPortPrintsToThePrintersOwnPort) {
  const std::string plain =
      WriteFile(InHome("jobs/plain.job"), "LABEL \"" + label + "\"\nSET Counter=000041\nPRINT 3\n");
  EXPECT_EQ(Start({"-x", plain}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("shelf-0003.png")));
  EXPECT_GT(fs::file_size(InHome("shelf.prn")), 0u);
  EXPECT_FALSE(fs::exists(InHome("shelf.prn.part")));

  ResetProcessState();
  kadro::platform::InstallPrintDriverFactory();
  fs::remove(InHome("shelf.prn"));
  const std::string session = WriteFile(InHome("jobs/session.job"),
                                        "LABEL \"" + label + "\"\nSESSIONSTART\nSESSIONPRINT 2\nSESSIONEND\n");
  EXPECT_EQ(Start({"-x", session}), 0) << ::testing::PrintToString(boxes);
  EXPECT_GT(fs::file_size(InHome("shelf.prn")), 0u);

  ResetProcessState();
  kadro::platform::InstallPrintDriverFactory();
  const std::string named =
      WriteFile(InHome("jobs/named.job"), "LABEL \"" + label + "\"\nPORT ../beside.prn\nPRINT 1\n");
  EXPECT_EQ(Start({"-x", named}), 1);
  EXPECT_FALSE(fs::exists(InHome("beside.prn")));
}

// A job opens the user's label, sets its counter and prints: the label's values changed, but
// with nobody there to answer the save question the file stays as the user saved it, and no
// copy of it is written beside it either.
TEST_F(CommandLineJobTest, AJobLeavesTheLabelFileItPrintedAsTheUserSavedIt) {
  const std::string saved = ReadFile(label);
  ASSERT_FALSE(saved.empty());
  const auto written = fs::last_write_time(label);
  const std::string job = WriteFile(InHome("jobs/keep.job"),
                                    "LABEL \"" + label + "\"\nPORT keep.prn\nSET Counter=000041\nPRINT 3\nQUIT\n");
  EXPECT_EQ(Start({"-x", job}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("jobs/keep-0003.png")));
  EXPECT_TRUE(ReadFile(label) == saved) << "the job wrote the user's label file";
  EXPECT_EQ(fs::last_write_time(label), written);
  std::vector<std::string> labels;
  for (const auto& e : fs::directory_iterator(fs::path(label).parent_path()))
    if (e.path().extension() == ".lbl") labels.push_back(e.path().filename().string());
  EXPECT_EQ(labels, std::vector<std::string>{fs::path(label).filename().string()});
}

// A printer that refuses a record in the middle of every label (its texts in the printer's own
// fonts): a job file and the print switch both end with exit code 1 and say on standard error
// and in the run log that the run was cancelled, never printing the whole series.
TEST_F(CommandLineJobTest, ARefusedRecordFailsTheJobFileAndThePrintSwitch) {
  const kadro::platform::PrinterInfo refusing = kadro::test::LabelPrinter(
      "Refusing", kadro::test::FaultyModel(Home(), "kadro-tl203.model", "[Faults]\nFail = 6115"), InHome("refusing.prn"));
  ASSERT_EQ(kadro::platform::AddPrinter(refusing), ERROR_SUCCESS);
  const std::string job =
      WriteFile(InHome("jobs/refused.job"), "LABEL \"" + label + "\", \"Refusing\"\nPORT refused.prn\nPRINT 3\nQUIT\n");
  struct Case {
    std::vector<std::string> args;
    const char* printer;
  } const cases[] = {{{"-log", "-x", job}, "Shelf"}, {{"-log", "-p", label}, "Refusing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ResetProcessState();
    kadro::platform::InstallPrintDriverFactory();
    ASSERT_EQ(kadro::platform::SetDefaultPrinter(c.printer), ERROR_SUCCESS);
    // The label is bound to the default printer it was saved with.
    std::string error;
    ASSERT_EQ(MakeExampleLabel(&error), label) << error;
    // As a program without a display: its messages go to standard error and the run log.
    SetMessageBoxDisplay(nullptr);
    std::remove(InHome("bin/KADRORUN.LOG").c_str());
    const std::string errors = InHome("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
    const int rc = Start(c.args);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(rc, 1);
    const std::string said = ReadFile(errors), log = ReadFile(InHome("bin/KADRORUN.LOG"));
    EXPECT_NE(said.find("The print run was cancelled"), std::string::npos) << said;
    EXPECT_NE(log.find("The print run was cancelled"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(InHome("jobs/refused-0003.png")));
    EXPECT_FALSE(fs::exists(InHome("refusing-0001.png")));
  }
}

// A job file that ends with its print session open (after SESSIONSTART alone, and after a
// SESSIONPRINT): the session ends with the job's label, before the program's parts go away (the
// sanitizer build checks that no part of the session outlives the label).
TEST_F(CommandLineJobTest, AJobEndingWithItsSessionOpenEndsCleanly) {
  const std::string start = "LABEL \"" + label + "\"\nPORT session.prn\nSESSIONSTART\n";
  const std::string started = WriteFile(InHome("jobs/started.job"), start);
  EXPECT_EQ(Start({"-x", started}), 0) << ::testing::PrintToString(boxes);

  ResetProcessState();
  kadro::platform::InstallPrintDriverFactory();
  const std::string printed = WriteFile(InHome("jobs/printed.job"), start + "SESSIONPRINT 1\n");
  EXPECT_EQ(Start({"-x", printed}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("jobs/session-0001.png")));
}

// SIGTERM (a log-out, a service manager) or SIGHUP (the terminal closed) during a long print,
// through the program as a child: the print ends after the page under way, the job says so and
// stops with exit code 1 before its next lines, and the open label is kept for a restart as when
// the program is idle.
TEST_F(CommandLineJobTest, SigtermDuringAPrintEndsItAfterThePageAndStopsTheJob) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(InHome("jobs"));
    fs::remove_all(InHome("system/RestartManager.ini"));
    const std::string job = WriteFile(InHome("jobs/long.job"), "LABEL \"" + label +
                                                                   "\"\nPORT long.prn\nPRINT 200000\n"
                                                                   "PORT after.prn\nPRINT 1\nQUIT\n");
    const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
    const std::string errors = InHome("stderr.txt");
    const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), errors);
    ASSERT_GE(child, 0);
    // A few pages out, then the signal.
    const std::string picture = InHome("jobs/long-0003.png");
    for (int i = 0; i < 600 && !fs::exists(picture); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool started = fs::exists(picture);
    ::kill(child, signal);
    const std::optional<int> ended = kadro::test::WaitForChild(child, 30);
    if (!ended) FAIL() << "the program ran on after the signal";
    const int status = *ended;
    ASSERT_TRUE(started) << ReadFile(errors);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(errors).find("The job was stopped"), std::string::npos) << ReadFile(errors);
    // The whole pages printed are the job's file; the lines after the print did not run.
    EXPECT_TRUE(fs::exists(InHome("jobs/long.prn")));
    EXPECT_FALSE(fs::exists(InHome("jobs/long.prn.part")));
    EXPECT_FALSE(fs::exists(InHome("jobs/long-9999.png")));
    EXPECT_FALSE(fs::exists(InHome("jobs/after.prn")));
    EXPECT_TRUE(fs::exists(InHome("system/RestartManager.ini")));
  }
}

// Under a file size limit (ulimit -f) the print meets EFBIG as it meets a full disk: the program
// is not killed, the job fails with exit code 1, and it leaves no ".part" and no cut picture.
TEST_F(CommandLineJobTest, AFileSizeLimitEndsThePrintLikeAFullDisk) {
  const std::string job = WriteFile(InHome("jobs/limited.job"), "LABEL \"" + label +
                                                                    "\"\nPORT limited.prn\nPRINT 40\nQUIT\n");
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  const std::string errors = InHome("stderr.txt");
  const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), errors, LimitFileSize);
  ASSERT_GE(child, 0);
  const std::optional<int> ended = kadro::test::WaitForChild(child, 60);
  if (!ended) FAIL() << "the program did not end";
  const int status = *ended;
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << " " << ReadFile(errors);
  EXPECT_EQ(WEXITSTATUS(status), 1) << ReadFile(errors);
  EXPECT_FALSE(fs::exists(InHome("jobs/limited.prn.part")));
  // The message names the file and the cause, not only that the run broke off.
  EXPECT_NE(ReadFile(errors).find("size limit"), std::string::npos) << ReadFile(errors);
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(InHome("jobs"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".part") || name.find(".~") != std::string::npos) << name;
    if (!name.ends_with(".png")) continue;
    ++pictures;
    EXPECT_GT(entry.file_size(), 8u) << name;
  }
  EXPECT_LT(pictures, 40);
}

// Where nobody sees a box, a job's failure is said on standard error once per message, each line
// starting with the program's name and saying it once (a box captioned with the name does not
// repeat it).
TEST_F(CommandLineJobTest, AFailingJobSaysItsMessageOnStandardErrorWithTheProgramsNameOnce) {
  const std::string job = WriteFile(InHome("jobs/missing.job"), "LABEL \"" + InHome("nowhere/none.lbl") +
                                                                   "\"\nPRINT 1\nQUIT\n");
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  const std::string errors = InHome("stderr.txt");
  const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), errors);
  ASSERT_GE(child, 0);
  const std::optional<int> ended = kadro::test::WaitForChild(child, 60);
  if (!ended) FAIL() << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*ended));
  EXPECT_EQ(WEXITSTATUS(*ended), 1);
  const std::string said = ReadFile(errors);
  EXPECT_NE(said.find("none.lbl"), std::string::npos) << said;
  EXPECT_EQ(said.find("kadro: kadro"), std::string::npos) << said;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      EXPECT_EQ(line.rfind("kadro: ", 0), 0u) << line;
    }
  }
}

// Standard error piped to a reader that went away (a pager closed early): the program's messages
// are lost, the program is not; it ends with its own status instead of dying of the broken pipe.
TEST_F(CommandLineJobTest, AClosedStandardErrorPipeDoesNotEndTheProgram) {
  const std::string job = WriteFile(InHome("jobs/missing.job"), "LABEL \"" + InHome("nowhere/none.lbl") +
                                                                   "\"\nPRINT 1\nQUIT\n");
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), std::string(), [&ends] {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(ends[1], 2);
    ::close(ends[0]);
    ::close(ends[1]);
  });
  ::close(ends[0]);
  ::close(ends[1]);
  ASSERT_GE(child, 0);
  EXPECT_EQ(kadro::test::ExitCodeOf(child, 60), 1);
}

// The print switch with a name that is there but no label, and a job switch with a folder for its
// job file: each says what the name is and ends with 1, never as if it had printed.
TEST_F(CommandLineJobTest, NamesThatAreNoLabelOrNoJobFileFailAndSaySo) {
  const std::string text = WriteFile(InHome("notes/README.md"), "# not a label\n");
  const std::string folder = InHome("notes");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string said;  // in a message shown; "" for none
  } cases[] = {
      {{"-p", text}, 1, "The file is not a label."},
      {{"-p", "/dev/null"}, 1, "The file is not a label."},
      {{"-p", folder}, 1, "It is a folder, not a label file."},
      {{"-p", label}, 0, ""},
  };
  for (const auto& c : cases) {
    ResetProcessState();
    kadro::platform::InstallPrintDriverFactory();
    boxes.clear();
    EXPECT_EQ(Start(c.args), c.code) << c.args.back();
    std::string shown;
    for (const std::string& b : boxes) shown += b + "\n";
    if (c.said.empty()) {
      EXPECT_TRUE(boxes.empty()) << shown;
    } else {
      EXPECT_NE(shown.find(c.said), std::string::npos) << c.args.back() << "\n" << shown;
    }
  }
  // A job switch with a folder: said on standard error before any window is looked for.
  const std::string errors = InHome("stderr.txt");
  const pid_t child = kadro::test::StartChild({kadro::test::BuildDir() + "/bin/kadro", "-x", folder}, std::string(), errors);
  ASSERT_GE(child, 0);
  EXPECT_EQ(kadro::test::ExitCodeOf(child, 60), 1);
  EXPECT_NE(ReadFile(errors).find("kadro: " + folder + ": the job file is a folder"), std::string::npos) << ReadFile(errors);
}

// Two programs print to one port at once: the second waits for the first, and the port's file
// ends as one job's whole output with that job's pictures, never pages of both.
TEST_F(CommandLineJobTest, TwoJobsToOnePortLeaveOneJobsWholeOutput) {
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  auto job = [&](const std::string& name, const std::string& port, const std::string& first, int count) {
    return WriteFile(InHome("jobs/" + name + ".job"), "LABEL \"" + label + "\"\nPORT " + port + "\nSET Counter=" + first +
                                                           "\nPRINT " + std::to_string(count) + "\nQUIT\n");
  };
  auto run = [&](const std::vector<std::string>& jobs) {
    std::vector<pid_t> children;
    for (const std::string& j : jobs) children.push_back(kadro::test::StartChild({binary, "-x", j}, std::string(), InHome("stderr.txt")));
    for (const pid_t child : children) {
      ASSERT_GE(child, 0);
      const std::optional<int> ended = kadro::test::WaitForChild(child, 120);
      ASSERT_TRUE(ended.has_value());
      EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << ReadFile(InHome("stderr.txt"));
    }
  };
  run({job("ref-a", "ref-a.prn", "000001", 30), job("ref-b", "ref-b.prn", "000500", 20)});
  const std::string a = ReadFile(InHome("jobs/ref-a.prn")), b = ReadFile(InHome("jobs/ref-b.prn"));
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  run({job("a", "same.prn", "000001", 30), job("b", "same.prn", "000500", 20)});
  const std::string same = ReadFile(InHome("jobs/same.prn"));
  ASSERT_TRUE(same == a || same == b) << same.size() << " bytes, not " << a.size() << " or " << b.size();
  const int pictures = same == a ? 30 : 20;
  EXPECT_TRUE(fs::exists(InHome("jobs/same-" + std::string(pictures == 30 ? "0030" : "0020") + ".png")));
  EXPECT_FALSE(fs::exists(InHome("jobs/same-" + std::string(pictures == 30 ? "0031" : "0021") + ".png")));
  EXPECT_FALSE(fs::exists(InHome("jobs/same.prn.part")));
}

// Added to a file, a print that meets a full disk (here a size limit) fails the job, and the file
// keeps what it held and the job's whole pages: the pages of the same print that had room.
TEST_F(CommandLineJobTest, AnAppendedPrintCutShortKeepsTheFileWholePagesLong) {
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  WriteFile(InHome("jobs/added.prn"), "HEAD\n");
  const std::string job = WriteFile(InHome("jobs/added.job"), "LABEL \"" + label +
                                                                  "\"\nPORT added.prn,APPEND\nPRINT 40\nQUIT\n");
  const std::string errors = InHome("stderr.txt");
  const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), errors, LimitFileSize);
  ASSERT_GE(child, 0);
  const std::optional<int> ended = kadro::test::WaitForChild(child, 60);
  ASSERT_TRUE(ended.has_value());
  ASSERT_TRUE(WIFEXITED(*ended)) << ReadFile(errors);
  EXPECT_EQ(WEXITSTATUS(*ended), 1) << ReadFile(errors);
  int pages = 0;
  while (fs::exists(InHome("jobs/added-" + std::string(4 - std::to_string(pages + 1).size(), '0') + std::to_string(pages + 1) + ".png"))) ++pages;
  ASSERT_GT(pages, 0);
  ASSERT_LT(pages, 40);
  // Behind what the file held, the first pages of the same print, byte for byte, and as long as
  // those pages printed alone (where the last page says it is the last).
  auto reference = [&](int count) {
    const std::string name = "whole" + std::to_string(count);
    const std::string job = WriteFile(InHome("jobs/" + name + ".job"), "LABEL \"" + label + "\"\nPORT " + name + ".prn\nPRINT " +
                                                                          std::to_string(count) + "\nQUIT\n");
    const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), errors);
    EXPECT_GE(child, 0);
    EXPECT_TRUE(kadro::test::WaitForChild(child, 60).has_value());
    return ReadFile(InHome("jobs/" + name + ".prn"));
  };
  const std::string added = ReadFile(InHome("jobs/added.prn"));
  ASSERT_EQ(added.substr(0, 5), "HEAD\n");
  const std::string pagesAlone = reference(pages), longer = reference(pages + 1);
  EXPECT_EQ(added.size() - 5, pagesAlone.size());
  EXPECT_TRUE(longer.compare(0, added.size() - 5, added, 5) == 0) << "the pages differ from those printed alone";
}

// Started only to serve automation, the program that cannot serve (its socket folder is open to
// other users) says why and fails, instead of ending as if it had served.
// Help and version are answered at once, whatever else the line holds, with nothing started.
TEST_F(CommandLineJobTest, HelpAndVersionAreAnsweredWithoutStarting) {
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {{{"--help"}, "Usage: kadro [switch ...]"},
                        {{"-?"}, "  -p label.lbl ..."},
                        {{"-log", "/?", label}, "-i, -x"},
                        {{"--version"}, "kadro 2."}};
  for (const Case& c : cases) {
    std::vector<std::string> args{binary};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = InHome("stdout.txt");
    const pid_t child = kadro::test::StartChild(args, out);
    ASSERT_GE(child, 0);
    EXPECT_EQ(kadro::test::ExitCodeOf(child, 30), 0) << c.args[0];
    EXPECT_NE(ReadFile(out).find(c.expected), std::string::npos) << c.args[0] << ": " << ReadFile(out);
  }
}

// Without a display, a start for the design window says why nothing shows and fails; printing
// from the command line needs no window and goes on.
TEST_F(CommandLineJobTest, WithoutADisplayAStartForTheWindowSaysSoWhilePrintingGoesOn) {
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  const std::string errors = InHome("stderr.txt");
  const auto noDisplay = [] {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("KADRO_BACKEND");
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{binary}, {binary, label}, {binary, label, "-p"}}) {
    const pid_t child = kadro::test::StartChild(args, std::string(), errors, noDisplay);
    ASSERT_GE(child, 0);
    EXPECT_EQ(kadro::test::ExitCodeOf(child, 30), 1) << args.size();
    EXPECT_NE(ReadFile(errors).find("no display to show the design window"), std::string::npos) << ReadFile(errors);
    EXPECT_FALSE(fs::exists(InHome("shelf.prn")));
  }
  const pid_t child = kadro::test::StartChild({binary, "-p", label}, std::string(), errors, noDisplay);
  ASSERT_GE(child, 0);
  EXPECT_EQ(kadro::test::ExitCodeOf(child, 30), 0) << ReadFile(errors);
  EXPECT_TRUE(fs::exists(InHome("shelf-0001.png"))) << ReadFile(errors);
}

TEST_F(CommandLineJobTest, AnAutomationStartThatCannotServeSaysWhyAndFails) {
  fs::create_directories(InHome("run"));
  fs::permissions(InHome("run"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  const std::string errors = InHome("stderr.txt");
  const pid_t child = kadro::test::StartChild({binary, "-Automation"}, std::string(), errors);
  ASSERT_GE(child, 0);
  const std::optional<int> ended = kadro::test::WaitForChild(child, 30);
  if (!ended) FAIL() << "the program waited for a client it cannot serve";
  const int status = *ended;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(errors).find("open to other users"), std::string::npos) << ReadFile(errors);
}

// While another program (the user's design window) serves automation, a job run prints without
// telling so on standard error: it needs no automation.
TEST_F(CommandLineJobTest, AJobRunBesideAServingProgramKeepsItsStandardErrorClean) {
  fs::create_directories(InHome("run"));
  fs::permissions(InHome("run"), fs::perms::owner_all);
  const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(other, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = InHome("run/automation.sock");
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(other, 4), 0);

  const std::string job =
      WriteFile(InHome("jobs/beside.job"), "LABEL \"" + label + "\"\nPORT beside.prn\nPRINT 2\nQUIT\n");
  const std::string binary = kadro::test::BuildDir() + "/bin/kadro";
  const std::string errors = InHome("stderr.txt");
  const pid_t child = kadro::test::StartChild({binary, "-x", job}, std::string(), errors);
  ASSERT_GE(child, 0);
  EXPECT_EQ(kadro::test::ExitCodeOf(child, 60), 0) << ReadFile(errors);
  ::close(other);
  EXPECT_TRUE(fs::exists(InHome("jobs/beside-0002.png"))) << ReadFile(errors);
  EXPECT_EQ(ReadFile(errors).find("automation"), std::string::npos) << ReadFile(errors);
}

}  // namespace

namespace {

TEST_F(CommandLineJobTest, AfterARestartTheClosedDocumentsComeBackAndTheirCopiesGo) {
  const std::string copy1 = InHome("tmp/copy1.lbl"), copy2 = InHome("tmp/copy2.lbl");
  fs::create_directories(InHome("tmp"));
  fs::copy_file(label, copy1);
  fs::copy_file(label, copy2);
  const std::string restart = WriteFile(InHome("system/RestartManager.ini"),
                                        "[GENERAL]\nWasRMClosed=1\n[FILES]\nnFiles=2\nFileOrig1=" + label +
                                            "\nFileTemp1=" + copy1 + "\nFileDirty1=1\nFileOrig2=" + InHome("b.lbl") +
                                            "\nFileTemp2=" + copy2 + "\nFileDirty2=0\n");
  EXPECT_EQ(Start({"/restartmanager"}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(RestartRecoveryActive);
  EXPECT_FALSE(fs::exists(copy1));
  EXPECT_FALSE(fs::exists(copy2));
  EXPECT_FALSE(fs::exists(restart));
  RestartRecoveryActive = false;

  // The session's end left a restart file and nobody restarted us with the switch: the next
  // plain start takes the documents back all the same.
  fs::copy_file(label, copy1);
  WriteFile(restart, "[GENERAL]\nWasRMClosed=1\n[FILES]\nnFiles=1\nFileOrig1=" + label + "\nFileTemp1=" + copy1 +
                         "\nFileDirty1=1\n");
  ResetProcessState();
  EXPECT_EQ(Start({}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(RestartRecoveryActive);
  EXPECT_FALSE(fs::exists(copy1));
  EXPECT_FALSE(fs::exists(restart));
  RestartRecoveryActive = false;
}

}  // namespace

namespace {

TEST_F(CommandLineJobTest, ALabelPathSplitAtItsBlankIsPutTogetherAgain) {
  fs::create_directories(InHome("My Labels"));
  fs::copy_file(label, InHome("My Labels/box.lbl"));
  // What a shell hands over for an unquoted path with a blank: two arguments.
  EXPECT_EQ(Start({"-p", InHome("My"), "Labels/box.lbl"}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(fs::exists(InHome("shelf-0001.png"))) << ::testing::PrintToString(boxes);
}

}  // namespace

namespace {

TEST_F(CommandLineJobTest, AStockNamedOnTheCommandLineOpensAsAStock) {
  const std::string stock = InHome("sheet.stk");
  {
    TStockDocument doc;
    doc.SetDocPath(stock);
    // Laid out on its printer as its first window lays it out, so that it opens at its size.
    doc.GetLabel()->Binding.ChangePrinter(false, false, true);
    ASSERT_TRUE(doc.Commit(true));
  }
  EXPECT_EQ(Start({stock}), 0) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // A stock that cannot be opened is said once, naming the file (a damaged one with the reader's
  // reason).
  const struct {
    std::string file;
    std::string said;
  } failures[] = {
      {InHome("missing.stk"), "The file " + InHome("missing.stk") + " was not found."},
      {WriteFile(InHome("damaged.stk"), "no stock at all"), InHome("damaged.stk")},
  };
  for (const auto& f : failures) {
    ResetProcessState();
    boxes.clear();
    EXPECT_EQ(Start({f.file}), 1) << f.file;
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find(f.said), std::string::npos) << "[" << boxes[0] << "]";
  }
  // Labels and stocks on one command line: the labels are the files opened, the stocks are left.
  ResetProcessState();
  boxes.clear();
  EXPECT_EQ(Start({label, InHome("missing.stk")}), 0);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// The second pass takes the commands this run does not offer off the toolbars; an unattended
// start has no toolbars to tidy.
TEST_F(CommandLineJobTest, TheCommandsThisRunDoesNotOfferLeaveTheToolbars) {
  namespace tb = kadro::platform::toolbars;
  tb::KBarsReset();
  EXPECT_EQ(Start({label}), 0) << ::testing::PrintToString(boxes);
  EXPECT_EQ(tb::KBarsState().hiddenCommands, (std::vector<int>{744, 748, 198}));
  EXPECT_GT(tb::KBarsState().barPositionUpdates, 0);
  tb::KBarsReset();
}

}  // namespace

#include "app/TOpenWizard.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TWindowBackend.h"

#include <atomic>

namespace {

// A display no person sits at: the windows stay objects, their dialogs are answered by the test,
// and once the test lets go of it (or after a minute at most) the program sees no display and
// ends by itself.
class PretendDisplay : public THeadlessBackend {
 public:
  bool HasDisplay() const override { return shown && std::chrono::steady_clock::now() < until; }
  bool shown = true;
  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
};

class CommandLineDisplayTest : public CommandLineJobTest {
 protected:
  void SetUp() override {
    CommandLineJobTest::SetUp();
    auto backend = std::make_unique<PretendDisplay>();
    display = backend.get();
    SetWindowBackend(std::move(backend));
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetWindowBackend(std::make_unique<THeadlessBackend>());
    CommandLineJobTest::TearDown();
  }
  PretendDisplay* display = nullptr;
};

// With somebody at the display, the print switch opens the print dialog of the label in front:
// the labels printed are as many as the user asked there, not one of each.
TEST_F(CommandLineDisplayTest, ThePrintSwitchOpensThePrintDialogOfTheLabelInFront) {
  DeskTop = TDeskTop();
  std::vector<std::string> asked;
  SetDialogResponder([&](TWindow& dialog) {
    auto* quantity = dynamic_cast<TEdit*>(dialog.ChildWithId(110));
    if (quantity == nullptr) return IDCANCEL;
    asked.push_back(quantity->GetText());
    // The user prints, closes the dialog should it open again, and leaves the program.
    display->shown = false;
    if (asked.size() > 1) return IDCANCEL;
    quantity->SetText("3");
    return IDOK;
  });
  EXPECT_EQ(Start({"-p", label}), 0) << ::testing::PrintToString(boxes);
  ASSERT_FALSE(asked.empty()) << "no print dialog";
  EXPECT_TRUE(fs::exists(InHome("shelf-0003.png"))) << ::testing::PrintToString(boxes);
  EXPECT_FALSE(fs::exists(InHome("shelf-0004.png")));
}

// A recent file chosen in the open wizard of a start that opened nothing, which cannot be opened
// any more, is said as a dropped file that cannot be opened is; one that is there opens.
TEST_F(CommandLineDisplayTest, ARecentFileOfTheOpenWizardThatCannotBeOpenedIsSaid) {
  const std::string gone = InHome("gone.lbl");
  const auto choose = [&](const std::string& recent) {
    ResetProcessState();
    display->shown = true;
    boxes.clear();
    TRegProfile mru("MRU", true, false);
    mru.SetInt("Count", 4);
    mru.SetString("MRU0", recent);
    int wizards = 0;
    SetDialogResponder([&](TWindow& dialog) {
      auto* wizard = dynamic_cast<TOpenWizard*>(&dialog);
      if (wizard == nullptr) return IDCANCEL;
      ++wizards;
      display->shown = false;
      wizard->RecentList()->Pick(0);
      return IDOK;
    });
    const int rc = Start({});
    EXPECT_EQ(wizards, 1) << recent;
    return rc;
  };
  choose(gone);
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("cannot be opened"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(gone), std::string::npos) << boxes[0];

  EXPECT_EQ(choose(label), 0);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

}  // namespace
