// The object faces through the dispatcher: the object list, IObject, IRectangle, IOleObject;
// every changing member's undo entry and every range a client value indexes or sizes.
#include <gtest/gtest.h>

#include "automation/AutomationServer.h"
#include "automation/TObjectAutomation.h"
#include "automation/TVarAutomation.h"
#include "label/TLabel.h"
#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/ole/TAutoConnection.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "tests/automation/LabelAutomationTest.h"
#include "tests/support/KadroFixture.h"

#include <functional>

namespace {

class ObjectAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  TRectangle* Shape(int kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* s = new TRectangle(label.get(), label->NewObjectId(), x, y, w, h, kind == KindLine, kind == KindInverseBox,
                             kind == KindEllipse);
    label->AddObject(std::unique_ptr<TObject>(s), false);
    return s;
  }
  // One call as the server runs it; the result code, the value in `out`.
  HRESULT_T Call(const TAutoDescriptor& d, const char* member, uint16_t kind, std::vector<TAutoVal> args,
                 TAutoVal* out = nullptr) {
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    const HRESULT_T hr = d.Class->Call(d.Object, id, kind, args, result, why);
    if (out) *out = result;
    return hr;
  }
  TAutoVal Get(const TAutoDescriptor& d, const char* member) {
    TAutoVal v;
    EXPECT_EQ(Call(d, member, akGet, {}, &v), S_OK_) << member;
    return v;
  }
  TAutoDescriptor ListFace() { return TAutoDescriptor{&label->GetObjects(), kadroObjectListClass, 0}; }
  int UndoEntries() const { return label->UndoHistory.Count(); }
  // The one entry of a label that has recorded one step.
  TUndoData* OnlyUndo() const {
    TUndoData* found = nullptr;
    for (const auto& slot : label->UndoHistory.Entries())
      if (slot) {
        EXPECT_EQ(found, nullptr);
        found = slot.get();
      }
    return found;
  }

};

TEST_F(ObjectAutomationTest, TheListServesEachObjectUnderTheFaceOfItsKind) {
  TRectangle* box = Shape(KindRectangle, 1000, 0, 4000, 2000);
  TRectangle* line = Shape(KindLine, 0, 0, 3000, 50);
  auto* ole = new TOleObject(label.get(), label->NewObjectId());
  label->AddObject(std::unique_ptr<TObject>(ole), false);
  const TAutoDescriptor list = ListFace();
  EXPECT_TRUE(Get(list, "Count") == TAutoVal(int32_t{3}));
  // The list's own order; 1 and below give the first, past the end none.
  std::vector<TObject*> order(label->GetObjects().begin(), label->GetObjects().end());
  for (int32_t index : {-5, 0, 1, 2, 3, 4}) {
    TAutoVal v;
    ASSERT_EQ(Call(list, "Item", akMethod, {TAutoVal(index)}, &v), S_OK_);
    const TAutoDescriptor d = v.Get<TAutoDescriptor>();
    if (index > 3) {
      EXPECT_EQ(d.Object, nullptr);
      continue;
    }
    TObject* expected = order[static_cast<size_t>(std::max(index, 1) - 1)];
    EXPECT_EQ(d.Object, static_cast<TAutoServed*>(expected)) << index;
    EXPECT_EQ(d.Mode, 0);
    EXPECT_EQ(d.Class, expected == ole ? kadroOleObjectClass : kadroRectangleClass) << index;
  }
  EXPECT_NE(box, line);
  // An OLE object's own face answers exactly the object members.
  EXPECT_EQ(kadroOleObjectClass->Members().size(), kadroObjectClass->Members().size());
  const TAutoDescriptor asOle{ole, kadroOleObjectClass, 0};
  EXPECT_TRUE(Get(asOle, "Kind") == TAutoVal(int32_t{KindOle}));
  // Members of a face the object does not have are refused, not run on the wrong class.
  TAutoVal v;
  EXPECT_NE(Call(TAutoDescriptor{ole, kadroRectangleClass, 0}, "Radius", akGet, {}, &v), S_OK_);
}

