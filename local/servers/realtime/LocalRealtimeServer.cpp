#include "local/servers/realtime/LocalRealtimeServer.h"

#include <enet/enet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/SettleChecks.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/EnetRoundEvents.h"
#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/SessionMessages.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "local/servers/realtime/LocalCrowd.h"
#include "local/servers/realtime/LocalRaceField.h"
#include "net/realtime/LinkTraffic.h"

namespace quorin::testing {

using quorinnet::FrameCodec;
using quorinnet::Message;
using Bytes = std::vector<uint8_t>;

// The longest the server sleeps without a packet or a command (ENet's own timers).
constexpr int kServiceIntervalMs = 20;
// Packets on their way to the links before those on this machine are told of a burst: more
// than a second of company's traffic, far fewer than a field's or a crowd's second of states.
constexpr uint64_t kBurstPackets = 32;
using quorinnet::LinkTraffic;

struct LocalRealtimeServer::Impl {
  struct Peer {
    int id = 0;
    bool handshaken = false;
    int64_t miniMapSecond = -1;  // the server second of the last mini-map report sent
    int64_t fieldMs = -1;        // the server time of the last answer with a race's riders
  };

  ENetHost* host = nullptr;       // under `round` once running
  std::map<ENetPeer*, Peer> peers;  // under `round`
  // The crowd's moment of the answer being sent, its lists kept from one to the next; under
  // `round`.
  LocalCrowd::Moment crowdMoment;
  int nextPeerId = 1;

  // Held while listeners and the token check are called, from taking their copies to the last
  // call: one removed or replaced is never called once RemoveTap/SetTap/SetTokenCheck has
  // returned (they capture objects their owners free next). Taken before `m`; recursive so that
  // a listener may add or remove listeners from its own call.
  std::recursive_mutex tapCalls;
  mutable std::mutex m;  // guards everything below
  std::string token = "local-token";
  std::function<bool(const std::string&)> tokenCheck;  // none: only `token` is accepted
  std::function<bool()> refusal;  // none: a good token is taken
  int connectCode = 200;
  int64_t timeOffset = 0;
  std::function<int64_t()> clock;  // the server's clock (none: the local UTC clock)
  std::string syncOverride;
  bool echo = true;
  bool silent = false;  // received packets are kept, never answered or passed on
  std::vector<std::function<void()>> commands;
  std::shared_ptr<const LocalCrowd> crowd;
  std::shared_ptr<const LocalRaceField> raceField;  // an organised race's riders
  LocalRealtimeServer::Tap tap;
  std::map<int, LocalRealtimeServer::Tap> taps;
  int nextTap = 1;
  // The tap and the further listeners, in that order: a list made anew whenever one is set,
  // added or removed (never changed in place), so that a round or a send holds it while it
  // calls them without copying each listener. Under the lock.
  using TapList = std::vector<LocalRealtimeServer::Tap>;
  std::shared_ptr<const TapList> tapList = std::make_shared<const TapList>();
  void ListTaps() {
    auto all = std::make_shared<TapList>();
    if (tap) all->push_back(tap);
    for (auto& [id, t] : taps) all->push_back(t);
    tapList = std::move(all);
  }
  std::shared_ptr<const TapList> Taps() const { return tapList; }
  std::vector<Received> received;
  std::map<int32_t, size_t> receivedCounts;  // every message received, by number
  std::vector<std::string> tokens;
  std::map<int, std::string> peerTokens;  // by peer number, under the lock
  int connected = 0, handshaken = 0;

  int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);  // the server thread polls it with the socket
  ~Impl() {
    if (wakeFd >= 0) close(wakeFd);
  }

