#include "app/AppPreviews.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/desktop/GtkWebView.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/activity/SimMainActivity.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/plugins/pay/SimPay.h"
#include "engine/plugins/webview/SimWebView.h"
#include "home/previews/HelpCentre.h"
#include "home/previews/IndexMapCtrl.h"
#include "home/previews/IndexPlayer.h"
#include "home/previews/WebViewCommon.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "services/OutsideApps.h"
#include "engine/text/Texts.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"

namespace quorin {

using json = nlohmann::json;

namespace {

// The help pages in the page table of the UI manager (added to what is there).
void AddHelpPages() {
  json table = json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    auto j = json::parse(*text, nullptr, false);
    if (j.is_object()) table = j;
  }
  if (!table.contains("HelpIndex")) table["HelpIndex"] = "HelpIndex";
  if (!table.contains("Help")) table["Help"] = "Help";
  Resources::SetText("Pages/url", table.dump());
}

// A web address the desktop has no program for: one of the services' own pages shows in the
// app's web view; any other is said, with the address and a button that copies it.
void ShowLinkNotOpened(const std::string& url) {
  auto* gc = GameController::manager;
  if (WebViewCommon::IsAppPage(url) && WebViewCommon::instance) {
    WebViewCommon::instance->OpenAddress(url, nullptr);
    return;
  }
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[Links] no dialog to say the address could not be opened");
    return;
  }
  gc->infoConfirmAlert->ShowWithText(
      Tr("This link cannot be opened"), Tr("No program opens this address:\n{0}", url),
      [url] {
        Util::CopyText(url);
        if (auto* root = GameController::manager; root && root->fullScreenWarningAlert)
          root->fullScreenWarningAlert->Show(Tr("Copy successfully"));
      },
      {}, Tr("Copy"), Tr("Close"), ConfirmAlertType::Double, 20, 220);
}

// The root's page host: a hidden child of the root object.
void EnsureWebHost() {
  auto* gc = GameController::manager;
  if (!gc || gc->gameObject()->Find("WebViewCommon")) return;
  auto host = engine::GameObject::Create("WebViewCommon", gc->gameObject());
  host->AddComponent<WebViewCommon>();
  host->SetActive(false);
}

// The home scene's route preview (built-in minimaps for map 6 and the other built-in maps, the
// preview camera) and the rider's figure.
void BuildHomeScene() {
  if (!IndexMapCtrl::instance) {
    auto go = engine::GameObject::Create("IndexMapCtrl");
    auto* ctrl = go->AddComponent<IndexMapCtrl>();
    for (const char* name : {"MiniMap6", "MiniMapShared"}) {
      auto m = engine::GameObject::Create(name, go.get());
      auto* map = m->AddComponent<RouteMinMap>();
      auto cam = engine::GameObject::Create("MapCamera", m.get());
      map->mapCamera = cam->AddComponent<PreviewCamera>();
      auto start = engine::GameObject::Create("StartIcon", m.get());
      auto end = engine::GameObject::Create("EndIcon", m.get());
      start->SetActive(false);
      end->SetActive(false);
      map->startIcon = start.get();
      map->endIcon = end.get();
      m->SetActive(false);
      ctrl->mapList.push_back(map);
    }
    ctrl->indexMapCamera = engine::GameObject::Create("IndexMapCamera", go.get())->AddComponent<PreviewCamera>();
    // Its picture is what the pages copy (the series legs' map pictures).
    ctrl->indexMapCamera->targetTexture = std::make_shared<engine::render::RenderTexture>(
        320, 180, 24, engine::render::RenderTextureFormat::ARGB32, true);
    ctrl->mapCamera = engine::GameObject::Create("ExploreMapCamera", go.get())->AddComponent<PreviewCamera>();
  }
  if (!IndexPlayer::manager && !engine::GameObject::FindObject("IndexPlayer")) MakeRiderFigure("IndexPlayer", 1);
}

}  // namespace

namespace {
// The figure's skin materials, one per sex (its rider's colour tints them, and so do the
// appearance panels); they live as long as the figure.
struct FigureSkins : engine::Component {
  PlayerMaterial female, male;
};
}  // namespace

IndexPlayer* MakeRiderFigure(const char* name, int bikes) {
  auto go = engine::GameObject::Create(name);
  auto* player = go->AddComponent<IndexPlayer>();
  auto* skins = go->AddComponent<FigureSkins>();
  player->femaleMaterial = {&skins->female};
  player->maleMaterial = {&skins->male};
  player->selfCamera = engine::GameObject::Create("PlayerCamera", go.get())->AddComponent<engine::render::Camera>();
  player->selfCamera->SetEnabled(false);  // the figure's own camera does not take over the screen
  for (int i = 0; i < bikes; ++i) {
    auto bike = engine::GameObject::Create(bikes == 1 ? "Bike" : (i == 0 ? "BikeFemale" : "BikeMale"), go.get());
    player->normalBikeWhole.push_back(bike.get());
    player->bikeTransList.push_back(bike.get());
    if (bikes == 1 || i == 0) player->normalFBikeBody.push_back(engine::GameObject::Create("FemaleBody", bike.get()).get());
    if (bikes == 1 || i == 1) player->normalMBikeBody.push_back(engine::GameObject::Create("MaleBody", bike.get()).get());
  }
  for (const char* n : {"RowerFemale", "RowerMale"}) {
    auto r = engine::GameObject::Create(n, go.get());
    r->SetActive(false);
    player->normalRowerRole.push_back(r.get());
  }
  return player;
}

WebViewCommon* RootWebViewCommon() {
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  auto* host = gc->gameObject()->Find("WebViewCommon");
  return host ? host->GetComponent<WebViewCommon>() : nullptr;
}

void InstallAppPreviews() {
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    int index = scene.buildIndex();
    engine::MainLoop::Post([index] {
      EnsureWebHost();
      if (index == SceneFlow::kHomeScene) BuildHomeScene();
    });
  });
  // Templates, page table and plug-ins are put back on every call (tests clear them).
  HelpCentre::Install();
  AddHelpPages();
  if (!engine::PluginRegistry::Has(engine::SimPay::kClassName)) engine::SimPay::Install();
  if (!engine::PluginRegistry::Has(engine::SimMainActivity::kClassName)) engine::SimMainActivity::Install();
  if (!engine::PluginRegistry::Has(engine::SimGallery::kClassName)) engine::SimGallery::Install();
  // A person's run on a desktop shows pages in the WebKit view; everything else simulates it.
  if (!engine::GtkWebView::Installed()) engine::SimWebView::Install();
  Util::SetLinkNotOpened(ShowLinkNotOpened);
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A forced log-out (either kick path) closes the page with the rider's session.
  NetworkController::closeWebPage = [] {
    if (auto* host = WebViewCommon::instance) host->CloseRiraWebView();
  };
  engine::AppConfig::Register("web_bridge_hosts", "", 0,
                              "hosts (host[:port], comma-separated) whose pages may use the app bridge; empty: the API host");
  engine::AppConfig::Register("help_article_url", "https://mp.weixin.qq.com/", 0, "the page the help centre's thank-you opens");
}

}  // namespace quorin
