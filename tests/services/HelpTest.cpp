/*
 * Drives ShowHelp with lambdas in place of the two help viewers, so requests can be recorded and
 * refused at will. The viewers, the help path and the main window are globals that ShowHelp reads.
 */
#include "services/Help.h"
#include "services/ErrorReport.h"
#include "services/GlobalServices.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

class HelpTest : public kadro::test::KadroTest {};

TEST_F(HelpTest, HelpMapsCommandsAndRetriesAMissingTopic) {
  std::vector<std::pair<UINT, uintptr_t>> asked;
  HelpFilePath = "qbeng.chm";
  HtmlHelpDll = std::make_unique<THtmlHelpDll>([&](HWND, const std::string& file, UINT cmd, uintptr_t data) {
    EXPECT_EQ(file, "qbeng.chm");
    asked.push_back({cmd, data});
    // Refusing 4711 makes ShowHelp ask again with topic 9999999, which is accepted; the first call
    // therefore returns true and leaves two entries in asked.
    return data != 4711;  // the file lacks topic 4711
  });
  EXPECT_TRUE(ShowHelp(0, HELP_CONTEXT, 4711));
  EXPECT_TRUE(ShowHelp(0, HELP_FINDER, 0));
  EXPECT_TRUE(ShowHelp(0, HELP_QUIT, 0));
  EXPECT_TRUE(ShowHelp(0, HELP_WM_HELP, 3));
  const std::vector<std::pair<UINT, uintptr_t>> expected = {
      {HH_HELP_CONTEXT, 4711}, {HH_HELP_CONTEXT, 9999999}, {HH_DISPLAY_TOC, 0}, {HH_CLOSE_ALL, 0}, {HH_TP_HELP_WM_HELP, 3}};
  EXPECT_EQ(asked, expected);
  HtmlHelpDll.reset();
  // Without the HTML viewer help goes to WinHelp with the main window.
  HelpMainWindow = 77;
  HWND seen = 0;
  WinHelpCall = [&](HWND w, const std::string&, UINT, uintptr_t) { seen = w; return false; };
  EXPECT_FALSE(ShowHelp(0, HELP_CONTEXT, 1));
  EXPECT_EQ(seen, 77u);
  WinHelpCall = nullptr;
  HelpMainWindow = 0;
}

}  // namespace
