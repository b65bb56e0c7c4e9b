/*
 * Joins the explore ride and the free ride on a chosen route to the app's pages, ride scene,
 * record, upload, result pages and resume. InstallAppExplore does the wiring: it fills hooks and,
 * where a handler may already be set, keeps the earlier one and calls it from its own. During an
 * explore ride the chosen map and start point live in ExploreFreeRideMgr and the ridden spans in
 * MapAdventureStatus; summaries, manifests and replays read or refill those two. Free rides work
 * the same way from FreeRideMan's selectedInfo. The two EnterLocal functions drive the real pages
 * by clicks and wait on the main loop until a ride loads.
 */
#include "app/AppExplore.h"

#include <cmath>

#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreFreeRideUI.h"
#include "explore/ExploreFreeRideResultForRec.h"
#include "explore/ExploreGameUI.h"
#include "explore/ExploreResultUI.h"
#include "explore/ExploreLaunch.h"
#include "net/api/ApiCall.h"
#include "net/http/RequestUrl.h"
#include "explore/FreeRideMan.h"
#include "explore/FreeRideUI.h"
#include "explore/LegUpdateStatus.h"
#include "explore/MapAdventureStatus.h"
#include "explore/RideExploreRoads.h"
#include "home/HomepageUI.h"
#include "home/previews/IndexMapCtrl.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultSources.h"
#include "results/history/GameResultUIForRec.h"
#include "net/api/ContentApi.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RideConversion.h"
#include "records/upload/RideUploads.h"
#include "records/upload/UnfinishedRideCheck.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "workouts/launch/JoinEventManager.h"
#include "services/QuickJumpManager.h"

