/*
 * Checks which way an event link goes by replacing the launcher's neighbours with hooks and
 * comparing the trace they leave in `seen`. The comparison is of whole lists, so a missing step,
 * an extra one or a wrong order fails alike. The hooks answer at once and the clock is a member,
 * so a chain of steps is finished when the call returns, with no network or waiting. Two tables
 * cover the link's decisions and the organiser's rules; the last test lets chosen reads and the
 * route fetch fail.
 */
#include "events/launcher/EventJumpMan.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "events/store/EventManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// A whole number of seconds, so kNow / 1000 loses nothing and an event can end at exactly this
// millisecond.
constexpr int64_t kNow = 1'700'000'000'000;  // ms

// Starts `startInS` seconds from now and lasts 3600, so -3600 ends exactly now and -3601 ended a
// second ago. Enrolment is open from a day before to a day after now, with 100 places.
EventInfo Event(const std::string& type, int64_t startInS) {
  EventInfo e;
  e.eid = 42;
  e.type = type;
  e.name = "Linked";
  e.start_at = kNow / 1000 + startInS;
  e.time = 3600;
  e.user_limit = 100;
  e.sign_start_at = kNow / 1000 - 86400;
  e.sign_end_at = kNow / 1000 + 86400;
  return e;
}

// The positive id is what sends HandleEnterEvent into the organiser's rules.
EventInfo Organiser(int64_t startInS) {
  EventInfo e = Event("match", startInS);
  e.organiser_id = 9;
  return e;
}

class EventLinkTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    gcRoot = engine::GameObject::Create("GameController");
    gcRoot->AddComponent<GameController>();
    EventManager::serverNow = [this] { return now; };
    auto& h = EventJumpMan::hooks;
    // The hooks are static, so anything set earlier is dropped before this fixture's own go in.
    h = {};
    h.fetchDetail = [this](int eid, std::function<void(bool)> done) {
      ++fetches;
      // `fetchOk` is the number of reads that succeed before the rest fail: 0 fails the link's own
      // read, 1 only the second read before entry. A failed read leaves the selection as it was.
      if (fetches > fetchOk) return done(false);
      EventInfo e = served;
      e.eid = eid;
      EventManager::Instance()->selectedInfo = e;
      done(true);
    };
    h.openDetailPage = [this] { seen.push_back("detail"); };
    h.toast = [this](const std::string& t) { seen.push_back("toast " + t); };
    h.dialog = [this](const std::string& t, bool two, const std::string& c) {
      seen.push_back(std::string(two ? "dialog2 " : "dialog1 ") + t + " / " + c);
    };
    // The trace shows the mode's number: 4 for a race, 5 for a group workout, 9 for a music group
    // workout. Calling `ready` at once lets the entry follow in the same call.
    h.checkDevices = [this](MatchType m, std::function<void()> ready) {
      seen.push_back("devices " + std::to_string(static_cast<int>(m)));
      ready();
    };
    h.enter = [this](const EventInfo& e) { seen.push_back("enter " + std::to_string(e.eid)); };
    h.tryOpenWechat = [this] {
      seen.push_back("wechat");
      return false;  // the app is missing: its toast, then the address all the same
    };
    h.openUrl = [this](const std::string& u) {
      seen.push_back("url " + u);
      return true;
    };
    h.fetchRoute = [this](const EventInfo&, std::function<void(const std::vector<uint8_t>&)> ok,
                          std::function<void()> fail) {
      // The bytes are arbitrary, as the parser hook below accepts whatever it gets.
      if (routeOk) return ok({1, 2, 3});
      fail();
    };
    h.parseRoute = [](const std::vector<uint8_t>&) { return std::string(); };
    SceneFlow::updateTerrainLabel = [this](int index) { seen.push_back("terrain " + std::to_string(index)); };
  }
  // These statics hold lambdas that capture the fixture; left in place, they would reach into a
  // destroyed object.
  void TearDown() override {
    gcRoot.reset();
    EventJumpMan::hooks = {};
    SceneFlow::updateTerrainLabel = nullptr;
    EventManager::serverNow = nullptr;
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  int64_t now = kNow;
  EventInfo served;
  int fetches = 0, fetchOk = 99;
  bool routeOk = true;
  std::vector<std::string> seen;
  std::shared_ptr<engine::GameObject> gcRoot;
};

