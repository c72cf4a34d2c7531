// The working record of regional settings through which pictures write and read numbers, dates
// and times, and from which new pictures take their default texts.
#pragma once

#include <string>

struct TIntlFormat {
  // Mode 0: built-in values; mode 1: the user's regional settings; other modes leave the
  // defaults of the fields below.
  explicit TIntlFormat(int mode = 0);

  // The texts keep the capacities of the settings they come from (one byte of each buffer
  // being the terminator): 29 bytes of date picture, 2 of time separator, 4 of the others.
  static constexpr size_t ShortDateSize = 30, TimeSepSize = 3, TextSize = 5;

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
// setting is missing): currency, numbers, date, time.
void ReadWindowsIntl(TIntlFormat& record);

void SetNumberSeparators(TIntlFormat& record, const std::string& thousands, const std::string& decimal,
                         int decimals, int leadingZero);
void GetNumberSeparators(const TIntlFormat& record, std::string& thousands, std::string& decimal,
                         int& decimals, int& leadingZero);
// Copies at most 29 bytes and upper-cases the date letters D, J, M, N, W and Y.
void SetDatePicture(TIntlFormat& record, const std::string& picture);

struct TIntlTimeFields {
  int TwentyFourHour = 1;
  std::string Separator = ":";
  std::string AMText, PMText;
  int LeadingZero = 0;
  int ShowSeconds = 1, ShowMinutes = 1, ShowHours = 1;
};
void SetTimeFields(TIntlFormat& record, const TIntlTimeFields& fields);
TIntlTimeFields GetTimeFields(const TIntlFormat& record);

struct TIntlCurrencyFields {
  int Position = 0;
  std::string Symbol;
  int Digits = 2;
  int Negative = 0;
};
TIntlCurrencyFields GetCurrencyFields(const TIntlFormat& record);

// The time picture the record's settings stand for: the hour token (HH, H, hh or h), the
// separator, "mm" (and separator and "ss" with seconds), and "{AM,PM}" when both designators
// are set; a separator that is no ":" is written as ":" so that the picture stays readable.
std::string DefaultTimePicture(const TIntlFormat& record, bool withSeconds);
