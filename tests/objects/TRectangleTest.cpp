// The shape object: kinds, free-angle geometry, turning, dragging, hits and its record.
#include <gtest/gtest.h>

#include <cmath>

#include "services/TIO.h"
#include "objects/TRectangle.h"
#include "platform/core/GlobalMemory.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

// Shape derives the constructor's three switches from the kind. KindRectangle sets none of them,
// so a plain rectangle is what remains when a shape is neither line, inverse box nor ellipse.
class ShapeTest : public LabelTest {
 protected:
  TRectangle* Shape(int kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    return Place(new TRectangle(label.get(), label->NewObjectId(), x, y, w, h, kind == KindLine, kind == KindInverseBox,
                                kind == KindEllipse));
  }
};

TEST_F(ShapeTest, LinesTurnByTheirShape) {
  TRectangle* line = Shape(KindLine, 0, 0, 5000, 50);
  // The layout reads direction and thickness from the rectangle: wider than tall gives rotation 0,
  // and the thicknesses are half the extents, 5000 / 2 = 2500 and 50 / 2 = 25.
  line->RecalcLayout();
  EXPECT_EQ(line->Rotation, 0);
  EXPECT_EQ(line->ThicknessX, 2500);
  EXPECT_EQ(line->ThicknessY, 25);
  line->Rect = RECT{0, 0, 50, 5000};  // drawn taller than wide
  line->RecalcLayout();
  EXPECT_EQ(line->Rotation, 1);
  EXPECT_EQ(line->RotationTarget, 1);
}

TEST_F(ShapeTest, TurningExchangesThicknessesAndHatches) {
  // A quarter turn exchanges fill 4 with 8 and 16 with 32, while 2 and 64 stay as they are.
  const std::pair<uint32_t, uint32_t> fills[] = {{4, 8}, {8, 4}, {16, 32}, {32, 16}, {2, 2}, {64, 64}};
  for (const auto& [before, after] : fills) {
    TRectangle* box = Shape(KindRectangle, 0, 0, 4000, 2000);
    box->ThicknessX = 30;
    box->ThicknessY = 70;
    box->FillStyle = before;
    box->Rotate90(0, 0, 4000, 2000);
    EXPECT_EQ(box->FillStyle, after) << before;
    EXPECT_EQ(box->ThicknessX, 70);
    EXPECT_EQ(box->ThicknessY, 30);
    EXPECT_EQ(box->Width(), 2000);
    label->RemoveObject(box, true);
  }
}

TEST_F(ShapeTest, FreeAngleSwitchesTheUnitOfTheRotation) {
  TRectangle* line = Shape(KindLine, 0, 0, 3000, 3000);
  // Rotation counts quarter turns until SetFreeAngle(true) changes it to degrees, so 3 becomes 3 *
  // 90 = 270. RotateFlag tells the two states apart: 255 for free, 7 for quarters.
  line->Rotation = 3;
  line->SetFreeAngle(true);
  EXPECT_EQ(line->RotateFlag, 255);
  EXPECT_EQ(line->Rotation, 270);
  // Going back rounds to the nearest quarter, halves upwards: 44 gives 0 and 45 gives 1. 320 / 90
  // is about 3.6, which rounds to 4 and wraps to 0.
  for (const auto& [degrees, quarters] : {std::pair{300, 3}, {320, 0}, {44, 0}, {45, 1}, {135, 2}, {225, 3}}) {
    // The round before left the line in quarters. Free angle has to be on before the assignment,
    // because switching it on converts whatever Rotation holds.
    line->SetFreeAngle(true);
    line->Rotation = degrees;
    line->SetFreeAngle(false);
    EXPECT_EQ(line->Rotation, quarters) << degrees;
    EXPECT_EQ(line->RotateFlag, 7);
  }
}

