// Picture and system helpers: packed bitmap blocks, the image-library wrappers, help, gradients.
#include "services/ErrorReport.h"
#include "services/GlobalServices.h"
#include "services/PictureHelpers.h"
#include "services/GradientFill.h"
#include "services/Help.h"
#include "services/ProjectRCVersion.h"
#include "services/TIStockManagerProxy.h"
#include "services/TNTSecurity.h"
#include "services/WaitCursor.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

class PictureHelpersTest : public kadro::test::KadroTest {};

TDib Sample() {
  TDib dib(3, 2, 24);
  dib.SetPixel(0, 0, RGB(255, 0, 0));
  dib.SetPixel(2, 1, RGB(0, 0, 255));
  return dib;
}

TEST_F(PictureHelpersTest, PackedBlockHasTheFileHeaderBeforeTheDib) {
  const TDib dib(2, 2, 1);
  const auto block = DibToPackedBmp(dib);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->size(), 14 + 40 + 8 + 8);
  const std::vector<uint8_t> header = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(block->begin(), block->begin() + 14), header);
  EXPECT_TRUE(std::equal(dib.Packed().begin(), dib.Packed().end(), block->begin() + 14));
}

TEST_F(PictureHelpersTest, TransformsGiveNewPictures) {
  const TDib dib = Sample();
  auto m = MirrorDib(dib, 3);  // both ways
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetPixel(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(m->GetPixel(0, 0), RGB(0, 0, 255));
  auto h = MirrorDib(dib, 1);
  EXPECT_EQ(h->GetPixel(2, 0), RGB(255, 0, 0));
  auto t = TransformDib(dib, 90.9, 0, 0);  // the angle is truncated to 90
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(), 2);
  EXPECT_EQ(t->GetPixel(0, 2), RGB(255, 0, 0));
  auto b = AdjustDibBrightness(dib, 100);
  EXPECT_EQ(b->GetPixel(1, 1), RGB(100, 100, 100));
}

TEST_F(PictureHelpersTest, SaveAndLoadThroughTheLibrary) {
  const TDib dib = Sample();
  const std::string png = InHome("pic.png"), pcx = InHome("pic.pcx");
  ASSERT_TRUE(SaveDib(dib, png, false, 0, 0));
  auto back = LoadDib(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib.Packed());
  ASSERT_TRUE(SaveDib(dib, pcx, true, 2, 0));
  EXPECT_EQ(LoadDib(pcx)->GetPixel(2, 1), RGB(0, 0, 255));
  EXPECT_FALSE(SaveDib(dib, InHome("no/such/folder/x.png"), false, 0, 0));
  EXPECT_EQ(LoadDib(InHome("missing.bmp")), nullptr);
  WriteFile(InHome("cut.png"), ReadFile(png).substr(0, 30));
  EXPECT_EQ(LoadDib(InHome("cut.png")), nullptr);
}

TEST_F(PictureHelpersTest, HelpMapsCommandsAndRetriesAMissingTopic) {
  std::vector<std::pair<UINT, uintptr_t>> asked;
  HelpFilePath = "qbeng.chm";
  HtmlHelpDll = std::make_unique<THtmlHelpDll>([&](HWND, const std::string& file, UINT cmd, uintptr_t data) {
    EXPECT_EQ(file, "qbeng.chm");
    asked.push_back({cmd, data});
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

TEST_F(PictureHelpersTest, GradientRunsFromTheTopColourToTheBottomColour) {
  TRecordingDC dc(TDeviceCaps::Screen());
  FillGradient(dc, RECT{10, 10, 50, 110}, RGB(0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dc.CallsNamed("GradientFill").size(), 1u);
  const COLORREF top = dc.GetPixel(30, 10), mid = dc.GetPixel(30, 60), bottom = dc.GetPixel(30, 109);
  EXPECT_LT(GetRValue(top), 10);
  EXPECT_GT(GetRValue(bottom), 245);
  EXPECT_NEAR(GetRValue(mid), 128, 8);
  EXPECT_EQ(dc.GetPixel(30, 111), RGB(255, 255, 255));  // nothing below the rectangle
  EXPECT_NE(dc.GetPixel(9, 60), RGB(255, 255, 255));  // the gradient starts one pixel before the rectangle
  EXPECT_EQ(dc.GetPixel(8, 60), RGB(255, 255, 255));
}

TEST_F(PictureHelpersTest, WaitCursorVersionAndStockManagerWithoutAServer) {
  BeginWaitCursor();
  EXPECT_EQ(CurrentCursor(), TCursorShape::Wait);
  EndWaitCursor();
  EXPECT_EQ(CurrentCursor(), TCursorShape::Arrow);
  ProjectRCVersion v;
  const char* version = nullptr;
  ASSERT_TRUE(v.GetProductVersion(version));
  EXPECT_EQ(std::string(version).substr(0, 4), "2.0.");
  long build = -1;
  EXPECT_TRUE(v.GetBuildNumber(build));
  EXPECT_GE(build, 0);
  EXPECT_EQ(InitStockManager(), -666);  // no stock-manager server is registered
  TNTSecurity security;
  DWORD rights = 0;
  const std::string file = WriteFile(InHome("rights.txt"), "x");
  ASSERT_TRUE(security.GetEffectiveRights(file, rights));
  EXPECT_TRUE(rights & TNTSecurity::ReadRight);
  EXPECT_FALSE(security.GetEffectiveRights(InHome("none"), rights));
}

}  // namespace
