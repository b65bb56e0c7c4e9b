/*
 * Turns hex colour texts into engine colours and back, and picks colours by state, rate, level or
 * contrast. Parsed texts are kept in static dictionaries, so a repeated lookup skips the parsing,
 * while a text that fails is parsed again on each call. The contrast helpers build on one another:
 * channels become linear light, then luminance, then a ratio that decides which ink to use.
 */
#include "foundation/UtilColor.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "engine/Log.h"

namespace quorin::Util {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns -1 when fewer than two characters remain at that position or either is not a hex digit;
// "1F" gives 1 * 16 + 15 = 31.
int Pair(std::string_view s, size_t at) {
  if (at + 2 > s.size()) return -1;
  int hi = Hex(s[at]), lo = Hex(s[at + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

std::optional<engine::Color> ParseRgb(std::string_view text) {
  if (text.size() < 7) return std::nullopt;
  int r = Pair(text, 1), g = Pair(text, 3), b = Pair(text, 5);
  if (r < 0 || g < 0 || b < 0) return std::nullopt;
  return engine::Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// The transparent std::less<> lets find take a string_view without building a std::string for each
// lookup.
std::map<std::string, engine::Color, std::less<>>& ColorDict() {
  static std::map<std::string, engine::Color, std::less<>> dict;
  return dict;
}

std::map<int, std::map<std::string, engine::Color, std::less<>>>& AlphaColorDict() {
  static std::map<int, std::map<std::string, engine::Color, std::less<>>> dict;
  return dict;
}

engine::Color Rgb255(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

}  // namespace

std::optional<engine::Color> TryGetColorFromString(std::string_view text) {
  auto& dict = ColorDict();
  if (auto it = dict.find(text); it != dict.end()) return it->second;
  auto c = ParseRgb(text);
  if (!c) return std::nullopt;
  // Alpha is optional: "#FF000080" gets 128 / 255, about 0.5, while a text without a readable
  // fourth pair stays opaque.
  if (text.size() >= 9) {
    int a = Pair(text, 7);
    if (a >= 0) c->a = a / 255.0f;
  }
  dict.emplace(std::string(text), *c);
  return c;
}

engine::Color GetColorFromString(std::string_view text) {
  auto c = TryGetColorFromString(text);
  if (!c) {
    engine::Log::Error("[UTIL] not a colour text: \"", text, "\"");
    return engine::Color::White();
  }
  return *c;
}

// The alpha argument wins over alpha digits in the text. These colours stay out of ColorDict,
// where the same text is stored with its own alpha.
engine::Color GetColorFromString(std::string_view text, float alpha) {
  int key = static_cast<int>(alpha * 100);
  auto& dict = AlphaColorDict()[key];
  if (auto it = dict.find(text); it != dict.end()) return it->second;
  auto c = ParseRgb(text);
  if (!c) {
    engine::Log::Error("[UTIL] not a colour text: \"", text, "\"");
    return engine::Color{1, 1, 1, alpha};
  }
  c->a = alpha;
  dict.emplace(std::string(text), *c);
  return *c;
}

const std::string& AccentHex() {
  static const std::string hex = [] {
    // Exactly "#", six digits and the terminating zero, so kAccentRgb must not exceed 0xFFFFFF or
    // the text would be cut.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(kAccentRgb));
    return std::string(buf);
  }();
  return hex;
}

engine::Color AccentColor(float alpha) {
  return {((kAccentRgb >> 16) & 0xFF) / 255.0f, ((kAccentRgb >> 8) & 0xFF) / 255.0f, (kAccentRgb & 0xFF) / 255.0f, alpha};
}

engine::Color OnAccentTextColor() { return {0.08f, 0.09f, 0.11f, 1}; }

engine::Color GetColorQuickPlay(bool selected) { return selected ? AccentColor() : GetColorFromString("#C1C4C9"); }

// Tested from the highest threshold down, so a rate of 0.9 fails the first two tests and takes the
// third colour.
engine::Color GetColorForOrder(float rate) {
  if (rate >= 2) return Rgb255(255, 216, 54);
  if (rate >= 1) return Rgb255(255, 75, 95);
  if (rate >= 0.8f) return Rgb255(255, 116, 54);
  return Rgb255(42, 229, 117);
}

std::string DifficultyColorText(int level) {
  static const char* const kColors[] = {"#989DA3", "#00A8D3", "#11B664", "#FFDB14", "#FFA149", "#FF6849"};
  if (level < 0) level = 0;
  if (level > 5) level = 5;
  return kColors[level];
}

float LerpToTarget(float current, float target, float change) {
  if (current == target) return current;
  if (current < target) return std::min(current + change, target);
  return std::max(current - change, target);
}

namespace {
// Undoes the sRGB curve, since luminance weights apply to linear light only.
double Linear(float c) {
  const double v = std::clamp(c, 0.0f, 1.0f);
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(const engine::Color& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
}  // namespace

// Argument order does not matter. The result runs from 1 for equal luminance to 1.05 / 0.05 = 21
// for black on white; alpha plays no part.
double ContrastRatio(const engine::Color& a, const engine::Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

engine::Color InkOn(const engine::Color& ground) {
  constexpr engine::Color kDarkInk{18 / 255.f, 20 / 255.f, 27 / 255.f, 1};
  // The comparison is strict, so a tie goes to white.
  return ContrastRatio(kDarkInk, ground) > ContrastRatio(engine::Color::White(), ground) ? kDarkInk : engine::Color::White();
}

// Keeps the wanted ink if it reaches the ratio; the replacement is the better of two inks and is
// not itself measured against the ratio.
engine::Color ReadableOn(const engine::Color& ink, const engine::Color& ground, double ratio) {
  return ContrastRatio(ink, ground) >= ratio ? ink : InkOn(ground);
}

std::string ColorToHex(const engine::Color& color, bool withAlpha) {
  auto byte = [](float v) {
    // Clamping keeps both digit indexes within 0 to 15; 0.5 becomes 127.5, rounds to 128 and is
    // written "80".
    int b = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    const char* digits = "0123456789ABCDEF";
    return std::string{digits[b >> 4], digits[b & 15]};
  };
  std::string s = "#" + byte(color.r) + byte(color.g) + byte(color.b);
  if (withAlpha) s += byte(color.a);
  return s;
}

}  // namespace quorin::Util
