#include "net/http/ServerConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/Log.h"

namespace quorin {
namespace {

class ServerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUORIN_SERVER_TYPE");
    unsetenv("QUORIN_API_BASE_CN_TEST");
    ServerConfig::ResetServerType();
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    unsetenv("QUORIN_SERVER_TYPE");
    unsetenv("QUORIN_API_BASE_CN_TEST");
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
  setenv("QUORIN_SERVER_TYPE", "CN_PROD", 1);
  EXPECT_FALSE(ServerConfig::CurrentServerType().has_value());
  EXPECT_EQ(ServerConfig::HttpReqUrl(), "");
  EXPECT_TRUE(engine::Log::CapturedContains("QUORIN_SERVER_TYPE=CN_PROD names no server environment"));
}

TEST_F(ServerConfigTest, EnvironmentAndAddressesAreSettings) {
  EXPECT_EQ(ServerConfig::CurrentServerType(), ServerType::CN_TEST);  // built-in default
  ServerConfig::ResetServerType();
  setenv("QUORIN_SERVER_TYPE", "9", 1);
  EXPECT_EQ(ServerConfig::CurrentServerType(), ServerType::CN_PREFORMAL);
  ServerConfig::SetServerType(ServerType::CN_TEST);
  setenv("QUORIN_API_BASE_CN_TEST", "http://127.0.0.1:8123/", 1);
  EXPECT_EQ(ServerConfig::HttpReqUrl(), "http://127.0.0.1:8123");
  EXPECT_EQ(ServerConfig::RegionName(GameServerType::Global), "global");
  EXPECT_EQ(ServerConfig::RegionName(GameServerType::China), "china");
}

}  // namespace
}  // namespace quorin
