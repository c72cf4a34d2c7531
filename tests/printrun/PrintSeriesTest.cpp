#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <map>
#include <optional>
#include <sys/resource.h>

#include "platform/framework/ModalResponder.h"
#include "printrun/TAutoPreviewData.h"
#include "tests/printrun/PrintRunFixture.h"
#include "tests/support/PdfPages.h"
#include "variables/TPromptVar.h"

namespace {

std::string Code128(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "CODE-128:%06d", n);
  return text;
}

// A series through our label driver: the job's byte stream on the port, one picture per label,
// the counter stepping label by label, and the counter left where the next run goes on.
TEST_F(PrintRunTest, ASeriesThroughTheLabelDriverGivesOnePicturePerLabel) {
  MakeLabel();
  ASSERT_TRUE(Print(10)) << lastError;
  EXPECT_EQ(options.PrintedCount, 10);
  const std::string stream = ReadFile(Port());
  ASSERT_FALSE(stream.empty());
  EXPECT_FALSE(std::filesystem::exists(Port() + ".part"));
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{Code128(n)}) << n;
  EXPECT_FALSE(std::filesystem::exists(Picture(11)));
  EXPECT_EQ(counter->Value.Narrow(), "000011");

  // The next run goes on from there, in a job of its own.
  ASSERT_TRUE(Print(2)) << lastError;
  EXPECT_EQ(ReadPicture(Picture(1)), std::vector<std::string>{Code128(11)});
  EXPECT_EQ(ReadPicture(Picture(2)), std::vector<std::string>{Code128(12)});
  EXPECT_EQ(counter->Value.Narrow(), "000013");
}

