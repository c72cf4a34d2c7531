// The program itself on a display: started as a person starts it, it shows its main window on
// the X server, and a key typed there runs the command of its accelerator.
#include "platform/print/Printers.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <sys/wait.h>

namespace {

class ProgramDisplayTest : public kadro::test::GtkTest {};

TEST_F(ProgramDisplayTest, TheProgramShowsItsFrameAndAnAcceleratorOpensTheOpenDialog) {
  kadro::platform::PrinterInfo printer;
  printer.Name = "Shelf Printer";
  printer.Driver = "Shelf Driver";
  printer.Port = "shelf.prn";
  ASSERT_EQ(kadro::platform::AddPrinter(printer), ERROR_SUCCESS);
  const std::string program = kadro::test::BuildDir() + "/bin/kadro";
  // The program goes on the display (the tests keep theirs headless); Ctrl+O, an accelerator of
  // the main frame, asks for a label file in a dialog of its own window. With the dialog closed
  // again the program ends with the session (SIGTERM).
  const std::string script =
      "KADRO_BACKEND=gtk '" + program + "' >'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
      "frame=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zarezur Ida' | head -1)\n"
      "[ -n \"$frame\" ] || { kill $pid; wait $pid; exit 10; }\n"
      "sleep 1\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+o\n"
      "timeout 20 xdotool search --sync --onlyvisible --name '^Open' >/dev/null; found=$?\n"
      "xdotool key Escape; sleep 0.5\n"
      "kill $pid; timeout 20 tail --pid=$pid -f /dev/null || exit 12\n"
      "[ $found -eq 0 ] || exit 11\n";
  const std::string file = WriteFile(InHome("run-program.sh"), script);
  const int status = Run("sh '" + file + "'");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 10) << "no main window showed";
  EXPECT_NE(WEXITSTATUS(status), 11) << "Ctrl+O showed no Open dialog";
  EXPECT_NE(WEXITSTATUS(status), 12) << "the program did not end with the session";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
