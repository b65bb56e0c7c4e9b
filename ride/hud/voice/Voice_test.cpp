/*
 * Drives the lane picker, the text helpers, the bullet panel, the countdown animation and the
 * whole chat corner through a simulated frame loop, so waits advance game time by hand and limits
 * are probed just before and just after they fall due. Pure functions are checked with tables of
 * inputs and results. The panel tests feed a manager's queue directly, while the chat tests run
 * against a local HTTP server and voice room and read back what the server received. That last
 * group needs its servers, settings and voice service up before the chat corner is created, and
 * takes them down in the reverse direction.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "devices/zolo/ZoloMessages.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/storage/KeyValueStore.h"
#include "ride/hud/voice/BulletScreenUI.h"
#include "ride/hud/voice/ChatUI.h"
#include "ride/hud/voice/voiceAnim.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"
#include "local/servers/LocalBulletScreens.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalVoiceRoom.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::GameObject;

// --- lanes, labels and texts ------------------------------------------------------------------

TEST(LanePicker, FirstFreeLaneElseAScriptedDrawNeverTheLastLane) {
  // With every lane busy, the upper bound is the lane count minus two, but not below 0: three
  // lanes give 1, two lanes and one lane give 0. A draw equal to preRandom is thrown away, so with
  // preRandom 1 the draws 1, 1, 0 end on lane 0 after three.
  struct Case {
    std::vector<bool> free;
    int preRandom;
    std::vector<int> draws;  // what the random source gives, in order
    int expected;
    int drawsUsed;
    int upper;  // the highest index the draws may give (-1: no draw)
  } cases[] = {
      {{false, true, true}, -1, {}, 1, 0, -1},
      {{false, false, false}, -1, {1}, 1, 1, 1},
      {{false, false, false}, 1, {1, 1, 0}, 0, 3, 1},
      {{false, false, false}, 0, std::vector<int>(12, 0), 0, 10, 1},  // ten draws at most
      {{false}, 0, std::vector<int>(12, 0), 0, 10, 0},                 // one lane: always lane 0
      {{false, false}, -1, {0}, 0, 1, 0},
  };
  for (auto& c : cases) {
    LanePicker p;
    p.preRandom = c.preRandom;
    // Twelve values are scripted where ten draws are expected, so a picker that drew too often
    // would show as a wrong count. In the shorter scripts, at() throws on an extra draw.
    size_t used = 0;
    int upper = -1;
    p.range = [&](int lo, int hi) {
      EXPECT_EQ(lo, 0);
      upper = hi;
      return c.draws.at(used++);
    };
    EXPECT_EQ(p.Pick(c.free), c.expected);
    EXPECT_EQ(static_cast<int>(used), c.drawsUsed);
    EXPECT_EQ(upper, c.upper);
    // preRandom is compared only when a draw took place; a pick of a free lane makes no claim
    // about it.
    if (c.drawsUsed > 0) {
      EXPECT_EQ(p.preRandom, c.expected);
    }
  }
}

TEST(LanePicker, TheSystemSourceNeverPicksTheLastOfThreeBusyLanesNorThePreviousPick) {
  // Each draw seeds a fresh generator from the system source, so the seeds counted are the
  // draws made: a pick equal to the previous one is allowed only after all ten draws gave it.
  LanePicker p;
  // The default source is copied before it is replaced, because the counting wrapper below calls
  // it. Calling p.seedSource from inside the wrapper would recurse without end.
  auto system = p.seedSource;
  int seeds = 0;
  p.seedSource = [&] {
    ++seeds;
    return system();
  };
  int previous = -1;
  std::set<int> picked;
  for (int i = 0; i < 500; ++i) {
    seeds = 0;
    int lane = p.Pick({false, false, false});
    ASSERT_GE(lane, 0);
    EXPECT_LT(lane, 2);
    EXPECT_GE(seeds, 1);
    EXPECT_LE(seeds, 10);
    // Two lanes are left to draw from, so ten draws in a row that repeat the previous lane happen
    // about once in 1024 picks. A run of 500 picks may therefore contain a repeat, and the test
    // accepts it only with the full ten draws spent.
    if (lane == previous) {
      EXPECT_EQ(seeds, 10) << "pick " << i << " repeated lane " << lane << " after " << seeds << " draws";
    }
    EXPECT_EQ(p.preRandom, lane);
    previous = lane;
    picked.insert(lane);
  }
  EXPECT_EQ(picked, (std::set<int>{0, 1}));
}

// The gap is the rider's own distance minus the sender's: 2000 - 500 = 1500 puts the sender behind
// by 1.5km, and 250 - 500 puts the sender ahead by 250.0m. Kilometres start above 1000, since a
// gap of exactly 1000 still reads 1000.0m. Equal distances give 0m with neither word. The words
// passed in carry their own trailing space.
TEST(BulletDistanceLabel, ByModeOwnerAndGap) {
  struct Case {
    MatchType mode;
    bool own;
    float ownDistance, senderDistance;
    std::string expected;
  } cases[] = {
      {MatchType::Competition, false, 2000, 500, "【behind 1.5km】"},
      {MatchType::Match, false, 250, 500, "【ahead 250.0m】"},
      {MatchType::MusicMatch, false, 800, 800, "【0m】"},
      {MatchType::Competition, false, 1500, 500, "【behind 1000.0m】"},
      {MatchType::Competition, true, 2000, 500, ""},
      {MatchType::FreeRide, false, 2000, 500, ""},
      {MatchType::Workout, false, 2000, 500, ""},
  };
  for (auto& c : cases)
    EXPECT_EQ(BulletDistanceLabel(c.mode, c.own, c.ownDistance, c.senderDistance, "behind ", "ahead "), c.expected)
        << static_cast<int>(c.mode) << " " << c.ownDistance << " " << c.senderDistance;
}

// The limit counts UTF-16 units after the clean-up, not bytes: forty letters plus "。" pass because
// the stop goes first, and forty Chinese characters pass although they take 120 bytes. A refused
// text comes back empty. Inputs holding NUL are built with an explicit length, as a plain literal
// would end at the first NUL.
TEST(CleanVoiceText, NulStopAndLength) {
  std::string forty(40, 'a'), fortyOne(41, 'a');
  std::string cjk40;
  for (int i = 0; i < 40; ++i) cjk40 += "好";  // 3 UTF-8 bytes, 1 UTF-16 unit each
  struct Case {
    std::string in;
    VoiceResult::Kind kind;
    std::string out;
  } cases[] = {
      {"", VoiceResult::Empty, ""},
      {std::string("\0\0", 2), VoiceResult::Empty, ""},
      {std::string("Hi\0 there", 9), VoiceResult::Ok, "Hi there"},
      {"加油。", VoiceResult::Ok, "加油"},
      {"加油。。", VoiceResult::Ok, "加油。"},
      {forty, VoiceResult::Ok, forty},
      {fortyOne, VoiceResult::TooLong, ""},
      {forty + "。", VoiceResult::Ok, forty},
      {cjk40, VoiceResult::Ok, cjk40},
      {cjk40 + "好", VoiceResult::TooLong, ""},
      {"\xF0\x9F\x9A\xB4", VoiceResult::Ok, "\xF0\x9F\x9A\xB4"},  // one emoji: 2 units
  };
  for (auto& c : cases) {
    VoiceResult r = CleanVoiceText(c.in);
    EXPECT_EQ(r.kind, c.kind) << c.in;
    EXPECT_EQ(r.text, c.out) << c.in;
  }
  // Twenty letters count 20 and the emoji, which needs a surrogate pair in UTF-16, counts 2.
  EXPECT_EQ(Utf16Length(std::string(20, 'x') + "\xF0\x9F\x9A\xB4"), 22u);
}

TEST(ChatButtonPosition, ByMode) {
  EXPECT_EQ(ChatButtonPositionIndex(MatchType::FreeRide), 0);
  EXPECT_EQ(ChatButtonPositionIndex(MatchType::Match), 0);
  EXPECT_EQ(ChatButtonPositionIndex(MatchType::TeamWorkout), 1);
  EXPECT_EQ(ChatButtonPositionIndex(MatchType::MusicMatch), 2);
  EXPECT_EQ(ChatButtonPositionIndex(MatchType::Competition), 3);
  EXPECT_EQ(ChatButtonPositionIndex(MatchType::DateRidingMatch), -1);
}

// --- the lanes panel --------------------------------------------------------------------------

class BulletPanelTest : public testing::DataDirTest {
 protected:
  BulletScreenInfo Comment(const std::string& text, int uid = 9) {
    BulletScreenInfo i;
    i.content = text;
    i.uid = uid;
    i.userName = "Ana";
    return i;
  }
  // Builds a fresh hud holding one panel. The mode is one that shows distance labels, and the
  // picker is fixed to the lowest index, so once all lanes are busy new rows go to lane 0.
  BulletScreenUI* MakePanel(int lanes) {
    hud = GameObject::Create("Hud");
    auto* p = BulletScreenUI::Create(hud.get(), lanes, 1000);
    p->manager = &manager;
    p->matchType = [] { return MatchType::Competition; };
    p->picker.range = [](int lo, int) { return lo; };
    return p;
  }
  // Declared before hud so that it is destroyed after it: the panel under hud keeps a plain
  // pointer to this manager.
  BulletScreenManager manager;
  std::shared_ptr<GameObject> hud;
};

// A lane's isScroll is true while the lane is free and false while it is busy. The lane is
// released by the row that entered it last, not by the first one to leave.
TEST_F(BulletPanelTest, OneStartPerTenthOfASecondAndALaneFreesWithItsLastRow) {
  BulletScreenUI* panel = MakePanel(1);
  manager.contentQueue = {Comment("one"), Comment("two")};
  loop().RunFrame(0.45);
  EXPECT_EQ(panel->activeBulletScreenItems.size(), 0u);  // the first start waits 0.5 s
  // 0.45 + 0.06 = 0.51 s, just past the first start. The same pattern follows for the second row:
  // 0.05 s is too early, 0.05 + 0.06 = 0.11 s is enough.
  loop().RunFrame(0.06);
  ASSERT_EQ(panel->activeBulletScreenItems.size(), 1u);
  EXPECT_FALSE(panel->parents[0]->isScroll);
  loop().RunFrame(0.05);
  EXPECT_EQ(panel->activeBulletScreenItems.size(), 1u);
  loop().RunFrame(0.06);  // 0.1 s later: the busy lane gets a second row
  ASSERT_EQ(panel->activeBulletScreenItems.size(), 2u);
  BulletScreenItem* first = panel->activeBulletScreenItems[0];
  BulletScreenItem* second = panel->activeBulletScreenItems[1];
  EXPECT_TRUE(panel->parents[0]->GetIsLast(second));
  EXPECT_EQ(first->contentText->text, "one");
  EXPECT_EQ(first->nameText->text, "Ana【0m】 :");
  // The first row crosses the panel (at 8 s a width) and leaves; the lane stays busy.
  float d1 = first->MoveDuration();
  EXPECT_GT(d1, 8.0f);  // wider than the panel by the row and its spacing
  EXPECT_LT(d1, 8.0f * 1.5f);
  // Steps in small frames for at most 10 s and stops as soon as the first row has left the front
  // of the active list, while the second, started about 0.1 s later, is still crossing.
  for (int i = 0; i < 200 && !panel->activeBulletScreenItems.empty() &&
                  panel->activeBulletScreenItems[0] == first;
       ++i)
    loop().RunFrame(0.05);
  ASSERT_EQ(panel->activeBulletScreenItems.size(), 1u);
  EXPECT_FALSE(panel->parents[0]->isScroll);
  EXPECT_EQ(first->itemRect->anchoredPosition().x, 10000);  // parked, not hidden
  EXPECT_EQ(first->itemRect->anchoredPosition().y, 10000);
  // The second row follows closely behind the first, so one more second lets it leave too, and as
  // the lane's last row it sets the lane free.
  loop().RunFor(1.0);
  EXPECT_TRUE(panel->activeBulletScreenItems.empty());
  EXPECT_TRUE(panel->parents[0]->isScroll);
}

// The first frame of 0.5 s starts one row and the twenty frames of 0.1 s start one each, 21 in
// all. That takes 2.5 s, well under the 8 s or more a row needs to cross, so none has left before
// the clearing.
TEST_F(BulletPanelTest, ThePoolKeepsTwentyRowsAndClearingFreesEveryLane) {
  BulletScreenUI* panel = MakePanel(2);
  for (int i = 0; i < 21; ++i) manager.contentQueue.push_back(Comment("c" + std::to_string(i)));
  loop().RunFrame(0.5);
  for (int i = 0; i < 20; ++i) loop().RunFrame(0.1);
  ASSERT_EQ(panel->activeBulletScreenItems.size(), 21u);
  manager.contentQueue.push_back(Comment("queued"));
  panel->ClearBulletScreenChild();
  EXPECT_TRUE(panel->activeBulletScreenItems.empty());
  EXPECT_EQ(panel->bulletScreenItemPool.size(), 20u);  // the 21st row was destroyed
  EXPECT_TRUE(panel->parents[0]->isScroll && panel->parents[1]->isScroll);
  EXPECT_EQ(manager.contentQueue.size(), 1u);  // queued comments stay
  // The start interval has passed again, so the waiting comment takes a row out of the pool: 20
  // becomes 19.
  loop().RunFrame(0.1);
  EXPECT_EQ(panel->activeBulletScreenItems.size(), 1u);
  EXPECT_EQ(panel->bulletScreenItemPool.size(), 19u);  // a pooled row is reused
}

// Despite its name, isForbidden() returns true while bullet comments are switched on. The rejected
// bodies cover a missing text, a uid sent as a string, a distance sent as a string, and an array
// in place of an object; none of them may throw or change the queue.
TEST_F(BulletPanelTest, ReceivedCommentsWithBadKeysAreDroppedAndTheSwitchDefaultsOn) {
  EXPECT_TRUE(manager.isForbidden());  // no stored value: on
  struct Case {
    const char* body;
    bool queued;
  } cases[] = {
      {R"({"bsString":"Go","uid":5,"distance":12.5,"avatarId":"a1","userName":"Bo"})", true},
      {R"({"uid":5,"distance":12.5,"avatarId":"a1","userName":"Bo"})", false},
      {R"({"bsString":"Go","uid":"5","distance":12.5,"avatarId":"a1","userName":"Bo"})", false},
      {R"({"bsString":"Go","uid":5,"distance":"far","avatarId":"a1","userName":"Bo"})", false},
      {R"([1,2])", false},
  };
  for (auto& c : cases) {
    size_t before = manager.contentQueue.size();
    EXPECT_EQ(manager.ParseReceiveBulletList(nlohmann::json::parse(c.body)), c.queued) << c.body;
    EXPECT_EQ(manager.contentQueue.size(), before + (c.queued ? 1 : 0)) << c.body;
  }
  EXPECT_FLOAT_EQ(manager.contentQueue.front().distance, 12.5f);
  manager.SetShowState(false);
  EXPECT_FALSE(manager.isForbidden());
  // The default passed here is 1, so reading 0 proves that the switch was really written to the
  // store.
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("BulletScreeState", 1), 0);
}

// The dumped text is compared as a whole, which fixes the key order as well as the values. A bsId
// of -1 selects the content key, which takes the place bsId would have had, and the two do not
// appear together.
TEST(BulletSendBody, KeysInOrderWithContentOrPresetId) {
  BulletScreenManager::SendFields f;
  f.roomId = 31;
  f.type = 3;
  f.eid = 77;
  f.avatarId = "a9";
  f.distance = 1234.5;
  f.userName = "Ana";
  f.bsId = 4;
  EXPECT_EQ(BulletScreenManager::SendBody(f).dump(),
            R"({"roomId":31,"type":3,"eid":77,"avatarId":"a9","distance":1234.5,"bsId":4,"userName":"Ana"})");
  f.bsId = -1;
  f.content = "Nice pull";
  EXPECT_EQ(BulletScreenManager::SendBody(f).dump(),
            R"({"roomId":31,"type":3,"eid":77,"avatarId":"a9","distance":1234.5,"content":"Nice pull","userName":"Ana"})");
}

// --- the voice animation ----------------------------------------------------------------------

class VoiceAnimTest : public testing::EngineTest {};

TEST_F(VoiceAnimTest, CountdownTicksFiveToOneAndFinishesOnce) {
  auto go = GameObject::Create("Anim");
  auto* anim = go->AddComponent<voiceAnim>();
  auto bar = GameObject::Create("Bar", go.get());
  anim->loadingBar = bar->AddComponent<engine::ui::Image>();
  std::vector<int> ticks;
  int finished = 0;
  // The tick callback can report the same number on many frames, so repeats in a row are folded
  // into one entry. The last number reported is 0.
  anim->SetCallback([&] { ++finished; }, [&](int left) {
    if (ticks.empty() || ticks.back() != left) ticks.push_back(left);
  });
  // Sixty frames of 0.1 s make 6 s, one second beyond the countdown, so a finish callback that
  // fired again on later frames would be counted.
  for (int i = 0; i < 60; ++i) loop().RunFrame(0.1);
  EXPECT_EQ(ticks, (std::vector<int>{5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(finished, 1);
  anim->Reset();
  EXPECT_EQ(anim->timer, 0);
  // Without a bar no callback ever runs; one frame does not animate.
  auto go2 = GameObject::Create("Anim2");
  auto* plain = go2->AddComponent<voiceAnim>();
  plain->sprite_frames = {"only"};
  plain->play_onload = true;
  int calls = 0;
  plain->SetCallback([&] { ++calls; }, [&](int) { ++calls; });
  loop().RunFor(6);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(plain->is_playing);
}

// --- the chat corner on the local API and the stand-in voice room -----------------------------

constexpr const char* kAppId = "100000001";
constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef";

// Sets up a rider with token tok-A, which the preset server maps to 1001, the same id the voice
// manager reports and the scripted speech is filed under. These have to agree for a spoken text to
// reach the chat. The API server, the voice room and the chat all run on the test's loop waits.
class ChatTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    // The game controller and the texts come before the chat corner, which falls back on the
    // controller's message hub when its own hub pointer is null.
    gcRoot = GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->serverToken = "tok-A";
    gc->SetCurMatchTypeDirectly(MatchType::Competition);
    i18nRoot = GameObject::Create("I18N");
    // The keys must match the ones the chat looks up letter for letter, unusual spellings
    // included; {0} is where the number of seconds goes.
    i18nRoot->AddComponent<I18N>()->current_dict = nlohmann::json{
        {"Only one barrage can be sent every {0} seconds", "One comment every {0} s"},
        {"VoiceListening", "Listening {0}"},
        {"VoiceSendTime", "Sending in {0}"},
        {"VocieNoResult", "Nothing heard"},
        {"VocieResultTooLong", "Too long"}};
    bullets = std::make_unique<testing::LocalBulletScreens>(
        api, [](const std::string& token) -> std::optional<int> {
          if (token == "tok-A") return 1001;
          return std::nullopt;
        },
        [this](const std::string& body) { relayed.push_back(body); });
    ASSERT_TRUE(api.Start());
    engine::AppConfig::Set("api_base_url", api.BaseUrl());
    engine::SimPermissions::Install();
    // The fixture leaves chat->micPermission alone, so the granted microphone here is what lets
    // the voice button get as far as listening.
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
    engine::SimVoiceEngine::Install();
    // The room is constructed with the same id and key, so both ends of the voice connection hold
    // one pair.
    engine::AppConfig::Set(VoiceManager::kAppIdSetting, kAppId);
    engine::AppConfig::Set(VoiceManager::kAppKeySetting, kAppKey);
    ASSERT_TRUE(room.Start());
    voice = std::make_unique<VoiceManager>();
    voice->openId = [] { return std::string("1001"); };
    voice->gvoice_node = room.Address();
    // The ride set the voice service up before the chat is used.
    voice->InitVoice();
    ASSERT_TRUE(loop().RunUntil([&] { return voice->sVoiceEngine && voice->applySuc == 0; }, 5.0));
    hud = GameObject::Create("Hud");
    panel = BulletScreenUI::Create(hud.get(), 3, 1000);
    panel->manager = &manager;
    chat = ChatUI::Create(hud.get());
    chat->manager = &manager;
    chat->bulletPanel = panel;
    chat->matchType = [] { return MatchType::Competition; };
    chat->toast = [this](const std::string& t) { toasts.push_back(t); };
    chat->reportClick = [this](const std::string& p, const std::string& b, const std::string&) {
      clicks.push_back(p + "/" + b);
    };
    chat->sendFields = [] {
      BulletScreenManager::SendFields f;
      f.roomId = 31;
      f.eid = 5;
      f.avatarId = "a1";
      f.distance = 800;
      f.userName = "Ana";
      return f;
    };
    // The presets arrive from the server after creation. Waiting for all three rows lets the tests
    // index Rows() straight away.
    ASSERT_TRUE(loop().RunUntil([&] { return chat->Rows().size() == 3; }, 5.0));
  }
  // The chat and panel go first, then the voice manager, then the room and simulated engine it
  // talks to. Resetting hud here also matters because manager is declared after hud and would
  // otherwise be destroyed while the panel and chat still point to it.
  void TearDown() override {
    chat = nullptr;
    hud.reset();
    voice.reset();
    room.Stop();
    engine::SimVoiceEngine::Uninstall();
    engine::SimPermissions::Uninstall();
    engine::AppConfig::Unset("api_base_url");
    DataDirTest::TearDown();
  }
  // Counts all sends since the set-up, not new ones, so a second send is awaited with 2. Returns
  // false if the count is not reached in 5 s.
  bool WaitSends(size_t n) {
    return loop().RunUntil([&] { return bullets->Sent().size() >= n; }, 5.0);
  }
  // Needs at least one send, so call WaitSends first. Parsing loses the key order; tests that care
  // about order compare the raw string instead.
  nlohmann::json LastSent() { return nlohmann::json::parse(bullets->Sent().back()); }
  // Presses the voice button and waits for the set-up to reach the listening panel.
  void Speak() {
    // A failed assertion here returns from this helper only, and the calling test carries on with
    // its next line.
    ASSERT_TRUE(chat->voiceButton->Click());
    ASSERT_TRUE(loop().RunUntil([&] { return voice->sVoiceEngine != nullptr && voice->isRecording; }, 5.0));
    ASSERT_TRUE(chat->listeningPanel->activeSelf());
  }

  testing::LocalHttpServer api;
  std::unique_ptr<testing::LocalBulletScreens> bullets;
  std::vector<std::string> relayed, toasts, clicks;
  testing::LocalVoiceRoom room{kAppId, kAppKey};
  std::unique_ptr<VoiceManager> voice;
  std::shared_ptr<GameObject> gcRoot, i18nRoot, hud;
  GameController* gc = nullptr;
  BulletScreenManager manager;
  BulletScreenUI* panel = nullptr;
  ChatUI* chat = nullptr;
};

// The second tap comes within the interval and yields only the toast, whose 5 is the interval in
// seconds. After 5.2 s the next tap sends again and the toast count stays at one.
TEST_F(ChatTest, APresetIsSentOnceAnIntervalAndASecondTapShowsTheToast) {
  ASSERT_TRUE(chat->chatButton->Click());
  EXPECT_TRUE(chat->chatContent->activeSelf());
  EXPECT_EQ(chat->Rows()[1]->contentText->text, "Keep going");
  ASSERT_TRUE(chat->Rows()[1]->button->Click());
  EXPECT_FALSE(chat->chatContent->activeSelf());
  ASSERT_TRUE(WaitSends(1));
  EXPECT_EQ(bullets->Sent().back(),
            R"({"roomId":31,"type":3,"eid":5,"avatarId":"a1","distance":800.0,"bsId":2,"userName":"Ana"})");
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(relayed[0])["bsString"], "Keep going");
  chat->chatButton->Click();
  chat->Rows()[0]->button->Click();
  EXPECT_EQ(toasts, std::vector<std::string>{"One comment every 5 s"});
  loop().RunFor(5.2);
  chat->chatButton->Click();
  chat->Rows()[0]->button->Click();
  ASSERT_TRUE(WaitSends(2));
  EXPECT_EQ(LastSent()["bsId"], 1);
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_EQ(clicks.front(), "BulletScreen/Send");
}

TEST_F(ChatTest, AShorterPresetListRemovesTheStaleRows) {
  bullets->SetPresets({{8, "Only one"}});
  chat->GetData([this] { chat->SetContent(); });
  // The list is replaced before the surplus rows are gone, so two more frames are run before the
  // rows are counted.
  ASSERT_TRUE(loop().RunUntil([&] { return manager.list.size() == 1; }, 5.0));
  loop().RunFrames(2);
  ASSERT_EQ(chat->Rows().size(), 1u);
  EXPECT_EQ(chat->Rows()[0]->id, 8);
}

TEST_F(ChatTest, SwitchedOffTheRowsTheVoiceButtonAndThePanelDoNothing) {
  manager.contentQueue.push_back({"hello", 0, 9, "", "Bo", 0});
  // Longer than the 0.5 s before the first start, so there is a row on screen for the switch to
  // clear.
  loop().RunFor(0.6);
  ASSERT_EQ(panel->activeBulletScreenItems.size(), 1u);
  ASSERT_TRUE(chat->bulletButton->Click());
  EXPECT_FALSE(manager.isForbidden());
  EXPECT_TRUE(panel->activeBulletScreenItems.empty());
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  loop().RunFrame();
  EXPECT_EQ(chat->danmuIcon->sprite, "icon_danmu_off");
  // The off colour is #A6A6A6, so its red part is 166 / 255, about 0.65.
  EXPECT_EQ(chat->Rows()[0]->contentText->color.r, 0xA6 / 255.0f);
  chat->chatButton->Click();
  chat->Rows()[0]->button->Click();
  chat->voiceButton->Click();
  // Leaves time for an unwanted request to reach the server before its list is checked.
  loop().RunFor(0.5);
  EXPECT_TRUE(bullets->Sent().empty());
  EXPECT_FALSE(chat->voicePanel->activeSelf());
}

// The buttons' icons follow the switch frame by frame, whatever an icon showed before.
TEST_F(ChatTest, TheIconsFollowTheSwitchEveryFrame) {
  // The fourth step changes the icons while the switch stays off, so an update that ran only on a
  // change of the switch would leave "other" showing. The sixth does the reverse: the switch goes
  // on while each icon holds an off sprite.
  struct Step {
    bool on;
    const char* shownBefore;  // written into each icon before the frame ("" leaves them)
  } steps[] = {{true, ""}, {true, ""}, {false, ""}, {false, "other"}, {false, ""}, {true, "icon_danmu_off"}, {true, ""}};
  for (const Step& step : steps) {
    manager.SetShowState(step.on);
    if (*step.shownBefore)
      for (auto* icon : {chat->messageIcon, chat->voiceIcon, chat->danmuIcon}) icon->sprite = step.shownBefore;
    loop().RunFrame();
    const int i = step.on ? 0 : 1;
    EXPECT_EQ(chat->messageIcon->sprite, chat->iconMesageSprites[i]) << step.on << " " << step.shownBefore;
    EXPECT_EQ(chat->voiceIcon->sprite, chat->iconVoice2TextSprites[i]) << step.on << " " << step.shownBefore;
    EXPECT_EQ(chat->danmuIcon->sprite, chat->iconDanmuSprites[i]) << step.on << " " << step.shownBefore;
  }
}

// Follows the full path: listen for 5 s, get the text, show it for 3 s, send it once. The voice
// engine's mode is 3 during recording and must be back at 0 once the text is there.
TEST_F(ChatTest, ASpokenCommentIsSentOnceAfterTheCountdown) {
  engine::SimVoiceEngine::ScriptSpeech("1001", "Great pull everyone。");
  Speak();
  EXPECT_EQ(voice->sVoiceEngine->Mode(), 3);
  loop().RunFrame(0.1);
  EXPECT_EQ(chat->listeningTitle->text, "Listening 5");
  loop().RunFor(5.0);  // the listening countdown ends: say over
  EXPECT_FALSE(chat->listeningPanel->activeSelf());
  ASSERT_TRUE(loop().RunUntil([&] { return chat->contentSendPanel->activeSelf(); }, 5.0));
  EXPECT_EQ(voice->sVoiceEngine->Mode(), 0);
  EXPECT_EQ(chat->voiceContentText->text, "Great pull everyone");
  EXPECT_EQ(chat->voiceSendText->text, "Sending in 3");
  // 2.5 s is still inside the 3 s countdown, and 0.6 s more makes 3.1 s, just past its end.
  loop().RunFor(2.5);
  EXPECT_TRUE(bullets->Sent().empty());
  loop().RunFor(0.6);
  ASSERT_TRUE(WaitSends(1));
  EXPECT_EQ(LastSent()["content"], "Great pull everyone");
  EXPECT_FALSE(LastSent().contains("bsId"));
  chat->SendVoiceContent();  // each text goes once
  loop().RunFor(1);
  EXPECT_EQ(bullets->Sent().size(), 1u);
}

TEST_F(ChatTest, CancellingTheCountdownSendsNothing) {
  engine::SimVoiceEngine::ScriptSpeech("1001", "On your wheel");
  Speak();
  ASSERT_TRUE(chat->sayOverButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return chat->contentSendPanel->activeSelf(); }, 5.0));
  ASSERT_TRUE(chat->sendCancelButton->Click());
  // One second longer than the countdown, so a countdown that survived the cancel would have sent
  // by now.
  loop().RunFor(4);
  EXPECT_TRUE(bullets->Sent().empty());
  EXPECT_TRUE(chat->chatContent->activeSelf());
}

// With nothing recognised, no text arrives to end the translating state, so the 5 s result wait
// has to do it: it shows the message and returns the engine to mode 0. The message then stays for
// 2 s before the voice panel closes.
TEST_F(ChatTest, SilenceShowsNoResultAndRoomVoiceComesBack) {
  engine::SimVoiceEngine::ScriptSpeech("1001", std::nullopt);
  Speak();
  ASSERT_TRUE(chat->sayOverButton->Click());
  EXPECT_TRUE(chat->translatePanel->activeSelf());
  EXPECT_EQ(voice->sVoiceEngine->Mode(), 3);
  loop().RunFor(5.1);
  EXPECT_TRUE(chat->invalidResultPanel->activeSelf());
  EXPECT_EQ(chat->invalidResultText->text, "Nothing heard");
  EXPECT_EQ(voice->sVoiceEngine->Mode(), 0);  // rooms are not left muted
  loop().RunFor(2.1);
  EXPECT_FALSE(chat->voicePanel->activeSelf());
}

TEST_F(ChatTest, ATooLongTextIsRefused) {
  // One letter over the limit of 40. The 4 s wait further down outlasts a send countdown, showing
  // that none was started.
  engine::SimVoiceEngine::ScriptSpeech("1001", std::string(41, 'a'));
  Speak();
  chat->sayOverButton->Click();
  ASSERT_TRUE(loop().RunUntil([&] { return chat->invalidResultPanel->activeSelf(); }, 5.0));
  EXPECT_EQ(chat->invalidResultText->text, "Too long");
  loop().RunFor(4);
  EXPECT_TRUE(bullets->Sent().empty());
}

TEST_F(ChatTest, WithoutTheMicrophoneTheNoPermissionPanelShows) {
  // Overrides the permission granted in the set-up for this chat only.
  chat->micPermission = [] { return PermissionState::NotAllow; };
  ASSERT_TRUE(chat->voiceButton->Click());
  EXPECT_TRUE(chat->noMicPermissionPanel->activeSelf());
  EXPECT_FALSE(chat->listeningPanel->activeSelf());
  EXPECT_FALSE(voice->isRecording);
}

TEST_F(ChatTest, ShifterKeyOnePressesTheVoiceButtonAndRecordingLowersTheGame) {
  std::vector<float> masterDb;
  chat->setMasterVolume = [&](float db) { masterDb.push_back(db); };
  // Key 1 of the current shifting scene: an app function (128) bound to app id 1.
  ServerSceneInfo scene;
  KeyInfo key;
  key.ExternalId = 0;
  key.FuncId = 128;
  key.QuorinId = 1;
  key.Buttons = {{1, 0}};
  scene.Keys = {key};
  ZoloButtonEventMsg press;
  press.buttoninfo.address = 0x8C;
  press.buttoninfo.ButtonPress = 1;
  press.currentServerScene = scene;
  // A copy that differs only in the app id. It is published first, while the voice panel is still
  // down, so nothing but the id can explain why it is ignored.
  ZoloButtonEventMsg otherKey = press;
  otherKey.currentServerScene->Keys[0].QuorinId = 2;
  gc->tinyMsgHub.Publish(otherKey);
  EXPECT_FALSE(chat->voicePanel->activeSelf());
  gc->tinyMsgHub.Publish(press);
  ASSERT_TRUE(chat->listeningPanel->activeSelf());
  EXPECT_TRUE(voice->isRecording);
  EXPECT_EQ(masterDb, std::vector<float>{-20});
  gc->tinyMsgHub.Publish(press);  // the voice panel is up: nothing more
  ASSERT_TRUE(chat->listenCancelButton->Click());
  EXPECT_FALSE(voice->isRecording);
  // Exactly one -20 and one 0: had the repeated key press started a second recording, another -20
  // would stand in the list.
  EXPECT_EQ(masterDb, (std::vector<float>{-20, 0}));
  EXPECT_TRUE(chat->chatContent->activeSelf());
  // Switched off, the key does nothing.
  manager.SetShowState(false);
  gc->tinyMsgHub.Publish(press);
  EXPECT_FALSE(chat->voicePanel->activeSelf());
}

// Checks when the chat corner hides itself, using no servers or voice service, since the decision
// rests on the mode and the rider's state alone.
class ChatVisibilityTest : public testing::EngineTest {};

TEST_F(ChatVisibilityTest, NeverInDateRidingTheGuideOnARowerOrAsSpectator) {
  BulletScreenManager manager;
  struct Case {
    MatchType mode;
    bool guide, rower;
    bool shown;
  } cases[] = {
      {MatchType::Competition, false, false, true},   {MatchType::DateRidingMatch, false, false, false},
      {MatchType::DateRidingWorkout, false, false, false}, {MatchType::FreeRide, true, false, false},
      {MatchType::FreeRide, false, true, false},
  };
  for (auto& c : cases) {
    auto hud = GameObject::Create("Hud");
    auto go = GameObject::Create("ChatUI", hud.get());
    // Kept inactive while the hooks are assigned, so the component is first enabled with the
    // case's mode and state already in place.
    go->SetActive(false);
    auto* chat = go->AddComponent<ChatUI>();
    chat->manager = &manager;
    chat->matchType = [m = c.mode] { return m; };
    chat->inGuide = [g = c.guide] { return g; };
    chat->onRower = [r = c.rower] { return r; };
    go->SetActive(true);
    loop().RunFrames(2);
    EXPECT_EQ(go->activeSelf(), c.shown) << static_cast<int>(c.mode) << c.guide << c.rower;
  }
  auto hud = GameObject::Create("Hud");
  auto* chat = ChatUI::Create(hud.get());
  chat->manager = &manager;
  // Here the hook is set after Create(), so the corner has to hide itself in the frames that
  // follow.
  chat->spectator = [] { return true; };
  loop().RunFrames(2);
  EXPECT_FALSE(chat->gameObject()->activeSelf());
}

}  // namespace
}  // namespace quorin
