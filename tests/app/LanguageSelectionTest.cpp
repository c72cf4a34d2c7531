/*
 * Checks how the program reads its language list from the registry, picks the current language,
 * offers the choice in a dialog and draws its splash window. ReadLanguageList fills the global
 * DeskTop, and ChooseCurrentLanguage then selects from that list, so the tests call them in this
 * order. One fixture resets the shared globals and writes the registry input; a second one adds an
 * application and the English resource module for tests that open windows. Dialogs run without a
 * user: a responder receives the window, inspects or changes it and returns the button result.
 */
#include "app/LanguageSelection.h"
#include "app/StartFlags.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "app/TLangDialog.h"
#include "services/TRegProfile.h"
#include "app/TSplashDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/utility/TBitmapButton.h"
#include "tests/support/KadroFixture.h"

namespace {

class LanguageTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    CommandLineLanguage.clear();
  }
  // The responders set by the tests are lambdas that hold references to test locals, so they are
  // cleared here, before another test could call them. ResModule may point into a module owned by
  // the derived fixture, whose members are destroyed only after TearDown, so it is cleared while
  // that module still exists.
  void TearDown() override {
    DeskTop = TDeskTop();
    CommandLineLanguage.clear();
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    SetMessageBoxDisplay(nullptr);
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // Writes the user's LANGUAGE section.
  void StoreLanguages(const std::vector<std::pair<std::string, int>>& modules, const std::string& current) {
    TRegProfile language("LANGUAGE", true, true);
    language.SetInt("Number of languages", static_cast<long>(modules.size()));
    for (size_t i = 0; i < modules.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      language.SetString(("Language" + n).c_str(), "Name" + n);
      language.SetString(("Module" + n).c_str(), modules[i].first);
      language.SetInt(("ID" + n).c_str(), modules[i].second);
    }
    if (!current.empty()) language.SetString("Current Module", current);
  }
};

TEST_F(LanguageTest, AnEmptyRegistryGivesEnglishOnly) {
  ReadLanguageList();
  ChooseCurrentLanguage();
  EXPECT_EQ(DeskTop.LanguageCount, 1);
  EXPECT_EQ(DeskTop.LanguageNames[0], "ENGLISH");
  EXPECT_EQ(DeskTop.CurrentModule, "RESENG.DLL");
  // CurrentIndex counts from 1, so index 1 belongs to LanguageNames[0].
  EXPECT_EQ(DeskTop.CurrentIndex, 1);
  EXPECT_EQ(CurrentLanguageCode(), "ENG");
}

// The command line holds a language code that is searched for in the module names. With GER and a
// stored RESFRA.DLL, GER occurs in RESGER.DLL, so entry 2 wins over the stored entry 3.
TEST_F(LanguageTest, CommandLineLanguageThenStoredChoiceThenFirstEntry) {
  struct Case {
    std::string commandLine, stored;
    int index;
    std::string module;
  };
  const Case cases[] = {
      {"", "RESGER.DLL", 2, "RESGER.DLL"},
      {"", "resger.dll", 2, "RESGER.DLL"},  // letter case does not matter
      {"", "RESXYZ.DLL", 1, "RESENG.DLL"},  // unknown stored module: the index stays 1
      {"GER", "RESFRA.DLL", 2, "RESGER.DLL"},
      {"FRA", "RESGER.DLL", 3, "ResFra.dll"},  // the module name is compared in upper case
      {"SWE", "RESGER.DLL", 2, "RESGER.DLL"},  // in no module name: the stored choice
      {"SWE", "RESXYZ.DLL", 1, "RESENG.DLL"},  // neither: the first entry
  };
  for (const auto& c : cases) {
    // DeskTop still holds the list and choice of the previous case, so each case starts from a
    // fresh one.
    DeskTop = TDeskTop();
    StoreLanguages({{"RESENG.DLL", 1}, {"RESGER.DLL", 4}, {"ResFra.dll", 6}}, c.stored);
    CommandLineLanguage = c.commandLine;
    ReadLanguageList();
    ChooseCurrentLanguage();
    EXPECT_EQ(DeskTop.CurrentIndex, c.index) << c.commandLine << "/" << c.stored;
    EXPECT_EQ(DeskTop.CurrentModule, c.module) << c.commandLine << "/" << c.stored;
  }
}

