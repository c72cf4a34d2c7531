#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/ExampleLabel.h"
#include "app/JobFileRunner.h"
#include "app/JobLabelDocuments.h"
#include "app/ModuleRegistration.h"
#include "printrun/TPrintRunner.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/framework/TXOwl.h"
#include "printrun/JobCommand.h"
#include "printrun/TAutoPreviewData.h"
#include "services/JobState.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TRegProfile.h"
#include "objects/ObjectKind.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/PdfPages.h"

namespace fs = std::filesystem;

namespace {

// The example label (a counter, a text, a frame and a Code 128 of the counter) saved in the
// test's home, two printers that write into files, and a runner over a document manager of its
// own, as the application holds one.
class JobFileRunnerTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    JobIgnoreErrors = false;
    JobRunFailed = false;
    JobTextQualifier = '"';
    kadro::platform::InstallPrintDriverFactory();
    kadro::platform::PrinterInfo shelf;
    shelf.Name = "Shelf";
    shelf.Driver = kadro::platform::LabelDriverName;
    shelf.Model = "kadro-tl203.model";
    shelf.Port = InHome("shelf-port.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(shelf), ERROR_SUCCESS);
    kadro::platform::PrinterInfo office;
    office.Name = "Office";
    office.Driver = "kadro PDF";
    office.Port = InHome("office-port.pdf");
    ASSERT_EQ(kadro::platform::AddPrinter(office), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf"), ERROR_SUCCESS);
    std::string error;
    labelPath = MakeExampleLabel(&error);
    ASSERT_FALSE(labelPath.empty()) << error;
    DeskTop.LabelsDir = fs::path(labelPath).parent_path().string();
    jobs = InHome("jobs");
    fs::create_directories(jobs);
    manager = std::make_unique<kadroDocManager>(dmMDI, nullptr, DocumentTemplates());
    runner = std::make_unique<TJobFileRunner>(manager.get());
    SetMessageBoxDisplay([this](const TMessageBoxInfo& b) { boxes.push_back(b.caption + ": " + b.text); });
  }
  void TearDown() override {
    SetMessageBoxDisplay(nullptr);
    runner.reset();
    manager.reset();
    JobIgnoreErrors = false;
    JobRunFailed = false;
    JobTextQualifier = '"';
    ExtKadroError().Clear();
    KadroTest::TearDown();
  }

  // Writes the job file (UTF-8 without a byte-order mark) and runs it.
  bool Run(const std::string& text, const std::string& name = "test.job") {
    return runner->RunJobFile(WriteFile(jobs + "/" + name, text), 1);
  }
  std::string LabelLine(const std::string& printer) const {
    return "LABEL \"" + labelPath + "\", \"" + printer + "\"\n";
  }
  std::string Boxes() const {
    std::string all;
    for (const auto& b : boxes) all += b + "\n";
    return all;
  }
  // What zbar reads on a picture the label-printer driver drew of one label.
  static std::string BarcodeOn(const std::string& png) {
    const auto found = kadro::test::ReadPngWithZbar(png);
    if (!found) return "<no picture>";
    return found->empty() ? "<none>" : kadro::test::ZbarData(found->front());
  }
  // The picture n (from 1) of the labels printed into a ".prn" file.
  static std::string Picture(const std::string& prn, int n) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%04d.png", n);
    return prn.substr(0, prn.size() - 4) + suffix;
  }
  // The page objects of a PDF: "/Type /Page" (blanks optional), not "/Pages".
  static int CountPageObjects(const std::string& pdf) {
    int n = 0;
    for (size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 5)) {
      size_t p = at + 5;
      while (p < pdf.size() && (pdf[p] == ' ' || pdf[p] == '\n' || pdf[p] == '\r')) ++p;
      if (pdf.compare(p, 5, "/Page") == 0 && (p + 5 >= pdf.size() || pdf[p + 5] != 's')) ++n;
    }
    return n;
  }
  static std::string PdfText(const std::string& path) {
    FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r");
    std::string text;
    char buf[256];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) text += buf;
    if (pipe) ::pclose(pipe);
    return text;
  }
  static int CountPictures(const std::string& prn) {
    int n = 0;
    while (fs::exists(Picture(prn, n + 1))) ++n;
    return n;
  }

  std::unique_ptr<kadroDocManager> manager;
  std::unique_ptr<TJobFileRunner> runner;
  std::string labelPath, jobs;
  std::vector<std::string> boxes;
};

TEST_F(JobFileRunnerTest, PrintsAHundredLabelsToALabelPrinterFileAndToAPdf) {
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT hundred.prn\nPRINT 100\nFILECLOSE\n" + LabelLine("Office") +
                  "PORT hundred.pdf\nPRINT 100\n"))
      << Boxes();
  EXPECT_FALSE(JobRunFailed);
  const std::string prn = jobs + "/hundred.prn";
  ASSERT_TRUE(fs::exists(prn));
  EXPECT_GT(fs::file_size(prn), 0u);
  EXPECT_EQ(CountPictures(prn), 100);
  EXPECT_EQ(BarcodeOn(Picture(prn, 1)), "000001");
  EXPECT_EQ(BarcodeOn(Picture(prn, 100)), "000100");

  const std::string pdf = ReadFile(jobs + "/hundred.pdf");
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(CountPageObjects(pdf), 100);
  // Every page shows its label's number (pdftotext comes with the poppler utilities).
  const std::string text = PdfText(jobs + "/hundred.pdf");
  if (!text.empty()) {
    EXPECT_NE(text.find("000001"), std::string::npos);
    EXPECT_NE(text.find("000100"), std::string::npos);
  }
  // The printers' own ports were never written.
  EXPECT_FALSE(fs::exists(InHome("shelf-port.prn")));
  EXPECT_FALSE(fs::exists(InHome("office-port.pdf")));
}

// A sheet of address labels (3 across x 10 down of 66.7 x 25.4 mm, 12.7 mm from the top), saved
// for the PDF printer and printed by a job: 30 labels a page, each position with
// its own number. A label read from a file must not be laid out again as a new label on the page
// (its positions would step off it), nor lose its lowest row.
TEST_F(JobFileRunnerTest, ASavedSheetOfThirtyPrintsEveryPositionOfEachPage) {
  const std::string path = InHome("sheet.lbl");
  {
    kadroDocument doc(nullptr, manager.get());
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    TLabelSettings& s = label.GetSettings();
    // 2.5 mm between the columns: the three fit the narrower A4 as well, the PDF printer's own paper.
    s.LabelSizeX = 6670, s.LabelSizeY = 2540, s.WebX = 3, s.WebY = 10, s.GapX = 250;
    s.LabelOffsetX = 480, s.LabelOffsetY = 1270;
    s.PaperSizeX = s.PageSizeX = 21590;
    s.PaperSizeY = s.PageSizeY = 27940;
    s.SetupUnitValues(&label);
    label.Printer = TKadroPrinter("Office");
    ASSERT_TRUE(label.Printer.IsValid());
    label.Printer.GetDevMode().SetPaperSize(1);
    label.GetVisor().SetPrinter(&label.GetPrinter());
    TKadroPrintDC dc(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
    ASSERT_TRUE(dc.IsValid());
    label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dc.Channel(), true);
    InitDeviceScale(label.PrinterScale, dc);
    label.PrinterScale.zoom = 100;
    TPromptVar* counter = AddSixDigitCounter(label, "Counter", 10001, "First number?");
    auto frame = std::make_unique<TRectangle>(&label, label.NewObjectId());
    frame->Rect = RECT{100, 100, 6570, 2440};
    frame->SetupUnits();
    label.AddObject(std::move(frame), false);
    auto name = std::make_unique<TText>(&label, label.NewObjectId());
    name->Rect = RECT{400, 300, 6000, 900};
    name->Contents = TKadroContents("Jane Doe");
    name->SetupUnits();
    label.AddObject(std::move(name), false);
    auto number = std::make_unique<TText>(&label, label.NewObjectId());
    number->Rect = RECT{400, 1500, 6000, 2100};
    number->SetupUnits();
    ASSERT_TRUE(number->LinkVariable(counter, false));
    label.AddObject(std::move(number), false);
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true));
  }
  ASSERT_TRUE(Run("LABEL \"" + path + "\", \"Office\"\nPORT sheet.pdf\nPRINT 60\n")) << Boxes();
  EXPECT_FALSE(JobRunFailed);
  EXPECT_EQ(CountPageObjects(ReadFile(jobs + "/sheet.pdf")), 2);
  const std::string text = PdfText(jobs + "/sheet.pdf");
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  kadro::test::ExpectCountersOnTwoPages(text, 60, 30);
}

