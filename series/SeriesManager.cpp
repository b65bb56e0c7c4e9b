#include "series/SeriesManager.h"

#include "engine/Log.h"
#include "net/api/ApiCall.h"
#include "shell/GameController.h"

namespace quorin {

SeriesManager* SeriesManager::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<SeriesManager>()) return m;
  static SeriesManager fallback;
  return &fallback;
}

void SeriesManager::InstallSlot() {
  ManagerSlots::Install(kSlot, "seriesManager", [] { return std::make_unique<SeriesManager>(); });
}

void SeriesManager::GetEntranceData(std::function<void()> done) {
  api::ApiCall::Get(
      "/api/v2/match/homepage/getSeriesMatchList",
      [done](const nlohmann::json& data) -> std::string {
        engine::Log::Info("GetEntranceData=", data.dump());
        if (std::string err = Instance()->ParseEntranceData(data); !err.empty()) return err;
        if (done) done();
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

std::string SeriesManager::ParseEntranceData(const nlohmann::json& data) {
  return ParseSeriesEntranceList(data, seriesEntranceInfoList);
}

void SeriesManager::GetDetailData(std::function<void()> done, std::function<void(int64_t)> failed) {
  if (!selectedEntranceEventInfo) {
    engine::Log::Warning("[Series] the detail needs a selected series");
    if (failed) failed(-1);
    return;
  }
  api::ApiCall::ShowOverlay();
  api::ApiCall::Get(
      "/api/v2/match/series/" + std::to_string(selectedEntranceEventInfo->mid),
      [done](const nlohmann::json& data) -> std::string {
        api::ApiCall::HideOverlay();
        engine::Log::Info("GetDetailData======data : ", data.dump());
        if (std::string err = Instance()->ParseDetailData(data); !err.empty()) return err;
        if (done) done();
        return "";
      },
      [failed](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("GetData======code : ", code);
        if (code == 422) {
          Instance()->has_integral = false;
          if (hooks.seriesDown) hooks.seriesDown();
        }
        if (failed) failed(code);
      });
}

std::string SeriesManager::ParseDetailData(const nlohmann::json& data) {
  SeriesDetailInfo d;
  if (std::string err = ParseSeriesDetail(data, d); !err.empty()) return err;
  const int mid = d.mid;
  SeriesDetailInfoDic[mid] = std::move(d);
  return "";
}

void SeriesManager::GetMatchUserInfo(int64_t userId, std::function<bool(const nlohmann::json&)> done) {
  engine::Log::Info("--GetUserInfo--", userId);
  api::ApiCall::Get(
      "/api/v1/blue/userMatchInfo?&userid=" + std::to_string(userId),
      [done](const nlohmann::json& data) -> std::string {
        if (!data.is_object() || !data.contains("userinfo") || !data["userinfo"].is_object())
          return "userinfo: missing";
        if (done) done(data["userinfo"]);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

SeriesLegPtr SeriesManager::GetSeriesEventInfo(const SeriesDetailInfo& detail, int meid) {
  for (const auto& leg : detail.seriesEventInfoList)
    if (leg && leg->meid == meid) return leg;
  return nullptr;
}

const SeriesDetailInfo* SeriesManager::CurrentDetail() const {
  if (!selectedEntranceEventInfo) return nullptr;
  auto it = SeriesDetailInfoDic.find(selectedEntranceEventInfo->mid);
  return it == SeriesDetailInfoDic.end() ? nullptr : &it->second;
}

void SeriesManager::Select(const SeriesEntranceInfo& series) {
  selectedEntranceEventInfo = series;
  if (auto* gc = GameController::manager) gc->rideSelections.entranceEvent = EntranceEventInfo{series.mid};
}

void SeriesManager::Select(SeriesLegPtr leg) {
  selectedSeriesEventInfo = std::move(leg);
  auto* gc = GameController::manager;
  if (!gc) return;
  if (!selectedSeriesEventInfo) {
    gc->rideSelections.seriesEvent.reset();
    return;
  }
  const api::SeriesEventInfo& l = *selectedSeriesEventInfo;
  SeriesEventInfo ride;
  ride.name = l.name;
  ride.meid = l.meid;
  ride.eid = static_cast<int>(l.eid);
  ride.isfitLine = l.isfitLine;
  ride.isSteeringFeel = l.isSteeringFeel;
  ride.steeringFeel = l.steeringFeelLines;
  gc->rideSelections.seriesEvent = ride;
}

bool SeriesManager::RepointSelectedLeg() {
  const SeriesDetailInfo* d = CurrentDetail();
  if (!d || !selectedSeriesEventInfo) return false;
  SeriesLegPtr fresh = GetSeriesEventInfo(*d, selectedSeriesEventInfo->meid);
  if (!fresh) return false;
  Select(fresh);
  return true;
}

}  // namespace quorin
