// Opening and saving a label of 500 objects of mixed kinds in each of its three forms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "services/TDeskTop.h"
#include "tests/labelfile/SampleLabel.h"

namespace {

// Saving and opening are timed apart. The file forms go through kadroDocument: a save commits one
// prepared document to the same path again and again, while an open first writes its file and then
// loads it into a new document each time. The stream forms leave the document out and let a TLabel
// write to or read from memory.
constexpr int kObjects = 500;

// The static's initializer runs on the first call, so the directory is made once and later calls
// only return its name.
std::string Folder() {
  static const std::string folder = [] {
    std::string f = kadro::platform::JoinPath(kadro::platform::TempDir(), "kadro-bench-labelfile");
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// Made on first use and kept until the process ends, so it outlives each document given its
// address.
kadroDocManager& Manager() {
  static kadroDocManager manager(dmMDI, nullptr, {});
  return manager;
}

std::unique_ptr<kadroDocument> NewDocument(const std::string& path, bool text) {
  auto doc = std::make_unique<kadroDocument>(nullptr, &Manager());
  doc->SetDocPath(path);
  doc->TextLabel = text;
  kadro::test::FillSampleLabel(*doc->GetLabel(), kObjects, !text);
  // Kind is tested first because the static_cast to TOleObject checks nothing itself.
  for (TObject* o : doc->GetLabel()->GetObjects())
    if (o->Kind == KindOle) doc->GetOcDocument().MakePart(static_cast<TOleObject*>(o)->PartName);
  return doc;
}

void SaveFile(benchmark::State& state, bool text) {
  DeskTop.SavePreview = true;  // the user's default: a save draws both previews
  const std::string path = Folder() + (text ? "/save.lbt" : "/save.lbl");
  auto doc = NewDocument(path, text);
  for (auto _ : state)
    if (!doc->Commit(true)) state.SkipWithError("save failed");
}

void OpenFile(benchmark::State& state, bool text) {
  const std::string path = Folder() + (text ? "/open.lbt" : "/open.lbl");
  // The temporary document dies with this statement, so the writer is gone before the timed loop
  // opens the path.
  if (!NewDocument(path, text)->Commit(true)) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto doc = std::make_unique<kadroDocument>(nullptr, &Manager());
    doc->SetDocPath(path);
    if (!doc->InitDoc() || !doc->Open(0)) state.SkipWithError("open failed");
  }
}

void BM_SaveCompoundFile(benchmark::State& state) { SaveFile(state, false); }
void BM_OpenCompoundFile(benchmark::State& state) { OpenFile(state, false); }
void BM_SaveTextLabel(benchmark::State& state) { SaveFile(state, true); }
void BM_OpenTextLabel(benchmark::State& state) { OpenFile(state, true); }

void BM_SaveStockStream(benchmark::State& state) {
  TLabel label(true);
  kadro::test::FillSampleLabel(label, kObjects, true);
  for (auto _ : state) {
    std::stringstream out;
    label.AttachOutStream(&out, 0);
    label.Write();
    // The label outlives out, so it lets go of the stream before the iteration destroys it.
    label.AttachOutStream(nullptr, 0);
    benchmark::DoNotOptimize(out.str().size());
  }
}

void BM_OpenStockStream(benchmark::State& state) {
  TLabel label(true);
  kadro::test::FillSampleLabel(label, kObjects, true);
  std::stringstream out;
  label.AttachOutStream(&out, 0);
  label.Write();
  label.AttachOutStream(nullptr, 0);
  const std::string bytes = out.str();
  for (auto _ : state) {
    TLabel read(true);
    std::istringstream in(bytes);
    read.AttachInStream(&in, 0);
    if (!read.Read()) state.SkipWithError("read failed");
    // in is declared after read and dies first; detaching keeps read from holding a dead stream.
    read.AttachInStream(nullptr, 0);
  }
}

BENCHMARK(BM_SaveCompoundFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCompoundFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTextLabel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTextLabel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStockStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStockStream)->Unit(benchmark::kMillisecond);

}  // namespace
