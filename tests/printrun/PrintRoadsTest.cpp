// A saved label printed on the roads a user takes — a job file, the print switch, automation —
// by the program itself in the test's home, each road binding the label to its printer the same
// way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ExampleLabel.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TLabelBarServer.h"
#include "objects/ObjectKind.h"
#include "rfid/TRFIDTag.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TParagraph.h"
#include "functions/TConcOperator.h"
#include "functions/TEan128Operator.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "variables/TPicture.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "objects/TText.h"
#include "services/TRegProfile.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/PictureInks.h"
#include "tests/support/ShellCommands.h"

namespace {

using kadro::test::ShellQuoted;

class PrintRoadsTest : public kadro::test::KadroTest {
 protected:
  // A label printer of a shipped model (with lines added to it, such as a [Faults] section),
  // declared as the default printer, whose port is a file of the home.
  void DeclareLabelPrinter(const std::string& name, const std::string& model, const std::string& extra = {}) {
    const std::string shipped = kadro::platform::LabelPrinterModelPath(model);
    DeclareModelPrinter(name, extra.empty() ? shipped
                                            : WriteFile(InHome(name + ".model"), ReadFile(shipped) + "\n" + extra + "\n"));
  }
  // A label printer of the model file given, declared as the default printer, whose port is a
  // file of the home.
  void DeclareModelPrinter(const std::string& name, const std::string& modelFile) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = modelFile;
    p.Port = InHome(name + ".prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter(name), ERROR_SUCCESS);
  }

  // A plain printer that writes its pages as PDF into a file of the home.
  void DeclarePdfPrinter(const std::string& name) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::PdfFileDriverName;
    p.Port = InHome(name + ".pdf");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
  }
  // The example label of the first start (a counter from 000001 shown as a text and a barcode),
  // bound to the default printer.
  std::string ExampleLabel() {
    std::string error;
    const std::string label = MakeExampleLabel(&error);
    EXPECT_FALSE(label.empty()) << error;
    return label;
  }
  // The example label with an EAN-13 of fixed data beside its own barcode: a good code, or one
  // whose check digit is wrong (written as a label file holds it; the editor would refuse it).
  std::string ExampleWithEan(const std::string& data) {
    const std::string path = ExampleLabel();
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    EXPECT_TRUE(doc.InitDoc() && doc.Open(0));
    TLabel& label = *doc.GetLabel();
    label.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeEan13, 0);
    auto ean = std::make_unique<TBarcode>(&label, label.NewObjectId(), 600, 4000);
    ean->Name = "Article";
    EXPECT_TRUE(ean->SetContents(TKadroContents("4006381333931"), -1, -1));
    ean->Contents = TKadroContents(data);
    label.AddObject(std::move(ean), false);
    doc.SetDirty(true);
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  // The example label changed by change and saved again.
  template <class Change>
  std::string ChangedExample(Change change) {
    const std::string path = ExampleLabel();
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    EXPECT_TRUE(doc.InitDoc() && doc.Open(0));
    change(*doc.GetLabel());
    doc.SetDirty(true);
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  // Runs the program with its arguments in the home; answers its exit code (what it wrote goes
  // to output).
  int Kadro(const std::string& arguments) {
    output.clear();
    // A run that never ends is ended after two minutes, as a failure.
    return kadro::test::RunCommand("cd " + ShellQuoted(Home()) + " && timeout 120 " +
                                       ShellQuoted(kadro::test::BuildDir() + "/bin/kadro") + " " + arguments + " 2>&1",
                                   &output);
  }
  // Runs a job file of these lines; answers the program's exit code.
  int Job(const std::string& lines) {
    WriteFile(InHome("print.job"), lines);
    return Kadro("-x print.job");
  }
  // The pictures a label printer's job left beside its port, by number from 1.
  int Pictures(const std::string& printer) {
    int n = 0;
    while (std::filesystem::exists(Picture(printer, n + 1))) ++n;
    return n;
  }
  std::string Picture(const std::string& printer, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%04d.png", n);
    return InHome(printer + number);
  }
  // What the PDF printer's file shows, a page at a time (none when pdftotext is not installed).
  std::vector<std::string> PdfPages(const std::string& printer) { return PdfFilePages(InHome(printer + ".pdf")); }
  static std::vector<std::string> PdfFilePages(const std::string& file) {
    std::string text;
    kadro::test::RunCommand("pdftotext -layout " + ShellQuoted(file) + " - 2>/dev/null", &text);
    std::vector<std::string> pages;
    std::istringstream in(text);
    for (std::string page; std::getline(in, page, '\f');)
      if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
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

  // A client exports the label into its printer's store, the job going to the file: the client's
  // lines (the answer of ExportToPrinter third, the ErrorID fourth).
  std::vector<std::string> ExportByAutomation(const std::string& label, const std::string& file) {
    return Automation("$app = create Tessaly2.Application\n"
                      "$doc = open \"" + label + "\"\n"
                      "call $doc ExportToPrinter i:0 \"s:" + file + "\" b:false\n"
                      "get $app ErrorID\n"
                      "call $app Quit\n");
  }

  std::string output;
};

// The records of a label printer's job, in order: function code and payload.
std::vector<std::pair<int, std::string>> JobRecords(const std::string& job) {
  std::vector<std::pair<int, std::string>> records;
  for (size_t at = 0; at + 6 <= job.size();) {
    const auto* b = reinterpret_cast<const uint8_t*>(job.data() + at);
    const size_t length = b[0] | (b[1] << 8);
    if (length < 4 || at + 2 + length > job.size()) break;
    records.emplace_back(static_cast<int16_t>(b[2] | (b[3] << 8)), job.substr(at + 6, length - 4));
    at += 2 + length;
  }
  return records;
}
int Word(const std::string& payload, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(payload[at]) | (static_cast<uint8_t>(payload[at + 1]) << 8));
}
std::string TextAt(const std::string& payload, size_t at, size_t room) {
  const std::string field = payload.substr(at, room);
  return field.substr(0, field.find('\0'));
}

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

// Label sets are collated copies of the whole quantity: every set comes out, in one job, so that
// a printer's file holds them all (a job a set would leave only the last one there).
TEST_F(PrintRoadsTest, EveryLabelSetOfAPrintComesOutInOneJob) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  DeclarePdfPrinter("Office");
  const std::string label = ExampleLabel();
  for (const std::string printer : {"Shelf", "Office"}) {
    SCOPED_TRACE(printer);
    ASSERT_EQ(Job("LABEL \"" + label + "\", \"" + printer + "\"\nPRINT 2,0,1,3\n"), 0) << output;
    if (printer == "Shelf") {
      ASSERT_EQ(Pictures(printer), 6);
      for (int n = 1; n <= 6; ++n) {
        const auto read = kadro::test::ReadPngWithZbar(Picture(printer, n));
        ASSERT_TRUE(read && read->size() == 1) << n;
        EXPECT_EQ(read->front(), n % 2 == 1 ? "CODE-128:000001" : "CODE-128:000002") << n;
      }
    } else if (const auto pages = PdfPages(printer); !pages.empty()) {
      ASSERT_EQ(pages.size(), 6u);
      for (size_t n = 0; n < pages.size(); ++n)
        EXPECT_NE(pages[n].find(n % 2 == 0 ? "000001" : "000002"), std::string::npos) << n;
    }
  }
}

// Started without the label driver's records, the program draws its labels on a label printer
// as on any other printer: the driver prints the drawn pages, every label with its own counter,
// and the job holds them as the driver's picture records, not an empty file after a success.
TEST_F(PrintRoadsTest, WithoutTheDriversRecordsALabelPrinterPrintsThePagesTheProgramDrew) {
  for (const std::string model : {"kadro-tl203.model", "kadro-tl300r.model"}) {
    SCOPED_TRACE(model);
    DeclareLabelPrinter("Shelf", model);
    const std::string label = ExampleLabel();
    std::filesystem::remove(InHome("Shelf.prn"));
    WriteFile(InHome("print.job"), "LABEL \"" + label + "\", \"Shelf\"\nPRINT 2\n");
    ASSERT_EQ(Kadro("-nokadro -x print.job"), 0) << output;
    // Per label the page in strips, each announced with its picture; nothing of the printer's own
    // fonts or barcodes, and every byte of the job in a record.
    const std::string job = ReadFile(InHome("Shelf.prn"));
    size_t bytes = 0;
    std::vector<int> codes;
    for (const auto& [code, payload] : JobRecords(job)) {
      bytes += 6 + payload.size();
      if (codes.empty() || code != codes.back()) codes.push_back(code);
      else ADD_FAILURE() << "two records " << code << " in a row";
    }
    EXPECT_EQ(bytes, job.size());
    ASSERT_GE(codes.size(), 4u);
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], i % 2 == 0 ? 6095 : 6116) << i;
    ASSERT_EQ(Pictures("Shelf"), 2);
    for (int n = 1; n <= 2; ++n) {
      const auto read = kadro::test::ReadPngWithZbar(Picture("Shelf", n));
      ASSERT_TRUE(read && read->size() == 1) << n;
      EXPECT_EQ(read->front(), n == 1 ? "CODE-128:000001" : "CODE-128:000002") << n;
    }
    kadro::platform::DeletePrinter("Shelf", true);
  }
}

