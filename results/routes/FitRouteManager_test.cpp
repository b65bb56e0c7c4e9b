// The activity-file routes' list reply: every member with its kind, the common map and roads.
#include "results/routes/FitRouteManager.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

using nlohmann::json;

// One route as the server sends it, with the address under "file_url". The id also goes into the
// key, address, hash and name, so a mixed-up route shows in whichever field is compared.
json Route(const std::string& id) {
  return {{"type", 1},
          {"time", 3725},
          {"cal", 35.5},
          {"fileKey", "k/" + id},
          {"totalDistance", 499},
          {"elevation", 12},
          {"startRidingTime", int64_t{1700000000000}},
          {"file_url", "https://files.test/" + id},
          {"hash_file", "h" + id},
          {"name", "Route " + id},
          {"from", "Watch"},
          {"id", id}};
}
// A reply for page 2 of 3. The road ids are 4 and then 2, out of numeric order, so that sorting
// them would be noticed.
json Reply(std::vector<json> routes) {
  return {{"p", 2},
          {"page_size", 20},
          {"page_count", 3},
          {"list", routes},
          {"common_config",
           {{"map_id", 601},
            {"sid", 77},
            {"lines", {{{"id", 4}, {"dir", true}}, {{"id", 2}, {"dir", false}}}}}}};
}

TEST(FitRouteManagerTest, ListReplyFillsRoutesPagesAndRoads) {
  FitRouteManager m;
  ASSERT_EQ(m.ParseFitRouteData(Reply({Route("a"), Route("b")})), "");
  ASSERT_EQ(m.fitRouteInfos.size(), 2u);
  // The second route is looked at here and the first below, which proves both the count and the
  // order.
  EXPECT_EQ(m.fitRouteInfos[1].id, "b");
  EXPECT_EQ(m.fitRouteInfos[0].fileUrl, "https://files.test/a");
  EXPECT_EQ(m.fitRouteInfos[0].startRidingTime, 1700000000000);
  EXPECT_EQ(m.pageInfo.pageIndex, 2);
  EXPECT_EQ(m.pageInfo.totalPage, 3);
  EXPECT_EQ(m.fitRouteCommon.mapId, 601);
  EXPECT_EQ(m.fitRouteCommon.sid, 77);
  // Both roads come back in the reply's order, 4 before 2.
  EXPECT_EQ(m.GetLines(), (std::vector<int>{4, 2}));
  EXPECT_FALSE(m.fitRouteCommon.lines[1].dir);
}

TEST(FitRouteManagerTest, AMemberMissingOrOfAnotherKindRefusesTheReply) {
  // Each case spoils one member of an otherwise good reply, at one of the levels that
  // ParseFitRouteData reads: the page, a route, the common configuration or a road.
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
  } cases[] = {
      {"time real", [](json& j) { j["list"][0]["time"] = 1.5; }},
      {"name missing", [](json& j) { j["list"][0].erase("name"); }},
      {"id null", [](json& j) { j["list"][1]["id"] = nullptr; }},
      {"dir an integer", [](json& j) { j["common_config"]["lines"][0]["dir"] = 1; }},
      {"no common configuration", [](json& j) { j.erase("common_config"); }},
      {"page count text", [](json& j) { j["page_count"] = "3"; }},
  };
  for (const auto& c : cases) {
    // A new manager for each case, filled by a good reply first, so there is something that the
    // refused reply could wrongly replace.
    FitRouteManager m;
    ASSERT_EQ(m.ParseFitRouteData(Reply({Route("kept")})), "");
    // Two routes against the one kept: a size of 1 afterwards can only come from the first reply.
    // In the "id null" case the first route is good and the second is not, so this also catches
    // routes being stored one by one.
    json bad = Reply({Route("a"), Route("b")});
    c.edit(bad);
    EXPECT_NE(m.ParseFitRouteData(bad), "") << c.what;
    ASSERT_EQ(m.fitRouteInfos.size(), 1u) << c.what;
    EXPECT_EQ(m.fitRouteInfos[0].id, "kept") << c.what;
  }
}

TEST(FitRouteManagerTest, ManifestTextsUseFieldNames) {
  FitRouteManager m;
  ASSERT_EQ(m.ParseFitRouteData(Reply({Route("a")})), "");
  // Parsed again before comparing, so the test depends on names and values and not on the order of
  // keys in the text.
  json info = json::parse(FitRouteManager::ToJsonText(m.fitRouteInfos[0]));
  EXPECT_EQ(info["fileUrl"], "https://files.test/a");
  json common = json::parse(FitRouteManager::ToJsonText(m.fitRouteCommon));
  EXPECT_EQ(common["mapId"], 601);
  EXPECT_EQ(common["lines"][0], (json{{"id", 4}, {"dir", true}}));
  // Read back, the records are the ones written; a text missing a member or holding one of
  // another kind gives none.
  auto back = FitRouteManager::InfoFromJson(info);
  ASSERT_TRUE(back);
  // Comparing the texts covers all twelve fields at once.
  EXPECT_EQ(FitRouteManager::ToJsonText(*back), FitRouteManager::ToJsonText(m.fitRouteInfos[0]));
  auto roads = FitRouteManager::CommonFromJson(common);
  ASSERT_TRUE(roads);
  EXPECT_EQ(FitRouteManager::ToJsonText(*roads), FitRouteManager::ToJsonText(m.fitRouteCommon));
  // A copy is spoiled, so `info` itself stays good.
  json noUrl = info;
  noUrl.erase("fileUrl");
  EXPECT_FALSE(FitRouteManager::InfoFromJson(noUrl));
  json badLine = common;
  // The number 1 is not taken for true: a road's direction has to be a JSON boolean.
  badLine["lines"][0]["dir"] = 1;
  EXPECT_FALSE(FitRouteManager::CommonFromJson(badLine));
  // A default json is null, not an object, and gives no record either.
  EXPECT_FALSE(FitRouteManager::InfoFromJson(json()));
}

}  // namespace
}  // namespace quorin
