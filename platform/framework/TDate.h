// The class framework's calendar date and time of day. A TDate is a day number (Julian day);
// a TTime is seconds since 1 January 1901, 00:00 local time.
#pragma once

#include <cstdint>
#include <string>

class TDate {
 public:
  // Today (local time).
  TDate();
  // day 1-31, month 1-12, four-digit year. An impossible date gives an invalid TDate.
  TDate(unsigned day, unsigned month, unsigned year);
  static TDate FromJulian(uint32_t julian);

  bool IsValid() const { return julian_ != 0; }
  uint32_t Julian() const { return julian_; }
  unsigned DayOfMonth() const;
  unsigned Month() const;
  unsigned Year() const;
  // 1 Monday .. 7 Sunday.
  unsigned WeekDay() const;
  unsigned DayOfYear() const;
  static bool IsLeapYear(unsigned year);
  static unsigned DaysInMonth(unsigned month, unsigned year);

  TDate& operator+=(int days) {
    julian_ += days;
    return *this;
  }
  friend TDate operator+(TDate d, int days) { return d += days; }
  friend long operator-(const TDate& a, const TDate& b) { return long(a.julian_) - long(b.julian_); }
  friend auto operator<=>(const TDate&, const TDate&) = default;

  // "YYYY-MM-DD".
  std::string AsIsoString() const;

 private:
  void Split(unsigned& d, unsigned& m, unsigned& y) const;
  uint32_t julian_ = 0;
};

class TTime {
 public:
  // Now.
  TTime();
  TTime(const TDate& date, unsigned hour = 0, unsigned minute = 0, unsigned second = 0);
  explicit TTime(uint32_t secondsSince1901) : seconds_(secondsSince1901) {}

  uint32_t Seconds() const { return seconds_; }
  unsigned Hour() const { return (seconds_ % 86400) / 3600; }
  unsigned Minute() const { return (seconds_ % 3600) / 60; }
  unsigned Second() const { return seconds_ % 60; }
  TDate Date() const;

  friend auto operator<=>(const TTime&, const TTime&) = default;

 private:
  uint32_t seconds_ = 0;
};
