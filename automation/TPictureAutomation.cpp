/*
 * Serves pictures and barcodes to automation clients through two static symbol tables. A callable
 * row names a Build function, which casts the served object to its concrete kind, copies any
 * argument off the stack and returns a command. The command's Execute works on the object and
 * keeps the outcome in a field, which Return then hands to the client, so Return is only
 * meaningful after Execute. Plain properties are getter and setter pairs plugged into shared
 * command templates, while file names, contents, loading and property lookup have commands of
 * their own.
 */
#include "automation/TPictureAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TObjectAutomation.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"

// The tables refer to class pointers by address, so a table can be filled while the pointer it
// names is still null.
TAutoClass* kadroGraphicsClass = nullptr;

namespace {

// The member constants are template arguments of the commands in the table below, so their lambdas
// capture nothing and receive the object as a parameter.
constexpr TFlagMember<TGraphics> kPicHorzMirror{[](TGraphics& g) { return g.HorzMirror; },
                                                [](TGraphics& g, bool v) { g.SetHorzMirror(v); }};
constexpr TFlagMember<TGraphics> kPicVertMirror{[](TGraphics& g) { return g.VertMirror; },
                                                [](TGraphics& g, bool v) { g.SetVertMirror(v); }};
// A printer that holds no such graphic becomes the client's last error, never a message box
// that would hold the call until someone at the screen answers it.
void SetOnMemoryCardSilently(TGraphics& g, bool flag) {
  // The previous mode is kept and put back, not simply switched off, so a caller that was already
  // running silently stays silent afterwards.
  const bool old = SilentMode;
  SilentMode = true;
  // Cleared before the call, so that an ID found there afterwards comes from this call and not
  // from an earlier one.
  SilentError.ErrorID = 0;
  g.SetOnMemoryCard(flag);
  SilentMode = old;
}

// Reading needs no silence, so only the setter goes through the wrapper above.
constexpr TFlagMember<TGraphics> kPicMemoryCard{[](TGraphics& g) { return g.OnMemoryCard; }, &SetOnMemoryCardSilently};
constexpr TLongMember<TGraphics> kPicResizeMode{[](TGraphics& g) { return g.ResizeMode; },
                                                [](TGraphics& g, int32_t v) { g.SetResizeMode(v); }};
// Without a setter this is read-only, which matches its akGet row; making it writable means
// changing both places.
constexpr TLongMember<TGraphics> kPicImageType{[](TGraphics& g) { return g.ImageType; }};

// The file name travels as wide text both ways.
class TCommand_PropFileName : public TAutoCommand {
 public:
  TCommand_PropFileName(TGraphics* g, int attr) : TAutoCommand(attr), This(g) {}
  // Converts into the command's own field, so Return does not go back to the object.
  void Execute() override { value = kadro::platform::Utf8ToUtf16(This->FileName); }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    // The cast gives null for a null pointer or an object of another kind; no command is built
    // then, and Execute can rely on This being set.
    auto* g = dynamic_cast<TGraphics*>(o);
    return g ? new TCommand_PropFileName(g, attr) : nullptr;
  }
  TGraphics* This;
  std::u16string value;
};

// Loads a picture by file name and answers with the number LoadFromClient returns. The name is
// converted to UTF-8 while the command is built, so the command owns its copy and no longer needs
// the argument stack when it runs.
class TCommand_FuncLoad : public TAutoCommand {
 public:
  TCommand_FuncLoad(TGraphics* g, int attr, std::string name) : TAutoCommand(attr), This(g), name(std::move(name)) {}
  void Execute() override { result = This->LoadFromClient(name); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* g = dynamic_cast<TGraphics*>(o);
    return g ? new TCommand_FuncLoad(g, attr, kadro::platform::Utf16ToUtf8(s.Wide(0))) : nullptr;
  }
  TGraphics* This;
  std::string name;
  // Stays -1 until Execute replaces it with the real outcome.
  int32_t result = -1;
};

}  // namespace

