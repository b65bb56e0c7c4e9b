/*
 * Checks the medal rules, the banner and result queues, the medal picture and the touch spin by
 * driving MedalController through its hooks. The fixture points those hooks at its own fields, so
 * a test sets ride values, mode or missing art, calls the controller and reads what landed in
 * posted, events or the controller's queues. Delays are stepped with loop().RunFor, and several
 * tests stop just before and just after a deadline to pin it down.
 */
#include "rewards/medals/MedalController.h"

#include <gtest/gtest.h>

#include "engine/render/Renderer.h"

#include "engine/Log.h"
#include "engine/image/Image.h"
#include "rewards/medals/MedalManager.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// One confirm call as the hook received it. The value is the ride's figure plus three for calories
// and climb, the rule's own current for explore, and the room's eid for a race.
struct Posted {
  api::MedalType type;
  double value;
};

class MedalTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    // The slot has to hold the factory before GameController is added below, because the manager
    // is looked up through the root; the assertion on mm stops the setup if that order breaks.
    MedalManager::Install();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    mm = MedalManager::Instance();
    ASSERT_NE(mm, nullptr);
    // Emptied first, so hooks that only some tests set, such as roomEid and memoryMB, start unset.
    MedalController::hooks = {};
    // The closures read the fixture's fields at call time, so a test can change values, rower,
    // mode or rate between two checks without setting the hook again.
    MedalController::hooks.rideValues = [this] { return std::optional<MedalRideValues>(values); };
    MedalController::hooks.isRower = [this] { return rower; };
    MedalController::hooks.matchType = [this] { return mode; };
    MedalController::hooks.adventuredRate = [this] { return rate; };
    MedalController::hooks.confirm = [this](api::MedalType t, double v) { posted.push_back({t, v}); };
    MedalController::hooks.dataEvent = [this](const std::string& p, const std::string& e, const std::string& b) {
      events.push_back(p + "/" + e + ":" + b);
    };
    // Answers before it returns, so art is there as soon as ShowMedals or ChangeMedal comes back.
    // The sprite is one flat colour, whose red of 200 the picture test compares against.
    MedalController::hooks.loadArt = [this](const std::string& rid, auto done) {
      if (rid == missingArt) return done(nullptr);
      auto tex = std::make_shared<engine::Texture2D>(engine::Image(4, 4, engine::Color32{200, 160, 40, 255}));
      done(engine::Sprite::Create(tex, "Medal/" + rid));
    };
    mc = MedalController::Create();
  }
  void TearDown() override {
    // The hooks are static and hold this fixture's address, so they are cleared before the fixture
    // goes away.
    MedalController::hooks = {};
    ManagerSlots::Uninstall(MedalManager::kSlot);
    EngineTest::TearDown();
  }
  void Rules(const json& r) { mm->ParseRule(r); }

  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
  MedalManager* mm = nullptr;
  MedalController* mc = nullptr;
  MedalRideValues values;
  bool rower = false;
  MatchType mode = MatchType::FreeRide;
  std::optional<float> rate;
  std::string missingArt;
  std::vector<Posted> posted;
  std::vector<std::string> events;
};

TEST_F(MedalTest, RuleTableKeepsKnownTypesAndTheFirstOfARepeat) {
  Rules(json::array({{{"type", "cal"}, {"target", 500}, {"current", 350}},
                     {{"type", "Cal"}, {"target", 1}, {"current", 0}},            // not a kind
                     {{"type", "distance"}, {"target", "x"}, {"current", 0}},     // unreadable
                     {{"type", "cal"}, {"target", 9}, {"current", 9}},            // repeat
                     {{"type", "elevation"}, {"target", 800.5}, {"current", 10}}}));
  // Five elements leave two rules: cal from the first and elevation from the last.
  ASSERT_EQ(mm->currentRuleDic.size(), 2u);
  EXPECT_FLOAT_EQ(mm->Rule(api::MedalType::cal)->target, 500);
  EXPECT_FLOAT_EQ(mm->Rule(api::MedalType::cal)->current, 350);
  EXPECT_FLOAT_EQ(mm->Rule(api::MedalType::elevation)->target, 800.5f);
  // A missing or empty array leaves no rules.
  Rules(json());
  // json() is null and not an array, so ParseRule returns right after clearing; rules from an
  // earlier ride do not linger.
  EXPECT_TRUE(mm->currentRuleDic.empty());
}

