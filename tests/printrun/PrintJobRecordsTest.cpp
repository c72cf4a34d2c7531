#include <gtest/gtest.h>

#include "functions/TConcOperator.h"
#include "label/TLabel.h"
#include "platform/framework/TDocManager.h"
#include "printrun/PrintJobRecords.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TPromptVar.h"

namespace {

// Bytes at an offset of a record, for comparing a field at a time.
std::vector<uint8_t> At(const std::vector<uint8_t>& b, size_t offset, size_t n) {
  return std::vector<uint8_t>(b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + n));
}
std::vector<uint8_t> Text(const std::string& s, size_t room) {
  std::vector<uint8_t> v(room, 0);
  std::copy(s.begin(), s.end(), v.begin());
  return v;
}
bool ZeroExcept(const std::vector<uint8_t>& b, std::vector<std::pair<size_t, size_t>> fields) {
  for (size_t i = 0; i < b.size(); ++i) {
    bool named = false;
    for (auto [o, n] : fields) named = named || (i >= o && i < o + n);
    if (!named && b[i] != 0) return false;
  }
  return true;
}

class PrintJobRecordsTest : public LabelTest {};

TEST_F(PrintJobRecordsTest, StoreAndJobRecordsCarryTheLabelsName) {
  // A label never saved is "NEWLABEL"; a saved one its file name without folder and extension.
  EXPECT_EQ(PrintJobLabelName(*label), "NEWLABEL");
  TDocument doc;
  doc.SetDocPath("/labels/Shipping box outer carton.lbl");
  label->Document = &doc;
  EXPECT_EQ(PrintJobLabelName(*label), "Shipping box outer carton");

  const auto store = MakeStoreRecord(3, 2, PrintJobLabelName(*label), true);
  ASSERT_EQ(store.size(), 522u);
  EXPECT_EQ(At(store, 0, 6), (std::vector<uint8_t>{0x0A, 0x02, 3, 0, 2, 0}));
  EXPECT_EQ(At(store, 6, 260), Text("Shipping box outer carton", 260));
  EXPECT_EQ(At(store, 266, 2), (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(ZeroExcept(store, {{0, 6}, {6, 25}, {266, 1}}));

  const auto flagOnly = MakeFlagOnlyStoreRecord(true);
  EXPECT_TRUE(ZeroExcept(flagOnly, {{0, 2}, {266, 1}}));
  EXPECT_EQ(At(flagOnly, 0, 2), (std::vector<uint8_t>{0x0A, 0x02}));

  // The job record keeps the first 15 characters.
  const auto job = MakeJobRecord(PrintJobLabelName(*label), 7);
  ASSERT_EQ(job.size(), 170u);
  EXPECT_EQ(At(job, 0, 4), (std::vector<uint8_t>{170, 0, 1, 0}));
  EXPECT_EQ(At(job, 4, 16), Text("Shipping box ou", 16));
  EXPECT_EQ(At(job, 84, 2), (std::vector<uint8_t>{7, 0}));
  EXPECT_TRUE(ZeroExcept(job, {{0, 4}, {4, 15}, {84, 1}}));
  label->Document = nullptr;
}

TEST_F(PrintJobRecordsTest, ParameterAndContinuationRecordsAreByteExact) {
  TPrintParamRecord p;
  p.Copies = 0x01020304;
  p.PageAction = 306;
  p.ActionCount = -2;
  p.MoreLabels = 1;
  p.RfidObject = 1;
  p.OutputMode = 3;
  EXPECT_EQ(MakeParamRecord(p), (std::vector<uint8_t>{22, 0, 4, 3, 2, 1, 0x32, 0x01, 0xFE, 0xFF, 1, 0, 1, 0, 3, 0,
                                                       0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(MakeContinuationRecord(0x1234, 2, "AB"),
            (std::vector<uint8_t>{13, 0, 0, 0, 0, 0, 0x34, 0x12, 2, 0, 3, 0, 'A', 'B', 0, 0}));
}

// Prefix and suffix: 31 characters fit; 32 are cut to 31 and followed by the whole text.
TEST_F(PrintJobRecordsTest, VariableRecordsCutLongTextsIntoContinuations) {
  TVar var(label.get(), 9);
  var.LongName = "Serial";
  var.Length = 12;
  var.Justification = 3;
  var.PadCharacter = '0';
  var.FormatID = 12;
  var.Count = 4;
  var.VarIncrement.IncrementType = 2;
  var.VarIncrement.StepInt = 5;
  var.Value = TKadroContents(std::string("000123"));
  var.Prefix = TKadroContents(std::string(31, 'p'));
  var.Suffix = TKadroContents(std::string(32, 's'));
  const VariableRecordSet set = MakeVariableRecord(var, 316, false);
  const auto& b = set.Record;
  ASSERT_EQ(b.size(), 363u);
  EXPECT_EQ(At(b, 0, 11), (std::vector<uint8_t>{0x6B, 0x01, 12, 0, 0x3C, 0x01, 2, 0, '0', 9, 0}));
  EXPECT_EQ(At(b, 11, 32), Text("Serial", 32));
  EXPECT_EQ(At(b, 43, 32), Text("000123", 32));
  EXPECT_EQ(At(b, 107, 32), Text(std::string(31, 'p'), 32));
  EXPECT_EQ(At(b, 139, 32), Text(std::string(31, 's'), 32));
  // Counted by the printer: step -5 (counting down), 4 labels a value, no limits given.
  EXPECT_EQ(At(b, 171, 6), (std::vector<uint8_t>{1, 0, 0xFB, 0xFF, 4, 0}));
  EXPECT_EQ(At(b, 177, 128), Text("Serial", 128));
  EXPECT_EQ(At(b, 305, 2), (std::vector<uint8_t>{0x20, 0}));
  EXPECT_EQ(At(b, 313, 2), (std::vector<uint8_t>{8, 0}));
  ASSERT_EQ(set.Continuations.size(), 1u);
  EXPECT_EQ(set.Continuations[0], MakeContinuationRecord(9, 3, std::string(32, 's')));
}

// To a driver that takes UTF-8 the prefix and suffix go as 31 bytes of whole characters; one
// longer is cut at a character and follows whole.
TEST_F(PrintJobRecordsTest, Utf8AffixesAreCutAtAWholeCharacter) {
  TVar var(label.get(), 5);
  var.LongName = "Lot";
  std::string e16;
  for (int i = 0; i < 16; ++i) e16 += "\xC3\xA9";  // 32 bytes of "e acute"
  const std::string fits = std::string(29, 'a') + "\xC3\xA9";  // 31 bytes
  var.Prefix = TKadroContents(e16);
  var.Suffix = TKadroContents(fits);
  const VariableRecordSet set = MakeVariableRecord(var, 316, true);
  EXPECT_EQ(At(set.Record, 107, 32), Text(e16.substr(0, 30), 32));
  EXPECT_EQ(At(set.Record, 139, 32), Text(fits, 32));
  ASSERT_EQ(set.Continuations.size(), 1u);
  EXPECT_EQ(set.Continuations[0], MakeContinuationRecord(5, 2, e16));
}

// The value of a record is its holder's (the value the run keeps for the label the record
// belongs to): one of 32 characters or more goes cut to 31 and then whole in a part-1
// continuation, ahead of those of the prefix and suffix; the current value alone is only cut.
TEST_F(PrintJobRecordsTest, AHeldValueTooLongForItsFieldFollowsWhole) {
  TVar var(label.get(), 7);
  var.LongName = "Lot";
  var.Length = 40;
  var.Value = TKadroContents(std::string(40, 'v'));
  var.Suffix = TKadroContents(std::string(32, 's'));
  const struct {
    std::string held;
    std::vector<int> parts;
  } cases[] = {{std::string(31, 'h'), {3}}, {std::string(32, 'h'), {1, 3}}, {std::string(40, 'h'), {1, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held.size());
    const TKadroContents held(c.held);
    const VariableRecordSet set = MakeVariableRecord(var, 318, false, nullptr, &held);
    EXPECT_EQ(At(set.Record, 43, 32), Text(c.held.substr(0, 31), 32));
    std::vector<int> parts;
    for (const auto& r : set.Continuations) parts.push_back(r[8]);
    EXPECT_EQ(parts, c.parts);
    if (c.parts.size() == 2) {
      EXPECT_EQ(set.Continuations[0], MakeContinuationRecord(7, 1, c.held));
    }
  }
  const VariableRecordSet current = MakeVariableRecord(var, 318, false);
  EXPECT_EQ(At(current.Record, 43, 32), Text(std::string(31, 'v'), 32));
  ASSERT_EQ(current.Continuations.size(), 1u);
  EXPECT_EQ(current.Continuations[0][8], 3);
}

// A counter the printer keeps that rolls over between 5 and 9999 carries both limits as numbers
// (offsets 315 and 317); without the roll-over, or of a format that is no number, none.
TEST_F(PrintJobRecordsTest, ARollingPrinterCounterCarriesItsLimits) {
  const struct {
    bool rollOver;
    int format;
    std::vector<uint8_t> limits;
  } cases[] = {
      {true, 1, {5, 0, 0x0F, 0x27}},
      {true, 2, {5, 0, 0x0F, 0x27}},
      {false, 1, {0, 0, 0, 0}},
      {true, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TVar var(label.get(), 9);
    var.LongName = "Serial";
    var.Length = 4;
    var.FormatID = c.format;
    var.RollOver = c.rollOver;
    var.MinMax = true;
    var.HasMinValue = var.HasMaxValue = true;
    var.MinValue = TKadroContents(std::string("0005"));
    var.MaxValue = TKadroContents(std::string("9999"));
    var.Value = TKadroContents(std::string("0005"));
    const auto b = MakeVariableRecord(var, 316, false).Record;
    EXPECT_EQ(At(b, 315, 4), c.limits) << c.rollOver << " " << c.format;
    EXPECT_EQ(At(b, 305, 2), (std::vector<uint8_t>{0x40, 0}));
    // A value sent per label has no limits.
    EXPECT_EQ(At(MakeVariableRecord(var, 318, false).Record, 315, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  }
}

// A value the printer computes: type 317 carries the texts around its in-band value, the name
// as prompt, the date steps of a clock and the format code, and no value fields of 316/318.
TEST_F(PrintJobRecordsTest, PrinterKeptRecordsAreByteExact) {
  TVar clock(label.get(), 0x0102);
  clock.LongName = "Packed";
  clock.Length = 10;
  clock.FixedLength = true;
  clock.FormatID = 3;
  clock.VarIncrement.IncrementType = 3;
  clock.VarIncrement.StepKind = 1;
  clock.VarIncrement.StepDay = 2;
  clock.VarIncrement.StepMon = -1;
  clock.VarIncrement.StepYear = 3;
  const auto b = MakePrinterKeptRecord(clock, {"Best before ", "\x1b\x1b#005DD.MM", " !"});
  ASSERT_EQ(b.size(), 363u);
  EXPECT_EQ(At(b, 0, 11), (std::vector<uint8_t>{0x6B, 0x01, 10, 0, 0x3D, 0x01, 0, 0, ' ', 0x02, 0x01}));
  EXPECT_EQ(At(b, 11, 32), Text("Packed", 32));
  EXPECT_EQ(At(b, 43, 32), Text("\x1b\x1b#005DD.MM", 32));
  EXPECT_EQ(At(b, 75, 32), Text("Packed", 32));
  EXPECT_EQ(At(b, 107, 32), Text("Best before ", 32));
  EXPECT_EQ(At(b, 139, 32), Text(" !", 32));
  EXPECT_EQ(At(b, 305, 10), (std::vector<uint8_t>{0x80, 0, 2, 0, 0xFF, 0xFF, 3, 0, 3, 0}));
  EXPECT_TRUE(ZeroExcept(b, {{0, 11}, {11, 6}, {43, 12}, {75, 6}, {107, 12}, {139, 2}, {305, 10}}));
  // Time steps go as seconds, minutes, hours.
  clock.VarIncrement.StepKind = 2;
  clock.VarIncrement.StepSec = 30;
  clock.VarIncrement.StepMin = 15;
  clock.VarIncrement.StepHour = 1;
  EXPECT_EQ(At(MakePrinterKeptRecord(clock, {}), 307, 6), (std::vector<uint8_t>{30, 0, 15, 0, 1, 0}));
}

// The output of a concatenation the printer computes: type 321 with prefix, suffix and name, and
// always the function's definition behind it.
TEST_F(PrintJobRecordsTest, ConcatenationRecordsCarryTheFunctionsDefinition) {
  TVars vars(label.get(), false);
  TConcOperator concat(label.get(), 4, &vars, 0);
  TVar out(label.get(), 21);
  out.LongName = "Batch";
  out.InputType = VarFunctionOutput;
  out.Value = TKadroContents(std::string("should not be sent"));
  out.Prefix = TKadroContents(std::string("L-"));
  out.FormatID = 1;
  const VariableRecordSet set = MakeVariableRecord(out, 321, false, &concat);
  EXPECT_EQ(At(set.Record, 4, 2), (std::vector<uint8_t>{0x41, 0x01}));
  EXPECT_EQ(At(set.Record, 43, 32), Text("", 32)) << "no value";
  EXPECT_EQ(At(set.Record, 107, 32), Text("L-", 32));
  EXPECT_EQ(At(set.Record, 177, 128), Text("Batch", 128));
  EXPECT_EQ(At(set.Record, 305, 10), std::vector<uint8_t>(10, 0)) << "no flags and no format code";
  std::string definition;
  concat.GetPrinterComposition(definition);
  ASSERT_EQ(set.Continuations.size(), 1u);
  EXPECT_EQ(set.Continuations.back(), MakeContinuationRecord(21, 4, definition));
  vars.Flush();
}

// What the printer keeps of a variable: a printer clock its own texts; a text built around a
// kept value is split at that value; a text without one gives nothing.
TEST_F(PrintJobRecordsTest, PrinterKeptTextsSplitAroundTheKeptValue) {
  TVar out(label.get(), 21);
  out.InputType = VarFunctionOutput;
  out.Value = TKadroContents(std::string("Lot \x1b\x1b#007#003021/A"));
  const PrinterKeptTexts t = PrinterKeptTextsOf(out);
  EXPECT_EQ(t.Prefix, "Lot ");
  EXPECT_EQ(t.Value, "\x1b\x1b#007#003021");
  EXPECT_EQ(t.Suffix, "/A");
  out.Value = TKadroContents(std::string("plain"));
  EXPECT_EQ(PrinterKeptTextsOf(out).Value, "");
}

}  // namespace
