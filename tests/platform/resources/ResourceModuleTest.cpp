// The language resource module's texts: a translation that is missing, empty or garbled gives
// the English text of the same id, so that no message box is left blank.
#include "platform/resources/ResourceModule.h"

#include "tests/support/KadroFixture.h"

using kadro::platform::ResourceModule;

namespace {

class ResourceModuleTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    WriteFile(InHome("share/kadro/lang/ENG/strings.txt"),
              "1 = Cannot open the file.\n2 = Out of paper.\n3 = Printer offline.\n4 = Done.\n"
              "5 = Ready.\n6 = Saved.\n7 = Busy.\n");
  }
};

TEST_F(ResourceModuleTest, UnusableTranslationsFallBackToEnglish) {
  WriteFile(InHome("share/kadro/lang/DEU/strings.txt"),
            "1 = Datei kann nicht geöffnet werden.\n"
            "2 =\n"                      // empty
            "3 =    \\t \\n\n"           // only blanks and control characters
            "4 = \xC3\x28\xA0\xA1\n"     // broken UTF-8
            "5 = \x01\x02\x7f\n"         // control bytes
            "6 = ok\n");                 // short but real: kept
  const ResourceModule deu("RESDEU.DLL");
  ASSERT_TRUE(deu.IsLoaded());
  const struct {
    unsigned id;
    const char* expected;
  } cases[] = {
      {1, "Datei kann nicht geöffnet werden."},
      {2, "Out of paper."},
      {3, "Printer offline."},
      {4, "Done."},
      {5, "Ready."},
      {6, "ok"},
      {7, "Busy."},  // missing in the translation
  };
  for (const auto& c : cases) {
    const auto text = deu.LoadString(c.id);
    ASSERT_TRUE(text) << c.id;
    EXPECT_EQ(*text, c.expected) << c.id;
  }
  EXPECT_FALSE(deu.LoadString(99));
}

// The English module and modules loaded from a folder of their own answer only for themselves.
TEST_F(ResourceModuleTest, EnglishAndOtherModulesHaveNoFallback) {
  WriteFile(InHome("share/kadro/lang/ENG/strings-extra.txt"), "8 =\n");
  const ResourceModule eng("RESENG.DLL");
  ASSERT_TRUE(eng.LoadString(8));
  EXPECT_EQ(*eng.LoadString(8), "");
  WriteFile(InHome("own/strings.txt"), "2 =\n");
  const auto own = ResourceModule::FromFolder(InHome("own"), "TST");
  ASSERT_TRUE(own.LoadString(2));
  EXPECT_EQ(*own.LoadString(2), "");
  EXPECT_FALSE(own.LoadString(1));
}

}  // namespace

namespace {

TEST(ResourceScriptTest, NamedDialogBlocksHoldThePagesOfAMultiPageDialog) {
  kadro::platform::ResourceScript script;
  script.Parse(
      "DIALOG 97 \"Frame\" 0 0 300 200\n"
      "  DEFPUSHBUTTON 1 \"OK\" 10 180 50 14\n"
      "END\n"
      "DIALOG IDSEC_GENERAL \"\" 0 0 200 150\n"
      "  LTEXT 936 \"Name\" 5 6 100 10\n"
      "  CHECKBOX 943 \"Read-only\" 5 20 60 10 DISABLED\n"
      "END\n"
      "DIALOG 9bad \"\" 0 0 1 1\n"
      "END\n"
      "DIALOG \"IDSEC_QUOTED\" \"\" 0 0 1 1\n"
      "END\n");
  ASSERT_EQ(script.dialogs.count(97), 1u);
  EXPECT_EQ(script.dialogs[97].controls.size(), 1u);
  ASSERT_EQ(script.namedDialogs.count("IDSEC_GENERAL"), 1u);
  const auto& page = script.namedDialogs["IDSEC_GENERAL"];
  ASSERT_EQ(page.controls.size(), 2u);
  EXPECT_EQ(page.controls[0].id, 936);
  EXPECT_EQ(page.controls[1].kind, "CHECKBOX");
  EXPECT_TRUE(page.controls[1].disabled);
  EXPECT_EQ(page.cx, 200);
  // Neither a name that starts with a digit nor a quoted text names a block.
  EXPECT_EQ(script.namedDialogs.size(), 1u);
  EXPECT_GE(script.errors.size(), 2u);
}

// A block whose END is missing must not swallow the next block: a dialog's head line reads like a
// control statement, and the dialog would vanish without a word.
TEST(ResourceScriptTest, ABlockMissingItsEndIsReportedAndTheNextBlockStillLoads) {
  kadro::platform::ResourceScript script;
  script.Parse(
      "DIALOG 16 \"Before\" 0 0 100 50\n"
      "  LTEXT -1 \"Text\" 5 5 50 10\n"
      "DIALOG 17 \"Print Simulation\" 0 0 200 96\n"
      "  DEFPUSHBUTTON 102 \"Next >\" 71 50 58 14\n"
      "END\n"
      "MENU 5\n"
      "  POPUP \"&File\"\n"
      "    ITEM 1 \"&Open\"\n"
      "DIALOG 18 \"After\" 0 0 10 10\n"
      "END\n");
  ASSERT_EQ(script.dialogs.count(16), 1u);
  EXPECT_EQ(script.dialogs[16].controls.size(), 1u) << "the next dialog became a control";
  ASSERT_EQ(script.dialogs.count(17), 1u);
  EXPECT_EQ(script.dialogs[17].caption, "Print Simulation");
  EXPECT_EQ(script.dialogs[17].controls.size(), 1u);
  EXPECT_EQ(script.dialogs.count(18), 1u);
  EXPECT_EQ(script.errors.size(), 2u);
}

}  // namespace

namespace {

// The shipped English module reads without a fault in any of its menu, accelerator and dialog
// files: a fault there loses a dialog or a menu at run time.
TEST(ShippedModule, EveryScriptFileReadsWithoutErrors) {
  const ResourceModule english("ENG");
  ASSERT_TRUE(english.IsLoaded());
  EXPECT_TRUE(english.ScriptErrors().empty()) << ::testing::PrintToString(english.ScriptErrors());
  EXPECT_NE(english.LoadDialog(17), nullptr);
  EXPECT_NE(english.LoadDialog(10), nullptr);
}

// Every message id of the shipped English module means one thing: no id stands in two of its
// string files (the later file would silently win over the earlier).
TEST(ShippedModule, NoMessageIdHasTwoTexts) {
  const std::filesystem::path folder = std::filesystem::path(kadro::test::BuildDir()) / "share/kadro/lang/ENG";
  std::map<unsigned, std::string> seen;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("strings", 0) != 0 || entry.path().extension() != ".txt") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [id, message] : ResourceModule::ParseStringTable(text)) {
      const auto [at, added] = seen.emplace(id, name);
      EXPECT_TRUE(added) << "message " << id << " in " << at->second << " and " << name;
    }
  }
  EXPECT_GT(files, 10);
}

}  // namespace
