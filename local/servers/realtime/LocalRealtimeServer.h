// A real ENet server on 127.0.0.1 (ephemeral port) that speaks the real-time framing: the
// connect handshake (4103 with a token, or 4097), time sync (1001), heartbeat answers, states
// (257) echoed to the other handshaken peers in combined frames as soon as they arrive, an
// optional scripted crowd (LocalCrowd), and scripted messages.
//
//   testing::LocalRealtimeServer server;
//   ASSERT_TRUE(server.Start());
//   client.Config("127.0.0.1", server.Port());
//   server.SendToAll(Message::MSG_PUSH_POPUP, R"({"style":"kick"})");
//   server.Restart();                 // drops every peer (they see a disconnect), same port
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorin::testing {

class LocalCrowd;
class LocalRaceField;

// Any thread; the server runs on a thread of its own.
class LocalRealtimeServer {
 public:
  struct Received {
    int peer = 0;  // the server's number for the peer, from 1 in connection order
    int32_t msgno = 0;
    std::vector<uint8_t> payload;
    bool reliable = false;
    bool unsequenced = false;
    int64_t atMs = 0;  // the machine's UTC clock when it arrived
  };

  LocalRealtimeServer();
  ~LocalRealtimeServer();

  // Binds 127.0.0.1 on `port` (0: an ephemeral one) and starts serving. False on failure.
  bool Start(uint16_t port = 0);
  // Disconnects every peer at once (they are told), closes the host and stops the thread.
  void Stop();
  // Stop, then Start on the same port.
  bool Restart();
  uint16_t Port() const { return port_; }
  bool Running() const { return running_; }

  // The token a 4103 request must carry ({"token": ...}); default "local-token".
  void SetExpectedToken(std::string token);
  // Further tokens a 4103 request may carry (an account server's tokens); called on the
  // server's thread.
  void SetTokenCheck(std::function<bool(const std::string&)> check);
  // Status code answered to a 4103 with the right token (default 200; a wrong token gets 401).
  void SetConnectStatusCode(int code);
  // Asked for each connect request with a token the server would take; true refuses it as a
  // wrong one (401). None: nothing refused. Called on the server's thread, like a tap.
  void SetConnectRefusal(std::function<bool()> refuse);
  // Milliseconds added to the local UTC clock for the server time of 1001 replies.
  void SetServerTimeOffset(int64_t ms);
  // The clock of the 1001 replies in ms since 1970 (none: the local UTC clock); called on the
  // server's thread, so it must be safe to read there.
  void SetClock(std::function<int64_t()> clock);
  // The server's time now (ms since 1970): its clock with the offset, as its 1001 replies give it.
  int64_t ServerTime() const;
  // Replaces the whole reply body of a 1001 request (tests of unreadable replies); empty: normal.
  void SetSyncTimeReplyOverride(std::string body);
  // While on, the server keeps the link but answers nothing (no handshake, time or heartbeat
  // answers, no states passed on): a server that stopped answering.
  void SetSilent(bool on);
  // Echo received 257 states to the other handshaken peers (default on).
  void SetEchoStates(bool on);
  // A scripted crowd (none: nullptr): each state from a rider the crowd answers is followed by
  // the crowd's states of that state's server time, to that rider, in unsequenced combined frames.
  void SetCrowd(std::shared_ptr<const LocalCrowd> crowd);
  std::shared_ptr<const LocalCrowd> Crowd() const;
  // An organised race's riders (none: nullptr): each state of a rider of the race is followed by
  // the field's states of that state's server time, to that rider, as the crowd's are.
  void SetRaceField(std::shared_ptr<const LocalRaceField> field);
  std::shared_ptr<const LocalRaceField> RaceField() const;

  // Sees every message a handshaken client sends (peer from 1) and every scripted message sent
  // to all clients (peer 0), on the server's thread; none: nullptr.
  using Tap = std::function<void(int peer, int32_t msgno, const std::vector<uint8_t>& payload)>;
  void SetTap(Tap tap);
  // Further listeners beside the tap (each subsystem's stand-in answers its own messages); the
  // number returned removes it again. Called like the tap, on the server's thread.
  int AddTap(Tap tap);
  void RemoveTap(int id);

  // Scripted messages to every handshaken peer (or one peer by number), as single frames.
  void SendToAll(int32_t msgno, const std::string& payload, bool reliable = true);
  void SendTo(int peer, int32_t msgno, const std::string& payload, bool reliable = true);
  // A combined frame of entries (payloads 1-253 bytes) to every handshaken peer; unreliable
  // (unsequenced) as the server relays riders' states, or reliable. Taps see each entry. A list
  // handed over is moved along to the server's round, not copied.
  void SendCombinedToAll(std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries, bool reliable = true);
  // Raw packet bytes to every connected peer, handshake or not.
  void SendRawToAll(const std::vector<uint8_t>& bytes, bool reliable = true);

  // What was received from clients (heartbeat answers included), in arrival order: everything
  // up to `kKeptReceived` messages, past that at least the latest `kKeptReceived` (a long ride's
  // log stays bounded).
  static constexpr size_t kKeptReceived = 4096;
  std::vector<Received> ReceivedMessages() const;
  // How many messages of `msgno` were received in all, those no longer kept included.
  size_t CountReceived(int32_t msgno) const;
  // The tokens presented in 4103 requests (tests check what was sent, never log it).
  std::vector<std::string> PresentedTokens() const;
  // The token peer `peer` was let in with ("" before or without an accepted handshake).
  std::string PeerToken(int peer) const;
  int ConnectedPeers() const;
  int HandshakenPeers() const;
  // The datagrams the server has sent since it started, as ENet counts them (0 when stopped).
  uint64_t DatagramsSent() const;

 private:
  struct Impl;
  void Run();
  // One round under Impl::round: the commands, everything the socket holds, the answers sent.
  // Returns 0 when nothing moved, 1024 for a full round, otherwise above 0.
  int Round();
  // One round on this thread when the server runs and its thread is not in one; true when it
  // moved anything (SettleChecks::AddHelper).
  bool HelpRound();
  // Queues a command for the next round and sees it run (see the .cpp).
  void Post(std::function<void()> command);
  size_t RunCommands();

  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  uint16_t port_ = 0;
};

}  // namespace quorin::testing