// A label whose length follows its contents, 80 mm wide, saved for one printer: a name at the
// top and, below it, a note of up to six lines of 12 characters. Nothing else lies lower.
std::string SaveContentSizedLabel(kadroDocManager& manager, const std::string& path, const std::string& printer,
                                  bool labelPrinter) {
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(path);
  TLabel& label = *doc.GetLabel();
  TLabelSettings& s = label.GetSettings();
  s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 8000;
  s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 5000;
  s.PhysPageSizeX = 8000;
  s.PhysPageSizeY = 5000;
  s.LabelOffsetX = s.LabelOffsetY = 0;
  s.UsePrinterPaper = false;
  s.VariableSizing = true;
  s.VariableSizingMargin = 300;
  s.SetupUnitValues(&label);
  label.Printer = TKadroPrinter(printer);
  EXPECT_TRUE(label.Printer.IsValid());
  // The label printer's paper is the label's; a plain printer keeps its own (A4).
  DEVMODE& dm = label.Printer.GetDevMode();
  if (labelPrinter) {
    dm.SetPaperSize(DMPAPER_USER);
    dm.SetPaperWidth(800);
    dm.SetPaperLength(500);
  }
  label.GetVisor().SetPrinter(&label.GetPrinter());
  TKadroPrintDC dc(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
  EXPECT_TRUE(dc.IsValid());
  label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dc.Channel(), true);
  InitDeviceScale(label.PrinterScale, dc);
  label.PrinterScale.zoom = 100;
  auto name = std::make_unique<TText>(&label, label.NewObjectId());
  name->Rect = RECT{400, 300, 7000, 900};
  name->Contents = TKadroContents("Jane Doe");
  name->SetupUnits();
  label.AddObject(std::move(name), false);
  auto* note = new TPromptVar(&label);
  note->ID = 10002;
  note->LongName = "Note";
  note->InputType = VarPrompted;
  note->DefaultType = 1;
  note->DefaultValue = note->Value = TKadroContents("Short");
  note->SetFormatID(0);
  note->Length = 72;
  note->MultiLine = true;
  note->WordWrap = true;
  note->LineLength = 12;
  note->nLines = 6;
  label.Vars.Add(note);
  auto text = std::make_unique<TText>(&label, label.NewObjectId());
  text->Rect = RECT{400, 1200, 7000, 1800};
  text->SetupUnits();
  EXPECT_TRUE(text->LinkVariable(note, false));
  label.AddObject(std::move(text), false);
  label.UpdateObjects();
  doc.SetDirty(true);
  EXPECT_TRUE(doc.Commit(true));
  return path;
}

// Three labels of one session, the second with a note of four lines.
const char* const kGrowingSession = "SESSIONSTART\nSET Note=Short\nSESSIONPRINT 1\n"
                                    "SET Note=\"one two three four five six seven eight nine ten\"\nSESSIONPRINT 1\n"
                                    "SET Note=Short\nSESSIONPRINT 1\nSESSIONEND\n";

// Each label of a content-sized label comes out on paper of its own length: on the label
// printer its picture is as long as its contents, the short ones alike and the long one three
// lines longer (the printer's default label would make all three alike).
TEST_F(JobFileRunnerTest, ALabelWhoseLengthFollowsItsContentsPrintsEachOnPaperOfItsLength) {
  const std::string shelf = SaveContentSizedLabel(*manager, InHome("grow-shelf.lbl"), "Shelf", true);
  ASSERT_TRUE(Run("LABEL \"" + shelf + "\", \"Shelf\"\nPORT grow.prn\n" + kGrowingSession)) << Boxes();
  const std::string prn = jobs + "/grow.prn";
  ASSERT_EQ(CountPictures(prn), 3);
  int heights[3] = {};
  for (int n = 1; n <= 3; ++n) {
    const std::string bytes = ReadFile(Picture(prn, n));
    auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
    ASSERT_TRUE(dib) << n;
    heights[n - 1] = dib->Height();
  }
  EXPECT_EQ(heights[0], heights[2]);
  EXPECT_LT(heights[0], 50 * 203 / 25.4);      // shorter than the 50 mm it was designed with
  EXPECT_GT(heights[1], heights[0] + 3 * 24);  // three more lines of at least 3 mm each
}

// The page sizes pdfinfo reads, in points: "w x h" per page (none when it is not installed).
std::vector<std::string> PdfPageSizes(const std::string& path, int pages) {
  FILE* pipe = ::popen(("pdfinfo -f 1 -l " + std::to_string(pages) + " '" + path + "' 2>/dev/null").c_str(), "r");
  std::vector<std::string> sizes;
  char buf[256];
  while (pipe && std::fgets(buf, sizeof buf, pipe)) {
    const std::string line = buf;
    const size_t at = line.find("size:");
    if (line.rfind("Page", 0) != 0 || at == std::string::npos) continue;
    const size_t end = line.find(" pts", at);
    sizes.push_back(line.substr(at + 6, end - at - 6));
  }
  if (pipe) ::pclose(pipe);
  return sizes;
}

// The same on a plain printer whose paper is A4: every PDF page, the first too, is as long as
// its label and as wide, the short ones alike and the long one three lines longer.
TEST_F(JobFileRunnerTest, AContentSizedLabelMakesPdfPagesOfItsLengths) {
  const std::string office = SaveContentSizedLabel(*manager, InHome("grow-office.lbl"), "Office", false);
  ASSERT_TRUE(Run("LABEL \"" + office + "\", \"Office\"\nPORT grow.pdf\n" + kGrowingSession)) << Boxes();
  EXPECT_EQ(CountPageObjects(ReadFile(jobs + "/grow.pdf")), 3);
  const auto sizes = PdfPageSizes(jobs + "/grow.pdf", 3);
  if (sizes.empty()) GTEST_SKIP() << "pdfinfo is not installed";
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], sizes[2]);
  double w[3] = {}, h[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(std::sscanf(sizes[i].c_str(), "%lf x %lf", &w[i], &h[i]), 2) << sizes[i];
  EXPECT_NEAR(w[0], 80 * 72 / 25.4, 1);
  EXPECT_EQ(w[0], w[1]);
  EXPECT_LT(h[0], 50 * 72 / 25.4);  // the label's length, never the A4 the printer has in
  EXPECT_GT(h[1], h[0] + 3 * 3 * 72 / 25.4);
}

// The batches a label file asks for in its production settings (a batch every 2 labels, each
// followed by a trailing separator: the label's third side) are what a job prints: the
// separators come out between the batches, with none of the front's objects.
TEST_F(JobFileRunnerTest, TheBatchesOfALabelFileComeOutWithTheirSeparators) {
  {
    kadroDocument doc(nullptr, manager.get());
    doc.SetDocPath(labelPath);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    TLabel& label = *doc.GetLabel();
    TLabelSettings& s = label.GetSettings();
    s.ProdMode = 1;
    s.ProdStep = 2;
    s.Plane3 = true;
    auto end = std::make_unique<TText>(&label, label.NewObjectId());
    end->Rect = RECT{400, 400, 6000, 1000};
    end->Contents = TKadroContents("End of batch");
    end->PageNumber = 3;
    end->SetupUnits();
    label.AddObject(std::move(end), false);
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true));
  }
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT batches.prn\nPRINT 4\n")) << Boxes();
  const std::string prn = jobs + "/batches.prn";
  ASSERT_EQ(CountPictures(prn), 6);
  const char* expected[] = {"000001", "000002", "<none>", "000003", "000004", "<none>"};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(BarcodeOn(Picture(prn, n)), expected[n - 1]) << n;
}

TEST_F(JobFileRunnerTest, EachPrintTakesTheValuesSetBeforeIt) {
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT first.prn\nSET Counter=000500\nPRINT 2\n" +
                  "PORT second.prn\nSET Counter=\"000900\"\nPRINT 1\n"))
      << Boxes();
  const std::string first = jobs + "/first.prn", second = jobs + "/second.prn";
  EXPECT_EQ(CountPictures(first), 2);
  EXPECT_EQ(BarcodeOn(Picture(first, 1)), "000500");
  EXPECT_EQ(BarcodeOn(Picture(first, 2)), "000501");
  EXPECT_EQ(CountPictures(second), 1);
  EXPECT_EQ(BarcodeOn(Picture(second, 1)), "000900");
}

