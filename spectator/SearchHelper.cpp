/*
 * Finds riders by name, pinyin initials or bike number and returns pointers into the caller's
 * list. Name searches compare a width-folded, upper-cased query with two per-name caches, one of
 * folded names and one of initials filled through the converter; number searches rank substring
 * hits and use no cache. The combined search runs the name pass first, then adds the number hits
 * it has not seen yet. Results hold only while the searched vector is neither changed nor
 * destroyed.
 */
#include "spectator/SearchHelper.h"

#include <algorithm>
#include <set>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "foundation/DialogKit.h"

namespace quorin {

namespace {

class IcuPinyinConverter : public IPinyinConverter {
 public:
  IcuPinyinConverter() {
    UErrorCode status = U_ZERO_ERROR;
    // Han-Latin alone writes tone marks and Latin-ASCII strips them; without the second step 安
    // would start with an accented letter that a typed "a" does not match.
    translit_.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      engine::Log::Error("[OB] the pinyin transliterator is not available: ", u_errorName(status));
      // Initials tests for this empty pointer and then passes Chinese characters through
      // unchanged, so such names can still be found by their own characters.
      translit_.reset();
    }
  }
  std::string Initials(const std::string& text) override {
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString out;
    for (int32_t i = 0; i < in.length();) {
      UChar32 c = in.char32At(i);
      // Steps over one or two UTF-16 units, so a character stored as a surrogate pair is read once
      // and never split.
      i += U16_LENGTH(c);
      UErrorCode err = U_ZERO_ERROR;
      if (translit_ && uscript_getScript(c, &err) == USCRIPT_HAN) {
        icu::UnicodeString one(c);
        translit_->transliterate(one);
        // Keeps the first letter of the syllable only: 张 becomes "zhang" and gives "z". A Han
        // character whose result holds no letter adds nothing.
        for (int32_t k = 0; k < one.length(); ++k)
          if (u_isalpha(one.charAt(k))) {
            out.append(one.charAt(k));
            break;
          }
      } else {
        out.append(c);
      }
    }
    std::string s;
    out.toUTF8String(s);
    return s;
  }

 private:
  std::unique_ptr<icu::Transliterator> translit_;
};

}  // namespace

std::unique_ptr<IPinyinConverter> MakeIcuPinyinConverter() { return std::make_unique<IcuPinyinConverter>(); }

SearchHelper& SearchHelper::Instance() {
  static SearchHelper helper(MakeIcuPinyinConverter());
  return helper;
}

SearchHelper::SearchHelper(std::unique_ptr<IPinyinConverter> converter) : converter_(std::move(converter)) {}

std::string SearchHelper::NormalizeInput(const std::string& input) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(input);
  for (int32_t i = 0; i < s.length(); ++i) {
    UChar c = s.charAt(i);
    // The two ranges lie 0xFEE0 apart: U+FF11 becomes 0x31, "1", and U+FF41 becomes 0x61, "a". One
    // unit replaces one unit, so the index stays right. The full-width space U+3000 is outside the
    // range and stays.
    if (c >= 0xFF01 && c <= 0xFF5E) s.setCharAt(i, static_cast<UChar>(c - 0xFEE0));
  }
  // The root locale keeps the result independent of the device's language; Turkish rules would
  // turn "i" into a dotted capital.
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string SearchHelper::GetPinyinInitials(const std::string& name) {
  auto it = initials_.find(name);
  if (it != initials_.end()) return it->second;
  // Only a cache miss gets here, so the count grows once per distinct name. Without a converter
  // the upper-cased name itself is cached in place of initials.
  ++converterCalls_;
  std::string initials = converter_ ? converter_->Initials(name) : name;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(initials);
  u.toUpper(icu::Locale::getRoot());
  std::string upper;
  u.toUTF8String(upper);
  initials_[name] = upper;
  return upper;
}

const std::string& SearchHelper::NormalizedName(const std::string& name) {
  auto it = normalized_.find(name);
  if (it != normalized_.end()) return it->second;
  // The reference points into the map and survives later insertions, because an unordered_map does
  // not move its elements when it rehashes.
  return normalized_.emplace(name, NormalizeInput(name)).first->second;
}

template <typename T, typename Name>
std::vector<const T*> SearchHelper::ByName(const std::vector<T>& people, const std::string& input, Name name) {
  const std::string q = NormalizeInput(input);
  std::vector<const T*> out;
  for (const T& p : people) {
    const std::string& n = name(p);
    // Initials are asked for only when the folded name misses, so a direct match costs no
    // conversion. An empty query is found at position 0 of each name and returns the whole list in
    // input order.
    if (NormalizedName(n).find(q) != std::string::npos || GetPinyinInitials(n).find(q) != std::string::npos)
      out.push_back(&p);
  }
  return out;
}

