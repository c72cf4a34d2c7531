/*
 * Joins the texts of the input variables into one output variable, and can describe the same join
 * as a composition for the printer. Order lists the entries by variable ID and may repeat one,
 * while InVars holds the variables themselves; both must agree, since Evaluate and Composition
 * look up each ID of Order in InVars. UpdateOutputDefinition derives the output's size from the
 * inputs, and Evaluate cuts the joined text to that size. Two save and restore pairs carry the
 * entries over a change of variable IDs or the rebuilding of a label object; each restore acts
 * only after its save.
 */
#include "functions/TConcOperator.h"
#include "variables/VarText.h"

#include <algorithm>
#include <cstring>

#include "services/TDeskTop.h"
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/labeldriver/InBandCommands.h"
#include "variables/TClockVar.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"

namespace {
constexpr int kNoMemory = 32761;
constexpr int kSeparatorDecoded = 10;
// Nested concatenations are followed this deep at most, so that a cycle of them ends.
constexpr int kMaxNesting = 32;

// Answers null unless the variable is the output of a function and that function is a
// concatenation. The searches through nested concatenations rely on this to know where to descend.
TConcOperator* SourceConcatenation(const TVar* var) {
  if (!var || var->InputType != VarFunctionOutput) return nullptr;
  return dynamic_cast<TConcOperator*>(var->GetSourceFunction());
}
}  // namespace

void TConcOperator::InitKind() {
  OperatorKind = OpConcatenation;
  std::memset(Separator, 0, sizeof Separator);
  nVariables = 0;
  Order.clear();
  Positions.clear();
  ObjectLinkNames.clear();
  ObjectLinksSaved = false;
}

TConcOperator::TConcOperator(TLabelCore* label, int id, TVars* variables, char makeOutput) : TOperator(label, id) {
  InitKind();
  // Without makeOutput or a list the function starts with no output, and Evaluate answers
  // kNoSource until one is added.
  if (!makeOutput || !variables) return;
  auto* out = new (std::nothrow) TVar(label, NextFreeVarID(*variables, 0));
  if (!out) throw TXOwl(static_cast<unsigned>(kNoMemory));
  out->InputType = VarFunctionOutput;
  out->Length = 10;
  out->Lifetime = -1;
  out->LongName = MakeUniqueVarName(*variables, "Concatenate");
  std::strncpy(out->Name, out->LongName.c_str(), sizeof out->Name - 1);
  AddOutput(out);
  variables->Add(out);
}

// Takes over only the common part; separator and order start empty, and the caller fills them in,
// as Load and Clone do.
TConcOperator::TConcOperator(const TOperator& common) : TOperator(common) {
  InitKind();
  LinksAreSaved = false;
}

// A variable may stand in the order several times but is an input once: appending 5, 7, 5 gives
// three entries and two inputs. A null variable, or one beyond kMaxEntries, is ignored without an
// error.
void TConcOperator::AppendEntry(TVar* var) {
  if (!var || nVariables >= kMaxEntries) return;
  if (!HasInput(var->ID)) AddInput(var);
  Order.push_back(var->ID);
  nVariables = static_cast<int32_t>(Order.size());
}

// ---------------------------------------------------------------------------------------------
// Record

bool TConcOperator::Save(TIO& io) {
  // The common part comes first and the fields follow in the sequence in which Load reads them; a
  // change here needs the same change there.
  TOperator::Save(io);
  io.WriteText(Separator, "Separator");
  io.WriteInt(nVariables, "nVariables");
  BeginList(io, 1, "VarIDs");
  for (int i = 0; i < nVariables; ++i) io.WriteInt(Order[static_cast<size_t>(i)], "VarID");
  EndList(io);
  return true;
}

bool TConcOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  OperatorKind = OpConcatenation;
  io.ReadText(Separator, sizeof Separator);
  int count = 0;
  io.ReadInt(count);
  // The order has room for kMaxEntries: a larger count is a damaged record.
  if (count < 0 || count > kMaxEntries) throw TXIO("concatenation of " + std::to_string(count) + " entries");
  Order.clear();
  BeginList(io, 1, "VarIDs");
  for (int i = 0; i < count; ++i) {
    int id = 0;
    io.ReadInt(id);
    // Only the ID is kept here. It is looked up among the inputs each time the text is built.
    Order.push_back(id);
  }
  EndList(io);
  nVariables = count;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Computing

