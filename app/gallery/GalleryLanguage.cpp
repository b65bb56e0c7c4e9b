/*
 * Gathers every string the local services send as JSON and gives the layout check a rule that
 * compares drawn texts with the language tables. Server threads add to one shared set under the
 * mutex. Install copies that set and the tables into a snapshot, so replies recorded later count
 * only after the next Install.
 */
#include "app/gallery/GalleryLanguage.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "local/LocalServices.h"
#include "shell/I18N.h"

namespace quorin::app::gallery::GalleryLanguage {
namespace {
std::mutex mutex;
std::unordered_set<std::string>& Served() {
  static std::unordered_set<std::string> served;
  return served;
}
// Set to zero by Install and raised by the rule it installs; the mutex does not cover it.
int chineseSeen = 0;

void Collect(const nlohmann::json& j, std::unordered_set<std::string>& out) {
  if (j.is_string()) {
    out.insert(j.get<std::string>());
  } else if (j.is_array() || j.is_object()) {
    // Iterating an object yields its values only, so its keys are added separately below.
    for (const auto& v : j) Collect(v, out);
    if (j.is_object())
      for (const auto& [key, v] : j.items()) out.insert(key);  // maps keyed by a name
  }
}
}  // namespace

void Record(const std::string& body) {
  // With exceptions off, a body that is not JSON comes back discarded instead of throwing.
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded()) return;
  std::unordered_set<std::string> found;
  Collect(j, found);
  // Taken after parsing, so threads wait only for the merge.
  std::lock_guard lock(mutex);
  Served().merge(found);
}

void Watch(LocalServices& services) {
  services.Http().SetReplyObserver([](const testing::LocalHttpServer::Request& req, const testing::LocalHttpServer::Reply& reply) {
    // The language tables are the app's own texts, not the services'.
    if (reply.contentType.find("json") != std::string::npos && req.path.find("Locales") == std::string::npos) Record(reply.body);
  });
}

engine::render::LanguageTables Tables() {
  engine::render::LanguageTables t;
  if (I18N* m = I18N::manager) {
    t.language = m->currentLang;
    if (m->current_dict)
      for (const auto& [key, value] : m->current_dict->items())
        if (value.is_string()) t.texts[key] = value.get<std::string>();
    if (auto en = m->trans.find("en"); en != m->trans.end())
      for (const auto& [key, value] : en->second.items())
        if (value.is_string()) t.english[key] = value.get<std::string>();
  }
  std::lock_guard lock(mutex);
  t.served = Served();
  return t;
}

std::string Language() { return I18N::manager ? I18N::manager->currentLang : "en"; }

void Install() {
  auto tables = std::make_shared<engine::render::LanguageTables>(Tables());
  chineseSeen = 0;
  engine::render::LayoutCheck::SetTextRule([tables](const std::string& text) {
    // These are the UTF-8 lead bytes of U+3000 to U+9FFF: 总 is E6 80 BB and counts, while é (C3
    // A9) does not.
    if (text.find_first_of("\xE3\xE4\xE5\xE6\xE7\xE8\xE9") != std::string::npos) ++chineseSeen;
    return engine::render::LanguageFault(text, *tables);
  });
}

int ChineseTextsSeen() { return chineseSeen; }

}  // namespace quorin::app::gallery::GalleryLanguage
