#include "app/AppShowroom.h"

#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "home/previews/IndexPlayer.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/SceneFlow.h"

namespace quorin::app {
namespace {

ShowroomModels& Models() {
  static ShowroomModels models;
  return models;
}

// The home page's figure as the showroom's model list. The home scene has one figure; it
// stands for both sex values.
ShowroomModels* HomeModels() {
  IndexPlayer* player = IndexPlayer::manager;
  if (!player || player->normalBikeWhole.empty() || !player->normalBikeWhole.front()) return nullptr;
  ShowroomModels& m = Models();
  engine::GameObject* figure = player->normalBikeWhole.front();
  engine::GameObject* turned = player->bikeTransList.empty() ? figure : player->bikeTransList.front();
  MBikeStyle* style = MBikeStyle::Attach(figure, nullptr, 1);
  m.normalBikeWhole = {style, style};
  m.bikeTransList = {&turned->transform(), &turned->transform()};
  m.changeRowerRole = [player](bool) { player->ChangeRowerRole(); };
  return &m;
}

void BuildShowroom() {
  IndexPlayer* player = IndexPlayer::manager;
  if (!player || player->gameObject()->GetComponent<PlayerControl>()) return;
  auto* rotate = player->gameObject()->AddComponent<PlayerControl>();
  rotate->isTouch = true;  // the showroom's touch area is the whole screen behind the pages
}

}  // namespace

void InstallAppShowroom() {
  PlayerInit::indexPlayer = [] { return HomeModels(); };
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() != SceneFlow::kHomeScene) return;
    // After the home page's own figure is made (its set-up is posted on the same load).
    engine::MainLoop::Post([] { engine::MainLoop::Post([] { BuildShowroom(); }); });
  });
}

}  // namespace quorin::app
