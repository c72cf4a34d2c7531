/*
 * Reads, checks, steps and writes dates and times according to a picture such as DD.MM.YYYY or
 * HH:mm. Parsing fills a picture object's number fields and sets Parsed; stepping, converting and
 * formatting then work from those fields, not from the text. While Parsed is set, AddStep and some
 * conversions ignore the text they are given, so the order of calls on one object matters. Date
 * arithmetic goes through a running day number, time arithmetic through the seconds of a day. The
 * pictures' letters decide the order and width of the fields, and free functions do the
 * formatting.
 */
#include "variables/TDatePicture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"
#include "platform/registry/International.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/TIntlFormat.h"

namespace {

// Whether a text may be a date or a time at all: empty (no value yet), or holding a digit.
bool HoldsNumber(const TKadroContents& value) {
  const std::string text = value.Narrow();
  return text.empty() || std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Types 1 and 3 step forward and 2 steps back. Any other type gives 0, so AddStep rewrites the
// value without moving it.
int StepOf(int incrementType) {
  if (incrementType == 1 || incrementType == 3) return 1;
  if (incrementType == 2) return -1;
  return 0;
}

int DaysInMonth(int month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  // The added 12 keeps the index inside the table for month 0, which reads December, and 13 reads
  // January.
  return days[(month - 1 + 12) % 12];
}

// Days since a fixed epoch and back (proleptic Gregorian calendar).
long ToDays(int d, int m, int y) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end, where it shifts no other month.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Days since 1 March: the term with 153 gives the uneven month lengths, as five months from
  // March have 153 days. 1 March gives 0 and 1 January gives 306.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves the zero to 1 January 1970. That day has era 4
  // and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// Undoes ToDays step by step, so both must keep the same March-based year and the same zero day.
void FromDays(long z, int& d, int& m, int& y) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // The leap days are taken out before dividing by 365; otherwise the last days of a long span
  // would land in the next year.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month index 0 is March, so 10 and 11 are January and February, which the next line moves into
  // the following calendar year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Two-digit years turn over at 80: 79 becomes 2079 and 80 becomes 1980. Years from 100 on stay as
// they are.
int FullYear(int year) {
  if (year >= 100) return year;
  return year < 80 ? 2000 + year : 1900 + year;
}

std::string Pad(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s = "0" + s;
  return s;
}

bool IsDateLetter(char c) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c == 'D' || c == 'M' || c == 'Y' || c == 'J' || c == 'W' || c == 'N';
}

}  // namespace

bool IsValidDate(int day, int month, int year) {
  // The month is tested before DaysInMonth is asked, so its table sees real months only.
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year) && year > 0;
}

int DayOfYear(int day, int month, int year) { return static_cast<int>(ToDays(day, month, year) - ToDays(1, 1, year)) + 1; }

int WeekDay(int day, int month, int year) {
  const long z = ToDays(day, month, year);  // 0 is Thursday 1 January 1970
  // Answers 1 for Monday to 7 for Sunday: day number 0, a Thursday, gives (0 + 7 + 3) % 7 + 1 = 4.
  // The first added 7 is for days before 1970, where % leaves a negative rest.
  return static_cast<int>(((z % 7) + 7 + 3) % 7) + 1;
}

// Weeks begin on Monday, and the offset depends on the weekday of 1 January; entry 0 is unused
// because WeekDay starts at 1. If the year begins on a Thursday, day 1 gives (1 + 9) / 7 = 1. If
// it begins on a Friday, day 1 gives (1 + 3) / 7 = 0 and the Monday after it, day 4, gives 1.
int WeekNumber(int day, int month, int year) {
  static const int offsets[] = {0, 6, 7, 8, 9, 3, 4, 5};
  return (DayOfYear(day, month, year) + offsets[WeekDay(1, 1, year)]) / 7;
}

// ---------------------------------------------------------------------------------------------
// TCalendarPicture

void TCalendarPicture::AllocateValues(int count) {
  ValueCount = count;
  // One slot more than the count makes the indexes 0 to count valid. Values stored earlier are
  // wiped to 0.
  for (std::vector<int>& slots : Slots) slots.assign(static_cast<size_t>(count) + 1, 0);
}

