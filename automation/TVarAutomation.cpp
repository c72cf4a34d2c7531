#include "automation/TVarAutomation.h"

#include "automation/TAutoMembers.h"
#include "variables/TVar.h"

TAutoClass* kadroVarClass = nullptr;

namespace {

// Lengths and line counts size buffers and loops: 0 to 65,535.
bool VarSizeFits(TVar&, int32_t v) { return v >= 0 && v <= 65535; }

constexpr TLongMember<TVar> kVarID{[](TVar& v) { return static_cast<int32_t>(v.ID); }};
// The name clients see is the long one; a put replaces it as given.
constexpr TTextMember<TVar> kVarName{[](TVar& v) { return v.LongName; },
                                     [](TVar& v, const std::string& name) { v.LongName = name; }};
constexpr TLongMember<TVar> kVarLength{[](TVar& v) { return v.Length; }, [](TVar& v, int32_t n) { v.Length = n; },
                                       &VarSizeFits};
constexpr TLongMember<TVar> kVarLineLength{[](TVar& v) { return v.LineLength; },
                                           [](TVar& v, int32_t n) { v.LineLength = n; }, &VarSizeFits};
constexpr TLongMember<TVar> kVarLineCount{[](TVar& v) { return v.nLines; }, [](TVar& v, int32_t n) { v.nLines = n; },
                                          &VarSizeFits};
constexpr TFlagMember<TVar> kVarAutoTrim{[](TVar& v) { return v.AutoTrim; }, [](TVar& v, bool f) { v.AutoTrim = f; }};

class TCommand_FuncSetValue : public TAutoCommand {
 public:
  TCommand_FuncSetValue(TVar* v, int attr, std::string value) : TAutoCommand(attr), This(v), value(std::move(value)) {}
  void Execute() override { result = This->SetValueFromAutomation(TKadroContents(value)); }
  void Return(TAutoVal& v) override { v = TAutoVal(static_cast<int32_t>(result)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_FuncSetValue(v, attr, s.String(0)) : nullptr;
  }
  TVar* This;
  std::string value;
  int result = 0;
};

class TCommand_FuncUndefine : public TAutoCommand {
 public:
  TCommand_FuncUndefine(TVar* v, int attr) : TAutoCommand(attr), This(v) {}
  void Execute() override { This->Undefine(); }
  void Return(TAutoVal& v) override { v = TAutoVal(true); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_FuncUndefine(v, attr) : nullptr;
  }
  TVar* This;
};

}  // namespace

TAutoDescriptor TVarAutomation::Describe(TVar* variable) {
  return variable ? TAutoDescriptor{variable, kadroVarClass, 0} : TAutoDescriptor{};
}

TAutoSymbol* TVarAutomation::Table() {
  static TAutoSymbol table[] = {
      {"ID", "", akGet, 1, {VT_I4}, &TLongCommand<TVar, kVarID>::Build},
      {"Name", "", akProperty, 2, {VT_BSTR}, &TTextCommand<TVar, kVarName>::Build},
      {"Length", "", akProperty, 10, {VT_I4}, &TLongCommand<TVar, kVarLength>::Build},
      {"LineLength", "", akProperty, 14, {VT_I4}, &TLongCommand<TVar, kVarLineLength>::Build},
      {"LineCount", "", akProperty, 15, {VT_I4}, &TLongCommand<TVar, kVarLineCount>::Build},
      {"SetValue", "", akMethod, 43, {VT_I4}, &TCommand_FuncSetValue::Build},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"Undefine", "", akMethod, 49, {VT_BOOL}, &TCommand_FuncUndefine::Build},
      {"AutoTrim", "", akProperty, 59, {VT_BOOL}, &TFlagCommand<TVar, kVarAutoTrim>::Build},
      {"IVar", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
