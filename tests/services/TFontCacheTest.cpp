// The font metrics cache: the ring of 32 entries, exact-match lookups and the width table.
#include "services/TFontCache.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Size[1] is derived as twice the size, so 100 gives the pair {100, 200} that lookups must match.
// No test here deletes an entry it has handed to Add.
TFCInfo* Entry(const char* device, const char* face, int32_t size, int charSet = 0, bool bold = false) {
  auto* e = new TFCInfo(device);
  std::snprintf(e->FaceName, sizeof e->FaceName, "%s", face);
  e->Size[0] = size, e->Size[1] = size * 2;
  e->CharSet = charSet;
  e->Bold = bold;
  return e;
}

TEST(TFontCacheTest, NewEntryMarksPrintableCodesUnmeasured) {
  TFCInfo e("Zebra 203");
  EXPECT_EQ(e.DeviceName, "Zebra 203");
  EXPECT_EQ(e.FaceName[0], 0);
  EXPECT_EQ(e.Widths[31].abcB, 0u);
  // Only abcB carries the marker; abcA is 0 from the start and does not tell whether a code was
  // measured.
  EXPECT_EQ(e.Widths[32].abcB, TFCInfo::Unmeasured);
  EXPECT_EQ(e.Widths[255].abcB, TFCInfo::Unmeasured);
  EXPECT_EQ(e.Widths[200].abcA, 0);
  // The widest measurement of a character stays.
  e.Fill('A', ABC{1, 10, 2});
  // 8 is narrower than the stored 10, so abcB stays; 12 is wider and takes over together with its
  // abcA of 2.
  e.Fill('A', ABC{0, 8, 1});
  EXPECT_EQ(e.Widths['A'].abcB, 10u);
  e.Fill('A', ABC{2, 12, 0});
  EXPECT_EQ(e.Widths['A'].abcA, 2);
  EXPECT_EQ(e.Widths['A'].abcB, 12u);
}

TEST(TFontCacheTest, LookupNeedsEveryKeyToMatchExactly) {
  TFontCache cache;
  cache.Add(Entry("P1", "Arial", 100, 0, false));
  cache.Add(Entry("P1", "Arial", 100, 0, true));
  const int32_t size[2] = {100, 200};
  const int32_t other[2] = {100, 201};
  // The two entries differ only in boldness, so the slots show that this flag decides. The failing
  // lookups each change one key of the lookup for slot 0.
  EXPECT_EQ(cache.Find("P1", "Arial", size, 0, true, false), cache.Slot(1));
  EXPECT_EQ(cache.Find("P1", "Arial", size, 0, false, false), cache.Slot(0));
  EXPECT_EQ(cache.Find("P1", "arial", size, 0, false, false), nullptr);  // letter case counts
  EXPECT_EQ(cache.Find("p1", "Arial", size, 0, false, false), nullptr);
  EXPECT_EQ(cache.Find("P1", "Arial", other, 0, false, false), nullptr);
  EXPECT_EQ(cache.Find("P1", "Arial", size, 238, false, false), nullptr);
  EXPECT_EQ(cache.Find("P1", "Arial", size, 0, false, true), nullptr);
}

TEST(TFontCacheTest, TheThirtyThirdEntryReplacesTheOldestAndClearStartsOver) {
  TFontCache cache;
  const int32_t s0[2] = {0, 0};
  // Sizes 0 to 32 are 33 entries for 32 slots: the last goes into slot 0 over the first, and the
  // position moves on to 1.
  for (int i = 0; i < 33; ++i) cache.Add(Entry("P", "Face", i));
  EXPECT_EQ(cache.Count(), 32);
  EXPECT_EQ(cache.Position(), 1);
  EXPECT_EQ(cache.Find("P", "Face", s0, 0, false, false), nullptr);  // the first one went
  const int32_t s32[2] = {32, 64};
  EXPECT_EQ(cache.Find("P", "Face", s32, 0, false, false), cache.Slot(0));
  // This entry is now the oldest and must still be found, since one entry too many costs just one.
  const int32_t s1[2] = {1, 2};
  EXPECT_NE(cache.Find("P", "Face", s1, 0, false, false), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.Position(), 0);
  // Goes into slot 0, not slot 1 where the ring stood before Clear.
  cache.Add(Entry("P", "Again", 5));
  EXPECT_EQ(std::string(cache.Slot(0)->FaceName), "Again");
  EXPECT_EQ(cache.Position(), 1);
}

}  // namespace
