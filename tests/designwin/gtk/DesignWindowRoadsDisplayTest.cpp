// The design window's roads that went wrong, walked on the display as a person walks them: a
// close asked for under an object's properties, a new window after Cascade, a text pressed
// inside a frame that lies over it, the object menu of an object not selected, the second colour
// of a two-colour label printer, and the icon in a label window's caption.
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TText.h"
#include "platform/core/Folders.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "tests/designwin/gtk/ExampleOnDisplay.h"
#include "tests/printer/PrinterCatalog.h"

namespace {

class DesignWindowRoadsDisplayTest : public kadro::test::ExampleOnDisplayTest {
 protected:
  // The example label as saved: its objects by name, and how many there are.
  std::map<std::string, RECT> SavedObjects(size_t* count = nullptr) {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument saved(nullptr, &manager);
    saved.SetDocPath(label_);
    std::map<std::string, RECT> objects;
    if (!saved.InitDoc() || !saved.Open(0)) return objects;
    for (TObject* o : saved.GetLabel()->Objects) objects[o->Name] = o->Rect;
    if (count != nullptr) *count = saved.GetLabel()->Objects.Size();
    return objects;
  }
  // The script's lines that find where tesseract reads a word of the label (in the frame's upper
  // left half, below its bars) and put its middle into $at; exit `code` when it is not read.
  // The text's word, or the name badge in its middle (the badge can hide the word).
  std::string FindWord(const std::string& word, const std::string& shot, int code = 11,
                       const std::string& badge = "Greeting") const {
    return LookForWord(word, shot, badge) + "[ -n \"$at\" ] || end " + std::to_string(code) + "\n";
  }
  // The same, read again every two seconds for a while: for a window that shows the word only
  // once work of its own (a print run) has ended, however slow the machine. The window first
  // found may be one the start passes through (it goes away): the frame is then found again,
  // and while there is none the script waits on.
  std::string FindWordSoon(const std::string& word, const std::string& shot, int code = 11) const {
    return "for try in $(seq 45); do sleep 2\n"
           // Without a frame xwininfo would wait for a click on a window.
           "{ [ -n \"$frame\" ] && xwininfo -id \"$frame\" >/dev/null 2>&1; } || { frame=$(findwin 5 '^kadro'); continue; }\n" +
           LookForWord(word, shot, "Greeting") + "[ -n \"$at\" ] && break; done\n" +
           "[ -n \"$at\" ] || end " + std::to_string(code) + "\n";
  }
  // Sets $at to where the word (or the badge) shows in the frame's upper left quarter.
  std::string LookForWord(const std::string& word, const std::string& shot, const std::string& badge) const {
    return "import -window root '" + shot + "'\n"
           "set -- $(geom $frame); x=$(($1 + 40)); y=$(($2 + 100))\n"
           "convert '" + shot + "' -crop $(($3 / 2))x$(($4 / 2))+$x+$y +repage " + std::string(kadro::test::kWashMarks) +
           " -resize 200% '" + shot + ".part.png'\n"
           "at=$(tesseract '" + shot + ".part.png' - --psm 11 tsv 2>/dev/null | "
           "awk -F'\\t' -v x=$x -v y=$y '$12 == \"" + word + "\" || $12 == \"" + badge + "\" {print x + int(($7 + $9 / 2) / 2), y + int(($8 + $10 / 2) / 2); exit}')\n";
  }
  static std::string Why(int code, const std::vector<const char*>& why) {
    return code >= 10 && code < 10 + static_cast<int>(why.size()) ? why[static_cast<size_t>(code - 10)] : "the script failed";
  }
};

// Tab takes an object, Enter opens its properties; Ctrl+W typed into them is theirs: the label
// stays open under them, and the program goes on with the label when they are answered.
TEST_F(DesignWindowRoadsDisplayTest, ALabelStaysOpenUnderItsObjectsPropertiesWhateverKeyAsksToCloseIt) {
  const int code = RunProgram(
      "xdotool windowfocus --sync $frame; set -- $(geom $frame)\n"
      // Beside the label, where no object is, the view takes the keys.
      "xdotool mousemove $(($1 + $3 - 65)) $(($2 + $4 / 2)) click 1; sleep 0.5\n"
      "xdotool key Tab; sleep 0.5; xdotool key Return\n"
      "box=$(findwin 20 '^(Text|Rectangle|Barcode)$')\n"
      "[ -n \"$box\" ] || end 11\n"
      "sleep 1; xdotool key --clearmodifiers ctrl+w; sleep 1\n"
      "xdotool windowfocus --sync $box key Escape; sleep 2\n"
      "kill -0 $pid 2>/dev/null || exit 12\n" +
      FindWord("Hello", InHome("after.png"), 13),
      true);
  ASSERT_EQ(code, 0) << Why(code, {"no main window showed", "Enter opened no properties", "the program ended",
                                   "the label window closed under its properties"})
                     << "\n" << ReadFile(InHome("program.out"));
  EXPECT_EQ(ReadFile(InHome("program.out")).find("Unexpected Program Error"), std::string::npos)
      << ReadFile(InHome("program.out"));
}

// After Window > Cascade the windows are not maximised: a new label's window has a place and a
// size of its own in front, with its caption lit as the active window's, not a window of no size.
TEST_F(DesignWindowRoadsDisplayTest, ANewLabelAfterCascadeShowsInAWindowOfItsOwn) {
  const std::string shot = InHome("cascaded.png");
  const int code = RunProgram(
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+w; sleep 0.5; xdotool key c; sleep 1\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+n\n"
      "setup=$(findwin 20 '^Label Setup$')\n"
      "[ -n \"$setup\" ] || end 11\n"
      "sleep 1; xdotool windowfocus --sync $setup key --clearmodifiers Escape; sleep 1.5\n"
      "geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + shot + "'\n",
      true);
  ASSERT_EQ(code, 0) << Why(code, {"no main window showed", "Ctrl+N opened no label set-up"}) << "\n"
                     << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  // The lit caption of the active window: rows of its colour across most of a window's width,
  // below the example's caption, which the cascade put at the client's top.
  auto dib = Picture(shot);
  ASSERT_TRUE(dib);
  const auto caption = [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 150; };
  LONG litTop = -1;
  for (LONG y = g.top + 60; y < g.bottom - 60 && litTop < 0; ++y) {
    int lit = 0;
    for (LONG x = g.left; x < g.right; ++x) lit += caption(dib->GetPixel(static_cast<int>(x), static_cast<int>(y))) ? 1 : 0;
    if (lit > g.Width() / 3) litTop = y;
  }
  ASSERT_GT(litTop, 0) << "no window is lit as the active one";
  // The example's caption, no longer lit, lies one step of the cascade above the new one's.
  const RECT above{g.left + 40, litTop - 26, g.left + 300, litTop - 2};
  EXPECT_GT(PixelsWhere(shot, above, [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) > 100; }), 200)
      << "the new window lies over the first one's caption";
}