TEST_F(JobFileRunnerTest, ASessionPrintsSeveralRequestsIntoOneJob) {
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT session.prn\nSESSIONSTART\nSET Counter=000100\nSESSIONPRINT 2\n" +
                  "SET Counter=000700\nSESSIONPRINT 1\nSESSIONEND\n"))
      << Boxes();
  const std::string prn = jobs + "/session.prn";
  ASSERT_EQ(CountPictures(prn), 3);
  EXPECT_EQ(BarcodeOn(Picture(prn, 1)), "000100");
  EXPECT_EQ(BarcodeOn(Picture(prn, 3)), "000700");
  EXPECT_FALSE(TPrintRunner::Program().SessionOpen());
}

TEST_F(JobFileRunnerTest, AppendedOutputCollectsEveryPrintInOneFile) {
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT \"all.prn,append\"\nPRINT 1\nPRINT 2\n")) << Boxes();
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT once.prn\nPRINT 1\n")) << Boxes();
  const auto all = fs::file_size(jobs + "/all.prn"), once = fs::file_size(jobs + "/once.prn");
  EXPECT_GT(once, 0u);
  EXPECT_GT(all, 2 * once);
  // The pages' pictures lie beside the file like any job's, numbered on from print to print;
  // nothing of the print is left in the temporary folder for other users to read.
  EXPECT_EQ(CountPictures(jobs + "/all.prn"), 3);
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT \"all.prn,APPEND\"\nSESSIONSTART\nSESSIONPRINT 2\nSESSIONEND\n")) << Boxes();
  EXPECT_EQ(CountPictures(jobs + "/all.prn"), 5);
  EXPECT_GT(fs::file_size(jobs + "/all.prn"), all + once);
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(kadro::platform::TempDir(), ec))
    EXPECT_FALSE(entry.path().filename().string().starts_with("prn")) << entry.path();
}

// A second SESSIONSTART would end the first session's job with its labels unprinted: it fails
// the line, and the first session ends printing what it was asked.
TEST_F(JobFileRunnerTest, ASecondSessionStartIsRefusedAndTheFirstPrintsItsLabels) {
  EXPECT_FALSE(Run(LabelLine("Shelf") + "PORT first.prn\nSESSIONSTART\nSESSIONPRINT 3\nSESSIONSTART\nSESSIONPRINT 1\nSESSIONEND\n"));
  EXPECT_NE(Boxes().find("while a print session is open"), std::string::npos) << Boxes();
  EXPECT_EQ(CountPictures(jobs + "/first.prn"), 3);
  EXPECT_TRUE(fs::exists(jobs + "/first.prn"));
}

// A folder whose name holds a comma or a quote is named with the print target's own quotes
// inside the parameter's, each quote doubled.
TEST_F(JobFileRunnerTest, APortInAFolderWithACommaOrAQuoteInItsName) {
  fs::create_directories(jobs + "/my,folder");
  fs::create_directories(jobs + "/it\"s");
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT \"\"\"my,folder/out.prn\"\"\"\nPRINT 1\n" +
                  "PORT \"\"\"it\"\"\"\"s/out.prn\"\"\",APPEND\nPRINT 1\nPRINT 1\n"))
      << Boxes();
  EXPECT_TRUE(fs::exists(jobs + "/my,folder/out.prn"));
  EXPECT_EQ(CountPictures(jobs + "/my,folder/out.prn"), 1);
  EXPECT_TRUE(fs::exists(jobs + "/it\"s/out.prn"));
  EXPECT_EQ(CountPictures(jobs + "/it\"s/out.prn"), 2);
  EXPECT_FALSE(fs::exists(jobs + "/my"));
}

// Each error rule: the line is reported with its message, the file stops there (the marker file
// of the last line is never made) and the run counts as failed, unless the rule says otherwise.
TEST_F(JobFileRunnerTest, AFailingLineStopsTheFileWithItsMessage) {
  struct Case {
    std::string lines;
    std::string message;  // part of the text shown; "" for none
    bool goesOn;
    bool failed;
  };
  const std::string label = LabelLine("Shelf");
  const std::string damaged = WriteFile(jobs + "/damaged.lbl", "not a label at all");
  // A label printer declared without a model: installed, but it gives no printer settings.
  kadro::platform::PrinterInfo bare;
  bare.Name = "Bare";
  bare.Driver = kadro::platform::LabelDriverName;
  bare.Port = InHome("bare-port.prn");
  ASSERT_EQ(kadro::platform::AddPrinter(bare), ERROR_SUCCESS);
  VerifyPrinters(nullptr, false);
  const std::string noModel = "declared without a printer model";
  fs::create_directories(jobs + "/jobs-folder");
  const Case cases[] = {
      {"BOGUS 1\n", "not a command", false, true},
      {"  ; a comment only at the line's start\n", "not a command", false, true},
      {"; a comment\n\n   \n", "", true, false},
      {"SET Counter=\n", "SET command cannot be read", false, true},
      {"SET Counter=1\n", "No label is open", false, true},
      {"PRINT 1\n", "No label is open", false, true},
      {label + "PRINT ten\n", "neither a number", false, true},
      {label + "PRINT -5\n", "out of range", false, true},
      {label + "PRINT 99999999999999999999\n", "out of range", false, true},
      {label + "PRINT 1,0,1,-3\n", "out of range", false, true},
      {label + "PRINT 1,0,-2\n", "out of range", false, true},
      {label + "PRINT 1,-1\n", "out of range", false, true},
      {label + "PRINT 1,1\n", "out of range", false, true},  // one label a sheet: nothing to skip
      {label + "SESSIONSTART\nSESSIONPRINT 0\n", "out of range", false, true},
      {label + "SESSIONSTART\nSESSIONPRINT -4\n", "out of range", false, true},
      {label + "SESSIONSTART\nSESSIONPRINT 1,2147483647\n", "out of range", false, true},
      // Only the word prints until stopped: -1 is a number below 1, like every other.
      {label + "PRINT -1\n", "The quantity must be 1 or more", false, true},
      {label + "PRINT -2\n", "out of range", false, true},
      {label + "SESSIONSTART\nSESSIONPRINT -1\n", "out of range", false, true},
      // Counts that each fit, but not multiplied: 2^62 labels are no print.
      {label + "PRINT 1,0,2147483647,2147483647\n", "must not exceed 2147483647", false, true},
      {label + "PRINT 65536,0,32768\n", "must not exceed 2147483647", false, true},
      // Text behind a command's parameters, or a NUL in one, is no command: the line is refused.
      {LabelLine("Shelf").substr(0, LabelLine("Shelf").size() - 1) + " garbage\n", "not a command", false, true},
      {label + "PRINT 1 copy\n", "PRINT 1 copy", false, true},
      {label + std::string("PORT out.prn\0/etc/x\n", 20), "PORT out.prn<NUL>/etc/x", false, true},
      // Under IGNOREERROR a line that fails all the same still names itself.
      {"IGNOREERROR ON\nBOGUS\n", "Line 2: BOGUS", false, true},
      // The print file may be neither the running job file nor the label the job has open.
      {label + "PORT test.job\n", "would overwrite it", false, true},
      {label + "PORT \"" + labelPath + "\"\n", "would overwrite it", false, true},
      {label + "SESSIONSTART\nSESSIONSTART\n", "while a print session is open", false, true},
      {label + "PORT jobs-folder\n", "folder", false, true},
      {label + "PORT jobs-folder,APPEND\n", "folder", false, true},
      {label + "PRINT VARIABLE\n", "quantity variable", false, true},
      {label + "SESSIONSTART\nSESSIONPRINT VARIABLE\n", "quantity variable", false, true},
      {label + "SESSIONSTART\nSESSIONPRINT many\n", "neither a number", false, true},
      {label + "SET NoSuchVariable=1\n", "variable", false, true},
      {"IGNOREERROR ON\n" + label + "SET NoSuchVariable=1\n", "", true, false},
      {label + "SESSIONPRINT 1\n", "No print session is open", false, true},
      {label + "SESSIONEND\n", "No print session is open", false, true},
      {label + "SESSIONSTART\nLABEL other.lbl\n", "while a print session is open", false, true},
      {label + "PRINTER \"No such printer\"\n", "printer cannot be selected", false, true},
      {"IGNOREERROR ON\n" + label + "PRINTER \"No such printer\"\n", "Line 3: PRINTER", false, true},
      {"LABEL missing.lbl\n", "label file cannot be opened", false, true},
      {"LABEL missing.lbl\n", "The file does not exist.", false, true},
      {"LABEL \"" + damaged + "\"\n", "damaged or is not a label", false, true},
      {"LABEL \"" + labelPath + "\", \"No such printer\"\n", "No installed printer has this name", false, true},
      // A printer that gives no settings says why, whether the label line or PRINTER names it.
      {LabelLine("Bare"), noModel, false, true},
      {label + "PRINTER \"Bare\"\n", noModel, false, true},
      {label + "EXPORTLABEL x.prn, 3\n", "store location", false, true},
      {"IMPORTLABEL in.txt, out.lbl\n", "cannot be imported", false, true},
      {"RETURN\n", "", false, false},
      {"QUIT\n", "", false, false},
  };
  for (const auto& c : cases) {
    boxes.clear();
    JobRunFailed = false;
    JobIgnoreErrors = false;
    fs::remove(jobs + "/after.txt");
    runner.reset();
    manager = std::make_unique<kadroDocManager>(dmMDI, nullptr, DocumentTemplates());
    runner = std::make_unique<TJobFileRunner>(manager.get());
    const bool ok = Run(c.lines + "CREATEFILE after.txt\n");
    EXPECT_EQ(fs::exists(jobs + "/after.txt"), c.goesOn) << c.lines;
    EXPECT_EQ(JobRunFailed, c.failed) << c.lines;
    EXPECT_EQ(ok, !c.failed) << c.lines;
    if (c.message.empty()) EXPECT_TRUE(boxes.empty()) << c.lines << Boxes();
    else EXPECT_NE(Boxes().find(c.message), std::string::npos) << c.lines << Boxes();
    // A message names what the user named, not the program's own field names.
    EXPECT_EQ(Boxes().find("LabelName="), std::string::npos) << c.lines << Boxes();
    EXPECT_FALSE(TPrintRunner::Program().SessionOpen()) << c.lines;
  }
}