TEST_F(ObjectAutomationTest, ReadsGiveLabelUnitsAndFlagsAsLongs) {
  TRectangle* box = Shape(KindRectangle, 1000, 500, 4000, 2000);
  box->SetSelected(true);
  const TAutoDescriptor d = TObjectAutomation::Describe(box);
  EXPECT_TRUE(Get(d, "Left") == TAutoVal(int32_t{1000}));
  EXPECT_TRUE(Get(d, "Top") == TAutoVal(int32_t{500}));
  EXPECT_TRUE(Get(d, "Width") == TAutoVal(int32_t{4000}));
  EXPECT_TRUE(Get(d, "Height") == TAutoVal(int32_t{2000}));
  EXPECT_TRUE(Get(d, "Kind") == TAutoVal(int32_t{KindRectangle}));
  for (const char* flag : {"Selected", "IsLocked", "IsRounded", "PrintAsGraphics"})
    EXPECT_EQ(Get(d, flag).VarType(), VT_I4) << flag;
  EXPECT_TRUE(Get(d, "Selected") == TAutoVal(int32_t{1}));
  EXPECT_TRUE(label->GetSelection().Contains(box));
}

// Each changing member: the new value, one undo entry holding the old one with the selection.
TEST_F(ObjectAutomationTest, EveryChangeRecordsOneUndoEntryWithTheOldValue) {
  struct Case {
    const char* member;
    TAutoVal value;
    std::function<int64_t(TObject&)> read;
    int64_t after;
    bool undone;  // false: the member records no entry
  } cases[] = {
      {"Name", TAutoVal(u"Frame"), [](TObject& o) { return o.Name == "Frame" ? 1 : 0; }, 1, true},
      {"Rotation", TAutoVal(int32_t{2}), [](TObject& o) { return o.Rotation; }, 2, true},
      {"IsLocked", TAutoVal(true), [](TObject& o) { return o.bLocked; }, 1, true},
      {"AnchorPoint", TAutoVal(int32_t{8}), [](TObject& o) { return o.AnchorPoint; }, 8, true},
      {"AnchorElementID", TAutoVal(int32_t{77}), [](TObject& o) { return o.AnchorElementID; }, 77, true},
      {"AnchorLevel", TAutoVal(int32_t{3}), [](TObject& o) { return o.AnchorLevel; }, 3, true},
      {"ZOrder", TAutoVal(int32_t{5}), [](TObject& o) { return o.ZOrder; }, 5, true},
      {"PageNumber", TAutoVal(int32_t{4}), [](TObject& o) { return o.PageNumber; }, 4, true},
      {"FormatID", TAutoVal(int32_t{987654}), [](TObject& o) { return o.FormatID; }, 0, true},
      {"ThicknessX", TAutoVal(int32_t{33}), [](TObject& o) { return static_cast<TRectangle&>(o).ThicknessX; }, 33, true},
      {"ThicknessY", TAutoVal(int32_t{44}), [](TObject& o) { return static_cast<TRectangle&>(o).ThicknessY; }, 44, true},
      {"Radius", TAutoVal(int32_t{5000}), [](TObject& o) { return static_cast<TRectangle&>(o).Radius; }, 5000, true},
      {"LineStyle", TAutoVal(int32_t{6}), [](TObject& o) { return static_cast<TRectangle&>(o).LineStyle; }, 6, true},
      {"FillStyle", TAutoVal(int32_t{2}), [](TObject& o) { return static_cast<TRectangle&>(o).FillStyle; }, 2, true},
      {"IsRounded", TAutoVal(int32_t{5}), [](TObject& o) { return static_cast<TRectangle&>(o).IsRounded; }, 1, true},
      {"PrintAsGraphics", TAutoVal(true), [](TObject& o) { return static_cast<TRectangle&>(o).PrintAsGraphics; }, 1, true},
      {"Color", TAutoVal(int32_t{0x123456}), [](TObject& o) { return static_cast<int64_t>(o.Color); }, 0x123456, false},
      {"FillColor", TAutoVal(int32_t{0x00FF00}),
       [](TObject& o) { return static_cast<int64_t>(static_cast<TRectangle&>(o).FillColor.GetValue()); }, 0x00FF00, false},
      {"Selected", TAutoVal(true), [](TObject& o) { return o.IsSelected(); }, 1, false},
  };
  for (const Case& c : cases) {
    label = std::make_unique<TLabel>(false);
    TRectangle* other = Shape(KindRectangle, 0, 0, 100, 100);
    TRectangle* box = Shape(KindRectangle, 1000, 1000, 4000, 2000);
    other->SetSelected(true);
    const int64_t before = c.read(*box);
    ASSERT_EQ(Call(TObjectAutomation::Describe(box), c.member, akPut, {c.value}), S_OK_) << c.member;
    EXPECT_EQ(c.read(*box), c.after) << c.member;
    if (!c.undone) {
      EXPECT_EQ(UndoEntries(), 0) << c.member;
      continue;
    }
    ASSERT_EQ(UndoEntries(), 1) << c.member;
    const TUndoData* entry = OnlyUndo();
    EXPECT_EQ(entry->Kind, UndoChanged);
    ASSERT_EQ(entry->Objects.size(), 1u) << c.member;
    EXPECT_EQ(entry->Objects[0]->ID, box->ID);
    EXPECT_EQ(c.read(*entry->Objects[0]), before) << c.member;
    EXPECT_EQ(entry->SelectedIds, std::vector<uint32_t>{other->ID}) << c.member;
  }
}

