/*
 * Checks the label as the owner of its objects: defaults, teardown, the lists and the z-order, OLE
 * parts, store and recall state, drawing origins and the marking of objects outside the label. An
 * object is created as a raw pointer, handed over through AddObject, and from then on lives in a
 * list sorted by area as well as in a separate z-order. The tests keep the raw pointers to look at
 * objects the label now owns, which holds until RemoveObject destroys them or the label goes. The
 * selection is a further list that refers to the same objects.
 */
#include "label/TLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "richobjects/TBarcode.h"
#include "variables/TVar.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

using LabelCoreTest = LabelTest;

// The caller owns the result until it passes it to AddObject. With a z of -1 the object has no
// place yet and is appended on top when added; other values ask for a place.
TObject* Box(TLabel* label, uint32_t id, int32_t w, int32_t h, int32_t z = -1) {
  auto* o = new TRectangle(label, id, 0, 0, w, h, false, false, false);
  o->ZOrder = z;
  return o;
}

template <class List>
std::vector<uint32_t> Ids(const List& list) {
  std::vector<uint32_t> ids;
  for (const TObject* o : list) ids.push_back(o->ID);
  return ids;
}

std::vector<uint32_t> ZIds(const TLabel& label) {
  std::vector<uint32_t> ids;
  for (const TObject* o : label.GetZOrder()) ids.push_back(o->ID);
  return ids;
}

// The invariant of a renumbered z-order: the index stored in an object equals its position in the
// list. It can be broken for a time by adding with the by-z-order flag, until RenumberZOrder runs.
void ExpectZIndicesMatchPlaces(const TLabel& label) {
  const auto& z = label.GetZOrder();
  for (size_t i = 0; i < z.size(); ++i) EXPECT_EQ(z[i]->ZOrder, static_cast<int32_t>(i));
}

TEST_F(LabelCoreTest, ANewLabelStartsWithItsDefaults) {
  EXPECT_EQ(label->GetVersion(), 29);
  EXPECT_EQ(label->Zoom, 100);
  EXPECT_EQ(label->ZoomMode, 0);
  EXPECT_EQ(label->LastId, 1);
  EXPECT_EQ(label->GetStoreLocationIndex(), -1);
  EXPECT_EQ(label->CurrentStoreLocation, -1);
  EXPECT_TRUE(label->SavedStoreLocationName.empty());
  EXPECT_TRUE(label->CurrentStoreLocationName.empty());
  EXPECT_EQ(label->PropagationMode, -1);
  EXPECT_TRUE(label->IsNew);
  EXPECT_EQ(label->DrawOrigin, (POINT{100, 100}));
  EXPECT_EQ(label->CurrentScale, &label->ScreenScale);
  EXPECT_EQ(label->ScreenScale.dpiX, 96);
  EXPECT_EQ(label->Settings.Owner, label.get());
  EXPECT_EQ(label->Settings.WebX, 1);
  EXPECT_EQ(label->Orientation, 0);
  EXPECT_FALSE(label->IsStockLabel());
  EXPECT_FALSE(label->HasZoomHistory());

  // A stock label differs from a plain one in its starting values too: -1 labels across and down
  // instead of 1, and orientation 1 instead of 0.
  TLabel stock(true);
  EXPECT_TRUE(stock.IsStockLabel());
  EXPECT_EQ(stock.Settings.WebX, -1);
  EXPECT_EQ(stock.Settings.WebY, -1);
  EXPECT_EQ(stock.Orientation, 1);
}