// The job's byte stream is the records as the driver took them, one after the other: every
// page opens with its print-parameter record (22 bytes), and the copies it asks for are the
// labels of the page.
TEST_F(PrintRunTest, TheJobStreamHoldsOneParameterRecordPerPage) {
  MakeLabel();
  ASSERT_TRUE(Print(3)) << lastError;
  const std::string stream = ReadFile(Port());
  std::vector<std::vector<uint8_t>> params;
  size_t at = 0;
  while (at + 6 <= stream.size()) {
    const auto* b = reinterpret_cast<const uint8_t*>(stream.data() + at);
    const size_t length = b[0] | (b[1] << 8);
    const int code = static_cast<int16_t>(b[2] | (b[3] << 8));
    ASSERT_LE(at + 2 + length, stream.size());
    if (code == 6098) params.emplace_back(b + 6, b + 2 + length);
    at += 2 + length;
  }
  EXPECT_EQ(at, stream.size());
  ASSERT_EQ(params.size(), 3u);
  // Size 22, one copy, no page action; the more-labels flag is set where the page's positions
  // differ from the page before, which only the first page does.
  const std::vector<uint8_t> first = {22, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> later = first;
  later[10] = 0;
  EXPECT_EQ(params[0], first);
  EXPECT_EQ(params[1], later);
  EXPECT_EQ(params[2], later);
}

// 1,000 labels: the last one carries the right value, and the pictures of the first and the
// last read back as the counter's values.
TEST_F(PrintRunTest, AThousandLabelsCountToTheEnd) {
  MakeLabel();
  ASSERT_TRUE(Print(1000)) << lastError;
  EXPECT_EQ(options.PrintedCount, 1000);
  EXPECT_EQ(ReadPicture(Picture(1)), std::vector<std::string>{Code128(1)});
  EXPECT_EQ(ReadPicture(Picture(1000)), std::vector<std::string>{Code128(1000)});
  EXPECT_FALSE(std::filesystem::exists(Picture(1001)));
  EXPECT_EQ(counter->Value.Narrow(), "001001");
}

// Job after job in one session, the picture workers (kept for the whole process) draw the pages,
// several at once, barcodes and their human-readable lines among them: the same series printed
// again gives the very same pictures, and each sheet reads back as its labels' barcodes.
TEST_F(PrintRunTest, JobAfterJobInOneSessionWritesTheSamePictures) {
  MakeLabel("kadro-tl203.model", 2, 3);
  constexpr int kSheets = 8, kLabels = 6 * kSheets;
  std::vector<std::string> first;
  for (int job = 0; job < 6; ++job) {
    SCOPED_TRACE(job);
    counter->Value = TKadroContents(std::string("000001"));
    ASSERT_TRUE(Print(kLabels)) << lastError;
    ASSERT_EQ(options.PrintedCount, kLabels);
    EXPECT_FALSE(std::filesystem::exists(Picture(kSheets + 1)));
    std::vector<std::string> pictures;
    for (int n = 1; n <= kSheets; ++n) pictures.push_back(ReadFile(Picture(n)));
    if (job > 0) {
      for (int n = 0; n < kSheets; ++n) EXPECT_TRUE(pictures[n] == first[n]) << "sheet " << n + 1;
      continue;
    }
    first = pictures;
    for (const int sheet : {1, kSheets}) {
      std::vector<std::string> read = ReadPicture(Picture(sheet)), expected;
      for (int n = 6 * sheet - 5; n <= 6 * sheet; ++n) expected.push_back(Code128(n));
      std::sort(read.begin(), read.end());
      EXPECT_EQ(read, expected) << "sheet " << sheet;
    }
  }
}

// The same series on a plain printer: one PDF page per label, with the counter's text.
TEST_F(PrintRunTest, ASeriesOnAPlainPrinterIsOnePdfPagePerLabel) {
  MakeLabel("", 1, 1, true);
  ASSERT_TRUE(Print(5)) << lastError;
  EXPECT_EQ(options.PrintedCount, 5);
  const std::string pdf = ReadFile(InHome("office.pdf"));
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(pdf.find("/Count 5"), std::string::npos);
  const std::string text = PdfText(InHome("office.pdf"));
  if (!text.empty())
    for (int n = 1; n <= 5; ++n) {
      char value[16];
      std::snprintf(value, sizeof value, "%06d", n);
      EXPECT_NE(text.find(value), std::string::npos) << value;
    }
  EXPECT_EQ(counter->Value.Narrow(), "000006");
}

// 1,000 labels on a plain printer: 1,000 PDF pages, the first and the last carrying their
// counter's values as text.
TEST_F(PrintRunTest, AThousandLabelsToPdfCountToTheEnd) {
  MakeLabel("", 1, 1, true);
  ASSERT_TRUE(Print(1000)) << lastError;
  EXPECT_EQ(options.PrintedCount, 1000);
  EXPECT_NE(ReadFile(InHome("office.pdf")).find("/Count 1000"), std::string::npos);
  const std::string text = PdfText(InHome("office.pdf"));
  if (!text.empty()) {
    const size_t first = text.find("000001"), last = text.find("001000");
    EXPECT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
    EXPECT_EQ(text.find("001001"), std::string::npos);
  }
  EXPECT_EQ(counter->Value.Narrow(), "001001");
}

// A printer lost in the middle of the job (the fifth label's first record fails): the run ends
// as aborted, the port keeps the four whole labels and nothing of the fifth, and the counter
// goes on from the fifth label.
TEST_F(PrintRunTest, AnAbortedRunKeepsWholeLabelsAndItsCounterGoesOnFromTheFirstNotPrinted) {
  MakeLabel(FaultyModel("kadro-tl203.model", "FailAfter = 6095/16"));
  EXPECT_FALSE(Print(10));
  EXPECT_EQ(lastError, 6515);
  EXPECT_EQ(options.PrintedCount, 4);
  EXPECT_FALSE(std::filesystem::exists(Port() + ".part"));
  ASSERT_TRUE(std::filesystem::exists(Port()));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{Code128(n)});
  EXPECT_FALSE(std::filesystem::exists(Picture(5)));
  EXPECT_EQ(counter->Value.Narrow(), "000005");
}

