/*
 * Drives the registry emulation through its Win32-style calls and checks two things: the codes and
 * values handed back, and the text that lands in the hive file. Most tests create a key, change
 * values through its handle, close it, then open it again or read the file to see what was kept.
 * Some go below the handles to RegHive, which parses and serializes hive text and can be used
 * without any handle. The damage tests must write the hive file before their first registry call,
 * because that call loads it. Other tests fork, since locking, merging and batches only show their
 * effect between processes.
 */
#include "platform/registry/Registry.h"

#include "platform/core/ChildProcess.h"
#include "platform/registry/RegHive.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <new>

using namespace kadro::platform;

namespace {

class RegistryTest : public kadro::test::KadroTest {};

TEST_F(RegistryTest, ValuesRoundTripThroughTheHiveFile) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Test\\Sub", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetString(key, "Name", "a \"quoted\" \\ text"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(key, "Count", 42), ERROR_SUCCESS);
  const BYTE blob[] = {0x00, 0xFF, 0x10};
  EXPECT_EQ(RegSetValueEx(key, "Blob", REG_BINARY, blob, 3), ERROR_SUCCESS);
  RegCloseKey(key);

  // Each parent on the path gets a section of its own, even without values, and parents come
  // before children. Values stand in the order they were set; 42 is written as eight hex digits,
  // 0000002a, and quotes and backslashes gain a backslash.
  EXPECT_EQ(ReadFile(HivePath(HKEY_CURRENT_USER)),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Test]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Test\\Sub]\n"
            "\"Name\"=\"a \\\"quoted\\\" \\\\ text\"\n"
            "\"Count\"=dword:0000002a\n"
            "\"Blob\"=hex:00,ff,10\n");

  // The path differs from the created one in case only, as do the value names below, so this holds
  // lookup to ignoring case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\test\\SUB", KEY_READ, &key), ERROR_SUCCESS);
  std::string s;
  DWORD d = 0;
  EXPECT_TRUE(RegGetString(key, "name", &s));
  EXPECT_EQ(s, "a \"quoted\" \\ text");
  EXPECT_TRUE(RegGetDword(key, "COUNT", &d));
  EXPECT_EQ(d, 42u);
  BYTE out[3];
  // Two bytes are offered for a blob of three. The failing call puts the needed 3 into size, and
  // the second call passes that same variable on, so it succeeds only if the first one updated it.
  DWORD type = 0, size = 2;
  EXPECT_EQ(RegQueryValueEx(key, "Blob", &type, out, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(RegQueryValueEx(key, "Blob", &type, out, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(out[1], 0xFF);
  RegCloseKey(key);
}

// Setting a value to what it holds already leaves the file as it is (no new file, no flush);
// a changed type or content, or a new value, writes it.
TEST_F(RegistryTest, UnchangedValuesAreNotWrittenAgain) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Test", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(key, "Count", 1), ERROR_SUCCESS);
  // Tells whether the file was replaced: a save that puts a new file in place of the old one
  // changes the inode number, while a skipped save leaves it alone. A missing file gives 0.
  const auto inode = [] {
    struct stat st {};
    return ::stat(HivePath(HKEY_CURRENT_USER).c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto first = inode();
  EXPECT_EQ(RegSetDword(key, "count", 1), ERROR_SUCCESS);
  EXPECT_EQ(inode(), first);
  // With a terminating NUL these three characters make the bytes 01 00 00 00, the same as the
  // DWORD 1. A check that compared only the bytes would miss the change of type and skip the
  // write.
  EXPECT_EQ(RegSetString(key, "Count", std::string("\x01\0\0", 3)), ERROR_SUCCESS);
  const auto second = inode();
  EXPECT_NE(second, first);
  EXPECT_EQ(RegSetDword(key, "Count", 1), ERROR_SUCCESS);
  EXPECT_NE(inode(), second);
  RegCloseKey(key);
  DWORD d = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test", KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_TRUE(RegGetDword(key, "Count", &d));
  EXPECT_EQ(d, 1u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeysAndReadOnlyHandles) {
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Nope", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "K", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "K", KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(key, "v", 1), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The variable still holds the old handle number after the first close, so this is a second
  // close of the same handle and must be refused.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, EnumerationAndDeletion) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Root\\A\\Deep", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Root\\B", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegSetDword(key, "x", 1);
  RegSetDword(key, "y", 2);
  std::string name;
  DWORD type = 0;
  // Indexes count from 0 in the order the values were set: x is 0, y is 1, and 2 is the first one
  // past the end.
  EXPECT_EQ(RegEnumValue(key, 1, &name, &type), ERROR_SUCCESS);
  EXPECT_EQ(name, "y");
  EXPECT_EQ(RegEnumValue(key, 2, &name, &type), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegDeleteValue(key, "x"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "x"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Root", KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegEnumKey(key, 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "A");
  EXPECT_EQ(RegEnumKey(key, 1, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "B");
  EXPECT_EQ(RegEnumKey(key, 2, &name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
  // The whole branch goes in one call: Deep, one level below the deleted key, can no longer be
  // opened either.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Root\\A"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Root\\A\\Deep", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// HKEY_CLASSES_ROOT has no store of its own here. A key made under it appears under
// Software\Classes of the current user and is saved in that user's hive file, so the test writes
// through one root and reads through the other.
TEST_F(RegistryTest, ClassesRootIsTheUsersClassStore) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "kadro.Application", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegSetString(key, "", "Label designer");
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Classes\\kadro.Application", KEY_READ, &key),
            ERROR_SUCCESS);
  std::string s;
  EXPECT_TRUE(RegGetString(key, "", &s));
  EXPECT_EQ(s, "Label designer");
  RegCloseKey(key);
  EXPECT_NE(ReadFile(HivePath(HKEY_CURRENT_USER)).find("@=\"Label designer\""), std::string::npos);
}

TEST_F(RegistryTest, MachineHiveIsReadOnlyWhenItsFolderIsNot) {
  WriteFile(HivePath(HKEY_LOCAL_MACHINE),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Soft]\n\"v\"=dword:00000007\n");
  EXPECT_TRUE(IsMachineHiveWritable());
  if (::geteuid() != 0) {
    ::chmod(HivePath(HKEY_LOCAL_MACHINE).c_str(), 0444);
    EXPECT_FALSE(IsMachineHiveWritable());
  }
  // Root may write anywhere; stand for a user without the right.
  SetMachineHiveWritableForTesting(false);
  HKEY key = 0;
  // Asking for write access already fails at the open, not at the first write, while the same key
  // opens for reading. Creating a key is refused even when only KEY_READ is asked for, because it
  // would change the hive.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Soft", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Soft", KEY_READ, &key), ERROR_SUCCESS);
  DWORD d = 0;
  EXPECT_TRUE(RegGetDword(key, "v", &d));
  EXPECT_EQ(d, 7u);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "New", KEY_READ, &key), ERROR_ACCESS_DENIED);
  SetMachineHiveWritableForTesting(std::nullopt);
}

TEST_F(RegistryTest, DamagedHiveIsKeptAsideAndReported) {
  const std::string hive = HivePath(HKEY_CURRENT_USER);
  // The value is neither a quoted string nor a dword or hex form, which makes the whole hive count
  // as damaged, not just this one line.
  WriteFile(hive, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=garbage\n");
  std::string reportedHive, keptAs;
  // The reporter holds references to two locals of this test, so it is taken out again before they
  // go out of scope.
  SetHiveDamageReporter([&](const std::string& h, const std::string& k) {
    reportedHive = h;
    keptAs = k;
  });
  HKEY key = 0;
  // Key A stands in the file, yet it is not found: nothing of a damaged hive is taken over, and
  // the registry starts empty.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  SetHiveDamageReporter(nullptr);
  EXPECT_EQ(reportedHive, hive);
  ASSERT_FALSE(keptAs.empty());
  EXPECT_NE(ReadFile(keptAs).find("garbage"), std::string::npos);
  // Settings start afresh; the damaged text is not overwritten by the next save.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "B", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(ReadFile(keptAs).find("garbage"), std::string::npos);
}

TEST_F(RegistryTest, ParserRefusesWhatIsNotAHive) {
  RegHive hive(InHome("x.reg"), "HKEY_CURRENT_USER");
  EXPECT_FALSE(hive.Parse(""));
  EXPECT_FALSE(hive.Parse("REGEDIT4\n"));
  // A value line before any key line has no key to belong to, so the text is refused. The next
  // cases name a foreign root, give a dword of one digit instead of eight, and use a digit that is
  // not hex.
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n\"v\"=dword:00000001\n"));
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n"));
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:1\n"));
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:0g\n"));
  // Windows line ends, a comment line, the default value written as @ and a typed hex value are
  // all accepted. The type number 7 must survive into the serialized text.
  EXPECT_TRUE(hive.Parse("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                         "; note\r\n@=\"d\"\r\n\"m\"=hex(7):61,00,00\r\n"));
  EXPECT_NE(hive.Serialize().find("\"m\"=hex(7):61,00,00"), std::string::npos);
}

// Both children add values to the same key, each save rewriting the one hive file. If a writer
// saved its own view without first taking in what the other had written, some of the 80 values
// would be missing at the end.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Shared", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  constexpr int kPerWriter = 40;
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    children[w] = ::fork();
    // The child leaves by _exit on every path, so it never returns into the test runner it was
    // forked from and does not run the parent's exit handlers. The exit codes 1 and 2 tell a
    // failed open from a failed write.
    if (children[w] == 0) {
      HKEY k = 0;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "Shared", KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) ::_exit(1);
      for (int i = 0; i < kPerWriter; ++i)
        if (RegSetDword(k, "w" + std::to_string(w) + "_" + std::to_string(i), static_cast<DWORD>(i)) !=
            ERROR_SUCCESS)
          ::_exit(2);
      ::_exit(0);
    }
  }
  for (pid_t c : children) {
    int status = 0;
    ::waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Shared", KEY_READ, &key), ERROR_SUCCESS);
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kPerWriter; ++i) {
      // 99 lies outside the 0 to 39 that the writers store, so a read that leaves d untouched
      // cannot pass for a stored value.
      DWORD d = 99;
      EXPECT_TRUE(RegGetDword(key, "w" + std::to_string(w) + "_" + std::to_string(i), &d));
      EXPECT_EQ(d, static_cast<DWORD>(i));
    }
  RegCloseKey(key);
}

}  // namespace

namespace {

// Damaged and oversized hives as a user might find them: each one either loads or is kept aside
// whole and reported, and the registry goes on from defaults; none of them may abort.
struct HiveCase {
  const char* what;
  std::string text;
  // True when the text must be refused, kept aside and reported once; false when it must load
  // without a report.
  bool damaged;
};

std::string HiveWith(const std::string& body) {
  return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\kadro]\n" + body;
}

// Builds a hive with one key of the given depth, counting Software as the first level and leaving
// out the root. DeepKey(3) gives Software\k\k, as the loop adds one part less than levels.
std::string DeepKey(size_t levels) {
  std::string path = "HKEY_CURRENT_USER\\Software";
  for (size_t i = 1; i < levels; ++i) path += "\\k";
  return "Windows Registry Editor Version 5.00\n\n[" + path + "]\n\"v\"=dword:00000001\n";
}

std::string ManyValues(size_t n) {
  std::string body;
  for (size_t i = 0; i < n; ++i) body += "\"v" + std::to_string(i) + "\"=dword:00000001\n";
  return HiveWith(body);
}

// Many rows come in pairs around a limit. The type number ffffffff is the largest that fits 32
// bits, 100000000 is one more, and 10000000000000000 needs 65 bits, so it would overflow a 64-bit
// conversion too. The signs and blanks are there because the usual C number conversions accept
// them, while the hive format must not.
std::vector<HiveCase> HiveCases() {
  return {
      {"huge type number", HiveWith("\"v\"=hex(10000000000000000):01\n"), true},
      {"type number one past 32 bits", HiveWith("\"v\"=hex(100000000):01\n"), true},
      {"signed type number", HiveWith("\"v\"=hex(-1):01\n"), true},
      {"largest type number", HiveWith("\"v\"=hex(ffffffff):01\n"), false},
      {"dword with a sign", HiveWith("\"v\"=dword:-0000001\n"), true},
      {"dword with a blank", HiveWith("\"v\"=dword: 0000001\n"), true},
      {"dword too long", HiveWith("\"v\"=dword:000000001\n"), true},
      {"hex byte cut short", HiveWith("\"v\"=hex:01,2\n"), true},
      {"hex byte with a sign", HiveWith("\"v\"=hex:-1\n"), true},
      {"key deeper than the registry allows", DeepKey(RegHive::kMaxKeyDepth + 1), true},
      {"key as deep as the registry allows", DeepKey(RegHive::kMaxKeyDepth), false},
      {"key name too long",
       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]\n", true},
      {"value name too long", HiveWith("\"" + std::string(16384, 'n') + "\"=dword:00000001\n"), true},
      {"ten thousand values in one key", ManyValues(10000), false},
  };
}

// The parameter is an index into HiveCases(), so the number in a test's name is the position of
// its row. Inserting a row in the middle renumbers the ones after it.
class DamagedHiveTest : public kadro::test::KadroTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(DamagedHiveTest, LoadsOrIsKeptAsideWithoutAborting) {
  // A copy is needed: the vector is a temporary that is gone at the end of this statement, and a
  // reference into it would dangle.
  const HiveCase c = HiveCases()[GetParam()];
  SCOPED_TRACE(c.what);
  const std::string hive = WriteFile(HivePath(HKEY_CURRENT_USER), c.text);
  std::string keptAs;
  int reports = 0;
  SetHiveDamageReporter([&](const std::string&, const std::string& k) {
    keptAs = k;
    ++reports;
  });
  HKEY key = 0;
  // This first call loads the hive and so sets off any report. Its result is only kept for now,
  // because a failed open is right for a damaged hive and wrong for an intact one.
  const LONG opened = RegOpenKeyEx(HKEY_CURRENT_USER, "Software", KEY_READ, &key);
  if (opened == ERROR_SUCCESS) RegCloseKey(key);
  // The program goes on: a new setting can be written and read back.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\After", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(key, "x", 5), ERROR_SUCCESS);
  DWORD d = 0;
  EXPECT_TRUE(RegGetDword(key, "x", &d));
  EXPECT_EQ(d, 5u);
  RegCloseKey(key);
  SetHiveDamageReporter(nullptr);
  if (c.damaged) {
    // Exactly one report: the create and the write that follow must not find the same damage
    // again.
    EXPECT_EQ(reports, 1);
    ASSERT_FALSE(keptAs.empty());
    // The kept copy has to match byte for byte, so a user can still recover settings from it by
    // hand.
    EXPECT_EQ(ReadFile(keptAs), c.text);
    EXPECT_NE(keptAs.find("user.reg.damaged-"), std::string::npos);
  } else {
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(opened, ERROR_SUCCESS);
  }
}

// The end of the range comes from the table itself, so an added row is run without a change here.
INSTANTIATE_TEST_SUITE_P(Hives, DamagedHiveTest, ::testing::Range<size_t>(0, HiveCases().size()));

TEST_F(RegistryTest, KeysBeyondTheLimitsAreRefused) {
  HKEY key = 0;
  std::string deep;
  // The loop runs up to and including kMaxKeyDepth and so builds one part more than allowed. The
  // separator is left out before the first part.
  for (size_t i = 0; i <= RegHive::kMaxKeyDepth; ++i) deep += (i ? "\\" : "") + std::string("k");
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, deep, KEY_ALL_ACCESS, &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A\\" + std::string(256, 'n'), KEY_ALL_ACCESS, &key),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, std::string(256, 'n'), KEY_READ, &key), ERROR_INVALID_PARAMETER);
  // 255 characters is the longest key name accepted; the calls above show that 256 is refused both
  // on create and on open.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(255, 'n'), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(key, std::string(16384, 'v'), 1), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

// Random damage to a valid hive: the parser answers yes or no and never throws or reads out of
// bounds (the sanitizer build watches the latter). Bounded so that it stays quick in CI.
TEST_F(RegistryTest, ParserSurvivesRandomDamage) {
  const std::string base =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\kadro\\Sub]\n"
      "@=\"d\"\n\"s\"=\"a \\\"q\\\" \\\\ t\"\n\"d\"=dword:000003a7\n\"b\"=hex:00,ff,10\n"
      "\"m\"=hex(7):61,00,00\n\"e\"=hex(2):25,00\n";
  const char alphabet[] = "[]\\\"@=:,()0123456789abcdefxhdwor-\n\r ";
  // The fixed seed gives the same sequence of edits in each run, so a failing text turns up again.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // In a generator of this kind the low bits repeat after a few steps; the lowest one simply
    // alternates. Dropping eight of them keeps the small remainders taken below, such as % 4, from
    // falling into a short cycle.
    return seed >> 8;
  };
  RegHive hive(InHome("fuzz.reg"), "HKEY_CURRENT_USER");
  for (int round = 0; round < 20000; ++round) {
    // Each round starts from the valid text again. Damage that piled up over the rounds would soon
    // leave only texts refused at the first line.
    std::string text = base;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length, which is a valid place to insert but not to erase or
      // overwrite, hence the checks in cases 0 and 2. The added 1 also keeps the divisor above
      // zero if the edits have emptied the text.
      const size_t at = next() % (text.size() + 1);
      switch (next() % 4) {
        case 0: if (at < text.size()) text.erase(at, 1 + next() % 8); break;
        // The size of the array includes its closing NUL, which the subtraction keeps out of the
        // draw.
        case 1: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
        case 2: if (at < text.size()) text[at] = static_cast<char>(next()); break;
        default: text.insert(at, std::string(1 + next() % 20, alphabet[next() % (sizeof alphabet - 1)]));
      }
    }
    // Being refused is a fine outcome. What is accepted, however, must serialize to text that the
    // parser accepts again, or the next load would treat a saved hive as damaged.
    if (hive.Parse(text)) {
      EXPECT_TRUE(hive.Parse(hive.Serialize())) << text;
    }
  }
}

}  // namespace