TEST_F(LanguageTest, CodesOfTheLanguageIds) {
  // Ids 17 and 30 share the code TUR, so a code does not always lead back to one id. Ids outside
  // the table, here 0, 32 and -1, give an empty code.
  const std::pair<int, const char*> cases[] = {{0, ""}, {1, "ENG"}, {4, "GER"}, {17, "TUR"},
                                               {30, "TUR"}, {31, "PBR"}, {32, ""}, {-1, ""}};
  for (const auto& [id, code] : cases) EXPECT_EQ(LanguageCodeOf(id), code) << id;
}

TEST_F(LanguageTest, AtMost35LanguagesAreRead) {
  TRegProfile language("LANGUAGE", true, true);
  // Only the count is stored, without any entries. Reading stops at 35, and the last slot shows
  // the defaults: the id equals the position, 35, and the module is the English one.
  language.SetInt("Number of languages", 40);
  ReadLanguageList();
  EXPECT_EQ(DeskTop.LanguageCount, 35);
  EXPECT_EQ(DeskTop.LanguageIds[34], 35);
  EXPECT_EQ(DeskTop.LanguageModules[34], "RESENG.DLL");
}

TEST_F(LanguageTest, OemLanguagesRoundTripThroughTheScrambler) {
  for (const std::string plain : {"01 04", "0104070931", "z", ""}) {
    const std::string hex = ScrambleOemLanguages(plain);
    // Each character becomes two hexadecimal digits, so "01 04" with 5 characters gives 10.
    EXPECT_EQ(hex.size(), plain.size() * 2);
    EXPECT_EQ(UnscrambleOemLanguages(hex), plain);
  }
  EXPECT_EQ(UnscrambleOemLanguages("zz"), "");  // not hexadecimal
}

class LangDialogTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    app_ = std::make_unique<TApplication>("test");
    english_ = TModule::LoadLanguageModule("RESENG.DLL");
    ResModule = english_->Resources();
  }
  void TearDown() override {
    app_.reset();
    LanguageTest::TearDown();
  }
  // Runs the dialog once and returns the names in its transfer data. Answering IDCANCEL ends it
  // without confirming a choice.
  std::vector<std::string> Offered() {
    std::vector<std::string> offered;
    SetDialogResponder([&](TWindow& w) {
      auto& d = dynamic_cast<TLangDialog&>(w);
      offered = d.Xfer.Languages.Strings;
      return IDCANCEL;
    });
    TLangDialog(nullptr, 26, english_.get()).Execute();
    return offered;
  }
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TModule> english_;
};

TEST_F(LangDialogTest, OffersTranslatedNamesAndOnlyTheAllowedOnes) {
  // Id 99 has no translated name, so the dialog falls back to the stored one, Name4.
  StoreLanguages({{"RESENG.DLL", 1}, {"RESGER.DLL", 4}, {"RESSPA.DLL", 7}, {"RESXX.DLL", 99}}, "RESENG.DLL");
  ReadLanguageList();
  EXPECT_EQ(Offered(), (std::vector<std::string>{"English", "German", "Spanish", "Name4"}));

  TRegProfile other("OTHER", true, true);
  other.SetString("OEMLanguages", ScrambleOemLanguages("01,04"));
  // The list in DeskTop is not read again here, so the OEM restriction must take effect when the
  // dialog is built or run.
  EXPECT_EQ(Offered(), (std::vector<std::string>{"English", "German"}));
  other.SetString("OEMLanguages", ScrambleOemLanguages("07"));
  EXPECT_EQ(Offered(), (std::vector<std::string>{"Spanish"}));
}