// Objects, their selection, functions, undo copies and the RFID tag are owned by the label and
// freed with it; the sanitizer build checks that nothing leaks or is freed twice.
TEST_F(LabelCoreTest, BuildsAndTearsDownWithEverythingItOwns) {
  // Held by a pointer so that the teardown happens at the reset below, while the test is still
  // running.
  auto owned = std::make_unique<TLabel>(false);
  TLabel* l = owned.get();
  for (int i = 0; i < 6; ++i) {
    TObject* o = i % 3 == 0   ? static_cast<TObject*>(new TText(l, l->NewObjectId()))
                 : i % 3 == 1 ? static_cast<TObject*>(new TBarcode(l, l->NewObjectId()))
                              : Box(l, l->NewObjectId(), 10 * i, 10);
    o->MakeDefaultName(nullptr, false, nullptr);
    // Selected before being added, so AddObject puts the object into the selection as well. Of the
    // six, numbers 0, 2 and 4 are selected, hence the selection size of 3 below.
    if (i % 2 == 0) o->Select(true);
    l->AddObject(std::unique_ptr<TObject>(o), false);
  }
  auto* group = new TGroup(l, l->NewObjectId());
  // The member stays in the label's own object list, so it is reachable both through the group and
  // through the label, yet may be freed just once.
  group->AddMember(l->GetObjects()[0]);
  l->AddObject(std::unique_ptr<TObject>(group), false);
  l->Functions.Add(std::make_unique<TOperator>(l));
  l->Functions.Add(std::make_unique<TOperator>(l));
  for (int id = 1; id <= 3; ++id) l->Vars.Add(new TVar(l, id));
  l->GetObjects()[1]->Variable = l->Vars[0];
  l->SaveUndo(UndoSelection);
  l->UndoSnapshotObjects(UndoChanged, l->GetSelection());
  l->ExtraRFIDTag = std::make_unique<TRFIDTag>(l);
  EXPECT_EQ(l->GetObjects().Size(), 7u);
  EXPECT_EQ(l->GetSelection().Size(), 3u);
  EXPECT_EQ(l->Functions.Size(), 2u);
  EXPECT_EQ(l->Functions[0]->ID, -1);
  EXPECT_EQ(l->Functions[0]->CollectLimit, 10);
  // SaveUndo and the object snapshot together leave a single step in the history.
  EXPECT_EQ(l->UndoHistory.Count(), 1);
  EXPECT_EQ(l->GetVars()->Size(), 3u);
  owned.reset();

  TLabel cleared(false);
  cleared.AddObject(std::unique_ptr<TObject>(Box(&cleared, 1, 5, 5)), false);
  cleared.Functions.Add(std::make_unique<TOperator>(&cleared));
  cleared.ClearForStock();
  EXPECT_TRUE(cleared.IsStockLabel());
  EXPECT_TRUE(cleared.GetObjects().Empty());
  EXPECT_TRUE(cleared.GetZOrder().empty());
  EXPECT_EQ(cleared.Functions.Size(), 0u);
}

TEST_F(LabelCoreTest, ListsAreSortedByAreaThenId) {
  label->AddObject(std::unique_ptr<TObject>(Box(label.get(), 5, 10, 10)), false);
  label->AddObject(std::unique_ptr<TObject>(Box(label.get(), 2, 10, 10)), false);
  label->AddObject(std::unique_ptr<TObject>(Box(label.get(), 1, 50, 50)), false);
  label->AddObject(std::unique_ptr<TObject>(Box(label.get(), 9, 1, 1)), false);
  // The areas are 1, 100, 100 and 2500. Objects 2 and 5 tie on area, so the lower ID goes first
  // although 5 was added earlier.
  EXPECT_EQ(Ids(label->GetObjects()), (std::vector<uint32_t>{9, 2, 5, 1}));
  // The z-order is the order of adding.
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{5, 2, 1, 9}));
  ExpectZIndicesMatchPlaces(*label);
}

