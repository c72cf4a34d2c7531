// The variable list: newest first, readers that keep a stored order, equality by ID, and the
// helpers that number and name variables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/KadroFixture.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace {

class TVarsTest : public kadro::test::KadroTest {
 protected:
  // An owning list: the variables go with it.
  TVars list{nullptr, true};
  TVar* Make(int id, const std::string& name = std::string()) {
    auto* v = new TVar(nullptr, id);
    v->LongName = name;
    return v;
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (TVar* v : list) ids.push_back(v->ID);
    return ids;
  }
};

TEST_F(TVarsTest, AddPutsInFrontAppendAndInsertKeepAStoredOrder) {
  list.Add(Make(1));
  list.Add(Make(2));
  EXPECT_EQ(Ids(), (std::vector<int>{2, 1}));
  list.Append(Make(3));
  list.Insert(1, Make(4));
  list.Insert(99, Make(5));  // past the end: at the back
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 1, 3, 5}));
  // No test for duplicates.
  list.Add(Make(2));
  EXPECT_EQ(list.Size(), 6u);
}

TEST_F(TVarsTest, DetachTakesTheFirstElementWithTheSameIdWhateverObjectItIs) {
  TVar* back = Make(7, "back");
  TVar* front = Make(7, "front");
  list.Add(back);
  list.Add(front);
  list.Add(Make(8));
  // Another object with the ID stands for it.
  TVar probe(nullptr, 7);
  EXPECT_EQ(list.Find(&probe), front);
  EXPECT_EQ(FindVarByID(list, 7), front);
  EXPECT_TRUE(list.Detach(&probe, false));
  EXPECT_EQ(Ids(), (std::vector<int>{8, 7}));
  EXPECT_EQ(list.Find(&probe), back);
  delete front;
  // The owning list destroys what it detaches when asked.
  EXPECT_TRUE(list.DetachID(7, true));
  EXPECT_FALSE(list.DetachID(7, true));
  EXPECT_FALSE(list.Detach(nullptr, true));
  EXPECT_EQ(Ids(), (std::vector<int>{8}));
  // Remove takes out this very object only.
  TVar* other = Make(8);
  EXPECT_FALSE(list.Remove(other, false));
  delete other;
  EXPECT_EQ(list.Size(), 1u);
}

TEST_F(TVarsTest, NumbersAndNamesAreTheFirstFreeOnes) {
  EXPECT_EQ(NextFreeVarID(list, 0), 1);
  for (int id : {1, 2, 4}) list.Add(Make(id, "V" + std::to_string(id)));
  EXPECT_EQ(NextFreeVarID(list, 0), 3);
  EXPECT_EQ(NextFreeVarID(list, 3), 5);
  TVars other(nullptr, true);
  other.Add(Make(3));
  EXPECT_EQ(FindFreeVarID(list, other, 0), 5);

  list.Add(Make(5, "Batch"));
  list.Add(Make(6, "batch2"));
  EXPECT_EQ(MakeUniqueVarName(list, "Batch"), "Batch3");
  EXPECT_EQ(MakeUniqueVarName(list, "Fresh"), "Fresh");
  // The excluded ID skips one variable; -1 excludes only unnumbered ones.
  EXPECT_EQ(FindVarByName(list, "BATCH", 5), nullptr);
  EXPECT_EQ(FindVarByName(list, "BATCH", -1)->ID, 5);
  list.Add(Make(-1, "Loose"));
  EXPECT_EQ(FindVarByName(list, "loose", -1), nullptr);
  // A unique name stays clear of every name, an unnumbered variable's too.
  EXPECT_EQ(MakeUniqueVarName(list, "LOOSE"), "LOOSE2");
}

}  // namespace