TEST_F(JobFileRunnerTest, FilesOutsideTheAllowedFoldersAreNeitherWrittenNorDeleted) {
  const std::string outside = InHome("outside");
  fs::create_directories(outside);
  WriteFile(outside + "/keep.txt", "mine");
  fs::create_directory_symlink(outside, jobs + "/link");
  WriteFile(jobs + "/old.txt", "old");
  const std::string cases[] = {
      "DELETEFILE ../outside/keep.txt\n",
      "DELETEFILE \"" + outside + "/keep.txt\"\n",
      "DELETEFILE link/keep.txt\n",
      "CREATEFILE link/new.txt\n",
      "CREATEFILE sub/../../outside/new.txt\n",
      "PORT ../outside/out.prn\n",
      "PORT \"" + outside + "/out.prn\"\n",
  };
  for (const auto& line : cases) {
    boxes.clear();
    JobRunFailed = false;
    EXPECT_FALSE(Run(line + "CREATEFILE after.txt\n")) << line;
    EXPECT_TRUE(Boxes().find("allowed folders") != std::string::npos || Boxes().find("symbolic link") != std::string::npos)
        << line << Boxes();
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "mine") << line;
    EXPECT_FALSE(fs::exists(outside + "/new.txt")) << line;
    EXPECT_FALSE(fs::exists(jobs + "/after.txt")) << line;
  }
  // Inside: made once, never changed, deleted.
  ASSERT_TRUE(Run("CREATEFILE made.txt\nCREATEFILE old.txt\nDELETEFILE gone.txt\n")) << Boxes();
  EXPECT_EQ(ReadFile(jobs + "/made.txt"), "KadroLabel");
  EXPECT_EQ(ReadFile(jobs + "/old.txt"), "old");
  ASSERT_TRUE(Run("DELETEFILE made.txt\n"));
  EXPECT_FALSE(fs::exists(jobs + "/made.txt"));
  // The labels folder is allowed as well; a setting names the folders instead.
  ASSERT_TRUE(Run("CREATEFILE \"" + DeskTop.LabelsDir + "/flag.txt\"\n")) << Boxes();
  TRegProfile("DESKTOP", true, false).SetString("Job File Folders", outside);
  ASSERT_TRUE(Run("CREATEFILE ../outside/new.txt\n")) << Boxes();
  EXPECT_TRUE(fs::exists(outside + "/new.txt"));
  EXPECT_FALSE(Run("CREATEFILE inside.txt\n"));
}

