#include "automation/TPictureAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TObjectAutomation.h"
#include "richobjects/TGraphics.h"

TAutoClass* kadroGraphicsClass = nullptr;

namespace {

constexpr TFlagMember<TGraphics> kPicHorzMirror{[](TGraphics& g) { return g.HorzMirror; },
                                                [](TGraphics& g, bool v) { g.SetHorzMirror(v); }};
constexpr TFlagMember<TGraphics> kPicVertMirror{[](TGraphics& g) { return g.VertMirror; },
                                                [](TGraphics& g, bool v) { g.SetVertMirror(v); }};
constexpr TFlagMember<TGraphics> kPicMemoryCard{[](TGraphics& g) { return g.OnMemoryCard; },
                                                [](TGraphics& g, bool v) { g.SetOnMemoryCard(v); }};
constexpr TLongMember<TGraphics> kPicResizeMode{[](TGraphics& g) { return g.ResizeMode; },
                                                [](TGraphics& g, int32_t v) { g.SetResizeMode(v); }};
constexpr TLongMember<TGraphics> kPicImageType{[](TGraphics& g) { return g.ImageType; }};

// The file name travels as wide text both ways.
class TCommand_PropFileName : public TAutoCommand {
 public:
  TCommand_PropFileName(TGraphics* g, int attr) : TAutoCommand(attr), This(g) {}
  void Execute() override { value = kadro::platform::Utf8ToUtf16(This->FileName); }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* g = dynamic_cast<TGraphics*>(o);
    return g ? new TCommand_PropFileName(g, attr) : nullptr;
  }
  TGraphics* This;
  std::u16string value;
};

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
  int32_t result = -1;
};

}  // namespace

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
