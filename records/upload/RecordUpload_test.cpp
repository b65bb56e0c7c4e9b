// The ride upload against local API and object-storage servers: once with the server up, queued
// and sent after a restart with it down, and exactly once when it fails half-way.
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include <chrono>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "engine/WebRequest.h"
#include "foundation/StringExtension.h"
#include "net/api/EventApi.h"
#include "net/api/ResultApi.h"
#include "records/RecordTestSupport.h"
#include "records/upload/ObjectStorageClient.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "records/upload/RecordUploadMan.h"
#include "records/upload/TaskableRecordUploadMan.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/ObjectStorageServer.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpServer;

class RecordUploadTest : public recordtest::RecordSessionTest {
 protected:
  void SetUp() override {
    RecordSessionTest::SetUp();
    ASSERT_TRUE(storage.Start());
    ASSERT_TRUE(api.Start());
    ASSERT_TRUE(logs.Start());
    RouteApi();
    engine::AppConfig::Set("api_base_url", api.BaseUrl());
    engine::AppConfig::Set("object_storage_url", storage.BaseUrl());
    engine::AppConfig::Set("log_base_url", logs.BaseUrl());
    logs.RoutePrefix("POST", "/", [](const auto&) { return LocalHttpServer::Reply::Json("{}"); });
    ResultApi::ResetAccepted();
    EventApi::raceData = {};
  }
  void TearDown() override {
    RecordRetransmissionMan::Shutdown();
    man.reset();
    ResultApi::ResetAccepted();
    EventApi::raceData = {};
    engine::AppConfig::ResetOverrides();
    RecordSessionTest::TearDown();
  }
  void RouteApi() {
    api.Route("POST", "/api/v2/stuffs/record/uptoken", [this](const LocalHttpServer::Request& r) {
      auto j = nlohmann::json::parse(r.body);
      return LocalHttpServer::Reply::Json(
          nlohmann::json({{"code", 200}, {"data", storage.IssueToken(j["key"].get<std::string>())}}).dump());
    });
    for (const char* p : {"/api/v2/riding/record", "/api/v1/rowing/record"})
      api.Route("POST", p, [](const auto&) {
        return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"key":"rec-1","totalGold":5}})");
      });
    api.RoutePrefix("POST", "/api/v3/event/rank/", [](const auto&) {
      return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
    });
  }
  // A stream file of `size` bytes in the rider's record folder.
  std::string MakeStream(const std::string& name, size_t size) {
    fs::path dir = fs::path(RiderFolder()) / "records";
    fs::create_directories(dir);
    std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 31 + 7) & 0xff));
    return path;
  }
  // A fresh manager over a finished ride of type `type`.
  void StartRide(const std::string& stream, MatchType type = MatchType::Workout, std::string result = "") {
    man = std::make_unique<RecordUploadMan>();
    man->hooks.matchType = [type] { return type; };
    man->hooks.resultText = [result](RecordUploadMan::Op) { return result; };
    man->hooks.nowMs = [this] { return nowMs; };
    man->hooks.showFailedDialog = [this](auto, auto retry) { failedDialogs++; retryUpload = retry; };
    man->hooks.showResendDialog = [this](auto retry, auto) {
      resendDialogs++;
      retryResult = retry;
    };
    man->Init();
    man->InitRidingRecord("2025-12-18 09:00", 1766050718000LL, stream);
    man->summaryInputs = [] {
      RidingRecord::Inputs in;
      in.NP = 200;
      in.time = 3600;
      in.FTP = 250;
      return in;
    };
  }
  bool RunUntil(const std::function<bool()>& done) { return loop().RunUntil(done, 20.0); }
  // The app goes down: every manager and the main loop's state go, the data folder stays.
  void Restart() {
    RecordRetransmissionMan::Shutdown();
    man.reset();
    engine::WebRequest::CancelAll();
    engine::MainLoop::Reset();
  }
  void RunPass() {
    RecordRetransmissionMan::TryToReTransmission();
    ASSERT_TRUE(RunUntil([] { return !RecordRetransmissionMan::PassRunning(); }));
    loop().RunFrames(3);
  }
  std::string ReadFile(const std::string& p) { return recordtest::ReadText(p); }

  testing::ObjectStorageServer storage;
  LocalHttpServer api, logs;
  std::unique_ptr<RecordUploadMan> man;
  int failedDialogs = 0, resendDialogs = 0;
  std::function<void()> retryUpload, retryResult;
};

TEST_F(RecordUploadTest, FinishedRideWithServerUpIsUploadedOnce) {
  std::string stream = MakeStream("MATCH_123456-20251218-0900-log.st", 3000);
  std::string bytes = ReadFile(stream);
  std::ofstream(ManifestPath()) << "{}";
  StartRide(stream);
  bool done = false;
  man->UploadCommonRecord([&] { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));

  const std::string key = "MATCH_123456-20251218-0900-log.st";
  EXPECT_EQ(storage.CompletedCount(key), 1);
  EXPECT_EQ(storage.Object(key).value_or(""), bytes);
  auto summaries = api.RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  auto summary = nlohmann::json::parse(summaries[0].body);
  EXPECT_EQ(summary["fitUrl"], key);
  EXPECT_NEAR(summary["IF"].get<double>(), 0.8, 1e-6);
  EXPECT_NEAR(summary["TSS"].get<double>(), 64.0, 1e-3);
  EXPECT_EQ(man->uploadKey, "rec-1");

  // The token request carries key, size and the proof code, in that order.
  auto tok = api.LastRequest("/api/v2/stuffs/record/uptoken");
  ASSERT_TRUE(tok);
  std::string code = StringExtension::ConvertToMD5("qrn#st7" + key + "up!25");
  EXPECT_EQ(tok->body, "{\"key\":\"" + key + "\",\"size\":3000,\"code\":\"" + code + "\"}");
  // Nothing of the ride is left behind, and the proof code never reached the log server.
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  EXPECT_FALSE(fs::exists(stream));
  EXPECT_FALSE(fs::exists(ManifestPath()));
  for (auto& r : logs.Requests()) {
    EXPECT_EQ(r.body.find(code), std::string::npos) << r.path;
    EXPECT_EQ(r.body.find("fitUrl"), std::string::npos) << "no request body reaches the log server: " << r.path;
  }
  EXPECT_EQ(failedDialogs, 0);
}