// A print that asks the printer to keep its label (PUREPRINT) opens the job with the store
// record, once, before the first label's records, though the run sends it before the job begins.
TEST_F(PrintRoadsTest, APurePrintOpensItsJobWithOneStoreRecord) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ExampleLabel();
  const auto lines = Automation("$app = create Tessaly2.Application\n"
                                "$doc = open \"" + label + "\"\n"
                                "call $doc Print \"s:2,0,1,1,PUREPRINT\"\n"
                                "call $app Quit\n");
  ASSERT_EQ(lines.size(), 4u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[2], "ok i4 1");
  const auto records = JobRecords(ReadFile(InHome("Shelf.prn")));
  ASSERT_GT(records.size(), 1u);
  EXPECT_EQ(records.front().first, 6143);
  ASSERT_EQ(records.front().second.size(), 522u);
  EXPECT_EQ(Word(records.front().second, 0), 522);
  EXPECT_EQ(Word(records.front().second, 266), 1);  // the flag the print asked for
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.first == 6143; }), 1);
  EXPECT_EQ(Pictures("Shelf"), 2);
}

// The print offset a job sets moves every label it prints after it by that much on the paper
// (0.01 mm here).
TEST_F(PrintRoadsTest, ThePrintOffsetsAJobSetsMoveItsLabelsOnThePaper) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ExampleLabel();
  // Where the first ink of the label's picture lies from its left or its top edge, to 0.1 mm.
  const auto firstInk = [](const std::string& png, bool across) {
    int clear = 0, inked = 20000;
    while (inked - clear > 10) {
      const int mid = (clear + inked) / 2;
      const RECT strip = across ? RECT{0, 0, mid, 100000} : RECT{0, 0, 100000, mid};
      (kadro::test::InksIn(png, strip, 203).dark > 0 ? inked : clear) = mid;
    }
    return inked;
  };
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 1\n"), 0) << output;
  std::filesystem::rename(Picture("Shelf", 1), InHome("plain.png"));
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nSETPRINTPARAM PRINTOFFSETX=1000\nPRINT 1\n"), 0) << output;
  const std::string plain = InHome("plain.png"), moved = Picture("Shelf", 1);
  EXPECT_NEAR(firstInk(moved, true) - firstInk(plain, true), 1000, 30);
  EXPECT_NEAR(firstInk(moved, false), firstInk(plain, false), 30);
  // A bin the printer does not have is refused in its own words.
  EXPECT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nSETPRINTPARAM PAPERBIN=Drawer9\nPRINT 1\n"), 1);
  EXPECT_NE(output.find("The printer has no paper bin of that name."), std::string::npos) << output;
}

// A clock the printer keeps is announced with its offset from the printer's date or time (days,
// months, years; hours, minutes, seconds); a clock without one announces none.
TEST_F(PrintRoadsTest, APrinterKeptClockIsAnnouncedWithItsOffset) {
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  struct Clock {
    int format, increment;
    int steps[3];
    std::vector<int> announced;
  } clocks[] = {
      {6, 3, {2, 1, 3}, {2, 1, 3}},
      {7, 3, {4, 30, 15}, {4, 30, 15}},
      {6, 0, {1, 0, 0}, {0, 0, 0}},
  };
  const std::string label = ChangedExample([&](TLabel& l) {
    l.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    int32_t id = 20001;
    LONG top = 1400;
    for (const Clock& c : clocks) {
      auto clock = std::make_unique<TClockVar>(&l, id++);
      clock->LongName = "Clock" + std::to_string(id);
      clock->SetFormatID(c.format);
      if (c.format == 6) {
        clock->SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
        clock->SetOutputPicture(std::make_unique<TDatePicture>("DD.MM.YY"));
        clock->VarIncrement.StepDay = c.steps[0], clock->VarIncrement.StepMon = c.steps[1];
        clock->VarIncrement.StepYear = c.steps[2];
      } else {
        clock->SetInputPicture(std::make_unique<TTimePicture>("HH:MM:SS"));
        clock->SetOutputPicture(std::make_unique<TTimePicture>("HH:MM"));
        clock->VarIncrement.StepHour = static_cast<uint8_t>(c.steps[0]);
        clock->VarIncrement.StepMin = static_cast<uint8_t>(c.steps[1]);
        clock->VarIncrement.StepSec = static_cast<uint8_t>(c.steps[2]);
      }
      clock->VarIncrement.StepKind = c.format == 6 ? 1 : 2;
      clock->VarIncrement.IncrementType = c.increment;
      clock->InputType = VarPrinterClock;
      TClockVar* kept = clock.get();
      l.Vars.Add(clock.release());
      auto code = std::make_unique<TBarcode>(&l, l.NewObjectId(), 400, top);
      TKadroContents now;
      kept->ComputeValue(now, 0, false);
      code->SetContents(now, -1, 0);
      ASSERT_TRUE(code->LinkVariable(kept, false));
      code->Rect = RECT{400, top, 4000, top + 900};
      code->RecalcSize();
      l.AddObject(std::move(code), false);
      top += 1000;
    }
  });
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Dock\"\nPRINT 1\n"), 0) << output;
  // The announcements of objects the printer computes (kind word on), in the clocks' order.
  std::vector<std::vector<int>> announced;
  for (const auto& [code, payload] : JobRecords(ReadFile(InHome("Dock.prn"))))
    if (code == 6095 && payload.size() >= 42 && Word(payload, 2) != 0 && Word(payload, 6) > 20000)
      announced.push_back({Word(payload, 36), Word(payload, 38), Word(payload, 40)});
  ASSERT_EQ(announced.size(), std::size(clocks));
  for (size_t i = 0; i < announced.size(); ++i) EXPECT_EQ(announced[i], clocks[i].announced) << i;
}

// A date text prints in the size it was made in, as a plain text of the same font does: the file
// read for the job lays the date text out (its clock shows at once) before its font is bound to
// the printer, and that layout must not take a size of its own.
TEST_F(PrintRoadsTest, ADateTextPrintsInTheFontSizeOfAPlainText) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([&](TLabel& l) {
    auto clock = std::make_unique<TClockVar>(&l, 20001);
    clock->LongName = "Today";
    clock->SetFormatID(6);
    clock->SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
    clock->SetOutputPicture(std::make_unique<TDatePicture>("DD.MM.YY"));
    TClockVar* today = clock.get();
    l.Vars.Add(clock.release());
    const auto text = [&](LONG top, TVar* variable) {
      auto t = std::make_unique<TText>(&l, l.NewObjectId(), 400, top);
      t->SetupUnits();
      t->ApplyDefaults();
      t->Contents = TKadroContents("PLAIN");
      if (variable != nullptr) {
        ASSERT_TRUE(t->LinkVariable(variable, false));
      }
      t->RecalcContents();
      t->PrepareRendering(false);
      t->RecalcLayout();
      l.AddObject(std::move(t), false);
    };
    text(1400, nullptr);
    text(2000, today);
  });
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 1\n"), 0) << output;
  // The width and height words of the two texts' records: the plain one, then the date.
  const auto wide = [](const std::string& narrow) {
    std::string w;
    for (char c : narrow) w += c, w += '\0';
    return w;
  };
  const std::time_t now = std::time(nullptr);
  std::tm at{};
  localtime_r(&now, &at);
  char today[16];
  std::strftime(today, sizeof today, "%d.%m.%y", &at);
  std::vector<std::pair<int, int>> plain, date;
  for (const auto& [code, payload] : JobRecords(ReadFile(InHome("Shelf.prn")))) {
    if (code != 6115 || payload.size() < 38) continue;
    const auto size = std::make_pair(Word(payload, 34), Word(payload, 36));
    if (payload.find(wide("PLAIN")) != std::string::npos || payload.find("PLAIN") != std::string::npos)
      plain.push_back(size);
    else if (payload.find(wide(today)) != std::string::npos || payload.find(today) != std::string::npos)
      date.push_back(size);
  }
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(date.size(), 1u) << "a day went by during the print?";
  for (const auto& d : date) EXPECT_EQ(d, plain.front());
}

// A LABEL line that names the file the job has open, with another printer, prints on that
// printer.
TEST_F(PrintRoadsTest, ASecondLabelLineForTheOpenFileTakesItsPrinter) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  DeclarePdfPrinter("Office");
  const std::string label = ExampleLabel();
  const std::string line = "LABEL \"" + label + "\"";
  ASSERT_EQ(Job(line + ", \"Shelf\"\nPRINT 1\n" + line + ", \"Office\"\nPRINT 2\n"), 0) << output;
  EXPECT_EQ(Pictures("Shelf"), 1);
  EXPECT_TRUE(std::filesystem::exists(InHome("Office.pdf")));
  if (const auto pages = PdfPages("Office"); !pages.empty()) {
    EXPECT_EQ(pages.size(), 2u);
  }
  // A printer that is not there fails the line, even for the label already open.
  EXPECT_EQ(Job(line + "\n" + line + ", \"Nowhere\"\nPRINT 1\n"), 1) << output;
}

