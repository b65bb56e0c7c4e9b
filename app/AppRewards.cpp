#include "app/AppRewards.h"

#include "explore/MapAdventureStatus.h"

#include <nlohmann/json.hpp>

#include "account/pages/MyInfoUI.h"
#include "app/AppRide.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/image/Image.h"
#include "engine/plugins/activity/SimMainActivity.h"
#include "engine/plugins/pay/SimEventOrderPay.h"
#include "home/HomepageUI.h"
#include "home/previews/WebViewCommon.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "net/api/SocialApi.h"
#include "net/session/NetworkController.h"
#include "rewards/achievements/Achivements.h"
#include "rewards/avatars/AvatarManager.h"
#include "rewards/avatars/AvatarUI.h"
#include "rewards/levels/RiderLevels.h"
#include "rewards/medals/MedalController.h"
#include "rewards/medals/MedalManager.h"
#include "rewards/medals/MedalPages.h"
#include "rewards/pay/PayManager.h"
#include "rewards/tasks/TaskFinish.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "rewards/sponsor/AdSpaceManager.h"
#include "rewards/sponsor/AdSpceTip.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/SeriesManager.h"
#include "events/store/EventManager.h"
#include "engine/WebRequest.h"
#include "engine/text/Texts.h"
#include "ride/hud/GameUIControl.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin::app {
namespace {

// The ride's medal check: every frame once the driver's set-up is done and rules exist.
class MedalRideLink : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  void Update() override {
    if (!ride || !ride->driver || !ride->driver->finishInit) return;
    MedalManager* mm = MedalManager::Instance();
    if (mm && !mm->currentRuleDic.empty() && MedalController::instance) MedalController::instance->CheckGamingPopMedal();
  }
};

// Starts the tips once the driver is set up.
class SponsorTipStart : public engine::Component {
 public:
  void Arm(BikeManager* driver, AdSpceTip* t) {
    bm = driver;
    tip = t;
  }
  void Update() override {
    if (started || !bm || !bm->finishInit || !tip) return;
    started = true;
    tip->StartRide();
  }

 private:
  BikeManager* bm = nullptr;
  AdSpceTip* tip = nullptr;
  bool started = false;
};

// A road of the ride's route sampled once a metre in its own direction.
TipRoad SampleRoad(const CatmullRomSpline& road, bool forward) {
  TipRoad r;
  r.forward = forward;
  const int n = static_cast<int>(road.totalDistance());
  r.elevations.reserve(static_cast<size_t>(std::max(n, 0)));
  r.slopes.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int m = 0; m < n; ++m) {
    r.elevations.push_back(road.ElevationAt(static_cast<float>(m)));
    r.slopes.push_back(road.SlopeAt(static_cast<float>(m)));
  }
  return r;
}

void LoadPicture(const std::string& url, std::function<void(std::shared_ptr<engine::Sprite>)> done) {
  engine::WebRequest::Request req;
  req.url = url;
  req.timeoutSeconds = 0;
  engine::WebRequest::Send(std::move(req), [url, done](const engine::WebRequest::Response& r) {
    auto tex = r.Ok() ? engine::Texture2D::FromBytes(r.body, url) : nullptr;
    done(tex ? engine::Sprite::Create(tex, "Ad/" + url) : nullptr);
  });
}