// An index outside the slots is ignored. Fields() gives the addresses of the three numbers to
// save, so this one loop serves each kind of calendar picture.
void TCalendarPicture::StoreValueAt(int i) {
  if (i < 0 || static_cast<size_t>(i) >= Slots[0].size()) return;
  const std::array<int*, 3> fields = Fields();
  for (size_t f = 0; f < fields.size(); ++f) Slots[f][static_cast<size_t>(i)] = *fields[f];
}

void TCalendarPicture::LoadValueAt(int i) {
  if (i < 0 || static_cast<size_t>(i) >= Slots[0].size()) return;
  const std::array<int*, 3> fields = Fields();
  for (size_t f = 0; f < fields.size(); ++f) *fields[f] = Slots[f][static_cast<size_t>(i)];
  // The numbers no longer stem from a parsed text, so the next call that looks at Parsed reads its
  // text again.
  Parsed = false;
}

// ---------------------------------------------------------------------------------------------
// TDatePicture

TDatePicture::TDatePicture() : TDatePicture(TIntlFormat(1).ShortDate) {}

TDatePicture::TDatePicture(const std::string& text) {
  Type = PictureDate;
  Text = text;
}

std::unique_ptr<TPicture> TDatePicture::Clone() const { return std::make_unique<TDatePicture>(*this); }

// Brings the text into the form number/number/number, then hands the numbers out in the picture's
// order of D, M and Y. What the text leaves out comes from today's date. Results are not checked
// here: a day of 45 stays 45 for IsValid to refuse.
void TDatePicture::ParseDate(const std::string& input) {
  const SYSTEMTIME now = kadro::platform::GetLocalTime();
  // Characters after the 19th are ignored.
  const std::string text = input.substr(0, 19);
  std::string upper;
  for (char c : Text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The order of day, month and year is that of their first appearance in the picture.
  std::string order;
  for (char c : upper)
    if ((c == 'D' || c == 'M' || c == 'Y') && order.find(c) == std::string::npos) order += c;
  std::vector<int> numbers;
  std::vector<bool> present;
  bool digitsOnly = !text.empty();
  for (char c : text) digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(c));
  std::string joined;
  if (!digitsOnly) {
    // With any separator in the text, its digit groups alone count, whatever the picture's own
    // separators: "12.5.24" becomes 12/5/24.
    for (char c : text) joined += std::isdigit(static_cast<unsigned char>(c)) ? c : '/';
  } else if (text.size() == upper.size()) {
    for (size_t i = 0; i < upper.size(); ++i) {
      const char p = upper[i];
      if (p == 'D' || p == 'M' || p == 'Y' || p == 'W') {
        joined += text[i];
        if (i + 1 < upper.size() && upper[i + 1] != p &&
            (upper[i + 1] == 'D' || upper[i + 1] == 'M' || upper[i + 1] == 'Y' || upper[i + 1] == 'W'))
          joined += '/';
      } else {
        joined += '/';
      }
    }
  } else {
    // Digits only, but of another length than the picture: each field takes a width from the
    // picture. "31122024" under DD.MM.YYYY is cut 2, 2, 4.
    size_t pos = 0;
    for (char f : order) {
      const size_t at = upper.find(f);
      int width = 1;
      // A picture shorter than the text has single letters standing for two digits, so "311224"
      // under D.M.Y is cut 2, 2, 2.
      const bool shorter = upper.size() < text.size();
      if (f == 'Y')
        width = upper.compare(at, 4, "YYYY") == 0 ? 4 : (shorter || upper.compare(at, 2, "YY") == 0 ? 2 : 1);
      else
        width = upper.compare(at, 2, std::string(2, f)) == 0 || shorter ? 2 : 1;
      if (!joined.empty()) joined += '/';
      // std::string::substr throws for a start past the end, so the start is held at the size. The
      // piece is then empty, and its field counts as left out.
      joined += text.substr(std::min(pos, text.size()), static_cast<size_t>(width));
      pos += static_cast<size_t>(width);
    }
  }
  size_t pos = 0;
  // At most three numbers are taken, and empty stretches between slashes do not count as numbers.
  while (numbers.size() < 3 && pos <= joined.size()) {
    while (pos < joined.size() && joined[pos] == '/') ++pos;
    if (pos >= joined.size()) break;
    size_t end = pos;
    while (end < joined.size() && joined[end] != '/') ++end;
    numbers.push_back(std::atoi(joined.substr(pos, end - pos).c_str()));
    pos = end;
  }
  // A picture without a day or month letter means the first: MM/YY names the first day of its
  // month.
  int day = order.find('D') == std::string::npos ? 1 : -1;
  int month = order.find('M') == std::string::npos ? 1 : -1;
  int year = 0;
  bool yearGiven = false;
  for (size_t i = 0; i < order.size(); ++i) {
    const bool have = i < numbers.size();
    const int v = have ? numbers[i] : -1;
    if (order[i] == 'D') day = have ? v : now.wDay;
    if (order[i] == 'M') month = have ? v : now.wMonth;
    if (order[i] == 'Y') {
      year = have ? v : now.wYear;
      yearGiven = true;
    }
  }
  if (!yearGiven) year = 0;
  if (year < 100 && year > 0) year = FullYear(year);
  // A day or month of 0 counts as left out and becomes today's.
  if (day <= 0) day = now.wDay;
  if (month <= 0) month = now.wMonth;
  if (year == 0) year = now.wYear;
  Day = day;
  Month = month;
  Year = year;
  Parsed = true;
}