TEST_F(ObjectAutomationTest, MoveAndResizeKeepTheOldRectangleForUndoAndSkipGroupedObjects) {
  TRectangle* box = Shape(KindRectangle, 1000, 1000, 4000, 2000);
  ASSERT_EQ(Call(TObjectAutomation::Describe(box), "Move", akMethod, {TAutoVal(int32_t{0}), TAutoVal(int32_t{0})}), S_OK_);
  EXPECT_EQ(box->Rect.left, 0);
  EXPECT_EQ(box->Rect.top, 0);
  EXPECT_EQ(box->Width(), 4000);
  ASSERT_EQ(UndoEntries(), 1);
  EXPECT_EQ(OnlyUndo()->Objects[0]->Rect.left, 1000);

  label = std::make_unique<TLabel>(false);
  box = Shape(KindRectangle, 1000, 1000, 4000, 2000);
  const TAutoDescriptor d = TObjectAutomation::Describe(box);
  ASSERT_EQ(Call(d, "Resize", akMethod, {TAutoVal(int32_t{3000}), TAutoVal(int32_t{1500})}), S_OK_);
  EXPECT_TRUE(Get(d, "Width") == TAutoVal(int32_t{3000}));
  EXPECT_TRUE(Get(d, "Height") == TAutoVal(int32_t{1500}));
  ASSERT_EQ(UndoEntries(), 1);
  EXPECT_EQ(OnlyUndo()->Objects[0]->Width(), 4000);
  // An object that was not selected stays out of the selection.
  EXPECT_FALSE(box->IsSelected());
  EXPECT_TRUE(label->GetSelection().Empty());
  EXPECT_TRUE(label->GetObjects().Contains(box));

  auto* group = new TGroup(label.get(), label->NewObjectId());
  label->AddObject(std::unique_ptr<TObject>(group), false);
  box->Group = group;
  const RECT was = box->Rect;
  Call(d, "Move", akMethod, {TAutoVal(int32_t{500}), TAutoVal(int32_t{500})});
  Call(d, "Resize", akMethod, {TAutoVal(int32_t{900}), TAutoVal(int32_t{900})});
  EXPECT_EQ(box->Rect.left, was.left);
  EXPECT_EQ(box->Width(), was.right - was.left);
  EXPECT_EQ(UndoEntries(), 1);
  box->Group = nullptr;
}

TEST_F(ObjectAutomationTest, AStoredZIndexIsPlacedWhenTheObjectIsNextPutIn) {
  TRectangle* a = Shape(KindRectangle, 0, 0, 100, 100);
  TRectangle* b = Shape(KindRectangle, 0, 0, 200, 200);
  for (int32_t stored : {-3, 0, 99}) {
    const TAutoDescriptor d = TObjectAutomation::Describe(b);
    ASSERT_EQ(Call(d, "ZOrder", akPut, {TAutoVal(stored)}), S_OK_);
    EXPECT_TRUE(Get(d, "ZOrder") == TAutoVal(stored));  // stored at once
    Call(d, "Resize", akMethod, {TAutoVal(int32_t{200}), TAutoVal(int32_t{200})});
    // Outside the array (negative too) appends; 0 puts it first.
    const std::vector<TObject*> expected =
        stored == 0 ? std::vector<TObject*>{b, a} : std::vector<TObject*>{a, b};
    EXPECT_EQ(label->GetZOrder(), expected) << stored;
  }
}