namespace {

// Opens the key anew for each read, so it sees what a fresh handle would see. It gives 0xFFFFFFFF
// if the key cannot be opened, so tests should not store that number.
DWORD ReadDword(const std::string& path, const std::string& name) {
  HKEY key = 0;
  DWORD d = 0xFFFFFFFF;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &key) != ERROR_SUCCESS) return d;
  RegGetDword(key, name, &d);
  RegCloseKey(key);
  return d;
}

// Inside a batch the process sees its own changes at once, the file is written once when the
// batch ends, and what another process wrote meanwhile is kept.
TEST_F(RegistryTest, BatchWritesOnceOnTopOfOtherProcessesChanges) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Batch", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::string hive = HivePath(HKEY_CURRENT_USER);
  // Taken after the key is created, so the write for that creation is not counted.
  const size_t writesBefore = HiveFileActivity(HKEY_CURRENT_USER).writes;
  {
    RegistryBatch batch;
    for (DWORD i = 0; i < 50; ++i) ASSERT_EQ(RegSetDword(key, "v" + std::to_string(i), i), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(key, "v0"), ERROR_SUCCESS);
    // The second delete fails only if the batch's own first delete is already visible, although
    // the file has not been touched.
    EXPECT_EQ(RegDeleteValue(key, "v0"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadDword("Software\\Batch", "v49"), 49u);
    EXPECT_EQ(ReadFile(hive).find("\"v49\""), std::string::npos);
    {
      RegistryBatch inner;  // batches nest: the inner end writes nothing
      RegSetDword(key, "inner", 1);
    }
    EXPECT_EQ(ReadFile(hive).find("\"inner\""), std::string::npos);
    // Another process writes to the same hive meanwhile.
    const pid_t child = ::fork();
    if (child == 0) {
      while (RegHive::InBatch()) RegHive::EndBatch();  // a process of its own is in no batch
      RegHive other(hive, "HKEY_CURRENT_USER");
      const bool ok = other.Change([](RegHive& h) {
        // A DWORD is stored as four bytes with the lowest first, so these are the number 7.
        return h.SetValue("Software\\Other", RegValue{"x", REG_DWORD, {7, 0, 0, 0}});
      });
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadDword("Software\\Other", "x"), 7u);  // seen at once, ours kept on top
    EXPECT_EQ(ReadDword("Software\\Batch", "v10"), 10u);
  }
  RegCloseKey(key);
  // The end of the outer batch turns 52 changes (50 sets, one delete and the inner set) into a
  // single write. The child's save is not part of this process's count.
  EXPECT_EQ(HiveFileActivity(HKEY_CURRENT_USER).writes, writesBefore + 1);
  // Parses the file into a separate hive, so the checks below look at what was saved and not at
  // what this process holds in memory.
  RegHive fromDisk(hive, "HKEY_CURRENT_USER");
  ASSERT_TRUE(fromDisk.Parse(ReadFile(hive)));
  ASSERT_NE(fromDisk.FindKey("Software\\Batch"), nullptr);
  EXPECT_EQ(fromDisk.FindKey("Software\\Batch")->values.size(), 50u);  // v1..v49 and inner
  EXPECT_EQ(fromDisk.FindKey("Software\\Batch")->Find("v0"), nullptr);
  EXPECT_NE(fromDisk.FindKey("Software\\Other"), nullptr);
}