// While frames wait for outside work, an upload ends at the same frame however long the storage
// took to take the file: the worker's steps between its requests hold the frames too. Its
// outcome is taken in a frame, so that what it starts there is answered at the next one.
TEST_F(RecordUploadTest, WhileFramesWaitForOutsideWorkTheUploadTakesTheSameFramesAtAnyPace) {
  struct Held {
    int id = engine::SettleChecks::Add(
        [] { return engine::SettleChecks::WorkUnderWay() == 0 && engine::WebRequest::PendingCount() == 0; });
    ~Held() { engine::SettleChecks::Remove(id); }
  } held;
  std::vector<int64_t> frames;
  for (int slowMs : {0, 150}) {
    SCOPED_TRACE(slowMs);
    // The storage answers the worker's put at once or slowly.
    storage.http().SetInterceptor([slowMs](const LocalHttpServer::Request&, const std::function<LocalHttpServer::Reply()>& answer) {
      LocalHttpServer::Reply reply = answer();
      reply.delaySeconds = slowMs / 1000.0;
      return std::optional<LocalHttpServer::Reply>(reply);
    });
    std::string stream = MakeStream("MATCH_1234" + std::to_string(slowMs) + "-20251218-0900-log.st", 3000);
    StartRide(stream);
    bool done = false, inFrame = false;
    const int64_t start = loop().FrameCount();
    man->UploadCommonRecord([&] {
      done = true;
      inFrame = loop().InFrame();
    });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    frames.push_back(loop().FrameCount() - start);
    EXPECT_TRUE(inFrame);
    EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), frames.size());
    EXPECT_EQ(engine::SettleChecks::WorkUnderWay(), 0);
  }
  storage.http().SetInterceptor(nullptr);
  EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(RecordUploadTest, LeavingTheRideWhileItsSummaryWaitsEndsTheUploadAndKeepsTheRide) {
  // The server holds the summary's answer; the ride scene goes meanwhile (its manager is
  // joined on the main thread, which the summary's request needs).
  api.Route("POST", "/api/v2/riding/record", [](const auto&) {
    auto reply = LocalHttpServer::Reply::Json(R"({"code":200,"data":{"key":"rec-1"}})");
    reply.delaySeconds = 3;
    return reply;
  });
  std::string stream = MakeStream("MATCH_123456-left-log.st", 2000);
  StartRide(stream);
  man->UploadCommonRecord([] {});
  ASSERT_TRUE(RunUntil([&] { return !api.RequestsTo("/api/v2/riding/record").empty(); }));
  auto start = std::chrono::steady_clock::now();
  man->Join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  loop().RunFrames(3);
  // Not accepted: the ride waits in the queue for the next resend.
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
}

TEST_F(RecordUploadTest, ServerDownQueuesTheRideAndTheNextStartSendsIt) {
  const std::string key = "MATCH_123456-down-log.st";
  std::string stream = MakeStream(key, 2000);
  std::string bytes = ReadFile(stream);
  std::string deadUrl;
  {
    LocalHttpServer dead;
    ASSERT_TRUE(dead.Start());
    deadUrl = dead.BaseUrl();
  }
  engine::AppConfig::Set("api_base_url", deadUrl);
  StartRide(stream);
  man->UploadCommonRecord([] { ADD_FAILURE() << "no server, no success"; });
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  ASSERT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  EXPECT_TRUE(fs::exists(stream));
  // A rewrite of the entry that a kill cut off before its rename left its whole copy beside it:
  // not a second entry (the ride would be sent twice).
  {
    const std::string entry = RecordRetransmissionMan::Entries()[0];
    fs::copy_file(entry, entry + ".tmp-123456");
  }
  // RETRY while still offline reuses the queue entry instead of adding one.
  retryUpload();
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 2; }));
  ASSERT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  std::string expectedSummary = man->ridingRecordString;

  Restart();
  engine::AppConfig::Set("api_base_url", api.BaseUrl());
  RunPass();
  EXPECT_EQ(storage.CompletedCount(key), 1);
  EXPECT_EQ(storage.Object(key).value_or(""), bytes);
  auto summaries = api.RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].body, expectedSummary);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  EXPECT_FALSE(fs::exists(stream));
  // A second start finds nothing more to send.
  Restart();
  RunPass();
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 1u);
}

// The app was stopped after the object storage took the stream: marked in the queue entry, or
// not yet (the completion's answer never arrived). The next start sends the summary and stores
// the stream no second time.
TEST_F(RecordUploadTest, AStreamTheStorageTookBeforeAStopIsNotStoredAgain) {
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked in the entry" : "not marked");
    const std::string key = std::string("MATCH_123456-") + (marked ? "marked" : "unmarked") + "-log.st";
    std::string stream = MakeStream(key, 3000);
    auto put = ObjectStorageClient::PutFile(storage.IssueToken(key), key, stream, {});
    ASSERT_TRUE(put.OK()) << put.error;
    ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, key + ".entry",
                                                                      R"({"summary":1})", stream, ""));
    if (marked) RecordRetransmissionMan::MarkStreamAccepted(RecordRetransmissionMan::GetFileFullName(key + ".entry"));
    const size_t summariesBefore = api.RequestsTo("/api/v2/riding/record").size();
    Restart();
    RunPass();
    EXPECT_EQ(storage.CompletedCount(key), 1);
    EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), summariesBefore + 1);
    EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
    EXPECT_FALSE(fs::exists(stream));
  }
}

