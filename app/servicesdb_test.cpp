// The local services keep what they accept in the data folder's database from start to start,
// as a rider's servers would, through `quorin` as a rider runs it: a ride whose summary the
// server took before the app was killed is in the history once after the next start; a second
// app on the same data folder is refused while the first holds it; a database that cannot be
// read is moved aside with a line saying so, and a fresh one serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppCommandLine.h"
#include "app/AppProcess.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "foundation/StringExtension.h"
#include "local/LocalRowing.h"
#include "local/LocalSocial.h"
#include "net/api/SocialApi.h"
#include "engine/WebRequest.h"
#include "shell/GameController.h"
#include "account/pages/AccountSecurityUI.h"
#include <algorithm>
#include <optional>
#include "local/LocalHistory.h"
#include "local/LocalServices.h"
#include "local/servers/LocalStore.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;

const std::string kRide = "signin; connect; freeride; start; ride 2; finish";

std::vector<std::string> Args(const std::string& data, const std::string& script, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--local-services", "--data-dir", data, "--quiet", "--no-bots", "--no-peers",
                                   "--set", "http_timeout=5", "--set", "local_keep_database=true", "--script", script};
  args.insert(args.end() - 2, more.begin(), more.end());
  return args;
}

// `quorin` in this process, as its command line runs it.
int RunHere(std::vector<std::string> args, std::string* out, std::string* err) {
  args.insert(args.begin(), "quorin");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream o, e;
  int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), o, e);
  *out = o.str();
  *err = e.str();
  return rc;
}

// The rides of the history the database keeps, counted by their record file.
std::map<std::string, int> HistoryByRecord(const std::string& data) {
  testing::LocalStore store;
  std::string why;
  std::map<std::string, int> rides;
  EXPECT_TRUE(store.Open(data + "/" + testing::LocalStore::kFileName, &why)) << why;
  for (auto& [key, summary] : store.ListJson(LocalHistory::kArea)) ++rides[summary.value("fitUrl", "")];
  return rides;
}

class ServicesDatabaseTest : public testing::DataDirTest {};

TEST_F(ServicesDatabaseTest, AKilledRideIsInTheHistoryOnceAndASecondAppOnTheFolderIsRefused) {
  const std::string folder = data().Path() + "/rider";
  fs::create_directories(folder);
  // The summary taken, its answer held: another app started on the folder now is refused, and
  // the first is killed before it hears the answer.
  int secondRc = -1;
  std::string secondOut, secondErr;
  std::vector<std::string> args = Args(folder, kRide, {"--set", "local_hold_summary_answers=true"});
  args.insert(args.begin(), QUORIN_APP_BINARY);
  AppProcess first(args, {}, folder + "/../first.log", [&](const std::string& line) -> std::optional<int> {
    if (line.rfind("local services: summary ", 0) != 0) return std::nullopt;
    secondRc = RunHere(Args(folder, "signin"), &secondOut, &secondErr);
    return 0;
  });
  ASSERT_TRUE(first.killed) << first.out;
  EXPECT_EQ(secondRc, 1) << secondOut << secondErr;
  EXPECT_NE(secondErr.find("is in use by another Quorin started on the same data folder"), std::string::npos) << secondErr;
  EXPECT_FALSE(fs::exists(folder + "/" + testing::LocalStore::kFileName + ".corrupt-1"));
  auto rides = HistoryByRecord(folder);
  ASSERT_EQ(rides.size(), 1u);
  const std::string killedRide = rides.begin()->first;
  EXPECT_EQ(rides.begin()->second, 1);

  // Started again: the queued ride is not sent twice (the server's history has it) and the new
  // one joins it.
  args = Args(folder, kRide);
  args.insert(args.begin(), QUORIN_APP_BINARY);
  AppProcess again(args, {}, folder + "/../again.log", [](const std::string&) { return std::nullopt; });
  ASSERT_EQ(again.exitCode, 0) << again.out;
  rides = HistoryByRecord(folder);
  EXPECT_EQ(rides.size(), 2u);
  for (const auto& [record, n] : rides) EXPECT_EQ(n, 1) << record;
  EXPECT_EQ(rides.count(killedRide), 1u);
  // The queue's entry of the killed ride is done with.
  std::vector<std::string> left;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder + "/1001/record_mani", ec)) left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

// A scripted app keeps no database of the services, yet holds its data folder all the same:
// a second app started on it while the first rides is refused with the window run's words,
// and the first rides on to its upload undisturbed.
TEST_F(ServicesDatabaseTest, AnAppWithoutTheServicesDatabaseHoldsItsFolderToo) {
  const std::string folder = data().Path() + "/rider";
  fs::create_directories(folder);
  int secondRc = -1;
  std::string secondOut, secondErr;
  std::vector<std::string> args = {QUORIN_APP_BINARY, "--local-services", "--data-dir", folder, "--no-bots",
                                   "--no-peers", "--quiet", "--script", "signin; connect; freeride; start; ride 60; finish"};
  AppProcess first(args, {}, folder + "/../first.log", [&](const std::string& line) -> std::optional<int> {
    // The hour's ride takes seconds however fast the machine: the second start is refused in
    // its first milliseconds.
    if (line.rfind("ride started;", 0) == 0)
      secondRc = RunHere({"--local-services", "--data-dir", folder, "--quiet", "--script", "signin"}, &secondOut, &secondErr);
    return std::nullopt;
  });
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_NE(first.out.find("uploaded as "), std::string::npos) << first.out;
  EXPECT_EQ(secondRc, 1) << secondOut << secondErr;
  EXPECT_EQ(secondErr, folder + " is in use by another Quorin started on the same data folder; close that one first\n");
  EXPECT_EQ(secondOut.find("local services:"), std::string::npos) << "the second app started nothing: " << secondOut;
  // Once the first is gone the folder is free again.
  EXPECT_EQ(RunHere({"--local-services", "--data-dir", folder, "--quiet", "--script", "signin"}, &secondOut, &secondErr), 0)
      << secondOut << secondErr;
}

