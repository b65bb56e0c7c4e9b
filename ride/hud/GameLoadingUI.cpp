/*
 * Covers the way from a finished ride to the home scene with a loading page. The registered scene
 * builds a canvas carrying the component; its Start runs LoadingSequence, which picks a picture by
 * ride mode, then steps the bar through 0, 30, 60 and 100 while the home scene loads.
 */
#include "ride/hud/GameLoadingUI.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "net/pictures/PictureHolder.h"
#include "net/pictures/ServerImageHelper.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"

namespace quorin {

void GameLoadingUI::RegisterExitLoadingScene() {
  engine::SceneManager::Register(kExitLoadingScene, "ExitLoading", [] {
    auto go = engine::GameObject::Create("GameLoadingUI");
    go->AddComponent<engine::ui::Canvas>()->sortingOrder = 1000;
    go->AddComponent<GameLoadingUI>();
  });
}

// The listed modes go to the scene of their map; other modes, the rowing ones among them, fall to
// 4.
int GameLoadingUI::GetTargetSence(MatchType t) {
  switch (t) {
    case MatchType::Competition:
    case MatchType::FitRoute:
    case MatchType::TeamWorkout:
    case MatchType::Match:
    case MatchType::MusicTeam:
    case MatchType::MusicMatch:
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide:
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
      return SceneFlow::GetTargetSence(SceneFlow::GetTargetMap(t));
    default:
      return 4;
  }
}

void GameLoadingUI::Awake() {
  if (!slider) slider = engine::GameObject::Create("Slider", gameObject())->AddComponent<LoadingProgress>();
  if (!loadingPageImg) {
    auto page = engine::GameObject::Create("LoadingPage", gameObject());
    engine::ui::RectTransform::Of(page.get())->SetStretch();
    loadingPageImg = page->AddComponent<engine::ui::Image>();
    loadingPageImg->raycastTarget = false;
  }
}

void GameLoadingUI::Start() { StartCoroutine(LoadingSequence()); }

void GameLoadingUI::SetProgress(float per) {
  progressShown.push_back(per);
  if (slider) slider->SetProgress(per);
}

engine::Task<void> GameLoadingUI::LoadingSequence() {
  // The matchType hook comes first, then the controller; without both the ride counts as Relax and
  // gets a riding picture.
  MatchType t = matchType ? matchType()
                          : (GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax);
  bool rowing = t == MatchType::RowerRoomMatch || t == MatchType::FreeRow || t == MatchType::RowMusicWorkout;
  // After a ride that showed its sponsor's loading picture on the way in, the same picture.
  std::shared_ptr<engine::Sprite> sponsor = hooks.sponsorPicture ? hooks.sponsorPicture() : nullptr;
  const char* key = rowing ? "rowing" : "riding";
  const NetImageInfo* picture = nullptr;
  if (auto* gc = GameController::manager) {
    auto it = gc->loadingImageDic.find(key);
    // The pointer leads into the controller's map and is last used before the first co_await, so
    // later changes to the map do not matter.
    if (it != gc->loadingImageDic.end()) picture = &it->second;
  }
  // A sponsor's picture is for modes other than rowing and goes before the server's; with neither,
  // the error is logged and loading goes on.
  if (!rowing && sponsor) {
    PictureHolder::Show(loadingPageImg, sponsor);
  } else if (picture) {
    ServerImageHelper::Instance().UpdateSprite(ImageTarget::Of(loadingPageImg), picture->imageName, picture->url,
                                               picture->hash, "NetImageCache");
  } else {
    engine::Log::Error(rowing ? "没有rowing loading" : "没有riding loading");
  }
  // Runs after the choice and whichever branch was taken, so a rowing exit clears the sponsor too.
  if (hooks.clearSponsor) hooks.clearSponsor();
  SetProgress(0);
  // The ride's objects are gone with its scene; the headless engine holds no unused assets, so
  // one frame lets the destroyed objects go.
  engine::WaitFrames release{1};
  co_await release;
  SetProgress(30);
  engine::WaitSecondsRealtime pause{1.0};
  co_await pause;
  SetProgress(60);
  auto op = engine::SceneManager::LoadSceneAsync(kHomeScene);
  // A null op counts as loaded, so the wait ends instead of reading isDone through it.
  engine::WaitUntil loaded([op] { return !op || op->isDone; });
  co_await loaded;
  SetProgress(100);
}

}  // namespace quorin
