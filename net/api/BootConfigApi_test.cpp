/*
 * Checks that a boot configuration reaches its owners and that bad, missing or surplus values have
 * the intended reach. Some tests go through a local HTTP server with Request, which waits for a
 * success or a recorded failure; others call ApplyBootConfig directly to see the error list that
 * the request path drops. They start from FullConfig and change single keys, so an error can be
 * traced to the changed key. The tables, receivers and state function are global, so the fixture
 * restores or clears them after every test. The last two tests exercise the record parsers alone,
 * without server or fixture.
 */
#include "net/api/BootConfigApi.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/UtilTables.h"
#include "net/api/ApiTestSupport.h"
#include "net/api/records/BootConfig.h"
#include "shell/assets/AddressableManager.h"

namespace quorin {
namespace {

using nlohmann::json;

// Must equal the path RequestConfigMsg asks for, or the prepared reply is not the one served.
constexpr const char* kPath = "/api/v2/match/config/boot";

// A complete boot configuration as the server sends it.
json FullConfig() {
  // The lists hold exactly ten and fifteen numbers, so neither table reports an error. Awkward
  // input is built in: the station text lacks its final line feed, the second bike has no
  // attribute block, and the map's numbers arrive as text, some of it empty.
  return json::parse(R"({
    "speedWkgLimit": [20, 19, 18, 17, 16, 15, 14, 13, 12, 11],
    "breakWind": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],
    "breaking_wind": 1,
    "wkgLimit": {"normal": [[15, 0.1]], "fair": [[5, 0.1]]},
    "level": [{"end_EXP": 100}, {"end_EXP": 300}],
    "team_workout_quota": [[5, 100], [10, 200]],
    "equipment": {"bike": [{"idx": 1, "eid": "e1", "rid": "r1", "sex": 0,
                            "attribute": {"weight": 7.5, "posture": 0.9, "aerodynamic": 0.3}},
                           {"idx": 2, "eid": "e2", "rid": "r2", "sex": 1}]},
    "traditionalStation": "1,Acme,阿克米,Roller,滚筒,2,0.1,0.2,0.3,0.4\n2,Acme,阿克米,Pro,专业,3,1,2,3,4",
    "new_guy_cid": 88,
    "avatars": [{"aid": "a1", "name": "One", "is_default": true, "addr": "http://x/a1.png", "hash": "h1"}],
    "supported_device_brands": {"spin_bike": [{"key": "k", "name": "Spin", "thumb": "t"}],
                                "heartrate": [], "boat": [{"key": "b", "name": "Boat", "thumb": "t2"}]},
    "matching_mode_conf": {"start_distance": 500, "delay_interval": 20},
    "serQrcode": {"serBikeImg": "bike.png", "serSpinImg": "spin.png", "serBoatImg": "boat.png"},
    "comQrcode": {"comBikeImg": "cb", "comSpinImg": "cs", "comBoatImg": "cr"},
    "shopStatsUrl": "http://shop",
    "apm": 1,
    "huawei_help_url": "http://help",
    "map_info": [{"map_id": 6, "map_name": "Isle", "label": "m6", "map_size": 123456789012,
                  "isReverseX": true, "isReverseZ": false, "offsetX": "1.5", "offsetZ": "",
                  "scaleFactorX": "", "scaleFactorZ": "", "correspondingLongitude": "120.5",
                  "correspondingLatitude": "30.25"}],
    "loadingImg": [{"name": "login", "url": "http://l", "md5": "m1"}, {"name": "riding", "url": "http://r", "md5": "m2"}],
    "highlight_status": 0,
    "wechat": {"pc_login_url": "https://open.example/connect?appid=1"}
  })");
}