// The print-job log of a run aborted in the middle: it says how far the run got. Labels 1 to 4
// were printed, label 5 was planned but the printer failed on it: the log holds entries for the
// four printed labels only, and a run on a sheet cut short after its first labels logs those.
TEST_F(PrintRunTest, TheJobLogOfAnAbortedRunHoldsOnlyThePrintedLabels) {
  struct Case {
    const char* name;
    int across, down;
    std::string faults;
    int quantity;
    std::vector<std::string> logged;  // the counter of each entry, one label each
  } cases[] = {
      {"one label a page, the fifth fails", 1, 1, "FailAfter = 6095/16", 10,
       {"000001", "000002", "000003", "000004"}},
      {"a sheet of 3, the second label fails", 3, 1, "FailAfter = 6095/4", 6, {"000001"}},
      {"nothing printed", 1, 1, "Fail = 6094", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel(FaultyModel("kadro-tl203.model", c.faults), c.across, c.down);
    const std::string log = InHome("aborted.log");
    std::filesystem::remove(log);
    AutoPreviewDataFile = log;
    const bool printed = Print(c.quantity);
    AutoPreviewDataFile.clear();
    EXPECT_FALSE(printed);
    std::string expected;
    const std::string head = "*LABEL*=" + InHome("series.lbl") + "\r\n*PRINTER*=" + label->GetPrinter().GetDevice() + "\r\n";
    for (const std::string& value : c.logged) expected += head + "Counter=" + value + "\r\n*QUANTITY*=1\r\n";
    EXPECT_EQ(ReadFile(log), expected);
    EXPECT_EQ(options.PrintedCount, static_cast<int>(c.logged.size()));
  }
}

// The print-parameter records (6098) of a job stream, which must be whole records end to end.
int PagesInStream(const std::string& stream) {
  int pages = 0;
  size_t at = 0;
  while (at + 6 <= stream.size()) {
    const auto* b = reinterpret_cast<const uint8_t*>(stream.data() + at);
    const size_t length = b[0] | (b[1] << 8);
    if (at + 2 + length > stream.size()) return -1;
    if (static_cast<int16_t>(b[2] | (b[3] << 8)) == 6098) ++pages;
    at += 2 + length;
  }
  return at == stream.size() ? pages : -1;
}

// A disk that fills up in the middle of a job (the port's file may not grow beyond about four
// and a half labels' records): the run ends as failed; the port keeps the four whole labels and
// nothing of the fifth, as do the pictures, and the counter goes on from the fifth.
TEST_F(PrintRunTest, ADiskFullInTheMiddleOfAJobKeepsOnlyWholeLabelsOnThePort) {
  MakeLabel();
  ASSERT_TRUE(Print(10)) << lastError;
  const std::string whole = ReadFile(Port());
  ASSERT_EQ(PagesInStream(whole), 10);
  std::filesystem::remove(Port());
  for (int n = 1; n <= 10; ++n) std::filesystem::remove(Picture(n));
  counter->Value = TKadroContents(std::string("000001"));
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = whole.size() * 45 / 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool printed = Print(10);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(printed);
  EXPECT_EQ(options.PrintedCount, 4);
  EXPECT_FALSE(std::filesystem::exists(Port() + ".part"));
  const std::string kept = ReadFile(Port());
  EXPECT_EQ(PagesInStream(kept), 4);
  EXPECT_EQ(kept, whole.substr(0, kept.size())) << "the same records as the whole job's first four labels";
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{Code128(n)});
  EXPECT_FALSE(std::filesystem::exists(Picture(5)));
  EXPECT_EQ(counter->Value.Narrow(), "000005");
}

// A job that fails on its first label leaves no file on the port at all.
TEST_F(PrintRunTest, AJobThatPrintsNothingLeavesNoFile) {
  MakeLabel(FaultyModel("kadro-tl203.model", "Fail = 6094"));
  EXPECT_FALSE(Print(3));
  EXPECT_EQ(options.PrintedCount, 0);
  EXPECT_FALSE(std::filesystem::exists(Port()));
  EXPECT_FALSE(std::filesystem::exists(Port() + ".part"));
  EXPECT_EQ(counter->Value.Narrow(), "000001");
}

