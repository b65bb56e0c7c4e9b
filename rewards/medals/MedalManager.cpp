/*
 * Fills the ride's rule table from the entry answer and passes list and share answers to the api
 * parsers, which write into the social replies' store. Rule hands out a pointer into the table, so
 * a caller can change a target in place; the next ParseRule clears the map and ends that pointer.
 */
#include "rewards/medals/MedalManager.h"

#include "engine/Log.h"
#include "shell/GameController.h"
#include "shell/RootManagers.h"

namespace quorin {

void MedalManager::Install() {
  ManagerSlots::Install(kSlot, "medalManager", [] { return std::make_unique<MedalManager>(); });
}

MedalManager* MedalManager::Instance() {
  return CurrentRootManager<MedalManager>();
}

std::string MedalManager::ParseMedalInfos(const nlohmann::json& data) {
  return api::ParseMedalList(data, List());
}

// Leaves out untouched when no name matches, and accepts a null out for a mere check.
bool MedalManager::TypeFromName(const std::string& name, api::MedalType* out) {
  // Walks the values from 0 to explore, so a kind added after explore would not be found.
  for (int v = 0; v <= static_cast<int>(api::MedalType::explore); ++v) {
    auto t = static_cast<api::MedalType>(v);
    if (api::MedalTypeName(t) == name) {
      if (out) *out = t;
      return true;
    }
  }
  return false;
}

void MedalManager::ParseRule(const nlohmann::json& rules) {
  // Cleared before the array check, so a null answer also removes the last ride's rules.
  currentRuleDic.clear();
  if (!rules.is_array()) return;
  for (size_t i = 0; i < rules.size(); ++i) {
    const auto& e = rules[i];
    if (!e.is_object() || !e.contains("type") || !e["type"].is_string() || !e.contains("target") ||
        !e["target"].is_number() || !e.contains("current") || !e["current"].is_number()) {
      engine::Log::Warning("[Medal] rule ", i, " unreadable: ", e.dump());
      continue;
    }
    MedalRule rule{e["type"].get<std::string>(), e["target"].get<float>(), e["current"].get<float>()};
    api::MedalType type{};
    if (!TypeFromName(rule.type, &type)) continue;
    if (currentRuleDic.count(type)) {
      engine::Log::Warning("[Medal] rule type ", rule.type, " listed again; the first is kept");
      continue;
    }
    currentRuleDic.emplace(type, rule);
  }
}

std::string MedalManager::ParseShareMedal(const nlohmann::json& data) {
  return api::ParseMedalInfo(data, currentShareMedal());
}

MedalRule* MedalManager::Rule(api::MedalType type) {
  auto it = currentRuleDic.find(type);
  return it == currentRuleDic.end() ? nullptr : &it->second;
}

}  // namespace quorin
