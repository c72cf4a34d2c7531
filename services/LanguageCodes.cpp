/*
 * Maps between separate numberings: language ids index the code table, while Windows language ids
 * translate to language indexes. The two do not match: Windows id 1031 gives index 3, but language
 * id 3 has the code "CRO".
 */
#include "services/LanguageCodes.h"

#include "services/TDeskTop.h"

#include "platform/core/Locale.h"

namespace {

// Language codes by id; ids 17 and 30 both give "TUR".
const char* const kCodes[] = {"",    "ENG", "SLO", "CRO", "GER", "DAN", "FRA", "SPA", "ITA", "FIN", "DUT",
                              "POR", "CHE", "POL", "HUN", "RUS", "GRE", "TUR", "SWE", "HEB", "SVK", "LIT",
                              "CHI", "SCH", "TAI", "KOR", "JAP", "UKR", "FST", "NOR", "TUR", "PBR"};

}  // namespace

std::string LanguageCodeOf(int languageId) {
  // The table holds entries 0 to 31, so this check keeps the index inside it.
  if (languageId < 1 || languageId > 31) return {};
  return kCodes[languageId];
}

int LanguageIndexOfLangId(unsigned langId) {
  switch (langId) {
    case 1060: return 1;
    case 1050: return 2;
    case 1031: return 3;
    case 1030: return 4;
    case 1049: return 5;
    // Windows has two ids for Spanish in Spain, one per sort order.
    case 1034:
    case 3082: return 6;
    case 1036: return 7;
    case 1040: return 8;
    case 1038: return 9;
    case 1035: return 10;
    case 1045: return 11;
    case 1051: return 12;
    case 1063: return 13;
    case 1028: return 14;
    case 2052: return 15;
    case 1043: return 16;
    case 1037: return 17;
    case 1054: return 18;
    case 1053: return 19;
    case 1029: return 20;
    case 1041: return 21;
    case 1058: return 22;
    default: return 0;
  }
}

int SystemLanguageIndex() { return LanguageIndexOfLangId(kadro::platform::GetSystemDefaultLangID()); }

int CurrentLanguageId() {
  const int i = DeskTop.CurrentIndex;
  // CurrentIndex counts from 1 and the array from 0; an index out of range gives 0, which
  // LanguageCodeOf turns into an empty code.
  return i >= 1 && i <= DeskTop.LanguageCount ? DeskTop.LanguageIds[i - 1] : 0;
}

std::string CurrentLanguageCode() { return LanguageCodeOf(CurrentLanguageId()); }
