/*
 * Checks starting other programs: waiting for the exit code, silencing the output, letting a
 * program run on alone, and watching it for a short time. The fixture puts a small script in a
 * folder at the front of PATH, and the script records its arguments in a file that the tests read
 * back. That file shows what really reached the program, and the exit code shows that it ran to
 * its end.
 */
#include "platform/core/SpawnProgram.h"

#include "platform/core/Folders.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace kadro::platform;

namespace {

class SpawnProgramTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string bin = InHome("bin");
    // Brackets around each argument make its borders visible, even for an empty one. The script
    // appends, so all arguments of a run end up in one line, and it relies on KADRO_HOME naming
    // the fixture's home folder. Exit code 3 cannot be mistaken for success or for the -1 of a
    // failed start.
    script_ = WriteFile(JoinPath(bin, "echo-args"),
                        "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> \"$KADRO_HOME/args\"; done\nexit 3\n");
    chmod(script_.c_str(), 0755);
    // The script's folder goes first, and the old PATH stays behind it so that "sh" is still
    // found.
    setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    KadroTest::TearDown();
  }
  std::string savedPath_, script_;
};

TEST_F(SpawnProgramTest, ArgumentsReachTheProgramAsTheyStand) {
  EXPECT_EQ(FindProgramOnPath("echo-args"), script_);
  // A shell in between would split "a b", run the part after the semicolon and expand $HOME.
  EXPECT_EQ(RunProgram("echo-args", {"a b", "\"q\"", "x;rm -rf y", "$HOME", ""}), 3);
  EXPECT_EQ(ReadFile(InHome("args")), "[a b][\"q\"][x;rm -rf y][$HOME][]");
}

TEST_F(SpawnProgramTest, AProgramRunQuietlyWritesNothingToOurOutputs) {
  const std::vector<std::string> noisy = {"-c", "echo out; echo err >&2; exit 4"};
  for (bool quiet : {false, true}) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The code 4 must come back in both modes: quiet drops the output, not the result.
    EXPECT_EQ(quiet ? RunProgramQuietly("sh", noisy) : RunProgram("sh", noisy), 4);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, quiet ? "" : "out\n");
    EXPECT_EQ(err, quiet ? "" : "err\n");
  }
}

TEST_F(SpawnProgramTest, MissingProgramsAreNotStarted) {
  EXPECT_EQ(FindProgramOnPath("no-such-program-here"), "");
  EXPECT_EQ(RunProgram("no-such-program-here", {}), -1);
  EXPECT_EQ(RunProgramQuietly("no-such-program-here", {}), -1);
  EXPECT_FALSE(StartProgram("no-such-program-here", {}));
  EXPECT_EQ(RunProgram(InHome("bin/missing"), {}), -1);
}

TEST_F(SpawnProgramTest, AStartedProgramRunsOnByItself) {
  ASSERT_TRUE(StartProgram(script_, {"detached"}));
  // The start does not wait for the program, so the file is polled for up to 500 times 10 ms,
  // about 5 seconds.
  for (int i = 0; i < 500 && ReadFile(InHome("args")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(InHome("args")), "[detached]");
}

// A watched start tells a program that failed at once from one that ended well or runs on.
TEST_F(SpawnProgramTest, AWatchedStartTellsAProgramThatFailedAtOnce) {
  EXPECT_FALSE(StartProgramWatched("echo-args", {"fails"}, 3000));  // exits 3
  EXPECT_EQ(ReadFile(InHome("args")), "[fails]");
  EXPECT_TRUE(StartProgramWatched("sh", {"-c", "exit 0"}, 3000));
  EXPECT_FALSE(StartProgramWatched("no-such-program-here", {}, 3000));
  // Still running when the watch ends: started. The watch lasts no longer than asked.
  const auto before = std::chrono::steady_clock::now();
  // The sleep of 5 seconds outlasts the 200 ms watch. The limit of 3 seconds lies between the two,
  // so waiting for the program's end would fail the check below.
  EXPECT_TRUE(StartProgramWatched("sh", {"-c", "sleep 5"}, 200));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
}

}  // namespace
