// The rowing race: the course plan and its layout on the modelled scene, the standings and their
// one rank order, the watcher list, the finisher banner, and the race control's timeline on a
// real ride driver.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "rowing/race/ParvoRankAlert.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/RowRoomMatchCtrlMan.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::GameObject;
using Position = RowMessageManager::Position;

// The figures follow from lanes and distance. Yellow buoys grow by one per 10 m: 63 at 1000 m, 163
// at 2000 m, 313 at 3500 m. Boards stand every 250 m from 500 m up to 250 m before the finish. The
// right bank moves 13.5 per lane away from the modelled 8: 4 lanes give -4 * 13.5 = -54, 20 lanes
// give 162. The last valid values tried are 20 lanes and 3500 m.
TEST(CoursePlan, LanesAndDistanceGiveTheClonesAndShifts) {
  struct Case {
    const char* what;
    int lanes;
    float d;
    bool valid;
    int yellow, startRed, endRed, umpires;
    std::vector<int> boards;
    float bank;
    int docks;
  } cases[] = {
      {"8 x 2000 as modelled", 8, 2000, true, 163, 9, 24, 3, {500, 750, 1000, 1250, 1500, 1750}, 0, 1},
      {"4 lanes", 4, 2000, true, 163, 9, 24, 3, {500, 750, 1000, 1250, 1500, 1750}, -54, 0},
      {"20 lanes", 20, 2000, true, 163, 9, 24, 3, {500, 750, 1000, 1250, 1500, 1750}, 162, 4},
      {"3500 m", 8, 3500, true, 313, 9, 24, 6,
       {500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000, 3250}, 0, 1},
      {"350 m: no yellow buoys", 8, 350, true, 0, 9, 24, 0, {}, 0, 1},
      {"1000 m", 8, 1000, true, 63, 9, 24, 1, {500, 750}, 0, 1},
      {"100 m: no finish zone", 8, 100, true, 0, 8, 0, 0, {}, 0, 1},
      {"0 m", 8, 0, false, 0, 0, 0, 0, {}, 0, 0},
      {"3501 m", 8, 3501, false, 0, 0, 0, 0, {}, 0, 0},
      {"no rowers", 0, 2000, false, 0, 0, 0, 0, {}, 0, 0},
      {"24 lanes", 24, 2000, false, 0, 0, 0, 0, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CoursePlan p = PlanCourse(c.lanes, c.d);
    ASSERT_EQ(p.valid, c.valid);
    // The zeros in the rows of invalid plans are fillers and are not compared; a caller has to
    // look at `valid` before using any count.
    if (!c.valid) continue;
    EXPECT_EQ(p.yellowPerLine, c.yellow);
    // These counts leave out the modelled original, so 4 lanes mean 4 copies and 5 buoy lines in
    // the scene.
    EXPECT_EQ(p.buoyLineCopies, c.lanes);
    EXPECT_EQ(p.startRedCount, c.startRed);
    EXPECT_EQ(p.endRedCount, c.endRed);
    EXPECT_EQ(p.umpireCount, c.umpires);
    EXPECT_EQ(p.boardMarks, c.boards);
    EXPECT_FLOAT_EQ(p.rightBankShift, c.bank);
    EXPECT_EQ(p.dockCopies, c.docks);
    EXPECT_EQ(p.lineCopies, c.docks);
    // Relative to the modelled 2000 m finish, so it is negative for shorter races: 350 m gives
    // -1650 and 3500 m gives 1500.
    EXPECT_FLOAT_EQ(p.finishShift, c.d - 2000);
  }
}

class CourseLayoutTest : public testing::EngineTest {
 protected:
  void TearDown() override {
    // The source is static and would otherwise carry this test's race into the next scene that is
    // built.
    UnlimitRowerScene::raceSource = nullptr;
    root.reset();
    testing::EngineTest::TearDown();
  }
  // A distance of 0 or less also means that there is no race detail. Map 10 selects the town
  // terrain and 11 the rainforest.
  UnlimitRowerScene* Build(int participants, float distance, uint32_t map = 10) {
    // Captures by value because the scene calls this during Start, and the function stays
    // installed after Build has returned and its parameters are gone.
    UnlimitRowerScene::raceSource = [=] {
      return UnlimitRowerScene::Race{distance > 0, distance, map, true, participants};
    };
    root = GameObject::Create("Course");
    UnlimitRowerScene* s = UnlimitRowerScene::BuildModel(root.get());
    loop().RunFrames(1);  // Start lays the course out
    return s;
  }
  // Counts direct children only and includes the modelled original, so expected numbers are the
  // plan's copies plus one.
  static int Named(const GameObject* parent, const std::string& name) {
    int n = 0;
    for (const auto& c : parent->children()) n += c->name() == name;
    return n;
  }
  std::shared_ptr<GameObject> root;
};

TEST_F(CourseLayoutTest, ThreeRowersGetFourLanesTheNearerBankAndTheSmallDemoCamera) {
  UnlimitRowerScene* s = Build(3, 2000);
  // Three rowers are rounded up to four lanes; the counts and shifts below follow from 4 and not
  // from 3.
  EXPECT_EQ(s->playerNum, 4);
  GameObject* water = s->yellowSphereColumn->parent();
  EXPECT_EQ(Named(water, "YellowSphereColumn"), 5);  // n + 1 buoy lines
  EXPECT_EQ(Named(water, "RedSphereColumn"), 5);
  // Every copy of the yellow line carries all its buoys, one lane further across.
  for (const auto& line : water->children()) {
    if (line->name() == "YellowSphereColumn") {
      // The 163 clones of a 2000 m course plus the modelled buoy. A line copied before its buoys
      // were filled in would hold fewer.
      EXPECT_EQ(Named(line.get(), "YellowSphere"), 164);
    }
  }
  // The modelled place is 8 + 13.5 * 9 + 20 = 149.5. The shift for four lanes is -54, which brings
  // the bank to 95.5. The umpire column takes the same shift, from 129.5 to 75.5.
  EXPECT_FLOAT_EQ(s->rightTownTerrin->transform().localPosition().x, 8 + 13.5f * 9 + 20 - 54);
  EXPECT_FLOAT_EQ(s->umpireColumn->transform().localPosition().x, 8 + 13.5f * 9 - 54);
  // Four lanes need no dock or start line copies, so the modelled one is the single one present.
  EXPECT_EQ(Named(s->dock->parent(), "Dock"), 1);
  EXPECT_EQ(Named(s->dock->parent(), "StartLine"), 1);
  EXPECT_EQ(s->GetCameraObj(3), s->demoCamera_4P);
  EXPECT_EQ(s->GetCameraObj(5), s->demoCamera_8P);  // the warm-up passes the count unrounded
  EXPECT_TRUE(s->townTerrain->activeSelf());
  EXPECT_FALSE(s->rainforestTerrain->activeSelf());
  EXPECT_TRUE(s->rightTownTerrin->activeSelf());
  EXPECT_FALSE(s->rightRainforestTerrin->activeSelf());
}

TEST_F(CourseLayoutTest, ALongRaceMovesTheFinishAndMarksEveryBoard) {
  UnlimitRowerScene* s = Build(20, 3500, 11);
  EXPECT_EQ(s->playerNum, 20);
  EXPECT_FLOAT_EQ(s->endLine->transform().localPosition().z, 3500);
  EXPECT_FLOAT_EQ(s->endAd->transform().localPosition().z, 3500);
  EXPECT_EQ(s->endText->text, "3500");
  // Twenty lanes ask for four line copies, which together with the original make five.
  EXPECT_EQ(Named(s->endLine->parent(), "EndLine"), 5);
  // The finish line copies stand at the moved finish.
  for (const auto& c : s->endLine->parent()->children()) {
    if (c->name() == "EndLine") {
      EXPECT_FLOAT_EQ(c->transform().localPosition().z, 3500);
    }
  }
  std::vector<std::string> marks;
  // Picks the boards by component and not by name. The marks come in child order, with the
  // modelled board first, so `marks[1]` is the first clone.
  for (const auto& c : s->ad->parent()->children())
    if (auto* board = c->GetComponent<ADShowItem>()) marks.push_back(board->distanceText);
  ASSERT_EQ(marks.size(), 13u);  // the template at 250 and 12 clones
  EXPECT_EQ(marks[1], "500");
  EXPECT_EQ(marks.back(), "3250");
  EXPECT_FLOAT_EQ(s->rightUnlimitMesh->transform().localPosition().x, 8 + 13.5f * 9 + 20 + 162);
  EXPECT_TRUE(s->rainforestTerrain->activeSelf());
}

TEST_F(CourseLayoutTest, OutOfLimitsOnlyLogsAndKeepsTheModelledCourse) {
  // The capture has to start before Build, since the layout runs and logs inside the frame that
  // Build plays.
  engine::Log::StartCapture();
  UnlimitRowerScene* s = Build(0, 2000);
  EXPECT_TRUE(engine::Log::CapturedContains("errorInitScene"));
  EXPECT_EQ(Named(s->yellowSphereColumn->parent(), "YellowSphereColumn"), 1);
  // The modelled line still has its single buoy: a refused plan must leave the scene as it was and
  // not half laid out.
  EXPECT_EQ(s->yellowSphereColumn->ChildCount(), 1);
  EXPECT_FALSE(s->applied().valid);
}

// Builds a position message that always has a position, with rank 0 meaning that the server sent
// none. The default symbol marks the race these tests treat as their own; it has to match the one
// given to LearnSelfSymbol, or Take drops the message.
Position At(uint32_t id, uint32_t metres, uint32_t lane, uint32_t rank = 0, uint32_t symbol = 15u << 24 | 7) {
  Position p;
  p.set_id(id);
  p.set_totaldistance(metres);
  p.set_power(200);
  p.set_speed(400);
  p.set_roadno(lane);
  p.mutable_position()->set_x(rank);
  p.mutable_position()->set_z(metres / 10);
  p.set_symbol(symbol);
  return p;
}

proto::MsgUserPositionsMessage List(uint32_t sec, std::vector<Position> ps) {
  proto::MsgUserPositionsMessage m;
  m.set_servertimesec(sec);
  for (auto& p : ps) *m.add_positions() = p;
  return m;
}

TEST(RowStandings, OneRankOrderAndTheStoredMessagesKeepWhatCame) {
  RowMessageManager s;
  s.hooks.isParticipant = [](uint32_t id) { return id != 9; };
  // Learned before Take, so that messages can be told apart by race from the first list on.
  s.LearnSelfSymbol(15u << 24 | 7);
  // 9 is no participant and 4 carries another race's symbol. Both are farther ahead than the rest,
  // so if either were stored the places checked below would shift. 3 comes before 2 at the same
  // distance, so arrival order would give the wrong result.
  s.Take(List(10, {At(3, 1800, 2), At(1, 1500, 1), At(2, 1800, 3), At(9, 1900, 4), At(4, 1950, 5, 0, 15u << 24 | 8)}));
  EXPECT_EQ(s.rowRoomDataDic.size(), 3u) << "a watcher and another race's boat are dropped";
  s.UpdateRank();
  // Equal distances keep one order (by uid), whatever order they came in.
  EXPECT_EQ(s.LiveRank(2), 1);
  EXPECT_EQ(s.LiveRank(3), 2);
  EXPECT_EQ(s.LiveRank(1), 3);
  EXPECT_EQ(s.rowRoomDataDic[2].position().x(), 0u) << "the computed rank is not written into the message";
  std::vector<uint32_t> lanes;
  for (auto& p : s.msgByRoadList) lanes.push_back(p.id());
  // The lanes are 1, 2 and 3, which belong to uids 1, 3 and 2, so this order differs from both the
  // uid order and the ranking.
  EXPECT_EQ(lanes, (std::vector<uint32_t>{1, 3, 2}));
  // A rank from the server is kept; a rower who drops out keeps the last state.
  s.Take(List(11, {At(1, 1990, 1, 1)}));
  s.UpdateRank();
  EXPECT_EQ(s.LiveRank(1), 1);
  // The second list held uid 1 alone. 2 and 3 are still there because Take replaces message by
  // message and does not clear the map.
  EXPECT_EQ(s.rowRoomDataDic.size(), 3u);

  // 7 and 6 have ranks 1 and 2 and come first by rank, although 6 stands before 7 in the list. The
  // others have rank 0 and follow by distance: 4 with 950 m, then 5 and 8, tied at 900 m and
  // ordered by uid.
  std::vector<Position> panel = {At(5, 900, 1), At(6, 2000, 2, 2), At(7, 2000, 3, 1), At(8, 900, 4), At(4, 950, 5)};
  RowMessageManager::SortForRankPanel(panel);
  std::vector<uint32_t> order;
  for (auto& p : panel) order.push_back(p.id());
  EXPECT_EQ(order, (std::vector<uint32_t>{7, 6, 4, 5, 8}));
}

// A watcher's end watch: the quit dialog comes only after 300 checks in a row without a
// participant among the positions received since the previous check, so a lost feed (the last
// list kept) is noticed; everybody past the line ends the watch with the all-finished dialog.
TEST(RowStandings, AWatcherNoticesAllGoneThroughALostFeedAndAllFinished) {
  // This is a plain test without the engine fixture, so it resets the shared loop itself at both
  // ends. At the end the scene goes first and the loop after it.
  engine::MainLoop::Reset();
  auto root = GameObject::Create("Ride");
  BikeManager* bm = root->AddComponent<BikeManager>();
  RowMessageManager s;
  std::vector<std::string> dialogs;
  int ended = 0;
  s.hooks.driver = [bm] { return bm; };
  s.hooks.isParticipant = [](uint32_t id) { return id == 1 || id == 2; };
  s.hooks.participants = [] { return std::vector<uint32_t>{1, 2}; };
  s.hooks.isSelfParticipant = [] { return false; };
  s.hooks.raceDistance = [] { return std::optional<float>(1000); };
  // Only the text is recorded. The quit callback is dropped, so the test sees that the dialog was
  // asked for without leaving a ride.
  s.hooks.dialog = [&](const std::string& text, bool, std::function<void()>) { dialogs.push_back(text); };
  s.hooks.publishEnded = [&] { ++ended; };
  // Put straight into the driver, where the watch looks for fresh positions. The list is not
  // replaced afterwards, which is how a stopped feed looks from here.
  bm->nearByDatas = List(100, {At(1, 400, 1), At(2, 300, 2)});
  // Participants are in sight, so `count` stays at 300. From then on each step without a fresh
  // list uses one up: 300 steps still return true, and the 301st shows the dialog and returns
  // false.
  EXPECT_TRUE(s.EndWatchStep());
  EXPECT_EQ(s.count, 300);
  // The feed stops: the kept list does not count as in sight.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(s.EndWatchStep()) << i;
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(s.EndWatchStep());
  EXPECT_EQ(dialogs, std::vector<std::string>{"All riders have quit the game"});
  // When everybody is gone the watch does not publish the end of the race; that belongs to the
  // all-finished way further down.
  EXPECT_EQ(ended, 0);

  dialogs.clear();
  RowMessageManager done;
  // The copied hooks still refer to the same `dialogs` and `ended`, so the list is emptied first,
  // while `ended` is known to be 0.
  done.hooks = s.hooks;
  done.Take(List(101, {At(1, 1000, 1), At(2, 999, 2)}));
  EXPECT_TRUE(done.EndWatchStep()) << "one rower 1 m short";
  // This list leaves out uid 1, whose 1000 m stay stored from the list before. Reaching exactly
  // the race distance counts as finished.
  done.Take(List(102, {At(2, 1000, 2)}));
  EXPECT_FALSE(done.EndWatchStep());
  EXPECT_EQ(dialogs, std::vector<std::string>{"所有参赛选手已完赛"});
  EXPECT_EQ(ended, 1);
  root.reset();
  engine::MainLoop::Reset();
}

// A missing `top3` is accepted as an empty list, but a wrong type is refused and not converted.
// Ids have to fit 32 unsigned bits: -2 and 5000000000, above the maximum of 4294967295, fail the
// whole body.
TEST(RowStandings, WatchListBodies) {
  struct Case {
    const char* body;
    bool ok;
    int count;
    size_t ids;
  } cases[] = {
      {R"({"count":5,"top3":[1,2,3]})", true, 5, 3},
      {R"({"count":0})", true, 0, 0},
      {R"({"count":"5"})", false, 0, 0},
      {R"({"top3":[1,-2]})", false, 0, 0},
      {R"({"top3":[5000000000]})", false, 0, 0},
      {R"([1,2])", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    UnlimitSceneWatchInfo w;
    // A value that none of the bodies contains, so a refused body can be seen to leave the output
    // alone. With `[1,-2]` the list must stay empty too, so the good id before the bad one may not
    // slip through.
    w.count = -7;
    std::string err = UnlimitSceneWatchInfo::Read(nlohmann::json::parse(c.body), w);
    EXPECT_EQ(err.empty(), c.ok) << err;
    EXPECT_EQ(w.count, c.ok ? c.count : -7);
    EXPECT_EQ(w.top3.size(), c.ids);
  }
}

class FinisherBannerTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    testing::EngineTest::SetUp();
    // A static hook that makes 1001 the own rower; TearDown clears it so that it does not reach
    // other tests.
    ParvoRankAlert::selfId = [] { return 1001u; };
    root = GameObject::Create("Root");
    banner = ParvoRankAlert::Create(root.get());
  }
  void TearDown() override {
    ParvoRankAlert::selfId = nullptr;
    root.reset();
    testing::EngineTest::TearDown();
  }
  std::shared_ptr<GameObject> root;
  ParvoRankAlert* banner = nullptr;
};