TEST_F(MedalTest, InRideRulesFireOnceWithTheRideValuePlusThree) {
  Rules(json::array({{{"type", "cal"}, {"target", 500}, {"current", 350}},
                     {{"type", "distance"}, {"target", 0}, {"current", 0}},        // inactive
                     {{"type", "elevation"}, {"target", 100}, {"current", 20}}}));
  // Just short: 350 + 149.9 = 499.9 of 500 calories and 20 + 10 = 30 of 100 climbed. The distance
  // of 5000 does not count, as its target of 0 makes that rule inactive.
  values = {149.9f, 5000, 10};
  mc->CheckGamingPopMedal();
  EXPECT_TRUE(posted.empty());
  // Both rules land exactly on their targets, 350 + 150 = 500 and 20 + 80 = 100, so reaching the
  // target is enough and passing it is not needed.
  values = {150, 5000, 80};
  mc->CheckGamingPopMedal();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].type, api::MedalType::cal);
  // The posted value is the ride's own 150 + 3, without the rule's current of 350.
  EXPECT_DOUBLE_EQ(posted[0].value, 153);
  EXPECT_EQ(posted[1].type, api::MedalType::elevation);
  EXPECT_DOUBLE_EQ(posted[1].value, 83);
  // A fired rule gets the largest float as its target, which is why the same ride values post
  // nothing on the next check.
  EXPECT_EQ(mm->Rule(api::MedalType::cal)->target, MedalManager::kDisabled);
  mc->CheckGamingPopMedal();
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(MedalTest, RowerAndExploreRules) {
  Rules(json::array({{{"type", "cal"}, {"target", 10}, {"current", 0}},
                     {{"type", "explore"}, {"target", 1}, {"current", 42}}}));
  // 0 + 50 is well over the calorie target of 10, so the rower flag alone holds the post back
  // here.
  values = {50, 0, 0};
  rower = true;
  mc->CheckGamingPopMedal();
  EXPECT_TRUE(posted.empty());
  rower = false;
  rate = 1;  // fully explored, but not an explore ride
  mc->CheckGamingPopMedal();
  // This single post is the calorie rule, released by turning the rower off; explore stays quiet
  // because the mode is still FreeRide.
  ASSERT_EQ(posted.size(), 1u);
  mode = MatchType::ExploreFreeRide;
  rate = 0.99f;
  mc->CheckGamingPopMedal();
  EXPECT_EQ(posted.size(), 1u);
  rate = 1;
  mc->CheckGamingPopMedal();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].type, api::MedalType::explore);
  // Explore posts the rule's current of 42, not a ride value plus three.
  EXPECT_DOUBLE_EQ(posted[1].value, 42);
  // A fired explore rule is switched off with target 0, the inactive value, where the other kinds
  // get kDisabled.
  EXPECT_EQ(mm->Rule(api::MedalType::explore)->target, 0);
}

