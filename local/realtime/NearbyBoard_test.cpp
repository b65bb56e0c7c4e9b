// The local server's boards through real sockets: nearby lists in ridden order once a server
// second, leaders with the rider's place, profile answers, and a silent board.
#include "local/realtime/NearbyBoard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/LinkTraffic.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "testing/EngineTest.h"
#include "local/servers/realtime/LocalCrowd.h"
#include "local/servers/realtime/LocalRaceField.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::testing {
namespace {

using quorinnet::Message;
using quorinnet::PayloadStream;

class NearbyBoardTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(server.Start());
    board = std::make_unique<NearbyBoard>(server);
    dispatcher.SetDispatcher(Message::MSG_NEAR_BY_PLAYER, [this](int32_t, PayloadStream* s) {
      proto::MsgUserPositionsMessage m;
      if (s && m.ParseFromString(s->ReadAllText())) lists.push_back(m);
    });
    dispatcher.SetDispatcher(Message::MSG_TOP_RANK, [this](int32_t, PayloadStream* s) {
      proto::MsgTopRankMessage m;
      if (s && m.ParseFromString(s->ReadAllText())) tops.push_back(m);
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
    board.reset();
    server.Stop();
    EngineTest::TearDown();
  }
  static std::string State(uint32_t id, uint32_t total, int64_t ms) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(id);
    s.set_totaldistance(total);
    s.set_power(200);
    proto::SetServerTime(s, ms);
    return s.SerializeAsString();
  }
  void Own(uint32_t total, int64_t ms) {
    link.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(State(7, total, ms)));
  }

  LocalRealtimeServer server;
  std::unique_ptr<NearbyBoard> board;
  quorinnet::EnetClientThread link;
  quorinnet::MessageDispatcher dispatcher;
  std::vector<proto::MsgUserPositionsMessage> lists;
  std::vector<proto::MsgTopRankMessage> tops;
  std::vector<proto::Profiles> profiles;
};

TEST_F(NearbyBoardTest, ARiderGetsTheBoardOnceASecondFarthestFirst) {
  // Two scripted riders pass through the server, then the rider's own states.
  server.SendToAll(Message::MSG_RIDING_INFO_SYNC, State(2001, 300, 10'000), false);
  server.SendToAll(Message::MSG_RIDING_INFO_SYNC, State(2002, 100, 10'000), false);
  // The server takes its posted sends before the packets of its next round: the scripted
  // riders are on the board before the rider's own state arrives.
  ASSERT_TRUE(loop().RunUntil([] { return quorinnet::LinkTraffic::serverCommands.load() == 0; }, 5));
  Own(200, 10'100);
  ASSERT_TRUE(loop().RunUntil([&] { return !lists.empty() && !tops.empty(); }, 5));
  Own(210, 10'600);  // the same server second: no second list
  Own(220, 11'000);
  ASSERT_TRUE(loop().RunUntil([&] { return lists.size() >= 2; }, 5));
  ASSERT_EQ(lists.size(), 2u);
  const auto& first = lists[0];
  ASSERT_EQ(first.positions_size(), 3);
  EXPECT_EQ(first.positions(0).id(), 2001u);
  EXPECT_EQ(first.positions(1).id(), 7u);
  EXPECT_EQ(first.positions(2).id(), 2002u);
  EXPECT_EQ(first.onlineusersnum(), 3u);
  EXPECT_EQ(first.servertimesec(), 10u);
  EXPECT_EQ(lists[1].positions(1).totaldistance(), 220u);
  EXPECT_EQ(tops[0].thirdranks_size(), 3);
  EXPECT_EQ(tops[0].myrank().rank(), 2u);
  // Riders the board has not heard of for 5 s leave it.
  Own(230, 16'000);
  ASSERT_TRUE(loop().RunUntil([&] { return lists.size() >= 3; }, 5));
  ASSERT_EQ(lists[2].positions_size(), 1);
  EXPECT_EQ(lists[2].positions(0).id(), 7u);
}

TEST_F(NearbyBoardTest, ProfilesAreAnsweredAndASilentBoardSendsNothing) {
  board->SetProfile(2001, "Rider 2001", 71.5f);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001,2002]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return !profiles.empty(); }, 5));
  ASSERT_EQ(profiles[0].profiles_size(), 1);  // only the known one
  EXPECT_EQ(profiles[0].profiles(0).username(), "Rider 2001");
  EXPECT_EQ(profiles[0].profiles(0).weight(), 715);
  // Unreadable requests are dropped.
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText("not json"));
  board->SetSilent(true);
  Own(100, 20'000);
  Own(110, 21'000);
  // A profile answer after the states arrives after any list those states would have brought.
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return profiles.size() >= 2; }, 5));
  EXPECT_TRUE(lists.empty());
  EXPECT_EQ(board->ListsSent(), 0u);
  EXPECT_EQ(board->ProfileReplies(), 2u);
}

// A rider of a race gets the race's riders from the server where they are at the state's time:
// their states, and their places on the nearby list and the leaders among the board's riders;
// a rider of another activity gets neither.
TEST_F(NearbyBoardTest, ARaceRiderGetsTheRacesRidersWhereTheyAre) {
  constexpr uint32_t kRace = (4u << 24) | 7001;
  LocalRaceField::Plan plan;
  plan.symbol = kRace;
  plan.riders = [] { return std::vector<LocalRaceField::Rider>{{2001, "Rider 2001", 10, 1.5f, 70}}; };
  plan.course = {{1, true, 100}, {2, true, 20}};
  plan.startMs = [] { return int64_t{100'000}; };
  server.SetRaceField(std::make_shared<const LocalRaceField>(plan));
  std::vector<proto::MsgRidingState> states;
  dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [&](int32_t, PayloadStream* s) {
    proto::MsgRidingState st;
    if (s && st.ParseFromString(s->ReadAllText())) states.push_back(st);
  });
  auto send = [&](uint32_t symbol, int64_t ms) {
    proto::MsgRidingState st;
    st.ParseFromString(State(7, 40, ms));
    st.set_symbol(symbol);
    link.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(st.SerializeAsString()));
  };
  // 30 s into the race its rider has ridden 300 m: 60 m into the second lap of the loop.
  send(kRace, 130'000);
  ASSERT_TRUE(loop().RunUntil([&] { return !states.empty() && !lists.empty() && !tops.empty(); }, 5));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].id(), 2001u);
  EXPECT_EQ(proto::GetServerTime(states[0]), 130'000);
  EXPECT_EQ(states[0].totaldistance(), 300u);
  EXPECT_NEAR(proto::GetDistance(states[0]), 60, 0.01);
  ASSERT_EQ(lists[0].positions_size(), 2);
  EXPECT_EQ(lists[0].positions(0).id(), 2001u);
  EXPECT_EQ(lists[0].positions(1).id(), 7u);
  EXPECT_EQ(lists[0].onlineusersnum(), 2u);
  EXPECT_EQ(tops[0].myrank().rank(), 2u);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return !profiles.empty(); }, 5));
  EXPECT_EQ(profiles[0].profiles(0).username(), "Rider 2001");
  // A free ride's state: the board alone.
  send(2u << 24, 132'000);
  ASSERT_TRUE(loop().RunUntil([&] { return lists.size() >= 2; }, 5));
  ASSERT_EQ(lists[1].positions_size(), 1);
  EXPECT_EQ(states.size(), 1u);
  server.SetRaceField(nullptr);
}