// Saves the two global number tables before each test and puts them back afterwards, since
// ApplyBootConfig overwrites them in place.
class BootConfigApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    savedLimits = Util::power_limit_stand;
    savedWinds = Util::winds_para;
    // A fixed state makes the sign-in address predictable, so it can be compared as a whole.
    BootConfigApi::wechatState = [] { return "st"; };
  }
  void TearDown() override {
    Util::power_limit_stand = savedLimits;
    Util::winds_para = savedWinds;
    // The receivers are static and capture a test's locals by reference; left in place, they would
    // be called by a later test after those locals are gone.
    BootConfigApi::receivers = {};
    BootConfigApi::wechatState = nullptr;
    ApiTest::TearDown();
  }
  // Requests the configuration and waits until one of the two outcomes.
  void Request() {
    boot.RequestConfigMsg([this] { ++successes; });
    // The wait ends at either outcome, so a test that calls Request in a loop must reset both
    // `successes` and `defaultFailures` first, or it would end at once on the previous result.
    Wait([&] { return successes > 0 || !defaultFailures.empty(); });
    // Lets the error reports finish as well, so that ErrorReports() counts them all.
    Drain();
  }

  BootConfigApi boot;
  int successes = 0;
  std::array<float, 10> savedLimits;
  std::array<float, 15> savedWinds;
};

TEST_F(BootConfigApiTest, FullConfigurationReachesEveryOwner) {
  ReplyData("GET", kPath, FullConfig());
  std::string handedStation;
  json handedMaps, handedLimit;
  // The receivers copy what they are given into locals, so the test can compare the handed value
  // with the record.
  BootConfigApi::receivers.traditionalStation = [&](const std::string& t) { handedStation = t; return true; };
  BootConfigApi::receivers.mapInfo = [&](const json& j) { handedMaps = j; return true; };
  BootConfigApi::receivers.wkgLimit = [&](const json& j) { handedLimit = j; return true; };
  // A value the handler does not produce, so the 1 expected later must come from the
  // configuration.
  gc->initAPM = -1;
  Request();
  ASSERT_EQ(successes, 1);
  EXPECT_TRUE(defaultFailures.empty());
  EXPECT_EQ(api.LastRequest(kPath)->Header("Authorization"), "api-token");

  EXPECT_EQ(Util::power_limit_stand[0], 20.0f);
  EXPECT_EQ(Util::power_limit_stand[9], 11.0f);
  EXPECT_EQ(Util::winds_para[14], 15.0f);
  EXPECT_EQ(gc->breaking_wind, 1);
  EXPECT_EQ(handedLimit["fair"][0][0], 5);
  const auto& c = boot.bootConfig;
  // Two levels in the reply give three entries because the table starts with 0.
  EXPECT_EQ(c.experienceLevels, (std::vector<int64_t>{0, 100, 300}));
  EXPECT_EQ(c.teamWorkoutQuota.at(10), 200);
  ASSERT_EQ(c.localEquip.at("bike").size(), 2u);
  EXPECT_FLOAT_EQ(c.localEquip.at("bike")[0].weight, 7.5f);
  EXPECT_EQ(c.localEquip.at("bike")[1].weight, 0.0f);  // no attribute block
  // The last model arrives although the text has no final line feed.
  ASSERT_EQ(c.trainerModels.at("Acme").size(), 2u);
  EXPECT_EQ(c.trainerModels.at("Acme")[1].deviceEnName, "Pro");
  // The last column of the unterminated last row, so the row was read to its very end.
  EXPECT_FLOAT_EQ(c.trainerModels.at("Acme")[1].numD, 4.0f);
  // The input had no final line feed; it was added before the text was handed over.
  EXPECT_EQ(handedStation.back(), '\n');
  EXPECT_EQ(c.newUserChallengeID, 88);
  EXPECT_TRUE(c.avatars.at("a1").isDefault);
  EXPECT_EQ(c.supportedBrands.at("boat")[0].name, "Boat");
  EXPECT_EQ(c.musicStartDistance, 500);
  EXPECT_EQ(c.musicMatchTime, 20);
  EXPECT_EQ(c.serviceRowerImg, "boat.png");
  EXPECT_EQ(c.comQrcode.comBoatImg, "cr");
  EXPECT_EQ(c.shopStatsUrl, "http://shop");
  EXPECT_EQ(gc->initAPM, 1);
  EXPECT_EQ(c.huaweiHelpUrl, "http://help");
  const auto& m = c.mapInfo.at(6);
  // Larger than 32 bits can hold, so a narrowing anywhere on the way would show up here.
  EXPECT_EQ(m.map_size, 123456789012);
  EXPECT_TRUE(m.isReverseX);
  EXPECT_DOUBLE_EQ(m.offsetX, 1.5);
  EXPECT_DOUBLE_EQ(m.scaleFactorX, 1.0);  // empty text
  EXPECT_DOUBLE_EQ(m.scaleFactorZ, 1.0);
  EXPECT_DOUBLE_EQ(m.correspondingLatitude, 30.25);
  EXPECT_TRUE(handedMaps.is_array());
  EXPECT_EQ(gc->loadingImageDic.at("riding").hash, "m2");
  // The reply carries 0. A missing key would have given true, so this also shows that the value
  // was read.
  EXPECT_FALSE(gc->isGaoguang);
  EXPECT_EQ(c.pcLoginUrl, "https://open.example/connect?appid=1&state=st#wechat_redirect");
}