// "kadro -p a.lbl b.lbl" prints one label of each: a label printer's port file gets both jobs,
// a PDF printer's file one document of both labels.
TEST_F(PrintRoadsTest, ThePrintSwitchKeepsEveryLabelInAPortFile) {
  DeclarePdfPrinter("Office");
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ExampleLabel();
  std::filesystem::copy_file(label, InHome("second.lbl"));
  ASSERT_EQ(Kadro("-p " + ShellQuoted(label)), 0) << output;
  const std::string one = ReadFile(InHome("Shelf.prn"));
  ASSERT_FALSE(one.empty());
  ASSERT_EQ(Kadro("-p " + ShellQuoted(label) + " second.lbl"), 0) << output;
  EXPECT_EQ(ReadFile(InHome("Shelf.prn")), one + one);

  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Office"), ERROR_SUCCESS);
  std::filesystem::remove(InHome("second.lbl"));
  std::filesystem::copy_file(ExampleLabel(), InHome("second.lbl"));
  ASSERT_EQ(Kadro("-p " + ShellQuoted(label) + " second.lbl"), 0) << output;
  const std::string pdf = ReadFile(InHome("Office.pdf"));
  EXPECT_EQ(pdf.find("%PDF-", 1), std::string::npos);  // one document
  if (const auto pages = PdfPages("Office"); !pages.empty()) {
    ASSERT_EQ(pages.size(), 2u);
    for (const std::string& page : pages) EXPECT_NE(page.find("000001"), std::string::npos) << page;
  }
}

// Prints added to a PDF file ("PORT file,APPEND") make one document of all their pages.
TEST_F(PrintRoadsTest, PrintsAddedToAPdfFileMakeOneDocument) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  DeclarePdfPrinter("Office");
  const std::string label = ExampleLabel();
  const std::string file = InHome("all.pdf");
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Office\"\nPORT " + file + ",APPEND\nPRINT 2\nPRINT 1\nSET Counter=000007\nPRINT 1\n"),
            0)
      << output;
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(pdf.find("%PDF-", 1), std::string::npos);
  if (const auto pages = PdfFilePages(file); !pages.empty()) {
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(pages[3].find("000007"), std::string::npos) << pages[3];
  }
}

// The port an automation client writes into the label's PrinterPort is where Print writes.
TEST_F(PrintRoadsTest, AutomationPrintsToThePortTheClientGave) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ExampleLabel();
  const std::string port = InHome("given.prn");
  const auto lines = Automation("$app = create Tessaly2.Application\n"
                                "$doc = open \"" + label + "\"\n"
                                "put $doc PrinterPort s:" + port + "\n"
                                "get $doc PrinterPort\n"
                                "call $doc Print s:1\n"
                                "call $app Quit\n");
  ASSERT_EQ(lines.size(), 6u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[3], "ok str " + port);
  EXPECT_EQ(lines[4], "ok i4 1");
  EXPECT_FALSE(ReadFile(port).empty());
  EXPECT_FALSE(std::filesystem::exists(InHome("Shelf.prn")));
}

// Barcode data its type cannot encode stays on the label when it is opened, and every road's
// print fails with the barcode's error (1110, a wrong check digit) and leaves nothing at the port;
// the same label with good data prints.
TEST_F(PrintRoadsTest, ABarcodeItsTypeRefusesFailsThePrintOnEveryRoad) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  DeclarePdfPrinter("Office");
  for (const std::string printer : {"Shelf", "Office"}) {
    SCOPED_TRACE(printer);
    const std::string port = InHome(printer + (printer == "Office" ? ".pdf" : ".prn"));
    const std::string good = ExampleWithEan("4006381333931");
    const std::string job = "LABEL \"" + good + "\", \"" + printer + "\"\nPRINT 1\n";
    ASSERT_EQ(Job(job), 0) << output;
    ASSERT_TRUE(std::filesystem::exists(port));
    std::filesystem::remove(port);
    std::filesystem::remove(Picture(printer, 1));

    ExampleWithEan("4006381333932");
    EXPECT_EQ(Job(job), 1) << output;
    // Said once: nobody cancelled the run.
    EXPECT_NE(output.find("check digit"), std::string::npos) << output;
    EXPECT_EQ(output.find("check digit"), output.rfind("check digit")) << output;
    EXPECT_EQ(output.find("cancelled"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(port));
    EXPECT_FALSE(std::filesystem::exists(Picture(printer, 1)));
    EXPECT_EQ(Kadro("-p " + ShellQuoted(good)), 1) << output;

    const auto lines = Automation("$app = create Tessaly2.Application\n"
                                  "$doc = open \"" + good + "\"\n"
                                  "put $doc PrinterName s:" + printer + "\n"
                                  "call $doc Print s:1\n"
                                  "get $app ErrorID\n"
                                  "call $app Quit\n");
    ASSERT_EQ(lines.size(), 6u) << ReadFile(InHome("server.out"));
    EXPECT_EQ(lines[3], "ok i4 0");
    EXPECT_EQ(lines[4], "ok i4 1110");
    EXPECT_FALSE(std::filesystem::exists(port));
  }
}

// The setting "AutoPreviewDataFile" (section Automation) makes a job's print compute its labels
// into the print-job log instead of printing them.
TEST_F(PrintRoadsTest, ThePreviewDataSettingLogsAJobsLabelsInsteadOfPrintingThem) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ExampleLabel();
  const std::string log = InHome("preview.txt");
  TRegProfile("Automation", true, false).SetString("AutoPreviewDataFile", log);
  ASSERT_EQ(Job("LABEL \"" + label + "\"\nPRINT 2\n"), 0) << output;
  const std::string head = "*LABEL*=" + label + "\r\n*PRINTER*=Shelf\r\n";
  // The barcode shows the counter through a join of its own, whose value follows.
  EXPECT_EQ(ReadFile(log), head + "Counter=000001\r\nBarcode=000001\r\n*QUANTITY*=1\r\n" + head +
                               "Counter=000002\r\nBarcode=000002\r\n*QUANTITY*=1\r\n");
  EXPECT_FALSE(std::filesystem::exists(InHome("Shelf.prn")));
}

// An open-ended print of labels that are all the same would never end: it prints as many as one
// job of the printer takes (a model whose jobs take 3 copies here) and ends well.
TEST_F(PrintRoadsTest, AnUnlimitedPrintOfLabelsAllAlikeEndsAfterOneJobsCopies) {
  std::string model = ReadFile(kadro::platform::LabelPrinterModelPath("kadro-tl203.model"));
  const auto at = model.find("MaxCopies = 32000");
  ASSERT_NE(at, std::string::npos);
  model.replace(at, 17, "MaxCopies = 3");
  DeclareModelPrinter("Small", WriteFile(InHome("Small.model"), model));
  std::filesystem::copy_file(kadro::test::BuildDir() + "/share/kadro/examples/paragraph.lbl", InHome("fixed.lbl"));
  // Before, this printed for ever: the program's time limit ends such a run as a failure.
  ASSERT_EQ(Job("LABEL \"fixed.lbl\", \"Small\"\nPRINT UNLIMITED\n"), 0) << output;
  EXPECT_EQ(Pictures("Small"), 3);
}

// A barcode the user asked the printer to count, which the printer cannot count as it is set up
// (its counter is justified, and this printer keeps no justification) and whose kind the printer
// says must then stop, stops the print before anything is sent, on every road: the job fails
// with the reason said once, the print switch ends with 1, automation answers 0 with its ErrorID,
// and nothing reaches the port. An export into the printer's store stops alike, and fails.
TEST_F(PrintRoadsTest, AnObjectThePrinterCannotPrintAsSetUpStopsThePrintOnEveryRoad) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([](TLabel& l) {
    for (TObject* o : l.GetObjects())
      if (o->Kind == KindBarcode) o->PrinterSideVariable = true;
    for (TVar* v : *l.GetVars()) v->Justification = 1;
  });
  const std::string port = InHome("Shelf.prn");
  const std::string reason = "cannot print this object as it is set up";
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nPRINT 1\n"), 1) << output;
  EXPECT_NE(output.find(reason), std::string::npos) << output;
  EXPECT_EQ(output.find(reason), output.rfind(reason)) << output;
  // Said behind the program's name once.
  EXPECT_EQ(output.find("kadro: kadro:"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(port));
  EXPECT_EQ(Kadro("-p " + ShellQuoted(label)), 1) << output;
  EXPECT_NE(output.find(reason), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(port));
  const std::string exported = InHome("export.prn");
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nEXPORTLABEL export.prn\n"), 1) << output;
  EXPECT_NE(output.find(reason), std::string::npos) << output;
  EXPECT_EQ(output.find(reason), output.rfind(reason)) << output;
  EXPECT_FALSE(std::filesystem::exists(exported));
  const auto lines = Automation("$app = create Tessaly2.Application\n"
                                "$doc = open \"" + label + "\"\n"
                                "call $doc Print s:1\n"
                                "get $app ErrorID\n"
                                "call $doc ExportToPrinter i:0 \"s:" + exported + "\" b:false\n"
                                "get $app ErrorID\n"
                                "call $app Quit\n");
  ASSERT_EQ(lines.size(), 7u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[2], "ok i4 0");
  EXPECT_EQ(lines[3], "ok i4 1531");
  EXPECT_EQ(lines[4], "ok i4 0");
  EXPECT_EQ(lines[5], "ok i4 1531");
  EXPECT_FALSE(std::filesystem::exists(port));
  EXPECT_FALSE(std::filesystem::exists(exported));

  // Without the request the program computes the values, and the same label prints.
  const std::string plain = ChangedExample([](TLabel& l) {
    for (TVar* v : *l.GetVars()) v->Justification = 1;
  });
  EXPECT_EQ(Job("LABEL \"" + plain + "\"\nPRINT 1\n"), 0) << output;
  EXPECT_TRUE(std::filesystem::exists(port));
  EXPECT_EQ(Job("LABEL \"" + plain + "\"\nEXPORTLABEL export.prn\n"), 0) << output;
  EXPECT_TRUE(std::filesystem::exists(exported));
}