TEST_F(JobFileRunnerTest, NoFileOfAJobReachesOutsideThroughQuotesOrLinks) {
  // The job folder's parent is outside: a quote the print drops, or a link planted in the job
  // folder (for the port, its ".part", a page picture, a created file), must not reach it.
  const std::string outside = InHome("outside");
  fs::create_directories(outside);
  WriteFile(outside + "/victim", "mine");
  fs::create_symlink(outside + "/victim", jobs + "/planted.prn.part");
  fs::create_symlink(outside + "/victim", jobs + "/pictured-0001.png");
  fs::create_symlink(outside + "/made.prn", jobs + "/dangling.prn");
  fs::create_symlink(outside + "/made.txt", jobs + "/dangling.txt");
  // Hard links are written through as surely as symbolic ones.
  fs::create_hard_link(outside + "/victim", jobs + "/hard-0001.png");
  fs::create_hard_link(outside + "/victim", jobs + "/hard-added.prn");
  struct Case {
    std::string lines;
    std::string message;
  };
  const Case cases[] = {
      {"PORT .\"./escaped.prn\n", "allowed folders"},
      {"PORT .\"./escaped.prn,APPEND\n", "allowed folders"},
      {"PORT \"../escaped.prn\",APPEND\n", "allowed folders"},
      {"PORT dangling.prn,APPEND\n", "symbolic link"},
      {"PORT dangling.prn\n", "symbolic link"},
      {"CREATEFILE dangling.txt\n", "symbolic link"},
      {"PORT planted.prn\n" + LabelLine("Shelf") + "PRINT 1\n", ""},
      {"PORT pictured.prn\n" + LabelLine("Shelf") + "PRINT 1\n", ""},
      {"PORT hard.prn\n" + LabelLine("Shelf") + "PRINT 1\n", ""},
      {"PORT hard-added.prn,APPEND\n", "hard link"},
      {"DELETEFILE .\n", "folder"},
      {"DELETEFILE \"" + jobs + "\"\n", "folder"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    JobRunFailed = false;
    EXPECT_FALSE(Run(c.lines + "CREATEFILE after.txt\n")) << c.lines;
    EXPECT_TRUE(JobRunFailed) << c.lines;
    if (!c.message.empty()) {
      EXPECT_NE(Boxes().find(c.message), std::string::npos) << c.lines << Boxes();
    }
    EXPECT_EQ(ReadFile(outside + "/victim"), "mine") << c.lines;
    EXPECT_FALSE(fs::exists(InHome("escaped.prn"))) << c.lines;
    EXPECT_FALSE(fs::exists(outside + "/made.prn")) << c.lines;
    EXPECT_FALSE(fs::exists(outside + "/made.txt")) << c.lines;
    EXPECT_FALSE(fs::exists(jobs + "/after.txt")) << c.lines;
    EXPECT_TRUE(fs::is_directory(jobs)) << c.lines;
  }
  // The page that reached the port before its picture was refused stays; the link stays a link.
  EXPECT_TRUE(fs::is_symlink(jobs + "/pictured-0001.png"));
  EXPECT_TRUE(fs::is_symlink(jobs + "/planted.prn.part"));
  // A quoted name is one file, written where it was checked, and added to.
  ASSERT_TRUE(Run("PORT \"two words.prn\",APPEND\n" + LabelLine("Shelf") + "PRINT 1\nPRINT 1\n")) << Boxes();
  EXPECT_TRUE(fs::exists(jobs + "/two words.prn"));
  EXPECT_FALSE(fs::exists(jobs + "/two words.prn.part"));
}

TEST_F(JobFileRunnerTest, LabelsAcrossAndDownBeyondAnyPageAreADamagedFile) {
  // The counts are stored as they were set; reading them back is where a damaged (or hostile)
  // file is caught, before a page of billions of positions is laid out.
  struct Case {
    int32_t across, down;
    bool opens;
  };
  const Case cases[] = {{3, 2, true},         {64, 64, true},  {100000, 100000, false}, {2147483647, 1, false},
                        {-4, 2, false},       {0, 0, false},   {0, 3, false},           {3, 0, false}};
  for (const Case& c : cases) {
    const std::string path = jobs + "/sheet.lbl";
    fs::copy_file(labelPath, path, fs::copy_options::overwrite_existing);
    kadroDocument* doc = OpenLabelDocument(*manager, path);
    ASSERT_NE(doc, nullptr);
    doc->GetLabel()->GetSettings().WebX = c.across;
    doc->GetLabel()->GetSettings().WebY = c.down;
    ASSERT_TRUE(doc->Commit(true));
    ASSERT_TRUE(CloseLabelDocument(*manager, doc));
    boxes.clear();
    EXPECT_EQ(Run("LABEL \"" + path + "\"\nCLEARVARIABLEVALUES\n"), c.opens) << c.across << " x " << c.down << Boxes();
    if (!c.opens) {
      EXPECT_NE(Boxes().find("\"Contents\""), std::string::npos) << Boxes();
    }
    if (runner->JobDocument != nullptr) {
      EXPECT_TRUE(CloseLabelDocument(*manager, runner->JobDocument));
    }
    runner->JobDocument = nullptr;
    runner->JobLabelOpened = false;
  }
}

// The lengths and places a label file gives are held where the file is read: a variable of a
// quarter of a billion characters, an object at the ends of the numbers, a turn past any angle, a
// frame or a line gap as thick as the numbers go. The label opens with them held and prints at
// once; a counter's step of any size, up or down, prints as quickly.
TEST_F(JobFileRunnerTest, SizesFromALabelFileAreHeldWhereItIsRead) {
  const std::string path = jobs + "/huge.lbl";
  fs::copy_file(labelPath, path, fs::copy_options::overwrite_existing);
  {
    kadroDocument* doc = OpenLabelDocument(*manager, path);
    ASSERT_NE(doc, nullptr);
    TLabel* label = doc->GetLabel();
    for (TVar* v : *label->GetVars()) v->Length = v->LineLength = v->nLines = 1 << 28;
    for (TObject* o : label->Objects) {
      o->Rect = RECT{-2147483000, -2147483000, 2147483000, 2147483000};
      o->Rotation = 2147483647;
      if (auto* box = dynamic_cast<TRectangle*>(o)) box->ThicknessX = box->ThicknessY = 2147483000;
      if (auto* text = dynamic_cast<TText*>(o)) text->SpacingY = 2147483000;
    }
    ASSERT_TRUE(doc->Commit(true));
    ASSERT_TRUE(CloseLabelDocument(*manager, doc));
  }
  kadroDocument* doc = OpenLabelDocument(*manager, path);
  ASSERT_NE(doc, nullptr);
  for (const TVar* v : *doc->GetLabel()->GetVars()) {
    EXPECT_LE(v->Length, 65535) << v->Name;
    EXPECT_LE(v->LineLength, 65535) << v->Name;
    EXPECT_LE(v->nLines, 65535) << v->Name;
  }
  for (const TObject* o : doc->GetLabel()->Objects) {
    EXPECT_LT(std::abs(o->Rotation), 360);
    // A frame keeps the place it was read with; a text or a barcode lays itself out afresh.
    if (auto* box = dynamic_cast<const TRectangle*>(o)) {
      EXPECT_LE(std::max({std::abs(o->Rect.left), std::abs(o->Rect.top), std::abs(o->Rect.right), std::abs(o->Rect.bottom)}),
                1000000);
      EXPECT_LE(box->ThicknessX, 1000000);
    }
    if (auto* text = dynamic_cast<const TText*>(o)) {
      EXPECT_LE(text->SpacingY, 1000000);
    }
  }
  ASSERT_TRUE(CloseLabelDocument(*manager, doc));
  // The print ends, printed or refused with its reason (a barcode cannot take the longest value).
  boxes.clear();
  if (!Run("LABEL \"" + path + "\", \"Shelf\"\nPORT huge.prn\nPRINT 1\n")) {
    EXPECT_FALSE(boxes.empty());
  }
  EXPECT_TRUE(Run(LabelLine("Shelf") + "PORT steps.prn\nSET Counter=999999,-2147483648,-2147483648\nPRINT 2\n"
                  "SET Counter=000001,1000000000\nPRINT 2\n")) << Boxes();
  EXPECT_EQ(CountPictures(jobs + "/steps.prn"), 2);
}

TEST_F(JobFileRunnerTest, TheRestOfALongCommentStaysAComment) {
  // The line is cut after 4,299 bytes and its rest read as the next line; a comment's rest must
  // not run as a command, in either encoding.
  const std::string tail = "CREATEFILE carried.txt";
  const std::string comment = ";" + std::string(4298, 'x') + tail + std::string(4299 - tail.size(), 'y') + tail + "\n";
  ASSERT_TRUE(Run(comment + "CREATEFILE after.txt\n")) << Boxes();
  EXPECT_FALSE(fs::exists(jobs + "/carried.txt"));
  EXPECT_TRUE(fs::exists(jobs + "/after.txt"));
  std::string wide = "\xFF\xFE";
  for (char c : comment + "CREATEFILE wide.txt\n") wide += std::string{c, '\0'};
  ASSERT_TRUE(Run(wide, "wide.job")) << Boxes();
  EXPECT_FALSE(fs::exists(jobs + "/carried.txt"));
  EXPECT_TRUE(fs::exists(jobs + "/wide.txt"));
}

TEST_F(JobFileRunnerTest, JobFilesAreReadInEveryEncoding) {
  const std::string name = "gr\xC3\xB6\xC3\x9F" "e.txt";  // größe.txt
  // UTF-16 with its byte-order mark, lines ending in CR LF.
  std::u16string wide = u"CREATEFILE " + kadro::platform::Utf8ToUtf16("u16-" + name) + u"\r\nCREATEFILE second.txt\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : wide) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  ASSERT_TRUE(Run(bytes, "wide.job")) << Boxes();
  EXPECT_TRUE(fs::exists(jobs + "/u16-" + name));
  EXPECT_TRUE(fs::exists(jobs + "/second.txt"));
  // UTF-8 with its mark, and the system code page (UTF-8) without one.
  ASSERT_TRUE(Run("\xEF\xBB\xBF" "CREATEFILE u8-" + name + "\n", "bom.job")) << Boxes();
  EXPECT_TRUE(fs::exists(jobs + "/u8-" + name));
  ASSERT_TRUE(Run("CREATEFILE cp-" + name + "\r\n", "plain.job")) << Boxes();
  EXPECT_TRUE(fs::exists(jobs + "/cp-" + name));
}

// A line ends at LF, CR LF or a CR alone, in either encoding: a file whose lines end in CR alone
// is not one long first line whose rest is dropped.
TEST_F(JobFileRunnerTest, LinesEndAtLineFeedsCarriageReturnsOrBoth) {
  const auto wide = [](const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
  };
  const struct {
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"A\nB", {u"A\n", u"B"}},
      {"A\r\nB\r\n", {u"A\n", u"B\n"}},
      {"A\rB\r", {u"A\n", u"B\n"}},
      {"A\r\r\nB", {u"A\n", u"\n", u"B"}},
      {"A\n\rB", {u"A\n", u"\n", u"B"}},
      {"A\r", {u"A\n"}},
      {wide(u"A\rB\r\nC\n"), {u"A\n", u"B\n", u"C\n"}},
      {wide(u"A\r"), {u"A\n"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> lines;
    SplitJobText(c.bytes, lines);
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
  // The job a system that ends lines with CR alone writes prints what it says.
  const std::string job = "LABEL \"" + labelPath + "\", \"Office\"\rPORT cr.pdf\rPRINT 3\rCREATEFILE after.txt\r";
  ASSERT_TRUE(Run(job, "cr.job")) << Boxes();
  EXPECT_EQ(CountPageObjects(ReadFile(jobs + "/cr.pdf")), 3);
  EXPECT_TRUE(fs::exists(jobs + "/after.txt"));
}

TEST_F(JobFileRunnerTest, OversizedFilesAndSecretsAreKeptOut) {
  // Too large: not run at all.
  {
    std::ofstream big(jobs + "/big.job", std::ios::binary);
    big << "CREATEFILE big.txt\n";
    big << std::string(static_cast<size_t>(kJobFileSizeLimit), ';');
  }
  EXPECT_FALSE(runner->RunJobFile(jobs + "/big.job", 1));
  EXPECT_FALSE(fs::exists(jobs + "/big.txt"));
  EXPECT_NE(Boxes().find("cannot be read"), std::string::npos) << Boxes();
  // A line longer than a line may be is read in pieces; the rest is no command.
  boxes.clear();
  EXPECT_FALSE(Run("CREATEFILE " + std::string(5000, 'a') + "\n"));
  // The user name and the login never reach a message or the run log, not even in a line that
  // is no command.
  RunLogPath = InHome("KADRORUN.LOG");
  boxes.clear();
  EXPECT_FALSE(Run("USERNAME s3cretUser\nLOGIN s3cretPass\nLOGIN s3cretPass" + std::string(300, 'x') + "\n"));
  EXPECT_NE(Boxes().find("LOGIN ..."), std::string::npos) << Boxes();
  EXPECT_EQ(Boxes().find("s3cret"), std::string::npos) << Boxes();
  EXPECT_EQ(ReadFile(RunLogPath).find("s3cret"), std::string::npos);
  RunLogPath.clear();
}

}  // namespace

namespace {

// The print runner's printing for programs, on the example label opened as a document: sheets of
// 2 x 2 labels on the plain printer, whose PDF pages are the sheets.
class ClientJobPrintTest : public JobFileRunnerTest {
 protected:
  void SetUp() override {
    JobFileRunnerTest::SetUp();
    ASSERT_TRUE(Run(LabelLine("Office") + "RETURN\n")) << Boxes();
    doc = runner->JobDocument;
    ASSERT_NE(doc, nullptr);
  }
  void UseSheets(int across, int down) {
    TLabelSettings& s = doc->GetLabel()->GetSettings();
    s.WebX = across;
    s.WebY = down;
    s.PaperSizeX = s.PageSizeX = 8000 * across;
    s.PaperSizeY = s.PageSizeY = 6000 * down;
  }
  static int PdfPages(const std::string& path) { return CountPageObjects(ReadFile(path)); }
  std::string Out(const std::string& name) const { return jobs + "/" + name; }

  kadroDocument* doc = nullptr;
};

TEST_F(ClientJobPrintTest, ASessionPrintsWholeSheetsUntilItEnds) {
  UseSheets(2, 2);
  const std::string out = Out("sheets.pdf");
  TPrintRunner::Program().BeginSession(out.c_str(), 1, doc);
  ASSERT_TRUE(TPrintRunner::Program().SessionOpen());
  TPrintRunner::Program().SessionPrint(3, 0);  // no sheet full yet
  EXPECT_EQ(TPrintRunner::Program().SessionState().PendingLabels, 3);
  TPrintRunner::Program().SessionPrint(2, 0);  // one sheet of four, one label waits
  EXPECT_EQ(TPrintRunner::Program().SessionState().PendingLabels, 1);
  EXPECT_EQ(TPrintRunner::Program().SessionState().Options.Quantity, 4);
  TPrintRunner::Program().SessionPrint(0, 0);  // nothing
  TPrintRunner::Program().EndSession();
  EXPECT_FALSE(TPrintRunner::Program().SessionOpen());
  EXPECT_EQ(TPrintRunner::Program().SessionState().Options.Quantity, 5);
  EXPECT_EQ(PdfPages(out), 2);
  EXPECT_EQ(TPrintRunner::PrintRuns, 0);
}

TEST_F(ClientJobPrintTest, ASessionsFirstSkipLeavesPositionsOfItsFirstSheetEmpty) {
  UseSheets(2, 2);
  const std::string out = Out("skip.pdf");
  TPrintRunner::Program().BeginSession((out + ",append").c_str(), 1, doc);
  EXPECT_TRUE(TPrintRunner::Program().SessionState().Append);
  TPrintRunner::Program().SessionPrint(3, 1);
  EXPECT_EQ(TPrintRunner::Program().SessionState().Options.Quantity, 3);
  EXPECT_EQ(TPrintRunner::Program().SessionState().Options.SkipLabels, 1);
  EXPECT_EQ(TPrintRunner::Program().SessionState().PendingLabels, 0);
  TPrintRunner::Program().EndSession();
  // Appended: the job went on the end of the file itself.
  EXPECT_EQ(PdfPages(out), 1);
  EXPECT_FALSE(fs::exists(out + ".part"));
}

TEST_F(ClientJobPrintTest, JobOptionsCopiesAndSkipsShapeTheRequest) {
  UseSheets(2, 3);
  // Ten labels, three copies each: thirty labels on five sheets of six. A skip of six cannot be
  // kept on a sheet of six.
  TPrintRunner::Program().PrintWithOptions(10, 6, 3, 1, Out("copies.pdf").c_str(), 1, doc, "");
  EXPECT_EQ(PdfPages(Out("copies.pdf")), 5);
  // Two label sets of one sheet each, appended to the file: one document of two pages.
  TPrintRunner::Program().PrintWithOptions(6, 0, 1, 2, (Out("sets.pdf") + ",APPEND").c_str(), 1, doc, "");
  EXPECT_EQ(PdfPages(Out("sets.pdf")), 2);
  EXPECT_EQ(ReadFile(Out("sets.pdf")).rfind("%PDF-", 0), 0u);
  // Nothing is printed for a quantity of 0 or below -2.
  for (int quantity : {0, -3}) {
    TPrintRunner::Program().PrintWithOptions(quantity, 0, 1, 1, Out("none.pdf").c_str(), 1, doc, "");
    EXPECT_FALSE(fs::exists(Out("none.pdf"))) << quantity;
  }
  // The document is left as unchanged as it was found.
  EXPECT_FALSE(doc->IsDirty());
}

// A request with STOPUPDATES stops the label's updates until the next request, which follows
// its own word.
TEST_F(ClientJobPrintTest, ARequestThatStopsUpdatesKeepsThemStoppedUntilTheNext) {
  TLabel& label = *doc->GetLabel();
  for (const bool stop : {true, false}) {
    label.StopUpdates = stop;
    TPrintRunner::Program().PrintWithOptions(1, 0, 1, 1, Out("updates.pdf").c_str(), 1, doc, "");
    EXPECT_EQ(label.UpdatesStopped, stop);
  }
}

TEST_F(ClientJobPrintTest, APreviewDataFileComputesTheLabelsWithoutPrinting) {
  AutoPreviewDataFile = Out("preview.txt");
  TPrintRunner::Program().PrintWithOptions(3, 0, 1, 1, Out("never.pdf").c_str(), 1, doc, "");
  AutoPreviewDataFile.clear();
  EXPECT_FALSE(fs::exists(Out("never.pdf")));
  EXPECT_TRUE(fs::exists(Out("preview.txt")));
}

// A store-and-recall print of a label whose features store and recall printing cannot print is
// refused with one report, and no road takes it for a print: the runner throws, and the job
// line, the print switch and automation (which all catch that) fail.
TEST_F(ClientJobPrintTest, ARecallPrintTheLabelsFeaturesRefuseFailsWithOneReport) {
  UseSheets(2, 1);
  try {
    TPrintRunner::Program().PrintWithOptions(1, 0, 1, 1, Out("recall.pdf").c_str(), 1, doc, "RecallPrinting=YES\r\n");
    ADD_FAILURE() << "the print answered as if it printed";
  } catch (const TXOwl& e) {
    EXPECT_EQ(e.ResId(), 0u) << "reported once, where it was found";
  }
  EXPECT_FALSE(fs::exists(Out("recall.pdf")));
  ASSERT_EQ(boxes.size(), 1u) << Boxes();
  // A job line on a label the printer keeps for recall: the line fails, the job with it.
  boxes.clear();
  doc->GetLabel()->CurrentStoreMode = 1;
  EXPECT_FALSE(Run(LabelLine("Office") + "PORT recall.pdf\nPRINT 1\n"));
  EXPECT_EQ(runner->JobDocument, doc);
  doc->GetLabel()->CurrentStoreMode = 0;
  EXPECT_EQ(boxes.size(), 1u) << Boxes();
  EXPECT_FALSE(fs::exists(Out("recall.pdf")));
}

TEST_F(ClientJobPrintTest, ABrokenRunIsThrownAfterTheLabelIsSetBack) {
  // A print file in a folder that does not exist cannot be written.
  const int keptMode = doc->GetLabel()->GetPrintMode();
  EXPECT_THROW(TPrintRunner::Program().PrintWithOptions(2, 0, 1, 1, Out("missing/x.pdf").c_str(), 1, doc, ""), TXOwl);
  EXPECT_EQ(doc->GetLabel()->GetPrintMode(), keptMode);
  EXPECT_EQ(TPrintRunner::PrintRuns, 0);
}

}  // namespace

namespace {

// The store number the job record (6120) of an export carries, read from the driver's byte
// stream: the code, the reply word, then the record (size 170, kind 1, the name, the number at
// 84); -1 without one.
int ExportedStoreNumber(const std::string& prn) {
  const std::string head("\xE8\x17", 2), record("\xAA\x00\x01\x00", 4);
  for (size_t at = prn.find(head); at != std::string::npos; at = prn.find(head, at + 1))
    if (prn.compare(at + 4, 4, record) == 0 && at + 4 + 86 <= prn.size())
      return static_cast<uint8_t>(prn[at + 4 + 84]) | static_cast<uint8_t>(prn[at + 4 + 85]) << 8;
  return -1;
}

// EXPORTLABEL takes every store place the printer's driver offers (the TL-203 keeps labels in
// two, the TL-300R in three) where the export definition leaves the limits to the printer, as the
// one the program ships does; under any other definition there is the one place. A number beyond
// them is refused without writing anything.
TEST_F(JobFileRunnerTest, ExportLabelTakesEveryStorePlaceOfThePrinter) {
  kadro::platform::PrinterInfo big;
  big.Name = "Big";
  big.Driver = kadro::platform::LabelDriverName;
  big.Model = "kadro-tl300r.model";
  big.Port = InHome("big-port.prn");
  ASSERT_EQ(kadro::platform::AddPrinter(big), ERROR_SUCCESS);
  VerifyPrinters(nullptr, false);
  const std::string savedSystem = DeskTop.SystemDir;
  DeskTop.SystemDir = InHome("system");
  fs::create_directories(DeskTop.SystemDir);
  const struct {
    const char* limitation;
    const char* printer;
    int place;
    bool taken;
  } cases[] = {
      {"Printer", "Shelf", 0, true}, {"Printer", "Shelf", 1, true}, {"Printer", "Shelf", 2, false},
      {"Printer", "Big", 0, true},   {"Printer", "Big", 2, true},   {"Printer", "Big", 3, false},
      {"Printer", "Big", -1, false}, {"File", "Big", 0, true},      {"File", "Big", 1, false},
      {"None", "Big", 2, false},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.limitation) + c.printer + std::to_string(c.place) + ".prn";
    SCOPED_TRACE(name);
    WriteFile(DeskTop.SystemDir + "/export.def", std::string("[Export0]\r\nLimitation=") + c.limitation + "\r\n");
    boxes.clear();
    JobRunFailed = false;
    EXPECT_EQ(Run(LabelLine(c.printer) + "EXPORTLABEL " + name + ", " + std::to_string(c.place) + "\nFILECLOSE\n"), c.taken)
        << Boxes();
    EXPECT_EQ(JobRunFailed, !c.taken);
    if (c.taken) {
      EXPECT_EQ(ExportedStoreNumber(ReadFile(jobs + "/" + name)), c.place);
    } else {
      EXPECT_FALSE(fs::exists(jobs + "/" + name));
      EXPECT_NE(Boxes().find("The printer has no store location of that number."), std::string::npos) << Boxes();
    }
  }
  DeskTop.SystemDir = savedSystem;
}

// A barcode the printer is asked to count but cannot as it is set up (its counter justified)
// stops the export as it stops a print: the job fails, says why once, and writes nothing.
TEST_F(JobFileRunnerTest, AnExportThePrinterStopsFailsTheJob) {
  {
    kadroDocument doc(nullptr, manager.get());
    doc.SetDocPath(labelPath);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    for (TObject* o : doc.GetLabel()->GetObjects())
      if (o->Kind == KindBarcode) o->PrinterSideVariable = true;
    for (TVar* v : *doc.GetLabel()->GetVars()) v->Justification = 1;
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true));
  }
  EXPECT_FALSE(Run(LabelLine("Shelf") + "EXPORTLABEL stopped.prn\n"));
  EXPECT_TRUE(JobRunFailed);
  EXPECT_FALSE(fs::exists(jobs + "/stopped.prn"));
  const std::string reason = "cannot print this object as it is set up";
  EXPECT_NE(Boxes().find(reason), std::string::npos) << Boxes();
  EXPECT_EQ(Boxes().find(reason), Boxes().rfind(reason)) << Boxes();
}