// Counted from the first Show, the own entry arrives at 0.5 s and its text takes over at once, but
// Anna's turn keeps its full 2 s. The checks fall at 2.1 s (her callback has run once), 3.8 s
// (still shown) and 4.2 s (hidden). The own entry passes an empty callback, which has to be
// accepted.
TEST_F(FinisherBannerTest, FinishersShowTwoSecondsEachAndTheOwnFinishShowsThePlace) {
  int called = 0;
  banner->Show(2002, 1, "Anna", [&] { ++called; });
  EXPECT_EQ(banner->warningText->text, "恭喜<color=#FFD900>Anna</color>获得第<color=#FFD900>1</color>名");
  EXPECT_FALSE(banner->rankObj->activeSelf());
  loop().RunFor(0.5);
  banner->Show(1001, 2, "me", {});
  EXPECT_EQ(banner->warningText->text, "<color=#FFD900>恭喜完赛</color>");
  EXPECT_EQ(banner->rankText->text, "第2名");
  EXPECT_TRUE(banner->rankObj->activeSelf());
  loop().RunFor(1.6);  // Anna's turn ends at 2 s: her callback, then the own entry
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(banner->IsShown());
  loop().RunFor(1.7);
  EXPECT_TRUE(banner->IsShown());
  loop().RunFor(0.4);  // hidden 4 s after the first
  EXPECT_FALSE(banner->IsShown());
  EXPECT_EQ(banner->warningText->text, "");
}

