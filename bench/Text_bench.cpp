// Measuring text with the typefaces: a line shaped for the first time (HarfBuzz over the faces,
// bidi runs and fallback faces), the same line measured again (the shaped-line cache), and the
// wrapping of a paragraph of mixed Chinese and English at Unicode's break opportunities.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/FontLibrary.h"
#include "engine/ui/Font.h"

namespace {

using namespace quorin::engine;

const ui::Font* TypefaceFont() {
  static ui::Font font;
  font.metrics = render::FontLibrary::Get();
  return font.metrics ? &font : nullptr;
}

void BM_TextShapeNewLine(benchmark::State& state) {
  const ui::Font* font = TypefaceFont();
  if (!font) return state.SkipWithError("no fonts");
  long n = 0;
  for (auto _ : state) {
    // A line never measured before, so every one is shaped.
    std::string line = "Rider " + std::to_string(n++) + " 骑行者 AVATAR Jose\u0301 \u05E9\u05DC\u05D5\u05DD";
    benchmark::DoNotOptimize(font->MeasureWidth(line, 20));
  }
}
BENCHMARK(BM_TextShapeNewLine)->Unit(benchmark::kMicrosecond);

void BM_TextMeasureAgain(benchmark::State& state) {
  const ui::Font* font = TypefaceFont();
  if (!font) return state.SkipWithError("no fonts");
  const std::string line = "Ride on 骑行者 AVATAR";
  for (auto _ : state) benchmark::DoNotOptimize(font->MeasureWidth(line, 20));
}
BENCHMARK(BM_TextMeasureAgain)->Unit(benchmark::kMicrosecond);

void BM_TextWrapParagraph(benchmark::State& state) {
  const ui::Font* font = TypefaceFont();
  if (!font) return state.SkipWithError("no fonts");
  std::string para;
  for (int i = 0; i < 8; ++i) para += "今天的骑行路线经过湖边和山顶，全程四十二公里。Today's ride climbs to the lake and back, 42 km. ";
  for (auto _ : state) benchmark::DoNotOptimize(font->WrapLines(para, 24, 600));
}
BENCHMARK(BM_TextWrapParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