// The stored-graphic records (code 6114: E2 17, the reply word, the record's size word 16) of a
// label printer's job.
int StoredGraphicRecords(const std::string& job) {
  int n = 0;
  for (size_t at = job.find("\xE2\x17"); at != std::string::npos && at + 6 <= job.size(); at = job.find("\xE2\x17", at + 1))
    n += job[at + 4] == '\x10' && job[at + 5] == '\0';
  return n;
}

// A picture that stands for a graphic the printer keeps prints as the printer's graphic on both
// shipped models, by a job: the driver is sent its stored-graphic record and draws the graphic
// (twice its stored size here, the step nearest to the object's place) where the object lies;
// the program paints no stand-in of its own there.
TEST_F(PrintRoadsTest, AGraphicThePrinterKeepsPrintsAsThePrintersOwnOnBothModels) {
  DeclareLabelPrinter("Large", "kadro-tl300r.model");
  DeclareLabelPrinter("Small", "kadro-tl203.model");
  const RECT place{5000, 1400, 6000, 1900};  // 10 x 5 mm: LOGO is about 5 x 2.5 mm on both
  const std::string label = ChangedExample([&](TLabel& l) {
    auto logo = std::make_unique<TGraphics>(&l, l.NewObjectId());
    logo->FileName = logo->OriginalFileName = "LOGO";
    logo->OnMemoryCard = true;
    logo->RotateFlag = 7;
    logo->Rect = place;
    logo->RecalcContents();
    ASSERT_EQ(logo->Status, StatusNormal) << "the TL-203 keeps LOGO";
    logo->RecalcLayout();
    l.AddObject(std::move(logo), false);
  });
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Small\"\nPRINT 1\nLABEL \"" + label + "\", \"Large\"\nPRINT 1\n"), 0)
      << output;
  for (const auto& [printer, dpi] : {std::pair{"Small", 203}, std::pair{"Large", 300}}) {
    SCOPED_TRACE(printer);
    EXPECT_EQ(StoredGraphicRecords(ReadFile(InHome(std::string(printer) + ".prn"))), 1);
    ASSERT_EQ(Pictures(printer), 1);
    // Inside the place, half a millimetre in from its edges, every dot is the graphic's.
    const RECT inside{place.left + 50, place.top + 50, place.right - 50, place.bottom - 50};
    const kadro::test::Inks inks = kadro::test::InksIn(Picture(printer, 1), inside, dpi);
    const int dots = static_cast<int>((inside.right - inside.left) * dpi / 2540.0) *
                     static_cast<int>((inside.bottom - inside.top) * dpi / 2540.0);
    EXPECT_GE(inks.dark, dots * 9 / 10) << "the printer's graphic is missing";
  }
}

// A label that cannot be bound to a printer (one saved as having none) either prints or says why,
// once, on the job and on the print switch: never an "error 0", never the same report once for
// every attempt to open it, never a damaged file it is not.
TEST_F(PrintRoadsTest, ALabelWhosePrinterCannotBePreparedSaysWhyOnce) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([](TLabel& l) { l.Binding.NoPrinter = true; });
  const std::string reason = "could not be prepared for printing";
  for (const std::string& arguments : {std::string("-x print.job"), "-p " + ShellQuoted(label)}) {
    SCOPED_TRACE(arguments);
    std::filesystem::remove(InHome("Shelf.prn"));
    WriteFile(InHome("print.job"), "LABEL \"" + label + "\"\nPRINT 1\n");
    const int exit = Kadro(arguments);
    EXPECT_EQ(output.find("Error 0"), std::string::npos) << output;
    EXPECT_EQ(output.find(reason), output.rfind(reason)) << output;
    EXPECT_EQ(output.find("damaged"), std::string::npos) << output;
    if (exit == 0) {
      EXPECT_TRUE(std::filesystem::exists(InHome("Shelf.prn"))) << output;
    } else {
      EXPECT_EQ(exit, 1);
      EXPECT_NE(output.find(reason), std::string::npos) << output;
      EXPECT_FALSE(std::filesystem::exists(InHome("Shelf.prn")));
    }
  }
}

// A label saved as having no printer prints where any other label would: on its own printer at
// the port that printer is declared with now, on the default printer once its own is gone, and
// on the printer a job names. Never on the names and port its file remembers: a printer that is
// no longer there ("could not be prepared", then "cannot be opened" on the print switch), or a
// port that is no longer its printer's.
TEST_F(PrintRoadsTest, ALabelSavedWithoutAPrinterPrintsWhereItsJobSends) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([](TLabel& l) { l.Binding.NoPrinter = true; });
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  // Shelf moves to another port: the label follows it.
  kadro::platform::PrinterInfo moved = *kadro::platform::FindPrinter("Shelf");
  moved.Port = InHome("moved.prn");
  ASSERT_EQ(kadro::platform::AddPrinter(moved), ERROR_SUCCESS);
  struct Case {
    std::string arguments, job, port;
    bool removeShelf;
  } cases[] = {
      {"-x print.job", "LABEL \"" + label + "\"\nPRINT 1\n", "moved.prn", false},
      {"-x print.job", "LABEL \"" + label + "\",\"Dock\"\nPRINT 1\n", "Dock.prn", false},
      {"-x print.job", "LABEL \"" + label + "\"\nPRINTER \"Dock\"\nPRINT 1\n", "Dock.prn", false},
      {"-x print.job", "LABEL \"" + label + "\"\nPRINT 1\n", "Dock.prn", true},
      {"-p " + ShellQuoted(label), "", "Dock.prn", true},
  };
  // The height of a page picture in pixels (its PNG header's).
  const auto PictureHeight = [](const std::string& file) {
    const std::string png = ReadFile(file);
    if (png.size() < 24) return 0.0;
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(png[i])); };
    return static_cast<double>(byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23));
  };
  double shelfLength = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + "\n" + c.job);
    if (c.removeShelf) kadro::platform::DeletePrinter("Shelf", true);
    for (const char* port : {"Shelf.prn", "moved.prn", "Dock.prn"}) std::filesystem::remove(InHome(port));
    if (!c.job.empty()) WriteFile(InHome("print.job"), c.job);
    EXPECT_EQ(Kadro(c.arguments), 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_TRUE(std::filesystem::exists(InHome(c.port)));
    for (const char* other : {"Shelf.prn", "moved.prn", "Dock.prn"}) {
      if (c.port != other) {
        EXPECT_FALSE(std::filesystem::exists(InHome(other))) << other;
      }
    }
    // The label's own length on every printer (a 300 dpi printer the label was not saved on once
    // printed it on the paper that printer had in, 70 mm for a 60 mm label).
    const std::string picture = InHome(c.port.substr(0, c.port.size() - 4) + "-0001.png");
    const double dpi = c.port == "Dock.prn" ? 300.0 : 203.0;
    const double length = PictureHeight(picture) * 25.4 / dpi;
    if (shelfLength == 0) shelfLength = length;
    EXPECT_NEAR(length, shelfLength, 0.5) << picture;
  }
  EXPECT_GT(shelfLength, 10.0);
}

