/*
 * Checks how the user's language is found and what follows from it: the locale name behind the
 * keyboard, the code page bits of a locale, and the locale of a keyboard layout group. The name
 * comes from an installed query if that gives one, and otherwise from the environment. Both are
 * state of the whole process, so a guard object restores the variables and removes the query when
 * a test ends.
 */
#include "platform/core/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace kadro::platform;

namespace {

// Sets the locale variables for one test and puts the previous ones back.
class LocaleEnvironment {
 public:
  // A null value unsets the variable. The last argument of Set is the slot in saved_, and it must
  // match the order of names in the destructor.
  LocaleEnvironment(const char* all, const char* ctype, const char* lang) {
    Set("LC_ALL", all, 0);
    Set("LC_CTYPE", ctype, 1);
    Set("LANG", lang, 2);
  }
  ~LocaleEnvironment() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) ::setenv(names[i], saved_[i]->c_str(), 1);
      else ::unsetenv(names[i]);
    }
    // Removes the query a test may have installed, so that later tests fall back to the
    // environment.
    SetKeyboardLayoutLocaleQuery(nullptr);
  }

 private:
  void Set(const char* name, const char* value, int i) {
    // The old value is copied before setenv runs, as the pointer from getenv may not survive the
    // change.
    if (const char* old = std::getenv(name)) saved_[i] = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  std::optional<std::string> saved_[3];
};

}  // namespace

TEST(Locale, TheKeyboardLayoutWinsOverTheEnvironmentWhichFollowsItsOwnOrder) {
  // The guard also undoes the direct setenv and unsetenv calls below, since it restores all three
  // variables whatever their state.
  LocaleEnvironment env(nullptr, "cs_CZ.UTF-8", "ru_RU.UTF-8");
  EXPECT_EQ(KeyboardLayoutLocaleName(), "cs_CZ.UTF-8") << "LC_CTYPE before LANG";
  ::setenv("LC_ALL", "el_GR.UTF-8", 1);
  EXPECT_EQ(KeyboardLayoutLocaleName(), "el_GR.UTF-8") << "LC_ALL before both";
  SetKeyboardLayoutLocaleQuery([] { return std::string("tr"); });
  EXPECT_EQ(KeyboardLayoutLocaleName(), "tr");
  SetKeyboardLayoutLocaleQuery([] { return std::string(); });
  EXPECT_EQ(KeyboardLayoutLocaleName(), "el_GR.UTF-8") << "a display that cannot tell leaves it to the environment";
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_CTYPE");
  ::unsetenv("LANG");
  EXPECT_EQ(KeyboardLayoutLocaleName(), "");
}

TEST(Locale, EachLanguageHasTheDefaultCodePageOfItsScript) {
  const struct {
    const char* locale;
    DWORD bits;
  } cases[] = {
      {"en_US.UTF-8", 0x1}, {"de_DE", 0x1},        {"C", 0x1},           {"", 0x1},
      {"cs_CZ.UTF-8", 0x2}, {"pl", 0x2},           {"sr_RS@latin", 0x2}, {"ru_RU.UTF-8", 0x4},
      {"sr_RS", 0x4},       {"uk_UA", 0x4},        {"el_GR", 0x8},       {"tr_TR", 0x10},
      {"he_IL", 0x20},      {"ar_EG.UTF-8", 0x40}, {"lt_LT", 0x80},      {"et", 0x80},
      {"vi_VN", 0x100},     {"th_TH", 0x10000},    {"ja_JP", 0x20000},   {"zh_CN", 0x40000},
      {"ko_KR", 0x80000},   {"zh_TW", 0x100000},   {"eo", 0x1},          {"ruby", 0x1},
  };
  // The language alone does not always decide: "sr_RS" gives 0x4 but "sr_RS@latin" 0x2, and zh_CN
  // and zh_TW differ by country. "ruby" begins like "ru" yet gets the default 0x1, so the whole
  // language part must match.
  for (const auto& c : cases) EXPECT_EQ(LocaleDefaultCodePageBits(c.locale), c.bits) << c.locale;
}

TEST(Locale, TheActiveGroupOfTheKeyboardSymbolsNamesTheLanguage) {
  const struct {
    const char* symbols;
    int group;
    const char* locale;
  } cases[] = {
      {"pc+us+ru:2+inet(evdev)", 0, "en_US"},
      {"pc+us+ru:2+inet(evdev)", 1, "ru"},
      {"pc+de(nodeadkeys)+cz(qwerty):2+gr:3+inet(evdev)+group(alt_shift_toggle)", 2, "el"},
      {"pc+cz(qwerty):2+inet(evdev)", 1, "cs"},
      {"pc+us+inet(evdev)", 1, ""},
      {"pc+inet(evdev)", 0, ""},
      {"", 0, ""},
  };
  // Groups count from 0 here but from 1 in the symbols: group 1 picks "ru:2", and a layout without
  // a suffix is the first. Layout names are not language codes, so "gr" gives "el" and "cz" gives
  // "cs". A group without a layout gives an empty name.
  for (const auto& c : cases) EXPECT_EQ(LocaleOfKeyboardLayout(c.symbols, c.group), c.locale) << c.symbols << " " << c.group;
}
