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

#include "platform/framework/SysColors.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/WinGdi.h"
#include "services/TRegProfile.h"
#include "tests/support/KadroFixture.h"

namespace {

class AboutPictureTest : public kadro::test::KadroTest {};

// Ink of a colour family in the rows [top, bottom) and columns from x0 on; the ground (white, or
// the button's face where no product picture covers it) is no ink.
int InkRows(const TBitmap& bits, int top, int bottom, int x0, bool blue) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = x0; x < 500; ++x) {
      const COLORREF c = bits.GetPixel(x, y) & 0xFFFFFF;
      if (c == 0xFFFFFF || c == face) continue;
      const bool blueish = GetBValue(c) > 128 && GetRValue(c) < 128;
      n += blueish == blue;
    }
  return n;
}

TEST_F(AboutPictureTest, TextsStandInRowsFromTheBottomUpWithTheLinkUnderThem) {
  TRegProfile("Special", true, false).SetString("WebAddress", "https://labels.example/");
  kadroAboutDlg dialog(nullptr, nullptr);
  TAboutBitmap& picture = dialog.Picture();
  EXPECT_EQ(picture.WebHost, "labels.example");
  picture.MoveWindow(0, 0, 500, 400);
  picture.Texts[TAboutBitmap::ProductName] = "Zarezur Ida";
  picture.Texts[TAboutBitmap::VersionLine] = "5 2010";
  picture.Texts[TAboutBitmap::ClosingText] = "Closing";

  TBitmap bits(500, 400);
  TMemoryDC dc;
  dc.SelectObject(bits);
  dc.PatBlt(0, 0, 500, 400, WHITENESS);
  picture.Paint(dc, true, RECT{0, 0, 500, 400});

  // The link at the bottom minus 20, in blue; it is what a click hits.
  EXPECT_GT(InkRows(bits, 380, 398, 170, true), 0);
  EXPECT_EQ(picture.LinkRect.left, 170);
  EXPECT_EQ(picture.LinkRect.top, 380);
  EXPECT_GT(picture.LinkRect.right, 170);
  // One step up the closing text; with no legal line, the name line two steps above that.
  EXPECT_GT(InkRows(bits, 362, 378, 170, false), 0);
  EXPECT_EQ(InkRows(bits, 344, 360, 0, false), 0);
  EXPECT_GT(InkRows(bits, 322, 342, 170, false), 0);
  // Nothing left of the text column, nothing above the name line.
  EXPECT_EQ(InkRows(bits, 0, 400, 0, false) - InkRows(bits, 0, 400, 170, false), 0);
  EXPECT_EQ(InkRows(bits, 0, 320, 0, false), 0);
}

}  // namespace

#include "app/kadroApp.h"
#include "platform/framework/TModule.h"
#include "services/ProjectRCVersion.h"

namespace {

// The box names the product as the main window's title bar does, from the build's version block.
TEST_F(AboutPictureTest, TheBoxNamesTheProductAsTheMainWindowsTitleDoes) {
  auto module = TModule::LoadLanguageModule("RESENG.DLL");
  ASSERT_TRUE(module->IsLoaded());
  kadroAboutDlg dialog(nullptr, module.get());
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.Picture().Texts[TAboutBitmap::ProductName], std::string(AppName));
  EXPECT_EQ(std::string(AppName), "kadro");
  EXPECT_NE(dialog.GetCaption().find(AppName), std::string::npos) << dialog.GetCaption();
  // The picture takes no focus: OK has it, and Enter presses it.
  EXPECT_EQ(TWindow::GetFocus(), dialog.ChildWithId(IDOK));
  ProjectRCVersion block;
  const char* version = nullptr;
  ASSERT_TRUE(block.GetProductVersion(version));
  EXPECT_EQ(dialog.Picture().Texts[TAboutBitmap::VersionLine].rfind(AboutVersion(version).substr(0, 3), 0), 0u)
      << dialog.Picture().Texts[TAboutBitmap::VersionLine];
  dialog.Destroy();
}

}  // namespace

namespace {

// The pointer shows the hand over the drawn address and the arrow anywhere else on the picture;
// the box carries the program's icon.
TEST_F(AboutPictureTest, ThePointerBecomesAHandOverTheAddressOnly) {
  TRegProfile("Special", true, false).SetString("WebAddress", "https://labels.example/");
  auto module = TModule::LoadLanguageModule("RESENG.DLL");
  ASSERT_TRUE(module->IsLoaded());
  kadroAboutDlg dialog(nullptr, module.get());
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetIconId(), 1001u);
  TAboutBitmap& picture = dialog.Picture();
  TBitmap bits(500, 400);
  TMemoryDC dc;
  dc.SelectObject(bits);
  picture.Paint(dc, true, RECT{0, 0, 500, 400});
  const RECT link = picture.LinkRect;
  ASSERT_GT(link.right, link.left);
  const struct {
    POINT at;
    unsigned cursor;
  } cases[] = {
      {{(link.left + link.right) / 2, (link.top + link.bottom) / 2}, IDC_HAND},
      {{link.left + 1, link.top + 1}, IDC_HAND},
      {{link.left - 5, (link.top + link.bottom) / 2}, IDC_ARROW},
      {{link.right + 5, (link.top + link.bottom) / 2}, IDC_ARROW},
      {{250, 100}, IDC_ARROW},
  };
  for (const auto& c : cases) {
    kadro::platform::NoteCursorPos(picture.ClientToScreen(c.at));
    picture.HandleMessage(WM_SETCURSOR, picture.GetHandle(), static_cast<LPARAM>(MAKELONG(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(TCursor::Current().StandardId(), c.cursor) << c.at.x << "," << c.at.y;
  }
  dialog.Destroy();
}

}  // namespace

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// With no address set for the installation, the box still shows the maker's address at the
// bottom as a link, and a click on it hands the maker's page to the desktop's opener.
TEST_F(AboutPictureTest, TheMakersAddressShowsAndOpensWithoutASetting) {
  const std::string bin = ProgramsOnlyFromHome();
  WriteProgram(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$*\" > \"$KADRO_HOME/opened\"\n");
  auto module = TModule::LoadLanguageModule("RESENG.DLL");
  kadroAboutDlg dialog(nullptr, module.get());
  ASSERT_TRUE(dialog.Create());
  TAboutBitmap& picture = dialog.Picture();
  EXPECT_EQ(picture.WebHost, "kadro.invalid");
  TBitmap bits(500, 400);
  TMemoryDC dc;
  dc.SelectObject(bits);
  dc.PatBlt(0, 0, 500, 400, WHITENESS);
  picture.Paint(dc, true, RECT{0, 0, 500, 400});
  EXPECT_GT(InkRows(bits, 380, 398, 170, true), 0);
  const RECT link = picture.LinkRect;
  ASSERT_GT(link.right, link.left);
  const LPARAM at = MAKELONG((link.left + link.right) / 2, (link.top + link.bottom) / 2);
  picture.HandleMessage(WM_LBUTTONDOWN, 0, at);
  for (int i = 0; i < 200 && ReadFile(InHome("opened")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadFile(InHome("opened")), "https://kadro.invalid/Redirect?Id=2&Link=");
  dialog.Destroy();
}

}  // namespace
