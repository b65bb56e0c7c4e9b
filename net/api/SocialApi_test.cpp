/*
 * Runs the social requests of the network controller against a local HTTP server and checks what
 * the replies do to the static records in SocialApi::socialData, to the callbacks and to the list
 * of default failures. A test registers a canned reply for a path, starts a request through `net`,
 * waits with Wait or Drain, then compares the stored records with the bodies the server received.
 * Records, hooks and avatar dictionary are static, so the fixture resets them around a test and
 * later requests in one test build on what earlier ones stored. Refusals come in three forms that
 * are handled differently: a server code inside the JSON, an HTTP error status, and data that
 * can't be read.
 */
#include "net/api/SocialApi.h"

#include <gtest/gtest.h>

#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/ApiTestSupport.h"
#include "net/pictures/AvatarDownload.h"
#include "net/realtime/ParseHelper.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"

namespace quorin {
namespace {

using api_test::LocalHttpServer;
using nlohmann::json;

constexpr const char* kApply = "/api/v2/match/equipment/apply";
constexpr const char* kCatalog = "/api/v2/match/equipment/catalog";

// Builds a catalogue entry as the server sends it. State 1 is an owned item and 0 a locked one.
// The window is in seconds, and 0 leaves that side open: Item("x", 1, 0, s + 1) has no start limit
// and ends one second after s. The rid follows from the eid, so "d1" gets "r-d1".
json Item(const std::string& eid, int state, int64_t start = 0, int64_t end = 0) {
  return {{"eid", eid},   {"rid", "r-" + eid}, {"name", "n-" + eid},
          {"season", 1},  {"addition", 0.5},   {"state", state},
          {"level", 2},   {"attribute", {{"weight", 1.5}, {"posture", 1}, {"aerodynamic", 0.9}}},
          {"validity_start_at", start}, {"validity_end_at", end}};
}

class SocialApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    SocialApi::socialData = {};
    SocialApi::socialHooks = {};
    AvatarDownload::avatarResourceDic.clear();
    // A fatal failure in SetUp makes GoogleTest skip the test body, and it returns before the next
    // line would dereference a null manager.
    ASSERT_NE(I18N::manager, nullptr);
    // The texts are the keys in angle brackets, so a toast shows which key was looked up and the
    // expectations don't depend on a language.
    I18N::manager->current_dict = {{"SendNetReqError", "<SendNetReqError>"},
                                   {"userPageSupportTimeRate", "<userPageSupportTimeRate>"}};
  }
  void TearDown() override {
    // The sink and the hooks may hold references to locals of the test body, which no longer exist
    // at this point. They are dropped before the base fixture is torn down, so nothing can call
    // them later.
    sync_messages::ParseHelper::SetExperienceSink(nullptr);
    SocialApi::socialData = {};
    SocialApi::socialHooks = {};
    AvatarDownload::avatarResourceDic.clear();
    ApiTest::TearDown();
  }
  // The apply requests received, as (type, eid, visible).
  std::vector<std::string> Applied() {
    std::vector<std::string> out;
    // With exceptions turned off, a body that isn't JSON parses to a discarded value and is left
    // out of the result. {"type":"dress","eid":"d1","visible":false} becomes "dress:d1:off"; a
    // missing `visible` counts as on.
    for (const auto& r : api.RequestsTo(kApply)) {
      auto b = json::parse(r.body, nullptr, false);
      if (b.is_object())
        out.push_back(b.value("type", "") + ":" + b.value("eid", "") + (b.value("visible", true) ? ":on" : ":off"));
    }
    return out;
  }

  // Success callbacks counted over the whole test. GoogleTest builds a new fixture object for each
  // test, so it starts at 0, and expectations after a second or third request are cumulative.
  int succ = 0;
};

// --- avatars -------------------------------------------------------------------------------------

