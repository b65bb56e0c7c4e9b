/*
 * Runs the choice of the next road for the bike passed to Update, one frame at a time. Update
 * refetches the candidate roads when the road or direction changes, fills the buttons while the
 * bike is inside the selection window, and on the first frame outside it hands the chosen
 * candidate to the bike controller. Taps and shifter codes both end in Click, which only replaces
 * the static route. The road change has to be handled before the window test, because that test
 * reads the refreshed list flag.
 */
#include "ride/bike/RouteChanger.h"

#include "devices/zolo/ZOLOStatus.h"
#include "engine/Log.h"
#include "ride/bike/MBike.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
// The language text of the key "Enter " (the key itself without a language table).
std::string EnterText() {
  return Tr("Enter ");
}
}  // namespace

std::optional<NextRouteCandidate> RouteChanger::route;

std::string RouteChanger::NameOf(int id) const {
  return roadName ? roadName(id) : RoadNameId::GetRoadNameKeyById(id, 0);
}

// Distance is measured from the same end of the road in both directions, so in reverse the window
// lies at the low end. On a 2000 m road it runs from 1500 to 1950 m forward and from 500 down to
// 50 m in reverse, limits included.
bool RouteChanger::CanSelectRoute(const MBike* own) const {
  const CatumRomTracker* t = own ? own->Tracker() : nullptr;
  if (!t || !t->route || !hasRouteList) return false;
  const float total = t->route->totalDistance(), d = t->currentDistance;
  return own->Direction() ? total - 500 <= d && d <= total - 50 : 50 <= d && d <= 500;
}

// A bike without a context counts as Relax, so only a road forbidden in the opposite direction
// stops it from turning.
bool RouteChanger::CanRevertDirection(const MBike* own) {
  const CatumRomTracker* t = own ? own->Tracker() : nullptr;
  if (!t || !t->route) return false;
  RouteNet* net = t->net ? t->net : t->route->network;
  if (net && net->isRouteForbidden(t->route->id, !own->Direction())) return false;
  switch (own->context ? own->context->matchType : MatchType::Relax) {
    case MatchType::Competition:
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
    case MatchType::FitRoute:
      return false;
    default:
      return true;
  }
}

void RouteChanger::Update(MBike* own) {
  if (!own || !own->context || !own->bikeController) return;
  RideContext& ctx = *own->context;
  if (ctx.matchType == MatchType::Workout || ctx.matchType == MatchType::Match ||
      ctx.matchType == MatchType::DateRidingMatch)
    return;
  const CatumRomTracker* t = own->Tracker();
  if (!t || !t->route) return;
  const int roadId = t->route->id;
  if (roadId != prevRouteId || own->Direction() != prevDir) {
    auto list = own->bikeController->GetCandicateNextRoute();
    hasRouteList = list.has_value();
    routeList = list.value_or(std::vector<NextRouteCandidate>{});
    if (roadId != prevRouteId && !t->route->isConnectedRoad() && showToast)
      showToast(EnterText() + NameOf(roadId));
    prevRouteId = roadId;
    prevDir = own->Direction();
    // A choice made for the previous road or direction would otherwise be applied to this one by
    // the branch below.
    route.reset();
  }
  if (!CanSelectRoute(own)) {
    if (route) {
      engine::Log::Info("id : ", route->id);
      RouteNet* net = t->net ? t->net : t->route->network;
      RouteConnection next;
      if (net) next = net->GetNextRoute(own->bikeController, roadId, own->Direction());
      // Compares passbyId, the road entered first, because a candidate's id can name a road
      // further on. A choice that matches the way already set is not applied and calls no hook.
      if (!next.toRoute || next.toRoute->id != route->passbyId) {
        own->bikeController->ApplyNextRouteSelection(*route);
        if (ctx.matchType == MatchType::FreeRide && freeRideRouteDistance) {
          float restOfRoute = *freeRideRouteDistance - own->AccumulateDistance();
          float restOfRoad = own->Direction() ? t->route->totalDistance() - t->currentDistance
                                              : t->currentDistance;
          // The mode changes only if the free ride's route would have gone on past this road. With
          // a 3000 m route, 2600 m ridden and 49 m of road left, 400 > 49 switches to Relax; after
          // 2970 m only 30 m remain and the mode stays.
          if (restOfRoute > restOfRoad) {
            if (onFreeRideRouteChanged) onFreeRideRouteChanged();
            onFreeRideRouteChanged = nullptr;  // once
            if (ctx.changeMatchType)
              ctx.changeMatchType(MatchType::Relax);
            else
              ctx.matchType = MatchType::Relax;
          }
        }
        engine::Log::Info("Change route to ", route->id);
        if (onRouteApplied) onRouteApplied(route->id, route->direction);
      }
    }
    route.reset();
    shown = false;
    return;
  }
  shown = true;
  // A single candidate is no choice: the panel still counts as shown, but its buttons are inactive
  // and no default is set.
  const bool fill = routeList.size() >= 2;
  for (size_t i = 0; i < btns.size(); ++i) {
    ChooseRoadBtn& b = btns[i];
    b.active = fill && i < routeList.size();
    if (!b.active) continue;
    b.candidate = routeList[i];
    b.roadName = NameOf(routeList[i].id);
  }
  // Preselects the road the network would take anyway, but only while nothing is chosen, so a tap
  // is not overwritten on the next frame.
  if (!route && fill) {
    RouteNet* net = t->net ? t->net : t->route->network;
    RouteConnection next;
    if (net) next = net->GetNextRoute(own->bikeController, roadId, own->Direction());
    for (const ChooseRoadBtn& b : btns)
      if (b.active && next.toRoute && b.candidate.passbyId == next.toRoute->id) {
        route = b.candidate;
        break;
      }
  }
}

