/*
 * Keeps texts, sprites and object templates in three process-wide tables keyed by path. Setters
 * replace what a path held, and lookups report a missing path with an empty result instead of
 * adding an entry.
 */
#include "shell/Resources.h"

#include <nlohmann/json.hpp>

#include <map>

namespace quorin {
namespace {
// Each table is a local static, created on first use, so other static initialisers can already
// fill it.
std::map<std::string, std::string>& Texts() {
  static std::map<std::string, std::string> t;
  return t;
}
std::map<std::string, std::shared_ptr<engine::Sprite>>& Sprites() {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> s;
  return s;
}
std::map<std::string, Resources::Template>& Templates() {
  static std::map<std::string, Resources::Template> t;
  return t;
}
}  // namespace

void Resources::SetText(const std::string& path, std::string text) { Texts()[path] = std::move(text); }

std::optional<std::string> Resources::LoadText(const std::string& path) {
  auto it = Texts().find(path);
  if (it == Texts().end()) return std::nullopt;
  return it->second;
}

void Resources::SetSprite(const std::string& path, std::shared_ptr<engine::Sprite> sprite) {
  Sprites()[path] = std::move(sprite);
}

std::shared_ptr<engine::Sprite> Resources::LoadSprite(const std::string& path) {
  auto it = Sprites().find(path);
  return it == Sprites().end() ? nullptr : it->second;
}

void Resources::RegisterTemplate(const std::string& path, Template t) { Templates()[path] = std::move(t); }

bool Resources::HasTemplate(const std::string& path) { return Templates().count(path) > 0; }

// Returns nullptr for an unknown path or an empty template; otherwise the template builds the
// object under `parent`.
std::shared_ptr<engine::GameObject> Resources::Instantiate(const std::string& path, engine::GameObject* parent) {
  auto it = Templates().find(path);
  if (it == Templates().end() || !it->second) return nullptr;
  return it->second(parent);
}

void Resources::Clear() {
  Texts().clear();
  Sprites().clear();
  Templates().clear();
}

// Merges into the table stored at "Pages/url": new names overwrite equal ones and the others stay.
void Resources::AddPageNames(const std::vector<std::pair<std::string, std::string>>& names) {
  nlohmann::json table = nlohmann::json::object();
  if (auto text = LoadText("Pages/url")) {
    // Parsing without exceptions gives a discarded value for bad JSON, which is no object, so the
    // merge then starts from an empty table.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) table = std::move(j);
  }
  for (const auto& [page, templateName] : names) table[page] = templateName;
  SetText("Pages/url", table.dump());
}

}  // namespace quorin
