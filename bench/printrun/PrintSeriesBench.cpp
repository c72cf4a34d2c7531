// A print job of a sheet of 3 x 10 labels, each with a text from a counter, a Code 128 of it and
// a box: to PDF through a plain printer, and through our label-printer driver into a ".prn"
// (with and without the driver's pictures of the pages), from 1,000 to 1,000,000 labels. Each run
// checks what it drew before it reports: labels per second of the run and of processor time (the
// machine may be shared), and the process's peak resident memory (meaningful when the run is
// the only one of its process: 1,000,000 labels stay under 80 MiB on both roads). The time per
// label at the sizes shows whether the run stays linear.
#include "printrun/TPrintRunner.h"
#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/Folders.h"
#include "platform/framework/TDocManager.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "platform/gdi/TPrintDC.h"
#include "platform/imaging/ImageLibrary.h"
#include "services/TPrintOptions.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string& Home() {
  static std::string home = [] {
    std::string h = kadro::bench::MakeBenchHome();
    kadro::platform::InstallPrintDriverFactory();
    LoadGlobalFormats(kadro::platform::ProgramDataDir());
    using kadro::platform::PrinterInfo;
    PrinterInfo label;
    label.Name = "BenchLabels";
    label.Driver = kadro::platform::LabelDriverName;
    label.Model = "kadro-tl203.model";
    label.Port = h + "/series.prn";
    kadro::platform::AddPrinter(label);
    PrinterInfo plain;
    plain.Name = "BenchPdf";
    plain.Driver = "Bench PDF";
    plain.Port = h + "/series.pdf";
    kadro::platform::AddPrinter(plain);
    return h;
  }();
  return home;
}

TBarServerBase& Engine() {
  static TBarServerBase engine{1, "", false, nullptr, false, 12};
  return engine;
}

