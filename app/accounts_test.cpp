// Two accounts on one data folder, through `quorin` as a rider runs it (main's own command line,
// the world kept in the folder's database): what each account does through the app (its
// follows, the outfit it wears, its avatar, the medals it earned and saw, its campaign prizes,
// its challenge progress, its help-desk messages, its makers' and outside platform's links, its rides and explore stage
// times) is that account's alone, across restarts; a second account, new to the machine or one
// that rode before, starts from nothing of the first one's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppCommandLine.h"
#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "foundation/StringExtension.h"
#include "local/ChallengeServer.h"
#include "local/LocalEcology.h"
#include "local/LocalEquip.h"
#include "local/LocalHistory.h"
#include "local/LocalServices.h"
#include "local/LocalSocial.h"
#include "local/servers/CampaignServer.h"
#include "local/servers/LocalStore.h"
#include "net/api/ContentApi.h"
#include "net/api/EventApi.h"
#include "net/api/SocialApi.h"
#include "net/http/RequestUrl.h"
#include "rewards/activity/UserActivityMan.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using CS = testing::CampaignServer;

engine::MainLoop& Loop() { return engine::MainLoop::Get(); }

const std::string kSecond = "second@quorin.test", kSecondPassword = "second-ride-2";
const std::string kExploreRide = "signin; connect; explore; start; ride 1.6; finish";

// A request as the signed-in account sends it (its token), answered within 10 s.
json Ask(const std::string& method, const std::string& pathOrUrl, const std::string& body = "") {
  engine::WebRequest::Request req;
  req.url = pathOrUrl.rfind("http", 0) == 0 ? pathOrUrl : engine::AppConfig::GetString("api_base_url") + pathOrUrl;
  req.method = method;
  req.body = body;
  req.headers = {{"Authorization", GameController::manager->serverToken}};
  std::optional<engine::WebRequest::Response> got;
  engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { got = r; });
  EXPECT_TRUE(Loop().RunUntil([&] { return got.has_value(); }, 10)) << pathOrUrl;
  if (!got) return nullptr;
  json j = json::parse(got->body, nullptr, false);
  return j.is_discarded() ? json(got->body) : j;
}

// Steps the loop until `done` says so (10 s at most).
void Until(const char* what, const std::function<bool()>& done) {
  EXPECT_TRUE(Loop().RunUntil(done, 10)) << what;
}

// Runs an awaitable request of the app in a routine to its end.
template <typename T>
void Run(const char* what, engine::Task<T> task) {
  auto over = std::make_shared<bool>(false);
  engine::StartDetached([](engine::Task<T> t, std::shared_ptr<bool> o) -> engine::Task<void> {
    (void)co_await std::move(t);
    *o = true;
  }(std::move(task), over));
  Until(what, [&] { return *over; });
}