std::string FormatDate(const TIntlFormat& record, int day, int month, int year, int dayOfYear, int week) {
  year = FullYear(year);
  // An impossible date still gets written. Its numbers print as they are, while the names fall
  // back to weekday 1 and month 1, so the name lookups get an index in range.
  const bool valid = IsValidDate(day, month, year);
  const int weekday = valid ? WeekDay(day, month, year) : 1;
  const int m = month >= 1 && month <= 12 ? month : 1;
  const std::string& picture = record.ShortDate;
  std::string out;
  // The token of one run of a date letter; other runs (Y, YYY, DDDDD, NN ...) write nothing.
  const auto token = [&](char letter, size_t run) {
    switch (letter) {
      case 'D':
        if (run == 1) out += std::to_string(day);
        if (run == 2) out += Pad(day, 2);
        if (run == 3) out += kadro::platform::LocaleDayName(weekday, true);
        if (run == 4) out += kadro::platform::LocaleDayName(weekday, false);
        break;
      case 'M':
        if (run == 1) out += std::to_string(month);
        if (run == 2) out += Pad(month, 2);
        if (run == 3) out += kadro::platform::LocaleMonthName(m, true);
        if (run == 4) out += kadro::platform::LocaleMonthName(m, false);
        break;
      case 'Y':
        if (run == 2) out += Pad(year % 100, 2);
        if (run == 4) out += Pad(year, 4);
        break;
      case 'J':
        // The run length is a least width, not a limit: day 5 prints as 005 under JJJ, and day 200
        // prints in full under J.
        if (run <= 3) out += Pad(dayOfYear, static_cast<int>(run));
        break;
      case 'W':
        if (run <= 2) out += Pad(week, static_cast<int>(run));
        break;
      case 'N':
        if (run == 1) out += std::to_string(weekday);
        break;
    }
  };
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (!IsDateLetter(c)) {
      // A multi-byte character is copied whole.
      size_t n = 1;
      if (static_cast<unsigned char>(c) >= 0xC0)
        while (i + n < picture.size() && (static_cast<unsigned char>(picture[i + n]) & 0xC0) == 0x80) ++n;
      out.append(picture, i, n);
      i += n;
      continue;
    }
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Upper and lower case count as one letter, so "dD" is a run of two.
    size_t run = 0;
    while (i + run < picture.size() && std::toupper(static_cast<unsigned char>(picture[i + run])) == u) ++run;
    token(u, run);
    i += run;
  }
  return out;
}

