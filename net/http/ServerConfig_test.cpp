#include "net/http/ServerConfig.h"
#include "shell/GameController.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include <set>

#include "engine/Log.h"

namespace quorin {
namespace {

class ServerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppConfig::ResetOverrides();
    ServerConfig::ResetServerType();
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    engine::AppConfig::ResetOverrides();
    ServerConfig::ResetServerType();
  }
};

TEST_F(ServerConfigTest, EveryEnvironmentHasItsOwnAddress) {
  std::set<std::string> bases;
  for (int i = 0; i < ServerConfig::kServerTypeCount; ++i) {
    std::string base = ServerConfig::GetServerBaseUrl(static_cast<ServerType>(i));
    EXPECT_TRUE(base.rfind("http", 0) == 0 && base.back() != '/') << base;
    bases.insert(base);
    EXPECT_EQ(ServerConfig::ParseServerType(ServerConfig::ServerTypeName(static_cast<ServerType>(i))),
              static_cast<ServerType>(i));
  }
  EXPECT_EQ(bases.size(), 12u);
  EXPECT_NE(ServerConfig::LogBaseUrl(), ServerConfig::GetServerBaseUrl(ServerType::CN_TEST));
}

TEST_F(ServerConfigTest, OutOfRangeEnvironmentIsAnErrorNotAnotherServer) {
  for (int v : {12, -1, 1000}) {
    EXPECT_EQ(ServerConfig::GetServerBaseUrl(static_cast<ServerType>(v)), "") << v;
    EXPECT_FALSE(ServerConfig::ParseServerType(std::to_string(v)).has_value()) << v;
  }
  EXPECT_TRUE(engine::Log::CapturedContains("does not exist"));
  engine::AppConfig::Set("server_type", "CN_PROD");
  EXPECT_FALSE(ServerConfig::CurrentServerType().has_value());
  EXPECT_EQ(ServerConfig::HttpReqUrl(), "");
  EXPECT_TRUE(engine::Log::CapturedContains("server_type=CN_PROD names no server environment"));
}

TEST_F(ServerConfigTest, ABadSettingIsLoggedOnceUntilAGoodOneIsRead) {
  auto reports = [] {
    int n = 0;
    for (const auto& line : engine::Log::Captured()) n += line.find("server_type=nowhere") != std::string::npos;
    return n;
  };
  engine::AppConfig::Set("server_type", "nowhere");
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(ServerConfig::HttpReqUrl(), "");
  EXPECT_EQ(reports(), 1);
  engine::AppConfig::Set("server_type", "CN_TEST");
  EXPECT_TRUE(ServerConfig::CurrentServerType().has_value());
  engine::AppConfig::Set("server_type", "nowhere");
  EXPECT_FALSE(ServerConfig::CurrentServerType().has_value());
  EXPECT_EQ(reports(), 2);
}

TEST_F(ServerConfigTest, EnvironmentAndAddressesAreSettings) {
  EXPECT_EQ(ServerConfig::CurrentServerType(), ServerType::CN_TEST);  // built-in default
  engine::AppConfig::Set("server_type", "9");
  EXPECT_EQ(ServerConfig::CurrentServerType(), ServerType::CN_PREFORMAL);
  ServerConfig::SetServerType(ServerType::CN_TEST);
  engine::AppConfig::Set("api_base_cn_test", "http://127.0.0.1:8123/");
  EXPECT_EQ(ServerConfig::HttpReqUrl(), "http://127.0.0.1:8123");
  engine::AppConfig::Set("api_base_url", "http://127.0.0.1:8124");  // the app's local-services switch
  EXPECT_EQ(ServerConfig::HttpReqUrl(), "http://127.0.0.1:8124");
  EXPECT_EQ(ServerConfig::GetServerBaseUrl(ServerType::CN_TEST), "http://127.0.0.1:8123");
  EXPECT_EQ(ServerConfig::RegionName(GameServerType::Global), "global");
  EXPECT_EQ(ServerConfig::RegionName(GameServerType::China), "china");
}

}  // namespace
}  // namespace quorin
