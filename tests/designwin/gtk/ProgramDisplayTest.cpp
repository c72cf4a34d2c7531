// The program itself on a display: started as a person starts it, it shows its main window on
// the X server, and a key typed there runs the command of its accelerator.
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "platform/print/Printers.h"
#include "services/StringResources.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <sys/wait.h>

namespace {

class ProgramDisplayTest : public kadro::test::GtkTest {
 protected:
  // Shell lines that start the program on the display, its output kept in program.out, and
  // define `end CODE`, which closes it and leaves the sub-shell with that code.
  std::string StartProgramLines() const {
    const std::string program = kadro::test::BuildDir() + "/bin/kadro";
    return "KADRO_BACKEND=gtk '" + program + "' >>'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
           "end() { kill $pid 2>/dev/null; timeout 10 tail --pid=$pid -f /dev/null || kill -9 $pid; exit $1; }\n";
  }
  // Runs a script of such sub-shells; an exit code from 10 on is told by its reason in `why`.
  void ExpectScriptPasses(const std::string& name, const std::string& script, const std::vector<std::string>& why) {
    const int status = Run("sh '" + WriteFile(InHome(name), script) + "'");
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    const bool told = code >= 10 && code < 10 + static_cast<int>(why.size());
    EXPECT_EQ(code, 0) << (told ? why[static_cast<size_t>(code - 10)] : "the script failed") << "\n"
                       << ReadFile(InHome("program.out"));
  }
};

TEST_F(ProgramDisplayTest, TheProgramShowsItsFrameAndAnAcceleratorOpensTheOpenDialog) {
  kadro::platform::PrinterInfo printer;
  printer.Name = "Shelf Printer";
  printer.Driver = "Shelf Driver";
  printer.Port = "shelf.prn";
  ASSERT_EQ(kadro::platform::AddPrinter(printer), ERROR_SUCCESS);
  const std::string program = kadro::test::BuildDir() + "/bin/kadro";
  // The program goes on the display (the tests keep theirs headless); Ctrl+O, an accelerator of
  // the main frame, asks for a label file in a dialog of its own window. The welcome wizard a
  // first start shows keeps the keys while it is open: it is closed first. With the Open dialog
  // closed again the program ends with the session (SIGTERM).
  const std::string script =
      "KADRO_BACKEND=gtk '" + program + "' >'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
      "frame=$(findwin 30 '^kadro')\n"
      "[ -n \"$frame\" ] || { kill $pid; wait $pid; exit 10; }\n"
      "welcome=$(findwin 5 '^Welcome$')\n"
      "[ -z \"$welcome\" ] || { xdotool windowfocus --sync $welcome key Escape; sleep 1; }\n"
      "sleep 1\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers ctrl+o\n"
      "findwin 20 '^Open' >/dev/null; found=$?\n"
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

// A person's evening with the program: a saved label opens, a text typed with blanks goes on it
// through the Insert menu and the text wizard (finished with Alt+F), Exit asks about the change (Escape keeps the
// program running), and the second Exit saves it with Yes.
TEST_F(ProgramDisplayTest, AChangedLabelIsAskedAboutOnExitKeptOnCancelAndSavedOnYes) {
  static const TResourceModule english("ENG");
  ResModule = &english;
  kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  const std::string path = InHome("shelf.lbl");
  kadroDocManager manager(dmMDI, nullptr, {});
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    // Laid out on its printer as its first window lays it out, so that it opens at its size.
    doc.GetLabel()->Binding.ChangePrinter(false, false, true);
    ASSERT_TRUE(doc.Commit(true));
  }
  const std::string program = kadro::test::BuildDir() + "/bin/kadro";
  const std::string script =
      "KADRO_BACKEND=gtk '" + program + "' '" + path + "' >'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
      "frame=$(findwin 30 '^kadro')\n"
      "[ -n \"$frame\" ] || { kill $pid; wait $pid; exit 10; }\n"
      "sleep 2\n"
      // The text tool from the Insert menu, then a click in the middle of the fitted label.
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+i; sleep 0.5; xdotool key t; sleep 0.5\n"
      "eval $(xdotool getwindowgeometry --shell $frame)\n"
      "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1\n"
      "wizard=$(findwin 20 '^Text$')\n"
      "[ -n \"$wizard\" ] || { kill $pid; wait $pid; exit 11; }\n"
      // The text's box takes Return as a new line: Finish is pressed by its key.
      "sleep 0.5; xdotool type --delay 40 'Hello 123'; sleep 0.5; xdotool key --clearmodifiers alt+f; sleep 1\n"
      // Exit asks; Escape answers Cancel and the program stays.
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key x\n"
      "ask=$(findwin 20 '^kadro - ')\n"
      "[ -n \"$ask\" ] || { kill $pid; wait $pid; exit 12; }\n"
      "xdotool windowfocus --sync $ask key Escape; sleep 1.5\n"
      "kill -0 $pid || exit 13\n"
      // Exit again; Yes, the default answer, saves and the program ends.
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.5; xdotool key x\n"
      "ask=$(findwin 20 '^kadro - ')\n"
      "[ -n \"$ask\" ] || { kill $pid; wait $pid; exit 14; }\n"
      "xdotool windowfocus --sync $ask key Return\n"
      "timeout 20 tail --pid=$pid -f /dev/null || { kill $pid; exit 15; }\n";
  const int status = Run("sh '" + WriteFile(InHome("evening.sh"), script) + "'");
  ASSERT_TRUE(WIFEXITED(status));
  const char* why[] = {"no main window showed", "no text wizard opened", "Exit asked nothing",
                       "Cancel ended the program", "the second Exit asked nothing", "Yes did not end the program"};
  const int code = WEXITSTATUS(status);
  ASSERT_EQ(code, 0) << (code >= 10 && code <= 15 ? why[code - 10] : "the script failed");
  // The label on disk holds the text as it was typed, blank included.
  kadroDocument saved(nullptr, &manager);
  saved.SetDocPath(path);
  ASSERT_TRUE(saved.InitDoc() && saved.Open(0));
  std::vector<std::string> texts;
  for (TObject* o : saved.GetLabel()->Objects)
    if (auto* text = dynamic_cast<TText*>(o)) texts.push_back(text->Contents.Narrow());
  EXPECT_EQ(texts, std::vector<std::string>{"Hello 123"});
  kadro::test::ForgetLabelPrinters();
  ResModule = nullptr;
}

// The welcome wizard that opens when the program starts with no label: its keys are those of
// every dialog. Return presses Finish with the focus on an option (Make a new label goes on to
// the new label's set-up); Escape cancels it and leaves the empty program.
TEST_F(ProgramDisplayTest, TheWelcomeWizardAnswersReturnWithFinishAndEscapeWithCancel) {
  kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  const std::string start = StartProgramLines() +
      "welcome=$(findwin 30 '^Welcome$')\n"
      "[ -n \"$welcome\" ] || end 10\n"
      "sleep 1\n";
  // Escape first: the new label of the second run would be kept for the next start, which then
  // offers it instead of the wizard.
  const std::string script =
      "(\n" + start +
      "xdotool windowfocus --sync $welcome key Escape; sleep 1.5\n"
      "xdotool search --onlyvisible --name '^Welcome$' >/dev/null && end 12\n"
      "xdotool search --onlyvisible --name '^Label Setup$' >/dev/null && end 13\n"
      "kill -0 $pid || exit 14\n"
      "end 0\n"
      ") || exit $?\n"
      "(\n" + start +
      "xdotool windowfocus --sync $welcome key Return\n"
      "findwin 20 '^Label Setup$' >/dev/null || end 11\n"
      "end 0\n"
      ") || exit $?\n";
  ExpectScriptPasses("welcome.sh", script,
                     {"no welcome wizard showed", "Return did not finish the wizard into a new label's set-up",
                      "Escape left the welcome wizard open", "Escape went on to a new label",
                      "the program ended on Escape"});
  kadro::test::ForgetLabelPrinters();
}

// The welcome wizard's "Show at start" box governs it: Alt+T unticks it, and the next start
// opens the program without the wizard.
TEST_F(ProgramDisplayTest, UntickingShowAtStartKeepsTheWelcomeWizardAwayAtTheNextStart) {
  kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  const std::string start = StartProgramLines();
  const std::string script =
      "(\n" + start +
      "welcome=$(findwin 30 '^Welcome$')\n"
      "[ -n \"$welcome\" ] || end 10\n"
      "sleep 1; xdotool windowfocus --sync $welcome key --clearmodifiers alt+t; sleep 0.5\n"
      "xdotool windowfocus --sync $welcome key Escape; sleep 1\n"
      "end 0\n"
      ") || exit $?\n"
      "(\n" + start +
      "frame=$(findwin 30 '^kadro$')\n"
      "[ -n \"$frame\" ] || end 11\n"
      "sleep 3\n"
      "xdotool search --onlyvisible --name '^Welcome$' >/dev/null && end 12\n"
      "end 0\n"
      ") || exit $?\n";
  ExpectScriptPasses("show-at-start.sh", script,
                     {"no welcome wizard showed", "the second start showed no main window",
                      "the welcome wizard came again after Show at start was unticked"});
  kadro::test::ForgetLabelPrinters();
}

}  // namespace
