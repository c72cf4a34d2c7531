// Deleting the selection: the refusals that leave the label alone, and what goes with the objects
// (their variables and the functions that only fed them), with the undo step of the removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "functions/TConcOperator.h"
#include "functions/TEuroOperator.h"
#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TVar.h"

namespace {

class DeleteTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    TLabelSettings& s = label->Settings;
    s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 8000;
    s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 5000;
    SilentMode = true;
    SilentError = {};
  }
  void TearDown() override {
    SilentMode = false;
    SilentError = {};
    ExtKadroError().Clear();
    LabelTest::TearDown();
  }
  TVar* Var(int id, int kind) {
    auto* v = new TVar(label.get(), id);
    v->InputType = kind;
    v->LongName = "V" + std::to_string(id);
    std::snprintf(v->Name, sizeof v->Name, "V%d", id);
    label->Vars.Add(v);
    return v;
  }
  TText* Text(const std::string& name, TVar* v = nullptr) {
    auto* t = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
    t->Name = name;
    if (v != nullptr) {
      EXPECT_TRUE(t->LinkVariable(v, false));
    }
    return t;
  }
  TRectangle* Box(const std::string& name) {
    auto* r = Place(new TRectangle(label.get(), label->NewObjectId(), 10, 10, 100, 100, false, false, false));
    r->Name = name;
    return r;
  }
  void Select(TObject* o) {
    o->Select(true);
    label->Selection.Add(o);
  }
  bool HasVar(const TVar* v) const {
    for (TVar* x : label->Vars)
      if (x == v) return true;
    return false;
  }
  bool HasFunction(const TOperator* f) const {
    for (TOperator* x : label->Functions.All())
      if (x == f) return true;
    return false;
  }
  const TUndoData* LastUndo() const {
    return label->UndoHistory.Newest();
  }
  TConcOperator* Join(int id, std::initializer_list<TVar*> inputs, TVar* out) {
    auto f = std::make_unique<TConcOperator>(label.get(), id, nullptr, 0);
    for (TVar* v : inputs) f->AppendEntry(v);
    f->AddOutput(out);
    TConcOperator* raw = f.get();
    label->Functions.Add(std::move(f));
    return raw;
  }
  TEuroOperator* Currency(int id, TVar* in, TVar* out) {
    auto f = std::make_unique<TEuroOperator>(label.get(), id);
    f->AddInput(in);
    f->AddOutput(out);
    TEuroOperator* raw = f.get();
    label->Functions.Add(std::move(f));
    return raw;
  }
};

// A text with fixed contents keeps them in a hidden variable of its own: it goes with the text,
// so the saved label holds no value that nothing shows.
TEST_F(DeleteTest, ATextsHiddenFixedValueGoesWithIt) {
  TVar* hidden = Var(7, VarPrompted);
  TText* t = Text("Fixed");
  t->SecondVariable = hidden;
  Select(t);
  label->DeleteSelection();
  EXPECT_EQ(label->FindObjectByName("Fixed"), nullptr);
  EXPECT_FALSE(HasVar(hidden));
}

TEST_F(DeleteTest, RemovesObjectsWithOneUndoStepThatHoldsTheirCopies) {
  TVar* prompted = Var(1, VarPrompted);
  TText* a = Text("A", prompted);
  TRectangle* b = Box("B");
  TRectangle* keep = Box("Keep");
  Select(a);
  Select(b);
  EXPECT_TRUE(label->DeleteSelection());

  EXPECT_EQ(SilentError.ErrorID, 0);
  ASSERT_EQ(label->Objects.Size(), 1u);
  EXPECT_EQ(*label->Objects.begin(), keep);
  EXPECT_TRUE(label->Selection.Empty());
  // The prompted variable only the text showed goes with it.
  EXPECT_TRUE(label->Vars.Empty());
  const TUndoData* undo = LastUndo();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->Kind, UndoRemoved);
  ASSERT_EQ(undo->Objects.size(), 2u);
  std::vector<std::string> names{undo->Objects[0]->Name, undo->Objects[1]->Name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

  // Undo brings both objects back, the text showing its prompted variable again.
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(label->Objects.Size(), 3u);
  TObject* back = label->FindObjectByName("A");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Variable, nullptr);
  EXPECT_EQ(back->Variable->InputType, VarPrompted);
  EXPECT_TRUE(HasVar(back->Variable));
  EXPECT_NE(label->FindObjectByName("B"), nullptr);
}