int TConcOperator::Evaluate() {
  // With a line break as separator the output's size is worked out anew before the room is read
  // from it, unless the desktop flag forbids it.
  if (!DeskTop.DoNotUpdateConcatenateVariableLength && std::strcmp(Separator, "\r\n") == 0) UpdateOutputDefinition();
  TVar* out = FirstOutput();
  if (!out) return kNoSource;
  // The room left, in characters, shrinks with each separator and value. With room 10, separator
  // "-" and the values "ABCDEF" and "12345", 6 are taken, then 1, and the last 3 hold "123":
  // "ABCDEF-123".
  int room = out->GetTotalLength();
  const std::string separator = DecodeEscapedText(Separator, kSeparatorDecoded);
  const bool datePicture = out->GetOutputPicture() && out->GetOutputPicture()->GetType() == PictureDate;
  std::string result;
  for (int i = 0; i < nVariables && room > 0; ++i) {
    TVar* var = FindVarByID(InVars, Order[static_cast<size_t>(i)]);
    if (!var) return kNoSource;
    // Room, separator and values count characters: a cut never splits one.
    if (i > 0 && !result.empty() && !separator.empty()) {
      const std::string cut = vartext::Left(separator, room);
      result += cut;
      room -= vartext::Length(cut);
    }
    TKadroContents text;
    auto* clock = dynamic_cast<TClockVar*>(var);
    if (clock && clock->WasPrinterClock()) {
      // The run turned a printer clock into one of ours: its plain value, not the run's marker.
      const int marker = clock->ClockMarker;
      // The marker is cleared only for this one reading and put back afterwards, as the run still
      // needs it.
      clock->ClockMarker = 0;
      var->GetPrintText(text, nullptr);
      clock->ClockMarker = marker;
    } else {
      var->GetPrintText(text, nullptr);
    }
    const std::string value = text.Narrow();
    const int taken = std::min(vartext::Length(value), room);
    // With a date picture on the output the value goes in whole, even past the room; the room
    // still shrinks by at most what was left, so it does not go below zero here.
    result += datePicture ? value : vartext::Left(value, std::max(room, 0));
    room -= taken;
  }
  return GiveOutput(out, TKadroContents(result));
}

// Sizes the output from the declared sizes of the inputs, not their present values. Without a
// multi-line input it is one line holding the sum: lengths 4 and 6 with a one-character separator
// and no prefix or suffix give 11. With one, it gets the widest line found and a count of lines.
void TConcOperator::UpdateOutputDefinition() {
  TVar* out = FirstOutput();
  if (!out || InVars.Empty()) return;
  bool multi = false;
  for (TVar* v : InVars) multi = multi || v->MultiLine;
  const int separatorLength = EscapedTextLength(Separator);
  const bool lineSeparator = std::strcmp(Separator, "\r\n") == 0;
  // Sums in 64 bits: many long inputs must not wrap before the cap below.
  long long lines = multi ? 0 : 1, current = 0, greatest = 0, sum = 0;
  bool first = true;
  for (TVar* v : InVars) {
    if (!first) {
      sum += separatorLength;
      // The separator widens the running line only when something already stands on it.
      if (current > 0) current += separatorLength;
    }
    first = false;
    sum += v->GetTotalLength();
    if (v->MultiLine) {
      // The first line of a multi-line input continues the running line, so the widths of both are
      // added. Afterwards the running line is the input's last line, counted at full width.
      if (current + v->LineLength > greatest) {
        current += v->LineLength;
        greatest = current;
      }
      current = v->LineLength;
      lines += v->nLines - 1;
    } else {
      current += v->GetTotalLength();
      greatest = std::max(greatest, current);
    }
    // A line break after each input closes its line. Together with nLines - 1 above, an input of 3
    // lines and a single-line one make 2 + 1 + 1 = 4 lines.
    if (multi && lineSeparator) {
      ++lines;
      current = 0;
    }
  }
  const long long own = static_cast<long long>(out->Prefix.Narrow().size() + out->Suffix.Narrow().size());
  long long length = 0;
  if (multi) {
    out->MultiLine = true;
    out->LineLength = static_cast<int32_t>(std::min<long long>(greatest + own, kMaxLength));
    out->nLines = static_cast<int32_t>(std::min<long long>(lines, kMaxLength));
    // Two characters are added for the break between each pair of lines: 4 lines of 20 take 80 + 6
    // = 86.
    length = out->LineLength * lines + 2 * (lines - 1);
  } else {
    out->MultiLine = false;
    out->nLines = 1;
    length = sum + own;
  }
  // The cap applies to the total as well: 50 lines of 100 would need 5098 and are held at 4095.
  out->Length = static_cast<int32_t>(std::clamp<long long>(length, 0, kMaxLength));
  RefreshOutputObjects(out);
}

