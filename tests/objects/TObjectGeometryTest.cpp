/*
 * Checks the geometry of the base object: reference points, hit tests, moves, handle drags,
 * stepped sizes, quarter turns, layout and anchor queries. Reference points and drag handles share
 * one numbering, 0 to 8, row by row from the top-left corner, with 4 in the centre. A drag works
 * from the rectangle stored by SaveTrackRects, so that call comes first, then DragHandle, then
 * AdjustDrag.
 */
#include <gtest/gtest.h>

#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

using GeometryTest = LabelTest;

TEST_F(GeometryTest, ReferencePointOnTheRectangleAndAfterTurns) {
  TObject o(label.get(), 1);
  o.Rect = RECT{100, 200, 301, 401};
  // Middles are truncated: (100 + 301) / 2 gives 200 and (200 + 401) / 2 gives 300.
  const POINT expected[9] = {{100, 200}, {200, 200}, {301, 200}, {100, 300}, {200, 300},
                             {301, 300}, {100, 401}, {200, 401}, {301, 401}};
  for (int p = 0; p < 9; ++p) {
    o.AnchorPoint = p;
    EXPECT_EQ(o.GetAnchorPosition(), expected[p]) << p;
  }
  o.AnchorPoint = 12;  // outside the nine points: the top-left corner
  EXPECT_EQ(o.GetAnchorPosition(), (POINT{100, 200}));

  o.AnchorPoint = 0;
  o.Rotation = 1;
  // For the same quarter turn the reference point goes from 0 to 6, while the handle index goes
  // from 0 to 2: the two mappings run in opposite directions.
  EXPECT_EQ(o.GetRotatedAnchorPoint(), 6);
  EXPECT_EQ(o.RotateHandleIndex(0), 2);
  o.ResizeData.AxesFollowRotation = false;
  EXPECT_EQ(o.GetRotatedAnchorPoint(), 0);
  o.ResizeData.AxesFollowRotation = true;
  // The corner and edge points turn clockwise one place per quarter turn.
  o.AnchorPoint = 1;
  const int topCentre[4] = {1, 3, 7, 5};
  for (int turns = 0; turns < 4; ++turns) {
    o.Rotation = turns;
    EXPECT_EQ(o.GetRotatedAnchorPoint(), topCentre[turns]) << turns;
  }
  // With RotateFlag 255 Rotation counts degrees and is rounded to the nearest quarter turn. The
  // halfway angle goes up, so 45 is already one turn, and 315 wraps round to none.
  const struct { int rotation; int quarter; } freeAngles[] = {
      {0, 0}, {44, 0}, {45, 1}, {134, 1}, {135, 2}, {224, 2}, {225, 3}, {314, 3}, {315, 0}};
  o.RotateFlag = 255;
  for (auto c : freeAngles) {
    o.Rotation = c.rotation;
    EXPECT_EQ(o.GetQuarterTurns(), c.quarter) << c.rotation;
  }
}

TEST_F(GeometryTest, AlignToAnchorPutsTheReferencePointOnThePosition) {
  TObject o(label.get(), 1);
  for (int p = 0; p < 9; ++p) {
    o.AnchorPoint = p;
    o.AlignToAnchor(POINT{500, 600}, SIZE{101, 51});
    EXPECT_EQ(o.Width(), 101);
    EXPECT_EQ(o.Height(), 51);
    const POINT at = o.GetAnchorPosition();
    // Halves truncate towards zero on both sides, so an odd size may leave one unit.
    EXPECT_LE(std::abs(at.x - 500), 1) << p;
    EXPECT_LE(std::abs(at.y - 600), 1) << p;
  }
}

TEST_F(GeometryTest, HitTestIncludesLeftAndTopOnlyOnTheCurrentPage) {
  TObject o(label.get(), 1);
  o.Rect = RECT{10, 10, 110, 110};
  // The rectangle is half open: 10 and 109 are inside, 110 is not, so two objects that share an
  // edge are never both hit there.
  EXPECT_TRUE(o.HitTest(POINT{10, 10}));
  EXPECT_TRUE(o.HitTest(POINT{109, 109}));
  EXPECT_FALSE(o.HitTest(POINT{110, 50}));
  EXPECT_FALSE(o.HitTest(POINT{50, 110}));
  EXPECT_FALSE(o.HitTest(POINT{9, 50}));
  o.PageNumber = 2;
  EXPECT_FALSE(o.HitTest(POINT{50, 50}));
  label->Settings.CurrentPlane = 2;
  EXPECT_TRUE(o.HitTest(POINT{50, 50}));
  o.Side = 1;
  EXPECT_FALSE(o.HitTest(POINT{50, 50}));
  o.Side = 0;
  TGroup group(label.get(), 2);
  // A member of a group is not hit on its own. The pointer is cleared at the end because group,
  // declared later, is destroyed before o.
  o.Group = &group;
  EXPECT_FALSE(o.HitTest(POINT{50, 50}));
  o.Group = nullptr;
}