// A summary sent before the app stopped, its answer never noted: the server's history says
// whether it took the ride. Taken: not sent again; not taken: sent once; history unreadable:
// nothing is sent and the ride stays queued.
TEST_F(RecordUploadTest, ASummarySentBeforeAStopIsSentAgainOnlyWhenTheServerLacksIt) {
  struct Case {
    const char* name;
    int historyCode;  // 0: the history lists other rides only
    bool listed, sentAgain, kept;
  };
  int n = 0;
  for (const Case& c : std::vector<Case>{{"taken", 200, true, false, false},
                                         {"not taken", 200, false, true, false},
                                         {"history down", 503, false, false, true}}) {
    SCOPED_TRACE(c.name);
    const int64_t start = 1766050718000LL + 1000 * ++n;
    api.Route("GET", "/api/v2/match/riding/record", [c, start](const LocalHttpServer::Request& r) {
      if (r.Param("p") != "1") return LocalHttpServer::Reply::Json(R"({"code":400})");
      if (c.historyCode != 200) return LocalHttpServer::Reply::Json(R"({"code":503})", c.historyCode);
      nlohmann::json rows = nlohmann::json::array({{{"key", "other"}, {"startTime", start - 86400000}}});
      if (c.listed) rows.push_back({{"key", "rec-9"}, {"startTime", start}});
      return LocalHttpServer::Reply::Json(nlohmann::json({{"code", 200}, {"data", {{"page_num", 1}, {"records", rows}}}}).dump());
    });
    const std::string key = "MATCH_123456-sent-" + std::to_string(n) + "-log.st";
    std::string stream = MakeStream(key, 1000);
    const std::string summary = nlohmann::json({{"startRidingTime", start}, {"fitUrl", key}}).dump();
    ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, key + ".entry", summary,
                                                                      stream, ""));
    const std::string entry = RecordRetransmissionMan::GetFileFullName(key + ".entry");
    RecordRetransmissionMan::MarkStreamAccepted(entry);
    RecordRetransmissionMan::MarkSummarySent(entry);
    const size_t before = api.RequestsTo("/api/v2/riding/record").size();
    Restart();
    RunPass();
    EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), before + (c.sentAgain ? 1 : 0));
    EXPECT_EQ(fs::exists(entry), c.kept);
    EXPECT_EQ(fs::exists(stream), c.kept);
    std::error_code ec;
    fs::remove(entry, ec);
  }
}

// The server took the summary but its answer was an error (a gateway that gave up): RETRY asks
// the history and goes on with the record key it lists instead of sending the ride twice.
TEST_F(RecordUploadTest, ARetryAfterALostAnswerDoesNotSendTheSummaryTwice) {
  int taken = 0;
  api.Route("POST", "/api/v2/riding/record", [&taken](const auto&) {
    ++taken;
    return LocalHttpServer::Reply::Json(R"({"code":502,"msg":"gateway"})", 502);
  });
  api.Route("GET", "/api/v2/match/riding/record", [&taken](const auto&) {
    nlohmann::json rows = nlohmann::json::array();
    if (taken > 0) rows.push_back({{"key", "rec-7"}, {"startTime", 1766050718000LL}});
    return LocalHttpServer::Reply::Json(nlohmann::json({{"code", 200}, {"data", {{"page_num", 1}, {"records", rows}}}}).dump());
  });
  std::string stream = MakeStream("MATCH_123456-lost-log.st", 2000);
  StartRide(stream);
  bool done = false;
  man->UploadCommonRecord([&] { done = true; });
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  retryUpload();
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(man->uploadKey, "rec-7");
  EXPECT_EQ(storage.CompletedCount("MATCH_123456-lost-log.st"), 1);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  EXPECT_FALSE(fs::exists(stream));
}

// Half-way failures: the ride ends up on the server exactly once.
TEST_F(RecordUploadTest, ServerFailingHalfWayGetsTheRideOnceInTheEnd) {
  // 1. The storage fails on the second 4 MiB block: the next start resumes at that block.
  const std::string key = "MATCH_123456-big-log.st";
  std::string stream = MakeStream(key, 4194304 + 5000);
  std::string bytes = ReadFile(stream);
  storage.FailBlocksFrom(key, 4194304, 4);  // the first try and its 3 retries
  StartRide(stream);
  man->UploadCommonRecord([] { ADD_FAILURE() << "storage failed"; });
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  EXPECT_EQ(storage.Received(key), 4194304);
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());

  Restart();
  RunPass();
  EXPECT_EQ(storage.CompletedCount(key), 1);
  EXPECT_EQ(storage.Object(key).value_or(""), bytes);
  size_t firstBlockPuts = 0;
  for (auto& r : storage.http().RequestsTo("/objects/" + key))
    if (r.method == "PUT" && r.Header("Content-Range").rfind("bytes 0-", 0) == 0) firstBlockPuts++;
  EXPECT_EQ(firstBlockPuts, 1u) << "the resumed upload starts at the missing block";
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 1u);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());

  // 2. The summary is accepted and the race result refused: the next start sends only the result.
  api.ClearLog();
  const std::string key2 = "MATCH_123456-match-log.st";
  std::string stream2 = MakeStream(key2, 1000);
  StartRide(stream2, MatchType::Match, R"({"eid":7,"rank":3})");
  api.FailNext("/api/v3/event/rank/7", LocalHttpServer::Reply::Json(R"({"code":500,"error":"busy"})"));
  man->UploadCommonRecord([] { ADD_FAILURE() << "result refused"; });
  ASSERT_TRUE(RunUntil([&] { return resendDialogs == 1; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 1u);
  ASSERT_EQ(RecordRetransmissionMan::Entries().size(), 1u);

  Restart();
  RunPass();
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 1u) << "an accepted summary is not posted again";
  EXPECT_EQ(api.RequestsTo("/api/v3/event/rank/7").size(), 2u);
  EXPECT_EQ(storage.CompletedCount(key2), 1);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  EXPECT_FALSE(fs::exists(stream2));
}