// The sponsor banner and tips of an organised race, from the event and the sponsor record.
void JoinSponsorTips(RideComposition& ride) {
  BikeManager* bm = ride.driver;
  if (!bm || (bm->matchType != MatchType::Match && bm->matchType != MatchType::Competition) || !ride.display) return;
  auto* tip = AdSpceTip::Build(ride.display->gameObject());
  auto& h = tip->hooks;
  h.mode = [bm] { return bm->matchType; };
  h.race = [bm]() -> std::optional<AdSpceTip::Hooks::Race> {
    if (bm->matchType == MatchType::Competition) {
      // A series race: the leg's distance, its close and its allowed riding time.
      SeriesManager* sm = SeriesManager::Instance();
      if (!sm || !sm->selectedSeriesEventInfo) return std::nullopt;
      const auto& leg = *sm->selectedSeriesEventInfo;
      return AdSpceTip::Hooks::Race{leg.distance, leg.end_at * 1000, static_cast<float>(leg.duration)};
    }
    EventManager* em = EventManager::Instance();
    if (!em || !em->selectedInfo || !em->selectedInfo->matchInfo) return std::nullopt;
    const auto& e = *em->selectedInfo;
    return AdSpceTip::Hooks::Race{e.matchInfo->distance, (e.start_at + e.time) * 1000, 0};
  };
  // A series race's climbs and steep slopes come from the leg's route profile.
  h.seriesRoute = [] {
    const CompRouteDataMan& route = CompRouteDataMan::Instance();
    return AdSpceTip::Hooks::SeriesRoute{route.distances, route.elevations, route.slopes};
  };
  h.ridden = [bm] { return bm->statsData.AccumulateDistance(); };
  h.startRidingMs = [bm] { return bm->startRidingTime; };
  h.serverNowMs = [bm] { return bm->ServerNow(); };
  h.sceneLoaded = [bm] { return bm->finishInit; };
  h.tipUrl = [](int type) {
    auto* am = AdSpaceManager::Instance();
    return am ? am->TipUrl(type) : std::string();
  };
  h.naming = [] {
    auto* am = AdSpaceManager::Instance();
    return am ? am->GetTopImageUrl().value_or("") : std::string();
  };
  h.roads = [bm] {
    std::vector<TipRoad> roads;
    if (!bm->routeNet) return roads;
    for (size_t i = 0; i < bm->predefinedLines.size(); ++i)
      if (auto* road = bm->routeNet->GetRouteById(bm->predefinedLines[i]))
        roads.push_back(SampleRoad(*road, i < bm->routeDirs.size() ? bm->routeDirs[i] : true));
    return roads;
  };
  h.startDistance = [bm] { return static_cast<int>(bm->modeStartDistance.value_or(0)); };
  h.loadPicture = LoadPicture;
  // Started once the driver's set-up is done (the route is in place).
  ride.gameObject()->AddComponent<SponsorTipStart>()->Arm(bm, tip);
}

void OnRideBuilt(RideComposition& ride) {
  ride.gameObject()->AddComponent<MedalRideLink>()->ride = &ride;
  JoinSponsorTips(ride);
  // The upload answer's medals in the result style.
  auto accepted = std::move(ride.uploads.man.hooks.onSummaryAccepted);
  ride.uploads.man.hooks.onSummaryAccepted = [accepted](const nlohmann::json& d) {
    if (accepted) accepted(d);
    if (d.is_object() && d.contains("medals") && MedalController::instance)
      MedalController::instance->ShowMedals(d["medals"], false);
  };
}

void MakePresenters() {
  MedalController::Create();
  MedalShareUI::Create();
  PayManager::Create();
}

void RegisterPages() {
  Resources::RegisterTemplate("Pages/AvatarUI", [](engine::GameObject* parent) {
    auto* page = AvatarUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/MedalDetailsUI", [](engine::GameObject* parent) {
    auto* page = MedalDetailsUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/CareerUI", [](engine::GameObject* parent) {
    auto* page = CareerUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/RiderLevelsUI", [](engine::GameObject* parent) {
    auto* page = RiderLevelsUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"Avatar", "AvatarUI"}, {"MedalDetailsUI", "MedalDetailsUI"}, {"RiderLevels", "RiderLevelsUI"}, {"Career", "CareerUI"}});
  // The share card's built-in background.
  if (!Resources::LoadSprite(MedalShareUI::kBackground)) {
    auto tex = std::make_shared<engine::Texture2D>(engine::Image(64, 30, engine::Color32{24, 44, 120, 255}));
    Resources::SetSprite(MedalShareUI::kBackground, engine::Sprite::Create(tex, MedalShareUI::kBackground));
  }
}

}  // namespace