TEST_F(GeometryTest, LabelFindsEveryHandleOfASelectedObject) {
  // 100 logical units are 4 screen pixels at 96 dpi: an object of 50 x 25 pixels.
  auto* o = new TObject(label.get(), 1);
  // At 96 dpi, 1323 hundredths of a millimetre are 1323 * 96 / 2540 = 50 pixels, and 661 are 25.
  o->Rect = RECT{0, 0, 1323, 661};
  o->Select(true);
  label->AddObject(std::unique_ptr<TObject>(o), false);
  const POINT corners[9] = {{0, 0},  {25, 0},  {50, 0},  {0, 12}, {25, 12},
                            {50, 12}, {0, 25}, {25, 25}, {50, 25}};
  // The answer is 0 for nothing, 1 for the body and 3 + h for handle h. Point 4 is the centre,
  // which has no handle of its own.
  for (int h = 0; h < 9; ++h) {
    if (h == 4) {
      EXPECT_EQ(label->HitTestHandles(corners[h]), 1);  // the body
      continue;
    }
    EXPECT_EQ(label->HitTestHandles(corners[h]), 3 + h) << h;
  }
  // A handle the object does not offer counts as its body.
  o->ResizeFlag = 0;
  EXPECT_EQ(label->HitTestHandles(corners[8]), 1);
  EXPECT_EQ(label->HitTestHandles(POINT{200, 200}), 0);
  // A locked object offers nothing.
  o->ResizeFlag = 255;
  o->bLocked = true;
  EXPECT_EQ(label->HitTestHandles(corners[8]), 0);
}

TEST_F(GeometryTest, MoveByStartsFromTheSavedRectangle) {
  TObject o(label.get(), 1);
  o.SaveTrackRects();
  o.MoveBy(POINT{5, 7});
  o.MoveBy(POINT{5, 7});
  // Each call shifts the saved rectangle, which starts at (10, 10). Were the moves added up, the
  // corner would be at (20, 24).
  EXPECT_EQ(o.Rect, (RECT{15, 17, 115, 117}));
}

struct DragCase {
  const char* name;
  int handle;
  POINT delta;
  RECT expected;
};