TEST_F(LangDialogTest, ChoosingAnotherModuleTellsTheUserAndStoresIt) {
  StoreLanguages({{"RESENG.DLL", 1}, {"RESGER.DLL", 4}}, "RESENG.DLL");
  ReadLanguageList();
  ChooseCurrentLanguage();
  DeskTop.Loaded = true;
  std::vector<std::string> boxes;
  SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { boxes.push_back(b.caption + "|" + b.text); });

  // Starts at -2, which is neither a list index nor the usual -1 for no selection, so a responder
  // that never ran would be noticed.
  int selectedAtStart = -2;
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TLangDialog&>(w);
    auto* list = dynamic_cast<TListBox*>(d.ChildWithId(101));
    selectedAtStart = list->GetSelIndex();
    // The list box counts from 0, so 1 is the second entry, RESGER.DLL.
    list->Pick(1);
    return IDOK;
  });
  EXPECT_EQ(TLangDialog(nullptr, 26, english_.get()).Execute(), IDOK);
  EXPECT_EQ(selectedAtStart, 0);
  EXPECT_EQ(DeskTop.CurrentModule, "RESGER.DLL");
  EXPECT_EQ(boxes, (std::vector<std::string>{"kadro|The new language is used from the next start of the program on."}));
  TRegProfile language("LANGUAGE", true, true);
  EXPECT_EQ(language.GetString("Current Module"), "RESGER.DLL");
  EXPECT_EQ(language.GetString("Current ID"), "4");

  // Choosing the module in use: no box, the choice is still saved.
  boxes.clear();
  // Emptied so that the 4 expected below can only come from the second run of the dialog.
  language.SetString("Current ID", "");
  SetDialogResponder([](TWindow&) { return IDOK; });
  EXPECT_EQ(TLangDialog(nullptr, 26, english_.get()).Execute(), IDOK);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(language.GetString("Current ID"), "4");
}

TEST_F(LangDialogTest, SplashIsCentredAndShowsItsStatusAtOnce) {
  auto program = TModule::LoadProgramModule("kadro");
  struct Case {
    SIZE screen;
    int left, top;
  };
  // The window measures 504 by 424 and half of the remaining space goes to the left and top. For
  // 1921 by 1081 that is 1417 / 2 = 708 and 657 / 2 = 328, rounded down; a screen smaller than the
  // window gives negative positions.
  const Case cases[] = {{{1024, 768}, 260, 172}, {{500, 400}, -2, -12}, {{1921, 1081}, 708, 328}};
  for (const auto& c : cases) {
    GetHeadlessBackend()->SetScreenSize(c.screen);
    TSplashDialog splash(nullptr, 22022, program.get());
    splash.Create();
    EXPECT_EQ(splash.GetCaption(), "kadro");
    EXPECT_EQ(splash.GetWindowRect(), (RECT{c.left, c.top, c.left + 504, c.top + 424}));
    EXPECT_EQ(splash.StatusField()->Attr.Y, 401);
    EXPECT_FALSE(splash.ChildWithId(101)->IsWindowEnabled());
    EXPECT_TRUE(splash.Picture()->GetPictureFile().empty());  // no picture installed: empty
    const int painted = splash.GetPaintCount();
    EXPECT_TRUE(splash.ShowStatus("Printer: ", "Shelf"));
    EXPECT_EQ(splash.StatusField()->GetText(), "Printer: Shelf");
    // One more paint right after the call, with no message loop run in between, shows that
    // ShowStatus repaints at once.
    EXPECT_EQ(splash.GetPaintCount(), painted + 1);
    splash.ShowStatus("Ready", "");
    EXPECT_EQ(splash.StatusField()->GetText(), "Ready");
  }
  // The backend outlives this test, so the screen size is put back for the tests that follow.
  GetHeadlessBackend()->SetScreenSize({1024, 768});
}

}  // namespace
