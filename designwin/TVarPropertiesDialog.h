// The properties of a counter's or a prompted variable's definition that no wizard page sets: its
// name and description, how it counts, and when it starts again: at its limits, by the clock (a
// new minute, hour, day, week, month or year, a weekday, a time of day) or when another variable
// of the label changes. Edits the transfer record the variable fills and reads back; opened from
// an object's context menu and the Data menu.
#pragma once

#include <string>

#include "platform/utility/THelpDialog.h"
#include "variables/TVarDefinitionXfer.h"

class TVar;

class TVarPropertiesDialog : public THelpDialog {
 public:
  static constexpr unsigned ResourceId = 4331;
  enum : int {
    NameId = 101,
    DescriptionId = 102,
    NoCountId = 103,
    UpId = 104,
    DownId = 105,
    PrintOnlyId = 106,
    CountId = 107,
    Step1Id = 108,
    Step2Id = 109,
    Step3Id = 110,
    RollOverId = 111,
    AtLimitsId = 112,
    ByClockId = 113,
    MinId = 114,
    MaxId = 115,
    ClockListId = 116,
    WeekdayId = 117,
    TimeId = 118,
    OnVariableId = 119,
    VariableListId = 120,
    Step1TextId = 121,
    Step2TextId = 122,
    Step3TextId = 123,
  };
  // Which counting page the variable's format takes: the plain page, dates (days, months,
  // years) or times (seconds, minutes, hours).
  enum class Page { Plain, Date, Time };
  static Page PageOf(int formatId);

  // record: filled by the variable; after OK it holds the chosen settings, ready to be written
  // back. Dates and times count by their own steps and never roll over, so their page offers no
  // roll-over.
  TVarPropertiesDialog(TWindow* parent, TVarDefinitionXfer* record, Page page, TModule* module = nullptr);

  bool CanClose() override;
  // The limits are values of the variable: their edits keep to its rules while they are typed.
  void KeepLimitsTo(TVar& variable);

  // "hh:mm:ss" of a roll-over time, and back (also "hh:mm"); false for a time that is none.
  static std::string TimeText(const SYSTEMTIME& time);
  static bool ParseTime(const std::string& text, SYSTEMTIME& time);

 protected:
  void SetupWindow() override;

 private:
  TVarCountingPage& CountingPage();

  TVarDefinitionXfer* record_;
  Page page_;
};
