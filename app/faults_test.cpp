// The app against servers that fail as real ones do (`--faults`, through the command line as a
// rider runs it): for each family of endpoints and each way of failing, the scripted ride either
// finishes with everything its summary claims true on the servers, or stops at a named step
// with its reason; it never crashes and never waits past its limits. A ride whose upload fails
// keeps its record in the offline queue and the next start uploads it exactly once; a ride goes
// on through a real-time link that drops, falls silent, talks garbage or replays old states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppCommandLine.h"
#include "local/LocalServices.h"
#include "records/QuorinSTDecoder.h"
#include "ride/bike/RideContext.h"
#include "net/realtime/Message.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/SessionMessages.h"
#include "engine/MainLoop.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using Family = LocalFaults::Family;

// One run of the command line on the local services with `faults` (none: "").
struct FaultRun {
  int rc = -1;
  std::string out, err;
  RideResult result;
  double wallSeconds = 0;
  int delivered = 0;             // faults the servers dealt to the family
  int completedUploads = -1;     // of the ride's record key, counted by the object storage
  std::vector<std::string> storedKeys;
  int realtimeHandshakes = 0;    // handshakes the real-time server was asked for
  int states = 0;                // riding states the real-time server received
  std::vector<std::string> apiPaths;  // every path the API server was asked for
  // The time-sync requests the real-time server took: the clock each carried, and the
  // machine's UTC clock when it arrived.
  std::vector<std::pair<int64_t, int64_t>> syncRequests;

  FaultRun(const std::string& dir, const std::string& script, const std::string& faults, Family family,
           const std::string& countKey = "", std::vector<std::string> more = {},
           const std::function<void(int second)>& eachSecond = {},
           const std::function<void(LocalServices&)>& atEnd = {}) {
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", dir, "--quiet", "--no-bots",
                                     "--set", "http_timeout=2", "--script", script};
    args.insert(args.end(), more.begin(), more.end());
    if (!faults.empty()) args.insert(args.end(), {"--faults", faults});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&](RideScriptOptions& opt) { opt.eachSecond = eachSecond; };
    hooks.finished = [&](LocalServices& services, const RideResult& r) {
      if (atEnd) atEnd(services);
      result = r;
      delivered = services.Faults().Delivered(family);
      const std::string key = countKey.empty() ? r.recordKey : countKey;
      if (!key.empty()) completedUploads = services.Storage().CompletedCount(key);
      realtimeHandshakes = static_cast<int>(services.Realtime().CountReceived(quorinnet::Message::MSG_CONNECT_ENET));
      states = static_cast<int>(services.Realtime().CountReceived(quorinnet::Message::MSG_RIDING_INFO_SYNC));
      for (const auto& r : services.Http().Requests()) apiPaths.push_back(r.path);
      for (const auto& m : services.Realtime().ReceivedMessages()) {
        sync_messages::SyncTimeMsg sync;
        if (m.msgno == quorinnet::Message::MSG_SYNC_TIME &&
            sync_messages::SyncTimeMsg::FromJson(std::string(m.payload.begin(), m.payload.end()), sync))
          syncRequests.emplace_back(sync.localTime, m.atMs);
      }
    };
    std::ostringstream o, e;
    auto start = std::chrono::steady_clock::now();
    rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), o, e, hooks);
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out = o.str();
    err = e.str();
  }
};

struct FaultCase {
  std::string family, script;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.family; }

const std::string kFreeRide = "signin; connect; freeride; start; ride 2; finish";
// Storage requests one upload attempt makes while each is refused: the resume point asked, then
// the first block put and its three retries.
constexpr int kOneAttemptOfStorageFaults = 5;