// A label file damaged in one place or another fails the job and the print switch with one
// report that says the file could not be read and where: never "Error 0" (a failure that has only
// its text), never a second report that the file cannot be opened after the first said why, never
// the compound-file library's own complaints about a directory whose sectors are cut away.
TEST_F(PrintRoadsTest, ADamagedLabelFileIsReportedOnceAsNotRead) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string good = ReadFile(ExampleLabel());
  int failures = 0;
  for (const size_t at : {600u, 1600u, 2100u, 2600u, 4000u, 7000u, 9000u}) {
    ASSERT_LT(at + 64, good.size());
    std::string damaged = good;
    for (size_t i = at; i < at + 64; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    const std::string label = WriteFile(InHome("damaged.lbl"), damaged);
    WriteFile(InHome("print.job"), "LABEL \"" + label + "\"\nPRINT 1\n");
    for (const std::string& arguments : {std::string("-x print.job"), "-p " + ShellQuoted(label)}) {
      SCOPED_TRACE(std::to_string(at) + " " + arguments);
      std::filesystem::remove(InHome("Shelf.prn"));
      if (Kadro(arguments) == 0) {
        EXPECT_EQ(output, "");
        continue;
      }
      ++failures;
      EXPECT_EQ(output.find("Error 0"), std::string::npos) << output;
      EXPECT_EQ(output.find("cannot be opened"), std::string::npos) << output;
      EXPECT_EQ(output.rfind("kadro: The label file could not be read. ", 0), 0u) << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
      EXPECT_FALSE(std::filesystem::exists(InHome("Shelf.prn")));
    }
  }
  // The places hit the label's parts, not padding: most of them break the read.
  EXPECT_GE(failures, 8);

  // A client's open of such a file fails with the same message as its last error (was 0).
  std::string damaged = good;
  for (size_t i = 1600; i < 1664; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  const std::string label = WriteFile(InHome("damaged.lbl"), damaged);
  const auto lines = Automation("$app = create Tessaly2.Application\n$doc = open \"" + label +
                                "\"\nget $app ErrorID\ncall $app Quit\n");
  ASSERT_EQ(lines.size(), 4u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[1].rfind("error", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "ok i4 1003");
}

// A label whose RFID tag is in use, sent by a job to a printer that cannot write tags, prints
// there without the tag's data; back on a printer that can, its tag is written again, without a
// question to nobody in the middle of the job.
TEST_F(PrintRoadsTest, AJobMovesATaggedLabelBetweenPrintersWithAndWithoutRFID) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  const std::string label = ChangedExample([](TLabel& l) {
    l.RfidUseTag = true;
    TRFIDTag& tag = l.GetRFIDTag();
    tag.SetTagType(201, false);  // one field of blocks of 4 bytes on the TL-300R
    ASSERT_FALSE(tag.DataFields.empty());
    tag.DataFields[0].Blocks.resize(1);
    tag.DataFields[0].Blocks[0] = {0, 4, "KD42", -1, nullptr, 0, 0, 0};
  });
  const std::string open = "LABEL \"" + label + "\"";
  struct Case {
    std::string job;
    bool shelf, dockTagged;
  } cases[] = {
      {open + ",\"Shelf\"\nPRINT 2\n", true, false},
      {open + "\nPRINT 1\n", false, true},
      {open + "\nPRINTER \"Shelf\"\nPRINT 1\nPRINTER \"Dock\"\nPRINT 1\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    for (const char* port : {"Shelf.prn", "Dock.prn"}) std::filesystem::remove(InHome(port));
    EXPECT_EQ(Job(c.job), 0) << output;
    EXPECT_EQ(output.find('?'), std::string::npos) << output;
    EXPECT_EQ(std::filesystem::exists(InHome("Shelf.prn")), c.shelf);
    if (c.shelf) {
      EXPECT_EQ(ReadFile(InHome("Shelf.prn")).find("KD42"), std::string::npos);
    }
    EXPECT_EQ(std::filesystem::exists(InHome("Dock.prn")), c.dockTagged);
    if (c.dockTagged) {
      EXPECT_NE(ReadFile(InHome("Dock.prn")).find("KD42"), std::string::npos);
    }
  }

  // A client's call has nobody to ask either: the tag comes back on the printer that can write it.
  std::filesystem::remove(InHome("Dock.prn"));
  const auto lines = Automation("$app = create Tessaly2.Application\n$doc = open \"" + label + "\"\n" +
                                "put $doc PrinterName s:Shelf\nput $doc PrinterName s:Dock\n" +
                                "call $doc Print s:1\ncall $app Quit\n");
  ASSERT_EQ(lines.size(), 6u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[4], "ok i4 1");
  EXPECT_NE(ReadFile(InHome("Dock.prn")).find("KD42"), std::string::npos);
}

// A client's print whose port cannot take the job answers 0 and leaves the reason as the last
// error (never a success, never a run that said nothing): the port is refused before the run,
// 1281 with its name (the run used to break off and say 32742 with only "Printer error 1").
TEST_F(PrintRoadsTest, AutomationPrintToAPortThatCannotTakeTheJobAnswersZeroWithTheReason) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ExampleLabel();
  WriteFile(InHome("plain"), "a file, not a folder");
  const auto lines = Automation("$app = create Tessaly2.Application\n"
                                "$doc = open \"" + label + "\"\n"
                                "put $doc PrinterPort s:" + InHome("plain/job.prn") + "\n"
                                "call $doc Print s:1\n"
                                "get $app ErrorID\n"
                                "call $app Quit\n");
  ASSERT_EQ(lines.size(), 6u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[3], "ok i4 0");
  EXPECT_EQ(lines[4], "ok i4 1281");
}

// The cutter settings a label took from its printer's driver or was given stay the label's when it is saved and opened again: binding it to its printer
// again does not put the driver's defaults of another label in their place.
TEST_F(PrintRoadsTest, TheCutterSettingsOfALabelStayWithItsFile) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  struct Case {
    bool on;
    int mode, interval;
  } const cases[] = {{true, 0, 1}, {true, 1, 5}, {false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.mode) + " " + std::to_string(c.interval));
    const std::string path = ChangedExample([&](TLabel& l) {
      TLabelSettings& s = l.GetSettings();
      s.CutterMode = c.on, s.DriverValue1 = c.mode, s.DriverValue2 = c.interval;
    });
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    doc.GetLabel()->Binding.ChangePrinter(true, false, false);
    const TLabelSettings& s = doc.GetLabel()->GetSettings();
    EXPECT_EQ(s.CutterMode, c.on);
    EXPECT_EQ(s.DriverValue1, c.mode);
    EXPECT_EQ(s.DriverValue2, c.interval);
    std::filesystem::remove(path);
  }
}

// A counter whose barcode the printer counts itself (the barcode's printer-side request, on the
// TL-300R, which keeps the values of barcodes): a job sends each group of labels once, with the
// value of its first label in the counter's record (316) and the barcode's announcement naming the
// counter and how the printer counts (labels per value, step); the printer prints the group's
// copies counting on, and the next print goes on from the first value not printed (a print starts
// a counter that keeps each value for three labels on a fresh value, as it does when the program
// counts).
TEST_F(PrintRoadsTest, ThePrinterCountsABarcodesCounterThroughTheCopiesOfAGroup) {
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  struct Print {
    int quantity;
    std::vector<int> groups;   // the copies of each page
    std::vector<bool> counts;  // whether the printer counts on that page
    int first;                 // the value of the first label
  };
  struct Case {
    int labelsPerValue;
    std::vector<Print> prints;
  } const cases[] = {
      {1, {{10, {10}, {true}, 123}, {2, {2}, {true}, 133}}},
      {3, {{7, {7}, {true}, 123}, {4, {4}, {true}, 125}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labelsPerValue);
    int counterId = 0;
    const std::string label = ChangedExample([&](TLabel& l) {
      // The barcode alone shows the counter, and asks the printer to keep its value.
      TVar* counter = FindVarByName(l.Vars, "Counter", -1);
      for (TObject* o : std::vector<TObject*>(l.GetObjects().begin(), l.GetObjects().end()))
        if (o->Kind == KindText && o->Variable != nullptr) l.RemoveObject(o, false);
      for (TObject* o : l.GetObjects())
        if (o->Kind == KindBarcode) {
          // Straight from the counter, without the example's join: the printer counts only a
          // counter the barcode shows itself.
          TVar* joined = o->Variable;
          o->LinkVariable(counter, false);
          for (TOperator* f : l.Functions.All()) l.Functions.Detach(f);
          l.Vars.Remove(joined, true);
          o->SetPrinterSideVariable(true);
          counterId = o->Variable->ID;
          o->Variable->Count = c.labelsPerValue;
        }
    });
    ASSERT_NE(counterId, 0);
    std::string job = "LABEL \"" + label + "\", \"Dock\"\nSET Counter=000123\n";
    for (size_t i = 0; i < c.prints.size(); ++i)
      job += "PORT print" + std::to_string(i) + ".prn\nPRINT " + std::to_string(c.prints[i].quantity) + "\n";
    ASSERT_EQ(Job(job), 0) << output;
    for (size_t i = 0; i < c.prints.size(); ++i) {
      const Print& p = c.prints[i];
      SCOPED_TRACE(i);
      const std::string port = "print" + std::to_string(i);
      std::vector<int> copies;
      std::vector<bool> counts;
      std::vector<std::string> values;
      for (const auto& [code, payload] : JobRecords(ReadFile(InHome(port + ".prn")))) {
        if (code == 6098) copies.push_back(Word(payload, 2));
        if (code == 6121 && Word(payload, 4) == 316 && Word(payload, 9) == counterId) {
          values.push_back(TextAt(payload, 43, 32));
          EXPECT_EQ(Word(payload, 173), 1);
          EXPECT_EQ(Word(payload, 175), c.labelsPerValue);
        }
        if (code == 6095 && Word(payload, 16) == KindBarcode) {
          const bool printerCounts = Word(payload, 2) == 1;
          counts.push_back(printerCounts);
          EXPECT_EQ(Word(payload, 6), printerCounts ? counterId : 0);
          EXPECT_EQ(Word(payload, 24), printerCounts ? c.labelsPerValue : 0);
          EXPECT_EQ(Word(payload, 26), printerCounts ? 1 : 0);
        }
      }
      EXPECT_EQ(copies, p.groups);
      EXPECT_EQ(counts, p.counts);
      ASSERT_EQ(values.size(), p.groups.size());
      ASSERT_EQ(Pictures(port), p.quantity);
      for (int n = 0; n < p.quantity; ++n) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "CODE-128:%06d", p.first + n / c.labelsPerValue);
        const auto read = kadro::test::ReadPngWithZbar(Picture(port, n + 1));
        ASSERT_TRUE(read && read->size() == 1) << n;
        EXPECT_EQ(read->front(), expected) << n;
      }
    }
  }
}

