/*
 * Runs the telemetry calls against two local servers, one standing for the log server and one for
 * the API, and checks which one each message reaches, with what path, body and headers. Most calls
 * return before their request arrives, so the tests wait for a request count before reading. Where
 * they assert that nothing was sent, they drain pending work first, since an early zero would
 * prove nothing.
 */
#include "net/http/Telemetry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "net/http/BehaviorLogManager.h"
#include "net/http/DataReportLogger.h"
#include "net/http/HttpTestSupport.h"
#include "net/realtime/NetManager.h"

namespace quorin {
namespace {

using Reply = quorin::testing::LocalHttpServer::Reply;
using http_test::HttpTest;

class TelemetryTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    // Accepts any method, so a wrong one still gets recorded and shows up in the test's own check.
    logs.RoutePrefix("*", "/quorin/", [](const auto&) { return Reply::Json(R"({"code":200,"data":{}})"); });
    api.RoutePrefix("POST", "/api/v2/match/", [](const auto&) { return Reply::Json(R"({"code":200,"data":{}})"); });
  }
  // Waits for the `n`-th request on the log server and returns it.
  quorin::testing::LocalHttpServer::Request LogRequest(size_t n) {
    // A non-fatal check, since ASSERT macros cannot be used in a function that returns a value; on
    // a timeout the size test below returns an empty request instead of indexing past the end.
    EXPECT_TRUE(Wait([&] { return logs.RequestCount() >= n; }));
    auto all = logs.Requests();
    // Counting starts at 1, so LogRequest(1) returns all[0].
    return all.size() >= n ? all[n - 1] : quorin::testing::LocalHttpServer::Request{};
  }
};

