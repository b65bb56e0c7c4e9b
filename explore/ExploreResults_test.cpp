// The explore result pages and their rows, the in-ride stage rank panel, the result panels'
// timings and the painting of explored roads, against a local API server.
#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreFreeRideResultForRec.h"
#include "explore/ExploreFreeRideUI.h"
#include "explore/ExploreGameUI.h"
#include "explore/ExploreResultUI.h"
#include "explore/ExploreRows.h"
#include "explore/ExploreTestSupport.h"
#include "explore/FreerideLegRankUI.h"
#include "foundation/UtilColor.h"
#include "home/previews/RouteMinMap.h"
#include "results/finish/ResultLineChart.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/I18N.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using testing::LocalHttpServer;
using Reply = LocalHttpServer::Reply;

// Wraps a payload in the envelope the client code reads: a `code` of 200 with the payload under
// `data`. The failure test sends a `code` of 500 and no `data` instead, so success is judged from
// the body.
Reply Ok(const json& data) { return Reply::Json(json({{"code", 200}, {"data", data}}).dump()); }

// Each test starts with the held map of two roads and two stages, and reaches the local server
// only if it calls Serve(). Tests that work from records or published messages leave the server
// off. The panels read their surroundings through static hooks, which outlive a test, so what a
// test sets there has to be emptied again before the next one.
class ExploreResultsTest : public explore_test::ExploreRootTest {
 protected:
  void SetUp() override {
    ExploreRootTest::SetUp();
    engine::Log::StartCapture();
    roads.lengths = {{1, 1000}, {2, 500}};
    // The last two figures, 1500 and 300, give the share explored before the ride: 300 / 1500 = 20
    // %. That share does not come from adding up the explored ends of road 1, which would be 300 +
    // 200 = 500 m.
    HoldMap(Map(json::array({Track(1, 300, 200, 1000), Track(2, 0, 0, 500)}),
                json::array({Stage(31, 100, 400, 60, {{1, true}}, 300),
                             Stage(32, 50, 200, 60, {{2, false}}, 150)}),
                json::array(), 1500, 300));
    MapAdventureStatus::Instance()->Init();
    // The name holds a space and an ampersand on purpose. If the request did not escape it, the
    // query would split at the ampersand and the server would read only the part in front of it.
    LegUpdateStatus::recordFileName = [] { return "MATCH 1001&x.st"; };
  }
  // Call this after the routes are registered and before a panel is made that sends requests. The
  // base URL is an override, which TearDown drops again.
  void Serve() {
    ASSERT_TRUE(api.Start());
    engine::AppConfig::Set("api_base_url", api.BaseUrl());
  }
  // The hooks go first: some capture locals of the test body by reference, and those are gone by
  // now. The objects are released while the base fixture still stands, so components can still
  // reach it when they are destroyed.
  void TearDown() override {
    ExploreResultUI::hooks = {};
    ExploreFreeRideUI::loadMap = {};
    ExploreFreeRideResultForRec::loadMap = {};
    LegUpdateStatus::recordFileName = {};
    engine::Log::StopCapture();
    api.Stop();
    engine::AppConfig::ResetOverrides();
    objects.clear();
    ExploreRootTest::TearDown();
  }
  // `objects` shares ownership of the new object, so the raw component pointer stays usable
  // through the test body unless the test destroys the object itself.
  template <typename T>
  T* Make(const std::string& name) {
    objects.push_back(engine::GameObject::Create(name));
    return objects.back()->AddComponent<T>();
  }
  // A minimap with road 1 (11 points, x -40..40) and road 2 (11 points, z -40..40), seen from
  // above at half height 50.
  RouteMinMap* MakeMap() {
    // Both traces start with every point at the hidden height, so any yellow found later in a
    // rendered picture was put there by the page under test.
    auto* map = Make<RouteMinMap>("MiniMap");
    auto cam = engine::GameObject::Create("MapCamera", map->gameObject());
    map->mapCamera = cam->AddComponent<PreviewCamera>();
    for (int id : {1, 2}) {
      auto* t =
          engine::GameObject::Create("Trace", map->gameObject())->AddComponent<RouteMinTrace>();
      t->roadId = id;
      t->totalDistance = roads.lengths[id];
      // Eleven points 8 units apart leave ten gaps between them, yet the explored ends are counted
      // with length / points: 1000 / 11 = 90.9 m a point on road 1.
      for (int i = 0; i <= 10; ++i) {
        const float v = -40.f + 8.f * static_cast<float>(i);
        t->render.points.push_back(id == 1 ? engine::Vector3{v, RouteMinTrace::kHiddenHeight, 0}
                                           : engine::Vector3{45, RouteMinTrace::kHiddenHeight, v});
      }
      map->traces.push_back(t);
    }
    return map;
  }
  // The bounds leave room for blended edge pixels. The low blue limit is what rejects white and
  // light grey, which would pass the red test.
  static bool Yellow(const engine::Image& img, int x, int y) {
    auto p = img.GetPixel(x, y);
    return p.r > 220 && p.g > 170 && p.g < 230 && p.b < 60;
  }