TEST_F(ShapeTest, FreeLineGeometry) {
  TRectangle* line = Shape(KindLine, 0, 0, 3000, 3000);
  line->SetFreeAngle(true);
  line->ThicknessY = 100;
  EXPECT_NEAR(static_cast<double>(line->FreeLineAngle(line->Rect)), M_PI / 4, 1e-12);
  int32_t degrees = 0;
  // FreeLineAngle answers in radians, this call in whole degrees through its second argument. For
  // thickness 100 the length is (3000 - 70.7) / 0.7071, about 4142.6.
  const int32_t length = line->FreeLineLength(line->Rect, degrees);
  EXPECT_EQ(degrees, 45);
  // The square's diagonal less the part the thickness takes at each end.
  EXPECT_NEAR(length, (3000 - std::sin(M_PI / 4) * 100) / std::cos(M_PI / 4), 1.0);
  // Unsolvable: thinner than a unit, or an empty rectangle.
  line->ThicknessY = 0;
  // A negative angle means there is no solution; 0 is a valid answer, for a horizontal line.
  EXPECT_LT(line->FreeLineAngle(line->Rect), 0);
  EXPECT_EQ(line->FreeLineLength(line->Rect, degrees), -1);
  line->ThicknessY = 100;
  line->ThicknessX = 1234;
  // A rectangle of width 0 and height 10 could not yield 1234, so the length is taken from
  // ThicknessX here.
  EXPECT_EQ(line->FreeLineLength(RECT{0, 0, 0, 10}, degrees), 1234);
  // Flatter than its thickness: horizontal.
  EXPECT_EQ(line->FreeLineAngle(RECT{0, 0, 3000, 80}), 0);
}

TEST_F(ShapeTest, ARectangleCannotShrinkBelowTwiceItsEdges) {
  TRectangle* box = Shape(KindRectangle, 0, 0, 1000, 1000);
  box->ThicknessY = 100;
  box->SavedRect = box->Rect;
  box->DragHandle = 5;
  POINT delta{-850, 0};
  // The drag would leave a width of 1000 - 850 = 150, less than 2 * 100. The step is refused as a
  // whole, not cut down to 200: the rectangle stays and the caller's delta is set to zero.
  box->AdjustDrag(delta);
  EXPECT_EQ(box->Rect, (RECT{0, 0, 1000, 1000}));
  EXPECT_EQ(delta.x, 0);
  EXPECT_EQ(delta.y, 0);
}

TEST_F(ShapeTest, ShiftMakesSquaresAtTheCorners) {
  TRectangle* ellipse = Shape(KindEllipse, 0, 0, 2000, 1000);
  ellipse->PenWidth = 10;
  label->ShiftHeld = true;
  ellipse->SavedRect = ellipse->Rect;
  ellipse->DragHandle = 8;
  POINT delta{500, 0};
  // The width grows to 2000 + 500 = 2500 and Shift makes the height follow, although delta.y is 0
  // and the height started at 1000.
  ellipse->AdjustDrag(delta);
  EXPECT_EQ(ellipse->Rect, (RECT{0, 0, 2500, 2500}));
  label->ShiftHeld = false;
}

TEST_F(ShapeTest, DraggingALineAcrossItsLengthTurnsIt) {
  TRectangle* line = Shape(KindLine, 0, 0, 3000, 50);
  line->RecalcLayout();
  ASSERT_EQ(line->Rotation, 0);
  line->SavedRect = line->Rect;
  line->DragHandle = 5;  // the right handle, pulled down past the line's length
  // This leaves a width of 3000 - 2900 = 100 and a height of 50 + 4000 = 4050. The line is now
  // taller than wide, so it turns, and the drag goes on with handle 7.
  POINT delta{-2900, 4000};
  line->AdjustDrag(delta);
  EXPECT_TRUE(line->TurnedOnDrag);
  EXPECT_EQ(line->Rotation % 2, 1);
  EXPECT_EQ(line->DragHandle, 7);
  EXPECT_GT(line->Height(), line->Width());
}

TEST_F(ShapeTest, AnUnfilledRectangleIsHitOnlyAtItsEdges) {
  TRectangle* box = Shape(KindRectangle, 0, 0, 5000, 5000);
  // The centre is 2500 away from each edge and misses; the next two points lie 50 inside the left
  // and bottom edges and hit. With a fill, the interior counts as well.
  EXPECT_FALSE(box->AcceptsHit(POINT{2500, 2500}));
  EXPECT_TRUE(box->AcceptsHit(POINT{50, 2500}));
  EXPECT_TRUE(box->AcceptsHit(POINT{2500, 4950}));
  box->FillStyle = 4;
  EXPECT_TRUE(box->AcceptsHit(POINT{2500, 2500}));
  // An ellipse is hit at its centre even without a fill.
  TRectangle* ellipse = Shape(KindEllipse, 0, 0, 5000, 5000);
  EXPECT_TRUE(ellipse->AcceptsHit(POINT{2500, 2500}));
}