TEST_F(SocialApiTest, AvatarCatalogueIsStoredThenSuccessAndTheOverlayIsHidden) {
  auto& rec = SocialApi::socialData.avatars;
  // `api::` means the namespace here although `api.` is the server object: a name in front of `::`
  // is looked up only among namespaces, types and templates.
  api::AvatarRecord known;
  known.aid = "P50001";
  known.name = "old";
  rec.avatars.push_back(known);  // a default already known keeps its place
  ReplyData("GET", "/api/v2/match/avatar/list",
            {{"current_aid", "P50003"},
             {"avatars",
              {{{"aid", "P50003"}, {"name", "three"}, {"is_has", true}, {"is_new", true},
                {"addr", api.BaseUrl() + "/a/3.png"}, {"hash", "h3"}},
               {{"aid", "P50001"}, {"name", "one"}, {"is_default", true}, {"addr", ""}, {"hash", "h1"}}}}});
  // The content doesn't matter, because the test checks only that the picture was requested.
  api.Route("GET", "/a/3.png", [](const auto&) { return LocalHttpServer::Reply::Text("not a picture"); });
  api::ApiCall::ShowOverlay();  // a caller's overlay: the flag false shows none but hides it
  net->RequestAvatars([&] { ++succ; }, false);
  ASSERT_TRUE(Wait([&] { return succ > 0; }));
  EXPECT_EQ(rec.curAid, "P50003");
  ASSERT_EQ(rec.avatars.size(), 2u);
  // The reply lists P50003 first, yet P50001 stays at index 0 with its name changed from "old" to
  // "one", and P50003 is added behind it.
  EXPECT_EQ(rec.avatars[0].aid, "P50001");
  EXPECT_EQ(rec.avatars[0].name, "one");
  EXPECT_TRUE(rec.avatars[1].isNew);
  EXPECT_EQ(AvatarDownload::avatarResourceDic.at("P50003").hash, "h3");
  EXPECT_FALSE(Overlay());
  // The pictures are fetched into the avatar cache.
  EXPECT_TRUE(Wait([&] { return api.RequestsTo("/a/3.png").size() == 1; }));
  ASSERT_TRUE(Drain());

  // A refused list changes nothing and reaches no default handler.
  Reply("GET", "/api/v2/match/avatar/list", R"({"code":500,"error":"x"})");
  net->RequestAvatars([&] { ++succ; }, true);
  // A callback that must not run gives Wait nothing to wait for, so refused requests are finished
  // with Drain and the counter is compared afterwards.
  ASSERT_TRUE(Drain());
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(rec.avatars.size(), 2u);
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(SocialApiTest, ChangeAvatarSendsTypeThenAvatarAndRoutesFailures) {
  ReplyData("POST", "/api/v2/match/avatar/update", json::object());
  net->SendChangeAvatar("P50004", "view", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ > 0; }));
  // Compared as text because the order of the keys matters. Parsed nlohmann objects compare equal
  // whatever order the keys arrived in, so that check would miss a swap.
  EXPECT_EQ(api.LastRequest("/api/v2/match/avatar/update")->body, R"({"type":"view","avatar":"P50004"})");
  EXPECT_FALSE(Overlay());

  Reply("POST", "/api/v2/match/avatar/update", R"({"code":422})");
  net->SendChangeAvatar("P50004", "use", [&] { ++succ; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(succ, 1);  // server code: logged only
  EXPECT_TRUE(defaultFailures.empty());

  // Here the HTTP status itself is an error. Unlike the 422 inside a JSON reply, it reaches the
  // default handler, with 502 as its code.
  Reply("POST", "/api/v2/match/avatar/update", "oops", 502);
  net->SendChangeAvatar("P50004", "use", [&] { ++succ; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(defaultFailures, std::vector<int64_t>{502});
}

// --- equipment -----------------------------------------------------------------------------------

TEST_F(SocialApiTest, CatalogueFillsKindsCountsAndItemTable) {
  json data = {{{"type", "bicycle"}, {"items", {Item("b1", 1), Item("b2", 0), Item("b3", 1)}}},
               {{"type", "helmet"}, {"items", {Item("h1", 0)}}}};
  // b2 is the entry with gaps: no attribute, and a start without an end. It must still be
  // accepted, with an empty attribute and a start of 0 instead of the 99 sent.
  data[0]["items"][1].erase("attribute");
  data[0]["items"][1].erase("validity_end_at");  // the window is read as a pair
  data[0]["items"][1]["validity_start_at"] = 99;
  ReplyData("GET", kCatalog, data);
  // 99 is a size that no reply here produces, so a 0 afterwards proves that the callback ran and
  // saw the table still empty.
  size_t tableAtSuccess = 99;
  net->RequestEquipList([&] {
    ++succ;
    tableAtSuccess = SocialApi::socialData.equipTable.items.size();
  });
  EXPECT_TRUE(Overlay());
  ASSERT_TRUE(Wait([&] { return succ > 0; }));
  const auto& cat = SocialApi::socialData.equipCatalogue;
  EXPECT_EQ(cat.equipDic.at("bicycle").size(), 3u);
  // Of b1, b2 and b3 two have state 1. A kind with nothing owned still gets its entry, with 0;
  // without it `at` would throw.
  EXPECT_EQ(cat.acquiredEquip.at("bicycle"), 2);
  EXPECT_EQ(cat.acquiredEquip.at("helmet"), 0);
  EXPECT_EQ(tableAtSuccess, 0u);  // the page's callback runs before the item table is rebuilt
  const auto& table = SocialApi::socialData.equipTable;
  // Three bicycles and one helmet: the item table is flat over the kinds, while equipDic keeps
  // them apart.
  ASSERT_EQ(table.items.size(), 4u);
  // The pointer leads into the table, so it is used only before the next request, which rebuilds
  // the items.
  const auto* b2 = table.Find("b2");
  ASSERT_NE(b2, nullptr);
  EXPECT_FALSE(b2->attribute.has_value());
  EXPECT_EQ(b2->validity_start_at, 0);
  // Item() sends no intro; the record then holds a single space, not an empty text.
  EXPECT_EQ(b2->intro, " ");
  EXPECT_FALSE(Overlay());

  // The silent request rebuilds only the item table.
  ReplyData("GET", kCatalog, json::array({{{"type", "glasses"}, {"items", {Item("g1", 1)}}}}));
  net->RequestEquipListEx([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ > 1; }));
  // The table went from four items to g1 alone, so it was replaced and not extended.
  EXPECT_EQ(table.items.size(), 1u);
  EXPECT_EQ(cat.equipDic.count("glasses"), 0u);

  // An item without its ids: nothing adopted, no callback, reported as unreadable.
  json bad = json::array({{{"type", "glasses"}, {"items", {Item("g2", 1), {{"eid", "g3"}}}}}});
  ReplyData("GET", kCatalog, bad);
  net->RequestEquipList([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return !defaultFailures.empty(); }));
  EXPECT_EQ(succ, 2);
  EXPECT_EQ(defaultFailures, std::vector<int64_t>{-1});
  EXPECT_EQ(table.items.size(), 1u);
  EXPECT_EQ(cat.equipDic.count("bicycle"), 1u);
  EXPECT_FALSE(Overlay());
}

TEST_F(SocialApiTest, ValidOwnedItemOfAKind) {
  const int64_t now = 1'000'000'000'000;  // ms
  // The clock counts milliseconds and the items seconds. The end is exclusive: with end = s the
  // window closes at 1,000,000,000,000 ms, which is exactly `now`, and the item is refused, while
  // s + 1 leaves 1000 ms.
  const int64_t s = now / 1000;
  struct Case {
    const char* name;
    json item;
    bool valid;
  } cases[] = {
      {"open window", Item("x", 1), true},
      {"locked", Item("x", 0), false},
      {"ended one millisecond ago", Item("x", 1, 0, s), false},
      {"ends later", Item("x", 1, 0, s + 1), true},
      {"starts later", Item("x", 1, s + 1, 0), false},
      {"started", Item("x", 1, s - 1, s + 10), true},
  };
  for (const auto& c : cases) {
    api::EquipTable table;
    // The parser returns an error text, empty on success. A new table for each case keeps an item
    // of an earlier case from satisfying the lookup.
    ASSERT_EQ(api::ParseEquipTable(json::array({{{"type", "helmet"}, {"items", {c.item}}}}), table), "") << c.name;
    EXPECT_EQ(table.GetEquipInfoByEquipType("helmet", now) != nullptr, c.valid) << c.name;
    // A kind the table doesn't contain gives null, the same answer as a kind without a valid item.
    EXPECT_EQ(table.GetEquipInfoByEquipType("bicycle", now), nullptr) << c.name;
  }
}

TEST_F(SocialApiTest, ReplaceEquipmentTakesTheDressVisibilityOfTheReply) {
  struct Case {
    const char* name;
    std::string reply;
    bool visible;
    int succ;
  } cases[] = {
      {"visible", R"({"code":200,"data":{"visible":true}})", true, 1},
      {"no visible", R"({"code":200,"data":{}})", false, 1},
      {"visible not a flag", R"({"code":200,"data":{"visible":"yes"}})", false, 1},
  };
  for (const auto& c : cases) {
    // Starts from the opposite of the expected value, so a flag that nobody wrote fails the check.
    // For "no visible" it goes from true to false although the request itself asked for true: the
    // reply decides, and a missing or non-boolean value counts as false.
    gc->userInfo.dressInfo.visible = !c.visible;
    Reply("POST", kApply, c.reply);
    int n = 0;
    net->ReplaceEquipment(SocialApi::EquipmentBody("dress", "d1", true), [&] { ++n; });
    EXPECT_TRUE(Overlay());
    ASSERT_TRUE(Drain()) << c.name;
    EXPECT_EQ(n, c.succ) << c.name;
    EXPECT_EQ(gc->userInfo.dressInfo.visible, c.visible) << c.name;
    EXPECT_FALSE(Overlay()) << c.name;
  }
  EXPECT_EQ(api.LastRequest(kApply)->body, R"({"type":"dress","eid":"d1","visible":true})");

  // A refusal changes nothing and calls no continuation.
  gc->userInfo.dressInfo.visible = true;
  Reply("POST", kApply, R"({"code":500})");
  int n = 0;
  net->ReplaceEquipment(SocialApi::EquipmentBody("dress", "d1", false), [&] { ++n; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(gc->userInfo.dressInfo.visible);
  EXPECT_TRUE(defaultFailures.empty());
}

// An expired dress: off first, then each kind after the previous reply; a refused kind stays
// as it was and the others go on.
TEST_F(SocialApiTest, ExpiredDressIsTakenOffBeforeEachKindIsFittedInOrder) {
  // The controller judges validity by the real clock, so the windows are built from it. Ending 10
  // seconds ago leaves a clear margin.
  const int64_t nowS = NetworkController::LocalTime() / 1000;
  // b-old is owned but expired and stands before b1, so the choice has to pass over it. The other
  // kinds offer one valid item each.
  json data = {{{"type", "dress"}, {"items", {Item("d1", 1, 0, nowS - 10)}}},
               {{"type", "bicycle"}, {"items", {Item("b-old", 1, 0, nowS - 10), Item("b1", 1)}}},
               {{"type", "jerseys"}, {"items", {Item("j1", 1)}}},
               {{"type", "helmet"}, {"items", {Item("h1", 1)}}},
               {{"type", "glasses"}, {"items", {Item("g1", 1)}}}};
  ASSERT_EQ(api::ParseEquipTable(data, SocialApi::socialData.equipTable), "");
  gc->userInfo.dressInfo.rid = "r-d1";
  gc->userInfo.dressInfo.eid = "d1";
  gc->userInfo.dressInfo.visible = true;
  // Jerseys is the kind the server will refuse, so it needs an earlier item that can be seen to
  // survive. The accepted kinds are recognised by the ids written for them.
  gc->userInfo.equipmentDict["jerseys"].eid = "j-old";
  int refreshed = 0;
  SocialApi::socialHooks.refreshShowroomRider = [&](const sync_messages::UserInfo& u) {
    ++refreshed;
    EXPECT_FALSE(u.dressInfo.visible);  // the dress was off before any kind was dressed
  };
  api.Route("POST", kApply, [](const LocalHttpServer::Request& r) {
    auto b = json::parse(r.body, nullptr, false);
    // Only jerseys is refused, in the middle of the sequence, so helmet and glasses show whether
    // the chain goes on after a refusal.
    if (b.value("type", "") == "jerseys") return LocalHttpServer::Reply::Json(R"({"code":500})");
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"visible":false}})");
  });

  net->ForceChangeEquip("d1");
  // Checked before any reply is handled: the call has started the request for the dress alone, and
  // the four kinds aren't queued beside it.
  EXPECT_EQ(engine::WebRequest::PendingCount(), 1u);  // one request at a time
  size_t seen = 1;
  // Five applies are expected: the dress and four kinds. Requiring that nothing is pending as well
  // makes sure the last reply has been processed before the rider's state is read.
  ASSERT_TRUE(Wait([&] {
    EXPECT_LE(engine::WebRequest::PendingCount(), 2u);  // the apply and at most an error report
    seen = std::max(seen, api.RequestsTo(kApply).size());
    return api.RequestsTo(kApply).size() == 5 && engine::WebRequest::PendingCount() == 0;
  }));
  EXPECT_EQ(Applied(), (std::vector<std::string>{"dress:d1:off", "bicycle:b1:off", "jerseys:j1:off", "helmet:h1:off",
                                                 "glasses:g1:off"}));
  EXPECT_FALSE(gc->userInfo.dressInfo.visible);
  EXPECT_EQ(gc->userInfo.equipmentDict.at("bicycle").eid, "b1");
  // The weight comes from the attribute block of the catalogue item, so fitting an item takes over
  // its ride values along with its id.
  EXPECT_FLOAT_EQ(gc->userInfo.equipmentDict.at("bicycle").weight, 1.5f);
  EXPECT_EQ(gc->userInfo.equipmentDict.at("jerseys").eid, "j-old");  // refused: unchanged
  EXPECT_EQ(gc->userInfo.equipmentDict.at("glasses").eid, "g1");
  // One refresh for each accepted kind: bicycle, helmet and glasses. Neither taking off the dress
  // nor the refused jerseys causes one.
  EXPECT_EQ(refreshed, 3);
}