// The frame lies over the example's greeting (it was put in front of it): a press on the
// greeting and a drag move the greeting alone, and a double click on it opens the text's
// properties, not the frame's.
TEST_F(DesignWindowRoadsDisplayTest, ATextInsideAFrameLyingOverItIsWhatAPressTakes) {
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(label_);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    TLabel& label = *doc.GetLabel();
    TObject* frame = label.FindObjectByName("Frame");
    ASSERT_NE(frame, nullptr);
    label.AddObject(label.RemoveObject(frame, false), false);
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true));
  }
  const std::map<std::string, RECT> before = SavedObjects();
  const int code = RunProgram(
      FindWord("Hello", InHome("before.png")) +
      "xdotool mousemove $at; sleep 0.3; xdotool mousedown 1; sleep 0.3\n"
      "xdotool mousemove_relative 20 10; sleep 0.2; xdotool mousemove_relative 40 20; sleep 0.3; xdotool mouseup 1; sleep 0.5\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+s; sleep 1.5\n"
      // The greeting's new place, one double click there.
      "xdotool mousemove_relative 0 0 click --repeat 2 --delay 80 1\n"
      "findwin 20 '^Text$' >/dev/null || end 12\n"
      "xdotool key Escape; sleep 1\n");
  ASSERT_EQ(code, 0) << Why(code, {"no main window showed", "the greeting was not read on the screen",
                                   "the double click opened no text properties"})
                     << "\n" << ReadFile(InHome("program.out"));
  const std::map<std::string, RECT> after = SavedObjects();
  ASSERT_TRUE(after.count("Greeting") && after.count("Frame"));
  EXPECT_GT(after.at("Greeting").left, before.at("Greeting").left + 300) << "the greeting did not move";
  EXPECT_EQ(after.at("Frame").left, before.at("Frame").left) << "the frame moved";
}

