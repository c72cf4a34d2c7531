/*
 * Lets an automation client count, look up, create, share, park and destroy the variables of a
 * list, and set their values from text. The symbol table ties a member to a Build function, which
 * checks that the served object is a TVars and takes the arguments off the stack. Execute then
 * works on the live list and leaves its outcome in the command, where Return picks it up, so
 * Return has nothing useful to give before Execute has run. Variables go out as descriptors made
 * by TVarAutomation. Commands that alter a list's membership call NoteClientChange after the
 * change.
 */
#include "automation/TVarListAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TVarAutomation.h"
#include "functions/TSubsetOperator.h"
#include "label/TLabel.h"
#include "services/ErrorReport.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <cctype>

// Starts null. Describe reads it at the moment of the call, so a descriptor made before it is set
// carries no class.
TAutoClass* kadroVarListClass = nullptr;

namespace {

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one.
bool SameVarNameAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char, which a byte above 127
           // can be where char is signed. The comparison goes byte by byte, so a multi-byte UTF-8
           // letter is not folded as a whole.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// With several names that differ only in case, the first in list order wins. FindByName and
// SetValues both look names up here, so they agree on which variable that is.
TVar* FindListVarByName(const TVars& list, const std::string& name) {
  for (TVar* v : list)
    if (SameVarNameAnyCase(v->LongName, name)) return v;
  return nullptr;
}

// Counting and indexing skip disabled variables; finding by name or ID does not.
int32_t EnabledCount(const TVars& list) {
  // Uses the same test as EnabledAt, so the indexes from 1 to this count are exactly those that
  // find a variable.
  return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](TVar* v) { return !v->Disabled; }));
}

// Indexes start at 1, and anything lower is raised to 1. The countdown runs for enabled variables
// only, because && skips the decrement for a disabled one. With A, disabled B and C, index 2 drops
// to 1 at A, passes over B and reaches 0 at C; index 3 runs off the end and gives null.
TVar* EnabledAt(const TVars& list, int32_t index) {
  int32_t at = std::max(index, 1);
  for (TVar* v : list)
    if (!v->Disabled && --at == 0) return v;
  return nullptr;
}

// A base for the list's commands that answer a variable.
class TVarAnswer : public TAutoCommand {
 public:
  TVarAnswer(TVars* l, int attr) : TAutoCommand(attr), This(l) {}
  void Return(TAutoVal& v) override { v = TAutoVal(TVarAutomation::Describe(found)); }
  TVars* This;
  // Stays null when Execute finds or makes nothing, and the client then gets an empty descriptor.
  TVar* found = nullptr;
};

class TCommand_VarsCount : public TAutoCommand {
 public:
  TCommand_VarsCount(TVars* l, int attr) : TAutoCommand(attr), This(l) {}
  void Execute() override { count = EnabledCount(*This); }
  void Return(TAutoVal& v) override { v = TAutoVal(count); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TVars*>(o);
    // An owner that is not a variable list yields no command at all, so Execute can use This
    // without a check. The other Build functions here keep the same rule.
    return l ? new TCommand_VarsCount(l, attr) : nullptr;
  }
  TVars* This;
  int32_t count = 0;
};

class TCommand_VarsItem : public TVarAnswer {
 public:
  TCommand_VarsItem(TVars* l, int attr, int32_t i) : TVarAnswer(l, attr), index(i) {}
  void Execute() override { found = EnabledAt(*This, index); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsItem(l, attr, s.Long(0)) : nullptr;
  }
  int32_t index;
};

class TCommand_VarsFindByName : public TVarAnswer {
 public:
  TCommand_VarsFindByName(TVars* l, int attr, std::string n) : TVarAnswer(l, attr), name(std::move(n)) {}
  void Execute() override { found = FindListVarByName(*This, name); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsFindByName(l, attr, s.String(0)) : nullptr;
  }
  std::string name;
};

class TCommand_VarsFindByID : public TVarAnswer {
 public:
  TCommand_VarsFindByID(TVars* l, int attr, int32_t i) : TVarAnswer(l, attr), id(i) {}
  // Looks in this list only, so a variable that the label has but a function's list does not refer
  // to is not found through that list.
  void Execute() override { found = FindVarByID(*This, id); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsFindByID(l, attr, s.Long(0)) : nullptr;
  }
  int32_t id;
};

