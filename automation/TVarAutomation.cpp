#include "automation/TVarAutomation.h"

#include "automation/TAutoMembers.h"
#include "variables/TPromptVar.h"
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

// Prompt members act on a prompted variable only (also while it holds a given value); on any
// other a get reads empty or 0 and a put is ignored.
TPromptVar* PromptedOf(TVar& v) {
  auto* p = dynamic_cast<TPromptVar*>(&v);
  return p != nullptr && (v.InputType == VarPrompted || v.CountsAsPrompted()) ? p : nullptr;
}

constexpr TLongMember<TVar> kVarLifetime{[](TVar& v) { return v.Lifetime; },
                                         [](TVar& v, int32_t n) { v.Lifetime = n; }};
constexpr TFlagMember<TVar> kVarBasedOnQuantity{[](TVar& v) { return v.BasedOnQuantity; },
                                                [](TVar& v, bool f) { v.BasedOnQuantity = f; }};
constexpr TFlagMember<TVar> kVarVarQuantity{[](TVar& v) { return v.VarQuantity; },
                                            [](TVar& v, bool f) { v.VarQuantity = f; }};
constexpr TLongMember<TVar> kVarPromptOrder{[](TVar& v) { return v.PromptOrder; },
                                            [](TVar& v, int32_t n) { v.PromptOrder = n; }};
constexpr TTextMember<TVar> kVarPrompt{[](TVar& v) {
                                         TPromptVar* p = PromptedOf(v);
                                         return p ? p->Prompt : std::string();
                                       },
                                       [](TVar& v, const std::string& t) {
                                         if (TPromptVar* p = PromptedOf(v)) p->Prompt = t;
                                       }};
constexpr TLongMember<TVar> kVarDefType{[](TVar& v) {
                                          TPromptVar* p = PromptedOf(v);
                                          return p ? p->DefaultType : 0;
                                        },
                                        [](TVar& v, int32_t n) {
                                          if (TPromptVar* p = PromptedOf(v)) p->DefaultType = n;
                                        }};
constexpr TFlagMember<TVar> kVarDynamicValue{[](TVar& v) {
                                               TPromptVar* p = PromptedOf(v);
                                               return p != nullptr && p->DynamicValue;
                                             },
                                             [](TVar& v, bool f) {
                                               if (TPromptVar* p = PromptedOf(v)) p->DynamicValue = f;
                                             }};
constexpr TFlagMember<TVar> kVarValueRequired{[](TVar& v) {
                                                TPromptVar* p = PromptedOf(v);
                                                return p != nullptr && p->ValueRequired;
                                              },
                                              [](TVar& v, bool f) {
                                                if (TPromptVar* p = PromptedOf(v)) p->ValueRequired = f;
                                              }};
constexpr TLongMember<TVar> kVarIncrementType{[](TVar& v) { return v.VarIncrement.IncrementType; }};
constexpr TLongMember<TVar> kVarIncrementKind{[](TVar& v) { return v.VarIncrement.StepKind; }};
constexpr TLongMember<TVar> kVarIncrementCount{[](TVar& v) { return v.Count; },
                                               [](TVar& v, int32_t n) { v.Count = n; }};
// The three steps mean different fields by step kind: integer, date (day, month, year) or time
// (hour, minute, second; a byte each, so a put keeps the low 8 bits).
constexpr TLongMember<TVar> kVarIncrementStep{[](TVar& v) -> int32_t {
                                                const TVarIncrement& i = v.VarIncrement;
                                                return i.StepKind == 1 ? i.StepDay
                                                       : i.StepKind == 2 ? i.StepHour
                                                                         : i.StepInt;
                                              },
                                              [](TVar& v, int32_t n) {
                                                TVarIncrement& i = v.VarIncrement;
                                                if (i.StepKind == 1)
                                                  i.StepDay = n;
                                                else if (i.StepKind == 2)
                                                  i.StepHour = static_cast<uint8_t>(n);
                                                else
                                                  i.StepInt = n;
                                              }};
constexpr TLongMember<TVar> kVarIncrementStep2{[](TVar& v) -> int32_t {
                                                 const TVarIncrement& i = v.VarIncrement;
                                                 return i.StepKind == 1 ? i.StepMon : i.StepKind == 2 ? i.StepMin : 0;
                                               },
                                               [](TVar& v, int32_t n) {
                                                 TVarIncrement& i = v.VarIncrement;
                                                 if (i.StepKind == 1) i.StepMon = n;
                                                 if (i.StepKind == 2) i.StepMin = static_cast<uint8_t>(n);
                                               }};
