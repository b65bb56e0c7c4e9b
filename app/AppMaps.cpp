#include "app/AppMaps.h"
#include "series/SeriesManager.h"

#include "app/AppRide.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
#include "explore/FreeRideMan.h"
#include "explore/MapAdventureStatus.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/map/MapDisplay.h"
#include "series/SeriesManager.h"
#include "shell/GameController.h"

namespace quorin::app {

MapDisplay* InstallAppMaps(RideComposition& ride) {
  if (!ride.display) return nullptr;
  RideMapsSetup setup;
  setup.changer = &ride.routeChanger;
  RideComposition* r = &ride;
  setup.routeLength = [r]() -> std::optional<float> {
    // A race's course: its distance and the extra metres of the rider's grid row.
    auto* gc = GameController::manager;
    const MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
    if (mode == MatchType::Match || mode == MatchType::DateRidingMatch) {
      ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
      auto race = ctl ? ctl->Record() : std::nullopt;
      if (race && race->distance > 0) return race->distance + race->overDistance;
      return std::nullopt;
    }
    // A series leg's course: the leg's distance.
    if (mode == MatchType::Competition) {
      SeriesManager* series = SeriesManager::Instance();
      if (series && series->selectedSeriesEventInfo && series->selectedSeriesEventInfo->distance > 0)
        return series->selectedSeriesEventInfo->distance;
      return std::nullopt;
    }
    // A line ridden turned or left at a junction has no remaining figure.
    FreeRideMan* frm = FreeRideMan::Instance();
    if (frm && frm->selectedInfo && (frm->selectedInfo->isTurnAround || frm->selectedInfo->isChangedRoute))
      return std::nullopt;
    if (r->goalDistance > 0) return r->goalDistance;
    return std::nullopt;
  };
  // A free ride follows its line's roads while it stays in the free-ride mode.
  setup.roadList = [r](ElevationMap::RoadList& list) {
    auto* gc = GameController::manager;
    if (!gc || !r->driver || gc->predefinedLines.empty()) return false;
    if (gc->CurMatchType() != MatchType::FreeRide ||
        r->driver->context.matchType != MatchType::FreeRide)
      return false;
    list.ids = gc->predefinedLines;
    list.directions.assign(list.ids.size(), true);
    return true;
  };
  // The mini-map and the map panel follow the ride scene this composition was built for.
  setup.sceneBuildIndex = [r] { return r->sceneBuildIndex; };
  MapDisplay* maps = InstallRideMaps(*ride.display, setup);
  // An explore ride's panel shows the explored share of the explore map once it has a length.
  if (maps && maps->panel)
    maps->panel->exploredShare = []() -> std::optional<float> {
      auto* gc = GameController::manager;
      if (!gc || gc->CurMatchType() != MatchType::ExploreFreeRide) return std::nullopt;
      auto* coverage = MapAdventureStatus::Instance();
      if (!coverage || coverage->TotalDistance() <= 0) return std::nullopt;
      return coverage->AdventuredRate();
    };
  // The national flag of a race: the event's, or the series event's in a series race.
  if (maps && maps->panel) maps->panel->nationalEvent = [] {
    auto* gc = GameController::manager;
    if (gc && gc->CurMatchType() == MatchType::Competition) {
      SeriesManager* sm = SeriesManager::Instance();
      return sm && sm->selectedSeriesEventInfo && sm->selectedSeriesEventInfo->is_country == 1;
    }
    EventManager* em = EventManager::Instance();
    return em && em->selectedInfo && em->selectedInfo->is_country == 1;
  };
  // A race's figures stand at the line once the rider has crossed it.
  if (maps && maps->panel) maps->panel->ownRaceOver = [r] {
    auto* gc = GameController::manager;
    const MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
    if (mode == MatchType::Competition) return r->uploads.man.activityFinish;
    if (mode != MatchType::Match && mode != MatchType::DateRidingMatch) return false;
    ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
    return ctl && ctl->CheckMatchComplete();
  };
  return maps;
}

}  // namespace quorin::app
