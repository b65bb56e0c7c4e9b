/*
 * Holds the activity ride's competition as its own state, but reads and fills the home notices in
 * ContentApi's static data, so those do not depend on this object's lifetime.
 */
#include "rewards/activity/ActivityMan.h"

#include "engine/Log.h"
#include "net/api/ContentApi.h"
#include "shell/GameController.h"

namespace quorin {

void ActivityMan::Install() {
  ManagerSlots::Install(kSlot, "activityMan", [] { return std::make_unique<ActivityMan>(); });
}

ActivityMan* ActivityMan::Instance() {
  return GameController::manager ? GameController::manager->Get<ActivityMan>() : nullptr;
}

std::map<std::string, api::ActiveInfo>& ActivityMan::activeDic() { return ContentApi::contentData.activeDic; }

std::string ActivityMan::ParseActivityData(const nlohmann::json& data) {
  // The table is not cleared first: notices from earlier replies stay unless the same aid comes
  // again.
  std::string err = api::ParseActivityList(data, activeDic());
  if (!err.empty()) engine::Log::Warning("[Activity] notices: ", err);
  return err;
}

std::optional<nlohmann::json> ActivityMan::ParseMatchDetail(const nlohmann::json& data) {
  if (data.is_null()) return std::nullopt;
  if (!data.is_object()) {
    engine::Log::Warning("[Activity] the competition detail is no object");
    return std::nullopt;
  }
  _competiton = data;
  return _competiton;
}

void ActivityMan::ResetActivityData() {
  // jumpToCompetitionId keeps its value; CompId still answers 0 because the flag is cleared with
  // the competition.
  _competiton.reset();
  isActivityCompetitionRide = false;
}

}  // namespace quorin
