#include "platform/core/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace kadro::platform {

namespace {

struct LangEntry {
  const char* prefix;  // language, or language_TERRITORY where the territory picks the id
  WORD id;
};

// Longer prefixes first so that a territory-specific entry wins over the plain language.
constexpr LangEntry LangTable[] = {
    {"zh_TW", 1028}, {"zh_HK", 1028}, {"zh_CN", 2052}, {"zh_SG", 2052}, {"zh", 2052},
    {"pt_BR", 1046}, {"pt", 2070},   {"es_MX", 2058}, {"es", 3082},    {"en_GB", 2057},
    {"en", 1033},    {"sl", 1060},   {"hr", 1050},    {"de", 1031},    {"da", 1030},
    {"ru", 1049},    {"fr", 1036},   {"it", 1040},    {"hu", 1038},    {"fi", 1035},
    {"nl", 1043},    {"he", 1037},   {"iw", 1037},    {"th", 1054},    {"sv", 1053},
    {"cs", 1029},    {"ja", 1041},   {"uk", 1058},    {"pl", 1045},    {"sk", 1051},
    {"lt", 1063},    {"el", 1032},   {"tr", 1055},    {"ko", 1042},    {"nb", 1044},
    {"no", 1044},    {"nn", 2068},   {"ar", 1025},    {"bg", 1026},    {"ro", 1048},
    {"et", 1061},    {"lv", 1062},   {"sr", 3098},    {"ca", 1027},    {"is", 1039},
};

const char* EnvLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

// The user's numeric / measurement locale from the environment, or null when it cannot be made.
locale_t UserLocale(int mask) { return newlocale(mask, "", static_cast<locale_t>(0)); }

// Whether `name` starts with the language (or language_TERRITORY) `prefix`, ending where a
// locale name's part ends ("en" must not match "eo").
bool HasLocalePrefix(const std::string& name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) != 0) return false;
  return name.size() == n || name[n] == '_' || name[n] == '.' || name[n] == '@' || name[n] == '-';
}

struct CodePageEntry {
  const char* prefix;
  DWORD bits;
};

// The default ANSI code page of each language whose default is not Latin 1; territory-specific
// entries first.
constexpr CodePageEntry CodePageTable[] = {
    {"zh_TW", 0x100000}, {"zh_HK", 0x100000}, {"zh_MO", 0x100000}, {"zh", 0x40000}, {"ja", 0x20000},
    {"ko", 0x80000},     {"th", 0x10000},     {"vi", 0x100},       {"cs", 0x2},     {"sk", 0x2},
    {"pl", 0x2},         {"hu", 0x2},         {"sl", 0x2},         {"hr", 0x2},     {"ro", 0x2},
    {"sq", 0x2},         {"bs", 0x2},         {"ru", 0x4},         {"uk", 0x4},     {"be", 0x4},
    {"bg", 0x4},         {"mk", 0x4},         {"sr", 0x4},         {"kk", 0x4},     {"ky", 0x4},
    {"mn", 0x4},         {"tt", 0x4},         {"tg", 0x4},         {"el", 0x8},     {"tr", 0x10},
    {"az", 0x10},        {"he", 0x20},        {"iw", 0x20},        {"yi", 0x20},    {"ar", 0x40},
    {"fa", 0x40},        {"ur", 0x40},        {"lt", 0x80},        {"lv", 0x80},    {"et", 0x80},
};

struct LayoutEntry {
  const char* layout;  // an XKB layout name
  const char* locale;  // the language typed with it
};

