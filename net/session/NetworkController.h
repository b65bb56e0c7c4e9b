// The session object: the one NetworkController of the run. It holds the API base address, the
// default failure callbacks of API calls, the real-time client and its session state, the
// server-time estimate, the time calibration and the HTTP heart beat, room entry with the choice
// of the real-time node, reconnection and the closing prompts, and the real-time message
// handlers. Endpoint families of the API add methods in NetworkController_<Family>.cpp.
//
//   auto* net = NetworkController::Create();          // the persistent "NetworkController" object
//   net->SendEnterRoom(MatchType::FreeRide, 6, 1, true, 0, 0, 0, [] { Load(3); }, [] { Home(); });
//   int64_t now = net->GetServerTime(engine::Time::fixedTime());
//
// Main thread only (the pinger and the real-time worker post back to it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "net/api/BootConfigApi.h"
#include "net/api/ContentApi.h"
#include "net/api/EventApi.h"
#include "net/api/ProfileApi.h"
#include "net/api/ResultApi.h"
#include "net/api/RoomApi.h"
#include "net/api/SocialApi.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/RoomMan.h"
#include "shell/RideTypes.h"

namespace quorin {

namespace proto {
class MsgRidingState;
}

enum class ConnectionStatus : int { OffLine = 1, TimeSynced = 3, PositionInit = 4 };
enum class ConnectTrackerStatus : int { Reconnecting = 0, ReconnectFinish = 1, ReconnectAvailiable = 2 };

// The endpoint families are mixins; their methods are the session object's own.
class NetworkController : public engine::Component,
                          public BootConfigApi,
                          public EventApi,
                          public RoomApi,
                          public ContentApi,
                          public ProfileApi,
                          public SocialApi,
                          public ResultApi {
 public:
  using Callback = std::function<void()>;

  // Reconnect bookkeeping.
  struct ConnectTracker {
    ConnectTrackerStatus _status = ConnectTrackerStatus::ReconnectFinish;
    int64_t startTime = 0;  // local UTC ms of the last attempt
    // startTime = now, status Reconnecting.
    void Start();
    // More than 9999 ms since the last attempt began.
    bool HasTimeout() const;
    // Message 4103 {"token": the rider's token}.
    static quorinnet::Protocol CreateConnectMsg();
  };

  // Whether a host answers an echo within the time (blocking; runs on a worker thread).
  using Pinger = std::function<bool(const std::string& domain, double timeoutSeconds)>;

  static NetworkController* manager;

  // --- fields --------------------------------------------------------------------------------
  std::optional<ServerStatus> selectedServer;
  bool shouldReconnect = false;
  std::weak_ptr<engine::GameObject> waitingObj;
  int status = 1;
  double clientFixTime = -1;
  std::unique_ptr<quorinnet::EnetClientThread> enetClient;
  ServerType serverType = ServerType::CN_TEST;
  std::string host;
  ConnectTracker reconnectTracker;
  bool beKicked = false;
  int64_t lastServerTime = 0;
  uint32_t lastReceiveTime = 0;
  SmartHTTP::SMART_HTTP_ON_FAIL disconnectCallback;
  SmartHTTP::SMART_HTTP_ON_FAIL disconnectCallback4EnterRoom;
  bool isConnected = false;
  std::map<int32_t, int32_t> playerRowRoomRoadDic;
  ServerStatus serverStatus;
  bool _isRequesting = false;
  // The selected real-time room and the rider's place from the last enter-room reply.
  RoomMan roomMan;
  EnterRoomInfo enterRoomInfo;
  std::string voiceNode;  // "gvoice_node" of the last entry

  // --- hooks the neighbours install ------------------------------------------------------------
  // True when the rider's device may not enter this race (speed-only spinning bike, model 9).
  static inline std::function<bool(MatchType)> isRestrictedDevice;
  // The phone-ecosystem ride start (not awaited).
  static inline std::function<void()> ecologyEnterGame;
  // The medal rules of the entry reply.
  static inline std::function<void(const nlohmann::json&)> parseMedalRule;
  // The new-rider guide is running (nearby riders are ignored then).
  static inline std::function<bool()> isInGuide;
  // The real-time link was lost or closed (the notice reached the main thread).
  static inline std::function<void()> onLinkLost;
  // Stops the rower room's heart beat (kick-off).
  static inline std::function<void()> rowerRoomPopup;
  // Closes the in-app web page, which may hold the rider's session (forced log-out).
  static inline std::function<void()> closeWebPage;
  // The node echo; the default resolves the name and sends an ICMP echo to its first address.
  static inline Pinger pinger;
  // The local UTC clock in ms (tests replace it; default NetManager::GetTime).
  static inline std::function<int64_t()> localClock;

  // Creates the persistent "NetworkController" object when none exists; returns the instance.
  static NetworkController* Create();
  // The local UTC clock in use.
  static int64_t LocalTime();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // API base address of the environment in use.
  static std::string HttpReqUrl();

  // --- clocks --------------------------------------------------------------------------------
  // Server time estimate in ms for the fixed-step clock value `now` (seconds).
  int64_t GetServerTime(double now);
  // The estimate at the current fixed-step time.
  int64_t GetServerTime();
  // How much further the local clock ran since the pair was taken than `estimate` did.
  int64_t GetServerTimeDiff(int64_t estimate) const;
  // Re-bases the server-time pair onto the local clock.
  void AdjustLocalTime();
  // Round trip of the link in ms; 999 after 3001 ms of server time without traffic.
  float GetRoundTripTime();
  engine::Task<void> KeepCabTime();
  engine::Task<void> SyncTime();
  // (Re)starts the heart-beat loop (one at a time).
  void KeepHeartBeat();
  void OnRequestKeepHeartBeat();
  // MD5 of the text as 32 lower-case hex digits.
  static std::string Md5Sum(const std::string& text);

  // --- room entry and connection -------------------------------------------------------------
  void SendEnterRoom(MatchType type, uint32_t map, int lid, bool direction, int rid, int cid, int recover,
                     Callback sucCallback, Callback failCallback, int sid = 0, bool isObserverMode = false);
  // Chooses the node of an "access_node" object, configures the client, then calls `succ`.
  engine::Task<void> SelectNid(nlohmann::json accessNode, Callback succ);
  static ServerStatus ParseServerStatus(const nlohmann::json& node);
  void SetNid();
  engine::Task<void> ConnectEnet();
  // True while a reconnect routine waits or connects.
  bool Reconnecting() const;
  void OnSyncTimeReceive(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecvConnection(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecvConnectionOut(int32_t msgno, quorinnet::PayloadStream* stream);
  // Ends the real-time session; no reconnection follows.
  void DisConnect();
  // Closes the session after a failure; with popUp the rider is told as the scene requires.
  void CloseConnection(bool popUp);
  void ReqMaintenanceInfo(std::function<void(const nlohmann::json&)> success, std::function<void(int64_t)> callback);
  void RequestServerList(std::function<void(const nlohmann::json&)> success);
  // Hands the node-list reply to the login pages (they install it).
  static inline std::function<void(const nlohmann::json&)> updateServerList;

  // --- what the device layer's hooks call (installed by whoever links both layers) ----------
  // GET of an API path without a token (the device profiles); `done(true, data)` on success,
  // else (false, {}).
  static void FetchForDevices(const std::string& path, std::function<void(bool ok, const nlohmann::json& data)> done);
  // A data-collection event "/quorin/event/<category>/<name>" on the log server; a device
  // connection ("device", "connect") also goes to the API as the device-connect notice.
  static void SendDeviceEvent(const std::string& category, const std::string& name, const std::string& body);
  // Posts an identifying log (serial numbers) to the log server, only with privacy consent;
  // returns whether it was sent.
  static bool PostDeviceLog(const std::string& path, const std::string& body);
  // The signed-in rider's id as text; "" before sign-in.
  static std::string SignedInUserIdText();

  // --- real-time handlers --------------------------------------------------------------------
  void OnReceiveSyncMsg(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveGroupInfoMsg(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveProfiles(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveNearByPlayerMsg(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveMapPlayerIcons(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveTopRank(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecvPopUp(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecvServerMaintain(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveMatchAchievement(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecMusicMatchInfo(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecMusicMatchGameInfo(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecBulletScreenInfo(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnReceiveMatchComplete(int32_t msgno, quorinnet::PayloadStream* stream);
  void OnRecvRowWatchList(int32_t msgno, quorinnet::PayloadStream* stream);

  // --- send operations -----------------------------------------------------------------------
  // Rider state (257, unsequenced) at status 4 with the link up.
  void PublishStatus(const proto::MsgRidingState& msgSend);
  // Turn-around (1003) at status 4 with the link up.
  void PublishTurnAround(uint32_t id, int64_t ts, float targetDistance);
  // Profile request (265) above status 2 with the link up.
  void RequestUserProfile(const std::vector<uint32_t>& reqIds);
  // A profile request's body, {"uids":[...]} as its JSON value prints.
  static std::string ProfileRequestText(const std::vector<uint32_t>& reqIds);
  // Off: every mini-map report is parsed into one kept message (tests compare the two).
  static inline bool keepReportsApart = true;
  // Raw JSON on the reliable queue with the link up.
  void PublishMusicMatchMsg(const std::string& msg, int32_t msgID);

 private:
  void RegisterHandlers();
  void DefaultNetFailure();
  void OnEnterRoomReply(const nlohmann::json& data, MatchType type, uint32_t map, Callback suc, Callback fail);
  void OnEnterRoomFailure(int64_t code, Callback fail);
  void ExitAfterNetworkLoss();
  bool isInstance_ = false;
  engine::RoutineHandle heartBeat_;
  engine::RoutineHandle reconnect_;
  uint64_t enterGuardGeneration_ = 0;
  // The caller's failure callback of the entry whose first connection is not yet confirmed.
  Callback pendingConnectFail_;
};

}  // namespace quorin