  LocalHttpServer api;
  // Roots made by Make(), held until TearDown clears them.
  std::vector<std::shared_ptr<engine::GameObject>> objects;
};

// Samples are one second apart, so a point's x is its index minus the index of the first positive
// value. In the third case 100 samples remain from index 10, which gives a step of 2 and 50
// points. The key point at index 5 makes it 51 and lands at 5 - 10 = -5 s. Keys 100 and 900 are no
// multiples of 40, so each adds a point of its own.
TEST(ExploreChartPointsTest, StartsAtTheFirstRideSampleWithAboutFiftyPoints) {
  struct Case {
    size_t count, firstPositive;
    std::vector<int> keys;
    size_t points;
    float firstX;
  };
  // 2,000 samples from index 0: step 40, 50 points and the key points; a ride that coasted for
  // 10 samples starts there at time 0, a key point before that sample comes first at -5 s.
  for (const Case& c :
       {Case{2000, 0, {}, 50, 0}, Case{2000, 0, {100, 900}, 52, 0}, Case{110, 10, {5}, 51, -5}}) {
    std::vector<float> values(c.count, 150.f);
    std::vector<int64_t> times(c.count);
    for (size_t i = 0; i < c.count; ++i) {
      times[i] = static_cast<int64_t>(i) * 1000;
      if (i < c.firstPositive) values[i] = 0;
    }
    auto pts = ExploreResultUI::ChartPoints(values, times, c.keys);
    ASSERT_EQ(pts.size(), c.points) << c.count << "/" << c.firstPositive;
    EXPECT_FLOAT_EQ(pts.front().x, c.firstX);
  }
  std::vector<float> values(2000, 100.f);
  std::vector<int64_t> times(2000);
  for (size_t i = 0; i < 2000; ++i) times[i] = static_cast<int64_t>(i) * 1000;
  auto pts = ExploreResultUI::ChartPoints(values, times, {100});
  EXPECT_FLOAT_EQ(pts[2].x, 80);  // samples 0 and 40, then the key point 100 before sample 120
  EXPECT_FLOAT_EQ(pts[3].x, 100);
  // With no value above 0 there is no sample to start from, and the result is empty, not a flat
  // line at zero.
  EXPECT_TRUE(
      ExploreResultUI::ChartPoints(std::vector<float>(5, 0.f), std::vector<int64_t>(5, 0), {})
          .empty());
}

// With 1000 m over 10 points a point stands for 100 m, so 250 m gives ceil(2.5) = 3 and 480 m
// gives ceil(4.8) = 5. A span to the road's end gives 10, which equals the point count and is one
// past the last index of a ten-entry array, so code walking the span has to bound it.
TEST(ExploreSpanIndexesTest, CoverCeilOfTheMetresPerPoint) {
  EXPECT_EQ(ExploreResultUI::SpanIndexes(250, 480, 1000, 10), std::make_pair(3, 5));
  EXPECT_EQ(ExploreResultUI::SpanIndexes(0, 1000, 1000, 10), std::make_pair(0, 10));
  // The pair (0, -1) makes a loop from first to second run zero times, so callers need no separate
  // check for a road without length.
  EXPECT_EQ(ExploreResultUI::SpanIndexes(0, 100, 0, 10),
            std::make_pair(0, -1));  // no length: nothing
}

// One row takes both cases in turn, so the second also shows that nothing is left over from the
// first, the finished colour above all. Times are in milliseconds and shown to hundredths: 61230
// is 1 min 1.23 s. A value of -1 stands for no rank or no time.
TEST_F(ExploreResultsTest, StageRowsReadRankTimeAndState) {
  struct Case {
    RecordLegInfo in;
    const char *rank, *time, *state;
  };
  auto* row = Make<LegInfoItem>("row");
  row->Build();
  for (const Case& c : {Case{{31, "Shore", 2, 61230, 1}, "第2名", "01:01.23", "完成"},
                        Case{{32, "Quarry", -1, -1, 0}, "未上榜", "--:--.--", "未完成"}}) {
    row->SetContent(c.in);
    EXPECT_EQ(row->rankText->text, c.rank);
    EXPECT_EQ(row->timeText->text, c.time);
    EXPECT_EQ(row->statusText->text, c.state);
    EXPECT_EQ(row->statusText->color == row->succeedColor, c.in.reach_status == 1);
  }
}