// Every family the scripted rides call, with a ride that calls it.
const std::vector<FaultCase>& HttpFamilies() {
  static const std::vector<FaultCase> families = {
      {"accounts", kFreeRide}, {"config", kFreeRide},  {"home", kFreeRide},   {"rooms", kFreeRide},
      {"riding", kFreeRide},   {"records", kFreeRide}, {"storage", kFreeRide}, {"assets", kFreeRide},
      {"logs", kFreeRide},     {"devices", kFreeRide}, {"pictures", kFreeRide},
      {"events", "signin; connect; race; start; ride 8; finish"},
      {"workouts", "signin; connect; workout 501; start; ride 2; finish"},
  };
  return families;
}
const std::vector<std::string> kHttpFaults = {"500", "502", "503", "timeout", "reset", "truncated",
                                              "malformed", "type", "huge", "trickle"};

class FaultTableTest : public testing::DataDirTest, public ::testing::WithParamInterface<FaultCase> {};

// Each fault of the family hits its first two requests, in one run each (a server that fails for
// good is the upload's case below).
TEST_P(FaultTableTest, EndsTruthfullyOrAtANamedStep) {
  const FaultCase& c = GetParam();
  std::vector<LocalFaults::Fault> parsed;
  std::string error;
  ASSERT_TRUE(LocalFaults::Parse(c.family + "=500", &parsed, &error)) << error;
  const Family family = parsed.front().family;
  for (const std::string& fault : kHttpFaults) {
    SCOPED_TRACE(c.family + "=" + fault);
    testing::TempDataDir dir;
    FaultRun run(dir.Path(), c.script, c.family + "=" + fault + ":2", family);
    EXPECT_GT(run.delivered, 0) << "the ride never called the family\n" << run.out;
    ASSERT_TRUE(run.rc == 0 || run.rc == 1) << run.rc << run.out << run.err;
    // No step waits much past its own limits: a few request time limits at most.
    EXPECT_LT(run.wallSeconds, 45) << run.out;
    std::cout << c.family << "=" << fault << ": " << run.wallSeconds << " s\n";
    if (run.rc == 0) {
      // What the summary claims is true on the servers.
      EXPECT_NE(run.out.find("result: finished"), std::string::npos) << run.out;
      EXPECT_TRUE(run.result.resultShown) << run.out;
      EXPECT_EQ(run.completedUploads, 1) << run.out;
    } else {
      EXPECT_TRUE(std::regex_search(run.out, std::regex("ride failed at [a-z0-9 -]+: .+"))) << run.out;
      EXPECT_EQ(run.out.find("result: finished"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("uploaded as"), std::string::npos) << run.out;
      // A ride that was recorded but not taken stays on disk for the next start.
      if (run.result.recordClosed && !run.result.recordPath.empty()) {
        EXPECT_TRUE(std::filesystem::exists(run.result.recordPath)) << run.out;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FaultTableTest, ::testing::ValuesIn(HttpFamilies()),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return i.param.family; });

// The table's families hold every endpoint the scripted flows call: no request of the app's
// escapes the fault mode.
class FaultFamilyTest : public testing::DataDirTest {};

TEST_F(FaultFamilyTest, EveryEndpointTheFlowsCallBelongsToAFamily) {
  std::set<std::string> outside;
  std::set<std::string> scripts;
  for (const FaultCase& c : HttpFamilies()) scripts.insert(c.script);
  for (const std::string& script : scripts) {
    testing::TempDataDir dir;
    FaultRun run(dir.Path(), script, "", Family::Accounts);
    ASSERT_EQ(run.rc, 0) << run.out;
    for (const auto& path : run.apiPaths)
      if (!LocalFaults::FamilyOf(path)) outside.insert(path);
  }
  EXPECT_TRUE(outside.empty()) << [&] {
    std::string list;
    for (const auto& p : outside) list += "\n  " + p;
    return "called outside every family:" + list;
  }();
}

class FaultRecoveryTest : public testing::DataDirTest {};

// The object storage refuses the upload (or the summary is lost): the ride says so, keeps its
// record, and the next start of the app sends it exactly once.
TEST_F(FaultRecoveryTest, AFailedUploadIsSentOnceOnTheNextStart) {
  for (const std::string faults : {"storage=503", "records=reset", "storage=timeout"}) {
    SCOPED_TRACE(faults);
    testing::TempDataDir dir;
    FaultRun failed(dir.Path(), kFreeRide, faults, Family::Storage);
    ASSERT_EQ(failed.rc, 1) << failed.out;
    // The rider was asked, and took YES: the ride was left with its record queued.
    EXPECT_NE(failed.out.find("upload: \"Upload failed. The record will be saved locally"), std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("\", leaving the ride"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("ride failed at upload"), std::string::npos) << failed.out;
    const std::string key = failed.result.recordKey;
    ASSERT_FALSE(key.empty()) << failed.out;
    ASSERT_TRUE(std::filesystem::exists(failed.result.recordPath)) << failed.out;
    // The server is back: the next start sends the queued ride, then the new one goes too.
    FaultRun next(dir.Path(), kFreeRide, "", Family::Storage, key);
    ASSERT_EQ(next.rc, 0) << next.out;
    EXPECT_EQ(next.completedUploads, 1) << next.out;
    EXPECT_FALSE(std::filesystem::exists(failed.result.recordPath)) << next.out;
    // And once more: it is not sent again.
    FaultRun third(dir.Path(), "signin", "", Family::Storage, key);
    ASSERT_EQ(third.rc, 0) << third.out;
    EXPECT_EQ(third.completedUploads, 0) << third.out;
  }
}

// A queued ride whose entry was damaged on disk: rebuilt from what it still holds, it reaches
// the server once at the next start; with nothing left to send it with, the rider is told, on
// the page, where its record is kept.
TEST_F(FaultRecoveryTest, ADamagedQueueEntryIsSentOnceOrNamedToTheRider) {
  for (bool sendable : {true, false}) {
    SCOPED_TRACE(sendable ? "rebuilt" : "set aside");
    testing::TempDataDir dir;
    FaultRun failed(dir.Path(), kFreeRide, "storage=503", Family::Storage);
    const std::string key = failed.result.recordKey;
    ASSERT_FALSE(key.empty()) << failed.out;
    std::vector<std::filesystem::path> entries;
    for (auto& e : std::filesystem::directory_iterator(dir.Path() + "/1001/record_mani")) entries.push_back(e.path());
    ASSERT_EQ(entries.size(), 1u);
    std::string text;
    {
      std::ifstream in(entries[0], std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Its tail lost after the type, or the type's value damaged too.
    size_t end = text.find("\"matchType\":") + std::string("\"matchType\":").size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.resize(end);
    if (!sendable) text.back() = 'x';
    std::ofstream(entries[0], std::ios::binary | std::ios::trunc) << text;

    std::string shown;
    size_t summaries = 0;
    FaultRun next(dir.Path(), "signin", "", Family::Storage, key, {}, {}, [&](LocalServices& services) {
      auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
      ASSERT_NE(alert, nullptr);
      engine::MainLoop::Get().RunUntil([&] { return alert->IsShown() || !std::filesystem::exists(failed.result.recordPath); }, 30);
      if (alert->IsShown()) shown = alert->contentText->text;
      summaries = services.Http().RequestsTo("/api/v2/riding/record").size();
    });
    ASSERT_EQ(next.rc, 0) << next.out;
    if (sendable) {
      EXPECT_EQ(next.completedUploads, 1) << next.out;
      EXPECT_EQ(summaries, 1u);
      EXPECT_FALSE(std::filesystem::exists(failed.result.recordPath));
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_EQ(next.completedUploads, 0) << next.out;
      EXPECT_EQ(shown, "A ride waiting for upload could not be read and cannot be sent. Its record file is kept as " +
                           failed.result.recordPath);
      EXPECT_TRUE(std::filesystem::exists(failed.result.recordPath));
    }
  }
}

// A ride manifest garbled on disk (a crash while it was written by another tool, a bad sector):
// the next start tells the rider, on the home page, that the unfinished ride cannot be resumed
// or uploaded and where its saved state was kept; the start after that has nothing to say.
TEST_F(FaultRecoveryTest, AnUnreadableRideManifestIsKeptAsideAndNamedToTheRider) {
  testing::TempDataDir dir;
  const std::string manifest = dir.Path() + "/1001/MATCH_MANI";
  const std::string garbled = "{\"lastSTFile\":\"/records/MATCH_1001-2024";
  std::filesystem::create_directories(dir.Path() + "/1001");
  std::ofstream(manifest, std::ios::binary) << garbled;
  auto shownAtHome = [](std::string& shown) {
    return [&shown](LocalServices&) {
      auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
      ASSERT_NE(alert, nullptr);
      engine::MainLoop::Get().RunUntil([&] { return alert->IsShown(); }, 10);
      if (alert->IsShown()) shown = alert->contentText->text;
    };
  };
  std::string shown;
  FaultRun first(dir.Path(), "signin", "", Family::Storage, "", {}, {}, shownAtHome(shown));
  ASSERT_EQ(first.rc, 0) << first.out;
  EXPECT_EQ(shown, "Your unfinished ride could not be read, so it cannot be resumed or uploaded. Its saved state was kept as " +
                       manifest + ".bad");
  EXPECT_FALSE(std::filesystem::exists(manifest));
  std::ifstream in(manifest + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), garbled);

  std::string again;
  FaultRun second(dir.Path(), "signin", "", Family::Storage, "", {}, {}, shownAtHome(again));
  ASSERT_EQ(second.rc, 0) << second.out;
  EXPECT_EQ(again, "");
}

// The rider answers the failed upload's dialog with RETRY once: with the storage back by then,
// the ride goes up once and its result page shows; the queue has nothing left to send.
TEST_F(FaultRecoveryTest, RetryInTheFailedUploadsDialogUploadsOnceTheStorageIsBack) {
  testing::TempDataDir dir;
  FaultRun run(dir.Path(), kFreeRide, "storage=503:" + std::to_string(kOneAttemptOfStorageFaults), Family::Storage, "",
               {"--retry-upload"});
  ASSERT_EQ(run.rc, 0) << run.out;
  size_t asked = run.out.find("upload: \"Upload failed. The record will be saved locally");
  ASSERT_NE(asked, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("upload: \"", asked + 1), std::string::npos) << "asked twice\n" << run.out;
  EXPECT_NE(run.out.find("\", retrying"), std::string::npos) << run.out;
  EXPECT_TRUE(run.result.resultShown) << run.out;
  EXPECT_EQ(run.completedUploads, 1) << run.out;
  EXPECT_EQ(run.delivered, kOneAttemptOfStorageFaults);
  // The next start finds nothing queued: the ride is not sent again.
  FaultRun next(dir.Path(), "signin", "", Family::Storage, run.result.recordKey);
  ASSERT_EQ(next.rc, 0) << next.out;
  EXPECT_EQ(next.completedUploads, 0) << next.out;
}

// The real-time link fails twice during a ride: the ride goes on to its result and upload. (The
// script's own riders beside the rider keep to a lock-step that a dropped link breaks: they stay
// away.)
// The launcher's failed asset download offers a retry: the rider takes it, and the ride goes on
// once the server answers again; a server that keeps failing ends the launch with the dialog's
// own words (its built-in English: the language tables come with the assets), not after a wait.
TEST_F(FaultRecoveryTest, TheLaunchersAssetRetryIsTakenUntilTheServerAnswers) {
  struct Case {
    std::string faults;
    int rc, retries;
  };
  for (const Case& c : {Case{"assets=500:2", 0, 2}, Case{"assets=timeout:1", 0, 1}, Case{"assets=503:9", 1, 3}}) {
    SCOPED_TRACE(c.faults);
    testing::TempDataDir dir;
    FaultRun run(dir.Path(), kFreeRide, c.faults, Family::Assets);
    EXPECT_EQ(run.rc, c.rc) << run.out;
    int retries = 0;
    for (size_t at = 0; (at = run.out.find("launcher: \"Resource download failed", at)) != std::string::npos; ++at) ++retries;
    EXPECT_EQ(retries, c.retries) << run.out;
    if (c.rc == 0) {
      EXPECT_EQ(run.completedUploads, 1) << run.out;
    } else {
      EXPECT_NE(run.out.find("ride failed at launch: the launcher said \"Resource download failed"), std::string::npos) << run.out;
    }
  }
}

// A step the page answers with its own words ends there: the rider reads the toast (or the page's
// own dialog) and the step fails with its text, rather than waiting out the clock for a page
// that will not change; the home page's retry dialog is taken a few times, as a rider would.
TEST_F(FaultRecoveryTest, TheRiderStopsAtWhatThePageSaysAndTakesTheHomePagesRetry) {
  const std::string retryText = "The home page could not be loaded. Please check the network and try again.";
  struct Case {
    std::string faults, script;
    Family family;
    int rc, retries;
    std::string said;  // the failure line the run ends with
  };
  for (const Case& c : {
           Case{"accounts=500:2", kFreeRide, Family::Accounts, 1, 0,
                "ride failed at sign-in: the account server refused the sign-in or did not answer: the page said "
                "\"Network Error\""},
           Case{"workouts=500:2", "signin; connect; workout 501; start; ride 2; finish", Family::Workouts, 1, 0,
                "ride failed at workout: the workout link did not lead to a ride (no such workout, or the entry was "
                "refused): the page said \""},
           Case{"home=503:2", kFreeRide, Family::Home, 0, 2, ""},
           Case{"home=503:9", kFreeRide, Family::Home, 1, 3, "ride failed at sign-in: the home page said \"" + retryText + "\""},
       }) {
    SCOPED_TRACE(c.faults);
    testing::TempDataDir dir;
    FaultRun run(dir.Path(), c.script, c.faults, c.family);
    EXPECT_EQ(run.rc, c.rc) << run.out;
    int retries = 0;
    const std::string retried = "home: \"" + retryText + "\", retrying";
    for (size_t at = 0; (at = run.out.find(retried, at)) != std::string::npos; ++at) ++retries;
    EXPECT_EQ(retries, c.retries) << run.out;
    if (c.rc == 0) {
      EXPECT_EQ(run.completedUploads, 1) << run.out;
    } else {
      EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    }
  }
}

TEST_F(FaultRecoveryTest, TheRideGoesOnThroughRealtimeFaults) {
  for (const std::string fault : {"drop", "silent", "malformed", "replay"}) {
    SCOPED_TRACE(fault);
    testing::TempDataDir dir;
    FaultRun run(dir.Path(), "signin; connect; freeride; start; ride 5; finish", "realtime=" + fault + ":2",
                 Family::Realtime, "", {"--no-peers"});
    EXPECT_EQ(run.delivered, 2) << run.states << " states, " << run.realtimeHandshakes << " handshakes\n" << run.out;
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.completedUploads, 1) << run.out;
    if (fault == "drop") {
      EXPECT_GE(run.realtimeHandshakes, 3) << "the app did not come back after each drop";
    }
  }
}

// The server drops the link a minute into the ride and refuses the ride's token from then on:
// the session closes and the app leaves the ride under the running script, which ends with its
// error instead of reading the ride that went; the record stays whole on disk for the next
// start's unfinished-ride check.
TEST_F(FaultRecoveryTest, ARefusedTokenEndsTheScriptWithItsErrorAndKeepsTheRecord) {
  testing::TempDataDir dir;
  FaultRun run(dir.Path(), "signin; connect; freeride; start; ride 3; finish", "realtime=refuse:1", Family::Realtime, "",
               {"--no-peers"});
  EXPECT_EQ(run.delivered, 1) << run.out;
  EXPECT_GE(run.realtimeHandshakes, 2) << "the app did not try the link again";
  ASSERT_EQ(run.rc, 1) << run.out << run.err;
  EXPECT_EQ(run.result.failedStep, "ride") << run.out;
  EXPECT_NE(run.result.error.find("the ride ended while riding"), std::string::npos) << run.result.error;
  ASSERT_FALSE(run.result.recordPath.empty()) << run.out;
  EXPECT_NE(run.result.error.find(run.result.recordPath), std::string::npos) << run.result.error;
  std::ifstream in(run.result.recordPath, std::ios::binary);
  ASSERT_TRUE(in) << run.result.recordPath;
  int samples = 0;
  auto handlers = QuorinSTDecoder::Handlers::IgnoreAll();
  handlers.rFunc = [&](const st::Record&) {
    ++samples;
    return false;
  };
  auto decoded = QuorinSTDecoder(in, handlers).Decode();
  EXPECT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_GE(samples, 55);
}

// The session's clock is the machine's UTC in a run as fast as the services answer, where the
// ride's own clock runs apart from the wall clock: the handshake's time-sync requests carry it.
TEST_F(FaultRecoveryTest, TheHandshakesTimeSyncCarriesTheMachinesClock) {
  testing::TempDataDir dir;
  FaultRun run(dir.Path(), "signin; connect; freeride; start; ride 1; finish", "", Family::Realtime, "", {"--no-peers"});
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  ASSERT_GE(run.syncRequests.size(), 10u);
  for (const auto& [carried, arrived] : run.syncRequests) EXPECT_LT(std::llabs(carried - arrived), 1000) << carried << " arrived at " << arrived;

  // At the wall clock's pace the ride's clock keeps to the machine's as well.
  testing::TempDataDir paced;
  std::vector<int64_t> apart;
  FaultRun wall(paced.Path(), "signin; connect; freeride; start; ride 0.2; finish", "", Family::Realtime, "",
                {"--no-peers", "--realtime"}, [&](int) { apart.push_back(RideClock::Now() - NetManager::GetTime()); });
  ASSERT_EQ(wall.rc, 0) << wall.out << wall.err;
  ASSERT_EQ(apart.size(), 12u);
  for (int64_t ms : apart) EXPECT_LT(std::llabs(ms), 1000) << "the ride's clock is " << ms << " ms off the machine's";
  for (const auto& [carried, arrived] : wall.syncRequests) EXPECT_LT(std::llabs(carried - arrived), 1000);
}

// A real-time server whose clock runs 250 s ahead of the machine's or behind it: the time sync
// takes the server's clock, and free rides start one after another, the scripted riders on the
// road beside the rider, as with a true clock; the race entered two minutes before its start on
// the server's clock holds the rider until then and releases it at the start.
TEST_F(FaultRecoveryTest, RidesStartOnTheServersClockWhenItRunsOffTheMachines) {
  std::vector<float> trueGaps;  // with the server's clock on the machine's
  for (int offset : {0, 250, -250}) {
    SCOPED_TRACE(offset);
    const std::string fault = offset == 0 ? "" : "realtime=clock:" + std::to_string(offset);
    testing::TempDataDir dir;
    std::vector<int64_t> apart;  // the app's server time less its own clock, each second
    std::vector<float> gaps;     // the first ride's scripted riders, metres ahead of the rider
    FaultRun rides(dir.Path(),
                   "signin; connect; freeride; start; ride 0.5; finish; freeride; start; ride 0.5; finish; "
                   "freeride; start; ride 0.5; finish",
                   fault, Family::Realtime, "", {}, [&](int) {
                     auto* net = NetworkController::manager;
                     BikeManager* bm = BikeManager::manager;
                     if (!net || !bm || !bm->primaryBike) return;
                     apart.push_back(net->GetServerTime() - RideClock::Now());
                     if (apart.size() > 30) return;
                     for (uint32_t id : {2001u, 2002u})
                       if (MBike* peer = bm->GetPlayerById(id))
                         gaps.push_back(peer->CurrentDistance() - bm->primaryBike->CurrentDistance());
                   });
    ASSERT_EQ(rides.rc, 0) << rides.out << rides.err;
    EXPECT_EQ(rides.delivered, offset == 0 ? 0 : 1);
    size_t starts = 0;
    for (size_t at = rides.out.find("\nride started"); at != std::string::npos;
         at = rides.out.find("\nride started", at + 1))
      ++starts;
    EXPECT_EQ(starts, 3u) << rides.out;
    ASSERT_EQ(apart.size(), 90u);
    for (size_t i = 0; i < apart.size(); ++i)
      EXPECT_NEAR(static_cast<double>(apart[i]), offset * 1000.0, 1000.0) << "second " << i;
    // The scripted riders' states carry the server's time: they ride where they ride with a
    // true clock, neither reckoned minutes ahead nor waiting minutes behind.
    if (offset == 0) {
      trueGaps = gaps;
    } else {
      ASSERT_EQ(gaps.size(), trueGaps.size());
      for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], trueGaps[i], 2.0f) << "entry " << i;
    }

    testing::TempDataDir raceDir;
    FaultRun race(raceDir.Path(), "signin; connect; race; start; ride 2.5; finish", fault, Family::Realtime);
    ASSERT_EQ(race.rc, 0) << race.out << race.err;
    std::smatch held, released;
    ASSERT_TRUE(std::regex_search(race.out, held, std::regex("held on the start road, start in (-?[0-9]+) s"))) << race.out;
    EXPECT_NEAR(std::stoi(held[1]), 110, 10) << race.out;
    ASSERT_TRUE(std::regex_search(race.out, released, std::regex("race start: released ([0-9]+) ms after the start time")))
        << race.out;
    EXPECT_LT(std::stoi(released[1]), 2000) << race.out;
  }
}

// The command line refuses what it cannot read, before anything starts.
TEST(FaultSpecTest, BadSpecsAreRefusedByName) {
  struct Case {
    std::string spec, named;
  };
  for (const Case& c : std::vector<Case>{{"storage", "not family=fault"},
                                         {"disk=500", "unknown family \"disk\""},
                                         {"storage=drop", "\"drop\" is no fault of storage"},
                                         {"realtime=500", "\"500\" is no fault of realtime"},
                                         {"storage=503:0", "count \"0\""},
                                         {"storage=503:x", "count \"x\""},
                                         {"realtime=clock", "needs an offset in seconds"},
                                         {"realtime=clock:soon", "needs an offset in seconds"},
                                         {"realtime=clock:90000", "needs an offset in seconds"},
                                         {"", "no fault"}}) {
    std::vector<std::string> args = {"quorin", "--local-services", "--faults", c.spec};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    EXPECT_EQ(AppCommandLine::Run(static_cast<int>(argv.size()), argv.data(), out, err), 2) << c.spec;
    EXPECT_NE(err.str().find(c.named), std::string::npos) << c.spec << ": " << err.str();
  }
  std::vector<LocalFaults::Fault> plan;
  std::string error;
  ASSERT_TRUE(LocalFaults::Parse("storage=503:3,accounts=timeout,realtime=malformed:2", &plan, &error)) << error;
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].family, Family::Storage);
  EXPECT_EQ(plan[0].kind, LocalFaults::Kind::Status503);
  EXPECT_EQ(plan[0].count, 3);
  EXPECT_EQ(plan[1].kind, LocalFaults::Kind::Timeout);
  EXPECT_EQ(plan[1].count, -1);
  EXPECT_EQ(plan[2].kind, LocalFaults::Kind::Garbage);
  ASSERT_TRUE(LocalFaults::Parse("realtime=clock:-250,realtime=clock:+30", &plan, &error)) << error;
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].kind, LocalFaults::Kind::Clock);
  EXPECT_EQ(plan[0].seconds, -250);
  EXPECT_EQ(plan[1].seconds, 30);
}

}  // namespace
}  // namespace quorin::app