TEST_F(TelemetryTest, EventsAndClicksReachTheLogServer) {
  // Set so that the missing Authorization header checked below means the token was withheld, not
  // that there was none.
  env->token = "tok-rider";
  Telemetry::SendEventToDataCollection("app", "start");
  Telemetry::SendButtonClickEvent("GameResultUI", "shareBtn", R"({"eid":5})");
  Telemetry::SendEventToDataCollection("LimitChecker", "Lock num: 3");
  Telemetry::SendEventToDataCollection("device", "search/ble", "x");
  Telemetry::SendEventToDataCollection("SendEnterRoom", R"({"code":599})");
  // Waits for all five sends above before the paths are collected.
  LogRequest(5);
  std::set<std::string> paths;
  for (auto& r : logs.Requests()) paths.insert(r.path);  // as the server decoded them
  // Comparing sets leaves the order of arrival out of the test; the space, colon and braces must
  // survive escaping and decoding.
  EXPECT_EQ(paths, (std::set<std::string>{"/quorin/event/app/start", "/quorin/btn-click/GameResultUI/shareBtn",
                                          "/quorin/event/LimitChecker/Lock num: 3", "/quorin/event/device/search/ble",
                                          R"(/quorin/event/SendEnterRoom/{"code":599})"}));
  auto start = *logs.LastRequest("/quorin/event/app/start");
  EXPECT_EQ(start.method, "POST");
  EXPECT_EQ(start.path, "/quorin/event/app/start");
  EXPECT_EQ(start.body, "-");
  EXPECT_EQ(start.Header("Authorization"), "");  // the log server never gets the token
  EXPECT_EQ(start.Header("DeviceId"), "0f8e2c44-6a1b-4c3d-9e5f-1a2b3c4d5e6f");
  EXPECT_EQ(logs.LastRequest("/quorin/btn-click/GameResultUI/shareBtn")->body, R"({"eid":5})");
  // Checks the escaped form itself, which the decoded paths above cannot show: the page's slash
  // and the name's dots are encoded, the name's slash is not.
  EXPECT_EQ(Telemetry::EventPath("a/b", "../x"), "/quorin/event/a%2Fb/%2E%2E/x");
  ASSERT_TRUE(Drain());
  EXPECT_EQ(env->kicks, 0);
  EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(TelemetryTest, FixedBodies) {
  env->shareId = "77";
  env->gameType = 117;
  int64_t before = NetManager::GetTime();
  Telemetry::SendButtonClickEventWithTime("OB", "ShowAllUI");
  Telemetry::SentRidingSettingClickMsg("RidingSetting", "AIRidingBtn", "on", "1");
  // An empty key drops its value too, so "ignored" must not appear in the body.
  Telemetry::SentRidingSettingClickMsg("RidingSetting", "Erg", "", "ignored");
  LogRequest(3);
  auto timed = nlohmann::json::parse(logs.LastRequest("/quorin/btn-click/OB/ShowAllUI")->body);
  // The time differs on each run, so it is bounded by readings taken before the click and after
  // its arrival.
  EXPECT_GE(timed["time"].get<int64_t>(), before);
  EXPECT_LE(timed["time"].get<int64_t>(), NetManager::GetTime());
  // Comparing the raw text also pins the field order: id, type, then the extra key.
  EXPECT_EQ(logs.LastRequest("/quorin/btn-click/RidingSetting/AIRidingBtn")->body, R"({"id":"77","type":117,"on":"1"})");
  EXPECT_EQ(logs.LastRequest("/quorin/btn-click/RidingSetting/Erg")->body, R"({"id":"77","type":117})");
}

TEST_F(TelemetryTest, ExchangeLogIsTrueOnlyForEnvelopeCode200) {
  struct Case {
    std::string name;
    Reply reply;
    bool ok;
  } cases[] = {
      {"accepted", Reply::Json(R"({"code":200})"), true},
      {"code 500", Reply::Json(R"({"code":500})"), false},
      {"http 200, not json", Reply::Text("ok"), false},
      {"http 503", Reply::Status(503), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    logs.Route("POST", "/quorin/event/ZOLO/Exchange", [reply = c.reply](const auto&) { return reply; });
    auto ok = Await(Telemetry::PostLog(R"({"key":1,"function":2})"));
    // The outer value tells whether the routine finished, and *ok holds its answer.
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, c.ok);
  }
  Telemetry::SendZOLOExchangeMsg(3, 14);
  // Four table cases plus this message make five. The route still answers 503 from the last case,
  // which does not matter because the request is recorded anyway.
  ASSERT_TRUE(Wait([&] { return logs.RequestsTo("/quorin/event/ZOLO/Exchange").size() == 5; }));
  EXPECT_EQ(logs.LastRequest("/quorin/event/ZOLO/Exchange")->body, R"({"key":3,"function":14})");
  // No connection at all.
  quorin::testing::LocalHttpServer down;
  // Starting and then stopping a server yields a well-formed address where nothing listens any
  // more.
  ASSERT_TRUE(down.Start());
  engine::AppConfig::Set("log_base_url", down.BaseUrl());
  down.Stop();
  auto offline = Await(Telemetry::PostLog("{}"));
  ASSERT_TRUE(offline);
  // A failed connection comes back as false rather than as an exception out of the awaited
  // routine.
  EXPECT_FALSE(*offline);
}

TEST_F(TelemetryTest, DeviceConnectNoticeGoesToTheApi) {
  env->token = "tok-rider";
  Telemetry::SendDeviceConnectToActivity("device", "connect");
  // The call returns nothing to await, so arrival at the server is the signal.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/match/device/connect").size() == 1; }));
  auto r = *api.LastRequest("/api/v2/match/device/connect");
  EXPECT_EQ(r.body, "-");
  EXPECT_EQ(r.Header("Authorization"), "tok-rider");
  ASSERT_TRUE(Drain());
  EXPECT_EQ(logs.RequestCount(), 0u);
}

TEST_F(TelemetryTest, LoginAttemptNeedsConsentAndKeepsTheNameOutOfThePath) {
  Telemetry::SendLoginAttempt("rider@example.com");
  // Without consent there is no request to wait for, so pending work is drained before counting.
  // The zero also makes the later LogRequest(1) the first request with consent.
  ASSERT_TRUE(Drain());
  EXPECT_EQ(logs.RequestCount(), 0u);
  env->privacy = true;
  Telemetry::SendLoginAttempt("rider@example.com");
  auto r = LogRequest(1);
  EXPECT_EQ(r.path, "/quorin/event/login/");
  EXPECT_EQ(r.body, R"({"login_name":"rider@example.com"})");
}

TEST_F(TelemetryTest, LogBodiesCarryNoCredentials) {
  env->token = "tok-rider";
  Telemetry::SendEventToDataCollection("login", "", R"({"account":"a","password":"p4ss","note":"tok-rider"})");
  // The password is masked by its key and the note by its value, which equals the current token;
  // the account passes unchanged.
  EXPECT_EQ(LogRequest(1).body, R"({"account":"a","password":"***","note":"***"})");
}

TEST_F(TelemetryTest, RecordsAndLoggers) {
  {
    // Consent is still off here, so version, system and platform are null while the language and
    // the ids are filled in.
    BaseResult before;
    auto j = before.ToJson();
    EXPECT_EQ(j["Language"], "en");
    EXPECT_TRUE(j["Version"].is_null());
    EXPECT_TRUE(j["System"].is_null());
    EXPECT_TRUE(j["Platform"].is_null());
    EXPECT_TRUE(j["result"].is_null());  // empty texts are null
    EXPECT_EQ(j["Nid"], "17");
    EXPECT_EQ(j["DeviceId"], "0f8e2c44-6a1b-4c3d-9e5f-1a2b3c4d5e6f");
    EXPECT_EQ(j["SessionId"], "5e1d7a90-2b3c-4d5e-8f90-a1b2c3d4e5f6");
  }
  // The same three fields must carry values once consent is given, even in a record type with
  // extra members.
  env->privacy = true;
  DeviceVersionResult v;
  v.result = "success";
  v.code = 200;
  v.FunctionName = "firmware";
  v.info = {"AA:BB", 3, "1.2.0"};
  auto j = v.ToJson();
  EXPECT_EQ(j["Version"], "3.4.5");
  EXPECT_EQ(j["System"], "Linux 6.1");
  EXPECT_EQ(j["Platform"], "Bench rig/12");
  EXPECT_EQ(j["info"].dump(), R"({"uuid":"AA:BB","hdversion":3,"softversion":"1.2.0"})");
  DeviceInfoBean bean;
  bean.type = 1;
  bean.uuid = "u1";
  // The first key shows that fields keep the order they were added in, not the alphabetical order
  // of a plain nlohmann::json, which would put "SN" before "type".
  EXPECT_EQ(bean.ToJson().begin().key(), "type");
  EXPECT_TRUE(bean.ToJson()["SN"].is_null());
  BehaviorLogManager::instance().PostLog("/quorin/event/device/firmversion", v);
  EXPECT_EQ(nlohmann::json::parse(LogRequest(1).body)["info"]["softversion"], "1.2.0");

  DataReportLogger::NewEventLogger("MedalDetailsUI", "open").SetValue("mid", 4).SetValue("ok", true).Send();
  DataReportLogger::NewBtnClickLogger("GameResultUI", "shareBtn").Send();
  // One record and two logger sends make three.
  LogRequest(3);
  EXPECT_EQ(logs.LastRequest("/quorin/event/MedalDetailsUI/open")->body, R"({"mid":4,"ok":true})");
  // A logger without values sends an empty object, not the "-" that an empty text becomes.
  EXPECT_EQ(logs.LastRequest("/quorin/btn-click/GameResultUI/shareBtn")->body, "{}");
  // A logger whose first value failed sends nothing, whatever comes after.
  auto bad = DataReportLogger::NewEventLogger("x", "y");
  // JSON has no NaN, so the first value fails, and the valid one after it does not make the logger
  // usable again.
  bad.SetValue("nan", std::nan("")).SetValue("fine", 1).Send();
  EXPECT_FALSE(bad.valid());
  ASSERT_TRUE(Drain());
  // Still the three from before, so the failed logger added nothing.
  EXPECT_EQ(logs.RequestCount(), 3u);
}

}  // namespace
}  // namespace quorin
