// Date pictures (type 1) and time pictures (type 2): dates and times written and read through a
// picture text such as "DD.MM.YYYY" or "HH:mm:ss".
#pragma once

#include <array>
#include <vector>

#include "variables/TIntlFormat.h"
#include "variables/TPicture.h"

// What date and time pictures share: a value of three whole-number fields (day, month and year;
// hour, minute and second), kept per value slot of a print run.
class TCalendarPicture : public TPicture {
 public:
  void AllocateValues(int count) override;
  void StoreValueAt(int index) override;
  void LoadValueAt(int index) override;

  // The value slots: one array per field, in the order of Fields(), with ValueCount + 1 entries.
  std::array<std::vector<int>, 3> Slots;

 protected:
  // The picture's current value fields.
  virtual std::array<int*, 3> Fields() = 0;
};

class TDatePicture : public TCalendarPicture {
 public:
  TDatePicture();
  explicit TDatePicture(const std::string& text);
  TDatePicture(const TDatePicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  bool IsValid(const TKadroContents& value) override;
  int GetSampleValue(TKadroContents& out, bool force) override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) override;
  int FormatValue(TKadroContents& out, const TPictureValue& value) override;
  int Normalize(TKadroContents value, TKadroContents& out) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;
  bool IsValidPicture(const std::string& picture, bool strict) override;
  std::unique_ptr<TValidator> MakeValidator() override;

  // Reads a text through the picture into the current fields (a missing part is today's).
  void ParseDate(const std::string& text);
  std::string FormatDate() const;

  int Day = 0, Month = 0, Year = 0;

 protected:
  std::array<int*, 3> Fields() override { return {&Day, &Month, &Year}; }
};

class TTimePicture : public TCalendarPicture {
 public:
  TTimePicture();
  explicit TTimePicture(const std::string& text);
  TTimePicture(const TTimePicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  bool IsValid(const TKadroContents& value) override;
  int GetSampleValue(TKadroContents& out, bool force) override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) override;
  int FormatValue(TKadroContents& out, const TPictureValue& value) override;
  int Normalize(TKadroContents value, TKadroContents& out) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;
  bool IsValidPicture(const std::string& picture, bool strict) override;
  std::unique_ptr<TValidator> MakeValidator() override;
  void FillPictureCombo(TPictureCombo& combo, bool printerPictures, TLabelCore* label,
                        bool includeOutputOnly) override;

  void ParseTime(const std::string& text);
  std::string FormatTime() const;

  int Hour = 0, Minute = 0, Second = 0;

 protected:
  std::array<int*, 3> Fields() override { return {&Hour, &Minute, &Second}; }
};

// Helpers of the calendar the pictures share.
bool IsValidDate(int day, int month, int year);
int DayOfYear(int day, int month, int year);
// 1 Monday to 7 Sunday.
int WeekDay(int day, int month, int year);
// Week of the year, weeks beginning on Monday; days before the first Monday of a year that
// begins on Friday to Sunday are in week 0.
int WeekNumber(int day, int month, int year);

// Writes a date through the record's date picture (ShortDate): every token of a run of one date
// letter, the other characters copied. Years below 100 are read as 2000 + year below 80, else
// 1900 + year.
std::string FormatDate(const TIntlFormat& record, int day, int month, int year, int dayOfYear, int week);

// The picture's clock, leading zero, shown fields, separator and designators into the record.
void ApplyTimePicture(const std::string& picture, TIntlFormat& record);
// Whether the picture writes its designator before the time ("{AM,PM} hh:mm").
bool DesignatorFirst(const std::string& picture);
// Hour 0 to 23, minute and second written through the record.
std::string FormatTime(const TIntlFormat& record, int hour, int minute, int second, bool designatorFirst);
// Reads hour, minute and second (0 where the text has none). A designator is read after the
// time or, for designator-first pictures, also before it.
void ParseTime(const TIntlFormat& record, const std::string& text, int& hour, int& minute, int& second,
               bool designatorFirst = false);
