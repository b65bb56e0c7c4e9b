#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace quorin::engine::ui {
namespace {
bool IsTagName(const std::string& t) {
  static const char* kTags[] = {"b", "i", "color", "size", "material", "quad"};
  std::string name = t;
  if (!name.empty() && name[0] == '/') name = name.substr(1);
  auto eq = name.find('=');
  if (eq != std::string::npos) name = name.substr(0, eq);
  for (const char* k : kTags)
    if (name == k) return true;
  return false;
}
}  // namespace

bool Text::IsRichTextTag(const std::string& inner) { return IsTagName(inner); }

std::string Text::VisibleText() const {
  if (!supportRichText) return text;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      auto close = text.find('>', i);
      if (close != std::string::npos && IsTagName(text.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

int Text::EffectiveFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  Rect r = RectTransform::WorldRectOf(gameObject());
  std::string visible = VisibleText();
  const Font& f = GetFont();
  int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
  for (int size = hi; size > lo; --size) {
    float fs = static_cast<float>(size);
    bool split = false;
    auto lines = f.WrapLines(visible, fs, wrap ? r.width : 0, IsBold(), &split);
    if (split) continue;
    float h = static_cast<float>(lines.size()) * f.LineHeight(fs) * lineSpacing;
    float w = 0;
    for (auto& l : lines) w = std::max(w, f.MeasureWidth(l, fs, IsBold()));
    if (h <= r.height + 1e-3f && w <= r.width + 1e-3f) return size;
  }
  return lo;
}

float Text::PreferredWidth() const {
  return GetFont().MeasureWidth(VisibleText(), static_cast<float>(fontSize), IsBold());
}

float Text::PreferredHeight(float width) const {
  auto lines = GetFont().WrapLines(VisibleText(), static_cast<float>(fontSize), width, IsBold());
  return static_cast<float>(lines.size()) * GetFont().LineHeight(static_cast<float>(fontSize)) * lineSpacing;
}

float Text::PreferredHeight() const { return PreferredHeight(wrap ? RectTransform::WorldRectOf(gameObject()).width : 0); }

std::vector<std::string> Text::WrappedLines(bool* splitWord) const {
  return GetFont().WrapLines(VisibleText(), static_cast<float>(EffectiveFontSize()),
                             wrap ? RectTransform::WorldRectOf(gameObject()).width : 0, IsBold(), splitWord);
}

std::vector<std::string> Text::Lines() const {
  std::vector<std::string> lines = WrappedLines();
  if (overflow == TextOverflow::Overflow || lines.empty()) return lines;
  Rect r = RectTransform::WorldRectOf(gameObject());
  const Font& f = GetFont();
  float size = static_cast<float>(EffectiveFontSize());
  float lineH = f.LineHeight(size) * lineSpacing;
  // The lines whose glyphs fit the height (the first always shows).
  size_t keep = lineH > 0 ? static_cast<size_t>(std::max(1.0f, std::floor((r.height + 0.25f * size) / lineH))) : lines.size();
  bool cut = keep < lines.size();
  if (cut) lines.resize(keep);
  std::u32string last = Font::Decode(lines.back());
  if (!cut && f.MeasureWidth(lines.back(), size, IsBold()) <= r.width + 1e-3f) return lines;
  const std::u32string dots = overflow == TextOverflow::Ellipsis ? U"\u2026" : U"";
  auto encode = [](const std::u32string& s) {
    std::string out;
    for (char32_t c : s) Font::AppendUtf8(out, c);
    return out;
  };
  // The longest beginning of the last line that fits with the ellipsis after it.
  while (!last.empty()) {
    std::u32string trimmed = last;
    while (!trimmed.empty() && trimmed.back() == U' ') trimmed.pop_back();
    if (f.MeasureWidth(encode(trimmed + dots), size, IsBold()) <= r.width + 1e-3f) {
      last = trimmed;
      break;
    }
    last.pop_back();
  }
  lines.back() = encode(last + dots);
  return lines;
}

}  // namespace quorin::engine::ui