std::string Join(std::vector<std::string> parts) {
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

// The "uid" parameter of an address the profile hands out.
std::string UidIn(const std::string& address) {
  const auto at = address.find("uid=");
  return at == std::string::npos ? "" : address.substr(at + 4, address.find('&', at) - at - 4);
}

// One area of what an account does: the first and the second account's acts through the app,
// what the signed-in account finds of it, and what an account that did nothing finds.
struct Area {
  const char* what;
  std::function<void(bool first)> act;  // the rides are the scripts' own
  std::function<std::string()> read;
  std::string untouched;
};

std::vector<Area> Areas() {
  using F = LocalEquipFixture;
  return {
      {"follows",
       [](bool first) {
         bool done = false;
         SocialApi().HandleUserPageFollow(false, first ? LocalSocialFixture::kFanRider : LocalSocialFixture::kOrganiser,
                                          false, [&] { done = true; });
         Until("the follow", [&] { return done; });
       },
       [] {
         bool read = false;
         SocialApi().RequestFollowList([&] { read = true; });
         Until("the follow list", [&] { return read; });
         std::vector<std::string> ids;
         for (const auto& f : SocialApi::socialData.followList) ids.push_back(std::to_string(f.uid));
         return Join(ids);
       },
       ""},
      {"worn equipment",
       [](bool first) {
         bool done = false;
         SocialApi().ReplaceEquipment(first ? SocialApi::EquipmentBody("dress", F::kDress, true)
                                            : SocialApi::EquipmentBody("jerseys", F::kSprintJersey, false),
                                      [&] { done = true; });
         Until("the outfit", [&] { return done; });
       },
       [] {
         json info = Ask("GET", "/api/v2/match/profile/info");
         std::vector<std::string> worn;
         const json& normal = info["data"]["userinfo"]["equipment"]["normal"];
         if (normal.is_object())
           for (auto& [kind, item] : normal.items()) worn.push_back(kind + ":" + item.value("eid", ""));
         return Join(worn);
       },
       ""},
      {"avatar",
       [](bool first) {
         bool done = false;
         SocialApi().SendChangeAvatar(first ? "P50002" : "P50003", "use", [&] { done = true; });
         Until("the avatar", [&] { return done; });
       },
       [] {
         json catalogue = Ask("GET", std::string(RequestUrl::getAvatarUrl));
         return Ask("GET", "/api/v2/match/profile/info")["data"]["userinfo"].value("avatar", "") + " " +
                catalogue["data"].value("current_aid", "");
       },
       "3 P50001"},
      {"medals",
       [](bool first) {
         bool released = false, seen = false;
         SocialApi().ConfimShowMedal(first ? api::MedalType::cal : api::MedalType::distance, first ? 20 : 1000,
                                     [&] { released = true; });
         Until("the medal's release", [&] { return released; });
         SocialApi().SendViewMedal(first ? "101" : "102", [&] { seen = true; });
         Until("the medal seen", [&] { return seen; });
       },
       [] {
         std::vector<std::string> had;
         const json medals = Ask("GET", std::string(RequestUrl::requestMedalUrl));
         for (const json& m : medals["data"]["list"])
           if (m.value("is_has", false)) had.push_back(m.value("mid", "") + (m.value("view_at", 0) > 0 ? " seen" : " new"));
         return Join(had);
       },
       "105 seen"},
      {"campaign prizes",
       [](bool first) {
         // Enrolled, the first rides five workouts and collects their jersey; the second rides
         // a free ride, four workouts and a climb of 520 m and draws the grand prize.
         auto* uam = UserActivityMan::Instance();
         Run("the enrolment", uam->RequestJoinActivity(CS::kActivity));
         std::vector<json> rides(first ? 5 : 4, {{"type", 15}, {"totalDistance", 3000}, {"time", 600}, {"elevation", 20}});
         if (!first) {
           rides.insert(rides.begin(), json{{"type", 12}, {"totalDistance", 3000}, {"time", 600}, {"elevation", 5}});
           rides.push_back({{"type", 15}, {"totalDistance", 3000}, {"time", 600}, {"elevation", 520}});
         }
         for (const json& ride : rides) {
           const json reply = Ask("POST", "/api/v2/riding/record", ride.dump());
           EXPECT_EQ(reply.value("code", 0), 200) << ride.dump() << " " << reply.dump();
         }
         if (first) Run("the reward", uam->RequestReceiveReward(CS::kActivity, CS::kGroupOne, CS::kRewardTask, 2));
         else Run("the draw", uam->RequestLottery(CS::kActivity, CS::kGrandPrize));
       },
       [] {
         std::vector<std::string> names;
         const json awards = Ask("GET", "/api/v2/match/activity/awards?page=1&size=20");
         for (const json& a : awards["data"]["awards"])
           names.push_back(a.value("name", ""));
         const json info = Ask("GET", "/api/v2/match/activity/" + std::to_string(CS::kActivity));
         // The grand prize's state (9: no tasks answered, as for an account not enrolled).
         const json tasks = Ask("GET", "/api/v2/match/activity/" + std::to_string(CS::kActivity) + "/mission");
         const json progress = tasks.is_object() ? tasks.value("data", json::object()).value("progress", json::object()) : json();
         return Join(names) + " status " + std::to_string(info["data"]["info"].value("status", 9)) + " grand prize " +
                std::to_string(progress.is_object() ? progress.value("status", 9) : 9);
       },
       " status -1 grand prize 9"},
      {"challenge progress",
       [](bool first) {
         // The first ride's challenge started and its first task done; the first rider collects
         // its star.
         using Cs = testing::ChallengeServer;
         int answered = 0;
         auto ok = [&](const json&) { ++answered; };
         auto bad = [&](int code) { ADD_FAILURE() << "the challenge answered " << code; ++answered; };
         EventApi().OnRequestStartChallengeTask("riding", Cs::kFirstRideId, ok, bad);
         Until("the challenge's start", [&] { return answered == 1; });
         EventApi().OnRequestFinishChallengeTask("riding", Cs::kFirstRideId, ok, bad);
         Until("the task's report", [&] { return answered == 2; });
         if (!first) return;
         EventApi().OnRequestClaimRewardChallenge("riding", Cs::kFirstRideId, 1, ok, bad);
         Until("the reward's claim", [&] { return answered == 3; });
       },
       [] {
         using Cs = testing::ChallengeServer;
         std::string out;
         const json list = Ask("GET", "/api/v2/match/riding/challenge");
         for (const json& c : list["data"])
           if (c.value("cid", 0) == Cs::kFirstRideId)
             out = "status " + std::to_string(c.value("status", 9)) + " stars " + std::to_string(c.value("stars_get", 9));
         const json tasks = Ask("GET", "/api/v2/match/riding/challenge/" + std::to_string(Cs::kFirstRideId) + "/tasks");
         for (const json& t : tasks["data"]["tasks"]) out += " " + std::to_string(t.value("status", 9));
         return out;
       },
       "status 1 stars 0 1 0"},
      {"help-desk messages",
       [](bool first) {
         const std::string body = json{{"content", first ? "My trainer is not found" : "The app asks for a new password"}}.dump();
         bool sent = false;
         ContentApi().SendHelpMsg(std::vector<uint8_t>(body.begin(), body.end()), [&] { sent = true; });
         Until("the message", [&] { return sent; });
       },
       [] {
         std::vector<std::string> said;
         const json conversation = Ask("GET", "/api/v2/customer/service?timestamp=0");
         for (const json& m : conversation["data"]) said.push_back(m.value("content", ""));
         return Join(said);
       },
       ""},
      {"makers' links",
       [](bool first) {
         // The rider opens the maker's linking page the profile names and approves it there.
         const std::string maker = first ? "merach" : "decathlon";
         const std::string page = Ask("GET", "/api/v2/match/riding/profile")["data"][maker].value("external_addr", "");
         ASSERT_FALSE(UidIn(page).empty()) << page;
         Ask("GET", std::string(LocalMakers::kApprovePath) + "?maker=" + maker + "&uid=" + UidIn(page));
       },
       [] {
         const json profile = Ask("GET", "/api/v2/match/riding/profile")["data"];
         return "decathlon " + std::to_string(profile["decathlon"].value("status", 9)) + " merach " +
                std::to_string(profile["merach"].value("status", 9));
       },
       "decathlon 0 merach 0"},
      {"outside platform's link",
       [](bool first) {
         if (!first) return;  // the second rider links none
         const std::string page = Ask("GET", "/api/v2/match/riding/profile")["data"]["strava"].value("external_addr", "");
         Ask("GET", std::string(LocalHistory::kApprovePath) + "?uid=" + UidIn(page));
       },
       [] { return "strava " + std::to_string(Ask("GET", "/api/v2/match/riding/profile")["data"]["strava"].value("status", 9)); },
       "strava 0"},
      {"ride history",
       {},
       [] {
         std::vector<std::string> rides;
         const json history = Ask("GET", "/api/v2/match/riding/record?p=1");
         for (const json& r : history["data"]["records"]) rides.push_back(r.value("key", ""));
         const double metres = Ask("GET", "/api/v2/match/riding/profile")["data"].value("distance", -1.0);
         return Join(rides) + " " + std::to_string(static_cast<int>(metres));
       },
       " 0"},
      {"explore stage times",
       {},
       [] {
         const json ranks = Ask("GET", "/api/v3/explore/9/event/31?page=1")["data"];
         const json& my = ranks["my"][0];
         std::string reach = "-";
         const json map = Ask("GET", "/api/v3/explore/9");
         for (const json& s : map["data"]["event_stages"])
           if (s.value("eid", 0) == 31) reach = std::to_string(s.value("reach_status", 9));
         return "stage " + reach + " my " + std::to_string(my.value("uid", 0)) + " " + std::to_string(my.value("score", 0));
       },
       ""},  // the untouched row names the asking rider: checked apart
  };
}

// What every area reads for the signed-in account.
std::vector<std::string> ReadAll(const std::vector<Area>& areas) {
  std::vector<std::string> out;
  for (const Area& a : areas) out.push_back(a.read());
  return out;
}

class AccountsTest : public testing::DataDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  // `quorin --local-services --data-dir <folder> --set local_keep_database=true --script …`
  // in this process, signed in as the first account (the local rider) or the second; `atHome`
  // acts once the script has ended (home page up, services running).
  void Start(bool first, const std::string& script, const std::function<void(LocalServices&)>& atHome) {
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", folder_, "--quiet", "--no-bots",
                                     "--no-peers", "--set", "http_timeout=5", "--set", "local_keep_database=true",
                                     "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&](RideScriptOptions& opt) {
      opt.printSeconds = false;
      opt.account = first ? LocalServices::kRiderAccount : kSecond;
      opt.password = first ? LocalServices::kRiderPassword : kSecondPassword;
    };
    bool acted = false;
    hooks.finished = [&](LocalServices& services, const RideResult& r) {
      if (!r.ok) return;
      atHome(services);
      EXPECT_TRUE(services.Unrouted().empty()) << services.Unrouted().front();
      acted = true;
    };
    std::ostringstream out, err;
    const int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
    ASSERT_EQ(rc, 0) << out.str() << err.str();
    ASSERT_TRUE(acted) << out.str();
  }
  void SetUp() override {
    DataDirTest::SetUp();
    folder_ = data().Path() + "/riders";
    std::filesystem::create_directories(folder_);
  }
  std::string folder_;
};

