#include "platform/registry/International.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/core/Locale.h"
#include "platform/core/TextConv.h"
#include "platform/registry/Registry.h"

namespace kadro::platform {

namespace {

std::optional<std::string> ReadKey(const std::string& name) {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, InternationalKey, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  std::string value;
  bool found = RegGetString(key, name, &value);
  if (!found) {
    // A numeric setting written as a DWORD by another tool reads as its decimal text.
    DWORD number = 0;
    if (RegGetDword(key, name, &number)) {
      value = std::to_string(number);
      found = true;
    }
  }
  RegCloseKey(key);
  if (!found) return std::nullopt;
  return value;
}

std::string ReadInternational(const char* name, const std::string& def) {
  const std::optional<std::string> value = ReadKey(name);
  return value && !value->empty() ? *value : def;
}

// The user's locale for the categories of the mask; null for the plain "C"/"POSIX" locale,
// which states no regional conventions of its own.
struct UserLocale {
  UserLocale(int category, int mask) {
    loc = newlocale(mask | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!loc) return;
    const char* name = nl_langinfo_l(_NL_LOCALE_NAME(category), loc);
    const std::string chosen = name ? name : "C";
    if (chosen == "C" || chosen == "POSIX" || chosen.rfind("C.", 0) == 0) {
      freelocale(loc);
      loc = static_cast<locale_t>(0);
    }
  }
  ~UserLocale() {
    if (loc) freelocale(loc);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

  // A text item in UTF-8, or nothing when the locale has none.
  std::optional<std::string> Text(nl_item item) const {
    if (!loc) return std::nullopt;
    const char* v = nl_langinfo_l(item, loc);
    if (!v || !*v) return std::nullopt;
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    if (codeset.empty() || EqualsNoCase(codeset, "UTF-8")) return std::string(v);
    return ConvertEncoding(v, codeset, "UTF-8");
  }
  // A one-byte numeric item (currency placement, decimals); nothing when unset (CHAR_MAX).
  std::optional<int> Byte(nl_item item) const {
    if (!loc) return std::nullopt;
    const char* v = nl_langinfo_l(item, loc);
    if (!v) return std::nullopt;
    const int n = static_cast<unsigned char>(*v);
    if (n == CHAR_MAX || n == 255) return std::nullopt;
    return n;
  }

  locale_t loc = static_cast<locale_t>(0);
};

// The strftime form of a short date ("%d.%m.%y") as a picture ("dd.MM.yy"); nothing for forms
// that hold more than day, month, year and separators.
std::optional<std::string> DatePictureOf(const std::string& fmt) {
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    if (++i >= fmt.size()) return std::nullopt;
    char c = fmt[i];
    if (c == '-' || c == 'E' || c == 'O') {
      if (++i >= fmt.size()) return std::nullopt;
      c = fmt[i];
    }
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'D': out += "MM/dd/yy"; break;
      case 'F': out += "yyyy-MM-dd"; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// The strftime form of a time ("%H:%M:%S") as a picture ("HH:mm:ss"); nothing for forms that
// hold more than hours, minutes, seconds, the day half and separators.
std::optional<std::string> TimePictureOf(const std::string& fmt) {
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    if (++i >= fmt.size()) return std::nullopt;
    switch (fmt[i]) {
      case 'H': out += "HH"; break;
      case 'k': out += "H"; break;
      case 'I': out += "hh"; break;
      case 'l': out += "h"; break;
      case 'M': out += "mm"; break;
      case 'S': out += "ss"; break;
      case 'p': out += "tt"; break;
      case 'T': out += "HH:mm:ss"; break;
      case 'R': out += "HH:mm"; break;
      case 'r': out += "hh:mm:ss tt"; break;
      default: return std::nullopt;
    }
  }
  return out;
}

std::optional<std::string> LocaleValue(const std::string& name) {
  if (name == "sTimeFormat") {
    const UserLocale l(LC_TIME, LC_TIME_MASK);
    const std::optional<std::string> fmt = l.Text(T_FMT);
    return fmt ? TimePictureOf(*fmt) : std::nullopt;
  }
  if (name == "sDecimal") {
    const UserLocale l(LC_NUMERIC, LC_NUMERIC_MASK);
    return l.Text(RADIXCHAR);
  }
  if (name == "sThousand") {
    const UserLocale l(LC_NUMERIC, LC_NUMERIC_MASK);
    return l.Text(THOUSEP);
  }
  if (name == "sShortDate") {
    const UserLocale l(LC_TIME, LC_TIME_MASK);
    const std::optional<std::string> fmt = l.Text(D_FMT);
    return fmt ? DatePictureOf(*fmt) : std::nullopt;
  }
  if (name == "sTime" || name == "iTime" || name == "iTLZero") {
    const UserLocale l(LC_TIME, LC_TIME_MASK);
    const std::optional<std::string> fmt = l.Text(T_FMT);
    if (!fmt) return std::nullopt;
    if (name == "iTime") {
      if (fmt->find("%H") != std::string::npos || fmt->find("%k") != std::string::npos) return "1";
      if (fmt->find("%I") != std::string::npos || fmt->find("%l") != std::string::npos || fmt->find("%r") != std::string::npos) return "0";
      return std::nullopt;
    }
    if (name == "iTLZero") {
      if (fmt->find("%H") != std::string::npos || fmt->find("%I") != std::string::npos) return "1";
      if (fmt->find("%k") != std::string::npos || fmt->find("%l") != std::string::npos) return "0";
      return std::nullopt;
    }
    // The character after the hour field.
    const size_t at = fmt->find_first_of("HIkl");
    if (at == std::string::npos || at + 1 >= fmt->size() || (*fmt)[at + 1] == '%') return std::nullopt;
    return fmt->substr(at + 1, 1);
  }
  if (name == "s1159" || name == "s2359") {
    const UserLocale l(LC_TIME, LC_TIME_MASK);
    return l.Text(name == "s1159" ? AM_STR : PM_STR);
  }
  if (name == "sCurrency") {
    // The symbol follows a placement mark: "-" before the number, "+" after it, "." in place
    // of the decimal point.
    const UserLocale l(LC_MONETARY, LC_MONETARY_MASK);
    const std::optional<std::string> s = l.Text(CRNCYSTR);
    if (!s || s->size() < 2) return std::nullopt;
    return s->substr(1);
  }
  if (name == "iCurrency") {
    const UserLocale l(LC_MONETARY, LC_MONETARY_MASK);
    const std::optional<int> before = l.Byte(P_CS_PRECEDES), space = l.Byte(P_SEP_BY_SPACE);
    if (!before) return std::nullopt;
    const bool blank = space && *space == 1;
    return std::to_string(*before ? (blank ? 2 : 0) : (blank ? 3 : 1));
  }
  if (name == "iCurrDigits") {
    const UserLocale l(LC_MONETARY, LC_MONETARY_MASK);
    const std::optional<int> digits = l.Byte(FRAC_DIGITS);
    return digits ? std::optional<std::string>(std::to_string(*digits)) : std::nullopt;
  }
  return std::nullopt;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

}  // namespace

std::string UserDecimalSeparator() { return ReadInternational("sDecimal", LocaleDecimalSeparator()); }

std::string UserMeasurementSystem() { return ReadInternational("iMeasure", LocaleMeasurementSystem()); }

std::string UserInternational(const std::string& name, const std::string& def) {
  if (std::optional<std::string> value = ReadKey(name)) return *value;
  if (std::optional<std::string> value = LocaleValue(name); value && !value->empty()) return *value;
  return def;
}

int UserInternationalInt(const std::string& name, int def) {
  const std::string text = UserInternational(name, std::to_string(def));
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || n < INT_MIN || n > INT_MAX) return def;
  return static_cast<int>(n);
}

std::string LocaleMonthName(int month, bool abbreviated) {
  if (month < 1 || month > 12) return {};
  const UserLocale l(LC_TIME, LC_TIME_MASK);
  const nl_item item = static_cast<nl_item>((abbreviated ? ABMON_1 : MON_1) + (month - 1));
  if (std::optional<std::string> name = l.Text(item)) return *name;
  const std::string full = kMonths[month - 1];
  return abbreviated ? full.substr(0, 3) : full;
}

std::string LocaleDayName(int weekday, bool abbreviated) {
  if (weekday < 1 || weekday > 7) return {};
  // The C library counts from Sunday.
  const int fromSunday = weekday % 7;
  const UserLocale l(LC_TIME, LC_TIME_MASK);
  const nl_item item = static_cast<nl_item>((abbreviated ? ABDAY_1 : DAY_1) + fromSunday);
  if (std::optional<std::string> name = l.Text(item)) return *name;
  const std::string full = kDays[weekday - 1];
  return abbreviated ? full.substr(0, 3) : full;
}

}  // namespace kadro::platform
