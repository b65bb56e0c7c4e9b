/*
 * Segmentation and cell widths rest on one helper that runs an ICU break iterator over UTF-8 and
 * returns byte offsets, ready to cut the original string. Line breaks are those offsets as they
 * come, the grapheme list puts 0 in front, and the display width walks the same clusters.
 * Iterators are kept per thread, so no lock is needed, and each run attaches its text and detaches
 * it again before returning.
 */
#include "engine/text/TextSegments.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

#include "engine/text/Utf8.h"

namespace quorin::engine {
namespace {

enum class Kind { Line, Grapheme };

// This thread's iterator of a kind (creating one reads ICU's rule data, so it is kept).
icu::BreakIterator* Iterator(Kind kind) {
  thread_local std::unique_ptr<icu::BreakIterator> line, grapheme;
  std::unique_ptr<icu::BreakIterator>& it = kind == Kind::Line ? line : grapheme;
  if (!it) {
    UErrorCode status = U_ZERO_ERROR;
    it.reset(kind == Kind::Line ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // A failed creation leaves the pointer null: the caller gets null, and the next call tries
    // again.
    if (U_FAILURE(status)) it.reset();
  }
  return it.get();
}

// The boundaries ICU finds in `utf8` (byte offsets, 0 excluded); without ICU's data every code
// point's end.
std::vector<size_t> Boundaries(std::string_view utf8, Kind kind) {
  std::vector<size_t> out;
  if (utf8.empty()) return out;
  icu::BreakIterator* it = Iterator(kind);
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = it ? utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status) : nullptr;
  if (!ut || U_FAILURE(status)) {
    for (size_t i = 0; i < utf8.size();) {
      Utf8::Next(utf8, i);
      out.push_back(i);
    }
    if (ut) utext_close(ut);
    return out;
  }
  it->setText(ut, status);
  // Iteration starts at 0 and next() moves first, which is why 0 is not in the list.
  for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(static_cast<size_t>(b));
  // The iterator keeps no pointer into a text that is gone.
  it->setText(icu::UnicodeString());
  utext_close(ut);
  return out;
}

}  // namespace

std::vector<size_t> TextSegments::LineBreaks(std::string_view utf8) { return Boundaries(utf8, Kind::Line); }

std::vector<size_t> TextSegments::GraphemeBoundaries(std::string_view utf8) {
  std::vector<size_t> out = Boundaries(utf8, Kind::Grapheme);
  // The 0 goes in even for an empty text, whose result is therefore {0}.
  out.insert(out.begin(), 0);
  return out;
}

size_t TextSegments::GraphemeCount(std::string_view utf8) { return Boundaries(utf8, Kind::Grapheme).size(); }

bool TextSegments::IsWide(char32_t cp) {
  int w = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH);
  return w == U_EA_WIDE || w == U_EA_FULLWIDTH;
}

bool TextSegments::IsZeroWidth(char32_t cp) {
  auto c = static_cast<UChar32>(cp);
  int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR ||
         u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR);
}

int TextSegments::DisplayWidth(std::string_view utf8) {
  int cells = 0;
  size_t start = 0;
  for (size_t end : Boundaries(utf8, Kind::Grapheme)) {
    size_t i = start;
    int32_t first = Utf8::Next(utf8, i);
    char32_t cp = first < 0 ? Utf8::kReplacement : static_cast<char32_t>(first);
    cells += IsWide(cp) ? 2 : IsZeroWidth(cp) ? 0 : 1;
    start = end;
  }
  return cells;
}

}  // namespace quorin::engine
