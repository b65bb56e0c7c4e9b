#include "rewards/equip/EquipEffects.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

class EquipEffectsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    outfit = engine::GameObject::Create("Outfit");
  }
  EffectRenderer* R(const char* name) { return outfit->Find(name)->GetComponent<EffectRenderer>(); }
  std::shared_ptr<engine::GameObject> outfit;
};

json Effects(float playDelay) {
  return json::array(
      {{{"kind", "gradual"},
        {"name", "Glow"},
        {"material", {{"_Glow", 0.5}}},
        {"stopStateDelay", 4},
        {"playStateDelay", 6},
        {"changes", {{{"propertyName", "_Glow"},
                      {"stopState", {{"endValue", 0.0}, {"duration", 1.0}, {"delay", 0.0}}},
                      {"playState", {{"endValue", 1.0}, {"duration", 5.0}, {"delay", playDelay}}}},
                     {{"propertyName", "_Missing"}}}}},
       {{"kind", "timing"}, {"name", "Blink"}, {"material", json::object()}, {"stopStateDelay", 4}, {"playStateDelay", 6},
        {"effectObjects", {"Lamp"}}},
       {{"kind", "breath"}, {"name", "Seam"}, {"material", {{"_Breath", 0.0}}}, {"breathSpeed", 2.0}}});
}

TEST_F(EquipEffectsTest, IdleCyclesRunFromTheStopStateAndPlayingHoldsThePlayState) {
  auto* fx = EquipEffectController::Build(outfit.get(), Effects(0));
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->equipEffects.size(), 3u);
  // A new outfit starts idle: stop values, lights off for the stop delay, then on.
  EXPECT_FLOAT_EQ(R("Glow")->floats["_Glow"], 0);
  EXPECT_FALSE(R("Blink")->enabled);
  engine::GameObject* lamp = outfit->Find("Blink")->Find("Lamp");
  EXPECT_FALSE(lamp->activeSelf());
  loop().RunFor(3.9);
  EXPECT_FALSE(R("Blink")->enabled);
  loop().RunFor(0.2);
  EXPECT_TRUE(R("Blink")->enabled);
  EXPECT_TRUE(lamp->activeSelf());
  // The idle cycle reaches the play look after the stop delay (5 s tween).
  loop().RunFor(5.1);
  EXPECT_NEAR(R("Glow")->floats["_Glow"], 1, 1e-3);

  fx->StopEffect();  // idle already: nothing
  fx->PlayEffect();
  fx->PlayEffect();  // once
  EXPECT_FLOAT_EQ(R("Seam")->floats["_Breath"], 2);
  EXPECT_TRUE(R("Blink")->enabled);
  loop().RunFor(30);
  EXPECT_TRUE(R("Blink")->enabled);  // no cycle while playing
  EXPECT_NEAR(R("Glow")->floats["_Glow"], 1, 1e-3);
  // Stopping restarts the idle cycle from the stop state.
  fx->StopEffect();
  EXPECT_FALSE(R("Blink")->enabled);
  EXPECT_FLOAT_EQ(R("Seam")->floats["_Breath"], 0);
  loop().RunFor(1.1);
  EXPECT_NEAR(R("Glow")->floats["_Glow"], 0, 1e-3);
}

TEST_F(EquipEffectsTest, ADelayedPlayStateJumpsAndAStateChangeCancelsIt) {
  auto* fx = EquipEffectController::Build(outfit.get(), Effects(2));
  fx->PlayEffect();
  loop().RunFor(1.9);
  EXPECT_FLOAT_EQ(R("Glow")->floats["_Glow"], 0);  // no tween before the jump
  loop().RunFor(0.2);
  EXPECT_FLOAT_EQ(R("Glow")->floats["_Glow"], 1);
  // Played and stopped before the delay: the pending set is dropped.
  fx->StopEffect();
  loop().RunFor(1.1);
  fx->PlayEffect();
  loop().RunFor(1);
  fx->StopEffect();
  loop().RunFor(2.5);
  EXPECT_NEAR(R("Glow")->floats["_Glow"], 0, 1e-3);
}

}  // namespace
}  // namespace quorin
