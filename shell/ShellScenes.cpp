#include "shell/ShellScenes.h"

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "shell/BeforeLoginLoad.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/Resources.h"

namespace quorin {

void RegisterShellScenes() {
  Resources::RegisterTemplate("Prefabs/GameController", [](engine::GameObject*) {
    auto root = engine::GameObject::Create("GameController(Clone)");
    auto* gc = root->AddComponent<GameController>();
    if (GameController::manager != gc) return root;  // a duplicate: it is on its way out
    auto canvas = engine::GameObject::Create("RootCanvas", root.get());
    canvas->AddComponent<engine::ui::Canvas>()->sortingOrder = 100;
    gc->loadingUI = LoadingUI::Create(canvas.get());
    engine::GameObject::Create("I18N", root.get())->AddComponent<I18N>();
    return root;
  });
  engine::SceneManager::Register(0, "Launcher", [] {
    engine::GameObject::Create("BeforeLoginLoad")->AddComponent<BeforeLoginLoad>();
  });
  engine::SceneManager::Register(1, "Login", [] {
    engine::GameObject::Create("GameIniter")->AddComponent<GameIniter>();
  });
}

}  // namespace quorin
