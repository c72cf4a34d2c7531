// The job-level records a print-out sends our label-printer driver, each the payload of one
// driver command: the store record at the start of a run, the job record of an export print, the
// print-parameter record before every page, the variable records the driver asks for and the
// continuation records of texts that did not fit their fields. Little-endian; every byte not
// named is 0.
#pragma once

#include "printrun/TProduction.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TLabel;
class TOperator;
class TVar;

// The label file's name without folder and extension; "NEWLABEL" for a label without a file.
std::string PrintJobLabelName(const TLabel& label);

// Store record (6143, 522 bytes): mode 3 stores the label in the printer at the location.
std::vector<uint8_t> MakeStoreRecord(uint16_t mode, uint16_t location, const std::string& labelName, bool storeFlag);
// Its flag-only form: the size and flag bit 0, all else 0.
std::vector<uint8_t> MakeFlagOnlyStoreRecord(bool storeFlag);
// Job record (6120, 170 bytes) of an export print: the first 15 characters of the name.
std::vector<uint8_t> MakeJobRecord(const std::string& labelName, uint16_t storeNumber);
// Print-parameter record (6098, 22 bytes).
std::vector<uint8_t> MakeParamRecord(const TPrintParamRecord& record);
// Continuation record (6144): part 1 value, 2 prefix, 3 suffix, 4 function definition.
std::vector<uint8_t> MakeContinuationRecord(int variableId, uint16_t part, const std::string& text);

// A variable record (6121, 363 bytes) of type 316 (a counter the printer keeps), 318 (a value
// per label) or 321 (the output of a concatenation the printer computes: `function`), with the
// continuation records that must follow it.
struct VariableRecordSet {
  std::vector<uint8_t> Record;
  std::vector<std::vector<uint8_t>> Continuations;
};
// The value of a 316 or 318 record is the holder's text when the variable has one (the value a
// print run keeps for the label the record belongs to): one of 32 characters or more is cut to
// 31 and follows whole in a part-1 continuation record. Without a holder the current value is
// cut alike, with no continuation.
VariableRecordSet MakeVariableRecord(TVar& var, uint16_t type, bool utf8Driver, TOperator* function = nullptr,
                                     const TKadroContents* holder = nullptr);
// Whether the driver takes the texts of variable records as UTF-8 (bit 0x200 of the flag word of
// its information record): their room is then counted in bytes, else in characters.
bool DriverTakesUtf8Texts(const std::array<uint8_t, 74>& driverInfo);

// The texts of a value the printer computes itself (a printer clock, or a concatenation around
// one): what it prints before, the value's own in-band text, and what it prints after.
struct PrinterKeptTexts {
  std::string Prefix, Value, Suffix;
};
// Its variable record (6121, type 317); no continuation records follow it.
std::vector<uint8_t> MakePrinterKeptRecord(const TVar& var, const PrinterKeptTexts& texts);
// The texts of a variable the printer keeps: a printer clock gives its prefix, suffix and printed
// text; any other its printed text split around the in-band text of the function the printer
// computes. Empty texts when the printed text cannot be had or holds no in-band text.
PrinterKeptTexts PrinterKeptTextsOf(TVar& var);
