// Printing from the design window on a display, as a person does it: a saved label opens, Ctrl+P
// shows the print dialog, Return prints through a label printer of our driver whose job goes
// into a file, and the driver's pictures of the labels hold the label's text and barcode. The
// print simulation shows the label's positions in the window behind its dialog.
#include "tests/designwin/gtk/ExampleOnDisplay.h"

namespace {

namespace fs = std::filesystem;

class PrintDisplayTest : public kadro::test::ExampleOnDisplayTest {};

TEST_F(PrintDisplayTest, CtrlPPrintsTheOpenLabelWithItsTextAndBarcode) {
  const std::string picture = InHome("dock-0001.png");
  const int code = RunProgram(
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+p\n"
      "dialog=$(findwin 20 '^Print - Dock 203$')\n"
      "[ -n \"$dialog\" ] || { kill $pid; wait $pid; exit 11; }\n"
      "sleep 0.5; xdotool windowfocus --sync $dialog key Return\n"
      "for i in $(seq 100); do [ -s '" + picture + "' ] && break; sleep 0.2; done; sleep 1\n");
  const char* why[] = {"no main window showed", "Ctrl+P showed no print dialog naming the printer", "the program did not end"};
  ASSERT_EQ(code, 0) << (code >= 10 && code <= 12 ? why[code - 10] : "the script failed") << "\n"
                     << ReadFile(InHome("program.out"));
  ASSERT_TRUE(fs::exists(picture)) << ReadFile(InHome("program.out"));
  EXPECT_EQ(Barcodes(picture), std::vector<std::string>{"CODE-128:000001"});
  EXPECT_NE(Text(picture).find("Hello from kadro"), std::string::npos) << Text(picture);
}

TEST_F(PrintDisplayTest, TheSimulationShowsTheLabelBehindItsDialog) {
  const std::string design = InHome("design.png"), simulated = InHome("simulated.png");
  // The part of the frame where the label's greeting and frame lie, away from the corner the
  // simulation's dialog takes.
  const int code = RunProgram(
      "eval $(xdotool getwindowgeometry --shell $frame)\n"
      "import -window root '" + design + "'\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+p\n"
      "dialog=$(findwin 20 '^Print - Dock 203$')\n"
      "[ -n \"$dialog\" ] || { kill $pid; wait $pid; exit 11; }\n"
      "sleep 0.5; xdotool windowfocus --sync $dialog key alt+s\n"
      "sim=$(findwin 20 '^Print Simulation$')\n"
      "[ -n \"$sim\" ] || { kill $pid; wait $pid; exit 13; }\n"
      "sleep 1.5; import -window root '" + simulated + "'\n"
      "echo \"$X $Y $WIDTH $HEIGHT\" > '" + InHome("frame.txt") + "'\n"
      "xdotool windowfocus --sync $sim key Escape; sleep 0.5\n");
  ASSERT_EQ(code, 0) << ReadFile(InHome("program.out"));
  std::istringstream frame(ReadFile(InHome("frame.txt")));
  LONG x = 0, y = 0, w = 0, h = 0;
  frame >> x >> y >> w >> h;
  ASSERT_GT(w, 200);
  const RECT part{x + 60, y + 120, x + w / 2, y + h / 2};
  const int before = DarkPixels(design, part), during = DarkPixels(simulated, part);
  EXPECT_GT(before, 500) << "the design view shows no label";
  EXPECT_GT(during, before / 3) << "the simulation shows a blank sheet (" << during << " dark pixels, " << before
                                << " in the design view)";
}

}  // namespace