// The print-job log: one entry per group of identical labels, merged while they stay alike;
// each run has its own log writer, so two runs write two entries.
TEST_F(PrintRunTest, TheJobLogHasOneEntryPerGroupOfIdenticalLabels) {
  MakeLabel();
  counter->Count = 3;  // three labels on each value
  AutoPreviewDataFile = InHome("jobs.log");
  const bool printed = Print(6);
  const bool again = Print(1);
  AutoPreviewDataFile.clear();
  ASSERT_TRUE(printed && again) << lastError;
  const std::string head = "*LABEL*=" + InHome("series.lbl") + "\r\n*PRINTER*=" + label->GetPrinter().GetDevice() + "\r\n";
  EXPECT_EQ(ReadFile(InHome("jobs.log")), head + "Counter=000001\r\n*QUANTITY*=3\r\n" + head +
                                              "Counter=000002\r\n*QUANTITY*=3\r\n" + head +
                                              "Counter=000003\r\n*QUANTITY*=1\r\n");
}

// A prompted value whose default follows the last answer is remembered in the file beside the
// label, written whole: the value line, and no temporary file left.
TEST_F(PrintRunTest, RememberedValuesGoIntoTheFileBesideTheLabel) {
  MakeLabel();
  auto* prompt = new TPromptVar(label.get());
  prompt->ID = 2;
  prompt->LongName = "Batch";
  prompt->InputType = VarPrompted;
  prompt->DefaultType = 1;
  prompt->DynamicValue = true;
  prompt->SetFormatID(0);
  prompt->Value = prompt->DefaultValue = TKadroContents(std::string("ABC%1"));
  label->Vars.Add(prompt);
  auto* shown = Place(new TText(label.get(), label->NewObjectId()));
  shown->Rect = RECT{400, 2000, 4600, 2600};
  shown->SetupUnits();
  ASSERT_TRUE(shown->LinkVariable(prompt, false));
  ASSERT_TRUE(Print(4)) << lastError;
  const std::string file = ReadFile(InHome("series.dvv"));
  EXPECT_EQ(file.rfind("Batch\tABC%1\t", 0), 0u) << file;
  EXPECT_FALSE(std::filesystem::exists(InHome("series.dvv.new")));
  EXPECT_EQ(prompt->DefaultValue.Narrow(), "ABC%1");
}

// A label never saved leaves no remembered-values file anywhere.
TEST_F(PrintRunTest, ALabelNeverSavedWritesNoRememberedValues) {
  MakeLabel();
  document.SetDocPath("");
  auto* prompt = new TPromptVar(label.get());
  prompt->ID = 2;
  prompt->LongName = "Batch";
  prompt->InputType = VarPrompted;
  prompt->DefaultType = 1;
  prompt->DynamicValue = true;
  prompt->Value = prompt->DefaultValue = TKadroContents(std::string("X"));
  label->Vars.Add(prompt);
  ASSERT_TRUE(Print(1)) << lastError;
  for (const auto& e : std::filesystem::directory_iterator(InHome("")))
    EXPECT_NE(e.path().extension(), ".dvv") << e.path();
}

}  // namespace