TEST_F(EventLinkTest, LinkDecisionsInTheirOrder) {
  using V = std::vector<std::string>;
  // Takes the event by value, so each table row edits its own copy.
  auto with = [](EventInfo e, auto f) {
    f(e);
    return e;
  };
  // The group workouts 29 and 31 minutes ahead lie on either side of the entry limit. The races
  // without enrolment end at the page whatever their window says, because HandleEvent sends them
  // there before the organiser's rules are looked at.
  struct Case {
    const char* name;
    EventInfo e;
    V seen;
  } cases[] = {
      {"a plain race opens its page, even at its start", Event("match", 60), V{"detail"}},
      {"a group workout 29 minutes ahead goes in", Event("regiment", 29 * 60),
       V{"devices 5", "enter 42"}},
      {"one 31 minutes ahead opens its page", Event("regiment", 31 * 60), V{"detail"}},
      {"a music group workout checks its mode", Event("music_regiment", 60), V{"devices 9"}},
      {"an ended group workout", Event("regiment", -3601), V{"dialog1 The event is over / YES"}},
      {"ended at this very millisecond is not ended", Event("regiment", -3600),
       V{"devices 5", "enter 42"}},
      {"an ended organiser race the rider enrolled in",
       with(Organiser(-3601), [](EventInfo& e) { e.zirv_enrolled = true; }),
       V{"dialog1 The event is over / YES"}},
      {"enrolled with the organiser and open", with(Organiser(60), [](EventInfo& e) { e.zirv_enrolled = true; }),
       V{"terrain 0", "devices 4", "enter 42"}},
      {"enrolled through the mini-program: its terrain",
       with(Organiser(60),
            [](EventInfo& e) {
              e.zirv_enrolled = true;
              // The terrain entry repeats this value, and comes before the device check because
              // HandleEnterEvent sets it before EnterEvent starts.
              e.match_from = 2;
            }),
       V{"terrain 2", "devices 4", "enter 42"}},
      {"enrolled with the organiser, too early",
       with(Organiser(3 * 3600), [](EventInfo& e) { e.zirv_enrolled = true; }), V{"detail"}},
      {"the window closed: ApplyEnd even without required enrolment",
       with(Organiser(60), [](EventInfo& e) { e.sign_end_at = kNow / 1000 - 1; }), V{"detail"}},
      {"the window not open yet",
       with(Organiser(60),
            [](EventInfo& e) {
              e.zirv_is_need_enroll = true;
              e.sign_start_at = kNow / 1000 + 10;
            }),
       V{"detail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    // `fetches` is not reset between the rows. A row reads at most twice, so twelve rows stay at
    // or below 24, well under the 99 reads allowed; many more rows would need a reset.
    served = c.e;
    EventJumpMan::HandleEvent(42);
    EXPECT_EQ(seen, c.seen);
  }
}

// Organiser events the rider has not enrolled in (the link's race is enrolled with the
// organiser only through its page, so these reach the enter decision directly).
TEST_F(EventLinkTest, OrganiserEnrolmentRulesInTheirOrder) {
  using V = std::vector<std::string>;
  // Each `set` edits a fresh race starting in a minute. The ended one began 7200 seconds ago and
  // lasts 3600, and its trace is empty because HandleEnterEvent leaves without a word.
  struct Case {
    const char* name;
    std::function<void(EventInfo&)> set;
    V seen;
  } cases[] = {
      {"ended: nothing at all", [](EventInfo& e) { e.start_at = kNow / 1000 - 7200; }, V{}},
      {"window closed", [](EventInfo& e) { e.sign_end_at = kNow / 1000 - 1; }, V{"toast ApplyEnd"}},
      {"window not open", [](EventInfo& e) { e.sign_start_at = kNow / 1000 + 5; }, V{"toast Match_no_apply"}},
      {"full before the lists",
       [](EventInfo& e) {
         // Equal to the limit of 100, which already counts as full. The rider is also off the
         // list, so the toast proves that the places are checked first.
         e.zirv_enroll_num = 100;
         e.in_enroll_list = false;
       },
       V{"toast ApplyMatchUserFull"}},
      {"not on the list",
       [](EventInfo& e) {
         e.in_enroll_list = false;
         e.allow_enroll_msg = "members only";
       },
       V{"dialog1 members only / I got it"}},
      {"not allowed",
       [](EventInfo& e) {
         // Only this flag is off while the list flag keeps its default, so the row shows that it
         // refuses on its own.
         e.allow_enroll = false;
         e.allow_enroll_msg = "level 3 and up";
       },
       V{"dialog1 level 3 and up / I got it"}},
      {"mini-program race: its web address",
       [](EventInfo& e) {
         e.match_from = 1;
         e.wx_url = "https://mini.quorin.test/race/42";
       },
       V{"wechat", "url https://mini.quorin.test/race/42"}},
      {"mini-program race with another kind of address: not opened",
       [](EventInfo& e) {
         e.match_from = 1;
         // The attempt to open the app is still recorded, since the address is checked only after
         // it.
         e.wx_url = "javascript:alert(1)";
       },
       V{"wechat"}},
      {"required enrolment, free places: the page", [](EventInfo& e) { e.zirv_is_need_enroll = true; },
       V{"detail"}},
      {"no enrolment required, not a mini-program race: the page", [](EventInfo&) {}, V{"detail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    EventInfo e = Organiser(60);
    c.set(e);
    // Selected directly, without a read: HandleEvent would stop at the page for a match without
    // enrolment.
    EventManager::Instance()->selectedInfo = e;
    EventJumpMan::HandleEnterEvent();
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(EventLinkTest, FailedReadsAndRoutesTellTheRider) {
  fetchOk = 0;
  served = Event("regiment", 60);
  EventJumpMan::HandleEvent(42);
  EXPECT_EQ(seen, (std::vector<std::string>{"toast 该比赛/团练不存在"}));
  EXPECT_FALSE(EventManager::Instance()->selectedInfo);  // nothing selected without a reply
  // Read once for the link, then the reload before entering fails.
  seen.clear();
  fetches = 0;
  // HandleEvent's read succeeds and EnterEvent's fails. No device entry appears, because that
  // check comes only after the second read.
  fetchOk = 1;
  EventJumpMan::HandleEvent(42);
  EXPECT_EQ(seen, (std::vector<std::string>{"toast 该比赛/团练已下线"}));
  // An event on an imported route whose file cannot be fetched.
  seen.clear();
  fetches = 0;
  fetchOk = 99;
  served.isFitLine = true;
  // The devices are checked before the route is fetched, so their entry stands ahead of the
  // failure toast.
  routeOk = false;
  EventJumpMan::HandleEvent(42);
  EXPECT_EQ(seen, (std::vector<std::string>{"devices 5", "toast Route file download failed"}));
  seen.clear();
  routeOk = true;
  // The same event with a readable route now reaches the launcher, which shows that only the route
  // stopped it before.
  EventJumpMan::HandleEvent(42);
  EXPECT_EQ(seen, (std::vector<std::string>{"devices 5", "enter 42"}));
}

}  // namespace
}  // namespace quorin
