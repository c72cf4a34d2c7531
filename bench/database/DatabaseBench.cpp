// Keyed lookups through the record cursor over an indexed 100,000-row SQLite table: each lookup
// binds a new key to the same statement (the engine keeps it prepared), moves to the record and
// reads a field. Reported as lookups per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "services/TISessionProxy.h"
#include "database/TSeekOperator.h"
#include "label/TLabel.h"
#include "variables/TVar.h"

namespace {

// Both the fill loop and the key draw use this count, so each drawn key, 0 to 99999, has exactly
// one row.
constexpr int kRows = 100000;

// Answers the path of the database file. The folder carries the process id, and the caller removes
// it; both benchmarks of one process use the same path, one after the other.
std::string MakeTable() {
  const std::string folder = std::filesystem::temp_directory_path() / ("kadro-dbbench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/items.db";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The BEGIN stays open until the COMMIT after the fill, so the rows go in as one transaction
  // instead of a commit each.
  sqlite3_exec(db, "CREATE TABLE Items (Code INTEGER, Name VARCHAR(30), Price VARCHAR(10)); BEGIN;", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Items VALUES (?, ?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "Item " + std::to_string(i);
    sqlite3_bind_int(insert, 1, i);
    // SQLite must take its own copy here, because the string dies at the end of each pass; the
    // price literal lives on and needs none.
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, "9.95", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // Building the index after the fill sorts the keys once instead of updating the tree at each
  // insert.
  sqlite3_exec(db, "COMMIT; CREATE INDEX ItemsCode ON Items (Code);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

void BM_KeyedLookups(benchmark::State& state) {
  const std::string path = MakeTable();
  SessionProxy = std::make_unique<TISessionProxy>();
  SessionProxy->Bind(TISessionProxy::ProgId);
  {
    TLabel label(false);
    // The variable outlives the function that takes it.
    TVar key(&label, 1);
    TSeekOperator f(&label);
    f.Database->SetConnection("Driver=SQLITE\r\nDatabase=" + path + "\r\nUtf8FieldNames=TRUE");
    f.TableName = "Items";
    f.Database->GetFields("Items", &f.Fields, nullptr, nullptr);
    key.LongName = "Key";
    key.FormatID = 1;
    f.AddInput(&key);
    TSeekParam* p = f.Parameters.Create("Code");
    p->Variable = &key;
    f.bUseFilter = true;
    f.SeekType = 0;
    // The statement is built once, after table, parameter and filter are set; the timed loop
    // changes only the key's value.
    f.BuildSQL();
    unsigned seed = 12345;
    int64_t found = 0;
    for (auto _ : state) {
      // The fixed seed repeats the same key order in each run. Unsigned arithmetic wraps at 2^32:
      // the first step gives 3554416254, shifted right by 8 it is 13884438, and modulo 100000 the
      // key is 84438. The shift drops the low bits, which repeat soonest.
      seed = seed * 1103515245u + 12345u;
      key.SetValue(TKadroContents(std::to_string((seed >> 8) % kRows)));
      if (f.RunQuery(0) == 0 && f.Cursor->Next()) {
        TKadroContents value;
        f.Cursor->ReadField("Name", value);
        benchmark::DoNotOptimize(value);
        ++found;
      }
    }
    // A single miss voids the result, since a failed lookup would count as a fast one.
    if (found != static_cast<int64_t>(state.iterations())) state.SkipWithError("a lookup found nothing");
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  // The inner block has ended by now, so the label, variable and operator are destroyed before the
  // session and the file go.
  SessionProxy.reset();
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_KeyedLookups)->Unit(benchmark::kMicrosecond);

// The same keyed lookup as a print run drives the function once per label: the key changes,
// Evaluate substitutes and binds it, queries, reads the field and gives the output its value.
void BM_LookupFunctionPerLabel(benchmark::State& state) {
  const std::string path = MakeTable();
  SessionProxy = std::make_unique<TISessionProxy>();
  SessionProxy->Bind(TISessionProxy::ProgId);
  {
    TLabel label(false);
    TVar key(&label, 1);
    TVar name(&label, 2);
    TSeekOperator f(&label, 1);
    f.Database->SetConnection("Driver=SQLITE\r\nDatabase=" + path + "\r\nUtf8FieldNames=TRUE");
    f.TableName = "Items";
    f.Database->GetFields("Items", &f.Fields, nullptr, nullptr);
    key.LongName = "Key";
    key.FormatID = 1;
    f.AddInput(&key);
    name.LongName = "Name";
    name.Length = 60;
    name.InputType = 7;
    name.UseCount = 1;
    f.AddOutput(&name);
    TKadroField* field = f.FindField("Name");
    field->bSelected = true;
    field->Variable = &name;
    // Pointer and ID must name the same output variable.
    field->VariableID = name.ID;
    TSeekParam* p = f.Parameters.Create("Code");
    p->Variable = &key;
    f.bUseFilter = true;
    f.SeekType = 0;
    f.Lifetime = 1;
    f.BuildSQL();
    // Opening stays outside the timing. After an error the loop makes no passes, and control still
    // reaches EndLifetime and the cleanup.
    if (f.StartLifetime(1, false) != 0) state.SkipWithError("the table did not open");
    unsigned seed = 12345;
    int64_t failed = 0;
    for (auto _ : state) {
      seed = seed * 1103515245u + 12345u;
      key.SetValue(TKadroContents(std::to_string((seed >> 8) % kRows)));
      // Failures are only counted here, so the loop runs on and the error is raised once after it.
      if (f.Evaluate() != 0) ++failed;
      benchmark::DoNotOptimize(name.Value);
    }
    f.EndLifetime();
    if (failed) state.SkipWithError("a lookup found nothing");
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  SessionProxy.reset();
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_LookupFunctionPerLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
