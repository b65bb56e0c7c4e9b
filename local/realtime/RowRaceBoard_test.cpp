// The local server's rowing race through real sockets: each state of a race client is answered
// with the scripted rowers' own states on the client's water, a watcher is left out of the
// race's positions, and profile requests for scripted rowers are answered.
#include "local/realtime/RowRaceBoard.h"

#include <gtest/gtest.h>

#include <map>

#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "testing/EngineTest.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::testing {
namespace {

using quorinnet::Message;
using quorinnet::PayloadStream;

// Race start in server milliseconds. It lies well above zero so that a state can also be dated
// before the start, as the first step at 40 000 does.
constexpr int64_t kStart = 50'000;

// Runs a board on a real server with one client link and sorts what the client receives into one
// vector per message kind. The handlers only append, so a test sends something, turns the loop
// until a vector grows, and then reads it.
class RowRaceBoardTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(server.Start());
    board = std::make_unique<RowRaceBoard>(server);
    board->SetRace(95001, 500, kStart);
    // At 5 m/s this rower needs 100 s for the 500 m, which puts a state at 200 s well past the
    // finish.
    board->AddRower({2001, "Rower 2001", 2, 5.0f, 30});
    dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [this](int32_t, PayloadStream* s) {
      proto::MsgRidingState m;
      if (s && m.ParseFromString(s->ReadAllText())) states.push_back(m);
    });
    dispatcher.SetDispatcher(Message::MSG_NEAR_BY_PLAYER, [this](int32_t, PayloadStream* s) {
      proto::MsgUserPositionsMessage m;
      if (s && m.ParseFromString(s->ReadAllText())) lists.push_back(m);
    });
    dispatcher.SetDispatcher(Message::MSG_REQUEST_PROFILE, [this](int32_t, PayloadStream* s) {
      proto::Profiles m;
      if (s && m.ParseFromString(s->ReadAllText())) profiles.push_back(m);
    });
    link.SetMessageDispatcher(&dispatcher);
    link.Config("127.0.0.1", server.Port());
    link.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
    ASSERT_TRUE(loop().RunUntil([&] { return link.Status() == quorinnet::EnetClientThread::LinkStatus::Ready; }, 5));
  }
  void TearDown() override {
    // The board holds a reference to the server, so it goes while the server is still running.
    board.reset();
    server.Stop();
    EngineTest::TearDown();
  }
  // A state of rider 7 in the rowing race (mode 15) `total` metres from a start 120 m into road 3.
  void Own(uint32_t total, int64_t ms, bool watching = false) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(7);
    s.set_totaldistance(total);
    // The symbol packs the mode into the top byte and the race id into the bits below; the same id
    // was given to SetRace.
    s.set_symbol(15u << 24 | 95001u);
    proto::SetRoadInfo(s, 3, 1, 3, 1);
    proto::SetDistance(s, 120.0 + total);
    proto::SetOffset(s, 21.5);
    proto::SetServerTime(s, ms);
    if (watching) proto::SetZeroSpeed(s, true);
    link.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(s.SerializeAsString()));
  }

  LocalRealtimeServer server;
  std::unique_ptr<RowRaceBoard> board;
  quorinnet::EnetClientThread link;
  quorinnet::MessageDispatcher dispatcher;
  std::vector<proto::MsgRidingState> states;
  std::vector<proto::MsgUserPositionsMessage> lists;
  std::vector<proto::Profiles> profiles;
};

TEST_F(RowRaceBoardTest, ScriptedRowersRowOnTheClientsWaterHeldUntilTheStart) {
  // The expected place is the client's own road place plus the lead of the scripted boat. At 20 s
  // the boat has rowed 100 m and the client 90 m, so it lies at 120 + 90 + 10 = 220; at 200 s it
  // is capped at 500 m against 400 m, giving 520 + 100 = 620.
  struct Step {
    int64_t ms;
    uint32_t own;
    double road;   // the scripted boat's place on the road
    bool locked;
    double speed;
  } steps[] = {
      {kStart - 10'000, 0, 120, true, 0},
      {kStart + 20'000, 90, 220, false, 5},
      {kStart + 200'000, 400, 620, false, 0},  // past the line: stopped at 500 m
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ms);
    // Counted before sending, so the wait ends on the answer to this step and not on one left from
    // the step before.
    const size_t before = states.size();
    Own(s.own, s.ms);
    ASSERT_TRUE(loop().RunUntil([&] { return states.size() > before; }, 5));
    const proto::MsgRidingState& st = states.back();
    EXPECT_EQ(st.id(), 2001u);
    EXPECT_EQ(proto::GetServerTime(st), s.ms);
    EXPECT_NEAR(proto::GetDistance(st), s.road, 0.01);
    EXPECT_EQ(proto::IsLockingSpeed(st), s.locked);
    EXPECT_NEAR(proto::GetSpeed(st), s.speed, 0.01);
    EXPECT_FALSE(proto::IsZeroSpeed(st)) << "a scripted rower races";
    EXPECT_EQ(proto::GetCurRoadInfo(st).first, 3u);
    EXPECT_EQ(st.symbol(), 15u << 24 | 95001u);
  }
  EXPECT_EQ(states.back().totaldistance(), 500u);
  // Strokes go on counting after the finish: 200 s at 30 a minute make 100, while the 100 s of
  // rowing would give 50.
  EXPECT_EQ(states.back().elevation(), 100u) << "30 strokes a minute for 200 s";
}

TEST_F(RowRaceBoardTest, AWatcherIsNotInTheRacesPositionsAndGetsTheRowersProfiles) {
  Own(0, kStart + 5'000, /*watching=*/true);
  ASSERT_TRUE(loop().RunUntil([&] { return !lists.empty(); }, 5));
  // The one entry is the scripted rower; rider 7 is absent because its state carried zero speed.
  ASSERT_EQ(lists[0].positions_size(), 1);
  EXPECT_EQ(lists[0].positions(0).id(), 2001u);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001,4040]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return !profiles.empty(); }, 5));
  ASSERT_EQ(profiles[0].profiles_size(), 1);
  EXPECT_EQ(profiles[0].profiles(0).username(), "Rower 2001");
  // Unknown rowers and unreadable requests get no answer.
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[4040]})"));
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText("not json"));
  // A list goes out once per second of server time, so this state is dated a second later. The
  // list it brings serves as the marker that the two requests before it had their turn, which lets
  // the test check for absent replies without a fixed delay.
  Own(0, kStart + 6'000, true);
  ASSERT_TRUE(loop().RunUntil([&] { return lists.size() >= 2; }, 5));
  EXPECT_EQ(board->ProfileReplies(), 1u);
  EXPECT_EQ(profiles.size(), 1u);
}

}  // namespace
}  // namespace quorin::testing