// A new variable of the list's label, numbered by this list alone, appended to it only.
template <bool Prompted>
class TCommand_VarsCreate : public TVarAnswer {
 public:
  TCommand_VarsCreate(TVars* l, int attr, std::string n) : TVarAnswer(l, attr), name(std::move(n)) {}
  // The variable is filled in completely before it is appended, so neither the list nor the frame
  // bars meet it half set. The name is taken as given, without a check for one already in the
  // list; a lookup by name keeps answering the earlier variable.
  void Execute() override {
    const int id = NextFreeVarID(*This, 0);  // the first free number from 1
    TVar* v = nullptr;
    // Chosen at compile time. DefaultType is set through the TPromptVar pointer before that is
    // narrowed to a plain TVar; the settings below are common to both kinds.
    if constexpr (Prompted) {
      auto* p = new TPromptVar(This->Label, id);
      p->DefaultType = 0;
      v = p;
    } else {
      v = new TVar(This->Label, id);
    }
    v->LongName = name;
    v->InputType = Prompted ? VarPrompted : VarFunctionOutput;
    v->Length = 10;
    v->Lifetime = -1;
    This->Append(v);
    NoteClientChange(*This);
    // A list may have no label, and then there are no frame bars to tell.
    if (AsLabel(This->Label) != nullptr) AsLabel(This->Label)->NotifyFrameBars();
    found = v;
  }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsCreate(l, attr, s.String(0)) : nullptr;
  }
  std::string name;
};

// Another list of the label takes one of the label's variables as a reference.
class TCommand_VarsAdd : public TAutoCommand {
 public:
  TCommand_VarsAdd(TVars* l, int attr, int32_t i) : TAutoCommand(attr), This(l), id(i) {}
  void Execute() override {
    // An ID already in this list is refused, so a variable is not entered twice. For the label's
    // own list the answer is therefore always 0: the ID is either here already or missing from the
    // very list searched next.
    if (This->Label == nullptr || FindVarByID(*This, id) != nullptr) return;
    TVar* v = FindVarByID(AsLabel(This->Label)->Vars, id);
    if (v == nullptr) return;
    // The pointer itself is shared and no new variable is made, so a change through one list shows
    // in the other.
    This->Append(v);
    NoteClientChange(*This);
    done = true;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{done ? 1 : 0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsAdd(l, attr, s.Long(0)) : nullptr;
  }
  TVars* This;
  int32_t id;
  bool done = false;
};

// A long answer of 1 or 0 for the list's yes/no methods.
class TVarsYesNo : public TAutoCommand {
 public:
  TVarsYesNo(TVars* l, int attr) : TAutoCommand(attr), This(l) {}
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{done ? 1 : 0}); }
  TVars* This;
  bool done = false;
};

// Compares addresses, not contents: a function's list holding the same variables is still not the
// label's own.
bool IsLabelOwnList(const TVars& list) { return AsLabel(list.Label) != nullptr && &AsLabel(list.Label)->Vars == &list; }

// Out of this list, alive: the label's own list hands the variable to the label to keep, since
// clients, objects and functions may still refer to it.
void LetGoOfVariable(TVars& list, TVar* v) {
  if (IsLabelOwnList(list))
    AsLabel(list.Label)->Registry.ParkVariable(v);
  else
    list.Remove(v, false);
}

// Takes the variable out without destroying it, unlike Delete. An ID that is not in the list
// answers 0 and records no change.
class TCommand_VarsRemove : public TVarsYesNo {
 public:
  TCommand_VarsRemove(TVars* l, int attr, int32_t i) : TVarsYesNo(l, attr), id(i) {}
  void Execute() override {
    TVar* v = FindVarByID(*This, id);
    if (v == nullptr) return;
    LetGoOfVariable(*This, v);
    NoteClientChange(*This);
    done = true;
  }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsRemove(l, attr, s.Long(0)) : nullptr;
  }
  int32_t id;
};

class TCommand_VarsFlushList : public TVarsYesNo {
 public:
  TCommand_VarsFlushList(TVars* l, int attr) : TVarsYesNo(l, attr) {}
  void Execute() override {
    // Works from a copy of the pointers, because letting a variable go alters the list, and
    // iterating over it meanwhile could skip entries or use an invalid iterator.
    const std::vector<TVar*> all(This->begin(), This->end());
    for (TVar* v : all) LetGoOfVariable(*This, v);
    // One change is noted for the whole flush and none for an empty list, which still answers 1.
    if (!all.empty()) NoteClientChange(*This);
    done = true;
  }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsFlushList(l, attr) : nullptr;
  }
};

// Destroys the variable whichever list names it: the label takes it out of every list and every
// object first, so no list, object or client handle is left pointing at freed memory.
class TCommand_VarsDelete : public TVarsYesNo {
 public:
  TCommand_VarsDelete(TVars* l, int attr, int32_t i) : TVarsYesNo(l, attr), id(i) {}
  void Execute() override {
    // Such an ID is turned away before any lookup: the answer is 0 and the frame bars are not
    // notified.
    if (id >= 10000) return;
    TVar* v = FindVarByID(*This, id);
    if (v != nullptr) {
      if (This->Label != nullptr) {
        // Out of this list too: a list that is neither the label's nor a function's would keep
        // the freed variable otherwise.
        This->Remove(v, false);
        AsLabel(This->Label)->DeleteVariable(v);
      } else {
        // With no label to do the destroying, the list does it itself: true frees the variable,
        // where false only takes it out. Either way v is not to be used after this.
        This->Remove(v, true);
      }
      NoteClientChange(*This);
      done = true;
    }
    if (AsLabel(This->Label) != nullptr) AsLabel(This->Label)->NotifyFrameBars();
  }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsDelete(l, attr, s.Long(0)) : nullptr;
  }
  int32_t id;
};

