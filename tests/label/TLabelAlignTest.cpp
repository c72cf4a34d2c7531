// Aligning and spreading the selection, and turning it, each as one undo step over a small label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "label/TLabel.h"
#include "objects/TGroup.h"
#include "objects/TRectangle.h"
#include "objects/TUndoData.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

// Checks how a selection of rectangles is aligned, spread and turned on a label of fixed size. Box
// places a rectangle and normally selects it, a test then calls the label once with mode bits, and
// the resulting Rect values are compared with edges worked out by hand. Bits 1 to 8 act vertically
// and 16 to 128 horizontally, so one of each can be combined, while 4096 measures against the
// label instead of the selection's bounds.
class AlignTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    TLabelSettings& s = label->Settings;
    // The cases with 4096 depend on this width: a box 100 wide ends up at 9900..10000.
    s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 10000;
    s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 6000;
  }
  TRectangle* Box(const std::string& name, RECT r, bool select = true) {
    // The constructor takes a corner and a size, so {2000, 300, 2200, 400} becomes 200 by 100 at
    // (2000, 300).
    auto* b = Place(new TRectangle(label.get(), label->NewObjectId(), r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, false, false, false));
    b->Name = name;
    if (select) label->SetObjectSelected(b, true);
    return b;
  }
  std::vector<RECT> Rects(const std::vector<TObject*>& objects) const {
    std::vector<RECT> out;
    for (const TObject* o : objects) out.push_back(o->Rect);
    return out;
  }
};

struct AlignCase {
  const char* name;
  unsigned mode;
  std::vector<RECT> expected;
};

// Three boxes: tops 500, 300 and 800, widths 100, 200 and 100.
TEST_F(AlignTest, ModesMoveTheBoxesAndUndoPutsThemBack) {
  // The selection's bounds are 1000..5100 by 300..900. Their middle height is 600, which puts
  // boxes 100 high at 550. Spreading down leaves (600 - 300) / 2 = 150 between boxes and goes by
  // position, not selection order: B, A, C.
  const std::vector<AlignCase> cases = {
      {"tops", 1, {{1000, 300, 1100, 400}, {2000, 300, 2200, 400}, {5000, 300, 5100, 400}}},
      {"tops of the label", 1 | 4096, {{1000, 0, 1100, 100}, {2000, 0, 2200, 100}, {5000, 0, 5100, 100}}},
      {"bottoms", 4, {{1000, 800, 1100, 900}, {2000, 800, 2200, 900}, {5000, 800, 5100, 900}}},
      {"vertical centres", 2, {{1000, 550, 1100, 650}, {2000, 550, 2200, 650}, {5000, 550, 5100, 650}}},
      {"left edges", 16, {{1000, 500, 1100, 600}, {1000, 300, 1200, 400}, {1000, 800, 1100, 900}}},
      {"right edges of the label",
       64 | 4096,
       {{9900, 500, 10000, 600}, {9800, 300, 10000, 400}, {9900, 800, 10000, 900}}},
      {"horizontal centres", 32, {{3000, 500, 3100, 600}, {2950, 300, 3150, 400}, {3000, 800, 3100, 900}}},
      // The selection spans 1000..5100 and the boxes 400 of it: gaps of 1850.
      {"spread across", 128, {{1000, 500, 1100, 600}, {2950, 300, 3150, 400}, {5000, 800, 5100, 900}}},
      // Eight with another bit of its nibble aligns nothing on that axis.
      {"spread down only", 8 | 1, {{1000, 550, 1100, 650}, {2000, 300, 2200, 400}, {5000, 800, 5100, 900}}},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Loops over a copy because RemoveObject changes Objects during the loop.
    for (TObject* o : std::vector<TObject*>(label->Objects.begin(), label->Objects.end())) label->RemoveObject(o, true);
    TRectangle* a = Box("A", {1000, 500, 1100, 600});
    TRectangle* b = Box("B", {2000, 300, 2200, 400});
    TRectangle* c3 = Box("C", {5000, 800, 5100, 900});
    label->AlignSelectedObjects(c.mode);
    EXPECT_EQ(Rects({a, b, c3}), c.expected);
    ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
    std::vector<RECT> back;
    // Looks the boxes up again by name, so the check does not depend on pointers from before the
    // undo.
    for (const char* n : {"A", "B", "C"}) back.push_back(label->FindObjectByName(n)->Rect);
    EXPECT_EQ(back, (std::vector<RECT>{{1000, 500, 1100, 600}, {2000, 300, 2200, 400}, {5000, 800, 5100, 900}}));
  }
}

TEST_F(AlignTest, SpreadingKeepsGapsEqualInsideTheArea) {
  // Widths 100, 200 and 100 across an area 1000 wide: gaps of (1000 - 400) / 2 = 300.
  TRectangle* a = Box("A", {0, 0, 100, 100});
  TRectangle* b = Box("B", {150, 0, 350, 100});
  TRectangle* c = Box("C", {900, 0, 1000, 100});
  // The outer boxes already touch the area's ends, so only B moves: 100 + 300 = 400.
  label->AlignSelectedObjects(128);
  EXPECT_EQ(a->Rect.left, 0);
  EXPECT_EQ(b->Rect.left, 400);
  EXPECT_EQ(c->Rect.left, 900);
}

TEST_F(AlignTest, LockedBoxesStayButCountInTheBoundsAndAnchorsToMovedBoxesAreCleared) {
  TRectangle* locked = Box("L", {100, 200, 300, 400});
  locked->bLocked = true;
  TRectangle* moved = Box("M", {500, 900, 600, 1000});
  TRectangle* follower = Box("F", {700, 700, 800, 800}, false);
  follower->Anchor.HMode = AnchorToObject;
  follower->Anchor.HTarget = "M";
  // The top edge of 200 comes from the locked box; M alone would stay at 900. F loses its
  // horizontal anchor although M moves only vertically.
  label->AlignSelectedObjects(1);
  EXPECT_EQ(locked->Rect.top, 200);
  EXPECT_EQ(moved->Rect.top, 200);
  EXPECT_EQ(follower->Anchor.HMode, AnchorNone);

  // Nothing movable: no change and no undo step.
  moved->bLocked = true;
  const int undoBefore = label->UndoHistory.Count();
  // Left alignment would pull M to 100 if it could move.
  label->AlignSelectedObjects(16);
  EXPECT_EQ(label->UndoHistory.Count(), undoBefore);
  EXPECT_EQ(moved->Rect.left, 500);
}

TEST_F(AlignTest, TheAlignReferenceRectangleWinsOverTheSelection) {
  TRectangle* a = Box("A", {1000, 1000, 1100, 1100});
  label->AlignReference = RECT{200, 300, 4000, 5000};
  // Bottom and right together: 5000 - 100 = 4900 and 4000 - 100 = 3900.
  label->AlignSelectedObjects(4 | 64);
  EXPECT_EQ(a->Rect, (RECT{3900, 4900, 4000, 5000}));
}

TEST_F(AlignTest, TurningTheSelectionIsOneUndoStep) {
  // Unequal sides make the turn visible as swapped width and height.
  TRectangle* a = Box("A", {0, 0, 400, 100});
  const RECT before = a->Rect;
  label->RotateSelection();
  EXPECT_EQ(a->Width(), 100);
  EXPECT_EQ(a->Height(), 400);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(label->FindObjectByName("A")->Rect, before);
}

}  // namespace
