/*
 * Gives each test its own home folder and puts the environment and the clock back afterwards, and
 * offers helpers for files, hex text and run logs. SetUp points KADRO_HOME at a new temporary
 * folder; TearDown restores what was there and deletes the folder. The pinned time belongs to the
 * whole process, while saved paths belong to the fixture object.
 */
#include "tests/support/KadroFixture.h"

#include "platform/core/Folders.h"
#include "platform/core/SystemTime.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace kadro::test {

namespace {
// Kept outside the fixture because the clock callback captures nothing and reads it on every call;
// that is how AdvanceClock takes effect without installing the clock again.
int64_t pinnedMs = 0;
}

// These two paths are compiled into this file alone: every other test source then reads the same
// in any checkout, and the compiler cache reuses it in a clone in another folder.
std::string FixturesDir() { return KADRO_TEST_FIXTURES_DIR; }
std::string BuildDir() { return KADRO_BUILD_DIR; }

bool LongTests() {
  const char* v = std::getenv("KADRO_LONG_TESTS");
  return v != nullptr && std::string(v) == "1";
}

std::string MakeTempFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X characters in place, so it needs this writable string. An unset
  // or empty TMPDIR falls back to /tmp.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  if (!::mkdtemp(templ.data())) return {};
  return templ;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a negative char would index before the digit table.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  // Works on whole pairs, so a last single digit is dropped: "1b4" gives one byte, 0x1b. Text that
  // is not hex makes stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<uint8_t> HexBytes(const std::string& spaced) {
  std::vector<uint8_t> out;
  std::istringstream in(spaced);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

std::vector<std::string> RunLogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Everything up to the first "* " counts as the time stamp; a line without that mark is kept
    // whole.
    const auto star = line.find("* ");
    lines.push_back(star == std::string::npos ? line : line.substr(star + 2));
  }
  return lines;
}

void KadroTest::SetUp() {
  const char* prev = std::getenv("KADRO_HOME");
  previousHome_ = prev ? prev : "";
  home_ = MakeTempFolder("kadro-test-");
  ASSERT_FALSE(home_.empty());
  ::setenv("KADRO_HOME", home_.c_str(), 1);
}

void KadroTest::TearDown() {
  kadro::platform::SetClockForTesting(nullptr);
  if (pathChanged_) ::setenv("PATH", previousPath_.c_str(), 1);
  pathChanged_ = false;
  // An unset and an empty KADRO_HOME were both saved as "", so both end up unset.
  if (previousHome_.empty())
    ::unsetenv("KADRO_HOME");
  else
    ::setenv("KADRO_HOME", previousHome_.c_str(), 1);
  // With an error code, a failed removal does not throw out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

std::string KadroTest::InHome(const std::string& relative) const { return home_ + "/" + relative; }

std::string KadroTest::ProgramsOnlyFromHome() {
  // Only the first call saves PATH; a second would otherwise save the bin folder as the original.
  if (!pathChanged_) {
    const char* path = std::getenv("PATH");
    previousPath_ = path ? path : "";
    pathChanged_ = true;
  }
  const std::string bin = InHome("bin");
  std::filesystem::create_directories(bin);
  ::setenv("PATH", bin.c_str(), 1);
  return bin;
}

std::string KadroTest::WriteProgram(const std::string& path, const std::string& script) {
  WriteFile(path, script);
  ::chmod(path.c_str(), 0755);
  return path;
}

void KadroTest::PinClock(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC whatever the local zone. One second and 500 ms past midnight on
  // 2 January 1970 gives 86401 * 1000 + 500 = 86401500.
  pinnedMs = static_cast<int64_t>(timegm(&tm)) * 1000 + millisecond;
  kadro::platform::SetClockForTesting([] { return pinnedMs; });
}

void KadroTest::AdvanceClock(int64_t milliseconds) { pinnedMs += milliseconds; }

std::string KadroTest::WriteFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return path;
}

// A file that cannot be opened reads as an empty string, so a test cannot tell it from an empty
// file.
std::string KadroTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace kadro::test