namespace {

// The driver's picture of a label against the label painted on a page of the printer's
// resolution: probes at the frame, in the texts and across the barcode agree.
TEST_F(PrintRunTest, TheDriversPictureMatchesTheLabelPaintedOnAPage) {
  MakeLabel();
  ASSERT_TRUE(Print(1)) << lastError;
  const std::string bytes = ReadFile(Picture(1));
  auto printed = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  ASSERT_TRUE(printed);

  // The same label (its counter back at the value printed) painted at the printer's scale.
  counter->Value = TKadroContents(std::string("000001"));
  text->SetContents(counter->Value, -1, 0);
  TMemoryDC memory;
  TBitmap page(printed->Width(), printed->Height());
  memory.SelectObject(page);
  memory.FillRect(RECT{0, 0, printed->Width(), printed->Height()}, TBrush(RGB(255, 255, 255)));
  label->CurrentScale = &label->PrinterScale;
  label->PrintOrigin = POINT{0, 0};
  label->Painter.Paint(memory, RECT{0, 0, printed->Width(), printed->Height()});
  label->CurrentScale = &label->ScreenScale;
  memory.RestoreBitmap();
  const TDib painted(page, 24);

  auto dark = [](const TDib& d, int x, int y) {
    const COLORREF c = d.GetPixel(x, y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
  };
  // Inked dots in each object's box, in both pictures; and the same dots across the barcode.
  for (TObject* o : {static_cast<TObject*>(frame), static_cast<TObject*>(text), static_cast<TObject*>(greeting),
                     static_cast<TObject*>(barcode)}) {
    const RECT r = PrinterRect(*o);
    int inkPrinted = 0, inkPainted = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        inkPrinted += dark(*printed, x, y);
        inkPainted += dark(painted, x, y);
      }
    EXPECT_GT(inkPrinted, 0) << o->Name;
    EXPECT_GT(inkPainted, 0) << o->Name;
  }
  const RECT b = PrinterRect(*barcode);
  const int row = b.top + (b.bottom - b.top) / 3;
  int same = 0, total = 0;
  for (int x = b.left; x < b.right; ++x, ++total) same += dark(*printed, x, row) == dark(painted, x, row);
  EXPECT_GE(same * 100, total * 90);
  // The frame's left edge, at mid-height.
  const RECT f = PrinterRect(*frame);
  EXPECT_TRUE(dark(*printed, f.left + 1, (f.top + f.bottom) / 2));
  EXPECT_TRUE(dark(painted, f.left + 1, (f.top + f.bottom) / 2));
  EXPECT_FALSE(dark(*printed, f.right - 20, f.bottom - 20));
  EXPECT_FALSE(dark(painted, f.right - 20, f.bottom - 20));
}

}  // namespace

namespace {

// A sheet of 2 x 5 labels through the driver: every position of a page printed, a picture per
// sheet, the counter running across the sheet.
TEST_F(PrintRunTest, ASheetOfLabelsThroughTheDriverFillsEveryPosition) {
  MakeLabel("kadro-tl203.model", 2, 5);
  ASSERT_TRUE(Print(15)) << lastError;
  EXPECT_EQ(options.PrintedCount, 15);
  EXPECT_TRUE(std::filesystem::exists(Picture(2)));
  EXPECT_FALSE(std::filesystem::exists(Picture(3)));
  EXPECT_EQ(counter->Value.Narrow(), "000016");
}

}  // namespace

namespace {

// A sheet of address labels on US Letter (3 across x 10 down of 66.7 x 25.4 mm, 12.7 mm from the
// top) printed to PDF: every page carries 30 labels, the lowest row as well; a page's picture is
// finer than a tenth of a millimetre, so a page clipped to the paper's size in tenths of a
// millimetre lost its lower rows.
TEST_F(PrintRunTest, ASheetOfThirtyOnLetterToPdfDrawsEveryPosition) {
  MakeLabel("", 3, 10, true);
  TLabelSettings& s = label->GetSettings();
  s.LabelSizeX = 6670;
  s.LabelSizeY = 2540;
  s.GapX = 300;
  s.LabelOffsetX = 480;
  s.LabelOffsetY = 1270;
  s.PaperSizeX = s.PageSizeX = 21590;
  s.PaperSizeY = s.PageSizeY = 27940;
  label->GetPrinter().GetDevMode().SetPaperSize(1);
  frame->Rect = RECT{100, 100, 6570, 2440};
  text->Rect = RECT{400, 1500, 6000, 2100};
  greeting->Rect = RECT{400, 300, 6000, 900};
  label->RemoveObject(barcode, true);
  barcode = nullptr;
  for (TObject* o : label->GetObjects()) o->SetupUnits();
  ASSERT_TRUE(Print(60)) << lastError;
  EXPECT_EQ(options.PrintedCount, 60);
  const std::string pdf = ReadFile(InHome("office.pdf"));
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  const std::string text = PdfText(InHome("office.pdf"));
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  kadro::test::ExpectCountersOnTwoPages(text, 60, 30);
}

}  // namespace