std::string TDatePicture::FormatDate() const {
  TIntlFormat record(0);
  SetDatePicture(record, Text);
  // The checks and counts below need the full year, while the raw one is passed on because the
  // free function expands it itself. An impossible date gets 0 for day of year and week.
  const int year = FullYear(Year);
  const bool valid = IsValidDate(Day, Month, year);
  return ::FormatDate(record, Day, Month, Year, valid ? DayOfYear(Day, Month, year) : 0,
                      valid ? WeekNumber(Day, Month, year) : 0);
}

// Without strict, any picture passes. With it, D, M and Y must each have one field, the separators
// must be one and the same character, three at most, and names such as DDD are refused because a D
// field holds two letters.
bool TDatePicture::IsValidPicture(const std::string& picture, bool strict) {
  if (!strict) return true;
  std::string seen;     // kinds that have started a run
  char separator = 0;   // the one separator character of the picture
  int separators = 0;
  char fieldKind = 0;   // the kind of the current field, 0 at a field's start
  int run = 0;
  const auto limit = [](char k) { return k == 'J' ? 3 : (k == 'Y' ? 4 : 2); };
  for (size_t i = 0; i < picture.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(picture[i])));
    if (std::string("MDYJWN./-").find(c) == std::string::npos) return false;
    if (c == '.' || c == '/' || c == '-') {
      if (separator && separator != c) return false;
      separator = c;
      if (++separators > 3) return false;
      fieldKind = 0;
      run = 0;
      continue;
    }
    if (fieldKind == 0) {
      // A letter may open one field only, so DD.MM.DD fails here.
      if (seen.find(c) != std::string::npos) return false;
      seen += c;
      fieldKind = c;
      run = 1;
    } else {
      // A field opened by a single letter has not been closed, so DMY fails at its M.
      if (c != fieldKind) return false;
      if (++run > limit(c)) return false;
    }
    // From the second letter of a D, M or Y run on, a different character starts a new field
    // (DDMMYY, YYYYMMDD), while DMY stays one field of mixed letters.
    if (run >= 2 && (c == 'D' || c == 'M' || c == 'Y') && i + 1 < picture.size() &&
        std::toupper(static_cast<unsigned char>(picture[i + 1])) != c) {
      // At the second D of DDMMYY the field closes, and the M that follows opens its own.
      fieldKind = 0;
      run = 0;
    }
  }
  return seen.find('D') != std::string::npos && seen.find('M') != std::string::npos &&
         seen.find('Y') != std::string::npos;
}

std::unique_ptr<TValidator> TDatePicture::MakeValidator() { return std::make_unique<TDateValidator>(this); }

bool TDatePicture::IsValid(const TKadroContents& value) {
  // Reading fills what a text leaves out with today's: a text without a single number names no
  // date at all and is no value of the picture (given from outside it printed as today's date).
  if (!HoldsNumber(value)) return false;
  ParseDate(value.Narrow());
  if (IsValidDate(Day, Month, Year)) return true;
  // ParseDate has set Parsed, so a later AddStep or Convert works from these fields even after a
  // refusal. They are therefore brought into range: 45.13 becomes day 31 of month 12.
  Month = Month < 1 ? 1 : (Month > 12 ? 12 : Month);
  Day = Day < 1 ? 1 : (Day > 31 ? 31 : Day);
  return false;
}

int TDatePicture::GetSampleValue(TKadroContents& out, bool force) {
  if (LabelPreviewRendering || force) {
    const SYSTEMTIME now = kadro::platform::GetLocalTime();
    return FormatValue(out, TPictureValue::FromDate(now.wDay, now.wMonth, now.wYear));
  }
  // Outside a preview the picture itself serves as the sample.
  out = TKadroContents(Text);
  return 0;
}

// Compares day numbers, so 31.01.2024 comes before 01.02.2024. The picture's own fields are used
// for parsing: afterwards they hold b with Parsed set, and a following AddStep would start from
// there.
int TDatePicture::CompareValues(const TKadroContents& a, const TKadroContents& b) {
  ParseDate(a.Narrow());
  const long da = ToDays(Day, Month, Year);
  ParseDate(b.Narrow());
  const long db = ToDays(Day, Month, Year);
  return da > db ? 1 : (da < db ? -1 : 0);
}

