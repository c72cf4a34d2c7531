/*
 * Answers a client's calls on a label's function list, on one function and on an external
 * function. A table row pairs a member name with the Build of a command; Build casts the served
 * object to the type the command works on, keeps the arguments and gives null for an object of
 * another type. Execute does the work and stores the outcome in the command, and Return turns that
 * into the client's value, so Execute has to run first. Plain values go through member
 * descriptions and shared command templates instead. The Describe functions choose the face under
 * which a function is handed out.
 */
#include "automation/TFunctionAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TVarListAutomation.h"
#include "functions/TExternalOperator.h"
#include "functions/TOperator.h"

#include <cstring>

// The tables store the addresses of these pointers, not their values, so a table can be built
// while they are still null. The Describe functions read the value at the call, so it has to be
// set by then.
TAutoClass* kadroFunctionListClass = nullptr;
TAutoClass* kadroFunctionClass = nullptr;
TAutoClass* kadroExtFunctionClass = nullptr;

namespace {

// --- IFunctionList -----------------------------------------------------------------------------

// The list's own numbering leaves the database lookups out: they have a list of their own.
bool CountsAsFunction(const TOperator* f) { return f->OperatorKind != OpDatabaseLookup; }

// Counts by walking the list at each call, so the number follows the list as it stands. Five
// operators with two lookups among them answer 3.
class TCommand_FuncListCount : public TAutoCommand {
 public:
  TCommand_FuncListCount(TOperators* l, int attr) : TAutoCommand(attr), This(l) {}
  void Execute() override {
    for (TOperator* f : This->All()) count += CountsAsFunction(f) ? 1 : 0;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(count); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TOperators*>(o);
    return l ? new TCommand_FuncListCount(l, attr) : nullptr;
  }
  TOperators* This;
  int32_t count = 0;
};

// Finds a function by its position, counted from 1 with lookups skipped, so positions 1 to Count
// are valid. For a function, a lookup and a function, Item(2) lowers at to 1 at the first entry,
// passes over the lookup and reaches 0 at the third. A position past the end leaves found null,
// and the client gets an empty descriptor.
class TCommand_FuncListItem : public TAutoCommand {
 public:
  TCommand_FuncListItem(TOperators* l, int attr, int32_t i) : TAutoCommand(attr), This(l), index(i) {}
  void Execute() override {
    // Positions below 1 can match nothing. Stopping here also keeps --at from overflowing on the
    // smallest 32-bit number.
    if (index < 1) return;
    int32_t at = index;
    // The order of the two tests matters: && does not reach --at for a lookup, so lookups use up
    // no position.
    for (TOperator* f : This->All())
      if (CountsAsFunction(f) && --at == 0) {
        found = f;
        return;
      }
  }
  // The table declares the result as IFunction; an external function still goes out as
  // IExtFunction, which extends it.
  void Return(TAutoVal& v) override { v = TAutoVal(TFunctionAutomation::DescribeByKind(found)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TOperators*>(o);
    return l ? new TCommand_FuncListItem(l, attr, s.Long(0)) : nullptr;
  }
  TOperators* This;
  int32_t index;
  TOperator* found = nullptr;
};

// Applies no CountsAsFunction test of its own, so FindFunctionByName decides which entries can be
// found. The command keeps its own string because the search runs only after Build has returned.
class TCommand_FuncListFindByName : public TAutoCommand {
 public:
  TCommand_FuncListFindByName(TOperators* l, int attr, std::string n) : TAutoCommand(attr), This(l), name(std::move(n)) {}
  void Execute() override { found = FindFunctionByName(*This, name, nullptr); }
  // Found by name, every function answers with the common face, whatever its kind; Item gives
  // an outside function its own face.
  void Return(TAutoVal& v) override { v = TAutoVal(TFunctionAutomation::Describe(found)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TOperators*>(o);
    return l ? new TCommand_FuncListFindByName(l, attr, s.String(0)) : nullptr;
  }
  TOperators* This;
  std::string name;
  TOperator* found = nullptr;
};

// Searches by the number that IFunction's ID member answers, not by the position that Item takes.
// A null result becomes an empty descriptor in Describe.
class TCommand_FuncListFindByID : public TAutoCommand {
 public:
  TCommand_FuncListFindByID(TOperators* l, int attr, int32_t i) : TAutoCommand(attr), This(l), id(i) {}
  void Execute() override { found = FindFunctionByID(*This, id); }
  void Return(TAutoVal& v) override { v = TAutoVal(TFunctionAutomation::Describe(found)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TOperators*>(o);
    return l ? new TCommand_FuncListFindByID(l, attr, s.Long(0)) : nullptr;
  }
  TOperators* This;
  int32_t id;
  TOperator* found = nullptr;
};

// Adds a new external function to the label and hands it out. The free ID also makes the first
// name, so ID 7 is called "ContentsProvider 7"; the client can change it through Name.
class TCommand_FuncListCreateExternal : public TAutoCommand {
 public:
  TCommand_FuncListCreateExternal(TOperators* l, int attr) : TAutoCommand(attr), This(l) {}
  void Execute() override {
    auto f = std::make_unique<TExternalOperator>(This->Owner, NextFreeFunctionID(*This));
    f->SetName("ContentsProvider " + std::to_string(f->ID));
    // The pointer has to be taken before the move, since f is null afterwards. From then on the
    // list owns the function, and made only refers to it.
    made = f.get();
    This->Add(std::move(f));
    NoteClientChange(This->Owner);
  }
  void Return(TAutoVal& v) override { v = TAutoVal(TFunctionAutomation::DescribeByKind(made)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TOperators*>(o);
    return l ? new TCommand_FuncListCreateExternal(l, attr) : nullptr;
  }
  TOperators* This;
  TOperator* made = nullptr;
};

// --- IFunction ---------------------------------------------------------------------------------

constexpr TLongMember<TOperator> kFuncID{[](TOperator& f) { return f.ID; }};
// A description with one lambda can only be read; a second lambda makes it writable. The table
// rows have to agree: akGet for the first sort, akProperty for the second.
constexpr TLongMember<TOperator> kFuncKind{[](TOperator& f) { return f.OperatorKind; }};
constexpr TLongMember<TOperator> kFuncLevel{[](TOperator& f) { return f.Level; }};
// Writing goes through SetName and does not assign the field as Description does, so a client's
// name takes the same way as the one given in CreateExternalFunction.
constexpr TTextMember<TOperator> kFuncName{[](TOperator& f) { return std::string(f.Name); },
                                           [](TOperator& f, const std::string& v) { f.SetName(v); }};
constexpr TTextMember<TOperator> kFuncDescription{[](TOperator& f) { return f.Description; },
                                                  [](TOperator& f, const std::string& v) { f.Description = v; }};
constexpr TFlagMember<TOperator> kFuncReview{[](TOperator& f) { return f.Review; },
                                             [](TOperator& f, bool v) { f.Review = v; }};
constexpr TFlagMember<TOperator> kFuncChecked{[](TOperator& f) { return f.IsChecked; },
                                              [](TOperator& f, bool v) { f.IsChecked = v; },
                                              false};  // a check's outcome, not kept with the label
constexpr TFlagMember<TOperator> kFuncUsed{[](TOperator& f) { return f.IsUsed(false); }};

// The function's own input or output list, kept by the function.
template <bool Outputs>
class TCommand_FuncVars : public TAutoCommand {
 public:
  // Needs no Execute, because nothing is computed: Return passes on the address of a list that
  // lives inside the function.
  TCommand_FuncVars(TOperator* f, int attr) : TAutoCommand(attr), This(f) {}
  void Return(TAutoVal& v) override { v = TAutoVal(TVarListAutomation::Describe(Outputs ? &This->OutVars : &This->InVars)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* f = dynamic_cast<TOperator*>(o);
    return f ? new TCommand_FuncVars(f, attr) : nullptr;
  }
  TOperator* This;
};

// Runs the function at the client's request and passes on the number EvaluateGuarded gives,
// unchanged. The command itself does not write IsChecked.
class TCommand_FuncPerformCheck : public TAutoCommand {
 public:
  TCommand_FuncPerformCheck(TOperator* f, int attr) : TAutoCommand(attr), This(f) {}
  void Execute() override { result = This->EvaluateGuarded(); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* f = dynamic_cast<TOperator*>(o);
    return f ? new TCommand_FuncPerformCheck(f, attr) : nullptr;
  }
  TOperator* This;
  int32_t result = 0;
};

// --- IExtFunction ------------------------------------------------------------------------------

// The definition crosses as wide text and is kept as UTF-8, the program's narrow form, so every
// provider's text reads back as it was written.
constexpr TTextMember<TExternalOperator> kExtDefinition{
    [](TExternalOperator& f) { return f.Definition; },
    [](TExternalOperator& f, const std::string& v) { f.Definition = v; }};
constexpr TTextMember<TExternalOperator> kExtProvider{[](TExternalOperator& f) { return f.ProviderName; }};
constexpr TFlagMember<TExternalOperator> kExtContents{[](TExternalOperator& f) { return f.bContentsProvider; }};

}  // namespace

// A null list gives an empty descriptor, not one that names a class with no object behind it.
TAutoDescriptor TFunctionAutomation::DescribeList(TOperators* list) {
  return list ? TAutoDescriptor{list, kadroFunctionListClass, 0} : TAutoDescriptor{};
}

TAutoDescriptor TFunctionAutomation::Describe(TOperator* function) {
  return function ? TAutoDescriptor{function, kadroFunctionClass, 0} : TAutoDescriptor{};
}

// The cast gives null for a null pointer as well as for another kind, so both fall through to
// Describe, which turns null into an empty descriptor.
TAutoDescriptor TFunctionAutomation::DescribeByKind(TOperator* function) {
  if (auto* ext = dynamic_cast<TExternalOperator*>(function)) return TAutoDescriptor{ext, kadroExtFunctionClass, 0};
  return Describe(function);
}

// Argument rows have to follow their method directly, and their order is the index Build reads:
// Index is s.Long(0). The array is static, so each call returns the same table.
TAutoSymbol* TFunctionAutomation::ListTable() {
  static TAutoSymbol table[] = {
      {"Count", "", akGet, -1, {VT_I4}, &TCommand_FuncListCount::Build},
      {"Item", "", akMethod, -1, {VT_DISPATCH, &kadroFunctionClass}, &TCommand_FuncListItem::Build},
      {"Index", "", akArg, 0, {VT_I4}},
      {"FindByName", "", akMethod, -1, {VT_DISPATCH, &kadroFunctionClass}, &TCommand_FuncListFindByName::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"FindByID", "", akMethod, -1, {VT_DISPATCH, &kadroFunctionClass}, &TCommand_FuncListFindByID::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"CreateExternalFunction", "", akMethod, -1, {VT_DISPATCH, &kadroExtFunctionClass},
       &TCommand_FuncListCreateExternal::Build},
      {"IFunctionList", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// The flags are declared as VT_I4, so a client sees numbers and not VT_BOOL values.
TAutoSymbol* TFunctionAutomation::FunctionTable() {
  using FuncOwner = TOperator;
  static TAutoSymbol table[] = {
      {"ID", "", akGet, -1, {VT_I4}, &TLongCommand<FuncOwner, kFuncID>::Build},
      {"Name", "", akProperty, -1, {VT_BSTR}, &TTextCommand<FuncOwner, kFuncName>::Build},
      {"Description", "", akProperty, -1, {VT_BSTR}, &TTextCommand<FuncOwner, kFuncDescription>::Build},
      {"Kind", "", akGet, -1, {VT_I4}, &TLongCommand<FuncOwner, kFuncKind>::Build},
      {"ReviewBeforePrint", "", akProperty, -1, {VT_I4}, &TFlagCommand<FuncOwner, kFuncReview>::Build},
      {"InputVars", "", akGet, -1, {VT_DISPATCH, &kadroVarListClass}, &TCommand_FuncVars<false>::Build},
      {"OutputVars", "", akGet, -1, {VT_DISPATCH, &kadroVarListClass}, &TCommand_FuncVars<true>::Build},
      {"Level", "", akGet, -1, {VT_I4}, &TLongCommand<FuncOwner, kFuncLevel>::Build},
      {"IsChecked", "", akProperty, -1, {VT_I4}, &TFlagCommand<FuncOwner, kFuncChecked>::Build},
      {"Check", "", akMethod, -1, {VT_I4}, &TCommand_FuncPerformCheck::Build},
      {"IsUsed", "", akGet, -1, {VT_I4}, &TFlagCommand<FuncOwner, kFuncUsed>::Build},
      {"IFunction", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// The first row takes over IFunction's members. SameServedObject can pass the same object on
// because a TExternalOperator is a TOperator, which is what the inherited commands cast to. Only
// the members added to IFunction are listed here.
TAutoSymbol* TFunctionAutomation::ExtFunctionTable() {
  using ExtFuncOwner = TExternalOperator;
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroFunctionClass}, nullptr, &SameServedObject},
      {"Definition", "", akProperty, -1, {VT_BSTR}, &TTextCommand<ExtFuncOwner, kExtDefinition>::Build},
      {"ProviderName", "", akGet, -1, {VT_BSTR}, &TTextCommand<ExtFuncOwner, kExtProvider>::Build},
      {"IsContentsProvider", "", akGet, -1, {VT_I4}, &TFlagCommand<ExtFuncOwner, kExtContents>::Build},
      {"IExtFunction", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
