/*
 * Checks the exact text of run log and error log lines under a pinned clock. Both writers take
 * their path from a global and count elapsed time from the previous line, whichever log it went
 * to. The fixture therefore resets the log clock before a test writes its first line.
 */
#include "services/RunLog.h"

#include "platform/core/Process.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>

namespace {

class RunLogTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    ResetLogClock();
    RunLogPath = InHome("KADRORUN.LOG");
    ErrorLogPath = InHome("driver.log");
  }
  void TearDown() override {
    RunLogPath.clear();
    ErrorLogPath.clear();
    KadroTest::TearDown();
  }
};

TEST_F(RunLogTest, LinesCarryTimeAndElapsedMilliseconds) {
  PinClock(2026, 12, 14, 9, 5, 7, 42);
  WriteRunLog("....Frame Created\r\n");
  AdvanceClock(150);
  WriteRunLog("Value %d\r\n", 7);
  // The first line counts from the start of the hour (5 min 7 s 42 ms).
  EXPECT_EQ(ReadFile(RunLogPath),
            "9:05:07:0042:*307042* ....Frame Created\r\n"
            "9:05:07:0192:*000150* Value 7\r\n");
}

TEST_F(RunLogTest, ElapsedIgnoresTheHourAndTurnsNegativeAcrossIt) {
  // 59 min 59.9 s is 3599900 ms into the hour. After 200 ms the count stands at 100 in the next
  // hour, and 100 - 3599900 gives -3599800.
  PinClock(2026, 12, 14, 9, 59, 59, 900);
  WriteRunLog("a\n");
  AdvanceClock(200);
  WriteRunLog("b\n");
  EXPECT_EQ(ReadFile(RunLogPath), "9:59:59:0900:*3599900* a\n10:00:00:0100:*-3599800* b\n");
}

TEST_F(RunLogTest, TextWithoutLineBreakRunsOnIntoTheNextPrefix) {
  PinClock(2026, 1, 1, 0, 0, 1, 0);
  WriteRunLog("no break");
  WriteRunLog("x\r\n");
  EXPECT_EQ(ReadFile(RunLogPath), "0:00:01:0000:*001000* no break0:00:01:0000:*000000* x\r\n");
}

TEST_F(RunLogTest, EmptyPathWritesNothing) {
  const std::string path = RunLogPath;
  RunLogPath.clear();
  ErrorLogPath.clear();
  WriteRunLog("dropped\r\n");
  WriteErrorLog("dropped");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RunLogTest, ErrorLogLineHasProcessIdAndLastError) {
  PinClock(2026, 12, 14, 13, 1, 2, 3);
  // Set before the call because the line ends with this number.
  kadro::platform::SetLastError(1460);
  WriteErrorLog("Escape %d failed", 6127);
  const std::string expected = "PID: " + std::to_string(kadro::platform::GetCurrentProcessId()) +
                               "  13:01:02:0003:*062003*Escape 6127 failed Error ID: 1460 \r\n";
  EXPECT_EQ(ReadFile(ErrorLogPath), expected);
}

TEST_F(RunLogTest, BothLogsShareThePreviousLineTime) {
  PinClock(2026, 12, 14, 13, 1, 2, 3);
  WriteRunLog("a\n");
  AdvanceClock(25);
  kadro::platform::SetLastError(0);
  // The error log is still empty here; the 25 ms are counted from the line in the run log.
  WriteErrorLog("b");
  EXPECT_NE(ReadFile(ErrorLogPath).find("*000025*b Error ID: 0 \r\n"), std::string::npos);
}

TEST_F(RunLogTest, UnwritableFileDropsTheLine) {
  RunLogPath = InHome("no/such/folder/KADRORUN.LOG");
  // The writer does not create the missing folders, and the caller sees no exception.
  WriteRunLog("lost\r\n");
  EXPECT_FALSE(std::filesystem::exists(RunLogPath));
}

}  // namespace
