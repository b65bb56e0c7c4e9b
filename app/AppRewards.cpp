#include "app/AppRewards.h"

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
#include "ride/driver/BikeManager.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"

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

void OnRideBuilt(RideComposition& ride) {
  ride.gameObject()->AddComponent<MedalRideLink>()->ride = &ride;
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
  Resources::RegisterTemplate("Pages/RiderLevelsUI", [](engine::GameObject* parent) {
    auto* page = RiderLevelsUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    table = nlohmann::json::parse(*text, nullptr, false);
    if (!table.is_object()) table = nlohmann::json::object();
  }
  table["Avatar"] = "AvatarUI";
  table["MedalDetailsUI"] = "MedalDetailsUI";
  table["RiderLevels"] = "RiderLevelsUI";
  Resources::SetText("Pages/url", table.dump());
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
  AchivementMan::Install();
  RegisterPages();

  // The presenters live on persistent objects made with the home scene.
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() == SceneFlow::kHomeScene) MakePresenters();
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