// Steps the year, then the month, then the days. After the year and the month the day is lowered
// until it exists: 31 January 2024 plus one month is 29 February, and 29 February 2024 plus one
// year is 28 February 2025. The lowered day stays, so a further month gives 29 March.
int TDatePicture::AddStep(TKadroContents& value, const TVarIncrement& inc, int incrementType) {
  if (!Parsed) ParseDate(value.Narrow());
  const int step = StepOf(incrementType);
  Year += step * inc.StepYear;
  Month = Month < 1 ? 1 : (Month > 12 ? 12 : Month);
  Day = Day < 1 ? 1 : (Day > 31 ? 31 : Day);
  while (Day > 1 && !IsValidDate(Day, Month, Year)) --Day;
  // Months count from 0 here, and the division rounds down for negative values too: January less
  // one month is -1, which takes one year off and gives month 12.
  int months = (Month - 1) + step * inc.StepMon;
  Year += months >= 0 ? months / 12 : -((11 - months) / 12);
  Month = ((months % 12) + 12) % 12 + 1;
  while (Day > 1 && !IsValidDate(Day, Month, Year)) --Day;
  // Going through the day number lets a step of days cross the ends of months and years.
  FromDays(ToDays(Day, Month, Year) + static_cast<long>(step) * inc.StepDay, Day, Month, Year);
  value = TKadroContents(FormatDate());
  return 0;
}

int TDatePicture::FormatValue(TKadroContents& out, const TPictureValue& value) {
  Day = value.Day;
  Month = value.Month;
  Year = value.Year;
  out = TKadroContents(FormatDate());
  return 0;
}

int TDatePicture::Normalize(TKadroContents value, TKadroContents& out) {
  // Reads the text each time, even with Parsed set.
  ParseDate(value.Narrow());
  out = TKadroContents(FormatDate());
  return 0;
}

int TDatePicture::Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) {
  // With Parsed set, the fields already hold the value and the text is ignored. Otherwise the
  // input picture reads the text, since it knows the order of its day and month; a picture that is
  // not a date picture, or none, leaves the reading to this one.
  if (!Parsed) {
    auto* source = dynamic_cast<TDatePicture*>(inputPicture);
    if (!source) source = this;
    source->ParseDate(in.Narrow());
    Day = source->Day;
    Month = source->Month;
    Year = source->Year;
  }
  out = TKadroContents(FormatDate());
  return 0;
}

// ---------------------------------------------------------------------------------------------
// TTimePicture

namespace {

// The designator brackets of a picture: the first "{" (else "(") and the first "}" (else ")").
void Brackets(const std::string& p, size_t& open, size_t& close) {
  open = p.find('{');
  if (open == std::string::npos) open = p.find('(');
  close = p.find('}');
  if (close == std::string::npos) close = p.find(')');
}

// The picture without its bracketed designator part: letters written there (the "M" of "PM",
// the "h" of a designator such as "nachm") are no time fields.
std::string OutsideBrackets(const std::string& p) {
  size_t open = 0, close = 0;
  Brackets(p, open, close);
  // Without an opening bracket the picture is returned whole. An opening bracket that is not
  // closed after it hides the rest of the picture.
  if (open == std::string::npos) return p;
  if (close == std::string::npos || close < open) return p.substr(0, open);
  // Blanks take the place of the bracketed part, so that letters on both sides of it do not join
  // into one field.
  return p.substr(0, open) + std::string(close - open + 1, ' ') + p.substr(close + 1);
}

void SplitDesignators(const std::string& text, std::string& am, std::string& pm) {
  // A comma is looked for first, then a slash. With neither, both texts stay as the caller set
  // them.
  size_t split = text.find(',');
  if (split == std::string::npos) split = text.find('/');
  if (split == std::string::npos) return;
  am = std::string(kadro::platform::CutUtf8(text.substr(0, split), 4));
  pm = std::string(kadro::platform::CutUtf8(text.substr(split + 1), 4));
}

}  // namespace

