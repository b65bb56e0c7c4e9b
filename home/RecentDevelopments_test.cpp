// The notice feed: view reuse and the spread-out thumbnail loads, and the notice click by type,
// status and machine (dialogs, pages, hub messages, reports).
#include <gtest/gtest.h>

#include "home/HomeTestSupport.h"
#include "shell/HubMessages.h"
#include "services/SystemCopyBuffer.h"

namespace quorin::home_test {
namespace {

// Runs the feed on a loaded home page and drives the cards directly, by Fill, SetContent and
// clicks, with notices built here in place of the loaded ones.
class FeedTest : public HomeTest {
 protected:
  // The defaults describe a running notice with a numeric target and no pictures, so a test names
  // only what it is about.
  static api::NoticeItem Notice(int64_t type, std::string id = "42", int64_t status = 1, int64_t mode = 0,
                                size_t thumbs = 0) {
    api::NoticeItem n;
    n.noticeId = "n-" + std::to_string(type);
    n.type = type;
    n.id = std::move(id);
    n.status = status;
    n.mode = mode;
    n.publisherName = "Quorin";
    n.publisherDesc = "Official";
    for (size_t i = 0; i < thumbs; ++i) n.smallPic.push_back("http://127.0.0.1:1/t" + std::to_string(i) + ".png");
    // Full-size and thumbnail lists are equal, so slot k of one answers to slot k of the other.
    n.pic = n.smallPic;
    return n;
  }
  RecentDevelopmentsUI* Feed() { return HomepageUI::instance->recentDevelopmentsUI; }
  // Counts the reports since the test began; a test that wants those of a single click takes the
  // difference.
  size_t Reports() { return http.RequestsTo("/quorin/btn-click/RecentDevelopmentsUI/RecentDevelopmentsItem").size(); }
};

TEST_F(FeedTest, RefillReusesViewsHidesSurplusAndSpreadsThumbnailLoads) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(Wait([&] { return Feed()->items.size() == 3u; }));
  std::vector<api::NoticeItem> five;
  // The first four notices have one picture and the last has five, more than the layout has
  // frames.
  for (int i = 0; i < 5; ++i) five.push_back(Notice(0, "", 1, 0, i == 4 ? 5 : 1));
  double start = engine::Time::time();
  Feed()->Fill(five);
  EXPECT_EQ(Feed()->itemsMade, 5);  // three made by the first fill, two now
  // Long enough for the latest load, the fifth card's third picture at 4 * 0.5 + 2 * 0.2 = 2.4 s.
  loop().RunFor(2.6);
  auto* fifth = Feed()->items[4];
  // Five thumbnails: the three-picture layout with the first three, at 2.0, 2.2 and 2.4 s.
  EXPECT_TRUE(fifth->tripImg->activeSelf());
  EXPECT_FALSE(fifth->singleImgGo->activeSelf());
  ASSERT_EQ(fifth->thumbLoadsStarted.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fifth->thumbLoadsStarted[static_cast<size_t>(k)].second - start, 2.0 + 0.2 * k, 0.05) << k;
  ASSERT_EQ(Feed()->items[1]->thumbLoadsStarted.size(), 1u);
  EXPECT_NEAR(Feed()->items[1]->thumbLoadsStarted[0].second - start, 0.5, 0.05);

  // A shorter list with two pictures on its first notice covers both the hiding of surplus cards
  // and the half-filled three-picture layout.
  std::vector<api::NoticeItem> two{Notice(6, "601", 1, 0, 2), Notice(0)};
  Feed()->Fill(two);
  EXPECT_EQ(Feed()->itemsMade, 5);
  int shown = 0;
  // Goes over the parent's children and not items, because items no longer lists the hidden cards.
  for (auto& child : Feed()->parent->children()) shown += child->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 2);
  auto* first = Feed()->items[0];
  EXPECT_TRUE(first->tripImg->activeSelf());
  EXPECT_TRUE(first->tripImgGo[1]->activeSelf());
  EXPECT_FALSE(first->tripImgGo[2]->activeSelf());
  // Type 0 leads nowhere, so its card has no detail mark.
  EXPECT_FALSE(Feed()->items[1]->lookDetail->activeSelf());
  EXPECT_TRUE(first->lookDetail->activeSelf());
}

