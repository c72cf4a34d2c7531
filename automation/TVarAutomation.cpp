/*
 * Offers a label's variable to automation clients as a table of named properties and methods.
 * Simple properties are pairs of small get and put functions held in constexpr member objects,
 * which command templates turn into the builders named in the table. Members that need arguments,
 * wide text or several steps have a command class of their own. There Build checks that the served
 * object is a variable and reads the arguments, Execute works on the variable and stores the
 * outcome, and Return hands that outcome over, so Return has an answer only after Execute. The
 * commands hold plain pointers to the variable and share no other state.
 */
#include "automation/TVarAutomation.h"

#include "automation/TAutoMembers.h"
#include "functions/ExternalProviderInit.h"
#include "functions/TExternalOperator.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "services/TExternalOpProvider.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

// Starts null, and Describe reads its value at the moment of the call, so it has to be set before
// the first variable is described.
TAutoClass* kadroVarClass = nullptr;

namespace {

// Lengths and line counts size buffers and loops: 0 to 65,535.
bool VarSizeFits(TVar&, int32_t v) { return v >= 0 && v <= 65535; }

// The ID is narrowed to the 32 bits of the VT_I4 that the table declares. With no put function the
// member can only be read.
constexpr TLongMember<TVar> kVarID{[](TVar& v) { return static_cast<int32_t>(v.ID); }};
// The name clients see is the long one; a put replaces it as given.
constexpr TTextMember<TVar> kVarName{[](TVar& v) { return v.LongName; },
                                     [](TVar& v, const std::string& name) { v.LongName = name; }};
// The third argument is the check for a put value: VarSizeFits accepts 0 and 65535 and refuses -1
// and 65536.
constexpr TLongMember<TVar> kVarLength{[](TVar& v) { return v.Length; }, [](TVar& v, int32_t n) { v.Length = n; },
                                       &VarSizeFits};
constexpr TLongMember<TVar> kVarLineLength{[](TVar& v) { return v.LineLength; },
                                           [](TVar& v, int32_t n) { v.LineLength = n; }, &VarSizeFits};
// Length, line length and line count are each checked alone. A put to one of them neither compares
// it with the other two nor adjusts them.
constexpr TLongMember<TVar> kVarLineCount{[](TVar& v) { return v.nLines; }, [](TVar& v, int32_t n) { v.nLines = n; },
                                          &VarSizeFits};
// The tag and AutoTrim are the client's own: the label file keeps neither.
constexpr TFlagMember<TVar> kVarAutoTrim{[](TVar& v) { return v.AutoTrim; }, [](TVar& v, bool f) { v.AutoTrim = f; }, false};

// A variable computed by a contents provider describes itself by the provider's name; a put
// still writes the description of its own.
std::string DescriptionOf(TVar& v) {
  // Every kind but the external output answers its stored text here, so the function and provider
  // lookups below run for that one kind only.
  if (v.InputType != VarExternalOutput) return v.Description;
  // A dynamic_cast of a null pointer gives null, so a variable without a source function takes the
  // same way out as one fed by another type of function: an empty text. OperatorKind is tested as
  // well, because the type alone does not settle that the function is an external one.
  auto* function = dynamic_cast<TExternalOperator*>(v.GetSourceFunction());
  if (function == nullptr || function->OperatorKind != OpExternal) return std::string();
  // The provider is looked up by name on each read and nothing is cached. When the name finds no
  // provider the answer is empty, not the variable's stored Description.
  TExternalOpProvider* provider = FindExtProvider(function->ProviderName);
  return provider != nullptr ? provider->ContentsProviderName : std::string();
}

// The two directions are not mirror images: on a VarExternalOutput variable a put changes
// v.Description, yet the next get still answers what DescriptionOf finds at the provider.
constexpr TTextMember<TVar> kVarDescription{&DescriptionOf,
                                            [](TVar& v, const std::string& t) { v.Description = t; }};
// Prefix, suffix and both limits are held as TKadroContents. A get narrows the contents to a plain
// string, and a put builds new contents that replace the old ones whole.
constexpr TTextMember<TVar> kVarPrefix{[](TVar& v) { return v.Prefix.Narrow(); },
                                       [](TVar& v, const std::string& t) { v.Prefix = TKadroContents(t); }};
constexpr TTextMember<TVar> kVarSuffix{[](TVar& v) { return v.Suffix.Narrow(); },
                                       [](TVar& v, const std::string& t) { v.Suffix = TKadroContents(t); }};
// A put changes the text of the limit alone. HasMinValue is a separate member and stays as it was,
// so a client that brings in a limit sets both; the maximum works the same way.
constexpr TTextMember<TVar> kVarMinValue{[](TVar& v) { return v.MinValue.Narrow(); },
                                         [](TVar& v, const std::string& t) { v.MinValue = TKadroContents(t); }};
constexpr TTextMember<TVar> kVarMaxValue{[](TVar& v) { return v.MaxValue.Narrow(); },
                                         [](TVar& v, const std::string& t) { v.MaxValue = TKadroContents(t); }};
// A value given from outside still answers the kind it had; kind 9 answers itself.
constexpr TLongMember<TVar> kVarType{[](TVar& v) { return v.InputType == VarGiven ? v.SavedKind : v.InputType; }};
// No check function is passed, so n reaches the variable as the client gave it.
constexpr TLongMember<TVar> kVarJustification{[](TVar& v) { return v.Justification; },
                                              [](TVar& v, int32_t n) { v.Justification = n; }};
// The pad character is one byte of texts that are UTF-8: only a character below 128 fits it, so
// a put of anything else (or of an empty text) keeps the one there.
constexpr TTextMember<TVar> kVarPadCharacter{
    [](TVar& v) { return std::string(1, static_cast<char>(v.PadCharacter)); },
    [](TVar& v, const std::string& t) {
      // Only the first byte counts: "0A" stores 0x30 and drops the A. The letter é arrives in
      // UTF-8 as 0xC3 0xA9, and 0xC3 fails the test, so the old character stays. The cast in the
      // test matters where char is signed: without it 0xC3 would compare as a negative number and
      // pass as below 0x80.
      if (!t.empty() && static_cast<unsigned char>(t[0]) < 0x80) v.PadCharacter = static_cast<unsigned char>(t[0]);
    }};
constexpr TFlagMember<TVar> kVarFixedLength{[](TVar& v) { return v.FixedLength; },
                                            [](TVar& v, bool f) { v.FixedLength = f; }};
constexpr TFlagMember<TVar> kVarMultiLine{[](TVar& v) { return v.MultiLine; }, [](TVar& v, bool f) { v.MultiLine = f; }};
constexpr TFlagMember<TVar> kVarWordWrap{[](TVar& v) { return v.WordWrap; }, [](TVar& v, bool f) { v.WordWrap = f; }};
constexpr TFlagMember<TVar> kVarBreakLines{[](TVar& v) { return v.BreakLines; },
                                           [](TVar& v, bool f) { v.BreakLines = f; }};
constexpr TFlagMember<TVar> kVarStrictChecking{[](TVar& v) { return v.StrictChecking; },
                                               [](TVar& v, bool f) { v.StrictChecking = f; }};
constexpr TFlagMember<TVar> kVarHasMinValue{[](TVar& v) { return v.HasMinValue; },
                                            [](TVar& v, bool f) { v.HasMinValue = f; }};
constexpr TFlagMember<TVar> kVarHasMaxValue{[](TVar& v) { return v.HasMaxValue; },
                                            [](TVar& v, bool f) { v.HasMaxValue = f; }};
// A number no format of the label has falls back to format 0; the value is not checked again.
constexpr TLongMember<TVar> kVarFormatID{[](TVar& v) { return v.FormatID; },
                                         [](TVar& v, int32_t n) {
                                           // The number is set first and judged by its effect:
                                           // Format is null afterwards when no format was found
                                           // for n. Testing Format before the call would judge the
                                           // previous number. On a label with formats 1 to 3, a
                                           // put of 9 therefore leads to a second call with 0, and
                                           // the client learns of it only by reading FormatID
                                           // back.
                                           v.SetFormatID(n);
                                           if (v.Format == nullptr) v.SetFormatID(0);
                                         }};
// A put makes new pictures of the type with their default texts, also for the same type.
constexpr TLongMember<TVar> kVarPictureType{[](TVar& v) { return v.GetInputPicture() ? v.GetInputPicture()->GetType() : 0; },
                                            [](TVar& v, int32_t n) { v.SetPictureType(n); }};
// A variable without a picture reads as an empty text, which a client cannot tell from a picture
// whose text is empty.
constexpr TTextMember<TVar> kVarInputPicture{
    [](TVar& v) { return v.GetInputPicture() ? v.GetInputPicture()->GetText() : std::string(); },
    [](TVar& v, const std::string& t) {
      // A variable without an input picture first gets one made with type 0, so that SetText has
      // an object to work on. A picture already there is kept, type included, and only its text
      // changes.
      if (v.GetInputPicture() == nullptr) v.SetInputPicture(MakePicture(0));
      v.GetInputPicture()->SetText(t);
    }};
constexpr TTextMember<TVar> kVarOutputPicture{
    [](TVar& v) { return v.GetOutputPicture() ? v.GetOutputPicture()->GetText() : std::string(); },
    [](TVar& v, const std::string& t) {
      // Works like the input side but on the output picture alone. PictureType reads the input
      // picture, so a picture created here does not show in it.
      if (v.GetOutputPicture() == nullptr) v.SetOutputPicture(MakePicture(0));
      v.GetOutputPicture()->SetText(t);
    }};
constexpr TFlagMember<TVar> kVarIsUsed{[](TVar& v) { return v.IsUsed(false); }};
constexpr TFlagMember<TVar> kVarDisabled{[](TVar& v) { return v.Disabled; }, [](TVar& v, bool f) { v.Disabled = f; }};
constexpr TFlagMember<TVar> kVarIsInternal{[](TVar& v) { return v.IsInternal; }};
// The label is tested first because MustPromptAtPrint is asked about it; a variable that belongs
// to no label answers false.
constexpr TFlagMember<TVar> kVarIsStoreVariable{[](TVar& v) { return v.Label != nullptr && v.MustPromptAtPrint(v.Label); }};
// The null pointer stands where the sizes pass VarSizeFits, so every 32-bit number is accepted.
// The closing false is shared with AutoTrim, the other value that the label file does not keep.
constexpr TLongMember<TVar> kVarTag{[](TVar& v) { return v.Tag; }, [](TVar& v, int32_t n) { v.Tag = n; }, nullptr, false};
// No kind of variable here keeps a pick list or a page of its own for one.
constexpr TFlagMember<TVar> kVarHasPickList{[](TVar&) { return false; }};
// A constant that agrees with HasPickList: the flag is false and the list is empty on every
// variable.
constexpr TTextMember<TVar> kVarPickList{[](TVar&) { return std::string(); }};
constexpr TFlagMember<TVar> kVarHasListPage{[](TVar&) { return false; }};

// A method without arguments answering a text the variable computes (narrow or wide).
template <std::u16string (*Compute)(TVar&)>
class TWideFunc : public TAutoCommand {
 public:
  // Only the pointer is kept here. Compute runs in Execute, so the text shows the variable as it
  // is at execution, not as it was when the command was built.
  TWideFunc(TVar* v, int attr) : TAutoCommand(attr), This(v) {}
  void Execute() override { value = Compute(*This); }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  // The object arrives as the general served type, and the cast is the check that it is a
  // variable. Null or an object of another type yields no command. The other builders in this file
  // follow the same rule.
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TWideFunc(v, attr) : nullptr;
  }
  // Not owned: the command never deletes the variable, which has to outlive Execute.
  TVar* This;
  std::u16string value;
};