void ApplyTimePicture(const std::string& p, TIntlFormat& r) {
  const std::string outside = OutsideBrackets(p);
  const bool h12 = p.find("h12") != std::string::npos, h24 = p.find("h24") != std::string::npos;
  // A small h outside the brackets asks for the twelve-hour clock; h12 or h24 in the picture
  // overrules that.
  r.TwentyFourHour = outside.find('h') == std::string::npos;
  if (h12) r.TwentyFourHour = 0;
  else if (h24) r.TwentyFourHour = 1;
  r.TimeLeadingZero = outside.find("hh") != std::string::npos || outside.find("HH") != std::string::npos;
  r.ShowSeconds = outside.find_first_of("sS") != std::string::npos;
  r.ShowHours = outside.find_first_of("hH") != std::string::npos;
  r.ShowMinutes = outside.find_first_of("mM") != std::string::npos;
  r.TimeSep = ":";
  if (const size_t first = outside.find_first_of("HhMmSs"); first != std::string::npos) {
    // The separator is the one character after the first field: index 1 in "h:mm", 2 in "HH:mm"
    // and 3 in "h12:mm". Where the picture ends there, the colon set above remains.
    const size_t at = first + (r.TimeLeadingZero ? 2 : (h12 || h24 ? 3 : 1));
    if (at < outside.size()) r.TimeSep = outside.substr(at, 1);
  }
  r.AMText.clear();
  r.PMText.clear();
  size_t open = 0, close = 0;
  Brackets(p, open, close);
  // The designators are read between the brackets. A picture without brackets is split as a whole
  // only if it holds no time letter.
  if (open != std::string::npos && close != std::string::npos && close > open)
    SplitDesignators(p.substr(open + 1, close - open - 1), r.AMText, r.PMText);
  else if (p.find_first_of("HhMmSs") == std::string::npos)
    SplitDesignators(p, r.AMText, r.PMText);
}

// Compares the opening bracket with the earliest time letter found outside the brackets: true for
// "{AM,PM} h:mm", false for "h:mm {AM,PM}". Without a bracket the answer is false.
bool DesignatorFirst(const std::string& p) {
  size_t open = 0, close = 0;
  Brackets(p, open, close);
  size_t best = std::string::npos;
  for (const char letter : std::string("HhMmSs")) {
    const size_t at = p.find(letter);
    if (at == std::string::npos) continue;
    if (at == 0) {
      best = 0;
      break;
    }
    const bool outside = open == std::string::npos || at < open || (close != std::string::npos && at > close);
    if (outside && (best == std::string::npos || at < best)) best = at;
  }
  return open != std::string::npos && open < best;
}

std::string FormatTime(const TIntlFormat& r, int hour, int minute, int second, bool designatorFirst) {
  int h = hour;
  // On the twelve-hour clock hour 0 shows as 12 and hour 13 as 1, while 12 itself stays.
  if (!r.TwentyFourHour) h = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
  const std::string hourText = r.TimeLeadingZero ? Pad(h, 2) : std::to_string(h);
  // A 24-hour picture puts its second text behind the time at every hour, so that one can hold a
  // fixed word.
  const std::string designator = r.TwentyFourHour ? r.PMText : (hour < 12 ? r.AMText : r.PMText);
  const std::string& sep = r.TimeSep;
  std::string time;
  if (r.ShowHours && r.ShowMinutes && r.ShowSeconds) time = hourText + sep + Pad(minute, 2) + sep + Pad(second, 2);
  else if (r.ShowHours && r.ShowMinutes) time = hourText + sep + Pad(minute, 2);
  else if (r.ShowHours && !r.ShowMinutes && !r.ShowSeconds) time = hourText;
  else if (r.ShowMinutes && !r.ShowHours && !r.ShowSeconds) return Pad(minute, 2);
  else if (r.ShowSeconds && !r.ShowHours && !r.ShowMinutes) return Pad(second, 2);
  // Any other mix (hours and seconds, minutes and seconds) shows the designator alone.
  else return hour < 12 ? r.AMText : r.PMText;
  if (designatorFirst) return (hour < 12 ? r.AMText : r.PMText) + " " + time;
  if (!designator.empty()) time += " " + designator;
  return time;
}