// A value asked when printing ("Lot"), offered with its default.
TPromptVar* AddLot(TLabel& l, int32_t id, const std::string& value, int32_t length) {
  auto* v = new TPromptVar(&l);
  v->ID = id;
  v->LongName = "Lot";
  v->InputType = VarPrompted;
  v->DefaultType = 1;
  v->Length = length;
  v->SetFormatID(0);
  v->Value = v->DefaultValue = TKadroContents(value);
  l.Vars.Add(v);
  return v;
}

// An export into the printer's store: a prompted value that a text shows in a font of the printer
// goes to the printer as a value of each label (318), the value of the label the page prints, and
// a value too long for the record's field follows whole in a continuation record.
TEST_F(PrintRoadsTest, AnExportSendsThePrinterFontValuesOfItsLabel) {
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  const std::string lot = "LOT-0123456789-ABCDEFGHIJ-0123456789-XYZ";
  ASSERT_EQ(lot.size(), 40u);
  const std::string label = ChangedExample([&](TLabel& l) {
    TPromptVar* v = AddLot(l, 10002, lot, 40);
    auto text = std::make_unique<TText>(&l, l.NewObjectId());
    text->Rect = RECT{600, 4200, 7400, 4800};
    std::snprintf(text->Font.lfFaceName, sizeof text->Font.lfFaceName, "%s", "Font A");
    text->SetupUnits();
    text->LinkVariable(v, false);
    text->SetContents(v->Value, -1, -1);
    l.AddObject(std::move(text), false);
  });
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Dock\"\nEXPORTLABEL export.prn\n"), 0) << output;
  std::vector<std::pair<int, std::string>> lots;
  for (const auto& [code, payload] : JobRecords(ReadFile(InHome("export.prn"))))
    if ((code == 6121 && Word(payload, 9) == 10002) || (code == 6144 && Word(payload, 6) == 10002))
      lots.emplace_back(code, payload);
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_EQ(Word(lots[0].second, 4), 318);
  EXPECT_EQ(TextAt(lots[0].second, 43, 32), lot.substr(0, 31));
  EXPECT_EQ(lots[1].first, 6144);
  EXPECT_EQ(Word(lots[1].second, 8), 1);
  EXPECT_EQ(TextAt(lots[1].second, 12, 41), lot);
}

// Store-and-recall asked of a label that uses a feature it cannot have is refused with its
// reason, 1606 and the feature, as the window's store command reports it. (A label whose labels
// down its printer's page could not take lost them when it was opened, and said so then: it has
// no feature left to refuse.)
TEST_F(PrintRoadsTest, AutomationRefusesRecallForALabelsFeaturesWithTheReason) {
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  const struct {
    const char* feature;
    std::function<void(TLabel&)> use;
  } cases[] = {
      {"two labels down", [](TLabel& l) {
         TLabelSettings& s = l.GetSettings();
         s.WebY = 2;
         s.PaperSizeY = 2 * s.LabelSizeY;
         l.GetPrinter().GetDevMode().SetPaperLength(static_cast<int16_t>(s.PaperSizeY / 10));
       }},
      {"variable label size", [](TLabel& l) { l.GetSettings().VariableSizing = true; }},
      {"second page", [](TLabel& l) { l.GetSettings().Plane2 = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feature);
    const std::string label = ChangedExample(c.use);
    const auto lines = Automation("$app = create Tessaly2.Application\n"
                                  "$doc = open \"" + label + "\"\n"
                                  "get $app ErrorID\n"
                                  "call $doc GeneralExportEx s:" + Home() + " s:RecallPrinting=YES\n"
                                  "get $app ErrorID\n"
                                  "get $app DetailedMessage\n"
                                  "call $app Quit\n");
    ASSERT_EQ(lines.size(), 7u) << ReadFile(InHome("server.out"));
    EXPECT_EQ(lines[2], "ok i4 0");
    EXPECT_EQ(lines[3], "ok i4 0");
    EXPECT_EQ(lines[4], "ok i4 1606");
    EXPECT_NE(lines[5].find("ErrorFeatures="), std::string::npos) << lines[5];
  }
}

// A GS1-128 whose GTIN is asked when printing: the export into the printer's store does not hold
// the identifier's rules against the value it lacks; a job's SET and automation's SetValue give
// the value that prints; a value its identifier refuses fails the print and says why.
TEST_F(PrintRoadsTest, AGs1128ValueAskedWhenPrintingExportsAndTakesTheValuesGivenFromOutside) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  // The example label with a GS1-128 of the shipped identifiers 01 and 10: the GTIN asked when
  // printing (its check digit computed), the batch a fixed value.
  const std::string label = ChangedExample([](TLabel& l) {
    const auto prompted = [&l](const char* name, int length) {
      auto* v = new TPromptVar(&l, NextFreeVarID(l.Vars, 0));
      v->LongName = name;
      std::snprintf(v->Name, sizeof v->Name, "%s", name);
      v->Length = length;
      l.Vars.Add(v);
      return v;
    };
    TPromptVar* gtin = prompted("GTIN", 13);
    TPromptVar* batch = prompted("Batch", 20);
    batch->DefaultType = 2;
    batch->DefaultValue = batch->Value = TKadroContents("L42");
    auto ean = std::make_unique<TEan128Operator>(&l, NextFreeFunctionID(l.Functions), &l.Vars, true);
    ean->SetName("Ean 1");
    for (const auto& [var, ai] : {std::pair<TVar*, int>{gtin, 2}, std::pair<TVar*, int>{batch, 4}}) {
      TEan128Operator::Entry e;
      e.VariableID = var->ID;
      e.AppID = ai;
      ean->Entries.push_back(e);
      ean->AddInput(var);
    }
    TVar* data = ean->DataOutput;
    l.Functions.Add(std::move(ean));
    l.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeGs1_128, 0);
    auto code = std::make_unique<TBarcode>(&l, l.NewObjectId(), 200, 1500);
    code->Name = "Pallet";
    code->Description.ModuleWidth = 2;
    EXPECT_TRUE(code->LinkVariable(data, false));
    l.AddObject(std::move(code), false);
  });
  const auto printedData = [&] {
    const auto read = kadro::test::ReadPngWithZbar(Picture("Shelf", 1));
    std::string all;
    for (const std::string& code : read.value_or(std::vector<std::string>{})) all += code + " ";
    return all;
  };
  // Without a value the identifier's rules are not asked (the printer takes the value later);
  // the engine cannot encode data without the GTIN and says so. With the value it exports.
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nEXPORTLABEL export.prn\n"), 1) << output;
  EXPECT_EQ(output.find("does not suit its application identifier"), std::string::npos) << output;
  EXPECT_NE(output.find("AI (01)"), std::string::npos) << output;
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nSET GTIN=0001234560001\nEXPORTLABEL export.prn\n"), 0) << output;
  EXPECT_TRUE(std::filesystem::exists(InHome("export.prn")));

  EXPECT_EQ(Job("LABEL \"" + label + "\"\nSET GTIN=0001234560001\nPRINT 1\n"), 0) << output;
  EXPECT_NE(printedData().find("0100012345600012" "10L42"), std::string::npos) << printedData();

  std::filesystem::remove(Picture("Shelf", 1));
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nSET GTIN=12345\nPRINT 1\n"), 1) << output;
  EXPECT_NE(output.find("does not suit its application identifier"), std::string::npos) << output;
  EXPECT_EQ(output.find("cancelled"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(Picture("Shelf", 1)));

  const auto lines = Automation("$app = create Tessaly2.Application\n"
                                "$doc = open \"" + label + "\"\n"
                                "$vars = get $doc Variables\n"
                                "$gtin = call $vars FindByName s:GTIN\n"
                                "call $gtin SetValue s:0009876543210\n"
                                "call $doc Print s:1\n"
                                "get $app ErrorID\n"
                                "call $app Quit\n");
  ASSERT_EQ(lines.size(), 8u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[4], "ok i4 0");
  EXPECT_EQ(lines[5], "ok i4 1") << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[6], "ok i4 0");
  EXPECT_NE(printedData().find("0100098765432105" "10L42"), std::string::npos) << printedData();

  // Computing the labels for preview data instead of printing them fails alike, with the reason,
  // and logs no label; a good value logs its label.
  const std::string log = InHome("preview.txt");
  TRegProfile("Automation", true, false).SetString("AutoPreviewDataFile", log);
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nSET GTIN=12345\nPRINT 1\n"), 1) << output;
  EXPECT_NE(output.find("does not suit its application identifier"), std::string::npos) << output;
  EXPECT_TRUE(!std::filesystem::exists(log) || ReadFile(log).find("GTIN=") == std::string::npos) << ReadFile(log);
  EXPECT_EQ(Job("LABEL \"" + label + "\"\nSET GTIN=0001234560001\nPRINT 1\n"), 0) << output;
  EXPECT_NE(ReadFile(log).find("GTIN=0001234560001"), std::string::npos) << ReadFile(log);
}

