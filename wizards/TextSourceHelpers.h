// What the text and barcode wizards build the same way: the hidden fixed-value variable of an
// object without a shown variable, the money picture of a currency conversion, the counter
// preview and the printer's counter and clock records read as words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TExternalOpProvider;
class TSeekOperator;
class TVar;
struct TComboBoxData;
class TIKCPLib4Proxy;
class TLabel;
class TOperator;
class TRFIDPrinterSettings;
class TObject;
class TPromptVar;
class TSVisor;
class TVars;
class TWindow;
class TClockVar;
class TEdit;
struct TVarIncrement;

// A new hidden fixed-value variable for the object (not yet in any list), named after the object
// ("FixedV" + id while the object has no name), the object's name as description, its text (escaped) as fixed default value and length.
std::unique_ptr<TPromptVar> MakeFixedValueVariable(TLabel* label, TObject& object, int id);
// Brings a hidden fixed-value variable in step with its object: default value, length and
// description.
void RefreshFixedValueVariable(TPromptVar& var, TObject& object);
// The object's text as a fixed-value variable keeps it.
std::string FixedValueText(TObject& object);

struct TSourcePagesXfer;

// A new prompted variable (not yet in any list), "PromptV" + id, from the counter page (a counter
// that starts at the start value, asked for or fixed) or the prompt page of the source pages. It
// is made through its own definition record, as the variable pages write a variable.
std::unique_ptr<TPromptVar> MakePageVariable(TLabel* label, int id, const TSourcePagesXfer& page, bool counter);

// The picture of an amount of `length` characters: the decimal separator and two places, then
// groups of three places with a thousands separator in front of each group after the first
// while at least two places remain.
std::string MoneyPictureText(int length, const std::string& thousands, const std::string& decimal);

// Ten values of a counter joined by ", ", each as the variable prints it and then counted once.
struct CounterPreviewSettings {
  int length = 8;
  std::string start;
  bool up = true;
  int step = 1;
  int labelsPerValue = 1;
  bool rollOver = false;
  std::string rollOverValue;
};
std::string CounterPreviewText(TLabel* label, const CounterPreviewSettings& settings);
// A counter's roll-over limits are its start value and its roll-over value, the lower of the two
// the minimum: a roll-over value on the far side of the start (above it while counting down,
// below it while counting up) still makes the range the counter runs in, not limits that no
// value lies between.
void OrderRollOverLimits(TVar& var);
// The roll-over value a counter with roll-over limits shows again: the limit that is not its start
// value (after ordering, the roll-over value may be either limit), or, when both limits or neither
// equal the start, the limit it counts toward (the maximum counting up, else the minimum).
std::string RollOverValueOf(const TVar& var);

// The printer's counter record: counter kind (0 none, 1 rolls over), largest step, largest
// number of printer counters, largest number of digits.
struct PrinterCounterCaps {
  int kind = 0, maxStep = 0, maxCounters = 0, maxDigits = 0;
};
PrinterCounterCaps ReadCounterCaps(const TSVisor& visor);
// The clock word of the printer's clock record.
unsigned ReadClockWord(const TSVisor& visor);
// The driver's concatenation word.
unsigned ReadDriverConcatWord(const TSVisor& visor);
// The first value of the driver's information block 6 (bit 8: inverse text).
unsigned ReadInfoBlock6Value(const TSVisor& visor);

// The size a font with a list of sizes takes for a wanted size (tenths of a point): below the
// first size the first; a size of the same whole points keeps the wanted one; else the first
// size that reaches it, the last when none does.
int SnapFontSize(int wanted, const std::vector<int>& offered);

// The characters of a fixed text that a format takes, in their order, with its line breaks; a
// line break that would open a line is kept only while nothing was dropped before it, so that a
// dropped line leaves no empty one behind. Empty when only line breaks remain. False when every
// character stayed (`kept` is then the text itself).
bool KeepFormatCharacters(const std::u16string& text, const std::function<bool(char16_t)>& allowed,
                          std::u16string& kept);

// The tag-settings button of the RFID page: the view's tag command edits the wizard's copy of
// the tag's printer settings for the chosen tag type. The label's tag is lent to the command
// with that type and copy and gets its own type and settings back, whatever the command
// answers; the label takes the copy only at the finish. Another type than the copy's
// (`copyType`) starts the copy from that type's defaults. Nothing happens without a view or
// for a type the driver does not know.
void EditTagSettingsCopy(TLabel& label, int tagType, TRFIDPrinterSettings& copy, int& copyType);

// The script source, as both wizards use it. The provider sees the label's automation face
// before it answers whether its set-up is complete (0 also when it fails).
int ScriptSetupReady(TIKCPLib4Proxy& proxy, TLabel* label, TObject* object);
// Takes the outside function that serves the object out of the label (its inputs unlinked, its
// outputs let go, the variables themselves left to the caller): a source that replaces it
// would leave it naming an output the label no longer holds. Answers the function taken out
// (already destroyed, for comparison only), null when none served the object.
const TOperator* RemoveServingFunction(TLabel& label, TObject& object);
// The provider applies its set-up through the label's automation face. The object's variable
// becomes an outside output; an outside function found serving the object afterwards takes the
// provider's name, the contents-provider flag, the outside kind and the consumer links of its
// inputs, and its output is computed. `shown` gets the text the object shows: the provider's
// definition text, or the function's contents where the provider gives them. False when the
// provider failed (`shown` then stays as it was).
bool ApplyScriptSource(TLabel& label, TObject& object, TExternalOpProvider& provider, TIKCPLib4Proxy& proxy,
                       std::u16string& shown);