// Queue entries by kind: where their summary and rank go, and what is left afterwards.
TEST_F(RecordUploadTest, QueueEntriesGoToTheirEndpointsAndLeaveNothingBehind) {
  api.RoutePrefix("POST", "/api/v2/match/row/event/", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
  });
  struct Case {
    const char* name;
    MatchType type;
    const char* rank;
    bool stream;
    const char* summaryPath;
    const char* rankPath;  // "" = none
  };
  const Case cases[] = {
      {"workout", MatchType::Workout, "", true, "/api/v2/riding/record", ""},
      {"rower-room", MatchType::RowerRoomMatch, R"({"eid":9})", true, "/api/v1/rowing/record",
       "/api/v2/match/row/event/9/rank"},
      {"free-row", MatchType::FreeRow, "", true, "/api/v1/rowing/record", ""},
      // The stream file is gone: the entry is dropped and nothing of the ride is sent.
      {"no-stream", MatchType::Match, R"({"eid":4})", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.ClearLog();
    std::string key = std::string("MATCH_123456-") + c.name + "-log.st";
    std::string stream = (fs::path(RiderFolder()) / "records" / key).string();
    if (c.stream) MakeStream(key, 500);
    std::string summary = std::string(R"({"fitUrl":")") + key + "\"}";
    ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(c.type, "638000000000000001", summary, stream, c.rank));
    RunPass();
    if (!*c.summaryPath) {
      EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
      EXPECT_TRUE(api.RequestsTo("/api/v3/event/rank/4").empty());
    } else {
      auto posted = api.RequestsTo(c.summaryPath);
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].body, summary);
    }
    if (*c.rankPath) {
      EXPECT_EQ(api.RequestsTo(c.rankPath).size(), 1u);
    }
    EXPECT_EQ(api.RequestsTo("/api/v2/stuffs/record/uptoken").size(), c.stream ? 1u : 0u);
    EXPECT_EQ(storage.CompletedCount(key), c.stream ? 1 : 0);
    EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
    EXPECT_FALSE(fs::exists(stream));
  }
}

// Entries from disk are outside input: a broken one is set aside without holding up the rest, and
// a stream path outside the rider's record folder is neither uploaded nor deleted.
TEST_F(RecordUploadTest, BrokenOrForeignEntriesNeitherBlockTheQueueNorTouchOtherFiles) {
  std::string dir = RecordRetransmissionMan::GetDirFullName();
  std::ofstream(dir + "/638000000000000005") << "{not json";
  std::string foreign = data_path() + "/settings.keep";
  std::ofstream(foreign) << "rider's other file";
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, "638000000000000006",
                                                                    R"({"fitUrl":"x"})", foreign, ""));
  RunPass();
  // The foreign file is neither read nor deleted; without a record of its own the entry is
  // dropped and nothing is sent for it.
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(api.RequestsTo("/api/v2/stuffs/record/uptoken").empty());
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
  EXPECT_TRUE(fs::exists(dir + "/638000000000000005.bad"));
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  // The set-aside entry is not read again by the next pass.
  RunPass();
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
}

// A ride whose record file is gone when it ends (deleted by another app, or a disk that lost
// it) is not uploaded by its summary alone: the upload fails, the rider sees the upload-failed
// dialog and the ride stays queued. A queued entry whose record is gone is dropped by the next
// start without a request; temporary files a kill left in the queue go at that start too.
TEST_F(RecordUploadTest, ARideWithoutItsRecordFileIsAFailedUploadNeverAnUploadedOne) {
  const std::string key = "MATCH_123456-gone-log.st";
  std::string stream = MakeStream(key, 800);
  StartRide(stream);
  fs::remove(stream);
  man->UploadCommonRecord([] { ADD_FAILURE() << "a ride without its record is not uploaded"; });
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
  EXPECT_TRUE(man->uploadKey.empty());
  const auto entries = RecordRetransmissionMan::Entries();
  ASSERT_EQ(entries.size(), 1u);
  const std::string cut = entries[0] + ".tmp-4711";
  std::ofstream(cut) << "{\"mani\":";

  Restart();
  RunPass();
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
  EXPECT_TRUE(api.RequestsTo("/api/v2/stuffs/record/uptoken").empty());
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  EXPECT_FALSE(fs::exists(cut));
}