// A value that indexes or sizes something is refused before any undo entry or change.
TEST_F(ObjectAutomationTest, ValuesOutsideTheirRangesAreRefusedWithOverflow) {
  struct Case {
    const char* member;
    uint16_t kind;
    std::vector<TAutoVal> args;
    bool freeAngle;
    HRESULT_T expected;
  } cases[] = {
      {"AnchorPoint", akPut, {TAutoVal(int32_t{9})}, false, DISP_E_OVERFLOW},
      {"AnchorPoint", akPut, {TAutoVal(int32_t{-1})}, false, DISP_E_OVERFLOW},
      {"AnchorPoint", akPut, {TAutoVal(int32_t{8})}, false, S_OK_},
      {"Rotation", akPut, {TAutoVal(int32_t{4})}, false, DISP_E_OVERFLOW},
      {"Rotation", akPut, {TAutoVal(int32_t{-1})}, false, DISP_E_OVERFLOW},
      {"Rotation", akPut, {TAutoVal(int32_t{359})}, true, S_OK_},
      {"Rotation", akPut, {TAutoVal(int32_t{360})}, true, DISP_E_OVERFLOW},
      {"Move", akMethod, {TAutoVal(int32_t{10'000'001}), TAutoVal(int32_t{0})}, false, DISP_E_OVERFLOW},
      {"Move", akMethod, {TAutoVal(int32_t{0}), TAutoVal(int32_t{-10'000'001})}, false, DISP_E_OVERFLOW},
      {"Move", akMethod, {TAutoVal(int32_t{-10'000'000}), TAutoVal(int32_t{10'000'000})}, false, S_OK_},
      {"Resize", akMethod, {TAutoVal(int32_t{0}), TAutoVal(int32_t{100})}, false, DISP_E_OVERFLOW},
      {"Resize", akMethod, {TAutoVal(int32_t{100}), TAutoVal(int32_t{-100})}, false, DISP_E_OVERFLOW},
      {"Resize", akMethod, {TAutoVal(int32_t{2147483647}), TAutoVal(int32_t{100})}, false, DISP_E_OVERFLOW},
  };
  for (const Case& c : cases) {
    label = std::make_unique<TLabel>(false);
    TRectangle* box = Shape(KindRectangle, 1000, 1000, 4000, 2000);
    if (c.freeAngle) box->SetFreeAngle(true);
    const RECT rect = box->Rect;
    const int32_t rotation = box->Rotation, anchor = box->AnchorPoint;
    EXPECT_EQ(Call(TObjectAutomation::Describe(box), c.member, c.kind, c.args), c.expected) << c.member;
    if (c.expected == S_OK_) {
      EXPECT_EQ(UndoEntries(), 1) << c.member;
      continue;
    }
    EXPECT_EQ(UndoEntries(), 0) << c.member;
    EXPECT_EQ(box->Rect.left, rect.left);
    EXPECT_EQ(box->Rect.right, rect.right);
    EXPECT_EQ(box->Rect.bottom, rect.bottom);
    EXPECT_EQ(box->Rotation, rotation);
    EXPECT_EQ(box->AnchorPoint, anchor);
  }
}

TEST_F(ObjectAutomationTest, NamesAndVariablesRefuseWithoutChangingTheObject) {
  TRectangle* a = Shape(KindRectangle, 0, 0, 100, 100);
  TRectangle* b = Shape(KindRectangle, 0, 0, 200, 200);
  a->Name = "Frame";
  b->Name = "Box";
  const TAutoDescriptor d = TObjectAutomation::Describe(b);
  ASSERT_EQ(Call(d, "Name", akPut, {TAutoVal(u"FRAME")}), S_OK_);
  EXPECT_EQ(b->Name, "Box");
  EXPECT_EQ(SilentError.ErrorID, 155101);
  SilentError = TSilentError{};
  ASSERT_EQ(Call(d, "Name", akPut, {TAutoVal(u"Box")}), S_OK_);  // its own name
  EXPECT_EQ(SilentError.ErrorID, 0);

  TAutoVal r;
  ASSERT_EQ(Call(d, "SetVariable", akMethod, {TAutoVal(int32_t{-1})}, &r), S_OK_);
  EXPECT_TRUE(r == TAutoVal(int32_t{0}));
  ASSERT_EQ(Call(d, "SetVariable", akMethod, {TAutoVal(int32_t{4242})}, &r), S_OK_);
  EXPECT_TRUE(r == TAutoVal(int32_t{-1}));
  EXPECT_EQ(b->Variable, nullptr);
  TAutoVal var;
  ASSERT_EQ(Call(d, "Variable", akGet, {}, &var), S_OK_);
  EXPECT_EQ(var.Get<TAutoDescriptor>().Object, nullptr);
}