// What the variable puts into printed objects (prefix, suffix and output picture applied); a
// value outside its limits answers empty and leaves its detail pending for the next report.
std::u16string PrintedValue(TVar& v) {
  // A result of 0 from GetPrintText means success. On any other result the contents of out are
  // dropped, even if something was already written there, and the number itself is not passed on.
  TKadroContents out;
  return v.GetPrintText(out, nullptr) == 0 ? out.Wide() : std::u16string();
}
// Takes the stored value directly, without the print step of PrintedValue. With the value 12, the
// prefix "No." and no suffix or output picture, GetPureValue answers "12" where GetValue answers
// "No.12".
std::u16string PureValue(TVar& v) { return v.Value.Wide(); }
std::u16string FormatChars(TVar& v) {
  std::string chars;
  // Without a format chars stays empty and so does the answer. The characters are collected as
  // UTF-8 and widened at the end, since TWideFunc takes only functions that return wide text.
  if (v.Format != nullptr) v.Format->GetAllowedCharacters(chars, true);
  return kadro::platform::Utf8ToUtf16(chars);
}
// Exists so that GetSelectedListElement can use TWideFunc like its neighbours; with no pick list
// there is no element to name.
std::u16string NoListElement(TVar&) { return std::u16string(); }

// Turns a function number into a function of the variable's own label, then asks the variable
// about it. A variable without a label and a number the label does not have both answer false,
// just like a function that exists but is not depended on.
class TCommand_FuncDependsOnFunction : public TAutoCommand {
 public:
  TCommand_FuncDependsOnFunction(TVar* v, int attr, int32_t id) : TAutoCommand(attr), This(v), functionId(id) {}
  void Execute() override {
    // The label is checked before its function list is touched, and f is checked before
    // DependsOnFunction sees it, so neither step works on a null pointer.
    TOperator* f = AsLabel(This->Label) ? FindFunctionByID(AsLabel(This->Label)->Functions, functionId) : nullptr;
    result = f != nullptr && This->DependsOnFunction(f);
  }
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{result ? 1 : 0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TVar* v = dynamic_cast<TVar*>(o);
    // Execute receives no stack, so argument 0 has to be read now and kept in the command until
    // then.
    return v ? new TCommand_FuncDependsOnFunction(v, attr, s.Long(0)) : nullptr;
  }
  TVar* This;
  int32_t functionId;
  bool result = false;
};

