// Rider search of the spectator lists: by part of a name (full-width characters folded to
// their half-width forms, case ignored), by the pinyin initials of a Chinese name, or by part of
// the bike number (riders whose number holds the query earliest come first, then the shorter
// numbers). Both kinds of rider entries (nearby entries and live-list riders) are searched the
// same way; results hold the entries of the input list, which is never changed.
//
//   auto found = SearchHelper::Instance().SearchByNameAndNumber(ob->nearByDataList4Search, "zs");
//   SearchHelper::Instance().GetPinyinInitials("张三");   // "ZS"
//
// Main thread only.
#pragma once

#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "spectator/ObserverManager.h"

namespace quorin::engine {
class GameObject;
namespace ui {
class InputField;
}
}  // namespace quorin::engine

namespace quorin {

// Turns a text into the initial letters of the pinyin of its Chinese characters (one letter a
// character); other characters stay as they are.
class IPinyinConverter {
 public:
  virtual ~IPinyinConverter() = default;
  virtual std::string Initials(const std::string& text) = 0;
};

// The converter over ICU's Han-to-Latin transliterator.
std::unique_ptr<IPinyinConverter> MakeIcuPinyinConverter();

class SearchHelper {
 public:
  static SearchHelper& Instance();
  explicit SearchHelper(std::unique_ptr<IPinyinConverter> converter);

  // Full-width ASCII forms (U+FF01..U+FF5E) to their half-width forms, then upper case.
  static std::string NormalizeInput(const std::string& input);
  // The upper-case pinyin initials of the name (cached per name).
  std::string GetPinyinInitials(const std::string& name);

  std::vector<const ObserverNearByData*> SearchByName(const std::vector<ObserverNearByData>& people,
                                                      const std::string& input);
  std::vector<const ObserverNearByDataFromHTTP*> SearchByName(
      const std::vector<ObserverNearByDataFromHTTP>& people, const std::string& input);
  std::vector<const ObserverNearByData*> SearchByNumber(const std::vector<ObserverNearByData>& people,
                                                        const std::string& input);
  std::vector<const ObserverNearByDataFromHTTP*> SearchByNumber(
      const std::vector<ObserverNearByDataFromHTTP>& people, const std::string& input);
  // Name matches, then number matches of the riders that have a number, each entry once.
  std::vector<const ObserverNearByData*> SearchByNameAndNumber(const std::vector<ObserverNearByData>& people,
                                                               const std::string& input);

  // How many names the converter was asked about (the rest came from the cache).
  size_t ConverterCalls() const { return converterCalls_; }

 private:
  template <typename T, typename Name>
  std::vector<const T*> ByName(const std::vector<T>& people, const std::string& input, Name name);
  template <typename T, typename Number>
  static std::vector<const T*> ByNumber(const std::vector<T>& people, const std::string& input, Number number);
  std::unique_ptr<IPinyinConverter> converter_;
  // The normalised name as searched (cached per name, like the initials).
  const std::string& NormalizedName(const std::string& name);
  std::unordered_map<std::string, std::string> initials_, normalized_;
  size_t converterCalls_ = 0;
};

// The search field of a spectator list a person can see and type in: its own ground, the typed
// text and, while empty, what it looks for ("Name or bike number").
engine::ui::InputField* MakeRiderSearchField(engine::GameObject* parent, const std::string& name,
                                             float x, float y, float width, float height, int fontSize);

}  // namespace quorin
