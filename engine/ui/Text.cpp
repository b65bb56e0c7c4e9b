/*
 * Turns a label's string into the lines to draw and the sizes to lay out with. VisibleText strips
 * the tags first, and measuring works on its result. For drawing, EffectiveFontSize feeds
 * WorldFontSize, WrappedLines wraps at that size, and Lines cuts what the rectangle cannot hold.
 * The preferred sizes start from the plain fontSize instead, with neither best fit nor scale
 * applied to it.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/text/TextSegments.h"

namespace quorin::engine::ui {
namespace {
// Drops a leading slash and everything from the equals sign on, so /b and color=#fff compare as b
// and color. The match is exact: a capital B is no tag.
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
      // A '<' with no '>' after it, or with an unknown name between them, is ordinary text: only
      // that character is copied and the scan resumes right behind it.
      if (close != std::string::npos && IsTagName(text.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

namespace {
// The vertical factor the object and its parents scale a text by (its letters keep their shape).
float TextScale(const GameObject* go) { return std::abs(RectTransform::WorldScaleOf(go).y); }
}  // namespace

float Text::WorldFontSize() const { return static_cast<float>(EffectiveFontSize()) * TextScale(gameObject()); }

int Text::EffectiveFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  Rect r = RectTransform::WorldRectOf(gameObject());
  const float scale = TextScale(gameObject());
  std::string visible = VisibleText();
  const Font& f = GetFont();
  int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
  // Tries sizes from the largest down and takes the first that fits. With the default font, 7
  // letters in a 100 x 30 box fail at 26 (31.2 high) and pass at 25 (30 high, 87.5 wide). The
  // smallest size is not measured, being the answer anyway.
  for (int size = hi; size > lo; --size) {
    float fs = static_cast<float>(size) * scale;  // measured on screen, as the box is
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
  return GetFont().WrapLines(VisibleText(), WorldFontSize(),
                             wrap ? RectTransform::WorldRectOf(gameObject()).width : 0, IsBold(), splitWord);
}

std::vector<std::string> Text::Lines() const {
  std::vector<std::string> lines = WrappedLines();
  if (overflow == TextOverflow::Overflow || lines.empty()) return lines;
  Rect r = RectTransform::WorldRectOf(gameObject());
  const Font& f = GetFont();
  float size = WorldFontSize();
  float lineH = f.LineHeight(size) * lineSpacing;
  // The lines whose glyphs fit the height (the first always shows).
  size_t keep = lineH > 0 ? static_cast<size_t>(std::max(1.0f, std::floor((r.height + 0.25f * size) / lineH))) : lines.size();
  bool cut = keep < lines.size();
  if (cut) lines.resize(keep);
  const std::string& last = lines.back();
  if (!cut && f.MeasureWidth(last, size, IsBold()) <= r.width + 1e-3f) return lines;
  const std::string dots = overflow == TextOverflow::Ellipsis ? "\u2026" : "";
  // The longest beginning of the last line, cut between grapheme clusters, that fits with the
  // ellipsis after it (widths grow with each cluster).
  std::vector<size_t> cuts = TextSegments::GraphemeBoundaries(last);
  auto shown = [&](size_t k) {
    std::string s = last.substr(0, cuts[k]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + dots;
  };
  auto fits = [&](size_t k) { return f.MeasureWidth(shown(k), size, IsBold()) <= r.width + 1e-3f; };
  size_t lo = 0, hi = cuts.size() - 1;  // shown(lo) stands when nothing longer fits; all of it does not
  // After dropping lines, the last kept one may fit whole with its ellipsis, a case the search
  // below does not test.
  if (cut && fits(hi)) {
    lo = hi;
  } else {
    // Here hi is known not to fit, and lo fits or is 0. For "José Ramos" at 5 per letter in a
    // width of 25, 5 clusters fit once the trailing space is dropped, then 7 and 6 fail, leaving
    // "José" and the ellipsis.
    while (hi - lo > 1) {
      size_t mid = (lo + hi) / 2;
      if (fits(mid)) lo = mid;
      else hi = mid;
    }
  }
  lines.back() = shown(lo);
  return lines;
}

}  // namespace quorin::engine::ui