TEST_F(MedalTest, RaceCheckPostsOneMatchCountThreeSecondsLater) {
  struct Case {
    float matchTarget, matchCurrent, champTarget, champCurrent;
    bool champion;
    bool posts;
  };
  // The rows fit a finished race counting as one more: 4 + 1 = 5 meets a match target of 5 but not
  // 9, and 2 + 1 = 3 meets the championship target if the rider won. In the last row the match
  // target of 0 is inactive and the championship lacks a winner.
  const std::vector<Case> cases = {
      {5, 4, 0, 0, false, true},   // match count due
      {9, 4, 3, 2, true, true},    // only the championship due, and a winner
      {9, 4, 3, 2, false, false},  // championship due but not a winner
      {0, 0, 1, 0, false, false},
  };
  for (const auto& c : cases) {
    posted.clear();
    // Parsed anew in each round, since a round that posts leaves both targets at kDisabled.
    Rules(json::array({{{"type", "match_num"}, {"target", c.matchTarget}, {"current", c.matchCurrent}},
                       {{"type", "champion_num"}, {"target", c.champTarget}, {"current", c.champCurrent}}}));
    mode = MatchType::Competition;
    MedalController::hooks.roomEid = [] { return int64_t{88}; };
    mc->CheckMatchOverPopMedal(c.champion);
    // 2.9 s and then 3.1 s in total bracket the three-second delay.
    loop().RunFor(2.9);
    EXPECT_TRUE(posted.empty());
    loop().RunFor(0.2);
    ASSERT_EQ(posted.size(), c.posts ? 1u : 0u) << c.matchTarget << " " << c.champion;
    if (!c.posts) continue;
    // A championship that is due also goes out as match_num, carrying the room's eid of 88.
    EXPECT_EQ(posted[0].type, api::MedalType::match_num);
    EXPECT_DOUBLE_EQ(posted[0].value, 88);
    // One post disables both race rules, whichever of them was due.
    EXPECT_EQ(mm->Rule(api::MedalType::match_num)->target, MedalManager::kDisabled);
    EXPECT_EQ(mm->Rule(api::MedalType::champion_num)->target, MedalManager::kDisabled);
  }
  // A rank answer read twice before the delay ends still posts once.
  posted.clear();
  Rules(json::array({{{"type", "match_num"}, {"target", 5}, {"current", 4}}}));
  mc->CheckMatchOverPopMedal(false);
  loop().RunFor(1);
  mc->CheckMatchOverPopMedal(false);
  // Long enough for a timer from either call, at 3 s and at 4 s, to have run out.
  loop().RunFor(5);
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(MedalTest, InRideBannerQueuesAndAResultMedalPreemptsIt) {
  mc->ShowMedals(json::array({{{"mid", "m1"}, {"rid", "M_1"}, {"name", "First"}},
                              {{"mid", "m2"}, {"rid", "M_2"}, {"name", "Second"}},
                              {{"mid", "m1"}, {"rid", "M_1"}, {"name", "Renamed"}}}),
                 true);
  // The third element repeats M_1, so it neither queues again nor replaces the name kept from the
  // first.
  EXPECT_EQ(mc->gamingQueue.size(), 2u);
  EXPECT_TRUE(mc->gamingUI->activeSelf());
  EXPECT_NE(mc->gamingMedalName->text.find("First"), std::string::npos);
  EXPECT_EQ(mc->showNameDic["M_1"], "First");
  loop().RunFor(5.6);
  // The medal on show stays at the front of the queue until its time is up, which falls between
  // 5.6 and 5.8 s.
  EXPECT_EQ(mc->gamingQueue.front(), "M_1");
  EXPECT_FLOAT_EQ(mc->gamingBg->fillAmount(), 1);
  loop().RunFor(0.2);
  ASSERT_EQ(mc->gamingQueue.size(), 1u);
  EXPECT_EQ(mc->gamingQueue.front(), "M_2");
  EXPECT_NE(mc->gamingMedalName->text.find("Second"), std::string::npos);
  // A result medal stops the banner and drops what waits.
  loop().RunFor(1);
  // M_2 has been on the banner for about a second at this point, so the result medal interrupts a
  // running one.
  mc->ShowMedals(json::array({{{"mid", "m3"}, {"rid", "M_3"}, {"name", "Third"}}}), false);
  EXPECT_TRUE(mc->gamingQueue.empty());
  EXPECT_FALSE(mc->gamingUI->activeSelf());
  EXPECT_TRUE(mc->resultUI->activeSelf());
  EXPECT_EQ(mc->resultName->text, "Third");
  loop().RunFor(3);
  EXPECT_NEAR(mc->MedalYaw(), 0, 1e-3);  // the spin has settled
  mc->closeResultBtn->Click();
  EXPECT_FALSE(mc->resultUI->activeSelf());
  // M_1, M_2 and M_3 remain known for sharing after the queues are dropped and the page is closed;
  // the repeated M_1 counts once.
  EXPECT_EQ(mc->shareMedalDic.size(), 3u);
}

TEST_F(MedalTest, ArtThatCannotLoadIsSkippedAndUnsafeIdsRefused) {
  missingArt = "M_bad";
  // The art hook would return a sprite for ../x, so that medal is missing from the queue because
  // its id is refused, not because art is lacking.
  mc->ShowMedals(json::array({{{"mid", "a"}, {"rid", "M_bad"}, {"name", "Bad"}},
                              {{"mid", "b"}, {"rid", "../x"}, {"name", "Path"}},
                              {{"mid", "c"}, {"rid", "M_ok"}, {"name", "Fine"}}}),
                 true);
  ASSERT_EQ(mc->gamingQueue.size(), 1u);
  EXPECT_EQ(mc->gamingQueue.front(), "M_ok");
  EXPECT_NE(mc->gamingMedalName->text.find("Fine"), std::string::npos);
  // The result queue does not wait for missing art either.
  mc->ShowMedals(json::array({{{"mid", "a"}, {"rid", "M_bad"}, {"name", "Bad"}},
                              {{"mid", "c"}, {"rid", "M_ok"}, {"name", "Fine"}}}),
                 false);
  ASSERT_EQ(mc->resultQueue.size(), 1u);
  EXPECT_TRUE(mc->resultUI->activeSelf());
}

TEST_F(MedalTest, UnreadableMedalStopsAndReportsTheWholeArray) {
  // The second element has a number as its mid, so reading stops there: R_a is already queued and
  // R_c is not reached.
  json data = json::array({{{"mid", "a"}, {"rid", "R_a"}, {"name", "A"}}, {{"mid", 5}}, {{"mid", "c"}, {"rid", "R_c"}, {"name", "C"}}});
  mc->ShowMedals(data, true);
  EXPECT_EQ(mc->gamingQueue.size(), 1u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "MedalController/ShowMedalsError:" + data.dump());
}

TEST_F(MedalTest, TouchSpinAnglesAndSettle) {
  struct AngleCase {
    float in, out;
  };
  // Angles above 180 fold to the negative side, 190 - 360 = -170, while 180 itself stays.
  for (auto c : std::vector<AngleCase>{{0, 0}, {90, 90}, {180, 180}, {190, -170}, {270, -90}, {359, -1}, {-30, -30}})
    EXPECT_FLOAT_EQ(MedalControl::CheckAngle(c.in), c.out) << c.in;
  // Both figures come to 22.5 degrees a second, and the sign of the angle does not matter.
  EXPECT_FLOAT_EQ(MedalControl::GetMoveTime(90), 4);
  EXPECT_FLOAT_EQ(MedalControl::GetMoveTime(-45), 2);

  mc->ChangeMedal("M_t", nullptr);
  auto go = engine::GameObject::Create("Touch");
  auto* ctl = go->AddComponent<MedalControl>();
  ctl->isTouch = true;
  // A drag of -20 units in 0.1 s: speed 200, turning 200 x 0.1 x 0.5 = 10 degrees.
  ctl->Step(0.1f, true, -20);
  EXPECT_FLOAT_EQ(ctl->Speed.x, 200);
  EXPECT_FLOAT_EQ(mc->MedalYaw(), 10);
  // A paused frame keeps the speed.
  ctl->Step(0, true, -20);
  // With a frame time of 0 the drag gives no usable speed, as -20 / 0 would be infinite.
  EXPECT_FLOAT_EQ(ctl->Speed.x, 200);
  // Released: the speed falls to 1 % in a second.
  ctl->Step(1, false, 0);
  EXPECT_NEAR(ctl->Speed.x, 2, 1e-3);
  ctl->Step(0.1f, false, 0);  // below 2: stops, then settles to the nearer face
  EXPECT_EQ(ctl->Speed.x, 0);
  // Once the speed is cut to 0 the settle animation takes over and turns the medal back to yaw 0.
  ASSERT_TRUE(ctl->settle);
  loop().RunFor(2);
  EXPECT_NEAR(mc->MedalYaw(), 0, 1e-3);
}

// The medal camera's picture is what the pages show: the art face on, narrower as a touch turns
// the medal, darker from behind.
TEST_F(MedalTest, TheMedalPictureFollowsTheTouchSpin) {
  mc->ChangeMedal("M_t", nullptr);
  auto sprite = engine::render::Renderer::FindSprite(MedalController::kMedalPicture);
  ASSERT_TRUE(sprite && sprite->texture);
  // A reference to the live image, which is redrawn as the medal turns; a copy would keep showing
  // the first pose.
  const engine::Image& pic = sprite->texture->image();
  // The edge sample lies 0.3 of the width from the centre. At 60 degrees the art shrinks to cos 60
  // = 0.5, reaching about 0.25 at most, so that sample turns transparent.
  const int mid = MedalController::kMedalPictureSize / 2, edge = MedalController::kMedalPictureSize * 4 / 5;
  auto go = engine::GameObject::Create("Touch");
  auto* ctl = go->AddComponent<MedalControl>();
  ctl->isTouch = true;
  struct Case {
    float drag;       // units within 0.1 s; -20 turns the medal by 10 degrees
    bool edgeShown;   // the art reaches 4/5 of the picture's width
    bool back;
  } cases[] = {{0, true, false}, {-120, false, false}, {-200, true, true}};  // 0, 60 and 160 degrees
  // The yaw adds up over the rounds: 0, then 1200 x 0.1 x 0.5 = 60, then 100 more to 160, where
  // the back is seen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    ctl->Speed = {};
    ctl->Step(0.1f, true, c.drag);
    const engine::Color32 centre = pic.GetPixel(mid, mid), side = pic.GetPixel(edge, mid);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(side.a > 0, c.edgeShown) << static_cast<int>(side.a);
    EXPECT_NEAR(centre.r, c.back ? 110 : 200, 6);
  }
}

TEST_F(MedalTest, AnisoLevelOnlyOnSmallDevices) {
  MedalController::hooks.memoryMB = [] { return 2000; };
  mc->SetAnisoLevel(2);
  EXPECT_EQ(mc->resultAnisoLevel, 2);
  engine::Log::StartCapture();
  // An out-of-range level is logged and the 2 set before is kept.
  mc->SetAnisoLevel(10);
  EXPECT_EQ(mc->resultAnisoLevel, 2);
  EXPECT_TRUE(engine::Log::CapturedContains("Invalid anisoLevel: 10. Must be 0-9."));
  MedalController::hooks.memoryMB = [] { return 4096; };
  // 5 is a valid level, so here it is the larger memory that leaves the setting alone.
  mc->SetAnisoLevel(5);
  EXPECT_EQ(mc->resultAnisoLevel, 2);
}

}  // namespace
}  // namespace quorin
