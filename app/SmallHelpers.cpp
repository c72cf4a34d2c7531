/*
 * Turns number lists with ranges into arrays and maps Windows language ids to the program's own
 * index. The parser walks one pointer through the text, and its two small helpers advance that
 * same pointer past digits or up to the next one.
 */
#include "app/SmallHelpers.h"

#include "platform/core/Locale.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Up to 10 digits from p; no digits give 0.
long long CollectNumber(const char*& p) {
  long long value = 0;
  int n = 0;
  while (n < 10 && IsDigit(*p)) {
    value = value * 10 + (*p - '0');
    ++p;
    ++n;
  }
  return value;
}

void SkipToDigit(const char*& p) {
  while (*p && !IsDigit(*p)) ++p;
}

}  // namespace

// For "1, 3.5" it stores 1, then the range 3, 4, 5, and returns 4. A missing number reads as 0, so
// ",3" gives 0 and 3. An eleventh digit before a separator is not accepted and gives -1.
int ParseNumberList(const char* text, int* values, int size) {
  if (!values || size < 0) return -1;
  for (int i = 0; i < size; ++i) values[i] = 0;
  if (!text) return 0;
  int count = 0;
  const char* p = text;
  while (*p && count < size) {
    const long long a = CollectNumber(p);
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!*p) {
      values[count++] = static_cast<int>(a);
      break;
    }
    if (*p == ',') {
      values[count++] = static_cast<int>(a);
      SkipToDigit(p);
    } else if (*p == '.') {
      SkipToDigit(p);
      const long long b = CollectNumber(p);
      // The size test also stops a huge range once the array is full.
      for (long long v = a; v <= b && count < size; ++v) values[count++] = static_cast<int>(v);
      SkipToDigit(p);
    } else {
      return -1;
    }
  }
  return count;
}

int LanguageIndexOfLangId(unsigned langId) {
  switch (langId) {
    case 1060: return 1;
    case 1050: return 2;
    case 1031: return 3;
    case 1030: return 4;
    case 1049: return 5;
    // Both ids are Spanish (Spain), differing in sort order. Other ids must match exactly: 1031
    // gives 3, but Swiss German, 2055, gives 0.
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
