// The design window on a display as a person works in it: the frame and its bars follow the
// window when the window manager maximises and restores it, the rulers show their scales, the
// example's counter shows its value in the view, and a question answered No leaves the label as
// it was; the status bar shows the hint of the menu item under the pointer.
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "tests/designwin/gtk/ExampleOnDisplay.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "tests/printer/PrinterCatalog.h"
#include "platform/core/Folders.h"
#include "objects/TText.h"


namespace {

class DesignWindowDisplayTest : public kadro::test::ExampleOnDisplayTest {
 protected:
  static bool Red(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
  static bool Caption(COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 150; }

  // The example label saved with one guide line, for the question "Delete all guide lines?".
  void SaveWithAGuideLine() {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(label_);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    doc.GetLabel()->AddGuideLine(true, POINT{0, 3000});
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true));
  }
  size_t GuideLinesSaved() {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument saved(nullptr, &manager);
    saved.SetDocPath(label_);
    EXPECT_TRUE(saved.InitDoc() && saved.Open(0));
    return saved.GetLabel()->GetSettings().GuideLines.size();
  }
  // The script's part that asks View > Delete all guide lines and finds the question as $box
  // (exit 11 when none came). The question bears the program's name, and so does the View menu,
  // which a busy display may still show while the question comes: the question is the dialog.
  static std::string AskToDeleteTheGuideLines() {
    return "xdotool windowfocus --sync $frame key --clearmodifiers alt+v; sleep 0.5; xdotool key d\n"
           "box=\n"
           "for i in $(seq 50); do\n"
           "  for w in $(xdotool search --onlyvisible --name '^kadro$' 2>/dev/null); do\n"
           "    xprop -id $w _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' && box=$w\n"
           "  done\n"
           "  [ -n \"$box\" ] && break; sleep 0.2\n"
           "done\n"
           "[ -n \"$box\" ] || end 11\n";
  }

  // Checks one screenshot of the frame at its place g: the status bar along the window's bottom
  // edge names the printer, the colour palette lies along its right edge.
  void ExpectBarsAlongTheEdges(const std::string& shot, const RECT& g, const char* when) {
    const RECT bottom{g.left, g.bottom - 30, g.left + g.Width() / 2, g.bottom};
    const std::string status = Text(shot, &bottom);
    EXPECT_NE(status.find("Dock 203"), std::string::npos) << when << ": no status bar at the bottom: " << status;
    const RECT right{g.right - 40, g.top, g.right, g.top + g.Height() / 2};
    EXPECT_GT(PixelsWhere(shot, right, Red), 20) << when << ": no palette along the right edge";
  }

  // The top of the horizontal ruler in a screenshot: just below the label window's lit caption,
  // looked for down the middle of the frame g.
  static LONG RulerTop(const std::string& shot, const RECT& g) {
    auto dib = Picture(shot);
    if (!dib) return -1;
    const int x = static_cast<int>(g.left + g.Width() / 2);
    bool inCaption = false;
    for (int y = static_cast<int>(g.top); y < std::min<int>(dib->Height(), static_cast<int>(g.bottom)); ++y) {
      const bool lit = Caption(dib->GetPixel(x, y));
      if (inCaption && !lit) return y;
      inCaption = inCaption || lit;
    }
    return -1;
  }
};

TEST_F(DesignWindowDisplayTest, TheFrameAndItsBarsFollowTheWindowMaximisedAndRestored) {
  const std::string maximised = InHome("maximised.png"), restored = InHome("restored.png");
  const int code = RunProgram(
      "geom $frame > '" + InHome("before.txt") + "'\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers super+Up; sleep 2\n"
      "geom $frame > '" + InHome("maximised.txt") + "'; import -window root '" + maximised + "'\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers super+Up; sleep 2\n"
      "geom $frame > '" + InHome("restored.txt") + "'; import -window root '" + restored + "'\n",
      true);
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT before = Geometry(InHome("before.txt")), big = Geometry(InHome("maximised.txt")),
             back = Geometry(InHome("restored.txt"));
  ASSERT_GE(big.Width(), 1200) << "the window manager did not maximise the frame";
  ASSERT_EQ(back.Width(), before.Width()) << "the window manager did not restore the frame";
  ExpectBarsAlongTheEdges(maximised, big, "maximised");
  ExpectBarsAlongTheEdges(restored, back, "restored");
  // The label window fills the frame's middle: its ruler reaches the window's right part.
  for (const auto& [shot, g] : {std::pair{maximised, big}, std::pair{restored, back}}) {
    const LONG top = RulerTop(shot, g);
    ASSERT_GT(top, g.top) << shot << ": no label window";
    const RECT farRuler{g.left + g.Width() * 3 / 4, top, g.right - 60, top + 20};
    EXPECT_GT(DarkPixels(shot, farRuler), 10) << shot << ": the ruler ends short of the window's right part";
  }
}