TEST_F(JobFileRunnerTest, ExportLabelWritesTheVariableOnlyFileBesideTheExportFile) {
  WriteFile(jobs + "/Shelf.lvr", "older");
  ASSERT_TRUE(Run(LabelLine("Shelf") + "EXPORTLABEL Shelf.prn, 0, TRUE\n")) << Boxes();
  EXPECT_GT(fs::file_size(jobs + "/Shelf.prn"), 0u);
  const std::string lvr = ReadFile(jobs + "/Shelf.lvr");
  EXPECT_NE(lvr, "older");
  EXPECT_NE(lvr.find("[GENERAL]"), std::string::npos) << lvr;
  EXPECT_NE(lvr.find("Counter"), std::string::npos) << lvr;
  // Without the flag no variable file is written; the store number must be one the printer has.
  ASSERT_TRUE(Run(LabelLine("Shelf") + "EXPORTLABEL Plain.prn\n")) << Boxes();
  EXPECT_TRUE(fs::exists(jobs + "/Plain.prn"));
  EXPECT_FALSE(fs::exists(jobs + "/Plain.lvr"));
  EXPECT_FALSE(Run(LabelLine("Shelf") + "EXPORTLABEL ../Out.prn\n"));
  EXPECT_FALSE(fs::exists(InHome("Out.prn")));
}

}  // namespace