TEST_F(DeleteTest, LockedObjectsAreOnlyDeselectedAndAnEmptySelectionStillRecordsTheStep) {
  TRectangle* locked = Box("L");
  locked->bLocked = true;
  Select(locked);
  label->DeleteSelection();
  EXPECT_EQ(label->Objects.Size(), 1u);
  EXPECT_FALSE(locked->IsSelected());
  EXPECT_TRUE(label->Selection.Empty());
  ASSERT_NE(LastUndo(), nullptr);
  EXPECT_EQ(LastUndo()->Kind, UndoRemoved);

  const int before = label->UndoHistory.Count();
  label->DeleteSelection();
  EXPECT_EQ(label->UndoHistory.Count(), before + 1);
  EXPECT_TRUE(LastUndo()->Objects.empty());
}

TEST_F(DeleteTest, AVariableFeedingAFunctionRefusesTheWholeDeletion) {
  TVar* in = Var(1, VarPlain);
  TVar* out = Var(2, VarFunctionOutput);
  Join(1, {in}, out);
  TText* feeder = Text("Feeder", in);
  TRectangle* other = Box("Other");
  Select(other);
  Select(feeder);
  const int undoBefore = label->UndoHistory.Count();
  // Refused: the caller must not mark the label changed.
  EXPECT_FALSE(label->DeleteSelection());
  EXPECT_EQ(SilentError.ErrorID % 100000 % 10000, 1294);
  EXPECT_EQ(label->Objects.Size(), 2u);
  EXPECT_TRUE(feeder->IsSelected());
  EXPECT_EQ(label->UndoHistory.Count(), undoBefore);
}

TEST_F(DeleteTest, AnchoredObjectsBecomeSelectedOnceAndAreNamedInTheReport) {
  TRectangle* base = Box("Base");
  TRectangle* first = Box("First");
  TRectangle* second = Box("Second");
  for (TRectangle* r : {first, second}) {
    r->Anchor.HMode = AnchorToObject;
    r->Anchor.HTarget = "Base";
  }
  Select(base);
  Select(second);  // already selected: must not be listed twice
  EXPECT_FALSE(label->DeleteSelection());

  EXPECT_EQ(SilentError.ErrorID % 100000 % 10000, 1596);
  EXPECT_NE(SilentError.detailedMessage.find("Name=Base"), std::string::npos) << SilentError.detailedMessage;
  EXPECT_EQ(label->Objects.Size(), 3u);
  EXPECT_TRUE(first->IsSelected());
  EXPECT_EQ(label->Selection.Size(), 3u);
  // The report carries the pending detail along with it.
  EXPECT_NE(SilentError.detailedMessage.find("Objects=First, Second"), std::string::npos)
      << SilentError.detailedMessage;
}

// What stays of the variables and functions behind a deleted text, by the kind of its variable.
TEST_F(DeleteTest, FunctionsAndVariablesGoOnlyWhenNothingElseUsesThem) {
  // A currency conversion whose output only the text showed goes whole, inputs included.
  {
    TVar* in = Var(1, VarPlain);
    TVar* out = Var(2, VarFunctionOutput);
    TEuroOperator* f = Currency(1, in, out);
    TText* t = Text("T", out);
    Select(t);
    label->DeleteSelection();
    EXPECT_FALSE(HasFunction(f));
    EXPECT_TRUE(label->Vars.Empty());
  }
  // Shown twice: the second text keeps the function and both variables.
  {
    TVar* in = Var(3, VarPlain);
    TVar* out = Var(4, VarFunctionOutput);
    TEuroOperator* f = Currency(2, in, out);
    TText* t = Text("T1", out);
    TText* still = Text("T2", out);
    Select(t);
    label->DeleteSelection();
    EXPECT_TRUE(HasFunction(f));
    EXPECT_TRUE(HasVar(in) && HasVar(out));
    EXPECT_EQ(still->Variable, out);
    label->Vars.DeleteAll();
    label->Functions.Flush();
    Select(still);
    still->Variable = nullptr;
    label->DeleteSelection();
  }
  // A concatenation goes with its output; its inputs stay and no longer name it a consumer.
  {
    TVar* a = Var(5, VarPlain);
    TVar* b = Var(6, VarPlain);
    TVar* out = Var(7, VarFunctionOutput);
    TConcOperator* f = Join(3, {a, b}, out);
    Select(Text("T", out));
    label->DeleteSelection();
    EXPECT_FALSE(HasFunction(f));
    EXPECT_FALSE(HasVar(out));
    EXPECT_TRUE(HasVar(a) && HasVar(b));
    for (TVar* in : {a, b})
      for (TVarFunction* c : in->Consumers) EXPECT_NE(c, static_cast<TVarFunction*>(f));
  }
  // A database output always stays.
  {
    TVar* db = Var(8, VarDatabaseOutput);
    Select(Text("T", db));
    label->DeleteSelection();
    EXPECT_TRUE(HasVar(db));
  }
}

