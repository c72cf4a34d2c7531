// The label's parked variables and functions, the outside providers' records, and the label
// file's parts of its variables, functions and databases.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/TExtKadroError.h"
#include "database/TKadroDatabase.h"
#include "database/TSeekOperator.h"
#include "functions/FunctionKinds.h"
#include "functions/FunctionRun.h"
#include "functions/TOperator.h"
#include "label/TLabelVariableRegistry.h"
#include "label/ReadFamilyCount.h"

#include "label/TLabel.h"
#include "services/TExternalOpProvider.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TDocManager.h"
#include "variables/EvaluationOrder.h"
#include "variables/TClockVar.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "variables/VarValueFile.h"


// ---------------------------------------------------------------------------------------------
// The variables part

namespace {

// The spreadsheet and MySQL drivers, however the connection spells them: their lookups read from
// older files get their statements built again.
bool QuotesNamesAnew(const std::string& driver) {
  return kadro::platform::EqualsNoCase(driver, "EXCEL") ||
         kadro::platform::ToUpperAscii(driver).find("MYSQL") != std::string::npos;
}

// A failure while reading the variables, functions or databases part. One with its own message
// says that; one that carries only a text (the file's data broke off or made no sense) is a label
// file that could not be read, with the text saying where: never an "error 0".
void ReportReadFailure(TWindow* window, const TXOwl& e) {
  ReportError(window, e.ResId() != 0 ? static_cast<int>(e.ResId()) : Msg::LabelFileNotRead, nullptr, e.what());
}

constexpr int kShortNameLength = 12;
constexpr int kRenamedVariable = 9035;
constexpr int kVariablesRenamed = 9034;
constexpr int kProviderStorageStream = 14;

// A UTF-8 text cut to at most n bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t n) {
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

void SetShortName(TVar* v, const std::string& name) {
  const std::string cut = CutUtf8(name, kShortNameLength);
  std::memcpy(v->Name, cut.c_str(), cut.size() + 1);
}

// Every variable's 12-character short name from its long name, unique in the list.
void MakeShortNames(TVars& list) {
  for (TVar* v : list) {
    if (v->LongName.size() <= kShortNameLength) {
      SetShortName(v, v->LongName);
      continue;
    }
    for (int n = 1;; ++n) {
      const std::string suffix = "~" + std::to_string(n);
      const std::string candidate = CutUtf8(v->LongName, kShortNameLength - suffix.size()) + suffix;
      if (FindVarByShortName(list, candidate, v->ID) == nullptr) {
        SetShortName(v, candidate);
        break;
      }
    }
  }
}

struct VarFamily {
  const char* upper;
  const char* lower;
  bool (*holds)(int kind);
  std::unique_ptr<TVar> (*make)(TLabel* label);
};

// The reader gives the variables their IDs from the file (-1 until read).
const VarFamily kVarFamilies[] = {
    {"PROMPTVAR%d", "promptv", [](int k) { return k == VarPrompted; },
     [](TLabel* l) -> std::unique_ptr<TVar> { return std::make_unique<TPromptVar>(l, -1); }},
    {"CLOCKVAR%d", "variable", [](int k) { return k == VarClock || k == VarPrinterClock; },
     [](TLabel* l) -> std::unique_ptr<TVar> { return std::make_unique<TClockVar>(l, -1); }},
    // Plain variables (counters among them), stored values and restricted ones read back as the
    // class this family makes, so they travel with it rather than being lost on saving.
    {"VARIABLE%d", "variable",
     [](int k) {
       return k == VarFunctionOutput || k == VarExternalOutput || k == VarPlain || k == VarStored ||
              k == VarRestricted;
     },
     [](TLabel* l) { return std::make_unique<TVar>(l, -1); }},
    {"DBVARIABLE%d", "variable", [](int k) { return k == VarDatabaseOutput; },
     [](TLabel* l) { return std::make_unique<TVar>(l, -1); }},
};

std::string SectionName(const char* pattern, int n) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, n);
  return buffer;
}

}  // namespace

TLabelVariableRegistry::TLabelVariableRegistry(TLabel& label) : label_(label), ParkedVars(&label, true) {}

