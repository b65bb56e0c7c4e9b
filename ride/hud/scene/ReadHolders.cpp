/*
 * Turns a JSON menu asset into entries and logs a line for each when the component starts. Parsing
 * is all or nothing: one bad entry rejects the whole asset, and Start then warns and leaves
 * `lines` empty.
 */
#include "ride/hud/scene/ReadHolders.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "shell/Resources.h"

namespace quorin {

std::optional<BookHolder> BookHolder::Parse(const std::string& text, std::string* error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  auto list = j.find("menus");
  if (list == j.end() || !list->is_array()) {
    *error = "no \"menus\" list";
    return std::nullopt;
  }
  BookHolder out;
  for (const auto& m : *list) {
    if (!m.is_object()) {
      *error = "a menu entry that is no object";
      return std::nullopt;
    }
    Menu menu;
    for (auto [key, field] : {std::pair{"m_Id", &menu.m_Id}, {"m_type", &menu.m_type}, {"m_name", &menu.m_name},
                              {"m_icon", &menu.m_icon}, {"m_mesh", &menu.m_mesh}, {"m_material", &menu.m_material},
                              {"m_texture", &menu.m_texture}}) {
      auto it = m.find(key);
      // Null counts as missing, but a number such as "m_Id": 1 is an error and is not converted.
      if (it == m.end() || it->is_null()) continue;
      if (!it->is_string()) {
        *error = std::string("menu field ") + key + " is no text";
        return std::nullopt;
      }
      *field = it->get<std::string>();
    }
    out.menus.push_back(std::move(menu));
  }
  return out;
}

void ReadHolders::Start() {
  // Cleared before loading, so a failed start can't leave an earlier start's lines behind.
  lines.clear();
  auto text = Resources::LoadText(assetName);
  if (!text) {
    engine::Log::Warning("[Holders] no menu asset ", assetName);
    return;
  }
  std::string error;
  auto book = BookHolder::Parse(*text, &error);
  if (!book) {
    engine::Log::Warning("[Holders] the menu asset ", assetName, " is unreadable: ", error);
    return;
  }
  for (const Menu& m : book->menus) {
    // Empty fields keep their separators: id "1" and name "Bike" alone give "1", two spaces,
    // "Bike", four spaces.
    lines.push_back(m.m_Id + " " + m.m_type + " " + m.m_name + " " + m.m_icon + " " + m.m_mesh + " " + m.m_material +
                    " " + m.m_texture);
    engine::Log::Info("[Holders] ", lines.back());
  }
}

}  // namespace quorin
