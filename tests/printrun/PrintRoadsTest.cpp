// A saved label printed on the roads a user takes — a job file, the print switch, automation —
// by the program itself in the test's home, each road binding the label to its printer the same
// way.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ExampleLabel.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/ShellCommands.h"

namespace {

using kadro::test::ShellQuoted;

class PrintRoadsTest : public kadro::test::KadroTest {
 protected:
  // A label printer of a shipped model (with lines added to it, such as a [Faults] section),
  // declared as the default printer, whose port is a file of the home.
  void DeclareLabelPrinter(const std::string& name, const std::string& model, const std::string& extra = {}) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = kadro::platform::LabelPrinterModelPath(model);
    if (!extra.empty()) {
      p.Model = InHome(name + ".model");
      WriteFile(p.Model, ReadFile(kadro::platform::LabelPrinterModelPath(model)) + "\n" + extra + "\n");
    }
    p.Port = InHome(name + ".prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter(name), ERROR_SUCCESS);
  }

  // Runs the calls of a script through kadro-auto against "kadro -Automation" started for it;
  // answers the client's lines, and the exit codes of client and server.
  std::vector<std::string> Automation(const std::string& calls, int* clientExit = nullptr, int* serverExit = nullptr) {
    const std::string bin = kadro::test::BuildDir() + "/bin/";
    const std::string script = WriteFile(InHome("calls.txt"), calls);
    const std::string out = InHome("client.out");
    // The client comes once the server's socket is there: one that came before would start a
    // server of its own.
    const std::string command =
        "cd " + ShellQuoted(Home()) + " && { " + ShellQuoted(bin + "kadro") + " -Automation >server.out 2>&1 & " +
        "server=$!; for i in $(seq 1 500); do [ -S run/automation.sock ] && break; sleep 0.02; done; " +
        "timeout 60 " + ShellQuoted(bin + "kadro-auto") + " " + ShellQuoted(script) + " >" + ShellQuoted(out) +
        "; client=$?; wait $server; echo \"$client $?\"; }";
    std::string codes;
    kadro::test::RunCommand(command, &codes);
    int c = -1, s = -1;
    std::istringstream(codes) >> c >> s;
    if (clientExit) *clientExit = c;
    if (serverExit) *serverExit = s;
    std::vector<std::string> lines;
    std::istringstream answers(ReadFile(out));
    for (std::string line; std::getline(answers, line);) lines.push_back(line);
    return lines;
  }
};

// The printer-font text records (code 6115: E3 17, the reply word, then the long layout's size
// word 113) of a label printer's job.
int TextRecords(const std::string& job) {
  int n = 0;
  for (size_t at = job.find("\xE3\x17"); at != std::string::npos && at + 6 <= job.size(); at = job.find("\xE3\x17", at + 1))
    n += job[at + 4] == '\x71' && job[at + 5] == '\0';
  return n;
}

// A label opened by automation is bound to its printer as on every other road: its texts go to
// the driver as printer-font records, and a printer that refuses them fails Print (0, with the
// application's ErrorID set) instead of answering success for labels without their texts.
TEST_F(PrintRoadsTest, AutomationSendsTextRecordsAndFailsWhenThePrinterRefusesThem) {
  struct Case {
    const char* printer;
    const char* faults;
    bool printed;
  } const cases[] = {{"Taking", "", true}, {"Refusing", "[Faults]\nFail = 6115", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    DeclareLabelPrinter(c.printer, "kadro-tl203.model", c.faults);
    std::string error;
    const std::string label = MakeExampleLabel(&error);
    ASSERT_FALSE(label.empty()) << error;
    int client = 0, server = 0;
    const auto lines = Automation("$app = create Tessaly2.Application\n"
                                  "$doc = open \"" + label + "\"\n"
                                  "call $doc Print s:3\n"
                                  "get $app ErrorID\n"
                                  "call $app Quit\n",
                                  &client, &server);
    EXPECT_EQ(server, 0);
    ASSERT_EQ(lines.size(), 5u) << ReadFile(InHome("client.out")) << ReadFile(InHome("server.out"));
    EXPECT_EQ(lines[2], c.printed ? "ok i4 1" : "ok i4 0");
    EXPECT_EQ(lines[3] == "ok i4 0", c.printed) << lines[3];
    if (c.printed) {
      EXPECT_EQ(TextRecords(ReadFile(InHome(std::string(c.printer) + ".prn"))), 3 * 2);
    }
  }
}

}  // namespace
