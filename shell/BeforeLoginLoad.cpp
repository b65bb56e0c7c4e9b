/*
 * Keeps the launcher object alive across scene changes, starts loading the login scene, and there
 * builds the root object with the guide overlay beneath it. The root is built only while
 * GameController::manager is null, so a return to the login scene reuses the existing one.
 */
#include "shell/BeforeLoginLoad.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "shell/GameController.h"
#include "shell/GuideUI.h"
#include "shell/Resources.h"

namespace quorin {

void BeforeLoginLoad::Awake() {
  engine::Log::Info("BeforeLoginLoad Awake");
  gameObject()->DontDestroyOnLoad();
}

void BeforeLoginLoad::Start() {
  engine::Log::Info("BeforeLoginLoad Start");
  StartCoroutine([]() -> engine::Task<void> {
    engine::SceneManager::LoadSceneAsync("Login");
    co_await engine::NextFrame();
    if (isStart) engine::Log::Info("isStart", isStart ? "True" : "False");
  }());
}

void GameIniter::Awake() {
  if (GameController::manager) return;  // back in the login scene after a logout
  auto root = Resources::Instantiate(gcPrefab, nullptr);
  if (!root) {
    engine::Log::Error("[Start] no root template ", gcPrefab);
    return;
  }
  auto guide = Resources::Instantiate("Pages/GuideUI", root.get());
  if (!guide) {
    engine::Log::Warning("[Start] no guide overlay template");
    return;
  }
  if (guide->parent() != root.get()) guide->SetParent(root.get());
  auto* gc = GameController::manager;
  if (!gc) return;
  // The condition looks the manager up on each call instead of capturing gc, so it answers false
  // once the manager is null.
  if (auto* overlay = guide->GetComponent<GuideUI>())
    overlay->showCondition = [] { return GameController::manager && GameController::manager->GuideShowCondition(); };
  gc->guideUI = guide.get();
}

}  // namespace quorin