// Builds the text for the printer: fixed prompts go in as their value, nested concatenations are
// expanded in place, and other variables become references between their prefix and suffix. A
// concatenation that feeds itself, or lies deeper than kMaxNesting, is referred to like a plain
// variable, which ends the recursion.
std::string TConcOperator::Composition(int depth) {
  std::string text;
  for (int i = 0; i < nVariables; ++i) {
    TVar* var = FindVarByID(InVars, Order[static_cast<size_t>(i)]);
    if (!var) continue;
    TConcOperator* nested = SourceConcatenation(var);
    auto* prompt = dynamic_cast<TPromptVar*>(var);
    if (nested && nested != this && depth < kMaxNesting) {
      text += nested->Composition(depth + 1);
    } else if (prompt && prompt->IsFixedPrompt()) {
      text += var->Value.Narrow();
    } else {
      // The id at least three digits wide, never cut, and the command's length saying how
      // many there are: 10001 stays 10001 (a cut id, or a length of 3, names another variable).
      text += var->Prefix.Narrow() + kadro::platform::InBandVariableReference(var->ID) + var->Suffix.Narrow();
    }
    // The separator goes in as stored, without the decoding that Evaluate applies, and it also
    // follows an entry whose text is empty.
    if (i + 1 < nVariables) text += Separator;
  }
  return text;
}

void TConcOperator::GetPrinterComposition(std::string& out) { out = Composition(0); }

// Outputs and inputs are judged differently. Each output must be shown by at least one
// printer-native object, so an output shown nowhere answers false. An input fails only when
// objects show it and none of them is native; one that no object shows does not matter.
bool TConcOperator::IsPrinterComputable() const {
  if (!Label) return false;
  const std::vector<TVarObjectView> objects = varlink::Objects(Label);
  auto shownNatively = [&objects](const TVar* v, bool& shownAtAll) {
    shownAtAll = false;
    for (const TVarObjectView& o : objects) {
      if (o.FirstVariable != v) continue;
      shownAtAll = true;
      if (o.PrinterNative) return true;
    }
    return false;
  };
  bool shown = false;
  for (TVar* v : OutVars)
    if (!shownNatively(v, shown)) return false;
  for (TVar* v : InVars)
    if (!shownNatively(v, shown) && shown) return false;
  return true;
}

// Searches depth first and stops at the first printer clock. The caller's pointer is left
// untouched when the answer is false.
bool TConcOperator::FindPrinterClockInput(TVar*& clock) const {
  // The printer computes the whole concatenation itself, clock included.
  if (varlink::UsePrinterSideVariables(Label) && IsPrinterComputable()) return false;
  // Functions already visited are skipped, so a cycle ends and one reached by two ways is searched
  // once.
  std::vector<const TConcOperator*> seen;
  auto search = [&](auto&& self, const TConcOperator* f) -> bool {
    if (std::find(seen.begin(), seen.end(), f) != seen.end()) return false;
    seen.push_back(f);
    for (TVar* v : f->InVars) {
      if (v->InputType == VarPrinterClock) {
        clock = v;
        return true;
      }
      if (const TConcOperator* nested = SourceConcatenation(v); nested && self(self, nested)) return true;
    }
    return false;
  };
  return search(search, this);
}

// ---------------------------------------------------------------------------------------------
// Copies and links

std::unique_ptr<TOperator> TConcOperator::Clone(TVars& variables) const {
  auto base = TOperator::Clone(variables);
  // The base clone carries only the common part, so the concatenation is built from it and its own
  // fields are copied after.
  auto copy = std::make_unique<TConcOperator>(*base);
  std::memcpy(copy->Separator, Separator, sizeof Separator);
  copy->nVariables = nVariables;
  copy->Order = Order;
  copy->Positions = Positions;
  copy->ObjectLinksSaved = ObjectLinksSaved;
  copy->ObjectLinkNames = ObjectLinkNames;
  // The clone reads the variables it is cloned among (a copied label's own); only an input that
  // list lacks comes from the label.
  for (int id : Order) {
    TVar* v = FindVarByID(variables, id);
    if (v == nullptr && Label) v = FindVarByID(*Label->GetVars(), id);
    if (v && !copy->HasInput(id)) copy->AddInput(v);
  }
  for (TVar* out : OutVars) {
    // The raw pointer is released to the list, and the clone function refers to the same object as
    // its output.
    TVar* clone = out->Clone().release();
    variables.Append(clone);
    copy->AddOutput(clone);
  }
  return copy;
}

