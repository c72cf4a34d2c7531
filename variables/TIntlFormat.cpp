/*
 * Fills a record of regional settings and hands its parts back in groups: number separators,
 * currency, date picture and time fields. The constructor can start it from the user's Windows
 * settings, and the setters then replace one group at a time. Texts written here pass through Fit,
 * which bounds their length in bytes. DefaultTimePicture turns the stored time fields into a
 * picture text.
 */
#include "variables/TIntlFormat.h"

#include <cctype>

#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"
#include "platform/registry/International.h"

namespace {

// A text cut to the room of a buffer of that size (the terminator takes one byte); a
// character is never split.
std::string Fit(const std::string& text, size_t size) {
  // The size must be at least 1, or the subtraction wraps. With size 5 four bytes remain, so two
  // euro signs of three bytes each are cut to one.
  return std::string(kadro::platform::CutUtf8(text, size - 1));
}

}  // namespace

TIntlFormat::TIntlFormat(int mode) {
  if (mode == 0) {
    // Integer division drops the last two digits: 2025 / 100 * 100 gives 2000. Modes other than 0
    // and 1 leave the defaults of the record.
    Century = kadro::platform::GetLocalTime().wYear / 100 * 100;
  } else if (mode == 1) {
    ReadWindowsIntl(*this);
  }
}

void ReadWindowsIntl(TIntlFormat& r) {
  using kadro::platform::UserInternational;
  using kadro::platform::UserInternationalInt;
  r.CurrencyPos = UserInternationalInt("iCurrency", 0);
  r.CurrDigits = UserInternationalInt("iCurrDigits", 2);
  r.NegCurrency = UserInternationalInt("iNegCurr", 0);
  r.CurrencySymbol = Fit(UserInternational("sCurrency", ""), TIntlFormat::TextSize);
  r.ThousandSep = Fit(UserInternational("sThousand", ","), TIntlFormat::TextSize);
  r.DecimalSep = Fit(UserInternational("sDecimal", "."), TIntlFormat::TextSize);
  r.LeadingZero = UserInternationalInt("iLzero", 0);
  r.Digits = UserInternationalInt("iDigits", 2);
  // Upper-casing ASCII letters keeps the byte length, so it may follow the cut.
  r.ShortDate = kadro::platform::ToUpperAscii(Fit(UserInternational("sShortDate", "DD.MM.YY"), TIntlFormat::ShortDateSize));
  r.TimeSep = Fit(UserInternational("sTime", ":"), TIntlFormat::TimeSepSize);
  r.AMText = Fit(UserInternational("s1159", "AM"), TIntlFormat::TextSize);
  r.PMText = Fit(UserInternational("s2359", "PM"), TIntlFormat::TextSize);
  r.TwentyFourHour = UserInternationalInt("iTime", 0);
  r.TimeLeadingZero = UserInternationalInt("iTLZero", 0);
  // These three are not looked up; all parts of the time start out shown.
  r.ShowSeconds = r.ShowMinutes = r.ShowHours = 1;
}

// Passing TextSize + 1 lets Fit keep TextSize bytes, one more than ReadWindowsIntl keeps.
void SetNumberSeparators(TIntlFormat& r, const std::string& thousands, const std::string& decimal,
                         int decimals, int leadingZero) {
  r.ThousandSep = Fit(thousands, TIntlFormat::TextSize + 1);
  r.DecimalSep = Fit(decimal, TIntlFormat::TextSize + 1);
  r.Digits = decimals;
  r.LeadingZero = leadingZero;
}

void GetNumberSeparators(const TIntlFormat& r, std::string& thousands, std::string& decimal, int& decimals,
                         int& leadingZero) {
  thousands = r.ThousandSep;
  decimal = r.DecimalSep;
  decimals = r.Digits;
  leadingZero = r.LeadingZero;
}

void SetDatePicture(TIntlFormat& r, const std::string& picture) {
  std::string text = Fit(picture, TIntlFormat::ShortDateSize);
  for (char& c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only these letters are raised; other text keeps its case, so "dd de mm" becomes "DD De MM".
    if (u == 'D' || u == 'J' || u == 'M' || u == 'N' || u == 'W' || u == 'Y') c = u;
  }
  r.ShortDate = text;
}

// Overwrites the whole group. To change a single field, start from GetTimeFields and pass the
// altered copy back.
void SetTimeFields(TIntlFormat& r, const TIntlTimeFields& f) {
  r.TwentyFourHour = f.TwentyFourHour;
  r.TimeSep = Fit(f.Separator, TIntlFormat::TimeSepSize + 1);
  r.AMText = Fit(f.AMText, TIntlFormat::TextSize + 1);
  r.PMText = Fit(f.PMText, TIntlFormat::TextSize + 1);
  r.TimeLeadingZero = f.LeadingZero;
  r.ShowSeconds = f.ShowSeconds;
  r.ShowMinutes = f.ShowMinutes;
  r.ShowHours = f.ShowHours;
}

TIntlTimeFields GetTimeFields(const TIntlFormat& r) {
  TIntlTimeFields f;
  f.TwentyFourHour = r.TwentyFourHour;
  f.Separator = r.TimeSep;
  f.AMText = r.AMText;
  f.PMText = r.PMText;
  f.LeadingZero = r.TimeLeadingZero;
  f.ShowSeconds = r.ShowSeconds;
  f.ShowMinutes = r.ShowMinutes;
  f.ShowHours = r.ShowHours;
  return f;
}

TIntlCurrencyFields GetCurrencyFields(const TIntlFormat& r) {
  // The values are matched by position, so their order has to follow the members of
  // TIntlCurrencyFields.
  return TIntlCurrencyFields{r.CurrencyPos, r.CurrencySymbol, r.CurrDigits, r.NegCurrency};
}

// A 12-hour record without leading zero, with ":" and both texts set, gives "h:mm{AM,PM}".
std::string DefaultTimePicture(const TIntlFormat& r, bool withSeconds) {
  const std::string hour = r.TwentyFourHour ? (r.TimeLeadingZero ? "HH" : "H") : (r.TimeLeadingZero ? "hh" : "h");
  std::string text = hour + r.TimeSep + "mm";
  if (withSeconds) text += r.TimeSep + "ss";
  std::string designators;
  // Kept apart until the end, so that the replacement below cannot touch the braces, the comma or
  // the texts.
  if (!r.AMText.empty() && !r.PMText.empty()) designators = "{" + r.AMText + "," + r.PMText + "}";
  // Without a colon in the separator, each byte other than h, m and s becomes one: "HH.mm.ss"
  // turns into "HH:mm:ss".
  if (text.find(':') == std::string::npos) {
    for (char& c : text) {
      const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (u != 'H' && u != 'M' && u != 'S') c = ':';
    }
  }
  return text + designators;
}