// Tab selects an object of the label; the greeting, not selected, is right-clicked and Delete
// chosen from its menu: the greeting goes, the object selected before stays.
TEST_F(DesignWindowRoadsDisplayTest, TheObjectMenuDeletesTheObjectItWasOpenedOn) {
  const int code = RunProgram(
      "xdotool windowfocus --sync $frame; set -- $(geom $frame)\n"
      "xdotool mousemove $(($1 + $3 - 65)) $(($2 + $4 / 2)) click 1; sleep 0.5; xdotool key Tab; sleep 0.5\n" +
      FindWord("Hello", InHome("greeting.png")) +
      "xdotool mousemove $at click 3; sleep 0.7; xdotool key d; sleep 1\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+s; sleep 1.5\n");
  ASSERT_EQ(code, 0) << Why(code, {"no main window showed", "the greeting was not read on the screen"}) << "\n"
                     << ReadFile(InHome("program.out"));
  size_t left = 0;
  const std::map<std::string, RECT> after = SavedObjects(&left);
  EXPECT_FALSE(after.count("Greeting")) << "the right-clicked greeting stayed";
  EXPECT_EQ(left, 3u) << "Delete took the object selected before";
}

// A job file given to the program prints its label in the program's window, which stays open:
// afterwards the window shows the label, not the empty canvas far off it that it showed while
// the print ran.
TEST_F(DesignWindowRoadsDisplayTest, ALabelPrintedByAJobShowsInItsWindowAfterwards) {
  const std::string folder = label_.substr(0, label_.find_last_of('/'));
  const std::string job = WriteFile(folder + "/one.job", "LABEL \"" + label_ + "\"\nPORT one.prn\nPRINT 1\n");
  const int code = RunProgram(FindWordSoon("Hello", InHome("after-job.png")), false, job);
  EXPECT_TRUE(std::filesystem::exists(folder + "/one.prn")) << "the job printed nothing";
  ASSERT_EQ(code, 0) << Why(code, {"no main window showed", "the window does not show the label"}) << "\n"
                     << ReadFile(InHome("program.out"));
}

// A label window's caption shows the label window's picture at its left: the dark blue of its
// edge, which nothing else in the frame's upper left corner has (the caption is a lighter blue,
// its title white).
TEST_F(DesignWindowRoadsDisplayTest, ALabelWindowsCaptionShowsItsPicture) {
  const std::string shot = InHome("caption.png");
  const int code = RunProgram("geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + shot + "'\n");
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  const auto edge = [](COLORREF c) {
    return GetRValue(c) < 70 && GetGValue(c) > 25 && GetGValue(c) < 90 && GetBValue(c) > 80 && GetBValue(c) < 170;
  };
  const RECT corner{g.left, g.top, g.left + 80, g.top + 160};
  EXPECT_GT(PixelsWhere(shot, corner, edge), 20) << "no picture in the caption";
}

}  // namespace