// One bad key is reported and the keys after it are still applied; sign-in goes on.
TEST_F(BootConfigApiTest, BadKeysAreReportedAndTheRestIsApplied) {
  struct Case {
    const char* key;
    json value;
  } cases[] = {
      {"breakWind", json::array({1, 2, 3})},
      {"wkgLimit", "fast"},
      {"level", json::parse(R"([{"end_EXP": 100}, {"end_EXP": "x"}])")},
      {"team_workout_quota", json::parse("[[1]]")},
      {"equipment", json::parse(R"({"bike": [{"idx": 1}]})")},
      {"traditionalStation", "1,Acme,a,b,c,notanumber,1,2,3,4\n"},
      {"new_guy_cid", "eighty"},
      {"avatars", json::object()},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.key);
    // Counters, pictures, record and request log are reset for each case, so nothing left by the
    // previous key can satisfy the checks.
    successes = 0;
    defaultFailures.clear();
    gc->loadingImageDic.clear();
    boot.bootConfig = {};
    api.ClearLog();
    json cfg = FullConfig();
    cfg[tc.key] = tc.value;
    ReplyData("GET", kPath, cfg);
    Request();
    // A bad key still counts as a successful request: the continuation runs and the failure
    // handler stays silent.
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(defaultFailures.empty());
    EXPECT_GE(ErrorReports(), 1u);
    // Keys after the bad one still arrive.
    EXPECT_EQ(gc->loadingImageDic.size(), 2u);
    EXPECT_EQ(boot.bootConfig.pcLoginUrl.empty(), false);
    // Applied a second time directly, because RequestConfigMsg discards the returned list. Exactly
    // one error shows that the bad key did not disturb its neighbours.
    auto errors = boot.ApplyBootConfig(cfg);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(tc.key, 0), 0u) << errors[0];
  }
  // A missing key counts as bad too.
  json cfg = FullConfig();
  cfg.erase("level");
  // A recognisable earlier table, different from the reply's {0, 100, 300}, to show that a missing
  // key leaves it alone.
  boot.bootConfig.experienceLevels = {0, 5};
  auto errors = boot.ApplyBootConfig(cfg);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "level: missing");
  EXPECT_EQ(boot.bootConfig.experienceLevels, (std::vector<int64_t>{0, 5}));  // previous table kept
}

