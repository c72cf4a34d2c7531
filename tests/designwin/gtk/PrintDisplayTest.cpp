// Printing from the design window on a display, as a person does it: a saved label opens, Ctrl+P
// shows the print dialog, Return prints through a label printer of our driver whose job goes
// into a file, and the driver's pictures of the labels hold the label's text and barcode. The
// print simulation shows the label's positions in the window behind its dialog.
#include "app/ExampleLabel.h"
#include "platform/imaging/ImageLibrary.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/platform/gtk/GtkFixture.h"
#include "tests/support/BarcodeReaders.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class PrintDisplayTest : public kadro::test::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    ::setenv("XDG_DOCUMENTS_DIR", InHome("documents").c_str(), 1);
    fs::create_directories(InHome("documents"));
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    std::string error;
    label_ = MakeExampleLabel(&error);
    ASSERT_FALSE(label_.empty()) << error;
  }
  void TearDown() override {
    kadro::test::ForgetLabelPrinters();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    GtkTest::TearDown();
  }
  // The program on the label, a script of keys in between, then the end of the session.
  int RunProgram(const std::string& keys) {
    const std::string program = kadro::test::BuildDir() + "/bin/kadro";
    const std::string script =
        "KADRO_BACKEND=gtk '" + program + "' '" + label_ + "' >'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
        "frame=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zarezur Ida' | head -1)\n"
        "[ -n \"$frame\" ] || { kill $pid; wait $pid; exit 10; }\n"
        "sleep 2\n" + keys +
        "kill $pid; timeout 20 tail --pid=$pid -f /dev/null || exit 12\n";
    const int status = Run("sh '" + WriteFile(InHome("keys.sh"), script) + "'");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Text(const std::string& path) {
    std::string out;
    if (FILE* p = ::popen(("tesseract '" + path + "' - 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  static std::vector<std::string> Barcodes(const std::string& path) {
    const std::string bytes = ReadFile(path);
    auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
    if (!dib) return {};
    std::vector<uint8_t> gray(static_cast<size_t>(dib->Width()) * dib->Height());
    for (int y = 0; y < dib->Height(); ++y)
      for (int x = 0; x < dib->Width(); ++x) {
        const COLORREF c = dib->GetPixel(x, y);
        gray[static_cast<size_t>(y) * dib->Width() + x] =
            static_cast<uint8_t>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
      }
    return kadro::test::ReadWithZbar(gray, dib->Width(), dib->Height());
  }
  std::string label_;
};

TEST_F(PrintDisplayTest, CtrlPPrintsTheOpenLabelWithItsTextAndBarcode) {
  const std::string picture = InHome("dock-0001.png");
  const int code = RunProgram(
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+p\n"
      "dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Print$' | head -1)\n"
      "[ -n \"$dialog\" ] || { kill $pid; wait $pid; exit 11; }\n"
      "sleep 0.5; xdotool windowfocus --sync $dialog key Return\n"
      "for i in $(seq 100); do [ -s '" + picture + "' ] && break; sleep 0.2; done; sleep 1\n");
  const char* why[] = {"no main window showed", "Ctrl+P showed no print dialog", "the program did not end"};
  ASSERT_EQ(code, 0) << (code >= 10 && code <= 12 ? why[code - 10] : "the script failed") << "\n"
                     << ReadFile(InHome("program.out"));
  ASSERT_TRUE(fs::exists(picture)) << ReadFile(InHome("program.out"));
  EXPECT_EQ(Barcodes(picture), std::vector<std::string>{"CODE-128:000001"});
  EXPECT_NE(Text(picture).find("Hello from kadro"), std::string::npos) << Text(picture);
}

}  // namespace

namespace {

// Dark pixels in a part of a screenshot: a blank sheet has almost none, a label its frame and text.
int DarkPixels(const std::string& bytes, RECT part) {
  auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  if (!dib) return -1;
  int dark = 0;
  for (LONG y = std::max<LONG>(0, part.top); y < std::min<LONG>(dib->Height(), part.bottom); ++y)
    for (LONG x = std::max<LONG>(0, part.left); x < std::min<LONG>(dib->Width(), part.right); ++x) {
      const COLORREF c = dib->GetPixel(static_cast<int>(x), static_cast<int>(y));
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 80) ++dark;
    }
  return dark;
}

TEST_F(PrintDisplayTest, TheSimulationShowsTheLabelBehindItsDialog) {
  const std::string design = InHome("design.png"), simulated = InHome("simulated.png");
  // The part of the frame where the label's greeting and frame lie, away from the corner the
  // simulation's dialog takes.
  const int code = RunProgram(
      "eval $(xdotool getwindowgeometry --shell $frame)\n"
      "import -window root '" + design + "'\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+p\n"
      "dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Print$' | head -1)\n"
      "[ -n \"$dialog\" ] || { kill $pid; wait $pid; exit 11; }\n"
      "sleep 0.5; xdotool windowfocus --sync $dialog key alt+s\n"
      "sim=$(timeout 20 xdotool search --sync --onlyvisible --name '^Print Simulation$' | head -1)\n"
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
  const int before = DarkPixels(ReadFile(design), part), during = DarkPixels(ReadFile(simulated), part);
  EXPECT_GT(before, 500) << "the design view shows no label";
  EXPECT_GT(during, before / 3) << "the simulation shows a blank sheet (" << during << " dark pixels, " << before
                                << " in the design view)";
}

}  // namespace