// An akArg row belongs to the method row before it, and its index is the one Build reads: FileName
// after Load is argument 0, fetched by s.Wide(0). The table is static, so the returned pointer
// stays valid and each call gives the same table.
TAutoSymbol* TPictureAutomation::GraphicsTable() {
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroObjectClass}, nullptr, &SameServedObject},
      {"FileName", "", akGet, -1, {VT_BSTR}, &TCommand_PropFileName::Build},
      {"HorzMirror", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TGraphics, kPicHorzMirror>::Build},
      {"VertMirror", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TGraphics, kPicVertMirror>::Build},
      {"OnMemoryCard", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TGraphics, kPicMemoryCard>::Build},
      {"ResizeMode", "", akProperty, -1, {VT_I4}, &TLongCommand<TGraphics, kPicResizeMode>::Build},
      {"Load", "", akMethod, -1, {VT_I4}, &TCommand_FuncLoad::Build},
      {"FileName", "", akArg, 0, {VT_BSTR}},
      {"ImageType", "", akGet, -1, {VT_I4}, &TLongCommand<TGraphics, kPicImageType>::Build},
      {"IGraphics", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// --- IBarcode --------------------------------------------------------------------------------

TAutoClass* kadroBarcodeClass = nullptr;

namespace {

constexpr TTextMember<TBarcode> kBarType{[](TBarcode& b) { return b.Description.TypeName; }};
// The barcode flags are read straight from Description but written through the object's setters,
// so a new flag needs both halves.
constexpr TFlagMember<TBarcode> kBarGraphics{[](TBarcode& b) { return b.Description.ForcePicture; },
                                             [](TBarcode& b, bool v) { b.SetPrintAsGraphics(v); }};
constexpr TFlagMember<TBarcode> kBarQuietZone{[](TBarcode& b) { return b.Description.QuietZone; },
                                              [](TBarcode& b, bool v) { b.SetQuietZone(v); }};
constexpr TFlagMember<TBarcode> kBarIncludeCD{[](TBarcode& b) { return b.Description.IncludeCD; },
                                              [](TBarcode& b, bool v) { b.SetIncludeCD(v); }};
constexpr TFlagMember<TBarcode> kBarAutoCD{[](TBarcode& b) { return b.Description.AutoCD; },
                                           [](TBarcode& b, bool v) { b.SetAutoCDCalculation(v); }};
constexpr TTextMember<TBarcode> kBarMask{[](TBarcode& b) { return b.Description.ContentsMask; },
                                         [](TBarcode& b, const std::string& v) { b.SetContentsMask(v); }};
// The client's MaxLength is the Length of the description; there is no setter, in line with its
// akGet row.
constexpr TLongMember<TBarcode> kBarMaxLength{[](TBarcode& b) { return b.Description.Length; }};
constexpr TLongMember<TBarcode> kBarColor{[](TBarcode& b) { return static_cast<int32_t>(b.GetColor()); },
                                          [](TBarcode& b, int32_t v) { b.SetColor(v); }};

// Hands out the contents as wide text taken directly from the object, with no detour through
// UTF-8.
class TCommand_BarContents : public TAutoCommand {
 public:
  TCommand_BarContents(TBarcode* b, int attr) : TAutoCommand(attr), This(b) {}
  void Execute() override { value = This->Contents.Wide(); }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* b = dynamic_cast<TBarcode*>(o);
    return b ? new TCommand_BarContents(b, attr) : nullptr;
  }
  TBarcode* This;
  std::u16string value;
};

// Writing the contents is a method and not a property put, because the client gets a result number
// back. Build takes the text as wide characters and moves it into the command.
class TCommand_BarSetContents : public TAutoCommand {
 public:
  TCommand_BarSetContents(TBarcode* b, int attr, std::u16string v) : TAutoCommand(attr), This(b), value(std::move(v)) {}
  void Execute() override { result = This->SetContentsFromClient(value); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* b = dynamic_cast<TBarcode*>(o);
    return b ? new TCommand_BarSetContents(b, attr, s.Wide(0)) : nullptr;
  }
  TBarcode* This;
  std::u16string value;
  // Stays -1 until Execute stores the answer of SetContentsFromClient.
  int32_t result = -1;
};

// Looks up a property by name. Name and value are both held as narrow text, and the value is
// widened only in Return, when it leaves for the client.
class TCommand_BarGetProperty : public TAutoCommand {
 public:
  TCommand_BarGetProperty(TBarcode* b, int attr, std::string n) : TAutoCommand(attr), This(b), name(std::move(n)) {}
  void Execute() override { value = This->GetProperty(name); }
  void Return(TAutoVal& v) override { v = TAutoVal(kadro::platform::Utf8ToUtf16(value)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* b = dynamic_cast<TBarcode*>(o);
    return b ? new TCommand_BarGetProperty(b, attr, s.String(0)) : nullptr;
  }
  TBarcode* This;
  std::string name, value;
};

}  // namespace

// Contents is akGet here, so clients change it through SetContents. Keep each akArg row directly
// after its method: Value belongs to SetContents and Name to GetProperty, both as argument 0.
TAutoSymbol* TBarcodeAutomation::BarcodeTable() {
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroObjectClass}, nullptr, &SameServedObject},
      {"Contents", "", akGet, -1, {VT_BSTR}, &TCommand_BarContents::Build},
      {"BarcodeType", "", akGet, -1, {VT_BSTR}, &TTextCommand<TBarcode, kBarType>::Build},
      {"PrintAsGraphics", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TBarcode, kBarGraphics>::Build},
      {"HasQuietZone", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TBarcode, kBarQuietZone>::Build},
      {"IncludeCD", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TBarcode, kBarIncludeCD>::Build},
      {"AutoCDCalculation", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TBarcode, kBarAutoCD>::Build},
      {"SetContents", "", akMethod, -1, {VT_I4}, &TCommand_BarSetContents::Build},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"GetProperty", "", akMethod, -1, {VT_BSTR}, &TCommand_BarGetProperty::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"ContentsMask", "", akProperty, -1, {VT_BSTR}, &TTextCommand<TBarcode, kBarMask>::Build},
      {"MaxLength", "", akGet, -1, {VT_I4}, &TLongCommand<TBarcode, kBarMaxLength>::Build},
      {"Color", "", akProperty, -1, {VT_I4}, &TLongCommand<TBarcode, kBarColor>::Build},
      {"IBarcode", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
