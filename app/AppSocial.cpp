#include "app/AppSocial.h"

#include "account/pages/DetailInfoUI.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/UiUtils.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "social/MyPageUI.h"
#include "social/SocialStore.h"
#include "social/UserPageUI.h"

#include <nlohmann/json.hpp>

namespace quorin::app {
namespace {

// The overlay canvas of the user page (kept across scenes).
void MakeOverlays() {
  if (UserPageUI::instance) return;
  auto go = engine::GameObject::Create("SocialOverlay");
  go->DontDestroyOnLoad();
  go->AddComponent<engine::ui::Canvas>()->sortingOrder = 40;
  UserPageUI::Create(go.get());
}

void RegisterPages() {
  Resources::RegisterTemplate("Pages/MyPageUI", [](engine::GameObject* parent) {
    auto* page = MyPageUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    table = nlohmann::json::parse(*text, nullptr, false);
    if (!table.is_object()) table = nlohmann::json::object();
  }
  table["MyPageUI"] = "MyPageUI";
  Resources::SetText("Pages/url", table.dump());
}

}  // namespace

void InstallAppSocial() {
  RegisterPages();
  UserPageStore::Reset();
  UiUtils::PageJumps jumps = UiUtils::GetPageJumps();
  jumps.showUserPage = [](int userId) {
    MakeOverlays();
    UserPageUI::Open(userId);
  };
  UiUtils::SetPageJumps(std::move(jumps));
  DetailInfoUI::hooks.selectMyPageList = [](int index) { UserPageStore::myPageSelectedIndex = index; };

  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() == SceneFlow::kHomeScene) MakeOverlays();
  });
}

}  // namespace quorin::app
