/*
 * Checks settings kept in the registry under the product's key: which hive a section is read from,
 * when a key is created, and how stored values become numbers and cut strings. The constructor
 * takes the section, whether it is per user, and whether a value missing there is looked up in the
 * machine hive. The tests fill the machine hive by writing its text file, and the shared flag
 * MachineKeyWritable decides whether a machine key may be created.
 */
#include "services/TRegProfile.h"

#include "services/StartState.h"
#include "tests/support/KadroFixture.h"

using namespace kadro::platform;

namespace {

class TRegProfileTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    // The flag is global, so a test that sets it would otherwise change the outcome of those after
    // it.
    MachineKeyWritable = false;
    KadroTest::TearDown();
  }
  // Writes the whole hive file, so a second call in one test would replace the values of the
  // first.
  void MachineValue(const std::string& section, const std::string& text) {
    WriteFile(HivePath(HKEY_LOCAL_MACHINE), "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" +
                                                std::string(ProductRegistryKey) + "\\" + section + "]\n" + text);
  }
  // Asks the registry directly, since building a per-user TRegProfile would itself create the key
  // that is being looked for. The handle is closed only after a successful open.
  bool UserKeyExists(const std::string& section) {
    HKEY k = 0;
    const bool ok = RegOpenKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\" + section, KEY_READ,
                                 &k) == ERROR_SUCCESS;
    if (ok) RegCloseKey(k);
    return ok;
  }
  bool MachineKeyExists(const std::string& section) {
    HKEY k = 0;
    const bool ok = RegOpenKeyEx(HKEY_LOCAL_MACHINE, std::string(ProductRegistryKey) + "\\" + section, KEY_READ,
                                 &k) == ERROR_SUCCESS;
    if (ok) RegCloseKey(k);
    return ok;
  }
};

TEST_F(TRegProfileTest, PerUserSectionFallsBackToTheMachineOnlyWhenAsked) {
  MachineValue("DESKTOP", "\"Only\"=dword:00000005\n\"Both\"=dword:00000001\n\"Name\"=\"machine\"\n");
  {
    TRegProfile user("DESKTOP", true, false);
    user.SetInt("Both", 2);
  }
  TRegProfile withFallback("DESKTOP", true, true);
  EXPECT_EQ(withFallback.GetInt("Only", -1), 5);
  EXPECT_EQ(withFallback.GetInt("Both", -1), 2);  // the user's value wins
  EXPECT_EQ(withFallback.GetString("Name", "d"), "machine");
  TRegProfile noFallback("DESKTOP", true, false);
  EXPECT_EQ(noFallback.GetInt("Only", -1), -1);
  EXPECT_EQ(noFallback.GetString("Name", "d"), "d");
}

// A number stored as text reads as its leading decimal number, as the settings written by older
// tools and by hand are read: what follows the digits is ignored, a text without digits is 0.
TEST_F(TRegProfileTest, IntegersStoredAsText) {
  // A stored empty text counts as 0; the default 9 is for a value that is not there. TKadroProfile
  // differs: it gives the default for an empty value and 0 for a number with a plus sign.
  TRegProfile p("GRID", true, false);
  const struct {
    const char* text;
    long expected;
  } cases[] = {
      {"42", 42}, {"-7", -7}, {" 12 ", 12}, {"+5", 5},    {"000003a7", 3},
      {"-7x", -7}, {"abc", 0}, {"", 0},      {"3 4", 3},  {"-", 0},
  };
  for (const auto& c : cases) {
    p.SetString("Value", c.text);
    EXPECT_EQ(p.GetInt("Value", 9), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(p.GetInt("Missing", 9), 9);
}

TEST_F(TRegProfileTest, StringsAreCutToTheBuffer) {
  TRegProfile p("LANGUAGE", true, false);
  p.SetString("Text", "abcdef");
  char buf[4];
  p.GetString("Text", buf, sizeof buf, "zz");
  EXPECT_STREQ(buf, "abc");
  p.GetString("Missing", buf, sizeof buf, "defaultlong");
  // The default is cut to the buffer as well: four bytes hold three characters and the null.
  EXPECT_STREQ(buf, "def");
  p.DeleteValue("Text");
  EXPECT_EQ(p.GetString("Text", "gone"), "gone");
}

TEST_F(TRegProfileTest, TextsLongerThan512BytesGiveTheDefault) {
  TRegProfile p("LANGUAGE", true, false);
  p.SetString("Long", std::string(600, 'x'));
  EXPECT_EQ(p.GetString("Long", "d"), "d");
}

TEST_F(TRegProfileTest, MachineSectionsAreReadOnly) {
  MachineValue("Special", "\"SingleUse\"=dword:00000001\n");
  TRegProfile special("Special", false, false);
  EXPECT_EQ(special.GetInt("SingleUse", 0), 1);
  // Neither call throws; the reads below show that nothing was stored.
  special.SetString("SingleUse", "0");
  special.SetInt("Other", 3);
  EXPECT_EQ(special.GetInt("SingleUse", 0), 1);
  EXPECT_EQ(special.GetInt("Other", -1), -1);
}

TEST_F(TRegProfileTest, SectionKeysAreCreatedOnlyWhereAllowed) {
  { TRegProfile user("Production", true, true); }
  EXPECT_TRUE(UserKeyExists("Production"));
  // The same constructor call runs twice from here, and just the flag decides whether the key
  // appears.
  MachineKeyWritable = false;
  { TRegProfile machine("Import", false, false); }
  EXPECT_FALSE(MachineKeyExists("Import"));
  MachineKeyWritable = true;
  { TRegProfile machine("Import", false, false); }
  EXPECT_TRUE(MachineKeyExists("Import"));
}

TEST_F(TRegProfileTest, ProductKeyItselfIsReadFromTheMachine) {
  WriteFile(HivePath(HKEY_LOCAL_MACHINE), "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" +
                                              std::string(ProductRegistryKey) + "]\n\"Version\"=\"2.0\"\n");
  // A null section stands for the product key itself.
  TRegProfile root(nullptr, false, false);
  EXPECT_EQ(root.GetString("Version", ""), "2.0");
}

}  // namespace