TEST_F(LabelCoreTest, ZOrderInsertionRemovalAndRenumbering) {
  TObject* a = Box(label.get(), 1, 10, 10);
  TObject* b = Box(label.get(), 2, 20, 20);
  TObject* c = Box(label.get(), 3, 30, 30);
  label->AddObject(std::unique_ptr<TObject>(a), false);
  label->AddObject(std::unique_ptr<TObject>(b), false);
  label->AddObject(std::unique_ptr<TObject>(c), false);
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{1, 2, 3}));

  // Taken out without destroying, an object remembers its place and goes back to it.
  std::unique_ptr<TObject> taken = label->RemoveObject(b, false);
  ASSERT_EQ(taken.get(), b);
  // The object keeps its index of 1 while it is out, and this is what lets the next AddObject put
  // it back between 1 and 3. The pointer b stays valid because taken owns the object meanwhile.
  EXPECT_EQ(b->ZOrder, 1);
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{1, 3}));
  EXPECT_FALSE(label->GetObjects().Contains(b));
  label->AddObject(std::move(taken), false);
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{1, 2, 3}));

  // A z-index beyond the end appends and renumbers.
  TObject* far = Box(label.get(), 4, 40, 40, 99);
  label->AddObject(std::unique_ptr<TObject>(far), false);
  // The index of 99 is not kept: the fourth object gets 3, so no gap is left in the numbering.
  EXPECT_EQ(far->ZOrder, 3);
  ExpectZIndicesMatchPlaces(*label);

  // By z-order: before the first object whose index is not lower, without renumbering.
  TObject* middle = Box(label.get(), 5, 50, 50, 2);
  label->AddObject(std::unique_ptr<TObject>(middle), true);
  // Object 3 is the first whose index is not below 2, so the new one goes in front of it. Both
  // then carry the index 2, a duplicate that stays until the explicit renumbering.
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{1, 2, 5, 3, 4}));
  EXPECT_EQ(middle->ZOrder, 2);
  EXPECT_EQ(c->ZOrder, 2);
  label->RenumberZOrder();
  ExpectZIndicesMatchPlaces(*label);

  // The selection goes on top, in its order; then renumbered.
  a->Select(true);
  // These objects are already in the label, so there is no AddObject left to enter them in the
  // selection; the test does it by hand.
  label->GetSelection().Add(a);
  b->Select(true);
  label->GetSelection().Add(b);
  label->BringSelectionToFront();
  // The unselected objects 5, 3 and 4 keep their order among themselves, and 1 and 2 follow on
  // top.
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{5, 3, 4, 1, 2}));
  ExpectZIndicesMatchPlaces(*label);

  // Destroying renumbers the rest and leaves the selection without the object.
  label->RemoveObject(a, true);
  // The pointer a is dangling from here on; the checks work with the IDs of the objects that
  // remain.
  EXPECT_EQ(ZIds(*label), (std::vector<uint32_t>{5, 3, 4, 2}));
  EXPECT_EQ(Ids(label->GetSelection()), (std::vector<uint32_t>{2}));
  ExpectZIndicesMatchPlaces(*label);
}

TEST_F(LabelCoreTest, SelectedObjectsJoinTheSelectionAndLeaveItOnDeselect) {
  TObject* a = Box(label.get(), 1, 10, 10);
  a->Select(true);
  label->AddObject(std::unique_ptr<TObject>(a), false);
  TObject* b = Box(label.get(), 2, 10, 10);
  label->AddObject(std::unique_ptr<TObject>(b), false);
  EXPECT_EQ(Ids(label->GetSelection()), (std::vector<uint32_t>{1}));
  // Both objects are rectangles, which count as kind 302, but just the first was selected before
  // it was added.
  EXPECT_EQ(label->CountSelectedOfKind(302), 1);
  EXPECT_TRUE(label->HasObjectOfKind(302));
  EXPECT_FALSE(label->HasObjectOfKind(301));
  label->DeselectAll();
  EXPECT_TRUE(label->GetSelection().Empty());
  EXPECT_FALSE(a->IsSelected());
}

TEST_F(LabelCoreTest, NamesAreFoundWithoutRegardToCase) {
  TObject* t = Box(label.get(), 1, 10, 10);
  t->Name = "Text1";
  label->AddObject(std::unique_ptr<TObject>(t), false);
  EXPECT_EQ(label->FindObjectByName("TEXT1"), t);
  // The whole name has to match; a beginning such as "Text" is not enough.
  EXPECT_EQ(label->FindObjectByName("Text"), nullptr);
  EXPECT_FALSE(label->UsesAnchoring());
  // One object anchored in one direction is enough to make the label count as using anchoring.
  t->Anchor.HMode = AnchorToLabel;
  EXPECT_TRUE(label->UsesAnchoring());
}

