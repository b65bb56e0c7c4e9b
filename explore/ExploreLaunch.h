// The free-ride and explore entries: the requests of the route list, a route's detail and its
// rank pages (route ids from outside are escaped in the paths), the room entry of a free ride on
// the chosen route and of an explore ride from the chosen starting point, and the two links
// (jump type 1: a route; jump type 10: the explore map).
//
//   FreeRideMan::Instance()->selectedInfo = route;
//   EnterFreeRide([](bool entered) { ... });          // room entry, then the loading scene
//   HandleFreeRideLink("2");                          // the link of route "2"
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "explore/FreeRideMan.h"

namespace quorin {

// GET of the route list into FreeRideMan; `fail` hears the code (-1: unreadable).
void RequestFreeRideList(std::function<void()> success, std::function<void(int64_t)> fail);
// GET of a route's detail (its "data" to `success`).
void RequestFreeRideDetail(const std::string& lid, std::function<void(const nlohmann::json&)> success,
                           std::function<void(int64_t)> fail);
// GET of a rank page of route `lid` from rank `start` into FreeRideMan (a later page when
// `start` is not 0).
void RequestFreeRideRanks(const std::string& lid, int start, std::function<void()> success,
                          std::function<void(int64_t)> fail);
// GET of rank page `page` of stage `eid` (0: the map's overall ranking) into ExploreFreeRideMgr.
void RequestStageRanks(int eid, bool add, std::function<void()> done);

// The launcher's free ride on FreeRideMan.selectedInfo (JoinEventManager::EnterFreeRide);
// `done(false)` when the route has no roads, nobody is signed in or the entry is refused.
void EnterFreeRide(std::function<void(bool entered)> done);
// The launcher's explore ride from ExploreFreeRideMgr's chosen starting point
// (JoinEventManager::EnterExploreFreeRide); `recover` 1 resumes a ride that was cut off.
void EnterExploreFreeRide(std::function<void(bool entered)> done, int recover = 0);

// The links: route `lid` / the explore map from its best starting point. `done` says whether a
// ride is being entered.
void HandleFreeRideLink(const std::string& lid, std::function<void(bool)> done = {});
void HandleExploreLink(std::function<void(bool)> done = {});

}  // namespace quorin
