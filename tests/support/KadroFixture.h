// Shared test fixture: every test runs in a fresh KADRO_HOME (settings, registry hives, temp
// files), with the real clock unless it pins one, and with the tests' own font configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kadro::test {

class KadroTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fresh home folder of this test.
  const std::string& Home() const { return home_; }
  // A path inside the home folder.
  std::string InHome(const std::string& relative) const;
  // Pins the clock to a UTC time; the clock then stands still until moved.
  void PinClock(int year, int month, int day, int hour, int minute, int second, int millisecond);
  void AdvanceClock(int64_t milliseconds);
  // Writes a file (creating folders) and returns its path.
  static std::string WriteFile(const std::string& path, const std::string& contents);
  static std::string ReadFile(const std::string& path);
  // Lets the programs the code starts by name come only from a folder "bin" of the home, made
  // here, as on a desktop that lacks the others; answers the folder. PATH is put back after the
  // test.
  std::string ProgramsOnlyFromHome();
  // Writes a shell script that the test's programs may run (executable) and returns its path.
  static std::string WriteProgram(const std::string& path, const std::string& script);

 private:
  std::string home_;
  std::string previousHome_;
  bool pathChanged_ = false;
  std::string previousPath_;
};

// The tests' fixture files in the sources, and the build tree the test programs belong to.
std::string FixturesDir();
std::string BuildDir();

// True when KADRO_LONG_TESTS=1: tests whose largest inputs take many seconds run them only then,
// and a smaller input of the same kind otherwise.
bool LongTests();

// Makes a new empty folder under the system temporary folder.
std::string MakeTempFolder(const std::string& prefix);

// Bytes as lower-case hex, and hex back to bytes, for byte-exact checks of stored formats.
std::string Hex(const std::string& bytes);
std::string Unhex(const std::string& hex);
// Bytes written as hex pairs separated by blanks ("1b 40 0a"), for driver records.
std::vector<uint8_t> HexBytes(const std::string& spaced);

// The lines of a run log without their time stamps and line ends.
std::vector<std::string> RunLogLines(const std::string& path);

}  // namespace kadro::test
