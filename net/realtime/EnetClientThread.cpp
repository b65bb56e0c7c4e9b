#include "net/realtime/EnetClientThread.h"
#include "net/realtime/EnetRoundEvents.h"
#include "net/realtime/LinkTraffic.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/SessionMessages.h"
#include "shell/GameController.h"

namespace quorin::quorinnet {

using engine::Log;
using engine::MainLoop;
using Bytes = std::vector<uint8_t>;

// Frames waiting for the worker: the main thread queues, the running worker takes them as soon as
// it is woken. `generation` names the worker that may take them (older workers are ending).
struct EnetClientThread::SendQueues {
  std::mutex m;
  std::deque<Bytes> reliable;
  std::deque<Bytes> unreliable;
  uint64_t generation = 0;
  // The link refused the handshake: the frames are kept for the next accepted one and are not
  // on their way meanwhile, so they are not counted in LinkTraffic::queued (a wait for the
  // answers would wait for them in vain).
  bool held = false;
  // Batches and notices the workers handed to the main thread so far (guarded by `m`).
  uint64_t arrivals = 0;
  std::condition_variable arrived;
};

// The worker's wake-up: an event counter it polls together with the ENet socket.
class EnetClientThread::WakeUp {
 public:
  WakeUp() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~WakeUp() {
    if (fd_ >= 0) close(fd_);
  }
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Any thread: the next (or current) wait returns at once. A signal not yet cleared stands
  // for the ones after it (one write per round of the worker, not one per queued frame).
  void Signal() {
    if (fd_ < 0 || pending_.exchange(true)) return;
    const uint64_t one = 1;
    if (write(fd_, &one, sizeof one) < 0 && errno != EAGAIN)
      Log::Warning("[ENET]: wake-up signal failed: ", std::strerror(errno));
  }
  // Worker, before it takes the queued frames: clears the signals seen so far.
  void Clear() {
    uint64_t count = 0;
    if (fd_ >= 0 && read(fd_, &count, sizeof count) < 0 && errno != EAGAIN)
      Log::Warning("[ENET]: wake-up read failed: ", std::strerror(errno));
    pending_.store(false);
  }

 private:
  int fd_;
  std::atomic<bool> pending_{false};
};

// Main-thread state shared with posted closures, so that a closure that runs after the client
// is gone finds `alive` false instead of a dangling client.
struct EnetClientThread::Shared {
  std::shared_ptr<SendQueues> queues = std::make_shared<SendQueues>();
  StatusCallback statusCallback;
  LinkStatus status = LinkStatus::Idle;
  uint64_t currentGeneration = 0;
  HandShaker::ClockFn clock = [] { return NetManager::GetTime(); };
  MessageDispatcher* dispatcher = &MessageDispatcher::Instance();
  MessageHub* hub = nullptr;  // null: the root state object's hub
  bool alive = true;
};

// One connection attempt and its thread. Fields under `m` are shared with the main thread.
struct EnetClientThread::Worker {
  uint64_t generation = 0;
  IPPortData target;
  Bytes handshakeFrame;
  int32_t handshakeMsgno = 0;
  HandShaker::ClockFn clock;
  HandShaker::ClockFn wireClock;  // the time-sync requests' clock
  std::shared_ptr<Shared> shared;  // only dereferenced inside closures run on the main thread
  std::shared_ptr<SendQueues> queues;
  WakeUp wake;
  std::atomic<bool> handshaking{false};  // counted in the process's links in handshake

  std::atomic<bool> stop{false};
  std::atomic<bool> disableNotify{false};
  std::atomic<float> rtt{0};
  std::atomic<uint32_t> lastReceive{0};
  std::atomic<uint32_t> silence{0};  // ms of ENet's clock since the last packet from the server

  // Held for a round on the link's host: by the worker, or by a frame that waits for the
  // answers while the worker is not in one. Guards `link`.
  std::mutex round;
  struct Link {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::optional<HandShaker> handShaker;  // until the handshake ends
    int64_t bestAppAt = 0;  // the app's clock at the arrival of the handshake's best reply
    bool refused = false;
    bool ended = false;  // stopped, lost or failed: the worker ends
    bool failed = false;
    std::string lostWhy = "stopped";
    uint32_t datagramsCounted = 0;  // the host's datagrams sent, as counted to LinkTraffic
  } link;

  std::mutex m;
  std::condition_variable cv;
  bool done = false;  // the thread has released its host and posted its last closure