  void Wake() const {
    const uint64_t one = 1;
    if (wakeFd >= 0 && write(wakeFd, &one, sizeof one) < 0) {
      // Full counter: the server is awake anyway.
    }
  }
  // Sleeps until a packet arrives, a command is posted or `ms` pass. A frame that waits for
  // the answers does the rounds itself meanwhile (HelpRound): nothing is looked for here.
  // While frames wait for the answers and no link is in its handshake (which its own worker
  // drives), the frames do the rounds for what comes on the socket too (a packet on its way
  // keeps them waiting and helping until it is taken), so the server sleeps on its command
  // wake-up alone: a packet to a sleeping server's socket would wake it for nothing, the sender
  // paying for that wake-up and the woken thread then contending with the frame for the round.
  // Not with a crowd, whose answers to each state (the states of the riders around, the map's
  // report) are worth working out here while the frames before the answers go on.
  void Wait(int ms, const std::atomic<bool>& stop) const {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {host->socket, POLLIN, 0}};
    bool onlyWakeUp =
        engine::SettleChecks::FramesAwaitAnswers() && quorinnet::LinkTraffic::handshaking.load() == 0;
    if (onlyWakeUp) {
      std::lock_guard lock(m);
      onlyWakeUp = !crowd;
    }
    int rc = stop ? 0 : ::poll(fds, onlyWakeUp ? 1 : 2, ms);
    if (rc > 0 && (fds[0].revents & POLLIN)) {
      uint64_t n;
      if (read(wakeFd, &n, sizeof n) < 0) {
        // Already cleared.
      }
    }
  }
  void Enqueue(std::function<void()> fn) {
    LinkTraffic::serverCommands.fetch_add(1);
    std::lock_guard lock(m);
    commands.push_back(std::move(fn));
  }
  // Held for a round on the host: by the server's thread, or by a frame waiting for the
  // answers (or a thread posting a command) while the server's thread is not in one. Guards
  // `host` and `peers` once running.
  std::mutex round;
  int helper = 0;
  // The count of this process's datagrams (LinkTraffic::localDatagrams) as the last read that
  // took all the socket held began; none (the largest count) before one. Under `round`.
  uint64_t datagramsRead = UINT64_MAX;
  bool HasCommands() const {
    std::lock_guard lock(m);
    return !commands.empty();
  }

  // Counts a packet queued for a link. With a burst's worth not yet taken by the links, tells
  // those on this machine that sleep on their wake-ups alone to watch their sockets, which would
  // not hold the burst until a frame took it.
  static void CountSent() {
    const uint64_t sent = LinkTraffic::serverSent.fetch_add(1) + 1;
    if (sent - LinkTraffic::clientReceived.load() >= kBurstPackets) quorinnet::EnetClientThread::WatchSockets();
  }
  // A packet of the round's first commands, queued for ENet once the round has read its socket.
  struct HeldPacket {
    ENetPeer* peer;
    uint32_t connectId;  // the connection it was meant for: a peer's slot may serve a new one
    ENetPacket* packet;
  };
  // Set while a round runs the commands posted before it: their packets wait in it.
  static thread_local std::vector<HeldPacket>* t_held;
  // Queues `p` for `peer`, or holds it for the round's end (counted on its way either way, as
  // the waits for the answers expect it from the moment its command has run).
  static void Queue(ENetPeer* peer, ENetPacket* p) {
    if (t_held) {
      if (peer->state != ENET_PEER_STATE_CONNECTED) {
        enet_packet_destroy(p);
        return;
      }
      t_held->push_back({peer, peer->connectID, p});
      CountSent();
      return;
    }
    if (enet_peer_send(peer, 0, p) < 0) enet_packet_destroy(p);
    else CountSent();
  }
  // Queues the held packets, in the order their commands sent them. One whose peer went or
  // whose slot took another connection meanwhile is dropped, and no longer counted.
  static void SendHeld(std::vector<HeldPacket>& held) {
    for (HeldPacket& h : held) {
      if (h.peer->connectID == h.connectId && enet_peer_send(h.peer, 0, h.packet) == 0) continue;
      enet_packet_destroy(h.packet);
      LinkTraffic::serverSent.fetch_sub(1);
    }
    held.clear();
  }
  static void Send(ENetPeer* peer, const Bytes& bytes, uint32_t flags) {
    Queue(peer, enet_packet_create(bytes.data(), bytes.size(), flags));
  }
  static void SendFrame(ENetPeer* peer, int32_t msgno, const std::string& payload, uint32_t flags) {
    // The frame is written straight into the packet's own memory (a crowd's map report is some
    // 28 KB a second), not first into a buffer the packet copies.
    ENetPacket* p = enet_packet_create(nullptr, payload.size() + 4, flags);
    if (p && FrameCodec::WriteEnetMessage(msgno, reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                                          p->data) == quorinnet::FrameError::None) {
      Queue(peer, p);
      return;
    }
    if (p) enet_packet_destroy(p);
    engine::Log::Error("[ENET] local real-time server cannot frame message ", msgno, " of ", payload.size(),
                       " bytes: not sent");
  }
  void CountPeers() {
    int c = 0, h = 0;
    for (auto& [p, s] : peers) {
      ++c;
      if (s.handshaken) ++h;
    }
    std::lock_guard lock(m);
    connected = c;
    handshaken = h;
  }
};

