/*
 * Drives the podium manager through its static hooks, with no root or network session: the fixture
 * supplies mode, race distance and known users, and records profile requests. The tests feed
 * finisher lists, leader positions and finish messages, then check the two maps and what reached
 * MatchFinishers. Those that involve waiting advance the loop's virtual time. Names carry a prefix
 * by origin, F for the list, N for a finish message and U for a known user, so an assertion shows
 * which source won.
 */
#include "events/raceday/MatchCompleteRankManager.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Builds a list element that ParseData accepts; the tests then spoil or remove one field. Leaving
// out the key is still valid.
json Finisher(int uid, int rank, bool withKey = true) {
  json f = {{"uid", uid},         {"username", "F" + std::to_string(uid)},
            {"score", 3600.5},    {"distance", 20000},
            {"rank", rank},       {"header", "h" + std::to_string(uid)}};
  if (withKey) f["key"] = "k" + std::to_string(uid);
  return f;
}

// Pairs are rider id and total distance, kept in the given order so that the sorting is left to
// the manager.
std::vector<proto::MsgUserPositionMessage> Leaders(std::initializer_list<std::pair<int, int>> l) {
  std::vector<proto::MsgUserPositionMessage> out;
  for (auto [id, d] : l) {
    proto::MsgUserPositionMessage p;
    p.set_id(static_cast<uint32_t>(id));
    p.set_totaldistance(static_cast<uint32_t>(d));
    out.push_back(p);
  }
  return out;
}

// Holds no avatar or key, so those can only come from a stored entry or a user lookup.
sync_messages::MatchResultInfo Finish(int id, int rank) {
  sync_messages::MatchResultInfo m;
  m.id = static_cast<uint32_t>(id);
  m.rank = rank;
  m.score = 1234;
  m.username = "N" + std::to_string(id);
  return m;
}

// The hooks and MatchFinishers outlive a single test, so they are set up afresh and reset around
// each one.
class PodiumTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    auto& h = MatchCompleteRankManager::hooks;
    h = {};
    h.mode = [this] { return mode; };
    h.raceDistance = [] { return 20000.0f; };
    h.knownUser = [this](uint32_t uid, std::string& name, std::string& avatar) {
      auto it = users.find(uid);
      // An absent uid means the profile hasn't arrived; adding it to users later plays the part of
      // the reply.
      if (it == users.end()) return false;
      name = "U" + std::to_string(uid);
      avatar = it->second;
      return true;
    };
    h.requestProfile = [this](uint32_t uid) { profileAsks.push_back(uid); };
  }
  void TearDown() override {
    // The hook lambdas capture this fixture, so they must go before it is destroyed.
    MatchCompleteRankManager::hooks = {};
    MatchFinishers::Get().Reset();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // "uid@rank" of the placeholders, by rank.
  std::vector<std::string> Near() const {
    std::vector<std::string> out;
    for (const auto& d : m.GetNearByCompleteDatas())
      out.push_back(std::to_string(d.uid) + "@" + std::to_string(d.rank));
    return out;
  }
  MatchType mode = MatchType::Match;
  std::map<uint32_t, std::string> users;
  std::vector<uint32_t> profileAsks;
  // A fresh manager for each test, held directly and not obtained through Instance().
  MatchCompleteRankManager m;
};

