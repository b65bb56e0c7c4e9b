#include "ride/hud/map/MapDisplay.h"

#include <algorithm>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include <cmath>
#include "engine/ui/RectTransform.h"
#include "net/session/SessionRide.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RouteChanger.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/ChooseRoadBtn.h"
#include "ride/hud/map/CompetitionElevation.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/MiniMapUI.h"
#include "ride/hud/map/PoolManager.h"

namespace quorin {

void MapDisplay::Update() {
  // A real-route race has the whole route's profile in the middle; the strip of the world's
  // roads at the left would tell of roads the race does not ride.
  if (race && strip && race->measured && !race->hidden)
    if (engine::GameObject* holder = strip->gameObject()->parent(); holder && holder->activeSelf()) holder->SetActive(false);
  auto* bm = BikeManager::manager;
  auto* markers = BikeMapIconManager::manager;
  if (!bm) return;
  if (markers && !markers->bikeColl && bm->bikeColl) markers->bikeColl = bm->bikeColl;
  if (MBike* own = bm->primaryBike; own && ownLinked != own->bikeID && markers) {
    markers->TouchBikeIcon(own->bikeID, {}, nullptr, own, BikeMapIconStyle::Primary);
    ownLinked = own->bikeID;
  }
  // Nobody left, nobody new: the usual frame. The links follow the peers as they stood now; a
  // change made while they are followed is met at the next frame.
  if (matchedDriver_ == bm && matchedOwn_ == bm->primaryBike && matchedPeers_ == bm->peers.version()) return;
  matchedDriver_ = bm;
  matchedOwn_ = bm->primaryBike;
  matchedPeers_ = bm->peers.version();
  // The links and the peers are both ordered by id: one walk along both finds the links whose
  // peer left and the peers that take a link and have none.
  gone_.clear();
  fresh_.clear();
  auto link = linked.begin();
  for (const auto& [id, bike] : bm->peers.flat()) {
    while (link != linked.end() && *link < id) gone_.push_back(*link++);
    if (link != linked.end() && *link == id) ++link;
    else if (bike && bike != bm->primaryBike) fresh_.emplace_back(id, bike);
  }
  for (; link != linked.end(); ++link) gone_.push_back(*link);
  if (gone_.empty() && fresh_.empty()) return;
  // The markers in use, looked at once for every rider who left or came this frame (a crowd's
  // riders come and go by the dozen).
  BikeMapIconManager::MarkerIndex markerOf;
  if (markers) markerOf = markers->MarkersById();
  // Bikes that left: their icons stay where they were, silent.
  const uint64_t peersBefore = bm->peers.version();
  const MBike* ownBefore = bm->primaryBike;
  for (size_t k = 0; k < gone_.size(); ++k) {
    const uint32_t id = gone_[k];
    BreakLink(id, markerOf);
    Unlink(id);
    if (bm->peers.version() != peersBefore || bm->primaryBike != ownBefore) {
      // Breaking a link changed the peers: the links after it and the new peers are looked at
      // again against the peers as they are now.
      BreakLinksFrom(*bm, id, markerOf);
      LinkPeersFrom(*bm, 0, true, markers, markerOf);
      return;
    }
  }
  // New peers, each linked in the order of their ids.
  auto kept = linked.begin();
  for (size_t k = 0; k < fresh_.size(); ++k) {
    const auto [id, bike] = fresh_[k];
    while (kept != linked.end() && *kept < id) ++kept;
    kept = linked.insert(kept, id);
    LinkPeer(id, bike, markers, markerOf);
    if (bm->peers.version() != peersBefore || bm->primaryBike != ownBefore) {
      // Linking changed the peers: the walk goes on past this one through the peers as they are.
      if (id != UINT32_MAX) LinkPeersFrom(*bm, id + 1, false, markers, markerOf);
      return;
    }
  }
}

void MapDisplay::Unlink(uint32_t id) {
  auto at = std::lower_bound(linked.begin(), linked.end(), id);
  if (at != linked.end() && *at == id) linked.erase(at);
}

void MapDisplay::BreakLink(uint32_t id, BikeMapIconManager::MarkerIndex& markerOf) {
  if (panel && panel->miniMap) panel->miniMap->BreakBikeLink(id);
  if (BikeMapIcon* m = markerOf.Find(id)) m->BreakBikeLink();
}

void MapDisplay::LinkPeer(uint32_t id, MBike* bike, BikeMapIconManager* markers,
                          BikeMapIconManager::MarkerIndex& markerOf) {
  AddBikeIconMessage m;
  m.bike = bike;
  MapHub().Publish(m);
  if (markers) {
    BikeMapIcon* found = markerOf.Find(id);
    BikeMapIcon* icon = markers->LinkBikeIcon(id, found, bike);
    if (icon && !found) markerOf.Add(id, icon);
  }
}

void MapDisplay::BreakLinksFrom(const BikeManager& bm, uint32_t after, BikeMapIconManager::MarkerIndex& markerOf) {
  // The links above `after` whose peer is gone, one by one as the peers stand after each break.
  for (auto it = std::upper_bound(linked.begin(), linked.end(), after); it != linked.end();) {
    auto peer = bm.peers.find(*it);
    if (peer != bm.peers.end()) {
      ++it;
      continue;
    }
    const uint32_t id = *it;
    BreakLink(id, markerOf);
    Unlink(id);
    it = std::upper_bound(linked.begin(), linked.end(), id);
  }
}

void MapDisplay::LinkPeersFrom(const BikeManager& bm, uint32_t from, bool all, BikeMapIconManager* markers,
                               BikeMapIconManager::MarkerIndex& markerOf) {
  auto kept = std::lower_bound(linked.begin(), linked.end(), from);
  for (auto p = all ? bm.peers.begin() : bm.peers.lower_bound(from); p != bm.peers.end(); ++p) {
    const auto& [id, bike] = *p;
    while (kept != linked.end() && *kept < id) ++kept;
    if (!bike || bike == bm.primaryBike || (kept != linked.end() && *kept == id)) continue;
    kept = linked.insert(kept, id);
    LinkPeer(id, bike, markers, markerOf);
  }
}

void MapDisplay::OnDestroy() {
  if (reports) MapHub().Unsubscribe(reports);
  reports = {};
  if (ownsSceneIndex) MiniMapUI::sceneBuildIndex = nullptr;
}

MapDisplay* InstallRideMaps(GameUIControl& display, const RideMapsSetup& setup) {
  using engine::ui::RectTransform;
  engine::GameObject* holder = display.gameMapUI ? display.gameMapUI : display.gameObject();
  auto canvasObject = engine::GameObject::Create("MapCanvas", holder);
  canvasObject->AddComponent<engine::ui::Canvas>()->sortingOrder = 5;
  RectTransform::Of(canvasObject.get())->SetStretch();

  auto* maps = canvasObject->AddComponent<MapDisplay>();
  maps->panel = GameMapUI::Create(canvasObject.get());
  maps->panel->routeLength = setup.routeLength;
  if (setup.sceneBuildIndex) {
    maps->panel->sceneBuildIndex = setup.sceneBuildIndex;
    MiniMapUI::sceneBuildIndex = setup.sceneBuildIndex;
    maps->ownsSceneIndex = true;
  }

  // The elevation strip at the left, above the height of the live-data strip and the chart.
  auto stripHolder = engine::GameObject::Create("ElevationPanel", canvasObject.get());
  auto* sr = RectTransform::Of(stripHolder.get());
  sr->anchorMin = sr->anchorMax = sr->pivot = {0, 0};
  // As wide as the power chart under it, so the corner reads as one column.
  // A band over the profile holds its captions.
  sr->sizeDelta = {190, 66};
  sr->SetAnchoredPosition({24, 290});
  stripHolder->transform().SetLocalScale({2, 2, 1});
  stripHolder->AddComponent<engine::ui::Image>()->color = {0.06f, 0.07f, 0.09f, 0.9f};
  maps->strip = ElevationMap::Create(stripHolder.get(), {186, 50});
  RectTransform::Of(maps->strip->gameObject())->SetAnchoredPosition({0, -6});
  // What the strip is and how far it looks ahead, in its top corners (at half the holder's
  // scale, so they read at the size of the other small captions).
  auto caption = [&](const std::string& name, const std::string& text, engine::Vector2 corner,
                     engine::ui::TextAnchor align) {
    auto go = engine::GameObject::Create(name, stripHolder.get());
    go->transform().SetLocalScale({0.5f, 0.5f, 1});
    auto* rt = RectTransform::Of(go.get());
    rt->anchorMin = rt->anchorMax = rt->pivot = corner;
    rt->sizeDelta = {170, 24};
    rt->SetAnchoredPosition({corner.x > 0 ? -4.0f : 4.0f, -1});
    auto* t = go->AddComponent<engine::ui::Text>();
    t->text = text;
    t->fontSize = 16;
    t->alignment = align;
    t->color = {0.75f, 0.78f, 0.82f, 1};
    t->raycastTarget = false;
  };
  const int ahead = static_cast<int>(std::lround(maps->strip->mapLength * (1 - maps->strip->centerRate) / 50.0) * 50);
  caption("ElevationCaption", Tr("Elevation"), {0, 1}, engine::ui::TextAnchor::MiddleLeft);
  caption("ElevationAhead", Tr("Next {0} m", ahead), {1, 1}, engine::ui::TextAnchor::MiddleRight);
  maps->strip->roadList = setup.roadList;
  maps->panel->elevationMap = maps->strip;

  // The race elevation view of real-route races (it hides itself in every other ride).
  auto raceHolder = engine::GameObject::Create("CompetitionElevationPanel", canvasObject.get());
  auto* rr = RectTransform::Of(raceHolder.get());
  rr->anchorMin = rr->anchorMax = rr->pivot = {0.5f, 0};
  rr->sizeDelta = {600, 80};
  rr->SetAnchoredPosition({0, 160});  // a little clear of the live-data strip under it
  maps->race = CompetitionElevation::Create(raceHolder.get(), {600, 80}, 2048);
  // On a plate of its own with its name, as the elevation strip at the left (both hide with
  // the view outside real-route races).
  engine::GameObject* raceView = maps->race->gameObject();
  raceView->AddComponent<engine::ui::Image>()->color = {0.06f, 0.07f, 0.09f, 1};
  {
    auto go = engine::GameObject::Create("ElevationCaption", raceView);
    auto* rt = RectTransform::Of(go.get());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->sizeDelta = {200, 22};
    rt->SetAnchoredPosition({8, -2});
    auto* t = go->AddComponent<engine::ui::Text>();
    t->text = Tr("Elevation");
    t->fontSize = 14;
    t->alignment = engine::ui::TextAnchor::MiddleLeft;
    t->color = {0.75f, 0.78f, 0.82f, 1};
    t->raycastTarget = false;
  }

  if (setup.changer) {
    maps->roads = ChooseRoadPanel::Create(canvasObject.get(), setup.changer);
    auto before = setup.changer->onRouteApplied;
    setup.changer->onRouteApplied = [before](int id, bool direction) {
      if (before) before(id, direction);
      if (ElevationMap::instance) ElevationMap::instance->ResetAll();
    };
  }

  // The map panel's markers live with the ride scene under the bikes' parent.
  auto markers = engine::GameObject::Create("BikeMapIcons", display.gameObject());
  auto* manager = markers->AddComponent<BikeMapIconManager>();
  if (auto* bm = BikeManager::manager; bm && bm->bikeColl) manager->bikeColl = bm->bikeColl;
  maps->reports = MapHub().Subscribe<UpdateMapIconsMessage>([](const UpdateMapIconsMessage& m) {
    if (auto* icons = BikeMapIconManager::manager) icons->UpdateMapIcons(m.icons);
  });
  return maps;
}

}  // namespace quorin