TEST_F(ExploreResultsTest, TheResultPageAsksForTheRideAndBuildsItsRowsShareAndMap) {
  json riders = json::array({{{"uid", 5}, {"name", "Ann"}, {"aid", ""}, {"followed", true}}});
  // The handler reads `riders` by reference at each request, so the edits made further down appear
  // in the second answer.
  api.Route("GET", "/api/v3/explore/9/riding/data", [&](const LocalHttpServer::Request&) {
    return Ok(
        {{"event_count", 2},
         {"events",
          {{{"eid", 31}, {"name", "Shore"}, {"rank", 3}, {"score", 45000}, {"reach_status", 1}}}},
         {"riders", riders}});
  });
  Serve();
  // The ride: 12 riders seen (10 kept), road 1 forwards 300..700 m, road 2 backwards 100..500 m.
  std::vector<uint32_t> seen;
  // Id 3 is swapped for the rider's own id, 1001, which must not be asked for. Of the eleven
  // others the first ten are kept, so 12 drops out and the request lists 1, 2 and 4 to 11.
  for (uint32_t id = 1; id <= 12; ++id) seen.push_back(id == 3 ? 1001 : id);
  LegUpdateStatus::Instance()->UpdateNear(seen, 1001);
  auto* cov = MapAdventureStatus::Instance();
  // List order is riding order, and the map animation draws in that order. The flag false marks a
  // road ridden backwards, which is drawn from its higher index down.
  cov->roadListByTime = {{1, true, 300, 700}, {2, false, 100, 500}};
  cov->adventuredDistance = 750;  // of 1500: from 20 % (300 m) to 50 %
  // The icons of both stages have to be on the map before the panel runs, because the panel only
  // picks among them: stage 31 is in the answer and stays, stage 32 is not and is hidden.
  LegUpdateStatus::Instance()->PutMapIcon();
  RidingStatusData stats;
  // Thirty samples of 200 W, one a second. The ride time set below is independent of them, which
  // is why the 20-minute best stays at dashes although the clock shows over an hour: the bests
  // come from the samples.
  for (int i = 0; i < 30; ++i)
    stats.AddOne(200, 8, 80, 120, static_cast<float>(i) * 8, 0, i * 1000, false, 0);
  stats.ridingTime = 3725;
  stats.totalElevation = 12.34f;
  ExploreResultUI::hooks.stats = [&] { return &stats; };
  ExploreResultUI::hooks.distance = [] { return 1234.f; };
  ExploreResultUI::hooks.weight = [] { return 0.f; };
  // Ten points a road make a point worth 100 m on road 1 and 50 m on road 2. The ridden spans
  // therefore cover indexes 3 to 7 and 2 to 10.
  ExploreResultUI::hooks.roadTrace = [this](int lid) {
    return std::pair<int, float>{10, roads.lengths[lid]};
  };

  auto* page = Make<ExploreResultUI>("ExploreResultUI");
  page->Build(nullptr);
  page->Begin();
  EXPECT_EQ(page->gameNameText->text, "Hills");
  EXPECT_EQ(page->totalTimeText->text, "01:02:05");
  EXPECT_EQ(page->distanceText->text, "1.2");
  EXPECT_EQ(page->climbText->text, "12.3");
  EXPECT_EQ(page->wkgText->text, "0.0");       // no weight: no endless rate
  EXPECT_EQ(page->power20MinText->text, "--");  // a ride shorter than 20 min
  EXPECT_EQ(page->power5SecText->text, "200");
  // The share and map animations are timed from about this moment, not from Begin(), so the waits
  // below add up from the answer.
  ASSERT_TRUE(loop().RunUntil([&] { return page->answered; }, 10));
  auto asked = api.RequestsTo("/api/v3/explore/9/riding/data");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("fit"), "MATCH 1001&x.st");
  EXPECT_EQ(asked[0].Param("rider_ids"), "1,2,4,5,6,7,8,9,10,11");
  // The badge shows the answer's `event_count`, not the number of rows: here it is 2 while a
  // single stage is listed.
  EXPECT_EQ(page->legNumText->text, "x 2");
  ASSERT_EQ(page->LegRows().size(), 1u);
  EXPECT_EQ(page->LegRows()[0]->rankText->text, "第3名");
  ASSERT_EQ(page->NearRows().size(), 1u);
  // An alpha of 0.4 marks a rider already followed; 1 means the rider can still be followed.
  EXPECT_FLOAT_EQ(page->NearRows()[0]->followIcon->color.a, 0.4f);
  EXPECT_FALSE(page->tipText->gameObject()->activeSelf());
  // The share: the text counts in 1 s, the bar grows in 2 s.
  EXPECT_EQ(page->adventureText->text, "20%");
  EXPECT_TRUE(page->animSlider->gameObject()->activeSelf());
  loop().RunFor(1.1);
  EXPECT_EQ(page->adventureText->text, "50%");
  EXPECT_TRUE(page->animSlider->gameObject()->activeSelf());
  // Road 1 (1000 m at 850 m/s) is drawn first, then road 2 from its far end.
  auto& r1 = page->lineRenderList.at(1).heights;
  auto& r2 = page->lineRenderList.at(2).heights;
  // A road takes the time of its whole length, not of the ridden span: 1000 / 850 = 1.18 s for
  // road 1. At 1.1 s road 2 has therefore not begun. Indexes 2 and 8 lie just outside road 1's
  // span and must stay hidden for good.
  EXPECT_EQ(r1[3], ExploreResultUI::kShownHeight);
  EXPECT_EQ(r1[8], ExploreResultUI::kHiddenHeight);
  EXPECT_EQ(r1[2], ExploreResultUI::kHiddenHeight);
  EXPECT_EQ(r2[9], ExploreResultUI::kHiddenHeight);
  loop().RunFor(0.35);  // 1.45 s: road 1 done, 0.27 s into road 2's 0.59 s, from index 10 down
  EXPECT_EQ(r1[7], ExploreResultUI::kShownHeight);
  EXPECT_EQ(r2[9], ExploreResultUI::kShownHeight);
  EXPECT_EQ(r2[2], ExploreResultUI::kHiddenHeight);
  // At 2.45 s both roads are done (1.18 + 0.59 = 1.76 s) and the 2 s bar has finished too. Index 1
  // of road 2 stays hidden because its span starts at 100 / 50 = 2.
  loop().RunFor(1);
  EXPECT_EQ(r2[2], ExploreResultUI::kShownHeight);
  EXPECT_EQ(r2[1], ExploreResultUI::kHiddenHeight);
  EXPECT_FALSE(page->animSlider->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(page->adventureSlider->value(), 0.5f);
  // Only this ride's stage icons stay, larger.
  auto& icons = LegUpdateStatus::Instance()->mapIconDic;
  // The dictionary holds weak pointers, so both icons are checked to be alive before they are
  // used.
  ASSERT_TRUE(icons.at(31).lock() && icons.at(32).lock());
  EXPECT_TRUE(icons.at(31).lock()->activeSelf());
  EXPECT_FLOAT_EQ(icons.at(31).lock()->transform().localScale().x, 5);
  EXPECT_FALSE(icons.at(32).lock()->activeSelf());
  // The tabs switch the lists.
  page->legToggle->SetIsOn(true);
  EXPECT_TRUE(page->legScrollObj->activeSelf());
  EXPECT_FALSE(page->detailScrollObj->activeSelf());
  // A change of the follow list asks again and rebuilds only the rider rows.
  riders[0]["followed"] = false;
  riders.push_back({{"uid", 6}, {"name", "Bo"}, {"aid", ""}, {"followed", false}});
  page->OnFollowListChanged();
  // The row count is the sign that the second answer has arrived; `answered` is already true from
  // the first and would end the wait at once.
  ASSERT_TRUE(loop().RunUntil([&] { return page->NearRows().size() == 2u; }, 10));
  EXPECT_FLOAT_EQ(page->NearRows()[0]->followIcon->color.a, 1);
  EXPECT_EQ(api.RequestsTo("/api/v3/explore/9/riding/data").size(), 2u);
  EXPECT_EQ(page->LegRows().size(), 1u);
  // Charts: the power axis to the maximum plus 20.
  EXPECT_FLOAT_EQ(page->powerChart->yAxis.max, 220);
  // Thirty samples are fewer than the fifty aimed at, so the step is 1 and each sample becomes a
  // point.
  EXPECT_EQ(page->powerChart->series[0]->points.size(), 30u);
}