TEST_F(ShapeTest, TheShapesRecordComesBackAndOldRecordsTakeDefaults) {
  HGLOBAL block = GlobalAlloc(GHND, 4096);
  // Each call opens the block from its beginning, so a reader starts where the writer did. The
  // handle is captured by reference, which lets the lambda pick up the new block allocated further
  // down.
  auto io = [&] {
    auto t = std::make_unique<TIO>();
    t->SetMemoryHandle(&block);
    t->Open();
    t->Rewind();
    return t;
  };
  TRectangle* saved = Shape(KindRectangle, 100, 200, 3000, 2000);
  saved->SetupUnits();
  saved->ThicknessX = 33;
  saved->ThicknessY = 44;
  saved->PenWidth = 55;
  saved->Radius = 66;
  // Repeated after the sizes were assigned, so that the measurement doubles belong to 33, 44, 55
  // and 66 when the record is written.
  saved->SetupUnits();
  saved->LineStyle = 32;
  saved->FillStyle = 512;
  saved->IsRounded = true;
  saved->FillColor = RGB(10, 20, 30);
  saved->ClearArea = true;
  saved->PrintAsGraphics = true;
  {
    auto w = io();
    saved->Save(*w, false);
    w->Close();
  }
  TRectangle read(label.get(), 99);
  {
    auto r = io();
    read.Load(*r, false, false);
  }
  EXPECT_EQ(read.Rect, saved->Rect);
  EXPECT_EQ(read.ThicknessX, 33);
  EXPECT_EQ(read.ThicknessY, 44);
  EXPECT_EQ(read.PenWidth, 55);
  EXPECT_EQ(read.Radius, 66);
  EXPECT_DOUBLE_EQ(read.ThicknessYUnit.GetValue(), saved->ThicknessYUnit.GetValue());
  EXPECT_DOUBLE_EQ(read.RadiusUnit.GetValue(), saved->RadiusUnit.GetValue());
  EXPECT_EQ(read.LineStyle, 32u);
  EXPECT_EQ(read.FillStyle, 512u);
  EXPECT_TRUE(read.IsRounded);
  EXPECT_EQ(read.FillColor.GetValue(), RGB(10, 20, 30));
  EXPECT_TRUE(read.ClearArea);
  EXPECT_TRUE(read.PrintAsGraphics);
  EXPECT_FALSE(read.IsFreeAngle());

  // A free-angle line keeps its angle and gets its quadrant back.
  TRectangle* line = Shape(KindLine, 0, 0, 3000, 2000);
  line->SetFreeAngle(true);
  line->Rotation = 200;
  {
    auto w = io();
    line->Save(*w, false);
    w->Close();
  }
  TRectangle readLine(label.get(), 98);
  {
    auto r = io();
    readLine.Load(*r, false, false);
  }
  EXPECT_TRUE(readLine.IsFreeAngle());
  EXPECT_EQ(readLine.Rotation, 200);
  // 200 / 90 is about 2.2, which puts the angle in quadrant 2.
  EXPECT_EQ(readLine.RotationTarget, 2);

  // A version 11 file has no measurement doubles; its records end before the shape's settings.
  label->Version = 11;
  GlobalFree(block);
  block = GlobalAlloc(GHND, 4096);  // a block without the sub-streams written above
  {
    auto w = io();
    // The qualified call bypasses the shape's own Save, so just the base part is written. The two
    // longs after it are read back as ThicknessX and ThicknessY, in that order.
    static_cast<TObject*>(saved)->TObject::Save(*w, false);
    w->WriteLong(70, nullptr);
    w->WriteLong(80, nullptr);
    w->Close();
  }
  TRectangle old(label.get(), 97);
  // A value other than the default, to show that Load resets the style to 1 when the record has
  // none.
  old.LineStyle = 9;
  {
    auto r = io();
    old.Load(*r, false, false);
  }
  EXPECT_EQ(old.ThicknessX, 70);
  EXPECT_EQ(old.ThicknessY, 80);
  EXPECT_EQ(old.LineStyle, 1u);
  EXPECT_EQ(old.FillStyle, 0u);
  EXPECT_EQ(old.PenWidth, 0);
  label->Version = 29;
  GlobalFree(block);
}

TEST_F(ShapeTest, StatusTextsNameTheKind) {
  std::string text;
  Shape(KindEllipse, 0, 0, 100, 100)->GetStatusText(text);
  EXPECT_EQ(text, LoadResString(7623));
  TRectangle* line = Shape(KindLine, 0, 0, 100, 10);
  // A warning adds a second text and the hint after the kind; the ellipse above, given no status,
  // shows its kind alone.
  line->Status = StatusWarning;
  line->HintText = "why";
  line->GetStatusText(text);
  EXPECT_EQ(text, LoadResString(7615) + " / " + LoadResString(7576) + ": why");
}

}  // namespace
