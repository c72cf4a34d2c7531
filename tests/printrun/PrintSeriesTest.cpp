#include <gtest/gtest.h>

#include "tests/printrun/PrintRunFixture.h"

namespace {

// A series through our label driver: the job's byte stream on the port, one picture per label,
// the counter stepping label by label, and the counter left where the next run goes on.
TEST_F(PrintRunTest, ASeriesThroughTheLabelDriverGivesOnePicturePerLabel) {
  MakeLabel();
  ASSERT_TRUE(Print(10)) << lastError;
  EXPECT_EQ(options.PrintedCount, 10);
  const std::string stream = ReadFile(Port());
  ASSERT_FALSE(stream.empty());
  EXPECT_FALSE(std::filesystem::exists(Port() + ".part"));
  for (int n = 1; n <= 10; ++n) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "CODE-128:%06d", n);
    EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{expected}) << n;
  }
  EXPECT_FALSE(std::filesystem::exists(Picture(11)));
  EXPECT_EQ(counter->Value.Narrow(), "000011");
}

}  // namespace
