// Labels through our label-printer driver, each with a Code 128 whose value changes per label and
// a 2 cm PNG picture: the barcode by the driver's own record or as a bitmap, the picture as a
// bitmap. Reports labels per second.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"

namespace {

constexpr int kLabels = 1000;

// The label's barcode server keeps a pointer to engine, so engine is declared first and outlives
// it. barcode and picture are plain pointers to objects that label owns, valid only while label
// lives.
struct Bench {
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  std::string home;
  std::unique_ptr<TLabel> label;
  std::unique_ptr<TKadroPrintDC> dc;
  kadro::platform::LabelDriver* driver = nullptr;
  TBarcode* barcode = nullptr;
  TGraphics* picture = nullptr;

  explicit Bench(bool nativeBarcode) {
    home = kadro::bench::MakeBenchHome();
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    driver = kadro::bench::BindLabelPrinter(*label, dc, "Bench", "kadro-tl203.model", home + "/bench.prn");

    label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    barcode = new TBarcode(label.get(), label->NewObjectId(), 300, 300);
    label->AddObject(std::unique_ptr<TObject>(barcode), false);
    barcode->SetContents(TKadroContents("KADRO-000000"), -1, 0);
    // The flag is inverted: argument 1 of the benchmark arrives as true and leaves ForcePicture
    // off, argument 0 turns it on.
    barcode->Description.ForcePicture = !nativeBarcode;

    // 2 cm at 203 dpi: 160 dots square, a photo-like gradient.
    TDib dib(160, 160, 24);
    // Each channel runs from 0 to 255 without overflow: at the last dot x + y is 318, which gives
    // 318 * 255 / 318 = 255.
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) dib.SetPixel(x, y, RGB(x * 255 / 159, y * 255 / 159, (x + y) * 255 / 318));
    const std::string png = home + "/picture.png";
    kadro::platform::imaging::WriteImageFile(dib, png, kadro::platform::imaging::ImageFormat::Png);
    picture = new TGraphics(label.get(), label->NewObjectId(), 300, 2000, png);
    label->AddObject(std::unique_ptr<TObject>(picture), false);
  }
  // Label and device context go before the folder, since the printer's port is a file in it. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  ~Bench() {
    label.reset();
    dc.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }

  // Fills a 110-byte record with its own size first, then the object's ID, its rectangle in device
  // dots and its print kind; bytes not written stay zero. The coordinates are narrowed to 16 bits,
  // so they must stay within 32767 dots.
  void Announce(TObject& o) {
    const RECT r = ToDeviceRect(label->PrinterScale, o.Rect);
    std::vector<uint8_t> a(110, 0);
    using namespace kadro::platform;
    PutU16(a, 0, 110);
    PutU16(a, 4, static_cast<uint16_t>(o.ID));
    PutI16(a, 8, static_cast<int16_t>(r.left));
    PutI16(a, 10, static_cast<int16_t>(r.top));
    PutI16(a, 12, static_cast<int16_t>(r.right));
    PutI16(a, 14, static_cast<int16_t>(r.bottom));
    PutU16(a, 16, static_cast<uint16_t>(o.GetPrintKind()));
    int16_t reply = 0;
    label->GetVisor().SendEscape(dc->Channel(), DF_ObjectAnnouncement, a, &reply);
  }

  // Sets the new value, sends the job record, then announces each object just before printing it.
  // False means the contents were refused or a Print returned non-zero, and the label is left half
  // done.
  bool PrintLabel(int n) {
    char value[32];
    // Six padded digits keep every value at 12 characters, from KADRO-000000 to KADRO-000999, so
    // the barcode's data never changes length during a run.
    std::snprintf(value, sizeof value, "KADRO-%06d", n);
    if (!barcode->SetContents(TKadroContents(value), -1, 0)) return false;
    int16_t reply = 0;
    std::vector<uint8_t> none;
    label->GetVisor().SendEscape(dc->Channel(), DF_JobRecord, none, &reply);
    // The casts give both pointers one type, which the braced list needs to be deduced.
    for (TObject* o : {static_cast<TObject*>(barcode), static_cast<TObject*>(picture)}) {
      Announce(*o);
      if (o->Print(*dc, ToDeviceRect(label->PrinterScale, o->Rect), 0) != 0) return false;
    }
    driver->ClearRecords();
    return true;
  }
};

void PrintLabels(benchmark::State& state) {
  Bench bench(state.range(0) != 0);
  // Checked before the loop because PrintLabel uses the driver without testing it.
  if (bench.driver == nullptr) {
    state.SkipWithError("no label-printer driver");
    return;
  }
  int64_t labels = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i)
      if (!bench.PrintLabel(i)) {
        state.SkipWithError("a label failed to print");
        return;
      }
    labels += kLabels;
  }
  // The rate divides by processor time, the library's default: 1,000 labels in 0.5 s show as
  // 2,000.
  state.counters["labels/s"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsRate);
}
// Argument 1: the driver draws the barcode from its own record; 0: the barcode goes as a bitmap.
BENCHMARK(PrintLabels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
