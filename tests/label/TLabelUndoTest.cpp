/*
 * Builds a small label, edits it while recording undo steps, and checks that undo and redo bring
 * back exactly the earlier state. A step is recorded in two calls: SaveUndo takes the selection,
 * then UndoSnapshotObject or UndoSnapshotObjects takes the objects together with the kind of step.
 * For a change or a deletion both calls come before the edit, while an insertion is recorded once
 * the new objects exist. UndoRedoStep and Redo then walk through the history, and the results are
 * compared as text, because undo may put other object instances into the label.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

// A printable picture of what undo must restore: objects (with their links), variables and
// functions with their wiring.
std::string Snapshot(TLabel& l, bool objectsOnly = false) {
  // Objects are sorted by ID, so a restored object may sit at another place in the label's list
  // without counting as a difference.
  std::ostringstream s;
  std::vector<TObject*> objects(l.GetObjects().begin(), l.GetObjects().end());
  std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->ID < b->ID; });
  for (const TObject* o : objects) {
    s << "obj " << o->ID << ' ' << o->Kind << ' ' << o->Name << ' ' << o->Rect.left << ',' << o->Rect.top
      << ',' << o->Rect.right << ',' << o->Rect.bottom << " c" << o->Color << " v"
      << (o->Variable ? o->Variable->ID : 0) << " w" << (o->SecondVariable ? o->SecondVariable->ID : 0)
      << " g" << (o->Group ? static_cast<int>(o->Group->ID) : 0) << '\n';
    if (o->Kind == KindGroup) {
      std::vector<uint32_t> members;
      for (const TObject* m : static_cast<const TGroup*>(o)->Members) members.push_back(m->ID);
      std::sort(members.begin(), members.end());
      for (uint32_t m : members) s << "  member " << m << '\n';
    }
  }
  // The object lines come before the first "var " line, so this short form can be compared with a
  // full snapshot cut off at that point.
  if (objectsOnly) return s.str();
  std::vector<TVar*> vars(l.GetVars()->begin(), l.GetVars()->end());
  std::sort(vars.begin(), vars.end(), [](auto* x, auto* y) { return x->ID < y->ID; });
  for (const TVar* v : vars) s << "var " << v->ID << ' ' << v->LongName << " use" << v->UseCount << '\n';
  // Functions are printed in list order, unlike objects and variables, so a function restored at
  // another position would show.
  for (size_t i = 0; i < l.Functions.Size(); ++i) {
    const TOperator* f = l.Functions[i];
    s << "fn " << f->ID << " k" << f->OperatorKind << " in";
    // The sign tells whether the input variable lists this very function among its consumers. A
    // function that came back without being entered there again would show "-" instead of "+".
    for (const TVar* v : f->InVars) s << ' ' << v->ID << (std::count(v->Consumers.begin(), v->Consumers.end(), f) ? "+" : "-");
    s << " out";
    for (const TVar* v : f->OutVars) s << ' ' << v->ID;
    s << '\n';
  }
  return s.str();
}

class UndoTest : public LabelTest {
 public:
  TLabel& L() { return *label; }
  TRectangle* Box(const std::string& name, RECT r) {
    auto* o = Place(new TRectangle(label.get(), label->NewObjectId(), r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, false, false, false));
    o->Name = name;
    o->Rect = r;
    return o;
  }
  TVar* Var(int id, const std::string& name, int inputType = VarPlain) {
    auto* v = new TVar(label.get(), id);
    v->LongName = name;
    v->InputType = inputType;
    label->Vars.Add(v);
    return v;
  }
  // Raises the use count by hand; DeleteSelection relies on it to decide whether a variable goes
  // together with its last object.
  void Link(TObject* o, TVar* v) {
    o->Variable = v;
    ++v->UseCount;
  }
  void SelectOnly(std::initializer_list<TObject*> objects) {
    label->DeselectAll();
    for (TObject* o : objects) {
      o->Select(true);
      label->GetSelection().Add(o);
    }
  }
  // The label's delete command: the step, then the objects and what only they used.
  void DeleteSelection() {
    L().SaveUndo(UndoSelection);
    L().UndoSnapshotObjects(UndoDelete, L().GetSelection());
    // Works on a copy of the selection, so that removing objects cannot disturb the loop.
    std::vector<TObject*> doomed(L().GetSelection().begin(), L().GetSelection().end());
    for (TObject* o : doomed) {
      TVar* v = o->Variable;
      L().RemoveObject(o, true);
      // A variable goes only when its last user is gone and no function reads it. Deleting the
      // text takes the count of "Joined" from 1 to 0 and nothing consumes it, so function 7 and
      // then the variable are removed. The inputs "First" and "Second" stay.
      if (v != nullptr && --v->UseCount == 0 && v->Consumers.empty()) {
        for (size_t i = 0; i < L().Functions.Size(); ++i)
          if (L().Functions[i]->HasOutput(v->ID)) {
            // The function is taken out before its output variable, so it is never left pointing
            // at a removed one. The loop ends here because the list has just changed under its
            // index.
            L().Functions.Detach(L().Functions[i]);
            break;
          }
        L().Vars.Remove(v, true);
      }
    }
  }
  // A label with plain boxes, a group, a variable and a concatenation function whose output
  // only one text shows.
  void Build() {
    a = Box("A", {0, 0, 100, 100});
    b = Box("B", {200, 0, 300, 100});
    c = Box("C", {0, 200, 100, 300});
    g = Place(new TGroup(label.get(), label->NewObjectId()));
    g->AddMember(b);
    g->AddMember(c);
    // The group's rectangle follows from its members, so it is computed after both have been
    // added.
    g->RecalcLayout();
    in1 = Var(1, "First");
    in2 = Var(2, "Second");
    out = Var(3, "Joined", VarFunctionOutput);
    auto f = std::make_unique<TOperator>(label.get(), 7);
    f->OperatorKind = OpConcatenation;
    f->AddInput(in1);
    f->AddInput(in2);
    f->AddOutput(out);
    label->Functions.Add(std::move(f));
    t = Place(new TText(label.get(), label->NewObjectId()));
    t->Name = "Text";
    t->Rect = RECT{0, 400, 300, 450};
    Link(t, out);
    Link(a, Var(4, "Own"));
  }

  TRectangle *a = nullptr, *b = nullptr, *c = nullptr;
  TGroup* g = nullptr;
  TText* t = nullptr;
  TVar *in1 = nullptr, *in2 = nullptr, *out = nullptr;
};

// One row of the edit table. The function must record its own undo step, exactly one, because the
// test expects nothing to be left to undo after a single step back.
struct Edit {
  const char* name;
  std::function<void(UndoTest&)> run;
};

TEST_F(UndoTest, EveryEditIsUndoneAndRedoneExactly) {
  const Edit edits[] = {
      {"move", [](UndoTest& u) {
         u.SelectOnly({u.a});
         u.L().SaveUndo(UndoSelection);
         u.L().UndoSnapshotObjects(UndoChange, u.L().GetSelection());
         u.a->Rect = RECT{50, 50, 150, 150};
       }},
      {"resize by handle", [](UndoTest& u) {
         u.SelectOnly({u.a});
         u.L().SaveUndo(UndoSelection);
         // The selection is already stored in the step, so it can be dropped here; the object is
         // then handed over by itself instead of through the selection.
         u.L().DeselectAll();
         u.L().UndoSnapshotObject(UndoHandleResize, u.a);
         u.a->Rect.right = 400;
       }},
      {"move a grouped member", [](UndoTest& u) {
         u.SelectOnly({u.b});
         u.L().SaveUndo(UndoSelection);
         u.L().UndoSnapshotObject(UndoChange, u.b);
         u.b->Rect = RECT{250, 0, 350, 100};
       }},
      {"delete with its variable", [](UndoTest& u) {
         u.SelectOnly({u.a});
         u.DeleteSelection();
       }},
      {"delete the only object of a function's output", [](UndoTest& u) {
         u.SelectOnly({u.t});
         u.DeleteSelection();
       }},
      {"delete a group", [](UndoTest& u) {
         u.L().DeselectAll();
         u.L().SaveUndo(UndoSelection);
         // The step takes a list of its own here: the group is deleted without being selected, and
         // its members are not named in the list.
         TObjects one(false);
         one.Add(u.g);
         u.L().UndoSnapshotObjects(UndoDelete, one);
         u.L().RemoveObject(u.g, true);
       }},
      {"paste", [](UndoTest& u) {
         u.L().DeselectAll();
         u.L().SaveUndo(UndoSelection);
         TRectangle* pasted = u.Box("Pasted", {500, 500, 600, 600});
         pasted->Select(true);
         u.L().GetSelection().Add(pasted);
         // Recorded last, since the step must name the object that undo has to take out again.
         u.L().UndoSnapshotObjects(UndoInsert, u.L().GetSelection());
       }},
      {"property change", [](UndoTest& u) {
         u.SelectOnly({u.a, u.t});
         u.L().SaveUndo(UndoSelection);
         u.L().UndoSnapshotObjects(UndoChange, u.L().GetSelection());
         u.a->Color = RGB(255, 0, 0);
         u.t->Name = "Renamed";
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Each edit gets a fresh label with an empty history. Build must follow at once, because the
    // fixture's pointers still refer to objects of the previous label.
    label = std::make_unique<TLabel>(false);
    Build();
    const std::string before = Snapshot(L());
    e.run(*this);
    const std::string after = Snapshot(L());
    // An edit that left no trace in the snapshot would make the comparisons below meaningless.
    ASSERT_NE(before, after);
    ASSERT_TRUE(L().CanUndo());
    EXPECT_TRUE(L().UndoRedoStep(nullptr, true));
    EXPECT_EQ(Snapshot(L()), before);
    EXPECT_FALSE(L().CanUndo());
    ASSERT_TRUE(L().CanRedo());
    EXPECT_TRUE(L().Redo(nullptr));
    // Redoing a deletion leaves the variables and functions it brought back to the label's
    // clean-up; the objects are as after the edit.
    EXPECT_EQ(Snapshot(L(), true), after.substr(0, after.find("var ")));
    // Undoing a second time starts from the state that redo left, which may still hold the
    // restored variables and functions, and must still end in the full original picture without
    // duplicates.
    EXPECT_TRUE(L().UndoRedoStep(nullptr, true));
    EXPECT_EQ(Snapshot(L()), before);
  }
}

TEST_F(UndoTest, UndoSelectsWhatTheStepLeftSelected) {
  Build();
  // A change: the objects selected before it are selected again.
  SelectOnly({a, t});
  L().SaveUndo(UndoSelection);
  // Only A is kept in the step although A and the text are selected, which shows that the
  // selection is stored apart from the changed objects.
  L().UndoSnapshotObject(UndoChange, a);
  a->Rect.left = 5;
  L().DeselectAll();
  L().UndoRedoStep(nullptr, true);
  // IDs are compared rather than pointers, since the exchange on undo changes the instance but not
  // the ID.
  std::vector<uint32_t> ids;
  for (const TObject* o : L().GetSelection()) ids.push_back(o->ID);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint32_t>{a->ID, t->ID}));

  // The exchange put the kept copy in: the label's object is a new one.
  a = static_cast<TRectangle*>(L().FindObjectByName("A"));
  EXPECT_EQ(a->Rect.left, 0);
  // A deletion: exactly the objects put back.
  SelectOnly({a});
  DeleteSelection();
  L().UndoRedoStep(nullptr, true);
  ASSERT_EQ(L().GetSelection().Size(), 1u);
  EXPECT_EQ(L().GetSelection()[0]->Name, "A");
}

TEST_F(UndoTest, LockedAndOleObjectsStayOutOfADeletion) {
  Build();
  a->bLocked = true;
  auto* ole = Place(new TOleObject(label.get(), label->NewObjectId()));
  SelectOnly({a, ole, t});
  L().SaveUndo(UndoSelection);
  L().UndoSnapshotObjects(UndoDelete, L().GetSelection());
  const TUndoData* entry = L().UndoHistory.Newest();
  ASSERT_NE(entry, nullptr);
  // Of the three selected objects only the text is kept: A is locked and the other one is an OLE
  // object.
  ASSERT_EQ(entry->Objects.size(), 1u);
  EXPECT_EQ(entry->Objects[0]->ID, t->ID);
}

TEST_F(UndoTest, ATextWhoseVariableWentWithItComesBackWithAFixedPrompt) {
  Build();
  // Takes the text off the function output, count included, so that its second variable is the
  // only link left to restore.
  t->Variable = nullptr;
  --out->UseCount;
  TVar* own = Var(20, "Own");
  t->SecondVariable = own;
  t->Contents = TKadroContents(std::string("Hello"));
  SelectOnly({t});
  L().SaveUndo(UndoSelection);
  L().UndoSnapshotObjects(UndoDelete, L().GetSelection());
  L().RemoveObject(t, true);
  L().Vars.Remove(own, true);
  // The kept variable is copied back; with nothing kept a fixed prompt stands in.
  L().UndoRedoStep(nullptr, true);
  TObject* back = L().FindObjectByName("Text");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->SecondVariable, nullptr);
  EXPECT_EQ(back->SecondVariable->LongName, "Own");

  L().Redo(nullptr);
  // Looked up by ID because the first variable 20 was removed above, and undo put a copy in its
  // place. With this copy gone and the entry's kept variables emptied, the next undo finds the
  // variable in neither place.
  L().Vars.Remove(FindVarByID(L().Vars, 20), true);
  L().UndoHistory.Newest()->Variables.DeleteAll();
  L().UndoRedoStep(nullptr, true);
  back = L().FindObjectByName("Text");
  ASSERT_NE(back, nullptr);
  auto* prompt = dynamic_cast<TPromptVar*>(back->SecondVariable);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->LongName, "Text");
  EXPECT_EQ(prompt->DefaultType, 2);
  EXPECT_EQ(prompt->DefaultValue.Narrow(), "Hello");
}

TEST_F(UndoTest, TheRingKeepsTwentyStepsAndANewStepDropsTheRedoEntries) {
  Build();
  // Step i keeps the left edge as it was before the change, which is i - 1. The 21st step pushes
  // out the first, so steps 2 to 21 remain, and the oldest of them holds 1.
  for (int i = 1; i <= 21; ++i) {
    L().SaveUndo(UndoSelection);
    L().UndoSnapshotObject(UndoChange, a);
    a->Rect.left = i;
  }
  EXPECT_EQ(L().UndoHistory.Count(), 20);
  int undone = 0;
  while (L().UndoRedoStep(nullptr, true)) ++undone;
  EXPECT_EQ(undone, 20);
  EXPECT_EQ(L().FindObjectByName("A")->Rect.left, 1);  // the first step fell off the ring

  // Of the 20 undone steps 17 are redone, which leaves 3. The new step drops those 3 and adds
  // itself, giving 17 + 1 = 18 entries.
  for (int i = 0; i < 17; ++i) L().Redo(nullptr);
  EXPECT_EQ(L().UndoHistory.Undone(), 3);
  L().SaveUndo(UndoSelection);
  L().UndoSnapshotObject(UndoChange, L().FindObjectByName("A"));
  EXPECT_FALSE(L().CanRedo());
  EXPECT_EQ(L().UndoHistory.Count(), 18);

  // An empty step still makes an entry; applying it restores only the selection.
  TObject* now = L().FindObjectByName("A");
  SelectOnly({now});
  L().SaveUndo(UndoSelection);
  TObjects none(false);
  L().UndoSnapshotObjects(UndoChange, none);
  L().DeselectAll();
  EXPECT_TRUE(L().UndoRedoStep(nullptr, true));
  ASSERT_EQ(L().GetSelection().Size(), 1u);
  // The pointer itself is compared here: an empty step exchanges no object, so the instance must
  // be the same one.
  EXPECT_EQ(L().GetSelection()[0], now);
}

TEST_F(UndoTest, APictureOverTenMebibytesLeavesTheStepUnrecorded) {
  Build();
  L().SaveUndo(UndoSelection);
  L().UndoSnapshotObject(UndoChange, a);
  // 1900 x 1900 pixels of 24 bits hold a little more than 10 MiB; 100 x 100 far less.
  auto picture = [&](int side) {
    const std::string path = WriteFile(InHome("p" + std::to_string(side) + ".bmp"), "");
    const std::vector<uint8_t> bmp = kadro::platform::imaging::EncodeBmp(TDib(side, side, 24));
    WriteFile(path, std::string(bmp.begin(), bmp.end()));
    auto* g = Place(new TGraphics(label.get(), label->NewObjectId(), 0, 0, path));
    EXPECT_NE(g->GetDib(), nullptr);
    return g;
  };
  TGraphics* large = picture(1900);
  // A row takes 1900 x 3 = 5700 bytes, so the pixels alone take 10,830,000 bytes against a limit
  // of 10,485,760. The small picture needs only 30,000.
  ASSERT_GT(large->PictureDataSize(), 10u * 1024u * 1024u);
  const std::string before = Snapshot(L());
  SelectOnly({a, large, t});
  L().SaveUndo(UndoSelection);
  L().UndoSnapshotObjects(UndoDelete, L().GetSelection());
  // One picture that is too large drops the whole step, including A and the text, which would have
  // fitted.
  EXPECT_EQ(L().UndoHistory.Count(), 1);
  EXPECT_EQ(Snapshot(L()), before);  // the usage counts too
  // The ring goes on as before: its one entry is the change of A.
  EXPECT_TRUE(L().UndoRedoStep(nullptr, true));
  EXPECT_FALSE(L().CanUndo());

  TGraphics* small = picture(100);
  SelectOnly({small});
  L().SaveUndo(UndoSelection);
  L().UndoSnapshotObjects(UndoDelete, L().GetSelection());
  // Still one entry: the undone change of A was waiting for a redo and is dropped when the new
  // step is recorded.
  EXPECT_EQ(L().UndoHistory.Count(), 1);
  ASSERT_NE(L().UndoHistory.Newest(), nullptr);
  EXPECT_EQ(L().UndoHistory.Newest()->Objects.size(), 1u);
}

TEST_F(UndoTest, AGroupIsTurnedWithItsMembersAsOneStep) {
  Build();
  b->Rect = RECT{200, 0, 400, 100};  // 200 x 100, so that the turn shows in its size
  c->bLocked = true;
  g->RecalcLayout();
  label->DeselectAll();
  g->Select(true);
  label->GetSelection().Add(g);
  // Selecting the group brings in its two members as well, so the selection holds three objects.
  ASSERT_EQ(label->GetSelection().Size(), 3u);
  L().UpdateObjects();  // the text takes its own layout first
  const std::string before = Snapshot(L());
  const RECT aBefore = a->Rect, cBefore = c->Rect;
  L().RotateSelection();
  EXPECT_EQ(b->Width(), 100);
  EXPECT_EQ(b->Height(), 200);
  // The member's position changes too, so it is not merely given swapped sides at its old left
  // edge.
  EXPECT_NE(b->Rect.left, 200);
  EXPECT_EQ(c->Rect, cBefore) << "a locked member stays";
  EXPECT_EQ(a->Rect, aBefore) << "an object outside the selection stays";
  // Built from the members as they stand after the turn, so it covers both the turned B and the
  // locked C, which kept its place.
  const RECT expected{std::min(b->Rect.left, c->Rect.left), std::min(b->Rect.top, c->Rect.top),
                      std::max(b->Rect.right, c->Rect.right), std::max(b->Rect.bottom, c->Rect.bottom)};
  EXPECT_EQ(g->Rect, expected) << "the group covers its turned members";
  const std::string after = Snapshot(L());
  ASSERT_NE(after, before);
  // A single step back must restore the member and the group together.
  ASSERT_TRUE(L().UndoRedoStep(nullptr, true));
  EXPECT_EQ(Snapshot(L()), before);
  ASSERT_TRUE(L().Redo(nullptr));
  EXPECT_EQ(Snapshot(L()), after);
}

}  // namespace
