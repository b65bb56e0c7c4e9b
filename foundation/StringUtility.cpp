#include "foundation/StringUtility.h"

#include "engine/text/TextSegments.h"
#include "engine/text/Utf8.h"

namespace quorin {

bool StringUtility::IsChinese(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}

int StringUtility::DisplayWidth(char32_t c) {
  std::string one;
  engine::Utf8::Append(one, c);
  return engine::TextSegments::DisplayWidth(one);
}

std::string StringUtility::TruncateByDisplayWidth(std::string_view text, int maxWidth) {
  std::vector<size_t> cuts = engine::TextSegments::GraphemeBoundaries(text);
  int width = 0;
  for (size_t k = 1; k < cuts.size(); ++k) {
    width += engine::TextSegments::DisplayWidth(text.substr(cuts[k - 1], cuts[k] - cuts[k - 1]));
    if (width > maxWidth) return std::string(text.substr(0, cuts[k - 1]));
  }
  return std::string(text);
}

std::string StringUtility::TruncateWithOverflowEllipsis(std::string_view text, int maxContentWidth) {
  std::string cut = TruncateByDisplayWidth(text, maxContentWidth);
  if (cut.size() == text.size()) return cut;
  return cut + "...";
}

}  // namespace quorin
