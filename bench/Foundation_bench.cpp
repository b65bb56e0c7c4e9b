// Hot text helpers of list rows and the in-ride display: cached colour texts, fitting a name
// into a pixel width, and clock texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"

namespace {

using namespace quorin;

void BM_CachedColourTexts(benchmark::State& state) {
  const std::vector<std::string> texts = {"#53361EFF", "#8D5524FF", "#C68642FF", "#E0AC69FF", "#FF6849", "#C1C4C9"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Util::GetColorFromString(texts[i++ % texts.size()]));
}
BENCHMARK(BM_CachedColourTexts);

void BM_LimitNameToWidth(benchmark::State& state) {
  Util::CharAdvance adv = [](char32_t c) { return c >= 0x3400 ? 20.0f : 10.0f; };
  const std::string name = "骑行者 Alexander the Great of Lakeside";
  for (auto _ : state) benchmark::DoNotOptimize(Util::GetLimitNumString(adv, name, 150));
}
BENCHMARK(BM_LimitNameToWidth);

void BM_ClockText(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Util::SecondToStringWithFormat(t, "h:m:s.c"));
    t += 0.37;
  }
}
BENCHMARK(BM_ClockText);

}  // namespace