thread_local std::vector<LocalRealtimeServer::Impl::HeldPacket>* LocalRealtimeServer::Impl::t_held = nullptr;

namespace {
// The server whose round this thread is in (its commands posted meanwhile go out at its end).
thread_local const void* t_inRound = nullptr;
}  // namespace

LocalRealtimeServer::LocalRealtimeServer() : impl_(std::make_unique<Impl>()) {
  impl_->helper = engine::SettleChecks::AddHelper([this] { return HelpRound(); });
}

LocalRealtimeServer::~LocalRealtimeServer() {
  engine::SettleChecks::RemoveHelper(impl_->helper);
  Stop();
  std::lock_guard lock(impl_->m);  // scripted messages never sent now
  LinkTraffic::serverCommands.fetch_sub(static_cast<int64_t>(impl_->commands.size()));
  impl_->commands.clear();
}

bool LocalRealtimeServer::Start(uint16_t port) {
  if (running_) return true;
  if (!quorinnet::EnetClientThread::InitializeEnet()) return false;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  std::lock_guard round(impl_->round);
  impl_->host = enet_host_create(&address, 32, 1, 0, 0);
  if (!impl_->host) {
    engine::Log::Error("[ENET] local real-time server cannot bind 127.0.0.1:", port);
    return false;
  }
  port_ = impl_->host->address.port;
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  engine::Log::Info("[ENET] local real-time server on 127.0.0.1:", port_);
  return true;
}