TEST_F(BootConfigApiTest, PowerAndDraftingTablesTakeWhatFits) {
  json cfg = FullConfig();
  cfg["speedWkgLimit"] = json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  cfg["breakWind"] = json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  auto errors = boot.ApplyBootConfig(cfg);
  // Both lists are one value too long, yet only the power limits report it; a surplus drafting
  // value is dropped without an error.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("speedWkgLimit", 0), 0u);
  EXPECT_EQ(Util::power_limit_stand[9], 10.0f);  // the first ten kept
  EXPECT_EQ(Util::winds_para[14], 15.0f);        // the 16th ignored
  EXPECT_EQ(gc->breaking_wind, 1);

  // Fewer drafting values than slots: those given are written, the rest stays, it is reported.
  float last = Util::winds_para[14] = 99;
  // Two values for ten slots are accepted without an error, so the single error expected below
  // belongs to breakWind.
  cfg["speedWkgLimit"] = json::array({3, 2});
  // Fourteen values for fifteen slots: the first fourteen become 7 and the last keeps the 99 set
  // above.
  cfg["breakWind"] = json::array({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  errors = boot.ApplyBootConfig(cfg);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("breakWind", 0), 0u);
  EXPECT_EQ(Util::winds_para[13], 7.0f);
  EXPECT_EQ(Util::winds_para[14], last);
  EXPECT_EQ(Util::power_limit_stand[1], 2.0f);
  // Slot 2 still holds the 3 written by the first configuration in this test.
  EXPECT_EQ(Util::power_limit_stand[2], 3.0f);  // beyond the array: unchanged from before
}

TEST_F(BootConfigApiTest, OptionalKeysFallBack) {
  engine::AppConfig::Set("service_qr_default_url", "http://default/qr.png");
  json cfg = FullConfig();
  // Eight keys are removed but one error is expected: the other seven handlers take a default or
  // keep the old value without listing anything.
  for (const char* k : {"breaking_wind", "matching_mode_conf", "serQrcode", "apm", "highlight_status", "wechat",
                        "huawei_help_url", "map_info"})
    cfg.erase(k);
  gc->breaking_wind = 0;
  // Starts as the opposite of the fallback, so the true expected later proves that the handler set
  // it.
  gc->isGaoguang = false;
  gc->initAPM = -1;
  // Markers for the values that have no default and must survive when their key is absent.
  boot.bootConfig.serviceRowerImg = "old-rower";
  boot.bootConfig.huaweiHelpUrl = "old-help";
  boot.bootConfig.musicStartDistance = 1;
  EXPECT_TRUE(boot.ApplyBootConfig(cfg).size() == 1u);  // breaking_wind logged
  EXPECT_EQ(gc->breaking_wind, 0);
  EXPECT_EQ(boot.bootConfig.musicStartDistance, 300);
  EXPECT_EQ(boot.bootConfig.musicMatchTime, 12);
  EXPECT_EQ(boot.bootConfig.serviceBikeImg, "http://default/qr.png");
  EXPECT_EQ(boot.bootConfig.serviceSpinImg, "http://default/qr.png");
  EXPECT_EQ(boot.bootConfig.serviceRowerImg, "old-rower");
  EXPECT_EQ(gc->initAPM, 0);
  EXPECT_TRUE(gc->isGaoguang);
  EXPECT_EQ(boot.bootConfig.huaweiHelpUrl, "old-help");
  EXPECT_TRUE(boot.bootConfig.pcLoginUrl.empty());

  // Half a music-race block, a text "apm" and highlight 2.
  cfg["matching_mode_conf"] = {{"start_distance", 800}};
  // A text is not accepted as an integer here, so the switch ends at 0 although the text reads 1.
  cfg["apm"] = "1";
  // A readable number other than 1 means off, whereas the missing key earlier in this test meant
  // on.
  cfg["highlight_status"] = 2;
  boot.ApplyBootConfig(cfg);
  EXPECT_EQ(boot.bootConfig.musicStartDistance, 300);
  EXPECT_EQ(gc->initAPM, 0);
  EXPECT_FALSE(gc->isGaoguang);

  // A bad third loading picture keeps the first two; bad brands keep those read before.
  cfg["loadingImg"] = json::parse(R"([{"name":"a","url":"u"},{"name":"b","url":"u"},{"name":3,"url":"u"}])");
  cfg["supported_device_brands"] = json::parse(R"({"spin_bike":[{"key":"s"}],"heartrate":"none","boat":[]})");
  // The first call stored a "boat" list, which would otherwise remain and hide that the slot was
  // not reached this time.
  boot.bootConfig.supportedBrands.clear();
  auto errors = boot.ApplyBootConfig(cfg);
  EXPECT_EQ(gc->loadingImageDic.size(), 2u);
  EXPECT_EQ(boot.bootConfig.supportedBrands.count("spin_bike"), 1u);
  EXPECT_EQ(boot.bootConfig.supportedBrands.count("boat"), 0u);
  // The unusable music block and the text "apm" add nothing to the count, because their handlers
  // fall back and return no error.
  EXPECT_EQ(errors.size(), 3u);  // breaking_wind, brands, loadingImg
}

TEST_F(BootConfigApiTest, RecordKeepsItsPreviousValueWhenUnreadable) {
  boot.bootConfig.shopStatsUrl = "http://before";
  json cfg = FullConfig();
  // This key has no handler of its own; it is read with the record by name, so its failure keeps
  // the earlier record values and appears in the log instead of the error list.
  cfg["comQrcode"] = "not an object";
  engine::Log::StartCapture();
  boot.ApplyBootConfig(cfg);
  EXPECT_TRUE(engine::Log::CapturedContains("RequestBootConfigMsg  exception=="));
  EXPECT_EQ(boot.bootConfig.shopStatsUrl, "http://before");
  EXPECT_EQ(boot.bootConfig.newUserChallengeID, 88);  // the keys still applied
}

// Failures end in the session's shared handler and never call `success`.
TEST_F(BootConfigApiTest, ServerCodesTransportAndUnreadableRepliesFail) {
  // `code` is what the shared failure handler must receive. In the second case the HTTP status 503
  // wins over the 200 in the body; in the third the request succeeds, but the reader rejects the
  // array, which gives -1.
  struct Case {
    const char* name;
    std::string body;
    int status;
    int64_t code;
  } cases[] = {
      {"server code", R"({"code":500,"data":null})", 200, 500},
      {"http status", R"({"code":200,"data":{}})", 503, 503},
      {"data not an object", R"({"code":200,"data":[1,2]})", 200, -1},
      {"not json", "<html>", 200, -1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    successes = 0;
    defaultFailures.clear();
    Reply("GET", kPath, tc.body, tc.status);
    Request();
    EXPECT_EQ(successes, 0);
    // Exactly one call: a failed request must not reach the handler twice.
    ASSERT_EQ(defaultFailures.size(), 1u);
    EXPECT_EQ(defaultFailures[0], tc.code);
  }
}

// Without a receiver of its own, the map catalogue goes to the asset delivery.
TEST_F(BootConfigApiTest, MapCatalogueReachesTheAssetDelivery) {
  auto* am = AddressableManager::Instance();
  ASSERT_NE(am, nullptr);
  // No map receiver is installed, so the handler falls through to the asset catalogue, and a
  // complete configuration yields no error at all.
  EXPECT_TRUE(boot.ApplyBootConfig(FullConfig()).empty());
  ASSERT_EQ(am->mapInfoDic.count(6), 1u);
  json cfg = FullConfig();
  // Builds a list with one map whose id is a text, which the record parser refuses.
  cfg["map_info"] = json::array({{{"map_id", "six"}}});
  auto errors = boot.ApplyBootConfig(cfg);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("map_info", 0), 0u);
}

TEST(MapInfoRecords, NullOrEmptyNumbersTakeTheirDefaults) {
  std::map<int64_t, api::AddressableMapInfo> maps;
  // Null and empty text both mean "not given": a scale then becomes 1 and an offset 0, while "2.5"
  // is read as a number.
  EXPECT_EQ(api::ParseMapInfo(json::parse(R"([{"map_id": 9, "scaleFactorX": null, "offsetZ": "", "scaleFactorZ": "2.5"}])"), maps), "");
  EXPECT_DOUBLE_EQ(maps.at(9).scaleFactorX, 1.0);
  EXPECT_DOUBLE_EQ(maps.at(9).offsetZ, 0.0);
  EXPECT_DOUBLE_EQ(maps.at(9).scaleFactorZ, 2.5);
  // Text that is present but not a number is an error rather than a default.
  EXPECT_NE(api::ParseMapInfo(json::parse(R"([{"map_id": 9, "offsetX": "east"}])"), maps), "");
}

TEST(TrainerModels, LinesWithAndWithoutFinalLineFeed) {
  std::vector<api::TrainerModel> rows;
  // Mixes a carriage return, a blank line and an unterminated last line; the blank line yields no
  // row, so two rows come out.
  EXPECT_EQ(api::ParseTrainerModels("1,A,a,D,d,1,1,2,3,4\r\n\n2,B,b,E,e,2,5,6,7,8", rows), "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].manufacturerEnName, "B");
  rows.clear();
  // The second line has too few columns. Parsing stops there, so the valid third line is not added
  // and one row remains.
  EXPECT_NE(api::ParseTrainerModels("1,A,a,D,d,1,1,2,3,4\n2,B,b,E\n3,C,c,F,f,1,1,1,1,1\n", rows), "");
  EXPECT_EQ(rows.size(), 1u);  // the rows before the bad one
}

}  // namespace
}  // namespace quorin