constexpr LayoutEntry LayoutTable[] = {
    {"us", "en_US"}, {"gb", "en_GB"}, {"ie", "en_IE"}, {"au", "en_AU"},  {"ca", "fr_CA"}, {"de", "de"},
    {"at", "de"},    {"ch", "de"},    {"fr", "fr"},    {"be", "fr"},     {"it", "it"},    {"es", "es"},
    {"latam", "es"}, {"pt", "pt"},    {"br", "pt_BR"}, {"nl", "nl"},     {"se", "sv"},    {"no", "nb"},
    {"dk", "da"},    {"fi", "fi"},    {"is", "is"},    {"ee", "et"},     {"lv", "lv"},    {"lt", "lt"},
    {"pl", "pl"},    {"cz", "cs"},    {"sk", "sk"},    {"hu", "hu"},     {"si", "sl"},    {"hr", "hr"},
    {"ba", "bs"},    {"ro", "ro"},    {"al", "sq"},    {"rs", "sr"},     {"mk", "mk"},    {"bg", "bg"},
    {"ru", "ru"},    {"ua", "uk"},    {"by", "be"},    {"kz", "kk"},     {"mn", "mn"},    {"gr", "el"},
    {"tr", "tr"},    {"az", "az"},    {"il", "he"},    {"ara", "ar"},    {"ir", "fa"},    {"pk", "ur"},
    {"th", "th"},    {"vn", "vi"},    {"jp", "ja"},    {"kr", "ko"},     {"cn", "zh_CN"}, {"tw", "zh_TW"},
};

std::mutex& QueryMutex() {
  static std::mutex m;
  return m;
}

std::function<std::string()>& LayoutQuery() {
  static std::function<std::string()> query;
  return query;
}

}  // namespace

void SetKeyboardLayoutLocaleQuery(std::function<std::string()> query) {
  std::lock_guard<std::mutex> lock(QueryMutex());
  LayoutQuery() = std::move(query);
}

std::string KeyboardLayoutLocaleName() {
  std::function<std::string()> query;
  {
    std::lock_guard<std::mutex> lock(QueryMutex());
    query = LayoutQuery();
  }
  if (query) {
    std::string name = query();
    if (!name.empty()) return name;
  }
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

std::string LocaleOfKeyboardLayout(const std::string& symbols, int group) {
  // "pc+us+ru:2+inet(evdev)": the layouts are the parts whose name (before any "(variant)") is a
  // layout; the first one without ":n" is group 1, a ":n" names its group.
  int nextGroup = 1;
  size_t start = 0;
  while (start <= symbols.size()) {
    size_t end = symbols.find('+', start);
    if (end == std::string::npos) end = symbols.size();
    std::string part = symbols.substr(start, end - start);
    start = end + 1;
    int partGroup = 0;
    if (const size_t colon = part.find(':'); colon != std::string::npos) {
      partGroup = std::atoi(part.c_str() + colon + 1);
      part.erase(colon);
    }
    if (const size_t paren = part.find('('); paren != std::string::npos) part.erase(paren);
    for (const LayoutEntry& e : LayoutTable) {
      if (part != e.layout) continue;
      if (partGroup == 0) partGroup = nextGroup;
      nextGroup = partGroup + 1;
      if (partGroup == group + 1) return e.locale;
      break;
    }
  }
  return "";
}

DWORD LocaleDefaultCodePageBits(const std::string& name) {
  // Serbian in Latin letters writes with the Central European code page.
  if (HasLocalePrefix(name, "sr") && name.find("@latin") != std::string::npos) return 0x2;
  for (const CodePageEntry& e : CodePageTable)
    if (HasLocalePrefix(name, e.prefix)) return e.bits;
  return 0x1;
}

WORD LangIdOfLocaleName(const std::string& name) {
  for (const LangEntry& e : LangTable) {
    const size_t n = std::strlen(e.prefix);
    if (name.compare(0, n, e.prefix) != 0) continue;
    // "en" must not match "eo"; the prefix must end where the language or territory ends.
    if (name.size() == n || name[n] == '_' || name[n] == '.' || name[n] == '@' || name[n] == '-') return e.id;
  }
  return 1033;
}

WORD GetSystemDefaultLangID() {
  const char* name = EnvLocaleName();
  return name ? LangIdOfLocaleName(name) : 1033;
}

std::string LocaleDecimalSeparator() {
  std::string result = ".";
  if (locale_t loc = UserLocale(LC_NUMERIC_MASK)) {
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    if (radix && *radix) result = radix;
    freelocale(loc);
  }
  return result;
}

std::string LocaleMeasurementSystem() {
  std::string result = "0";
#ifdef _NL_MEASUREMENT_MEASUREMENT
  if (locale_t loc = UserLocale(LC_MEASUREMENT_MASK)) {
    // glibc answers 1 for metric and 2 for U.S. units.
    const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
    if (m && *m == 2) result = "1";
    freelocale(loc);
  }
#endif
  return result;
}

}  // namespace kadro::platform