// Whenever another process must see the settings they are written, batch or not.
TEST_F(RegistryTest, FlushAndChildProcessesWriteTheBatchEarly) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Early", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::string hive = HivePath(HKEY_CURRENT_USER);
  // Lives until the end of the test, so both file checks below run while the batch is still open
  // and cannot be met by the write at its end.
  RegistryBatch batch;
  RegSetDword(key, "flushed", 1);
  EXPECT_TRUE(FlushRegistry());
  EXPECT_NE(ReadFile(hive).find("\"flushed\"=dword:00000001"), std::string::npos);
  RegSetDword(key, "beforeChild", 2);
  // Starting a process must write pending changes first, as the new process may read the hive at
  // once. The returned handle is used as the process id for waitpid, and 0 means that the start
  // failed.
  const HANDLE child = kadro::platform::StartChildProcess("/bin/true", {});
  ASSERT_NE(child, 0u);
  int status = 0;
  ::waitpid(static_cast<pid_t>(child), &status, 0);
  EXPECT_NE(ReadFile(hive).find("\"beforeChild\"=dword:00000002"), std::string::npos);
  RegCloseKey(key);
}

// A program that ends inside a batch still leaves its settings behind.
TEST_F(RegistryTest, ExitInsideABatchKeepsTheSettings) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A process of its own: nothing of the parent's registry use carries over.
    while (RegHive::InBatch()) RegHive::EndBatch();
    // A batch that is never ended: exit() comes first.
    alignas(RegistryBatch) static unsigned char storage[sizeof(RegistryBatch)];
    // An object built in raw storage is not destroyed by the language, not even at exit, so no
    // destructor can end this batch and write the value.
    new (storage) RegistryBatch;
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\Exit", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) ::_exit(1);
    RegSetDword(key, "kept", 3);
    // Unlike _exit, this runs the exit handlers, which is where the pending value has to be
    // written.
    std::exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(ReadFile(HivePath(HKEY_CURRENT_USER)).find("\"kept\"=dword:00000003"), std::string::npos);
}