// Whether the value is to be traced now: a value that lives a number of labels (or comes from a
// database) is traced on its first label, an unlimited one when the caller starts.
class TCommand_FuncShouldTraceNow : public TAutoCommand {
 public:
  TCommand_FuncShouldTraceNow(TVar* v, int attr, bool start) : TAutoCommand(attr), This(v), start(start) {}
  void Execute() override {
    TVar& v = *This;
    // The exclusions come first, so start cannot force a trace of a variable that has tracing off,
    // comes from an external provider or is unused. Lifetime -1 means unlimited. With Lifetime 5
    // the answer is true only while LifetimeCounter is 0, whatever start says; with Lifetime -1 it
    // is start itself, unless the value comes from a database, which goes by the counter again.
    if (!v.TraceOn || v.InputType == VarExternalOutput || !v.IsUsed(false))
      result = false;
    else if (v.Lifetime != -1 || v.InputType == VarDatabaseOutput)
      result = v.LifetimeCounter == 0;
    else
      result = start;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{result ? 1 : 0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_FuncShouldTraceNow(v, attr, s.Bool(0)) : nullptr;
  }
  TVar* This;
  bool start;
  bool result = false;
};

// Computes again the functions the variable feeds, outside the label's local automation mode;
// answers the id of the first failure, 0 when all went through.
class TCommand_FuncUpdateDependantOperators : public TAutoCommand {
 public:
  TCommand_FuncUpdateDependantOperators(TVar* v, int attr) : TAutoCommand(attr), This(v) {}
  void Execute() override {
    TLabel* label = AsLabel(This->Label);
    // The mode is remembered, not assumed, because the label may already be outside it. Writing
    // back the saved value leaves such a label as it was, where a fixed true would switch the mode
    // on.
    const bool local = label != nullptr && label->LocalActiveX;
    if (label != nullptr) label->LocalActiveX = false;
    // Has to run between clearing and restoring the flag, so that the functions are computed with
    // LocalActiveX false. A variable without a label has no flag to change, but its consumers are
    // computed all the same.
    result = This->RecalcConsumers();
    if (label != nullptr) label->LocalActiveX = local;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(static_cast<int32_t>(result)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_FuncUpdateDependantOperators(v, attr) : nullptr;
  }
  TVar* This;
  int result = 0;
};

// A window for a page of the pick list: no variable here has one, so nothing is shown.
class TCommand_FuncShowAdditionalPropPage : public TAutoCommand {
 public:
  // Takes no variable, since Execute has nothing to do with one.
  TCommand_FuncShowAdditionalPropPage(int attr) : TAutoCommand(attr) {}
  void Execute() override {}
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    // The cast serves as a type test only and its result is not kept. The Parent argument that the
    // table lists is not read.
    return dynamic_cast<TVar*>(o) ? new TCommand_FuncShowAdditionalPropPage(attr) : nullptr;
  }
};

// Prompt members act on a prompted variable only (also while it holds a given value); on any
// other a get reads empty or 0 and a put is ignored.
TPromptVar* PromptedOf(TVar& v) {
  // Both tests are needed. The cast makes sure that the prompt fields exist, and the second test
  // that the variable acts as a prompted one at present; CountsAsPrompted covers the time when
  // InputType is VarGiven. The result points to v itself, so there is nothing to release.
  auto* p = dynamic_cast<TPromptVar*>(&v);
  return p != nullptr && (v.InputType == VarPrompted || v.CountsAsPrompted()) ? p : nullptr;
}

// Clients know this member as PromptCount. The value -1 stands for no limit, as
// TCommand_FuncShouldTraceNow reads it. A put leaves LifetimeCounter alone.
constexpr TLongMember<TVar> kVarLifetime{[](TVar& v) { return v.Lifetime; },
                                         [](TVar& v, int32_t n) { v.Lifetime = n; }};
constexpr TFlagMember<TVar> kVarBasedOnQuantity{[](TVar& v) { return v.BasedOnQuantity; },
                                                [](TVar& v, bool f) { v.BasedOnQuantity = f; }};
constexpr TFlagMember<TVar> kVarVarQuantity{[](TVar& v) { return v.VarQuantity; },
                                            [](TVar& v, bool f) { v.VarQuantity = f; }};
// The order and the two quantity flags above are read from TVar itself and work on every kind of
// variable, unlike Prompt, DefType, DynamicValue and ValueRequired below, which go through
// PromptedOf.
constexpr TLongMember<TVar> kVarPromptOrder{[](TVar& v) { return v.PromptOrder; },
                                            [](TVar& v, int32_t n) { v.PromptOrder = n; }};
// PromptedOf is asked anew on each get and put, because InputType can change between two calls,
// for example when the variable is given a value.
constexpr TTextMember<TVar> kVarPrompt{[](TVar& v) {
                                         TPromptVar* p = PromptedOf(v);
                                         return p ? p->Prompt : std::string();
                                       },
                                       [](TVar& v, const std::string& t) {
                                         if (TPromptVar* p = PromptedOf(v)) p->Prompt = t;
                                       }};
// An answer of 0 has two readings: a default type of 0, or a variable that is not prompted.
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
// Decides which fields the three step members below read and write. It has no put, so a client
// cannot change the meaning of the steps through this table.
constexpr TLongMember<TVar> kVarIncrementKind{[](TVar& v) { return v.VarIncrement.StepKind; }};
constexpr TLongMember<TVar> kVarIncrementCount{[](TVar& v) { return v.Count; },
                                               [](TVar& v, int32_t n) { v.Count = n; }};
// The three steps mean different fields by step kind: integer, date (day, month, year) or time
// (hour, minute, second; a byte each, so a put keeps the low 8 bits).
constexpr TLongMember<TVar> kVarIncrementStep{[](TVar& v) -> int32_t {
                                                // Every kind other than 1 and 2 falls to StepInt, so
                                                // this first step always has a field to answer from.
                                                // With StepKind 1 and StepDay 7 it reads 7, whatever
                                                // StepInt holds.
                                                const TVarIncrement& i = v.VarIncrement;
                                                return i.StepKind == 1 ? i.StepDay
                                                       : i.StepKind == 2 ? i.StepHour
                                                                         : i.StepInt;
                                              },
                                              [](TVar& v, int32_t n) {
                                                TVarIncrement& i = v.VarIncrement;
                                                // Only the time field is cut to a byte: a put of 300
                                                // on an hour step keeps 300 - 256 = 44, while on a
                                                // day step all of 300 is stored.
                                                if (i.StepKind == 1)
                                                  i.StepDay = n;
                                                else if (i.StepKind == 2)
                                                  i.StepHour = static_cast<uint8_t>(n);
                                                else
                                                  i.StepInt = n;
                                              }};
// An integer step has no second or third part, so both members read 0 there and a put matches
// neither test and changes nothing.
constexpr TLongMember<TVar> kVarIncrementStep2{[](TVar& v) -> int32_t {
                                                 const TVarIncrement& i = v.VarIncrement;
                                                 return i.StepKind == 1 ? i.StepMon : i.StepKind == 2 ? i.StepMin : 0;
                                               },
                                               [](TVar& v, int32_t n) {
                                                 // This has to be a reference: with a copy the new
                                                 // step would be lost when the function returns.
                                                 TVarIncrement& i = v.VarIncrement;
                                                 if (i.StepKind == 1) i.StepMon = n;
                                                 if (i.StepKind == 2) i.StepMin = static_cast<uint8_t>(n);
                                               }};
// Together the three members spell one date step: one month and two years is IncrementStep 0,
// IncrementStep2 1 and IncrementStep3 2.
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
  // On a put t is the client's text; on a get it is empty and Execute fills value instead.
  TCommand_PropDefaultValue(TVar* v, int attr, std::u16string t) : TAutoCommand(attr), This(v), value(std::move(t)) {}
  void Execute() override {
    TPromptVar* p = PromptedOf(*This);
    // One class serves both directions, and the attribute given at build time tells them apart.
    if (Attr & akPut) {
      if (p != nullptr) {
        p->DefaultValue = TKadroContents(value);
        // Reached only when a prompted variable has taken the new text, so an ignored put is not
        // noted as a change.
        NoteClientChange(*This);
      }
    } else {
      value = p != nullptr ? p->DefaultValue.Wide() : std::u16string();
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TVar* v = dynamic_cast<TVar*>(o);
    // The put value is on the stack only when the client writes, hence the test of akPut before
    // PutIndex is read.
    return v ? new TCommand_PropDefaultValue(v, attr, (attr & akPut) ? s.Wide(TAutoStack::PutIndex) : std::u16string())
             : nullptr;
  }
  TVar* This;
  std::u16string value;
};

// Passes the client's text to the variable and its result code back unchanged. The command itself
// tests neither the kind of variable nor its limits; that is left to SetValueFromAutomation.
class TCommand_FuncSetValue : public TAutoCommand {
 public:
  TCommand_FuncSetValue(TVar* v, int attr, std::u16string value) : TAutoCommand(attr), This(v), value(std::move(value)) {}
  void Execute() override { result = This->SetValueFromAutomation(TKadroContents(value)); }
  void Return(TAutoVal& v) override { v = TAutoVal(static_cast<int32_t>(result)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_FuncSetValue(v, attr, s.Wide(0)) : nullptr;
  }
  TVar* This;
  std::u16string value;
  int result = 0;
};

class TCommand_FuncUndefine : public TAutoCommand {
 public:
  TCommand_FuncUndefine(TVar* v, int attr) : TAutoCommand(attr), This(v) {}
  void Execute() override { This->Undefine(); }
  // A constant, because Undefine is called without looking at an outcome: true says only that the
  // call was made.
  void Return(TAutoVal& v) override { v = TAutoVal(true); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    TVar* v = dynamic_cast<TVar*>(o);
    return v ? new TCommand_FuncUndefine(v, attr) : nullptr;
  }
  TVar* This;
};

}  // namespace

// A null variable gives an empty descriptor, so a caller can pass on the result of a failed search
// without testing it first.
TAutoDescriptor TVarAutomation::Describe(TVar* variable) {
  return variable ? TAutoDescriptor{variable, kadroVarClass, 0} : TAutoDescriptor{};
}

// The order of rows carries meaning. An akArg row belongs to the method above it: FunctionID is
// the argument that the DependsOnFunction builder reads with s.Long(0). The value type has to fit
// the command template, VT_I4 with TLongCommand, VT_BSTR with TTextCommand and VT_BOOL with
// TFlagCommand. An akProperty row needs a member that has a put, while akGet suits those without
// one. The member numbers are not consecutive: Default has 0, and 42 is not used.
TAutoSymbol* TVarAutomation::Table() {
  // Being static, the array is built once, on the first call, and every caller gets the same rows
  // for the rest of the program's run.
  static TAutoSymbol table[] = {
      {"ID", "", akGet, 1, {VT_I4}, &TLongCommand<TVar, kVarID>::Build},
      {"Name", "", akProperty, 2, {VT_BSTR}, &TTextCommand<TVar, kVarName>::Build},
      {"Description", "", akProperty, 3, {VT_BSTR}, &TTextCommand<TVar, kVarDescription>::Build},
      {"Prefix", "", akProperty, 4, {VT_BSTR}, &TTextCommand<TVar, kVarPrefix>::Build},
      {"Suffix", "", akProperty, 5, {VT_BSTR}, &TTextCommand<TVar, kVarSuffix>::Build},
      {"VarType", "", akGet, 6, {VT_I4}, &TLongCommand<TVar, kVarType>::Build},
      {"JustificationType", "", akProperty, 7, {VT_I4}, &TLongCommand<TVar, kVarJustification>::Build},
      {"PadCharacter", "", akProperty, 8, {VT_BSTR}, &TTextCommand<TVar, kVarPadCharacter>::Build},
      {"FixedLength", "", akProperty, 9, {VT_BOOL}, &TFlagCommand<TVar, kVarFixedLength>::Build},
      {"Length", "", akProperty, 10, {VT_I4}, &TLongCommand<TVar, kVarLength>::Build},
      {"IsMultiLine", "", akProperty, 11, {VT_BOOL}, &TFlagCommand<TVar, kVarMultiLine>::Build},
      {"WordWrap", "", akProperty, 12, {VT_BOOL}, &TFlagCommand<TVar, kVarWordWrap>::Build},
      {"BreakLines", "", akProperty, 13, {VT_BOOL}, &TFlagCommand<TVar, kVarBreakLines>::Build},
      {"LineLength", "", akProperty, 14, {VT_I4}, &TLongCommand<TVar, kVarLineLength>::Build},
      {"LineCount", "", akProperty, 15, {VT_I4}, &TLongCommand<TVar, kVarLineCount>::Build},
      {"IsVarQuantity", "", akProperty, 16, {VT_BOOL}, &TFlagCommand<TVar, kVarVarQuantity>::Build},
      {"StrictChecking", "", akProperty, 17, {VT_BOOL}, &TFlagCommand<TVar, kVarStrictChecking>::Build},
      {"HasMinValue", "", akProperty, 18, {VT_BOOL}, &TFlagCommand<TVar, kVarHasMinValue>::Build},
      {"MinValue", "", akProperty, 19, {VT_BSTR}, &TTextCommand<TVar, kVarMinValue>::Build},
      {"HasMaxValue", "", akProperty, 20, {VT_BOOL}, &TFlagCommand<TVar, kVarHasMaxValue>::Build},
      {"MaxValue", "", akProperty, 21, {VT_BSTR}, &TTextCommand<TVar, kVarMaxValue>::Build},
      {"FormatID", "", akProperty, 22, {VT_I4}, &TLongCommand<TVar, kVarFormatID>::Build},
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
      {"PictureType", "", akProperty, 38, {VT_I4}, &TLongCommand<TVar, kVarPictureType>::Build},
      {"InputPicture", "", akProperty, 39, {VT_BSTR}, &TTextCommand<TVar, kVarInputPicture>::Build},
      {"OutputPicture", "", akProperty, 40, {VT_BSTR}, &TTextCommand<TVar, kVarOutputPicture>::Build},
      {"IsUsed", "", akGet, 41, {VT_BOOL}, &TFlagCommand<TVar, kVarIsUsed>::Build},
      {"Default", "", akGet, 0, {VT_BSTR}, &TWideFunc<&PrintedValue>::Build},
      {"SetValue", "", akMethod, 43, {VT_I4}, &TCommand_FuncSetValue::Build},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"GetValue", "", akMethod, 44, {VT_BSTR}, &TWideFunc<&PrintedValue>::Build},
      {"DependsOnFunction", "", akMethod, 45, {VT_BOOL}, &TCommand_FuncDependsOnFunction::Build},
      {"FunctionID", "", akArg, 0, {VT_I4}},
      {"ShouldTraceNow", "", akMethod, 46, {VT_BOOL}, &TCommand_FuncShouldTraceNow::Build},
      {"bStart", "", akArg, 0, {VT_BOOL}},
      {"IsDisabled", "", akProperty, 47, {VT_BOOL}, &TFlagCommand<TVar, kVarDisabled>::Build},
      {"IsInternal", "", akGet, 48, {VT_BOOL}, &TFlagCommand<TVar, kVarIsInternal>::Build},
      {"Undefine", "", akMethod, 49, {VT_BOOL}, &TCommand_FuncUndefine::Build},
      {"PromptOrder", "", akProperty, 50, {VT_I4}, &TLongCommand<TVar, kVarPromptOrder>::Build},
      {"PickList", "", akGet, 51, {VT_BSTR}, &TTextCommand<TVar, kVarPickList>::Build},
      {"HasPickList", "", akGet, 52, {VT_BOOL}, &TFlagCommand<TVar, kVarHasPickList>::Build},
      {"GetPureValue", "", akMethod, 53, {VT_BSTR}, &TWideFunc<&PureValue>::Build},
      {"HasAdditionalListPropertyPage", "", akGet, 54, {VT_BOOL}, &TFlagCommand<TVar, kVarHasListPage>::Build},
      {"ShowAdditionalPropertyPage", "", akMethod, 55, {VT_I4}, &TCommand_FuncShowAdditionalPropPage::Build},
      {"Parent", "", akArg, 0, {VT_I4}},
      {"GetSelectedListElement", "", akMethod, 56, {VT_BSTR}, &TWideFunc<&NoListElement>::Build},
      {"GetFormatChars", "", akMethod, 57, {VT_BSTR}, &TWideFunc<&FormatChars>::Build},
      {"Tag", "", akProperty, 58, {VT_I4}, &TLongCommand<TVar, kVarTag>::Build},
      {"AutoTrim", "", akProperty, 59, {VT_BOOL}, &TFlagCommand<TVar, kVarAutoTrim>::Build},
      {"UpdateDependantOperators", "", akMethod, 60, {VT_I4}, &TCommand_FuncUpdateDependantOperators::Build},
      {"IsStoreVariable", "", akGet, 61, {VT_BOOL}, &TFlagCommand<TVar, kVarIsStoreVariable>::Build},
      {"IVar", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  // Only the address of the first row goes out, without a length, so the akClose row has to stay
  // last to mark the end.
  return table;
}