TEST_F(FinisherBannerTest, ANameIsPlainTextInsideTheBanner) {
  banner->Show(2002, 3, "<color=#FF0000>Boss</color>", {});
  std::string visible = banner->warningText->VisibleText();
  // The three bytes are a zero-width space placed after `<`, so the name no longer reads as a tag.
  // The literal is split because a hex escape takes in all hex digits that follow, and the `c` of
  // `color` would become part of it.
  EXPECT_NE(visible.find("<\xE2\x80\x8B" "color=#FF0000>Boss"), std::string::npos) << visible;
  // The banner's own colour tags must still work as markup, so they may not appear in the visible
  // text.
  EXPECT_EQ(visible.find("恭喜<color"), std::string::npos);
}

// The race control on a real ride driver: hold, release, record, warning and the closing ways.
class RowRaceControlTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    // Ties the ride clock to the loop's simulated time, in milliseconds from a fixed start. RunFor
    // thus moves frames and clock together, and races of several minutes need no real waiting.
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  void TearDown() override {
    // The driver holds pointers to the fakes in this fixture and runs on the clock set above, so
    // it goes before either is taken away.
    root.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    DataDirTest::TearDown();
  }
  BikeManager* MakeDriver(RouteNet* net) {
    root = GameObject::Create("Ride");
    BikeManager* bm = root->AddComponent<BikeManager>();
    bm->routeNet = net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::RowerRoomMatch;
    bm->connectMode = ConnectMode::Rower;
    bm->spawnBots = false;
    bm->user.id = 1001;
    bm->user.weight = 75;
    bm->user.FTP = 250;
    bm->routeDirs = {true, true};
    // Ten rounds of the pair 1, 2 make 20 entries, long enough for the rides in these tests.
    for (int i = 0; i < 10; ++i) bm->predefinedLines.insert(bm->predefinedLines.end(), {1, 2});
    return bm;
  }
  int64_t Now() { return session.GetServerTime(); }
  // The control of a race starting `inSeconds` from now, open `duration` s.
  void Wire(int64_t inSeconds, int64_t duration, bool participant = true, bool reConnect = false) {
    // Rounds the present up to a whole second before adding: at 12345 ms the base is 13 s. The
    // start is thus never earlier than `inSeconds` from now and less than one second later.
    race.start_at = (Now() + 999) / 1000 + inSeconds;
    race.duration = duration;
    race.distance = 2000;
    race.reConnect = reConnect;
    ctl.hooks.race = [this] { return race; };
    // Captured by value, since the parameter ends with Wire while the control asks again later.
    ctl.hooks.isSelfParticipant = [participant] { return participant; };
    ctl.hooks.toast = [this](const std::string& t) { toasts.push_back(t); };
    ctl.hooks.activityFinish = [] { return false; };
    // Calls `done` at once, as if saving had finished immediately. `outcome` then tells which of
    // the two closing ways was taken.
    ctl.hooks.forceQuit = [this](std::function<void()> done) {
      outcome = "saved";
      done();
    };
    ctl.hooks.dropRide = [this] { outcome = "dropped"; };
  }
  mutable ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<GameObject> root;
  RowRoomMatchCtrlMan ctl;
  RowRoomMatchCtrlMan::Race race;
  std::vector<std::string> toasts;
  std::string outcome;
};