// The server's scripted crowd has profiles of its own; a profile the board was given wins.
TEST_F(NearbyBoardTest, TheCrowdsRidersProfilesAreAnswered) {
  LocalCrowd::Plan plan;
  plan.count = 10;
  plan.courses = {{{1, true, 100}}};
  server.SetCrowd(std::make_shared<const LocalCrowd>(plan));
  board->SetProfile(100003, "Named rider", 66);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE,
                       PayloadStream::FromText(R"({"uids":[100002,100003,100011,2002]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return !profiles.empty(); }, 5));
  ASSERT_EQ(profiles[0].profiles_size(), 2);  // not past the crowd's last rider, nor an unknown one
  EXPECT_EQ(profiles[0].profiles(0).username(), "Crowd 100002");
  EXPECT_EQ(profiles[0].profiles(1).username(), "Named rider");
  server.SetCrowd(nullptr);
}

TEST_F(NearbyBoardTest, FurtherListenersHearMessagesBesideTheBoard) {
  std::atomic<int> heard{0}, heardAfterRemoval{0};
  int id = server.AddTap([&](int peer, int32_t msgno, const std::vector<uint8_t>&) {
    if (peer != 0 && msgno == Message::MSG_REQUEST_PROFILE) ++heard;
  });
  server.AddTap([&](int peer, int32_t msgno, const std::vector<uint8_t>&) {
    if (peer != 0 && msgno == Message::MSG_REQUEST_PROFILE) ++heardAfterRemoval;
  });
  board->SetProfile(2001, "Rider 2001", 70.f);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return !profiles.empty(); }, 5));  // the board still answers
  EXPECT_EQ(heard.load(), 1);
  server.RemoveTap(id);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return profiles.size() >= 2; }, 5));
  EXPECT_EQ(heard.load(), 1);
  EXPECT_EQ(heardAfterRemoval.load(), 2);
}

TEST_F(NearbyBoardTest, AListenerRemovedDuringItsCallIsLetGoOnlyOnceTheCallHasEnded) {
  // The owner frees what the listener reads right after removing it, so the removal must wait
  // for a call already under way on the server's thread, and no call may start after it.
  std::mutex m;
  std::condition_variable cv;
  bool inCall = false, release = false;
  std::atomic<int> callsAfterRemoval{0};
  std::atomic<bool> removed{false};
  int id = server.AddTap([&](int peer, int32_t msgno, const std::vector<uint8_t>&) {
    if (removed) ++callsAfterRemoval;
    if (peer == 0 || msgno != Message::MSG_REQUEST_PROFILE) return;
    std::unique_lock lock(m);
    inCall = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  board->SetProfile(2001, "Rider 2001", 70.f);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001]})"));
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return inCall; }));
  }
  std::atomic<bool> removalReturned{false};
  std::thread remover([&] {
    server.RemoveTap(id);
    removed = true;
    removalReturned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(removalReturned.load()) << "the listener was let go while its call went on";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  remover.join();
  EXPECT_TRUE(removalReturned.load());
  server.SendToAll(Message::MSG_RIDING_INFO_SYNC, State(2001, 300, 10'000), false);
  link.SendEnetMessage(Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(R"({"uids":[2001]})"));
  ASSERT_TRUE(loop().RunUntil([&] { return profiles.size() >= 2; }, 5));  // the server goes on
  EXPECT_EQ(callsAfterRemoval.load(), 0);
}

}  // namespace
}  // namespace quorin::testing
