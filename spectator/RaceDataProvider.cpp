/*
 * Answers questions about the watched race by reading the selected event or series leg afresh at
 * each call, so an adapter handed out earlier follows later changes of the selection.
 * `GetMatchInfo` picks the adapter by ride mode, and the climb and stop look-ups branch on the
 * same mode numbers. The event record comes from `EventManager`, the leg from the static
 * `selectedSeriesLeg` hook, and either may be absent. The calculator functions keep no state and
 * turn raw distances, speeds and road samples into texts and heights.
 */
#include "spectator/RaceDataProvider.h"

#include <cmath>
#include <cstdio>

#include "events/store/EventManager.h"
#include "foundation/UtilText.h"
#include "ride/routes/RouteData.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

using E = RaceDataProvider::EventMatchAdapter;
using S = RaceDataProvider::SeriesMatchAdapter;

float E::Distance() const {
  const EventInfo* e = Event();
  // Two things can be missing here, the event and its race block; a group workout is an event
  // without the block and so has no distance.
  return e && e->matchInfo ? e->matchInfo->distance : -1;
}
float E::Elevation() const {
  const EventInfo* e = Event();
  return e && e->matchInfo ? e->matchInfo->elevation : -1;
}
float E::StartDistance() const {
  const EventInfo* e = Event();
  return e && e->matchInfo ? e->matchInfo->startDistance : -1;
}
// The roads belong to the event itself and not to its race block, so a workout without that block
// still reports them.
std::vector<int> E::Lines() const { return Event() ? Event()->lines : std::vector<int>{}; }
std::vector<bool> E::Directions() const { return Event() ? Event()->directions : std::vector<bool>{}; }
std::string E::stage() const { return Event() ? Event()->stage : ""; }
std::string E::event_logo() const { return Event() ? Event()->event_logo : ""; }
int E::eid() const { return Event() ? Event()->eid : -1; }
int E::map_id() const { return Event() ? static_cast<int>(Event()->map_id) : 0; }
bool E::isSteeringFeel() const { return Event() && Event()->isSteeringFeel; }
std::string E::label() const { return Event() ? Event()->label : ""; }

float S::Distance() const {
  const SeriesLegFacts* l = Leg();
  // A leg on a route file reports its length as unknown even when the record holds one: 30000
  // becomes -1 once `isfitLine` is set. Lines, stage and the other texts are not affected.
  return !l || l->isfitLine ? -1 : l->distance;
}
float S::Elevation() const {
  const SeriesLegFacts* l = Leg();
  return !l || l->isfitLine ? -1 : l->elevation;
}
float S::StartDistance() const {
  const SeriesLegFacts* l = Leg();
  return !l || l->isfitLine ? -1 : l->startDistance;
}
std::vector<int> S::Lines() const { return Leg() ? Leg()->lines : std::vector<int>{}; }
std::vector<bool> S::Directions() const { return Leg() ? Leg()->directions : std::vector<bool>{}; }
std::string S::stage() const { return Leg() ? Leg()->stage : ""; }
std::string S::event_logo() const { return Leg() ? Leg()->event_logo : ""; }
int S::eid() const { return Leg() ? Leg()->meid : -1; }
int S::map_id() const { return Leg() ? Leg()->map_id : 0; }
bool S::isSteeringFeel() const { return Leg() && Leg()->isSteeringFeel; }
std::string S::label() const { return Leg() ? Leg()->label : ""; }

std::unique_ptr<RaceDataProvider::IMatchInfo> RaceDataProvider::GetMatchInfo(int matchType) const {
  if (matchType == 4) {
    EventManager* em = EventManager::Instance();
    // The adapter gets the address of the optional, not of the event inside, so it sees a
    // selection made or cleared later. It must not be used after the manager is gone.
    return std::make_unique<EventMatchAdapter>(em ? &em->selectedInfo : nullptr);
  }
  if (matchType == 3) return std::make_unique<SeriesMatchAdapter>();
  return std::make_unique<NullMatchAdapter>();
}

std::vector<RaceClimbInfo> RaceDataProvider::ClimbInfos(int matchType) {
  if (matchType == 4) {
    EventManager* em = EventManager::Instance();
    if (em && em->selectedInfo) return em->selectedInfo->climbInfos;
  } else if (matchType == 3) {
    // Both the hook and the leg it returns may be empty, hence the two checks.
    if (const SeriesLegFacts* l = selectedSeriesLeg ? selectedSeriesLeg() : nullptr) return l->climbInfos;
  }
  return {};
}

std::vector<RaceStopInfo> RaceDataProvider::StopInfos(int matchType) {
  if (matchType == 4) {
    EventManager* em = EventManager::Instance();
    if (em && em->selectedInfo) return em->selectedInfo->stopInfos;
  } else if (matchType == 3) {
    if (const SeriesLegFacts* l = selectedSeriesLeg ? selectedSeriesLeg() : nullptr) return l->stopInfos;
  }
  return {};
}

std::string RaceInfoCalculator::FormatDistance(float distance) {
  char buf[48];
  // The unit is chosen before rounding, so 999.96 prints as "1000.0 m" while 1000 prints as "1.0
  // km".
  if (distance < DistanceThreshold) std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(distance));
  else std::snprintf(buf, sizeof buf, "%.1f km", static_cast<double>(distance) / 1000.0);
  return buf;
}

std::string RaceInfoCalculator::CalculateTimeDiff(float championDist, float currentDist, float speed) {
  if (speed <= 0) return "--";
  // The sign is dropped, so a rider ahead of the champion gets a "+" too. For 1500, 1000 and speed
  // 500 the gap is 500 / 500 x 100 = 100 s, shown as "+01:40".
  double seconds = std::fabs(static_cast<double>(championDist) - currentDist) / speed * 100.0;
  return "+" + Util::SecondToStringWithFormat(seconds, TimeFormat);
}

float RaceInfoCalculator::GetElevationAtDistance(const RouteData* road, float distance, bool direction) {
  if (!road || road->elevations.empty()) return -1;
  // Riding backwards mirrors the position: 1 on a road of length 4 becomes 3.
  if (!direction) distance = road->totalDistance - distance;
  // Samples are indexed by whole units of distance without interpolation, so 2.9 reads sample 2.
  // The clamp below then maps -5 to the first sample and 99 to the last one.
  long index = static_cast<long>(std::trunc(distance));
  const long last = static_cast<long>(road->elevations.size()) - 1;
  if (index < 0) index = 0;
  if (index > last) index = last;
  return road->elevations[static_cast<size_t>(index)];
}

std::string WatchedRaceName() {
  auto* gc = GameController::manager;
  std::string name = gc ? Util::GetGameName(gc->CurMatchType(), gc->rideSelections) : "";
  if (name.empty())
    if (EventManager* em = EventManager::Instance(); em && em->selectedInfo) name = em->selectedInfo->name;
  return name;
}

}  // namespace quorin
