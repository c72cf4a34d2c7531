/*
 * Checks framework helpers on plain data: command line splitting, calendar arithmetic, the
 * resource script reader, the key texts of menu items, language modules and the choice of a
 * document template. Several tests walk a table and print the input of a row that fails. The
 * script tests hand the parsed blocks on to TMenu and TAccelerators, so the reader is checked
 * together with what is built from its result.
 */
#include "platform/framework/TCmdLine.h"
#include "platform/framework/TDate.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/MenuItemText.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/resources/ResourceScript.h"
#include "tests/platform/framework/FrameworkFixture.h"

namespace {

using kadro::platform::ResourceScript;

// Drains the splitter into one string, such as N:a.lbl O:p V:LPT1, so a row compares kinds, texts
// and order at once. NextToken moves on and GetToken reads the token it stopped at, so the order
// of the two calls matters.
std::string Tokens(const std::string& line) {
  TCmdLine cmd(line);
  std::string out;
  for (auto k = cmd.NextToken(); k != TCmdLine::Done; k = cmd.NextToken()) {
    const char* kind = k == TCmdLine::Name ? "N" : k == TCmdLine::Option ? "O" : "V";
    out += std::string(out.empty() ? "" : " ") + kind + ":" + cmd.GetToken();
  }
  return out;
}

// A dash or slash starts an option at the beginning of a word, not inside one: a-ix.job stays
// whole, and so does the drive colon of a name. Quotes hold blanks together and are dropped.
TEST(TCmdLineTest, SplitsNamesOptionsAndValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"-log", "O:log"},
      {"/RegServer -silent", "O:RegServer O:silent"},
      {"a.lbl -p:LPT1", "N:a.lbl O:p V:LPT1"},
      {"/LANG=ger", "O:LANG V:ger"},
      {"\"my labels\\a b.lbl\" -x", "N:my labels\\a b.lbl O:x"},
      {"  C:\\jobs\\a-ix.job  ", "N:C:\\jobs\\a-ix.job"},
      {"-\"quoted opt\"", "O:quoted opt"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(Tokens(line), expected) << line;
  const char* argv[] = {"kadro", "a b.lbl", "-log", ""};
  // Joining starts at index 1, past the program's name. An argument with a blank or with no text
  // gets quotes, without which it would split in two or vanish.
  EXPECT_EQ(JoinCommandLine(4, argv, 1), "\"a b.lbl\" -log \"\"");
}

TEST(TDateTest, CalendarRoundTripsAndDayArithmetic) {
  // 2000 is a leap year and 2100 is not, so February's last day, taken from DaysInMonth, goes
  // through both sides of the century rule.
  for (unsigned y : {1901u, 1999u, 2000u, 2024u, 2100u})
    for (unsigned m = 1; m <= 12; ++m)
      for (unsigned d : {1u, 28u, TDate::DaysInMonth(m, y)}) {
        const TDate date(d, m, y);
        ASSERT_TRUE(date.IsValid());
        EXPECT_EQ(date.DayOfMonth(), d);
        EXPECT_EQ(date.Month(), m);
        EXPECT_EQ(date.Year(), y);
        EXPECT_EQ(TDate::FromJulian(date.Julian()), date);
      }
  EXPECT_FALSE(TDate(29, 2, 2023).IsValid());
  EXPECT_TRUE(TDate(29, 2, 2024).IsValid());
  EXPECT_FALSE(TDate(29, 2, 1900).IsValid());
  EXPECT_EQ(TDate(31, 12, 2023) + 1, TDate(1, 1, 2024));
  // Arguments run day, month, year: from 1 February to 1 March 2024 is 29 days because of the leap
  // day.
  EXPECT_EQ(TDate(1, 3, 2024) - TDate(1, 2, 2024), 29);
  EXPECT_EQ(TDate(14, 12, 2026).WeekDay(), 1u);  // a Monday
  EXPECT_EQ(TDate(31, 12, 2024).DayOfYear(), 366u);
  EXPECT_EQ(TDate(5, 1, 2026).AsIsoString(), "2026-01-05");
  const TTime t(TDate(14, 12, 2026), 5, 6, 7);
  EXPECT_EQ(t.Hour(), 5u);
  EXPECT_EQ(t.Minute(), 6u);
  EXPECT_EQ(t.Second(), 7u);
  EXPECT_EQ(t.Date(), TDate(14, 12, 2026));
}

TEST(ResourceScriptTest, ReadsMenusAcceleratorsAndDialogs) {
  ResourceScript s;
  s.Parse(
      "# comment\n"
      "MENU 100\n"
      "  POPUP \"&File\"\n"
      "    ITEM 24331 \"&New\\tCtrl+N\"\n"
      "    SEPARATOR\n"
      "    POPUP \"Recent\"\n"
      "      ITEM 5 \"a \\\"quoted\\\" name\"\n"
      "    END\n"
      "  END\n"
      "  ITEM 2009 \"&About\"\n"
      "END\n"
      "ACCELERATORS 100\n"
      "  24331 Ctrl+N\n"
      "  7 Shift+F12\n"
      "  8 Ctrl+Alt+Del\n"
      "END\n"
      "DIALOG 26 \"Language\" 0 0 180 140\n"
      "  LISTBOX 101 \"\" 7 20 166 90\n"
      "  DEFPUSHBUTTON 1 \"OK\" 36 118 50 14\n"
      "  PUSHBUTTON 2 \"Cancel\" 94 118 50 14 DISABLED HIDDEN\n"
      "END\n");
  EXPECT_TRUE(s.errors.empty());
  auto menu = TMenu::FromResource(s.menus.at(100));
  // Ids come out depth first, so 5 from the nested popup stands before 2009; separators and popups
  // add none.
  EXPECT_EQ(menu->CommandIds(), (std::vector<UINT>{24331, 5, 2009}));
  // The script holds a backslash and a t, which the reader turns into a real tab.
  EXPECT_EQ(menu->FindItem(24331)->text, "&New\tCtrl+N");
  EXPECT_EQ(menu->FindItem(5)->text, "a \"quoted\" name");
  EXPECT_EQ(menu->Items()[0].popup->Items()[1].kind, TMenu::TItem::Separator);

  TAccelerators acc(s.accelerators.at(100));
  // The flags are Ctrl, Shift and Alt in that order, and they must match exactly: N without Ctrl
  // gives 0, which means no command.
  EXPECT_EQ(acc.CommandOf('N', true, false, false), 24331u);
  EXPECT_EQ(acc.CommandOf('N', false, false, false), 0u);
  EXPECT_EQ(acc.CommandOf(VK_F1 + 11, false, true, false), 7u);
  EXPECT_EQ(acc.CommandOf(0x2E, true, false, true), 8u);

  const auto& dlg = s.dialogs.at(26);
  EXPECT_EQ(dlg.caption, "Language");
  EXPECT_EQ(dlg.cx, 180);
  ASSERT_EQ(dlg.controls.size(), 3u);
  // DEFPUSHBUTTON is stored as a PUSHBUTTON with isDefault set, so code that looks at kind meets
  // one name for both.
  EXPECT_TRUE(dlg.controls[1].isDefault);
  EXPECT_EQ(dlg.controls[1].kind, "PUSHBUTTON");
  EXPECT_TRUE(dlg.controls[2].disabled);
  EXPECT_TRUE(dlg.controls[2].hidden);
}

// After its tab an item names its key or describes itself (the special characters' rows, some
// of whose names are also the names of keys): only a key goes to the item's right.
TEST(MenuItemTextTest, TheTextAfterTheTabIsAKeyOnlyWhereTheMenusNameOne) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"&Save\tCtrl+S", "Ctrl+S"},
      {"Save &as...\tCtrl+Shift+S", "Ctrl+Shift+S"},
      {"Print with cleared &values\tCtrl+Alt+T", "Ctrl+Alt+T"},
      {"&Pointer\tAlt+0", "Alt+0"},
      {"&Contents\tF1", "F1"},
      {"&Delete\tDelete", "Delete"},
      {"Zoom &in\tKP_Add", "KP_Add"},
      {"024    CAN\tCancel", ""},
      {"027    ESC\tEscape", ""},
      {"001    SOH\tStart of Heading", ""},
      {"188    FNC1\tFunction Code 1", ""},
      {"&Open...", ""},
      {"Odd\tCtrl+", ""},
  };
  // An empty key in the table means that nothing goes to the right, as for an item without a tab
  // or for Ctrl+ with no key after it.
  for (const auto& c : cases) EXPECT_EQ(kadro::platform::KeyOfMenuItemText(c.text), c.key) << c.text;
}

