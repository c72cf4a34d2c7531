/*
 * Walks the text once with a pointer that the helpers advance, storing numbers and expanded ranges
 * until the text or the array ends.
 */
#include "services/NumberList.h"

#include <cctype>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Up to 10 digits from p; no digits give 0.
long long CollectNumber(const char*& p) {
  long long value = 0;
  int n = 0;
  // The limit keeps value within long long; an eleventh digit before a separator is then not
  // accepted and gives -1.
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
      // "65.70" gives a = 65 and b = 70 and stores six values; a full array cuts the range short.
      for (long long v = a; v <= b && count < size; ++v) values[count++] = static_cast<int>(v);
      SkipToDigit(p);
    } else {
      return -1;
    }
  }
  return count;
}