// A queue entry damaged on disk: with the ride's summary, record and type still standing whole
// it is rebuilt and the ride sent once (the server asked first whether it has it); with nothing
// left to send it with it is set aside and the rider told which record it was.
TEST_F(RecordUploadTest, ADamagedEntryIsRebuiltAndSentOnceOrNamedToTheRider) {
  api.Route("GET", "/api/v2/match/riding/record", [](const LocalHttpServer::Request&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"page_num":0,"records":[]}})");
  });
  std::vector<std::pair<std::string, std::string>> told;
  RecordRetransmissionMan::hooks.setAside = [&](const std::string& aside, const std::string& record) {
    told.emplace_back(aside, record);
  };
  // Where the type's value ends in an entry's text.
  auto afterType = [](const std::string& e) {
    size_t at = e.find("\"matchType\":") + std::string("\"matchType\":").size();
    while (at < e.size() && std::isdigit(static_cast<unsigned char>(e[at]))) ++at;
    return at;
  };
  struct Case {
    const char* name;
    std::function<std::string(const std::string& entry)> damage;
    bool sent;
    bool recordNamed;  // when set aside: the rider is told the record's file
  };
  const std::vector<Case> cases = {
      {"its tail cut after the type", [&](const std::string& e) { return e.substr(0, afterType(e)); }, true, false},
      {"a byte gone between two members",
       [](const std::string& e) {
         std::string d = e;
         d.erase(d.find(",\"rankString\""), 1);
         return d;
       },
       true, false},
      {"its type damaged",
       [&](const std::string& e) {
         std::string d = e;
         d[afterType(e) - 1] = 'x';
         return d.substr(0, afterType(e));
       },
       false, true},
      {"its summary cut in the middle", [](const std::string& e) { return e.substr(0, e.find("\"stFilePath\"") / 2); }, false,
       false},
      {"garbage", [](const std::string& e) { return std::string(e.size(), '\x07'); }, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    const std::string key = "MATCH_123456-damaged-" + std::to_string(++n) + "-log.st";
    const std::string stream = MakeStream(key, 600);
    const std::string summary = nlohmann::json({{"startRidingTime", 1766050718000LL + n}, {"fitUrl", key}}).dump();
    const std::string name = "63800000000000010" + std::to_string(n);
    ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, name, summary, stream, ""));
    const std::string entry = RecordRetransmissionMan::GetFileFullName(name);
    const std::string whole = ReadFile(entry);
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << c.damage(whole);
    const size_t before = api.RequestsTo("/api/v2/riding/record").size();
    RunPass();
    RunPass();  // a second pass sends nothing more
    EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), before + (c.sent ? 1 : 0));
    EXPECT_EQ(storage.CompletedCount(key), c.sent ? 1 : 0);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(fs::exists(entry + ".bad"));  // the damaged text, kept for a look
    EXPECT_EQ(fs::exists(stream), !c.sent);
    if (c.sent) {
      EXPECT_EQ(api.LastRequest("/api/v2/riding/record")->body, summary);
      EXPECT_TRUE(told.empty());
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].first, entry + ".bad");
      EXPECT_EQ(told[0].second, c.recordNamed ? stream : "");
    }
  }
  RecordRetransmissionMan::hooks.setAside = nullptr;
}

TEST_F(RecordUploadTest, RideWithoutSummaryRecordIsNotCountedAsUploaded) {
  fs::create_directories(RiderFolder());
  std::ofstream(ManifestPath()) << "{}";
  ASSERT_TRUE(fs::exists(ManifestPath()));
  man = std::make_unique<RecordUploadMan>();
  man->hooks.matchType = [] { return MatchType::Workout; };
  man->hooks.resultText = [](RecordUploadMan::Op) { return std::string(); };
  std::function<void()> leave;
  man->hooks.showFailedDialog = [&](auto l, auto) { failedDialogs++; leave = l; };
  bool done = false;
  man->UploadCommonRecord([&] { done = true; });
  loop().RunFrames(3);
  EXPECT_FALSE(done);
  EXPECT_EQ(failedDialogs, 1);
  leave();
  EXPECT_TRUE(fs::exists(ManifestPath())) << "the manifest is the ride's only trace";
}

TEST_F(RecordUploadTest, AwaitableUploadSendsFileAndSummaryAndReportsFailure) {
  const std::string key = "MATCH_123456-task-log.st";
  std::string stream = MakeStream(key, 1500);
  RidingRecord rec;
  rec.localfitName = stream;
  std::optional<bool> result;
  auto run = [&](RidingRecord r) -> engine::Task<void> {
    result = co_await TaskableRecordUploadMan::SaveRidingInfoToServer(r, R"({"fitUrl":"x"})");
  };
  engine::StartRoutine(run(rec));
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_EQ(storage.CompletedCount(key), 1);
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 1u);
  // The caller owns the files: nothing is deleted or queued.
  EXPECT_TRUE(fs::exists(stream));
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());

  // A refused summary gives false.
  result.reset();
  api.FailNext("/api/v2/riding/record", LocalHttpServer::Reply::Json(R"({"code":500,"error":"no"})"));
  engine::StartRoutine(run(rec));
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  TaskableRecordUploadMan::JoinPending();
}

// A route ridden in a free ride: the rank post goes between the file and the summary, so that
// the summary carries the rank the result page holds; a retry repeats only the step that failed.
TEST_F(RecordUploadTest, AFreeRideRankGoesBeforeItsSummaryWhichCarriesIt) {
  const std::string key = "MATCH_123456-20251218-0930-log.st";
  std::string stream = MakeStream(key, 2000);
  api.Route("POST", "/api/v2/match/line/rank", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"rank":2}})");
  });
  StartRide(stream, MatchType::FreeRide, R"({"lid":6,"time":300.5})");
  man->hooks.resultRank = [this]() -> std::optional<RidingRecord::Inputs::ResultRank> {
    if (man->rank <= 0) return std::nullopt;
    return RidingRecord::Inputs::ResultRank{man->rank, 300.5, -1};
  };
  api.FailNext("/api/v2/match/line/rank", LocalHttpServer::Reply::Json(R"({"code":500,"error":"busy"})"));
  api.FailNext("/api/v2/riding/record", LocalHttpServer::Reply::Json(R"({"code":500,"error":"busy"})"));
  bool done = false;
  man->UploadFreeRide([&] { done = true; });
  // The rank refused: nothing of the summary went out.
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
  // Again: the rank taken, the summary (now with the rank) refused; the file stays put once.
  retryUpload();
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 2; }));
  // Again: only the summary.
  retryUpload();
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(storage.CompletedCount(key), 1);
  EXPECT_EQ(api.RequestsTo("/api/v2/match/line/rank").size(), 2u);
  auto summaries = api.RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 2u);
  for (const auto& r : summaries) {
    auto summary = nlohmann::json::parse(r.body);
    EXPECT_EQ(summary["rank"], 2);
    EXPECT_DOUBLE_EQ(summary["score"].get<double>(), 300.5);
    EXPECT_EQ(summary["integral"], -1);
  }
  // The rank post preceded the first summary.
  std::vector<std::string> order;
  for (const auto& r : api.Requests())
    if (r.path == "/api/v2/match/line/rank" || r.path == "/api/v2/riding/record") order.push_back(r.path);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[1], "/api/v2/match/line/rank");
  EXPECT_EQ(order[2], "/api/v2/riding/record");
  EXPECT_EQ(man->rank, 2);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  EXPECT_FALSE(fs::exists(stream));
}