void LocalRealtimeServer::Stop() {
  if (!running_) return;
  stop_ = true;
  impl_->Wake();
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

bool LocalRealtimeServer::Restart() {
  uint16_t port = port_;
  Stop();
  return Start(port);
}

// The commands posted so far, in order; how many ran. Under `round`.
size_t LocalRealtimeServer::RunCommands() {
  std::vector<std::function<void()>> commands;
  {
    std::lock_guard lock(impl_->m);
    commands.swap(impl_->commands);
  }
  for (auto& c : commands) c();
  LinkTraffic::serverCommands.fetch_sub(static_cast<int64_t>(commands.size()));
  return commands.size();
}

bool LocalRealtimeServer::HelpRound() {
  std::unique_lock round(impl_->round, std::try_to_lock);
  if (!round || !impl_->host || stop_) return false;
  // With no command waiting and nothing sent to the socket by this process's links since the
  // last read took all it held, a round would read an empty socket: the frames skip it. (What
  // comes from elsewhere is the server thread's to take, at its next timer at the latest.)
  if (impl_->datagramsRead == LinkTraffic::localDatagrams.load() && !impl_->HasCommands()) return false;
  return Round() > 0;
}

void LocalRealtimeServer::Post(std::function<void()> command) {
  impl_->Enqueue(std::move(command));
  if (t_inRound == impl_.get()) return;  // this round sends it at its end
  // While frames wait for the answers, the round that sends it is run here when the server's
  // thread is not in one, rather than waking that thread to.
  if (engine::SettleChecks::FramesAwaitAnswers() && HelpRound()) return;
  impl_->Wake();
}

void LocalRealtimeServer::Run() {
  Impl& s = *impl_;
  pthread_setname_np(pthread_self(), "rt-server");  // told apart in profiles and `top -H`
  while (!stop_) {
    int events = 0;
    {
      std::lock_guard round(s.round);
      events = Round();
    }
    if (events < 1024) s.Wait(kServiceIntervalMs, stop_);
  }
  std::lock_guard round(s.round);
  // What the socket still holds is taken first, as it would have been at its coming had the
  // server not left its socket to the frames (Wait): counted sent, it is counted received.
  Round();
  // The links on this machine that sleep on their wake-ups alone see the disconnect at once,
  // as they would have watching their sockets, not at a frame's or their timer's next round.
  if (!s.peers.empty()) quorinnet::EnetClientThread::WatchSockets();
  for (auto& [peer, info] : s.peers) enet_peer_disconnect_now(peer, 0);
  enet_host_flush(s.host);
  enet_host_destroy(s.host);
  s.host = nullptr;
  s.peers.clear();
  s.CountPeers();
}

int LocalRealtimeServer::Round() {
  Impl& s = *impl_;
  struct InRound {
    explicit InRound(const void* server) : before(std::exchange(t_inRound, server)) {}
    ~InRound() { t_inRound = before; }
    const void* before;
  } inRound(&s);
  {
    // The packets of the commands posted before the round wait until it has read its socket:
    // ENet's service sends what is queued before it reads, so they would leave in a datagram of
    // their own ahead of the answers to what it reads (a scripted ride's relayed states and the
    // answers to the rider's own state, each second). Their commands still run first, so the
    // listeners see what the server sent before what it receives, as they did.
    std::vector<Impl::HeldPacket> held;
    size_t ran;
    {
      Impl::t_held = &held;
      ran = RunCommands();
      Impl::t_held = nullptr;
    }

    std::vector<std::pair<ENetPeer*, Bytes>> states;
    std::vector<std::tuple<ENetPeer*, int64_t, quorin::proto::MsgRidingState>> crowdAnswers;
    std::vector<std::pair<ENetPeer*, int64_t>> fieldAnswers;
    std::shared_ptr<const LocalCrowd> crowd;
    std::shared_ptr<const LocalRaceField> field;
    {
      std::lock_guard lock(s.m);
      crowd = s.crowd;
      field = s.raceField;
    }
    // Everything the socket holds now; the round's states are passed on at once, then the
    // server sleeps on the socket and its command wake-up together.
    ENetEvent ev;
    int events = 0;
    uint64_t received = 0;  // counted once the round's answers are sent
    const uint64_t datagramsBefore = LinkTraffic::localDatagrams.load();
    quorinnet::EnetRoundEvents roundEvents(s.host);
    while (events < 1024 && roundEvents.Next(&ev) > 0) {
      ++events;
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        // No throttling of unsequenced packets, either way: ENet would drop some whenever the
        // round trip varies (a busy test machine), and every relayed state must arrive.
        enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
        s.peers[ev.peer] = Impl::Peer{s.nextPeerId++, false};
        s.CountPeers();
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        s.peers.erase(ev.peer);
        s.CountPeers();
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        ++received;
        Bytes data(ev.packet->data, ev.packet->data + ev.packet->dataLength);
        const uint32_t flags = ev.packet->flags;
        enet_packet_destroy(ev.packet);
        if (data.size() < 4 || static_cast<size_t>((data[0] << 8 | data[1]) + 2) != data.size()) continue;
        Received r;
        r.peer = s.peers[ev.peer].id;
        r.msgno = data[2] << 8 | data[3];
        r.payload.assign(data.begin() + 4, data.end());
        r.reliable = flags & ENET_PACKET_FLAG_RELIABLE;
        r.unsequenced = flags & ENET_PACKET_FLAG_UNSEQUENCED;
        r.atMs = NetManager::GetTime();
        std::string text(r.payload.begin(), r.payload.end());
        std::string token, syncOverride;
        int code;
        int64_t offset;
        bool echo, silent;
        std::function<int64_t()> clock;
        std::function<bool(const std::string&)> tokenCheck;
        std::function<bool()> refusal;
        std::shared_ptr<const Impl::TapList> taps;
        std::unique_lock calling(s.tapCalls);
        {
          std::lock_guard lock(s.m);
          if (s.received.size() >= 2 * LocalRealtimeServer::kKeptReceived)
            s.received.erase(s.received.begin(), s.received.end() - (LocalRealtimeServer::kKeptReceived - 1));
          s.received.push_back(r);
          ++s.receivedCounts[r.msgno];
          taps = s.Taps();
          token = s.token;
          code = s.connectCode;
          offset = s.timeOffset;
          clock = s.clock;
          tokenCheck = s.tokenCheck;
          refusal = s.refusal;
          syncOverride = s.syncOverride;
          echo = s.echo;
          silent = s.silent;
        }
        if (silent) continue;
        if (s.peers[ev.peer].handshaken)
          for (auto& tap : *taps) tap(r.peer, r.msgno, r.payload);
        if (r.msgno == Message::MSG_CONNECT_ENET || r.msgno == Message::MSG_LOGIN) {
          auto req = nlohmann::json::parse(text, nullptr, false);
          std::string presented =
              req.is_object() && req.contains("token") && req["token"].is_string() ? req["token"].get<std::string>() : "";
          {
            std::lock_guard lock(s.m);
            s.tokens.push_back(presented);
          }
          const bool taken = (presented == token || (tokenCheck && tokenCheck(presented))) && !(refusal && refusal());
          int answer = taken ? code : 401;
          nlohmann::json reply = {{"statusCode", answer}};
          if (r.msgno == Message::MSG_LOGIN) reply["message"] = answer == 200 ? "ok" : "refused";
          Impl::SendFrame(ev.peer, r.msgno, reply.dump(), ENET_PACKET_FLAG_RELIABLE);
          s.peers[ev.peer].handshaken = answer == 200;
          {
            std::lock_guard lock(s.m);
            s.peerTokens[s.peers[ev.peer].id] = answer == 200 ? presented : "";
          }
          s.CountPeers();
        } else if (r.msgno == Message::MSG_SYNC_TIME) {
          std::string body = syncOverride;
          if (body.empty()) {
            quorin::sync_messages::SyncTimeMsg msg;
            quorin::sync_messages::SyncTimeMsg::FromJson(text, msg);
            msg.serverTime = (clock ? clock() : NetManager::GetTime()) + offset;
            body = msg.ToJson();
          }
          Impl::SendFrame(ev.peer, Message::MSG_SYNC_TIME, body, ENET_PACKET_FLAG_RELIABLE);
        } else if (r.msgno == Message::MSG_RIDING_INFO_SYNC && s.peers[ev.peer].handshaken) {
          if (echo) states.emplace_back(ev.peer, r.payload);
          if (crowd || field) {
            quorin::proto::MsgRidingState st;
            if (proto::ParseRidingState(r.payload.data(), r.payload.size(), st)) {
              if (crowd && crowd->Answers(st.id()))
                crowdAnswers.emplace_back(ev.peer, quorin::proto::GetServerTime(st), st);
              if (field && field->Answers(st)) fieldAnswers.emplace_back(ev.peer, quorin::proto::GetServerTime(st));
            }
          }
        }
      }
    }
    // A read that took all the socket held: the frames' help reads again only once more is sent.
    s.datagramsRead = events < 1024 ? datagramsBefore : UINT64_MAX;
    Impl::SendHeld(held);
    // Echo this round's states to the other handshaken peers, combined where they fit.
    if (!states.empty()) {
      for (auto& [peer, info] : s.peers) {
        if (!info.handshaken) continue;
        std::vector<std::pair<int32_t, Bytes>> entries;
        for (auto& [from, payload] : states) {
          if (from == peer) continue;
          if (payload.empty() || payload.size() > FrameCodec::kMaxCombinedPayload)
            Impl::SendFrame(peer, Message::MSG_RIDING_INFO_SYNC, std::string(payload.begin(), payload.end()),
                            ENET_PACKET_FLAG_UNSEQUENCED);
          else
            entries.emplace_back(Message::MSG_RIDING_INFO_SYNC, payload);
        }
        Bytes frame;
        if (!entries.empty() && FrameCodec::CreateCombinedFrame(entries, frame))
          Impl::Send(peer, frame, ENET_PACKET_FLAG_UNSEQUENCED);
      }
    }
    // The crowd's states of the moment each answered state was sent, to its sender.
    for (auto& [peer, ms, state] : crowdAnswers) {
      crowd->MomentAt(ms, s.crowdMoment);
      const LocalCrowd::Moment& at = s.crowdMoment;
      for (const Bytes& frame : crowd->FramesFor(at, state)) Impl::Send(peer, frame, ENET_PACKET_FLAG_UNSEQUENCED);
      // The coarse positions of the crowd (message 260) and the riders near the sender (264),
      // once a second of server time.
      if (s.peers[peer].miniMapSecond != ms / 1000) {
        s.peers[peer].miniMapSecond = ms / 1000;
        if (crowd->SendsMiniMap())
          for (const std::string& part : LocalCrowd::SplitMiniMapReport(
                   crowd->MiniMapBytesAt(at), quorinnet::FrameCodec::kMaxSinglePayload))
            Impl::SendFrame(peer, Message::MSG_MAP_BIKE_ICONS, part, ENET_PACKET_FLAG_RELIABLE);
        if (crowd->plan().sendsNearby)
          Impl::SendFrame(peer, Message::MSG_NEAR_BY_PLAYER, crowd->NearbyAt(ms, state).SerializeAsString(),
                          ENET_PACKET_FLAG_RELIABLE);
      }
    }
    // The race's riders of the moment each rider of the race sent a state, to that rider, and
    // the finishes since its last answer.
    for (auto& [peer, ms] : fieldAnswers) {
      for (const Bytes& frame : field->FramesAt(ms)) Impl::Send(peer, frame, ENET_PACKET_FLAG_UNSEQUENCED);
      int64_t& last = s.peers[peer].fieldMs;
      if (last >= 0 && ms > last)
        for (const std::string& body : field->FinishesBetween(last, ms))
          Impl::SendFrame(peer, Message::MSG_MATCH_ACHIEVEMENT, body, ENET_PACKET_FLAG_RELIABLE);
      last = std::max(last, ms);
    }
    // What the listeners posted while this round ran (their answers to the states it passed on)
    // goes out with the round's own packets, a few passes at most.
    for (int pass = 0; pass < 4; ++pass) {
      const size_t more = RunCommands();
      if (more == 0) break;
      ran += more;
    }
    // Every packet of the round leaves here, each peer's in as few datagrams as they fit.
    enet_host_flush(s.host);
    LinkTraffic::serverReceived.fetch_add(received);
    const bool traffic = received > 0 || ran > 0;
    if (traffic) engine::SettleChecks::Nudge();
    // How much it moved; a full round (1024 events) leaves events the socket no longer shows.
    return events >= 1024 ? 1024 : traffic ? std::max(events, 1) : 0;
  }
}

