/*
 * Makes forked children crash on purpose and checks the report the crash filter leaves behind,
 * then checks the signal table and the module lookup directly in the test process. CrashInChild
 * installs the filter in the child, lets it fault, and returns how it ended and what it printed.
 * The child's log goes to the fixture's temp folder, where the tests read it back from the parent.
 * Reports are appended to that log, so a test that needs a fresh one unlinks it first.
 */
#include "platform/core/CrashFilter.h"

#include "platform/core/Folders.h"
#include "tests/support/KadroFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace kadro::platform;

namespace {

// Volatile, so the compiler cannot see the zero and fold away or drop the fault built on it.
volatile uintptr_t g_zero = 0;
volatile int g_divisor = 0;

// Sanitizing is off here because a UBSan check could report the null write before the signal is
// raised.
__attribute__((noinline, no_sanitize_undefined)) void WriteThroughNull() {
  *reinterpret_cast<volatile int*>(g_zero) = 1;
}

__attribute__((noinline, no_sanitize_undefined)) void JumpToLowAddress() {
  // The jump itself succeeds and the fetch at 0x10 faults, so the fault address is the instruction
  // pointer and lies in no module.
  reinterpret_cast<void (*)()>(g_zero + 0x10)();
}

__attribute__((noinline, no_sanitize_undefined)) void DivideByZero() {
  volatile int result = 7 / g_divisor;
  (void)result;
}

struct ChildEnd {
  bool signaled = false;
  int signal = 0;
  std::string stderrText;
};

// Runs `crash` in a forked child with the filter installed; the child's standard error goes
// to a file so its closing text can be read back.
ChildEnd CrashInChild(const std::function<void()>& crash, const std::string& version = {}) {
  const std::string errPath = JoinPath(TempDir(), "child-stderr.txt");
  const std::string temp = TempDir();
  const pid_t child = fork();
  if (child == 0) {
    // Keeps these deliberate crashes from leaving core files.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    InstallCrashFilter(temp, {}, {}, version);
    crash();
    // Reached only if the crash function returns; the parent then sees signaled as false. _exit
    // skips the exit handlers and stdio buffers copied from the parent.
    _exit(0);
  }
  int status = 0;
  // The child must be gone before its error file is read, or the text could be incomplete.
  waitpid(child, &status, 0);
  ChildEnd end;
  end.signaled = WIFSIGNALED(status);
  end.signal = end.signaled ? WTERMSIG(status) : 0;
  std::ifstream in(errPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  end.stderrText = text.str();
  return end;
}

std::string ProgramPath() {
  char buffer[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminator, so its return value gives the length; a failure yields an empty
  // string.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The value after a report line's label, e.g. "Exception code: ".
std::string LineAfter(const std::string& report, const std::string& label) {
  const auto at = report.find(label);
  if (at == std::string::npos) return {};
  const auto start = at + label.size();
  // If no line end follows, the count exceeds what is left and substr returns the rest of the
  // report.
  return report.substr(start, report.find("\r\n", start) - start);
}

class CrashFilterTest : public kadro::test::KadroTest {
 protected:
  std::string LogPath() const { return JoinPath(TempDir(), "UAELog.txt"); }
};

struct CrashCase {
  const char* what;
  void (*crash)();
  int signal;
  const char* codeLine;
  bool inProgram;  // the fault address lies in the test program's own mapping
};

TEST_F(CrashFilterTest, ReportsEachFaultAndDiesOfTheSignal) {
  const CrashCase cases[] = {
      {"null write", WriteThroughNull, SIGSEGV, "C0000005 ACCESS_VIOLATION", true},
      {"jump to 0x10", JumpToLowAddress, SIGSEGV, "C0000005 ACCESS_VIOLATION", false},
      {"division by zero", DivideByZero, SIGFPE, "C0000094 INT_DIVIDE_BY_ZERO", true},
      {"abort", [] { std::abort(); }, SIGABRT, "E0000006 Aborted", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // LineAfter takes the first match, so a report left by the previous case would be read instead
    // of this one.
    unlink(LogPath().c_str());
    const ChildEnd end = CrashInChild(c.crash);
    EXPECT_TRUE(end.signaled);
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_NE(end.stderrText.find(kCrashMessageText), std::string::npos);

    const std::string report = ReadFile(LogPath());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(report.rfind("// =====================================================\r\n// Exception Report \r\n", 0), 0u);
    EXPECT_EQ(LineAfter(report, "Exception code: "), c.codeLine);
    const std::string fault = LineAfter(report, "Fault address:  ");
    // "address section:offset path"
    ASSERT_GE(fault.size(), 16u + 1 + 2 + 1 + 16 + 1);
    const std::string section = fault.substr(17, 2);
    // Address 0-15, space, section 17-18, colon, offset 20-35, space: the path starts at 37, which
    // is also the least size asserted above, so an empty path is still in range.
    const std::string path = fault.substr(17 + 2 + 1 + 16 + 1);
    if (c.inProgram) {
      EXPECT_NE(section, "00");
      EXPECT_EQ(path, ProgramPath());
    }
    if (std::string(c.what) == "jump to 0x10") {
      EXPECT_EQ(fault, "0000000000000010 00:0000000000000000 ");
      // Skips the five characters in front of the instruction pointer's 16 digits.
      EXPECT_EQ(LineAfter(report, "CS:RIP:").substr(5), "0000000000000010");
    }
    EXPECT_NE(report.find("\r\nRegisters:\r\nRAX:"), std::string::npos);
    EXPECT_NE(report.find("\r\nFlags:"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");
  }
}

TEST_F(CrashFilterTest, AppendsToAnEarlierLogWithOwnerOnlyAccess) {
  const std::string earlier = "earlier report\r\n";
  WriteFile(LogPath(), earlier);
  const ChildEnd end = CrashInChild(WriteThroughNull);
  EXPECT_EQ(end.signal, SIGSEGV);
  const std::string report = ReadFile(LogPath());
  EXPECT_EQ(report.rfind(earlier, 0), 0u);
  EXPECT_NE(report.find("ACCESS_VIOLATION", earlier.size()), std::string::npos);

  // With the old file gone the filter has to create the log, so the mode checked is the one it
  // chose.
  unlink(LogPath().c_str());
  CrashInChild(WriteThroughNull);
  struct stat info {};
  ASSERT_EQ(stat(LogPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The report names the build that crashed, right under its heading; a program that gave no
// version writes no such line.
TEST_F(CrashFilterTest, TheReportCarriesTheVersionLine) {
  CrashInChild(WriteThroughNull, "2.0.0.17 beta");
  const std::string report = ReadFile(LogPath());
  EXPECT_EQ(report.rfind("// =====================================================\r\n// Exception Report \r\n"
                         "Version: 2.0.0.17 beta\r\nException code: ",
                         0),
            0u)
      << report;
  // Otherwise the first report's version line would still be found in the appended log.
  unlink(LogPath().c_str());
  CrashInChild(WriteThroughNull);
  EXPECT_EQ(ReadFile(LogPath()).find("Version:"), std::string::npos);
}

TEST(CrashCodes, SignalsMapOntoTheCodeTable) {
  // The signal alone does not decide the code: SIGBUS gives 0x80000002 or 0xC0000006 depending on
  // its si_code.
  struct {
    int signal, code;
    uint32_t expected;
    const char* name;
  } const cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0xC0000005, "ACCESS_VIOLATION"},
      {SIGBUS, BUS_ADRALN, 0x80000002, "DATATYPE_MISALIGNMENT"},
      {SIGBUS, BUS_ADRERR, 0xC0000006, "IN_PAGE_ERROR"},
      {SIGILL, ILL_ILLOPC, 0xC000001D, "ILLEGAL_INSTRUCTION"},
      {SIGILL, ILL_PRVOPC, 0xC0000096, "PRIV_INSTRUCTION"},
      {SIGFPE, FPE_INTDIV, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
      {SIGFPE, FPE_FLTDIV, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
      {SIGFPE, FPE_FLTINV, 0xC0000090, "FLT_INVALID_OPERATION"},
      {SIGABRT, SI_TKILL, 0xE0000006, "Aborted"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CrashCodeForSignal(c.signal, c.code), c.expected) << c.name;
    EXPECT_STREQ(ExceptionCodeName(c.expected), c.name);
  }
  EXPECT_STREQ(ExceptionCodeName(0x12345678), "");
}

TEST(CrashModules, AnAddressOfOurCodeNamesTheProgram) {
  char name[260];
  unsigned section = 9;
  uintptr_t offset = 9;
  FindFaultModule(reinterpret_cast<uintptr_t>(&WriteThroughNull), name, sizeof name, &section, &offset);
  EXPECT_GE(section, 1u);
  EXPECT_EQ(std::string(name), ProgramPath());

  // The call before left a section of at least 1 and a path here, so zeros and an empty name prove
  // they were overwritten.
  FindFaultModule(0x10, name, sizeof name, &section, &offset);
  EXPECT_EQ(section, 0u);
  EXPECT_EQ(offset, 0u);
  EXPECT_STREQ(name, "");

  // Room for four characters and the terminator: a longer path is cut, not overrun, so
  // "/usr/bin/x" would give "/usr".
  char tiny[5];
  FindFaultModule(reinterpret_cast<uintptr_t>(&WriteThroughNull), tiny, sizeof tiny, &section, &offset);
  EXPECT_EQ(std::string(tiny), ProgramPath().substr(0, 4));
}

}  // namespace