constexpr TLongMember<TVar> kVarIncrementStep3{[](TVar& v) -> int32_t {
                                                 const TVarIncrement& i = v.VarIncrement;
                                                 return i.StepKind == 1 ? i.StepYear : i.StepKind == 2 ? i.StepSec : 0;
                                               },
                                               [](TVar& v, int32_t n) {
                                                 TVarIncrement& i = v.VarIncrement;
                                                 if (i.StepKind == 1) i.StepYear = n;
                                                 if (i.StepKind == 2) i.StepSec = static_cast<uint8_t>(n);
                                               }};
constexpr TFlagMember<TVar> kVarRollOver{[](TVar& v) { return v.RollOver; }, [](TVar& v, bool f) { v.RollOver = f; }};
constexpr TFlagMember<TVar> kVarTraceOn{[](TVar& v) { return v.TraceOn; }, [](TVar& v, bool f) { v.TraceOn = f; }};

// The prompt's default value travels as wide text both ways.
class TCommand_PropDefaultValue : public TAutoCommand {
 public:
  TCommand_PropDefaultValue(TVar* v, int attr, std::u16string t) : TAutoCommand(attr), This(v), value(std::move(t)) {}
  void Execute() override {
    TPromptVar* p = PromptedOf(*This);
    if (Attr & akPut) {
      if (p != nullptr) p->DefaultValue = TKadroContents(value);
    } else {
      value = p != nullptr ? p->DefaultValue.Wide() : std::u16string();
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_PropDefaultValue(v, attr, (attr & akPut) ? s.Wide(TAutoStack::PutIndex) : std::u16string())
             : nullptr;
  }
  TVar* This;
  std::u16string value;
};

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
      {"IsVarQuantity", "", akProperty, 16, {VT_BOOL}, &TFlagCommand<TVar, kVarVarQuantity>::Build},
      {"IsBasedOnQuantity", "", akProperty, 23, {VT_BOOL}, &TFlagCommand<TVar, kVarBasedOnQuantity>::Build},
      {"PromptCount", "", akProperty, 24, {VT_I4}, &TLongCommand<TVar, kVarLifetime>::Build},
      {"Prompt", "", akProperty, 25, {VT_BSTR}, &TTextCommand<TVar, kVarPrompt>::Build},
      {"DefaultValue", "", akProperty, 26, {VT_BSTR}, &TCommand_PropDefaultValue::Build},
      {"DefType", "", akProperty, 27, {VT_I4}, &TLongCommand<TVar, kVarDefType>::Build},
      {"DynamicValue", "", akProperty, 28, {VT_BOOL}, &TFlagCommand<TVar, kVarDynamicValue>::Build},
      {"ValueRequired", "", akProperty, 29, {VT_BOOL}, &TFlagCommand<TVar, kVarValueRequired>::Build},
      {"IncrementType", "", akGet, 30, {VT_I4}, &TLongCommand<TVar, kVarIncrementType>::Build},
      {"IncrementKind", "", akGet, 31, {VT_I4}, &TLongCommand<TVar, kVarIncrementKind>::Build},
      {"IncrementCount", "", akProperty, 32, {VT_I4}, &TLongCommand<TVar, kVarIncrementCount>::Build},
      {"IncrementStep", "", akProperty, 33, {VT_I4}, &TLongCommand<TVar, kVarIncrementStep>::Build},
      {"IncrementStep2", "", akProperty, 34, {VT_I4}, &TLongCommand<TVar, kVarIncrementStep2>::Build},
      {"IncrementStep3", "", akProperty, 35, {VT_I4}, &TLongCommand<TVar, kVarIncrementStep3>::Build},
      {"RollOver", "", akProperty, 36, {VT_BOOL}, &TFlagCommand<TVar, kVarRollOver>::Build},
      {"TraceOn", "", akProperty, 37, {VT_BOOL}, &TFlagCommand<TVar, kVarTraceOn>::Build},
      {"SetValue", "", akMethod, 43, {VT_I4}, &TCommand_FuncSetValue::Build},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"Undefine", "", akMethod, 49, {VT_BOOL}, &TCommand_FuncUndefine::Build},
      {"PromptOrder", "", akProperty, 50, {VT_I4}, &TLongCommand<TVar, kVarPromptOrder>::Build},
      {"AutoTrim", "", akProperty, 59, {VT_BOOL}, &TFlagCommand<TVar, kVarAutoTrim>::Build},
      {"IVar", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