// The totals' row is laid out and then left alone; the share picture hides the back button and
// the scroll bar, which follows the list again afterwards; the data panel opens at its top; the
// panel hears of follow changes while it exists.
TEST_F(ExploreResultsTest, TheTotalsRowTheScrollBarAroundTheShareAndTheFollowListWatch) {
  api.Route("GET", "/api/v3/explore/9/riding/data", [](const LocalHttpServer::Request&) {
    return Ok({{"event_count", 0}, {"events", json::array()}, {"riders", json::array()}});
  });
  Serve();
  std::function<void()> changed;
  int unwatched = 0;
  ExploreResultUI::hooks.watchFollowList = [&](std::function<void()> f) -> std::function<void()> {
    // Keeping the callback lets the test play the part of the follow list and report a change
    // whenever it likes.
    changed = std::move(f);
    return [&] { ++unwatched; };
  };
  auto* page = Make<ExploreResultUI>("ExploreResultUI");
  page->Build(nullptr);
  // The watch begins in Build(), so a change can be heard before Begin() has run.
  ASSERT_TRUE(changed);
  page->Begin();
  // Two checks bracket the third frame: the layout needs a few frames to place the totals and must
  // still be on after two, then be off after four.
  loop().RunFrames(2);
  EXPECT_TRUE(page->group->enabled());
  loop().RunFrames(2);
  EXPECT_FALSE(page->group->enabled());
  // The first answer has to be in before the change is reported, so that the second request
  // counted below is the one the change caused.
  ASSERT_TRUE(loop().RunUntil([&] { return page->answered; }, 10));
  // A follow change elsewhere asks for the riders again.
  changed();
  ASSERT_TRUE(loop().RunUntil([&] { return api.RequestsTo("/api/v3/explore/9/riding/data").size() == 2; }, 10));
  // The data panel: four frames later the list is at its top.
  page->scroll->SetVerticalNormalizedPosition(0.3f);
  page->trainDataButton->Click();
  loop().RunFrames(3);
  EXPECT_NEAR(page->scroll->verticalNormalizedPosition(), 0.3f, 1e-3);
  loop().RunFrames(2);
  EXPECT_NEAR(page->scroll->verticalNormalizedPosition(), 1.0f, 1e-3);
  EXPECT_NEAR(page->ver->value(), 1.0f, 1e-3);
  // Around the share picture: hidden and detached, then back on the list's place.
  page->Screen(false);
  EXPECT_FALSE(page->backButton->gameObject()->activeSelf());
  EXPECT_FALSE(page->ver->gameObject()->activeSelf());
  // While detached the bar keeps its old value, 1.0, although the list moves to 0.5. Screen(true)
  // has to copy the list's position when it attaches the bar again; otherwise the bar would show a
  // stale place until the next scroll.
  page->scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(page->ver->value(), 1.0f, 1e-3);
  page->Screen(true);
  EXPECT_TRUE(page->backButton->gameObject()->activeSelf());
  EXPECT_TRUE(page->ver->gameObject()->activeSelf());
  EXPECT_NEAR(page->ver->value(), 0.5f, 1e-3);
  page->scroll->SetVerticalNormalizedPosition(0.2f);
  EXPECT_NEAR(page->ver->value(), 0.2f, 1e-3);
  // The panel is destroyed inside the test because the call that ends the watch counts in a local
  // variable. The count must be exactly 1: the watch is ended, and not twice.
  engine::GameObject::Destroy(page->gameObject());
  loop().RunFrames(1);
  EXPECT_EQ(unwatched, 1);
}

