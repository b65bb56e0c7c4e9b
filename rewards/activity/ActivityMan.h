// Three things other subsystems reach through one store: the home notices by `aid` (at most
// eight of one reply), the activity ride (a ride started from a spinning-bike competition whose
// manifest keeps "isActivityCompetitionRide" and whose record summary carries "comp_id"), and
// the organiser store `RuzoRMan` of the event pages.
//
//   ActivityMan::Install();                                   // slot 7, before the root is made
//   auto* am = ActivityMan::Instance();
//   am->ParseMatchDetail(reply["data"]);                      // the competition page
//   am->isActivityCompetitionRide = true;                     // entering the competition's room
//   if (am->IsActivityRide()) summary.compId = am->CompId();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "events/pages/RuzoRMainPage.h"
#include "net/api/records/ContentRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class ActivityMan : public RootManager {
 public:
  static constexpr int kSlot = 7;

  // The competition behind the activity ride, as the competition detail reply gave it.
  std::optional<nlohmann::json> _competiton;
  int jumpToCompetitionId = 0;
  bool isActivityCompetitionRide = false;
  RuzoRMan& ruzoRMan = RuzoRMan::Get();
  int freeRideId = 0;

  static void Install();
  static ActivityMan* Instance();

  // The home notices by aid (shared with the content replies that fill them).
  std::map<std::string, api::ActiveInfo>& activeDic();
  // Reads up to eight notices of `data` into the table; "" or why an element stopped the read
  // (the notices before it stay).
  std::string ParseActivityData(const nlohmann::json& data);
  // Keeps and answers the competition of `data`; null or unreadable data answers nullopt and
  // keeps the previous one.
  std::optional<nlohmann::json> ParseMatchDetail(const nlohmann::json& data);
  // Ends the activity ride.
  void ResetActivityData();
  bool IsActivityRide() const { return isActivityCompetitionRide && _competiton.has_value(); }
  // The competition id the ride summary carries: set while the flag is set, else 0.
  int64_t CompId() const { return isActivityCompetitionRide ? jumpToCompetitionId : 0; }
};

}  // namespace quorin