// The example label opened at its first zoom: the ruler along the top draws its ticks and numbers
// (it scrolls with a view far wider than its own range), and the counter's text shows its first
// value in the view, as the print shows it.
TEST_F(DesignWindowDisplayTest, TheRulerShowsItsScaleAndTheCounterItsValue) {
  const std::string shot = InHome("design.png");
  const int code = RunProgram("geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + shot + "'\n");
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  const LONG top = RulerTop(shot, g);
  ASSERT_GT(top, g.top) << "no label window";
  const RECT ruler{g.left + 80, top + 2, g.right - 80, top + 18};
  EXPECT_GT(DarkPixels(shot, ruler), 150) << "the horizontal ruler is blank";

  // The label's frame: its top border is the first dark line below the ruler, down the middle,
  // and runs from the frame's left to its right edge (2 to 78 mm of the label).
  auto dib = Picture(shot);
  ASSERT_TRUE(dib);
  const int cx = static_cast<int>(g.left + g.Width() / 2);
  const auto thick = [&](int y) {
    for (int i = 0; i < 4; ++i)
      if (!Dark(dib->GetPixel(cx, y + i))) return false;
    return true;
  };
  int frameTop = static_cast<int>(top) + 25;
  while (frameTop < g.bottom && !thick(frameTop)) ++frameTop;
  ASSERT_LT(frameTop, g.bottom) << "no label in the view";
  const int y = frameTop + 2;
  int left = cx, right = cx;
  while (left > g.left && Dark(dib->GetPixel(left - 1, y))) --left;
  while (right < g.right && Dark(dib->GetPixel(right + 1, y))) ++right;
  const double perMm = (right - left + 1) / 76.0;
  ASSERT_GT(perMm, 2.0) << "the frame's top border is not a line across the label";
  // The counter's text lies at 6 to 40 mm across, 14 to 20 mm down; its left part, beside the
  // badge with the variable's name in its middle, holds the first digits.
  const auto at = [&](double mmX, double mmY) {
    return POINT{left + static_cast<LONG>((mmX - 2) * perMm), frameTop + static_cast<LONG>((mmY - 2) * perMm)};
  };
  const POINT from = at(6.5, 14.5), to = at(13, 19.5);
  EXPECT_GT(DarkPixels(shot, RECT{from.x, from.y, to.x, to.y}), 40) << "the counter's text is empty in the view";
}

// Delete all guide lines asks first; No keeps them, and the label has nothing to save.
TEST_F(DesignWindowDisplayTest, AQuestionAnsweredNoLeavesTheLabelAsItWas) {
  ASSERT_NO_FATAL_FAILURE(SaveWithAGuideLine());
  const std::string asked = InHome("asked.png");
  const int code = RunProgram(
      AskToDeleteTheGuideLines() +
      "sleep 0.5; geom $box > '" + InHome("box.txt") + "'; import -window root '" + asked + "'\n"
      "xdotool windowfocus --sync $box key --clearmodifiers alt+n; sleep 1\n"
      // Nothing changed: Exit ends the program without a question.
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key x\n"
      "timeout 10 tail --pid=$pid -f /dev/null || end 13\n");
  const char* why[] = {"no main window showed", "Delete all guide lines asked nothing", "", "No changed the label"};
  ASSERT_EQ(code, 0) << (code >= 10 && code <= 13 ? why[code - 10] : "the script failed") << "\n"
                     << ReadFile(InHome("program.out"));
  const RECT box = Geometry(InHome("box.txt"));
  const std::string text = Text(asked, &box);
  EXPECT_NE(text.find("Delete all guide lines of the label?"), std::string::npos) << text;
  EXPECT_NE(text.find("No"), std::string::npos) << "the question offers no No: " << text;
  EXPECT_EQ(GuideLinesSaved(), 1u);
}

// The same question closed by the window manager (its close button, Alt+F4) instead of a button:
// that is its No, and the program goes on with the label as it was.
TEST_F(DesignWindowDisplayTest, AQuestionClosedByTheWindowManagerIsItsNo) {
  ASSERT_NO_FATAL_FAILURE(SaveWithAGuideLine());
  const int code = RunProgram(
      AskToDeleteTheGuideLines() +
      "sleep 0.5; xdotool windowfocus --sync $box key --clearmodifiers alt+F4; sleep 1\n"
      "kill -0 $pid 2>/dev/null || end 12\n"
      // Nothing changed: Exit ends the program without a question.
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key x\n"
      "timeout 10 tail --pid=$pid -f /dev/null || end 13\n",
      true);
  const char* why[] = {"no main window showed", "Delete all guide lines asked nothing",
                       "the program ended when its question was closed", "the closed question changed the label"};
  ASSERT_EQ(code, 0) << (code >= 10 && code <= 13 ? why[code - 10] : "the script failed") << "\n"
                     << ReadFile(InHome("program.out"));
  // The toolkit complains when the box is destroyed twice (once by the window manager's close).
  EXPECT_EQ(ReadFile(InHome("program.out")).find("CRITICAL"), std::string::npos) << ReadFile(InHome("program.out"));
  EXPECT_EQ(GuideLinesSaved(), 1u);
}

// The pointer resting on an item of the open File menu shows the item's hint on the status bar;
// when the menu closes the hint goes. The item is found where tesseract reads its name.
TEST_F(DesignWindowDisplayTest, TheStatusBarShowsTheHintOfTheMenuItemUnderThePointer) {
  const std::string menu = InHome("menu.png"), hinted = InHome("hinted.png"), closed = InHome("closed.png");
  const int code = RunProgram(
      "set -- $(geom $frame)\n"
      "xdotool mousemove $(($1 + 20)) $(($2 + 12)) click 1; sleep 1; import -window root '" + menu + "'\n"
      // The menu hangs below the frame's top-left corner.
      "convert '" + menu + "' -crop 200x160+$1+$2 +repage '" + menu + ".part.png'\n"
      "at=$(tesseract '" + menu + ".part.png' - tsv 2>/dev/null | "
      "awk -F'\\t' -v x=$1 -v y=$2 '$12 == \"Close\" {print x + $7 + $9 / 2, y + $8 + $10 / 2; exit}')\n"
      "[ -n \"$at\" ] || end 11\n"
      "xdotool mousemove $at; sleep 0.3; xdotool mousemove_relative 2 0; sleep 1\n"
      "geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + hinted + "'\n"
      "xdotool key Escape; sleep 1; import -window root '" + closed + "'\n",
      true);
  ASSERT_NE(code, 11) << "the File menu did not open (or its Close item was not read)";
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  const RECT status{g.left, g.bottom - 26, g.left + 500, g.bottom};
  const std::string shown = Text(hinted, &status);
  EXPECT_NE(shown.find("Closes the active label window."), std::string::npos) << shown;
  EXPECT_EQ(Text(closed, &status).find("Closes"), std::string::npos) << "the hint stays after the menu closed";
}

// "Zoom..." of the label's context menu opens a dialog of its real size with the focus in its
// percent field: typed over and confirmed with Return, the view shows the label at that zoom.
TEST_F(DesignWindowDisplayTest, TheZoomDialogOfTheContextMenuSetsTheZoomTyped) {
  const std::string zoomed = InHome("zoomed.png");
  const int code = RunProgram(
      "set -- $(geom $frame)\n"
      // Beside the label, where no object is.
      "xdotool mousemove $(($1 + $3 - 65)) $(($2 + $4 / 2)) click 3; sleep 0.5; xdotool key z\n"
      "box=$(findwin 10 '^Zoom$')\n"
      "[ -n \"$box\" ] || end 11\n"
      "geom $box > '" + InHome("box.txt") + "'\n"
      "xdotool type 120; xdotool key Return; sleep 1\n"
      "geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + zoomed + "'\n");
  ASSERT_NE(code, 11) << "the context menu's Zoom... opened no dialog";
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT box = Geometry(InHome("box.txt"));
  EXPECT_GT(box.Width(), 200);
  EXPECT_GT(box.Height(), 120);
  const RECT g = Geometry(InHome("frame.txt"));
  const RECT zoomBox{g.left + 36, g.bottom - 47, g.left + 100, g.bottom - 27};
  const std::string shown = Text(zoomed, &zoomBox, true);
  EXPECT_NE(shown.find("120%"), std::string::npos) << "the zoom bar shows " << shown << " in a frame at " << g.left << "," << g.top << " " << g.Width() << "x" << g.Height();
}

// The zoom field of the bottom bar takes a zoom typed into it; Return zooms the label and gives
// the keys back to it: Tab then steps to an object and an arrow key moves it.
TEST_F(DesignWindowDisplayTest, TheZoomFieldTakesATypedZoomAndGivesTheKeysBackToTheLabel) {
  const auto places = [&] {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(label_);
    std::vector<RECT> rects;
    if (!doc.InitDoc() || !doc.Open(0)) return rects;
    for (const TObject* o : doc.GetLabel()->Objects) rects.push_back(o->Rect);
    return rects;
  };
  const std::vector<RECT> before = places();
  ASSERT_FALSE(before.empty());
  const std::string zoomed = InHome("zoomed.png");
  const int code = RunProgram(
      "set -- $(geom $frame)\n"
      "xdotool mousemove $(($1 + 60)) $(($2 + $4 - 37)) click 1; sleep 0.5\n"
      "xdotool key ctrl+a; xdotool type 150; xdotool key Return; sleep 1\n"
      "geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + zoomed + "'\n"
      "xdotool key Tab; sleep 0.3; xdotool key Right; sleep 0.3; xdotool key ctrl+s; sleep 1.5\n");
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  const RECT zoomBox{g.left + 36, g.bottom - 47, g.left + 100, g.bottom - 27};
  const std::string shown = Text(zoomed, &zoomBox, true);
  EXPECT_NE(shown.find("150%"), std::string::npos) << "the zoom field shows " << shown;
  const std::vector<RECT> after = places();
  ASSERT_EQ(after.size(), before.size()) << "the keys changed the label's objects";
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (after[i].left == before[i].left) continue;
    ++moved;
    EXPECT_GT(after[i].left, before[i].left);
    EXPECT_EQ(after[i].top, before[i].top);
  }
  EXPECT_EQ(moved, 1) << "Tab and Right did not reach the label";
}

// A label zoomed in shows a slider in each scroll bar of its view; dragging the horizontal one
// to the right moves it there and scrolls the label to the left.
TEST_F(DesignWindowDisplayTest, AZoomedLabelScrollsWhenItsScrollBarIsDragged) {
  const std::string zoomed = InHome("zoomed.png"), dragged = InHome("dragged.png");
  // The slider is the middle grey of the theme's scroll bars; the script finds it along the
  // view's bottom edge, between the vertical ruler and the vertical bar, and drags it by its middle.
  const std::string slider =
      "convert '" + zoomed + "' -crop ${3}x20+$1+$(($2 + $4 - 75)) +repage txt:- | "
      "awk -F'[ ,:()]+' -v x=$1 -v y=$(($2 + $4 - 75)) -v w=$3 "
      "'NR > 1 && $1 >= 60 && $1 < w - 60 && $3 >= 100 && $3 <= 160 && $4 >= 100 && $4 <= 160 && $5 >= 100 && $5 <= 160 "
      "{ if (n == 0 || $1 < l) l = $1; if ($1 > r) r = $1; t += $2; n++ } "
      "END { if (n > 50) print x + int((l + r) / 2), y + int(t / n) }'";
  const int code = RunProgram(
      "set -- $(geom $frame)\n"
      "xdotool mousemove $(($1 + $3 - 65)) $(($2 + $4 / 2)) click 3; sleep 0.5; xdotool key z\n"
      "box=$(findwin 10 '^Zoom$')\n"
      "[ -n \"$box\" ] || end 11\n"
      "xdotool type 400; xdotool key Return; sleep 1\n"
      "import -window root '" + zoomed + "'\n"
      "at=$(" + slider + ")\n"
      "[ -n \"$at\" ] || end 13\n"
      "xdotool mousemove $at mousedown 1; sleep 0.2\n"
      "for i in 1 2 3 4 5 6; do xdotool mousemove_relative 25 0; sleep 0.05; done\n"
      "xdotool mouseup 1; sleep 1; import -window root '" + dragged + "'\n"
      "geom $frame > '" + InHome("frame.txt") + "'\n");
  ASSERT_NE(code, 11) << "the context menu's Zoom... opened no dialog";
  ASSERT_NE(code, 13) << "the zoomed view shows no horizontal scroll bar";
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  const auto grey = [](COLORREF c) {
    const auto in = [](int v) { return v >= 100 && v <= 160; };
    return in(GetRValue(c)) && in(GetGValue(c)) && in(GetBValue(c));
  };
  // The left end of the horizontal slider, and the slider of the vertical bar along the view's
  // right edge.
  const auto sliderLeft = [&](const std::string& shot) {
    auto dib = Picture(shot);
    for (LONG x = g.left + 60; dib && x < g.right - 60; ++x)
      for (LONG y = g.bottom - 75; y < g.bottom - 55; ++y)
        if (grey(dib->GetPixel(static_cast<int>(x), static_cast<int>(y)))) return x;
    return LONG{-1};
  };
  EXPECT_GT(PixelsWhere(zoomed, RECT{g.right - 70, g.top + 120, g.right - 30, g.bottom - 90}, grey), 50)
      << "no vertical scroll bar";
  const LONG before = sliderLeft(zoomed), after = sliderLeft(dragged);
  EXPECT_GT(after, before + 60) << "the slider did not follow the drag";
  // The view between the rulers and the bars shows another part of the label.
  auto a = Picture(zoomed), b = Picture(dragged);
  ASSERT_TRUE(a && b);
  int changed = 0;
  for (LONG y = g.top + 150; y < g.bottom - 100; y += 2)
    for (LONG x = g.left + 80; x < g.right - 80; x += 2)
      if (a->GetPixel(static_cast<int>(x), static_cast<int>(y)) != b->GetPixel(static_cast<int>(x), static_cast<int>(y)))
        ++changed;
  EXPECT_GT(changed, 1000) << "the view did not scroll";
}

}  // namespace