TEST_F(ExploreResultsTest, AFailedRidingDataAnswerLeavesTheRowsUnbuilt) {
  api.Route("GET", "/api/v3/explore/9/riding/data", [](const LocalHttpServer::Request&) {
    return Reply::Json(R"({"code":500,"msg":"busy"})");
  });
  Serve();
  auto* page = Make<ExploreResultUI>("ExploreResultUI");
  page->Build(nullptr);
  page->Begin();
  ASSERT_TRUE(loop().RunUntil(
      [&] { return !api.RequestsTo("/api/v3/explore/9/riding/data").empty(); }, 10));
  // `answered` stays false after a failure, so there is no flag to wait for. The half second gives
  // the answer time to be handled before the checks.
  loop().RunFor(0.5);
  // No rider met: the query ends with "rider_ids=".
  const std::string query = api.RequestsTo("/api/v3/explore/9/riding/data")[0].query;
  // Guards the subtraction below, which would wrap round on a shorter query. The raw query is
  // compared because it shows that the parameter is sent with an empty value.
  ASSERT_GE(query.size(), 10u);
  EXPECT_EQ(query.substr(query.size() - 10), "rider_ids=");
  EXPECT_FALSE(page->answered);
  EXPECT_FALSE(page->tabsAttached);
  EXPECT_TRUE(page->LegRows().empty());
  EXPECT_EQ(page->legNumText->text, "");
  EXPECT_EQ(page->gameNameText->text, "Hills");  // the totals stay
}

TEST_F(ExploreResultsTest, RiderRowsFollowAndLikeWithTheLock) {
  api.Route("POST", "/api/v1/blue/uFollow",
            [](const LocalHttpServer::Request&) { return Ok(json::object()); });
  api.Route("POST", "/api/v1/blue/uCancelFollow",
            [](const LocalHttpServer::Request&) { return Ok(json::object()); });
  api.Route("POST", "/api/v1/blue/uSocial",
            [](const LocalHttpServer::Request&) { return Ok(json::object()); });
  Serve();
  // The rows read this clock in place of real time, so running the loop does not age a lock; only
  // the additions to `clock` do.
  double clock = 1000;
  LegNearInfoItem::now = [&] { return clock; };
  LikeLockStore locks;
  // Points at a local store, so it is set back to null before the test ends.
  LegNearInfoItem::likeLocks = &locks;
  auto* row = Make<LegNearInfoItem>("row");
  row->Build();
  row->SetContent({77, "Ann", "", false});
  EXPECT_FLOAT_EQ(row->followIcon->color.a, 1);
  row->followButton->Click();
  // The state flips only after the server has answered. Clicking again before that would not test
  // the cancel call.
  ASSERT_TRUE(loop().RunUntil([&] { return row->isFollow; }, 10));
  EXPECT_FLOAT_EQ(row->followIcon->color.a, 0.4f);
  EXPECT_EQ(json::parse(api.RequestsTo("/api/v1/blue/uFollow")[0].body), json({{"userid", 77}}));
  row->followButton->Click();
  ASSERT_TRUE(loop().RunUntil([&] { return !row->isFollow; }, 10));
  EXPECT_EQ(api.RequestsTo("/api/v1/blue/uCancelFollow").size(), 1u);
  // A like locks the button for 300 s (0.2 s counted as waited already).
  row->likeButton->Click();
  // The lock entry appears once the like has gone through; the frame after it lets the row read
  // the lock and turn the button off.
  ASSERT_TRUE(loop().RunUntil([&] { return locks.leavePageDateDic.count(77) == 1; }, 10));
  loop().RunFrames(1);
  EXPECT_FALSE(row->isCanLike);
  row->likeButton->Click();
  loop().RunFor(0.3);
  EXPECT_EQ(api.RequestsTo("/api/v1/blue/uSocial").size(), 1u);
  EXPECT_TRUE(engine::Log::CapturedContains(I18N::GetText("userPageSupportTimeRate")));
  // With the 0.2 s head start the wait stands at 299.9 s here, just short of 300. The next 0.2 s
  // bring it to 300.1 s, which frees the button and removes the entry from the store.
  clock += 299.7;
  loop().RunFrames(1);
  EXPECT_FALSE(row->isCanLike);
  clock += 0.2;
  loop().RunFrames(1);
  EXPECT_TRUE(row->isCanLike);
  EXPECT_TRUE(locks.leavePageDateDic.empty());
  LegNearInfoItem::now = {};
  LegNearInfoItem::likeLocks = nullptr;
}

