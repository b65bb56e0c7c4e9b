/*
 * Checks how the series list, a series' detail with its legs, an access answer and one enrolled
 * member are read from JSON, and what SeriesManager and SeriesLegEntry do with the results. Small
 * builders return valid objects, and the tests then erase or overwrite single members to see which
 * are tolerated and which stop the parse. The parsers report failure as a non-empty text, so
 * success is compared with "". The manager tests go on to check what the stored detail and the
 * selected leg look like after a second parse.
 */
#include "series/SeriesRecords.h"

#include <gtest/gtest.h>

#include "series/SeriesLegEntry.h"
#include "series/SeriesManager.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Leaves out enrolled_team, so the list test can see it read as 0.
json Series(int mid) {
  return {{"name", "Spring series"}, {"cover", "c.png"}, {"mid", mid},        {"start_at", 100},
          {"end_at", 200},           {"sign_num", 3},    {"vudu_enrolled", true}, {"user_status", 1},
          {"sign_start_at", 50},     {"sign_end_at", 90}, {"isDone", 0},      {"pub_num", 2},
          {"introUrl", "https://web/intro"}};
}

// Has no scene_type, pb, lines or match, so the "defaults" case sees what the parser fills in for
// them; other cases add them one group at a time.
json Leg(int meid) {
  return {{"meid", meid},       {"name", "Leg"},        {"type", 2},          {"start_at", 100},
          {"end_at", 200},      {"has_address", false}, {"address_url", ""},  {"status", 2},
          {"has_integral", true}, {"integral_rule", "r"}, {"integral", 5},    {"win_cond", "w"},
          {"description", "d"}, {"distance", 12000.5},  {"avg_slope", 1.5},   {"elevation", 80},
          {"duration", 3600},   {"allow_speed_device", false}, {"rank", 0},   {"map_id", 601},
          {"enrolled", true},   {"user_limit", 100}};
}

// The legs go in under "event". match_from and wx_url are left out here and added by the cases
// that need them.
json Detail(int mid, json legs) {
  return {{"mid", mid},          {"name", "Spring series"}, {"logo", "l.png"}, {"enroll_start_at", 1},
          {"enroll_end_at", 2},  {"start_at", 3},           {"end_at", 4},     {"has_reward", false},
          {"reward_url", ""},    {"desc_url", ""},          {"has_integral", true}, {"event", legs}};
}

TEST(SeriesRecords, ListKeepsTolerantMembersAndStopsAtARequiredOne) {
  std::vector<SeriesEntranceInfo> list;
  json bare = Series(2);
  bare.erase("cover");
  bare.erase("introUrl");
  json noMid = Series(3);
  noMid.erase("mid");
  // The third entry has no mid. A size of 2 shows that parsing stops there: Series(4) is valid,
  // yet it is not reached.
  json data = {{"local", json::array({Series(1), bare, noMid, Series(4)})}};
  EXPECT_NE(ParseSeriesEntranceList(data, list), "");
  ASSERT_EQ(list.size(), 2u);  // the series before the failure stay
  EXPECT_EQ(list[1].cover, "");
  EXPECT_EQ(list[1].enrolled_team, 0);
  // The vector still holds two entries, so an empty result proves that a parse replaces the old
  // contents, and that an empty array is no failure.
  EXPECT_EQ(ParseSeriesEntranceList({{"local", json::array()}}, list), "");
  EXPECT_TRUE(list.empty());
  // A boolean sent as a number, a fractional integer: failures of their kind.
  for (auto [key, value] : {std::pair<const char*, json>{"vudu_enrolled", 1}, {"sign_num", 2.5}}) {
    json s = Series(5);
    // The key stays present with a value of the wrong kind: 1 is not accepted as true, and 2.5 is
    // not cut down to 2.
    s[key] = value;
    EXPECT_NE(ParseSeriesEntranceList({{"local", json::array({s})}}, list), "") << key;
  }
}