  std::thread thread;
};

namespace {

bool g_enetReady = false;

void EndHandshake(EnetClientThread::Worker& w) {
  if (w.handshaking.exchange(false)) {
    LinkTraffic::handshaking.fetch_sub(1);
    engine::SettleChecks::Nudge();
  }
}
// The longest the worker waits without socket data or a wake-up: ENet's timers (pings every
// second, resends, time-outs) are serviced at least this often.
constexpr int kServiceIntervalMs = 20;
// Events taken in one round before the received batch is handed on and queued frames are sent.
constexpr int kMaxEventsPerRound = 1024;

// PreprocessTimeMsg with two clocks: the round trip measured at `now` on the clock the request's
// `localTime` came from (the machine's UTC clock), the pair's local time `appNow` read at the
// same moment on the app's local clock (the same clock but in a simulated ride).
bool PreprocessOnClocks(Protocol& p, int64_t now, int64_t appNow, std::optional<Protocol>& out, std::string* error) {
  out.reset();
  if (p.msgno != Message::MSG_SYNC_TIME) {
    out = std::move(p);
    return true;
  }
  sync_messages::SyncTimeMsg msg;
  std::string err;
  if (!p.stream || !sync_messages::SyncTimeMsg::FromJson(p.stream->ToText(), msg, &err)) {
    if (error) *error = "time-sync reply unreadable: " + err;
    return false;
  }
  const float rtt = static_cast<float>(now - msg.localTime);
  NetworkInfo::Values info;
  bool faster = false;
  NetworkInfo::Update([&](NetworkInfo::Values& v) {
    if (rtt < v.delay) {
      v.delay = rtt;
      v.server_time_cache = msg.serverTime + (now - msg.localTime) / 2;
      v.local_time_cache = appNow;
      faster = true;
    }
    info = v;
  });
  if (faster) {
    msg.__delay = rtt;
    Log::Warning("TIME SYNCED RUNING: ", rtt);
  }
  if (msg.duringCab) return true;
  msg.__serverTime = info.server_time_cache;
  msg.__localTime = info.local_time_cache;
  out = Protocol{p.msgno, PayloadStream::FromText(msg.ToJson())};
  return true;
}

// Whether the time-sync result `best` was stamped at or after `wireAt` (the machine's clock).
bool StampedSince(const std::optional<Protocol>& best, int64_t wireAt) {
  sync_messages::SyncTimeMsg msg;
  return best && best->stream && sync_messages::SyncTimeMsg::FromJson(best->stream->ToText(), msg) &&
         msg.__localTime >= wireAt;
}

// The handshake's best time-sync result with its `__localTime` (the machine's clock at that
// reply's arrival) replaced by `appAt`, the app's local clock read at the same arrival.
Protocol OntoAppClock(const Protocol& best, int64_t appAt) {
  sync_messages::SyncTimeMsg msg;
  if (!best.stream || !sync_messages::SyncTimeMsg::FromJson(best.stream->ToText(), msg)) return best;
  msg.__localTime = appAt;
  return Protocol{best.msgno, PayloadStream::FromText(msg.ToJson())};
}

// Counts a closure just posted for the main thread and wakes whoever waits for one.
void NoteArrival(const std::shared_ptr<EnetClientThread::Worker>& w) {
  {
    std::lock_guard lock(w->queues->m);
    ++w->queues->arrivals;
  }
  w->queues->arrived.notify_all();
}

void PostStatus(const std::shared_ptr<EnetClientThread::Worker>& w, EnetClientThread::LinkStatus status,
                std::string detail) {
  MainLoop::Post([shared = w->shared, gen = w->generation, status, detail = std::move(detail)] {
    if (!shared->alive || gen != shared->currentGeneration) return;
    shared->status = status;
    if (shared->statusCallback) {
      auto callback = shared->statusCallback;
      callback(status, detail);
    }
  });
  if (w->queues) NoteArrival(w);
}

// What a round hands to the main thread, in order: single messages, and combined frames whole
// (their entries are read while they are dispatched, borrowing the frame's bytes).
using Handover = std::variant<Protocol, FrameCodec::CombinedFrame>;

// The dispatches of the links' rounds under way (main thread): the clients whose handlers queued
// frames meanwhile send them once the outermost one ends.
struct DispatchRun {
  int depth = 0;
  // Each client once, with its shared state (a client gone meanwhile has it no longer alive).
  std::vector<std::pair<std::shared_ptr<EnetClientThread::Shared>, EnetClientThread*>> owed;
};
DispatchRun& Run() {
  static DispatchRun run;
  return run;
}

// Counts one dispatch under way while it lives; the outermost one's end sends what was queued.
struct InDispatch {
  InDispatch() { ++Run().depth; }
  ~InDispatch() {
    DispatchRun& run = Run();
    if (--run.depth > 0) return;
    // A client's send may queue more (never while no dispatch runs): taken in turns.
    while (!run.owed.empty()) {
      auto owed = std::move(run.owed);
      run.owed.clear();
      for (auto& [shared, client] : owed)
        if (shared->alive) client->SendQueued();
    }
  }
  InDispatch(const InDispatch&) = delete;
  InDispatch& operator=(const InDispatch&) = delete;
};

void PostDispatch(const std::shared_ptr<EnetClientThread::Worker>& w, std::vector<Handover> batch) {
  MainLoop::Post([shared = w->shared, batch = std::move(batch)]() mutable {
    if (!shared->alive) return;
    const InDispatch running;
    MessageDispatcher& d = *shared->dispatcher;
    for (Handover& item : batch) {
      if (auto* p = std::get_if<Protocol>(&item)) {
        d.DispatchOneMessage(*p);
        continue;
      }
      FrameCodec::ForEachEntry(std::get<1>(item), [&d](int32_t msgno, PayloadStream& stream) {
        // Number 0 is the local link-lost notice; the server cannot send it (told on arrival).
        if (msgno != Message::MSG_CONNECTION_CLOSED) d.Dispatch(msgno, &stream);
      });
    }
  });
  NoteArrival(w);
}

// Publishes GVoiceReConnect on the main thread (a completed handshake).
void PostVoiceReconnect(const std::shared_ptr<EnetClientThread::Worker>& w) {
  MainLoop::Post([shared = w->shared] {
    if (!shared->alive) return;
    MessageHub* hub = shared->hub;
    if (!hub && GameController::manager) hub = &GameController::manager->tinyMsgHub;
    if (!hub) return;
    GVoiceReConnect m;
    m.sender = shared.get();
    hub->Publish(m);
  });
}

// After a refused handshake: the queued frames, while `w` is still the client's running
// worker, are kept but no longer counted as on their way (SendQueues::held).
void HoldQueued(EnetClientThread::Worker& w) {
  auto& q = *w.queues;
  std::lock_guard lock(q.m);
  if (q.held || q.generation != w.generation) return;
  q.held = true;
  LinkTraffic::queued.fetch_sub(static_cast<int64_t>(q.reliable.size() + q.unreliable.size()));
}

// Takes every queued frame when `w` is still the client's running worker; they stay counted as
// queued until the caller has sent them.
bool TakeQueued(EnetClientThread::Worker& w, std::vector<Bytes>& reliable, std::vector<Bytes>& unreliable) {
  auto& q = *w.queues;
  std::lock_guard lock(q.m);
  if (w.stop || q.generation != w.generation) return false;
  if (q.reliable.empty() && q.unreliable.empty()) return false;
  reliable.assign(std::make_move_iterator(q.reliable.begin()), std::make_move_iterator(q.reliable.end()));
  unreliable.assign(std::make_move_iterator(q.unreliable.begin()), std::make_move_iterator(q.unreliable.end()));
  q.reliable.clear();
  q.unreliable.clear();
  return true;
}

// The workers asleep on their wake-up alone (see SleepsOnWakeUpAlone), for WatchSockets.
struct Sleepers {
  std::mutex m;
  std::vector<EnetClientThread::Worker*> list;
};
Sleepers& SleepingWorkers() {
  static Sleepers* s = new Sleepers;  // never destroyed: workers may end after the statics
  return *s;
}

// How long the workers told of a burst watch their sockets: well past its last datagram.
constexpr auto kBurstWatch = std::chrono::milliseconds(20);
// Until when (steady clock ticks) every worker watches its socket whatever the frames do.
std::atomic<int64_t> g_watchUntil{0};
bool Watching() { return g_watchUntil.load() > std::chrono::steady_clock::now().time_since_epoch().count(); }

// Blocks until the socket has data (unless `onlyWakeUp`), the main thread signals, or
// `timeoutMs` pass (ENet's own timers: pings, resends and time-outs run at each service). A
// frame that waits for the answers does the rounds itself meanwhile (EnetClientThread::HelpRound):
// nothing is looked for here. False (with why) when the wait itself failed.
bool WaitForWork(ENetHost* host, EnetClientThread::Worker& w, bool onlyWakeUp, int timeoutMs, std::string* why) {
  pollfd fds[2] = {{host->socket, POLLIN, 0}, {w.wake.fd(), POLLIN, 0}};
  int rc = 0;
  if (onlyWakeUp) {
    Sleepers& sleepers = SleepingWorkers();
    {
      std::lock_guard lock(sleepers.m);
      sleepers.list.push_back(&w);
    }
    // A burst announced since the decision is watched for at once.
    rc = w.stop || Watching() ? 0 : ::poll(fds + 1, 1, timeoutMs);
    {
      std::lock_guard lock(sleepers.m);
      std::erase(sleepers.list, &w);
    }
  } else {
    rc = w.stop ? 0 : ::poll(fds, 2, timeoutMs);
  }
  if (rc < 0 && errno != EINTR) {
    *why = std::string("poll failed: ") + std::strerror(errno);
    return false;
  }
  if (rc > 0 && (fds[1].revents & POLLIN)) w.wake.Clear();
  return true;
}

void SendFrame(ENetPeer* peer, const Bytes& frame, uint32_t flags) {
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
  if (!packet) return;
  if (enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
  else LinkTraffic::clientSent.fetch_add(1);
}

// Sends every queued frame on `peer` (reliable ones first, as queued); false with none.
bool SendTaken(EnetClientThread::Worker& w, ENetPeer* peer) {
  std::vector<Bytes> reliable, unreliable;
  if (!TakeQueued(w, reliable, unreliable)) return false;
  for (const Bytes& f : reliable) SendFrame(peer, f, ENET_PACKET_FLAG_RELIABLE);
  for (const Bytes& f : unreliable) SendFrame(peer, f, ENET_PACKET_FLAG_UNSEQUENCED);
  // Queued until counted as sent: no moment shows a frame neither queued nor sent.
  LinkTraffic::queued.fetch_sub(static_cast<int64_t>(reliable.size() + unreliable.size()));
  return true;
}

// Resolves `ip` to an IPv4 address ("::ffff:" mapped text is taken as the IPv4 it holds).
bool Resolve(const std::string& ip, int32_t port, ENetAddress& address, std::string& text, std::string& error) {
  if (port <= 0 || port > 65535) {
    error = "port " + std::to_string(port) + " out of range";
    return false;
  }
  std::string host = ip;
  if (host.rfind("::ffff:", 0) == 0) host = host.substr(7);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    error = "name look-up of " + ip + " failed: " + gai_strerror(rc);
    return false;
  }
  in_addr addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr, buf, sizeof buf);
  text = buf;
  address.host = addr.s_addr;
  address.port = static_cast<enet_uint16>(port);
  return true;
}

// Whether `address` (network order) is on this machine's loopback, 127.0.0.0/8.
bool IsLoopback(const ENetAddress& address) { return (ntohl(address.host) >> 24) == 127; }

// Whether the worker may sleep on its wake-up alone, leaving what comes on the socket to the
// frames: while they wait for the answers they do the rounds of a link whose server is on this
// machine (its traffic is what the waits count, so a packet on its way keeps a frame waiting and
// helping until it is taken). A packet to a sleeping worker's socket would otherwise wake it for
// nothing: the sender pays for that wake-up, and the woken worker then contends with the frame
// for the round. Not while told of a server's burst, which the socket would not hold. Under
// `round`.
bool SleepsOnWakeUpAlone(const EnetClientThread::Worker::Link& l) {
  return engine::SettleChecks::FramesAwaitAnswers() && l.host && l.peer && !l.ended && !l.handShaker &&
         !l.refused && IsLoopback(l.peer->address) && !Watching();
}

// Counts the datagrams the link's host sent since the last count (after each call that sends).
void CountSent(EnetClientThread::Worker::Link& l) {
  if (l.host) LinkTraffic::CountDatagrams(l.host->totalSentPackets, l.datagramsCounted);
}

// One round on the link's host: everything the socket holds now, handed to the main thread,
// then the queued frames sent. Under the worker's `round`, on its thread or on a frame's that
// waits for the answers. Ends the link (`ended`) on a disconnect or a stop; throws on errors.
struct RoundDone {
  int events = 0;
  bool traffic = false;  // sent or received
};
RoundDone LinkRound(const std::shared_ptr<EnetClientThread::Worker>& w) {
  using LinkStatus = EnetClientThread::LinkStatus;
  EnetClientThread::Worker::Link& l = w->link;
  ENetHost* host = l.host;
  ENetPeer* peer = l.peer;
  auto sendNow = [&](const Bytes& frame) { SendFrame(peer, frame, ENET_PACKET_FLAG_RELIABLE); };
  std::vector<Handover> batch;
  bool linkLost = false;
  bool reportReady = false;
  ENetEvent event;
  int rc = 0;
  // Everything the socket holds now, without waiting; the wait is the worker's, on the socket
  // and the wake-up together.
  int events = 0;
  uint64_t received = 0;  // counted once what they brought is handed on
  bool counted = false;   // frames sent this round
  EnetRoundEvents roundEvents(host);
  while (events < kMaxEventsPerRound && (rc = roundEvents.Next(&event)) > 0) {
    ++events;
    switch (event.type) {
      case ENET_EVENT_TYPE_DISCONNECT:
        Log::Info("[ENET]: Recv Disconnect from ENET");
        linkLost = true;
        l.lostWhy = l.handShaker ? "the server ended the link during the handshake" : "the server ended the link";
        break;
      case ENET_EVENT_TYPE_CONNECT:
        Log::Info("[ENET]: Send Login ", w->handshakeMsgno);
        enet_peer_ping_interval(peer, 1000);
        sendNow(w->handshakeFrame);
        PostStatus(w, LinkStatus::LinkUp, "");
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        ++received;
        auto data = std::make_shared<const Bytes>(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        size_t numberedZero = 0;
        if (auto frame = FrameCodec::ReadCombinedFrame(data, &numberedZero)) {
          if (l.handShaker) break;
          // Number 0 is the local link-lost notice; the server cannot send it.
          for (size_t i = 0; i < numberedZero; ++i) Log::Warning("[ENET]: dropped a message numbered 0 from the server");
          batch.push_back(std::move(*frame));
          break;
        }
        auto p = FrameCodec::DataToProtocol(data, [&](const Bytes& frame) {
          SendFrame(event.peer, frame, ENET_PACKET_FLAG_RELIABLE);
        });
        if (!p) break;
        if (p->msgno == Message::MSG_CONNECTION_CLOSED) {
          Log::Warning("[ENET]: dropped a message numbered 0 from the server");
          break;
        }
        if (l.handShaker) {
          std::string err;
          const bool timeSync = p->msgno == Message::MSG_SYNC_TIME;
          const int64_t wireAt = timeSync ? w->wireClock() : 0, appAt = timeSync ? w->clock() : 0;
          if (!l.handShaker->HandleProtocol(*p, &err)) throw std::runtime_error(err);
          // This reply became the best one: its pair was stamped (on the machine's clock) now.
          if (timeSync && StampedSince(l.handShaker->timeSyncProtocol, wireAt)) l.bestAppAt = appAt;
          if (l.handShaker->status == HandShaker::Status::Success) {
            batch.clear();
            if (l.handShaker->timeSyncProtocol) batch.push_back(OntoAppClock(*l.handShaker->timeSyncProtocol, l.bestAppAt));
            batch.push_back(*l.handShaker->responseProtocol);
            l.handShaker.reset();
            PostVoiceReconnect(w);
            reportReady = true;
            EndHandshake(*w);
          } else if (l.handShaker->status == HandShaker::Status::Failed) {
            batch.clear();
            std::vector<Handover> reply{*l.handShaker->responseProtocol};
            PostDispatch(w, std::move(reply));
            l.handShaker.reset();
            l.refused = true;
            HoldQueued(*w);
            Log::Warning("[ENET]: handshake refused; queued messages are kept and not sent");
            PostStatus(w, LinkStatus::Refused, "the server refused the handshake");
            EndHandshake(*w);
          }
        } else {
          std::optional<Protocol> out;
          std::string err;
          if (!PreprocessOnClocks(*p, w->wireClock(), w->clock(), out, &err)) throw std::runtime_error(err);
          if (out) batch.push_back(std::move(*out));
        }
        break;
      }
      default:
        break;
    }
  }
  if (rc < 0) throw std::runtime_error("ENet service failed");
  w->rtt = static_cast<float>(peer->roundTripTime);
  w->lastReceive = peer->lastReceiveTime;
  const uint32_t serviced = host->serviceTime, heard = peer->lastReceiveTime;
  w->silence = serviced >= heard ? serviced - heard : 0;

  if (received > 0 && (l.handShaker || linkLost || w->stop)) LinkTraffic::clientReceived.fetch_add(received);
  if (w->stop) {
    Log::Info("[ENET]: DisconnectNow ");
    enet_peer_disconnect_now(peer, 0);
    l.peer = nullptr;
    l.ended = true;
    return {events, true};
  }
  if (linkLost) {
    l.peer = nullptr;
    l.ended = true;
    return {events, true};
  }
  if (!l.handShaker) {
    if (!batch.empty()) PostDispatch(w, std::move(batch));
    if (reportReady) PostStatus(w, LinkStatus::Ready, "");
    if (received > 0) LinkTraffic::clientReceived.fetch_add(received);
    if (!l.refused) counted = SendTaken(*w, peer);
  }
  enet_host_flush(host);
  if (counted || received > 0) engine::SettleChecks::Nudge();
  return {events, counted || received > 0};
}

// A round that sends what is queued and reads nothing, for a frame's sends while the frames
// wait for the answers: the frames' help reads the socket when they wait for what comes back
// (a read now would mostly find nothing, a system call for each send). Under `round`, on a
// link past its handshake.
bool SendRound(EnetClientThread::Worker& w) {
  EnetClientThread::Worker::Link& l = w.link;
  if (!SendTaken(w, l.peer)) return false;
  enet_host_flush(l.host);
  CountSent(l);
  engine::SettleChecks::Nudge();
  return true;
}

// LinkRound with its errors ending the link (the worker then posts why). Under `round`.
RoundDone GuardedRound(const std::shared_ptr<EnetClientThread::Worker>& w) {
  EnetClientThread::Worker::Link& l = w->link;
  RoundDone done{0, true};
  try {
    done = LinkRound(w);
  } catch (const std::exception& e) {
    l.failed = true;
    l.lostWhy = e.what();
    Log::Error("[ENET]: deal msg exception  ", e.what());
    if (l.peer) enet_peer_disconnect_now(l.peer, 0);
    l.peer = nullptr;
    l.ended = true;
  }
  CountSent(l);
  return done;
}

void RunWorker(std::shared_ptr<EnetClientThread::Worker> w) {
  using LinkStatus = EnetClientThread::LinkStatus;
  EnetClientThread::Worker::Link& l = w->link;
  ENetHost* host = nullptr;  // this thread's copy: made and freed here only
  pthread_setname_np(pthread_self(), "rt-link");  // told apart in profiles and `top -H`
  try {
    std::lock_guard round(w->round);
    host = l.host = enet_host_create(nullptr, 1, 0, 0, 0);
    if (!host) throw std::runtime_error("cannot create the ENet client host");
    l.datagramsCounted = host->totalSentPackets;
    Log::Info("[ENET] ip configured ", w->target.ip);
    ENetAddress address{};
    std::string addressText, error;
    if (!Resolve(w->target.ip, w->target.port, address, addressText, error)) throw std::runtime_error(error);
    Log::Info("[ENET] ip is ", addressText, ", ", w->target.port);
    // A server on this machine takes datagrams of ENet's largest size (the loopback carries
    // far larger ones whole): a second of a crowd's states and its map report then goes in a
    // third of the datagrams, each a system call on either side. The peer takes the size the
    // connect proposes (a peer takes its host's size when it is reset); the packets and their
    // order are the same.
    if (IsLoopback(address)) {
      host->mtu = ENET_PROTOCOL_MAXIMUM_MTU;
      for (size_t i = 0; i < host->peerCount; ++i) enet_peer_reset(&host->peers[i]);
    }
    l.peer = enet_host_connect(host, &address, 1, 0);
    if (!l.peer) throw std::runtime_error("no peer for the connection");
    enet_peer_timeout(l.peer, 5, 15000, 30000);
    ENetPeer* peer = l.peer;
    l.handShaker.emplace([peer](const Bytes& frame) { SendFrame(peer, frame, ENET_PACKET_FLAG_RELIABLE); },
                         w->wireClock);
  } catch (const std::exception& e) {
    l.failed = true;
    l.lostWhy = e.what();
    l.ended = true;
    Log::Error("[ENET]: deal msg exception  ", e.what());
  }
  while (true) {
    RoundDone done;
    bool onlyWakeUp = false;
    {
      std::lock_guard round(w->round);
      if (l.ended) break;
      done = GuardedRound(w);
      if (l.ended) break;
      onlyWakeUp = SleepsOnWakeUpAlone(l);
    }
    // A full round leaves events in ENet's queues that the socket no longer shows.
    std::string why;
    if (done.events < kMaxEventsPerRound && !WaitForWork(host, *w, onlyWakeUp, kServiceIntervalMs, &why)) {
      std::lock_guard round(w->round);
      l.failed = true;
      l.lostWhy = why;
      Log::Error("[ENET]: deal msg exception  ", why);
      if (l.peer) enet_peer_disconnect_now(l.peer, 0);
      CountSent(l);
      l.peer = nullptr;
      l.ended = true;
      break;
    }
  }
  {
    std::lock_guard round(w->round);
    if (l.host) enet_host_destroy(l.host);
    l.host = nullptr;
    l.peer = nullptr;
    l.handShaker.reset();
  }
  EndHandshake(*w);

  if (!w->disableNotify) {
    PostDispatch(w, std::vector<Handover>{Protocol{Message::MSG_CONNECTION_CLOSED, std::nullopt}});
    PostStatus(w, LinkStatus::Lost, l.failed ? "error: " + l.lostWhy : l.lostWhy);
  }
  std::lock_guard lock(w->m);
  w->done = true;
  w->cv.notify_all();
}

}  // namespace