// While the summary is refused the queue entry holds it with the rank, and no rank text: a later
// pass sends the summary alone.
TEST_F(RecordUploadTest, AQueuedFreeRideAfterItsRankHoldsTheSummaryWithTheRankOnly) {
  const std::string key = "MATCH_123456-20251218-1000-log.st";
  std::string stream = MakeStream(key, 1200);
  api.Route("POST", "/api/v2/match/line/rank", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"rank":4}})");
  });
  StartRide(stream, MatchType::FreeRide, R"({"lid":6,"time":90})");
  man->hooks.resultRank = [this]() -> std::optional<RidingRecord::Inputs::ResultRank> {
    if (man->rank <= 0) return std::nullopt;
    return RidingRecord::Inputs::ResultRank{man->rank, 90, -1};
  };
  api.FailNext("/api/v2/riding/record", LocalHttpServer::Reply::Json(R"({"code":500,"error":"busy"})"));
  man->UploadFreeRide([] {});
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  auto entries = RecordRetransmissionMan::Entries();
  ASSERT_EQ(entries.size(), 1u);
  auto entry = nlohmann::json::parse(ReadFile(entries[0]));
  auto mani = nlohmann::json::parse(entry["mani"].get<std::string>());
  EXPECT_EQ(mani["rank"], 4);
  EXPECT_TRUE(entry["rankString"].is_null() || entry["rankString"] == "") << entry.dump();
  Restart();
  RunPass();
  EXPECT_EQ(api.RequestsTo("/api/v2/match/line/rank").size(), 1u);
  ASSERT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 2u);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
}

// What the rider sees and what the ride ends with around the upload: the overlay texts by
// operation, the free-ride end entry, the gold of the reply, and leaving from the failed dialog.
TEST_F(RecordUploadTest, OverlayTextsFreeRideEndGoldAndLeaving) {
  auto i18nRoot = engine::GameObject::Create("I18N");
  i18nRoot->AddComponent<I18N>()->current_dict = nlohmann::json{
      {"Congratulations on completing the route challenge. Please wait while this ride is uploaded", "Route done, wait"},
      {"Please wait while this ride record is uploaded", "Wait"}};
  struct Case {
    RecordUploadMan::Op op;
    bool finished;
    std::vector<std::string> overlays;
  };
  const Case cases[] = {
      {RecordUploadMan::Op::FreeRide, true, {"Route done, wait"}},
      {RecordUploadMan::Op::FreeRide, false, {"Wait"}},
      {RecordUploadMan::Op::Competition, false, {"Wait"}},
      {RecordUploadMan::Op::FitRoute, true, {"恭喜完成模拟路线，请等待骑行记录上传"}},
      {RecordUploadMan::Op::FitRoute, false, {"请等待骑行记录上传"}},
      {RecordUploadMan::Op::Common, false, {""}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string stream = MakeStream("MATCH_123456-ov" + std::to_string(n++) + "-log.st", 100);
    StartRide(stream, MatchType::FreeRide);
    std::vector<std::string> overlays, order;
    int hides = 0, golds = 0;
    std::vector<bool> ends;
    man->activityFinish = c.finished;
    man->hooks.showOverlay = [&overlays](const std::string& t) { overlays.push_back(t); };
    man->hooks.hideOverlay = [&hides] { ++hides; };
    man->hooks.writeFreeRideEnd = [&](bool finished) { ends.push_back(finished), order.push_back("end"); };
    man->hooks.finishStream = [&order] { order.push_back("stream"); };
    man->hooks.setGold = [&golds](int32_t g) { golds = g; };
    bool done = false;
    man->Upload(c.op, [&] { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(overlays, c.overlays);
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(golds, 5);  // the reply's "totalGold" for a cyclist
    if (c.op == RecordUploadMan::Op::FreeRide) {
      // The free-ride end entry says whether the route was finished and precedes the closing entries.
      EXPECT_EQ(ends, std::vector<bool>{c.finished});
      EXPECT_EQ(order, (std::vector<std::string>{"end", "stream"}));
    } else {
      EXPECT_TRUE(ends.empty());
    }
  }
  // A rower's reply leaves the gold alone.
  StartRide(MakeStream("ROWER_123456-r-log.st", 100), MatchType::FreeRow);
  man->hooks.rower = [] { return true; };
  int golds = -1;
  man->hooks.setGold = [&golds](int32_t g) { golds = g; };
  bool done = false;
  man->UploadCommonRecord([&] { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(golds, -1);

  // Failed: the overlay goes, and the dialog's confirm leaves the ride with the ride queued.
  api.Route("POST", "/api/v2/riding/record",
            [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":500,"msg":"down"})"); });
  std::string stream = MakeStream("MATCH_123456-leave-log.st", 100);
  StartRide(stream);
  int exits = 0, hides = 0;
  std::function<void()> leave;
  man->hooks.exitGame = [&exits] { ++exits; };
  man->hooks.hideOverlay = [&hides] { ++hides; };
  man->hooks.showFailedDialog = [&](std::function<void()> l, std::function<void()>) { leave = l; };
  std::ofstream(ManifestPath()) << "{}";
  man->UploadCommonRecord([] { ADD_FAILURE() << "refused summary"; });
  ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(leave); }));
  EXPECT_EQ(hides, 1);
  leave();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  EXPECT_TRUE(fs::exists(stream));
  EXPECT_FALSE(fs::exists(ManifestPath()));
  engine::GameObject::DestroyImmediate(i18nRoot.get());
}

// With no dialog to ask the rider, a failed upload takes the dialog's confirm: the ride is left
// (not kept on a screen without its overlay) and stays queued with its stream file.
TEST_F(RecordUploadTest, AFailedUploadWithNoDialogLeavesTheRideQueued) {
  api.Route("POST", "/api/v2/riding/record",
            [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":500,"msg":"down"})"); });
  std::string stream = MakeStream("MATCH_123456-nodialog-log.st", 100);
  StartRide(stream);
  man->hooks.showFailedDialog = nullptr;
  int exits = 0, hides = 0;
  man->hooks.exitGame = [&exits] { ++exits; };
  man->hooks.hideOverlay = [&hides] { ++hides; };
  std::ofstream(ManifestPath()) << "{}";
  man->UploadCommonRecord([] { ADD_FAILURE() << "refused summary"; });
  ASSERT_TRUE(RunUntil([&] { return exits > 0; }));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(man->uploadFailures, 1);
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  EXPECT_TRUE(fs::exists(stream));
  EXPECT_FALSE(fs::exists(ManifestPath()));
}

