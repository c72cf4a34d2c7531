#include "platform/registry/Registry.h"

#include "platform/registry/RegHive.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

  EXPECT_EQ(ReadFile(HivePath(HKEY_CURRENT_USER)),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Test]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Test\\Sub]\n"
            "\"Name\"=\"a \\\"quoted\\\" \\\\ text\"\n"
            "\"Count\"=dword:0000002a\n"
            "\"Blob\"=hex:00,ff,10\n");

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\test\\SUB", KEY_READ, &key), ERROR_SUCCESS);
  std::string s;
  DWORD d = 0;
  EXPECT_TRUE(RegGetString(key, "name", &s));
  EXPECT_EQ(s, "a \"quoted\" \\ text");
  EXPECT_TRUE(RegGetDword(key, "COUNT", &d));
  EXPECT_EQ(d, 42u);
  BYTE out[3];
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
  const auto inode = [] {
    struct stat st {};
    return ::stat(HivePath(HKEY_CURRENT_USER).c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto first = inode();
  EXPECT_EQ(RegSetDword(key, "count", 1), ERROR_SUCCESS);
  EXPECT_EQ(inode(), first);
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
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Root\\A"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Root\\A\\Deep", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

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
  WriteFile(hive, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=garbage\n");
  std::string reportedHive, keptAs;
  SetHiveDamageReporter([&](const std::string& h, const std::string& k) {
    reportedHive = h;
    keptAs = k;
  });
  HKEY key = 0;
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
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n\"v\"=dword:00000001\n"));
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n"));
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:1\n"));
  EXPECT_FALSE(hive.Parse("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:0g\n"));
  EXPECT_TRUE(hive.Parse("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                         "; note\r\n@=\"d\"\r\n\"m\"=hex(7):61,00,00\r\n"));
  EXPECT_NE(hive.Serialize().find("\"m\"=hex(7):61,00,00"), std::string::npos);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Shared", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  constexpr int kPerWriter = 40;
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    children[w] = ::fork();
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
      DWORD d = 99;
      EXPECT_TRUE(RegGetDword(key, "w" + std::to_string(w) + "_" + std::to_string(i), &d));
      EXPECT_EQ(d, static_cast<DWORD>(i));
    }
  RegCloseKey(key);
}

}  // namespace
