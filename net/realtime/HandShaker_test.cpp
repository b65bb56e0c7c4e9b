/*
 * Tests the handshake without a network: Harness stands in for the connection, collecting each
 * request HandShaker sends and supplying its clock, so round trips are exact numbers. Tests feed a
 * connect or login reply first, then answer the collected requests one by one and look at `status`
 * and the kept protocols. The last test leaves HandShaker aside and checks how EnetClientThread
 * treats time-sync messages on their own. Both sides write the process-wide NetworkInfo, which the
 * fixture resets around each test.
 */
#include "net/realtime/HandShaker.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/Message.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/SessionMessages.h"

namespace quorin::quorinnet {
namespace {

using sync_messages::SyncTimeMsg;

// A handshake whose sent frames and clock the test controls.
struct Harness {
  int64_t now = 1'000'000;
  std::vector<SyncTimeMsg> requests;
  // Both lambdas hold `this`, so a Harness must stay where it was built: a copy's handshake would
  // still write to the first one's `requests`.
  HandShaker hs{[this](const std::vector<uint8_t>& frame) {
                  // The number sits in bytes 2 and 3, high byte first (1001 is 3 * 256 + 233), and
                  // the JSON body starts at byte 4.
                  EXPECT_EQ(frame[2] << 8 | frame[3], Message::MSG_SYNC_TIME);
                  SyncTimeMsg m;
                  EXPECT_TRUE(SyncTimeMsg::FromJson(std::string(frame.begin() + 4, frame.end()), m));
                  requests.push_back(m);
                },
                [this] { return now; }};