TEST_F(ExploreResultsTest, TheInRideRankPanelPagesWhileTheCountHoldsPagesAndPinsOwnRows) {
  api.RoutePrefix("GET", "/api/v3/explore/9/event/31/rank", [](const LocalHttpServer::Request& r) {
    const int page = std::atoi(r.Param("page").c_str());
    json ranks = json::array();
    // Page 1 is full with 100 rows and page 2 holds the other 50 of the 150. The rider appears
    // twice on purpose, at rank 21 in the list and at rank 120 under `my`, so a check can tell the
    // pinned row from the list row.
    for (int i = 1; i <= (page == 1 ? 100 : 50); ++i)
      ranks.push_back({{"rank", (page - 1) * 100 + i},
                       {"uid", page == 1 && i == 21 ? 1001 : 5000 + i},
                       {"name", "R"},
                       {"score", 40000 + i},
                       {"aid", ""}});
    json my = json::array(
        {{{"rank", 120}, {"uid", 1001}, {"name", "Local Rider"}, {"score", 61000}, {"aid", ""}}});
    return Ok({{"page", page}, {"size", 100}, {"count", 150}, {"ranks", ranks}, {"my", my}});
  });
  Serve();
  auto* panel = Make<FreerideLegRankUI>("FreerideLegRankUI");
  // The panel is off while its stage id is set, so that switching it on asks for the ranks of
  // stage 31.
  panel->gameObject()->SetActive(false);
  panel->SetEid(31);
  panel->gameObject()->SetActive(true);
  ASSERT_TRUE(loop().RunUntil([&] { return panel->Rows().size() == 100u; }, 10));
  // Rank 1 has 40001 ms, cut to hundredths. This panel shows hours as well, unlike the stage rows
  // of the result page.
  EXPECT_EQ(panel->Rows()[0]->timeText->text, "00:00:40.00");
  ASSERT_TRUE(panel->selfItems[0]->gameObject()->activeSelf());
  EXPECT_EQ(panel->selfItems[0]->rankText->text, "120");
  EXPECT_FLOAT_EQ(panel->selfCanvasGroups[0]->alpha, 1);
  // `my` has one entry, so the second pinned row stays off.
  EXPECT_FALSE(panel->selfItems[1]->gameObject()->activeSelf());
  EXPECT_EQ(panel->GetSelfRank()->rank, 120);
  panel->OnRowShown(99);
  ASSERT_TRUE(loop().RunUntil([&] { return panel->Rows().size() == 150u; }, 10));
  // Showing the last loaded row asks for the next page only while it is at most count / 100 + 1 in
  // whole numbers, here 2. The wait gives an unwanted third request time to show up.
  panel->OnRowShown(149);
  loop().RunFor(0.5);
  auto asked = api.RequestsTo("/api/v3/explore/9/event/31/rank");
  ASSERT_EQ(asked.size(), 2u);  // page 3 > 150 / 100 + 1
  EXPECT_EQ(asked[1].Param("page"), "2");
  EXPECT_TRUE(panel->requestData);
  // The rider's own row (rank 21) lies below the pinned rows: they stay in view; scrolled up
  // past them, the pinned rows fade out.
  LegRankItem* own = panel->Rows()[20];
  EXPECT_TRUE(own->self);
  EXPECT_EQ(own->nicknameText->color, Util::GetColorFromString("#C0FF35"));
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(panel->selfCanvasGroups[0]->alpha, 1);
  {
    auto& tf = panel->contentGo->transform();
    auto p = tf.localPosition();
    p.y += 600;
    tf.SetLocalPosition(p);
  }
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(panel->selfCanvasGroups[0]->alpha, 0);
  // An explicit call brings the pinned rows back at once, with the list still scrolled.
  panel->ShowSelfRank(true);
  EXPECT_FLOAT_EQ(panel->selfCanvasGroups[0]->alpha, 1);
}

