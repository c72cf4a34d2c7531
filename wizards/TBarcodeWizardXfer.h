// The transfer record of the barcode wizard: one field for every control that moves data, in
// the order of the barcode wizard's controls. The source pages are the text wizard's page blocks,
// so the control ids are those of the text wizard (textwiz::...), except the object name (7360).
//
// Numbers are held as the number edits move them (double). The three contents are owned by the
// record; the wizard's construction makes the missing ones before the first transfer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/TControl.h"
#include "platform/utility/TKadroContents.h"

struct TBarcodeWizardXfer {
  // Clears every text, number, state and list; the contents are not made yet.
  TBarcodeWizardXfer() = default;
  // Makes each of the three contents that is missing, empty.
  void CreateContents();
  bool Is(uint16_t state) const { return state == BF_CHECKED; }
  // The source radios of the source page, all off.
  void ClearSources();

  uint16_t PrinterKeeps = 0;                 // 1590
  TComboBoxData PrinterClockPicture;         // 1485
  std::unique_ptr<TKadroContents> Contents;  // 115 (4096)
  std::string TypeName;                      // 112
  uint16_t Fixed = 0, Variable = 0;          // 325, 317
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
  std::unique_ptr<TKadroContents> Prefix;    // 354 (255)
  std::unique_ptr<TKadroContents> Suffix;    // 355 (255)
  uint16_t Linked = 0;                       // 7350
  TListBoxData Links;                        // 7353
  std::string Separator;                     // 7358 (5)
  std::string ObjectName;                    // 7360
  TComboBoxData Linkable;                    // 7352
  uint16_t NoSeparator = 0, NewLine = 0, OwnSeparator = 0;  // 101, 7362, 7363
  uint16_t Status = 0;                       // 7366
  uint16_t Rfid = 0;                         // 1478
  TComboBoxData TagType, TagSubtype, TagField;  // 903, 930, 1484
  std::string RfidText;                      // 905
  uint16_t Script = 0;                       // 1480
  double Seconds = 0, Minutes = 0, Hours = 0;  // 1600, 1601, 1602
};