// The page Next leads to from `page` on the wizard's source pages, by the choices its controls
// show now: the general page goes on only for a variable, the source page to the page of the
// chosen source, the counter to its details, every other page to the advanced page.
int NextSourcePage(const TWindow& wizard, int page);
// The page a preset source starts on (1 prompted, 2 counter, 3 date, 4 time, 5 database field,
// 6 linked objects, 7 RFID, 8 script); the source page for any other value.
int SourcePageOfPreset(int preset);

// A clock of the program for the wizards' samples: a date (format 6, read as "DD.MM.YYYY") or a
// time (format 7, read as "HH:MM:SS"), shown in `picture` (the kind's default when empty).
std::unique_ptr<TClockVar> MakeSampleClock(TLabel* label, bool date, const std::string& picture);
// What a clock prints now, prepared as a print run prepares it.
std::string ClockPrintText(TClockVar& clock);
// The offsets of the clock page for a date or a time: none when every amount is below 1 or when
// `locked` (a clock the printer keeps on a driver that adds no offsets).
TVarIncrement ClockPageOffsets(const TSourcePagesXfer& page, bool date, bool locked);
// The counter page as the preview counts it.
CounterPreviewSettings CounterPageSettings(const TSourcePagesXfer& page);
// The start and roll-over values limited and cut to the counter's length (1 to 255; others
// leave them).
void CutCounterValues(int length, TEdit* start, TEdit* rollOver);

// The selected text of a combo record; its edit text when nothing is selected.
std::string ComboChoiceText(const TComboBoxData& d);
// The item data of the selected entry; `none` when nothing is selected.
uint32_t ComboChoiceItem(const TComboBoxData& d, uint32_t none = 0);
// The label's database-lookup function; null without one (or without a label).
TSeekOperator* FindLookupFunction(TLabel* label);

// The source pages as a wizard opens them before it reads the object: an empty prompt of ten
// characters that must be answered, a counter of eight digits from "1" by one per label, no
// roll-over, no linked objects and no separator, no clock pictures, no source chosen.
void SetSourcePageDefaults(TSourcePagesXfer& page);
// The source radio a preset source turns on (1 prompted, 2 counter, 3 date, 4 time, 5 database
// field, 6 linked objects, 7 RFID, which also chooses variable data, 8 script; prompted for any
// other value).
void CheckPresetSource(TSourcePagesXfer& page, int preset);
// The start page of a variable's source: the prompt or counter page, the clock, database,
// linked or script page; the general page for any other kind.
int SourcePageOfVariable(const TVar& var);
// The clock page as a clock variable fills it: date or time by its format, its offsets when it
// moves the clock, counting up.
void LoadClockPage(TSourcePagesXfer& page, const TVar& clock);
// A new clock variable (not yet in any list), "ClockV" + id, for the clock page's date or time
// shown in `picture`, moved by the page's offsets unless `locked` (a clock the printer keeps on
// a driver that adds no offsets).
std::unique_ptr<TClockVar> MakePageClock(TLabel* label, int id, const TSourcePagesXfer& page, bool date,
                                         const std::string& picture, bool locked);
// Adds to the pending error details the reasons the printer cannot keep the counter page's
// counter: `caps` is the object's printer word (bit 0x1 the printer counts, 0x2 it puts a
// prefix or suffix around a counter, 0x4 it cannot count down) and `counters` the number of
// objects whose counter the printer would keep, this one included. True when the details hold
// no entry (the caller clears them first).
bool CheckPrinterCounterRules(TLabel& label, const TSourcePagesXfer& page, unsigned caps, int counters);
// Whether the printer may keep the counter of the variable `shown`: not when a concatenation of
// the label takes it as a counting input while the label's printer keeps no variables of its own
// and the object's printer word lacks bit 0x2; the join would have to follow a counter that only
// the printer knows.
bool CounterMayStayWithPrinter(TLabel* label, const TVar* shown, unsigned printerWord);
// Whether another object of the label (not `self`, nor one with its number) bears the name,
// whatever the letter case; an object showing the variable or hidden fixed value `self` shows
// does not count, since they share that variable's name.
bool IsNameOfAnotherObject(TLabel& label, const TObject& self, const std::string& name);
// The fixed value an object gives a concatenation its printer computes (its shown variable, else
// its hidden fixed value): the object must keep fixed contents, and the page's new contents must
// leave the chain as the printer takes it. 0 when the finish may go on; 1516 when the page chose
// variable data, 1517 when the chain cannot take the new contents. The label's values stay as
// they were.
int CheckPrinterJoinInput(TLabel& label, const TObject& object, const TSourcePagesXfer& page);
// Whether the fixed contents the page gives an object fit the format of every object that shows
// a concatenation its hidden fixed value feeds (true when the page gives no fixed contents).
bool FixedTextFitsJoins(TLabel& label, const TObject& object, const TSourcePagesXfer& page);
// The object shows the value its variable computes now; with `sample`, a value the object's
// format refuses gives way to a sample of the format. Every other object of the label that shows
// a variable of that number takes the value too and is drawn anew.
void ShowComputedValue(TLabel& label, TObject& object, TVar& var, bool sample);
// The number a new variable of the label takes: the smallest one that neither the label's
// variables nor the parked ones (which Undo may bring back) use.
int FreeVariableID(TLabel& label);
// The object's name names the variable it shows, except a database field's, which keeps the
// field's name; without a shown variable, its hidden fixed value.
void NameVariableAfterObject(TObject& object);
