// The child programs installed beside kadro: the printer-driver installer and the printer-check
// watchdog, run as the program runs them.
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"

#include "platform/print/Printers.h"
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using ::testing::HasSubstr;

std::string Program(const std::string& name) { return kadro::test::BuildDir() + "/bin/" + name; }

// Runs a command line; answers its exit code and what it printed.
int RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe)) text += buf.data();
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ChildProgramsTest : public kadro::test::KadroTest {};

TEST_F(ChildProgramsTest, TheInstallerDeclaresALabelPrinterOfAShippedModelOnAPort) {
  const std::string setup = Program("kadro-printer-setup");
  std::string out;
  ASSERT_EQ(RunCommand(setup + " --list-models", &out), 0);
  EXPECT_THAT(out, HasSubstr("kadro-tl203.model\tKadro TL-203\n"));
  EXPECT_THAT(out, HasSubstr("kadro-tl300r.model\tKadro TL-300R\n"));

  const std::string port = InHome("shelf.prn");
  ASSERT_EQ(RunCommand(setup + " --name Shelf --model kadro-tl300r.model --port '" + port + "' --default", &out), 0) << out;
  const auto shelf = kadro::platform::FindPrinter("Shelf");
  ASSERT_TRUE(shelf);
  EXPECT_TRUE(shelf->IsLabelPrinter());
  EXPECT_EQ(shelf->Model, "kadro-tl300r.model");
  EXPECT_EQ(shelf->Port, port);
  EXPECT_EQ(kadro::platform::GetDefaultPrinter(), "Shelf");

  // With a printer there, --if-none leaves everything as it is.
  ASSERT_EQ(RunCommand(setup + " --if-none", &out), 0);
  EXPECT_EQ(kadro::platform::EnumPrinters().size(), 1u);

  // The printer it declared passes the start-up check and makes a device context.
  ASSERT_EQ(VerifyPrinters(nullptr, false), 1);
  TKadroPrintDC dc(*shelf, *GetPrinterDevMode("Shelf"));
  EXPECT_TRUE(dc.IsValid());

  ASSERT_EQ(RunCommand(setup + " --remove Shelf"), 0);
  EXPECT_FALSE(kadro::platform::FindPrinter("Shelf"));
}

// Whether a printer writes its pages' pictures: on by default for a file, off for a device,
// as declared otherwise; --list shows it for every label printer.
TEST_F(ChildProgramsTest, TheInstallerDeclaresAndListsWhetherAPrinterWritesPictures) {
  const std::string setup = Program("kadro-printer-setup");
  const std::string file = InHome("file.prn");
  std::string out;
  ASSERT_EQ(RunCommand(setup + " --name File --port '" + file + "'", &out), 0) << out;
  ASSERT_EQ(RunCommand(setup + " --name Quiet --pictures off --port '" + InHome("quiet.prn") + "'", &out), 0) << out;
  ASSERT_EQ(RunCommand(setup + " --name Dock --port /dev/usb/lp9", &out), 0) << out;
  ASSERT_EQ(RunCommand(setup + " --name Forced --pictures on --port /dev/usb/lp8", &out), 0) << out;
  ASSERT_EQ(RunCommand(setup + " --list", &out), 0) << out;
  EXPECT_THAT(out, HasSubstr("File\tKadro Label Printer\t" + file + "\tpictures on\n"));
  EXPECT_THAT(out, HasSubstr("Quiet\tKadro Label Printer\t" + InHome("quiet.prn") + "\tpictures off\n"));
  EXPECT_THAT(out, HasSubstr("Dock\tKadro Label Printer\t/dev/usb/lp9\tpictures off\n"));
  // A device has no folder for pictures whatever was declared.
  EXPECT_THAT(out, HasSubstr("Forced\tKadro Label Printer\t/dev/usb/lp8\tpictures off\n"));
  EXPECT_EQ(kadro::platform::FindPrinter("Quiet")->Pictures, std::optional<bool>(false));
  EXPECT_EQ(kadro::platform::FindPrinter("File")->Pictures, std::nullopt);
  EXPECT_EQ(RunCommand(setup + " --pictures maybe --port '" + file + "'"), 2);
}