TEST_F(SocialApiTest, ExpiredSingleItemIsReplacedByAValidOneOfItsKind) {
  const int64_t nowS = NetworkController::LocalTime() / 1000;
  // Only h3 qualifies: h-old has ended and h2 is locked. Glasses have nothing but an expired item,
  // which is the case without a replacement.
  json data = {{{"type", "helmet"}, {"items", {Item("h-old", 1, 0, nowS - 10), Item("h2", 0), Item("h3", 1)}}},
               {{"type", "glasses"}, {"items", {Item("g-old", 1, 0, nowS - 10)}}}};
  ASSERT_EQ(api::ParseEquipTable(data, SocialApi::socialData.equipTable), "");
  ReplyData("POST", kApply, json::object());
  net->ForceChangeEquip("h-old");
  // The helmet entry appears once the reply has been accepted, so waiting for it covers the
  // request and its effect.
  ASSERT_TRUE(Wait([&] { return gc->userInfo.equipmentDict.count("helmet") > 0; }));
  EXPECT_EQ(Applied(), std::vector<std::string>{"helmet:h3:off"});
  // No valid glasses and an unknown id: nothing is sent.
  net->ForceChangeEquip("g-old");
  net->ForceChangeEquip("nope");
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestsTo(kApply).size(), 1u);
}