namespace {

// Printing to a file: the label driver's job becomes "<label>.prn" beside the label, a plain
// printer's pages "<label>.pdf"; the printer's own port gets nothing.
TEST_F(PrintRunTest, PrintToFileWritesBesideTheLabel) {
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "label driver");
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel("kadro-tl203.model", 1, 1, plain);
    InitPrintOptions(options);
    options.Quantity = 2;
    options.PrintToFile = true;
    options.RunFlags = 1;
    ASSERT_NO_THROW(TPrintRunner::Program().RunPrintJob(*label, options, RunPrint, nullptr));
    EXPECT_EQ(options.PrintedCount, 2);
    const std::string file = InHome(plain ? "series.pdf" : "series.prn");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    EXPECT_FALSE(std::filesystem::exists(Port()));
    if (!plain) EXPECT_EQ(ReadPicture(InHome("series-0002.png")), std::vector<std::string>{Code128(2)});
    else EXPECT_NE(ReadFile(file).find("/Count 2"), std::string::npos);
  }
}

}  // namespace

namespace {

// The quiet simulation computes every label's values page by page and leaves the label as it
// was: no job, no file, the counter where it stood.
TEST_F(PrintRunTest, AQuietSimulationLeavesTheLabelAsItWas) {
  MakeLabel("kadro-tl203.model", 2, 1);
  InitPrintOptions(options);
  options.Quantity = 5;
  ASSERT_NO_THROW(TPrintRunner::Program().Simulate(*label, options, RunSimulateCheck, true));
  EXPECT_EQ(counter->Value.Narrow(), "000001");
  EXPECT_FALSE(std::filesystem::exists(Port()));
  EXPECT_EQ(label->GetProduction(), nullptr);
}

}  // namespace

namespace {

// Trailing separators through the driver: every batch of 3 is followed by a separator label (the
// label's third side, with a barcode of its own) with the last label's values; only the ordinary
// labels count as printed.
TEST_F(PrintRunTest, TrailingSeparatorsFollowEachBatch) {
  MakeLabel();
  label->Batch.Mode = 1;
  label->Batch.Size = 3;
  label->Batch.Trailing = true;
  // The front's barcode stays off the separator, which shows the one of its own side.
  TBarcode* separator = Place(new TBarcode(label.get(), label->NewObjectId(), 400, 1100));
  ASSERT_TRUE(separator->SetContents(TKadroContents(std::string("000001")), -1, 0));
  ASSERT_TRUE(separator->LinkVariable(counter, false));
  separator->PageNumber = 3;
  ASSERT_TRUE(Print(6)) << lastError;
  EXPECT_EQ(options.PrintedCount, 6);
  const int expected[] = {1, 2, 3, 3, 4, 5, 6, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadPicture(Picture(i + 1)), std::vector<std::string>{Code128(expected[i])}) << i;
  EXPECT_FALSE(std::filesystem::exists(Picture(9)));
  EXPECT_EQ(counter->Value.Narrow(), "000007");
}

// A counter the printer was to keep but cannot (it is justified, and this printer keeps no
// justification) on a barcode whose kind must then stop: the simulation checks the label as a
// print does and stops with the same reason, but without the print's word about the counter;
// both take the printer's mark off the barcode.
TEST_F(PrintRunTest, ASimulationChecksThePrinterAsAPrintDoesWithoutTheCounterMessage) {
  const std::string counterMessage = "cannot keep this counter", stop = "cannot print this object as it is set up";
  for (const bool simulate : {true, false}) {
    SCOPED_TRACE(simulate ? "simulation" : "print");
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel();
    barcode->PrinterCounter = true;
    counter->Justification = 1;
    std::string said;
    SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { said += b.text + "\n"; });
    if (simulate) {
      InitPrintOptions(options);
      options.Quantity = 3;
      TPrintRunner::Program().Simulate(*label, options, RunSimulateCheck, true);
    } else {
      EXPECT_FALSE(Print(3));
    }
    SetMessageBoxDisplay(nullptr);
    EXPECT_FALSE(barcode->PrinterCounter);
    EXPECT_NE(said.find(stop), std::string::npos) << said;
    EXPECT_EQ(said.find(counterMessage) != std::string::npos, !simulate) << said;
    EXPECT_FALSE(std::filesystem::exists(Picture(1)));
  }
}

