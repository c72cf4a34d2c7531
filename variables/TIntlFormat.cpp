#include "variables/TIntlFormat.h"

#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"

TIntlFormat::TIntlFormat(int mode) {
  if (mode == 0) {
    Century = kadro::platform::GetLocalTime().wYear / 100 * 100;
  } else if (mode == 1) {
    ReadWindowsIntl(*this);
  }
}

void ReadWindowsIntl(TIntlFormat& r) {
  // The settings' own defaults; the regional-settings store of the platform layer replaces them
  // once it answers.
  r.CurrencyPos = 0;
  r.CurrDigits = 2;
  r.NegCurrency = 0;
  r.CurrencySymbol = "";
  r.ThousandSep = ",";
  r.DecimalSep = ".";
  r.LeadingZero = 0;
  r.Digits = 2;
  r.ShortDate = kadro::platform::ToUpperAscii("DD.MM.YY");
  r.TimeSep = ":";
  r.AMText = "AM";
  r.PMText = "PM";
  r.TwentyFourHour = 0;
  r.TimeLeadingZero = 0;
  r.ShowSeconds = r.ShowMinutes = r.ShowHours = 1;
}