void TConcOperator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  OperatorKind = OpConcatenation;
  // From another kind of function only the common part is taken; separator and order stay as they
  // were.
  if (const auto* o = dynamic_cast<const TConcOperator*>(&other)) {
    std::memcpy(Separator, o->Separator, sizeof Separator);
    nVariables = o->nVariables;
    Order = o->Order;
  }
  LinksAreSaved = false;
  ObjectLinksSaved = false;
}

// Remembers positions in InVars rather than names, so the order survives new IDs. With inputs 5
// and 7, the order 7, 5, 7 is saved as 1, 0, 1; once they are renumbered 12 and 15 it comes back
// as 15, 12, 15. The inputs must keep their sequence until the restore.
void TConcOperator::SaveLinksByName() {
  Positions.assign(Order.size(), 0);
  for (size_t i = 0; i < Order.size(); ++i)
    for (size_t k = 0; k < InVars.Size(); ++k)
      if (InVars[k]->ID == Order[i]) {
        Positions[i] = static_cast<int32_t>(k);
        break;
      }
  LinksAreSaved = true;
}

void TConcOperator::RestoreLinksByName() {
  if (!LinksAreSaved) return;
  for (size_t i = 0; i < Order.size() && i < Positions.size(); ++i) {
    const auto at = static_cast<size_t>(Positions[i]);
    // A position past the end of the inputs falls back to ID 1.
    Order[i] = at < InVars.Size() ? InVars[at]->ID : 1;
  }
  LinksAreSaved = false;
}

// Notes one object name for each entry, so repeats and sequence are kept, then empties inputs and
// order. An entry whose variable no object shows is not remembered and is lost. The object being
// rebuilt is preferred over others that show the same variable.
void TConcOperator::SaveObjectLinks(const TVarObjectView* rebuilt) {
  ObjectLinkNames.clear();
  if (Label) {
    const std::vector<TVarObjectView> objects = varlink::Objects(Label);
    for (int id : Order) {
      TVar* var = FindVarByID(*Label->GetVars(), id);
      if (!var) continue;
      const TVarObjectView* shows = nullptr;
      if (rebuilt && (rebuilt->FirstVariable == var || rebuilt->SecondVariable == var)) shows = rebuilt;
      for (const TVarObjectView& o : objects)
        if (!shows && (o.FirstVariable == var || o.SecondVariable == var)) shows = &o;
      if (shows) ObjectLinkNames.push_back(shows->Name);
    }
  }
  while (!InVars.Empty()) RemoveInput(InVars[0]);
  Order.clear();
  nVariables = 0;
  ObjectLinksSaved = true;
}

void TConcOperator::RestoreObjectLinks(const TVarObjectView* rebuilt, const std::string& rebuiltName) {
  if (!ObjectLinksSaved) return;
  ObjectLinksSaved = false;
  const std::vector<TVarObjectView> objects = varlink::Objects(Label);
  // The views name the variables an object shows; the entries take the label's own.
  auto own = [](const TVar* v) { return const_cast<TVar*>(v); };
  for (const std::string& name : ObjectLinkNames) {
    // The rebuilt object is matched by the name passed in, before the label's objects are
    // searched, and may supply two entries. A name that matches no object adds none.
    if (name == rebuiltName && rebuilt) {
      if (rebuilt->FirstVariable) AppendEntry(own(rebuilt->FirstVariable));
      if (rebuilt->SecondVariable) AppendEntry(own(rebuilt->SecondVariable));
      continue;
    }
    for (const TVarObjectView& o : objects) {
      if (o.Name != name) continue;
      AppendEntry(own(o.FirstVariable ? o.FirstVariable : o.SecondVariable));
      break;
    }
  }
  // Must come after the entries are back, since the size is taken from the inputs.
  UpdateOutputDefinition();
  ObjectLinkNames.clear();
}