// A count of the labels printed, shown only on the separators' side, is the count after the
// batch on each trailing separator (3, then 6), not the last label's (2, then 5).
TEST_F(PrintRunTest, ATrailingSeparatorShowsTheTotalAfterItsBatch) {
  MakeLabel();
  label->Batch.Mode = 1;
  label->Batch.Size = 3;
  label->Batch.Trailing = true;
  auto* total = new TVar(label.get(), 2);
  total->LongName = "TotalQuantityPrinted";
  total->SetFormatID(1);
  total->Length = 6;
  total->Value = TKadroContents(std::string("000000"));
  total->VarIncrement.IncrementType = 1;
  total->VarIncrement.StepInt = 1;
  label->Vars.Add(total);
  TBarcode* shown = Place(new TBarcode(label.get(), label->NewObjectId(), 400, 1100));
  ASSERT_TRUE(shown->SetContents(TKadroContents(std::string("000000")), -1, 0));
  ASSERT_TRUE(shown->LinkVariable(total, false));
  shown->PageNumber = 3;
  ASSERT_TRUE(Print(6)) << lastError;
  const int front[] = {1, 2, 3, 4, 5, 6};
  const int pictures[] = {1, 2, 3, 5, 6, 7};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ReadPicture(Picture(pictures[i])), std::vector<std::string>{Code128(front[i])}) << pictures[i];
  EXPECT_EQ(ReadPicture(Picture(4)), std::vector<std::string>{Code128(3)});
  EXPECT_EQ(ReadPicture(Picture(8)), std::vector<std::string>{Code128(6)});
}

}  // namespace

namespace {

// A barcode printed as a picture for one printer goes to the next as a barcode again when the
// binding asks for the printer's barcodes back; otherwise it stays a picture.
TEST_F(PrintRunTest, RebindingGivesBarcodesBackToThePrinterWhenAsked) {
  MakeLabel();
  barcode->Description.ForcePicture = true;
  label->Binding.ChangePrinter(true, false, true);
  EXPECT_TRUE(barcode->Description.ForcePicture);
  label->Binding.ChangePrinter(true, true, true);
  EXPECT_FALSE(barcode->Description.ForcePicture);
}

}  // namespace

