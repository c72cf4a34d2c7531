#include "platform/core/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace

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
