#include <gtest/gtest.h>

#include "net/api/ApiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/http/Telemetry.h"
#include "shell/I18N.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "local/servers/OpenRoomServer.h"

namespace quorin {
namespace {

using nlohmann::json;

QuickPlayInfo Card(int style) {
  QuickPlayInfo c;
  c.style = style;
  return c;
}

// Small cards pair up into one column only with a small card right after them.
TEST(QuickPlayColumns, PairSmallCardsByStyle) {
  struct Case {
    std::vector<int> styles;
    std::vector<std::vector<size_t>> columns;
  } cases[] = {
      {{2, 2, 2, 1}, {{0, 1}, {2}, {3}}},
      {{1, 2, 2}, {{0}, {1, 2}}},
      {{2, 1, 2}, {{0}, {1}, {2}}},
      {{0, 2}, {{}, {1}}},
      {{2, 2, 2, 2}, {{0, 1}, {2, 3}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<QuickPlayInfo> cards;
    for (int s : c.styles) cards.push_back(Card(s));
    EXPECT_EQ(QuickPlayGroupItem::Columns(cards), c.columns) << ::testing::PrintToString(c.styles);
  }
}

json FriendPage(int page, int size, int count, int entries) {
  json list = json::array();
  for (int i = 0; i < entries; ++i)
    list.push_back({{"uid", 100 + i}, {"username", "F"}, {"avatar", "a"}, {"title", "t"}, {"cid", "12"}, {"pid", 3},
                    {"entry_type", 11}, {"mode", 1}});
  return {{"page", page}, {"size", size}, {"count", count}, {"list", list}};
}

// The paging of the friend panel: each page asked for while more are worth asking.
std::vector<int> PagesAsked(int total, int size) {
  QuickPlayManager qp;
  std::vector<int> asked;
  bool add = false;
  for (int guard = 0; guard < 10; ++guard) {
    if (add && !qp.MoreFriends()) break;
    asked.push_back(qp.page);
    const int from = (qp.page - 1) * (size > 0 ? size : 10);
    const int n = std::max(0, std::min(size > 0 ? size : 10, total - from));
    EXPECT_EQ(qp.ParseFriendInfo(FriendPage(qp.page, size, total, n), add), "");
    add = true;
  }
  return asked;
}

TEST(QuickPlayFriends, PagingStopsAtTheLastFilledPage) {
  EXPECT_EQ(PagesAsked(25, 10), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(PagesAsked(5, 10), (std::vector<int>{1}));
  EXPECT_EQ(PagesAsked(20, 10), (std::vector<int>{1, 2, 3}));  // the third comes back empty
  EXPECT_EQ(PagesAsked(30, 0), (std::vector<int>{1}));         // size 0: page never beyond 2
}

TEST(QuickPlayFriends, EntriesAndForeignPages) {
  QuickPlayManager qp;
  json page = FriendPage(1, 10, 3, 0);
  page["list"] = json::array({{{"uid", 1}, {"username", "A"}, {"avatar", "x"}, {"title", "t"}, {"cid", "7"}, {"pid", 4},
                               {"entry_type", 11}},
                              {{"uid", 2}, {"username", "B"}, {"avatar", "y"}, {"title", "t"}, {"cid", "9"},
                               {"entry_type", 2}, {"mode", 2}},
                              {{"uid", 3}, {"username", "C"}, {"avatar", "z"}, {"title", "t"}, {"entry_type", 2}}});
  ASSERT_EQ(qp.ParseFriendInfo(page, false), "");
  ASSERT_EQ(qp.friendInfoList.size(), 3u);
  EXPECT_EQ(qp.friendInfoList[0].mode, 0);  // no "mode"
  EXPECT_EQ(qp.friendInfoList[0].pid, 4);
  EXPECT_EQ(qp.friendInfoList[0].matchType, MatchType::DateRidingMatch);
  EXPECT_EQ(qp.friendInfoList[1].cid, "9");
  EXPECT_EQ(qp.friendInfoList[1].pid, 0);   // "pid" missing: default
  EXPECT_EQ(qp.friendInfoList[2].cid, "");  // neither
  EXPECT_EQ(qp.page, 2);
  // A reply for another page than the one asked for changes nothing.
  ASSERT_EQ(qp.ParseFriendInfo(FriendPage(5, 10, 3, 2), true), "");
  EXPECT_EQ(qp.friendInfoList.size(), 3u);
  EXPECT_EQ(qp.page, 2);
}

class QuickPlayJoinTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Util::joinHooks = {};
    Util::joinHooks.showPage = [this](int p) { shown.push_back(p); };
    Util::joinHooks.hidePage = [this](int p) { hidden.push_back(-p); };
    Util::joinHooks.matchDetail = [this](const std::string& info) { shown.push_back(1000), details.push_back(info); };
    Util::joinHooks.setClickMusicMatch = [this] { shown.push_back(2000); };
    Util::joinHooks.joinFreeRow = [this] { shown.push_back(3000); };
    Util::joinHooks.rowerRoomHall = [this](const std::string& n) { hallName = n; };
    server = std::make_unique<testing::OpenRoomServer>(api, [](const std::string& t) -> uint32_t {
      return t.find("api-token") != std::string::npos ? 7 : 0;
    });
  }
  void TearDown() override {
    Util::joinHooks = {};
    ApiTest::TearDown();
    server.reset();
  }
  std::vector<int> shown, hidden;
  std::vector<std::string> details;
  std::string hallName;
  std::unique_ptr<testing::OpenRoomServer> server;
};

// Each card type opens its mode and names its button in the click telemetry.
TEST_F(QuickPlayJoinTest, DispatcherTable) {
  struct Case {
    int type;
    std::vector<int> pages;  // 1000 event detail, 2000 music race, 3000 free row
    std::string button;
  } cases[] = {
      {0, {2}, "Workout"},          {1, {6}, "FreeRide"},         {2, {1000}, "Match"},
      {3, {1000}, "TeamWorkout"},   {4, {21}, "Series"},          {5, {2000}, "MusicMatch"},
      {6, {12}, "Challenge"},       {7, {45}, "DateRiding"},      {8, {2}, "RowMusicWorkout"},
      {9, {}, "FreeRow"},           {10, {34}, "ExploreFreeRide"}, {11, {35}, "RowerRoomMatch"},
      {12, {38}, "PlayerActivities"}, {13, {}, ""},
  };
  for (const auto& c : cases) {
    shown.clear();
    api.ClearLog();
    Util::Join(c.type, "Card " + std::to_string(c.type));
    if (c.type == 7) {
      ASSERT_TRUE(Wait([&] { return !shown.empty(); }));  // after the entry visit
    }
    EXPECT_EQ(shown, c.pages) << c.type;
    EXPECT_EQ(Util::JoinButtonName(c.type), c.button);
    if (c.button.empty()) continue;
    const std::string path = Telemetry::ButtonClickPath("QuickPlayUI", c.button);
    ASSERT_TRUE(Wait([&] { return !api.RequestsTo(path).empty(); })) << c.type;
    // Without a rower the free-row card only records the tap, with the rider's machine.
    if (c.type == 9) {
      EXPECT_EQ(json::parse(api.LastRequest(path)->body, nullptr, false)["bleType"], "Bicycle");
    }
  }
  EXPECT_EQ(details, (std::vector<std::string>{"match", "regiment"}));
  EXPECT_EQ(hallName, "Card 11");
  EXPECT_EQ(hidden, (std::vector<int>{-28}));  // the activities page replaces the start page
  EXPECT_EQ(server->Bodies("stratPageVisit").size(), 1u);
}

TEST_F(QuickPlayJoinTest, GuestGetsOnlyTheSignInPanel) {
  gc->haveGuest = true;
  gc->bGuestLogined = true;
  gc->guestUid = gc->userInfo.id;
  for (int type : {0, 7, 12}) Util::Join(type, "x");
  loop().RunFrames(5);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(server->Bodies("stratPageVisit").empty());
}

// The page on the stand-in: a failed reload keeps the cards and says so; the friend panel pages
// 25 friends in three requests and never asks for a fourth; closing it reloads the page.
TEST_F(QuickPlayJoinTest, PageReloadAndFriendPanel) {
  json dict = json::object();
  dict["SendNetReqError"] = "<net error>";
  dict["PeopleWithUnit"] = "{0} riders";
  I18N::manager->current_dict = dict;
  server->SetStartPage({{"mains", {{{"name", "Together"}, {"desc", "d"},
                                    {"list", {{{"name", "Rooms"}, {"desc", ""}, {"img", ""}, {"label", ""}, {"style", 2},
                                               {"type", 7}, {"social", {{"ol_total_num", 5}, {"ol_friend_num", 25}}}},
                                              {{"name", "Races"}, {"desc", ""}, {"img", ""}, {"label", ""}, {"style", 1},
                                               {"type", 2}}}}}}},
                        {"subs", json::array()}});
  std::vector<json> friends;
  for (int i = 0; i < 25; ++i)
    friends.push_back({{"uid", 300 + i}, {"username", "F" + std::to_string(i)}, {"avatar", ""}, {"title", ""},
                       {"cid", "12"}, {"pid", 0}, {"entry_type", 11}, {"mode", 0}});
  server->SetFriends(7, friends);
  QuickPlayManager qp;
  auto* page = QuickPlayUI::Build(nullptr);
  ASSERT_TRUE(Wait([&] { return page->loads == 1; }));
  ASSERT_EQ(page->Groups().size(), 1u);
  auto cards = page->Groups()[0]->Cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->totalNumText->text, "5 riders");
  EXPECT_EQ(page->Groups()[0]->ColumnObjects().size(), 2u);
  // The row of groups stands in the page's middle, as the row of cards above it does.
  EXPECT_NEAR(engine::ui::RectTransform::Of(page->Groups()[0]->gameObject())->anchoredPosition().x, 0, 0.5f);
  // A failed reload: the message, the overlay gone, the cards kept.
  server->FailNext("getStartPage", 500);
  gc->tinyMsgHub.Publish(QuickPlayUIRefreshMessage{});
  ASSERT_TRUE(Wait([&] { return server->Bodies("getStartPage").size() == 2; }));
  Drain();
  loop().RunFrames(2);
  EXPECT_EQ(ToastText(), "<net error>");
  EXPECT_FALSE(Overlay());
  EXPECT_EQ(page->Groups()[0]->Cards().size(), 2u);
  // The friend panel: ten a page, more as the last row is reached, no fourth page.
  ASSERT_TRUE(cards[0]->joinButton->Click());
  ASSERT_TRUE(Wait([&] { return page->friendUI->Rows().size() == 10; }));
  for (size_t want : {20u, 25u}) {
    page->friendUI->RequestRankData();
    ASSERT_TRUE(Wait([&] { return page->friendUI->Rows().size() == want; }));
  }
  page->friendUI->RequestRankData();
  Drain();
  std::vector<std::string> asked;
  for (const auto& b : server->Bodies("getOlFriends")) asked.push_back(b["query"]);
  EXPECT_EQ(asked, (std::vector<std::string>{"type=7&page=1", "type=7&page=2", "type=7&page=3"}));
  EXPECT_FALSE(page->friendUI->requestData);
  EXPECT_FALSE(page->friendUI->noFriendObj->activeSelf());
  // Closing the panel reloads the start page.
  ASSERT_TRUE(page->friendUI->closeButton->Click());
  ASSERT_TRUE(Wait([&] { return page->loads == 2; }));
  engine::GameObject::Destroy(page->gameObject());
}

}  // namespace
}  // namespace quorin