namespace {

// Several sets of the same labels: the first set keeps its labels' asked values and every later
// set repeats them, instead of counting on.
TEST_F(PrintRunTest, LaterSetsOfLabelsRepeatTheValuesOfTheFirst) {
  MakeLabel();
  auto* asked = new TPromptVar(label.get(), 2);
  asked->LongName = "Asked";
  asked->DefaultType = 1;
  asked->DefaultValue = TKadroContents(std::string("000001"));
  asked->SetFormatID(1);
  asked->Length = 6;
  asked->VarIncrement.IncrementType = 1;
  asked->VarIncrement.StepInt = 1;
  asked->Value = TKadroContents(std::string("000001"));
  label->Vars.Add(asked);
  ASSERT_TRUE(text->LinkVariable(asked, false));
  ASSERT_TRUE(barcode->LinkVariable(asked, false));
  for (int set = 1; set <= 2; ++set) {
    SCOPED_TRACE(set);
    InitPrintOptions(options);
    options.Quantity = 3;
    options.NumberOfLabelSets = 2;
    options.CurrentLabelSet = set;
    options.LabelSetPosition = set;
    for (int n = 1; n <= 3; ++n) std::filesystem::remove(Picture(n));
    ASSERT_NO_THROW(TPrintRunner::Program().RunPrintJob(*label, options, RunPrint, nullptr));
    EXPECT_EQ(options.PrintedCount, 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{Code128(n)}) << n;
  }
}

// A driver below interface version 3 takes no object data: the program paints each object in the
// band the driver names for it, and that painting is what the label shows. Each label's picture
// carries its own barcode and a text painted in its place, and a label's driver settings taken
// from a printer of the newer interface do not change what reaches the page.
TEST_F(PrintRunTest, AnOlderDriverPrintsWhatTheProgramPaintsInItsBands) {
  const std::string older = ModelWith("kadro-tl203.model", {{"Printer", "DataVersion = 502"}});
  for (const bool carriedOver : {false, true}) {
    SCOPED_TRACE(carriedOver ? "settings of a newer driver" : "the printer's own settings");
    if (carriedOver) {
      Bind("kadro-tl203.model");
      const DEVMODE newer = label->GetPrinter().GetDevMode();
      Bind(older);
      label->GetPrinter().ApplyDevMode(newer, false);
      label->GetVisor().SetPrinter(&label->GetPrinter());
      label->GetVisor().ReadDriverInfo(&label->GetPrinter(), dc->Channel(), true);
      counter->Value = TKadroContents(std::string("000001"));
    } else {
      MakeLabel(older);
    }
    ASSERT_LT(label->GetVisor().GetDriverVersion(), 3);
    ASSERT_TRUE(Print(3)) << lastError;
    EXPECT_EQ(options.PrintedCount, 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{Code128(n)}) << n;
    const std::string png = ReadFile(Picture(1));
    auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), nullptr);
    ASSERT_TRUE(dib);
    // The counter's text frame, in dots of the 203 dpi printer (0.01 mm units).
    const RECT g = text->Rect;
    int dark = 0;
    for (int y = static_cast<int>(g.top * 203 / 2540); y < g.bottom * 203 / 2540 && y < dib->Height(); ++y)
      for (int x = static_cast<int>(g.left * 203 / 2540); x < g.right * 203 / 2540 && x < dib->Width(); ++x)
        if (GetRValue(dib->GetPixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 50) << "the text painted in its band is on the page";

    // The printer gets the same: on every label, the object the program painted is announced
    // again at its band and followed by the driver's bitmap of that band, with the text's dots
    // burnt in it.
    const std::string stream = ReadFile(Port());
    const auto u16 = [&stream](size_t at) {
      return static_cast<unsigned>(static_cast<uint8_t>(stream[at]) | (static_cast<uint8_t>(stream[at + 1]) << 8));
    };
    int pages = 0, paintedPages = 0;
    std::map<unsigned, std::array<unsigned, 4>> announcedHere;  // number -> rectangle, this page
    std::optional<std::pair<unsigned, std::array<unsigned, 4>>> again;
    bool painted = false;
    size_t at = 0;
    while (at + 6 <= stream.size()) {
      const size_t length = u16(at);
      const int code = static_cast<int16_t>(u16(at + 2));
      ASSERT_LE(at + 2 + length, stream.size());
      const size_t p = at + 6;
      if (code == 6098) {
        paintedPages += painted ? 1 : 0;
        ++pages;
        announcedHere.clear();
        painted = false;
      }
      if (code == 6095) {
        const std::array<unsigned, 4> r{u16(p + 8), u16(p + 10), u16(p + 12), u16(p + 14)};
        again.reset();
        if (u16(p) == 18 && announcedHere.count(u16(p + 4)) && announcedHere[u16(p + 4)] == r)
          again.emplace(u16(p + 4), r);
        else if (u16(p) != 18)
          announcedHere[u16(p + 4)] = r;
      }
      if (code == 6116 && again) {
        const auto& r = again->second;
        const unsigned w = r[2] - r[0], h = r[3] - r[1], rowBytes = u16(p + 6);
        EXPECT_EQ(u16(p + 2), w);
        EXPECT_EQ(u16(p + 4), h);
        EXPECT_EQ(u16(p + 8), 0u) << "raw monochrome rows";
        ASSERT_EQ(rowBytes, (w + 15) / 16 * 2);
        ASSERT_EQ(length, 4 + 14 + rowBytes * h);
        int burnt = 0;
        for (unsigned y = 0; y < h; ++y)
          for (unsigned x = 0; x < w; ++x)
            if (!(static_cast<uint8_t>(stream[p + 14 + y * rowBytes + x / 8]) & (0x80u >> (x % 8)))) ++burnt;
        if (burnt > 50) painted = true;
        again.reset();
      }
      at += 2 + length;
    }
    EXPECT_EQ(at, stream.size());
    paintedPages += painted ? 1 : 0;
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(paintedPages, 3) << "each label's job carries the painted band";
  }
}

}  // namespace
