/*
 * Feeds FreeRideMan hand-built JSON replies and checks what it holds afterwards. Route and RankRow
 * build well-formed elements, which the tests then extend or break in a single field to see how a
 * parse reacts. Detail and selection tests load a route list first, since they check how listed
 * records are updated or outlived; the rank test works by route id alone. The last test leaves the
 * manager aside and takes one record through JSON text and back.
 */
#include "explore/FreeRideMan.h"

#include <gtest/gtest.h>

#include "explore/ExploreTestSupport.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// `extra` is merged last, so a test can add a key or replace a default one. The `map_id`,
// `rankInfo` and `lines` of a detail are not among the defaults and have to come in through it.
json Route(const std::string& lid, json extra = json::object()) {
  json r = {{"lid", lid}, {"name", "Route " + lid}, {"sid", 70}, {"type", "t"},
            {"distance", 12345}, {"elevation", 99.5}, {"difficulty", 3}};
  r.update(extra);
  return r;
}

class FreeRideManTest : public explore_test::ExploreRootTest {
 protected:
  FreeRideMan& frm() { return *FreeRideMan::Instance(); }
};

TEST_F(FreeRideManTest, ListReadsMandatoryFieldsAndTheOptionalSteeringPair) {
  // The four routes cover neither key, the flag without a text, both keys, and a flag sent as the
  // integer 1. In the last one the text "9" is dropped together with its mistyped flag.
  json list = json::array({Route("1"), Route("2", {{"isSteeringFeel", true}}),
                           Route("3", {{"isSteeringFeel", true}, {"steeringFeel", "3,5"}}),
                           Route("4", {{"isSteeringFeel", 1}, {"steeringFeel", "9"}})});
  ASSERT_EQ(frm().ParseFreeRideItemList(list), "");
  ASSERT_EQ(frm().freeRideItemList.size(), 4u);
  const auto& r = frm().freeRideItemList;
  EXPECT_EQ(r[0]->sid, 70u);
  EXPECT_FLOAT_EQ(r[0]->distance, 12345);
  EXPECT_FLOAT_EQ(r[0]->elevation, 99.5f);
  EXPECT_TRUE(r[0]->lines.empty());
  EXPECT_FALSE(r[0]->isSteeringFeel);
  EXPECT_FALSE(r[0]->steeringFeel);
  EXPECT_TRUE(r[1]->isSteeringFeel);  // flag kept, no text
  EXPECT_FALSE(r[1]->steeringFeel);
  EXPECT_EQ(r[2]->steeringFeel.value_or(""), "3,5");
  EXPECT_FALSE(r[3]->isSteeringFeel);  // a mistyped flag leaves both unset
  EXPECT_FALSE(r[3]->steeringFeel);
  // An empty array is a valid reply: no error, and none of the four earlier routes stays behind.
  ASSERT_EQ(frm().ParseFreeRideItemList(json::array()), "");
  EXPECT_TRUE(frm().freeRideItemList.empty());
}

TEST_F(FreeRideManTest, ListIsStrictByJsonTypeAndKeepsTheRoutesBeforeAFault) {
  // The check goes by the stored JSON type, not by the value: 2.0 is whole, but nlohmann keeps it
  // as a float, so it fails for `difficulty`. The float fields are wider and take the integer 100.
  struct Case {
    const char* key;
    json value;
    bool ok;
  } cases[] = {{"sid", 7.5, false},     {"difficulty", 2.0, false}, {"sid", "7", false},
               {"distance", 100, true}, {"elevation", 12.25, true}, {"lid", 2, false}};
  for (const auto& c : cases) {
    json bad = Route("2");
    bad[c.key] = c.value;
    // The altered route sits in the middle. With `sid` 7.5 parsing stops there, so only route 1 is
    // held and route 3 is never reached; with `distance` 100 all three are.
    std::string err = frm().ParseFreeRideItemList(json::array({Route("1"), bad, Route("3")}));
    EXPECT_EQ(err.empty(), c.ok) << c.key << " " << c.value.dump() << ": " << err;
    EXPECT_EQ(frm().freeRideItemList.size(), c.ok ? 3u : 1u) << c.key;
  }
}