// A label of 33 x 30 mm on a sheet of 3 across and 10 down, bound to the printer.
std::unique_ptr<TLabel> SheetLabel(const std::string& printer, TDocument& document) {
  Home();
  auto label = std::make_unique<TLabel>(false);
  label->Document = &document;
  document.SetDocPath(Home() + "/series.lbl");
  TLabelSettings& s = label->GetSettings();
  s.LabelSizeX = 3300;
  s.LabelSizeY = 3000;
  s.WebX = 3;
  s.WebY = 10;
  s.PaperSizeX = s.PageSizeX = 9900;
  s.PaperSizeY = s.PageSizeY = 30000;
  label->Printer = TKadroPrinter(printer);
  label->Printer.GetDevMode().SetPaperWidth(990);
  label->Printer.GetDevMode().SetPaperLength(3000);
  label->GetVisor().SetPrinter(&label->GetPrinter());
  TKadroPrintDC dc(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  label->GetVisor().ReadDriverInfo(&label->GetPrinter(), dc.Channel(), true);
  InitDeviceScale(label->PrinterScale, dc);
  label->PrinterScale.zoom = 100;
  label->BarServer = std::make_unique<TLabelBarServer>(&Engine());

  auto* counter = new TVar(label.get(), 1);
  counter->LongName = "Counter";
  counter->SetFormatID(1);
  counter->Length = 7;
  counter->Value = TKadroContents(std::string("0000001"));
  counter->VarIncrement.IncrementType = 1;
  label->Vars.Add(counter);
  auto* box = new TRectangle(label.get(), label->NewObjectId());
  box->Rect = RECT{100, 100, 3200, 2900};
  box->SetupUnits();
  label->AddObject(std::unique_ptr<TObject>(box), false);
  auto* text = new TText(label.get(), label->NewObjectId());
  text->Rect = RECT{300, 200, 3000, 700};
  text->SetupUnits();
  label->AddObject(std::unique_ptr<TObject>(text), false);
  text->LinkVariable(counter, false);
  label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
  auto* code = new TBarcode(label.get(), label->NewObjectId(), 300, 800);
  label->AddObject(std::unique_ptr<TObject>(code), false);
  code->SetContents(TKadroContents(std::string("0000001")), -1, 0);
  code->LinkVariable(counter, false);
  return label;
}

// The address label of the same sheet: a frame, a logo and the sender's line that never change,
// and the addressee's number (the counter) as text and Code 128 that change on every label.
std::unique_ptr<TLabel> AddressLabel(TDocument& document) {
  auto label = SheetLabel("BenchPdf", document);
  const std::string png = Home() + "/logo.png";
  if (!std::filesystem::exists(png)) {
    TDib dib(64, 64, 24);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) dib.SetPixel(x, y, (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? RGB(200, 30, 30) : RGB(255, 255, 255));
    kadro::platform::imaging::WriteImageFile(dib, png, kadro::platform::imaging::ImageFormat::Png);
  }
  auto* logo = new TGraphics(label.get(), label->NewObjectId(), 2400, 2000, png);
  logo->Rect = RECT{2400, 2000, 3100, 2700};
  logo->SetupUnits();
  label->AddObject(std::unique_ptr<TObject>(logo), false);
  auto* sender = new TText(label.get(), label->NewObjectId());
  sender->Rect = RECT{300, 2200, 2300, 2600};
  sender->Contents = TKadroContents(std::string("Kadro Labels, 1 Main St"));
  sender->SetupUnits();
  label->AddObject(std::unique_ptr<TObject>(sender), false);
  return label;
}

// What the job drew, read back from its output: the labels in the PDF's text (each shows its own
// counter) and its pages, or the labels the driver's job announced objects in. A run that drew
// fewer labels than asked reports an error, not a rate.
std::string CheckOutput(const std::string& printer, int labels) {
  if (printer == "BenchPdf") {
    const std::string pdf = Home() + "/series.pdf";
    const int pages = kadro::bench::PdfPages(pdf);
    const int sheets = (labels + 29) / 30;
    if (pages != sheets) return "the PDF has " + std::to_string(pages) + " pages, not " + std::to_string(sheets);
    const size_t drawn = kadro::bench::PdfDistinctNumbers(pdf, 7);
    if (drawn != static_cast<size_t>(labels))
      return "the PDF shows " + std::to_string(drawn) + " of " + std::to_string(labels) + " labels";
    return {};
  }
  // 33 x 30 mm places at the printer's 203 dots an inch.
  const long drawn = kadro::bench::JobLabelsDrawn(Home() + "/series.prn", 3300 * 203 / 2540.0, 3000 * 203 / 2540.0);
  if (drawn != labels) return "the job drew " + std::to_string(drawn) + " of " + std::to_string(labels) + " labels";
  return {};
}

void PrintSeries(benchmark::State& state, const char* printer, bool pictures = true, bool address = false) {
  const int labels = static_cast<int>(state.range(0));
  Home();  // the printers are declared there
  if (auto info = kadro::platform::FindPrinter(printer); info && info->IsLabelPrinter()) {
    info->Pictures = pictures;
    kadro::platform::AddPrinter(*info);
  }
  TDocument document;
  auto label = address ? AddressLabel(document) : SheetLabel(printer, document);
  int printed = 0;
  double cpu = 0, pictureCpu = 0;
  for (auto _ : state) {
    TPrintOptions options;
    InitPrintOptions(options);
    options.Quantity = labels;
    const double start = kadro::bench::ProcessCpuSeconds();
    const double picturesStart = kadro::bench::ThreadsCpuSeconds("kadro-pictures");
    TPrintRunner::Program().RunPrintJob(*label, options, RunPrint, nullptr);
    cpu += kadro::bench::ProcessCpuSeconds() - start;
    pictureCpu += kadro::bench::ThreadsCpuSeconds("kadro-pictures") - picturesStart;
    printed += options.PrintedCount;
  }
  label->Document = nullptr;
  // The job's own peak, before the check reads its output.
  const double peak = kadro::bench::ResidentMiB(true);
  if (printed != labels * static_cast<int>(state.iterations())) {
    state.SkipWithError("not every label was printed");
    return;
  }
  if (const std::string fault = CheckOutput(printer, labels); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  state.counters["labels_per_second"] = benchmark::Counter(printed, benchmark::Counter::kIsRate);
  state.counters["labels_per_cpu_second"] = cpu > 0 ? printed / cpu : 0;
  state.counters["peak_resident_MiB"] = peak;
  // The driver's picture workers' part of the run's processor time (goal: a quarter or less).
  if (pictureCpu > 0) state.counters["pictures_cpu_share"] = cpu > 0 ? pictureCpu / cpu : 0;
  // The whole benchmark's peak once its check has read the output: it should stay near the job's.
  state.counters["process_peak_MiB"] = kadro::bench::ResidentMiB(true);
  state.counters["check_peak_MiB"] = kadro::bench::ChildrenPeakMiB();
}

void BM_PrintSeriesToPdf(benchmark::State& state) { PrintSeries(state, "BenchPdf"); }
// The address label with what never changes kept once in the document and placed on each label,
// and the same drawn in full on every label: the first should reach twice the second's rate.
void BM_AddressSheetToPdfStamped(benchmark::State& state) {
  TPrintDC::SetStamping(true);
  PrintSeries(state, "BenchPdf", true, true);
}
void BM_AddressSheetToPdfDrawn(benchmark::State& state) {
  TPrintDC::SetStamping(false);
  PrintSeries(state, "BenchPdf", true, true);
  TPrintDC::SetStamping(true);
}
void BM_PrintSeriesThroughLabelDriver(benchmark::State& state) { PrintSeries(state, "BenchLabels"); }
void BM_PrintSeriesThroughLabelDriverNoPictures(benchmark::State& state) { PrintSeries(state, "BenchLabels", false); }

BENCHMARK(BM_PrintSeriesToPdf)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AddressSheetToPdfStamped)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AddressSheetToPdfDrawn)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintSeriesThroughLabelDriver)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintSeriesThroughLabelDriverNoPictures)->Arg(10000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
