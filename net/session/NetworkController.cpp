// Lifecycle, clocks, time calibration, heart beat and the HTTP environment of the session.
#include "net/session/NetworkController.h"
#include "net/realtime/LinkTraffic.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/UtilFiles.h"
#include "foundation/UtilTables.h"
#include "foundation/WarningAlert.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/RequestSigning.h"
#include "net/http/RequestUrl.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/ParseHelper.h"
#include "net/realtime/SessionMessages.h"
#include "net/session/SessionExit.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"

namespace quorin {

using quorinnet::NetworkInfo;

NetworkController* NetworkController::manager = nullptr;

namespace {

// The pipeline's view of the root state object. Worker threads read a snapshot the session
// refreshes every frame; the hooks run on the main thread and read the root directly.
class SessionHttpEnvironment : public HttpEnvironment {
 public:
  struct Snapshot {
    std::string language = "zh-cn", token, storedUserId;
    std::optional<uint32_t> userId;
    bool guest = false, privacy = false;
    std::string version = "1.0.0";
    GameServerType region = GameServerType::China;
    int connectMode = 0;
    int64_t lastLogNid = 0;
    std::string sessionId, showId, shareId;
    int gameType = 0;
  };
  // Main thread. Each figure is compared with the one last published and written only when it
  // differs; the snapshot the workers read is copied under the lock only when one did.
  void Refresh() {
    if (!deviceSet_) {
      std::string device;
      {
        std::lock_guard lock(mutex_);
        if (deviceId_.empty()) device = "?";
      }
      if (!device.empty()) device = Util::GetDeviceUUID();
      std::lock_guard lock(mutex_);
      if (deviceId_.empty()) deviceId_ = device;
      deviceSet_ = !deviceId_.empty();  // only written here, and never emptied again
    }
    // The run's two ids live in one place each for the whole run and, once made, are never
    // emptied (FreshShowID writes a new one over the old): the places are asked for once.
    if (!sessionRef_) sessionRef_ = &Util::SessionUUIDRef();
    if (!showRef_) showRef_ = &Util::ShowIDRef();
    auto* gc = GameController::manager;
    static const Snapshot kDefaults;
    Snapshot& s = next_;
    // Run every frame: the comparisons are made in line (no call per figure).
    bool changed = !published_;
    changed |= Put(s.language, I18N::manager ? I18N::manager->currentLang : kDefaults.language);
    if (gc) {
      changed |= Put(s.token, gc->serverToken);
      changed |= Put(s.userId, gc->logined ? std::optional<uint32_t>(gc->userInfo.id) : std::nullopt);
      // The stored id is read again only when the signed-in rider changes (not every frame).
      uint32_t uid = gc->logined ? gc->userInfo.id : 0;
      if (!storedRead_ || uid != storedFor_) {
        storedRead_ = true;
        storedFor_ = uid;
        storedUserId_ = engine::KeyValueStore::Get().GetString("UserID", "");
        if (storedUserId_.empty() && uid) storedUserId_ = std::to_string(uid);
      }
      changed |= Put(s.storedUserId, storedUserId_);
      changed |= Put(s.guest, gc->bGuestLogined);
      changed |= Put(s.privacy, gc->privacyAgreed);
      changed |= Put(s.version, GameController::appVersion);
      changed |= Put(s.region, gc->gameServerType);
    } else {
      changed |= Put(s.token, kDefaults.token);
      changed |= Put(s.userId, kDefaults.userId);
      changed |= Put(s.storedUserId, kDefaults.storedUserId);
      changed |= Put(s.guest, kDefaults.guest);
      changed |= Put(s.privacy, kDefaults.privacy);
      changed |= Put(s.version, kDefaults.version);
      changed |= Put(s.region, kDefaults.region);
    }
    quorin::ConnectMode machine = SceneFlow::connectMode ? SceneFlow::connectMode() : quorin::ConnectMode::Bicycle;
    changed |= Put(s.connectMode, static_cast<int>(machine));
    changed |= Put(s.lastLogNid, Util::lastLogNid);
    changed |= Put(s.sessionId, *sessionRef_);
    changed |= Put(s.showId, *showRef_);  // renewed by the root when the app comes back
    if (gc) {
      changed |= Put(s.shareId, Util::GetShareBehaviorId(gc->CurMatchType(), gc->rideSelections));
      changed |= Put(s.gameType, Util::GetGameType(machine == quorin::ConnectMode::SpinningBike, gc->CurMatchType()));
    } else {
      changed |= Put(s.shareId, kDefaults.shareId);
      changed |= Put(s.gameType, kDefaults.gameType);
    }
    if (!changed) return;  // next_ is what the workers already read
    published_ = true;
    std::lock_guard lock(mutex_);
    snap_ = s;  // member by member: the published texts keep their room too
  }
  Snapshot Get() {
    std::lock_guard lock(mutex_);
    return snap_;
  }
  std::string Language() override { return Get().language; }
  std::string ServerToken() override { return Get().token; }
  std::string StoredUserId() override { return Get().storedUserId; }
  std::optional<uint32_t> SignedInUserId() override { return Get().userId; }
  bool IsGuest() override { return Get().guest; }
  bool PrivacyAgreed() override { return Get().privacy; }
  std::string AppVersion() override { return Get().version; }
  GameServerType ServerRegion() override { return Get().region; }
  int ConnectMode() override { return Get().connectMode; }
  int64_t LastLogNid() override { return Get().lastLogNid; }
  std::string SessionId() override { return Get().sessionId; }
  std::string ShowId() override { return Get().showId; }
  std::string ShareBehaviorId() override { return Get().shareId; }
  int GameType() override { return Get().gameType; }
  std::string DeviceId() override {
    {
      std::lock_guard lock(mutex_);
      if (!deviceId_.empty()) return deviceId_;
    }
    return HttpEnvironment::DeviceId();
  }
  void HideBusyOverlay() override {
    if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
  }
  void KickOffByHttp() override { Util::KickOffByHttp(); }
  void ShowWarning(const std::string& text) override {
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  }
  std::string GetText(const std::string& key) override { return Tr(key); }

