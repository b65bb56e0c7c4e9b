/*
 * Checks how a setting's value is chosen, converted, listed and read from the command line, then
 * how the data folder and the memory size follow their settings. The settings are shared by the
 * whole process, so the fixture takes back the overrides and the variables set through its helper
 * after each test. Registered defaults stay, so the tests that register use keys of their own.
 */
#include "engine/AppConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/storage/Paths.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

class AppConfigTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& name : envSet_) ::unsetenv(name.c_str());
    AppConfig::ResetOverrides();
  }
  // Takes the setting's key, not the variable's name, and notes the name for TearDown, which
  // removes the variable rather than restoring an earlier value.
  void SetEnv(const std::string& key, const std::string& value) {
    std::string name = AppConfig::EnvName(key);
    ::setenv(name.c_str(), value.c_str(), 1);
    envSet_.push_back(name);
  }
  std::vector<std::string> envSet_;
};

TEST_F(AppConfigTest, SetBeatsEnvironmentBeatsDefault) {
  AppConfig::Register("test_base_url", "https://default.example");
  EXPECT_EQ(AppConfig::GetString("test_base_url"), "https://default.example");
  EXPECT_FALSE(AppConfig::IsOverridden("test_base_url"));
  SetEnv("test_base_url", "http://127.0.0.1:1");
  EXPECT_EQ(AppConfig::GetString("test_base_url"), "http://127.0.0.1:1");
  AppConfig::Set("test_base_url", "http://127.0.0.1:2");
  EXPECT_EQ(AppConfig::GetString("test_base_url"), "http://127.0.0.1:2");
  // Uncovers the environment's value (port 1), not the default, so the key still counts as
  // overridden.
  AppConfig::Unset("test_base_url");
  EXPECT_EQ(AppConfig::GetString("test_base_url"), "http://127.0.0.1:1");
  EXPECT_TRUE(AppConfig::IsOverridden("test_base_url"));
  EXPECT_EQ(AppConfig::GetString("test_never_registered"), "");
}

TEST_F(AppConfigTest, EnvironmentNames) {
  struct Case {
    const char* key;
    const char* env;
  } cases[] = {{"api_base_url", "QUORIN_API_BASE_URL"}, {"apiBaseUrl", "QUORIN_API_BASE_URL"},
               {"data_dir", "QUORIN_DATA_DIR"},          {"server.env-name", "QUORIN_SERVER_ENV_NAME"},
               {"log2Server", "QUORIN_LOG2_SERVER"}};
  // A capital after a lower-case letter or a digit starts a new word, a digit does not: log2Server
  // gives LOG2_SERVER.
  for (auto& c : cases) EXPECT_EQ(AppConfig::EnvName(c.key), c.env) << c.key;
}

TEST_F(AppConfigTest, NumbersAndSwitches) {
  AppConfig::RegisterNumber("test_timeout", 30);
  AppConfig::RegisterNumber("test_ratio", 0.25);
  AppConfig::Setting limit{"test_limit", 5.0};
  EXPECT_EQ(AppConfig::GetString("test_timeout"), "30");
  EXPECT_DOUBLE_EQ(AppConfig::GetNumber("test_ratio"), 0.25);
  EXPECT_EQ(limit.Int(), 5);
  AppConfig::SetNumber("test_ratio", 1.5);
  EXPECT_DOUBLE_EQ(AppConfig::GetNumber("test_ratio"), 1.5);

  Log::StartCapture();
  SetEnv("test_timeout", "12s");
  EXPECT_DOUBLE_EQ(AppConfig::GetNumber("test_timeout"), 30);  // not a number: the default
  EXPECT_TRUE(Log::CapturedContains("test_timeout"));
  Log::StopCapture();
  EXPECT_EQ(AppConfig::GetInt("test_unknown", 9), 9);

  struct Case {
    const char* text;
    bool expected;
  } cases[] = {{"1", true}, {"TRUE", true}, {"yes", true}, {"on", true}, {"0", false},
               {"false", false}, {"Off", false}, {"", false}, {"maybe", true}};  // "maybe": fallback
  // The fallback is true, so that an unknown word (true) can be told from the empty text (false).
  for (auto& c : cases) {
    AppConfig::Set("test_switch", c.text);
    EXPECT_EQ(AppConfig::GetBool("test_switch", true), c.expected) << c.text;
  }
}

