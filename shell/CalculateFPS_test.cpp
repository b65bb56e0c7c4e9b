#include "shell/CalculateFPS.h"

#include <gtest/gtest.h>

#include "testing/EngineTest.h"

namespace quorin {
namespace {

using Status = CalculateFPS::eFPSStatus;

class CalculateFPSTest : public testing::EngineTest {
 protected:
  CalculateFPS* Make() {
    obj = engine::GameObject::Create("CalculateFPS");
    auto* g = obj->AddComponent<CalculateFPS>();
    loop().RunFrame();
    return g;
  }
  void TearDown() override {
    obj.reset();
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> obj;
};

TEST_F(CalculateFPSTest, WindowsMoveTheStatusWithHysteresis) {
  struct Case {
    std::vector<float> windows;
    std::vector<Status> want;
  } cases[] = {
      // Three bad windows make it TooLow; it takes three good ones to re-evaluate.
      {{11, 11, 11, 25, 25, 25},
       {Status::Normal, Status::Normal, Status::TooLow, Status::TooLow, Status::TooLow, Status::Normal}},
      // From the start every good window re-evaluates: 15 Low, 19 Normal, exactly 18 Low.
      {{15, 19, 18, 12}, {Status::Low, Status::Normal, Status::Low, Status::Low}},
      // One bad window among good ones: the next good window re-evaluates.
      {{25, 11, 15}, {Status::Normal, Status::Normal, Status::Low}},
  };
  for (const auto& c : cases) {
    auto* g = Make();
    ASSERT_EQ(CalculateFPS::Instance, g);
    for (size_t i = 0; i < c.windows.size(); ++i) {
      g->OnWindow(c.windows[i]);
      EXPECT_EQ(g->curStatus, c.want[i]) << "window " << i << " at " << c.windows[i];
    }
    engine::GameObject::Destroy(obj.get());
    loop().RunFrame();
    EXPECT_EQ(CalculateFPS::Instance, nullptr);
  }
}

TEST_F(CalculateFPSTest, MeasuresUnscaledLoopTimeAndLimitsRiders) {
  auto* g = Make();
  // A second governor removes itself.
  auto other = engine::GameObject::Create("Other");
  other->AddComponent<CalculateFPS>();
  loop().RunFrame();
  EXPECT_EQ(other->GetComponent<CalculateFPS>(), nullptr);
  EXPECT_EQ(CalculateFPS::Instance, g);

  loop().SetFrameInterval(0.1);  // 10 frames a second
  loop().SetTimeScale(0);        // paused game time does not matter
  loop().RunFor(1.6);
  EXPECT_NEAR(g->Fps(), 10, 0.5);
  EXPECT_EQ(g->curStatus, Status::TooLow);
  EXPECT_FALSE(CalculateFPS::MayAddRider(0));
  EXPECT_NE(CalculateFPS::RideStatus(), 2);

  loop().SetFrameInterval(1 / 15.0);
  loop().RunFor(2.0);
  EXPECT_EQ(g->curStatus, Status::Low);
  EXPECT_TRUE(CalculateFPS::MayAddRider(20));   // up to 21 others
  EXPECT_FALSE(CalculateFPS::MayAddRider(21));
  EXPECT_NE(CalculateFPS::RideStatus(), 2);

  loop().SetFrameInterval(1 / 60.0);
  loop().RunFor(1.0);
  EXPECT_EQ(g->curStatus, Status::Normal);
  EXPECT_TRUE(CalculateFPS::MayAddRider(500));
  EXPECT_EQ(CalculateFPS::RideStatus(), 2);
}

TEST_F(CalculateFPSTest, ConfigurationReplacesThresholdsOrSwitchesTheGovernorOff) {
  auto* g = Make();
  g->ApplyConfig({{"PerformanceCfg", {{"enable", true}, {"minFPS", 20}, {"fpsGap", 10}, {"PeerCountAtMost", 5}}}});
  EXPECT_EQ(g->FPSMinThrehold, 20);
  EXPECT_EQ(g->FPSNormalGap, 10);
  EXPECT_EQ(g->PeerCountAtMost, 5);
  EXPECT_EQ(g->SpawnTimeGap, 1600);
  g->OnWindow(25);  // 20..30 is Low now
  EXPECT_EQ(g->curStatus, Status::Low);
  EXPECT_FALSE(CalculateFPS::MayAddRider(6));
  // An object without the configuration gives the defaults.
  g->ApplyConfig({{"Transform", nlohmann::json::object()}});
  EXPECT_EQ(g->FPSMinThrehold, 12);
  EXPECT_EQ(g->PeerCountAtMost, 20);

  // Loaded through the catalogue: "enable" false switches it off, and no limit applies after.
  CalculateFPS::loadConfig = [](const std::string& address, std::function<void(std::optional<std::string>)> done) {
    EXPECT_EQ(address, "Assets/_AB/PerfCfg/PerfCfg.prefab");
    done(R"({"PerformanceCfg":{"enable":false,"minFPS":15}})");
  };
  g->OnWindow(5);
  g->OnWindow(5);
  g->OnWindow(5);
  ASSERT_FALSE(CalculateFPS::MayAddRider(0));
  g->SettingConfigFromAB();
  loop().RunFrame();
  CalculateFPS::loadConfig = nullptr;
  EXPECT_EQ(CalculateFPS::Instance, nullptr);
  EXPECT_EQ(obj->GetComponent<CalculateFPS>(), nullptr);
  EXPECT_TRUE(CalculateFPS::MayAddRider(1000));
  EXPECT_EQ(CalculateFPS::RideStatus(), 2);
}

TEST_F(CalculateFPSTest, EachSignInReloadsTheConfiguration) {
  std::string token;
  int loads = 0;
  CalculateFPS::sessionToken = [&]() -> const std::string& { return token; };
  CalculateFPS::loadConfig = [&](const std::string&, std::function<void(std::optional<std::string>)> done) {
    ++loads;
    done(std::nullopt);  // nothing in the catalogue: the thresholds stay
  };
  auto* g = Make();
  g->FPSMinThrehold = 9;
  loop().RunFrames(3);
  EXPECT_EQ(loads, 0);
  token = "first";
  loop().RunFrames(3);
  EXPECT_EQ(loads, 1);
  token = "";
  loop().RunFrames(2);
  token = "second";
  loop().RunFrames(2);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(g->FPSMinThrehold, 9);
  CalculateFPS::sessionToken = nullptr;
  CalculateFPS::loadConfig = nullptr;
}

}  // namespace
}  // namespace quorin
