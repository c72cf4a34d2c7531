// A program a person started on a display serves an automation client's open without asking
// the person anything: the label's own printer is gone, and instead of a printer choice that
// would hold the client until someone answered it, the label opens on the default printer.
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <sys/wait.h>

namespace {

class ServedOpenDisplayTest : public kadro::test::GtkTest {
 protected:
  static kadro::platform::PrinterInfo LabelPrinter(const std::string& name, const std::string& port) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = "kadro-tl203.model";
    p.Port = port;
    return p;
  }
};

TEST_F(ServedOpenDisplayTest, AnOpenForAClientNeverWaitsForAPerson) {
  ASSERT_EQ(kadro::platform::AddPrinter(LabelPrinter("Shelf", InHome("shelf.prn"))), ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf"), ERROR_SUCCESS);
  const std::string label = InHome("served.lbl");
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(label);
    ASSERT_TRUE(doc.Commit(true));
  }
  ASSERT_EQ(kadro::platform::AddPrinter(LabelPrinter("Other", InHome("other.prn"))), ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Other"), ERROR_SUCCESS);
  ASSERT_TRUE(kadro::platform::DeletePrinter("Shelf", true) == ERROR_SUCCESS ||
              kadro::platform::DeletePrinter("Shelf", false) == ERROR_SUCCESS);
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  WriteFile(InHome("calls.txt"), "$doc = open \"" + label + "\"\nget $doc LabelFileName\n");
  // The welcome wizard of the start goes first: while a person's dialog is open the program
  // refuses calls, as it should.
  const std::string script =
      "KADRO_BACKEND=gtk '" + bin + "kadro' >'" + InHome("program.out") + "' 2>&1 & pid=$!\n"
      "wizard=$(findwin 30 '^Welcome$')\n"
      "[ -n \"$wizard\" ] || { kill $pid; wait $pid; exit 10; }\n"
      "xdotool windowfocus --sync $wizard key Escape; sleep 1\n"
      "timeout 30 '" + bin + "kadro-auto' '" + InHome("calls.txt") + "' >'" + InHome("client.out") + "' 2>&1; rc=$?\n"
      "kill $pid; timeout 20 tail --pid=$pid -f /dev/null\n"
      "exit $rc\n";
  const int status = Run("sh '" + WriteFile(InHome("served.sh"), script) + "'");
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 10) << "no welcome wizard showed\n" << ReadFile(InHome("program.out"));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(InHome("client.out"));
  EXPECT_EQ(ReadFile(InHome("client.out")), "ok obj 1\nok str " + label + "\n");
}

}  // namespace
