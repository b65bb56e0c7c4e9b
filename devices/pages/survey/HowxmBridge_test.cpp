// The ride survey's attributes as the service's helper class receives them: valid JSON with the
// key and text values escaped, one entry per device, device ages from the registration dates.
#include "devices/pages/survey/HowxmBridge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/MainLoop.h"
#include "engine/plugins/survey/SimSurvey.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::SimSurvey;
using Value = HowxmSDK::HowxmManager::Value;

// The texts are compared character by character, including the space after the comma, and each is
// also checked to be valid JSON.
TEST(HowxmAttributeText, KeysAndValuesAreJson) {
  struct Case {
    std::string key;
    std::optional<Value> value;
    const char* text;
  } cases[] = {
      {"game_type", Value{std::string("FreeRide")}, R"({"keyData":"game_type", "valueData":"FreeRide"})"},
      {"F84", Value{int64_t{1234}}, R"({"keyData":"F84", "valueData":1234})"},
      {"devicebrand", Value{std::string("")}, R"({"keyData":"devicebrand", "valueData":""})"},
      {"devicebrand", Value{std::string("Bike \"Pro\"\\2")}, R"({"keyData":"devicebrand", "valueData":"Bike \"Pro\"\\2"})"},
      {"software", std::nullopt, R"({"keyData":"software", "valueData":null})"},
  };
  for (auto& c : cases) {
    std::string t = HowxmSDK::HowxmManager::AttributeText(c.key, c.value);
    EXPECT_EQ(t, c.text);
    EXPECT_TRUE(nlohmann::json::accept(t)) << t;
  }
}

// The hooks and the bridge are static and outlive each test, so SetUp and TearDown both reset
// them.
class HowxmBridgeTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SimSurvey::Install();
    HowxmBridge::hooks = {};
    HowxmBridge::hooks.matchTypeName = [] { return std::string("FreeRide"); };
    HowxmBridge::hooks.appVersion = [] { return std::string("3.2.1"); };
    HowxmBridge::hooks.userId = [] { return std::string("4242"); };
    HowxmBridge::hooks.nowSeconds = [] { return kNow; };
    HowxmBridge::hooks.devices = [this] { return devices; };
    // Records the serials it was asked for, then answers with reply as it stands at that moment,
    // so a test can change the answer between two posts.
    HowxmBridge::hooks.activeInfo = [this](std::vector<std::string> serials) -> engine::Task<std::optional<nlohmann::json>> {
      asked.push_back(serials);
      co_return reply;
    };
    // An isInit left true would make Init return at once, and the simulated survey would see no
    // key.
    HowxmBridge::Instance().isInit = false;
    HowxmBridge::Instance().Init();
  }
  void TearDown() override {
    // Several hooks capture this fixture, so they have to go before it is destroyed.
    HowxmBridge::hooks = {};
    HowxmBridge::Instance().isInit = false;
    SimSurvey::Uninstall();
    EngineTest::TearDown();
  }
  // Posts one ride and returns its attributes alone, because the earlier ones are cleared first.
  // The frames give the detached coroutine time to finish before the list is read.
  std::vector<std::string> Post() {
    SimSurvey::Clear();
    engine::StartDetached(HowxmBridge::Instance().PostEvent());
    loop().RunFrames(3);
    return SimSurvey::Attributes("riding_end");
  }
  // A fixed clock makes the ages exact, whatever the day the test runs.
  static constexpr int64_t kNow = 1'800'000'000;
  std::vector<HowxmBridge::SlotDevice> devices;
  std::optional<nlohmann::json> reply;
  std::vector<std::vector<std::string>> asked;
};

TEST_F(HowxmBridgeTest, InitialisesOnceAndIdentifiesTheRiderLater) {
  HowxmBridge::Instance().Init();  // a second home page
  // SetUp already called Init, so the call above is the second one and isInit must stop it from
  // sending the key again.
  EXPECT_EQ(SimSurvey::InitKeys().size(), 1u);
  EXPECT_TRUE(SimSurvey::Identities().empty());
  // Runs just past the 3 s delay; the check before it shows that nothing was sent early.
  loop().RunFor(3.1);
  EXPECT_EQ(SimSurvey::Identities(), std::vector<std::string>{"4242"});
}

TEST_F(HowxmBridgeTest, ARideWithoutDevicesPostsOnlyTheTypeAndVersion) {
  auto attrs = Post();
  EXPECT_EQ(attrs, (std::vector<std::string>{R"({"keyData":"game_type", "valueData":"FreeRide"})",
                                             R"({"keyData":"software", "valueData":"3.2.1"})"}));
  // With no serials PostEvent returns before the date request, so the hook is not called.
  EXPECT_TRUE(asked.empty());
}

TEST_F(HowxmBridgeTest, OneTrainerInTwoSlotsCountsOnceAndAgesComeFromTheServer) {
  // The trainer fills the trainer and power slots; the strap has no serial; the meter is 36 h old.
  devices = {{"Trainer Co", 84, "0840012", 1.001},
             {"Trainer Co", 84, "0840012", 1.001},
             {"Strap Co", 7, "", 2.0},
             {"Meter Co", 12, "0120099", 2.03}};
  // The meter's 36 hours truncate to 1 day and the trainer's first entry gives 40. Serial 9999
  // belongs to no device of the ride and must leave no trace.
  reply = nlohmann::json{{"active_info",
                          {{{"sn", "0120099"}, {"active_at", kNow - 36 * 3600}},
                           {{"sn", "0840012"}, {"active_at", kNow - 40 * 86400}},
                           {{"sn", "0840012"}, {"active_at", kNow - 2 * 86400}},  // listed twice: the first counts
                           {{"sn", "9999"}, {"active_at", kNow}}}}};
  auto attrs = Post();
  ASSERT_EQ(asked.size(), 1u);
  // Found order, not sorted order: a walk over the map would put 0120099 first.
  EXPECT_EQ(asked[0], (std::vector<std::string>{"0840012", "0120099"}));
  // The ages also follow the found order, so M84 comes before M12 although the reply lists the
  // meter first.
  std::vector<std::string> expected{
      R"({"keyData":"game_type", "valueData":"FreeRide"})",  R"({"keyData":"software", "valueData":"3.2.1"})",
      R"({"keyData":"devicebrand", "valueData":"Trainer Co"})", R"({"keyData":"devicebrand", "valueData":"Meter Co"})",
      R"({"keyData":"F84", "valueData":1001})",                 R"({"keyData":"F12", "valueData":2030})",
      R"({"keyData":"M84", "valueData":40})",                   R"({"keyData":"M12", "valueData":1})"};
  EXPECT_EQ(attrs, expected);
  for (auto& a : attrs) EXPECT_TRUE(nlohmann::json::accept(a)) << a;
  // A failed date request leaves out only the ages.
  reply.reset();
  attrs = Post();
  // The two missing lines are M84 and M12; type, version, brands and firmware were posted before
  // the request.
  EXPECT_EQ(attrs.size(), expected.size() - 2);
}

}  // namespace
}  // namespace quorin
