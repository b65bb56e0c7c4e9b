#include "app/AppGuide.h"

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "engine/Log.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
#include "explore/FreeRideMan.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "home/GameTestUI.h"
#include "home/HomepageUI.h"
#include "home/guide/GuideManager.h"
#include "home/guide/GuideOverlay.h"
#include "home/guide/GuideSteps.h"
#include "home/guide/HomeGuideUI.h"
#include "net/session/NetworkController.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "records/QuorinSTManager.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "workouts/guide/GuideDemoWorkouts.h"
#include "workouts/library/RecommendUI.h"
#include "workouts/music/MusicFreeRideUI.h"

namespace quorin::app {

namespace {

// The demo free ride: the harbour loop of the fixture world, in the free-ride store's detail
// form (its roads, map and the rider's rank block).
void RegisterDemoFreeRide() {
  nlohmann::json lines = nlohmann::json::array();
  for (int i = 0; i < 4; ++i) lines.push_back({{"id", 1 + i % 2}, {"dir", true}});
  nlohmann::json route = {{"lid", "8888"},
                          {"name", "Harbour loop"},
                          {"sid", 0},
                          {"type", "guide"},
                          {"distance", 0},
                          {"elevation", 12},
                          {"difficulty", 1},
                          {"map_id", LocalServices::kFixtureMapId},
                          {"rankInfo", {{"rank", 0}, {"time", 0}}},
                          {"lines", lines}};
  Resources::SetText(GuideManager::kDemoFreeRidePath, route.dump());
  GuideManager::demoLoaders[GuideManager::kDemoFreeRidePath] = [](const std::string&,
                                                                  const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::string("not a JSON object");
    auto lid = doc.find("lid");
    if (lid == doc.end() || !lid->is_string()) return std::string("lid: not a text");
    return FreeRideMan::Instance()->ParseFreeRideItemInfo(lid->get<std::string>(), doc);
  };
}

// The goal dialog of the music free ride being ridden, or nullptr.
GoalAlert* CurrentGoalAlert() {
  RideComposition* ride = RideComposition::current;
  engine::GameObject* go = ride ? ride->gameObject()->Find("MusicFreeRideUI") : nullptr;
  auto* page = go ? go->GetComponent<MusicFreeRideUI>() : nullptr;
  return page ? page->goalAlert : nullptr;
}

bool InGuide() {
  auto* gm = GuideManager::Get();
  return gm && gm->isInGuide;
}

}  // namespace

void InstallAppGuide() {
  // The demo workouts and classes load into the workout library's records when the root makes
  // the guide; the demo race goes into the event store.
  GuideDemoWorkouts::RegisterFiles();
  GuideDemoWorkouts::RegisterLoaders();
  RegisterDemoFreeRide();
  GuideManager::created = [](GuideManager& gm) {
    gm.links.switchCamera = [](int view) {
      if (BikeManager::manager && BikeManager::manager->cameraSwitcher)
        BikeManager::manager->cameraSwitcher->SwitchCamera(view);
    };
    // The music free ride's goal dialog: shown by the guide, then confirmed with its current
    // choice; the dialog runs `started` once the chosen class has started.
    gm.links.showGoalAlert = [] {
      if (GoalAlert* alert = CurrentGoalAlert()) alert->gameObject()->SetActive(true);
      else engine::Log::Warning("[Guide] no goal dialog in this ride");
    };
    gm.links.confirmGoalAlert = [](std::function<void()> started) {
      if (GoalAlert* alert = CurrentGoalAlert()) alert->ConfirmWithCallback(std::move(started));
      else engine::Log::Warning("[Guide] no goal dialog to confirm");
    };
    gm.links.fileEvent = [](const api::EventInfo& e) {
      EventManager* em = EventManager::Instance();
      if (!em) return;
      if (auto err = em->ParseOneEvent(e.raw); !err.empty())
        engine::Log::Warning("[Guide] the demo race was not filed: ", err);
    };
  };
  GuideManager::InstallSlot();
  RegisterGuideStepFiles();
  Resources::RegisterTemplate(
      "Pages/GuideUI", [](engine::GameObject* parent) { return GuideOverlay::Build(parent); });
  Resources::RegisterTemplate("Guide/TipImgBg",
                              [](engine::GameObject* parent) { return BuildTipImage(parent); });
  Resources::RegisterTemplate(
      "Guide/HomeGuide", [](engine::GameObject* parent) { return HomeGuideUI::Build(parent, 2); });
  // The guide result page hosts the questionnaire on its first page.
  Resources::RegisterTemplate("Pages/GameGuideResultUI", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("GameGuideResultUI", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    go->AddComponent<GameTestUI>();
    auto* result = go->AddComponent<GameGuideResultUI>();
    for (int i = 0; i < 2; ++i)
      result->pages.push_back(
          engine::GameObject::Create("Page" + std::to_string(i), go.get()).get());
    // The second page: the classes recommended by the answers.
    RecommendUI::Build(result->pages[1]);
    return go;
  });
  HomepageUI::hooks.showHomeGuide = [] { HomeGuideUI::Open(0); };
  // The new-rider challenge of the boot configuration, taken over each time the home page is
  // made after sign-in (the home page's one-frame-later duties).
  auto homeMade = HomepageUI::hooks.tryToRestoreRecordInIndex;
  HomepageUI::hooks.tryToRestoreRecordInIndex = [homeMade] {
    auto* gm = GuideManager::Get();
    if (auto* net = NetworkController::manager; gm && net)
      gm->newUserChallengeID = static_cast<int32_t>(net->bootConfig.newUserChallengeID);
    if (homeMade) homeMade();
  };

  auto& h = GuideOverlay::hooks;
  // The overlay's device button: the ride's menu on its equipment page.
  h.openDevicePage = [] {
    if (TrainingDataUI::instance) TrainingDataUI::instance->Open(TrainingDataUIType::EquipmentUI);
  };
  h.rideDriverExists = [] { return BikeManager::manager && BikeManager::manager->primaryBike; };
  h.forceQuitGame = [](std::function<void()> after) { Util::ForceQuitGame(std::move(after)); };
  h.closeMusic = [] { Util::CloseMusic(); };
  h.startToQuitGame = [] { Util::StartToQuitGame(); };
  h.activeSceneIndex = [] { return engine::SceneManager::ActiveScene().buildIndex(); };
  // Quitting a guide ride ends the guide without a report; nearby riders stay out of it.
  Util::QuitHooks().inGuide = [] {
    auto* gm = GuideManager::Get();
    return gm && gm->isInGuide;
  };
  Util::QuitHooks().finishGuideTask = [] {
    if (auto* o = GuideOverlay::Get()) o->ShowStep(-3);
  };
  // The demo race's control leaves the closing checks to the guide.
  ActivityCtrlMan::hooks.isInGuide = [] {
    auto* gm = GuideManager::Get();
    return gm && gm->isInGuide;
  };
  NetworkController::isInGuide = [] {
    auto* gm = GuideManager::Get();
    return gm && gm->isInGuide;
  };
  // A guide ride is stored as one, so that a crashed guide ride is not offered for resume.
  static bool manifestJoined = false;
  JoinManifestState(manifestJoined, [](RideManifest& m) {
    m.guideState = m.guideState || InGuide();
  });
  // The end of a workout or class closes the FTP, ERG, posture and score tasks.
  GameUIControl::guideFinish = [] {
    if (auto* gm = GuideManager::Get()) gm->CheckRideTaskFinish();
  };
  // A guide ride's display sets up its steps; the demo race does it from its race control.
  GameUIControl::displayStarted = [] {
    auto* gm = GuideManager::Get();
    auto* overlay = GuideOverlay::Get();
    if (!gm || !gm->isInGuide || !overlay) return;
    if (gm->links.matchType && gm->links.matchType() == MatchType::Match) {
      // The demo race times its steps once the real-time connection is up.
      gm->InitMatchGuide();
      return;
    }
    overlay->Restart();
    if (!gm->InitGameGuide()) engine::Log::Info("[Guide] this ride has no guide steps");
  };
}

}  // namespace quorin::app
