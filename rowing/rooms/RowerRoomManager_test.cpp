// The rower room's state from its answers: status and the race id, members, watchers and seats,
// answers that cannot be read, the room keys and their time stamp, and the reset.
#include "rowing/rooms/RowerRoomManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using nlohmann::json;

// The seats as a list of their own: a braced list of one json would be that json under clang.
json Room(int eid, std::vector<json> players, std::optional<int64_t> stamp = 100) {
  // The defaults describe a room owned by 1001, the same id the fixture's selfId hook returns, so
  // ownership holds without further setup.
  json j = {{"owner", 1001},
            {"eid", eid},
            {"no", 57},
            {"code", "ABC123"},
            {"room",
             {{"type", 1}, {"map_id", 9}, {"did", 3}, {"open", 2}, {"watch", 1}, {"limit", 4},
              {"name", "Morning row"}, {"duration", 1800}, {"distance", 2000}, {"password", "4321"}}},
            {"players", players}};
  // Passing nullopt leaves the key out altogether, which the parser treats differently from a
  // stamp of 0.
  if (stamp) j["timestamp"] = *stamp;
  return j;
}

json Seat(int uid, int type, int ready = 0) { return {{"uid", uid}, {"type", type}, {"ready", ready}}; }

// Gives each test a fresh manager, a temporary data directory and clocks it can move by hand. The
// hooks are static and two of them capture the fixture, so they must be installed and removed
// around every test.
class RowerRoomManagerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    RowerRoomManager::selfId = [] { return 1001u; };
    RowerRoomManager::localSeconds = [this] { return now; };
    RowerRoomManager::serverMs = [this] { return serverNow; };
  }
  void TearDown() override {
    // Clearing the hooks keeps a later test from calling a lambda whose fixture no longer exists.
    RowerRoomManager::selfId = nullptr;
    RowerRoomManager::localSeconds = nullptr;
    RowerRoomManager::serverMs = nullptr;
    testing::DataDirTest::TearDown();
  }
  // In seconds, while serverNow below is in milliseconds; mixing them up would shift a start time
  // by a factor of 1000.
  int64_t now = 1767225600;
  int64_t serverNow = 0;
  RowerRoomManager m;
};

// The steps share one manager, so the race id left by one step is the id the next is compared
// with; their order is part of the test.
TEST_F(RowerRoomManagerTest, StatusAnswersMoveTheStateByTheRaceId) {
  struct Step {
    const char* what;
    int eid;
    RowerRoomRoomState before, after;
  } steps[] = {
      {"no race yet", 0, RowerRoomRoomState::None, RowerRoomRoomState::WaitingStart},
      {"still none", 0, RowerRoomRoomState::WaitingStart, RowerRoomRoomState::WaitingStart},
      {"a new race", 88, RowerRoomRoomState::WaitingStart, RowerRoomRoomState::StartGame},
      {"ignored while starting", 0, RowerRoomRoomState::StartGame, RowerRoomRoomState::StartGame},
      {"the same race again while racing", 88, RowerRoomRoomState::Gaming, RowerRoomRoomState::WaitingStart},
      {"ignored while leaving", 99, RowerRoomRoomState::LeaveRoom, RowerRoomRoomState::LeaveRoom},
  };
  for (const auto& s : steps) {
    // Only the state is forced here; the race id carries over. The ignored step with id 0
    // therefore leaves 88 in place, and the following 88 counts as the same race.
    m.roomState = s.before;
    EXPECT_EQ(m.ParseRoomState(Room(s.eid, {Seat(1001, 1, 1)})), "") << s.what;
    EXPECT_EQ(m.roomState, s.after) << s.what;
  }
  // The last step offered 99 while leaving. Still finding 88 shows that the ignored answer was not
  // read into the room either.
  EXPECT_EQ(m.Eid(), 88);
  EXPECT_EQ(m.localStatusTime, now);
  EXPECT_EQ(RowerRoomManager::PrefsTimeStamp(), now);
}

