/*
 * Turns a list of entries, each pairing an application identifier with an input variable, into
 * barcode data and matching readable text. Evaluate sets provisional output lengths through
 * UpdateOutputDefinition, then Compose takes the entries in order, checks the values with
 * ValidateAIValue and adds them through AppendElement. GetOutputText uses the same Compose with
 * the checks off. Entries refer to inputs by variable ID while outputs are held as pointers, so
 * both are carried over a change of variables by SaveLinksByName and then RestoreLinksByName.
 */
#include "functions/TEan128Operator.h"
#include "services/PrintRunMode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "functions/TAppID.h"
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "platform/framework/TXOwl.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {
constexpr int kRuleBroken = 1580;
constexpr int kWrongCheckDigit = 1100;
constexpr int kNoMemory = 32761;
constexpr int kDataFormat = 2006;
constexpr int kMultiplierStream = 10;
constexpr int kAutoCalcStream = 46;

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the value's characters pass the format of that ID (without the format list: ID 1
// takes digits only and ID 0 takes anything).
bool PassesFormat(int formatId, const std::string& value, TFormat** format) {
  *format = FindFormatByID(FormatList(), formatId);
  if (*format) return (*format)->IsValidValue(TKadroContents(value), nullptr);
  return formatId != 1 || AllDigits(value);
}

std::string FormatName(const TFormat* f, int id) { return f ? f->Name.Narrow() : std::to_string(id); }

void AddEntry(long id, const std::string& text) { ExtKadroError().AddEntry(id, TKadroContents(text)); }

std::string VarDescription(const TVar* var) { return var ? var->DescriptionText() : std::string(); }

// Makes an output variable and puts it in the variable list. The ID and the name are both chosen
// against that list, so one output has to be added before the next is made. The length of 10 is
// only a start: UpdateOutputDefinition and Evaluate replace it.
TVar* MakeOutput(TLabelCore* label, TVars& variables, const char* name) {
  auto* v = new (std::nothrow) TVar(label, NextFreeVarID(variables, 0));
  if (!v) throw TXOwl(static_cast<unsigned>(kNoMemory));
  v->InputType = VarFunctionOutput;
  v->Length = 10;
  v->Lifetime = -1;
  v->LongName = MakeUniqueVarName(variables, name);
  std::strncpy(v->Name, v->LongName.c_str(), sizeof v->Name - 1);
  variables.Add(v);
  return v;
}
}  // namespace

// Weights run from the right: "1234" gives 4*3 + 3*1 + 2*3 + 1*1 = 22, and 10 - 2 makes the digit
// '8'. The caller has to pass digits only, as each character counts by its distance from '0'.
char Gs1CheckDigit(const std::string& digits) {
  int sum = 0, weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 3 ? 1 : 3;
  }
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten: a sum of 30 gives '0',
  // not the character after '9'.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

void TEan128Operator::InitKind() {
  OperatorKind = OpGs1128;
  LeftSeparator = '(';
  RightSeparator = ')';
  Entries.clear();
  DataOutput = TextOutput = nullptr;
}

TEan128Operator::TEan128Operator(TLabelCore* label, int id, TVars* variables, bool makeOutputs) : TOperator(label, id) {
  InitKind();
  if (!makeOutputs || !variables) return;
  DataOutput = MakeOutput(label, *variables, "EAN");
  DataOutput->SetFormatID(kDataFormat);
  AddOutput(DataOutput);
  TextOutput = MakeOutput(label, *variables, "TextEAN");
  AddOutput(TextOutput);
}

TEan128Operator::TEan128Operator(const TOperator& common) : TOperator(common) {
  InitKind();
  LinksAreSaved = false;
}

// ---------------------------------------------------------------------------------------------
// Record

