#include "labelsetup/TPaperList.h"

#include <gtest/gtest.h>

namespace {

TEST(PaperList, StandardSizesSnapWithinOneMillimetre) {
  struct Case {
    int id;
    TPaperSize reported;
    TPaperSize listed;
  };
  const Case cases[] = {
      {9, {2100, 2965}, {2100, 2970}},  // A4 reported 0.5 mm short
      {9, {2100, 2955}, {2100, 2955}},  // 1.5 mm off: the driver's size stays
      {9, {2091, 2979}, {2100, 2970}},  // 0.9 mm either way
      {9, {2090, 2960}, {2090, 2960}},  // exactly 1 mm: stays
      {1, {2160, 2790}, {2159, 2794}},
      {40, {2159, 3050}, {2159, 3048}},
      {41, {2100, 2965}, {2100, 2965}},  // not a standard id
      {256, {1000, 500}, {1000, 500}},
      {0, {2100, 2965}, {2100, 2965}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TPaperList::SnapToStandard(c.id, c.reported), c.listed) << c.id;
}

TEST(PaperList, BuildsFromTheDriverAndSelectsTheDevModePaper) {
  TPaperList list;
  const int selected = list.Build({9, 256, 1}, {{2100, 2965}, {0, 0}, {2159, 2794}},
                                  {"A4", "user size", "Letter"}, 256, {1040, 600});
  EXPECT_EQ(selected, 1);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Sizes[0], (TPaperSize{2100, 2970}));
  // The user-defined entry takes the DEVMODE's size.
  EXPECT_EQ(list.Sizes[1], (TPaperSize{1040, 600}));
  EXPECT_TRUE(list.IsUserDefined(1));
  EXPECT_TRUE(list.IsUserDefinedStrict(1));
  EXPECT_FALSE(list.IsStandard(1));
  EXPECT_TRUE(list.IsStandard(0));
  EXPECT_EQ(list.FirstUserDefined(), 1);

  // A standard DEVMODE paper: that entry, its size untouched by the DEVMODE's.
  EXPECT_EQ(list.Build({9, 256, 9}, {{2100, 2965}, {0, 0}, {2100, 2970}}, {"A4", "User", "A4 2"},
                       9, {1, 1}),
            2);  // the last match wins
  EXPECT_EQ(list.Sizes[2], (TPaperSize{2100, 2970}));
  // A capital in the name fails only the strict test.
  EXPECT_TRUE(list.IsUserDefined(1));
  EXPECT_FALSE(list.IsUserDefinedStrict(1));
  // No match: the first entry.
  EXPECT_EQ(list.Build({9}, {{2100, 2970}}, {"A4"}, 5, {1, 1}), 0);
  EXPECT_EQ(list.FirstUserDefined(), -1);
}

TEST(PaperList, NoDriverListGivesTheDevModePaperAsCustom) {
  TPaperList list;
  EXPECT_EQ(list.Build({}, {}, {}, 256, {1040, 600}), 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Names[0], "Custom");
  EXPECT_EQ(list.Ids[0], 256);
  EXPECT_EQ(list.Sizes[0], (TPaperSize{1040, 600}));
  // Ids without names count as no list.
  EXPECT_EQ(list.Build({9, 1}, {{2100, 2970}, {2159, 2794}}, {}, 9, {2100, 2970}), 0);
  EXPECT_EQ(list.Names, std::vector<std::string>{"Custom"});
  EXPECT_TRUE(list.IsStandard(0));
}

}  // namespace
