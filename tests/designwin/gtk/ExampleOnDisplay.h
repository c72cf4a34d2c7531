// The program on a display with the example label open, driven by a script of XTest input as a
// person drives it, with what the tests read back from the screen: screenshots, their text
// (tesseract), their dark pixels and the barcodes in the driver's pictures.
#pragma once

#include "app/ExampleLabel.h"
#include "platform/imaging/ImageLibrary.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/platform/gtk/GtkFixture.h"
#include "tests/support/BarcodeReaders.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kadro::test {

// An ImageMagick step that turns the design view's coloured marks (the objects' name badges and
// outlines, the printable area, the colour of selection) white, so that tesseract reads the
// objects' own black texts. Red stays: a label's second colour shows in it.
inline constexpr const char* kWashMarks = "-fuzz 30% -fill white -opaque yellow -opaque blue -opaque lime";

class ExampleOnDisplayTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    ::setenv("XDG_DOCUMENTS_DIR", InHome("documents").c_str(), 1);
    // Tesseract reads the small pictures of these tests in a fraction of a second on one thread;
    // its worker threads, spinning beside the other tests of a busy machine, took it ten times
    // as long.
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    std::filesystem::create_directories(InHome("documents"));
    DeclareDefaultLabelPrinter(InHome("dock.prn"));
    std::string error;
    label_ = MakeExampleLabel(&error);
    ASSERT_FALSE(label_.empty()) << error;
  }
  void TearDown() override {
    ForgetLabelPrinters();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("OMP_THREAD_LIMIT");
    GtkTest::TearDown();
  }

  // The program on a label (the example unless named), a script of keys in between, then the end
  // of the session. The script finds the frame as $frame and the program as $pid; geom WINDOW
  // prints a window's place and size on the screen ("x y width height"). With a window manager
  // (openbox: Super+Up maximises and restores, Alt+F4 closes the active window) the windows get
  // frames a person can work with.
  // Answers the script's exit status: 10 no main window, 12 the program did not end.
  int RunProgram(const std::string& keys, bool windowManager = false, const std::string& label = std::string()) {
    const std::string program = BuildDir() + "/bin/kadro";
    std::string script =
        "geom() { xwininfo -id \"$1\" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} "
        "/  Width:/{w=$2} /  Height:/{h=$2} END{print x, y, w, h}'; }\n"
        "wm=\n";
    if (windowManager) {
      WriteFile(InHome("openbox.xml"),
                "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                "<keyboard><keybind key=\"W-Up\"><action name=\"ToggleMaximize\"/></keybind>\n"
                "<keybind key=\"A-F4\"><action name=\"Close\"/></keybind></keyboard>\n"
                "</openbox_config>\n");
      script += "openbox --config-file '" + InHome("openbox.xml") + "' >/dev/null 2>&1 & wm=$!; sleep 1\n";
    }
    script +=
        "KADRO_BACKEND=gtk '" + program + "' '" + (label.empty() ? label_ : label) + "' >'" + InHome("program.out") +
        "' 2>&1 & pid=$!\n"
        // A program that does not end on its own (a crash box waits for its answer) is stopped.
        "end() { kill $pid 2>/dev/null; timeout 10 tail --pid=$pid -f /dev/null || kill -9 $pid; wait $pid; "
        "[ -z \"$wm\" ] || kill $wm; exit $1; }\n"
        "frame=$(findwin 30 '^kadro')\n"
        "[ -n \"$frame\" ] || end 10\n"
        "sleep 2\n" + keys +
        "kill $pid; timeout 20 tail --pid=$pid -f /dev/null || end 12\n"
        "[ -z \"$wm\" ] || kill $wm\n";
    const int status = Run("sh '" + WriteFile(InHome("keys.sh"), script) + "'");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A window's place and size as geom wrote it into a file.
  static RECT Geometry(const std::string& path) {
    std::istringstream in(ReadFile(path));
    LONG x = 0, y = 0, w = 0, h = 0;
    in >> x >> y >> w >> h;
    return RECT{x, y, x + w, y + h};
  }
  // The text tesseract reads in a picture, or in a part of it enlarged (small screen text reads
  // better three times as large); oneLine reads a part that holds a single line of text (a field,
  // a status bar), which tesseract misses as a page.
  static std::string Text(const std::string& path, const RECT* part = nullptr, bool oneLine = false) {
    std::string source = path;
    if (part) {
      source = path + ".part.png";
      const std::string crop = std::to_string(part->Width()) + "x" + std::to_string(part->Height()) + "+" +
                               std::to_string(part->left) + "+" + std::to_string(part->top);
      if (std::system(("convert '" + path + "' -crop " + crop + " +repage -resize 300% '" + source + "'").c_str()) != 0)
        return {};
    }
    std::string out;
    if (FILE* p = ::popen(("tesseract '" + source + "' - " + (oneLine ? "--psm 7 " : "") + "2>/dev/null").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  static std::optional<TDib> Picture(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  }
  static std::vector<std::string> Barcodes(const std::string& path) {
    return ReadPngWithZbar(path).value_or(std::vector<std::string>{});
  }
  // The pixels of a part of a picture that pass a test: dark ones, say, of which a blank sheet
  // has almost none and a label its frame and text.
  static int PixelsWhere(const std::string& path, RECT part, const std::function<bool(COLORREF)>& test) {
    auto dib = Picture(path);
    if (!dib) return -1;
    int count = 0;
    for (LONG y = std::max<LONG>(0, part.top); y < std::min<LONG>(dib->Height(), part.bottom); ++y)
      for (LONG x = std::max<LONG>(0, part.left); x < std::min<LONG>(dib->Width(), part.right); ++x)
        if (test(dib->GetPixel(static_cast<int>(x), static_cast<int>(y)))) ++count;
    return count;
  }
  static bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 80; }
  static int DarkPixels(const std::string& path, RECT part) { return PixelsWhere(path, part, Dark); }

  std::string label_;
};

}  // namespace kadro::test