TEST_F(ExploreResultsTest, TheSuccessPanelStampsSlidesOutAfterTenSecondsAndTheBannerPlaysOnce) {
  auto* screen = Make<ExploreGameUI>("ExploreGameUI");
  api::ShowLegResult m;
  m.eid = 31;
  m.rank = -1;
  m.bestScore = -1;
  m.usedTime = 45000;
  m.isSucceed = true;
  // The screen hears of results through the message hub, so it has to exist before this line. Both
  // -1 values take the no-result texts, and without a rank the rank button is hidden.
  gc->tinyMsgHub.Publish(m);
  EXPECT_EQ(screen->ranksucceedText->text, "未上榜");
  EXPECT_EQ(screen->historyBestTimeText->text, "无成绩");
  EXPECT_FALSE(screen->rankSucceedButton->gameObject()->activeSelf());
  loop().RunFrames(2);
  EXPECT_TRUE(screen->succeedTip->activeSelf());
  EXPECT_FALSE(screen->succeedImage->activeSelf());
  // The stamp starts enlarged and shrinks to its normal size within half a second; its image joins
  // on the way.
  EXPECT_GT(screen->succeedBg->transform().localScale().x, 1.2f);
  loop().RunFor(0.3);
  EXPECT_TRUE(screen->succeedImage->activeSelf());
  loop().RunFor(0.2);
  EXPECT_FLOAT_EQ(screen->succeedBg->transform().localScale().x, 1);
  loop().RunFor(1.3);
  EXPECT_FALSE(screen->succeedTip->activeSelf());
  EXPECT_TRUE(screen->challengeSuccessObj->activeSelf());
  // 1.8 s have been run already, so this stops at 10.15 s, while the panel is moving left. The
  // banner starts only once the panel has gone.
  loop().RunFor(10 - 1.8 + 0.15);  // 10.15 s: half-way out
  const float x = screen->challengeSuccessPanelObj->transform().localPosition().x;
  EXPECT_LT(x, -100);
  EXPECT_GT(x, -300);
  loop().RunFor(0.3);
  EXPECT_FALSE(screen->challengeSuccessObj->activeSelf());
  EXPECT_TRUE(screen->legTipObj->activeSelf());
  EXPECT_EQ(screen->legTipAnim->plays, 1);
  EXPECT_NE(screen->legTipText->text.find("x1"), std::string::npos);
  EXPECT_FALSE(screen->legTipAnim->isCompleteEncourage);
  loop().RunFor(LegTipAnim::kDuration);
  EXPECT_TRUE(screen->legTipAnim->isCompleteEncourage);
  // A second stage whose banner comes while the first plays: new text, the same play.
  m.eid = 32;
  gc->tinyMsgHub.Publish(m);
  loop().RunFor(2);
  // This result falls 2 s behind the first, so its panel leaves while that one's banner is
  // playing. At 10.5 s the second play has begun; at 12.5 s the text has been renewed with no
  // third play. Three successes on two different stages read as x2.
  gc->tinyMsgHub.Publish(m);  // the same stage ridden again, 2 s later
  loop().RunFor(8.5);
  EXPECT_EQ(screen->legTipAnim->plays, 2);
  loop().RunFor(2);
  EXPECT_NE(screen->legTipText->text.find("x2"), std::string::npos);
  EXPECT_EQ(screen->legTipAnim->plays, 2);
}