bool TEan128Operator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteChar(LeftSeparator, "LeftSeparator");
  io.WriteChar(RightSeparator, "RightSeparator");
  io.WriteInt(static_cast<int>(Entries.size()), "nVariables");
  BeginList(io, 3, "VariableData");
  for (const Entry& e : Entries) {
    io.WriteInt(e.VariableID, "VariableID");
    io.WriteInt(e.AppID, "AppID");
    io.WriteSubStream(kMultiplierStream, [&] { io.WriteInt(e.Multiplier, "Multiplier"); });
    io.WriteSubStream(kAutoCalcStream, [&] { io.WriteBool(e.AutoCalcs, "AutoCalcs"); });
  }
  EndList(io);
  io.WriteInt(DataOutput ? DataOutput->ID : -1, "OutGenID");
  io.WriteInt(TextOutput ? TextOutput->ID : -1, "OutHumanID");
  return true;
}

bool TEan128Operator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  // The family holds a second kind code of the same record; the stored one is kept.
  const int32_t kind = OperatorKind;
  InitKind();
  OperatorKind = kind;
  io.ReadChar(LeftSeparator);
  io.ReadChar(RightSeparator);
  int count = 0;
  io.ReadInt(count);
  // Refused before the loop, so a damaged count can neither run on through the stream nor grow the
  // list; 512 entries still load, 513 don't.
  if (count < 0 || count > kMaxEntries) throw TXIO("GS1-128 function of " + std::to_string(count) + " entries");
  BeginList(io, 3, "VariableData");
  for (int i = 0; i < count; ++i) {
    Entry e;
    io.ReadInt(e.VariableID);
    io.ReadInt(e.AppID);
    if (!io.ReadSubStream(kMultiplierStream, [&] { io.ReadInt(e.Multiplier); })) e.Multiplier = 0;
    if (!io.ReadSubStream(kAutoCalcStream, [&] { io.ReadBool(e.AutoCalcs); })) e.AutoCalcs = false;
    Entries.push_back(e);
  }
  EndList(io);
  int id = -1;
  io.ReadInt(id);
  DataOutput = FindVarByID(OutVars, id);
  io.ReadInt(id);
  TextOutput = FindVarByID(OutVars, id);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Elements

bool CompleteCheckDigit(const TAppID& id, std::string& value) {
  if (!id.CheckDigit || !id.IsFixedLength() || id.MaxLen <= 0) return true;
  const auto maxLen = static_cast<size_t>(id.MaxLen);
  // With a MaxLen of 5, "1234" becomes "12348". "12A4" becomes "12A4*", which the next line lets
  // through because it isn't all digits.
  if (value.size() == maxLen - 1) value += AllDigits(value) ? Gs1CheckDigit(value) : '*';
  return !(value.size() == maxLen && AllDigits(value) && value.back() != Gs1CheckDigit(value.substr(0, maxLen - 1)));
}

// The identifier is already in the text when a wrong check digit makes this return false, so the
// text is then incomplete. The value comes by copy because completing it changes it.
bool TEan128Operator::AppendElement(std::string& text, const TAppID& id, std::string value, int multiplier,
                                    bool human) const {
  if (human && LeftSeparator) text += LeftSeparator;
  text += id.AppID;
  if (id.UseMultiplier) text += std::to_string(multiplier);
  if (!CompleteCheckDigit(id, value)) return false;
  if (human && RightSeparator) text += RightSeparator;
  text += value.substr(0, static_cast<size_t>(std::max(id.MaxLen, 0)));
  // A reader can't tell where a variable-length value ends, so FNC1 closes it in the barcode data.
  // The readable text gets none.
  if (!human && (!id.IsFixedLength() || (id.Attributes & TAppID::AlwaysSeparated))) text += kFnc1;
  return true;
}

