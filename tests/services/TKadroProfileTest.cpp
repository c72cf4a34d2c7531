/*
 * Checks how an INI profile is read: which section and key match, how a value is trimmed,
 * unquoted, cut or turned into a number, and when the caller's default comes back. The tests write
 * small files, or pass the profile text itself, and read them through TKadroProfile or
 * ReadProfileString. The text of the last file read stays in a cache that outlives the profile
 * objects, so the order of writes and reads matters.
 */
#include "services/TKadroProfile.h"

#include "tests/support/KadroFixture.h"

#include <filesystem>

namespace {

class TKadroProfileTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    // The cache outlives the TKadroProfile objects, so without this call a later test that writes
    // the same path could be answered from this test's text.
    DropProfileCache();
    KadroTest::TearDown();
  }
  std::string Ini(const std::string& text) { return WriteFile(InHome("test.ini"), text); }
};

TEST_F(TKadroProfileTest, ValuesAsTheyAreRead) {
  const std::string file = Ini(
      "[Main]\r\n"
      "Key = value  \r\n"
      "Quoted=\"  inner blanks  \"\r\n"
      "Open=\"half\r\n"
      "KeyX=wrong\r\n"
      "  ; comment=1\r\n"
      "Semi=a;b\r\n"
      "Dup=first\r\n"
      "Dup=second\r\n"
      "[Other] \r\n"
      "Key=in other with blank\r\n"
      "[other2]\r\n"
      "Key=x\r\n");
  // Section and key compare without regard to case but must match in full: "Ke" finds neither Key
  // nor KeyX. Blanks around the equals sign and at the line's end go, blanks inside quotes stay,
  // and the first of two equal keys wins.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Main", "Key", "value"},
      {"MAIN", "key", "value"},
      {"Main", "Quoted", "  inner blanks  "},
      {"Main", "Open", "half"},
      {"Main", "KeyX", "wrong"},
      {"Main", "Ke", "def"},
      {"Main", "; comment", "def"},
      {"Main", "Semi", "a;b"},
      {"Main", "Dup", "first"},
      {"Other", "Key", "def"},  // a blank after the bracket: not that section's header
      {"other2", "Key", "x"},
      {"Missing", "Key", "def"},
      {"Missing", "Key", "def"},  // the second read of a missing section too
  };
  for (const auto& c : cases) {
    TKadroProfile p(c.section, file);
    EXPECT_EQ(p.ReadString(c.key, "def"), c.expected) << c.section << "/" << c.key;
  }
}

TEST_F(TKadroProfileTest, Integers) {
  const std::string file = Ini("[S]\nNeg=-12\nTail=12abc\nLetters=abc\nEmpty=\nSpaced=   7\nPlus=+3");
  TKadroProfile p("S", file);
  // The number is taken from the leading digits, so "12abc" gives 12 and "abc" gives 0, while an
  // empty or missing value gives the default 5. A plus sign is not accepted: "+3" gives 0.
  EXPECT_EQ(p.GetInt("Neg", 5), -12);
  EXPECT_EQ(p.GetInt("Tail", 5), 12);
  EXPECT_EQ(p.GetInt("Letters", 5), 0);
  EXPECT_EQ(p.GetInt("Empty", 5), 5);
  EXPECT_EQ(p.GetInt("Spaced", 5), 7);
  EXPECT_EQ(p.GetInt("Plus", 5), 0);
  EXPECT_EQ(p.GetInt("Missing", 5), 5);
}

TEST_F(TKadroProfileTest, LastLineWithoutBreakAndBlankLines) {
  const std::string file = Ini("\r\n\r\n[S]\r\n\r\n\r\nA=1\r\n\nB=last");
  TKadroProfile p("S", file);
  EXPECT_EQ(p.GetInt("A", 0), 1);
  EXPECT_EQ(p.ReadString("B"), "last");
}

TEST_F(TKadroProfileTest, LongValuesAreCutToTheBuffer) {
  const std::string file = Ini("[S]\nLong=\"abcdefgh\"  \nCut=abc   \n");
  TKadroProfile p("S", file);
  char buf[5];
  p.GetString("Long", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "abcd");  // the opening quote is skipped; a cut value is left as cut
  p.GetString("Cut", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "abc ");
  char one[1] = {'x'};
  EXPECT_EQ(ReadProfileString("S", "Long", "d", one, 1, file.c_str()), 0);
  EXPECT_STREQ(one, "");
}

TEST_F(TKadroProfileTest, MissingOrEmptyFileGivesDefaults) {
  TKadroProfile missing("S", InHome("none.ini"));
  EXPECT_EQ(missing.ReadString("A", "d"), "d");
  EXPECT_EQ(missing.GetInt("A", 3), 3);
  TKadroProfile empty("S", Ini(""));
  EXPECT_EQ(empty.GetInt("A", 4), 4);
  TKadroProfile noFile("S", "");
  // With an empty file name the two readers differ: ReadString gives an empty string and not the
  // passed "d", while GetInt still gives its default 9.
  EXPECT_EQ(noFile.ReadString("A", "d"), "");
  EXPECT_EQ(noFile.GetInt("A", 9), 9);
}

TEST_F(TKadroProfileTest, TextProfileUsesATemporaryFileThatGoesAway) {
  std::string tempFile;
  {
    // A single argument is the text of the profile itself, without a section header. The object
    // keeps it in a temporary file, which is gone once the scope ends.
    TKadroProfile p("A=1\r\nB=2");
    tempFile = p.FileName();
    ASSERT_FALSE(tempFile.empty());
    EXPECT_NE(tempFile.find("kprof"), std::string::npos);
    EXPECT_EQ(p.GetInt("B", 0), 2);
    EXPECT_EQ(p.GetInt("A", 0), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(tempFile));
  TKadroProfile empty(std::string{});
  EXPECT_TRUE(empty.FileName().empty());
  EXPECT_EQ(empty.GetInt("B", 8), 8);
}

TEST_F(TKadroProfileTest, CacheIsDroppedWhenAnotherFileIsRead) {
  const std::string a = WriteFile(InHome("a.ini"), "[S]\nK=a\n");
  const std::string b = WriteFile(InHome("b.ini"), "[S]\nK=b\n");
  EXPECT_EQ(TKadroProfile("S", a).ReadString("K"), "a");
  WriteFile(a, "[S]\nK=changed\n");
  EXPECT_EQ(TKadroProfile("S", a).ReadString("K"), "a");  // cached: changes on disk unseen
  // Reading b puts its text in the cache in place of a's, so the next read of a goes back to the
  // disk and finds the change.
  EXPECT_EQ(TKadroProfile("S", b).ReadString("K"), "b");
  EXPECT_EQ(TKadroProfile("S", a).ReadString("K"), "changed");
}

}  // namespace