// The first account acts in every area and rides an explore stage; after a restart the second
// account (new to the machine, or one that rode before) finds none of it and acts in its own
// way, then rides; after the next restarts each account finds exactly what it left.
TEST_P(AccountsTest, EachAccountFindsOnlyWhatItDidAcrossRestarts) {
  const bool secondIsNew = GetParam();
  const std::vector<Area> areas = Areas();
  uint32_t firstUid = 0, secondUid = 0;
  std::vector<std::string> firstLeft, secondLeft;
  // 1: the local rider rides an explore stage, then acts in every area.
  ASSERT_NO_FATAL_FAILURE(Start(true, kExploreRide, [&](LocalServices& services) {
    firstUid = GameController::manager->userInfo.id;
    ASSERT_EQ(firstUid, services.RiderId());
    for (const Area& a : areas)
      if (a.act) a.act(true);
    firstLeft = ReadAll(areas);
    // The second account on the machine.
    services.Accounts().AddAccount(kSecond, StringExtension::ConvertToMD5(kSecondPassword), "Second Rider");
    if (!secondIsNew)
      services.Accounts().EditProfile(kSecond, [](testing::AccountServer::Profile& p) {
        p.newRider = false;
        p.experience = 120;
      });
  }));
  for (size_t i = 0; i < areas.size(); ++i)
    EXPECT_NE(firstLeft[i], areas[i].untouched) << areas[i].what << ": the first account's acts changed nothing";
  // 2: the second account signs in to nothing of the first one's, and acts.
  ASSERT_NO_FATAL_FAILURE(Start(false, "signin", [&](LocalServices&) {
    secondUid = GameController::manager->userInfo.id;
    ASSERT_NE(secondUid, firstUid);
    const std::vector<std::string> found = ReadAll(areas);
    for (size_t i = 0; i < areas.size(); ++i) {
      if (std::string(areas[i].what) == "explore stage times") {
        EXPECT_EQ(found[i], "stage -1 my " + std::to_string(secondUid) + " -1") << "the second account's stage times";
        continue;
      }
      EXPECT_EQ(found[i], areas[i].untouched) << areas[i].what << " of the second account";
    }
    for (const Area& a : areas)
      if (a.act) a.act(false);
  }));
  // 3: the second account rides an explore stage of its own.
  ASSERT_NO_FATAL_FAILURE(Start(false, kExploreRide, [&](LocalServices&) { secondLeft = ReadAll(areas); }));
  for (size_t i = 0; i < areas.size(); ++i) {
    EXPECT_NE(secondLeft[i], firstLeft[i]) << areas[i].what << ": the second account reads the first one's";
    if (std::string(areas[i].what) != "outside platform's link") {
      EXPECT_NE(secondLeft[i], areas[i].untouched) << areas[i].what << ": the second account's acts changed nothing";
    }
  }
  // 4 and 5: each account finds exactly what it left.
  ASSERT_NO_FATAL_FAILURE(Start(true, "signin", [&](LocalServices&) {
    const std::vector<std::string> found = ReadAll(areas);
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_EQ(found[i], firstLeft[i]) << areas[i].what << " of the first account";
  }));
  ASSERT_NO_FATAL_FAILURE(Start(false, "signin", [&](LocalServices&) {
    const std::vector<std::string> found = ReadAll(areas);
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_EQ(found[i], secondLeft[i]) << areas[i].what << " of the second account";
  }));
}

