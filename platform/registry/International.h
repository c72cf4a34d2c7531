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

}  // namespace kadro::platform