void LocalRealtimeServer::SetExpectedToken(std::string token) {
  std::lock_guard lock(impl_->m);
  impl_->token = std::move(token);
}

void LocalRealtimeServer::SetConnectStatusCode(int code) {
  std::lock_guard lock(impl_->m);
  impl_->connectCode = code;
}

void LocalRealtimeServer::SetServerTimeOffset(int64_t ms) {
  std::lock_guard lock(impl_->m);
  impl_->timeOffset = ms;
}

int64_t LocalRealtimeServer::ServerTime() const {
  std::function<int64_t()> clock;
  int64_t offset = 0;
  {
    std::lock_guard lock(impl_->m);
    clock = impl_->clock;
    offset = impl_->timeOffset;
  }
  return (clock ? clock() : NetManager::GetTime()) + offset;
}

void LocalRealtimeServer::SetConnectRefusal(std::function<bool()> refuse) {
  std::lock_guard calling(impl_->tapCalls);
  std::lock_guard lock(impl_->m);
  impl_->refusal = std::move(refuse);
}

void LocalRealtimeServer::SetTokenCheck(std::function<bool(const std::string&)> check) {
  std::lock_guard calling(impl_->tapCalls);
  std::lock_guard lock(impl_->m);
  impl_->tokenCheck = std::move(check);
}