void InstallAppRewards() {
  MedalManager::Install();
  AvatarManager::Install();
  AdSpaceManager::Install();
  TaskFinish::Install();
  AchivementMan::Install();
  RegisterPages();

  // The presenters live on persistent objects made with the home scene.
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() == SceneFlow::kHomeScene) {
      MakePresenters();
      // Back home: the ride's sponsor record goes.
      if (auto* am = AdSpaceManager::Instance()) am->ClearData();
    }
    // On the way into a sponsored ride: its sponsor record, unless the entry has it already.
    if (scene.buildIndex() == SceneFlow::kRideLoadingScene)
      if (auto* am = AdSpaceManager::Instance(); am && am->NeedDownloadLoadingImage() && !am->adInfo) am->Request();
  });

  NetworkController::parseMedalRule = [](const nlohmann::json& rules) {
    if (auto* mm = MedalManager::Instance()) mm->ParseRule(rules);
  };
  SocialApi::socialHooks.showMedals = [](const std::vector<api::ReleasedMedal>& medals, bool inRide) {
    if (!MedalController::instance) return;
    nlohmann::json data = nlohmann::json::array();
    for (const auto& m : medals) data.push_back({{"mid", m.mid}, {"rid", m.rid}, {"name", m.name}});
    MedalController::instance->ShowMedals(data, inRide);
  };
  SocialApi::socialHooks.recordFileName = [] {
    auto* ride = RideComposition::current;
    if (!ride) return std::string();
    const std::string& full = ride->record.man.FullName();
    return full.substr(full.find_last_of('/') + 1);
  };
  EventApi::eventHooks.checkMatchOverPopMedal = [](bool firstPlace) {
    if (MedalController::instance) MedalController::instance->CheckMatchOverPopMedal(firstPlace);
  };
  // The explore medal reads the explored share of the explore map.
  MedalController::hooks.adventuredRate = []() -> std::optional<float> {
    auto* coverage = MapAdventureStatus::Instance();
    if (!coverage) return std::nullopt;
    return coverage->AdventuredRate();
  };
  MedalController::hooks.roomEid = [] {
    return EventApi::eventHooks.roomEventId ? EventApi::eventHooks.roomEventId() : int64_t{0};
  };
  MedalController::hooks.openShare = [](const api::MedalInfo& medal) {
    if (MedalShareUI::instance) MedalShareUI::instance->SetContent(medal);
  };
  // The explored share comes from the explore map's coverage model once a ride has one; until
  // then explore rules wait.
  HomepageUI::hooks.setAnisoLevel = [](int level) {
    if (MedalController::instance) MedalController::instance->SetAnisoLevel(level);
  };
  // Event orders of the web pages are paid through the main activity's payment bridge (on this
  // platform the simulated one).
  if (!engine::SimMainActivity::weChatPay) engine::SimEventOrderPay::Install();
  WebViewCommon::hooks.pay = [](const WebViewPay& o, std::function<void(const std::string&)> done) {
    PayManager* pm = PayManager::manager ? PayManager::manager : PayManager::Create();
    pm->AppWechatPay(o.prepayid, o.package, o.noncestr, o.timestamp, o.sign, o.appid, o.partnerid, std::move(done));
  };
  // A task's event: its detail, then the event page; an unknown one is told.
  TaskFinish::hooks.showEvent = [](int eid) {
    auto* net = NetworkController::manager;
    if (!net) return;
    net->GetEventInfo(
        eid, [] { if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MatchDetailUI); },
        [] { api::ApiCall::Toast(Tr("该比赛/团练不存在")); });
  };
  // The rider's information page: its second tab is the medal wall.
  MyInfoUI::hooks.fillTab = [](int tab, engine::GameObject* page) {
    if (tab != 1 || !page) return;
    MedalInfoUI::Build(page)->gameObject()->SetActive(true);
  };

  static bool rideJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
}

}  // namespace quorin::app