// --- medals --------------------------------------------------------------------------------------

TEST_F(SocialApiTest, MedalListShareAndView) {
  // `sort` holds the type keys and `titles` the matching display names. The third medal has a type
  // missing from `sort` and a numeric mid and rank; it must still be filed under its own type,
  // with the rank read as text.
  json list = {{"types", {{"sort", {"distance", "cal"}}, {"titles", {"Distance", "Calories"}}}},
               {"list",
                {{{"mid", "m1"}, {"rid", "r1"}, {"type", "distance"}, {"is_has", true}, {"obtain_at", 1700000000}},
                 {{"mid", "m2"}, {"rid", "r2"}, {"type", "distance"}, {"is_has", false}},
                 {{"mid", 3}, {"rid", "r3"}, {"type", "other"}, {"is_has", false}, {"rank", 12}}}}};
  ReplyData("GET", "/api/v2/match/medal/list", list);
  net->RequestMedalList([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  const auto& m = SocialApi::socialData.medals;
  EXPECT_EQ(m.totalMedalCount, 3);
  EXPECT_EQ(m.getMedalCount, 1);
  EXPECT_EQ(m.medalTypeSimList, (std::vector<std::string>{"Distance", "Calories"}));
  ASSERT_EQ(m.medalDic.at("distance").size(), 2u);
  // A medal the rider doesn't have gets "_N" behind its rid, so r2 becomes r2_N, while the owned
  // r1 keeps its rid.
  EXPECT_EQ(m.medalDic.at("distance")[1].rid, "r2_N");
  EXPECT_EQ(m.medalDic.at("other")[0].rank, "12");
  EXPECT_EQ(m.medaleInfoList[0].rid, "r1");

  // The medal id stays inside its path segment.
  api.RoutePrefix("GET", "/api/v2/match/medal/detail/", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"mid":"m1","name":"Century"}})");
  });
  net->RequestShareMedal("m1?x=2", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  EXPECT_EQ(SocialApi::socialData.shareMedal.name, "Century");
  // Put into the URL unescaped, "m1?x=2" would end the path at m1 and send x=2 as a query.
  EXPECT_EQ(api.Requests().back().query, "");

  // The data of this reply is a bare `true`, not an object, and still counts as success.
  Reply("GET", "/api/v2/match/medal/view/m2", R"({"code":200,"data":true})");
  net->SendViewMedal("m2", [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 3; }));

  // An unreadable list keeps the one stored.
  ReplyData("GET", "/api/v2/match/medal/list", {{"list", json::array()}});
  net->RequestMedalList([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return !defaultFailures.empty(); }));
  EXPECT_EQ(succ, 3);
  EXPECT_EQ(m.totalMedalCount, 3);
}

