// The app's one ENet connection to the real-time server, run on a worker thread of its own:
// connect, handshake with ten time-sync exchanges, heartbeat answers, received messages handed
// to the main thread in batches (through MessageDispatcher) and queued frames sent. The worker
// sleeps on the ENet socket and a wake-up together: it services the host as soon as a packet
// arrives or the main thread queues a frame (and at least every 20 ms for ENet's own timers).
// While a scripted ride's frames wait for the answers of a server on this machine, they do the
// link's rounds themselves and the worker sleeps on its wake-up alone, unless the server said
// it sends a burst (WatchSockets) or the worker's last round received something.
//
//   EnetClientThread client;
//   client.SetStatusCallback([](EnetClientThread::LinkStatus s, const std::string& why) { ... });
//   client.Config("127.0.0.1", port);
//   client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"..."})")});
//   client.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromBytes(bytes));
//   client.Disconnect();   // the link-lost notice (number 0) follows on the main thread
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/realtime/FrameCodec.h"
#include "net/realtime/HandShaker.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/Protocol.h"
#include "shell/MessageHub.h"

namespace quorin::quorinnet {

// Hub message published on the main thread after every completed handshake (the first one
// and each one after a reconnect), asking the voice pages to rejoin their voice room.
struct GVoiceReConnect : HubMessage {};

// Every method: main thread. The worker reaches the main thread only through posted closures.
class EnetClientThread {
 public:
  // The server to connect to.
  struct IPPortData {
    std::string ip;  // host name or IPv4 address text ("::ffff:" mapped forms are used as IPv4)
    int32_t port = 0;
    // True when `other` exists and both fields are equal.
    bool EqualTo(const IPPortData* other) const {
      return other && other->ip == ip && other->port == port;
    }
  };

  // What the link is doing, reported through the status callback on the main thread.
  enum class LinkStatus {
    Idle,        // no worker
    Connecting,  // worker started, waiting for the ENet link
    LinkUp,      // ENet link up, handshake message sent
    Ready,       // handshake done: messages flow both ways
    Refused,     // the server refused the handshake: nothing queued is sent
    Lost,        // the worker ended (stop, server disconnect, time-out or error)
  };
  using StatusCallback = std::function<void(LinkStatus status, const std::string& detail)>;

  EnetClientThread();
  // Stops every worker and waits for each to release its ENet host; no notices follow.
  ~EnetClientThread();
  EnetClientThread(const EnetClientThread&) = delete;
  EnetClientThread& operator=(const EnetClientThread&) = delete;

  // Initialises ENet once for the process; false when ENet cannot start.
  static bool InitializeEnet();
  // Any thread: the workers of this process's links that sleep on their wake-up alone (while
  // frames wait for the answers of a server on this machine) wake and watch their sockets for a
  // while. For a local server about to send a burst, which a link's socket would not hold until
  // a frame took it.
  static void WatchSockets();

  // Stores the server for the next Connect.
  void Config(const std::string& ip, int32_t port);
  const IPPortData& loginIPPort() const { return loginIPPort_; }
  // Starts a new connection whose first message is `handshakeInfo` (in practice 4103 with the
  // server token). A running worker is stopped first and its end is not notified.
  void Connect(Protocol handshakeInfo);
  // Stops the running worker (its link-lost notice follows) and marks the server time unknown.
  void Disconnect();
  // Frames the stream and queues it, reliable or unsequenced, and wakes the worker; sent after
  // the handshake. Sent while the messages of a link's round are dispatched (by their handlers),
  // the frames are queued at once, in order, and put on the socket together once that dispatch
  // is over (a crowd's new riders ask for their profiles by the dozen in one run of states).
  // Returns the framing error (nothing is queued) for an oversized payload or a number outside
  // 1-65535 (0 is the local link-lost notice).
  FrameError SendEnetMessage(int32_t msgno, const PayloadStream& stream, bool reliable);
  // The same with the delivery class of the message number (Message::DeliveryOf).
  FrameError SendEnetMessage(int32_t msgno, const PayloadStream& stream);
  // Puts the queued frames on their way now: a round on this thread while frames wait for the
  // answers (and the worker is not in one), else the worker is woken to send them. Main thread.
  void SendQueued();
  // The running worker will not post its link-lost notice when it ends.
  void TempDisableDisconnectNotify();
  // The server peer's round trip as ENet measures it, ms; 0 without a link.
  float GetRoundTripTime() const;
  // ENet's time stamp (ms of ENet's clock) of the last packet from the server.
  uint32_t GetLastReceiveTime() const;
  // How long the link has been silent (ms of ENet's clock, the wall clock) at the worker's last
  // round; 0 without a link.
  uint32_t GetSilence() const;

  // The dispatcher that receives this client's messages (default MessageDispatcher::Instance()).
  void SetMessageDispatcher(MessageDispatcher* dispatcher);
  // The hub that receives GVoiceReConnect (default: the root state object's hub).
  void SetMessageHub(MessageHub* hub);
  // Status reports (main thread); replaces an earlier callback.
  void SetStatusCallback(StatusCallback callback);
  // The last status reported (Idle before any Connect).
  LinkStatus Status() const;
  static const char* StatusName(LinkStatus status);
  // True while a worker runs.
  bool IsRunning() const;
  // Frames queued and not yet fetched by the worker (reliable + unsequenced).
  size_t QueuedCount() const;
  // How many batches and notices the workers have posted to the main thread so far.
  uint64_t Arrivals() const;
  // Blocks until the count passes `seen` (something new waits in the main loop's queue: run a
  // frame to receive it) or `deadline`; true when it did. For callers that wait on the server
  // with the loop standing still.
  bool WaitForArrivals(uint64_t seen, std::chrono::steady_clock::time_point deadline) const;
  // Replaces the local UTC clock used by the time sync (tests).
  void SetClock(HandShaker::ClockFn clock);

  // The worker's treatment of a received 1001 after the handshake: updates the shared clock
  // record when faster; returns nothing for a calibration reply (duringCab) and otherwise the
  // message with the best pair so far. Other numbers come back unchanged. Returns false (with
  // `error`) for an unreadable body.
  static bool PreprocessTimeMsg(Protocol& p, int64_t now, std::optional<Protocol>& out,
                                std::string* error = nullptr);

  struct Worker;
  struct Shared;
  struct SendQueues;
  class WakeUp;

 private:
  void StopWorker(double waitSeconds, bool notify);
  void ReapRetired(bool wait);
  // One round of the running worker's link on this thread, when the link is up and the worker
  // is not in a round; true when it sent or received (SettleChecks::AddHelper). `sendOnly`: it
  // sends what is queued and reads nothing.
  bool HelpRound(bool sendOnly = false);

  IPPortData loginIPPort_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Worker> worker_;
  std::vector<std::shared_ptr<Worker>> retired_;
  int helper_ = 0;
};

}  // namespace quorin::quorinnet
