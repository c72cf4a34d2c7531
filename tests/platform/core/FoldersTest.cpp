// Whether a file can be made at a path as far as its folders go: not where a folder stands, and
// only in a folder that exists.
#include "platform/core/Folders.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/KadroFixture.h"

namespace {

class FoldersTest : public kadro::test::KadroTest {};

TEST_F(FoldersTest, AFileCanStandOnlyInAnExistingFolderAndNotOnAFolder) {
  std::filesystem::create_directories(InHome("out"));
  const struct {
    std::string path;
    bool stands;
  } cases[] = {
      {InHome("out/labels.pdf"), true},
      {InHome("out"), false},                  // a folder
      {InHome("missing/labels.pdf"), false},   // no such folder
      {"/labels.pdf", true},                   // in the root
      {"labels.pdf", true},                    // in the working folder
  };
  for (const auto& c : cases) EXPECT_EQ(kadro::platform::FileCanStandAt(c.path), c.stands) << c.path;
}

}  // namespace
