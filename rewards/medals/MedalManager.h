// The medal store of the run: the medal list parsed last (the rider's own wall or another
// rider's page) with its type groups and counts, the rule table of the ride being ridden and
// the medal loaded for sharing. The lists live in the social replies' store, so there is one
// copy of them; this manager adds the rule table.
//
//   MedalManager::Install();                                // slot 43, before the root is made
//   MedalManager::Instance()->ParseRule(enterRoom["medal_process"]);
//   const api::MedalRule* cal = MedalManager::Instance()->Rule(api::MedalType::cal);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "net/api/SocialApi.h"
#include "net/api/records/SocialRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

// One in-ride rule: fires when the ride's value plus `current` reaches `target` (0: inactive).
struct MedalRule {
  std::string type;
  float target = 0;
  float current = 0;
};

class MedalManager : public RootManager {
 public:
  static constexpr int kSlot = 43;
  // The largest float: a rule that has fired holds it until the next entry.
  static constexpr float kDisabled = 3.4028235e38f;

  std::map<api::MedalType, MedalRule> currentRuleDic;

  // Installs the manager's factory in its slot.
  static void Install();
  // The root's manager, or nullptr.
  static MedalManager* Instance();

  // The list parsed last (the social replies' store).
  api::MedalList& List() const { return SocialApi::socialData.medals; }
  api::MedalInfo& currentShareMedal() const { return SocialApi::socialData.shareMedal; }

  // Replaces the list with a list answer's data; "" or the reason (the list is kept then).
  std::string ParseMedalInfos(const nlohmann::json& data);
  // Replaces the rule table with the entry answer's "medal_process" array. An element whose
  // type names no rule kind is dropped; a repeated type keeps the first; an unreadable element
  // is skipped with a log line and the rest is read.
  void ParseRule(const nlohmann::json& rules);
  // Sets currentShareMedal from a detail answer; "" or the reason.
  std::string ParseShareMedal(const nlohmann::json& data);

  // The rule of `type`, or nullptr.
  MedalRule* Rule(api::MedalType type);
  // The kind of a wire name ("cal" … "explore"), exact and case-sensitive.
  static bool TypeFromName(const std::string& name, api::MedalType* out);
};

}  // namespace quorin
