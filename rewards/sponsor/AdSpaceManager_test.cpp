/*
 * Exercises the sponsor record's parsing, its accessors and the loading picture's download, the
 * last against a local HTTP server. Records go straight into ParseAdInfo, so the request to the
 * sponsor address is covered only through its path. Hooks and picture cache are static and outlive
 * a test, so the fixture resets them on both sides. The mode hook reads a fixture member, so a
 * test changes mode by assigning to it.
 */
#include "rewards/sponsor/AdSpaceManager.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/image/Image.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin {
namespace {

using json = nlohmann::json;

class AdSpaceTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    AdSpaceManager::hooks = {};
    AdSpaceManager::hooks.mode = [this] { return mode; };
    AdSpaceManager::hooks.appVersion = [] { return std::string("9.9.9"); };
    AdSpaceManager::cachedImageDic.clear();
    ASSERT_TRUE(http.Start());
    // A real encoded picture, so the download also passes through decoding; the broken route below
    // delivers text to make that step fail.
    png = engine::Image(6, 4, engine::Color32{10, 200, 30, 255}).EncodeToPNG();
    http.Route("GET", "/ad/loading.png", [this](const testing::LocalHttpServer::Request&) {
      testing::LocalHttpServer::Reply r;
      r.body = png;
      r.contentType = "image/png";
      return r;
    });
    http.Route("GET", "/ad/broken.png", [](const testing::LocalHttpServer::Request&) {
      return testing::LocalHttpServer::Reply::Text("not a picture");
    });
  }
  void TearDown() override {
    // The mode hook captures this fixture, so it must be gone before the fixture is.
    AdSpaceManager::hooks = {};
    AdSpaceManager::cachedImageDic.clear();
    http.Stop();
    EngineTest::TearDown();
  }
  // `mob` picks the loading case. The tip object has one filled text, one empty one and leaves the
  // rest out, which covers all three ways a tip can be read.
  json Record(const std::string& mob) {
    return {{"naming", "https://s/naming.png"},
            {"loading", {{"pc", "x"}, {"mob", mob}}},
            {"tip", {{"half", "https://s/half.png"}, {"hide30", ""}}},
            {"stat", {{"mob", "https://s/stat.png"}}},
            {"stat_link", "https://sponsor.test/page"}};
  }
  // Runs the coroutine to its end on the test loop. The manager and flag are passed as parameters,
  // since captures would not outlive the temporary lambda. False means the routine had not
  // finished when the loop stopped.
  bool Handle() {
    bool done = false;
    engine::StartRoutine([](AdSpaceManager& m, bool& d) -> engine::Task<void> {
      d = co_await m.HandleLoadingImage();
    }(am, done));
    loop().RunUntilFrozen([&] { return done; }, 10);
    return done;
  }
  MatchType mode = MatchType::Match;
  // A plain member, so the tests need neither the root nor its slot.
  AdSpaceManager am;
  testing::LocalHttpServer http;
  std::string png;
};

TEST_F(AdSpaceTest, AccessorsFollowTheRecordAndTheMode) {
  EXPECT_EQ(AdSpaceManager::RequestPath(4, 601, "7001"), "/api/v2/match/ad?type=4&mapid=601&sid=7001");
  EXPECT_EQ(AdSpaceManager::RequestPath(12, 9, ""), "/api/v2/match/ad?type=12&mapid=9&sid=");
  ASSERT_TRUE(am.ParseAdInfo(Record("")));
  EXPECT_EQ(am.GetTopImageUrl(), "https://s/naming.png");
  EXPECT_EQ(am.TipUrl(1), "https://s/half.png");
  EXPECT_EQ(am.TipUrl(0), "");  // empty: the default picture
  // The slope key is absent, whereas hide30 above is present but empty; both read as "".
  EXPECT_EQ(am.TipUrl(3), "");
  EXPECT_EQ(am.GetResultPageImageUrl(), "https://s/stat.png");
  // Outside the sponsored modes the pictures go, the link stays.
  mode = MatchType::FreeRide;
  EXPECT_FALSE(am.GetResultPageImageUrl());
  EXPECT_EQ(am.GetStatLink(), "https://sponsor.test/page");
  // Only web addresses open.
  json bad = Record("");
  bad["stat_link"] = "javascript:alert(1)";
  am.ParseAdInfo(bad);
  EXPECT_FALSE(am.GetStatLink());
  // The failed parse must also drop the record left by the parse before it.
  EXPECT_FALSE(am.ParseAdInfo(json::array()));
  EXPECT_FALSE(am.adInfo);
}

TEST_F(AdSpaceTest, LoadingPictureIsFetchedOnceWithTheVersionAndClearedAfter) {
  am.ParseAdInfo(Record(http.BaseUrl() + "/ad/loading.png"));
  ASSERT_TRUE(Handle());
  auto sprite = am.GetLoadingSprite();
  ASSERT_NE(sprite, nullptr);
  // The count is the proof of caching: it must still be 1 after the second Handle.
  ASSERT_EQ(http.RequestsTo("/ad/loading.png").size(), 1u);
  EXPECT_EQ(http.RequestsTo("/ad/loading.png")[0].Header("Version"), "9.9.9");
  ASSERT_TRUE(Handle());  // cached: not fetched again
  EXPECT_EQ(http.RequestsTo("/ad/loading.png").size(), 1u);
  am.isLoadedAdPage = true;
  am.ClearData();
  // Null because both the record and the cached sprite are gone.
  EXPECT_EQ(am.GetLoadingSprite(), nullptr);
  EXPECT_FALSE(am.isLoadedAdPage);
  // An unreadable picture or an empty address leaves no picture, and still completes.
  am.ParseAdInfo(Record(http.BaseUrl() + "/ad/broken.png"));
  EXPECT_TRUE(Handle());
  EXPECT_EQ(am.GetLoadingSprite(), nullptr);
  // With no address the coroutine completes before it builds a request.
  am.ParseAdInfo(Record(""));
  EXPECT_TRUE(Handle());
  EXPECT_EQ(am.GetLoadingSprite(), nullptr);
}

}  // namespace
}  // namespace quorin