TEST(ResourceScriptTest, ReportsBadStatementsByLineAndKeepsTheRest) {
  ResourceScript s;
  s.Parse(
      "ACCELERATORS 1\n"
      "  5 Ctrl+Banana\n"
      "  6 F1\n"
      "END\n"
      "DIALOG 2 \"x\" 0 0 10 10\n"
      "  PUSHBUTTON 1 \"unclosed 1 1 1 1\n"
      "  PUSHBUTTON 2 \"ok\" 1 1\n"
      "END\n"
      "WINDOW 3\n"
      "MENU 4\n"
      "  ITEM 1 \"a\"\n");
  // Lines count from 1, and a block still open at the end is reported at the last line read. Its
  // items stay: menu 4 keeps its one item, and the accelerator after the bad one is kept too.
  EXPECT_EQ(s.errors, (std::vector<std::string>{"line 2: bad accelerator", "line 6: unclosed quote",
                                                "line 7: bad control: kind id \"text\" x y cx cy expected",
                                                "line 9: unknown block WINDOW", "line 11: missing END"}));
  EXPECT_EQ(s.accelerators.at(1).size(), 1u);
  EXPECT_TRUE(s.dialogs.at(2).controls.empty());
  EXPECT_EQ(s.menus.at(4).items.size(), 1u);
}

