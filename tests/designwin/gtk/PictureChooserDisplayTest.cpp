// Inserting a picture on a display as a person does it: the picture tool from the Insert menu, a
// click on the label, Browse... in the picture wizard; the platform's file chooser opens in the
// user's picture folder and lists the picture placed there with its preview; Return takes it and
// Finish puts it on the label.
#include "services/TRegProfile.h"
#include "tests/designwin/gtk/ExampleOnDisplay.h"

namespace {

class PictureChooserDisplayTest : public kadro::test::ExampleOnDisplayTest {
 protected:
  static bool Red(COLORREF c) { return GetRValue(c) > 220 && GetGValue(c) < 40 && GetBValue(c) < 40; }
  static bool Blue(COLORREF c) { return GetBValue(c) > 220 && GetRValue(c) < 40 && GetGValue(c) < 40; }
};

TEST_F(PictureChooserDisplayTest, TheChooserOpensInThePictureFolderAndItsPictureGoesOnTheLabel) {
  const std::string folder = InHome("my pictures");
  std::filesystem::create_directories(folder);
  ASSERT_EQ(Run("convert -size 120x80 xc:red -fill blue -draw 'rectangle 30,20 90,60' '" + folder + "/red box.png'"), 0);
  TRegProfile("DESKTOP", true, false).SetString("Graphics directory", folder);
  const std::string before = InHome("before.png"), chooser = InHome("chooser.png"), placed = InHome("placed.png");
  const int code = RunProgram(
      "eval $(xdotool getwindowgeometry --shell $frame)\n"
      "echo \"$X $Y $WIDTH $HEIGHT\" > '" + InHome("frame.txt") + "'\n"
      "import -window root '" + before + "'\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+i; sleep 0.7; xdotool key i; sleep 0.7\n"
      "xdotool mousemove $((X + WIDTH * 3 / 5)) $((Y + HEIGHT * 2 / 5)) click 1\n"
      "wizard=$(timeout 20 xdotool search --sync --onlyvisible --name '^Picture$' | head -1)\n"
      "[ -n \"$wizard\" ] || end 11\n"
      "sleep 1; xdotool windowfocus --sync $wizard key --clearmodifiers alt+r\n"
      "open=$(timeout 20 xdotool search --sync --onlyvisible --name '^Open$' | head -1)\n"
      "[ -n \"$open\" ] || end 13\n"
      "sleep 2; import -window root '" + chooser + "'\n"
      "xdotool windowfocus --sync $open key --clearmodifiers Return; sleep 1.5\n"
      "xdotool windowfocus --sync $wizard key --clearmodifiers alt+f; sleep 2\n"
      "import -window root '" + placed + "'\n");
  ASSERT_NE(code, 11) << "the picture tool's click opened no picture wizard";
  ASSERT_NE(code, 13) << "Browse... opened no file chooser";
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  // The chooser is in the picture folder, with the folder's one picture chosen: its preview shows
  // the picture's colours (the chosen row itself, light on dark, escapes the text reader).
  const std::string listed = Text(chooser);
  EXPECT_NE(listed.find("my pictures"), std::string::npos) << "the chooser is not in the picture folder: " << listed;
  const RECT screen{0, 0, 1280, 1024};
  EXPECT_GT(PixelsWhere(chooser, screen, Blue), 500) << "no preview of the picture";
  // The label window shows the picture where none was before (the palette's swatches aside).
  std::istringstream frame(ReadFile(InHome("frame.txt")));
  LONG x = 0, y = 0, w = 0, h = 0;
  frame >> x >> y >> w >> h;
  ASSERT_GT(w, 200);
  const RECT view{x + 60, y + 100, x + w - 80, y + h - 60};
  EXPECT_GT(PixelsWhere(placed, view, Red) - PixelsWhere(before, view, Red), 500) << "the picture is not on the label";
  EXPECT_GT(PixelsWhere(placed, view, Blue) - PixelsWhere(before, view, Blue), 200) << "the picture is not on the label";
}

}  // namespace
