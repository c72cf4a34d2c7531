/*
 * Checks how an anchor turns a target edge plus an offset into a position for its object. Each
 * test puts named objects on the fixture's label, fills in their Anchor fields and calls either
 * ApplyAnchors for the whole label or Reposition for one object. Targets are held as names and
 * matched without regard to case, so a target may be missing or part of a cycle, and both must
 * leave positions alone.
 */
#include "objects/TObjectAnchor.h"

#include <gtest/gtest.h>

#include "objects/TObject.h"
#include "printrun/TProduction.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class AnchorTest : public LabelTest {
 protected:
  // Ownership passes to the label, so the returned pointer is good only while the object stays on
  // it.
  TObject* Make(const char* name, RECT r) {
    auto* o = new TObject(label.get(), label->NewObjectId());
    o->Name = name;
    o->Rect = r;
    label->AddObject(std::unique_ptr<TObject>(o), false);
    return o;
  }
  // Sets the vertical axis only. SetupUnits comes last because it works from the logical offset
  // set just before it.
  static void Below(TObject* o, const char* target, long offset) {
    o->Anchor.VMode = AnchorToObject;
    o->Anchor.VTarget = target;
    o->Anchor.VEdge = EdgeBottom;
    o->Anchor.VOffsetLogical = static_cast<int32_t>(offset);
    o->Anchor.SetupUnits();
  }
};

TEST_F(AnchorTest, KeepsToTheLabelsRightEdgeWhenTheLabelWidens) {
  label->Settings.LabelSizeX = 5000;
  TObject* o = Make("O", RECT{0, 0, 100, 100});
  // Point 0 is the top-left corner, so the offset places the left edge: 5000 - 500 = 4500, then
  // 6000 - 500 = 5500.
  o->AnchorPoint = 0;
  o->Anchor.HMode = AnchorToLabel;
  o->Anchor.HEdge = EdgeRight;
  o->Anchor.HOffsetLogical = -500;
  o->Anchor.SetupUnits();
  label->ApplyAnchors(false);
  EXPECT_EQ(o->Rect.left, 4500);
  label->Settings.LabelSizeX = 6000;
  label->ApplyAnchors(false);
  EXPECT_EQ(o->Rect.left, 5500);
  EXPECT_EQ(o->Width(), 100);
}

TEST_F(AnchorTest, ChainsArePlacedInDependencyOrderWhateverTheListOrder) {
  // Area decides the list order: A (smallest) comes first, C last.
  TObject* a = Make("A", RECT{0, 0, 10, 10});
  TObject* b = Make("B", RECT{0, 0, 20, 20});
  TObject* c = Make("C", RECT{0, 1000, 30, 1030});
  // With A first, a pass in plain list order would place A before its target B has moved.
  ASSERT_EQ(label->GetObjects()[0], a);
  Below(a, "B", 200);
  // C ends at 1030, so B starts at 1130 and, being 20 high, ends at 1150; A then starts at 1350.
  Below(b, "c", 100);
  label->ApplyAnchors(false);
  EXPECT_EQ(b->Rect.top, 1030 + 100);
  EXPECT_EQ(a->Rect.top, b->Rect.bottom + 200);
  EXPECT_EQ(c->Rect.top, 1000);

  // Moving A by hand takes its offset again; B stays.
  a->SaveTrackRects();
  // A goes from 1350 to 1650, which is 500 below B's bottom at 1150.
  a->MoveBy(POINT{0, 300});
  EXPECT_EQ(a->Anchor.VOffsetLogical, 500);
  EXPECT_EQ(a->Anchor.VOffset.GetIntValue(), 500);
  EXPECT_EQ(b->Rect.top, 1130);
}

TEST_F(AnchorTest, ACycleEndsThePassAndKeepsPositions) {
  TObject* a = Make("A", RECT{0, 0, 10, 10});
  TObject* b = Make("B", RECT{0, 500, 20, 520});
  TObject* self = Make("Self", RECT{0, 900, 30, 930});
  TObject* free = Make("Free", RECT{0, 0, 40, 40});
  Below(a, "B", 10);
  Below(b, "A", 10);
  Below(self, "self", 10);
  Below(free, "Nobody", 10);  // a missing target holds nothing back
  // A and B wait for each other and Self waits for itself, so none can be placed. The pass must
  // still end, with every object marked as placed.
  label->ApplyAnchors(true);
  EXPECT_EQ(a->Rect.top, 0);
  EXPECT_EQ(b->Rect.top, 500);
  EXPECT_EQ(self->Rect.top, 900);
  EXPECT_EQ(free->Rect.top, 0);
  for (TObject* o : label->GetObjects()) EXPECT_TRUE(o->AnchorPlaced);
}