// A printer that writes each job as a PDF file: an office printer without a print scheduler.
TEST_F(ChildProgramsTest, TheInstallerDeclaresAPrinterThatWritesPdfFiles) {
  const std::string setup = Program("kadro-printer-setup");
  std::string out;
  ASSERT_EQ(RunCommand(setup + " --pdf", &out), 0) << out;
  const auto office = kadro::platform::FindPrinter("PDF");
  ASSERT_TRUE(office);
  EXPECT_FALSE(office->IsLabelPrinter());
  EXPECT_EQ(office->Port, InHome("Documents/PDF.pdf"));

  const std::string file = InHome("sheets.pdf");
  ASSERT_EQ(RunCommand(setup + " --pdf --name Sheets --port '" + file + "' --default", &out), 0) << out;
  EXPECT_EQ(kadro::platform::GetDefaultPrinter(), "Sheets");
  ASSERT_EQ(RunCommand(setup + " --list", &out), 0) << out;
  EXPECT_THAT(out, HasSubstr("Sheets\tkadro PDF\t" + file + "\n"));
  ASSERT_EQ(VerifyPrinters(nullptr, false), 2);
  TKadroPrintDC dc(*kadro::platform::FindPrinter("Sheets"), *GetPrinterDevMode("Sheets"));
  EXPECT_TRUE(dc.IsValid());

  for (const char* wrong : {" --pdf --model kadro-tl203.model", " --pdf --pictures on", " --pdf --port out.pdf"})
    EXPECT_EQ(RunCommand(setup + wrong), 2) << wrong;
  EXPECT_EQ(kadro::platform::EnumPrinters().size(), 2u);

  // A printer that follows contours is listed so, and the program paints outlines for it alone.
  const std::string cuts = InHome("cuts.pdf");
  ASSERT_EQ(RunCommand(setup + " --pdf --outline --name Cutter --port '" + cuts + "'", &out), 0) << out;
  ASSERT_EQ(RunCommand(setup + " --list", &out), 0) << out;
  EXPECT_THAT(out, HasSubstr("Cutter\tkadro PDF\t" + cuts + "\toutline\n"));
  EXPECT_THAT(out, HasSubstr("Sheets\tkadro PDF\t" + file + "\n"));
  ASSERT_EQ(VerifyPrinters(nullptr, false), 3);
  EXPECT_TRUE(IsPrinterFlagged("Cutter"));
  EXPECT_FALSE(IsPrinterFlagged("Sheets"));
}

TEST_F(ChildProgramsTest, TheInstallerRefusesWhatItCannotDeclare) {
  const std::string setup = Program("kadro-printer-setup");
  const struct {
    std::string args;
    int code;
  } cases[] = {
      {"--model no-such.model --port /tmp/x.prn", 1},
      {"--port relative.prn", 2},
      {"--port 'cups:with space'", 2},
      {"--name 'Back\\\\slash' --port /tmp/x.prn", 1},
      {"--remove Nobody", 1},
      {"--bogus", 2},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].args);
    EXPECT_EQ(RunCommand(setup + " " + cases[i].args), cases[i].code);
  }
  EXPECT_TRUE(kadro::platform::EnumPrinters().empty());
  // Without choices, the first shipped model on a file of the documents folder.
  std::string out;
  ASSERT_EQ(RunCommand(setup + " --if-none", &out), 0) << out;
  const auto all = kadro::platform::EnumPrinters();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Name, "Kadro TL-203");
  EXPECT_EQ(all[0].Port, InHome("Documents/Kadro TL-203.prn"));
}

// A program that starts the watchdog and then dies: the watchdog starts it again only when the
// crash marker tells that it died testing a printer.
TEST_F(ChildProgramsTest, TheWatchdogStartsTheProgramAgainWhenItDiedDuringThePrinterTest) {
  const std::string script = WriteFile(InHome("program.sh"),
                                       "#!/bin/sh\n"
                                       "dir=\"$(dirname \"$0\")\"\n"
                                       "if [ -e \"$dir/started\" ]; then touch \"$dir/restarted\"; exit 0; fi\n"
                                       "touch \"$dir/started\"\n"
                                       "\"" + Program("kcheck") + "\" \"$0\" \"$dir/system\" \"\" &\n"
                                       "sleep 0.3\n"
                                       "kill -KILL $$\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(InHome("system"));
  for (const bool marker : {false, true}) {
    SCOPED_TRACE(marker);
    std::filesystem::remove(InHome("started"));
    std::filesystem::remove(InHome("restarted"));
    if (marker) WriteFile(InHome("system/chkprint.inf"), "Crasher\r\nKadro Label Printer\r\n412\r\n");
    RunCommand("'" + script + "'");
    bool restarted = false;
    for (int i = 0; i < 50 && !restarted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      restarted = std::filesystem::exists(InHome("restarted"));
    }
    if (!marker) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(std::filesystem::exists(InHome("restarted")), marker);
  }
}

}  // namespace
