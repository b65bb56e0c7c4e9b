/*
 * Drives ProfileApi against scripted server replies: a test registers a reply for a method and
 * path, makes the call, and turns the loop with Wait until a callback or counter shows the
 * outcome. It then compares what the callbacks received, what landed in the static
 * ProfileApi::profileData and what was actually sent. Because that store, the hooks and
 * SceneFlow::connectMode are static, the fixture resets them around each test. Checks that
 * something did not happen come after a Drain, and sometimes extra frames, so that a late or
 * second callback has had its chance to show.
 */
#include "net/api/ProfileApi.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Log.h"
#include "net/api/ApiTestSupport.h"
#include "shell/LoadingUI.h"

namespace quorin {
namespace {

using nlohmann::json;

// Profile and Strava paths come in riding and rowing pairs. SceneFlow::connectMode picks between
// them, so the path a request reaches shows which machine was assumed.
const char* kProfile = "/api/v2/match/riding/profile";
const char* kRowProfile = "/api/v1/rowing/profile";
const char* kStrava = "/api/v2/match/riding/third/strava/upload";
const char* kRowStrava = "/api/v1/rowing/third/strava/upload";
const char* kRecords = "/api/v2/match/riding/record";
const char* kLogSwitch = "/api/v1/config/check/log";

// The odd values are deliberate inputs for the parser: `reg_time` is text and must read as 0, and
// `external_id` is a number and must come out as the string "55". There is no merach or decathlon
// link, so both must fall back to empty ones.
json ProfileData(int64_t uid, bool autoUpload) {
  return {{"uid", uid},         {"time", 3600},      {"elevation", 120.5},  {"cal", 900},
          {"distance", 42000},  {"user_name", "R"},  {"auto_upload", autoUpload},
          {"reg_time", "bad"},
          {"strava", {{"status", 1}, {"external_id", 55}, {"external_name", "rider"}, {"external_addr", "a"}}}};
}

// Valid except that the strava link is a number instead of an object. This must refuse the whole
// profile, unlike a link that is simply absent.
json BadStrava() {
  json p = ProfileData(3, true);
  p["strava"] = 1;
  return p;
}

class ProfileApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Reset();
  }
  // Hooks set by a test capture its local variables by reference, and those are gone once the test
  // body ends. Dropping the hooks before the base shuts down leaves nothing that could call into
  // them.
  void TearDown() override {
    Reset();
    ApiTest::TearDown();
  }
  // Empty hooks bring back the defaults described in the header, and an empty connectMode gives
  // the riding paths. A test that needs the rower has to call Machine itself.
  static void Reset() {
    ProfileApi::profileData = {};
    ProfileApi::profileHooks = {};
    SceneFlow::connectMode = {};
  }
  // Captures `m` by value because the installed function outlives this call.
  void Machine(ConnectMode m) {
    SceneFlow::connectMode = [m] { return m; };
  }
  // Holds a profile as if it had been read.
  void HoldProfile(bool autoUpload) { ASSERT_EQ(ProfileApi::ParseUserProfile(ProfileData(7, autoUpload)), ""); }

  // ProfileApi has no fields of its own, so one instance serves a whole test. GoogleTest builds a
  // new fixture for each test, which is why `succ` and `fails` start at zero and empty.
  ProfileApi profile;
  int succ = 0;
  std::vector<int64_t> fails;
};

// --- riding profile ----------------------------------------------------------------------------