TEST_F(PodiumTest, PlaceholdersFillOnlyThePlacesBelowTheHighestServerPlace) {
  using V = std::vector<std::string>;
  // By distance the order is 1, 5, 3, 2, 4, so rider 1 is the first candidate whenever a place is
  // open.
  const auto leaders = Leaders({{1, 3000}, {2, 2900}, {3, 2950}, {4, 100}, {5, 2990}});
  struct Case {
    const char* name;
    std::vector<int> serverRanks;  // finisher i + 10 at that rank
    std::vector<proto::MsgUserPositionMessage> leaders;
    V placeholders;
  } cases[] = {
      {"no finisher: the three farthest", {}, Leaders({{1, 3000}, {2, 2900}, {3, 2950}, {4, 100}}),
       V{"1@1", "3@2", "2@3"}},
      {"places 1 and 2 known, the place-1 finisher leads", {1, 2},
       Leaders({{10, 4000}, {1, 3000}, {2, 2900}}), V{"1@3"}},
      {"only place 2 known: place 1 stays empty", {2}, leaders, V{"1@3"}},
      {"only place 3 known: none", {3}, leaders, V{}},
      {"no leader list", {}, {}, V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One manager serves all cases, so both maps are emptied between them.
    m.ClearServerRankList();
    json list = json::array();
    for (size_t i = 0; i < c.serverRanks.size(); ++i)
      list.push_back(Finisher(10 + static_cast<int>(i), c.serverRanks[i]));
    ASSERT_EQ(m.ParseData(list), "");
    // In the second case places 1 and 2 are taken, so filling starts at 3. Rider 10 leads but has
    // already finished, and place 3 goes to rider 1.
    m.UpdateRankDataByNearPosition(&c.leaders);
    EXPECT_EQ(Near(), c.placeholders);
    // No rider may appear as finisher and placeholder at once.
    for (const auto& d : m.GetNearByCompleteDatas()) EXPECT_FALSE(m.IsHaveServerDataById(d.uid));
    EXPECT_EQ(MatchFinishers::Get().nearBy.size(), c.placeholders.size());
  }
  users[1] = "a1";
  m.ClearServerRankList();
  auto l = Leaders({{1, 3000}});
  m.UpdateRankDataByNearPosition(&l);
  ASSERT_TRUE(m.GetNearDataById(1));
  EXPECT_EQ(m.GetNearDataById(1)->username, "U1");
  EXPECT_EQ(m.GetNearDataById(1)->header, "a1");
  EXPECT_DOUBLE_EQ(m.GetNearDataById(1)->distance, 3000);
  // Placeholders have no key at all, unlike a finisher listed without one, whose key is an empty
  // text.
  EXPECT_FALSE(m.GetNearDataById(1)->key);
}

TEST_F(PodiumTest, FinishMessagesMoveRidersToTheFinishersAndKeepWhatWasKnown) {
  ASSERT_EQ(m.ParseData(json::array({Finisher(10, 1, false)})), "");
  ASSERT_TRUE(m.GetServerDataById(10));
  EXPECT_EQ(m.GetServerDataById(10)->key, std::string());  // no "key": empty text
  auto leaders = Leaders({{5, 3000}, {6, 2000}});
  // Place 1 is known, so two are missing: rider 5 gets place 2 and rider 6 place 3.
  m.UpdateRankDataByNearPosition(&leaders);
  ASSERT_TRUE(m.IsHaveNearDataById(5));
  // A placeholder who finishes becomes a finisher; the placeholder goes.
  m.ReceiveMatchAchievement(Finish(5, 2));
  EXPECT_TRUE(m.IsHaveServerDataById(5));
  EXPECT_FALSE(m.IsHaveNearDataById(5));
  EXPECT_DOUBLE_EQ(m.GetServerDataById(5)->distance, 20000);
  // Rider 5 is unknown to the user lookup, so storing the finish also asked for the profile.
  EXPECT_EQ(profileAsks, std::vector<uint32_t>{5});
  // A second message for a stored rider keeps the avatar and key.
  m.ReceiveMatchAchievement(Finish(10, 1));
  EXPECT_EQ(m.GetServerDataById(10)->header, "h10");
  // The name is taken from the newer message, F10 giving way to N10, while the avatar stays.
  EXPECT_EQ(m.GetServerDataById(10)->username, "N10");
  EXPECT_EQ(m.GetServerDataById(10)->key, std::string());
  // Rank 4, or another mode: nothing.
  m.ReceiveMatchAchievement(Finish(7, 4));
  mode = MatchType::DateRidingMatch;
  m.ReceiveMatchAchievement(Finish(8, 3));
  EXPECT_FALSE(m.IsHaveAllDataById(7));
  EXPECT_FALSE(m.IsHaveAllDataById(8));
  // Both maps holding one rider (only possible directly): the finisher wins.
  MatchCompleteData both;
  both.uid = 10;
  both.rank = 3;
  // Adding directly skips the erase that normally keeps a rider in one map.
  m.AddDataToNearList(both);
  EXPECT_EQ(m.GetAllDataById(10)->rank, 1);
  // Riders 10 and 5; the ignored messages added nobody.
  EXPECT_EQ(MatchFinishers::Get().server.size(), 2u);
  EXPECT_EQ(MatchFinishers::Get().server[0].uid, 10u);  // by rank
}

TEST_F(PodiumTest, AnUnknownFinishersAvatarIsAwaitedForAWhile) {
  m.ReceiveMatchAchievement(Finish(5, 1));
  EXPECT_EQ(m.GetServerDataById(5)->header, "");
  // One second into the five-second wait, so the avatar can still be picked up.
  loop().RunFor(1.0);
  users[5] = "late-avatar";  // the profile reply arrives a second later
  loop().RunFrames(2);
  EXPECT_EQ(m.GetServerDataById(5)->header, "late-avatar");
  // The late avatar must be published again, not just written to the map.
  EXPECT_EQ(MatchFinishers::Get().server[0].header, "late-avatar");
  // A reply that never comes: the wait ends and a much later record is not written.
  m.ReceiveMatchAchievement(Finish(6, 2));
  // Half a second past the limit, so the wait has ended before the user becomes known.
  loop().RunFor(MatchCompleteRankManager::kProfileWaitSeconds + 0.5);
  users[6] = "too-late";
  loop().RunFrames(2);
  EXPECT_EQ(m.GetServerDataById(6)->header, "");
}

TEST_F(PodiumTest, MalformedFinisherListsKeepTheElementsBefore) {
  json bad = Finisher(11, 2);
  bad["distance"] = 100.5;  // integers only
  // Rider 12 is well formed but comes after the bad element, so it must not be stored either.
  ASSERT_NE(m.ParseData(json::array({Finisher(10, 1), bad, Finisher(12, 3)})), "");
  EXPECT_TRUE(m.IsHaveServerDataById(10));
  EXPECT_FALSE(m.IsHaveServerDataById(11));
  EXPECT_FALSE(m.IsHaveServerDataById(12));
  for (const char* k : {"uid", "username", "score", "rank", "header"}) {
    // A new manager for each removed field, so that being empty proves the faulty element left
    // nothing behind.
    MatchCompleteRankManager fresh;
    json e = Finisher(20, 1);
    e.erase(k);
    EXPECT_NE(fresh.ParseData(json::array({e})), "") << k;
    EXPECT_TRUE(fresh.IsDataEmpty()) << k;
  }
  EXPECT_NE(m.ParseData(json::object()), "");
}

TEST_F(PodiumTest, CurvesAreFetchedOneAfterAnotherAndABadReplyEndsThePass) {
  ASSERT_EQ(m.ParseData(json::array({Finisher(10, 1), Finisher(11, 2), Finisher(12, 3)})), "");
  std::vector<std::string> asked;
  // The highest number of fetches open at once; it stays at 1 if each is awaited before the next
  // begins.
  int inFlight = 0, most = 0;
  MatchCompleteRankManager::hooks.fetchCurve =
      [&](uint32_t uid, std::string key) -> engine::Task<std::optional<json>> {
    asked.push_back(key);
    most = std::max(most, ++inFlight);
    co_await engine::WaitSeconds(0.1);
    --inFlight;
    if (uid == 11) co_return std::nullopt;  // refused: that rider has no curve
    co_return json{{"records", json::array({{{"t", 0}, {"d", 0}}, {{"t", 10}, {"d", 50}}})}};
  };
  std::optional<bool> done;
  // The manager and result are passed as parameters, not captured: the lambda object is gone after
  // this statement, while the coroutine keeps its parameters in its own frame.
  engine::StartDetached([](MatchCompleteRankManager& m, std::optional<bool>& done) -> engine::Task<void> {
    done = co_await m.GetFitData();
  }(m, done));
  // Three fetches of 0.1 s one after another take about 0.3 s, well within this.
  loop().RunFor(0.5);
  ASSERT_TRUE(done);
  // A refused curve is skipped and doesn't count as failure.
  EXPECT_TRUE(*done);
  EXPECT_EQ(asked, (std::vector<std::string>{"k10", "k11", "k12"}));
  EXPECT_EQ(most, 1);
  EXPECT_TRUE(m.fitDataManager.IsHaveFitDataByUid(10));
  EXPECT_FALSE(m.fitDataManager.IsHaveFitDataByUid(11));
  EXPECT_TRUE(m.fitDataManager.IsHaveFitDataByUid(12));
  // A reply that cannot be read ends the pass; the curves before it stay.
  MatchCompleteRankManager::hooks.fetchCurve =
      [&](uint32_t uid, std::string) -> engine::Task<std::optional<json>> {
    if (uid == 11) co_return json{{"records", json::array({{{"t", 0.5}, {"d", 1}}})}};
    co_return json{{"records", json::array({{{"t", 0}, {"d", 0}}, {{"t", 10}, {"d", 50}}})}};
  };
  done.reset();
  engine::StartDetached([](MatchCompleteRankManager& m, std::optional<bool>& done) -> engine::Task<void> {
    done = co_await m.GetFitData();
  }(m, done));
  // These fetches don't wait, so a couple of frames are enough for the whole pass.
  loop().RunFrames(2);
  ASSERT_TRUE(done);
  EXPECT_FALSE(*done);
  EXPECT_TRUE(m.fitDataManager.IsHaveFitDataByUid(10));
  // Rider 12 had a curve after the first pass. Its absence shows both that the store was cleared
  // at the start and that the pass stopped at rider 11.
  EXPECT_FALSE(m.fitDataManager.IsHaveFitDataByUid(12));
  m.ResetData();
  EXPECT_TRUE(m.IsDataEmpty());
  EXPECT_FALSE(m.fitDataManager.IsHaveFitData());
  // The reset must also reach the published rows, not only the maps.
  EXPECT_TRUE(MatchFinishers::Get().server.empty());
}

}  // namespace
}  // namespace quorin