TEST_F(GeometryTest, ProportionalCornerDragsAndEdgeDrags) {
  // The box is 2:1 and the axis with the smaller relative change leads: (30, 10) asks for 15 and
  // 10 percent, so both axes grow by 10 percent to 220 x 110. A corner drag that would widen the
  // box while making it lower, or the reverse, is dropped. For the top-right corner that is the
  // case when both deltas have the same sign.
  const DragCase cases[] = {
      {"across the diagonal is dropped", 8, {30, -10}, {0, 0, 200, 100}},
      {"corner keeps proportions", 8, {30, 10}, {0, 0, 220, 110}},
      {"top-left corner", 0, {-20, -10}, {-20, -10, 200, 100}},
      {"top-right with same signs is dropped", 2, {10, 10}, {0, 0, 200, 100}},
      {"right edge is free", 5, {30, 10}, {0, 0, 230, 100}},
      {"bottom edge is free", 7, {30, 10}, {0, 0, 200, 110}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    TObject o(label.get(), 1);
    o.Rect = RECT{0, 0, 200, 100};
    o.AnchorPoint = 2;
    o.SaveTrackRects();
    o.DragHandle = c.handle;
    POINT delta = c.delta;
    o.AdjustDrag(delta);
    // AdjustDrag takes the delta by reference and leaves it at zero.
    EXPECT_EQ(delta, (POINT{0, 0}));
    EXPECT_EQ(o.Rect, c.expected);
    EXPECT_EQ(o.AnchorPoint, 2);  // restored after the drag
  }
}

TEST_F(GeometryTest, SteppedResizeSnapsAndClampsPerAxis) {
  // The tracked width goes to the nearest of the steps 100, 200 and 300: 149 gives 100, the tie at
  // 150 goes up to 200, and 50 and 350 stop at the end steps. The last field is the index of the
  // chosen step.
  struct Case {
    int32_t trackedWidth;
    int32_t width;
    int32_t step;
  } cases[] = {{149, 100, 0}, {151, 200, 1}, {150, 200, 1}, {350, 300, 2}, {50, 100, 0}};
  for (const Case& c : cases) {
    TObject o(label.get(), 1);
    o.Rect = RECT{0, 0, 200, 100};
    o.ResizeData.HSizes.Steps = {100, 200, 300};
    o.ResizeData.HSizes.Current = 1;
    o.ResizeData.VSizes.Minimum = 10;
    o.SaveTrackRects();
    o.DragHandle = 5;
    // The drag starts at a width of 200, so a tracked width of 149 needs a delta of -51.
    POINT delta{c.trackedWidth - 200, 0};
    o.AdjustDrag(delta);
    EXPECT_EQ(o.Width(), c.width) << c.trackedWidth;
    EXPECT_EQ(o.ResizeData.HSizes.Current, c.step) << c.trackedWidth;
    EXPECT_EQ(o.Rect.left, 0);
  }
  // An axis without steps stops at its minimum and its maximum.
  TObject o(label.get(), 1);
  o.Rect = RECT{0, 0, 200, 100};
  o.ResizeData.VSizes.Minimum = 50;
  o.ResizeData.VSizes.Maximum = 150;
  o.SaveTrackRects();
  o.DragHandle = 7;
  POINT shrink{0, -90};
  o.AdjustDrag(shrink);
  EXPECT_EQ(o.Height(), 50);
  // The saved height is still 100, so this asks for 500, not 450, and stops at 150.
  POINT grow{0, 400};
  o.AdjustDrag(grow);
  EXPECT_EQ(o.Height(), 150);
}

TEST_F(GeometryTest, ProportionalStepsMoveBothAxesTogether) {
  TObject o(label.get(), 1);
  o.Rect = RECT{0, 0, 100, 100};
  o.ResizeData.HSizes.Steps = {100, 200, 300};
  o.ResizeData.VSizes.Steps = {100, 200, 300};
  o.SaveTrackRects();
  o.DragHandle = 8;
  POINT delta{200, 100};  // wants steps 2 and 1: both move by one
  o.AdjustDrag(delta);
  EXPECT_EQ(o.Rect, (RECT{0, 0, 200, 200}));
  // Without saving again, the next drag would start from the old 100 x 100 rectangle.
  o.SaveTrackRects();
  POINT across{100, -50};  // opposite directions: both stay
  o.AdjustDrag(across);
  EXPECT_EQ(o.Rect, (RECT{0, 0, 200, 200}));
}

TEST_F(GeometryTest, FourQuarterTurnsComeBackToTheStart) {
  for (int point = 0; point < 9; ++point) {
    TObject o(label.get(), 1);
    o.Rect = RECT{100, 200, 400, 300};
    o.AnchorPoint = point;
    o.SetupUnits();
    // The same unturned box is passed each time, so the centre stays at (250, 250) and no rounding
    // builds up over the four turns.
    for (int i = 0; i < 4; ++i) o.Rotate90(100, 200, 400, 300);
    EXPECT_EQ(o.Rotation, 0) << point;
    EXPECT_EQ(o.Rect, (RECT{100, 200, 400, 300})) << point;
  }
  TObject o(label.get(), 1);
  o.Rect = RECT{0, 0, 300, 100};
  o.Rotate90(0, 0, 300, 100);
  EXPECT_EQ(o.Rotation, 1);
  EXPECT_EQ(o.Width(), 100);
  EXPECT_EQ(o.Height(), 300);
  EXPECT_TRUE(o.UnitsDirty);
  // Turned about the centre (150, 50): the reference point (0, 0) goes to (200, -100), which is
  // now the rectangle's top-right corner.
  EXPECT_EQ(o.Rect, (RECT{100, -100, 200, 200}));
}

TEST_F(GeometryTest, TurnsStepThroughTheAllowedQuarterTurnsOnly) {
  TObject o(label.get(), 1);
  o.Rect = RECT{0, 0, 300, 100};
  // Bit 0 allows one quarter turn and bit 2 allows three. No turn is always allowed, so the walk
  // goes 1, 3, 0 and skips 2.
  o.RotateFlag = 5;  // one and three quarter turns allowed
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    o.Rotate90(0, 0, 300, 100);
    seen.push_back(o.Rotation);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 0, 1, 3}));
  TObject fixed(label.get(), 2);
  fixed.RotateFlag = 0;
  fixed.Rotate90(0, 0, 100, 100);
  EXPECT_EQ(fixed.Rotation, 0);
  TObject free(label.get(), 3);
  free.RotateFlag = 255;
  free.Rotation = 300;
  // A freely turning object adds 90 degrees and wraps at 360: 300 + 90 = 390 becomes 30.
  free.Rotate90(0, 0, 100, 100);
  EXPECT_EQ(free.Rotation, 30);
}