void EnetClientThread::WatchSockets() {
  if (Watching()) return;
  g_watchUntil.store((std::chrono::steady_clock::now() + kBurstWatch).time_since_epoch().count());
  Sleepers& sleepers = SleepingWorkers();
  std::lock_guard lock(sleepers.m);
  for (Worker* w : sleepers.list) w->wake.Signal();
}

bool EnetClientThread::InitializeEnet() {
  static std::once_flag once;
  std::call_once(once, [] { g_enetReady = enet_initialize() == 0; });
  return g_enetReady;
}

EnetClientThread::EnetClientThread() : shared_(std::make_shared<Shared>()) {
  InitializeEnet();
  helper_ = engine::SettleChecks::AddHelper([this] { return HelpRound(); });
}

bool EnetClientThread::HelpRound(bool sendOnly) {
  const std::shared_ptr<Worker> w = worker_;
  if (!w) return false;
  std::unique_lock round(w->round, std::try_to_lock);
  if (!round) return false;  // the worker is in a round: its end nudges the waiting frame
  const Worker::Link& l = w->link;
  if (!l.host || !l.peer || l.ended || l.handShaker || l.refused) return false;
  if (sendOnly) return SendRound(*w);
  const RoundDone done = GuardedRound(w);
  if (l.ended || done.events >= kMaxEventsPerRound) w->wake.Signal();  // the worker ends it, or goes on
  return done.traffic;
}