// Characters are tested before length, and the first failure adds its details and ends the check.
// var is null for the joined text of a group, so the details then carry an empty variable name and
// description.
int TEan128Operator::ValidateAIValue(const TAppID& id, const std::string& value, const TVar* var,
                                     int multiplier) const {
  // A label exported into the printer takes its values there: what stands in for them now is
  // not what will be printed.
  if (DeskTop.LabelExportMode) return 0;
  const long n = static_cast<long>(value.size());
  TFormat* numeric = nullptr;
  TFormat* any = nullptr;
  const bool printerClock = var && var->InputType == VarPrinterClock;
  const bool numericOk = printerClock || PassesFormat(1, value, &numeric);
  const bool anyOk = PassesFormat(0, value, &any);
  const bool fixed = id.IsFixedLength() || id.UseLength;
  auto formatDetails = [&](const TFormat* f, int fid) {
    AddEntry(15003, "AIDValue=" + value + "\r\nFormatName=" + FormatName(f, fid) +
                        "\r\nVarName=" + (var ? var->LongName : std::string()));
    AddEntry(1095, VarDescription(var));
  };
  auto lengthDetails = [&] {
    AddEntry(1095, VarDescription(var));
    AddEntry(7609, "AppDesc=" + id.Description);
    AddEntry(1579, std::string());
    return kRuleBroken;
  };
  if (!fixed && !anyOk) {
    formatDetails(any, 0);
    return kRuleBroken;
  }
  if (id.IsNumeric() && !numericOk) {
    formatDetails(numeric, 1);
    AddEntry(7609, "AppDesc=" + id.Description);
    AddEntry(1159, std::string());
    return kRuleBroken;
  }
  if (fixed) {
    // With UseLength the length follows from the multiplier: 3 asks for 2*3 + 1 = 7 characters. If
    // the identifier has a check digit, one character fewer passes too, 6 in this case, as the
    // digit may still have to be computed.
    const long expected = id.UseLength ? 2L * multiplier + 1 : id.MaxLen;
    if (n != expected && !(n == expected - 1 && id.CheckDigit)) return lengthDetails();
    return 0;
  }
  if (id.Attributes & TAppID::MinLenApplies) {
    const bool longEnough = n >= id.MinLen || (n == id.MinLen - 1 && id.CheckDigit);
    return longEnough && n <= id.MaxLen ? 0 : lengthDetails();
  }
  return n > id.MaxLen ? lengthDetails() : 0;
}

// ---------------------------------------------------------------------------------------------
// Computing

int TEan128Operator::Compose(std::string& data, std::string& human, bool check) {
  data.assign(1, kFnc1);
  human.clear();
  const TAppID* group = nullptr;
  std::string groupText;
  // Closing a group hands its text to the group's identifier as one element.
  auto closeGroup = [&](int multiplier) -> int {
    const TAppID* g = group;
    group = nullptr;
    if (check) {
      if (const int id = ValidateAIValue(*g, groupText, nullptr, multiplier)) return id;
    }
    const bool dataOk = AppendElement(data, *g, groupText, multiplier, false);
    const bool humanOk = AppendElement(human, *g, groupText, multiplier, true);
    if (check && (!dataOk || !humanOk)) {
      AddOutputDescription(!dataOk ? DataOutput : TextOutput);
      return kWrongCheckDigit;
    }
    return 0;
  };
  for (const Entry& e : Entries) {
    TVar* var = FindVarByID(InVars, e.VariableID);
    const TAppID* id = FindAppID(e.AppID);
    if (!id && check) {
      AddEntry(1332, std::string());
      AddEntry(1331, std::string());
    }
    if (!var || !id) return kNoSource;
    TKadroContents text;
    if (check && var->InputType == VarPrinterClock && PrintedByPrinter()) {
      // The printer stamps its own clock: the value is the marker it replaces. The id is at
      // least three digits wide and never cut (a cut id names another variable).
      char marker[24];
      // ID 7 gives ESC##007 and ID 1234 gives ESC##1234. The longest int with its sign takes 11
      // characters, so 24 bytes hold the whole marker.
      std::snprintf(marker, sizeof marker, "%c%s%.3d", 27, "##", static_cast<int>(var->ID));
      text = TKadroContents(var->Prefix.Narrow() + marker + var->Suffix.Narrow());
    } else if (check) {
      var->GetPrintText(text, nullptr);
    } else {
      var->ComputeValue(text, 0, false);
    }
    const std::string value = text.Narrow();
    const bool member = id->IsGroupMember;
    if (group && (!member || std::strcmp(id->AppID, group->AppID) != 0)) {
      if (const int r = closeGroup(e.Multiplier); r != 0) return r;
    }
    if (member) {
      if (!group) {
        // The record of the whole group is looked up by code first, with ParentGroup as the
        // fallback. UpdateOutputDefinition uses the same order, so both work with the same group
        // record.
        group = FindAppIDByCode(id->AppID);
        if (!group) group = id->ParentGroup;
        if (!group) return kNoSource;
        groupText.clear();
      }
      if (check)
        if (const int r = ValidateAIValue(*id, value, var, e.Multiplier); r != 0) return r;
      // The group's own identifier knows nothing of its sub-fields' check digits: a sub-field one
      // digit short gets its check digit here, and a full one must carry the right one.
      std::string completed = value;
      if (!CompleteCheckDigit(*id, completed) && check) {
        AddOutputDescription(DataOutput);
        return kWrongCheckDigit;
      }
      groupText += completed;
      continue;
    }
    if (check)
      if (const int r = ValidateAIValue(*id, value, var, e.Multiplier); r != 0) return r;
    // The result can be ignored: the call for the readable text completes the same value under the
    // same identifier, and so fails in the same cases.
    AppendElement(data, *id, value, e.Multiplier, false);
    if (!AppendElement(human, *id, value, e.Multiplier, true) && check) {
      AddOutputDescription(TextOutput);
      return kWrongCheckDigit;
    }
  }
  if (group)
    if (const int r = closeGroup(0); r != 0) return r;
  // FNC1 is needed between elements, not after the last one. The size test keeps the leading one
  // when nothing else was added.
  if (data.size() > 1 && data.back() == kFnc1) data.pop_back();
  return 0;
}