TEST_F(FeedTest, NoticeClickOpensItsTargetWhenTheMachineFits) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(Wait([&] { return !Feed()->items.empty(); }));
  auto* item = Feed()->items[0];
  std::vector<std::string> workouts;
  RecentDevelopmentsItem::hooks.jumpWorkout = [&](int64_t mode, int64_t, int64_t id, std::function<void()>) {
    workouts.push_back(std::to_string(mode) + ":" + std::to_string(id));
  };
  // workoutsAfter is a running total, not a count per case. The one fitting workout raises it to 1
  // and the later cases must leave it there, so the order of the rows matters.
  struct Case {
    const char* what;
    api::NoticeItem notice;
    ConnectMode machine;
    std::string dialog;     // the dialog's content, "" for none
    int workoutsAfter;      // workout jumps so far
    bool reported;          // a "link" report was sent
  } cases[] = {
      {"plain notice", Notice(0), ConnectMode::Bicycle, "", 0, true},
      {"ended series", Notice(4, "88", 0), ConnectMode::Bicycle, "The event is over", 0, true},
      {"ended rowing workout", Notice(12, "5", 0), ConnectMode::Rower, "OnlineClassEnded", 0, true},
      {"ended route", Notice(6, "601", 0), ConnectMode::Bicycle, "", 0, true},
      {"bicycle workout on the spinning bike", Notice(5, "9", 1, 3), ConnectMode::SpinningBike, "ChangeToBicyle", 0, true},
      {"bicycle workout on the bicycle", Notice(5, "9", 1, 3), ConnectMode::Bicycle, "", 1, true},
      {"workout id not a number", Notice(5, "nine", 1, 3), ConnectMode::Bicycle, "", 1, true},
      {"series on the rower", Notice(4, "88"), ConnectMode::Rower, "ChangeToBicyleOrSpinbike", 1, true},
      {"first course on the bicycle", Notice(11, "7"), ConnectMode::Bicycle, "ChangeToSpinbike", 1, false},
  };
  for (auto& c : cases) {
    // Closes the dialog of the case before, which would otherwise count as shown for this one.
    Alert()->Close(Alert()->dialogID);
    hub->SetMode(c.machine);
    size_t before = Reports();
    item->SetContent(c.notice, 0);
    item->OnJumpClick();
    // The report is a web request; the count below is right only once nothing is pending.
    EXPECT_TRUE(Wait([&] { return engine::WebRequest::PendingCount() == 0; })) << c.what;
    if (c.dialog.empty())
      EXPECT_FALSE(Alert()->IsShown()) << c.what;
    else
      EXPECT_TRUE(AlertShows(c.dialog)) << c.what << ": " << Alert()->contentText->text;
    EXPECT_EQ(static_cast<int>(workouts.size()), c.workoutsAfter) << c.what;
    EXPECT_EQ(Reports() - before, c.reported ? 1u : 0u) << c.what;
  }
  ASSERT_FALSE(workouts.empty());
  // Mode 3 and id 9, as the hook above wrote them down.
  EXPECT_EQ(workouts[0], "3:9");
  // The click report names the notice, its place and what was clicked.
  auto body = nlohmann::json::parse(http.LastRequest("/quorin/btn-click/RecentDevelopmentsUI/RecentDevelopmentsItem")->body, nullptr, false);
  // The body is that of the series case, since the first-course case after it sends no such
  // report.
  EXPECT_EQ(body["content"], "link");
  EXPECT_EQ(body["index"], 0);
}

// The asserts follow the clicks without running the loop, so the test also holds the messages to
// being delivered during the click itself.
TEST_F(FeedTest, SeriesAndRouteNoticesAskTheirPagesThroughTheHub) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(Wait([&] { return !Feed()->items.empty(); }));
  auto* item = Feed()->items[0];
  int series = 0;
  std::string route;
  auto t1 = gc->tinyMsgHub.Subscribe<JumpToSeriesDetailListUI>([&](const JumpToSeriesDetailListUI& m) { series = m.seriesId; });
  auto t2 = gc->tinyMsgHub.Subscribe<JumpToTargetFreeRideLine>([&](const JumpToTargetFreeRideLine& m) { route = m.id; });
  item->SetContent(Notice(4, "88"), 0);
  item->OnJumpClick();
  item->SetContent(Notice(6, "601"), 0);
  item->OnJumpClick();
  EXPECT_EQ(series, 88);
  // The route id travels as text, unlike the series id, which is turned into a number first.
  EXPECT_EQ(route, "601");
  // A thumbnail click asks for the full picture.
  std::string picture;
  auto t3 = gc->tinyMsgHub.Subscribe<ShowDetailImageMessage>([&](const ShowDetailImageMessage& m) { picture = m.key; });
  item->SetContent(Notice(6, "601", 1, 0, 2), 0);
  // The second thumbnail has index 1 and so has to ask for the second full-size picture, t1.
  ASSERT_TRUE(item->tripBtns[1]->Press());
  EXPECT_EQ(picture, "http://127.0.0.1:1/t1.png");
  EXPECT_TRUE(HomepageUI::instance->showDetialUI->activeSelf());
  EXPECT_EQ(HomepageUI::instance->showDetailUrl, picture);
  // The handlers write to locals of this test by reference, so they are taken off before those go
  // out of scope.
  gc->tinyMsgHub.Unsubscribe(t1);
  gc->tinyMsgHub.Unsubscribe(t2);
  gc->tinyMsgHub.Unsubscribe(t3);
}

}  // namespace
}  // namespace quorin::home_test
