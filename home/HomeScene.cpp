/*
 * Registers what the home scene needs before it can load: the data store's slot, the page table
 * entries, the page templates and the scene builder. Nothing is built at registration; the
 * templates and the scene run their lambdas later, when a page is shown or the scene is loaded. A
 * page is found in two steps, from its type name through the table to a template under "Pages/",
 * so both names must agree.
 */
#include "home/HomeScene.h"

#include <nlohmann/json.hpp>

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "home/GameTestUI.h"
#include "home/HomeKit.h"
#include "home/HomepageCtrl.h"
#include "home/HomepageMsgMan.h"
#include "home/HomepageUI.h"
#include "home/OptionsUI.h"
#include "home/SportTypeUI.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {

// Adds `entries` to the page table, keeping what other subsystems put there.
void MergePageTable(const nlohmann::json& entries) {
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    // Parsing without exceptions turns unreadable text into a discarded value, which is not an
    // object, so the table then starts empty.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) table = j;
  }
  for (auto& [k, v] : entries.items()) table[k] = v;
  Resources::SetText("Pages/url", table.dump());
}

template <typename T>
void Page(const std::string& templateName, const std::string& objectName) {
  // The name is captured by copy because the template runs long after this call has returned.
  Resources::RegisterTemplate("Pages/" + templateName, [objectName](engine::GameObject* parent) {
    auto go = engine::GameObject::Create(objectName, parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    go->AddComponent<T>();
    return go;
  });
}

}  // namespace

void RegisterHomeScene() {
  HomepageMsgMan::InstallSlot();
  MergePageTable({{"HomePage", "HomePage"}, {"SportType", "SportTypeUI"}, {"GameGuideResult", "GameGuideResultUI"}});
  Page<HomepageUI>("HomePage", "HomePage");
  Page<SportTypeUI>("SportTypeUI", "SportTypeUI");
  Page<GameTestUI>("GameGuideResultUI", "GameGuideResultUI");
  engine::SceneManager::Register(SceneFlow::kHomeScene, "Index", [] {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    // The page manager is added before the controller, which opens its pages through it; without a
    // manager ShowPage does nothing.
    canvas->AddComponent<UIManager>();
    engine::GameObject::Create("HomepageCtrl")->AddComponent<HomepageCtrl>();
  });
}

}  // namespace quorin
