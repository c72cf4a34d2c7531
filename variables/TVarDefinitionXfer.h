// The transfer record between a variable and the variable pages of the wizards and of the
// variable-properties dialog: one field per control.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/WinTypes.h"
#include "platform/framework/TControl.h"
#include "variables/TFormat.h"

// A counting page: none, up, down and print-only (step before printing) choices, the labels per
// value and up to three step sizes (plain step; days, months, years; seconds, minutes, hours).
struct TVarCountingPage {
  uint16_t None = 0, Up = 0, Down = 0, PrintOnly = 0;
  int Count = 1;
  int Step1 = 0, Step2 = 0, Step3 = 0;
};

struct TVarDefinitionXfer {
  char Name[255] = {};
  char Description[255] = {};
  int Width = 0;
  uint16_t FixedLength = 0;
  TComboBoxData KindList;           // item data = kind (11: prompted with a list of values)
  TComboBoxData FormatChoiceList;   // item data = format ID
  TComboBoxData JustificationList;  // item data 0 to 3
  char PadCharEntry[2] = {};
  std::string Prefix, Suffix;       // control characters as mnemonics
  char CustomSequence[255] = {};
  TVarCountingPage PlainPage;       // Step1 = step
  TVarCountingPage DatePage;        // Step1..3 = days, months, years
  TVarCountingPage TimePage;        // Step1..3 = seconds, minutes, hours
  TComboBoxData PictureTypeList;
  TComboBoxData InputPictureList, OutputPictureList;
  char MoneySymbol[5] = {};
  TComboBoxData MoneyPlacementList;
  TListBoxData ListItems;
  std::string ListText;             // the list picture's text while a list is edited
  std::string ValueText;            // the stored value (kind 4) with mnemonics
  // The prompted variable's page: the default value with mnemonics, the prompt text (at most
  // 255 characters), the flags, and the four choices of how often it is asked: every
  // LifetimeCount labels, once, once per quantity, or a fixed value never asked.
  std::string DefaultText;
  std::string PromptText;
  uint16_t DynamicValue = 0, ValueRequired = 0;
  uint16_t PromptEvery = 0, PromptOnce = 0, PromptPerQuantity = 0, PromptFixed = 0;
  int LifetimeCount = 0;
  std::string ClockText;            // the clock's value with mnemonics
  uint16_t MultiLine = 0, WordWrap = 0, BreakLines = 0, NoBreak = 0;
  int Lines = 1;
  uint16_t VarQuantity = 0;
  uint16_t HasMinValue = 0, HasMaxValue = 0;
  std::string MinValue, MaxValue;   // with mnemonics
  uint16_t RollOver = 0, MinMax = 0, DataChange = 0, VariableChange = 0;
  TComboBoxData VariableList;       // item data = variable ID
  TComboBoxData DateRolloverList;   // index = DateRolloverType
  TComboBoxData WeekdayList;        // index = WeekRoloverType
  SYSTEMTIME RolloverTime{};
  int PictureType = 0;
  TFormats* Formats = nullptr;
  bool StoredKind = false, FunctionKind = false, PrinterClock = false;
  // -1 offers the stored kind among the choices; the record is -1 once filled.
  int FixedChoice = 0;
  bool FilledWithList = false;
};

class TVar;
// Writes `record` back as the variable's definition (a properties dialog, or undo trading one
// definition for another) and keeps the value it holds: a counter's next value or a clock's
// picture is not the definition's business. The variable is marked changed for its consumers.
void ApplyDefinitionKeepingValue(TVar& variable, const TVarDefinitionXfer& record);
