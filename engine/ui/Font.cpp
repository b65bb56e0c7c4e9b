#include "engine/ui/Font.h"

namespace quorin::engine::ui {
namespace {
std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) Font::AppendUtf8(out, c);
  return out;
}
}  // namespace

namespace {
const FontMetrics* systemMetrics = nullptr;
}  // namespace

Font& Font::Default() {
  static Font font;
  return font;
}

void Font::SetSystemMetrics(const FontMetrics* metrics) { systemMetrics = metrics; }

const FontMetrics* Font::SystemMetrics() { return systemMetrics; }

const FontMetrics* Font::ActiveMetrics() const { return metrics ? metrics : systemMetrics; }

bool Font::IsFullWidth(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

std::u32string Font::Decode(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<size_t>(len);
  }
  return out;
}

float Font::CharWidth(char32_t cp, float fontSize, bool bold) const {
  if (cp == U'\n' || cp == U'\r') return 0;
  if (const FontMetrics* m = ActiveMetrics()) return m->Advance(cp, bold) * fontSize;
  return (IsFullWidth(cp) ? 2 : 1) * advance * fontSize;
}

float Font::MeasureWidth(std::string_view text, float fontSize, bool bold) const {
  float widest = 0, line = 0;
  for (char32_t cp : Decode(text)) {
    if (cp == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    line += CharWidth(cp, fontSize, bold);
  }
  return std::max(widest, line);
}

std::vector<std::string> Font::WrapLines(std::string_view text, float fontSize, float width, bool bold) const {
  return WrapLines(text, fontSize, width, bold, nullptr);
}

std::vector<std::string> Font::WrapLines(std::string_view text, float fontSize, float width, bool bold,
                                         bool* splitWord) const {
  if (splitWord) *splitWord = false;
  std::vector<std::string> lines;
  std::u32string all = Decode(text);
  size_t start = 0;
  while (true) {
    size_t nl = all.find(U'\n', start);
    std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    if (width <= 0) {
      lines.push_back(Encode(para));
    } else {
      // Greedy fill; break at the last space when there is one on the line.
      size_t i = 0;
      do {
        float w = 0;
        size_t j = i, lastSpace = std::u32string::npos;
        while (j < para.size()) {
          float cw = CharWidth(para[j], fontSize, bold);
          if (w + cw > width + 1e-3f && j > i) break;
          if (para[j] == U' ') lastSpace = j;
          w += cw;
          ++j;
        }
        size_t end = j;
        size_t next = j;
        if (j < para.size() && lastSpace != std::u32string::npos && lastSpace > i &&
            !IsFullWidth(para[j]) && para[j] != U' ') {
          end = lastSpace;
          next = lastSpace + 1;
        } else if (splitWord && j < para.size() && j > i && para[j] != U' ' && para[j - 1] != U' ' &&
                   !IsFullWidth(para[j]) && !IsFullWidth(para[j - 1])) {
          *splitWord = true;  // no space on the line: the word itself is wider than the box
        }
        lines.push_back(Encode(para.substr(i, end - i)));
        i = next;
        while (i < para.size() && para[i] == U' ' && i != 0 && next == j) ++i;
      } while (i < para.size());
    }
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void Font::AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace quorin::engine::ui
