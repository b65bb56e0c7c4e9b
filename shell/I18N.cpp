/*
 * Loads the locale tables, looks texts up in the chosen language and moves what is on screen to a
 * new language. InitTranslation reads an index, then its files one by one, and ParseFiles fills
 * `trans` before the stored language is selected. ChangeLang is where a language takes effect: it
 * swaps the table, then refreshes registered I18NText components and finally plain Text widgets
 * found in the scenes. Lookups go through the single `manager`, which Awake sets and OnDestroy
 * clears. Load callbacks can outlive the object, so they check a weak handle before touching it.
 */
#include "shell/I18N.h"

#include <algorithm>
#include <set>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/Resources.h"
#include "shell/RideModeUtil.h"

namespace quorin {
namespace {
I18N::TextAssetLoader& Loader() {
  static I18N::TextAssetLoader loader;
  return loader;
}
std::function<std::optional<std::string>()>& StoredLanguage() {
  static std::function<std::optional<std::string>()> source;
  return source;
}
// One font object per resource name, with the default metrics (headless fonts differ only in
// name).
const engine::ui::Font& FontNamed(const std::string& name) {
  // Entries are never removed and each font sits behind its own pointer, so the address a text
  // widget keeps stays valid as the map grows.
  static std::map<std::string, std::unique_ptr<engine::ui::Font>> fonts;
  auto& f = fonts[name];
  if (!f) {
    f = std::make_unique<engine::ui::Font>(engine::ui::Font::Default());
    f->name = name;
  }
  return *f;
}
// Each missing key is logged once, not at every frame that shows it.
void LogMissingOnce(const std::string& key, const std::string& lang, bool english) {
  static std::set<std::string> logged;
  // The language is part of the entry, so a key missing in two languages is logged once for each.
  if (!logged.insert(lang + "\n" + key).second) return;
  if (english)
    engine::Log::Warning("[I18N] no ", lang, " text for \"", key, "\": the English one is shown");
  else
    engine::Log::Warning("[I18N] no text for \"", key, "\" in ", lang, " or English: the key is shown");
}

// The text of `key` in the chosen language, else in English; nullopt when neither has it.
std::optional<std::string> Lookup(const std::string& key) {
  I18N* m = I18N::manager;
  // Before a language is selected nothing is logged, since a miss then says nothing about the
  // tables.
  if (!m || !m->current_dict) return std::nullopt;
  auto it = m->current_dict->find(key);
  // A value that is not a string counts as missing and falls through to English.
  if (it != m->current_dict->end() && it->is_string()) return it->get<std::string>();
  if (m->currentLang != "en") {
    auto en = m->trans.find("en");
    if (en != m->trans.end()) {
      auto e = en->second.find(key);
      if (e != en->second.end() && e->is_string()) {
        LogMissingOnce(key, m->currentLang, true);
        return e->get<std::string>();
      }
    }
  }
  LogMissingOnce(key, m->currentLang, false);
  return std::nullopt;
}

// Depth first, parents before children. The raw pointers are good only while none of the collected
// objects is freed, so use them at once.
void CollectTexts(const std::shared_ptr<engine::GameObject>& go, std::vector<engine::ui::Text*>& out) {
  if (!go || go->destroyed()) return;
  if (auto* t = go->GetComponent<engine::ui::Text>()) out.push_back(t);
  for (const auto& child : go->children()) CollectTexts(child, out);
}
}  // namespace

I18N* I18N::manager = nullptr;

void I18N::Awake() {
  // The first instance wins; a later one destroys its own object and leaves the text source alone.
  if (manager && manager != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  manager = this;
  gameObject()->DontDestroyOnLoad();
  engine::texts::SetSource([](std::string_view key) { return Lookup(std::string(key)); });
}

void I18N::OnDestroy() {
  // A duplicate that Awake turned away also ends here and must not clear the surviving manager.
  if (manager != this) return;
  manager = nullptr;
  engine::texts::SetSource(nullptr);
}

void I18N::SetLoader(TextAssetLoader loader) { Loader() = std::move(loader); }

void I18N::SetStoredLanguageSource(std::function<std::optional<std::string>()> source) {
  StoredLanguage() = std::move(source);
}

void I18N::InitTranslation() {
  if (!Loader()) {
    engine::Log::Error("[I18N] no locale loader installed");
    return;
  }
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  Loader()(kIndexAddress, [this, self](std::optional<std::string> index) {
    if (self.expired()) return;
    std::vector<std::string> names;
    try {
      if (!index) throw std::runtime_error("locale index not found");
      auto j = nlohmann::json::parse(*index);
      std::string list = j.at("FileName").get<std::string>();
      size_t start = 0;
      while (true) {
        size_t comma = list.find(',', start);
        // With "en,fr" the first pass takes "en" and moves start to 3, the second finds no comma
        // and takes "fr". Names are not trimmed, and an empty list yields one empty name.
        names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } catch (const std::exception& e) {
      engine::Log::Error("[I18N] ", e.what());
      return;
    }
    // Load the files one after the other, in index order. The step only knows itself weakly:
    // the pending load's callback is what keeps it, so a load that is dropped (the app restarts,
    // the object goes) frees the whole chain.
    auto files = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    auto next = std::make_shared<std::function<void(size_t)>>();
    std::weak_ptr<std::function<void(size_t)>> weakNext = next;
    *next = [this, self, names, files, weakNext](size_t i) {
      if (self.expired()) return;
      // Parsing waits until the last file has arrived, so a language is selected with all the
      // tables present.
      if (i == names.size()) {
        ParseFiles(*files);
        return;
      }
      // The strong reference taken here moves into the load callback and keeps the step alive
      // until the next file is in.
      auto next = weakNext.lock();
      if (!next) return;
      std::string address = std::string(kLocaleFolder) + names[i];
      Loader()(address, [self, files, next, address, i](std::optional<std::string> text) {
        if (self.expired()) return;
        if (!text) {
          engine::Log::Error("[I18N] cannot load ", address);
          return;
        }
        files->emplace_back(address, *text);
        (*next)(i + 1);
      });
    };
    (*next)(0);
  });
}

void I18N::ParseFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  // A file that fails to parse or lacks `id` or `languageName` is logged and skipped; the others
  // still count. A later file with the same id replaces the earlier table.
  for (const auto& [address, text] : files) {
    try {
      auto j = nlohmann::json::parse(text);
      std::string id = j.at("id").get<std::string>();
      std::string name = j.at("languageName").get<std::string>();
      langMap[name] = id;
      trans[id] = std::move(j);
      ++textsRevision_;
    } catch (const std::exception& e) {
      engine::Log::Error("[I18N] ", e.what(), address, " ", text.substr(0, 25));
    }
  }
  initFinish = true;
  SelectStoredLanguage();
}

void I18N::SelectStoredLanguage() {
  // No record at all leads to English, while a record with an empty language means `defaultLang`.
  // A language that is not loaded also ends in English.
  std::optional<std::string> stored = StoredLanguage() ? StoredLanguage()() : std::nullopt;
  if (!stored) {
    engine::Log::Error("[I18N] no settings record to take the language from");
  } else {
    std::string id = stored->empty() ? defaultLang : *stored;
    if (ChangeLang(id)) return;
    engine::Log::Error("[I18N] language ", id, " is not loaded");
  }
  if (!ChangeLang("en")) engine::Log::Error("[I18N] language en is not loaded");
}

std::shared_ptr<engine::Sprite> I18N::GetSprite(const std::string& key) {
  std::string name = GetText(key);
  if (name.empty()) return nullptr;
  auto sprite = Resources::LoadSprite("Image/" + name);
  if (!sprite) engine::Log::Warning("[I18N] no picture Image/", name, " for ", key);
  return sprite;
}

// Missing keys give an empty string, which GetSprite and Reset take as "no translation"; an empty
// translation looks the same to them.
std::string I18N::GetText(const std::string& key) { return Lookup(key).value_or(""); }

bool I18N::ChangeLang(const std::string& id) {
  engine::Log::Info("[I18N] ChangeLang ", id);
  auto it = trans.find(id);
  // An unknown language leaves the current one fully in place.
  if (it == trans.end()) return false;
  // What each text of the old language was the text of, so the texts already shown can follow.
  std::map<std::string, std::string> keyOf;
  bool switching = current_dict && currentLang != id;
  // The first tables of the run: the texts set before they came show their keys, which now
  // have their texts.
  if (!current_dict) {
    switching = true;
    for (const auto& [key, value] : it->second.items())
      if (value.is_string()) keyOf[key] = key;
  } else if (switching) {
    // English goes in first because Lookup may have shown it for keys the old language lacks; the
    // old language's own entries then take precedence.
    auto en = trans.find("en");
    if (en != trans.end())
      for (const auto& [key, value] : en->second.items())
        if (value.is_string()) keyOf[value.get<std::string>()] = key;
    // A text several keys give maps back to the key that is the text itself, where one is.
    for (const auto& [key, value] : current_dict->items())
      if (value.is_string()) {
        // If "a_start" and "Start" both read "Start", the first entry maps to "a_start" and is
        // then replaced by "Start", which later keys no longer displace.
        auto [at, added] = keyOf.emplace(value.get<std::string>(), key);
        if (!added && at->second != at->first) at->second = key;
      }
  }
  // From here Lookup answers in the new language, so `keyOf` has to be built before this and the
  // refreshes have to run after it.
  current_dict = it->second;
  currentLang = id;
  ++textsRevision_;
  if (languageChanged) languageChanged();
  RefreshAllText();
  if (switching) RetranslateShown(keyOf);
  return true;
}

void I18N::RetranslateShown(const std::map<std::string, std::string>& keyOf) {
  std::vector<engine::ui::Text*> texts;
  for (auto* scene : {&engine::SceneManager::ActiveScene(), &engine::SceneManager::PersistentScene()})
    for (const auto& root : scene->rootObjects()) CollectTexts(root, texts);
  for (auto* t : texts) {
    if (t->text.empty()) continue;
    auto k = keyOf.find(t->text);
    std::string key;
    // The remembered key counts only while the widget still shows the text written with it; once a
    // page has set something else, the key is stale.
    if (!t->languageKey.empty() && t->text == t->languageText) {
      key = t->languageKey;  // found at an earlier switch
    } else if (k != keyOf.end() && k->first == k->second) {
      key = k->second;
    } else if (auto again = engine::texts::Refill(t->text)) {
      t->SetText(*again);
      continue;
    } else if (k != keyOf.end()) {
      // Last resort, as several keys may share this text and the match may be one of them only.
      key = k->second;
    } else {
      // Text that matches no table entry, such as a typed name, stays as it is.
      continue;
    }
    t->SetText(Tr(key));
    t->languageKey = key;
    t->languageText = t->text;
  }
}

void I18N::RefreshAllText() {
  // Works on copies, because UnregisterText erases from the member lists during the loop. A text
  // whose object is gone is used only as a value to search for, never dereferenced.
  auto texts = allTexts_;
  auto objects = textObjects_;
  for (size_t i = 0; i < texts.size(); ++i) {
    auto go = objects[i].lock();
    if (!go || go->destroyed()) {
      UnregisterText(texts[i]);
      continue;
    }
    texts[i]->Reset();
  }
}

void I18N::RegisterText(I18NText* t) {
  // The two lists run in parallel: index i in both belongs to the same text, so they must grow and
  // shrink together.
  allTexts_.push_back(t);
  textObjects_.push_back(t->gameObject()->Handle());
  t->Reset();
}

void I18N::UnregisterText(I18NText* t) {
  for (size_t i = 0; i < allTexts_.size(); ++i)
    if (allTexts_[i] == t) {
      allTexts_.erase(allTexts_.begin() + static_cast<long>(i));
      textObjects_.erase(textObjects_.begin() + static_cast<long>(i));
      return;
    }
}

void I18NText::Start() {
  // Without setters from the page, write into the object's own text and image widgets.
  if (!setText && !setFont)
    if (auto* text = gameObject()->GetComponent<engine::ui::Text>()) {
      setText = [text](const std::string& t) { text->SetText(t); };
      setFont = [text](const std::string& f) { text->font = &FontNamed(f); };
    }
  if (!setPicture)
    if (auto* image = gameObject()->GetComponent<engine::ui::Image>())
      setPicture = [image](const std::string& p) { image->SetSprite(p); };
  if (I18N::manager && !registered_) {
    registered_ = true;
    I18N::manager->RegisterText(this);
  }
}

void I18NText::OnEnable() {
  // An enable that comes before Start does nothing here; registering does the first Reset.
  if (I18N::manager && registered_) Reset();
}

void I18NText::OnDestroy() {
  if (I18N::manager && registered_) I18N::manager->UnregisterText(this);
}

void I18NText::Reset() {
  std::string lang = I18N::manager ? I18N::manager->currentLang : "zh-cn";
  // The font follows the language even when there is no key, so texts filled by a page still get a
  // fitting font.
  if (setFont) setFont(Util::GetFontByType(fontType, lang));
  if (key.empty()) return;
  std::string t = I18N::GetText(key);
  // A key without a translation keeps the text and picture it has.
  if (t.empty()) return;
  if (setText) setText(t);
  // The translation doubles as a picture name, under the same folder GetSprite uses.
  if (setPicture) setPicture("Image/" + t);
}

}  // namespace quorin