EnetClientThread::~EnetClientThread() {
  engine::SettleChecks::RemoveHelper(helper_);
  shared_->alive = false;
  {
    std::lock_guard lock(shared_->queues->m);  // frames never sent now
    if (!shared_->queues->held)
      LinkTraffic::queued.fetch_sub(static_cast<int64_t>(shared_->queues->reliable.size() + shared_->queues->unreliable.size()));
    shared_->queues->reliable.clear();
    shared_->queues->unreliable.clear();
  }
  if (worker_) retired_.push_back(std::move(worker_));
  for (auto& w : retired_) {
    w->disableNotify = true;
    w->stop = true;
    w->wake.Signal();
    {
      std::lock_guard lock(w->m);
      w->cv.notify_all();
    }
  }
  ReapRetired(/*wait=*/true);
}

void EnetClientThread::Config(const std::string& ip, int32_t port) { loginIPPort_ = IPPortData{ip, port}; }

void EnetClientThread::StopWorker(double waitSeconds, bool notify) {
  if (!worker_) return;
  // While frames wait for the answers, the local server leaves its socket to them and may not
  // have taken what the link sent last: its round goes first, or ENet would drop those packets
  // when it reads the link's disconnect in the same pass.
  if (engine::SettleChecks::FramesAwaitAnswers()) engine::SettleChecks::Help();
  auto w = std::move(worker_);
  if (!notify) w->disableNotify = true;
  w->stop = true;
  w->wake.Signal();
  std::unique_lock lock(w->m);
  w->cv.notify_all();
  bool finished = w->cv.wait_for(lock, std::chrono::duration<double>(waitSeconds), [&] { return w->done; });
  lock.unlock();
  if (finished) {
    if (w->thread.joinable()) w->thread.join();
  } else {
    // Still inside a blocking call (name look-up): it ends on its own with its own host;
    // joined later, never killed.
    Log::Warning("[ENET]: worker still ending; it will be joined later");
    retired_.push_back(std::move(w));
  }
}

