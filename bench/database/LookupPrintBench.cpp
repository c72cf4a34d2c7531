// A print of 10,000 labels through our label-printer driver, each label showing a product name
// that a keyed lookup (seek type 0, a condition on the label's counter) reads from an indexed
// 100,000-row SQLite table, against the same print showing the counter without a lookup. The
// difference per label is the lookup's cost; reported as lookups per second of processor time
// (goal: at least 10,000, i.e. the lookups add under a second to the 10,000 labels), once every
// label was printed and the lookups found the products.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/BenchHome.h"
#include "database/TSeekOperator.h"
#include "printrun/TPrintRunner.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/Folders.h"
#include "platform/framework/TDocManager.h"
#include "services/TPrintOptions.h"
#include "richobjects/TBarcode.h"
#include "services/TISessionProxy.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {

constexpr int kTableRows = 100000;

struct PrintHome {
  std::string home;
  std::string table;
  PrintHome() {
    home = kadro::bench::MakeBenchHome();
    kadro::platform::InstallPrintDriverFactory();
    LoadGlobalFormats(kadro::platform::ProgramDataDir());
    table = home + "/products.db";
    sqlite3* db = nullptr;
    sqlite3_open(table.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE Products (Code INTEGER, Name VARCHAR(12)); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Products VALUES (?, ?)", -1, &insert, nullptr);
    for (int code = 1; code <= kTableRows; ++code) {
      char name[16];
      // The name is the code as the counter prints it, so both prints draw the same labels.
      std::snprintf(name, sizeof name, "%06d", code);
      sqlite3_bind_int(insert, 1, code);
      sqlite3_bind_text(insert, 2, name, -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; CREATE INDEX ProductsCode ON Products (Code);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    SessionProxy = std::make_unique<TISessionProxy>();
    SessionProxy->Bind(TISessionProxy::ProgId);
  }
};

PrintHome& Home() {
  static PrintHome home;
  return home;
}

TBarServerBase& BarEngine() {
  static TBarServerBase engine{1, "", false, nullptr, false, 12};
  return engine;
}

// A 50 x 30 mm label with a text and a Code 128 that show the product (or, without the lookup,
// the counter), printed through our label driver.
struct LookupLabel {
  TDocument document;
  std::unique_ptr<TLabel> label = std::make_unique<TLabel>(false);
  std::unique_ptr<TKadroPrintDC> dc;

  explicit LookupLabel(bool lookup) {
    Home();
    label->Document = &document;
    document.SetDocPath(Home().home + "/lookup.lbl");
    TLabelSettings& s = label->GetSettings();
    s.LabelSizeX = s.PaperSizeX = s.PageSizeX = 5000;
    s.LabelSizeY = s.PaperSizeY = s.PageSizeY = 3000;
    kadro::bench::BindLabelPrinter(*label, dc, lookup ? "LookupLabels" : "PlainLabels", "kadro-tl203.model",
                                   Home().home + (lookup ? "/lookup.prn" : "/plain.prn"), false);
    label->GetPrinter().GetDevMode().SetPaperLength(300);
    label->BarServer = std::make_unique<TLabelBarServer>(&BarEngine());

    auto* counter = new TVar(label.get(), 1);
    counter->LongName = "Counter";
    counter->SetFormatID(1);
    counter->Length = 6;
    counter->Value = TKadroContents(std::string("000001"));
    counter->VarIncrement.IncrementType = 1;
    counter->VarIncrement.StepInt = 1;
    label->Vars.Add(counter);
    TVar* shown = counter;
    this->counter = counter;
    if (lookup) {
      auto f = std::make_unique<TSeekOperator>(label.get(), 1);
      std::strcpy(f->Name, "Products");
      f->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + Home().table + "\r\nUtf8FieldNames=TRUE");
      f->TableName = "Products";
      f->Database->GetFields("Products", &f->Fields, nullptr, nullptr);
      f->nFields = f->Fields.GetItemsInContainer();
      auto* product = new TVar(label.get(), 2);
      product->LongName = "Products.Name";
      product->InputType = 7;
      product->Length = 12;
      product->Lifetime = -1;
      label->Vars.Add(product);
      f->AddInput(counter);
      f->AddOutput(product);
      TKadroField* name = f->FindField("Name");
      name->bSelected = true;
      name->Variable = product;
      name->VariableID = product->ID;
      f->Parameters.Create("Code")->Variable = counter;
      f->bUseFilter = true;
      f->SeekType = 0;
      f->BuildSQL();
      label->Functions.Add(std::move(f));
      shown = product;
      this->product = product;
    }
    auto* text = new TText(label.get(), label->NewObjectId());
    text->Rect = RECT{400, 300, 4600, 900};
    text->SetupUnits();
    label->AddObject(std::unique_ptr<TObject>(text), false);
    text->LinkVariable(shown, false);
    label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    auto* code = new TBarcode(label.get(), label->NewObjectId(), 400, 1100);
    label->AddObject(std::unique_ptr<TObject>(code), false);
    code->SetContents(TKadroContents(std::string("000001")), -1, 0);
    code->LinkVariable(shown, false);
  }
  ~LookupLabel() { label->Document = nullptr; }
  TVar* counter = nullptr;
  TVar* product = nullptr;  // with the lookup: the name it found
};

// Prints the label `labels` times; answers the processor seconds the run's thread took (the
// machine's other work stays out of them, and the printer writes no pictures, so the run is this
// thread's alone). Counts the labels printed, and, with the lookup, whether the lookup kept up
// with the counter to the end: after a run the label shows its next label, so the product looked
// up last is the one after the last label printed (its name is its code as the counter prints it).
double TimedPrint(LookupLabel& made, int labels, int& printed, int& looked) {
  made.counter->Value = TKadroContents(std::string("000001"));
  if (made.product) made.product->Value = TKadroContents(std::string());
  TPrintOptions options;
  InitPrintOptions(options);
  options.Quantity = labels;
  const double start = kadro::bench::ThreadCpuSeconds();
  TPrintRunner::Program().RunPrintJob(*made.label, options, RunPrint, nullptr);
  const double took = kadro::bench::ThreadCpuSeconds() - start;
  printed += options.PrintedCount;
  char last[16];
  std::snprintf(last, sizeof last, "%06d", labels + 1);
  if (made.product && made.product->Value.Narrow() == last) looked += labels;
  return took;
}

// The two prints in turn, three times each; the fastest of each counts.
void BM_PrintWithAndWithoutKeyedLookup(benchmark::State& state) {
  const int labels = static_cast<int>(state.range(0));
  LookupLabel plain(false), lookup(true);
  int printed = 0, looked = 0;
  // Fonts, symbol caches and the driver's tables load once, outside the measured runs.
  TimedPrint(plain, 200, printed, looked);
  TimedPrint(lookup, 200, printed, looked);
  printed = looked = 0;
  constexpr int kRounds = 5;
  double bestPlain = 1e9, bestLookup = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bestPlain = std::min(bestPlain, TimedPrint(plain, labels, printed, looked));
      bestLookup = std::min(bestLookup, TimedPrint(lookup, labels, printed, looked));
    }
  }
  const int runs = kRounds * static_cast<int>(state.iterations());
  if (printed != 2 * runs * labels) return state.SkipWithError("not every label was printed");
  if (looked != runs * labels) return state.SkipWithError("the lookups did not find every label's product");
  const double extra = bestLookup - bestPlain;
  // The lookups cost something; a difference at or below nothing means the two runs could not be
  // told apart on this machine, and no rate is given for it.
  if (extra <= 0) return state.SkipWithError("the lookups' cost is lost in the machine's noise: run again");
  state.counters["plain_labels/s"] = labels / bestPlain;
  state.counters["lookup_labels/s"] = labels / bestLookup;
  state.counters["lookups_add_s"] = extra;
  state.counters["lookups/s"] = labels / extra;
}

BENCHMARK(BM_PrintWithAndWithoutKeyedLookup)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
