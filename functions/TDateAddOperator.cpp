/*
 * Computes a date by adding days, months and years to the date of an input variable, each amount
 * being either fixed or read from a linked variable. Evaluate gathers the amounts, steps the date
 * through a date picture of the input's format and gives the result to the output. InVar and the
 * three amount links point into the function's inputs, so they have to be re-pointed when
 * variables are replaced or copied, by ReplaceVariable or the save and restore by name.
 */
#include "functions/TDateAddOperator.h"

#include <cstdlib>

#include "services/TExtKadroError.h"
#include "functions/TLinFuncOperator.h"
#include "services/TIO.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"

namespace {
constexpr int kDateFormat = 6;
constexpr int kLinksVersion = 24;
// Amounts beyond these cannot keep a date between the first and the last year.
constexpr long kMaxYears = 8400, kMaxMonths = kMaxYears * 12, kMaxDays = kMaxYears * 366;

int IdOf(const TVar* v) { return v ? v->ID : 0; }
std::string NameOf(const TVar* v) { return v ? v->LongName : std::string(); }
TVar* ByName(const TVars& list, const std::string& name) {
  return name.empty() ? nullptr : FindVarByName(list, name, -1);
}
// The ID stands in the record only when the flag is set. If it names no variable of the list the
// flag is cleared, and Evaluate then uses the fixed amount instead of failing.
void ReadLink(TIO& io, const TVars& list, bool& flag, TVar*& link) {
  io.ReadBool(flag);
  if (!flag) return;
  int id = 0;
  io.ReadInt(id);
  link = FindVarByID(list, id);
  flag = link != nullptr;
}
// While the label is recomputed outside a print run its variables carry that run's values
// apart; a variable that has none there yet still has its current value.
std::string ValueInMode(const TVar& v) {
  if (varlink::FillingPreview(v.Label) && !v.PreviewValue.IsEmpty()) return v.PreviewValue.Narrow();
  return v.Value.Narrow();
}
// Records the error with the offending date and answers the failure code, so that Evaluate can
// return it directly.
int OutOfRange(const std::string& what) {
  ExtKadroError().Add(TKadroContents("DateOutOfRange=" + what), TKadroContents(std::string()));
  return kNoSource;
}
}  // namespace

void TDateAddOperator::InitKind() {
  OperatorKind = OpDateAdd;
  bVarDay = bVarMonth = bVarYear = false;
  Days = Months = Years = 0;
  DayVar = MonthVar = YearVar = InVar = nullptr;
}

TDateAddOperator::TDateAddOperator(const TOperator& common) : TOperator(common) { InitKind(); }
TDateAddOperator::TDateAddOperator(TLabelCore* label, int id) : TOperator(label, id) { InitKind(); }

bool TDateAddOperator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteInt(Days, "Days");
  io.WriteInt(Months, "Months");
  io.WriteInt(Years, "Years");
  io.WriteInt(IdOf(InVar), "InVarID");
  io.WriteBool(bVarDay, "bVarDay");
  // An ID is written only behind a set flag, as ReadLink expects; writing it regardless would
  // shift the fields that follow.
  if (bVarDay) io.WriteInt(IdOf(DayVar), "DayVarID");
  io.WriteBool(bVarMonth, "bVarMonth");
  if (bVarMonth) io.WriteInt(IdOf(MonthVar), "MonthVarID");
  io.WriteBool(bVarYear, "bVarYear");
  if (bVarYear) io.WriteInt(IdOf(YearVar), "YearVarID");
  return true;
}

bool TDateAddOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  InitKind();
  io.ReadInt(Days);
  io.ReadInt(Months);
  io.ReadInt(Years);
  // Older records end after the three amounts, so the links keep the null that InitKind gave them.
  if (FileVersion() < kLinksVersion) return true;
  int id = 0;
  io.ReadInt(id);
  InVar = FindVarByID(InVars, id);
  ReadLink(io, InVars, bVarDay, DayVar);
  ReadLink(io, InVars, bVarMonth, MonthVar);
  ReadLink(io, InVars, bVarYear, YearVar);
  return true;
}

