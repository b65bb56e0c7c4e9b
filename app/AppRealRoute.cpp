// Real-route rides in the app: the route profile in its root slot, the fit-line flags of the
// event and series selections, and every real-route ride joined to the profile: the bike's grade
// and elevation (and so the trainer), the climb of an activity-file route, the published cursor
// of a series race, the record's GPS positions and the crash restore at the restored distance.
#include "app/AppRealRoute.h"

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "engine/Log.h"
#include "events/store/EventManager.h"
#include "net/api/EventApi.h"
#include "net/http/BehaviorLogManager.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

MatchType CurrentMode() {
  auto* gc = GameController::manager;
  return gc ? gc->CurMatchType() : MatchType::None;
}

float OwnDistance() {
  auto* bm = BikeManager::manager;
  return bm && bm->primaryBike ? bm->primaryBike->AccumulateDistance() : 0.0f;
}

// The profile's place of the own rider now (moves the cursor).
CompRouteDataMan& AtRider() {
  auto& route = CompRouteDataMan::Instance();
  route.GetLocation(OwnDistance(), CurrentMode());
  return route;
}

void JoinDriver(app::RideComposition& ride) {
  BikeManager* bm = ride.driver;
  if (!bm) return;
  const MatchType mode = bm->matchType;
  const auto& flags = CompRouteDataMan::fitLineFlags();
  RideContext& c = bm->context;
  c.seriesEventIsFitLine = flags.seriesLeg && flags.seriesLeg();
  c.eventIsFitLine = flags.event && flags.event();
  c.roomIsFitLine = flags.room && flags.room();
  if (!CompRouteDataMan::IsRealRouteRide(mode)) return;
  auto& route = CompRouteDataMan::Instance();
  route.ownDistance = OwnDistance;
  route.currentMode = CurrentMode;
  if (!route.CheckData())
    engine::Log::Warning("[RealRoute] a real-route ride starts without a route profile");
  c.realRouteSlope = [] { return AtRider().Slope(); };
  c.realRouteElevation = [] { return AtRider().Elevation(); };
  if (mode == MatchType::FitRoute)
    bm->statsData.ctx.realRouteAscent = [](std::string* error) -> std::optional<float> {
      auto& r = AtRider();
      if (!r.CheckData()) {
        if (error) *error = "no route profile";
        return std::nullopt;
      }
      return static_cast<float>(std::max(0.0, r.Ascend()));
    };
  // A failed ascent read goes to the log server; the ride goes on without it.
  if (mode == MatchType::FitRoute)
    bm->statsData.ctx.reportElevationError = [](const std::string& error) {
      nlohmann::json body{{"Exception", error}};
      BehaviorLogManager::instance().PostLog("/quorin/event/CalculateRouteElevation", body.dump());
    };
  bm->fitLinePoint = [] {
    auto& r = AtRider();
    return std::pair<int, float>{r.curPosIdx, static_cast<float>(r.ratio)};
  };
  if (mode != MatchType::FitRoute) {
    ride.record.ctx.projection.kind = MapProjection::Kind::RealRoute;
    ride.record.ctx.projection.location = [] {
      return CompRouteDataMan::Instance().GetLocation(OwnDistance(), CurrentMode());
    };
  }
}

void OnRestored(const RestoredRide& back) {
  if (!CompRouteDataMan::IsRealRouteRide(CurrentMode())) return;
  auto& route = CompRouteDataMan::Instance();
  // The route file the ride entered with is read again without resetting, then the cursor
  // goes to the restored distance (laps rebuilt from it).
  if (!realroute::lastRouteFile.empty()) {
    if (std::string err = route.ParseData(realroute::lastRouteFile, false); !err.empty())
      engine::Log::Warning("[RealRoute] the ride's route file cannot be read again: ", err);
  }
  route.ReCalCurPosIdx(back.accumulatedDistance);
}

}  // namespace

namespace realroute {

std::string LoadRouteFile(const std::vector<uint8_t>& bytes) {
  std::string err = CompRouteDataMan::Instance().ParseData(bytes, true);
  if (err.empty()) lastRouteFile = bytes;
  else lastRouteFile.clear();
  return err;
}

}  // namespace realroute

void InstallAppRealRoute() {
  CompRouteDataMan::InstallSlot();
  auto& flags = CompRouteDataMan::fitLineFlags();
  flags.event = [] {
    EventManager* em = EventManager::Instance();
    return em && em->selectedInfo && em->selectedInfo->isFitLine;
  };
  if (!flags.seriesLeg)
    flags.seriesLeg = [] {
      auto* gc = GameController::manager;
      return gc && gc->rideSelections.seriesEvent && gc->rideSelections.seriesEvent->isfitLine;
    };
  // An event's route file goes into the profile with a fresh cursor.
  EventApi::eventHooks.parseRouteData = [](const std::vector<uint8_t>& bytes) { return realroute::LoadRouteFile(bytes); };
  static bool joined = false;
  if (joined) return;
  joined = true;
  auto prior = app::RideComposition::onDriverInit;
  app::RideComposition::onDriverInit = [prior](app::RideComposition& ride) {
    if (prior) prior(ride);
    JoinDriver(ride);
  };
  auto restored = app::AppRideRecord::onRestored;
  app::AppRideRecord::onRestored = [restored](const RestoredRide& back) {
    if (restored) restored(back);
    OnRestored(back);
  };
}

}  // namespace quorin