// A renamed object keeps what refers to it: an object anchored to it stays anchored under the
// new name, a group lists the new name, and the undo of the rename takes all of it back.
TEST_F(ObjectAutomationTest, ARenameTakesAnchorsAndGroupListsAlongAndUndoTakesThemBack) {
  TRectangle* frame = Shape(KindRectangle, 0, 0, 4000, 1000);
  frame->Name = "Frame";
  TRectangle* box = Shape(KindRectangle, 0, 5000, 2000, 6000);
  box->Name = "Box";
  box->Anchor.VMode = AnchorToObject;
  box->Anchor.VTarget = "frame";
  box->Anchor.VEdge = EdgeBottom;
  box->Anchor.VOffsetLogical = 200;
  box->Anchor.SetupUnits();
  auto* group = new TGroup(label.get(), label->NewObjectId());
  group->MemberNames = {"Other", "FRAME"};
  label->AddObject(std::unique_ptr<TObject>(group), false);

  ASSERT_EQ(Call(TObjectAutomation::Describe(frame), "Name", akPut, {TAutoVal(u"Border")}), S_OK_);
  EXPECT_EQ(frame->Name, "Border");
  EXPECT_EQ(box->Anchor.VTarget, "Border");
  EXPECT_EQ(group->MemberNames, (std::vector<std::string>{"Other", "Border"}));
  // The anchor works under the new name: moved down, the frame takes the box along.
  ASSERT_EQ(Call(TObjectAutomation::Describe(frame), "Move", akMethod, {TAutoVal(int32_t{0}), TAutoVal(int32_t{3000})}),
            S_OK_);
  label->ApplyAnchors(false);
  EXPECT_EQ(box->Rect.top, 4000 + 200);

  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));  // the move
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));  // the rename
  TObject* back = label->FindObjectByName("Frame");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(box->Anchor.VTarget, "Frame");
  EXPECT_EQ(group->MemberNames, (std::vector<std::string>{"Other", "Frame"}));
  EXPECT_EQ(box->Anchor.GetTargetY(), back);
}

// SetVariable gives the object the variable's text at once: its contents, and so the view and
// every preview, show the variable as the label shows it, before any print.
TEST_F(ObjectAutomationTest, ALinkedVariablesValueReachesTheObjectAtOnce) {
  auto* text = new TText(label.get(), label->NewObjectId());
  text->Rect = RECT{0, 0, 4000, 1000};
  text->Contents = TKadroContents("before");
  label->AddObject(std::unique_ptr<TObject>(text), false);
  auto variable = std::make_unique<TVar>(label.get(), 7);
  variable->LongName = "Lot";
  variable->Length = 10;
  ASSERT_EQ(variable->SetValue(TKadroContents("L-4711")), 0);
  label->GetVars()->Append(variable.release());
  TAutoVal r;
  ASSERT_EQ(Call(TObjectAutomation::Describe(text), "SetVariable", akMethod, {TAutoVal(int32_t{7})}, &r), S_OK_);
  EXPECT_TRUE(r == TAutoVal(int32_t{0}));
  // It shows what the label shows for the variable: a refresh of the label changes nothing more.
  const std::string shown = text->Contents.Narrow();
  EXPECT_NE(shown, "before");
  label->PropagateVariable(nullptr, false, false);
  EXPECT_EQ(text->Contents.Narrow(), shown);
  EXPECT_TRUE(Get(TObjectAutomation::Describe(text), "Variable").Get<TAutoDescriptor>().Object != nullptr);
}

// A line that a mouse drag turned keeps that turn only for the drag: a client's Resize takes the
// line as it lies, gets the asked size and leaves no turn behind for the next drag.
TEST_F(ObjectAutomationTest, AResizedLineForgetsTheTurnOfADrag) {
  TRectangle* line = Shape(KindLine, 0, 0, 3000, 50);
  line->TurnedOnDrag = true;
  line->TurnOriginRect = RECT{0, 0, 50, 3000};
  ASSERT_EQ(Call(TObjectAutomation::Describe(line), "Resize", akMethod, {TAutoVal(int32_t{2000}), TAutoVal(int32_t{50})}),
            S_OK_);
  EXPECT_FALSE(line->TurnedOnDrag);
  EXPECT_EQ(line->Width(), 2000);
  EXPECT_EQ(line->Height(), 50);
}

