// Tools > Install printer and Tools > Remove printer, reached through the application's commands.
#include <gtest/gtest.h>

#include "app/GlobalObjects.h"
#include "platform/core/Folders.h"
#include "platform/print/Printers.h"
#include "platform/toolbars/TPrinterInstallation.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "services/CommandIds.h"
#include "services/TRegProfile.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/app/AppWindowFixture.h"

#include <chrono>
#include <thread>

namespace {

namespace bars = kadro::platform::toolbars;
using kadro::platform::FindPrinter;

// Collects the text of the message boxes in `boxes`, so a test can check both that a box came up
// and what it said.
class PrinterInstallationTest : public kadro::test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    StartToolbarLibrary();
    // Answers each box with IDOK at once, so a command that asks something returns instead of
    // waiting for a user.
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    ToolbarLibraryReady = false;
    bars::KBarsReset();
    AppWindowTest::TearDown();
  }
  // The printer's port is a file in the test's home named after it: "Spare" prints to Spare.prn.
  // The ASSERT ends only this helper, not the test that called it.
  void Declare(const std::string& name) {
    ASSERT_EQ(kadro::platform::AddPrinter(kadro::test::LabelPrinter(name, "kadro-tl203.model", InHome(name + ".prn"))),
              ERROR_SUCCESS);
  }
  std::vector<std::string> boxes;
};

// The printer an open label prints on stays; another declared printer goes.
TEST_F(PrinterInstallationTest, RemovalKeepsThePrintersOfOpenLabelsAndRemovesAnother) {
  Declare("Spare");
  Command(CM_FILENEW);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  int runs = 0;
  // The responder runs while the Command below has the dialog up, so the checks on the dialog are
  // made inside it. Without `runs`, a dialog that never appeared would skip them unnoticed.
  SetDialogResponder([&](TWindow& window) {
    auto* dialog = dynamic_cast<bars::TRemovePrinterDialog*>(&window);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return IDCANCEL;
    ++runs;
    const auto listed = dialog->Printers();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Dock 203"), listed.end());
    EXPECT_TRUE(dialog->Pick("Dock 203"));
    // Pick alone sets the status. The Remove after it must leave the printer declared, which
    // FindPrinter confirms apart from the dialog's own list.
    EXPECT_EQ(dialog->Status(), "An open label prints on Dock 203: close the label to remove the printer.");
    dialog->Remove();
    EXPECT_TRUE(FindPrinter("Dock 203"));
    EXPECT_TRUE(dialog->Pick("Spare"));
    EXPECT_EQ(dialog->Status(), "");
    dialog->Remove();
    EXPECT_EQ(dialog->Status(), "Spare was removed.");
    const auto after = dialog->Printers();
    EXPECT_EQ(std::find(after.begin(), after.end(), "Spare"), after.end());
    return IDCANCEL;
  });
  Command(Cmd::RemovePrinter);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(FindPrinter("Spare"));
  EXPECT_TRUE(FindPrinter("Dock 203"));
}

TEST_F(PrinterInstallationTest, TheProgramHandsOverTheQuotedPrintersOfTheOpenLabels) {
  // A comma inside the quotes belongs to the name, so this text holds two names and not three.
  EXPECT_EQ(bars::SplitQuotedNames("\"Dock 203\",\"Office, 2nd floor\""),
            (std::vector<std::string>{"Dock 203", "Office, 2nd floor"}));
  EXPECT_TRUE(bars::SplitQuotedNames("").empty());
}

// Installing starts the printer settings; with labels open the user learns how they see the new
// printer.
TEST_F(PrinterInstallationTest, InstallationStartsThePrinterSettingsAndCountsTheOpenLabels) {
  // Programs are looked up in the test's home, where this script takes the opener's place and
  // appends its arguments to "started", one line for each start.
  const std::string bin = ProgramsOnlyFromHome();
  WriteProgram(kadro::platform::JoinPath(bin, "xdg-open"), "#!/bin/sh\necho \"$*\" >> \"$KADRO_HOME/started\"\n");
  Command(Cmd::InstallPrinter);
  // With no label open the settings start without a message. The two new labels then make the
  // second run report a count of 2.
  EXPECT_TRUE(boxes.empty());
  Command(CM_FILENEW);
  Command(CM_FILENEW);
  Command(Cmd::InstallPrinter);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 matches only at the start, so 0 means the text begins with these words.
  EXPECT_EQ(boxes[0].rfind("2 open labels offer a printer installed now", 0), 0u) << boxes[0];
  // Each start writes 26 characters and a newline, so two starts make 54 bytes. The loop waits
  // about three seconds at most, then the comparison below decides.
  for (int i = 0; i < 300 && ReadFile(InHome("started")).size() < 2 * 27; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(InHome("started")), "http://localhost:631/admin\nhttp://localhost:631/admin\n");
}

}  // namespace