bool TEan128Operator::PrintedByPrinter() const {
  if (Label == nullptr || Label->GetProduction() == nullptr) return false;
  const int mode = Label->GetRunMode();
  return mode != RunSimulate && mode != RunComputeQuietly;
}

int TEan128Operator::Evaluate() {
  UpdateOutputDefinition();
  if (!DataOutput || !TextOutput) return kNoSource;
  // A clock the printer keeps makes both outputs carry a value the printer fills in.
  bool printerClock = false;
  for (const Entry& e : Entries)
    if (const TVar* var = FindVarByID(InVars, e.VariableID); var != nullptr && var->InputType == VarPrinterClock)
      printerClock = true;
  DataOutput->HasPrinterCommands = TextOutput->HasPrinterCommands = printerClock;
  std::string data, human;
  if (const int r = Compose(data, human, true); r != 0) return r;
  DataOutput->Length = static_cast<int32_t>(data.size());
  if (const int r = GiveOutput(DataOutput, TKadroContents(data)); r != 0) return r;
  TextOutput->Length = static_cast<int32_t>(human.size());
  return GiveOutput(TextOutput, TKadroContents(human));
}

// An ID that belongs to neither output leaves out untouched and still returns true. The result of
// Compose is ignored, so an incomplete function shows the text built so far.
bool TEan128Operator::GetOutputText(int varId, TKadroContents& out) {
  const bool data = DataOutput && DataOutput->ID == varId;
  const bool text = TextOutput && TextOutput->ID == varId;
  if (data || text) {
    std::string d, h;
    Compose(d, h, false);
    out = TKadroContents(data ? d : h);
  }
  return true;
}

