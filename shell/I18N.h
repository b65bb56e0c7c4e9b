// Language texts: every shown text passes through I18N::GetText(key). Locale files come from
// the asset catalogue: the index "Assets/_AB/Locales/url.json" names them ("FileName", comma
// separated); each file is one JSON object with "id", "languageName", "flagName" and key texts.
//
//   I18N::manager->InitTranslation();          // loads the files, selects the stored language
//   label->SetText(I18N::GetText("QUIT GAME"));
//   I18N::manager->ChangeLang("zh-cn");        // refreshes every registered label
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "shell/RideTypes.h"

namespace quorin {

class I18NText;

class I18N : public engine::Component {
 public:
  // Loads one text asset by address; calls back with its text, or nullopt when it cannot be
  // loaded. The asset delivery installs the real loader.
  using TextAssetLoader =
      std::function<void(const std::string& address, std::function<void(std::optional<std::string>)>)>;
  static inline const char* kIndexAddress = "Assets/_AB/Locales/url.json";
  static inline const char* kLocaleFolder = "Assets/_AB/Locales/";

  static I18N* manager;
  std::string currentLang = "zh-cn";
  std::map<std::string, nlohmann::json> trans;
  std::map<std::string, std::string> langMap;
  std::string defaultLang = "en";
  bool initFinish = false;
  std::optional<nlohmann::json> current_dict;

  void Awake() override;
  void OnDestroy() override;

  // Where locale files come from.
  static void SetLoader(TextAssetLoader loader);
  // Where the stored language comes from (the settings record); "" when none.
  static void SetStoredLanguageSource(std::function<std::optional<std::string>()> source);

  // Starts loading the locale files and returns at once.
  void InitTranslation();
  // The text of `key` in the current language, else its English text (logged once); "" when no
  // language yet or neither has a text for it (logged once). Pages show texts through Tr
  // (engine/text/Texts.h), which shows the key itself where this is "".
  static std::string GetText(const std::string& key);
  // Grows each time the tables are read or the language changes: a text worked out from
  // GetText before is still right while this stays the same.
  static uint64_t TextsRevision() { return textsRevision_; }
  // Makes `id` current and refreshes the labels, and every text already shown that came from the
  // tables follows; false (nothing changes) when `id` is unknown.
  bool ChangeLang(const std::string& id);
  // Called on the main thread once a change of language has taken effect, for what keeps a copy
  // of the language for other threads (the web requests' headers) to take it at once, not a
  // frame later.
  static inline std::function<void()> languageChanged;
  void RefreshAllText();
  void RegisterText(I18NText* t);
  void UnregisterText(I18NText* t);
  // The picture name for a key: "Image/" + GetText(key); a key without a text names the app's
  // own picture of that name (never the bare "Image/").
  static std::string GetSpritePath(const std::string& key) {
    std::string text = GetText(key);
    return text.empty() ? key : "Image/" + text;
  }
  // The built-in picture at GetSpritePath(key); nullptr when there is none (a missing text
  // included).
  static std::shared_ptr<engine::Sprite> GetSprite(const std::string& key);

 private:
  static inline uint64_t textsRevision_ = 0;
  void ParseFiles(const std::vector<std::pair<std::string, std::string>>& files);
  void SelectStoredLanguage();
  // Texts shown in the old language (its text -> key) take the new language's text.
  void RetranslateShown(const std::map<std::string, std::string>& keyOf);
  std::vector<std::weak_ptr<engine::GameObject>> textObjects_;
  std::vector<I18NText*> allTexts_;
};

// A label or picture that fills itself from a language key and follows language switches.
// It writes into the Text / Image widget of its object through the setters the page gives it.
class I18NText : public engine::Component {
 public:
  std::string key;
  FontType fontType = FontType::Medium;
  // The object's text widget and picture widget; either may be empty.
  std::function<void(const std::string&)> setText;
  std::function<void(const std::string&)> setFont;
  std::function<void(const std::string&)> setPicture;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  // Refreshes from the key (font first, even when the key is empty).
  void Reset();

 private:
  bool registered_ = false;
};

}  // namespace quorin