namespace {

// A new label's set-up, walked page by page to its last, the label's own: the preview beside its
// fields shows the paper (white) on the dialog's face, without black bands around it, and the
// page is headed by its own name.
TEST_F(DesignWindowDisplayTest, TheLabelSetupsLastPageShowsThePaperAndTheLabelInItsPreview) {
  const std::string page = InHome("page.png");
  const int code = RunProgram(
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+n\n"
      "setup=$(findwin 20 '^Label Setup$')\n"
      "[ -n \"$setup\" ] || end 11\n"
      "sleep 1.5\n"
      "for p in 1 2 3 4 5; do xdotool windowfocus --sync $setup key --clearmodifiers alt+n; sleep 1.2; done\n"
      "import -window $setup '" + page + "'\n"
      "xdotool windowfocus --sync $setup key --clearmodifiers Escape; sleep 1\n");
  ASSERT_NE(code, 11) << "Ctrl+N opened no label set-up";
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const auto shot = Picture(page);
  ASSERT_TRUE(shot.has_value());
  const LONG w = shot->Width(), h = shot->Height();
  // The header stands right of the column with the wizard's picture, which tesseract would read
  // as a page of its own.
  const RECT header{w / 4, 0, w, h / 10};
  EXPECT_NE(Text(page, &header).find("Label"), std::string::npos) << Text(page, &header);
  // The preview lies right of the fields, above the buttons.
  const RECT preview{w * 2 / 3, 0, w, h * 7 / 10};
  const int dark = DarkPixels(page, preview);
  const int paper = PixelsWhere(page, preview, [](COLORREF c) { return c == RGB(255, 255, 255); });
  // A frame, the labels' outlines and the fields' texts are dark; bands above and below the
  // paper were thousands of pixels more.
  EXPECT_LT(dark, 2000) << "black bands around the paper";
  EXPECT_GT(paper, 2000) << "no paper in the preview";
}

// The example's "Hello" text, not selected, is pressed where tesseract reads it (its words, or
// the name badge in its middle) and dragged in one go: it moves with the pointer, and Ctrl+S
// keeps it where it was let go.
TEST_F(DesignWindowDisplayTest, OneDragMovesAnObjectThatWasNotSelected) {
  const std::string shot = InHome("before-drag.png");
  const int code = RunProgram(
      "import -window root '" + shot + "'\n"
      // The label lies in the frame's upper left half, below its bars: tesseract reads it there
      // (the whole frame, bars and all, it takes for a page of other things).
      "set -- $(geom $frame); x=$(($1 + 40)); y=$(($2 + 100))\n"
      // The view's coloured marks (name badges, outlines) are washed out first.
      "convert '" + shot + "' -crop $(($3 / 2))x$(($4 / 2))+$x+$y +repage " + std::string(kadro::test::kWashMarks) +
      " -resize 200% '" + shot + ".part.png'\n"
      "at=$(tesseract '" + shot + ".part.png' - --psm 11 tsv 2>/dev/null | "
      "awk -F'\\t' -v x=$x -v y=$y '$12 == \"Hello\" || $12 == \"Greeting\" {print x + int(($7 + $9 / 2) / 2), y + int(($8 + $10 / 2) / 2); exit}')\n"
      "[ -n \"$at\" ] || end 11\n"
      "xdotool mousemove $at; sleep 0.3; xdotool mousedown 1; sleep 0.3\n"
      "xdotool mousemove_relative 20 10; sleep 0.2; xdotool mousemove_relative 40 20; sleep 0.3; xdotool mouseup 1; sleep 0.5\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+s; sleep 1.5\n");
  ASSERT_NE(code, 11) << "the example's text was not read on the screen";
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  kadroDocManager manager(dmMDI, nullptr, {});
  kadroDocument saved(nullptr, &manager);
  saved.SetDocPath(label_);
  ASSERT_TRUE(saved.InitDoc() && saved.Open(0));
  bool found = false;
  for (TObject* o : saved.GetLabel()->Objects) {
    auto* text = dynamic_cast<TText*>(o);
    if (text == nullptr || text->Contents.Narrow() != "Hello from kadro") continue;
    found = true;
    // Placed at 6 x 5 mm; 60 x 30 pixels at any zoom that shows the label whole are millimetres.
    EXPECT_GT(text->Rect.left, 600 + 300) << "the text did not move across";
    EXPECT_GT(text->Rect.top, 500 + 150) << "the text did not move down";
  }
  EXPECT_TRUE(found);
  for (TObject* o : saved.GetLabel()->Objects) {
    if (dynamic_cast<TText*>(o) == nullptr && o->Name == "Frame") {
      EXPECT_EQ(o->Rect.left, 200) << "the frame moved";
    }
  }
}

// The shipped label in two colours on its printer of two colours: the warning and the frame,
// which print in the printer's red, show red beside the text in the first colour.
TEST_F(DesignWindowDisplayTest, TheSecondColourShowsOnTheScreen) {
  kadro::platform::AddPrinter(kadro::test::LabelPrinter("TL-300R", "kadro-tl300r.model", InHome("red.prn")));
  VerifyPrinters(nullptr, false);
  const std::string example =
      kadro::platform::JoinPath(kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "examples"), "two colours.lbl");
  const std::string shot = InHome("two-colours.png");
  const int code = RunProgram("geom $frame > '" + InHome("frame.txt") + "'; import -window root '" + shot + "'\n", false,
                              example);
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  const RECT g = Geometry(InHome("frame.txt"));
  // The label lies in the frame's middle, left of the palette along its right edge.
  const RECT label{g.left + 60, g.top + 120, g.right - 60, g.bottom - 80};
  EXPECT_GT(PixelsWhere(shot, label, Red), 2000) << "the frame and the warning are not red";
  // The warning's name badge stands in the middle of its word: found there by tesseract (in the
  // label in the frame's upper left half, below the bars, the badge's colours washed out), the
  // word's letters on either side of it are red.
  const std::string part = InHome("label-part.png"), at = InHome("warning-at.txt");
  const int x = g.left + 40, y = g.top + 100;
  const std::string crop =
      std::to_string(g.Width() / 2) + "x" + std::to_string(g.Height() / 2) + "+" + std::to_string(x) + "+" + std::to_string(y);
  ASSERT_EQ(std::system(("convert '" + shot + "' -crop " + crop + " +repage " + kadro::test::kWashMarks + " -resize 300% '" +
                         part + "' && tesseract '" + part + "' - --psm 11 tsv 2>/dev/null | awk -F'\\t' '$12 == \"Warning\" " +
                         "{print int(($7 + $9 / 2) / 3), int(($8 + $10 / 2) / 3); exit}' >'" + at + "'")
                            .c_str()),
            0);
  int bx = -1, by = -1;
  ASSERT_EQ(std::sscanf(ReadFile(at).c_str(), "%d %d", &bx, &by), 2) << "the warning's badge was not read";
  const RECT word{x + bx - 90, y + by - 20, x + bx + 90, y + by + 20};
  EXPECT_GT(PixelsWhere(shot, word, Red), 150) << "the warning is not shown in the second colour";
}

