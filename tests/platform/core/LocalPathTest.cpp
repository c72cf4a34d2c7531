/*
 * Checks how Windows paths are turned into local ones, first as pure text and then against folders
 * on disk. ToLocalPath changes separators and replaces the drive letter, taking the drive's folder
 * from a KADRO_DRIVE_ variable if one is set. ResolveLocalPath also matches names on disk whatever
 * their case. The variables belong to the whole process, so the tests clear those they depend on
 * or set.
 */
#include "platform/core/LocalPath.h"

#include "platform/core/Folders.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kadro::platform::ResolveLocalPath;
using kadro::platform::ToLocalPath;

TEST(LocalPath, WindowsPathsBecomeLocalOnes) {
  // With this variable set, C: would stand for its folder and not for the root that the cases
  // expect.
  unsetenv("KADRO_DRIVE_C");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\labels\\logo.bmp", "/labels/logo.bmp"},
               {"c:/labels/logo.bmp", "/labels/logo.bmp"},
               {"C:logo.bmp", "/logo.bmp"},
               {"..\\graphics\\a.bmp", "../graphics/a.bmp"},
               {"\\\\server\\share\\a.bmp", "/server/share/a.bmp"},
               {"\\labels\\a.bmp", "/labels/a.bmp"},
               {"/home/u/a\\b.bmp", "/home/u/a\\b.bmp"},
               {"logo.bmp", "logo.bmp"},
               {"", ""}};
  // A path that starts with a slash is already local, so the backslash in "/home/u/a\b.bmp" stays
  // as part of the name.
  for (const auto& c : cases) EXPECT_EQ(ToLocalPath(c.in), c.out) << c.in;
  EXPECT_TRUE(kadro::platform::IsWindowsPath("D:\\x"));
  EXPECT_TRUE(kadro::platform::IsWindowsPath("a\\b"));
  EXPECT_FALSE(kadro::platform::IsWindowsPath("/a\\b"));
  EXPECT_FALSE(kadro::platform::IsWindowsPath("a/b"));
}

TEST(LocalPath, DriveLettersFollowTheirVariables) {
  setenv("KADRO_DRIVE_D", "/mnt/data", 1);
  EXPECT_EQ(ToLocalPath("D:\\Data\\sales.mdb"), "/mnt/data/Data/sales.mdb");
  EXPECT_EQ(ToLocalPath("d:\\Data"), "/mnt/data/Data");
  unsetenv("KADRO_DRIVE_D");
}

using LocalPathFiles = kadro::test::KadroTest;

TEST_F(LocalPathFiles, MissingPartsAreFoundWithoutRegardToCase) {
  const std::string file = WriteFile(Home() + "/Labels/Shop/Logo.BMP", "x");
  setenv("KADRO_DRIVE_C", Home().c_str(), 1);
  // C: becomes the home folder, then "labels", "SHOP" and "logo.bmp" are matched to "Labels",
  // "Shop" and "Logo.BMP".
  EXPECT_EQ(ResolveLocalPath("C:\\labels\\SHOP\\logo.bmp"), file);
  EXPECT_EQ(ResolveLocalPath("C:\\Labels\\Shop\\Logo.BMP"), file);
  // Nothing found: the plain local form.
  EXPECT_EQ(ResolveLocalPath("C:\\labels\\other\\logo.bmp"), Home() + "/labels/other/logo.bmp");
  unsetenv("KADRO_DRIVE_C");
}

}  // namespace
