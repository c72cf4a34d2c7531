// Help as a person asks for it on a display: F1 on an item of an open menu opens that item's
// topic, not the help's first page.
#include "platform/print/Printers.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <sys/wait.h>

#include <filesystem>

namespace {

class HelpDisplayTest : public kadro::test::GtkTest {};

TEST_F(HelpDisplayTest, F1OnAnOpenMenuItemOpensThatItemsTopic) {
  kadro::platform::PrinterInfo printer;
  printer.Name = "Shelf Printer";
  printer.Driver = "Shelf Driver";
  printer.Port = "shelf.prn";
  ASSERT_EQ(kadro::platform::AddPrinter(printer), ERROR_SUCCESS);
  // The desktop's opener, as the program finds it on the path: it notes what it was given.
  const std::string opener = WriteFile(InHome("test-bin/xdg-open"), "#!/bin/sh\necho \"$1\" >>'" + InHome("opened.txt") + "'\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const std::string program = kadro::test::BuildDir() + "/bin/kadro";
  const std::string script =
      "KADRO_BACKEND=gtk '" + program + "' >'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
      "wizard=$(findwin 30 '^Welcome$')\n"
      "[ -n \"$wizard\" ] && xdotool windowfocus --sync $wizard key Escape\n"
      "frame=$(findwin 30 '^kadro$')\n"
      "[ -n \"$frame\" ] || { kill $pid; wait $pid; exit 10; }\n"
      "sleep 1\n"
      "xdotool windowfocus --sync $frame key --clearmodifiers alt+f; sleep 0.7\n"
      "xdotool key Down; sleep 0.3; xdotool key Down; sleep 0.3; xdotool key F1; sleep 2\n"
      "kill $pid; timeout 20 tail --pid=$pid -f /dev/null\n";
  const int status = Run("sh '" + WriteFile(InHome("f1-menu.sh"), script) + "'");
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 10) << "no main window showed";
  const std::string opened = ReadFile(InHome("opened.txt"));
  EXPECT_NE(opened.find("commands.html#c"), std::string::npos) << opened << ReadFile(InHome("program.out"));
  EXPECT_EQ(opened.find("index.html"), std::string::npos) << opened;
}

}  // namespace
