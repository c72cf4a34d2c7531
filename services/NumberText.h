// Decimal separators of number texts.
#pragma once

#include <string>

// The user's decimal separator (first character), def when the settings give none.
std::string GetDecimalSeparator(const std::string& def);
// "." when the last "." comes after the last "," or there is no ","; else ",".
std::string DetectDecimalSeparator(const std::string& number);
// Rewrites a number from one decimal convention into the other, dropping thousands separators.
std::string NormalizeNumberText(const std::string& number);
