// The user's regional settings: the registry key "Control Panel\International" of the current
// user, each value defaulting to what the process locale says.
#pragma once

#include <string>

namespace kadro::platform {

inline constexpr const char* InternationalKey = "Control Panel\\International";

// "sDecimal": the decimal separator.
std::string UserDecimalSeparator();
// "iMeasure": "0" metric, "1" U.S. (LOCALE_IMEASURE).
std::string UserMeasurementSystem();

// One value of the key by its name ("sShortDate", "sLongDate", "sTimeFormat", "sThousand",
// "iDigits" ...). Date and time values are pictures: "dddd, MMMM d, yyyy", "HH:mm:ss". A value the key lacks comes
// from the process locale; a setting the locale does not give (or the plain "C" locale, which
// states no regional conventions) answers def.
std::string UserInternational(const std::string& name, const std::string& def);
// The same for the numeric values, which the key stores as text; text that is no number gives def.
int UserInternationalInt(const std::string& name, int def);

// Month (1 to 12) and weekday (1 Monday to 7 Sunday) names of the process locale, in UTF-8;
// English names when the locale has none.
std::string LocaleMonthName(int month, bool abbreviated);
std::string LocaleDayName(int weekday, bool abbreviated);

}  // namespace kadro::platform
