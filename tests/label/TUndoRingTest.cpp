// The order of the label's undo steps: at most 20 are kept, an undo walks back and a redo forward,
// a new step drops what could have been redone, and a step abandoned before it was committed
// leaves no trace (also when it pushed out the oldest step of a full ring); a tentative step
// taken back leaves the ring as it was, what could be redone and the oldest step included.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "label/TUndoRing.h"
#include "objects/TUndoData.h"

namespace {

// Records a step whose kind tells the steps apart.
void Record(TUndoRing& ring, int kind) {
  ring.DropRedoable();
  ring.Open(std::make_unique<TUndoData>(nullptr, kind));
  ring.Commit();
}

TEST(UndoRingTest, KeepsTheLastTwentyStepsAndWalksBackAndForth) {
  TUndoRing ring;
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_EQ(ring.Newest(), nullptr);
  for (int kind = 1; kind <= 25; ++kind) Record(ring, kind);
  EXPECT_EQ(ring.Count(), TUndoRing::Slots);
  EXPECT_EQ(ring.Newest()->Kind, 25);

  // Undo walks back from the newest step; only twenty are there.
  for (int kind = 25; kind >= 6; --kind) {
    ASSERT_TRUE(ring.CanUndo()) << kind;
    EXPECT_EQ(ring.Take(true)->Kind, kind);
  }
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_EQ(ring.Undone(), 20);

  // Redo comes forward again, in order.
  ring.MarkRedone();
  EXPECT_EQ(ring.Take(false)->Kind, 6);
  ring.MarkRedone();
  EXPECT_EQ(ring.Take(false)->Kind, 7);
  EXPECT_EQ(ring.Undone(), 18);

  // A new step drops the eighteen that could have been redone.
  Record(ring, 99);
  EXPECT_EQ(ring.Count(), 3);
  EXPECT_FALSE(ring.CanRedo());
  EXPECT_EQ(ring.Take(true)->Kind, 99);
  EXPECT_EQ(ring.Take(true)->Kind, 7);
  EXPECT_EQ(ring.Take(true)->Kind, 6);
  EXPECT_FALSE(ring.CanUndo());
}

TEST(UndoRingTest, AnAbandonedStepLeavesNoTrace) {
  TUndoRing ring;
  Record(ring, 1);
  ring.Open(std::make_unique<TUndoData>(nullptr, 2));
  ring.Abandon();
  EXPECT_EQ(ring.Count(), 1);
  EXPECT_EQ(ring.Newest()->Kind, 1);

  // In a full ring the opened step has already taken the oldest one's place: that one is gone.
  for (int kind = 2; kind <= 20; ++kind) Record(ring, kind);
  ring.Open(std::make_unique<TUndoData>(nullptr, 21));
  ring.Abandon();
  EXPECT_EQ(ring.Count(), 19);
  EXPECT_EQ(ring.Newest()->Kind, 20);
  int walked = 0;
  while (ring.CanUndo()) {
    EXPECT_EQ(ring.Take(true)->Kind, 20 - walked);
    ++walked;
  }
  EXPECT_EQ(walked, 19);

  ring.Clear();
  EXPECT_EQ(ring.Count(), 0);
  EXPECT_FALSE(ring.CanRedo());
}

// The kinds of the steps an undo walk meets, newest first, then what a redo walk meets.
std::pair<std::vector<int>, std::vector<int>> Walk(TUndoRing& ring) {
  std::vector<int> back, forth;
  const int undone = ring.Undone();
  while (ring.CanUndo()) back.push_back(ring.Take(true)->Kind);
  while (ring.Undone() > undone) {
    ring.MarkRedone();
    forth.push_back(ring.Take(false)->Kind);
  }
  return {back, forth};
}

TEST(UndoRingTest, ATentativeStepTakenBackLeavesTheRingAsItWas) {
  struct Case {
    const char* name;
    int steps, undone;
  };
  for (const Case& c : {Case{"empty", 0, 0}, Case{"two steps", 2, 0}, Case{"two undone of five", 5, 2},
                        Case{"all undone", 3, 3}, Case{"full", 20, 0}, Case{"full, one undone", 20, 1}}) {
    SCOPED_TRACE(c.name);
    TUndoRing ring, same;
    for (int kind = 1; kind <= c.steps; ++kind) Record(ring, kind), Record(same, kind);
    for (int i = 0; i < c.undone; ++i) ring.Take(true), same.Take(true);

    ring.BeginTentative();
    Record(ring, 99);
    EXPECT_EQ(ring.Newest()->Kind, 99);
    ring.Retract();
    EXPECT_EQ(ring.Count(), same.Count());
    EXPECT_EQ(ring.Undone(), same.Undone());
    EXPECT_EQ(Walk(ring), Walk(same));
  }
}

TEST(UndoRingTest, ATentativeStepIsAnOrdinaryOneOnceTheRingIsUsedAgain) {
  TUndoRing ring;
  Record(ring, 1);
  // Another step after it: taking back now takes nothing.
  ring.BeginTentative();
  Record(ring, 2);
  Record(ring, 3);
  ring.Retract();
  EXPECT_EQ(Walk(ring).first, (std::vector<int>{3, 2, 1}));

  // An undo after it: the step stays, and can be redone.
  TUndoRing other;
  Record(other, 1);
  other.BeginTentative();
  Record(other, 2);
  other.Take(true);
  other.Retract();
  EXPECT_EQ(other.Count(), 2);
  EXPECT_TRUE(other.CanRedo());
}

}  // namespace
