/*
 * Registers how the shell's root object, guide page, launcher and login scenes are built, then has
 * SceneFlow add the home and ride loading scenes. The builders are stored as callbacks, so the
 * objects come into being when a template or scene is asked for. The root builder also fills the
 * GameController fields through which other code reaches the shared alerts and overlays.
 */
#include "shell/ShellScenes.h"

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/FinishAlert.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/InfoShowAlert.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/BeforeLoginLoad.h"
#include "shell/GameController.h"
#include "shell/GuideUI.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"

namespace quorin {

namespace {
// A function-local static exists from its first use, so the content may be set at any point, even
// before the scenes are registered. It is empty until then.
std::function<void()>& LoginSceneContent() {
  static std::function<void()> build;
  return build;
}
}  // namespace

void SetLoginSceneContent(std::function<void()> build) { LoginSceneContent() = std::move(build); }

void RegisterShellScenes() {
  Resources::RegisterTemplate("Prefabs/GameController", [](engine::GameObject*) {
    auto root = engine::GameObject::Create("GameController(Clone)");
    auto* gc = root->AddComponent<GameController>();
    // Must come before the canvas is made: only the instance that became the manager gets alerts,
    // and a second one returns bare.
    if (GameController::manager != gc) return root;  // a duplicate: it is on its way out
    auto canvas = engine::GameObject::Create("RootCanvas", root.get());
    canvas->AddComponent<engine::ui::Canvas>()->sortingOrder = 100;
    gc->loadingUI = LoadingUI::Create(canvas.get());
    gc->infoConfirmAlert = InfoConfirmAlert::Create(canvas.get());
    gc->longInfoConfirmAlert = InfoConfirmAlert::Create(canvas.get(), "LongInfoConfirmAlert", true);
    gc->largeInfoConfirmAlert = LargeInfoConfirmAlert::Create(canvas.get());
    gc->maxConfirmAlert = MaxConfirmAlert::Create(canvas.get());
    gc->fullScreenWarningAlert = WarningAlert::Create(canvas.get(), "FullScreenWarningAlert");
    gc->topWarningAlert = WarningAlert::Create(canvas.get(), "TopWarningAlert");
    // The top variant stands at the top of the screen, clear of a page's middle, its top edge
    // 24 below the screen's.
    gc->topWarningAlert->keepClear = false;
    if (auto* rt = engine::ui::RectTransform::Of(gc->topWarningAlert->gameObject())) {
      // Anchors and pivot share the top centre point, so the offset below is measured from the
      // screen's top edge to the alert's top edge.
      rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
      rt->SetAnchoredPosition({0, -24});
    }
    gc->infoShowAlert = InfoShowAlert::Create(canvas.get());
    gc->finishAlert = FinishAlert::Create(canvas.get());
    gc->topPanel = engine::GameObject::Create("TopPanel", canvas.get()).get();
    auto tss = engine::GameObject::Create("TssDescription", canvas.get());
    tss->SetActive(false);
    gc->tssDescriptionGo = tss.get();
    engine::GameObject::Create("I18N", root.get())->AddComponent<I18N>();
    return root;
  });
  Resources::RegisterTemplate("Pages/GuideUI", [](engine::GameObject* parent) {
    auto guide = engine::GameObject::Create("GuideUI", parent);
    guide->AddComponent<GuideUI>();
    return guide;
  });
  engine::SceneManager::Register(0, "Launcher", [] {
    engine::GameObject::Create("BeforeLoginLoad")->AddComponent<BeforeLoginLoad>();
  });
  engine::SceneManager::Register(1, "Login", [] {
    engine::GameObject::Create("GameIniter")->AddComponent<GameIniter>();
    // Read when the scene is built, not when it is registered, so content set after
    // RegisterShellScenes still takes effect. Without content the scene holds just the GameIniter.
    if (LoginSceneContent()) LoginSceneContent()();
  });
  SceneFlow::RegisterScenes();
}

}  // namespace quorin