TEST_F(ExploreResultsTest, TheExplorePagePaintsTheExploredEndsBeforeItsMarks) {
  api.Route("GET", "/api/v3/explore/9", [](const LocalHttpServer::Request&) {
    return Ok(Map(json::array({Track(1, 300, 200, 1000), Track(2, 0, 0, 500)}), json::array(),
                  json::array({{{"sid", 1},
                                {"name", "A"},
                                {"desc", ""},
                                {"lid", 1},
                                {"dir", true},
                                {"type", 1},
                                {"distance", 0}}})));
  });
  Serve();
  RouteMinMap* map = MakeMap();
  ExploreFreeRideUI::loadMap = [map](std::function<void(RouteMinMap*)> give) { give(map); };
  // TearDown does not reset this hook, so the test empties it at its end; it captures the fixture.
  ExploreFreeRideUI::roadLine = [this](int id) {
    return std::pair<int, float>{11, roads.lengths[id]};
  };
  auto* page = Make<ExploreFreeRideUI>("ExploreFreeRideUI");
  ASSERT_TRUE(loop().RunUntil([&] { return page->paintsDone == 1; }, 10));
  ASSERT_EQ(page->allEnterTipIcons.size(), 1u);
  // The starting point stands on its road where the map area draws it: road 1's second point
  // (x -32 of the minimap, 8 px a unit in the 800 px high area), on the road's row; it takes taps.
  auto* icon = page->allEnterTipIcons.front();
  const engine::Vector2 at = engine::ui::RectTransform::Of(icon->gameObject())->anchoredPosition();
  EXPECT_NEAR(at.x, -256, 0.5f);
  EXPECT_NEAR(at.y, 0, 0.5f);
  EXPECT_TRUE(icon->startButton->gameObject()->activeSelf());
  // 200 x 200 px, 2 px a map unit: road 1 from x 20 to 180 on row 100; ceil(300 / 90.9) = 4
  // points at the start and ceil(200 / 90.9) = 3 at the end are explored; road 2 is not.
  engine::Image img = map->RenderPicture(200, 200);
  // A map x lands on pixel 100 + 2x. The four points at the start reach x -16, pixel 68, so the
  // probe at 66 would fail if the count were rounded down to three, which ends at 52. The three
  // points at the end begin at pixel 148, which leaves 140 unpainted.
  EXPECT_TRUE(Yellow(img, 30, 100));
  EXPECT_TRUE(Yellow(img, 66, 100));
  EXPECT_FALSE(Yellow(img, 100, 100));
  EXPECT_FALSE(Yellow(img, 140, 100));
  EXPECT_TRUE(Yellow(img, 170, 100));
  EXPECT_FALSE(Yellow(img, 190, 60));  // road 2, x 45
  ExploreFreeRideUI::roadLine = {};
}

TEST_F(ExploreResultsTest, TheStoredRidePageShowsTheRecordAndPaintsItsRiddenRoads) {
  RouteMinMap* map = MakeMap();
  ExploreFreeRideResultForRec::loadMap = [map](std::function<void(RouteMinMap*)> give) {
    give(map);
  };
  auto* body = Make<ExploreFreeRideResultForRec>("ExploreFreeRideResultForRec");
  body->Build();
  RecordDetailInfo rec;
  rec.Name = "Hills ride";
  // The record's figures are rounded for display to one decimal: 12345 m reads 12.3, 88.06 reads
  // 88.1 and the fraction 0.4567 reads 45.7%. A power best of 0 means there is none and shows
  // dashes.
  rec.Time = 3725;
  rec.Distance = 12345;
  rec.Elevation = 88.06f;
  rec.avgPower5sec = 420;
  rec.avgPower20min = 0;
  rec.WKG = 2.46f;
  rec.ExplorePercent = 0.4567f;
  // Set apart from the two stages listed below, so the badge is seen to come from this field and
  // not from the row count.
  rec.EventCount = 3;
  rec.Events = {{31, "Shore", 1, 30500, 1}, {32, "Quarry", -1, -1, 0}};
  rec.RidingRoutes = {{2, false, 100, 500}};
  body->Show(rec);
  EXPECT_EQ(body->gameNameText->text, "Hills ride");
  EXPECT_EQ(body->totalTimeText->text, "01:02:05");
  EXPECT_EQ(body->distanceText->text, "12.3");
  EXPECT_EQ(body->climbText->text, "88.1");
  EXPECT_EQ(body->power5SecText->text, "420");
  EXPECT_EQ(body->power20MinText->text, "--");
  EXPECT_EQ(body->wkgText->text, "2.5");
  EXPECT_EQ(body->adventureText->text, "45.7%");
  EXPECT_EQ(body->legNumText->text, "x3");
  ASSERT_EQ(body->LegRows().size(), 2u);
  EXPECT_EQ(body->LegRows()[1]->statusText->text, "未完成");
  ASSERT_TRUE(loop().RunUntil([&] { return body->paintsDone == 1; }, 2));
  engine::Image img = map->RenderPicture(200, 200);
  EXPECT_TRUE(Yellow(img, 190, 100));   // road 2 at z 0 (points 2..10 ridden)
  EXPECT_FALSE(Yellow(img, 190, 175));  // its first point, z -40, not ridden
  // The data panel and back.
  body->trainDataButton->Click();
  EXPECT_EQ(body->gameNameText->text, "骑行数据简报");
  EXPECT_TRUE(body->traingDataObj->activeSelf());
  body->backButton->Click();
  EXPECT_EQ(body->gameNameText->text, "Hills ride");
  // A record without ridden roads stops a painting still to come and paints nothing.
  rec.RidingRoutes = {{1, true, 0, 1000}};
  body->Show(rec);
  rec.RidingRoutes.clear();
  body->Show(rec);
  loop().RunFrames(5);
  EXPECT_EQ(body->paintRuns, 2);
  EXPECT_EQ(body->paintsDone, 1);
}

}  // namespace
}  // namespace quorin
