/*
 * Turns a list of roads and directions into the bike's junction overrides and keeps them current
 * as it rides. Init checks the list, links the roads behind the start and writes every step;
 * afterwards NeedSetToNextRoute and ConfigNextRoute move nextIdx on as the bike enters the listed
 * roads. A road end holds one successor, so a road ridden twice in one direction has to be written
 * again before the coming pass. The order of writes therefore matters: the latest one for an end
 * stands.
 */
#include "ride/bike/MBikeRouteGuider.h"

#include <algorithm>

#include "engine/Log.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"

namespace quorin {

bool MBikeRouteGuider::Init(MBike* b, const std::optional<std::vector<int>>& lines,
                            const std::optional<std::vector<bool>>& directions, std::string* error) {
  bike = b;
  routeList.clear();
  dirList.clear();
  needSetNextRoute = false;
  if (lines && directions) {
    if (lines->size() != directions->size()) {
      if (error) *error = "FALTAL, ROUTE LIST AND DIRECTIONS DIFFER";
      engine::Log::Error("FALTAL, ROUTE LIST AND DIRECTIONS DIFFER");
      return false;
    }
    routeList = *lines;
    dirList = *directions;
    needSetNextRoute = true;
    if (!CheckRoute(error)) return false;
    // Runs before ConfigureAllRoute so that the list's own steps win where both write the same
    // road end.
    SetPrevRouteConnection();
  }
  nextIdx = 0;
  ConfigureAllRoute();
  return true;
}

bool MBikeRouteGuider::CheckRoute(std::string* error) const {
  RouteNet* net = bike && bike->bikeController ? bike->bikeController->routeNet : nullptr;
  auto fail = [&](const std::string& why) {
    engine::Log::Error(why);
    if (error) *error = why;
    return false;
  };
  if (!net) return fail("FALTAL, NO ROAD NETWORK");
  for (int i = 0; i < Count(); ++i) {
    engine::Log::Warning("i", i);
    engine::Log::Warning("routeList[i]", routeList[i]);
    if (!net->GetRouteById(routeList[i]))
      return fail("FALTAL, SERVER RETURN ERROR ROUTE : " + std::to_string(routeList[i]));
    if (net->isRouteForbidden(routeList[i], dirList[i])) return fail("FALTAL, ROUTE FORBIDEN");
  }
  for (int i = 0; i + 1 < Count(); ++i) {
    // Not null: the loop above has already looked up every road of the list.
    const CatmullRomSpline* road = net->GetRouteById(routeList[i]);
    const auto& links = dirList[i] ? road->forwardConnections : road->backwardConnections;
    bool found = std::any_of(links.begin(), links.end(), [&](const RouteConnection& c) {
      return c.toRoute && c.toRoute->id == routeList[i + 1];
    });
    if (!found)
      return fail("FALTAL, SERVER RETURN ERROR ROUTE : " + std::to_string(routeList[i]) + " - " +
                  std::to_string(routeList[i + 1]));
  }
  return true;
}

void MBikeRouteGuider::SetPrevRouteConnection() {
  RouteNet* net = bike && bike->bikeController ? bike->bikeController->routeNet : nullptr;
  if (!net || routeList.empty()) return;
  int a = routeList[0];
  // The walk leaves the first road by the end opposite to the ride, so a bike that turns round
  // there finds its way. Each pass joins one more road both ways, up to five, stopping where no
  // link leads to a road open in both directions.
  bool b = !dirList[0];
  for (int pass = 0; pass < 5; ++pass) {
    const CatmullRomSpline* road = net->GetRouteById(a);
    if (!road) return;
    const auto& links = b ? road->forwardConnections : road->backwardConnections;
    const RouteConnection* pick = nullptr;
    for (const RouteConnection& c : links) {
      if (c.toRoute && !net->isRouteForbidden(c.toRoute->id, true) &&
          !net->isRouteForbidden(c.toRoute->id, false)) {
        pick = &c;
        break;
      }
    }
    if (!pick) return;
    int p = pick->toRoute->id;
    bool pd = pick->toRouteDirection;
    bike->SetNextRouteMatrix(p, !pd, a, !b);
    bike->SetNextRouteMatrix(a, b, p, pd);
    a = p;
    b = pd;
  }
}

void MBikeRouteGuider::ConfigRouteOfIndex(int idx) {
  if (idx < 0) return;
  // 3 forward then 7 backward gives (3, true) -> (7, false) and the way back, (7, true) -> (3,
  // false). With an empty list Count() - 1 is -1, so `bike` is not touched.
  if (idx < Count() - 1) {
    int r0 = routeList[idx], r1 = routeList[idx + 1];
    bool d0 = dirList[idx], d1 = dirList[idx + 1];
    bike->SetNextRouteMatrix(r0, d0, r1, d1);
    bike->SetNextRouteMatrix(r1, !d1, r0, !d0);
  } else {
    nextIdx = std::max(0, Count() - 1);
  }
}

void MBikeRouteGuider::ConfigRouteToIndex(int idx) {
  ConfigRouteOfIndex(idx);
  // The junction after the next road is set too, before the bike reaches that road.
  ConfigRouteOfIndex(idx + 1);
  nextIdx = std::min(idx + 1, std::max(0, Count() - 1));
}

void MBikeRouteGuider::ConfigureAllRoute() {
  int saved = nextIdx;
  for (int i = 0; i < Count(); ++i) ConfigRouteToIndex(i);
  nextIdx = saved;
}

bool MBikeRouteGuider::NeedSetToNextRoute() {
  if (!needSetNextRoute) return false;
  if (nextIdx >= 0 && nextIdx < Count() - 1) {
    const CatumRomTracker* t = bike ? bike->Tracker() : nullptr;
    return t && t->route && t->route->id == routeList[nextIdx];
  }
  // The last road has no successor, and a list emptied by ManualSetNextRoute ends here too;
  // clearing the flag lets later calls return at once.
  needSetNextRoute = false;
  return false;
}

void MBikeRouteGuider::ConfigureRouteAccordingToCoach(int idx, int) {
  ConfigureAllRoute();
  for (int i = 0; i <= idx && i < Count(); ++i) ConfigRouteToIndex(i);
}

// Searches forward from `idx` only, so a road listed twice resolves to the pass still to come;
// `idx` comes back when the road is not found.
int MBikeRouteGuider::AdjustIndexOfRestore(int idx, int routeIdx) const {
  if (idx < 0) return idx;
  for (int i = idx; i < Count(); ++i)
    if (routeList[i] == routeIdx) return i;
  return idx;
}

void MBikeRouteGuider::ReConfigRouteToCurrentIdx() {
  // Copied because ConfigRouteToIndex sets nextIdx to i + 1, which would end a loop tested against
  // nextIdx after one step.
  int upTo = nextIdx;
  for (int i = 0; i < upTo; ++i) ConfigRouteToIndex(i);
}

void MBikeRouteGuider::ManualSetNextRoute(int lid, bool dir, int lid_next, bool dir_next) {
  if (bike) {
    bike->SetNextRouteMatrix(lid, dir, lid_next, dir_next);
    bike->SetNextRouteMatrix(lid_next, !dir_next, lid, !dir);
  }
  routeList.clear();
  dirList.clear();
}

}  // namespace quorin