  bool Feed(int32_t msgno, const std::string& body) {
    // `p` is gone once this returns, so what tests read from `responseProtocol` later is what the
    // handshake kept for itself.
    Protocol p{msgno, PayloadStream::FromText(body)};
    return hs.HandleProtocol(p);
  }
  // Answers the last request `rtt` ms after it left, with server time `serverTime`.
  void Answer(int64_t rtt, int64_t serverTime) {
    // Needs a request already sent: back() on an empty vector is undefined.
    SyncTimeMsg reply = requests.back();
    reply.serverTime = serverTime;
    now = reply.localTime + rtt;
    // ASSERT_TRUE works only in a void function and leaves just this one; the calling test goes
    // on.
    ASSERT_TRUE(Feed(Message::MSG_SYNC_TIME, reply.ToJson()));
  }
};

class HandShakerTest : public ::testing::Test {
 protected:
  void SetUp() override { NetworkInfo::Reset(); }
  void TearDown() override { NetworkInfo::Reset(); }
};

TEST_F(HandShakerTest, TenExchangesKeepTheShortestRoundTrip) {
  Harness h;
  h.Feed(Message::MSG_CONNECT_ENET, R"({"statusCode":200})");
  EXPECT_EQ(h.hs.status, HandShaker::Status::Login);
  ASSERT_EQ(h.requests.size(), 1u);
  EXPECT_EQ(h.requests[0].serverTime, -1);
  EXPECT_EQ(h.requests[0].localTime, 1'000'000);

  // The fifth, 40, must win: 80, 60 and 40 each beat what came before, while the second 60 and the
  // second 40 only tie and are passed over.
  const int64_t rtts[] = {80, 60, 60, 90, 40, 40, 70, 55, 45, 100};
  int64_t fifthArrival = 0, fifthServer = 0;
  for (int i = 0; i < 10; ++i) {
    // Checked before each of the ten replies, so success can come with the tenth only.
    ASSERT_NE(h.hs.status, HandShaker::Status::Success);
    const int64_t serverTime = 5'000'000 + i * 1000;
    h.Answer(rtts[i], serverTime);
    if (i == 4) fifthArrival = h.now, fifthServer = serverTime;
    h.now += 7;  // the next request leaves a little later
  }
  EXPECT_EQ(h.hs.status, HandShaker::Status::Success);
  EXPECT_EQ(h.requests.size(), 10u);  // one after the connect reply, one after each reply but the last
  ASSERT_TRUE(h.hs.timeSyncProtocol);
  SyncTimeMsg best;
  ASSERT_TRUE(SyncTimeMsg::FromJson(h.hs.timeSyncProtocol->stream->ToText(), best));
  EXPECT_FLOAT_EQ(best.__delay, 40);
  // Tells the two 40 ms replies apart: the fifth arrives at 1'000'330 (80 + 60 + 60 + 90 + 40
  // after the start), the sixth 40 ms later.
  EXPECT_EQ(best.__localTime, fifthArrival);
  // Half of the 40 ms round trip on top of the fifth reply's 5'004'000.
  EXPECT_EQ(best.__serverTime, fifthServer + 20);
  EXPECT_FLOAT_EQ(NetworkInfo::Delay(), 40);
  EXPECT_EQ(h.hs.responseProtocol->msgno, Message::MSG_CONNECT_ENET);
  EXPECT_EQ(h.hs.responseProtocol->stream->ReadAllText(), R"({"statusCode":200})");
}

TEST_F(HandShakerTest, RefusedAndUnreadableReplies) {
  {
    Harness h;
    h.Feed(Message::MSG_CONNECT_ENET, R"({"statusCode":500})");
    EXPECT_EQ(h.hs.status, HandShaker::Status::Failed);
    EXPECT_TRUE(h.requests.empty());
    // A refusal that can be read is kept as it came, so the server's own code reaches the reader.
    EXPECT_EQ(h.hs.responseProtocol->stream->ToText(), R"({"statusCode":500})");
  }
  {
    Harness h;
    h.Feed(Message::MSG_CONNECT_ENET, "{not json");
    EXPECT_EQ(h.hs.status, HandShaker::Status::Failed);
    EXPECT_EQ(h.hs.responseProtocol->msgno, Message::MSG_CONNECT_ENET);
    EXPECT_FALSE(h.hs.responseProtocol->stream);
  }
  {
    Harness h;
    // Valid JSON with a code of the wrong type: unlike a 4103 reply, a failed login is replaced by
    // a readable message with code 0.
    h.Feed(Message::MSG_LOGIN, R"({"statusCode":"x"})");
    EXPECT_EQ(h.hs.status, HandShaker::Status::Failed);
    auto reply = nlohmann::json::parse(h.hs.responseProtocol->stream->ToText());
    EXPECT_EQ(reply["statusCode"], 0);
    EXPECT_EQ(reply["message"], "Your network connection failed!");
  }
  {
    Harness h;  // a sign-in reply accepted
    h.Feed(Message::MSG_LOGIN, R"({"statusCode":200,"message":"ok"})");
    EXPECT_EQ(h.hs.status, HandShaker::Status::Login);
    EXPECT_EQ(h.requests.size(), 1u);
  }
  {
    Harness h;  // other messages do not move the handshake
    // The body is not JSON, so parsing it would have failed the handshake; the status shows the
    // number was checked first.
    h.Feed(Message::MSG_RIDING_INFO_SYNC, "xx");
    EXPECT_EQ(h.hs.status, HandShaker::Status::UnStart);
    h.Feed(Message::MSG_CONNECT_ENET, R"({"statusCode":200})");
    h.Feed(Message::MSG_PUSH_POPUP, "{}");
    // A message of another number during the series does not use up an exchange.
    EXPECT_EQ(h.hs.syncTimes, 10);
    EXPECT_FALSE(h.Feed(Message::MSG_SYNC_TIME, "garbage"));  // unreadable: the link ends
  }
}

TEST_F(HandShakerTest, ConnectReplyIsNotLoggedWhole) {
  engine::Log::StartCapture();
  Harness h;
  h.Feed(Message::MSG_CONNECT_ENET, R"({"statusCode":200,"token":"secret-123"})");
  EXPECT_FALSE(engine::Log::CapturedContains("secret-123"));
  // Also proves that the capture was running, without which the check above would pass on an empty
  // log.
  EXPECT_TRUE(engine::Log::CapturedContains("[ENET]: Handshake status is Login"));
  engine::Log::StopCapture();
}

TEST_F(HandShakerTest, TimeSyncAfterTheHandshake) {
  // The same starting bound that Accept sets, so the 30 ms reply below can be the best.
  NetworkInfo::SetDelay(9999);
  SyncTimeMsg reply;
  reply.localTime = 1000;
  reply.serverTime = 50'000;
  reply.duringCab = true;
  Protocol p{Message::MSG_SYNC_TIME, PayloadStream::FromText(reply.ToJson())};
  std::optional<Protocol> out;
  ASSERT_TRUE(EnetClientThread::PreprocessTimeMsg(p, 1030, out));
  EXPECT_FALSE(out);  // a calibration reply is swallowed
  auto info = NetworkInfo::Get();
  EXPECT_FLOAT_EQ(info.delay, 30);
  // 1030 - 1000 is a 30 ms round trip; half of it is added to 50'000.
  EXPECT_EQ(info.server_time_cache, 50'015);
  EXPECT_EQ(info.local_time_cache, 1030);

  reply.duringCab = false;
  reply.serverTime = 60'000;
  Protocol slower{Message::MSG_SYNC_TIME, PayloadStream::FromText(reply.ToJson())};
  // This one took 100 ms and by itself would give 60'050.
  ASSERT_TRUE(EnetClientThread::PreprocessTimeMsg(slower, 1100, out));
  ASSERT_TRUE(out);
  SyncTimeMsg handed;
  ASSERT_TRUE(SyncTimeMsg::FromJson(out->stream->ToText(), handed));
  EXPECT_EQ(handed.__serverTime, 50'015);  // the best pair of the series, not this slower reply
  EXPECT_EQ(handed.__localTime, 1030);

  // Other numbers come through with their own number, and the time passed in does not matter to
  // them.
  Protocol other{Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText("ab")};
  ASSERT_TRUE(EnetClientThread::PreprocessTimeMsg(other, 0, out));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->msgno, Message::MSG_RIDING_INFO_SYNC);
  Protocol bad{Message::MSG_SYNC_TIME, PayloadStream::FromText("[")};
  EXPECT_FALSE(EnetClientThread::PreprocessTimeMsg(bad, 0, out));
}

}  // namespace
}  // namespace quorin::quorinnet
