// The transfer record of the pages the text and barcode wizards share: the general page's
// contents and data choice, the source pages (prompt, counter, clock, database, linked objects,
// RFID, script) and the advanced page. Each wizard derives its record from it and adds the
// fields of its own controls; a field is bound to its control by pointer when the wizard
// creates the control, so the record's member order needs no match with the control order.
//
// Numbers are held as the number edits move them (double); texts as the edits hold them
// (UTF-8), cut to their limits by the wizard. The three wide contents are members, so every
// transfer meets a live TKadroContents.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/TControl.h"
#include "platform/utility/TKadroContents.h"

// Control ids of the source pages, which the text and barcode wizards share (the barcode
// wizard adds its own general page and object-name edit).
namespace textwiz {
// The pages of both wizards, in their order.
enum WizardPage : int {
  GeneralPage,
  SourcePage,
  PromptPage,
  CounterPage,
  CounterDetailsPage,
  ClockPage,
  DatabasePage,
  LinkedPage,
  RfidPage,
  ScriptPage,
  AdvancedPage
};

enum : int {
  PrinterKeepsId = 1590,
  PrinterClockPictureId = 1485,
  HiddenStaticId = 1491,
  TextId = 115,
  FontTextId = 111,
  FontButtonId = 112,
  FixedTextId = 325,
  VariableId = 317,
  InverseId = 205,
  CounterId = 313,
  PromptedId = 311,
  DateId = 305,
  TimeId = 301,
  DatabaseId = 344,
  PromptId = 315,
  PromptLengthId = 321,
  RequiredId = 175,
  Format0Id = 310,
  Format1Id = 312,
  Format2Id = 330,
  CurrencyId = 337,
  CounterLengthId = 320,
  StartValueId = 314,
  AskStartId = 302,
  StartPromptId = 303,
  UpId = 306,
  DownId = 307,
  StepId = 308,
  LabelsPerValueId = 309,
  RollOverId = 335,
  RollOverValueId = 336,
  ClockPictureId = 316,
  DaysId = 322,
  MonthsId = 331,
  YearsId = 332,
  DateStatic1Id = 323,
  DateStatic2Id = 324,
  DateStatic3Id = 333,
  DateStatic4Id = 334,
  CounterPreviewId = 326,
  CounterPreview2Id = 1476,
  ClockSampleId = 327,
  DateSampleId = 328,
  TimeSampleId = 329,
  SourceCurrencyId = 338,
  TargetCurrencyId = 339,
  RoundingId = 340,
  DatabaseButtonId = 347,
  FieldId = 346,
  FieldLengthId = 348,
  PrefixId = 354,
  SuffixId = 355,
  LinkedId = 7350,
  LinkUpId = 7356,
  LinkDownId = 7357,
  LinkAddId = 7354,
  LinkRemoveId = 7355,
  LinksId = 7353,
  SeparatorId = 7358,
  ObjectNameId = 7359,
  LinkableId = 7352,
  NoSeparatorId = 101,
  NewLineId = 7362,
  OwnSeparatorId = 7363,
  StatusId = 7366,
  RfidId = 1478,
  TagTypeId = 903,
  TagSubtypeId = 930,
  TagFieldId = 1484,
  RfidTextId = 905,
  RfidSettingsId = 906,
  RfidBindingId = 1493,
  ScriptId = 1480,
  SecondsId = 1600,
  MinutesId = 1601,
  HoursId = 1602,
  TimeStatic1Id = 1603,
  TimeStatic4Id = 1606,
  SpecialCharsId = 28115,
};
}  // namespace textwiz

struct TSourcePagesXfer {
  bool Is(uint16_t state) const { return state == BF_CHECKED; }
  // The source radios of the source page, all off.
  void ClearSources() { Counter = Prompted = Date = Time = Database = Linked = Rfid = Script = BF_UNCHECKED; }

  uint16_t PrinterKeeps = 0;                 // 1590
  TComboBoxData PrinterClockPicture;         // 1485
  TKadroContents Text;                       // 115 (4096): the fixed contents
  uint16_t FixedText = 0, Variable = 0;      // 325, 317
  uint16_t Counter = 0, Prompted = 0, Date = 0, Time = 0, Database = 0;  // 313, 311, 305, 301, 344
  std::string Prompt;                        // 315
  double PromptLength = 0;                   // 321
  uint16_t Required = 0;                     // 175
  uint16_t Format0 = 0, Format1 = 0, Format2 = 0;  // 310, 312, 330
  double CounterLength = 0;                  // 320
  std::string StartValue;                    // 314
  uint16_t AskStart = 0;                     // 302
  std::string StartPrompt;                   // 303
  uint16_t Up = 0, Down = 0;                 // 306, 307
  double Step = 0, LabelsPerValue = 0;       // 308, 309
  uint16_t RollOver = 0;                     // 335
  std::string RollOverValue;                 // 336
  TComboBoxData ClockPicture;                // 316
  double Days = 0, Months = 0, Years = 0;    // 322, 331, 332
  std::string CounterPreview, CounterPreview2, ClockSample;  // 326, 1476, 327
  TComboBoxData Field;                       // 346
  double FieldLength = 0;                    // 348
  TKadroContents Prefix, Suffix;             // 354, 355 (255)
  uint16_t Linked = 0;                       // 7350
  TListBoxData Links;                        // 7353
  std::string Separator;                     // 7358 (5)
  std::string ObjectName;                    // 7359 in the text wizard, 7360 in the barcode wizard
  TComboBoxData Linkable;                    // 7352
  uint16_t NoSeparator = 0, NewLine = 0, OwnSeparator = 0;  // 101, 7362, 7363
  uint16_t Status = 0;                       // 7366
  uint16_t Rfid = 0;                         // 1478
  TComboBoxData TagType, TagSubtype, TagField;  // 903, 930, 1484
  std::string RfidText;                      // 905
  uint16_t Script = 0;                       // 1480
  double Seconds = 0, Minutes = 0, Hours = 0;  // 1600, 1601, 1602
};