template <typename T, typename Number>
std::vector<const T*> SearchHelper::ByNumber(const std::vector<T>& people, const std::string& input, Number number) {
  const std::string q = NormalizeInput(input);
  struct Hit {
    const T* p;
    size_t at, length, order;
  };
  std::vector<Hit> hits;
  for (size_t i = 0; i < people.size(); ++i) {
    const std::string& n = number(people[i]);
    size_t at = n.find(q);
    if (at != std::string::npos) hits.push_back({&people[i], at, n.size(), i});
  }
  // Query "12" on "123", "312" and "12" gives places 0, 1, 0 and lengths 3, 2, 2, so the order
  // becomes "12", "123", "312". Being stable, the sort leaves full ties in input order.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.at != b.at) return a.at < b.at;
    return a.length < b.length;
  });
  std::vector<const T*> out;
  for (const Hit& h : hits) out.push_back(h.p);
  return out;
}

std::vector<const ObserverNearByData*> SearchHelper::SearchByName(const std::vector<ObserverNearByData>& people,
                                                                  const std::string& input) {
  return ByName(people, input, [](const ObserverNearByData& p) -> const std::string& { return p.Username; });
}
std::vector<const ObserverNearByDataFromHTTP*> SearchHelper::SearchByName(
    const std::vector<ObserverNearByDataFromHTTP>& people, const std::string& input) {
  return ByName(people, input, [](const ObserverNearByDataFromHTTP& p) -> const std::string& { return p.username; });
}
std::vector<const ObserverNearByData*> SearchHelper::SearchByNumber(const std::vector<ObserverNearByData>& people,
                                                                    const std::string& input) {
  return ByNumber(people, input, [](const ObserverNearByData& p) -> const std::string& { return p.bikeNo; });
}
std::vector<const ObserverNearByDataFromHTTP*> SearchHelper::SearchByNumber(
    const std::vector<ObserverNearByDataFromHTTP>& people, const std::string& input) {
  return ByNumber(people, input, [](const ObserverNearByDataFromHTTP& p) -> const std::string& { return p.cardNumber; });
}

std::vector<const ObserverNearByData*> SearchHelper::SearchByNameAndNumber(
    const std::vector<ObserverNearByData>& people, const std::string& input) {
  std::vector<const ObserverNearByData*> out = SearchByName(people, input);
  std::set<const ObserverNearByData*> seen(out.begin(), out.end());
  std::vector<ObserverNearByData> numbered;
  std::vector<const ObserverNearByData*> origin;
  for (const auto& p : people)
    if (!p.bikeNo.empty()) {
      // ByNumber wants a vector of entries, so the numbered riders are copied. Both vectors grow
      // in step: one index names a copy and its original.
      numbered.push_back(p);
      origin.push_back(&p);
    }
  for (const ObserverNearByData* hit : SearchByNumber(numbered, input)) {
    // Hits point into the local copies, which are gone after the return. The offset from the start
    // of the copies picks the caller's entry: a hit on the third copy gives origin[2].
    const ObserverNearByData* p = origin[static_cast<size_t>(hit - numbered.data())];
    if (seen.insert(p).second) out.push_back(p);
  }
  return out;
}

engine::ui::InputField* MakeRiderSearchField(engine::GameObject* parent, const std::string& name,
                                             float x, float y, float width, float height, int fontSize) {
  auto* field = DialogKit::MakeRect(parent, name, {x, y}, {width, height});
  auto* ground = field->AddComponent<engine::ui::Image>();
  ground->color = {0.2f, 0.22f, 0.28f, 0.95f};
  auto* input = field->AddComponent<engine::ui::InputField>();
  input->targetGraphic = ground;
  input->textComponent = DialogKit::MakeText(field, "Text", {0, 0}, {width - 16, height}, "", fontSize);
  input->textComponent->alignment = engine::ui::TextAnchor::MiddleLeft;
  // The hint has the same rectangle, size and alignment as the typed text, so it stands exactly
  // where the typing will appear.
  auto* hint = DialogKit::MakeText(field, "Placeholder", {0, 0}, {width - 16, height}, Tr("Name or bike number"), fontSize);
  hint->alignment = engine::ui::TextAnchor::MiddleLeft;
  hint->color = {0.62f, 0.64f, 0.7f, 1};
  input->placeholder = hint;
  return input;
}

}  // namespace quorin