TEST_F(SocialApiTest, ReleaseCheckPresentsMedalsThenFinishes) {
  // This file name is what the request sends as its key, as the body compared at the end shows.
  SocialApi::socialHooks.recordFileName = [] { return "ride-77.st"; };
  std::vector<std::string> shown;
  SocialApi::socialHooks.showMedals = [&](const std::vector<api::ReleasedMedal>& medals, bool inRide) {
    EXPECT_TRUE(inRide);
    for (const auto& x : medals) shown.push_back(x.mid);
  };
  // `finish` tells the outcomes apart. An empty list still finishes, and so does one that breaks
  // off: "c" is shown before the entry without rid and name stops the reading. A server code or
  // data that isn't a list shows nothing and doesn't finish.
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> shown;
    int finish;
  } cases[] = {
      {"none released", R"({"code":200,"data":[]})", {}, 1},
      {"two released", R"({"code":200,"data":[{"mid":"a","rid":"ra","name":"A"},{"mid":"b","rid":"rb","name":"B"}]})",
       {"a", "b"}, 1},
      {"bad entry stops the list", R"({"code":200,"data":[{"mid":"c","rid":"rc","name":"C"},{"mid":"d"}]})", {"c"}, 1},
      {"server failure", R"({"code":500})", {}, 0},
      {"not a list", R"({"code":200,"data":{"mid":"e"}})", {}, 0},
  };
  for (const auto& c : cases) {
    // The hook appends to one vector shared by the cases, so without clearing it the medals of the
    // previous case would be counted again.
    shown.clear();
    Reply("POST", "/api/v2/match/medal/release/check", c.reply);
    int finish = 0;
    net->ConfimShowMedal(api::MedalType::champion_num, 5, [&] { ++finish; });
    ASSERT_TRUE(Drain()) << c.name;
    EXPECT_EQ(finish, c.finish) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
  }
  EXPECT_EQ(api.LastRequest("/api/v2/match/medal/release/check")->body,
            R"({"type":"champion_num","value":5.0,"key":"ride-77.st"})");
  // a, b and c from two different replies: released medals accumulate over the checks, and later
  // failures don't remove them.
  EXPECT_EQ(SocialApi::socialData.releasedMedals.size(), 3u);  // kept for sharing
}

