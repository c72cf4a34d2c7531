/*
 * Converts between calendar dates and Julian day numbers in integer arithmetic, so that comparing
 * dates or adding days is plain arithmetic on one number. Day, month and year are worked out
 * afresh by Split at each request. TTime builds on this, counting seconds from the day number of 1
 * January 1901.
 */
#include "platform/framework/TDate.h"

#include "platform/core/SystemTime.h"

#include <cstdio>

namespace {

// Julian day number of 1 January 1901.
constexpr uint32_t kJulian1901 = 2415386;

// Gregorian calendar date to Julian day number (valid for all years after 1582).
uint32_t ToJulian(unsigned d, unsigned m, unsigned y) {
  // January and February count as months 10 and 11 of the previous year, which puts the leap day
  // last. March is month 0, and April gives (153 * 1 + 2) / 5 = 31 days before it.
  const int a = (14 - int(m)) / 12;
  const int yy = int(y) + 4800 - a;
  const int mm = int(m) + 12 * a - 3;
  return static_cast<uint32_t>(int(d) + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

}  // namespace

bool TDate::IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned TDate::DaysInMonth(unsigned month, unsigned year) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDate::TDate() {
  const SYSTEMTIME now = kadro::platform::GetLocalTime();
  julian_ = ToJulian(now.wDay, now.wMonth, now.wYear);
}

TDate::TDate(unsigned day, unsigned month, unsigned year) {
  // A refused date keeps day number 0, which IsValid reports as invalid. A month of 13 has 0 days,
  // so no day passes.
  if (year < 1600 || day < 1 || day > DaysInMonth(month, year)) return;
  julian_ = ToJulian(day, month, year);
}

TDate TDate::FromJulian(uint32_t julian) {
  // Any fixed date serves here; the default constructor would read the clock.
  TDate d(1, 1, 2000);
  d.julian_ = julian;
  return d;
}

void TDate::Split(unsigned& d, unsigned& m, unsigned& y) const {
  const int a = int(julian_) + 32044;
  // Centuries first, at 146097 days per 400 years, then years at 1461 days per four.
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int dd = (4 * c + 3) / 1461;
  const int e = c - 1461 * dd / 4;
  const int mm = (5 * e + 2) / 153;
  d = unsigned(e - (153 * mm + 2) / 5 + 1);
  // Month 10 becomes January (10 + 3 - 12 = 1), and the year below goes up by one.
  m = unsigned(mm + 3 - 12 * (mm / 10));
  y = unsigned(100 * b + dd - 4800 + mm / 10);
}

unsigned TDate::DayOfMonth() const {
  unsigned d, m, y;
  Split(d, m, y);
  return d;
}
unsigned TDate::Month() const {
  unsigned d, m, y;
  Split(d, m, y);
  return m;
}
unsigned TDate::Year() const {
  unsigned d, m, y;
  Split(d, m, y);
  return y;
}
// 1 January 1901 is 2415386, remainder 1, so 2: a Tuesday.
unsigned TDate::WeekDay() const { return julian_ % 7 + 1; }
unsigned TDate::DayOfYear() const { return julian_ - ToJulian(1, 1, Year()) + 1; }

std::string TDate::AsIsoString() const {
  if (!IsValid()) return {};
  unsigned d, m, y;
  Split(d, m, y);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, m, d);
  return buf;
}

TTime::TTime() {
  const SYSTEMTIME now = kadro::platform::GetLocalTime();
  *this = TTime(TDate(now.wDay, now.wMonth, now.wYear), now.wHour, now.wMinute, now.wSecond);
}

TTime::TTime(const TDate& date, unsigned hour, unsigned minute, unsigned second) {
  // Such dates leave the count at 0, the same value as 1 January 1901, 00:00.
  if (!date.IsValid() || date.Julian() < kJulian1901) return;
  seconds_ = (date.Julian() - kJulian1901) * 86400u + hour * 3600u + minute * 60u + second;
}

TDate TTime::Date() const { return TDate::FromJulian(kJulian1901 + seconds_ / 86400); }
