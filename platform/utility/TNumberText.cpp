/*
 * Rewrites the user's decimal separator as a point, trims blanks and tabs, and accepts the result
 * only if strtod consumes all of it.
 */
#include "platform/utility/TNumberText.h"

#include "platform/registry/International.h"

#include <cmath>
#include <cstdlib>

std::optional<double> ParseNumberText(const std::string& text) {
  const std::string decimal = kadro::platform::UserDecimalSeparator();
  std::string t;
  for (size_t i = 0; i < text.size();) {
    // With a comma as separator "2,5" becomes "2.5", while a typed point passes through unchanged.
    // An empty separator has to be ruled out: it would match everywhere without moving i on.
    if (!decimal.empty() && text.compare(i, decimal.size(), decimal) == 0) {
      t += '.';
      i += decimal.size();
    } else {
      t += text[i++];
    }
  }
  const size_t first = t.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const size_t last = t.find_last_not_of(" \t");
  t = t.substr(first, last - first + 1);
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  // strtod also reads hexadecimal, "inf" and "nan", which nobody types as a length.
  if (end != t.c_str() + t.size() || !std::isfinite(value) || t.find_first_of("xXnN") != std::string::npos)
    return std::nullopt;
  return value;
}