TLabelVariableRegistry::~TLabelVariableRegistry() = default;

// ---------------------------------------------------------------------------------------------
// Parked variables and functions

void TLabelVariableRegistry::ParkVariable(TVar* v) {
  if (v == nullptr) return;
  const auto at = std::find(label_.Vars.begin(), label_.Vars.end(), v);
  if (at == label_.Vars.end()) return;
  const std::size_t place = static_cast<std::size_t>(at - label_.Vars.begin());
  label_.Vars.Remove(v, false);
  ParkedVars.Add(v);
  ParkedPlaces[v] = place;
}

bool TLabelVariableRegistry::UnparkVariable(TVar* v) {
  if (v == nullptr || std::find(ParkedVars.begin(), ParkedVars.end(), v) == ParkedVars.end()) return false;
  ParkedVars.Remove(v, false);
  const auto place = ParkedPlaces.find(v);
  // Back where it was, so that a label saved after Undo reads as it did before the change.
  label_.Vars.Insert(place != ParkedPlaces.end() ? place->second : 0, v);
  if (place != ParkedPlaces.end()) ParkedPlaces.erase(place);
  return true;
}

void TLabelVariableRegistry::ParkFunction(TOperator* function) {
  if (function == nullptr) return;
  const std::vector<TOperator*> all = label_.Functions.All();
  const auto at = std::find(all.begin(), all.end(), function);
  if (at == all.end()) return;
  TParkedFunction parked;
  parked.Place = static_cast<std::size_t>(at - all.begin());
  for (TVar* in : function->InVars) parked.InputIds.push_back(in->ID);
  while (!function->InVars.Empty()) function->RemoveInput(function->InVars[0]);
  parked.Function = label_.Functions.Detach(function);
  ParkedFunctions.push_back(std::move(parked));
}

bool TLabelVariableRegistry::HasParkedFunctionOf(const TVar* output) const {
  if (output == nullptr) return false;
  for (const TParkedFunction& parked : ParkedFunctions)
    if (parked.Function->HasOutput(output->ID)) return true;
  return false;
}

TOperator* TLabelVariableRegistry::UnparkFunctionOf(const TVar* output) {
  if (output == nullptr) return nullptr;
  for (auto it = ParkedFunctions.begin(); it != ParkedFunctions.end(); ++it) {
    if (!it->Function->HasOutput(output->ID)) continue;
    TParkedFunction parked = std::move(*it);
    ParkedFunctions.erase(it);
    TOperator* f = parked.Function.get();
    // Parked inputs come back last first, each to the place it left.
    for (auto id = parked.InputIds.rbegin(); id != parked.InputIds.rend(); ++id)
      if (FindVarByID(label_.Vars, *id) == nullptr)
        if (TVar* kept = FindVarByID(ParkedVars, *id)) UnparkVariable(kept);
    for (int32_t id : parked.InputIds)
      if (TVar* in = FindVarByID(label_.Vars, id)) f->AddInput(in);
    // A function made since may have taken its number.
    if (FindFunctionByID(label_.Functions, f->ID) != nullptr) f->ID = NextFreeFunctionID(label_.Functions);
    label_.Functions.Insert(parked.Place, std::move(parked.Function));
    return f;
  }
  return nullptr;
}

bool TLabelVariableRegistry::IsParkedVariableID(int32_t id) const { return FindVarByID(ParkedVars, id) != nullptr; }

void TLabelVariableRegistry::ForgetParked(TVar* v) {
  ParkedVars.Remove(v, false);
  ParkedPlaces.erase(v);
}

void TLabelVariableRegistry::DropParked() {
  ParkedFunctions.clear();
  ParkedVars.DeleteAll();
}

// ---------------------------------------------------------------------------------------------
// The label file's parts

std::string TLabelVariableRegistry::VariableValueFilePath() const {
  // A label that was never saved has no file to keep values beside; writing ".dvv" into the
  // working folder would mix the values of every unsaved label.
  if (!label_.Document || label_.Document->GetDocPath().empty()) return std::string();
  const std::string path = label_.Document->GetDocPath();
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + ".dvv";
}