// A document with parts of those names.
struct FakeParts {
  explicit FakeParts(std::vector<std::string> names) {
    for (const std::string& n : names) document.MakePart(n);
  }
  // Lets the struct be passed straight to ConnectOleParts.
  operator TOcPartCollection&() { return parts; }
  TOcPart* Part(int index) const { return document.Part(index); }
  // Must stay declared before parts, which is built from it and, as the later member, is destroyed
  // first.
  TOcDocument document;
  TDocumentParts parts{document};
};

// Sets the part's name without binding a part, which is left to ConnectOleParts. The label owns
// the object; the returned pointer is for looking at it.
TOleObject* Ole(TLabel* label, uint32_t id, const char* part, int32_t size) {
  auto* o = new TOleObject(label, id);
  o->PartName = part;
  o->Rect = RECT{0, 0, size, size};
  label->AddObject(std::unique_ptr<TObject>(o), false);
  return o;
}

TEST_F(LabelCoreTest, OlePartsBindCreateAndDrop) {
  TOleObject* kept = Ole(label.get(), 1, "Part1", 100);
  Ole(label.get(), 2, "Gone", 200);
  FakeParts parts({"Part1", "Part2"});

  // Mode 1 keeps objects without a part and adds one for the new part.
  label->LastId = 10;
  // The new object takes the ID after LastId, 11, and arrives selected and without a size. "Gone"
  // has no part in the document but survives this mode, which makes three objects.
  label->ConnectOleParts(parts, 1);
  ASSERT_EQ(label->GetObjects().Size(), 3u);
  TOleObject* added = label->FindOleObjectOfPart("Part2");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->ID, 11u);
  EXPECT_TRUE(added->IsSelected());
  EXPECT_EQ(added->Width(), 0);
  EXPECT_EQ(added->PartFound, 1);
  EXPECT_TRUE(label->IsOleObjectSelected());
  EXPECT_EQ(label->GetSelectedOlePart(), parts.Part(1));

  // Mode 0 binds and deletes objects whose part is gone.
  label->ConnectOleParts(parts, 0);
  // "Gone" is deleted, leaving the objects of Part1 and Part2.
  EXPECT_EQ(label->GetObjects().Size(), 2u);
  EXPECT_EQ(label->FindOleObjectOfPart("Gone"), nullptr);
  EXPECT_EQ(kept->GetPart(), parts.Part(0));
  // Binding a part an object already holds again keeps it open and in the document.
  label->ConnectOleParts(parts, 0);
  EXPECT_EQ(parts.document.Count(), 2);
  EXPECT_EQ(kept->GetPart(), parts.Part(0));
  ExpectZIndicesMatchPlaces(*label);
}

TEST_F(LabelCoreTest, OleObjectAtPointDecidesByTheFirstObjectHit) {
  // 96 dpi: 50 pixels are 1323 logical units.
  auto* text = new TText(label.get(), 1);
  text->Rect = RECT{0, 0, 2000, 2000};
  label->AddObject(std::unique_ptr<TObject>(text), false);
  Ole(label.get(), 2, "P", 3000);
  // At 96 dpi, 10 pixels are about 265 units, inside both objects. The text is hit first and ends
  // the search with no OLE object. 100 pixels are about 2646, beyond the text's 2000 but within
  // 3000, and 1000 pixels miss both.
  EXPECT_EQ(label->OleObjectAtPoint(POINT{10, 10}), nullptr);
  EXPECT_NE(label->OleObjectAtPoint(POINT{100, 100}), nullptr);
  EXPECT_EQ(label->OleObjectAtPoint(POINT{1000, 1000}), nullptr);
}

