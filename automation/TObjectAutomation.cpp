/*
 * Serves a label's drawing objects, its rectangle-like shapes and its object lists to automation
 * clients. Describe pairs a live object with the face that suits it, and the tables tie that
 * face's member names to builders. A builder casts the served object to the type it needs, takes
 * arguments from the stack and makes a command, whose Validate, Execute and Return test, carry out
 * and answer the call. Plain properties go through shared templates fed by the small getter and
 * setter records below. Objects are only borrowed here: releasing a face deletes nothing.
 */
#include "automation/TObjectAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TPictureAutomation.h"
#include "automation/TTextAutomation.h"
#include "automation/TVarAutomation.h"
#include "label/TLabel.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "objects/TObjects.h"
#include "objects/TOleObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "platform/framework/TApplication.h"
#include "services/ErrorReport.h"

// These start null. The tables store the address of kadroObjectClass, so a table can be built
// before the class exists. Describe copies the pointer's value instead, so the classes must be set
// before an object is described.
TAutoClass* kadroObjectClass = nullptr;
TAutoClass* kadroOleObjectClass = nullptr;
TAutoClass* kadroRectangleClass = nullptr;
TAutoClass* kadroObjectListClass = nullptr;

namespace {

// Release command for faces whose object belongs to someone else. It holds only the mode and never
// sees the object, so it cannot free it.
class TKeptObjectRelease : public TAutoCommand {
 public:
  explicit TKeptObjectRelease(int mode) : TAutoCommand(0), mode(mode) {}
  void Execute() override {
    // Mode 2 alone has an effect: it asks the application to quit with exit code 0, if there is
    // one. Describe hands out mode 0, for which this does nothing.
    if (mode == 2 && TApplication::Current()) TApplication::Current()->PostQuitMessage(0);
  }
  int mode;
};

// Both bounds are inclusive and negative positions are allowed, so a position may lie left of or
// above the origin.
bool CoordinateFits(int32_t v) { return v >= -kMaxClientCoordinate && v <= kMaxClientCoordinate; }
// Unlike a coordinate, a size must be at least 1: zero and negative values are refused.
bool SizeFits(int32_t v) { return v >= 1 && v <= kMaxClientCoordinate; }

// --- IObject members ---------------------------------------------------------------------------

constexpr TLongMember<TObject> kObjID{[](TObject& o) { return static_cast<int32_t>(o.ID); }};
// Position and size have getters only. A client changes them through Move and Resize, which take
// both values together and test them against the ranges above.
constexpr TLongMember<TObject> kObjLeft{[](TObject& o) { return o.GetLeft(); }};
constexpr TLongMember<TObject> kObjTop{[](TObject& o) { return o.GetTop(); }};
constexpr TLongMember<TObject> kObjWidth{[](TObject& o) { return o.Width(); }};
constexpr TLongMember<TObject> kObjHeight{[](TObject& o) { return o.Height(); }};
// A refused name becomes the client's last error, never a message box.
void RenameSilently(TObject& o, const std::string& name) {
  // The former setting is saved and put back, not simply cleared, so a caller that was already
  // silent stays silent after the rename.
  const bool old = SilentMode;
  SilentMode = true;
  // Cleared before the attempt, so that an error found afterwards comes from this rename and not
  // from an earlier call.
  SilentError.ErrorID = 0;
  o.SetNameChecked(name);
  SilentMode = old;
}

constexpr TTextMember<TObject> kObjName{[](TObject& o) { return o.GetName(); }, &RenameSilently};
constexpr TLongMember<TObject> kObjKind{[](TObject& o) { return static_cast<int32_t>(o.Kind); }};
// Reads true for ViewSelected alone; any other view state counts as not selected.
constexpr TFlagMember<TObject> kObjSelected{[](TObject& o) { return o.ViewState == ViewSelected; },
                                            [](TObject& o, bool v) { o.SetSelected(v); },
                                            false};  // the selection is the view's, not the file's
constexpr TLongMember<TObject> kObjStatus{[](TObject& o) { return o.Status; }};
// This flag also decides which rotations kObjRotation accepts: 0 to 359 when it is 255, otherwise
// 0 to 3. A value of 90 therefore passes only for a free angle, while a quarter turn is given as
// 1.
constexpr TLongMember<TObject> kObjRotateFlag{[](TObject& o) { return static_cast<int32_t>(o.RotateFlag); }};
constexpr TLongMember<TObject> kObjResizeFlag{[](TObject& o) { return static_cast<int32_t>(o.ResizeFlag); }};
// Quarter turns index the object model's four-entry tables; a free angle takes degrees.
constexpr TLongMember<TObject> kObjRotation{[](TObject& o) { return o.Rotation; },
                                            [](TObject& o, int32_t v) { o.SetRotation(v); },
                                            [](TObject& o, int32_t v) { return v >= 0 && v <= (o.RotateFlag == 255 ? 359 : 3); }};
// The read takes the field directly, but the write goes through the setter, so whatever the object
// does on a change is not bypassed. The members below follow the same pattern.
constexpr TFlagMember<TObject> kObjLocked{[](TObject& o) { return o.bLocked; },
                                          [](TObject& o, bool v) { o.SetLocked(v); }};
// Anchor points index the nine-entry tables of the object model.
constexpr TLongMember<TObject> kObjAnchorPoint{[](TObject& o) { return o.AnchorPoint; },
                                               [](TObject& o, int32_t v) { o.SetAnchorPoint(v); },
                                               [](TObject&, int32_t v) { return v >= 0 && v <= 8; }};
constexpr TLongMember<TObject> kObjAnchorElementID{[](TObject& o) { return o.AnchorElementID; },
                                                   [](TObject& o, int32_t v) { o.SetAnchorElementID(v); }};
constexpr TLongMember<TObject> kObjAnchorLevel{[](TObject& o) { return static_cast<int32_t>(o.AnchorLevel); },
                                               [](TObject& o, int32_t v) { o.SetAnchorLevel(v); }};
constexpr TLongMember<TObject> kObjFormatID{[](TObject& o) { return o.FormatID; },
                                            [](TObject& o, int32_t v) { o.SetFormatID(v); }};
constexpr TLongMember<TObject> kObjZOrder{[](TObject& o) { return o.ZOrder; },
                                          [](TObject& o, int32_t v) { o.SetZOrder(v); }};
constexpr TLongMember<TObject> kObjPageNumber{[](TObject& o) { return o.PageNumber; },
                                              [](TObject& o, int32_t v) { o.SetPageNumber(v); }};

// The linked variable under its own face, kept by the label.
class TCommand_PropVariable : public TAutoCommand {
 public:
  TCommand_PropVariable(TObject* o, int attr) : TAutoCommand(attr), This(o) {}
  // The link is read here and not in Execute, so the answer is the variable linked at the moment
  // the result is handed back.
  void Return(TAutoVal& v) override { v = TAutoVal(TVarAutomation::Describe(This->Variable)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    // The stack knows only the served base type. If the object is not a TObject the cast gives
    // null and no command is built; the other builders here guard themselves the same way.
    TObject* t = dynamic_cast<TObject*>(o);
    return t ? new TCommand_PropVariable(t, attr) : nullptr;
  }
  TObject* This;
};

// Moves the object to a position given as one pair. If either coordinate is out of range, Validate
// fails for the whole call, so a good x is not applied without its y.
class TCommand_FuncMove : public TAutoCommand {
 public:
  TCommand_FuncMove(TObject* o, int attr, int32_t x, int32_t y) : TAutoCommand(attr), This(o), x(x), y(y) {}
  bool Validate() override { return CoordinateFits(x) && CoordinateFits(y); }
  void Execute() override { This->Move(x, y); }
  // Stack positions 0 and 1 match the X and Y argument rows under Move in ObjectTable; the rows
  // and these indexes must stay in step.
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TObject* t = dynamic_cast<TObject*>(o);
    return t ? new TCommand_FuncMove(t, attr, s.Long(0), s.Long(1)) : nullptr;
  }
  TObject* This;
  int32_t x, y;
};

// Sets width and height together, under the same all-or-nothing test as Move. A request of 0 by 50
// is refused because of the zero width.
class TCommand_FuncResize : public TAutoCommand {
 public:
  TCommand_FuncResize(TObject* o, int attr, int32_t w, int32_t h) : TAutoCommand(attr), This(o), w(w), h(h) {}
  bool Validate() override { return SizeFits(w) && SizeFits(h); }
  void Execute() override { This->Resize(w, h); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TObject* t = dynamic_cast<TObject*>(o);
    return t ? new TCommand_FuncResize(t, attr, s.Long(0), s.Long(1)) : nullptr;
  }
  TObject* This;
  int32_t w, h;
};

// Links the object to a variable by number and answers with the value the object's own SetVariable
// gives.
class TCommand_FuncSetVariable : public TAutoCommand {
 public:
  TCommand_FuncSetVariable(TObject* o, int attr, int32_t id) : TAutoCommand(attr), This(o), id(id) {}
  // The outcome is kept in a member because Return, a separate step, has to deliver it.
  void Execute() override { result = This->SetVariable(id); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TObject* t = dynamic_cast<TObject*>(o);
    return t ? new TCommand_FuncSetVariable(t, attr, s.Long(0)) : nullptr;
  }
  TObject* This;
  int32_t id;
  // Stands as the answer until Execute replaces it.
  int32_t result = -1;
};

// --- IRectangle members ------------------------------------------------------------------------

constexpr TLongMember<TRectangle> kRectThicknessX{[](TRectangle& r) { return r.GetThicknessX(); },
                                                  [](TRectangle& r, int32_t v) { r.SetThicknessX(v); }};
// Read straight from the field, whereas ThicknessX is read through its getter; both are written
// through setters.
constexpr TLongMember<TRectangle> kRectThicknessY{[](TRectangle& r) { return r.ThicknessY; },
                                                  [](TRectangle& r, int32_t v) { r.SetThicknessY(v); }};
constexpr TLongMember<TRectangle> kRectRadius{[](TRectangle& r) { return r.Radius; },
                                              [](TRectangle& r, int32_t v) { r.SetRadius(v); }};
// The style is unsigned in the setter but signed for the client, so the casts carry the bits
// across: a client's -1 reaches SetLineStyle as 4294967295. FillStyle does the same.
constexpr TLongMember<TRectangle> kRectLineStyle{[](TRectangle& r) { return static_cast<int32_t>(r.LineStyle); },
                                                 [](TRectangle& r, int32_t v) { r.SetLineStyle(static_cast<uint32_t>(v)); }};
constexpr TLongMember<TRectangle> kRectFillStyle{[](TRectangle& r) { return static_cast<int32_t>(r.FillStyle); },
                                                 [](TRectangle& r, int32_t v) { r.SetFillStyle(static_cast<uint32_t>(v)); }};
constexpr TFlagMember<TRectangle> kRectRounded{[](TRectangle& r) { return r.IsRounded; },
                                               [](TRectangle& r, bool v) { r.SetRounded(v); }};
constexpr TFlagMember<TRectangle> kRectPrintAsGraphics{[](TRectangle& r) { return r.PrintAsGraphics; },
                                                       [](TRectangle& r, bool v) { r.SetPrintAsGraphics(v); }};
constexpr TLongMember<TRectangle> kRectColor{[](TRectangle& r) { return static_cast<int32_t>(r.GetColor()); },
                                             [](TRectangle& r, int32_t v) { r.SetColor(v); }};
constexpr TLongMember<TRectangle> kRectFillColor{[](TRectangle& r) { return static_cast<int32_t>(r.GetFillColor()); },
                                                 [](TRectangle& r, int32_t v) { r.SetFillColor(v); }};

// --- IObjectList members -----------------------------------------------------------------------

class TCommand_PropCount : public TAutoCommand {
 public:
  TCommand_PropCount(TOwnedObjects* l, int attr) : TAutoCommand(attr), This(l) {}
  // The size is taken once here, so Return reports the count as of execution even if the list
  // changes in between.
  void Execute() override { count = static_cast<int32_t>(This->Size()); }
  void Return(TAutoVal& v) override { v = TAutoVal(count); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TOwnedObjects*>(o);
    return l ? new TCommand_PropCount(l, attr) : nullptr;
  }
  TOwnedObjects* This;
  int32_t count = 0;
};

// Looks up one object by a position that counts from 1. In a list of three, index 1 reads slot 0,
// index 3 reads slot 2, and index 4 gives slot 3, which fails the size test and leaves found null.
class TCommand_FuncItem : public TAutoCommand {
 public:
  TCommand_FuncItem(TOwnedObjects* l, int attr, int32_t index) : TAutoCommand(attr), This(l), index(index) {}
  void Execute() override {
    // 1 and below give the first object; past the end gives none.
    const int64_t at = std::max<int64_t>(index, 1) - 1;
    // The comparison is made in signed 64 bits, so neither side wraps. In an empty list even slot
    // 0 fails the test, and the answer is no object.
    if (at < static_cast<int64_t>(This->Size())) found = (*This)[static_cast<size_t>(at)];
  }
  // Describe picks the face from the object itself, so a rectangle in the list comes back with its
  // rectangle members. A null found becomes an empty descriptor.
  void Return(TAutoVal& v) override { v = TAutoVal(TObjectAutomation::Describe(found)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TOwnedObjects*>(o);
    return l ? new TCommand_FuncItem(l, attr, s.Long(0)) : nullptr;
  }
  TOwnedObjects* This;
  int32_t index;
  TObject* found = nullptr;
};

}  // namespace

// Named in the closing row of all four tables below. The served object is ignored on purpose,
// since its owner keeps it.
TAutoCommand* BuildKeptObjectRelease(TAutoServed*, int mode) { return new TKeptObjectRelease(mode); }

// Starts from the general object face and narrows it only when the kind and the actual class
// agree. On a mismatch the general face stays, because the special members' builders cast to the
// special class and would build nothing.
TAutoDescriptor TObjectAutomation::Describe(TObject* object) {
  if (object == nullptr) return TAutoDescriptor{};
  TAutoClass* face = kadroObjectClass;
  switch (object->Kind) {
    // Four kinds share one face because lines, inverse boxes and ellipses can all be TRectangle
    // objects.
    case KindRectangle:
    case KindLine:
    case KindInverseBox:
    case KindEllipse:
      if (dynamic_cast<TRectangle*>(object)) face = kadroRectangleClass;
      break;
    case KindBarcode:
      if (dynamic_cast<TBarcode*>(object)) face = kadroBarcodeClass;
      break;
    case KindPicture:
      if (dynamic_cast<TGraphics*>(object)) face = kadroGraphicsClass;
      break;
    case KindOle:
      if (dynamic_cast<TOleObject*>(object)) face = kadroOleObjectClass;
      break;
    case KindText:
    case KindParagraph:
    case KindRichText:
    case KindCurvedText:
      if (dynamic_cast<TText*>(object)) {
        // The three special text kinds get their own faces; what remains in this branch is
        // KindText, which takes the plain text face.
        face = object->Kind == KindParagraph  ? kadroParagraphClass
               : object->Kind == KindRichText ? kadroRTFTextClass
               : object->Kind == KindCurvedText ? kadroCurvedTextClass
                                                : kadroTextClass;
      }
      break;
    // Kinds without a face of their own are served with the general members.
    default:
      break;
  }
  // The final 0 is the release mode: the client borrows the object, and letting go of it leaves it
  // in place.
  return TAutoDescriptor{object, face, 0};
}

// Built on the first call and shared by all later ones, which get the same array. Row order
// carries meaning: argument rows belong to the method above them, which is why Width and Height
// appear once as properties and again as arguments of Resize. The closing row names the interface
// and ends the table.
TAutoSymbol* TObjectAutomation::ObjectTable() {
  static TAutoSymbol table[] = {
      {"ID", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjID>::Build},
      {"Left", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjLeft>::Build},
      {"Top", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjTop>::Build},
      {"Width", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjWidth>::Build},
      {"Height", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjHeight>::Build},
      {"Name", "", akProperty, -1, {VT_BSTR}, &TTextCommand<TObject, kObjName>::Build},
      {"Kind", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjKind>::Build},
      {"Selected", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TObject, kObjSelected>::Build},
      {"Status", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjStatus>::Build},
      {"RotateFlag", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjRotateFlag>::Build},
      {"ResizeFlag", "", akGet, -1, {VT_I4}, &TLongCommand<TObject, kObjResizeFlag>::Build},
      {"Rotation", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjRotation>::Build},
      {"IsLocked", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TObject, kObjLocked>::Build},
      {"AnchorPoint", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjAnchorPoint>::Build},
      {"AnchorElementID", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjAnchorElementID>::Build},
      {"AnchorLevel", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjAnchorLevel>::Build},
      {"Variable", "", akGet, -1, {VT_DISPATCH, &kadroVarClass}, &TCommand_PropVariable::Build},
      {"FormatID", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjFormatID>::Build},
      {"ZOrder", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjZOrder>::Build},
      {"PageNumber", "", akProperty, -1, {VT_I4}, &TLongCommand<TObject, kObjPageNumber>::Build},
      {"Move", "", akMethod, -1, {VT_EMPTY}, &TCommand_FuncMove::Build},
      {"X", "", akArg, 0, {VT_I4}},
      {"Y", "", akArg, 0, {VT_I4}},
      {"Resize", "", akMethod, -1, {VT_EMPTY}, &TCommand_FuncResize::Build},
      {"Width", "", akArg, 0, {VT_I4}},
      {"Height", "", akArg, 0, {VT_I4}},
      {"SetVariable", "", akMethod, -1, {VT_I4}, &TCommand_FuncSetVariable::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"IObject", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// Adds no members of its own: the extends row brings in those of the general object face, answered
// by the same served object, and the separate name lets a client tell an OLE object apart.
TAutoSymbol* TObjectAutomation::OleObjectTable() {
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroObjectClass}, nullptr, &SameServedObject},
      {"IOleObject", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// Puts the shape members on top of the general ones. Their commands work on a TRectangle, which is
// why Describe gives this face only after the cast to that class succeeds.
TAutoSymbol* TObjectAutomation::RectangleTable() {
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroObjectClass}, nullptr, &SameServedObject},
      {"ThicknessX", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectThicknessX>::Build},
      {"ThicknessY", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectThicknessY>::Build},
      {"Radius", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectRadius>::Build},
      {"LineStyle", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectLineStyle>::Build},
      {"FillStyle", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectFillStyle>::Build},
      {"IsRounded", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TRectangle, kRectRounded>::Build},
      {"PrintAsGraphics", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TRectangle, kRectPrintAsGraphics>::Build},
      {"Color", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectColor>::Build},
      {"FillColor", "", akProperty, -1, {VT_I4}, &TLongCommand<TRectangle, kRectFillColor>::Build},
      {"IRectangle", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// Served on a TOwnedObjects list and not on an object, so it extends nothing. Item is declared
// with the general object face, though the object returned may carry a more special one.
TAutoSymbol* TObjectAutomation::ObjectListTable() {
  static TAutoSymbol table[] = {
      {"Count", "", akGet, -1, {VT_I4}, &TCommand_PropCount::Build},
      {"Item", "", akMethod, -1, {VT_DISPATCH, &kadroObjectClass}, &TCommand_FuncItem::Build},
      {"Index", "", akArg, 0, {VT_I4}},
      {"IObjectList", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