bool TLabelVariableRegistry::WriteVariables(TVars& list, TIO& io, bool clipboard) {
  MakeShortNames(list);
  for (TVar* v : list)
    if (v->InputType == VarGiven) {
      v->InputType = v->SavedKind;
      v->Lifetime = v->SavedLifetime;
    }
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  auto* xml = dynamic_cast<TXmlIO*>(&io);
  std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
  TIO& records = sections ? *sections : io;
  if (xml) xml->Createtag("Variables");
  // Disabled prompted variables are written too: dropping them on save would lose them for good
  // although they only stand aside for a while.
  for (const VarFamily& family : kVarFamilies) {
    std::vector<TVar*> members;
    for (TVar* v : list)
      if (family.holds(v->InputType == VarGivenLocal ? v->LocalKind : v->InputType)) members.push_back(v);
    if (!xml) io.WriteInt(static_cast<int>(members.size()));
    int n = 0;
    for (TVar* v : members) {
      if (sections) sections->SetSection(SectionName(family.upper, ++n).c_str(), family.lower);
      // A value given in the label's local automation mode is not stored: the kind it wraps is.
      const int32_t kind = v->InputType;
      if (kind == VarGivenLocal) v->InputType = v->LocalKind;
      v->SaveTagged(records);
      v->InputType = kind;
    }
  }
  if (xml) xml->CloseCurrentTag();
  sections.reset();
  // Whoever writes the part (a save, a copy to the clipboard, the print-job side) leaves the
  // label's value file with the values the label holds now.
  WriteVarValueFile(label_.Vars, VariableValueFilePath());
  return true;
}

bool TLabelVariableRegistry::ReadVariables(TVars& list, TIO& io, bool clipboard) {
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  bool renamed = false;
  try {
    std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
    TIO& records = sections ? *sections : io;
    for (const VarFamily& family : kVarFamilies) {
      int count = 0;
      io.ReadInt(count);
      for (int n = 1; n <= count; ++n) {
        if (sections) sections->SetSection(SectionName(family.upper, n).c_str(), family.lower);
        std::unique_ptr<TVar> v = family.make(&label_);
        v->Load(records);
        const std::string asRead = v->LongName;
        for (int k = 2; FindVarByName(list, v->LongName, -1); ++k) v->LongName = asRead + std::to_string(k);
        if (v->LongName != asRead) {
          renamed = true;
          ExtKadroError().AddEntry(kRenamedVariable,
                                   TKadroContents("VarName=" + asRead + "\r\nNewVarName=" + v->LongName));
        }
        list.Append(v.release());
      }
    }
  } catch (const TXOwl& e) {
    ReportReadFailure(label_.Window, e);
    return false;
  }
  if (renamed) ReportError(nullptr, kVariablesRenamed);
  TVars* target = label_.GetVars();
  ApplyVarValueFile(target ? *target : list, VariableValueFilePath());
  return true;
}

// ---------------------------------------------------------------------------------------------
// The functions part

namespace {

struct FunctionFamily {
  const char* upper;
  const char* lower;
  int kindA, kindB;  // the kinds stored in the family
  int subStream;     // -1: the stream current at that moment
};

const FunctionFamily kFunctionFamilies[] = {
    {"CONC%d", "concf", OpConcatenation, -1, -1},   {"SUBSET%d", "subsetf", OpSubset, -1, -1},
    {"LINFUNC%d", "linfunc", OpLinear, -1, -1},     {"DBFUNC%d", "dbf", OpDatabaseLookup, -1, -1},
    {"EAN128%d", "ean128f", OpGs1128, 10, -1},      {"ALGO%d", "algof", OpCheckDigit, -1, -1},
    {"DATEADD%d", "dateaddf", OpDateAdd, -1, -1},   {"EURO%d", "eurof", OpCurrency, -1, 5},
    {"EXTERNAL%d", "external", OpExternal, -1, 10},
};
constexpr size_t kCheckDigitFamily = 5;
constexpr size_t kCurrencyFamily = 7;
constexpr size_t kExternalFamily = 8;
constexpr int kCheckDigitVersion = 22;

bool InFamily(const FunctionFamily& f, int kind) { return kind == f.kindA || kind == f.kindB; }

// The slot of the provider table of that internal name (ignoring case), or -1.
int ProviderSlot(const std::string& name) {
  for (int slot = 0; slot < kMaxExternalProviders; ++slot)
    if (ExternalProviders[slot] && kadro::platform::EqualsNoCase(ExternalProviders[slot]->InternalName, name))
      return slot;
  return -1;
}

}  // namespace