 private:
  // Writes `value` over `field` when they differ; true when it did.
  template <typename T, typename V>
  [[gnu::always_inline]] static bool Put(T& field, const V& value) {
    if (field == value) return false;
    field = value;
    return true;
  }
  // The same for texts: the lengths are compared in line, the characters only when they agree.
  [[gnu::always_inline]] static bool Put(std::string& field, const std::string& value) {
    const size_t n = value.size();
    if (field.size() == n && SameBytes(field.data(), value.data(), n)) return false;
    field = value;
    return true;
  }
  // The first and the last word of `n` bytes (n at least the word's size) are equal at `a` and `b`.
  template <class Word>
  [[gnu::always_inline]] static bool SameEnds(const char* a, const char* b, size_t n) {
    Word a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  // The `n` bytes at `a` and at `b` are equal. Most of the view's texts are short: up to 16
  // bytes are compared in line, as two words (or half-words) that may overlap.
  [[gnu::always_inline]] static bool SameBytes(const char* a, const char* b, size_t n) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    if (n >= 8) return SameEnds<uint64_t>(a, b, n);
    if (n >= 4) return SameEnds<uint32_t>(a, b, n);
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  std::mutex mutex_;
  Snapshot snap_;
  Snapshot next_;  // main thread only, like Refresh
  std::string deviceId_;
  bool storedRead_ = false;  // main thread only, like Refresh
  bool published_ = false;   // main thread only: snap_ holds next_
  bool deviceSet_ = false;   // main thread only: deviceId_ is filled
  uint32_t storedFor_ = 0;
  std::string storedUserId_;
  const std::string* sessionRef_ = nullptr;  // main thread only: Util's own session id
  const std::string* showRef_ = nullptr;     // main thread only: Util's own show id
};

std::shared_ptr<SessionHttpEnvironment>& Environment() {
  static std::shared_ptr<SessionHttpEnvironment> env;
  return env;
}

uint16_t Checksum(const uint8_t* data, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (n & 1) sum += static_cast<uint32_t>(data[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Resolves `domain` and sends one ICMP echo to its first IPv4 address; true when answered in
// time. Blocking: called on a worker thread.
bool IcmpEcho(const std::string& domain, double timeoutSeconds) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (getaddrinfo(domain.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
  sockaddr_in to = *reinterpret_cast<sockaddr_in*>(res->ai_addr);
  freeaddrinfo(res);
  bool raw = true;
  int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (fd < 0) {
    raw = false;
    fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  }
  if (fd < 0) return false;
  uint8_t packet[16] = {};
  packet[0] = ICMP_ECHO;
  uint16_t ident = static_cast<uint16_t>(getpid() ^ reinterpret_cast<uintptr_t>(&to));
  packet[4] = ident >> 8;
  packet[5] = ident & 0xff;
  packet[7] = 1;
  uint16_t sum = Checksum(packet, sizeof packet);
  packet[2] = sum >> 8;
  packet[3] = sum & 0xff;
  bool answered = false;
  if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!answered) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      uint8_t buf[256];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0 || from.sin_addr.s_addr != to.sin_addr.s_addr) continue;
      size_t off = raw ? static_cast<size_t>(buf[0] & 0x0f) * 4 : 0;
      if (static_cast<size_t>(n) < off + 8) continue;
      // Datagram sockets rewrite the identifier; raw ones see every reply, so match it there.
      if (buf[off] == ICMP_ECHOREPLY && (!raw || (buf[off + 4] == (ident >> 8) && buf[off + 5] == (ident & 0xff))))
        answered = true;
    }
  }
  close(fd);
  return answered;
}

using M = quorinnet::Message;
constexpr int32_t kHandled[] = {M::MSG_SYNC_TIME, M::MSG_RIDING_INFO_SYNC, M::MSG_RIDING_GROUP_INFO_SYNC,
                                M::MSG_REQUEST_PROFILE, M::MSG_NEAR_BY_PLAYER, M::MSG_PUSH_POPUP,
                                M::MSG_Row_WatchList, M::MSG_CONNECTION_CLOSED, M::MSG_CONNECT_ENET,
                                M::MSG_RIDING_TURN_AROUND, M::MSG_SERVER_MAINTAIN, M::MSG_MAP_BIKE_ICONS,
                                M::MSG_MATCH_ACHIEVEMENT, M::MSG_TOP_RANK, M::MSG_MUSICMATCH_GET_MATCH_INFO,
                                M::MSG_MUSICMATCH_GET_GAME_INFO, M::MSG_BULLETSCREEN, M::MSG_MATCH_COMPLETE};

}  // namespace

bool IcmpEchoForSession(const std::string& domain, double timeoutSeconds) { return IcmpEcho(domain, timeoutSeconds); }

// --- tracker -----------------------------------------------------------------------------------

void NetworkController::ConnectTracker::Start() {
  startTime = LocalTime();
  _status = ConnectTrackerStatus::Reconnecting;
}

bool NetworkController::ConnectTracker::HasTimeout() const { return LocalTime() - startTime > 9999; }

quorinnet::Protocol NetworkController::ConnectTracker::CreateConnectMsg() {
  nlohmann::json body = {{"token", GameController::manager ? GameController::manager->serverToken : ""}};
  return {quorinnet::Message::MSG_CONNECT_ENET, quorinnet::PayloadStream::FromText(body.dump())};
}

// --- lifecycle ---------------------------------------------------------------------------------

NetworkController* NetworkController::Create() {
  if (manager) return manager;
  auto go = engine::GameObject::Create("NetworkController");
  go->AddComponent<NetworkController>();
  return manager;
}

int64_t NetworkController::LocalTime() { return localClock ? localClock() : NetManager::GetTime(); }

std::string NetworkController::HttpReqUrl() { return ServerConfig::HttpReqUrl(); }

void NetworkController::Awake() {
  if (manager && manager != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  manager = this;
  isInstance_ = true;
  gameObject()->DontDestroyOnLoad();
  enetClient = std::make_unique<quorinnet::EnetClientThread>();
  if (localClock) enetClient->SetClock([] { return LocalTime(); });
  if (auto t = ServerConfig::CurrentServerType()) serverType = *t;
  disconnectCallback = [](int64_t) {
    if (manager) manager->DefaultNetFailure();
  };
  disconnectCallback4EnterRoom = [](int64_t) {
    if (GameController::manager) GameController::manager->inRequestEnterRoom = false;
    if (manager) manager->DefaultNetFailure();
  };
  Environment() = std::make_shared<SessionHttpEnvironment>();
  Environment()->Refresh();
  HttpEnvironment::Set(Environment());
  // A request sent in the frame the language changed asks in the new language.
  I18N::languageChanged = [] {
    if (Environment()) Environment()->Refresh();
  };
  SceneFlow::sessionStatus = [] { return manager ? manager->status : 1; };
  SceneFlow::clearImageCache = [] { ImageCache::ClearImageCache(); };
  // Every parse of the rider's own profile keeps the nickname the login pages greet with.
  sync_messages::ParseHelper::SetNicknameStore(
      [](const std::string& nickname) { engine::KeyValueStore::Get().SetString("QRNnickname", nickname); });
  SceneFlow::serverTime = [] { return manager ? manager->GetServerTime() : NetManager::GetTime(); };
  SceneFlow::leaveSession = [] {
    if (!manager) return;
    manager->roomMan.LeaveRoom(&manager->status);
    manager->DisConnect();
  };
}

void NetworkController::Start() {
  if (!isInstance_) return;
  if (!quorinnet::EnetClientThread::InitializeEnet()) engine::Log::Error("[ENET] ENet did not initialise");
  RegisterHandlers();
  StartCoroutine(KeepCabTime());
}

void NetworkController::LateUpdate() {
  if (!isInstance_) return;
  if (SessionHttpEnvironment* env = Environment().get()) env->Refresh();
}

void NetworkController::OnDestroy() {
  if (!isInstance_) return;
  engine::Log::Info("DESTROY ENET PLEASE");
  DisConnect();
  enetClient.reset();
  for (int32_t n : kHandled) quorinnet::MessageDispatcher::Instance().SetDispatcher(n, {});
  if (HttpEnvironment::Get() == Environment()) HttpEnvironment::Set(nullptr);
  I18N::languageChanged = {};
  Environment().reset();
  SceneFlow::sessionStatus = {};
  SceneFlow::clearImageCache = {};
  sync_messages::ParseHelper::SetNicknameStore({});
  SceneFlow::serverTime = {};
  SceneFlow::leaveSession = {};
  manager = nullptr;
  isInstance_ = false;
}

void NetworkController::RegisterHandlers() {
  auto& d = quorinnet::MessageDispatcher::Instance();
  auto bind = [this](void (NetworkController::*fn)(int32_t, quorinnet::PayloadStream*)) {
    return [this, fn](int32_t msgno, quorinnet::PayloadStream* s) { (this->*fn)(msgno, s); };
  };
  d.SetDispatcher(M::MSG_SYNC_TIME, bind(&NetworkController::OnSyncTimeReceive));
  d.SetDispatcher(M::MSG_RIDING_INFO_SYNC, bind(&NetworkController::OnReceiveSyncMsg));
  d.SetDispatcher(M::MSG_RIDING_GROUP_INFO_SYNC, bind(&NetworkController::OnReceiveGroupInfoMsg));
  d.SetDispatcher(M::MSG_REQUEST_PROFILE, bind(&NetworkController::OnReceiveProfiles));
  d.SetDispatcher(M::MSG_NEAR_BY_PLAYER, bind(&NetworkController::OnReceiveNearByPlayerMsg));
  d.SetDispatcher(M::MSG_PUSH_POPUP, bind(&NetworkController::OnRecvPopUp));
  d.SetDispatcher(M::MSG_Row_WatchList, bind(&NetworkController::OnRecvRowWatchList));
  d.SetDispatcher(M::MSG_CONNECTION_CLOSED, bind(&NetworkController::OnRecvConnectionOut));
  d.SetDispatcher(M::MSG_CONNECT_ENET, bind(&NetworkController::OnRecvConnection));
  d.SetDispatcher(M::MSG_RIDING_TURN_AROUND, bind(&NetworkController::OnReceiveSyncMsg));
  d.SetDispatcher(M::MSG_SERVER_MAINTAIN, bind(&NetworkController::OnRecvServerMaintain));
  d.SetDispatcher(M::MSG_MAP_BIKE_ICONS, bind(&NetworkController::OnReceiveMapPlayerIcons));
  d.SetDispatcher(M::MSG_MATCH_ACHIEVEMENT, bind(&NetworkController::OnReceiveMatchAchievement));
  d.SetDispatcher(M::MSG_TOP_RANK, bind(&NetworkController::OnReceiveTopRank));
  d.SetDispatcher(M::MSG_MUSICMATCH_GET_MATCH_INFO, bind(&NetworkController::OnRecMusicMatchInfo));
  d.SetDispatcher(M::MSG_MUSICMATCH_GET_GAME_INFO, bind(&NetworkController::OnRecMusicMatchGameInfo));
  d.SetDispatcher(M::MSG_BULLETSCREEN, bind(&NetworkController::OnRecBulletScreenInfo));
  d.SetDispatcher(M::MSG_MATCH_COMPLETE, bind(&NetworkController::OnReceiveMatchComplete));
}

void NetworkController::DefaultNetFailure() {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->Hide();
  if (gc && gc->fullScreenWarningAlert) {
    bool login = engine::SceneManager::ActiveScene().name() == "Login";
    gc->fullScreenWarningAlert->Show(login ? Tr("Network Error") : Tr("NetworkError"));
  }
  if (gc) {
    LoginEventMsg m;
    m.sender = this;
    m.event = LoginViewEvent::NetError;
    gc->tinyMsgHub.Publish(m);
  }
}

// --- clocks ------------------------------------------------------------------------------------

int64_t NetworkController::GetServerTimeDiff(int64_t estimate) const {
  auto v = NetworkInfo::Get();
  return LocalTime() + v.server_time - estimate - v.local_time;
}

int64_t NetworkController::GetServerTime() { return GetServerTime(engine::Time::fixedTime()); }

namespace {
// Moves the server-time pair on to `estimate` (the local time by as much): the pair's
// difference, server time less local time, stays what it was.
[[gnu::noinline]] void RebasePair(int64_t estimate) {
  NetworkInfo::Update([estimate](NetworkInfo::Values& x) {
    x.local_time += estimate - x.server_time;
    x.server_time = estimate;
  });
}
}  // namespace

int64_t NetworkController::GetServerTime(double now) {
  // Several calls a frame: the pair is read once a round. A re-base keeps the pair's
  // difference, so the read pair still gives the local clock's lead over the estimate.
  for (int round = 0;; ++round) {
    const NetworkInfo::Values v = NetworkInfo::Get();
    if (v.server_time < 0) return LocalTime();
    double elapsed = now - clientFixTime;
    auto estimate = static_cast<int64_t>(std::nearbyint(elapsed * 1000.0)) + v.server_time;
    if (elapsed > 1000) [[unlikely]] {
      clientFixTime = now;
      RebasePair(estimate);
    }
    // After one re-base onto the local clock the difference is what elapsed since: use it.
    const int64_t lead = LocalTime() + v.server_time - estimate - v.local_time;
    if (lead < 1001 || round > 0) [[likely]] return estimate;
    AdjustLocalTime();
    now = engine::Time::fixedTime();
  }
}

void NetworkController::AdjustLocalTime() {
  if (NetworkInfo::Get().server_time < 0) return;
  int64_t t = LocalTime();
  NetworkInfo::Update([&](NetworkInfo::Values& x) {
    x.server_time += t - x.local_time;
    x.local_time = t;
  });
  clientFixTime = engine::Time::fixedTime();
}

float NetworkController::GetRoundTripTime() {
  float rtt = enetClient ? enetClient->GetRoundTripTime() : 0;
  uint32_t last = enetClient ? enetClient->GetLastReceiveTime() : 0;
  // Silence is judged on the link's own clock: a ride stepped faster than the wall clock (a
  // scripted or recorded run) sees the server's time run on between the link's packets.
  if (last == lastReceiveTime) {
    bool silent = enetClient ? enetClient->GetSilence() >= 3001 : GetServerTime() - lastServerTime >= 3001;
    return silent ? 999 : rtt;
  }
  lastReceiveTime = last;
  lastServerTime = GetServerTime();
  return rtt;
}

engine::Task<void> NetworkController::KeepCabTime() {
  for (;;) {
    co_await engine::WaitSeconds(600);
    if (status >= 3) co_await SyncTime();
  }
}

engine::Task<void> NetworkController::SyncTime() {
  NetworkInfo::SetDelay(9999);
  for (int i = 0; i < 10; ++i) {
    sync_messages::SyncTimeMsg m;
    // Echoed: the worker measures the round trip on it.
    auto wire = quorinnet::LinkTraffic::wireClock.load();
    m.localTime = wire ? wire() : NetManager::GetTime();
    m.serverTime = -1;
    m.duringCab = i != 8;
    if (enetClient) {
      auto err = enetClient->SendEnetMessage(quorinnet::Message::MSG_SYNC_TIME,
                                             quorinnet::PayloadStream::FromText(m.ToJson()), true);
      if (err != quorinnet::FrameError::None) engine::Log::Warning("[ENET] time sync request not queued");
    }
    co_await engine::WaitSeconds(0.2);
  }
}

void NetworkController::KeepHeartBeat() {
  heartBeat_.Stop();
  auto loop = [](NetworkController* self) -> engine::Task<void> {
    for (;;) {
      if (GameController::manager && GameController::manager->logined) self->OnRequestKeepHeartBeat();
      co_await engine::WaitSeconds(180);
    }
  };
  heartBeat_ = StartCoroutine(loop(this));
}

void NetworkController::OnRequestKeepHeartBeat() {
  auto* gc = GameController::manager;
  if (!gc || gc->serverToken.empty()) return;
  SmartHTTP::GET(HttpReqUrl() + std::string(RequestUrl::keepHeartBeat), gc->serverToken,
                 [](const nlohmann::json&) {}, [](int64_t) {}, [](int64_t) {});
}

std::string NetworkController::Md5Sum(const std::string& text) { return RequestSigning::Md5Sum(text); }

}  // namespace quorin
