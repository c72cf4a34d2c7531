// Date pictures (type 1) and time pictures (type 2): dates and times written and read through a
// picture text such as "DD.MM.YYYY" or "HH:mm:ss".
#pragma once

#include <vector>

#include "variables/TPicture.h"

class TDatePicture : public TPicture {
 public:
  TDatePicture();
  explicit TDatePicture(const std::string& text);
  TDatePicture(const TDatePicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  void AllocateValues(int count) override;
  void StoreValueAt(int index) override;
  void LoadValueAt(int index) override;
  bool IsValid(const TKadroContents& value) override;
  int GetSampleValue(TKadroContents& out, bool force) override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) override;
  int FormatValue(TKadroContents& out, const TPictureValue& value) override;
  int Normalize(TKadroContents value, TKadroContents& out) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;

  // Reads a text through the picture into the current fields (a missing part is today's).
  void ParseDate(const std::string& text);
  std::string FormatDate() const;

  int Day = 0, Month = 0, Year = 0;
  std::vector<int> SlotDays, SlotMonths, SlotYears;
};

class TTimePicture : public TPicture {
 public:
  TTimePicture();
  explicit TTimePicture(const std::string& text);
  TTimePicture(const TTimePicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  void AllocateValues(int count) override;
  void StoreValueAt(int index) override;
  void LoadValueAt(int index) override;
  bool IsValid(const TKadroContents& value) override;
  int GetSampleValue(TKadroContents& out, bool force) override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) override;
  int FormatValue(TKadroContents& out, const TPictureValue& value) override;
  int Normalize(TKadroContents value, TKadroContents& out) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;
  void FillPictureCombo(TPictureCombo& combo, bool printerPictures, TLabel* label,
                        bool includeOutputOnly) override;

  void ParseTime(const std::string& text);
  std::string FormatTime() const;

  int Hour = 0, Minute = 0, Second = 0;
  std::vector<int> SlotHours, SlotMinutes, SlotSeconds;
};

// Helpers of the calendar the pictures share.
bool IsValidDate(int day, int month, int year);
int DayOfYear(int day, int month, int year);
// 1 Monday to 7 Sunday.
int WeekDay(int day, int month, int year);
// Week of the year, weeks beginning on Monday; days before the first Monday of a year that
// begins on Friday to Sunday are in week 0.
int WeekNumber(int day, int month, int year);