// A value set in a key of 100,000 values costs no search through them (the test would take
// minutes otherwise); enumeration keeps the order the values were first set in.
TEST_F(RegistryTest, LargeKeysKeepTheirOrderAndFindValuesByName) {
  RegHive hive(InHome("large.reg"), "HKEY_CURRENT_USER");
  std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Big]\n";
  for (int i = 0; i < 100000; ++i) text += "\"v" + std::to_string(i) + "\"=dword:00000001\n";
  ASSERT_TRUE(hive.Parse(text));
  // The capital V makes each call match an existing value despite its case. It changes v0, v7, v14
  // and so on in place and must add nothing, which the count of 99999 after one delete confirms.
  for (int i = 0; i < 100000; i += 7)
    hive.SetValue("Big", RegValue{"V" + std::to_string(i), REG_DWORD, {2, 0, 0, 0}});
  hive.DeleteValue("Big", "v1");
  const RegKeyData* big = hive.FindKey("Big");
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(big->values.size(), 99999u);
  // With v1 gone, v2 moves up to index 1. Every later value shifts too, so the lookups by name
  // below also show that the delete left no stale positions behind.
  EXPECT_EQ(big->values[1].name, "v2");
  EXPECT_EQ(big->Find("v7")->data[0], 2);
  EXPECT_EQ(big->Find("V8")->data[0], 1);
  EXPECT_EQ(big->Find("v1"), nullptr);
  EXPECT_EQ(big->Find("v99999")->name, "v99999");
}

}  // namespace