void LocalRealtimeServer::SetClock(std::function<int64_t()> clock) {
  std::lock_guard lock(impl_->m);
  impl_->clock = std::move(clock);
}

void LocalRealtimeServer::SetSyncTimeReplyOverride(std::string body) {
  std::lock_guard lock(impl_->m);
  impl_->syncOverride = std::move(body);
}

void LocalRealtimeServer::SetCrowd(std::shared_ptr<const LocalCrowd> crowd) {
  std::lock_guard lock(impl_->m);
  impl_->crowd = std::move(crowd);
}

std::shared_ptr<const LocalCrowd> LocalRealtimeServer::Crowd() const {
  std::lock_guard lock(impl_->m);
  return impl_->crowd;
}

void LocalRealtimeServer::SetRaceField(std::shared_ptr<const LocalRaceField> field) {
  std::lock_guard lock(impl_->m);
  impl_->raceField = std::move(field);
}

std::shared_ptr<const LocalRaceField> LocalRealtimeServer::RaceField() const {
  std::lock_guard lock(impl_->m);
  return impl_->raceField;
}

void LocalRealtimeServer::SetSilent(bool on) {
  std::lock_guard lock(impl_->m);
  impl_->silent = on;
}

void LocalRealtimeServer::SetEchoStates(bool on) {
  std::lock_guard lock(impl_->m);
  impl_->echo = on;
}