TEST_F(GeometryTest, HorizontalByRotation) {
  TObject o(label.get(), 1);
  // An object is horizontal at zero or two quarter turns. Free angles are rounded to quarters
  // first, so 44 and 135 are horizontal and 45 is not.
  const struct { int flag, rotation; bool horizontal; } cases[] = {
      {7, 0, true}, {7, 1, false}, {7, 2, true}, {7, 3, false}, {255, 44, true},
      {255, 45, false}, {255, 135, true}, {255, 224, true}, {255, 225, false}, {255, 315, true}};
  for (auto c : cases) {
    o.RotateFlag = static_cast<uint8_t>(c.flag);
    o.Rotation = c.rotation;
    EXPECT_EQ(o.IsHorizontal(), c.horizontal) << c.flag << " " << c.rotation;
  }
}

TEST_F(GeometryTest, LayoutClampsToTheAxesAndKeepsTheReferencePoint) {
  TObject o(label.get(), 1);
  o.Rect = RECT{100, 100, 105, 400};
  // Point 8 is the bottom-right corner. It stays at (105, 400) while the width grows from 5 to 100
  // and the height shrinks from 300 to 200, so the left and top edges move.
  o.AnchorPoint = 8;
  o.Status = StatusWarning;
  o.ResizeData.VLayout.extent = 200;
  o.RecalcLayout();
  EXPECT_EQ(o.Status, StatusNormal);
  EXPECT_FALSE(o.NeedsLayout);
  EXPECT_EQ(o.Width(), 100);   // the minimum: one step of 100 label units
  EXPECT_EQ(o.Height(), 200);  // the maximum: the extent of 200
  EXPECT_EQ(o.Rect.right, 105);
  EXPECT_EQ(o.Rect.bottom, 400);
  // A layout clears a warning but must leave a hidden object hidden. With NoSizeClamp the width of
  // 5 stays below the minimum.
  o.Status = StatusHidden;
  o.NoSizeClamp = true;
  o.Rect = RECT{0, 0, 5, 5};
  o.RecalcLayout();
  EXPECT_EQ(o.Status, StatusHidden);
  EXPECT_EQ(o.Width(), 5);
}

TEST_F(GeometryTest, AnchorQueriesBetweenObjects) {
  auto* a = Place(new TObject(label.get(), 1));
  a->Name = "A";
  auto* b = Place(new TObject(label.get(), 2, 0, 0, 50, 50));
  b->Name = "B";
  b->Anchor.VMode = AnchorToObject;
  b->Anchor.VTarget = "a";
  b->Anchor.VEdge = EdgeBottom;
  // The answer is true although b is the one that holds the anchor on a. Asking twice shows that
  // the first walk leaves no mark that changes the second.
  EXPECT_TRUE(a->IsAnchoredTo(b, true));
  EXPECT_TRUE(a->IsAnchoredTo(b, true));
  EXPECT_EQ(label->GetAnchorNames(), "B");
  EXPECT_TRUE(a->HasAnchoredObjects());
  EXPECT_FALSE(b->HasAnchoredObjects());
  EXPECT_FALSE(b->AnchorChainHasVariable());
  // Only a non-null pointer is needed here. The address is not a TVar, so it must never be read
  // through and is cleared again below.
  a->Variable = reinterpret_cast<TVar*>(a);
  EXPECT_TRUE(b->AnchorChainHasVariable());
  a->Variable = nullptr;
  // A cycle ends the walk.
  a->Anchor.HMode = AnchorToObject;
  a->Anchor.HTarget = "B";
  EXPECT_FALSE(b->AnchorChainHasVariable());
}

}  // namespace
