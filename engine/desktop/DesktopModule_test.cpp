#include "engine/desktop/DesktopModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/AppConfig.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

class DesktopModuleTest : public testing::EngineTest {};

TEST_F(DesktopModuleTest, IsFoundBesideTheAppOrWhereTheSettingSaysAndAFaultyOneSaysWhy) {
  // Without the setting: beside the executable, then an installed app's lib/quorin.
  AppConfig::Unset(DesktopModule::kSetting);
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
  const std::vector<std::string> places = DesktopModule::Candidates();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], (exe / desktop::kModuleFile).string());
  EXPECT_EQ(places[1], (exe.parent_path() / "lib" / "quorin" / desktop::kModuleFile).string());
  AppConfig::Set(DesktopModule::kSetting, "/opt/quorin/desktop.so");
  EXPECT_EQ(DesktopModule::Candidates(), std::vector<std::string>{"/opt/quorin/desktop.so"});

  std::string why;
  EXPECT_EQ(DesktopModule::LoadFrom("/nonexistent/libquorin_desktop_gtk.so", &why), nullptr);
  EXPECT_NE(why.find("/nonexistent/libquorin_desktop_gtk.so cannot be loaded"), std::string::npos) << why;
  const fs::path junk = fs::temp_directory_path() / ("quorin-not-a-module-" + std::to_string(::getpid()) + ".so");
  std::ofstream(junk) << "not a shared object";
  EXPECT_EQ(DesktopModule::LoadFrom(junk.string(), &why), nullptr);
  EXPECT_NE(why.find("cannot be loaded"), std::string::npos) << why;
  fs::remove(junk);

#if defined(QUORIN_DESKTOP_MODULE)
  // The build's own module loads, and is the one the search finds where the setting names it.
  desktop::Module* built = DesktopModule::LoadFrom(QUORIN_DESKTOP_MODULE, &why);
  ASSERT_NE(built, nullptr) << why;
  AppConfig::Set(DesktopModule::kSetting, QUORIN_DESKTOP_MODULE);
  EXPECT_EQ(DesktopModule::Load(&why), built) << why;
  EXPECT_TRUE(DesktopModule::Loaded());
  // It stays for the process, but a setting naming another place is not answered with it.
  AppConfig::Set(DesktopModule::kSetting, "/nonexistent/libquorin_desktop_gtk.so");
  EXPECT_EQ(DesktopModule::Load(&why), nullptr);
  EXPECT_EQ(why, "no desktop module at /nonexistent/libquorin_desktop_gtk.so");
  AppConfig::Set(DesktopModule::kSetting, QUORIN_DESKTOP_MODULE);
  EXPECT_EQ(DesktopModule::Load(&why), built) << why;
#endif
}

}  // namespace
}  // namespace quorin::engine