TEST_F(ProfileApiTest, ProfileIsReadFromTheMachinesPathWithItsLinks) {
  json row = ProfileData(9, true);
  row["strokes"] = 321;
  row["merach"] = {{"status", 2}, {"external_id", "m1"}};
  // Both paths are answered from the start with different uids, 8 for riding and 9 for rowing, so
  // a request to the wrong path shows up as the wrong uid.
  ReplyData("GET", kProfile, ProfileData(8, false));
  ReplyData("GET", kRowProfile, row);

  profile.GetUserProfile([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  // This reference is used only until the next read, which brings in another profile; later checks
  // go through profileData again.
  auto& p = *ProfileApi::profileData.selfUserProfile;
  EXPECT_EQ(p.uid, 8);
  EXPECT_FALSE(p.autoUpload);
  EXPECT_EQ(p.regTime, 0);  // unreadable registration time
  EXPECT_EQ(p.strava.status, 1);
  EXPECT_EQ(p.strava.externalId, "55");
  EXPECT_EQ(p.merach.status, 0);
  EXPECT_EQ(p.decathlon.status, 0);
  EXPECT_EQ(p.decathlon.externalName, "");

  // The machine is changed on the same ProfileApi object, so the path must be chosen at each call
  // and not remembered.
  Machine(ConnectMode::Rower);
  profile.GetUserProfile([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  EXPECT_EQ(ProfileApi::profileData.selfUserProfile->uid, 9);
  EXPECT_EQ(ProfileApi::profileData.selfUserProfile->strokes, 321);
  EXPECT_EQ(ProfileApi::profileData.selfUserProfile->merach.externalId, "m1");
  EXPECT_EQ(ProfileApi::profileData.profileReads, 2u);
  EXPECT_EQ(api.RequestsTo(kProfile).size(), 1u);
  EXPECT_EQ(api.RequestsTo(kRowProfile).size(), 1u);
  EXPECT_EQ(api.LastRequest(kProfile)->Header("Authorization"), "api-token");

  // A page whose callback throws is called once: the profile was read all the same.
  int calls = 0;
  // Without a `fail`, a failed request also ends in `callback`. If the exception thrown here were
  // taken for a failed request, the same callback would run twice.
  profile.GetUserProfile([&] {
    ++calls;
    throw std::runtime_error("page gone");
  });
  ASSERT_TRUE(Wait([&] { return calls == 1; }));
  // Gives a wrong second call time to arrive before the count is checked.
  Drain();
  loop().RunFrames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ProfileApi::profileData.profileReads, 3u);
}

// A failed profile request keeps the profile held; the caller hears the failure when it asked
// to, and otherwise still goes on.
TEST_F(ProfileApiTest, ProfileFailureIsAFailureAndKeepsTheHeldProfile) {
  // `code` is what `fail` must receive. An HTTP error gives its status even when the body says
  // 200, a server code arrives as it is, and data that cannot be parsed gives -1.
  struct Case {
    const char* name;
    std::string body;
    int status;
    int64_t code;
  } cases[] = {
      {"http error", R"({"code":200,"data":{}})", 500, 500},
      {"server code", R"({"code":401,"error":"no"})", 200, 401},
      {"unreadable profile", R"({"code":200,"data":{"uid":"x"}})", 200, -1},
      {"strava link of the wrong kind", json({{"code", 200}, {"data", BadStrava()}}).dump(), 200, -1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Starting from an empty store, HoldProfile leaves profileReads at 1, since ParseUserProfile
    // does the counting. Both failing requests of the case must leave it there.
    ProfileApi::profileData = {};
    HoldProfile(true);
    Reply("GET", kProfile, tc.body, tc.status);
    for (bool withFail : {true, false}) {
      succ = 0;
      fails.clear();
      if (withFail)
        profile.GetUserProfile([&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
      else
        profile.GetUserProfile([&] { ++succ; });
      // Either outcome ends the wait, so a call to the wrong callback fails the checks below
      // instead of running into a timeout.
      ASSERT_TRUE(Wait([&] { return succ + fails.size() > 0; }));
      Drain();
      EXPECT_EQ(succ, withFail ? 0 : 1);
      EXPECT_EQ(fails, withFail ? std::vector<int64_t>{tc.code} : std::vector<int64_t>{});
      EXPECT_EQ(ProfileApi::profileData.selfUserProfile->uid, 7);
      EXPECT_TRUE(ProfileApi::profileData.selfUserProfile->autoUpload);
      EXPECT_EQ(ProfileApi::profileData.profileReads, 1u);
    }
  }
  // Holds for the runs without a `fail` as well: a failure nobody asked about still must not end
  // up here.
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ProfileApiTest, AutoUploadSendsTheOppositeOfTheHeldSwitch) {
  const char* kUpdate = "/api/v2/match/profile/update";
  ReplyData("POST", kUpdate, json::object());
  HoldProfile(true);
  // The held flag is true, so false is sent. If the call flipped its own copy, the second round
  // would send true.
  for (int i = 0; i < 2; ++i) {
    profile.SendAutoUpload([&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
    // Checked before the loop has turned, so the overlay must go up within the call itself.
    EXPECT_TRUE(Overlay());
    ASSERT_TRUE(Wait([&] { return succ == i + 1; }));
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(LastBody(kUpdate), json({{"auto_upload", false}}));  // same value both times
  }
  EXPECT_TRUE(ProfileApi::profileData.selfUserProfile->autoUpload);  // left to the refresh

  Reply("POST", kUpdate, R"({"code":500})");
  profile.SendAutoUpload([&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return fails.size() == 1; }));
  EXPECT_EQ(fails[0], 500);
  EXPECT_FALSE(Overlay());

  // Without a profile nothing is flipped blindly.
  ProfileApi::profileData = {};
  // Three updates have been posted by now; clearing the log lets the emptiness check below speak
  // for this call alone.
  api.ClearLog();
  profile.SendAutoUpload([&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  // Waiting allows `fail(-1)` to come either inside the call or on a later turn of the loop.
  ASSERT_TRUE(Wait([&] { return fails.size() == 2; }));
  EXPECT_EQ(fails[1], -1);
  EXPECT_EQ(succ, 2);
  EXPECT_TRUE(api.RequestsTo(kUpdate).empty());
  EXPECT_FALSE(Overlay());
}

// --- outside platforms -------------------------------------------------------------------------

TEST_F(ProfileApiTest, RecordHandOversPostTheKeyToTheMachinesPath) {
  const char* kMerach = "/api/v2/match/riding/third/merach/upload";
  ReplyData("POST", kStrava, json::object());
  ReplyData("POST", kRowStrava, json::object());
  ReplyData("POST", kMerach, json::object());
  profile.ReqUplaodToStravaResult("rec-1.st", [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  // Two requests are under way at once, and the test waits for both without assuming which
  // finishes first.
  profile.SyncMerachDeviceFirstRecord("rec-2.st", [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return succ == 2; }));
  Machine(ConnectMode::Rower);
  profile.ReqUplaodToStravaResult("rec-3.st", [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return succ == 3; }));
  // The bodies are compared after all three posts. The riding path still holding "rec-1.st" as its
  // last key shows that the rower's record did not go there too.
  EXPECT_EQ(LastBody(kStrava), json({{"key", "rec-1.st"}}));
  EXPECT_EQ(LastBody(kMerach), json({{"key", "rec-2.st"}}));
  EXPECT_EQ(LastBody(kRowStrava), json({{"key", "rec-3.st"}}));

  // These take the place of the earlier replies on the same paths: one fails by HTTP status, the
  // other by a server code inside a successful response.
  Reply("POST", kMerach, "{}", 502);
  Reply("POST", kRowStrava, R"({"code":403})");
  profile.SyncMerachDeviceFirstRecord("k", [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  profile.ReqUplaodToStravaResult("k", [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  // Calling an empty std::function throws, so the failure path has to check its callbacks before
  // using them.
  profile.SyncMerachDeviceFirstRecord("k", {}, {});  // no callbacks: logged only
  ASSERT_TRUE(Wait([&] { return fails.size() == 2; }));
  Drain();
  // The two failures may arrive in either order, so they are sorted before comparing.
  std::sort(fails.begin(), fails.end());
  EXPECT_EQ(fails, (std::vector<int64_t>{403, 502}));
  EXPECT_EQ(succ, 3);
  EXPECT_TRUE(defaultFailures.empty());
}

// The poll shares its name and path with the hand-over. The fourth argument selects this overload,
// which uses GET where the hand-over uses POST.
TEST_F(ProfileApiTest, StravaStatePollSeparatesTransportFromServerFailures) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    int expectState;  // -1: none
    // Comparing both lists in each case shows that a failure reaches one of the two callbacks and
    // never both.
    std::vector<int64_t> expectFail, expectNoResp;
  } cases[] = {
      {"uploaded", R"({"code":200,"data":{"uploadStatus":2}})", 200, 2, {}, {}},
      {"server code", R"({"code":404,"error":"none"})", 200, -1, {}, {404}},
      {"http error", "{}", 503, -1, {503}, {}},
      {"no state", R"({"code":200,"data":{}})", 200, -1, {-1}, {}},
  };
  // Holds characters with a meaning in a query string. Sent unescaped, the "&" would cut the key
  // off after "c" and the "+" could be read as a space.
  const std::string key = "a b+c&d.st";
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reply("GET", kStrava, tc.body, tc.status);
    // Stays -1 unless `success` runs, so the wait can tell a reported state from none.
    int state = -1;
    std::vector<int64_t> fail, noResp;
    profile.ReqUplaodToStravaResult(
        key, [&](int s) { state = s; }, [&](int64_t c) { fail.push_back(c); }, [&](int64_t c) { noResp.push_back(c); });
    ASSERT_TRUE(Wait([&] { return state >= 0 || !fail.empty() || !noResp.empty(); }));
    Drain();
    EXPECT_EQ(state, tc.expectState);
    EXPECT_EQ(fail, tc.expectFail);
    EXPECT_EQ(noResp, tc.expectNoResp);
    EXPECT_EQ(api.LastRequest(kStrava)->Param("key"), key);
  }
  EXPECT_TRUE(defaultFailures.empty());
}

// --- free-ride and activity-file routes --------------------------------------------------------

TEST_F(ProfileApiTest, FreeRideRouteListReplacesTheListOnlyWhenRead) {
  const char* kLines = "/api/v2/match/line";
  // The two entries differ in form: `lid` comes as a number and as a string, and both must end up
  // as strings. Only the second has steering data, with its switch given as 1 instead of true.
  ReplyData("GET", kLines,
            json::array({{{"lid", 11}, {"name", "Coast"}, {"sid", 3}, {"distance", 12.5}, {"difficulty", 2}},
                         {{"lid", "12"}, {"isSteeringFeel", 1}, {"steeringFeel", 0.5}}}));
  profile.ReqFreeRideLineInfos([&] { ++succ; });
  EXPECT_TRUE(Overlay());
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_FALSE(Overlay());
  // Refers to the store itself, so the size checks after the failing requests see the current list
  // and not a copy.
  auto& items = ProfileApi::profileData.freeRideItems;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].lid, "11");
  EXPECT_EQ(items[0].name, "Coast");
  EXPECT_FALSE(items[0].hasSteeringFeel);
  EXPECT_TRUE(items[1].hasSteeringFeel && items[1].isSteeringFeel);
  EXPECT_DOUBLE_EQ(items[1].steeringFeel, 0.5);

  // One entry without a `lid` refuses the whole list. The two routes read earlier must remain,
  // neither emptied nor partly replaced.
  for (std::string body : {std::string(R"({"code":200,"data":[{"name":"no lid"}]})"), std::string(R"({"code":500})")}) {
    SCOPED_TRACE(body);
    Reply("GET", kLines, body);
    profile.ReqFreeRideLineInfos([&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
    ASSERT_TRUE(Wait([&] { return !fails.empty(); }));
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(items.size(), 2u);
    // Needed before the next round, whose wait would otherwise end at once on the old failure.
    fails.clear();
  }
  EXPECT_EQ(succ, 1);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ProfileApiTest, OneRouteHidesItsOverlayOnEveryOutcome) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool expectSucc;
  } cases[] = {
      {"detail", R"({"code":200,"data":{"lid":11,"name":"Coast"}})", 200, true},
      {"server code", R"({"code":404})", 200, false},
      {"http error", "{}", 500, false},
      {"not json", "<html>", 200, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reply("GET", "/api/v2/match/line/11", tc.body, tc.status);
    // A default json is null, so it marks that no detail was delivered. The detail goes only to
    // the callback here; nothing is looked up in profileData.
    json got;
    fails.clear();
    profile.ReqCurFreeRideLineInfoByLid("11", [&](const json& d) { got = d; }, [&](int64_t c) { fails.push_back(c); });
    EXPECT_TRUE(Overlay());
    ASSERT_TRUE(Wait([&] { return !got.is_null() || !fails.empty(); }));
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(!got.is_null(), tc.expectSucc);
    if (tc.expectSucc) {
      EXPECT_EQ(got["name"], "Coast");
    }
  }
  // Without callbacks the overlay still goes.
  Reply("GET", "/api/v2/match/line/12", R"({"code":500})");
  // With no callback to wait for, the overlay going away is the only visible end of the call.
  profile.ReqCurFreeRideLineInfoByLid("12", {});
  ASSERT_TRUE(Wait([&] { return !Overlay(); }));
  Drain();
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ProfileApiTest, ActivityFileRoutesPageWithItsCommonLines) {
  const char* kMyLine = "/api/v2/match/myLine";
  ReplyData("GET", kMyLine,
            {{"page_size", 10},
             {"p", 2},
             {"page_count", 3},
             {"list", json::array({{{"id", 5}, {"name", "Morning"}, {"fileKey", "f.fit"}, {"totalDistance", 9000},
                                    {"from", "garmin"}, {"startRidingTime", 1700000000000}}})},
             {"common_config", {{"map_id", 6}, {"sid", 40}, {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", 0}}})}}}});
  // This call's failure callback carries no code, so a plain counter replaces `fails`.
  int failed = 0;
  profile.ReqFitRouteInfos(2, [&] { ++succ; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.LastRequest(kMyLine)->Param("p"), "2");
  auto& r = ProfileApi::profileData.fitRoutes;
  EXPECT_EQ(r.pageCount, 3);
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].id, "5");
  // The start time does not fit in 32 bits and is kept as text, digit for digit.
  EXPECT_EQ(r.list[0].startRidingTime, "1700000000000");
  EXPECT_EQ(r.commonConfig.mapId, 6);
  ASSERT_EQ(r.commonConfig.lines.size(), 2u);
  EXPECT_TRUE(r.commonConfig.lines[0].dir);
  // `dir` is accepted both as a boolean and as a number: true gives true and 0 gives false.
  EXPECT_FALSE(r.commonConfig.lines[1].dir);

  // Unlike the profile's registration time, an unreadable `cal` is not read as 0; it refuses the
  // whole page.
  Reply("GET", kMyLine, R"({"code":200,"data":{"list":[{"id":5,"cal":"lots"}]}})");
  profile.ReqFitRouteInfos(3, [&] { ++succ; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return failed == 1; }));
  EXPECT_EQ(r.list[0].name, "Morning");  // the page held stays
  EXPECT_EQ(succ, 1);
}

// --- ride history ------------------------------------------------------------------------------

TEST_F(ProfileApiTest, HistoryPagesReplaceOrAppendAndAdvanceThePage) {
  // Builds the data of a history page. Its records leave out most fields, such as the total score,
  // to show that missing ones get defaults.
  auto page = [](int pageNum, std::vector<std::string> keys) {
    json records = json::array();
    for (auto& k : keys) records.push_back({{"key", k}, {"distance", 1000}, {"uploadStatus", 2}, {"IF", 0.8}});
    return json{{"page_num", pageNum}, {"records", records}};
  };
  ProfileApi::profileData.uploadInfoList.resize(5);  // an older list
  // A leftover page number that GetRecordList must ignore: it asks for page 1, and only then does
  // the index become 2.
  ProfileApi::profileData.pageIndex = 4;
  ReplyData("GET", kRecords, page(3, {"a", "b"}));
  profile.GetRecordList([&] { ++succ; });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_EQ(api.LastRequest(kRecords)->Param("p"), "1");
  auto& s = ProfileApi::profileData;
  ASSERT_EQ(s.uploadInfoList.size(), 2u);
  EXPECT_EQ(s.uploadInfoList[0].key, "a");
  EXPECT_EQ(s.uploadInfoList[0].uploadStatus, 2);
  EXPECT_EQ(s.uploadInfoList[0].totalScore, 0);  // missing: 0
  EXPECT_EQ(s.pageIndex, 2);

  // The next page is asked for and handed over unparsed; its owner appends it.
  ReplyData("GET", kRecords, page(3, {"c"}));
  json got;
  // Fetching alone changes neither the list nor the index. Page 2 is asked for because pageIndex
  // is 2, and the index moves to 3 only when ParseUploadInfoList takes the page.
  profile.ReqMyActivityList([&](const json& d) { got = d; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return !got.is_null(); }));
  EXPECT_EQ(api.LastRequest(kRecords)->Param("p"), "2");
  EXPECT_EQ(s.uploadInfoList.size(), 2u);
  ASSERT_EQ(ProfileApi::ParseUploadInfoList(got, true), "");
  EXPECT_EQ(s.uploadInfoList.size(), 3u);
  EXPECT_EQ(s.pageIndex, 3);
  // With three pages and the index at 3, the step to 4 is still made; at 4 the index is past the
  // end and would stay.
  ASSERT_EQ(ProfileApi::ParseUploadInfoList(page(3, {"d"}), true), "");
  EXPECT_EQ(s.pageIndex, 4);  // past the last page (3): the last page was asked for, nothing more is

  // An unreadable first page leaves the history as it was.
  Reply("GET", kRecords, R"({"code":200,"data":{"page_num":1,"records":[{"name":"no key"}]}})");
  profile.GetRecordList([&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return fails.size() == 1; }));
  Reply("GET", kRecords, "{}", 500);
  profile.ReqMyActivityList([&](const json& d) { got = d; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return fails.size() == 2; }));
  EXPECT_EQ(fails, (std::vector<int64_t>{-1, 500}));
  // Holds a, b, c and d. The unreadable first page would have replaced them, so the list must not
  // be cleared before the new page has parsed.
  EXPECT_EQ(s.uploadInfoList.size(), 4u);
  EXPECT_EQ(succ, 1);
  EXPECT_TRUE(defaultFailures.empty());
}

TEST_F(ProfileApiTest, RecordDetailIsKeptByKeyAndTheOverlayAlwaysGoes) {
  ReplyData("GET", "/api/v2/match/riding/record/r1.st", {{"key", "r1.st"}, {"np", 210}});
  profile.GetRecordDetail("r1.st", [&] { ++succ; });
  EXPECT_TRUE(Overlay());
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  EXPECT_FALSE(Overlay());
  EXPECT_EQ(ProfileApi::profileData.recordDetails.at("r1.st")["np"], 210);

  // A successful reply whose data is an array is still refused, because a detail has to be an
  // object.
  Reply("GET", "/api/v2/match/riding/record/r2.st", R"({"code":200,"data":[1]})");
  Reply("GET", "/api/v2/match/riding/record/r3.st", R"({"code":500})");
  for (const char* key : {"r2.st", "r3.st"}) {
    SCOPED_TRACE(key);
    fails.clear();
    profile.GetRecordDetail(key, [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
    ASSERT_TRUE(Wait([&] { return !fails.empty(); }));
    EXPECT_FALSE(Overlay());
    // A failed fetch must not leave even an empty entry, which would look like a detail already
    // loaded.
    EXPECT_FALSE(ProfileApi::profileData.recordDetails.count(key));
  }
  EXPECT_EQ(succ, 1);
}

// --- survey ------------------------------------------------------------------------------------

TEST_F(ProfileApiTest, SurveyAnswerAndOffer) {
  const char* kSave = "/api/v1/survey/saveUserSurvey";
  const char* kInfo = "/api/v1/survey/info";
  ReplyData("POST", kSave, json::object());
  // All the fields are filled, including `uid` and `filePath`, which must not be sent.
  api::ResearchDetail d;
  d.uid = 7;
  d.ridingType = 2;
  d.ridingMode = 1;
  d.deviceJson = R"([{"name":"trainer"}])";
  d.pleaseType = 4;
  d.surveyContent = "1,3";
  d.userContent = "smooth";
  d.recordId = "r1.st";
  d.filePath = "/tmp/x";
  profile.SendCSRInfoToServer(d, [&] { ++succ; }, [&](int64_t c) { fails.push_back(c); });
  ASSERT_TRUE(Wait([&] { return succ == 1; }));
  // Comparing the whole body also shows what is left out. `pleaseType` travels as `pleasedType`,
  // and the device list goes as a string containing JSON, not as an array.
  EXPECT_EQ(LastBody(kSave), json({{"ridingType", 2}, {"ridingMode", 1}, {"deviceArr", R"([{"name":"trainer"}])"},
                                   {"pleasedType", 4}, {"surveyContent", "1,3"}, {"userContent", "smooth"},
                                   {"recordId", "r1.st"}}));

  auto& survey = ProfileApi::profileData.survey;
  // GetCSRInfo has no callback, so the request log shows that it was sent and Drain lets the reply
  // be handled. The log is cleared first so that only this request counts. A failed ASSERT in here
  // leaves just the lambda, not the test.
  auto fetch = [&](const std::string& body) {
    Reply("GET", kInfo, body);
    api.ClearLog();
    profile.GetCSRInfo();
    ASSERT_TRUE(Wait([&] { return api.RequestsTo(kInfo).size() == 1; }));
    Drain();
  };
  fetch(R"({"code":200,"data":{"isShow":1,"info":["\\u6ee1\\u610f","plain"]}})");
  EXPECT_TRUE(survey.showCSR);
  EXPECT_EQ(survey.serverSurveyContent, (std::vector<std::string>{"\xE6\xBB\xA1\xE6\x84\x8F", "plain"}));
  fetch(R"({"code":200,"data":{"isShow":0,"info":["a"]}})");
  EXPECT_FALSE(survey.showCSR);
  EXPECT_EQ(survey.serverSurveyContent, std::vector<std::string>{"a"});
  // The previous reply left this false. Setting it to true makes the check below prove that the
  // unreadable answer turned it off.
  survey.showCSR = true;
  fetch(R"({"code":200,"data":{"isShow":1,"info":"not a list"}})");
  EXPECT_FALSE(survey.showCSR);
  EXPECT_EQ(survey.serverSurveyContent, std::vector<std::string>{"a"});
  // Set again for the opposite rule: a server error, unlike an unreadable answer, leaves the offer
  // as it was.
  survey.showCSR = true;
  fetch(R"({"code":500})");  // logged only
  EXPECT_TRUE(survey.showCSR);
  EXPECT_TRUE(defaultFailures.empty());
}

// --- diagnostics console -----------------------------------------------------------------------

TEST_F(ProfileApiTest, ServerSwitchOpensTheConsoleOnlyForTheSignedInRiderWhereAllowed) {
  struct Case {
    const char* name;
    std::string body;
    std::function<void(GameController&)> afterAsking;  // changes while the reply is on its way
    bool allowed;
    bool expectShown;
  } cases[] = {
      {"switched on", R"({"code":200,"data":{"is_open":true}})", nullptr, true, true},
      {"switched off", R"({"code":200,"data":{"is_open":false}})", nullptr, true, false},
      {"no switch", R"({"code":200,"data":{}})", nullptr, true, false},
      {"switch of the wrong kind", R"({"code":200,"data":{"is_open":"yes"}})", nullptr, true, false},
      {"server code", R"({"code":500,"data":{"is_open":true}})", nullptr, true, false},
      {"build does not allow it", R"({"code":200,"data":{"is_open":true}})", nullptr, false, false},
      {"another rider signed in meanwhile", R"({"code":200,"data":{"is_open":true}})",
       [](GameController& g) { g.serverToken = "other-token"; }, true, false},
      {"signed out meanwhile", R"({"code":200,"data":{"is_open":true}})",
       [](GameController& g) { g.logined = false; }, true, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reset();
    // Set anew for each case, because `afterAsking` may have changed the token or signed the rider
    // out.
    gc->serverToken = "api-token";
    gc->logined = true;
    gc->userInfo.mobile = "13800000000";
    api.ClearLog();
    Reply("POST", kLogSwitch, tc.body);
    bool opened = false;
    // Both hooks refer to variables of this round, and the Reset at the top of the next round
    // removes them.
    ProfileApi::profileHooks.showConsole = [&] { opened = true; };
    ProfileApi::profileHooks.consoleAllowed = [&] { return tc.allowed; };
    profile.SetLogPanel();
    // Runs before the loop turns again, so the change falls between asking and the reply. The
    // check of the Authorization header then shows that the token was taken before SetLogPanel
    // returned.
    if (tc.afterAsking) tc.afterAsking(*gc);
    ASSERT_TRUE(Wait([&] { return api.RequestsTo(kLogSwitch).size() == 1; }));
    Drain();
    // Most cases expect nothing to open, so a few more frames are run before that is believed.
    loop().RunFrames(3);
    EXPECT_EQ(opened, tc.expectShown);
    auto req = api.LastRequest(kLogSwitch);
    EXPECT_EQ(req->Header("Authorization"), "api-token");
    EXPECT_EQ(json::parse(req->body), json({{"mobile", "13800000000"}}));
  }
}

TEST_F(ProfileApiTest, ConsoleSwitchIsAskedOnlyOnceARiderIsSignedIn) {
  Reply("POST", kLogSwitch, R"({"code":200,"data":{"is_open":true}})");
  ProfileApi::profileHooks.rememberedAccountName = [] { return std::string("rider@example.test"); };
  gc->logined = false;
  gc->serverToken = "";
  profile.SetLogPanel();
  // Must add no second wait; the single request counted after the sign-in shows that it did not.
  profile.SetLogPanel();  // one wait at a time
  loop().RunFrames(10);
  gc->logined = true;
  gc->bGuestLogined = true;  // a guest is not the remembered account
  // A guest has both the signed-in flag and a token, so neither of them alone may end the wait.
  gc->serverToken = "guest-token";
  loop().RunFrames(10);
  EXPECT_TRUE(api.RequestsTo(kLogSwitch).empty());
  EXPECT_FALSE(ProfileApi::profileData.consoleShown);

  gc->bGuestLogined = false;
  gc->serverToken = "rider-token";
  // Nothing calls SetLogPanel again; the call already waiting must notice the sign-in by itself.
  ASSERT_TRUE(Wait([&] { return ProfileApi::profileData.consoleShown; }));
  ASSERT_EQ(api.RequestsTo(kLogSwitch).size(), 1u);
  // The token was empty when the call was made, so it must be read when the request is sent.
  EXPECT_EQ(api.LastRequest(kLogSwitch)->Header("Authorization"), "rider-token");
  // The remembered name goes out under `mobile` even when it is an e-mail address.
  EXPECT_EQ(LastBody(kLogSwitch), json({{"mobile", "rider@example.test"}}));

  // The setting of the build keeps the console closed to the server.
  ProfileApi::profileData = {};
  engine::AppConfig::Set("diagnostics_console", "off");
  EXPECT_FALSE(ProfileApi::ConsoleAllowedBySettings());
  profile.SetLogPanel();
  // The server is asked even though the setting is off; the setting only stops the console from
  // opening. That a second request is sent also shows that the earlier wait has ended and no
  // longer blocks new calls.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo(kLogSwitch).size() == 2; }));
  Drain();
  loop().RunFrames(3);
  EXPECT_FALSE(ProfileApi::profileData.consoleShown);
}

}  // namespace
}  // namespace quorin