int TDateAddOperator::Evaluate() {
  UpdateOutputDefinition();
  if (!InVar || !InVar->Format || InVar->Format->ID != kDateFormat) return kNoSource;
  const std::string date = ValueInMode(*InVar);
  long amounts[3] = {Days, Months, Years};
  const bool flags[3] = {bVarDay, bVarMonth, bVarYear};
  TVar* links[3] = {DayVar, MonthVar, YearVar};
  // A linked variable replaces the fixed amount and is not added to it: Days 30 with a day
  // variable holding "7" adds 7. A set flag without its variable stops the calculation.
  for (int i = 0; i < 3; ++i) {
    if (!flags[i]) continue;
    if (!links[i]) return kNoSource;
    amounts[i] = ReadLeadingLong(ValueInMode(*links[i]));
  }
  // Checked while still long, before the casts to 32 bits below.
  if (std::labs(amounts[0]) > kMaxDays || std::labs(amounts[1]) > kMaxMonths || std::labs(amounts[2]) > kMaxYears)
    return OutOfRange(date);
  TVarIncrement step;
  step.StepKind = 1;
  step.StepDay = static_cast<int32_t>(amounts[0]);
  step.StepMon = static_cast<int32_t>(amounts[1]);
  step.StepYear = static_cast<int32_t>(amounts[2]);
  const std::string pictureText = InVar->GetInputPicture() ? InVar->GetInputPicture()->GetText() : std::string();
  TDatePicture picture(pictureText);
  // Called for the date it reads into the picture, not for its answer: the year tested next comes
  // from there.
  picture.IsValid(TKadroContents(date));
  if (picture.Year < kFirstYear || picture.Year > kLastYear) return OutOfRange(date);
  TKadroContents value(date);
  picture.AddStep(value, step, 1);
  // The year is tested again because the step itself can carry a valid date out of the range.
  if (picture.Year < kFirstYear || picture.Year > kLastYear) return OutOfRange(date);
  TVar* out = FirstOutput();
  if (!out) return kNoSource;
  TKadroContents converted = value;
  // The stepped picture goes along as the source of the date. Without an output picture the text
  // stays in the input's format.
  if (TPicture* outPicture = out->GetInputPicture()) {
    outPicture->Reset();
    outPicture->Convert(value, converted, &picture);
    outPicture->Reset();
  }
  return GiveOutput(out, converted);
}

// The output takes over the input's length and picture text. As Evaluate calls this first, a
// different picture set on the output does not last.
void TDateAddOperator::UpdateOutputDefinition() {
  TVar* out = FirstOutput();
  if (!InVar || !out) return;
  out->Length = InVar->Length;
  if (InVar->GetInputPicture() && out->GetInputPicture())
    out->GetInputPicture()->SetText(InVar->GetInputPicture()->GetText());
  RefreshOutputObjects(out);
}

// One variable may serve as date and amount at once, so the four links are each tested. A null
// oldVar would match the empty links and fill them.
void TDateAddOperator::ReplaceVariable(TVar* oldVar, TVar* newVar) {
  for (TVar** link : {&InVar, &DayVar, &MonthVar, &YearVar})
    if (*link == oldVar) *link = newVar;
}

void TDateAddOperator::SaveLinksByName() {
  DayVarName = NameOf(DayVar);
  MonthVarName = NameOf(MonthVar);
  YearVarName = NameOf(YearVar);
  InVarName = NameOf(InVar);
  LinksAreSaved = true;
}

// Names are looked up among the current inputs, so those must be in place before the call. A name
// not found leaves its link null while the flag stays set, and Evaluate then answers kNoSource.
void TDateAddOperator::RestoreLinksByName() {
  if (!LinksAreSaved) return;
  DayVar = ByName(InVars, DayVarName);
  MonthVar = ByName(InVars, MonthVarName);
  YearVar = ByName(InVars, YearVarName);
  InVar = ByName(InVars, InVarName);
  LinksAreSaved = false;
}

void TDateAddOperator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  OperatorKind = OpDateAdd;
  const auto* o = dynamic_cast<const TDateAddOperator*>(&other);
  if (!o) return;
  Days = o->Days;
  Months = o->Months;
  Years = o->Years;
  bVarDay = o->bVarDay;
  bVarMonth = o->bVarMonth;
  bVarYear = o->bVarYear;
  // The links still point to the source's variables. A function copied to another label needs them
  // re-pointed before it is evaluated.
  InVar = o->InVar;
  InVarName = o->InVarName;
  // A link is taken only with its flag; otherwise this function's former pointer and name remain,
  // which Evaluate ignores while the flag is off.
  if (bVarDay) {
    DayVar = o->DayVar;
    DayVarName = o->DayVarName;
  }
  if (bVarMonth) {
    MonthVar = o->MonthVar;
    MonthVarName = o->MonthVarName;
  }
  if (bVarYear) {
    YearVar = o->YearVar;
    YearVarName = o->YearVarName;
  }
}