namespace {

TEST_F(JobFileRunnerTest, InDirectModeSessionsPrintAtOnceAndQuitIsRefused) {
  // Mode 3 (the user's "Run job file, printing at once"): PORT is ignored, SESSIONPRINT needs no
  // session and prints at once to the printer's own port.
  const std::string job = WriteFile(jobs + "/direct.job", LabelLine("Shelf") +
                                                             "PORT ignored.prn\nSESSIONPRINT 2\nSESSIONEND\nQUIT\n");
  EXPECT_FALSE(runner->RunJobFile(job, 3));
  EXPECT_FALSE(fs::exists(jobs + "/ignored.prn"));
  EXPECT_EQ(CountPictures(InHome("shelf-port.prn")), 2);
  EXPECT_EQ(Boxes().find("No print session"), std::string::npos) << Boxes();
  // QUIT while a user works with the program is refused and ends the file as failed.
  EXPECT_NE(Boxes().find("QUIT is not allowed"), std::string::npos) << Boxes();
  EXPECT_FALSE(runner->QuitRequested);
  EXPECT_TRUE(JobRunFailed);
}

}  // namespace

namespace {

TEST_F(JobFileRunnerTest, LabelOpensEachFileOnceAndClosesOnlyWhatTheJobOpened) {
  // Names without a folder are looked for in the labels folder.
  const std::string folder = DeskTop.LabelsDir;
  fs::copy_file(labelPath, folder + "/b.lbl");
  fs::copy_file(labelPath, folder + "/mine.lbl");
  ASSERT_TRUE(Run(LabelLine("Shelf") + LabelLine("Shelf"))) << Boxes();
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
  ASSERT_TRUE(Run("LABEL b\n")) << Boxes();  // ".lbl" is added; the job's first label goes
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_EQ(manager->GetDocuments().front()->GetDocPath(), folder + "/b.lbl");
  // A label the user had open is taken as it is and left open.
  runner = std::make_unique<TJobFileRunner>(manager.get());
  manager->DeleteDocument(manager->FirstDocument());
  ASSERT_TRUE(Run("LABEL mine.lbl\nFILECLOSE\n"));
  EXPECT_TRUE(manager->GetDocuments().empty());
  ASSERT_NE(OpenLabelDocument(*manager, folder + "/mine.lbl"), nullptr);
  runner = std::make_unique<TJobFileRunner>(manager.get());
  ASSERT_TRUE(Run("LABEL mine.lbl\nLABEL b.lbl\n")) << Boxes();
  EXPECT_EQ(manager->GetDocuments().size(), 2u);
}

// A label file that goes away while it is being opened is said to be gone in the run log, and
// the step does not try five more times to open what is no longer there; one that stays is tried.
TEST_F(JobFileRunnerTest, ALabelThatWentAwayWhileOpeningIsNotTriedAgain) {
  RunLogPath = InHome("KADRORUN.LOG");
  struct Case {
    bool removeFile;
    int expectedOpens;
    std::string logSays;
  } cases[] = {
      {true, 1, "...CM_LABEL File " + labelPath + " does not exists. "},
      {false, 6, "...CM_LABEL All attempts to open file :" + labelPath + " ware unsuccessful."},
  };
  for (const Case& c : cases) {
    if (!fs::exists(labelPath)) {
      std::string error;
      ASSERT_EQ(MakeExampleLabel(&error), labelPath) << error;
    }
    std::remove(RunLogPath.c_str());
    int opens = 0;
    TDocTemplate failing(LabelRegInfo);
    failing.SetDocFactory([&](TDocManager&, TDocument*) -> std::unique_ptr<TDocument> {
      ++opens;
      if (c.removeFile) fs::remove(labelPath);
      return nullptr;
    });
    kadroDocManager other(dmMDI, nullptr, {&failing});
    TJobFileRunner failingRunner(&other);
    EXPECT_FALSE(failingRunner.RunJobFile(WriteFile(jobs + "/gone.job", LabelLine("")), 1));
    EXPECT_EQ(opens, c.expectedOpens) << c.removeFile;
    const auto lines = kadro::test::RunLogLines(RunLogPath);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.logSays), lines.end()) << ::testing::PrintToString(lines);
  }
  RunLogPath.clear();
}

}  // namespace

