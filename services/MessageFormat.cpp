/*
 * Expands placeholders in a single pass, so a "%s" inside an argument is not expanded again.
 */
#include "services/MessageFormat.h"

std::string FormatMessageText(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char kind = format[i + 1];
    if (kind == '%') {
      out += '%';
      ++i;
    } else if (kind == 's' || kind == 'd') {
      if (next < args.size()) out += args[next];
      ++next;
      ++i;
    } else {
      // Only the percent sign is copied here; the following rounds copy the rest, so "%5d" stays
      // whole.
      out += c;
    }
  }
  return out;
}