// --- user pages, follows, fans -------------------------------------------------------------------

TEST_F(SocialApiTest, UserPageReplacesTheMedalListAndFailuresOnlyLog) {
  // A count the reply can't produce, so the 1 expected later proves that the page's medals
  // replaced the old list.
  SocialApi::socialData.medals.totalMedalCount = 9;
  // Another rider's experience is not the signed-in rider's.
  int experienceSet = 0;
  sync_messages::ParseHelper::SetExperienceSink([&](int32_t) { ++experienceSet; });
  json page = {{"uid", 42},
               {"userinfo", {{"id", 42}, {"nickname", "Ana"}, {"height", 170}, {"weight", 60}, {"first_name", "A"},
                             {"last_name", "B"}, {"sex", 0}, {"age", 30}, {"skin", 1}, {"login_at", 0}, {"point", 0},
                             {"experience", 1200}}},
               {"currInfo", {{"WKG", 3.5}, {"followNum", "1.2w"}, {"socialNum", 7}, {"fansNum", "3"}, {"isFollow", 1}}},
               {"riding_info", {{"uid", 42}, {"time", 3600}, {"elevation", 120.5}, {"cal", 800}, {"distance", 30000}}},
               {"medals", {{"types", {{"sort", json::array()}, {"titles", json::array()}}},
                           {"list", {{{"mid", "m1"}, {"rid", "r"}, {"is_has", true}}}}}}};
  ReplyData("GET", "/api/v1/blue/userMatchInfo", page);
  net->RequestUserPageInfo(42, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.LastRequest("/api/v1/blue/userMatchInfo")->Param("userid"), "42");
  const auto& p = SocialApi::socialData.userPage;
  EXPECT_EQ(p.userinfo.nickname, "Ana");
  EXPECT_EQ(p.currInfo.followNum, "1.2w");
  // Sent as the number 7 and stored as text, because these counters may also arrive shortened,
  // like "1.2w".
  EXPECT_EQ(p.currInfo.socialNum, "7");
  EXPECT_DOUBLE_EQ(p.riding_info.elevation, 120.5);
  EXPECT_EQ(SocialApi::socialData.medals.totalMedalCount, 1);
  EXPECT_EQ(p.userinfo.experience, 1200);
  EXPECT_EQ(experienceSet, 0);

  // Without medals the page is refused and the stored list keeps its count of 1. Unlike an
  // unreadable follow or medal list, this failure doesn't reach the default handler.
  page.erase("medals");
  ReplyData("GET", "/api/v1/blue/userMatchInfo", page);
  net->RequestUserPageInfo(42, [&] { ++succ; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(SocialApi::socialData.medals.totalMedalCount, 1);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(SocialApiTest, FollowPathAndIdKeyByStateAndAccount) {
  // followState is the state before the tap: false sends the follow and true the cancel. islanv
  // selects the other pair of paths and changes the id's key from userid to oid.
  struct Case {
    bool followState, islanv;
    const char* path;
    const char* key;
  } cases[] = {
      {false, false, "/api/v1/blue/uFollow", "userid"},
      {true, false, "/api/v1/blue/uCancelFollow", "userid"},
      {false, true, "/api/v1/blue/vFollow", "oid"},
      {true, true, "/api/v1/blue/vCancelFollow", "oid"},
  };
  // All four routes answer from the start, so a call to the wrong path would succeed too; it is
  // the body looked up under the expected path that exposes it.
  for (const auto& c : cases) ReplyData("POST", c.path, json::object());
  for (const auto& c : cases) {
    int before = succ;
    net->HandleUserPageFollow(c.followState, 31, c.islanv, [&] { ++succ; });
    ASSERT_TRUE(Wait([&] { return succ == before + 1; })) << c.path;
    EXPECT_EQ(LastBody(c.path), json({{c.key, 31}})) << c.path;
  }
  Reply("POST", "/api/v1/blue/uFollow", R"({"code":500})");
  net->HandleUserPageFollow(false, 31, false, [&] { ++succ; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(succ, 4);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(SocialApiTest, LikeRefusedAsTooFrequentShowsTheRateWarning) {
  ReplyData("POST", "/api/v1/blue/uSocial", json::object());
  net->HandleUserPageSupport(8, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(LastBody("/api/v1/blue/uSocial"), json({{"userid", 8}}));

  // 422 and 423 differ only in the warning: neither calls back or reaches the default handler, but
  // 423 alone shows the toast.
  Reply("POST", "/api/v1/blue/uSocial", R"({"code":422})");
  net->HandleUserPageSupport(8, [&] { ++succ; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(ToastText(), "");

  Reply("POST", "/api/v1/blue/uSocial", R"({"code":423})");
  net->HandleUserPageSupport(8, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return !ToastText().empty(); }));
  EXPECT_EQ(ToastText(), "<userPageSupportTimeRate>");
  EXPECT_EQ(succ, 1);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(SocialApiTest, FollowAndFanListsAreReplacedWhole) {
  // Three leftover entries: appending the reply would give 4, replacing gives 1.
  SocialApi::socialData.followList.resize(3);
  ReplyData("GET", "/api/v2/match/follows",
            {{{"uid", 1}, {"name", "a"}, {"sex", 1}, {"avatar", "P50002"}, {"follow", true}, {"online", false},
              {"identity", 2}}});
  ReplyData("GET", "/api/v2/match/fans", {{{"uid", 2}, {"name", "b"}, {"online", true}}});
  // Both requests are started before either has answered, so each must fill its own list
  // independently of the other.
  net->RequestFollowList([&] { ++succ; });
  net->RequestFansList([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  ASSERT_EQ(SocialApi::socialData.followList.size(), 1u);
  EXPECT_EQ(SocialApi::socialData.followList[0].identity, 2);
  ASSERT_EQ(SocialApi::socialData.fansList.size(), 1u);
  EXPECT_TRUE(SocialApi::socialData.fansList[0].online);

  // An unreadable list keeps the stored one; a server code only logs.
  ReplyData("GET", "/api/v2/match/follows", {{{"name", "no uid"}}});
  Reply("GET", "/api/v2/match/fans", R"({"code":500})");
  net->RequestFollowList([&] { ++succ; });
  net->RequestFansList([&] { ++succ; });
  ASSERT_TRUE(Drain());
  EXPECT_EQ(succ, 2);
  EXPECT_EQ(SocialApi::socialData.followList.size(), 1u);
  EXPECT_EQ(SocialApi::socialData.fansList.size(), 1u);
  // One entry for two failed requests: the follow without a uid gives -1, and the server code for
  // the fans adds nothing.
  EXPECT_EQ(defaultFailures, std::vector<int64_t>{-1});
}

// --- quick-play friends --------------------------------------------------------------------------

TEST_F(SocialApiTest, QuickFriendsAskForTheFirstPageAndRestartTheList) {
  auto& friends = SocialApi::socialData.quickFriends;
  // State left by earlier paging. The request must ask for page 1 all the same, and its reply must
  // drop the five old entries.
  friends.page = 3;
  friends.friendInfoList.resize(5);
  ReplyData("GET", "/api/v2/match/homepage/getOlFriends",
            {{"page", 1},
             {"size", 10},
             {"count", 25},
             {"list",
              {{{"uid", 5}, {"username", "e"}, {"cid", "12"}, {"pid", 4}, {"entry_type", 2}, {"mode", 1}},
               {{"uid", 6}, {"username", "f"}, {"cid", 7}, {"pid", "bad"}, {"entry_type", 0}}}}});
  net->GetQuickFriendInfo(4, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  auto req = api.LastRequest("/api/v2/match/homepage/getOlFriends");
  EXPECT_EQ(req->Param("type"), "4");
  EXPECT_EQ(req->Param("page"), "1");
  ASSERT_EQ(friends.friendInfoList.size(), 2u);
  EXPECT_EQ(friends.friendInfoList[0].pid, 4);
  EXPECT_EQ(friends.friendInfoList[1].cid, "7");  // read before the pid failed
  EXPECT_EQ(friends.friendInfoList[1].pid, 0);
  // `page` holds the next page to ask for, so after page 1 it is 2.
  EXPECT_EQ(friends.page, 2);

  // A later page of the friend panel appends; a stale page is ignored.
  json page2 = {{"page", 2}, {"size", 10}, {"count", 25}, {"list", {{{"uid", 7}}}}};
  // Page 2 is the one expected now, so its entry is appended: 2 + 1 = 3. Parsing it again finds
  // the list already past that page; nothing is added, and that isn't an error.
  ASSERT_EQ(api::ParseFriendPage(page2, true, friends), "");
  EXPECT_EQ(friends.friendInfoList.size(), 3u);
  ASSERT_EQ(api::ParseFriendPage(page2, true, friends), "");
  EXPECT_EQ(friends.friendInfoList.size(), 3u);

  Reply("GET", "/api/v2/match/homepage/getOlFriends", R"({"code":500})");
  net->GetQuickFriendInfo(4, [&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return !ToastText().empty(); }));
  EXPECT_EQ(ToastText(), "<SendNetReqError>");
  EXPECT_EQ(friends.friendInfoList.size(), 3u);
  EXPECT_TRUE(defaultFailures.empty());
}

// --- blank-device check --------------------------------------------------------------------------

TEST_F(SocialApiTest, BlankDeviceCheck) {
  constexpr const char* kPath = "/api/v2/match/check/blank/device";
  // No power device: true without a request.
  EXPECT_TRUE(Run(net->CheckBlankDevice()));
  EXPECT_TRUE(api.RequestsTo(kPath).empty());

  api::BlankDeviceRecord device;
  device.manufactureName = "Maker";
  device.manufactureId = 89;
  device.bleName = "KICK 123";
  device.modelId = 4;
  // The hook captures `device` by reference and returns a copy of its current state, so fields
  // filled in later are seen the next time it is called.
  SocialApi::socialHooks.powerDeviceRecord = [&] { return std::optional(device); };
  // The model and serial arrive a few frames later; the check waits for them.
  int frames = 0;
  // The pointers are passed as arguments, not captured: a coroutine copies its parameters into its
  // frame, while captures would live in the temporary lambda, which is gone before the coroutine
  // resumes.
  auto arrive = engine::StartDetached([](int* n, api::BlankDeviceRecord* d) -> engine::Task<void> {
    engine::WaitFrames wait{5};
    co_await wait;
    d->modelName = "K9";
    d->serialNumber = "SN1";
    *n = 5;
  }(&frames, &device));
  ReplyData("POST", kPath, {{"is_blank_device", false}});
  EXPECT_FALSE(Run(net->CheckBlankDevice()));
  // Still 0 if the check had asked without waiting for the fields.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(api.LastRequest(kPath)->body,
            R"({"manufacture_name":"Maker","manufacture_id":89,"ble_name":"KICK 123","model_id":4,"model_name":"K9","SN":"SN1"})");

  // A serial that never comes: asked after 3 s with what is there.
  device.serialNumber.clear();
  double start = engine::Time::unscaledTime();
  EXPECT_FALSE(Run(net->CheckBlankDevice()));
  EXPECT_GE(engine::Time::unscaledTime() - start, 3.0);
  EXPECT_EQ(LastBody(kPath)["SN"], "");

  // Every failure counts as a blank device.
  device.serialNumber = "SN1";
  for (std::string reply : {R"({"code":500})", R"({"code":200,"data":{}})", R"(not json)"}) {
    Reply("POST", kPath, reply);
    EXPECT_TRUE(Run(net->CheckBlankDevice())) << reply;
  }
  Reply("POST", kPath, "x", 503);
  EXPECT_TRUE(Run(net->CheckBlankDevice()));
  (void)arrive;
}

}  // namespace
}  // namespace quorin
