/*
 * Ties a function to its variables, reads and writes the common record, and tracks when a function
 * is due to be computed. Inputs carry a back link in their Consumers list: AddInput, Load and the
 * copy constructor enter the function there, and RemoveInput and the destructor take it out;
 * outputs get no such link here. StartLifetime sets the run's count, AdvanceLifetime moves it and
 * IsLifetimeDue tests it, while EvaluateGuarded runs Evaluate under the IsChecked flag. A kind's
 * Evaluate can hand its result to GiveOutput, which also records a refusal. Searches over function
 * lists and the decoding of '#' escapes complete it.
 */
#include "functions/TOperator.h"

#include "functions/FunctionRun.h"

#include "platform/core/EscapedText.h"
#include "platform/core/TextConv.h"

#include <algorithm>
#include <cstring>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"

namespace {

constexpr int kDescriptionStream = 34;
constexpr int kNameCapacity = 1025;

// A variable standing twice in the input list still gets one consumer entry, so the link is simply
// present or absent.
void AddConsumer(TVar* var, TOperator* op) {
  if (std::find(var->Consumers.begin(), var->Consumers.end(), op) == var->Consumers.end())
    var->Consumers.push_back(op);
}
void DropConsumer(TVar* var, TOperator* op) {
  var->Consumers.erase(std::remove(var->Consumers.begin(), var->Consumers.end(), op), var->Consumers.end());
}

// The variable IDs of one list: a counted group in the text form, an element in XML.
void WriteIdList(TIO& io, const TVars& list, const char* countKey, const char* tag, const char* key) {
  // The count goes out before the group or element is opened; ReadIdList expects it there, so the
  // two must change together.
  io.WriteInt(static_cast<int>(list.Size()), countKey);
  auto* profile = dynamic_cast<TProfileIO*>(&io);
  auto* xml = dynamic_cast<TXmlIO*>(&io);
  if (profile) profile->StartCounter(1);
  if (xml) xml->Createtag(tag);
  for (TVar* v : list) io.WriteInt(v->ID, key);
  if (xml) xml->CloseCurrentTag();
  if (profile) profile->StopCounter();
}

// Answers the IDs as stored, unknown and repeated ones included; Load filters them. A zero or
// negative count gives an empty list, with the group still opened and closed.
std::vector<int> ReadIdList(TIO& io, const char* tag) {
  int count = 0;
  io.ReadInt(count);
  auto* profile = dynamic_cast<TProfileIO*>(&io);
  auto* xml = dynamic_cast<TXmlIO*>(&io);
  if (profile) profile->StartCounter(1);
  if (xml) xml->Createtag(tag);
  std::vector<int> ids;
  // The count comes from the file: never reserve by it, read what is there.
  for (int i = 0; i < count; ++i) {
    int id = 0;
    io.ReadInt(id);
    ids.push_back(id);
  }
  if (xml) xml->CloseCurrentTag();
  if (profile) profile->StopCounter();
  return ids;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TOperator::TOperator(TLabelCore* label, int32_t id) : TVarFunction(label, id) {}

// AddInput enters the copy as a further consumer of each input, beside the original. inUseQuery_
// is not taken over and starts false, since it belongs to a question in progress on the other
// object.
TOperator::TOperator(const TOperator& other)
    : TVarFunction(other), Description(other.Description), IsChecked(other.IsChecked),
      Busy(other.Busy), Lifetime(other.Lifetime), LifetimeCount(other.LifetimeCount),
      bEnteredForEachRecord(other.bEnteredForEachRecord), CollectLimit(other.CollectLimit), Review(other.Review),
      LinksAreSaved(other.LinksAreSaved) {
  std::memcpy(CollectSeparator, other.CollectSeparator, sizeof CollectSeparator);
  for (TVar* v : other.InVars) AddInput(v);
  for (TVar* v : other.OutVars) OutVars.Append(v);
}

// The links must go before the list is emptied, since the list tells which variables point here.
// The input variables must therefore still be alive at this point.
TOperator::~TOperator() {
  for (TVar* v : InVars) DropConsumer(v, this);
  InVars.Flush();
  OutVars.Flush();
}

// ID, Label, LifetimeCount, IsChecked and LinksAreSaved are left out: they are identity or passing
// state, not settings.
void TOperator::CopyCommon(const TOperator& other) {
  OperatorKind = other.OperatorKind;
  std::memcpy(Name, other.Name, sizeof Name);
  Description = other.Description;
  Busy = other.Busy;
  Lifetime = other.Lifetime;
  BasedOnQuantity = other.BasedOnQuantity;
  bEnteredForEachRecord = other.bEnteredForEachRecord;
  bCollect = other.bCollect;
  CollectLimit = other.CollectLimit;
  std::memcpy(CollectSeparator, other.CollectSeparator, sizeof CollectSeparator);
  Review = other.Review;
}

void TOperator::GetPrinterComposition(std::string&) {}

std::unique_ptr<TOperator> TOperator::Clone(TVars&) const {
  auto copy = std::make_unique<TOperator>(Label, ID);
  copy->CopyCommon(*this);
  return copy;
}

// Works on an existing function: the other's inputs are added to those already held, and the
// output list keeps its variables. Both functions then have the same ID, so IsSame is true between
// them.
void TOperator::CopyFrom(const TOperator& other) {
  InVars.Label = other.Label;
  OutVars.Label = other.Label;
  ID = other.ID;
  Label = other.Label;
  CopyCommon(other);
  for (TVar* v : other.InVars) AddInput(v);
}

// ---------------------------------------------------------------------------------------------
// The record

int TOperator::FileVersion() const { return Label ? Label->GetVersion() : 29; }

// Load takes these fields in the same order, and the subset kind writes its own after them. A
// field added here shifts all that follows and needs a version test in Load, like the two flags.
bool TOperator::Save(TIO& io) {
  io.WriteInt(ID, "ID");
  io.WriteText(Name, "Name");
  io.WriteInt(OperatorKind, "OperatorKind");
  WriteIdList(io, InVars, "nInputVars", "InVars", "InVar");
  WriteIdList(io, OutVars, "nOutputVars", "OutVars", "OutVar");
  io.WriteBool(BasedOnQuantity, "BasedOnQuantity");
  io.WriteBool(Review, "Review");
  io.WriteSubStream(kDescriptionStream, [&] { io.WriteString(Description, "Description"); });
  return true;
}

bool TOperator::SaveTagged(TIO& io) {
  auto* xml = dynamic_cast<TXmlIO*>(&io);
  if (!xml) return Save(io);
  xml->Createtag("Operator");
  const bool ok = Save(io);
  xml->CloseCurrentTag();
  return ok;
}

bool TOperator::Load(TIO& io, TVars& variables) {
  io.ReadInt(ID);
  io.ReadText(Name, kNameCapacity);
  io.ReadInt(OperatorKind);
  // An ID the label does not know, or one the list already holds, is skipped: a function may
  // come back with fewer variables than it was saved with.
  for (int id : ReadIdList(io, "InVars")) {
    TVar* v = FindVarByID(variables, id);
    if (v && !HasInput(id)) InVars.Append(v);
  }
  for (int id : ReadIdList(io, "OutVars")) {
    TVar* v = FindVarByID(variables, id);
    if (v && !HasOutput(id)) OutVars.Append(v);
  }
  // Below version 18 neither flag is read, and at 18 only the first, so both need a value
  // beforehand. Reading a flag the record lacks would consume the data after it.
  BasedOnQuantity = false;
  Review = false;
  const int version = FileVersion();
  if (version >= 18) io.ReadBool(BasedOnQuantity);
  if (version >= 19) io.ReadBool(Review);
  // Append makes no back link, so the links are made here for the whole list; AddConsumer ignores
  // those already present.
  for (TVar* v : InVars) AddConsumer(v, this);
  Description.clear();
  if (!io.ReadSubStream(kDescriptionStream, [&] { io.ReadString(Description); })) Description.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Computing

int TOperator::Evaluate() { return 0; }

// Starts the count one past the lifetime, so that IsLifetimeDue is true at once. Lifetime 2 and
// quantity 3 give a count of 7 against 6 labels; Lifetime -1 gives 0, the one count its negative
// case accepts.
int TOperator::StartLifetime(int quantity, bool) {
  LifetimeCount = Lifetime < 0 ? Lifetime + 1 : Lifetime * quantity + 1;
  return 0;
}

// A negative lifetime keeps its count. A positive one still moves on by one when no labels are
// reported: from 4, labels 0 gives 5 and labels 3 gives 7.
int TOperator::AdvanceLifetime(int labels) {
  if (Lifetime < 0) return 0;
  LifetimeCount += labels;
  if (Lifetime > 0 && labels == 0) ++LifetimeCount;
  return 0;
}

int TOperator::EndRun() { return 0; }

// IsChecked is set before Evaluate runs, so a call coming back here through a cycle of functions
// answers 0 instead of recursing. A failure id is likewise answered once, and later calls give 0
// until the flag is cleared.
int TOperator::EvaluateGuarded() {
  if (IsChecked) return 0;
  Busy = true;
  IsChecked = true;
  const int id = Evaluate();
  Busy = false;
  return id;
}

// For 6 labels, counts from 6 up are due; for a lifetime of -3, only a count of -2 is. The test
// does not reset the count.
bool TOperator::IsLifetimeDue(int quantity) const {
  const int labels = GetLifetimeLabels(quantity);
  return labels >= 0 ? LifetimeCount >= labels : LifetimeCount == labels + 1;
}

void TOperator::ReplaceVariable(TVar*, TVar*) {}

bool TOperator::InputsReady() {
  for (TVar* v : InVars)
    if (!v->IsValueReady()) return false;
  return true;
}

bool TOperator::GetOutputText(int, TKadroContents&) { return false; }
bool TOperator::IsSame(const TOperator* other) const { return other && other->ID == ID; }
void TOperator::UpdateOutputDefinition() {}
void TOperator::SaveLinksByName() {}
void TOperator::RestoreLinksByName() {}
void TOperator::RenameSavedLink(const std::string&, const std::string&) {}
bool TOperator::IsPrinterComputable() const { return false; }

int TOperator::GetDescriptionText(char* buffer, int size, bool append) const {
  std::string text = append && buffer ? std::string(buffer) : std::string();
  text += "FuncName=";
  text += Name;
  text += "\r\n";
  const int length = static_cast<int>(text.size());
  // The length leaves out the terminating zero, so an equal size is too small: the name Sum makes
  // 14 characters and needs a size of 15. A null buffer just asks for the length.
  if (length >= size || !buffer) return length;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

namespace {
TOperator::TAutomationObjectMaker FunctionAutomationObjectMaker = nullptr;
}  // namespace

std::shared_ptr<TAutoDispatch> TOperator::GetAutomationObject() {
  return FunctionAutomationObjectMaker ? FunctionAutomationObjectMaker(*this) : nullptr;
}

void TOperator::SetAutomationObjectMaker(TAutomationObjectMaker maker) { FunctionAutomationObjectMaker = maker; }

bool TOperator::IsUsed(bool flag) const {
  if (inUseQuery_) return false;
  inUseQuery_ = true;
  bool used = false;
  for (TVar* v : OutVars)
    if (v->IsUsed(flag)) {
      used = true;
      // Leaves the loop and not the method, so that inUseQuery_ is cleared below; left set, it
      // would make later questions answer false.
      break;
    }
  inUseQuery_ = false;
  return used;
}

void TOperator::RefreshOutputObjects(TVar* variable) {
  if (!Label || !variable) return;
  if (Label->GetProduction() || Label->ReadingObjects) return;
  TKadroContents text;
  variable->ComputeValue(text, 0, false);
  Label->ShowValueInObjects(variable->ID, text);
}

// ---------------------------------------------------------------------------------------------
// Lists

bool TOperator::HasInput(int varId) const { return FindVarByID(InVars, varId) != nullptr; }
bool TOperator::HasOutput(int varId) const { return FindVarByID(OutVars, varId) != nullptr; }

void TOperator::AddInput(TVar* var) {
  if (!var) return;
  InVars.Append(var);
  AddConsumer(var, this);
}

void TOperator::AddOutput(TVar* var) {
  if (var) OutVars.Append(var);
}

void TOperator::RemoveInput(TVar* var) {
  if (!var) return;
  InVars.Remove(var, false);
  // The list may hold the variable more than once, and its single consumer entry must stay while
  // an occurrence is left.
  if (!HasInput(var->ID)) DropConsumer(var, this);
}

void TOperator::SetName(const std::string& name) {
  // A long name is cut before the character that would not fit whole, so it stays valid UTF-8.
  const std::string_view kept = kadro::platform::CutUtf8(name, sizeof Name - 1);
  const size_t n = kept.size();
  std::memcpy(Name, kept.data(), n);
  Name[n] = '\0';
}

std::unique_ptr<TOperator> TOperators::Detach(TOperator* op) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->get() == op) {
      std::unique_ptr<TOperator> out = std::move(*it);
      items_.erase(it);
      return out;
    }
  return nullptr;
}

void TOperators::Flush() {
  while (!items_.empty()) items_.pop_back();
}

std::vector<TOperator*> TOperators::All() const {
  std::vector<TOperator*> out;
  out.reserve(items_.size());
  for (const auto& op : items_) out.push_back(op.get());
  return out;
}

TOperator* FindFunctionByID(const TOperators& list, int id) {
  for (size_t i = 0; i < list.Size(); ++i)
    if (list[i]->ID == id) return list[i];
  return nullptr;
}

TOperator* FindFunctionByName(const TOperators& list, const std::string& name, const TOperator* except) {
  for (size_t i = 0; i < list.Size(); ++i)
    if (list[i] != except && name == list[i]->Name) return list[i];
  return nullptr;
}

// Gaps are filled: with IDs 1, 2 and 4 taken the answer is 3. Nothing is reserved until a function
// with that ID is added.
int NextFreeFunctionID(const TOperators& list) {
  int id = 1;
  while (FindFunctionByID(list, id)) ++id;
  return id;
}

int FindFreeFunctionID(const TOperators& a, const TOperators& b) {
  int id = 1;
  while (FindFunctionByID(a, id) || FindFunctionByID(b, id)) ++id;
  return id;
}

// ---------------------------------------------------------------------------------------------
// Escapes

int EscapedTextLength(const char* text) {
  if (!text) return 0;
  int n = 0;
  // DecodeEscapedChar moves i past the whole escape, so n counts decoded characters: "a##b" gives
  // 3.
  for (size_t i = 0; text[i] != '\0'; ++n) kadro::platform::DecodeEscapedChar(text, i);
  return n;
}

// The limit counts decoded characters, so an escape is never split. A null text, or an n of 0 or
// less, leaves just the terminating zero.
int DecodeEscapedText(const char* text, char* out, int n) {
  int written = 0;
  if (text)
    for (size_t i = 0; text[i] != '\0' && written < n;) out[written++] = kadro::platform::DecodeEscapedChar(text, i);
  out[written] = '\0';
  return written;
}

std::string DecodeEscapedText(const std::string& text, int n) {
  std::string out(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  const int written = DecodeEscapedText(text.c_str(), out.data(), std::max(n, 0));
  // Cut by the returned count and not at the first zero, so a zero character made by an escape
  // stays in the result.
  out.resize(static_cast<size_t>(written));
  return out;
}

// ---------------------------------------------------------------------------------------------
// What the kinds share

namespace {
constexpr int kDescriptionEntry = 1095;
}  // namespace

void TOperator::AddOutputDescription(const TVar* output) {
  if (!output) return;
  std::vector<char> buffer(kDescriptionBuffer, '\0');
  if (output->GetDescriptionText(buffer.data(), kDescriptionBuffer, false) != 0) buffer[0] = '\0';
  ExtKadroError().AddEntry(kDescriptionEntry, TKadroContents(std::string(buffer.data())));
}

// The output must not be null; TSubsetOperator::Evaluate tests it first. Changed is set here only
// once the output has accepted the value.
int TOperator::GiveOutput(TVar* output, const TKadroContents& text) {
  const int id = output->SetValue(text);
  if (id != 0) {
    AddOutputDescription(output);
    return id;
  }
  output->Changed = true;
  return 0;
}

int TOperator::GiveOutputNumber(TVar* output, const TKadroContents& number) {
  const int id = output->SetNumber(number);
  if (id != 0) {
    AddOutputDescription(output);
    return id;
  }
  output->Changed = true;
  return 0;
}

void TOperator::BeginList(TIO& io, int valuesPerItem, const char* tag) {
  if (auto* profile = dynamic_cast<TProfileIO*>(&io)) profile->StartCounter(valuesPerItem);
  if (auto* xml = dynamic_cast<TXmlIO*>(&io)) xml->Createtag(tag);
}

void TOperator::EndList(TIO& io) {
  if (auto* xml = dynamic_cast<TXmlIO*>(&io)) xml->CloseCurrentTag();
  if (auto* profile = dynamic_cast<TProfileIO*>(&io)) profile->StopCounter();
}

TVar* TOperator::FirstInput() const { return InVars.Size() > 0 ? *InVars.begin() : nullptr; }
TVar* TOperator::FirstOutput() const { return OutVars.Size() > 0 ? *OutVars.begin() : nullptr; }

int TOperator::EvaluateNow() { return EvaluateFunction(*this); }