void RouteChanger::Click(int index) {
  if (index < 0 || index >= static_cast<int>(btns.size()) || !btns[index].active) return;
  route = btns[index].candidate;
}

int RouteChanger::FindSelectbtn() const {
  if (!route) return -1;
  for (size_t i = 0; i < btns.size(); ++i)
    if (btns[i].active && btns[i].candidate.id == route->id) return static_cast<int>(i);
  engine::Log::Warning("No selected button matches the current route.");
  return -1;
}

int RouteChanger::FindRightButton() const {
  int at = FindSelectbtn();
  if (at < 0) {
    engine::Log::Info("Current selected button not found.");
    return -1;
  }
  // Skips inactive buttons and does not wrap: with buttons 0 and 1 active and 1 chosen, the result
  // is -1 and the choice stays.
  for (size_t i = static_cast<size_t>(at) + 1; i < btns.size(); ++i)
    if (btns[i].active) return static_cast<int>(i);
  return -1;
}

int RouteChanger::FindLeftButton() const {
  int at = FindSelectbtn();
  if (at < 0) {
    engine::Log::Info("Current selected button not found.");
    return -1;
  }
  for (int i = at - 1; i >= 0; --i)
    if (btns[i].active) return i;
  return -1;
}

void RouteChanger::CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene,
                                        const ButtonEventData& event) {
  CheckZoloButtonEvent(ZOLOStatus::ZoloButtonClick(scene, event));
}

void RouteChanger::Subscribe(MessageHub& hub) {
  // A held token turns a second call into a no-op, so one press cannot move the choice twice. The
  // callback captures this, so the changer must keep its address while subscribed.
  if (zoloButtonToken) return;
  zoloButtonToken = hub.Subscribe<ZoloButtonEventMsg>([this](const ZoloButtonEventMsg& m) {
    CheckZoloButtonEvent(m.currentServerScene, m.buttoninfo);
  });
}

void RouteChanger::Unsubscribe(MessageHub& hub) {
  hub.Unsubscribe(zoloButtonToken);
  zoloButtonToken = {};
}

void RouteChanger::CheckZoloButtonEvent(int code) {
  // Buttons keep their active flag after the window is left, so the panel's visibility has to be
  // tested here.
  if (!shown) return;
  if (code == 9) {
    engine::Log::Info("TurnRight");
    int i = FindRightButton();
    if (i < 0) {
      engine::Log::Info("No active button found to the right.");
      return;
    }
    engine::Log::Info("TurnRight to button at index ", i);
    Click(i);
  } else if (code == 8) {
    engine::Log::Info("TurnLeft");
    int i = FindLeftButton();
    if (i < 0) {
      engine::Log::Info("No active button found to the left.");
      return;
    }
    engine::Log::Info("TurnLeft to button at index ", i);
    Click(i);
  }
}

}  // namespace quorin
