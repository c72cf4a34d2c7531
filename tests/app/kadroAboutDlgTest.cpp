#include "app/kadroAboutDlg.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutVersion, VersionTextsAsShown) {
  const struct {
    const char* version;
    const char* shown;
  } cases[] = {
      {"4.0 2010", "4 2010"}, {"1.2.0", "1.2"}, {"3.0.0", "3.0"}, {"5.1", "5.1"}, {"", ""}, {"2.0 7.0", "2 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(AboutVersion(c.version), c.shown) << c.version;
}

TEST(AboutVersion, TheBuildPartWeighsBuildAgainstDistribution) {
  const struct {
    std::optional<long> build;
    const char* distribution;
    const char* line;
  } cases[] = {
      {120, "1.2.130", "1.2 (Build 130)"},
      {120, "1.2.110", "1.2 (Build 120.110)"},
      {120, "", "1.2 (Build 120)"},
      {120, "1.2.120", "1.2 (Build 120)"},
      {120, "125", "1.2 (Build 125)"},
      {std::nullopt, "1.2.130", "1.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(AboutVersionLine("1.2.0", c.build, c.distribution, "Build"), c.line) << c.distribution;
  EXPECT_EQ(DistributionNumber(""), -1);
  EXPECT_EQ(DistributionNumber("7.x"), 0);
}

}  // namespace