// A put still running when the attempt's limit passes fails the attempt at the limit; the ride
// stays queued and nothing is reported as uploaded.
TEST_F(RecordUploadTest, APutStillRunningAtTheLimitFailsTheAttempt) {
  LocalHttpServer slow;
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  slow.RoutePrefix("GET", "/objects/", [](const auto&) { return LocalHttpServer::Reply::Json("{}", 404); });
  slow.RoutePrefix("PUT", "/objects/", [&](const auto&) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    return LocalHttpServer::Reply::Json("{}");
  });
  slow.RoutePrefix("POST", "/objects/", [](const auto&) { return LocalHttpServer::Reply::Json("{}"); });
  ASSERT_TRUE(slow.Start());
  engine::AppConfig::Set("object_storage_url", slow.BaseUrl());
  std::string stream = MakeStream("MATCH_123456-slow-log.st", 1000);
  StartRide(stream);
  man->attemptLimitMs = 400;
  auto t0 = std::chrono::steady_clock::now();
  man->UploadCommonRecord([] { ADD_FAILURE() << "a late put does not count"; });
  ASSERT_TRUE(RunUntil([&] { return failedDialogs == 1; }));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_TRUE(api.RequestsTo("/api/v2/riding/record").empty());
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  EXPECT_TRUE(fs::exists(stream));
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  man.reset();  // the late put ends and is joined
  loop().RunFrames(2);
}

TEST_F(RecordUploadTest, AQueuedRideSentLaterUpdatesTheRidersGold) {
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  gc->userInfo.gold = 10;
  api.Route("POST", "/api/v2/riding/record", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"key":"k","totalGold":77,"experience":{"all":5}}})");
  });
  std::string stream = MakeStream("MATCH_123456-gold-log.st", 500);
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, "638000000000000111",
                                                                    R"({"fitUrl":"MATCH_123456-gold-log.st"})", stream, ""));
  RunPass();
  EXPECT_EQ(gc->userInfo.gold, 77);
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
  // Without the experience member the reply leaves the gold as it is.
  api.Route("POST", "/api/v2/riding/record", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"key":"k","totalGold":99}})");
  });
  stream = MakeStream("MATCH_123456-gold2-log.st", 500);
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, "638000000000000112",
                                                                    R"({"fitUrl":"MATCH_123456-gold2-log.st"})", stream, ""));
  RunPass();
  EXPECT_EQ(gc->userInfo.gold, 77);
  gcRoot.reset();
}

TEST(RecordValidateTest, ASpeedSensorAsPowerSourceMakesRankedRidesUnrankable) {
  struct Case {
    int slot;
    MatchType mode;
    bool valid;
  } cases[] = {{2, MatchType::FreeRide, false},  {2, MatchType::Competition, false}, {2, MatchType::Workout, true},
               {0, MatchType::FreeRide, true},   {1, MatchType::Competition, true}};
  for (const Case& c : cases) {
    RecordUploadMan man;
    int slot = c.slot;
    man.hooks.defaultPowerDevice = [&slot] { return slot; };
    man.hooks.matchType = [&c] { return c.mode; };
    man.CheckValidate();
    // Switching back to the trainer does not make the ride rankable again before the next Init.
    slot = 0;
    man.CheckValidate();
    EXPECT_EQ(man.RecordValidate(), c.valid) << c.slot << " " << static_cast<int>(c.mode);
    man.Init();
    EXPECT_TRUE(man.RecordValidate());
  }
}

