// Cost of the key-value store: every Set is its own committed transaction, a Get is a lookup
// in memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"

namespace {

using quorin::engine::KeyValueStore;
using quorin::engine::Paths;

// Points the data folder at a scratch folder for the run of one benchmark.
struct ScratchData {
  std::string dir;
  ScratchData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? pattern : "";
    KeyValueStore::Get().Close();
    Paths::SetPersistentDataPath(dir);
  }
  ~ScratchData() {
    KeyValueStore::Get().Close();
    Paths::SetPersistentDataPath("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_KeyValueSetInt(benchmark::State& state) {
  ScratchData scratch;
  auto& store = KeyValueStore::Get();
  int i = 0;
  for (auto _ : state) store.SetInt("counter", ++i);  // a new value each time: a real commit
}
BENCHMARK(BM_KeyValueSetInt);

void BM_KeyValueGetString(benchmark::State& state) {
  ScratchData scratch;
  auto& store = KeyValueStore::Get();
  for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), "value");
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("key100"));
}
BENCHMARK(BM_KeyValueGetString);

}  // namespace