void ParseTime(const TIntlFormat& r, const std::string& input, int& hour, int& minute, int& second,
               bool designatorFirst) {
  hour = minute = second = 0;
  const size_t lastDigit = input.find_last_of("0123456789");
  // What follows the last digit is taken as the designator: "10:30 PM" splits into "10:30" and "
  // PM".
  std::string designator = lastDigit == std::string::npos ? input : input.substr(lastDigit + 1);
  std::string digits = lastDigit == std::string::npos ? "" : input.substr(0, lastDigit + 1);
  if (designatorFirst && designator.find_first_not_of(' ') == std::string::npos) {
    // "PM 10:30": the designator stands before the first digit.
    const size_t firstDigit = digits.find_first_of("0123456789");
    if (firstDigit != std::string::npos) {
      designator = digits.substr(0, firstDigit);
      digits = digits.substr(firstDigit);
    }
  }
  const bool am = designator.find_first_of("aA") != std::string::npos;
  int* fields[] = {&hour, &minute, &second};
  size_t pos = 0;
  // Digit groups fill hour, minute and second in this order, and missing ones stay 0. An unbroken
  // "0630" is one group and so an hour of 630, which IsValid refuses. Nine digits at most are
  // converted, which keeps the number within an int.
  for (int f = 0; f < 3; ++f) {
    while (pos < digits.size() && !std::isdigit(static_cast<unsigned char>(digits[pos]))) ++pos;
    if (pos >= digits.size()) break;
    size_t end = pos;
    while (end < digits.size() && std::isdigit(static_cast<unsigned char>(digits[end]))) ++end;
    *fields[f] = std::atoi(digits.substr(pos, std::min<size_t>(end - pos, 9)).c_str());
    pos = end;
  }
  // 12 AM becomes 0, 1 PM becomes 13, and 12 PM stays 12, so the fields hold a 24-hour time
  // whatever the picture.
  if (!r.TwentyFourHour) {
    if (hour == 12 && am) hour = 0;
    else if (!am && hour < 12) hour += 12;
  }
}

TTimePicture::TTimePicture() : TTimePicture(DefaultTimePicture(TIntlFormat(1), true)) {}

TTimePicture::TTimePicture(const std::string& text) {
  Type = PictureTime;
  Text = text;
}

std::unique_ptr<TPicture> TTimePicture::Clone() const { return std::make_unique<TTimePicture>(*this); }

void TTimePicture::ParseTime(const std::string& input) {
  TIntlFormat record(0);
  ApplyTimePicture(Text, record);
  ::ParseTime(record, input, Hour, Minute, Second, DesignatorFirst(Text));
  Parsed = true;
}

std::string TTimePicture::FormatTime() const {
  TIntlFormat record(0);
  ApplyTimePicture(Text, record);
  return ::FormatTime(record, Hour, Minute, Second, DesignatorFirst(Text));
}

// Unlike the date's check, this one looks at the characters and fields even without strict; strict
// only adds that hours and minutes must both be there.
bool TTimePicture::IsValidPicture(const std::string& picture, bool strict) {
  std::string seen;
  int depth = 0, colons = 0, run = 0;
  char fieldKind = 0;
  for (const char ch : picture) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Inside the designator's brackets anything goes; a closing bracket with none open is no
    // designator's end but a stray character.
    if (c == '{') {
      ++depth;
      continue;
    }
    if (depth > 0) {
      if (c == '}') --depth;
      continue;
    }
    if (c == ' ') continue;
    if (c == ':') {
      if (++colons > 3) return false;
      fieldKind = 0;
      run = 0;
      continue;
    }
    if (c != 'H' && c != 'M' && c != 'S') return false;
    // Only a colon ends a field: unlike a date's, a time's letters never run into the next field.
    if (fieldKind == 0) {
      if (seen.find(c) != std::string::npos) return false;
      seen += c;
      fieldKind = c;
      run = 1;
    } else if (c != fieldKind || ++run > 2) {
      return false;
    }
  }
  if (!strict) return true;
  return seen.find('H') != std::string::npos && seen.find('M') != std::string::npos;
}