// A text that lies wholly below the label's edge (as a wizard once placed the readable line of a
// barcode at the label's foot) prints nothing, and the rest of the label prints: the run no
// longer ends as cancelled, with nothing printed, over the empty area the driver refused.
TEST_F(PrintRoadsTest, AnObjectWhollyOffTheLabelLeavesTheRestToPrint) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([](TLabel& l) {
    const long below = l.GetSettings().LabelSizeY + 200;
    auto text = std::make_unique<TText>(&l, l.NewObjectId(), 500, below);
    text->Name = "Beneath";
    text->SetContents(TKadroContents("nowhere"), -1, -1);
    text->RecalcLayout();
    l.AddObject(std::move(text), false);
  });
  EXPECT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 2\n"), 0) << output;
  EXPECT_EQ(output.find("cancelled"), std::string::npos) << output;
  ASSERT_EQ(Pictures("Shelf"), 2);
  EXPECT_NE(kadro::test::ReadPngWithZbar(Picture("Shelf", 2)).value_or(std::vector<std::string>{}).size(), 0u);
}

// A label with nothing on it still feeds a blank label for each one asked: the printer's job
// and its pictures count them (the pictures once stopped at the last page that had a mark).
TEST_F(PrintRoadsTest, ABlankLabelPrintsAsManyBlankLabelsAsAsked) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([](TLabel& l) {
    while (!l.GetObjects().Empty()) l.RemoveObject(l.GetObjects()[0], true);
  });
  EXPECT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 3\n"), 0) << output;
  ASSERT_EQ(Pictures("Shelf"), 3);
  const std::string blank = ReadFile(Picture("Shelf", 1));
  EXPECT_EQ(ReadFile(Picture("Shelf", 3)), blank);
}

// A job's SET gives a date clock its date, which prints; a text that holds no date is refused
// with the reason (it once printed today's date and the job succeeded).
TEST_F(PrintRoadsTest, AJobsDateForAClockPrintsOrIsRefusedWithTheReason) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = InHome("packed on.lbl");
  std::filesystem::copy_file(kadro::test::BuildDir() + "/share/kadro/examples/packed on.lbl", label);
  EXPECT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nSET Packed=01.02.2020\nPRINT 1\n"), 0) << output;
  EXPECT_EQ(kadro::test::ReadPngWithZbar(Picture("Shelf", 1)).value_or(std::vector<std::string>{}),
            std::vector<std::string>{"CODE-128:01.02.20"});
  std::filesystem::remove(Picture("Shelf", 1));
  EXPECT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nSET Packed=hello\nPRINT 1\n"), 1) << output;
  EXPECT_NE(output.find("that the format of the variable does not allow"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(Picture("Shelf", 1)));
}

// The printer-font text records of a label printer's job, by their payload (the long layout).
std::vector<std::string> TextRecordPayloads(const std::string& job) {
  std::vector<std::string> texts;
  for (const auto& [code, payload] : JobRecords(job))
    if (code == 6115 && payload.size() >= 112 && Word(payload, 0) == 113) texts.push_back(payload);
  return texts;
}
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

// A text in the printer's font Swiss 721 below the example's objects, showing the variable.
void AddPrinterFontText(TLabel& l, TVar* variable) {
  auto text = std::make_unique<TText>(&l, l.NewObjectId());
  text->Rect = RECT{600, 4200, 7400, 4800};
  std::snprintf(text->Font.lfFaceName, sizeof text->Font.lfFaceName, "%s", "Swiss 721");
  text->SetupUnits();
  text->RecalcContents();
  ASSERT_TRUE(text->LinkVariable(variable, false));
  l.AddObject(std::move(text), false);
}

// The printer's date ("Packed", variable 20001), which the program shows as DD.MM.YY.
TClockVar* AddPrintersDate(TLabel& l) {
  auto clock = std::make_unique<TClockVar>(&l, 20001);
  clock->LongName = "Packed";
  clock->SetFormatID(6);
  clock->SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
  clock->SetOutputPicture(std::make_unique<TDatePicture>("DD.MM.YY"));
  clock->VarIncrement.StepKind = 1;
  clock->InputType = VarPrinterClock;
  TClockVar* kept = clock.get();
  l.Vars.Add(clock.release());
  return kept;
}

// A text in a printer font linked to the printer's clock: the clock keeps a picture the printer
// prints, else it takes the first the printer offers.
TEST_F(PrintRoadsTest, APrinterClockShownInAPrinterFontTakesAPictureThePrinterPrints) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample([&](TLabel& l) {
    TClockVar* kept = AddPrintersDate(l);
    AddPrinterFontText(l, kept);
    // Saved with a picture the printer's clock does not print.
    kept->GetOutputPicture()->SetText("DD/MM/YYYY");
  });
  ASSERT_NE(ReadFile(label).find("DD/MM/YYYY"), std::string::npos);
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 1\n"), 0) << output;
  const std::string job = ReadFile(InHome("Shelf.prn"));
  // The printer fills its clock into the picture the text record carries.
  std::vector<std::string> texts;
  for (const std::string& payload : TextRecordPayloads(job)) texts.push_back(payload.substr(112));
  EXPECT_NE(std::find(texts.begin(), texts.end(), Utf16Le(u"DD.MM.YY")), texts.end());
  EXPECT_EQ(job.find(Utf16Le(u"DD/MM/YYYY")), std::string::npos);
}

// Today moved by years, months and days as a calendar does it (a day the target month lacks
// becomes its last), written DD.MM.YYYY.
std::string MovedToday(int days, int months, int years) {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year_month_day d{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                   day{static_cast<unsigned>(local.tm_mday)}};
  d += std::chrono::years{years};
  d += std::chrono::months{months};
  if (!d.ok()) d = d.year() / d.month() / last;
  const year_month_day moved{sys_days{d} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(moved.day()),
                static_cast<unsigned>(moved.month()), static_cast<int>(moved.year()));
  return text;
}

// Dates the program reads with an offset print moved, on the label printer and on paper, as the
// design view shows them.
TEST_F(PrintRoadsTest, ADateWithAnOffsetPrintsMoved) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  DeclarePdfPrinter("Office");
  const struct {
    int days, months, years;
  } offsets[] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 2, 1}};
  const std::string label = ChangedExample([&](TLabel& l) {
    int32_t id = 20001;
    int n = 0;
    for (const auto& o : offsets) {
      auto clock = std::make_unique<TClockVar>(&l, id++);
      clock->LongName = "Best" + std::to_string(id);
      clock->SetFormatID(6);
      clock->SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
      clock->SetOutputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
      clock->VarIncrement.IncrementType = 3;
      clock->VarIncrement.StepKind = 1;
      clock->VarIncrement.StepDay = o.days;
      clock->VarIncrement.StepMon = o.months;
      clock->VarIncrement.StepYear = o.years;
      TClockVar* kept = clock.get();
      l.Vars.Add(clock.release());
      auto text = std::make_unique<TText>(&l, l.NewObjectId());
      // Two rows of two below the example's own objects.
      const LONG left = n % 2 ? 4000 : 400, top = n / 2 ? 5000 : 4200;
      ++n;
      text->Rect = RECT{left, top, left + 3600, top + 700};
      std::snprintf(text->Font.lfFaceName, sizeof text->Font.lfFaceName, "%s", "Swiss 721");
      text->SetupUnits();
      // Sized by the text the design view shows, as the editor does it.
      TKadroContents shown;
      kept->ComputeValue(shown, 0, false);
      text->SetContents(shown, -1, -1);
      ASSERT_TRUE(text->LinkVariable(kept, false));
      l.AddObject(std::move(text), false);
    }
  });
  // A run across midnight may print either day's dates.
  const auto expected = [&] {
    std::vector<std::string> dates;
    for (const auto& o : offsets) dates.push_back(MovedToday(o.days, o.months, o.years));
    return dates;
  };
  const std::vector<std::string> before = expected();
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 1\nLABEL \"" + label + "\", \"Office\"\nPRINT 1\n"), 0)
      << output;
  const std::vector<std::string> after = expected();
  std::vector<std::string> texts;
  for (const std::string& payload : TextRecordPayloads(ReadFile(InHome("Shelf.prn")))) texts.push_back(payload.substr(112));
  const std::vector<std::string> pages = PdfPages("Office");
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i]);
    const auto printed = [&](const std::string& date) {
      std::u16string wide(date.begin(), date.end());
      return std::find(texts.begin(), texts.end(), Utf16Le(wide)) != texts.end();
    };
    EXPECT_TRUE(printed(before[i]) || printed(after[i]));
    if (!pages.empty()) {
      EXPECT_TRUE(pages[0].find(before[i]) != std::string::npos || pages[0].find(after[i]) != std::string::npos)
          << pages[0];
    }
  }
}

