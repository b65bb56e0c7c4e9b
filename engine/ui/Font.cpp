#include "engine/ui/Font.h"

#include <algorithm>

#include "engine/text/TextSegments.h"
#include "engine/text/Utf8.h"

namespace quorin::engine::ui {
namespace {
const FontMetrics* systemMetrics = nullptr;

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Width of one line without a typeface, in half-width advances: per grapheme cluster 2 when
// wide, 0 for control and zero-width characters, else 1.
float HeadlessUnits(std::string_view line) {
  if (IsAscii(line)) {
    float n = 0;
    for (char c : line) n += static_cast<unsigned char>(c) >= 0x20 && c != 0x7F ? 1.0f : 0.0f;
    return n;
  }
  float units = 0;
  size_t start = 0;
  for (size_t end : TextSegments::GraphemeBoundaries(line)) {
    if (end == 0) continue;
    size_t i = start;
    int32_t first = Utf8::Next(line, i);
    char32_t cp = first < 0 ? Utf8::kReplacement : static_cast<char32_t>(first);
    if (cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0) && !TextSegments::IsZeroWidth(cp))
      units += TextSegments::IsWide(cp) ? 2.0f : 1.0f;
    start = end;
  }
  return units;
}

// The line without the spaces at its end.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
}  // namespace

Font& Font::Default() {
  static Font font;
  return font;
}

void Font::SetSystemMetrics(const FontMetrics* metrics) { systemMetrics = metrics; }

const FontMetrics* Font::SystemMetrics() { return systemMetrics; }

const FontMetrics* Font::ActiveMetrics() const { return metrics ? metrics : systemMetrics; }

float Font::CharWidth(char32_t cp, float fontSize, bool bold) const {
  std::string one;
  Utf8::Append(one, cp);
  return MeasureWidth(one, fontSize, bold);
}

float Font::MeasureWidth(std::string_view text, float fontSize, bool bold) const {
  const FontMetrics* m = ActiveMetrics();
  float widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    float w = line.empty() ? 0 : m ? m->LineWidth(line, bold) : HeadlessUnits(line) * advance;
    widest = std::max(widest, w * fontSize);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return widest;
}

size_t Font::FitPrefix(std::string_view text, float fontSize, float width, bool bold) const {
  if (MeasureWidth(text, fontSize, bold) <= width + 1e-3f) return text.size();
  std::vector<size_t> cuts = TextSegments::GraphemeBoundaries(text);
  // Widths grow with each cluster: the last boundary whose beginning fits.
  size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits (0 always does), cuts[hi] does not
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (MeasureWidth(text.substr(0, cuts[mid]), fontSize, bold) <= width + 1e-3f) lo = mid;
    else hi = mid;
  }
  return cuts[lo];
}

std::vector<std::string> Font::WrapLines(std::string_view text, float fontSize, float width, bool bold) const {
  return WrapLines(text, fontSize, width, bold, nullptr);
}

std::vector<std::string> Font::WrapLines(std::string_view text, float fontSize, float width, bool bold,
                                         bool* splitWord) const {
  if (splitWord) *splitWord = false;
  std::vector<std::string> lines;
  auto fits = [&](std::string_view s) { return MeasureWidth(TrimEnd(s), fontSize, bold) <= width + 1e-3f; };
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (width <= 0 || MeasureWidth(para, fontSize, bold) <= width + 1e-3f) {
      lines.emplace_back(para);
    } else {
      std::vector<size_t> breaks = TextSegments::LineBreaks(para);
      size_t at = 0, next = 0;  // the line starts at `at`; breaks[next] is the first after it
      while (at < para.size()) {
        while (next < breaks.size() && breaks[next] <= at) ++next;
        // The furthest opportunity whose line fits; the rest of the paragraph when it all does.
        size_t end = std::string_view::npos;
        for (size_t k = next; k < breaks.size() && fits(para.substr(at, breaks[k] - at)); ++k) end = breaks[k];
        if (end == std::string_view::npos) {
          // The first piece alone is wider than the box: cut it between grapheme clusters.
          std::string_view piece = para.substr(at, (next < breaks.size() ? breaks[next] : para.size()) - at);
          size_t n = FitPrefix(TrimEnd(piece), fontSize, width, bold);
          if (n == 0) n = TextSegments::GraphemeBoundaries(piece)[1];  // one cluster per line at least
          if (splitWord && n < TrimEnd(piece).size()) *splitWord = true;
          end = at + n;
        }
        lines.emplace_back(TrimEnd(para.substr(at, end - at)));
        at = end;
        while (at < para.size() && para[at] == ' ') ++at;
      }
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace quorin::engine::ui