std::unique_ptr<TValidator> TTimePicture::MakeValidator() { return std::make_unique<TTimeValidator>(this); }

bool TTimePicture::IsValid(const TKadroContents& value) {
  if (!HoldsNumber(value)) return false;
  ParseTime(value.Narrow());
  // The hour is already on the 24-hour clock here. Unlike a date's, fields out of range are left
  // as they were read.
  return Hour >= 0 && Hour < 24 && Minute >= 0 && Minute < 60 && Second >= 0 && Second < 60;
}

int TTimePicture::GetSampleValue(TKadroContents& out, bool force) {
  if (LabelPreviewRendering || force) {
    const SYSTEMTIME now = kadro::platform::GetLocalTime();
    return FormatValue(out, TPictureValue::FromTime(now.wHour, now.wMinute, now.wSecond));
  }
  std::string text = Text;
  // The sample shows the first designator without its brackets: "HH:mm {AM,PM}" becomes "HH:mm
  // AM". Without a comma the bracketed part is dropped.
  if (const size_t open = text.find('{'); open != std::string::npos) {
    const size_t comma = text.find(',', open);
    text = text.substr(0, open) + (comma == std::string::npos ? "" : text.substr(open + 1, comma - open - 1));
  }
  out = TKadroContents(text);
  return 0;
}

// Compares seconds since midnight. As with dates, the fields are left holding b.
int TTimePicture::CompareValues(const TKadroContents& a, const TKadroContents& b) {
  ParseTime(a.Narrow());
  const int ta = Hour * 3600 + Minute * 60 + Second;
  ParseTime(b.Narrow());
  const int tb = Hour * 3600 + Minute * 60 + Second;
  return ta > tb ? 1 : (ta < tb ? -1 : 0);
}

int TTimePicture::AddStep(TKadroContents& value, const TVarIncrement& inc, int incrementType) {
  if (!Parsed) ParseTime(value.Narrow());
  const int step = StepOf(incrementType);
  long total = Hour * 3600L + Minute * 60L + Second;
  total += step * (inc.StepSec + inc.StepMin * 60L + inc.StepHour * 3600L);
  // The time wraps at midnight and no day is carried: 23:50 plus 20 minutes is 87000 seconds,
  // which becomes 600, or 00:10. The added 86400 serves backward steps, where 00:05 less 10
  // minutes is -300 and becomes 23:55.
  total = ((total % 86400) + 86400) % 86400;
  Hour = static_cast<int>(total / 3600);
  Minute = static_cast<int>(total / 60 % 60);
  Second = static_cast<int>(total % 60);
  value = TKadroContents(FormatTime());
  return 0;
}

int TTimePicture::FormatValue(TKadroContents& out, const TPictureValue& value) {
  Hour = value.Hour;
  Minute = value.Minute;
  Second = value.Second;
  out = TKadroContents(FormatTime());
  return 0;
}

int TTimePicture::Normalize(TKadroContents value, TKadroContents& out) {
  // Fields that are already parsed win over the text passed in.
  if (!Parsed) ParseTime(value.Narrow());
  out = TKadroContents(FormatTime());
  return 0;
}

int TTimePicture::Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) {
  auto* source = dynamic_cast<TTimePicture*>(inputPicture);
  if (!source) source = this;
  // Here the Parsed flag of the source decides, not this picture's own: a source that has been
  // read, and perhaps stepped, hands over its fields without looking at the text.
  if (!source->Parsed) source->ParseTime(in.Narrow());
  Hour = source->Hour;
  Minute = source->Minute;
  Second = source->Second;
  out = TKadroContents(FormatTime());
  return 0;
}

void TTimePicture::FillPictureCombo(TPictureCombo& combo, bool printerPictures, TLabelCore* label,
                                    bool includeOutputOnly) {
  TPicture::FillPictureCombo(combo, printerPictures, label, includeOutputOnly);
  bool present = false;
  for (const auto& item : combo) present = present || item == Text;
  // The picture in use is added when the base class's list lacks it, so the combo can still offer
  // it.
  if (!present) combo.push_back(Text);
}