TExternalOpProviderStorage* TLabelVariableRegistry::FindProviderStorage(const std::string& name) const {
  for (const auto& storage : ProviderStorages)
    if (storage && kadro::platform::EqualsNoCase(storage->ProviderName, name)) return storage.get();
  return nullptr;
}

void TLabelVariableRegistry::MakeProviderStorages() {
  if (label_.IsStock) return;
  for (int slot = 0; slot < kMaxExternalProviders; ++slot) {
    const auto& provider = ExternalProviders[slot];
    if (!provider || !provider->NeedsLabelStorage || ProviderStorages[slot]) continue;
    ProviderStorages[slot] = std::make_unique<TExternalOpProviderStorage>();
    ProviderStorages[slot]->ProviderName = provider->InternalName;
  }
}

bool TLabelVariableRegistry::WriteFunctions(const TOperators& list, TIO& io, bool clipboard) {
  return WriteFunctions(list.All(), io, clipboard);
}

bool TLabelVariableRegistry::WriteFunctions(const std::vector<TOperator*>& list, TIO& io, bool clipboard) {
  MakeProviderStorages();
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  auto* xml = dynamic_cast<TXmlIO*>(&io);
  if (xml) xml->Createtag("Operators");
  if (label_.IsStock || xml) {
    if (profile) profile->GetNextTopic();
  } else {
    io.SetCurrentStream(kProviderStorageStream);
    std::vector<int> slots;
    for (int slot = 0; slot < kMaxExternalProviders; ++slot)
      if (ExternalProviders[slot] && ExternalProviders[slot]->NeedsLabelStorage) slots.push_back(slot);
    io.WriteInt(static_cast<int>(slots.size()));
    int n = 0;
    for (int slot : slots) {
      std::unique_ptr<TProfileIO> section = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
      if (section) section->SetSection(SectionName("FUNCSTORAGE%d", ++n).c_str(), "funcstorage");
      TIO& out = section ? *section : io;
      out.WriteString(ExternalProviders[slot]->InternalName);
      // The count already names this provider: without a record its entry still needs a size.
      TExternalOpProviderStorage* storage = ProviderStorages[slot].get();
      if (!storage || !storage->Write(out)) out.WriteInt(0);
    }
    io.ResetCurrentStream();
  }
  std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
  TIO& records = sections ? *sections : io;
  for (size_t i = 0; i < std::size(kFunctionFamilies); ++i) {
    const FunctionFamily& family = kFunctionFamilies[i];
    if (i == kCheckDigitFamily && label_.Version < kCheckDigitVersion) continue;
    if (i == kExternalFamily && xml) continue;
    if ((i == kCurrencyFamily || i == kExternalFamily) && label_.IsStock) {
      if (profile) profile->GetNextTopic();
      continue;
    }
    if (family.subStream >= 0) io.SetCurrentStream(family.subStream);
    std::vector<TOperator*> members;
    for (TOperator* f : list)
      if (InFamily(family, f->OperatorKind)) members.push_back(f);
    if (!xml) io.WriteInt(static_cast<int>(members.size()));
    int n = 0;
    for (TOperator* f : members) {
      if (sections) sections->SetSection(SectionName(family.upper, ++n).c_str(), family.lower);
      f->SaveTagged(records);
    }
    if (family.subStream >= 0) io.ResetCurrentStream();
  }
  if (xml) xml->CloseCurrentTag();
  return true;
}