void LocalRealtimeServer::SetTap(Tap tap) {
  std::lock_guard calling(impl_->tapCalls);
  std::lock_guard lock(impl_->m);
  impl_->tap = std::move(tap);
  impl_->ListTaps();
}

std::string LocalRealtimeServer::PeerToken(int peer) const {
  std::lock_guard lock(impl_->m);
  auto it = impl_->peerTokens.find(peer);
  return it == impl_->peerTokens.end() ? "" : it->second;
}

int LocalRealtimeServer::AddTap(Tap tap) {
  std::lock_guard lock(impl_->m);
  int id = impl_->nextTap++;
  impl_->taps[id] = std::move(tap);
  impl_->ListTaps();
  return id;
}

void LocalRealtimeServer::RemoveTap(int id) {
  std::lock_guard calling(impl_->tapCalls);  // waits for a call in progress to end
  std::lock_guard lock(impl_->m);
  impl_->taps.erase(id);
  impl_->ListTaps();
}

void LocalRealtimeServer::SendToAll(int32_t msgno, const std::string& payload, bool reliable) {
  Post([this, msgno, payload, reliable] {
    {
      std::lock_guard calling(impl_->tapCalls);
      std::shared_ptr<const Impl::TapList> taps;
      {
        std::lock_guard lock(impl_->m);
        taps = impl_->Taps();
      }
      for (auto& tap : *taps) tap(0, msgno, std::vector<uint8_t>(payload.begin(), payload.end()));
    }
    for (auto& [peer, info] : impl_->peers)
      if (info.handshaken)
        Impl::SendFrame(peer, msgno, payload, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  });
}

void LocalRealtimeServer::SendTo(int peerId, int32_t msgno, const std::string& payload, bool reliable) {
  Post([this, peerId, msgno, payload, reliable] {
    for (auto& [peer, info] : impl_->peers)
      if (info.id == peerId)
        Impl::SendFrame(peer, msgno, payload, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  });
}

void LocalRealtimeServer::SendCombinedToAll(std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries,
                                            bool reliable) {
  Bytes frame;
  if (!FrameCodec::CreateCombinedFrame(entries, frame)) return;
  Post([this, entries = std::move(entries), frame = std::move(frame), reliable] {
    // The listeners see each entry as a message the server sent, as with single frames.
    {
      std::lock_guard calling(impl_->tapCalls);
      std::shared_ptr<const Impl::TapList> taps;
      {
        std::lock_guard lock(impl_->m);
        taps = impl_->Taps();
      }
      for (auto& tap : *taps)
        for (const auto& [msgno, payload] : entries) tap(0, msgno, payload);
    }
    for (auto& [peer, info] : impl_->peers)
      if (info.handshaken) Impl::Send(peer, frame, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  });
}

void LocalRealtimeServer::SendRawToAll(const std::vector<uint8_t>& bytes, bool reliable) {
  Post([this, bytes, reliable] {
    for (auto& [peer, info] : impl_->peers)
      Impl::Send(peer, bytes, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  });
}

std::vector<LocalRealtimeServer::Received> LocalRealtimeServer::ReceivedMessages() const {
  std::lock_guard lock(impl_->m);
  return impl_->received;
}

size_t LocalRealtimeServer::CountReceived(int32_t msgno) const {
  std::lock_guard lock(impl_->m);
  auto it = impl_->receivedCounts.find(msgno);
  return it == impl_->receivedCounts.end() ? 0 : it->second;
}

std::vector<std::string> LocalRealtimeServer::PresentedTokens() const {
  std::lock_guard lock(impl_->m);
  return impl_->tokens;
}

int LocalRealtimeServer::ConnectedPeers() const {
  std::lock_guard lock(impl_->m);
  return impl_->connected;
}

uint64_t LocalRealtimeServer::DatagramsSent() const {
  std::lock_guard round(impl_->round);
  return impl_->host ? impl_->host->totalSentPackets : 0;
}

int LocalRealtimeServer::HandshakenPeers() const {
  std::lock_guard lock(impl_->m);
  return impl_->handshaken;
}

}  // namespace quorin::testing