// Works from the identifiers' maximum lengths: 14 and 20 with both brackets give 34 for the data
// and 16 + 22 = 38 for the text. An entry that can't be resolved ends the call with both lengths
// unchanged.
void TEan128Operator::UpdateOutputDefinition() {
  long dataLength = 0, textLength = 0;
  const int separators = (LeftSeparator ? 1 : 0) + (RightSeparator ? 1 : 0);
  const TAppID* counted = nullptr;
  for (const Entry& e : Entries) {
    const TAppID* id = FindAppID(e.AppID);
    if (!FindVarByID(InVars, e.VariableID) || !id) return;
    const TAppID* element = id;
    if (id->IsGroupMember) {
      element = FindAppIDByCode(id->AppID);
      if (!element) element = id->ParentGroup;
      if (!element) return;
      // Sub-fields in a row form one group element, so its MaxLen is added once. Another element
      // in between makes the group count again, just as Compose would start it again.
      if (element == counted) continue;
    }
    counted = element;
    dataLength += element->MaxLen;
    textLength += element->MaxLen + separators;
  }
  if (DataOutput) {
    DataOutput->Length = static_cast<int32_t>(dataLength);
    RefreshOutputObjects(DataOutput);
  }
  if (TextOutput) {
    TextOutput->Length = static_cast<int32_t>(textLength);
    RefreshOutputObjects(TextOutput);
  }
}

// ---------------------------------------------------------------------------------------------
// Copies and links

void TEan128Operator::SaveLinksByName() {
  for (Entry& e : Entries) {
    e.Position = 0;
    for (size_t k = 0; k < InVars.Size(); ++k)
      if (InVars[k]->ID == e.VariableID) {
        e.Position = static_cast<int32_t>(k);
        break;
      }
  }
  DataOutputName = DataOutput ? DataOutput->LongName : std::string();
  TextOutputName = TextOutput ? TextOutput->LongName : std::string();
  LinksAreSaved = true;
}

void TEan128Operator::RestoreLinksByName() {
  // Without a fresh save the positions and names are stale, and restoring from them would
  // overwrite good links. Clearing the flag at the end makes each save good for one restore.
  if (!LinksAreSaved) return;
  for (Entry& e : Entries) {
    const auto at = static_cast<size_t>(e.Position);
    e.VariableID = at < InVars.Size() ? InVars[at]->ID : 1;
  }
  DataOutput = DataOutputName.empty() ? nullptr : FindVarByName(OutVars, DataOutputName, -1);
  TextOutput = TextOutputName.empty() ? nullptr : FindVarByName(OutVars, TextOutputName, -1);
  LinksAreSaved = false;
}

void TEan128Operator::RenameSavedLink(const std::string& from, const std::string& to) {
  // An output renamed between save and restore would otherwise be looked up under its old name.
  if (DataOutputName == from) DataOutputName = to;
  if (TextOutputName == from) TextOutputName = to;
}

// The constructor resets separators, entries and outputs, so these are filled in after it has run.
// Output pointers are matched while the outputs are cloned; copying them as they are would make
// the new operator write into this one's variables.
std::unique_ptr<TOperator> TEan128Operator::Clone(TVars& variables) const {
  auto base = TOperator::Clone(variables);
  auto copy = std::make_unique<TEan128Operator>(*base);
  copy->LeftSeparator = LeftSeparator;
  copy->RightSeparator = RightSeparator;
  copy->Entries = Entries;
  for (TVar* in : InVars) {
    TVar* clone = in->Clone().release();
    variables.Append(clone);
    copy->AddInput(clone);
  }
  for (TVar* out : OutVars) {
    TVar* clone = out->Clone().release();
    variables.Append(clone);
    copy->AddOutput(clone);
    if (out == DataOutput) copy->DataOutput = clone;
    if (out == TextOutput) copy->TextOutput = clone;
  }
  return copy;
}

void TEan128Operator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  OperatorKind = OpGs1128;
  if (const auto* o = dynamic_cast<const TEan128Operator*>(&other)) {
    LeftSeparator = o->LeftSeparator;
    RightSeparator = o->RightSeparator;
    Entries.clear();
    // Position isn't copied, as it has a meaning only between an operator's own save and restore.
    // The output pointers aren't copied either, so this operator keeps its own.
    for (const Entry& e : o->Entries) {
      Entry copy;
      copy.VariableID = e.VariableID;
      copy.AppID = e.AppID;
      copy.Multiplier = e.Multiplier;
      copy.AutoCalcs = e.AutoCalcs;
      Entries.push_back(copy);
    }
  }
}