TEST_F(AppConfigTest, SecretsAreMaskedInTheListing) {
  AppConfig::Setting key{"test_sign_key", "built-in-key", AppConfig::kSecret};
  AppConfig::Register("test_visible", "shown");
  EXPECT_EQ(key.Get(), "built-in-key");  // the code still reads the real value
  // The listing may also hold settings other code registered, so entries are found by key; without
  // the flags a missing entry would pass unnoticed.
  bool sawKey = false, sawVisible = false;
  for (auto& e : AppConfig::List()) {
    if (e.key == "test_sign_key") {
      sawKey = true;
      EXPECT_EQ(e.value, "***");
    }
    if (e.key == "test_visible") {
      sawVisible = true;
      EXPECT_EQ(e.value, "shown");
      EXPECT_EQ(e.source, "default");
    }
  }
  EXPECT_TRUE(sawKey && sawVisible);
}

TEST_F(AppConfigTest, CommandLineOverrides) {
  // The value starts after the first equals sign, so test_b gets x=y. An argument without one,
  // --verbose, is handed back, while --= with its empty key is dropped.
  const char* argv[] = {"quorin", "--set", "test_a=1", "--test-b=x=y", "ride.json", "--verbose", "--set=test_c=", "--="};
  auto rest = AppConfig::ApplyCommandLine(8, argv);
  EXPECT_EQ(rest, (std::vector<std::string>{"quorin", "ride.json", "--verbose"}));
  EXPECT_EQ(AppConfig::GetString("test_a"), "1");
  EXPECT_EQ(AppConfig::GetString("test_b"), "x=y");
  // GetString gives an empty text for an unset key too; only this tells an empty override from
  // none.
  EXPECT_TRUE(AppConfig::IsOverridden("test_c"));
  EXPECT_EQ(AppConfig::GetString("test_c"), "");
}

TEST_F(AppConfigTest, DataFolderFromSettingEnvironmentOrUserFolder) {
  quorin::testing::TempDataDir scratch;  // only as a place to point things at
  // The texts are copied since setenv and unsetenv may invalidate what getenv returned; afterwards
  // the pointers serve only to tell unset from empty.
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldEnv = std::getenv("QUORIN_DATA_DIR");
  std::string savedEnv = oldEnv ? oldEnv : "";

  // The sources are tried from weakest to strongest, so each must win over those still in place; a
  // leftover override would hide both variables.
  AppConfig::Unset("data_dir");
  ::unsetenv("QUORIN_DATA_DIR");
  ::setenv("XDG_DATA_HOME", (scratch.Root() + "/xdg").c_str(), 1);
  EXPECT_EQ(Paths::PersistentDataPath(), scratch.Root() + "/xdg/quorin");
  EXPECT_TRUE(fs::is_directory(scratch.Root() + "/xdg/quorin"));

  ::setenv("QUORIN_DATA_DIR", (scratch.Root() + "/env/").c_str(), 1);
  EXPECT_EQ(Paths::PersistentDataPath(), scratch.Root() + "/env");
  EXPECT_TRUE(fs::is_directory(scratch.Root() + "/env"));

  Paths::SetPersistentDataPath(scratch.Root() + "/set");
  EXPECT_EQ(Paths::PersistentDataPath(), scratch.Root() + "/set");
  EXPECT_EQ(Paths::DataSubfolder("1234"), scratch.Root() + "/set/1234");
  for (const char* bad : {"", ".", "..", "../x", "a/b"}) EXPECT_EQ(Paths::DataSubfolder(bad), "") << bad;

  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  if (oldEnv) ::setenv("QUORIN_DATA_DIR", savedEnv.c_str(), 1); else ::unsetenv("QUORIN_DATA_DIR");
}

TEST_F(AppConfigTest, TheMachinesMemoryIsTheSettingElseTheSystems) {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  // Widened before multiplying, as a 32-bit long could overflow: 2097152 pages of 4096 bytes give
  // 8192 MB. A failed sysconf returns -1 and gives 0.
  const int machine = pages > 0 && size > 0 ? static_cast<int>(static_cast<int64_t>(pages) * size / (1024 * 1024)) : 0;
  EXPECT_EQ(QualitySettings::SystemMemorySize(), machine);
  AppConfig::SetNumber("system_memory_mb", 3000);
  EXPECT_EQ(QualitySettings::SystemMemorySize(), 3000);
  AppConfig::Unset("system_memory_mb");
  EXPECT_EQ(QualitySettings::SystemMemorySize(), machine);
}

}  // namespace
}  // namespace quorin::engine