namespace {

// IMPORTLABEL turns a foreign file into a label file of ours through an importer of the
// preferences, inside the folders a job may write to.
TEST_F(JobFileRunnerTest, ImportLabelWritesTheConvertedLabelAsALabelFile) {
  // A text-form label that the test importer passes through unchanged.
  kadroDocument* source = OpenLabelDocument(*manager, labelPath);
  ASSERT_NE(source, nullptr);
  const size_t objects = source->GetLabel()->GetObjects().Size();
  source->TextLabel = true;
  source->SetDocPath(jobs + "/source.lbt");
  ASSERT_TRUE(source->Commit(true));
  CloseLabelDocument(*manager, source);
  ASSERT_TRUE(kadroDocument::IsTextLabelFile(jobs + "/source.lbt"));
  DeskTop.ImportFilters = {KADRO_TEST_IMPORTER2};
  DeskTop.ImportFilterCount = 1;
  DeskTop.ImportDir = InHome("import");
  fs::create_directories(DeskTop.ImportDir);

  EXPECT_TRUE(Run("IMPORTLABEL source.lbt, imported.lbl, 0, 1\n")) << Boxes();
  ASSERT_TRUE(fs::exists(jobs + "/imported.lbl"));
  EXPECT_FALSE(kadroDocument::IsTextLabelFile(jobs + "/imported.lbl")) << "written in the compound form";
  EXPECT_TRUE(fs::is_empty(DeskTop.ImportDir)) << "no temporary file stays";
  EXPECT_TRUE(manager->GetDocuments().empty()) << "no document stays open";
  kadroDocument* imported = OpenLabelDocument(*manager, jobs + "/imported.lbl");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->GetLabel()->GetObjects().Size(), objects);
  CloseLabelDocument(*manager, imported);

  // Outside the allowed folders nothing is written; an importer that is not there says so.
  boxes.clear();
  EXPECT_FALSE(Run("IMPORTLABEL source.lbt, ../../outside.lbl, 0, 1\n"));
  EXPECT_NE(Boxes().find("allowed folders"), std::string::npos) << Boxes();
  boxes.clear();
  EXPECT_FALSE(Run("IMPORTLABEL source.lbt, again.lbl, 3, 1\n"));
  EXPECT_NE(Boxes().find("cannot be imported"), std::string::npos) << Boxes();
  EXPECT_FALSE(fs::exists(jobs + "/again.lbl"));
  DeskTop.ImportFilters.clear();
  DeskTop.ImportFilterCount = 0;
}

}  // namespace

namespace {

// A job file that ends with its print session open leaves the session to its label: when the
// label goes, the session ends as SESSIONEND would, the job is closed and its labels kept.
TEST_F(JobFileRunnerTest, ASessionLeftOpenEndsWhenItsLabelGoes) {
  ASSERT_TRUE(Run(LabelLine("Shelf") + "PORT open.prn\nSESSIONSTART\nSET Counter=000100\nSESSIONPRINT 2\n")) << Boxes();
  ASSERT_TRUE(TPrintRunner::Program().SessionOpen());
  EXPECT_EQ(TPrintRunner::PrintRuns, 1);
  runner.reset();
  manager.reset();  // every document closes, the job's label with it
  EXPECT_FALSE(TPrintRunner::Program().SessionOpen());
  EXPECT_EQ(TPrintRunner::PrintRuns, 0);
  const std::string prn = jobs + "/open.prn";
  EXPECT_TRUE(fs::exists(prn)) << "the job was closed";
  EXPECT_FALSE(fs::exists(prn + ".part"));
  ASSERT_EQ(CountPictures(prn), 2);
  EXPECT_EQ(BarcodeOn(Picture(prn, 1)), "000100");
}

// A job run to print at once (the menu's "Run job file, printing at once") prints its labels to
// the label's printer: PORT is ignored, and a SESSIONPRINT prints at once without a session.
TEST_F(JobFileRunnerTest, AJobRunToPrintAtOncePrintsToThePrinter) {
  const std::string port = InHome("office-port.pdf");
  const struct {
    std::string lines;
    int pages;
  } cases[] = {
      {"PORT elsewhere.pdf\nPRINT 2\n", 2},
      {"SESSIONSTART\nSESSIONPRINT 3\nSESSIONEND\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    fs::remove(port);
    runner.reset();
    manager = std::make_unique<kadroDocManager>(dmMDI, nullptr, DocumentTemplates());
    runner = std::make_unique<TJobFileRunner>(manager.get());
    ASSERT_TRUE(runner->RunJobFile(WriteFile(jobs + "/now.job", LabelLine("Office") + c.lines), 3)) << Boxes();
    EXPECT_FALSE(JobRunFailed);
    ASSERT_TRUE(fs::exists(port)) << Boxes();
    EXPECT_EQ(CountPageObjects(ReadFile(port)), c.pages);
    EXPECT_FALSE(fs::exists(jobs + "/elsewhere.pdf"));
  }
}

// A session over sheets of several labels: the labels still waiting for a full sheet print
// when the document goes without ending the session.
TEST_F(ClientJobPrintTest, ASessionsWaitingLabelsPrintWhenItsDocumentGoes) {
  UseSheets(2, 2);
  const std::string out = Out("left.pdf");
  TPrintRunner::Program().BeginSession(out.c_str(), RunPrint, doc);
  TPrintRunner::Program().SessionPrint(5, 0);  // one sheet now, one label waits
  EXPECT_EQ(TPrintRunner::Program().SessionState().PendingLabels, 1);
  CloseLabelDocument(*manager, doc);
  doc = nullptr;
  EXPECT_FALSE(TPrintRunner::Program().SessionOpen());
  EXPECT_EQ(TPrintRunner::PrintRuns, 0);
  EXPECT_EQ(TPrintRunner::Program().SessionState().Options.Quantity, 5);
  EXPECT_EQ(PdfPages(out), 2);
}

}  // namespace