// File > Printer setup on the example offers its own printer (Return keeps it: nothing to
// save); choosing the other printer (Home, the first in the list) changes the label, so that
// Exit asks about it.
TEST_F(DesignWindowDisplayTest, ThePrinterSetupKeepsTheLabelsPrinterAndMarksAnotherChoice) {
  kadro::platform::AddPrinter(kadro::test::LabelPrinter("Aardvark", "kadro-tl203.model", InHome("aardvark.prn")));
  VerifyPrinters(nullptr, false);
  const std::string asked = InHome("asked.png");
  const std::string openSetup =
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key r\n"
      "setup=$(findwin 20 '^Choose Printer$')\n"
      "[ -n \"$setup\" ] || end 11\n"
      "sleep 1\n";
  const int code = RunProgram(
      openSetup + "import -window $setup '" + asked + "'\n"
      "xdotool windowfocus --sync $setup key --clearmodifiers Return; sleep 1\n"
      // Unchanged: Exit ends the program without a question.
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key x\n"
      "timeout 10 tail --pid=$pid -f /dev/null || end 13\n");
  const char* why[] = {"no main window showed", "Printer setup opened no dialog", "", "keeping the printer changed the label"};
  ASSERT_EQ(code, 0) << (code >= 10 && code <= 13 ? why[code - 10] : "the script failed") << "\n"
                     << ReadFile(InHome("program.out"));
  const std::string shown = Text(asked);
  EXPECT_NE(shown.find("Choose the printer the label prints on"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("not installed"), std::string::npos) << shown;

  const int changed = RunProgram(
      openSetup + "xdotool windowfocus --sync $setup key --clearmodifiers Home; sleep 0.3; xdotool key Return; sleep 1\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key x\n"
      "ask=$(findwin 20 '^kadro - ')\n"
      "[ -n \"$ask\" ] || end 13\n"
      "xdotool windowfocus --sync $ask key Return\n"
      "timeout 20 tail --pid=$pid -f /dev/null || end 14\n");
  const char* whyChanged[] = {"no main window showed", "Printer setup opened no dialog", "", "another printer was not asked about",
                              "the answer did not end the program"};
  ASSERT_EQ(changed, 0) << (changed >= 10 && changed <= 14 ? whyChanged[changed - 10] : "the script failed") << "\n"
                        << ReadFile(InHome("program.out"));
  kadroDocManager manager(dmMDI, nullptr, {});
  kadroDocument saved(nullptr, &manager);
  saved.SetDocPath(label_);
  ASSERT_TRUE(saved.InitDoc() && saved.Open(0));
  EXPECT_EQ(saved.GetLabel()->GetPrinter().GetDevice(), "Aardvark");
}

}  // namespace