void EnetClientThread::ReapRetired(bool wait) {
  for (auto it = retired_.begin(); it != retired_.end();) {
    bool finished;
    {
      std::lock_guard lock((*it)->m);
      finished = (*it)->done;
    }
    if (finished || wait) {
      if ((*it)->thread.joinable()) (*it)->thread.join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

void EnetClientThread::Connect(Protocol handshakeInfo) {
  StopWorker(0.05, /*notify=*/false);
  ReapRetired(false);
  auto w = std::make_shared<Worker>();
  w->generation = ++shared_->currentGeneration;
  {
    auto& q = *shared_->queues;
    std::lock_guard lock(q.m);
    q.generation = w->generation;
    if (std::exchange(q.held, false))  // on their way again, after this handshake
      LinkTraffic::queued.fetch_add(static_cast<int64_t>(q.reliable.size() + q.unreliable.size()));
  }
  w->queues = shared_->queues;
  if (!w->wake.ok()) Log::Warning("[ENET]: no wake-up event (", std::strerror(errno), "); frames go out each service");
  w->target = loginIPPort_;
  w->handshakeMsgno = handshakeInfo.msgno;
  w->clock = shared_->clock;
  if (auto wire = LinkTraffic::wireClock.load()) w->wireClock = wire;
  else w->wireClock = [] { return NetManager::GetTime(); };
  w->shared = shared_;
  const PayloadStream empty;
  if (FrameCodec::CreateEnetMessage(handshakeInfo.msgno, handshakeInfo.stream ? *handshakeInfo.stream : empty,
                                    w->handshakeFrame) != FrameError::None) {
    Log::Error("[ENET]: handshake message ", handshakeInfo.msgno, " cannot be framed; not connecting");
    PostStatus(w, LinkStatus::Lost, "error: handshake message cannot be framed");
    return;
  }
  if (!InitializeEnet()) {
    PostStatus(w, LinkStatus::Lost, "error: ENet did not initialise");
    return;
  }
  PostStatus(w, LinkStatus::Connecting, loginIPPort_.ip + ":" + std::to_string(loginIPPort_.port));
  w->handshaking = true;
  LinkTraffic::handshaking.fetch_add(1);
  w->thread = std::thread(RunWorker, w);
  worker_ = std::move(w);
}

void EnetClientThread::Disconnect() {
  Log::Info("[ENET]: INVOKE DISCONNECT");
  StopWorker(1.0, /*notify=*/true);
  ReapRetired(false);
  NetworkInfo::SetServerTime(-1);
}

FrameError EnetClientThread::SendEnetMessage(int32_t msgno, const PayloadStream& stream, bool reliable) {
  Bytes frame;
  // Number 0 is local only: the peer drops it, so it is never framed for sending.
  FrameError err = msgno == Message::MSG_CONNECTION_CLOSED ? FrameError::MessageNumberOutOfRange
                                                           : FrameCodec::CreateEnetMessage(msgno, stream, frame);
  if (err != FrameError::None) {
    Log::Error("[ENET]: message ", msgno, " of ", stream.Size(), " bytes cannot be framed; not sent");
    return err;
  }
  {
    std::lock_guard lock(shared_->queues->m);
    (reliable ? shared_->queues->reliable : shared_->queues->unreliable).push_back(std::move(frame));
    if (!shared_->queues->held) LinkTraffic::queued.fetch_add(1);
  }
  // A time sync's round trip is timed on the ride's clock as its echo comes back: the next
  // frame waits for the echo, as it does for everything without an answer window.
  if (msgno == Message::MSG_SYNC_TIME) engine::SettleChecks::NoteAskedAtOnce();
  else engine::SettleChecks::NoteAsked();
  // Sent by a handler of the messages of a round: sent with the others it sends once their
  // dispatch is over.
  if (DispatchRun& run = Run(); run.depth > 0) {
    const bool owed = std::any_of(run.owed.begin(), run.owed.end(), [this](const auto& o) { return o.second == this && o.first == shared_; });
    if (!owed) run.owed.emplace_back(shared_, this);
    return FrameError::None;
  }
  SendQueued();
  return FrameError::None;
}

void EnetClientThread::SendQueued() {
  // While frames wait for the answers, the frame sends at once on the link's socket when the
  // worker is not in a round, rather than waking it to.
  if (worker_ && !(engine::SettleChecks::FramesAwaitAnswers() && HelpRound(/*sendOnly=*/true))) worker_->wake.Signal();
}

FrameError EnetClientThread::SendEnetMessage(int32_t msgno, const PayloadStream& stream) {
  return SendEnetMessage(msgno, stream, Message::DeliveryOf(msgno) != Delivery::Unsequenced);
}

void EnetClientThread::TempDisableDisconnectNotify() {
  if (worker_) worker_->disableNotify = true;
}

float EnetClientThread::GetRoundTripTime() const { return worker_ ? worker_->rtt.load() : 0.0f; }

uint32_t EnetClientThread::GetLastReceiveTime() const { return worker_ ? worker_->lastReceive.load() : 0; }

uint32_t EnetClientThread::GetSilence() const { return worker_ ? worker_->silence.load() : 0; }

void EnetClientThread::SetMessageDispatcher(MessageDispatcher* dispatcher) {
  shared_->dispatcher = dispatcher ? dispatcher : &MessageDispatcher::Instance();
}

void EnetClientThread::SetMessageHub(MessageHub* hub) { shared_->hub = hub; }

void EnetClientThread::SetStatusCallback(StatusCallback callback) { shared_->statusCallback = std::move(callback); }

EnetClientThread::LinkStatus EnetClientThread::Status() const { return shared_->status; }

const char* EnetClientThread::StatusName(LinkStatus status) {
  switch (status) {
    case LinkStatus::Idle: return "Idle";
    case LinkStatus::Connecting: return "Connecting";
    case LinkStatus::LinkUp: return "LinkUp";
    case LinkStatus::Ready: return "Ready";
    case LinkStatus::Refused: return "Refused";
    case LinkStatus::Lost: return "Lost";
  }
  return "Unknown";
}

bool EnetClientThread::IsRunning() const {
  if (!worker_) return false;
  std::lock_guard lock(worker_->m);
  return !worker_->done;
}

size_t EnetClientThread::QueuedCount() const {
  std::lock_guard lock(shared_->queues->m);
  return shared_->queues->reliable.size() + shared_->queues->unreliable.size();
}

uint64_t EnetClientThread::Arrivals() const {
  std::lock_guard lock(shared_->queues->m);
  return shared_->queues->arrivals;
}

bool EnetClientThread::WaitForArrivals(uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
  auto& q = *shared_->queues;
  std::unique_lock lock(q.m);
  return q.arrived.wait_until(lock, deadline, [&] { return q.arrivals != seen; });
}

void EnetClientThread::SetClock(HandShaker::ClockFn clock) { shared_->clock = std::move(clock); }

bool EnetClientThread::PreprocessTimeMsg(Protocol& p, int64_t now, std::optional<Protocol>& out, std::string* error) {
  return PreprocessOnClocks(p, now, now, out, error);
}

}  // namespace quorin::quorinnet