TEST_F(AnchorTest, EdgesOffsetsAndAnEmptyTargetDuringAPrintRun) {
  Make("B", RECT{100, 100, 300, 200});
  TObject* a = Make("A", RECT{0, 0, 10, 10});
  a->Anchor.HMode = AnchorToObject;
  a->Anchor.HTarget = "B";
  // B covers 100 to 300 across and 100 to 200 down, so with an offset of 50 its right edge gives
  // 350 and its bottom 250. The horizontal axis takes a top or bottom edge too, and the unknown
  // edge 9 moves nothing.
  const struct { uint32_t edge; long expected; } edges[] = {
      {EdgeLeft, 150}, {EdgeTop, 150}, {EdgeRight, 350}, {EdgeBottom, 250}, {9, 0}};
  for (auto e : edges) {
    a->Rect = RECT{0, 0, 10, 10};
    a->Anchor.HEdge = e.edge;
    a->Anchor.HOffsetLogical = 50;
    a->Anchor.SetupUnits();
    a->Anchor.Reposition();
    EXPECT_EQ(a->Rect.left, e.expected) << e.edge;
  }
  // While a print run is attached, a target whose variable prints empty gives its own point;
  // without a variable the offset applies as always.
  TProduction run;
  label->Production = &run;
  // The loop left A at 0, so 350 shows that the position was worked out again.
  a->Anchor.HEdge = EdgeRight;
  a->Anchor.Reposition();
  EXPECT_EQ(a->Rect.left, 350);
  label->Production = nullptr;
}

TEST_F(AnchorTest, CheckTargetWaitsForUnplacedTargets) {
  TObject* b = Make("B", RECT{0, 0, 10, 10});
  TObject* a = Make("A", RECT{0, 0, 20, 20});
  EXPECT_TRUE(a->Anchor.CheckTarget());
  Below(a, "B", 0);
  b->AnchorPlaced = false;
  EXPECT_FALSE(a->Anchor.CheckTarget());
  b->AnchorPlaced = true;
  EXPECT_TRUE(a->Anchor.CheckTarget());
  a->Anchor.VTarget = "Gone";
  b->AnchorPlaced = false;
  EXPECT_TRUE(a->Anchor.CheckTarget());
  // This goes by the mode alone: it holds although no object is called Gone.
  EXPECT_TRUE(a->Anchor.HasObjectTarget());
  EXPECT_FALSE(a->Anchor.HasLabelTarget());
  EXPECT_EQ(a->Anchor.GetTargetY(), nullptr);
  a->Anchor.VTarget = "b";
  EXPECT_EQ(a->Anchor.GetTargetY(), b);
  EXPECT_EQ(a->Anchor.GetTargetX(), nullptr);
}

TEST_F(AnchorTest, LabelEndThroughChainsAndSwapOfAxes) {
  label->Settings.VariableSizing = true;
  TObject* end = Make("End", RECT{0, 0, 10, 10});
  end->Anchor.VMode = AnchorToLabel;
  end->Anchor.VEdge = EdgeBottom;
  TObject* follower = Make("Follower", RECT{0, 0, 20, 20});
  Below(follower, "End", 0);
  TObject* loopA = Make("LoopA", RECT{0, 0, 30, 30});
  TObject* loopB = Make("LoopB", RECT{0, 0, 40, 40});
  Below(loopA, "LoopB", 0);
  Below(loopB, "LoopA", 0);
  EXPECT_TRUE(end->Anchor.IsAnchoredToLabelEnd());
  EXPECT_TRUE(follower->Anchor.IsAnchoredToLabelEnd());
  // The two loop objects name each other, so the walk has to stop and answer false.
  EXPECT_FALSE(loopA->Anchor.IsAnchoredToLabelEnd());
  label->Settings.VariableSizing = false;
  EXPECT_FALSE(end->Anchor.IsAnchoredToLabelEnd());

  // Portrait to landscape with three quarter turns: the bottom edge becomes the left edge.
  TObjectAnchor turned(label.get(), end);
  turned = end->Anchor;
  turned.SwapAxes(3);
  EXPECT_EQ(turned.HMode, static_cast<uint32_t>(AnchorToLabel));
  EXPECT_EQ(turned.HEdge, static_cast<uint32_t>(EdgeLeft));
  EXPECT_EQ(turned.VMode, static_cast<uint32_t>(AnchorNone));
  TObjectAnchor other(label.get(), end);
  other = end->Anchor;
  other.SwapAxes(1);
  EXPECT_EQ(other.HEdge, static_cast<uint32_t>(EdgeRight));
}

TEST_F(AnchorTest, AssignmentKeepsOwnerAndLabel) {
  TObject* a = Make("A", RECT{0, 0, 10, 10});
  TObject* b = Make("B", RECT{0, 0, 20, 20});
  Below(a, "B", 70);
  // Owner must not be copied, or b's anchor would refer to a.
  b->Anchor = a->Anchor;
  EXPECT_EQ(b->Anchor.Owner, b);
  EXPECT_EQ(b->Anchor.VTarget, "B");
  EXPECT_EQ(b->Anchor.VOffsetLogical, 70);
  b->Anchor.Reset();
  EXPECT_FALSE(b->Anchor.IsActive());
}

}  // namespace
