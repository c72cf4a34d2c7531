// The working record of regional settings through which pictures write and read numbers, dates
// and times, and from which new pictures take their default texts.
#pragma once

#include <string>

struct TIntlFormat {
  // Mode 0: built-in values; mode 1: the user's regional settings; other modes leave the
  // defaults of the fields below.
  explicit TIntlFormat(int mode = 0);

  std::string ShortDate = "MM/DD/YY";
  int TwentyFourHour = 1;
  std::string TimeSep = ":";
  std::string AMText = "AM";
  std::string PMText = "PM";
  int TimeLeadingZero = 1;
  std::string ThousandSep = ",";
  std::string DecimalSep = ".";
  int Digits = 2;
  int LeadingZero = 1;
  int CurrencyPos = 0;
  int NegCurrency = 0;
  std::string CurrencySymbol = "$";
  int CurrDigits = 2;
  int Century = 2000;
  int ShowSeconds = 1;
  int ShowMinutes = 1;
  int ShowHours = 1;
};

// Fills the record from the user's regional settings (with the documented defaults where a
// setting is missing).
void ReadWindowsIntl(TIntlFormat& record);
