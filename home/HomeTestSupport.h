// Test support for the home pages (used only by this folder's *_test.cpp files): the local API
// server with the account and home content stand-ins, a signed-in rider, the root object, the
// session and the device hub, and the home scene as the app registers it.
//
//   class HomepageTest : public home_test::HomeTest {};
//   TEST_F(HomepageTest, X) { SaveMachine(0); ASSERT_TRUE(LoadHome()); ... }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "account/pages/LoginInHomePagePanel.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/AppConfig.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/StringExtension.h"
#include "home/HomeKit.h"
#include "home/HomeMessages.h"
#include "home/HomeScene.h"
#include "home/HomepageCtrl.h"
#include "home/HomepageMsgMan.h"
#include "home/HomepageUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "home/SportTypeUI.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/ServerConfig.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "local/servers/AccountServer.h"
#include "testing/EngineTest.h"
#include "local/servers/HomeContentServer.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin::home_test {

using quorin::testing::LocalHttpServer;

class HomeTest : public quorin::testing::EngineTest {
 protected:
  static inline const std::string kAccount = "home@quorin.test";

  void SetUp() override {
    EngineTest::SetUp();
    data = std::make_unique<quorin::testing::TempDataDir>();
    SceneFlow::ResetForTests();
    HomepageMsgMan::Reset();
    HomepageUI::hooks = {};
    HomepageUI::deviceGuideShown.clear();
    HomepageCtrl::hooks = {};
    RecentDevelopmentsItem::hooks = {};
    ASSERT_TRUE(http.Start());
    engine::AppConfig::Set("api_base_cn_test", http.BaseUrl());
    engine::AppConfig::Set("log_base_url", http.BaseUrl());
    ServerConfig::SetServerType(ServerType::CN_TEST);
    http.RoutePrefix("POST", "/api/v2/stuffs/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    http.RoutePrefix("POST", "/quorin/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    accounts = std::make_unique<quorin::testing::AccountServer>(http);
    uid = accounts->AddAccount(kAccount, StringExtension::ConvertToMD5("home-pass"), "Home Rider");
    accounts->EditProfile(kAccount, [](auto& p) {
      p.experience = 250;
      p.realName = "Home Rider";
    });
    home = std::make_unique<quorin::testing::HomeContentServer>(http);
    Resources::Clear();
    RegisterShellScenes();
    RegisterHomeScene();
    LoginInHomePagePanel::RegisterTemplate();
    gc = Resources::Instantiate("Prefabs/GameController", nullptr)->GetComponent<GameController>();
    gc->serverToken = SignIn();
    gc->logined = true;
    gc->userInfo.id = uid;
    net = NetworkController::Create();
    net->bootConfig.experienceLevels = {0, 100, 300, 600};
    auto hubGo = engine::GameObject::Create("BLEBridge");
    hubGo->DontDestroyOnLoad();
    hub = hubGo->AddComponent<BLEBridge>();
    BLEBridge::hooks.userId = [this] { return std::to_string(uid); };
    // As the app installs it: the endpoint families read the machine through the scene table.
    SceneFlow::connectMode = [] { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; };
    loop().RunFrames(2);
  }
  void TearDown() override {
    engine::WebRequest::CancelAll();
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    EngineTest::TearDown();
    BLEBridge::hooks.userId = {};
    HomepageUI::hooks = {};
    HomepageCtrl::hooks = {};
    RecentDevelopmentsItem::hooks = {};
    HomepageMsgMan::Reset();
    HttpEnvironment::Set(nullptr);
    engine::AppConfig::ResetOverrides();
    ServerConfig::ResetServerType();
    SceneFlow::ResetForTests();
    Resources::Clear();
    home.reset();
    accounts.reset();
    http.Stop();
    data.reset();
  }

  // Signs the account in on the local server and returns its token.
  std::string SignIn() {
    httplib::Client client("127.0.0.1", http.Port());
    nlohmann::json body{{"account", kAccount}, {"password", StringExtension::ConvertToMD5("home-pass")}};
    auto res = client.Post("/api/account/v1/login", body.dump(), "application/json");
    if (!res) return "";
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    return j.is_object() ? j["data"].value("token", "") : "";
  }
  // The rider chose `mode` on this device before.
  void SaveMachine(int mode) { engine::KeyValueStore::Get().SetInt("SportTypeMode" + std::to_string(uid), mode); }
  // Loads the home scene and steps until the home page shows the rider's data (or the sport
  // type page is up first).
  bool LoadHome() {
    engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    return loop().RunUntil([] { return (HomepageUI::instance && HomepageUI::instance->headerFills > 0) || SportTypeUI::instance; }, 10);
  }
  bool Wait(const std::function<bool()>& done, double seconds = 10) { return loop().RunUntil(done, seconds); }
  InfoConfirmAlert* Alert() { return gc->infoConfirmAlert; }
  bool AlertShows(const std::string& content) {
    return Alert()->IsShown() && Alert()->contentText->text == content;
  }

  std::unique_ptr<quorin::testing::TempDataDir> data;
  LocalHttpServer http;
  std::unique_ptr<quorin::testing::AccountServer> accounts;
  std::unique_ptr<quorin::testing::HomeContentServer> home;
  uint32_t uid = 0;
  GameController* gc = nullptr;
  NetworkController* net = nullptr;
  BLEBridge* hub = nullptr;
};

}  // namespace quorin::home_test
