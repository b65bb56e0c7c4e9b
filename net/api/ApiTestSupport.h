// Test support for the endpoint families (used only by this folder's *_test.cpp files): a local
// API server the settings point at, the root state object and the session, whose shared
// failure handler records its codes.
//
//   class EventApiTest : public api_test::ApiTest {};
//   TEST_F(EventApiTest, X) { Reply("/api/v2/match/event/4", R"({"code":200,"data":{}})"); ... }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Task.h"
#include "foundation/WarningAlert.h"
#include "shell/LoadingUI.h"
#include "engine/WebRequest.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/ServerConfig.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin::api_test {

using quorin::testing::LocalHttpServer;

class ApiTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = std::make_unique<quorin::testing::TempDataDir>();
    SceneFlow::ResetForTests();
    ASSERT_TRUE(api.Start());
    engine::AppConfig::Set("api_base_cn_test", api.BaseUrl());
    engine::AppConfig::Set("log_base_url", api.BaseUrl());
    ServerConfig::SetServerType(ServerType::CN_TEST);
    api.RoutePrefix("POST", "/api/v2/stuffs/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    api.RoutePrefix("POST", "/quorin/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    Resources::Clear();
    RegisterShellScenes();
    gc = Resources::Instantiate("Prefabs/GameController", nullptr)->GetComponent<GameController>();
    gc->serverToken = "api-token";
    gc->logined = true;
    gc->userInfo.id = 7;
    net = NetworkController::Create();
    loop().RunFrames(2);
    net->disconnectCallback = [this](int64_t code) { defaultFailures.push_back(code); };
  }
  void TearDown() override {
    engine::WebRequest::CancelAll();
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    EngineTest::TearDown();
    HttpEnvironment::Set(nullptr);
    engine::AppConfig::ResetOverrides();
    ServerConfig::ResetServerType();
    SceneFlow::ResetForTests();
    Resources::Clear();
    api.Stop();
    data.reset();
  }

  // Answers `method` on `path` with `body` (HTTP status `status`).
  void Reply(const std::string& method, const std::string& path, std::string body, int status = 200) {
    api.Route(method, path, [body, status](const auto&) { return LocalHttpServer::Reply::Json(body, status); });
  }
  // Answers with {"code":200,"data":data}.
  void ReplyData(const std::string& method, const std::string& path, const nlohmann::json& d) {
    Reply(method, path, nlohmann::json({{"code", 200}, {"data", d}}).dump());
  }
  bool Wait(const std::function<bool()>& done) { return loop().RunUntil(done, 10); }
  // Steps until every transfer (error reports included) was called back.
  bool Drain() { return Wait([] { return engine::WebRequest::PendingCount() == 0; }); }
  // The body of the last request on `path`, parsed.
  nlohmann::json LastBody(const std::string& path) {
    auto r = api.LastRequest(path);
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  }
  // The bytes of the last request on `path` as sent ("<none>" when there was no request).
  std::string LastBodyText(const std::string& path) {
    auto r = api.LastRequest(path);
    return r ? r->body : std::string("<none>");
  }
  size_t ErrorReports() { return api.RequestsTo("/api/v2/stuffs/error/log").size(); }
  // The busy overlay is on screen.
  bool Overlay() const { return gc->loadingUI && gc->loadingUI->Visible(); }
  // The full-screen warning's text while it is shown, else "".
  std::string ToastText() const {
    return gc->fullScreenWarningAlert->IsShown() ? gc->fullScreenWarningAlert->warningText->text : std::string();
  }
  // Runs an awaitable call to its end.
  template <typename T>
  T Run(engine::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    engine::StartDetached([](engine::Task<T> t, std::shared_ptr<std::optional<T>> o) -> engine::Task<void> {
      auto inner = std::move(t);
      *o = co_await inner;
    }(std::move(task), out));
    Wait([&] { return out->has_value(); });
    return out->value_or(T{});
  }

  std::unique_ptr<quorin::testing::TempDataDir> data;
  LocalHttpServer api;
  GameController* gc = nullptr;
  NetworkController* net = nullptr;
  std::vector<int64_t> defaultFailures;
};

}  // namespace quorin::api_test