bool TLabelVariableRegistry::ReadFunctions(TOperators& list, TIO& io, bool clipboard) {
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  MakeProviderStorages();
  if (!label_.IsStock) {
    try {
      io.SetCurrentStream(kProviderStorageStream);
      int count = 0;
      io.ReadInt(count);
      for (int n = 1; n <= count; ++n) {
        std::unique_ptr<TProfileIO> section = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
        if (section) section->SetSection(SectionName("FUNCSTORAGE%d", n).c_str(), "funcstorage");
        TIO& in = section ? *section : io;
        std::string name;
        in.ReadString(name);
        const int slot = ProviderSlot(name);
        if (slot >= 0 && ProviderStorages[slot]) {
          ProviderStorages[slot]->Read(in);
        } else {
          TExternalOpProviderStorage dropped;
          dropped.Read(in);
        }
      }
    } catch (const TXOwl&) {
      // Damaged or missing storages cost only themselves.
    }
    io.ResetCurrentStream();
  } else if (profile) {
    // The text form of a stock label keeps the place of the storages it does not hold.
    profile->GetNextTopic();
  }
  TVars& variables = *label_.GetVars();
  try {
    std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
    TIO& records = sections ? *sections : io;
    for (size_t i = 0; i < std::size(kFunctionFamilies); ++i) {
      const FunctionFamily& family = kFunctionFamilies[i];
      if (i == kCheckDigitFamily && label_.Version < kCheckDigitVersion) continue;
      if (i >= kCurrencyFamily && label_.IsStock) {
        // As above: the two families a stock label leaves out keep their places.
        if (profile) profile->GetNextTopic();
        continue;
      }
      if (family.subStream >= 0) io.SetCurrentStream(family.subStream);
      auto readFamily = [&] {
        const int count = ReadFamilyCount(io, i == kExternalFamily);
        for (int n = 1; n <= count; ++n) {
          if (sections) sections->SetSection(SectionName(family.upper, n).c_str(), family.lower);
          // The family says the kind: it builds itself from the empty common part and reads
          // the whole record.
          const TOperator common(&label_);
          auto f = MakeFunctionOfKind(common, family.kindA);
          f->Load(records, variables);
          // These drivers quote names differently from what older files hold: their lookup
          // statements are built again unless the user wrote them.
          if (auto* lookup = dynamic_cast<TSeekOperator*>(f.get()))
            if (!lookup->CustomSQL && QuotesNamesAnew(lookup->Database->DriverType)) lookup->BuildSQL();
          list.Add(std::move(f));
        }
      };
      if (i == kCurrencyFamily) {
        try {
          readFamily();
        } catch (const TXIO&) {
        }
      } else {
        readFamily();
      }
      if (family.subStream >= 0) io.ResetCurrentStream();
    }
  } catch (const TXOwl& e) {
    io.ResetCurrentStream();
    ReportReadFailure(label_.Window, e);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The databases part of old files

// Files of version 24 and older keep the definitions of the label's lookups in a part of their
// own; each lookup stores the name of its definition and takes a copy while it is read.
bool TLabelVariableRegistry::WriteDatabases(TIO& io, bool clipboard) {
  std::vector<TSeekOperator*> lookups;
  for (TOperator* f : label_.Functions.All())
    if (auto* lookup = dynamic_cast<TSeekOperator*>(f); lookup && f->OperatorKind == OpDatabaseLookup)
      lookups.push_back(lookup);
  io.WriteInt(static_cast<int>(lookups.size()));
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
  TIO& records = sections ? *sections : io;
  int n = 0;
  for (TSeekOperator* lookup : lookups) {
    if (sections) sections->SetSection(SectionName("DATABASE%d", ++n).c_str(), "database");
    lookup->Database->Write(records);
  }
  return true;
}

bool TLabelVariableRegistry::ReadDatabases(std::vector<std::shared_ptr<TKadroDatabase>>& list, TIO& io, bool clipboard) {
  try {
    int count = 0;
    io.ReadInt(count);
    if (count < 0) throw TXIO("damaged databases part");
    auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
    std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
    TIO& records = sections ? *sections : io;
    for (int n = 1; n <= count; ++n) {
      if (sections) sections->SetSection(SectionName("DATABASE%d", n).c_str(), "database");
      auto definition = std::make_shared<TKadroDatabase>(&label_);
      definition->Read(records);
      list.push_back(std::move(definition));
    }
  } catch (const TXOwl& e) {
    ReportReadFailure(label_.Window, e);
    return false;
  }
  return true;
}