class TCommand_VarsSetValues : public TAutoCommand {
 public:
  // The text stays UTF-16 here; SetValues converts only the names to UTF-8.
  TCommand_VarsSetValues(TVars* l, int attr, std::u16string v) : TAutoCommand(attr), This(l), values(std::move(v)) {}
  void Execute() override { result = TVarListAutomation::SetValues(*This, values); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TVars*>(o);
    return l ? new TCommand_VarsSetValues(l, attr, s.Wide(0)) : nullptr;
  }
  TVars* This;
  std::u16string values;
  int32_t result = 0;
};

// The system keeps no global variables: nothing is made.
class TCommand_VarsCreateGlobal : public TAutoCommand {
 public:
  TCommand_VarsCreateGlobal(int attr) : TAutoCommand(attr) {}
  void Return(TAutoVal& v) override { v = TAutoVal(TAutoDescriptor{}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    return dynamic_cast<TVars*>(o) ? new TCommand_VarsCreateGlobal(attr) : nullptr;
  }
};

}  // namespace

// Lines are applied one at a time, with no check of the whole text beforehand. For "A=1", "X=2",
// "B=3" with no X in the list, A gets its value, 1140 is returned and B is never reached.
int TVarListAutomation::SetValues(TVars& list, const std::u16string& values) {
  std::u16string rest = values;
  while (!rest.empty()) {
    const size_t end = rest.find(u"\r\n");
    const std::u16string line = rest.substr(0, end);
    // The 2 steps over the CR LF pair. The last line may lack one: find then gives npos, substr
    // takes all that is left, and the empty rest ends the loop.
    rest = end == std::u16string::npos ? std::u16string() : rest.substr(end + 2);
    // Blank lines are passed over, so a doubled or trailing CR LF is not taken for an unknown
    // name.
    if (line.empty()) continue;
    const std::string name = kadro::platform::Utf16ToUtf8(ExtractDelimitedFieldW(line, 1, u'"', u'='));
    const std::u16string value = ExtractDelimitedFieldW(line, 2, u'"', u'=');
    TVar* v = FindListVarByName(list, name);
    if (v == nullptr) {
      // The old value is put back rather than false, so a caller already in silent mode stays in
      // it.
      const bool old = SilentMode;
      SilentMode = true;
      ReportError(nullptr, Msg::LabelNoVariableName);
      SilentMode = old;
      return 1140;
    }
    const int refused = v->SetValueFromAutomation(TKadroContents(value));
    if (refused != 0) return refused;
  }
  return 0;
}

TAutoDescriptor TVarListAutomation::Describe(TVars* list) {
  return list ? TAutoDescriptor{list, kadroVarListClass, 0} : TAutoDescriptor{};
}

// The argument rows belong to the method above them, and their order is that of the stack indexes
// its Build reads. Classes are given by address, so the table can be built while kadroVarClass is
// still null. The array is static because callers keep a pointer into it after the return.
TAutoSymbol* TVarListAutomation::Table() {
  static TAutoSymbol table[] = {
      {"Count", "", akGet, 1, {VT_I4}, &TCommand_VarsCount::Build},
      {"Item", "", akMethod, 2, {VT_DISPATCH, &kadroVarClass}, &TCommand_VarsItem::Build},
      {"Index", "", akArg, 0, {VT_I4}},
      {"FindByName", "", akMethod, 3, {VT_DISPATCH, &kadroVarClass}, &TCommand_VarsFindByName::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"FindByID", "", akMethod, 4, {VT_DISPATCH, &kadroVarClass}, &TCommand_VarsFindByID::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"Create", "", akMethod, 5, {VT_DISPATCH, &kadroVarClass}, &TCommand_VarsCreate<false>::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"CreatePrompted", "", akMethod, 6, {VT_DISPATCH, &kadroVarClass}, &TCommand_VarsCreate<true>::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"Add", "", akMethod, 7, {VT_BOOL}, &TCommand_VarsAdd::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"Remove", "", akMethod, 8, {VT_BOOL}, &TCommand_VarsRemove::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"Delete", "", akMethod, 9, {VT_BOOL}, &TCommand_VarsDelete::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"FlushList", "", akMethod, 10, {VT_BOOL}, &TCommand_VarsFlushList::Build},
      {"SetValues", "", akMethod, 11, {VT_I4}, &TCommand_VarsSetValues::Build},
      {"Values", "", akArg, 0, {VT_BSTR}},
      {"CreateGlobal", "", akMethod, 12, {VT_DISPATCH, &kadroVarClass}, &TCommand_VarsCreateGlobal::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"Format", "", akArg, 0, {VT_I4}},
      {"Length", "", akArg, 0, {VT_I4}},
      {"Increment", "", akArg, 0, {VT_I4}},
      {"IVariableList", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