TEST_F(LabelCoreTest, StoreRecallState) {
  label->SetStoreMode(1);
  EXPECT_EQ(label->GetSavedStoreRecallMode(), 1);
  EXPECT_EQ(label->GetPrinterVarMode(), 1);
  label->SetStoreMode(2);  // ignored
  EXPECT_EQ(label->GetSavedStoreRecallMode(), 1);
  EXPECT_FALSE(label->IsStoreRecallPrint());
  // SetStoreRecallMode accepts the 2 that SetStoreMode ignored, and it is this call that turns the
  // print into a store and recall print.
  label->SetStoreRecallMode(2);
  EXPECT_TRUE(label->IsStoreRecallPrint());
  EXPECT_EQ(label->GetPrintMode(), 2);

  label->SetStoreLocation("Saved");
  EXPECT_EQ(label->GetCurrentStoreLocation(), "Saved");
  // The current name covers the saved one without overwriting it, so clearing the override brings
  // "Saved" back.
  label->SetCurrentStoreLocation("Now");
  EXPECT_EQ(label->GetCurrentStoreLocation(), "Now");
  label->ClearStoreLocationOverride();
  EXPECT_EQ(label->GetCurrentStoreLocation(), "Saved");
  const std::string longName(400, 'n');
  label->SetStoreLocation(longName.c_str());
  // A longer name is cut to 260 characters, and a null pointer empties the name.
  EXPECT_EQ(label->SavedStoreLocationName.size(), 260u);
  label->SetStoreLocation(nullptr);
  EXPECT_TRUE(label->SavedStoreLocationName.empty());
}

TEST_F(LabelCoreTest, OriginDependsOnTheCurrentScale) {
  label->DrawOrigin = POINT{100, 80};
  label->ScrollPosition = POINT{30, 40};
  // On the screen the origin is the scroll position less the draw origin: 30 - 100 and 40 - 80.
  // The preview leaves scrolling out, and the printer uses the negated sum of print origin and
  // extent, -(5 + 1) and -(6 + 2). The scale that CurrentScale points to selects the rule.
  EXPECT_EQ(label->GetOrigin(), (POINT{-70, -40}));
  label->CurrentScale = &label->PreviewScale;
  EXPECT_EQ(label->GetOrigin(), (POINT{-100, -80}));
  label->CurrentScale = &label->PrinterScale;
  label->SetPrintOrigin(POINT{5, 6});
  label->PrintExtent = POINT{1, 2};
  EXPECT_EQ(label->GetOrigin(), (POINT{-6, -8}));
  EXPECT_EQ(label->GetDrawOrigin(), (POINT{0, 0}));
  label->CurrentScale = &label->ScreenScale;
  EXPECT_EQ(label->GetDrawOrigin(), (POINT{100, 80}));
}

TEST_F(LabelCoreTest, RefreshMarksObjectsOutsideTheLabel) {
  label->Settings.LabelSizeX = 1000;
  label->Settings.LabelSizeY = 1000;
  TObject* inside = Box(label.get(), 1, 100, 100);
  // It starts at 0 and reaches 2000 on a label 1000 wide: sticking out in part is enough for the
  // warning.
  TObject* outside = Box(label.get(), 2, 2000, 100);
  TObject* hidden = Box(label.get(), 3, 2000, 200);
  // This object sticks out just as far, but its hidden status was set before the refresh and has
  // to outlast it.
  hidden->Status = StatusHidden;
  label->AddObject(std::unique_ptr<TObject>(inside), false);
  label->AddObject(std::unique_ptr<TObject>(outside), false);
  label->AddObject(std::unique_ptr<TObject>(hidden), false);
  label->UpdateObjects();
  EXPECT_EQ(inside->Status, StatusNormal);
  EXPECT_EQ(outside->Status, StatusWarning);
  EXPECT_EQ(outside->HintText, "The object lies outside the label.");
  EXPECT_EQ(hidden->Status, StatusHidden);
}

}  // namespace
