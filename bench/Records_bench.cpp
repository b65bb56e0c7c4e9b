// Record stream writer and reader on a three-hour ride (10,800 seconds, each a position entry
// and a sample, with a lap every ten minutes), against writing the same bytes to a file with
// one fwrite. Reports the time of each and, as the counter "ratio_to_fwrite", how many times
// the fwrite the write or read takes (target: within 3).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Log.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTEncoder.h"
#include "records/RecordFile.h"
#include "records/crash_writer/SimRide.h"

namespace {

using namespace quorin;

constexpr int kSeconds = 10800;
constexpr int64_t kStart = 1766050718000LL;

std::string BenchPath() {
  return (std::filesystem::temp_directory_path() / ("quorin_records_bench_" + std::to_string(getpid()) + ".st"))
      .string();
}

void WriteRide(const std::string& path) {
  std::string err;
  auto file = RecordFile::Open(path, RecordFile::Mode::Create, &err);
  QuorinSTEncoder enc(file.get(), kStart);
  enc.isShowCyclingAnalysis = [] { return false; };
  enc.WriteHeader(1, kStart, 1);
  enc.WriteActStart(kStart, 16);
  for (int i = 0; i < kSeconds; ++i) sim::WriteSimSecond(enc, kStart, i);
  enc.WriteActEnd(100, 91800, kSeconds, 2000, 400, 12, 110, 180, 150, 8.5f, 88, 140, kStart + kSeconds * 1000LL, 0);
  enc.WriteEndMarker();
}

std::vector<char> RideBytes() {
  std::string path = BenchPath();
  WriteRide(path);
  std::ifstream in(path, std::ios::binary);
  std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  return b;
}

// Seconds of one fwrite (and fflush) of `bytes` into a new file.
double FwriteSeconds(const std::vector<char>& bytes, const std::string& path) {
  std::filesystem::remove(path);
  auto t0 = std::chrono::steady_clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  std::fclose(f);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RecordWriteThreeHourRide(benchmark::State& state) {
  engine::Log::SetEcho(false);
  auto bytes = RideBytes();
  std::string path = BenchPath();
  double ride = 0, plain = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);  // both writers start from no file
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    WriteRide(path);
    ride += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    plain += FwriteSeconds(bytes, path);
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["ratio_to_fwrite"] = ride / plain;
  state.counters["fwrite_us"] = plain / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_RecordWriteThreeHourRide)->Unit(benchmark::kMillisecond);

void BM_RecordReadThreeHourRide(benchmark::State& state) {
  engine::Log::SetEcho(false);
  auto bytes = RideBytes();
  std::string path = BenchPath();
  WriteRide(path);
  double ride = 0, plain = 0;
  int64_t records = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    auto h = QuorinSTDecoder::Handlers::IgnoreAll();
    h.rFunc = [&](const st::Record&) {
      ++records;
      return false;
    };
    auto res = QuorinSTDecoder(in, h).Decode();
    benchmark::DoNotOptimize(res.consumed);
    ride += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    std::string other = path + ".plain";
    plain += FwriteSeconds(bytes, other);
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".plain");
  state.counters["records"] = static_cast<double>(records / state.iterations());
  state.counters["ratio_to_fwrite"] = ride / plain;
}
BENCHMARK(BM_RecordReadThreeHourRide)->Unit(benchmark::kMillisecond);

}  // namespace