// An exported label whose printer asks a multi-line value itself is told how many lines to take.
TEST_F(PrintRoadsTest, AnExportTellsThePrinterTheLinesOfAMultiLineValue) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const struct {
    bool multiLine;
    int lines;
    int announced;
  } cases[] = {{true, 3, 3}, {false, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.multiLine);
    const std::string label = ChangedExample([&](TLabel& l) {
      auto* v = new TPromptVar(&l);
      v->ID = 10002;
      v->LongName = "Address";
      v->InputType = VarPrompted;
      v->DefaultType = 1;
      v->Length = 40;
      v->MultiLine = c.multiLine;
      v->nLines = c.lines;
      v->SetFormatID(0);
      v->Value = v->DefaultValue = TKadroContents("Main Street 1");
      l.Vars.Add(v);
      auto text = std::make_unique<TText>(&l, l.NewObjectId());
      text->Rect = RECT{600, 4200, 7400, 4800};
      std::snprintf(text->Font.lfFaceName, sizeof text->Font.lfFaceName, "%s", "Swiss 721");
      text->SetupUnits();
      text->LinkVariable(v, false);
      text->SetContents(v->Value, -1, -1);
      l.AddObject(std::move(text), false);
    });
    ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nEXPORTLABEL export.prn\n"), 0) << output;
    int found = 0;
    for (const std::string& payload : TextRecordPayloads(ReadFile(InHome("export.prn"))))
      if (payload.find(Utf16Le(u"Main Street 1")) != std::string::npos) {
        ++found;
        EXPECT_EQ(Word(payload, 46), c.announced);
      }
    EXPECT_EQ(found, 1);
  }
}

// A text goes to the printer as it is typed and leaves the direction to it; a paragraph, whose
// lines the program wraps, goes in the order it is seen, as the screen fonts show it.
TEST_F(PrintRoadsTest, ARightToLeftTextGoesAsTypedAndAParagraphAsSeen) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::u16string typed = u"\u05E9\u05DC\u05D5\u05DD 123 abc";
  const std::u16string paragraphTyped = u"\u05E9\u05DC\u05D5\u05DD 123 xyz";
  const std::u16string paragraphSeen = u"xyz 123 \u05DD\u05D5\u05DC\u05E9";
  const std::string label = ChangedExample([&](TLabel& l) {
    auto text = std::make_unique<TText>(&l, l.NewObjectId());
    text->Rect = RECT{600, 4200, 7400, 4800};
    std::snprintf(text->Font.lfFaceName, sizeof text->Font.lfFaceName, "%s", "Swiss 721");
    text->SetupUnits();
    text->SetContents(TKadroContents(typed), -1, -1);
    l.AddObject(std::move(text), false);
    auto paragraph = std::make_unique<TParagraph>(&l, l.NewObjectId());
    paragraph->Rect = RECT{600, 5000, 9400, 5800};
    std::snprintf(paragraph->Font.lfFaceName, sizeof paragraph->Font.lfFaceName, "%s", "Swiss 721");
    paragraph->SetupUnits();
    paragraph->SetContents(TKadroContents(paragraphTyped), -1, -1);
    l.AddObject(std::move(paragraph), false);
  });
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 1\n"), 0) << output;
  std::vector<std::string> texts, paragraphs;
  for (const std::string& payload : TextRecordPayloads(ReadFile(InHome("Shelf.prn")))) {
    if (payload.find(Utf16Le(u"abc")) != std::string::npos) texts.push_back(payload.substr(112));
    if (payload.find(Utf16Le(u"xyz")) != std::string::npos) paragraphs.push_back(payload.substr(112));
  }
  EXPECT_EQ(texts, std::vector<std::string>{Utf16Le(typed)});
  EXPECT_EQ(paragraphs, std::vector<std::string>{Utf16Le(paragraphSeen)});
}

// A job that sets where the example's counter starts: the counter still counts on label by label,
// so its lookup reads the record of each label's code instead of taking the first record for all.
TEST_F(PrintRoadsTest, AJobsStartOfACounterKeyingALookupReadsARecordForEachLabel) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  std::string error;
  const std::string label = MakeExampleLookupLabel(Home(), &error);
  ASSERT_FALSE(label.empty()) << error;
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nSET Counter=000003\nPRINT 3\n"), 0) << output;
  const std::string job = ReadFile(InHome("Shelf.prn"));
  std::vector<std::string> names;
  for (const char* name : {"Plums", "Cherries", "Grapes", "Lemons"}) {
    const std::string narrow = name;
    if (job.find(Utf16Le(std::u16string(narrow.begin(), narrow.end()))) != std::string::npos ||
        job.find(narrow) != std::string::npos)
      names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Plums", "Cherries", "Grapes"}));
}

// A label that joins the printer's clock and a value asked when printing ("Batch": the date, a
// dash and the lot), shown in a font of the printer: the printer keeps the clock and asks the
// lot itself when it prints the label from its store.
std::function<void(TLabel&)> JoinOfThePrintersClock() {
  return [](TLabel& l) {
    TClockVar* kept = AddPrintersDate(l);
    TPromptVar* lot = AddLot(l, 20002, "L42", 6);
    auto* batch = new TVar(&l, 20003);
    batch->LongName = "Batch";
    batch->InputType = VarFunctionOutput;
    batch->Length = 20;
    l.Vars.Add(batch);
    auto join = std::make_unique<TConcOperator>(&l, 9, nullptr, 0);
    join->AppendEntry(kept);
    join->AppendEntry(lot);
    std::snprintf(join->Separator, sizeof join->Separator, "%s", "-");
    join->AddOutput(batch);
    l.Functions.Add(std::move(join));
    AddPrinterFontText(l, batch);
  };
}

// Exported into the store of a TL-300R, the join goes to the printer as its definition, its
// inputs named in-band, and the text names the join: the printer joins its own clock and the lot
// itself, so the stored label prints what the same label prints today, by a job and by
// automation. Before, the store kept the text "DD.MM.YY-L42" and said it had succeeded.
TEST_F(PrintRoadsTest, AStoredJoinOfThePrintersClockIsJoinedByThePrinter) {
  DeclareLabelPrinter("Dock", "kadro-tl300r.model");
  const std::string label = ChangedExample(JoinOfThePrintersClock());
  const std::string today = MovedToday(0, 0, 0);
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Dock\"\nEXPORTLABEL export.prn\n"), 0) << output;
  const std::string job = ReadFile(InHome("export.prn"));
  std::vector<std::pair<int, std::string>> batch;
  for (const auto& [code, payload] : JobRecords(job))
    if ((code == 6121 && Word(payload, 9) == 20003) || (code == 6144 && Word(payload, 6) == 20003))
      batch.emplace_back(code, payload);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(Word(batch[0].second, 4), 321);
  EXPECT_EQ(Word(batch[1].second, 8), 4);
  EXPECT_EQ(TextAt(batch[1].second, 12, 64), "\x1b\x1b#00520001-\x1b\x1b#00520002");
  EXPECT_NE(job.find(Utf16Le(u"\x1b\x1b#00520003")), std::string::npos);
  EXPECT_EQ(job.find(Utf16Le(u"DD.MM.YY-")), std::string::npos);
  ASSERT_EQ(Pictures("export"), 1);
  const std::string stored = ReadFile(Picture("export", 1));

  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Dock\"\nPRINT 1\n"), 0) << output;
  if (MovedToday(0, 0, 0) != today) GTEST_SKIP() << "the day changed during the test";
  EXPECT_EQ(stored, ReadFile(Picture("Dock", 1))) << "the stored label prints otherwise than the label";

  std::filesystem::remove(InHome("export.prn"));
  const auto lines = ExportByAutomation(label, InHome("export.prn"));
  ASSERT_EQ(lines.size(), 5u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[2], "ok i4 1");
  EXPECT_EQ(lines[3], "ok i4 0");
  EXPECT_NE(ReadFile(InHome("export.prn")).find(Utf16Le(u"\x1b\x1b#00520003")), std::string::npos);
}

// A TL-203 cannot join values with its clock: the export into its store stops with the reason on
// both roads, and nothing is stored, instead of storing the clock's picture as fixed text.
TEST_F(PrintRoadsTest, AStoredJoinOfThePrintersClockThePrinterCannotJoinIsRefused) {
  DeclareLabelPrinter("Shelf", "kadro-tl203.model");
  const std::string label = ChangedExample(JoinOfThePrintersClock());
  const std::string reason = "does not keep or does not join itself";
  EXPECT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nEXPORTLABEL export.prn\n"), 1) << output;
  EXPECT_NE(output.find(reason), std::string::npos) << output;
  EXPECT_NE(output.find("VarName=Batch"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(InHome("export.prn")));
  const auto lines = ExportByAutomation(label, InHome("export.prn"));
  ASSERT_EQ(lines.size(), 5u) << ReadFile(InHome("server.out"));
  EXPECT_EQ(lines[2], "ok i4 0");
  EXPECT_EQ(lines[3], "ok i4 1622");
  EXPECT_FALSE(std::filesystem::exists(InHome("export.prn")));
  // Printed, the program joins today's date itself.
  ASSERT_EQ(Job("LABEL \"" + label + "\", \"Shelf\"\nPRINT 1\n"), 0) << output;
  const std::string job = ReadFile(InHome("Shelf.prn"));
  const std::string printed = MovedToday(0, 0, 0).substr(0, 6) + MovedToday(0, 0, 0).substr(8) + "-L42";
  EXPECT_TRUE(job.find(Utf16Le(std::u16string(printed.begin(), printed.end()))) != std::string::npos ||
              job.find(printed) != std::string::npos)
      << printed;
}

}  // namespace
