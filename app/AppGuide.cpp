#include "app/AppGuide.h"

#include "engine/Log.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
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
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "workouts/guide/GuideDemoWorkouts.h"
#include "workouts/library/RecommendUI.h"

namespace quorin::app {

void InstallAppGuide() {
  // The demo workouts and classes load into the workout library's records when the root makes
  // the guide; the demo race goes into the event store.
  GuideDemoWorkouts::RegisterFiles();
  GuideDemoWorkouts::RegisterLoaders();
  GuideManager::created = [](GuideManager& gm) {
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