// An object given a variable shows what the variable shows at once; where its format refuses
// that, a sample as long as the variable in the object's own characters.
TEST_F(ObjectAutomationTest, AnObjectGivenAVariableShowsItsValueOrASampleOfItsFormat) {
  TFormat digits;
  digits.Name = TKadroContents("Digits");
  digits.Codes.fill(0);
  for (int c = '0'; c <= '9'; ++c) digits.Codes[static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
  // The value the design view shows: the variable's preview value, else its placeholder.
  struct Case {
    const char* preview;
    bool digitsOnly;
    const char* shown;
  };
  const Case cases[] = {{"0042", false, "0042"}, {"0042", true, "0042"}, {"AB12", true, "9999"},
                        {"AB12", false, "AB12"}, {"", false, "????"}, {"", true, "9999"}};
  int32_t id = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preview) + (c.digitsOnly ? " on digits" : ""));
    auto* v = new TVar(label.get(), ++id);
    v->LongName = "V" + std::to_string(id);
    v->Length = 4;
    v->PreviewValue = TKadroContents(std::string(c.preview));
    label->GetVars()->Add(v);
    auto* t = new TText(label.get(), label->NewObjectId());
    t->Contents = TKadroContents(std::string("Hello"));
    t->Rect = RECT{0, 0, 3000, 800};
    label->AddObject(std::unique_ptr<TObject>(t), false);
    if (c.digitsOnly) t->Format = &digits;
    TAutoVal r;
    ASSERT_EQ(Call(TObjectAutomation::Describe(t), "SetVariable", akMethod, {TAutoVal(id)}, &r), S_OK_);
    EXPECT_TRUE(r == TAutoVal(int32_t{0}));
    EXPECT_EQ(t->Variable, v);
    EXPECT_EQ(t->Contents.Narrow(), c.shown);
    label->RemoveObject(t, true);
  }
}

TEST_F(ObjectAutomationTest, RectangleValuesFollowTheShape) {
  TRectangle* box = Shape(KindRectangle, 0, 0, 4000, 2000);
  TRectangle* ellipse = Shape(KindEllipse, 0, 0, 1000, 1000);
  const TAutoDescriptor d = TObjectAutomation::Describe(box), e = TObjectAutomation::Describe(ellipse);
  // The single thickness is the one of ellipses and rounded shapes.
  ASSERT_EQ(Call(e, "ThicknessX", akPut, {TAutoVal(int32_t{55})}), S_OK_);
  EXPECT_EQ(ellipse->PenWidth, 55);
  EXPECT_TRUE(Get(e, "ThicknessX") == TAutoVal(int32_t{55}));
  // A rounded shape's radius stops at its smaller side.
  Call(d, "IsRounded", akPut, {TAutoVal(true)});
  Call(d, "Radius", akPut, {TAutoVal(int32_t{5000})});
  EXPECT_TRUE(Get(d, "Radius") == TAutoVal(int32_t{2000}));
  // Rotation by a quarter turn exchanges the sides; a half turn does not.
  Call(d, "Rotation", akPut, {TAutoVal(int32_t{2})});
  EXPECT_EQ(box->Width(), 4000);
  Call(d, "Rotation", akPut, {TAutoVal(int32_t{1})});
  EXPECT_EQ(box->Width(), 2000);
  EXPECT_EQ(box->Height(), 4000);
}

}  // namespace