TEST(SeriesRecords, LegMembersByTheirRules) {
  struct Case {
    const char* what;
    // Gets the series as well as the leg, because a leg's match_from and wx_url are read from the
    // series around it.
    std::function<void(json& leg, json& series)> change;
    std::function<void(const api::SeriesEventInfo&)> check;
  };
  const Case cases[] = {
      {"defaults", [](json&, json&) {},
       [](const api::SeriesEventInfo& l) {
         EXPECT_TRUE(l.allowSpinningDevice);
         EXPECT_FALSE(l.isfitLine);
         EXPECT_FALSE(l.pb.has_value());
         EXPECT_FLOAT_EQ(l.distance, 12000.5f);
       }},
      {"scene type 1 is not a real route", [](json& l, json&) { l["scene_type"] = 1; },
       [](const api::SeriesEventInfo& l) { EXPECT_FALSE(l.isfitLine); }},
      {"scene type 2 with its file", [](json& l, json&) {
         l["scene_type"] = 2;
         l["pb"] = "https://files/leg.pb";
         l["pb_hash"] = "h1";
       },
       [](const api::SeriesEventInfo& l) {
         EXPECT_TRUE(l.isfitLine);
         EXPECT_EQ(l.pb.value_or(""), "https://files/leg.pb");
         EXPECT_EQ(l.pb_hash, "h1");
       }},
      {"match start distance wins over the lines'", [](json& l, json&) {
         // Each line is split over two parallel vectors, ids in one and directions in the other.
         // Both start distances are present, 10 and 250, and the one inside "match" is kept.
         l["lines"] = json::array({{{"id", 3}, {"dir", true}}, {{"id", 4}, {"dir", false}}});
         l["start_distance"] = 10;
         l["match"] = {{"start_distance", 250}};
       },
       [](const api::SeriesEventInfo& l) {
         EXPECT_EQ(l.lines, (std::vector<int64_t>{3, 4}));
         EXPECT_EQ(l.directions, (std::vector<bool>{true, false}));
         EXPECT_DOUBLE_EQ(l.startDistance, 250);
       }},
      {"lines only keep their own start", [](json& l, json&) {
         l["lines"] = json::array({{{"id", 3}, {"dir", true}}});
         l["start_distance"] = 10;
       },
       [](const api::SeriesEventInfo& l) { EXPECT_DOUBLE_EQ(l.startDistance, 10); }},
      {"series terrain and link", [](json&, json& s) {
         s["match_from"] = 2;
         s["wx_url"] = "https://wx";
       },
       [](const api::SeriesEventInfo& l) {
         EXPECT_EQ(l.match_from, 2);
         EXPECT_EQ(l.wx_url, "https://wx");
       }},
      {"a missing link clears the terrain", [](json&, json& s) { s["match_from"] = 2; },
       [](const api::SeriesEventInfo& l) { EXPECT_EQ(l.match_from, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json leg = Leg(11), detail = Detail(1, json::array());
    c.change(leg, detail);
    // The leg goes in only after the change, since json stores a copy; one added earlier would not
    // see what the case did to it.
    detail["event"] = json::array({leg});
    SeriesDetailInfo d;
    ASSERT_EQ(ParseSeriesDetail(detail, d), "");
    // An ASSERT, because the next statement indexes the list and dereferences its first leg.
    ASSERT_EQ(d.seriesEventInfoList.size(), 1u);
    c.check(*d.seriesEventInfoList[0]);
  }
}

TEST(SeriesRecords, DetailDefaultsAndAFailedLegStoresNothing) {
  SeriesManager sm;
  json detail = Detail(7, json::array({Leg(1), Leg(2)}));
  ASSERT_EQ(sm.ParseDetailData(detail), "");
  const SeriesDetailInfo& d = sm.SeriesDetailInfoDic.at(7);
  EXPECT_EQ(d.team_owner, -1);
  EXPECT_EQ(d.badge, "");
  EXPECT_EQ(d.show_enroll, 0);
  EXPECT_FALSE(d.is_team);
  // A second parse whose last leg fails leaves the stored detail as it was.
  json bad = Leg(3);
  // Leg 1 is complete and only the last leg fails, after good data has already been read. The new
  // name must not show up either, so nothing of a failed parse may reach the stored entry.
  bad.erase("rank");
  json broken = Detail(7, json::array({Leg(1), bad}));
  broken["name"] = "Renamed";
  EXPECT_NE(sm.ParseDetailData(broken), "");
  EXPECT_EQ(sm.SeriesDetailInfoDic.at(7).name, "Spring series");
}

TEST(SeriesRecords, TheSelectedLegOutlivesANewParseUntilRepointed) {
  SeriesManager sm;
  // The selected entrance carries the same mid, 7, as the detail parsed next, so that
  // CurrentDetail() has an entry to return.
  sm.selectedEntranceEventInfo = SeriesEntranceInfo{};
  sm.selectedEntranceEventInfo->mid = 7;
  ASSERT_EQ(sm.ParseDetailData(Detail(7, json::array({Leg(1), Leg(2)}))), "");
  sm.selectedSeriesEventInfo = SeriesManager::GetSeriesEventInfo(*sm.CurrentDetail(), 2);
  ASSERT_TRUE(sm.selectedSeriesEventInfo);
  // A weak pointer watches the leg without keeping it alive, so expired() tells exactly when the
  // last owner has let go.
  std::weak_ptr<api::SeriesEventInfo> old = sm.selectedSeriesEventInfo;
  json again = Detail(7, json::array({Leg(1), Leg(2)}));
  // Index 1 is the leg with meid 2, the selected one. Its status goes from 2 to 3, which tells the
  // old object from the new.
  again["event"][1]["status"] = 3;
  ASSERT_EQ(sm.ParseDetailData(again), "");
  // The selection shares ownership of the old leg, so it stays readable with status 2 after the
  // parse. Repointing moves it to the new leg, and the old one is then freed.
  ASSERT_FALSE(old.expired());
  EXPECT_EQ(sm.selectedSeriesEventInfo->status, 2);
  EXPECT_TRUE(sm.RepointSelectedLeg());
  EXPECT_EQ(sm.selectedSeriesEventInfo->status, 3);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(SeriesManager::GetSeriesEventInfo(*sm.CurrentDetail(), 9), nullptr);
}

TEST(SeriesRecords, AccessAnswers) {
  struct Case {
    json data;
    bool ok, access;
    int box;
  };
  // access and msg are required and access must be a boolean. box is optional and tolerant: absent
  // or sent as the text "1", it reads as 0 without failing the answer.
  const Case cases[] = {
      {{{"access", true}, {"msg", ""}}, true, true, 0},
      {{{"access", false}, {"msg", "m"}, {"box", 1}}, true, false, 1},
      {{{"access", false}, {"msg", "m"}, {"box", "1"}}, true, false, 0},
      {{{"access", false}}, false, false, 0},
      {{{"access", "yes"}, {"msg", "m"}}, false, false, 0},
  };
  for (const Case& c : cases) {
    SeriesAccess a;
    EXPECT_EQ(SeriesLegEntry::ParseAccess(c.data, a).empty(), c.ok) << c.data.dump();
    // After a failed parse the fields are not looked at, so the access and box given in those rows
    // have no effect.
    if (!c.ok) continue;
    EXPECT_EQ(a.access, c.access);
    EXPECT_EQ(a.box, c.box);
  }
}

TEST(SeriesRecords, ARealRouteLegWithoutItsFileStopsWithAnEmptyProfile) {
  auto leg = std::make_shared<api::SeriesEventInfo>();
  // Marks the leg as a real route while pb stays unset, the combination under test.
  leg->isfitLine = true;
  bool cleared = false, entered = false, done = false;
  std::string shown;
  // The hooks are shared by the whole program and the lambdas below capture locals by reference,
  // so the old ones are put back before the test returns.
  auto saved = SeriesLegEntry::hooks;
  SeriesLegEntry::hooks.clearRoute = [&] { cleared = true; };
  SeriesLegEntry::hooks.showMessage = [&](const std::string& t, bool) { shown = t; };
  SeriesLegEntry::hooks.enterCompetition = [&](SeriesLegPtr, std::vector<int64_t>, SeriesLegEntry::Done,
                                               SeriesLegEntry::Done, bool) { entered = true; };
  SeriesLegEntry::EnterCompetition(leg, [&] { done = true; });
  SeriesLegEntry::hooks = saved;
  EXPECT_TRUE(cleared);
  EXPECT_FALSE(entered);
  // The done callback must run although the competition was not entered; a caller waiting for it
  // would otherwise hang.
  EXPECT_TRUE(done);
  EXPECT_FALSE(shown.empty());
}

TEST(SeriesRecords, OneMemberListsWhatTheRiderMadePublic) {
  SeriesEnrollMemberInfo m;
  // Mixes kinds on purpose: birth is a number where a text is expected, and ftp is a text where a
  // number is expected. The first is refused, the second converted to 250.
  json j = {{"uid", 2001}, {"card", "101"}, {"user_name", "Rider 2001"},
            {"public", {{"phone", "123"}, {"birth", 19900101}, {"weight", 72.5}, {"ftp", "250"}, {"badge", "b.png"}}}};
  ASSERT_EQ(ParseOneMember(j, m), "");
  // The order is the parser's own, since json itself iterates these keys alphabetically. birth was
  // sent but is not listed, because its value could not be used.
  EXPECT_EQ(m.publicKeys, (std::vector<std::string>{"phone", "weight", "ftp", "badge"}));
  EXPECT_EQ(m.birth, "未知");  // a birth of the wrong kind is not shown
  EXPECT_TRUE(m.IsPublic("phone"));
  EXPECT_FALSE(m.IsPublic("email"));
  EXPECT_EQ(m.team_logo, "b.png");
  EXPECT_FLOAT_EQ(m.ftp, 250);
  // A fractional weight is kept, as a number or as a text.
  EXPECT_EQ(WeightText(m.weight), "72.5Kg");
  j["public"]["weight"] = "68.5";
  ASSERT_EQ(ParseOneMember(j, m), "");
  EXPECT_EQ(WeightText(m.weight), "68.5Kg");
  EXPECT_EQ(WeightText(70), "70Kg");
  // "public" is required but may be null; a weight that is neither stops the parse.
  ASSERT_EQ(ParseOneMember({{"uid", 3}, {"public", nullptr}}, m), "");
  // The same member object listed several keys after the parse before, so an empty list shows that
  // they are reset.
  EXPECT_TRUE(m.publicKeys.empty());
  // Leaving "public" out fails, while the null two statements earlier passes.
  EXPECT_NE(ParseOneMember({{"uid", 3}}, m), "");
  EXPECT_NE(ParseOneMember({{"public", {{"weight", true}}}}, m), "");
  EXPECT_NE(ParseOneMember({{"public", {{"ftp", "fast"}}}}, m), "");
}

}  // namespace
}  // namespace quorin
