// Fuzzes the podium readers: a finisher list, a curve reply and a finish message body of any
// shape are read without throwing; no rider ends up both finisher and placeholder, places stay
// 1 to 3 for placeholders, and every curve table steps one metre at a time.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "events/raceday/MatchCompleteRankManager.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  MatchCompleteRankManager::hooks = {};
  MatchCompleteRankManager::hooks.mode = [] { return MatchType::Match; };
  MatchCompleteRankManager::hooks.raceDistance = [] { return 1000.0f; };
  MatchCompleteRankManager::hooks.knownUser = [](uint32_t, std::string&, std::string& a) {
    a = "x";
    return true;
  };
  MatchCompleteRankManager podium;
  sync_messages::MatchResultInfo finish;
  if (sync_messages::MatchResultInfo::FromJson(text, finish)) podium.ReceiveMatchAchievement(finish);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return 0;
  (void)podium.ParseData(j.is_object() && j.contains("data") ? j["data"] : j);
  std::vector<proto::MsgUserPositionMessage> leaders(4);
  for (size_t i = 0; i < leaders.size(); ++i) {
    leaders[i].set_id(static_cast<uint32_t>(i + (size % 7)));
    leaders[i].set_totaldistance(static_cast<uint32_t>(size * (i + 1)));
  }
  podium.UpdateRankDataByNearPosition(&leaders);
  for (const auto& [uid, d] : podium.dataNearRankDic) {
    if (podium.IsHaveServerDataById(uid) || d.rank < 1 || d.rank > 3) __builtin_trap();
  }
  FitDataManager fit;
  if (fit.ParseCompetitionHistoryData(1, j).empty()) {
    auto it = fit.normalizedFitData.find(1);
    if (it != fit.normalizedFitData.end())
      for (size_t i = 1; i < it->second.size(); ++i)
        if (it->second[i].distance - it->second[i - 1].distance != 1.0f) __builtin_trap();
    (void)fit.GetTimeDifference(static_cast<int>(size), static_cast<float>(size), 1);
    (void)fit.GetDistanceDifference(1, 1, 1);
    (void)fit.IsOverEnd(1, 5);
  }
  return 0;
}