TEST_F(DeleteTest, APlainVariableShownByAnotherObjectStaysLinkedThere) {
  TVar* v = Var(1, VarPlain);
  TText* gone = Text("Gone", v);
  TText* stays = Text("Stays", v);
  Select(gone);
  label->DeleteSelection();
  ASSERT_EQ(label->Objects.Size(), 1u);
  EXPECT_TRUE(HasVar(v));
  EXPECT_EQ(stays->Variable, v);

  Select(stays);
  label->DeleteSelection();
  EXPECT_TRUE(label->Vars.Empty());
}

}  // namespace

namespace {

// Tab stepping and the object under a point, over boxes of different areas (the list keeps the
// smallest first).
class SteppingTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    InitDeviceScale(label->ScreenScale, 254, 254);
  }
  TRectangle* Box(int32_t x, int32_t w, int page = 1) {
    auto* r = Place(new TRectangle(label.get(), label->NewObjectId(), x, 0, w, 100, false, false, false));
    r->PageNumber = page;
    return r;
  }
  TObject* Selected() const { return label->Selection.Size() == 1 ? label->Selection[0] : nullptr; }
  POINT Centre(const TObject* o) const {
    const RECT d = ToDeviceRect(label->ScreenScale, o->Rect);
    return POINT{(d.left + d.right) / 2, (d.top + d.bottom) / 2};
  }
};

TEST_F(SteppingTest, TabWalksTheCurrentPageBySizeAndWrapsBothWays) {
  TRectangle* mid = Box(0, 200);
  TRectangle* large = Box(1000, 300);
  TRectangle* small = Box(2000, 100);
  Box(3000, 50, 2);  // another page: never a candidate

  label->SelectNextObject(false);
  EXPECT_EQ(Selected(), small);
  const struct {
    bool backward;
    TObject* expected;
  } steps[] = {{false, mid}, {false, large}, {false, small}, {true, large}, {true, mid}};
  for (const auto& step : steps) {
    label->SelectNextObject(step.backward);
    EXPECT_EQ(Selected(), step.expected);
    EXPECT_TRUE(step.expected->IsSelected());
  }
  EXPECT_FALSE(small->IsSelected());
}

TEST_F(SteppingTest, ASelectedObjectOffThePageStaysTheOneSelected) {
  Box(0, 200);
  TRectangle* elsewhere = Box(1000, 300, 2);
  elsewhere->Select(true);
  label->Selection.Add(elsewhere);
  label->SelectNextObject(false);
  EXPECT_EQ(Selected(), elsewhere);
}

TEST_F(SteppingTest, TheSmallestObjectUnderThePointIsFoundOnTheCurrentPageOnly) {
  TRectangle* outer = Box(0, 3000);
  TRectangle* inner = Box(100, 200);
  TRectangle* other = Box(2000, 500, 2);
  EXPECT_EQ(label->ObjectAtPoint(Centre(inner)), inner);
  EXPECT_EQ(label->ObjectAtPoint(Centre(other)), outer);
  EXPECT_EQ(label->ObjectAtPoint(POINT{-50, -50}), nullptr);
}

}  // namespace