// What a build that kept one document for everybody stored is the local rider's: it finds it
// after the change, and a second account finds none of it.
TEST_F(AccountsTest, WhatAnEarlierBuildKeptForEverybodyIsTheLocalRiders) {
  {
    testing::LocalStore store;
    std::string why;
    ASSERT_TRUE(store.Open(folder_ + "/" + testing::LocalStore::kFileName, &why)) << why;
    store.PutJson("social", "state", {{"follows", {LocalSocialFixture::kFanRider}}});
    store.PutJson("rewards", "state", {{"medals", {{"101", {{"has", true}, {"view_at", 1790000000}, {"obtain_at", 1790000000}}}}},
                                       {"chosen", "P50002"}});
    store.PutJson("campaign", "state",
                  {{"enrolled", true}, {"reward_task_status", 2}, {"records", {{{"type", "equipment"}, {"name", "Festival Jersey"}}}}});
    store.PutJson("challenges", std::to_string(testing::ChallengeServer::kFirstRideId),
                  {{"item", {{"cid", testing::ChallengeServer::kFirstRideId}, {"title", "First Ride"}, {"status", 2}, {"stars_get", 1}}},
                   {"tasks", {{"tasks", {{{"tid", 1}, {"status", 3}}, {{"tid", 2}, {"status", 1}}}}}}});
    store.PutJson("help-desk", "1", {{"message", {{"content", "Where is my ride?"}, {"timestamp", 1790000000}}}});
    store.PutJson("maker-links", "links", {{"merach", true}});
    store.PutJson("strava", "link", {{"bound", true}, {"auto_upload", false}});
    store.PutJson(LocalHistory::kArea, "stored-1", {{"name", "An earlier ride"}, {"type", 12}, {"totalDistance", 5000}});
    store.PutJson("explore", "durations", {{"31", {20000}}});
  }
  const std::vector<Area> areas = Areas();
  std::map<std::string, std::string> kept = {
      {"follows", std::to_string(LocalSocialFixture::kFanRider)},
      {"medals", "101 seen,105 seen"},
      {"campaign prizes", "Festival Jersey status 0 grand prize 0"},
      {"challenge progress", "status 2 stars 1 3 1"},
      {"help-desk messages", "Where is my ride?"},
      {"makers' links", "decathlon 0 merach 1"},
      {"outside platform's link", "strava 1"},
      {"ride history", "stored-1 5000"},
      {"explore stage times", "stage 1 my <uid> 20000"},
  };
  ASSERT_NO_FATAL_FAILURE(Start(true, "signin", [&](LocalServices& services) {
    kept["explore stage times"] = "stage 1 my " + std::to_string(services.RiderId()) + " 20000";
    for (const Area& a : areas)
      if (auto it = kept.find(a.what); it != kept.end()) {
        EXPECT_EQ(a.read(), it->second) << a.what;
      }
    services.Accounts().AddAccount(kSecond, StringExtension::ConvertToMD5(kSecondPassword), "Second Rider");
    services.Accounts().EditProfile(kSecond, [](testing::AccountServer::Profile& p) { p.newRider = false; });
  }));
  ASSERT_NO_FATAL_FAILURE(Start(false, "signin", [&](LocalServices&) {
    const std::string uid = std::to_string(GameController::manager->userInfo.id);
    for (const Area& a : areas)
      if (kept.count(a.what)) {
        EXPECT_EQ(a.read(), std::string(a.what) == "explore stage times" ? "stage -1 my " + uid + " -1" : a.untouched) << a.what;
      }
  }));
}

INSTANTIATE_TEST_SUITE_P(SecondAccount, AccountsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "New" : "RodeBefore"; });

}  // namespace
}  // namespace quorin::app