TEST(RecordFinishCheckTest, GoalsCompleteOnceByTheirOwnRule) {
  using In = RecordUploadMan::FinishInputs;
  struct Case {
    const char* name;
    In in;
    bool completes;
    double totalTime;
  };
  In workout;
  workout.type = MatchType::Workout;
  workout.powerRidingTime = 1500;
  workout.skipedTime = 300;
  workout.workoutDuration = 1800;  // equal: reached
  In freeRide;
  freeRide.type = MatchType::FreeRide;
  freeRide.accumulateDistance = 10000;
  freeRide.goalDistance = 10000;  // equal: not yet exceeded
  In freeRidePast = freeRide;
  freeRidePast.accumulateDistance = 10000.5f;
  freeRidePast.serverNowMs = 5'000'000'123;
  freeRidePast.startRidingTime = 5'000'000'000 - 1'800'000;
  In musicTeam;
  musicTeam.type = MatchType::MusicTeam;
  musicTeam.cadenceRidingTime = 2400;
  musicTeam.musicWorkoutDuration = 2400;
  musicTeam.eventStartS = 1'766'050'000;
  musicTeam.serverNowMs = 1'766'050'000'000LL + 3'600'001;
  musicTeam.lastRacingTime = 12.5;
  const Case cases[] = {
      {"workout", workout, true, 1500},
      {"free ride at the length", freeRide, false, 0},
      {"free ride past the length", freeRidePast, true, 1800.123},
      {"music team", musicTeam, true, 3600.001 + 12.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordUploadMan man;
    int results = 0, calls = 0;
    man.onBuildResult = [&](MatchType) { results++; };
    EXPECT_EQ(man.CheckFinish([&] { calls++; }, c.in), c.completes);
    EXPECT_FALSE(man.CheckFinish([&] { calls++; }, c.in)) << "a ride completes at most once";
    EXPECT_EQ(calls, c.completes ? 1 : 0);
    if (!c.completes) continue;
    EXPECT_NEAR(man.totalRidingTime, c.totalTime, 1e-6);
    EXPECT_EQ(results, c.in.type == MatchType::FreeRide ? 1 : 0);
  }
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// The mode's result goes through its result operation after the summary: the stored text byte
// for byte to the race it names, the reply on the finish page, a refused text once more on
// RETRY, and an accepted one never again.
TEST_F(RecordUploadTest, ModeResultsAreSentAsStoredAndOnlyUntilAccepted) {
  api.RoutePrefix("POST", "/api/v3/challenge/rank/", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"best_rank":2,"best_score":99.5,"integral":30}})");
  });
  for (const char* p : {"/api/v2/match/myLine/end", "/api/v2/match/row/event/9/rank"})
    api.Route("POST", p, [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
  struct Case {
    const char* name;
    RecordUploadMan::Op op;
    MatchType type;
    const char* text;
    const char* path;
  } cases[] = {
      {"series leg", RecordUploadMan::Op::Competition, MatchType::Competition, R"({"eid":55,"ridingTime":1800.0})",
       "/api/v3/challenge/rank/55"},
      {"route", RecordUploadMan::Op::FitRoute, MatchType::FitRoute, R"({"oid":"r-9","key":"k","time":2400.0})",
       "/api/v2/match/myLine/end"},
      {"rower room", RecordUploadMan::Op::RowRoomMatch, MatchType::RowerRoomMatch, R"({"eid":9,"strokes":321.0})",
       "/api/v2/match/row/event/9/rank"},
      {"race restored after a crash", RecordUploadMan::Op::Common, MatchType::Match, R"({"eid":77,"NP":180.0})",
       "/api/v3/event/rank/77"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stream = MakeStream("MATCH_123456-mode" + std::to_string(n++) + "-log.st", 500);
    StartRide(stream, c.type, c.text);
    api.FailNext(c.path, LocalHttpServer::Reply::Json(R"({"code":500})"));
    int done = 0;
    man->Upload(c.op, [&] { done++; });
    ASSERT_TRUE(RunUntil([&] { return resendDialogs > 0; }));
    resendDialogs = 0;
    EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u) << "a refused result keeps the ride queued";
    retryResult();
    ASSERT_TRUE(RunUntil([&] { return done == 1; }));
    auto sent = api.RequestsTo(c.path);
    ASSERT_EQ(sent.size(), 2u);
    for (auto& r : sent) EXPECT_EQ(r.body, c.text);
    EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
    EXPECT_FALSE(fs::exists(stream));
    // The rider's RETRY of the whole upload after acceptance sends nothing again.
    man->Upload(c.op, [&] { done++; });
    ASSERT_TRUE(RunUntil([&] { return done == 2; }));
    EXPECT_EQ(api.RequestsTo(c.path).size(), 2u);
    if (c.op == RecordUploadMan::Op::Competition) {  // the reply reached the finish page
      EXPECT_EQ(EventApi::raceData.bestRank, 2);
      EXPECT_EQ(EventApi::raceData.integral, 30);
    }
  }
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size() + api.RequestsTo("/api/v1/rowing/record").size(), 4u)
      << "one summary per ride";
}

// A result accepted during the ride is not sent again by the offline queue.
TEST_F(RecordUploadTest, QueueSkipsAResultAcceptedDuringTheRide) {
  std::string stream = MakeStream("MATCH_123456-live-log.st", 500);
  const std::string text = R"({"eid":7,"rank":3})";
  ResultApi::MarkAccepted("/api/v3/event/rank/7", text);
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Match, "638000000000000002",
                                                                    R"({"fitUrl":"x"})", stream, text));
  RunPass();
  EXPECT_EQ(api.RequestsTo("/api/v2/riding/record").size(), 1u);
  EXPECT_TRUE(api.RequestsTo("/api/v3/event/rank/7").empty());
  EXPECT_TRUE(RecordRetransmissionMan::Entries().empty());
}

}  // namespace
}  // namespace quorin