TEST_F(RowerRoomManagerTest, MembersWatchersAndSettingsComeFromTheRoomAnswer) {
  // Five entries cover both groups: type 3 is the watcher, the other four are seated, including
  // the empty seat with uid 0.
  ASSERT_EQ(m.ParseRoomInfo(Room(0, {Seat(1001, 1, 1), Seat(2002, 3), Seat(3003, 2, 0), Seat(9001, 4, 1),
                                     Seat(0, 5)})),
            "");
  EXPECT_EQ(m.roomID, 57);
  EXPECT_EQ(m.houseownerID, 1001u);
  EXPECT_TRUE(m.IsHouseowner());
  EXPECT_TRUE(m.IsSelfParticipant());
  EXPECT_FALSE(m.IsWatchingPeople());
  ASSERT_EQ(m.watchingInfoList.size(), 1u);
  EXPECT_EQ(m.watchingInfoList[0].uid, 2002u);
  // The watcher is alone in its list but has order 1, its index in the full players array.
  EXPECT_EQ(m.watchingInfoList[0].order, 1);
  EXPECT_EQ(m.participantInfoDic.at(3003).order, 2);
  EXPECT_EQ(m.participantInfoDic.at(9001).memberType, RowerRoomMemberType::Machine);
  // Four rather than five, because 2002 went to the watchers; the uid 0 seat is included.
  EXPECT_EQ(m.participantInfoDic.size(), 4u);
  EXPECT_FALSE(m.IsReady());  // 3003 and the empty seat are not ready
  EXPECT_EQ(m.roomSettingInfo.code, "ABC123");
  EXPECT_EQ(m.roomSettingInfo.limit, 4);
  EXPECT_EQ(m.serverStatusTime, 100);
  // An answer without a time stamp keeps it; one with a smaller one replaces it.
  ASSERT_EQ(m.ParseRoomInfo(Room(0, {Seat(1001, 1, 1)}, std::nullopt)), "");
  EXPECT_EQ(m.serverStatusTime, 100);
  // With the single ready owner left, the earlier unready seats are gone: each answer replaces the
  // members instead of merging them.
  EXPECT_TRUE(m.IsReady());
  ASSERT_EQ(m.ParseRoomInfo(Room(0, {Seat(1001, 1, 1)}, 40)), "");
  EXPECT_EQ(m.serverStatusTime, 40);
  // Room number 57 followed by a createRoomIDTime of 0, joined as text and not added.
  EXPECT_EQ(m.VoiceRoomId(), "570");
}

// Builds a good room first, then feeds answers that each break in a different place. All carry id
// 6 and stamp 500, so a partial write would show against 5 and 100.
TEST_F(RowerRoomManagerTest, AnAnswerThatCannotBeReadLeavesTheRoomAsItWas) {
  ASSERT_EQ(m.ParseRoomInfo(Room(5, {Seat(1001, 1, 1), Seat(3003, 2, 1)})), "");
  json noRoom = Room(6, {Seat(1001, 1)}, 500);
  noRoom.erase("room");
  // Uid 3003 appears once seated and once watching, which checks that duplicates are caught across
  // the two groups.
  json twice = Room(6, {Seat(1001, 1), Seat(3003, 2), Seat(3003, 3)}, 500);
  // The second entry has no uid, so the failure comes after the top-level fields and the settings
  // were already read.
  json badSeat = Room(6, {Seat(1001, 1), {{"type", 2}}}, 500);
  for (const json& bad : {noRoom, twice, badSeat}) {
    EXPECT_NE(m.ParseRoomState(bad), "");
    EXPECT_EQ(m.Eid(), 5);
    EXPECT_EQ(m.serverStatusTime, 100);
    EXPECT_EQ(m.participantInfoDic.size(), 2u);
    EXPECT_EQ(m.roomSettingInfo.name, "Morning row");
    // The setup used ParseRoomInfo, which does not touch the state, so None here proves that the
    // failed status did not move it.
    EXPECT_EQ(m.roomState, RowerRoomRoomState::None);
  }
  // A race detail whose bank list is not decimal text keeps the detail too.
  json detail = {{"eid", 88}, {"name", "Race"}, {"duration", 1800}, {"distance", 2000}, {"start_at", 1767225700},
                 {"map_id", 9}, {"gvoice_node", "udp://n"}, {"left_side", {"1", "2"}}, {"right_side", {"3"}}};
  ASSERT_EQ(m.ParseMatchDetail(detail), "");
  EXPECT_EQ(m.detailInfo.left_side, (std::vector<int>{1, 2}));
  json badSide = detail;
  // The changed id makes a partial write visible: the bad right_side is the failure, and 88 must
  // survive it.
  badSide["eid"] = 89;
  badSide["right_side"] = {"x"};
  EXPECT_NE(m.ParseMatchDetail(badSide), "");
  EXPECT_EQ(m.detailInfo.eid, 88);
  // The race starts at start_at on the server clock.
  serverNow = 1767225700LL * 1000 - 1;
  // One millisecond before the start is still too early; adding 1 reaches start_at exactly, and
  // the comparison includes equality.
  EXPECT_FALSE(m.RowerRoomStart());
  serverNow += 1;
  EXPECT_TRUE(m.RowerRoomStart());
}

