// Test support for the HTTP pipeline (used only by the *_test.cpp files of this folder): an
// environment with settable values and recorded hooks, and a fixture with a local API server and
// a local log server that the server settings point at.
//
//   class MyTest : public HttpTest {};
//   TEST_F(MyTest, X) { api.Route("GET", "/x", ...); SmartHTTP::GET(ApiUrl("/x"), ...); Wait(...); }
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/ServerConfig.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::http_test {

class TestEnvironment : public HttpEnvironment {
 public:
  std::mutex mutex;
  std::string language = "EN";
  bool languageThrows = false;
  int connectMode = 2;
  bool connectModeThrows = false;
  int64_t nid = 17;
  std::string token;
  std::string storedUserId = "1001";
  std::optional<uint32_t> userId = 1001u;
  bool guest = false;
  std::string version = "3.4.5";
  GameServerType region = GameServerType::Global;
  bool privacy = false;
  std::string scene = "Home";
  std::string shareId = "";
  int gameType = 0;
  // Recorded hooks.
  int hides = 0;
  int kicks = 0;
  std::vector<std::string> warnings;

  std::string Language() override {
    std::lock_guard l(mutex);
    if (languageThrows) throw std::runtime_error("no language yet");
    return language;
  }
  int ConnectMode() override {
    std::lock_guard l(mutex);
    if (connectModeThrows) throw std::runtime_error("no bridge yet");
    return connectMode;
  }
  int64_t LastLogNid() override { std::lock_guard l(mutex); return nid; }
  std::string ServerToken() override { std::lock_guard l(mutex); return token; }
  std::string StoredUserId() override { std::lock_guard l(mutex); return storedUserId; }
  std::optional<uint32_t> SignedInUserId() override { std::lock_guard l(mutex); return userId; }
  bool IsGuest() override { std::lock_guard l(mutex); return guest; }
  std::string DeviceId() override { return "0f8e2c44-6a1b-4c3d-9e5f-1a2b3c4d5e6f"; }
  std::string SessionId() override { return "5e1d7a90-2b3c-4d5e-8f90-a1b2c3d4e5f6"; }
  std::string ShowId() override { return "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d"; }
  std::string AppVersion() override { std::lock_guard l(mutex); return version; }
  GameServerType ServerRegion() override { std::lock_guard l(mutex); return region; }
  bool PrivacyAgreed() override { std::lock_guard l(mutex); return privacy; }
  DeviceFacts Device() override {
    DeviceFacts d;
    d.os = "Linux 6.1";
    d.deviceModel = "Bench rig";
    d.graphicsDeviceName = "None";
    d.graphicsDeviceVersion = "0";
    d.processorType = "x86-64";
    d.processorFrequencyMHz = 2400;
    d.processorCount = 8;
    d.systemMemoryMB = 16000;
    d.graphicsMemoryMB = 0;
    return d;
  }
  std::string ShareBehaviorId() override { std::lock_guard l(mutex); return shareId; }
  int GameType() override { std::lock_guard l(mutex); return gameType; }
  void HideBusyOverlay() override { ++hides; }
  void KickOffByHttp() override { ++kicks; }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  std::string GetText(const std::string& key) override { return key == "NetworkError" ? "网络错误" : ""; }
  std::string CurrentSceneName() override { std::lock_guard l(mutex); return scene; }
};

class HttpTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(api.Start());
    ASSERT_TRUE(logs.Start());
    engine::AppConfig::ResetOverrides();
    engine::AppConfig::Set("api_base_cn_test", api.BaseUrl());
    engine::AppConfig::Set("log_base_url", logs.BaseUrl());
    ServerConfig::SetServerType(ServerType::CN_TEST);
    env = std::make_shared<TestEnvironment>();
    HttpEnvironment::Set(env);
    api.Route("POST", "/api/v2/stuffs/error/log",
              [](const auto&) { return quorin::testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
  }
  void TearDown() override {
    engine::WebRequest::CancelAll();
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    HttpEnvironment::Set(nullptr);
    engine::AppConfig::ResetOverrides();
    ServerConfig::ResetServerType();
    api.Stop();
    logs.Stop();
    EngineTest::TearDown();
  }

  std::string ApiUrl(const std::string& path) const { return api.BaseUrl() + path; }
  // Steps the main loop until `done` or 10 wall seconds.
  bool Wait(const std::function<bool()>& done) { return loop().RunUntil(done, 10); }
  // Waits until the API server has received `n` error reports.
  bool WaitReports(size_t n) { return Wait([&] { return api.RequestsTo("/api/v2/stuffs/error/log").size() >= n; }); }
  size_t Reports() { return api.RequestsTo("/api/v2/stuffs/error/log").size(); }
  nlohmann::json LastReport() {
    auto r = api.LastRequest("/api/v2/stuffs/error/log");
    return r ? nlohmann::json::parse(r->body) : nlohmann::json();
  }
  // Runs an awaitable request in a routine and waits for its result (nothing after 10 s).
  template <typename T>
  std::optional<T> Await(engine::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    engine::StartDetached([](engine::Task<T> t, std::shared_ptr<std::optional<T>> o) -> engine::Task<void> {
      *o = co_await std::move(t);
    }(std::move(task), out));
    Wait([&] { return out->has_value(); });
    return *out;
  }
  // Steps the loop until every transfer, error reports included, has been called back.
  bool Drain() { return Wait([] { return engine::WebRequest::PendingCount() == 0; }); }

  quorin::testing::LocalHttpServer api;
  quorin::testing::LocalHttpServer logs;
  std::shared_ptr<TestEnvironment> env;
};

}  // namespace quorin::http_test