TEST_F(RowRaceControlTest, HeldFromEntryReleasedAtTheStartWarnedAndSavedPast500m) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  devices.power = 300;
  devices.strokeRate = 26;
  devices.strokeCount = 10;
  // The driver creates the own boat during its first frame, and the control is initialised only
  // after that.
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  MBike* own = bm->primaryBike;
  Wire(30, 360);
  // Read after the driver's first frame, so the checks measure what the control adds and do not
  // depend on records started earlier.
  const int starts = record.starts;
  ctl.Init(*bm);
  loop().RunFrames(2);
  EXPECT_EQ(ctl.Phase(), RowRoomMatchCtrlMan::kHeld);
  // The start is at least 30 s away, so the boat has to be held all this time. At 300 W it would
  // otherwise cover far more than 1 m.
  loop().RunFor(28);
  EXPECT_LT(own->AccumulateDistance(), 1.0f);
  EXPECT_EQ(record.starts, starts);
  ASSERT_TRUE(loop().RunUntil([&] { return ctl.Phase() == RowRoomMatchCtrlMan::kStarted; }, 5));
  EXPECT_GE(Now(), race.start_at * 1000);
  // The release may come a little late but not early; 600 ms is the allowance for the control's
  // own step.
  EXPECT_LT(Now() - race.start_at * 1000, 600);
  EXPECT_EQ(record.starts, starts + 1);
  // The warning comes at S + D - 300 s, once.
  loop().RunFor(59);
  EXPECT_TRUE(toasts.empty());
  loop().RunFor(1.5);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], "5 minutes before closing time, please save the data as soon as possible");
  EXPECT_GT(own->AccumulateDistance(), 100.0f);
  // About 300 s remain until closing, so the limit of 320 s leaves some room without letting a
  // missed end run on.
  ASSERT_TRUE(loop().RunUntil([&] { return !outcome.empty(); }, 320));
  EXPECT_GT(Now() - race.start_at * 1000, 360'000);
  // The distance decides the way out: past 500 m the ride is saved, below that it is dropped.
  EXPECT_GT(own->AccumulateDistance(), 500.0f);
  EXPECT_EQ(outcome, "saved");
  EXPECT_TRUE(own->lockSpeed);
  EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(RowRaceControlTest, ShortRaceDropsARideUnder500mAndARestoredRaceKeepsItsRecord) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  // Low power keeps the boat under 500 m in the roughly 20 s that remain.
  devices.power = 60;
  loop().RunFrame(1 / 60.0);
  ASSERT_NE(bm->primaryBike, nullptr);
  // Restored after a crash during the race: held one tick, released, no new record.
  Wire(-20, 40, true, true);
  const int starts = record.starts;
  ctl.Init(*bm);
  loop().RunFrames(1);
  // Even with the start already past, the first frame holds the boat; the release follows on a
  // later step of the control.
  EXPECT_EQ(ctl.Phase(), RowRoomMatchCtrlMan::kHeld);
  EXPECT_TRUE(bm->primaryBike->lockSpeed);
  loop().RunFor(0.6);
  EXPECT_EQ(ctl.Phase(), RowRoomMatchCtrlMan::kStarted);
  EXPECT_FALSE(bm->primaryBike->lockSpeed);
  EXPECT_EQ(record.starts, starts);
  // For a race of 40 s the warning moment, 300 s before closing, lies before the start, so it is
  // due as soon as the control runs.
  ASSERT_EQ(toasts.size(), 1u) << "a race of 300 s or less warns at once";
  ASSERT_TRUE(loop().RunUntil([&] { return !outcome.empty(); }, 30));
  EXPECT_LT(bm->primaryBike->AccumulateDistance(), 500.0f);
  EXPECT_EQ(outcome, "dropped");
}

TEST_F(RowRaceControlTest, TheGuidePausesTheControlButTheClosingTimeStillEndsTheRace) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  BikeManager* bm = MakeDriver(world.net);
  loop().RunFrame(1 / 60.0);
  Wire(1, 400);
  // Set before Init, so the control finds the guide running from its first step and throughout the
  // test.
  ctl.hooks.inGuide = [] { return true; };
  ctl.Init(*bm);
  // The race closes 400 s after a start 1 to 2 s away, so 420 s cover it. The warning would have
  // been due 100 s after the start, well inside the time that is run.
  ASSERT_TRUE(loop().RunUntil([&] { return !outcome.empty(); }, 420));
  EXPECT_TRUE(toasts.empty()) << "no warning while the guide runs";
  EXPECT_EQ(outcome, "dropped");
}

}  // namespace
}  // namespace quorin