namespace quorin::app {

namespace {

using json = nlohmann::json;

// Each template is registered under "Pages/" plus the second name of its pair in the name table,
// so "FreeRide" leads to "Pages/FreeRideUI". The two spellings must stay in step.
void AddPages() {
  Resources::AddPageNames({{"FreeRide", "FreeRideUI"}, {"ExploreFreeRide", "ExploreFreeRideUI"}});
  Resources::RegisterTemplate("Pages/FreeRideUI", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("FreeRideUI", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    // The object is inactive while its component is added and built, and is switched on only when
    // Build has returned, so a half-built page is not shown.
    go->SetActive(false);
    go->AddComponent<FreeRideUI>()->Build();
    go->SetActive(true);
    return go;
  });
  Resources::RegisterTemplate("Pages/ExploreFreeRideUI", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("ExploreFreeRideUI", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    go->SetActive(false);
    go->AddComponent<ExploreFreeRideUI>()->Build();
    go->SetActive(true);
    return go;
  });
}

// Without a GameController the answer is false, so callers need no null check of their own.
bool IsExplore() {
  auto* gc = GameController::manager;
  return gc && gc->CurMatchType() == MatchType::ExploreFreeRide;
}

// The explore ride's parts on a ride scene: the trackers' driver, a last ride's start place.
void OnRideBuilt(RideComposition& ride) {
  // Runs for every ride that is built, so it leaves at once in other modes and when the ride has
  // no driver yet.
  if (!IsExplore() || !ride.driver) return;
  auto* mgr = ExploreFreeRideMgr::Instance();
  // An unknown start point leaves the driver's directions and start distance as they were; the
  // trackers below are added either way.
  if (const auto* p = mgr->GetStartPointInfoBySid(mgr->CurSid())) {
    ride.driver->routeDirs = {p->dir};
    // Only a point of type 2, the place where a last ride ended, brings its own distance along the
    // road. Other types set the direction alone.
    if (p->type == 2) ride.driver->modeStartDistance = static_cast<float>(p->distance);
  }
  auto* d = ride.gameObject()->AddComponent<ExploreRideDriver>();
  d->driver = ride.driver;
  MapAdventureStatus::Instance()->Init();
}

// The explore members of a ride summary, from the coverage model.
void ExploreMembers(nlohmann::ordered_json& out) {
  // Shared by the live summary and by the conversion of a saved ride; both need the coverage model
  // to hold this ride's spans when it is called.
  auto* cov = MapAdventureStatus::Instance();
  nlohmann::ordered_json roads = nlohmann::ordered_json::array();
  // Roads with an id of 0 or below, or with 0.001 or less adventured, are left out. The backward
  // value is turned round against the road's length: on a road 1000 long, a model value of 700 is
  // written as 300.
  for (const auto& r : cov->roads_)
    if (r.id > 0 && std::fabs(r.adventuredDistance) > 1e-3f)
      roads.push_back({{"lid", r.id},
                       {"forwardDistance", r.forwardDistance},
                       {"backwardDistance", r.totalDistance - r.backwardDistance},
                       {"adventuredDistance", r.adventuredDistance}});
  nlohmann::ordered_json spans = nlohmann::ordered_json::array();
  for (const auto& s : cov->roadListByTime)
    spans.push_back({{"lid", s.lid}, {"dir", s.dir}, {"minDistance", s.minDistance}, {"maxDistance", s.maxDistance}});
  out["ExploreFreeRide"] = roads;
  out["riding_routes"] = spans;
  out["lastPoint"] = {{"id", cov->currentRoadId}, {"dir", cov->currentDirection}, {"pos", cov->currentDistance}};
  // The legs are worked out last and inside a try, so an exception there costs only exploreEids;
  // the roads, spans and last point are already in the summary. GetNearLegInfo has to run before
  // roadList is read, and an empty list writes no member at all.
  try {
    auto* legs = LegUpdateStatus::Instance();
    legs->GetNearLegInfo();
    if (!legs->roadList.empty()) out["exploreEids"] = legs->roadList;
  } catch (const std::exception& e) {
    engine::Log::Warning("[Explore] stages passed: ", e.what());
  }
}

void CompleteSummary(RidingRecord::Inputs& in) {
  if (in.matchType == MatchType::ExploreFreeRide) ExploreMembers(in.exploreMembers);
}

// Puts an explore ride's map and starting point back from its manifest.
bool RestoreExploreSelection(const RideManifest& m) {
  // The kept map must be a JSON object that parses; otherwise nothing in the manager is touched.
  // After that the detail and the start point id are both set, and the result says whether that id
  // names a point of the map. A false from this last check therefore still leaves the new
  // selection in place.
  api::ExploreFreeRideMapDetail d;
  const std::string err = m.exploreMapInfo.is_object() ? api::ParseExploreMapDetail(m.exploreMapInfo, d) : "no map kept";
  if (!err.empty()) {
    engine::Log::Warning("[Explore] the saved ride's map cannot be read: ", err);
    return false;
  }
  auto* mgr = ExploreFreeRideMgr::Instance();
  mgr->SetDetail(std::move(d));
  mgr->SetCurSid(static_cast<int32_t>(m.curSid));
  return mgr->GetStartPointInfoBySid(m.curSid) != nullptr;
}

// The positions of a resumed explore ride, replayed into the coverage model once its record
// is back.
class ExploreReplay : public engine::Component {
 public:
  // Set by the installer right after the component is added; Update does nothing while it is null.
  RideComposition* ride = nullptr;
  bool done = false;
  void Update() override {
    if (done || !ride || !IsExplore()) return;
    // The record may be restored some frames after the scene is built, so this looks again each
    // frame. Once the ride has started without a restored record there is nothing to replay, and
    // the component goes idle for good.
    if (ride->record.restored.outcome != RestoredRide::Outcome::Restored) {
      if (ride->rideStarted) done = true;
      return;
    }
    // Set before the replay, so the positions go into the model once even though Update keeps
    // being called.
    done = true;
    auto* cov = MapAdventureStatus::Instance();
    cov->Init();
    // Positions go in as they were recorded, first to last, through the same Update call that the
    // saved-ride conversion uses.
    for (const auto& p : ride->record.restored.positions)
      cov->Update(static_cast<int>(p.routeId), p.direction, p.roadDistance);
    engine::Log::Info("[Explore] coverage restored from ", ride->record.restored.positions.size(), " positions");
  }
};

// Keeps the main loop turning while it waits, so page loads and replies can arrive. Callers take
// false as the time having run out.
bool RunUntil(const std::function<bool()>& done, double seconds) { return engine::MainLoop::Get().RunUntil(done, seconds); }

bool RideLoading() {
  // True from the loading scene onwards, so a click on start counts as successful before the ride
  // itself exists.
  return RideComposition::current != nullptr ||
         engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRideLoadingScene;
}

template <typename T>
T* PageOf(UIPageType type) {
  // Null covers three cases: no UIManager, no such page, or a page without this component. That
  // lets callers poll it while the page is still loading.
  auto* go = UIManager::instance ? UIManager::instance->GetPage(type) : nullptr;
  return go ? go->GetComponent<T>() : nullptr;
}

// A free ride on a chosen route: the route's own id and length for the record, the finish
// check and the route's rank post.
void OnFreeRideDriver(RideComposition& ride) {
  auto* gc = GameController::manager;
  if (!gc || gc->CurMatchType() != MatchType::FreeRide) return;
  // A selected route may be left from an earlier choice, so it counts only when its roads equal
  // the controller's predefined lines in the same order: {12, 7} does not match {7, 12}.
  auto route = FreeRideMan::Instance()->selectedInfo;
  if (route && !route->lines.empty() && !route->Lid().empty() &&
      gc->predefinedLines == std::vector<int>(route->lines.begin(), route->lines.end())) {
    // The record and the upload each keep their own copy of the route id, and both must be set.
    // The goal distance is replaced only by a positive length.
    ride.record.ctx.freeRideLid = route->Lid();
    ride.uploads.freeRideLid = route->Lid();
    if (route->distance > 0) ride.goalDistance = route->distance;
  }
  // The rider's best on the route as it stands before this ride, however the ride was entered
  // (the routes page read it; home's start did not): the finish page calls a lap a best only
  // when it beats it.
  const std::string lid = ride.uploads.freeRideLid;
  // No route id means no ranking to ask for.
  if (lid.empty()) return;
  // The callback holds its own copy of the id and reaches FreeRideMan through its instance, so it
  // does not rely on this ride still existing when the reply comes. A failed request is only
  // logged.
  api::ApiCall::Get(
      std::string(RequestUrl::lineRankUrl) + "/" + RequestUrl::EscapePathText(lid) + "?period=all&score=0",
      [lid](const nlohmann::json& data) { return FreeRideMan::Instance()->ParseRankList(lid, data, false); },
      [](int64_t code) { engine::Log::Warning("[FreeRide] the route's ranks before the ride: ", code); });
}

// The explore panel of the finish page.
void ShowExploreResult(engine::GameObject* panel) {
  // The finish page is expected on the panel's parent; Build receives null when it is not there.
  auto* host = panel->parent();
  auto* page = host ? host->GetComponent<GameResultUI>() : nullptr;
  auto* ui = panel->GetComponent<ExploreResultUI>();
  // The content is built on the first showing and reused later, while Begin runs at every showing.
  if (!ui) {
    ui = panel->AddComponent<ExploreResultUI>();
    ui->Build(page);
  }
  ui->Begin();
}

// The route preview's minimap of map 9 (the loaded one of a downloadable world), shown.
void WithExploreMap(std::function<void(RouteMinMap*)> give) {
  // The callback gets the map at once, some frames later, or null, so callers must handle a late
  // answer and a missing map.
  auto* ctrl = IndexMapCtrl::instance;
  if (!ctrl) {
    give(nullptr);
    return;
  }
  const uint32_t id = SceneFlow::rideMaps.exploreMapId;
  if (!SceneFlow::IsZudadMap(id)) {
    ctrl->ShowMap(ExploreFreeRideMgr::kMapId);
    give(ctrl->GetMapController(ExploreFreeRideMgr::kMapId));
    return;
  }
  // When the downloaded map is already the one on show, it is handed over without loading it
  // again.
  if (ctrl->zudadMap && ctrl->ShownMap() == ctrl->zudadMap) {
    give(ctrl->zudadMap);
    return;
  }
  ctrl->StartCoroutine(ctrl->ShowMapForZudadBase(id, {}, {}));
  // The controller and callback are passed as parameters, not captured: the lambda is a temporary
  // that is gone once this statement ends, while parameters are copied into the coroutine's frame
  // and survive its waits.
  ctrl->StartCoroutine([](IndexMapCtrl* c, std::function<void(RouteMinMap*)> g) -> engine::Task<void> {
    // Waits at most 600 frames, about 10 seconds at 60 frames a second, then hands over whatever
    // is there, which may be null.
    for (int i = 0; i < 600 && !c->zudadMap; ++i) co_await engine::WaitFrames{1};
    g(c->zudadMap);
  }(ctrl, std::move(give)));
}

}  // namespace

// Goes through the same clicks as a rider, from home to the routes page to start. Any step that
// fails or times out returns false, and the line to `out` is written only on success.
bool EnterLocalRoute(const std::string& lid, std::ostream& out) {
  auto* home = HomepageUI::instance;
  if (!home || !home->freeRideBtn || !home->freeRideBtn->Click()) return false;
  FreeRideUI* page = nullptr;
  // The assignment inside the condition keeps the page pointer for the steps after the wait. Rows
  // are awaited too, since the page can exist before its list has arrived.
  if (!RunUntil([&] { return (page = PageOf<FreeRideUI>(UIPageType::FreeRide)) && !page->Rows().empty(); }, 10))
    return false;
  FreeRideItem* row = nullptr;
  for (auto* r : page->Rows())
    if (r->info && r->info->Lid() == lid) row = r;
  if (!row) return false;
  auto route = row->info;
  // The page opens on its first route, selected already: its row takes no second click.
  if (FreeRideMan::Instance()->selectedInfo != route && !row->button->Click()) return false;
  // Selecting a route is not enough; its roads must have arrived as well before the ride can use
  // them.
  if (!RunUntil([&] { return FreeRideMan::Instance()->selectedInfo == route && !route->lines.empty(); }, 10))
    return false;
  // Indexing creates an empty entry for an unknown id, which simply reads as not loaded yet. A
  // route whose ranking stays empty ends in false after 10 seconds.
  if (!RunUntil([&] { return !FreeRideMan::Instance()->freeRideRankDic[lid].empty(); }, 10)) return false;
  const std::string name = route->Name();
  const size_t ranks = FreeRideMan::Instance()->freeRideRankDic[lid].size();
  if (!page->startBtn->Click() || !RunUntil(RideLoading, 30)) return false;
  out << "free ride on route " << lid << " (" << name << ", " << route->lines.size() << " roads, " << ranks
      << " ranks listed)\n";
  return true;
}

bool EnterLocalExplore(std::ostream& out) {
  auto* home = HomepageUI::instance;
  if (!home || !home->exploreBtn || !home->exploreBtn->Click()) return false;
  ExploreFreeRideUI* page = nullptr;
  // A start point id of -1 means that none is chosen yet, so the wait covers the page, its icons
  // and a selected point.
  if (!RunUntil([&] {
        return (page = PageOf<ExploreFreeRideUI>(UIPageType::ExploreFreeRide)) && !page->allEnterTipIcons.empty() &&
               ExploreFreeRideMgr::Instance()->CurSid() != -1;
      },
                10))
    return false;
  auto* mgr = ExploreFreeRideMgr::Instance();
  const auto point = mgr->curSelectPoint;
  // Point and share are read before the start click, so the page is not touched once the ride is
  // loading.
  const std::string share = page->explorePre->text;
  if (!page->startBtn->Click() || !RunUntil(RideLoading, 30)) return false;
  out << "explore ride on " << (mgr->Detail() ? mgr->Detail()->map.name : "") << " (" << share << " explored) from "
      << (point ? point->name : "") << "\n";
  return true;
}

// The manager slots come first, because the hooks set below reach those managers through their
// Instance calls when they run.
void InstallAppExplore() {
  FreeRideMan::InstallSlot();
  ExploreFreeRideMgr::InstallSlot();
  MapAdventureStatus::InstallSlot();
  LegUpdateStatus::InstallSlot();
  SprintPointUpdateStatus::InstallSlot();
  LegUpdateStatus::InstallResultHooks();
  AddPages();
  LegUpdateStatus::recordFileName = [] {
    auto* ride = RideComposition::current;
    if (!ride) return std::string();
    const std::string& full = ride->record.man.FullName();
    // Keeps what follows the last slash: "rides/a.fit" gives "a.fit". Without a slash,
    // find_last_of returns npos, adding 1 wraps it to 0, and the whole name is kept.
    return full.substr(full.find_last_of('/') + 1);
  };
  // Gives a road's point count and length. The loaded route net is asked first; a road that
  // neither it nor the map's tracks know gives {0, 0}.
  ExploreFreeRideUI::roadLine = [](int roadId) -> std::pair<int, float> {
    auto* net = engine::GameObject::FindObject("RouteNet");
    auto* rn = net ? net->GetComponent<RouteNet>() : nullptr;
    auto* road = rn ? rn->GetRouteById(roadId) : nullptr;
    if (road && road->Loaded()) return {static_cast<int>(road->keyPointArray().size()), road->totalDistance()};
    // Without the world's roads the map's tracks give the length; ten points a road.
    if (auto* d = ExploreFreeRideMgr::Instance()->Detail())
      for (const auto& t : d->tracks)
        if (t.lid == roadId) return {10, static_cast<float>(t.totalDistance)};
    return {0, 0.f};
  };
  // The sources are looked up at each call, so one that is set after this install is still found.
  ExploreResultUI::hooks.stats = [] { return ResultSources::Get().stats ? ResultSources::Get().stats() : nullptr; };
  ExploreResultUI::hooks.distance = [] { return ResultSources::Get().distance ? ResultSources::Get().distance() : 0.f; };
  ExploreResultUI::hooks.weight = [] {
    auto* gc = GameController::manager;
    return gc ? static_cast<float>(gc->userInfo.weight) : 0.f;
  };
  ExploreResultUI::hooks.showAnalysis = [] {
    auto* gc = GameController::manager;
    return (BLEBridge::manager && BLEBridge::manager->IsShowCyclingAnalysis()) || (gc && gc->connectedVornaEco);
  };
  ExploreResultUI::hooks.roadTrace = [](int lid) { return ExploreFreeRideUI::roadLine(lid); };
  ExploreFreeRideUI::loadMap = WithExploreMap;
  ExploreFreeRideResultForRec::loadMap = WithExploreMap;
  GameResultUIForRec::hooks.exploreBody = [](engine::GameObject* host, const RecordDetailInfo& info) {
    // One body per host: it is built for the first record and only refilled for later ones.
    auto* body = host->GetComponent<ExploreFreeRideResultForRec>();
    if (!body) {
      body = host->AddComponent<ExploreFreeRideResultForRec>();
      body->Build();
    }
    body->Show(info);
    return true;
  };
  GameResultUIForRec::hooks.exploreShared = [](engine::GameObject* host) {
    if (auto* body = host->GetComponent<ExploreFreeRideResultForRec>()) body->HideBtns();
  };
  // The rider's stored rank on the ridden route, for the free ride's finish page.
  GameResultDataUI::hooks.routeRank = []() -> std::optional<std::pair<int, double>> {
    auto row = FreeRideMan::Instance()->selfRouteRankInfo;
    // A missing row or a rank below 1 means the rider has no rank on the route, and the page gets
    // nullopt.
    if (!row || row->rank < 1) return std::nullopt;
    return std::pair<int, double>{row->rank, row->time};
  };
  GameUIControl::templates["GameUI/ExploreGameUI"] = [](engine::GameObject* go) { go->AddComponent<ExploreGameUI>(); };
  HandleFreerideJumpMan::handle = [](const std::string& lid) { HandleFreeRideLink(lid); };
  HandleExploreFreerideJumpMan::handle = [] { HandleExploreLink(); };
  auto priorSummary = RideUploads::completeSummary;
  RideUploads::completeSummary = [priorSummary](RidingRecord::Inputs& in) {
    // The earlier handler fills its part first; the explore members are then added only for an
    // explore ride.
    if (priorSummary) priorSummary(in);
    CompleteSummary(in);
  };
  // A saved explore ride turned into an upload: its map back from the manifest, its positions
  // replayed into the coverage model, the summary's explore members from that replay.
  auto priorConvert = UnfinishedRideCheck::beforeConvert;
  UnfinishedRideCheck::beforeConvert = [priorConvert](const RideManifest& m) {
    if (priorConvert) priorConvert(m);
    if (m.matchType == MatchType::ExploreFreeRide && !RestoreExploreSelection(m))
      engine::Log::Warning("[Explore] the saved ride's map could not be put back");
  };
  RideConversion::hooks.begin = [](const RideConversion::Input& in) {
    auto* cov = MapAdventureStatus::Instance();
    // Cleared before the mode check, so converting a ride of another mode never feeds its
    // positions into the coverage model. The sequence is begin, then one call per position, then
    // complete.
    cov->replaying = false;
    if (in.type != MatchType::ExploreFreeRide) return;
    cov->Init();
    cov->replaying = true;
  };
  RideConversion::hooks.position = [](uint32_t road, bool dir, float metres) {
    auto* cov = MapAdventureStatus::Instance();
    if (cov->replaying) cov->Update(static_cast<int>(road), dir, metres);
  };
  RideConversion::hooks.complete = [](const RideConversion::Input& in, nlohmann::ordered_json& summary) {
    auto* cov = MapAdventureStatus::Instance();
    // Replaying ends here in every mode, before the members are read from the replayed model.
    cov->replaying = false;
    if (in.type == MatchType::ExploreFreeRide) ExploreMembers(summary);
  };

  static bool joined = false;
  // The handlers below wrap the ones before them, so joining twice would run them twice; each
  // explore ride would then get two ExploreReplay components, for example.
  if (joined) return;
  joined = true;
  auto priorBuilt = RideComposition::onBuilt;
  RideComposition::onBuilt = [priorBuilt](RideComposition& ride) {
    // Earlier joins run first, so the explore parts are added to a ride they have already
    // prepared.
    if (priorBuilt) priorBuilt(ride);
    OnRideBuilt(ride);
    if (IsExplore()) ride.gameObject()->AddComponent<ExploreReplay>()->ride = &ride;
  };
  auto priorDriver = RideComposition::onDriverInit;
  RideComposition::onDriverInit = [priorDriver](RideComposition& ride) {
    if (priorDriver) priorDriver(ride);
    OnFreeRideDriver(ride);
  };
  auto priorPanel = GameResultUI::hooks.showModePanel;
  GameResultUI::hooks.showModePanel = [priorPanel](MatchType t, engine::GameObject* panel) {
    // The explore panel is handled here alone; every other mode is passed to the earlier handler.
    if (t == MatchType::ExploreFreeRide) {
      ShowExploreResult(panel);
      return;
    }
    if (priorPanel) priorPanel(t, panel);
  };
  auto priorManifest = QuorinSTManager::hooks.manifestState;
  QuorinSTManager::hooks.manifestState = [priorManifest] {
    // The default state is used only when no earlier handler exists; otherwise this adds to what
    // that handler returned.
    RideManifest m = priorManifest ? priorManifest() : DefaultManifestState();
    // The chosen route's whole record (its roads and its turned and changed marks) for every
    // free ride that rides it, also once it went on as a relaxed ride after leaving the route.
    if (m.matchType == MatchType::FreeRide || m.matchType == MatchType::Relax || m.matchType == MatchType::MusicFreeRide)
      if (auto route = FreeRideMan::Instance()->selectedInfo; route && !route->lines.empty() && GameController::manager &&
          GameController::manager->predefinedLines == std::vector<int>(route->lines.begin(), route->lines.end()))
        m.freeRideInfo = json::parse(route->ToJson().dump());
    // A relaxed ride keeps its route (its roads are its caller's).
    if (m.matchType == MatchType::Relax)
      if (auto route = FreeRideMan::Instance()->selectedInfo; route && !route->lines.empty())
        m.freeRideInfo = json::parse(route->ToJson().dump());
    if (m.matchType == MatchType::ExploreFreeRide)
      if (auto* d = ExploreFreeRideMgr::Instance()->Detail()) {
        // The map and start point are the two things RestoreExploreSelection reads back on resume
        // or conversion, so they have to be written together.
        m.exploreMapInfo = json::parse(ExploreFreeRideMgr::DetailToJson(*d).dump());
        m.curSid = ExploreFreeRideMgr::Instance()->CurSid();
      }
    return m;
  };
  auto priorResume = resumeModeRide;
  resumeModeRide = [priorResume](const RideManifest& m) {
    if (m.matchType == MatchType::ExploreFreeRide) {
      // Refusing here ends the resume; the earlier handler is not asked about an explore ride.
      if (!RestoreExploreSelection(m)) return false;
      EnterExploreFreeRide({}, 1);  // the entry says the ride resumes
      return true;
    }
    if (m.matchType == MatchType::FreeRide)
      if (auto route = FreeRideItemInfo::FromJson(m.freeRideInfo); route && !route->lines.empty()) {
        // The route must be selected before the entry. A free ride whose saved route is missing or
        // has no roads skips this and falls to the earlier handler at the end.
        FreeRideMan::Instance()->selectedInfo = route;
        EnterFreeRide({});
        return true;
      }
    // A relaxed ride goes on as one from its saved route, its roads free; the entry says it
    // resumes.
    if (m.matchType == MatchType::Relax) {
      auto route = FreeRideItemInfo::FromJson(m.freeRideInfo);
      auto* launcher = JoinEventManager::Instance();
      // Unlike the free ride, a relaxed ride without a usable route is refused outright.
      if (!route || route->lines.empty() || !launcher) {
        engine::Log::Warning("[Home] the saved relaxed ride names no route; it is not resumed");
        return false;
      }
      // Emptying the lines leaves the roads free, while selectedInfo still holds the route. The
      // manifest's branch for relaxed rides checks only that route, so the resumed ride can be
      // saved with it again.
      if (auto* gc = GameController::manager) gc->predefinedLines.clear();
      FreeRideMan::Instance()->selectedInfo = route;
      launcher->EnterRelax(1, {});
      return true;
    }
    // Modes not taken above go to the earlier handler; with none set, the ride is not resumed.
    return priorResume ? priorResume(m) : false;
  };
}

}  // namespace quorin::app
