// Room entry, node choice, connection, reconnection and closing of the real-time session.
#include <cmath>
#include <memory>
#include <thread>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/SettleChecks.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/http/RequestUrl.h"
#include "net/http/Telemetry.h"
#include "net/realtime/Message.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/SessionMessages.h"
#include "net/session/NetworkController.h"
#include "net/pictures/ImageCache.h"
#include "net/session/SessionExit.h"
#include "net/session/SessionJson.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"

namespace quorin {

// Takes the rider from a room-entry request to a live real-time session and keeps, restores or
// ends that session. The entry reply fills the room fields and supplies a node list; one node is
// chosen by pinging, the client is configured with it, and only then does it connect. The first
// connection counts as up once a time sync arrives, while a reconnect counts as up on its status
// code 200. The handlers share `status`, `shouldReconnect`, `reconnectTracker` and
// `pendingConnectFail_`, so the order in which these change matters throughout. Closing branches
// on the active scene.
bool IcmpEchoForSession(const std::string& domain, double timeoutSeconds);

namespace {

GameController* Root() { return GameController::manager; }

// Callers may leave a callback empty; invoking an empty std::function directly would throw
// std::bad_function_call.
void Call(const NetworkController::Callback& cb) {
  if (cb) cb();
}

// A single-button dialog; without the dialog (no root) the button's action runs at once.
void OneButton(const std::string& title, const std::string& text, const std::string& button,
               NetworkController::Callback action) {
  auto* gc = Root();
  if (!gc || !gc->infoConfirmAlert) {
    Call(action);
    return;
  }
  gc->infoConfirmAlert->ShowWithText(title, text, std::move(action), {}, button, "", ConfirmAlertType::Single);
}

}  // namespace

// --- room entry --------------------------------------------------------------------------------

void NetworkController::SendEnterRoom(MatchType type, uint32_t map, int lid, bool direction, int rid, int cid,
                                      int recover, Callback sucCallback, Callback failCallback, int sid,
                                      bool isObserverMode) {
  auto* gc = Root();
  if (!gc) {
    engine::Log::Error("[ENET] room entry without the root state object");
    Call(failCallback);
    return;
  }
  // A repeated request is dropped silently: neither callback runs, because the request already
  // under way reports to its own caller.
  if (gc->inRequestEnterRoom) return;
  gc->inRequestEnterRoom = true;
  // The number ties each timer to its request. If entry 1 fails at once and entry 2 starts two
  // seconds later, the timer of entry 1 fires at second six, sees generation 2 instead of 1, and
  // leaves the guard of entry 2 in place until second eight.
  uint64_t generation = ++enterGuardGeneration_;
  Util::DelayExecuteWithSecond(6.0f, [generation] {
    // Only the guard of this request: a later request keeps its own six seconds.
    if (manager && manager->enterGuardGeneration_ == generation && GameController::manager)
      GameController::manager->inRequestEnterRoom = false;
  });

  // A restricted device gets only the dialog. Nothing is sent and neither callback runs, so the
  // guard is released here rather than after six seconds.
  if (isRestrictedDevice && isRestrictedDevice(type)) {
    OneButton(Tr("Current devices are restricted from participating in the competition"),
              Tr("Due to the fairness of the competition, all non-power devices are restricted from participating"),
              Tr("I GOT IT "), {});
    gc->inRequestEnterRoom = false;
    return;
  }
  if (ecologyEnterGame) ecologyEnterGame();

  // The ordered type keeps the keys in insertion order, whereas plain nlohmann::json would sort
  // them. The session test compares the whole body as text, so moving a line here changes the
  // expected string.
  nlohmann::ordered_json body;
  body["type"] = static_cast<int>(type);
  body["map"] = map;
  body["lid"] = lid;
  body["direction"] = direction;
  body["rid"] = rid;
  body["sid"] = sid;
  body["cid"] = cid;
  body["recover"] = recover;
  body["observer"] = isObserverMode ? 1 : 0;

  SmartHTTP::POST(
      HttpReqUrl() + std::string(RequestUrl::enterRoomUrl), gc->serverToken, body.dump(),
      [type, map, sucCallback, failCallback](const nlohmann::json& data) {
        if (manager) manager->OnEnterRoomReply(data, type, map, sucCallback, failCallback);
      },
      [failCallback](int64_t code) {
        if (manager) manager->disconnectCallback4EnterRoom(code);
        // The launcher hears of it too, so that nothing waits for an entry that failed.
        Call(failCallback);
      },
      [failCallback](int64_t code) {
        if (manager) manager->OnEnterRoomFailure(code, failCallback);
      });
}

// Checks the reply in stages and reports the first gap through failWith, which also releases the
// entry guard. On success the guard is left to its six-second timer. `suc` runs only after a node
// has been chosen and Connect has been called, so it means "connecting", not "connected"; a
// refusal can still call `fail` afterwards.
void NetworkController::OnEnterRoomReply(const nlohmann::json& data, MatchType type, uint32_t map, Callback suc,
                                         Callback fail) {
  engine::Log::Info("[ENET] enter room: ", data.dump());
  Telemetry::SendEventToDataCollection("SendEnterRoom", data.dump());
  auto* gc = Root();
  auto failWith = [&](const std::string& why) {
    engine::Log::Error("[ENET] enter-room reply: ", why);
    if (gc) gc->inRequestEnterRoom = false;
    Call(fail);
  };
  if (!gc) return failWith("no root state object");
  gc->CurMatchType(type);
  // The key is tested first because operator[] on a const json has no defined result for a missing
  // key. A null pointer then makes the field reads below come back empty, which ends in failWith.
  const nlohmann::json* room = data.is_object() && data.contains("room") ? &data["room"] : nullptr;
  auto intOf = [](const nlohmann::json* o, const char* k) { return session_json::Int32(o, k); };
  auto numOf = [](const nlohmann::json* o, const char* k) { return session_json::Float(o, k); };
  auto rid = intOf(room, "rid");
  auto row = intOf(room, "row");
  auto space = numOf(room, "space");
  auto position = intOf(&data, "position");
  // These four values are required, and the check stands before the room is selected, so a reply
  // lacking one of them does not replace the room chosen earlier.
  if (!rid || !row || !space || !position) return failWith("room, rid, row, space or position missing");
  roomMan.SetSelectedRoom(*rid, static_cast<int32_t>(map));
  // Status 4 means placed in a room, and a later time sync does not lower it. A music race keeps
  // its present status, since its race is set inside the ride after loading.
  if (type != MatchType::MusicMatch) status = 4;
  enterRoomInfo.row = *row;
  enterRoomInfo.space = *space;
  enterRoomInfo.position = *position;
  const nlohmann::json* reg = data.contains("regitment_config") ? &data["regitment_config"] : nullptr;
  // (a product beyond float range counts as unreadable too)
  auto d = numOf(reg, "relative_distance");
  auto f = numOf(reg, "relative_user_factor");
  float product = d && f ? *d * *f : 0;
  // A distance of 10 with a factor of 0.5 gives 5. A missing value gives 0, and so does a product
  // that overflows to infinity, such as 1e30 times 1e30.
  enterRoomInfo.distanceAfterCoach = std::isfinite(product) ? product : 0;
  if (type == MatchType::RowerRoomMatch) {
    // Cleared even when the reply has no tracks, so lanes of an earlier room cannot be taken for
    // this one. Entries without a readable uid or track number are skipped, and a repeated uid
    // keeps its last track.
    playerRowRoomRoadDic.clear();
    if (data.contains("tracks") && data["tracks"].is_array())
      for (auto& t : data["tracks"]) {
        auto uid = intOf(&t, "uid");
        auto track = intOf(&t, "track_no");
        if (uid && track) playerRowRoomRoadDic[*uid] = *track;
      }
  }
  if (!data.contains("medal_process")) return failWith("medal_process missing");
  if (parseMedalRule) parseMedalRule(data["medal_process"]);
  if (data.contains("gvoice_node"))
    voiceNode = data["gvoice_node"].is_string() ? data["gvoice_node"].get<std::string>() : data["gvoice_node"].dump();
  if (!data.contains("access_node") || !data["access_node"].is_object())
    return failWith("no access_node: no real-time node to connect to");
  engine::Log::Info("[ENET] access node: ", data["access_node"].dump());
  StartCoroutine(SelectNid(data["access_node"], [this, suc, fail] {
    if (serverStatus.domain.empty() || serverStatus.port <= 0) {
      engine::Log::Error("[ENET] the access node names no usable real-time node");
      if (GameController::manager) GameController::manager->inRequestEnterRoom = false;
      Call(fail);
      return;
    }
    // Stored before Connect so that a refusal finds it. It is dropped at the first accepted time
    // sync or by DisConnect.
    pendingConnectFail_ = fail;
    reconnect_.Stop();  // a reconnect of an earlier ride must not replace this connection
    // OnRecvConnection tells a first connection from a reconnect by this status. Left at
    // Reconnecting, a refusal of this new connection would take the reconnect branch and `fail`
    // would not be called.
    reconnectTracker._status = ConnectTrackerStatus::ReconnectFinish;
    enetClient->Connect(ConnectTracker::CreateConnectMsg());
    Call(suc);
    shouldReconnect = true;
  }));
}

// Releases the guard first, so the rider can try again whatever the code. For the codes with a
// dialog, `fail` waits until the button is pressed; any other code calls it at once.
void NetworkController::OnEnterRoomFailure(int64_t code, Callback fail) {
  if (auto* gc = Root()) gc->inRequestEnterRoom = false;
  engine::Log::Warning("[ENET] enter room code : ", code);
  Telemetry::SendEventToDataCollection("SendEnterRoom", std::to_string(code));
  switch (code) {
    case 424:
      return OneButton("Tips", Tr("Please select other activities as the number of participants is full"), Tr("Confirm"),
                       fail);
    case 425:
      return OneButton(Tr("MAINTENANCE"), Tr("maintaining"), Tr("CONFIRM"), [fail] {
        // The caller is told before the cache is cleared and the game exits, while its views still
        // have a chance to react.
        Call(fail);
        ImageCache::ClearImageCache();
        Util::ExitGame();
      });
    case 426:
      return OneButton("Tips", Tr("You are not selected for this event and cannot participate."), Tr("OK"), fail);
    case 427:
      return OneButton("Tips", Tr("NotApply"), Tr("OK"), fail);
    case 428:
      return OneButton("Tips", Tr("The game is off the shelf"), Tr("OK"), fail);
    case 440:
      return OneButton("Tips", Tr("RowerRoomNotExist"), Tr("OK"), fail);
    default:
      Call(fail);
  }
}

// --- node choice -------------------------------------------------------------------------------

ServerStatus NetworkController::ParseServerStatus(const nlohmann::json& node) {
  // Parsing never rejects a node: missing or unreadable fields become an empty text or 0. An empty
  // domain or a port of 0 is caught later, before connecting.
  ServerStatus s;
  if (!node.is_object()) return s;
  auto str = [&](const char* k) -> std::string {
    if (!node.contains(k)) return "";
    return node[k].is_string() ? node[k].get<std::string>() : node[k].dump();
  };
  auto num = [&](const char* k) -> int32_t {
    if (!node.contains(k)) return 0;
    // Numbers may come quoted: "7001" is parsed again and gives 7001, while "abc" makes the parser
    // throw and gives 0.
    if (node[k].is_string()) {
      try {
        return session_json::Int32(nlohmann::json::parse(node[k].get<std::string>())).value_or(0);
      } catch (const std::exception&) {
        return 0;
      }
    }
    return session_json::Int32(node[k]).value_or(0);
  };
  s.nid = num("nid");
  s.pnid = num("pnid");
  s.name = str("name");
  s.type = str("type");
  s.domain = str("domain");
  s.capacity = str("capacity");
  s.nums = str("nums");
  s.port = num("port");
  s.timezone = str("timezone");
  // Only a JSON true enables the node; 1 or "true" count as false.
  s.enable = node.contains("enable") && node["enable"].is_boolean() && node["enable"].get<bool>();
  s.delay = 0;
  return s;
}

namespace {

// Pings `domain` on a worker and polls the answer every 0.04 s for at most 2 s. The echo counts
// as outside work under way, so that frames that wait for such work take its answer at the
// first poll however long the echo took.
engine::Task<bool> PingNode(std::string domain) {
  engine::Completion<bool> answer;
  NetworkController::Pinger ping = NetworkController::pinger ? NetworkController::pinger : &IcmpEchoForSession;
  // The worker is detached and may still be pinging after the coroutine gave up at 2 s. It
  // therefore captures everything by value and must not refer to the coroutine's locals.
  std::thread([answer, ping, domain, work = engine::SettleChecks::Work()]() mutable {
    bool ok = false;
    // An exception leaving a thread function would end the whole program, so a throwing ping
    // counts as no answer.
    try {
      ok = ping(domain, 2.0);
    } catch (...) {
      ok = false;
    }
    // The answer is set before the work is marked done; the other way round, a frame waiting for
    // the work could go on and poll before the answer is there.
    answer.Set(ok);
    work.Done();
  }).detach();
  // The first look comes after the first 0.04 s, also for an answer that was quicker.
  double waited = 0;
  do {
    co_await engine::WaitSeconds(0.04);
    waited += 0.04;
  } while (waited < 2.0 && !answer.IsSet());
  // Without this check the co_await below would go on waiting for a slow worker past the 2 s
  // limit.
  if (!answer.IsSet()) co_return false;
  bool answered = co_await answer;
  co_return answered;
}

}  // namespace

// Pings one node at a time: the recommended name first, then the others in list order. With nodes
// A, B, C and B recommended, answers from A and C choose A. Each silent node costs about 2 s.
// `accessNode` is taken by value because the coroutine outlives the reply handler that passes it.
// `succ` runs even when no node answered, so the caller has to check the result.
engine::Task<void> NetworkController::SelectNid(nlohmann::json accessNode, Callback succ) {
  std::string recommended = accessNode.contains("recommend_node") && accessNode["recommend_node"].is_string()
                                ? accessNode["recommend_node"].get<std::string>()
                                : "";
  nlohmann::json nodes = accessNode.contains("nodes") && accessNode["nodes"].is_array() ? accessNode["nodes"]
                                                                                         : nlohmann::json::array();
  ServerStatus current;
  bool found = false;
  for (auto& n : nodes) {
    current = ParseServerStatus(n);
    if (current.name != recommended) continue;
    current.isRecommend = true;
    if (co_await PingNode(current.domain)) {
      found = true;
      break;
    }
  }
  if (!found)
    for (auto& n : nodes) {
      current = ParseServerStatus(n);
      // The recommended node has already failed its ping above; trying it again would only add
      // another wait.
      if (current.name == recommended) continue;
      current.isRecommend = false;
      if (co_await PingNode(current.domain)) {
        found = true;
        break;
      }
    }
  if (!found) {
    engine::Log::Warning("++++++findCurrent: False");
    // With no answer at all the last listed node is used anyway, since a silent ping does not
    // prove the server is down. An empty list leaves a default status.
    current = nodes.empty() ? ServerStatus{} : ParseServerStatus(nodes.back());
  }
  serverStatus = current;
  // Must come before `succ`, which calls Connect without an address and relies on the one
  // configured here.
  SetNid();
  engine::Log::Info("[ENET] node id ", serverStatus.nid);
  Call(succ);
}

void NetworkController::SetNid() {
  host = serverStatus.domain;
  enetClient->Config(serverStatus.domain, serverStatus.port);
}

// --- connection --------------------------------------------------------------------------------

bool NetworkController::Reconnecting() const { return reconnect_.IsRunning(); }

// Waits until the tracker allows another attempt or the session ends. The wait is polled, so
// clearing `shouldReconnect` is enough to end it without connecting.
engine::Task<void> NetworkController::ConnectEnet() {
  engine::Log::Error("[ENET] : ConnectEnet OnRecvConnectionOut");
  co_await engine::WaitUntil([this] { return reconnectTracker.HasTimeout() || !shouldReconnect; });
  if (!shouldReconnect) co_return;  // the session ended while waiting
  enetClient->Connect(ConnectTracker::CreateConnectMsg());
  shouldReconnect = true;
  // Stamps this attempt, so the next one is measured from here; the session test expects more than
  // 9999 ms between two attempts.
  reconnectTracker.Start();
}

void NetworkController::OnRecvConnectionOut(int32_t, quorinnet::PayloadStream*) {
  // Cleared before the listener runs, so that it already sees the link as down.
  isConnected = false;
  if (onLinkLost) onLinkLost();
  // One reconnect routine at a time: a second notice while one waits changes nothing.
  if (shouldReconnect && !reconnect_.IsRunning()) reconnect_ = StartCoroutine(ConnectEnet());
}

// Handles both kinds of connect reply. Outside a reconnect, a 200 changes nothing here, because
// OnSyncTimeReceive marks the link as up; only a refusal is acted on. During a reconnect the reply
// itself decides. An unreadable body or a non-integer statusCode leaves `code` empty.
void NetworkController::OnRecvConnection(int32_t, quorinnet::PayloadStream* stream) {
  std::optional<int> code;
  if (stream) {
    try {
      auto j = nlohmann::json::parse(stream->ToText());
      if (j.contains("statusCode") && j["statusCode"].is_number_integer()) code = j["statusCode"].get<int>();
    } catch (const std::exception& e) {
      engine::Log::Warning("[ENET] unreadable connect reply: ", e.what());
    }
  }
  if (reconnectTracker._status != ConnectTrackerStatus::Reconnecting) {
    // The first connection of a ride counts as up with its time sync; a refusal is told.
    if (code && *code != 200 && pendingConnectFail_) {
      engine::Log::Warning("[ENET] the real-time server refused the connection: ", *code);
      // Moved out before DisConnect, which empties the member; otherwise the caller would never
      // hear of the refusal.
      Callback fail = std::move(pendingConnectFail_);
      pendingConnectFail_ = {};
      DisConnect();
      DefaultNetFailure();
      Call(fail);
    }
    return;
  }
  // Any reply ends the running attempt, even one without a code; only a 200 then raises the status
  // to ReconnectAvailiable.
  reconnectTracker._status = ConnectTrackerStatus::ReconnectFinish;
  if (!code) {
    engine::Log::Warning("[ENET] reconnect reply without a status code");
    return;
  }
  if (*code == 200) {
    reconnectTracker._status = ConnectTrackerStatus::ReconnectAvailiable;
    isConnected = true;
    if (auto* gc = Root()) {
      ReconectENetMsg m;
      m.sender = this;
      gc->tinyMsgHub.Publish(m);
    }
  } else {
    CloseConnection(true);
  }
}

void NetworkController::OnSyncTimeReceive(int32_t, quorinnet::PayloadStream* stream) {
  sync_messages::SyncTimeMsg msg;
  std::string error, text = stream ? stream->ToText() : "";
  if (!stream || !sync_messages::SyncTimeMsg::FromJson(text, msg, &error)) {
    std::string hex;
    static const char* digits = "0123456789abcdef";
    // Writes each byte as two hex digits, high half first, so byte 42 becomes "2a" and unprintable
    // content stays readable in the log.
    for (unsigned char c : text) (hex += digits[c >> 4]) += digits[c & 15];
    engine::Log::Warning("wat!!! ", error, " ", hex);
    CloseConnection(true);
    return;
  }
  if (msg.needCalibratTime) return;
  // Only raises the status: 1 or 2 becomes 3, while 4 stays 4, so a later sync does not take the
  // rider out of the room.
  if (status <= 2) status = 3;
  engine::Log::Info("[ENET] TIME SYNCED");
  // The two times form a pair that the server-time estimate is computed from, so they are replaced
  // together.
  quorinnet::NetworkInfo::Update([&](quorinnet::NetworkInfo::Values& v) {
    v.server_time = msg.__serverTime;
    v.local_time = msg.__localTime;
  });
  AdjustLocalTime();
  isConnected = true;
  pendingConnectFail_ = {};
}

// Ends the session for good. `shouldReconnect` falls before the client disconnects, so a
// connection-out notice caused by this call starts no new reconnect. A pending failure callback is
// dropped without being called.
void NetworkController::DisConnect() {
  shouldReconnect = false;
  status = 1;
  reconnectTracker._status = ConnectTrackerStatus::ReconnectFinish;
  reconnect_.Stop();
  pendingConnectFail_ = {};
  if (enetClient) enetClient->Disconnect();
}

// Without `popUp` only the status drops to 1 and the link is left alone. With it, the active scene
// decides between a ride prompt, a toast leading to the launcher, and the login scene's quit
// prompt.
void NetworkController::CloseConnection(bool popUp) {
  status = 1;
  if (!popUp) return;
  if (auto w = waitingObj.lock()) w->SetActive(false);
  auto* gc = Root();
  int scene = engine::SceneManager::ActiveScene().buildIndex();
  std::string title = Tr("networkInterrupted");
  if (scene == 4 || scene == SceneFlow::kDefaultMapScene || scene == SceneFlow::kMap9Scene) {
    auto* ride = SessionRide::Current();
    // With the result page up there is no ride left to continue, so the rider is signed out to the
    // launcher without being asked.
    if (ride && ride->IsResultPageShown()) {
      ride->DestroyDisplay();
      DisConnect();
      if (gc) gc->logined = false;
      engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
      return;
    }
    DisConnect();
    // Once the record is uploaded nothing can be lost, so the link closes without a prompt.
    if (ride && ride->RecordUploaded()) return;
    // The confirm action is empty: "RIDE OFFLINE" just closes the dialog and the ride goes on
    // without a session. "EXIT" is the cancel action.
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(title, "", {}, [this] { ExitAfterNetworkLoss(); },
                                         Tr("RIDE OFFLINE"), Tr("EXIT"));
    return;
  }
  if (scene != SceneFlow::kLoginScene) {
    // Runs when the toast is over, so it looks up the ride, the root and the controller again
    // instead of keeping pointers from now. Sign-out happens here too: until then the rider still
    // counts as logged in.
    auto after = [] {
      if (auto* ride = SessionRide::Current()) ride->DestroyDisplay();
      if (GameController::manager) GameController::manager->logined = false;
      if (manager) manager->DisConnect();
      engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
    };
    if (gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(Tr("networkInterrupted"), after);
    else
      after();
    return;
  }
  // After a kick the login scene shows no quit prompt.
  if (beKicked) return;
  if (gc && gc->infoConfirmAlert)
    gc->infoConfirmAlert->ShowWithText(title, "", [] { engine::MainLoop::Get().Quit(0); }, {}, Tr("YES"),
                                       "NO");
}

void NetworkController::ExitAfterNetworkLoss() {
  auto* ride = SessionRide::Current();
  // The limit is exclusive: 600 uploads the record and shows the result, while 400 or exactly 500
  // leaves without uploading.
  if (ride && ride->RiddenDistance() > 500)
    ride->UploadRecordAndShowResult();
  else
    Util::ExitGame();
}

// --- login-gate requests -----------------------------------------------------------------------

void NetworkController::ReqMaintenanceInfo(std::function<void(const nlohmann::json&)> success,
                                           std::function<void(int64_t)> callback) {
  SmartHTTP::GET(
      HttpReqUrl() + std::string(RequestUrl::maintenanceUrl), "",
      [success](const nlohmann::json& data) {
        engine::Log::Info("[HTTP] maintenance: ", data.dump());
        if (success) success(data);
      },
      [callback](int64_t code) {
        if (callback) callback(code);
      });
}

void NetworkController::RequestServerList(std::function<void(const nlohmann::json&)> success) {
  SmartHTTP::GET(
      HttpReqUrl() + std::string(RequestUrl::getServerUrl), "",
      [success](const nlohmann::json& data) {
        engine::Log::Info("[HTTP] server list: ", data.dump());
        // The shared list is updated first, so `success` already finds the new one in place.
        if (updateServerList) updateServerList(data);
        if (success) success(data);
      },
      [](int64_t code) {
        if (manager) manager->disconnectCallback(code);
      },
      [](int64_t code) {
        engine::Log::Warning("code:", code);
        auto* gc = Root();
        if (gc && gc->infoConfirmAlert)
          gc->infoConfirmAlert->ShowWithText(
              "Tips", Tr("The network is abnormal. Please check the network and exit and try again."),
              [] { engine::MainLoop::Get().Quit(0); }, {}, Tr("EXIT"), "NO");
      });
}

}  // namespace quorin