namespace {

// A client connected to the object list served as "Test.Objects" (the face given), calling
// members by name; the list stops being served with the client.
struct ListClient {
  TAutoConnection connection;
  TAutoHandle list;
  explicit ListClient(std::function<TAutoDescriptor()> face) {
    RegisterServedClass("Test.Objects", [face](TAutoDescriptor& out) {
      out = face();
      return S_OK_;
    });
    TAutoRequest create;
    create.Op = TAutoOp::CreateObject;
    create.Text = u"Test.Objects";
    list = connection.Handle(create).Value.Get<TAutoHandle>();
  }
  TAutoReply Invoke(TAutoHandle h, TAutoClass* cls, const char* member, uint8_t kind, std::vector<TAutoVal> args) {
    TAutoRequest r;
    r.Op = TAutoOp::Invoke;
    r.Handle = h.Id;
    r.DispId = cls->FindName(member);
    r.Kind = kind;
    r.Args = std::move(args);
    return connection.Handle(r);
  }
  ~ListClient() { UnregisterServedClass("Test.Objects"); }
};

// Through a client connection: handles of the list's objects, and a handle whose object the
// label has deleted answers "disconnected" instead of reaching freed memory.
TEST_F(ObjectAutomationTest, AHandleOnADeletedObjectAnswersDisconnected) {
  TRectangle* box = Shape(KindRectangle, 1000, 0, 4000, 2000);
  ListClient client([this] { return ListFace(); });
  const TAutoHandle list = client.list;
  auto invoke = [&](TAutoHandle h, TAutoClass* cls, const char* member, uint8_t kind, std::vector<TAutoVal> args) {
    return client.Invoke(h, cls, member, kind, std::move(args));
  };
  const TAutoReply item = invoke(list, kadroObjectListClass, "Item", akMethod, {TAutoVal(int32_t{1})});
  ASSERT_EQ(item.Result, S_OK_);
  const TAutoHandle boxHandle = item.Value.Get<TAutoHandle>();
  const TAutoReply left = invoke(boxHandle, kadroRectangleClass, "Left", akGet, {});
  EXPECT_TRUE(left.Value == TAutoVal(int32_t{1000}));
  label->RemoveObject(box, true);
  EXPECT_EQ(invoke(boxHandle, kadroRectangleClass, "Left", akGet, {}).Result, RPC_E_DISCONNECTED);
  EXPECT_TRUE(invoke(list, kadroObjectListClass, "Count", akGet, {}).Value == TAutoVal(int32_t{0}));
}

// A client keeps its handle while the user undoes and redoes: undo puts a copy back in the
// object's place, and the handle names that copy; an object an undo took off the label answers
// "disconnected" until the redo brings it back.
TEST_F(ObjectAutomationTest, AHandleFollowsItsObjectAcrossUndoAndRedo) {
  Shape(KindRectangle, 1000, 500, 4000, 2000);
  ListClient client([this] { return ListFace(); });
  const TAutoHandle list = client.list;
  auto invoke = [&](TAutoHandle h, TAutoClass* cls, const char* member, uint8_t kind, std::vector<TAutoVal> args) {
    return client.Invoke(h, cls, member, kind, std::move(args));
  };
  auto item = [&](int32_t index) {
    return invoke(list, kadroObjectListClass, "Item", akMethod, {TAutoVal(index)}).Value.Get<TAutoHandle>();
  };
  auto left = [&](TAutoHandle h) { return invoke(h, kadroRectangleClass, "Left", akGet, {}).Value; };
  const TAutoHandle box = item(1);

  ASSERT_EQ(invoke(box, kadroRectangleClass, "Move", akMethod, {TAutoVal(int32_t{0}), TAutoVal(int32_t{0})}).Result, S_OK_);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_TRUE(left(box) == TAutoVal(int32_t{1000}));
  // Changes through the old handle reach the object on the label, and undo takes them back.
  ASSERT_EQ(invoke(box, kadroRectangleClass, "Resize", akMethod, {TAutoVal(int32_t{3000}), TAutoVal(int32_t{1500})}).Result,
            S_OK_);
  ASSERT_EQ(invoke(box, kadroRectangleClass, "Name", akPut, {TAutoVal(std::u16string(u"Stale"))}).Result, S_OK_);
  TObject* onLabel = label->GetObjects()[0];
  EXPECT_EQ(onLabel->Width(), 3000);
  EXPECT_EQ(onLabel->GetName(), "Stale");
  EXPECT_EQ(item(1).Id, box.Id);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(label->GetObjects()[0]->Width(), 4000);
  EXPECT_TRUE(invoke(box, kadroRectangleClass, "Width", akGet, {}).Value == TAutoVal(int32_t{4000}));

  // An inserted object taken off by undo, then brought back by redo.
  label->SaveUndo(UndoSelection);
  TObject* inserted = Shape(KindRectangle, 7000, 0, 500, 500);
  label->UndoSnapshotObject(UndoInserted, inserted);
  const TAutoHandle added = item(1).Id == box.Id ? item(2) : item(1);
  ASSERT_TRUE(left(added) == TAutoVal(int32_t{7000}));
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(invoke(added, kadroRectangleClass, "Resize", akMethod, {TAutoVal(int32_t{900}), TAutoVal(int32_t{900})}).Result,
            RPC_E_DISCONNECTED);
  ASSERT_TRUE(label->Redo(nullptr));
  EXPECT_TRUE(left(added) == TAutoVal(int32_t{7000}));
  EXPECT_EQ(invoke(added, kadroRectangleClass, "Resize", akMethod, {TAutoVal(int32_t{900}), TAutoVal(int32_t{900})}).Result,
            S_OK_);
}

}  // namespace