TEST_F(FreeRideManTest, DetailUpdatesTheListedRecordOrAppendsOne) {
  ASSERT_EQ(frm().ParseFreeRideItemList(json::array({Route("1"), Route("2")})), "");
  // Taken before the detail is parsed, so the checks below prove that the listed record itself
  // changes and that handles already given out see it.
  FreeRideItemPtr selected = frm().GetInfoByLid("2");
  // The road elements end up in two parallel vectors: the second one, id 4 with dir true, becomes
  // `lines[1]` = 4 and `directions[1]` = true.
  json detail = Route("2", {{"map_id", 601}, {"rankInfo", {{"rank", 4}, {"time", 321.5}}},
                            {"lines", {{{"id", 1}, {"dir", true}}, {{"id", 4}, {"dir", true}}, {{"id", 3}, {"dir", false}}}}});
  ASSERT_EQ(frm().ParseFreeRideItemInfo("2", detail), "");
  ASSERT_EQ(frm().ParseFreeRideItemInfo("2", detail), "");  // replaces, never extends
  EXPECT_EQ(selected->lines, (std::vector<int32_t>{1, 4, 3}));
  EXPECT_EQ(selected->directions, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(selected->mapId, 601u);
  EXPECT_EQ(selected->selfRank, 4);
  EXPECT_FLOAT_EQ(selected->selfTime, 321.5f);
  ASSERT_EQ(frm().ParseFreeRideItemInfo("9", Route("9", {{"map_id", 9}, {"rankInfo", {{"rank", 0}, {"time", 0}}},
                                                         {"lines", json::array()}})),
            "");
  ASSERT_EQ(frm().freeRideItemList.size(), 3u);
  EXPECT_EQ(frm().freeRideItemList.back()->Lid(), "9");
  // The fractional `map_id` is the fault. The empty `lines` beside it would have cleared the three
  // roads if the detail had been applied in part.
  EXPECT_FALSE(frm().ParseFreeRideItemInfo("2", Route("2", {{"map_id", 1.5}, {"rankInfo", {{"rank", 1}, {"time", 1}}},
                                                              {"lines", json::array()}}))
                   .empty());
  EXPECT_EQ(selected->lines.size(), 3u);  // a faulty detail keeps the roads held
}

TEST_F(FreeRideManTest, SelectionOutlivesARebuiltList) {
  ASSERT_EQ(frm().ParseFreeRideItemList(json::array({Route("1"), Route("2")})), "");
  frm().selectedInfo = frm().GetInfoByLid("2");
  // The rebuilt list drops its handle to route 2, but `selectedInfo` shares ownership and keeps
  // the record alive.
  ASSERT_EQ(frm().ParseFreeRideItemList(json::array({Route("5")})), "");
  ASSERT_TRUE(frm().selectedInfo);
  EXPECT_EQ(frm().selectedInfo->Lid(), "2");
  EXPECT_EQ(frm().GetInfoByLid("2"), nullptr);
}

json RankRow(int rank, double time, uint32_t uid) {
  return {{"rank", rank}, {"time", time}, {"height", 180}, {"weight", 72.5}, {"wkg", 3.1},
          {"device", "sim"}, {"fitUrl", "f"}, {"userInfo", {{"uid", uid}, {"nickname", "R" + std::to_string(uid)},
                                                            {"avatar", "a"}, {"experience", 10}}}};
}

TEST_F(FreeRideManTest, RankPagesKeepTheOwnRowAndDropOtherRoutesOnAFirstPage) {
  // Without `userInfo` in the own row, the uid and nickname expected below cannot come from the
  // reply; the parse has to fill them in from the local rider.
  json own = RankRow(3, 100, 0);
  own.erase("userInfo");
  json page1 = {{"rankInfo", own}, {"ranks", {RankRow(1, 90, 11), RankRow(2, 95, 12)}}};
  ASSERT_EQ(frm().ParseRankList("A", page1, false), "");
  ASSERT_TRUE(frm().GetSelfRouteInfo());
  EXPECT_EQ(frm().GetSelfRouteInfo()->rank, 3);
  EXPECT_EQ(frm().GetSelfRouteInfo()->userInfo.uid, 1001u);
  EXPECT_EQ(frm().GetSelfRouteInfo()->userInfo.nickname, "Local Rider");
  json page2 = {{"rankInfo", {{"rank", 0}}}, {"ranks", {RankRow(3, 100, 13)}}};
  ASSERT_EQ(frm().ParseRankList("A", page2, true), "");
  EXPECT_EQ(frm().GetListByLid("A").size(), 3u);
  EXPECT_FALSE(frm().GetSelfRouteInfo());  // rank 0 clears it
  ASSERT_EQ(frm().ParseRankList("B", page2, false), "");
  // Looks into the map directly, because GetListByLid would create the missing list and hide
  // whether it was dropped.
  EXPECT_EQ(frm().freeRideRankDic.count("A"), 0u);
  json bad = {{"rankInfo", {{"rank", 0}}}, {"ranks", {RankRow(1, 1, 1), RankRow(2, 2, 2)}}};
  bad["ranks"][1]["userInfo"]["uid"] = 2.5;
  EXPECT_FALSE(frm().ParseRankList("B", bad, false).empty());
  EXPECT_EQ(frm().GetListByLid("B").size(), 1u);  // rows before the fault stay
}

TEST_F(FreeRideManTest, RecordRoundTripsThroughItsStoredForm) {
  FreeRideItemInfo info;
  info.lid = "2";
  info.name = "Quarry";
  // Above 2147483647, so a detour through a signed 32-bit value would show up in the round trip.
  info.sid = 4000000000u;
  info.lines = {1, 4, 3};
  info.directions = {true, true, false};
  info.mapId = 601;
  info.isSteeringFeel = true;
  json j = info.ToJson();
  EXPECT_EQ(j["type"], nullptr);
  std::vector<std::string> keys;
  // Kept in the ordered type that ToJson returns: `j` above is a plain json, which sorts its keys
  // and would lose the stored order.
  const auto stored = info.ToJson();
  for (auto it = stored.begin(); it != stored.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"lid", "name", "sid", "type", "distance", "elevation", "difficulty", "lines",
                                            "directions", "selfRank", "selfTime", "mapId", "isTurnAround",
                                            "isChangedRoute", "isSteeringFeel", "steeringFeel"}));
  auto back = FreeRideItemInfo::FromJson(json::parse(j.dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sid, 4000000000u);
  EXPECT_EQ(back->lines, info.lines);
  EXPECT_EQ(back->directions, info.directions);
  EXPECT_FALSE(back->type);
  EXPECT_EQ(FreeRideItemInfo::FromJson(json("x")), nullptr);
}

}  // namespace
}  // namespace quorin