TEST_F(ServicesDatabaseTest, AnUnreadableDatabaseIsMovedAsideWithItsLineAndAFreshOneServes) {
  const std::string file = data().Path() + "/" + testing::LocalStore::kFileName;
  std::ofstream(file) << "half a database";
  std::string out, err;
  ASSERT_EQ(RunHere(Args(data().Path(), "signin"), &out, &err), 0) << out << err;
  EXPECT_NE(out.find("local services: the local services' database " + file + " could not be read ("), std::string::npos)
      << out;
  EXPECT_NE(out.find("it was moved aside to " + file + ".corrupt-1 and a fresh one started"), std::string::npos) << out;
  std::ifstream aside(file + ".corrupt-1");
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "half a database");
  // The fresh one holds the rider who signed in, and the next start reads it without a word.
  testing::LocalStore store;
  std::string why;
  ASSERT_TRUE(store.Open(file, &why)) << why;
  EXPECT_TRUE(store.GetJson("accounts", LocalServices::kRiderAccount));
  store.Close();
  ASSERT_EQ(RunHere(Args(data().Path(), "signin"), &out, &err), 0) << out << err;
  EXPECT_EQ(out.find("could not be read"), std::string::npos) << out;
}


// The follows the app reads back ("/api/v2/match/follows"), by rider id.
std::vector<int64_t> FollowsAsRead() {
  bool read = false;
  SocialApi api;
  api.RequestFollowList([&] { read = true; });
  EXPECT_TRUE(engine::MainLoop::Get().RunUntil([&] { return read; }, 10));
  std::vector<int64_t> ids;
  for (const auto& f : SocialApi::socialData.followList) ids.push_back(f.uid);
  return ids;
}

// What an account does is that account's: the local rider's follow and rowing record are kept
// across a restart of the app and its services on the same data folder, and a second account
// on the machine signs in to its own follows and its own rowing history; a rowing summary
// without a token is refused.
TEST_F(ServicesDatabaseTest, EachAccountKeepsItsOwnFollowsAndRowingHistoryAcrossARestart) {
  const std::string second = "second@quorin.test", password = "second-ride-2";
  const int64_t followed = LocalSocialFixture::kFanRider;
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    bool done = false;
    SocialApi().HandleUserPageFollow(false, followed, false, [&] { done = true; });
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return done; }, 10));
    RowingStandIns(rider.services.Http())->AddRecord({{"key", "row-1"}, {"name", "Morning row"}, {"type", 201}});
    rider.services.Accounts().AddAccount(second, StringExtension::ConvertToMD5(password), "Second Rider");
    // A rider who has been through the first-use guides on another machine.
    rider.services.Accounts().EditProfile(second, [](testing::AccountServer::Profile& p) {
      p.devicesGuided = true;
      p.firstClassRidden = true;
    });
    // A summary without a token is not taken.
    engine::WebRequest::Request req;
    req.url = rider.services.ApiBaseUrl() + "/api/v1/rowing/record";
    req.method = "POST";
    req.body = R"({"name":"Anonymous row","totalDistance":500})";
    std::optional<engine::WebRequest::Response> got;
    engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { got = r; });
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return got.has_value(); }, 10));
    EXPECT_NE(got->body.find("401"), std::string::npos) << got->body;
    EXPECT_TRUE(RowingStandIns(rider.services.Http())->Summaries().empty());
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    std::vector<int64_t> follows = FollowsAsRead();
    EXPECT_NE(std::find(follows.begin(), follows.end(), followed), follows.end()) << "the follow was lost";
    // The rider signs out, as the account page's button does.
    AccountSecurityUI::SignOut();
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil([] { return !GameController::manager->logined; }, 10));
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    // The second rider signs in on the login form.
    RideScriptOptions opt = rider.Script("signin", kAlone);
    opt.account = second;
    opt.password = password;
    ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
    const uint32_t uid = rider.services.Accounts().ProfileOf(second)->id;
    ASSERT_NE(uid, rider.services.RiderId());
    EXPECT_EQ(GameController::manager->userInfo.id, uid);
    EXPECT_TRUE(FollowsAsRead().empty()) << "the second account sees the first one's follows";
    // Its own rowing history: none of the first account's records.
    engine::WebRequest::Request req;
    req.url = rider.services.ApiBaseUrl() + "/api/v1/rowing/record?p=1";
    req.headers = {{"Authorization", rider.services.Accounts().TokenOf(second)}};
    std::optional<engine::WebRequest::Response> got;
    engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { got = r; });
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return got.has_value(); }, 10));
    nlohmann::json page = nlohmann::json::parse(got->body, nullptr, false);
    ASSERT_TRUE(page.is_object()) << got->body;
    EXPECT_TRUE(page["data"]["records"].empty()) << got->body;
    EXPECT_TRUE(rider.services.Unrouted().empty()) << rider.services.Unrouted().front();
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