namespace {

class VarFaceTest : public ObjectAutomationTest {
 protected:
  TVar* AddVariable(int id) {
    auto* v = new TVar(label.get(), id);
    label->GetVars()->Add(v);
    return v;
  }
};

TEST_F(VarFaceTest, AnObjectHandsOutItsVariableWhoseMembersKeepTheirNumbers) {
  const std::pair<const char*, int32_t> ids[] = {{"ID", 1}, {"Name", 2}, {"Length", 10}, {"LineLength", 14},
                                                 {"LineCount", 15}, {"SetValue", 43}, {"Undefine", 49}, {"AutoTrim", 59}};
  for (const auto& [name, id] : ids) EXPECT_EQ(kadroVarClass->FindName(name), id) << name;

  TRectangle* box = Shape(KindRectangle, 0, 0, 100, 100);
  TVar* v = AddVariable(7);
  v->LongName = "Article";
  box->Variable = v;
  TAutoVal got;
  ASSERT_EQ(Call(TObjectAutomation::Describe(box), "Variable", akGet, {}, &got), S_OK_);
  const TAutoDescriptor face = got.Get<TAutoDescriptor>();
  EXPECT_EQ(face.Object, static_cast<TAutoServed*>(v));
  EXPECT_EQ(face.Class, kadroVarClass);
  EXPECT_TRUE(Get(face, "ID") == TAutoVal(int32_t{7}));
  EXPECT_TRUE(Get(face, "Name") == TAutoVal(u"Article"));
  box->Variable = nullptr;

  // A given value, then back to the kind it had.
  TAutoVal answer;
  ASSERT_EQ(Call(face, "SetValue", akMethod, {TAutoVal(u"12")}, &answer), S_OK_);
  EXPECT_TRUE(answer == TAutoVal(int32_t{0}));
  EXPECT_EQ(v->InputType, VarGiven);
  ASSERT_EQ(Call(face, "Undefine", akMethod, {}, &answer), S_OK_);
  EXPECT_TRUE(answer == TAutoVal(true));
  EXPECT_EQ(v->InputType, VarPlain);
  v->IsInternal = true;
  ASSERT_EQ(Call(face, "SetValue", akMethod, {TAutoVal(u"12")}, &answer), S_OK_);
  EXPECT_TRUE(answer == TAutoVal(int32_t{1355}));
  EXPECT_EQ(SilentError.ErrorID, 1355);
}

TEST_F(VarFaceTest, SizesOutsideTheirRangeAreRefusedAndLeaveTheVariable) {
  TVar* v = AddVariable(1);
  const TAutoDescriptor face{v, kadroVarClass, 0};
  for (const char* member : {"Length", "LineLength", "LineCount"}) {
    for (const auto& [value, expected] : {std::pair{int32_t{-1}, DISP_E_OVERFLOW}, {int32_t{65536}, DISP_E_OVERFLOW},
                                          {int32_t{65535}, S_OK_}, {int32_t{0}, S_OK_}}) {
      const TAutoVal before = Get(face, member);
      EXPECT_EQ(Call(face, member, akPut, {TAutoVal(value)}), expected) << member << ' ' << value;
      EXPECT_TRUE(Get(face, member) == (expected == S_OK_ ? TAutoVal(value) : before)) << member << ' ' << value;
    }
  }
}

TEST_F(VarFaceTest, AHandleOnADeletedVariableAnswersDisconnected) {
  TVar* v = AddVariable(3);
  RegisterServedClass("Test.Variable", [v](TAutoDescriptor& out) {
    out = TVarAutomation::Describe(v);
    return S_OK_;
  });
  TAutoConnection connection;
  TAutoRequest create;
  create.Op = TAutoOp::CreateObject;
  create.Text = u"Test.Variable";
  const TAutoHandle h = connection.Handle(create).Value.Get<TAutoHandle>();
  TAutoRequest read;
  read.Op = TAutoOp::Invoke;
  read.Handle = h.Id;
  read.DispId = 1;
  read.Kind = akGet;
  EXPECT_TRUE(connection.Handle(read).Value == TAutoVal(int32_t{3}));
  label->GetVars()->Remove(v, true);
  EXPECT_EQ(connection.Handle(read).Result, RPC_E_DISCONNECTED);
  UnregisterServedClass("Test.Variable");
}

}  // namespace
