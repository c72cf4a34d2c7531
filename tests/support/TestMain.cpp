// The main of every test program: the whole process runs in a home folder of its own, so no
// test can touch the user's settings, and text is measured with the tests' own fonts.
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  const std::string home = kadro::test::MakeTempFolder("kadro-tests-");
  ::setenv("KADRO_HOME", home.c_str(), 1);
  const std::string fonts = std::string(KADRO_TEST_SUPPORT_DIR) + "/fonts.conf";
  if (std::filesystem::exists(fonts)) {
    // The font cache goes into the build tree, never into the user's cache.
    ::setenv("XDG_CACHE_HOME", (std::string(KADRO_BUILD_DIR) + "/test-cache").c_str(), 1);
    ::setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
  }
  ::setenv("TZ", "UTC", 1);
  // No print queue of the machine's scheduler may show up among a test's printers: a test that
  // wants a scheduler starts its own and points CUPS_SERVER at it.
  ::setenv("CUPS_SERVER", (home + "/no-print-scheduler.sock").c_str(), 1);
  // The tests run without display even on a desktop; the display's own tests open theirs.
  ::setenv("KADRO_BACKEND", "headless", 1);
  ::testing::InitGoogleMock(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}
