// Layouts of the word-wrapped and rich texts at printer resolution: a paragraph wrapped, a
// paragraph fitted to its box, and rich text fitted by rewriting its sizes. The fits are meant to
// cost a handful of layouts each; compare them with the plain wrap.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"

namespace {

// The fits run against this one text, with long compounds, digits and punctuation, so wrap and fit
// times can be compared on equal content.
const char16_t* const kWrapText =
    u"Etiketten drucken heisst Zeilen umbrechen: jedes Wort wird auf dem Drucker gemessen, damit die "
    u"Vorschau genau dort umbricht, wo der Druck es tut. Zahlen 0123456789 und Zeichen wie %&/() "
    u"gehoeren dazu, ebenso lange Woerter wie Donaudampfschifffahrtsgesellschaft.";

// Holds the folder and the label for one benchmark run. The folder must exist before the label is
// made, because MakeBenchHome also sets the environment (home, headless backend) under which the
// label is then constructed.
struct RichBench {
  std::string home;
  std::unique_ptr<TLabel> label;
  RichBench() {
    home = kadro::bench::MakeBenchHome();
    label = std::make_unique<TLabel>(false);
  }
  ~RichBench() {
    // Members are destroyed only after this body has run, so without the explicit reset the label
    // would still be alive while its folder is removed.
    label.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  TParagraph* Paragraph(bool fit) {
    auto* p = new TParagraph(label.get(), label->NewObjectId(), 0, 0);
    // The label takes ownership here; p is only a borrowed pointer and must not be used after the
    // label is gone.
    label->AddObject(std::unique_ptr<TObject>(p), false);
    p->Rect = RECT{0, 0, 4000, 3000};
    std::strcpy(p->Font.lfFaceName, "Liberation Sans");
    p->Contents = TKadroContents(kWrapText);
    p->BestFit = fit;
    return p;
  }
};

void BM_ParagraphWrap(benchmark::State& state) {
  RichBench b;
  TParagraph* p = b.Paragraph(false);
  for (auto _ : state) {
    p->RecalcLayout();
    benchmark::DoNotOptimize(p->NumberOfLines);
  }
}
BENCHMARK(BM_ParagraphWrap)->Unit(benchmark::kMicrosecond);

void BM_ParagraphBestFit(benchmark::State& state) {
  RichBench b;
  TParagraph* p = b.Paragraph(true);
  for (auto _ : state) {
    // Arms the fit again and puts back the same starting size, so that each pass does the same
    // work instead of starting from the size the last one found.
    p->FitPending = true;
    p->PtSizeY = 100;
    p->RecalcLayout();
    benchmark::DoNotOptimize(p->PtSizeY);
  }
}
BENCHMARK(BM_ParagraphBestFit)->Unit(benchmark::kMicrosecond);

void BM_RichTextBestFit(benchmark::State& state) {
  RichBench b;
  auto* r = new TRTFText(b.label.get(), b.label->NewObjectId(), 0, 0);
  b.label->AddObject(std::unique_ptr<TObject>(r), false);
  r->Rect = RECT{0, 0, 4000, 3000};
  // RTF counts font sizes in half points: \fs20 is 10 pt and \fs28 is 14 pt, so the fit has mixed
  // sizes to deal with.
  r->Contents = TKadroContents(std::string("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Etiketten \\b drucken\\b0 "
                                           "heisst \\fs28 Zeilen umbrechen\\fs20 , jedes Wort gemessen.\\par "
                                           "\\qc zweiter Absatz}"));
  r->BestFit = true;
  for (auto _ : state) {
    r->RecalcLayout();
    benchmark::DoNotOptimize(r->TextFits);
  }
}
BENCHMARK(BM_RichTextBestFit)->Unit(benchmark::kMicrosecond);

}  // namespace