TEST(TModuleTest, LanguageModulesByFileNameWithFallbackToNothing) {
  using kadro::platform::ResourceModule;
  // Folder, extension, a trailing 32 and a leading RES fall away whatever their case. RES alone
  // stays RES instead of becoming empty, and a longer rest such as ENGX is not cut to three
  // letters.
  const std::pair<const char*, const char*> cases[] = {{"RESENG.DLL", "ENG"}, {"reseng32.dll", "ENG"},
                                                       {"C:\\Prog\\RESGER.DLL", "GER"}, {"ENG", "ENG"},
                                                       {"RES.DLL", "RES"}, {"RESENGX.DLL", "ENGX"}};
  for (const auto& [name, code] : cases) EXPECT_EQ(ResourceModule::CodeFromModuleName(name), code) << name;
  EXPECT_TRUE(TModule::LoadLanguageModule("RESENG32.DLL")->IsLoaded());
  // An unknown language still gives a module that can be asked, so success is read from IsLoaded.
  EXPECT_FALSE(TModule::LoadLanguageModule("RESXYZ.DLL")->IsLoaded());
  EXPECT_EQ(TModule::LoadLanguageModule("RESENG.DLL")->LoadString(9158).value_or(""),
            "The new language is used from the next start of the program on.");
}

TEST(TDocManagerTest, MatchesTheFirstVisibleTemplateByFilter) {
  TDocTemplate label(TRegList{{"docfilter", "*.lbl"}, {"docflags", "0x4c200002"}});
  TDocTemplate stock(TRegList{{"docfilter", "*.stk"}, {"docflags", "0x4e000002"}});
  TDocTemplate both(TRegList{{"docfilter", "*.lbt;*.LBL"}, {"docflags", "0x00200002"}});
  // The manager gets the addresses of the templates, which are declared first and therefore
  // outlive it.
  TDocManager dm(dmMDI, nullptr, {&label, &stock, &both});
  // Both label and both accept this name once case is ignored; the earlier one in the list wins.
  EXPECT_EQ(dm.MatchTemplate("/home/a/Shelf.LBL"), &label);
  EXPECT_EQ(dm.MatchTemplate("x.stk"), nullptr);  // hidden
  EXPECT_EQ(dm.MatchTemplate("x.lbt"), &both);
  EXPECT_EQ(dm.MatchTemplate("x.lbl.bak"), nullptr);
  // The question mark takes the E, the first star takes -7 and the last one txt. The pattern must
  // cover the whole name, including the dot, which is why plain lbl fails below.
  EXPECT_TRUE(MatchFilePattern("lab?l*.*", "LABEL-7.txt"));
  EXPECT_FALSE(MatchFilePattern("*.lbl", "lbl"));
}

}  // namespace