TEST_F(RowerRoomManagerTest, NamesAreCachedOnceAndTheResetClearsTheRoomAndItsKeys) {
  ASSERT_EQ(m.ParseMemberInfo(json::array({{{"username", "Ann"}, {"uid", 3003}, {"avatar", "a1"}}})), "");
  ASSERT_EQ(m.ParseMemberInfo(json::array({{{"username", "Bob"}, {"uid", 3003}, {"avatar", "b1"}}})), "");
  // The second answer names the same uid Bob, yet the first entry stays: the cache inserts and
  // does not update.
  EXPECT_EQ(m.memberInfos.at(3003).memberName, "Ann");
  ASSERT_EQ(m.ParseRoomState(Room(0, {Seat(1001, 1, 1)})), "");
  m.isKeepRowerRoom = true;
  // Puts non-zero values under both room keys, so the zeros checked after CleanData are a real
  // change.
  m.Recover(57, 88);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kRoomIdKey), 57);
  EXPECT_TRUE(m.CanRejoinRoom());
  // The clock moves to 599 s after the stamp and then to 600 s, the two sides of the rejoin limit.
  now += 599;
  EXPECT_TRUE(m.CanRejoinRoom());
  now += 1;
  EXPECT_FALSE(m.CanRejoinRoom());
  m.CleanData();
  EXPECT_EQ(m.roomState, RowerRoomRoomState::None);
  EXPECT_FALSE(m.isKeepRowerRoom);
  EXPECT_EQ(m.roomID, 0);
  EXPECT_TRUE(m.memberInfos.empty());
  EXPECT_EQ(m.detailInfo.gvoice_node, RowerRoomRaceDetail{}.gvoice_node);
  // The default of -1 tells a stored 0 from a missing key, so this passes only when the reset
  // really wrote the value.
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kRoomIdKey, -1), 0);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kEidKey, -1), 0);
  EXPECT_EQ(RowerRoomManager::PrefsTimeStamp(), 0);
  EXPECT_FALSE(m.CanRejoinRoom());
}

TEST_F(RowerRoomManagerTest, TheTimeStampKeepsWholeSecondsAndAnOldFloatIsStillRead) {
  // A present-day stamp is exact (a float would be off by up to 128 s).
  RowerRoomManager::UpdatePrefsTimeStamp(1767225601);
  EXPECT_EQ(RowerRoomManager::PrefsTimeStamp(), 1767225601);
  engine::KeyValueStore::Get().DeleteKey(RowerRoomManager::kTimeStampKey);
  engine::KeyValueStore::Get().SetFloat(RowerRoomManager::kTimeStampKey, 1024.0f);
  // 1024 is exact in single precision, so the comparison needs no tolerance.
  EXPECT_EQ(RowerRoomManager::PrefsTimeStamp(), 1024);
}

TEST_F(RowerRoomManagerTest, TheCrashRecordKeepsTheDetailAndTheParticipants) {
  ASSERT_EQ(m.ParseRoomInfo(Room(7, {Seat(1001, 1, 1), Seat(3003, 2, 1)})), "");
  m.detailInfo.distance = 2000;
  m.detailInfo.left_side = {4, 5};
  RowerRoomManager back;
  RowerRoomRaceDetail d;
  ASSERT_EQ(RestoreRowerRoomDetail(m.StoredDetail(), d), "");
  EXPECT_EQ(d.eid, 7);
  EXPECT_EQ(d.left_side, (std::vector<int>{4, 5}));
  // The second manager never saw the room answer; whatever it holds came through the stored JSON.
  ASSERT_EQ(back.RestoreParticipants(m.StoredParticipants()), "");
  EXPECT_EQ(back.participantInfoDic.size(), 2u);
  EXPECT_EQ(back.participantInfoDic.at(1001).memberType, RowerRoomMemberType::Houseowner);
  // The join body carries only what was typed, in field order.
  RoomJoin join{7, "", 0};
  // An empty password is still sent as a field, and the text comparison fixes the field order as
  // well.
  EXPECT_EQ(join.Body(), R"({"eid":7,"password":"","cmd":0})");
  RoomSettingBefore before;
  before.map_id = 9;
  before.did = 3;
  before.open = 2;
  before.watch = 1;
  before.limit = 4;
  // The type of 1 is the record's own default, since the test does not set it.
  EXPECT_EQ(before.Body(), R"({"type":1,"map_id":9,"did":3,"open":2,"watch":1,"limit":4})");
}

}  // namespace
}  // namespace quorin
