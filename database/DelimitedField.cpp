/*
 * Finds one numbered field in a single pass, collecting characters only while the wanted field is
 * current.
 */
#include "database/DelimitedField.h"

std::string ExtractDelimitedField(std::string_view text, int n, char quote, char separator) {
  int index = 1;
  bool quoted = false;
  std::string field;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == quote) {
      // Skipped fields collect nothing, so a doubled quote there toggles quoted mode twice and
      // leaves it unchanged.
      if (!field.empty() && i + 1 < text.size() && text[i + 1] == quote) {
        if (index == n) field += quote;
        ++i;
        continue;
      }
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == separator || c == '\r')) {
      if (index == n) return field;
      ++index;
      field.clear();
      continue;
    }
    if (index == n) field += c;
  }
  return index == n ? field : std::string();
}
