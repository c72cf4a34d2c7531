// Speed and size of the typed stream: a long run of mixed values, and a label-sized compound file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "services/TIO.h"
#include "platform/core/GlobalMemory.h"
#include "platform/ole/TOcStorage.h"

namespace {

// Drives TIO over three carriers: a string stream, a global memory block and a compound file on
// disk. WriteMixed and ReadMixed pick the value's type from its index alone, so each benchmark
// must read with the indexes, and the stream switches, it wrote with. Each reports bytes per value
// from the size of what was written.
constexpr int kValues = 100000;

// One round of eight values of the kinds a label record holds.
void WriteMixed(TIO& io, int i) {
  switch (i % 8) {
    case 0: io.WriteInt(i); break;
    case 1: io.WriteLong(-i); break;
    case 2: io.WriteBool(i & 1); break;
    case 3: io.WriteDouble(i * 0.25); break;
    case 4: io.WriteString("Object name"); break;
    // The index runs past the range of short, so the cast wraps: 32773 is written as -32763.
    case 5: io.WriteShort(static_cast<short>(i)); break;
    case 6: io.WriteColor(TColor(1, 2, 3)); break;
    default: io.WriteText("Arial"); break;
  }
}

// Must mirror the cases of WriteMixed: index 12 gives 12 % 8 = 4, a string on both sides. The
// values are not compared, only kept from being optimized away.
void ReadMixed(TIO& io, int i) {
  int n;
  long l;
  bool b;
  double d;
  std::string s;
  short sh;
  TColor c;
  char text[32];
  switch (i % 8) {
    case 0: io.ReadInt(n); benchmark::DoNotOptimize(n); break;
    case 1: io.ReadLong(l); benchmark::DoNotOptimize(l); break;
    case 2: io.ReadBool(b); benchmark::DoNotOptimize(b); break;
    case 3: io.ReadDouble(d); benchmark::DoNotOptimize(d); break;
    case 4: io.ReadString(s); benchmark::DoNotOptimize(s); break;
    case 5: io.ReadShort(sh); benchmark::DoNotOptimize(sh); break;
    case 6: io.ReadColor(c); benchmark::DoNotOptimize(c); break;
    default: io.ReadText(text, sizeof text); benchmark::DoNotOptimize(text); break;
  }
}

void BM_WriteAndReadMixedValues(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::stringstream data;
    TIO io;
    io.AttachInStream(0, &data);
    io.AttachOutStream(0, &data);
    for (int i = 0; i < kValues; ++i) WriteMixed(io, i);
    bytes = data.str().size();
    // Input and output share one string stream, so reading has to start again from its beginning.
    io.Rewind();
    for (int i = 0; i < kValues; ++i) ReadMixed(io, i);
  }
  state.counters["bytes_per_value"] = static_cast<double>(bytes) / kValues;
  // A value written and read back counts once; kIsRate divides the total by the elapsed time.
  state.counters["values_per_second"] =
      benchmark::Counter(static_cast<double>(kValues) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteAndReadMixedValues)->Unit(benchmark::kMillisecond);

// The clipboard's road: the same values through a movable memory block.
void BM_MemoryFormMixedValues(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    HGLOBAL block = GlobalAlloc(GHND, 1024);
    {
      TIO io;
      io.SetMemoryHandle(&block);
      io.Open();
      for (int i = 0; i < kValues; ++i) {
        // Spreads the values over streams 0 to 56. Index 58 goes to stream 1 as a bool (58 % 8 =
        // 2), and the read loop repeats the same switches, so each stream is read in the order it
        // was written.
        io.SetCurrentStream(i % 57);
        WriteMixed(io, i);
      }
      io.Close();
      io.Strip();
      // Measured after Close and Strip, so the reported size is that of the finished block.
      bytes = GlobalSize(block);
    }
    TIO io;
    io.SetMemoryHandle(&block);
    io.Open();
    for (int i = 0; i < kValues; ++i) {
      io.SetCurrentStream(i % 57);
      ReadMixed(io, i);
    }
    io.Close();
    GlobalFree(block);
  }
  state.counters["bytes_per_value"] = static_cast<double>(bytes) / kValues;
}
BENCHMARK(BM_MemoryFormMixedValues)->Unit(benchmark::kMillisecond);

// A label file: the default stream and 56 numbered streams, written, committed, opened, read.
void BM_CompoundFileOf56Streams(benchmark::State& state) {
  constexpr int kPerStream = 200;
  size_t fileBytes = 0;
  for (auto _ : state) {
    auto stg = TOcStorage::Create("", STGM_READWRITE | STGM_TRANSACTED);
    {
      // Declared before io so that io, which is given raw pointers to these streams, is destroyed
      // first.
      std::vector<std::unique_ptr<TOcStream>> streams;
      TIO io;
      for (int n = 0; n <= 56; ++n) {
        streams.push_back(stg->CreateStream(n == 0 ? "Contents" : "V" + std::to_string(n) + " Data", STGM_READWRITE));
        io.AttachOutStream(n, streams.back().get());
      }
      for (int n = 0; n <= 56; ++n) {
        io.SetCurrentStream(n);
        for (int i = 0; i < kPerStream; ++i) WriteMixed(io, i);
      }
    }
    // The storage is transacted: what was written reaches the file only with this commit, so it
    // must come before the file is opened again.
    stg->Commit();
    auto again = TOcStorage::Open(stg->GetPath(), STGM_READ | STGM_TRANSACTED);
    fileBytes = 0;
    std::vector<std::unique_ptr<TOcStream>> streams;
    TIO io;
    for (int n = 0; n <= 56; ++n) {
      // The names must match those used at creation: "Contents" for 0, "V5 Data" for 5.
      streams.push_back(again->OpenStream(n == 0 ? "Contents" : "V" + std::to_string(n) + " Data", STGM_READ));
      io.AttachInStream(n, streams.back().get());
    }
    for (int n = 0; n <= 56; ++n) {
      io.SetCurrentStream(n);
      for (int i = 0; i < kPerStream; ++i) ReadMixed(io, i);
    }
    // Opened at its end, so tellg gives the file's length.
    std::ifstream f(stg->GetPath(), std::ios::binary | std::ios::ate);
    fileBytes = static_cast<size_t>(f.tellg());
  }
  state.counters["file_bytes"] = static_cast<double>(fileBytes);
  // 57 streams of 200 values make 11,400; the storage's own structures are counted in the bytes.
  state.counters["bytes_per_value"] = static_cast<double>(fileBytes) / (57.0 * kPerStream);
}
BENCHMARK(BM_CompoundFileOf56Streams)->Unit(benchmark::kMillisecond);

}  // namespace
