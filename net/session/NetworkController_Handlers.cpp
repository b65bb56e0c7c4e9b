// The real-time message handlers and the rider's own sends.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "net/proto/Profile.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MiniMapReport.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"

namespace quorin {
namespace {

using quorinnet::PayloadStream;

GameController* Root() { return GameController::manager; }
MatchType Mode() { return Root() ? Root()->CurMatchType() : MatchType::None; }

std::string Hex(const PayloadStream* s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  if (!s) return out;
  for (size_t i = 0; i < s->Size(); ++i) {
    uint8_t c = s->Data()[i];
    (out += digits[c >> 4]) += digits[c & 15];
  }
  return out;
}

template <typename P>
bool ParseProto(const PayloadStream* s, P& out) {
  return s && out.ParseFromArray(s->Data(), static_cast<int>(s->Size()));
}

// The rider id of a state that would not parse, as far as its bytes give it.
uint32_t RiderIdOf(const PayloadStream* s) { return s ? proto::RiderIdInBytes(s->Data(), s->Size()) : 0; }

bool ParseJson(const PayloadStream* s, nlohmann::json& out, std::string* error) {
  try {
    out = nlohmann::json::parse(s ? s->ToText() : std::string());
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

template <typename T>
void Publish(const T& message) {
  if (auto* gc = Root()) gc->tinyMsgHub.Publish(message);
}

uint32_t OwnId() { return Root() ? Root()->userInfo.id : 0; }

// Parses a rider state into `s` and hands it to the ride, where the ride and the mode take it.
void RespondToState(PayloadStream* stream, proto::MsgRidingState& s) {
  if (!stream || !proto::ParseRidingState(stream->Data(), stream->Size(), s)) {
    engine::Log::Warning("[ENET] rider state unreadable: ", Hex(stream), " rider ", RiderIdOf(stream));
    return;
  }
  auto* ride = SessionRide::Current();
  if (!ride) return;
  MatchType mode = Mode();
  auto riderMode = static_cast<MatchType>(static_cast<int>(s.symbol() >> 24));
  if (riderMode == MatchType::Competition && mode != MatchType::Competition) return;
  if (ride->IsMatchVideo() || mode == MatchType::FreeRow || mode == MatchType::RowMusicWorkout) return;
  ride->RespondAction(s);
}

// A state that came while another is handled, parsed into a message of its own (kept apart
// from the usual way, which then has none to make).
[[gnu::noinline]] void RespondToOwnState(PayloadStream* stream) {
  proto::MsgRidingState own;
  RespondToState(stream, own);
}

}  // namespace

void NetworkController::OnReceiveSyncMsg(int32_t msgno, PayloadStream* stream) {
  if (msgno == quorinnet::Message::MSG_RIDING_TURN_AROUND) {
    sync_messages::TurnAroundMsg t;
    std::string error;
    if (!stream || !sync_messages::TurnAroundMsg::FromJson(stream->ToText(), t, &error)) {
      engine::Log::Warning("[ENET] turn-around unreadable: ", error);
      return;
    }
    if (auto* ride = SessionRide::Current()) ride->RespondTurnAround(t);
    return;
  }
  if (msgno != quorinnet::Message::MSG_RIDING_INFO_SYNC) return;
  // A crowd's near riders send their states by the thousand a second: one message is parsed
  // into again and again (main thread only), and a state handled while another one is (the
  // ride answering it with more) gets a message of its own, made apart from the usual way.
  static proto::MsgRidingState& kept = *new proto::MsgRidingState;  // lives to the process's end
  static bool keptInUse = false;
  if (keptInUse) {
    RespondToOwnState(stream);
    return;
  }
  keptInUse = true;
  struct Release {
    ~Release() { keptInUse = false; }
  } release;
  RespondToState(stream, kept);
}

void NetworkController::OnReceiveGroupInfoMsg(int32_t, PayloadStream* stream) {
  ObserverGroupDataMsg m;
  m.sender = this;
  if (!ParseProto(stream, m.groups)) {
    engine::Log::Error("OnReceiveGroupInfoMsg== : unreadable groups ", Hex(stream));
    return;
  }
  Publish(m);
}

void NetworkController::OnReceiveProfiles(int32_t, PayloadStream* stream) {
  proto::Profiles profiles;
  auto* gc = Root();
  if (!ParseProto(stream, profiles)) {
    engine::Log::Warning("[ENET] profiles unreadable: ", Hex(stream));
    return;
  }
  if (!gc) return;
  for (const auto& p : profiles.profiles()) {
    sync_messages::UserInfo u;
    if (!gc->TryGetUser(p.id(), u)) u = {};
    u.id = p.id();
    u.nickname = p.username();
    u.avatar = proto::GetAvatar(p);
    u.sex = p.sex() & 0x0f;
    u.device = p.device();
    u.skin = static_cast<uint32_t>((p.sex() >> 4) & 0x0f);
    u.FTP = static_cast<float>(p.ftp());
    u.MHR = p.max_heart();
    u.weight = std::clamp(static_cast<float>(p.weight()) / 10.0f, 20.0f, 200.0f);
    u.height = p.height() / 10;
    u.equipmentDict.clear();
    u.dressInfo = {};
    gc->UpdateUser(u);
  }
}

void NetworkController::OnReceiveNearByPlayerMsg(int32_t, PayloadStream* stream) {
  if (isInGuide && isInGuide()) return;
  auto* ride = SessionRide::Current();
  if (!ride) {
    // Outside a ride nobody holds nearby riders: a late message is dropped, the session stays.
    engine::Log::Info("[ENET] nearby riders outside a ride: dropped");
    return;
  }
  proto::MsgUserPositionsMessage m;
  if (!ParseProto(stream, m)) {
    engine::Log::Warning("wat!!! ", Hex(stream));
    CloseConnection(true);
    return;
  }
  if (!ride->nearByDatas || ride->nearByDatas->servertimesec() < m.servertimesec()) {
    ride->nearByDatas = m;
    NearByPositionsMsg out;
    out.sender = this;
    out.positions = std::move(m);  // the ride keeps its copy: the report itself goes to the hub
    Publish(out);
  }
  ride->nearByReceiveTime = LocalTime();
}

void NetworkController::OnReceiveMapPlayerIcons(int32_t, PayloadStream* stream) {
  // A crowd's report names thousands of riders a second: kept messages are parsed into again and
  // again, their entries' room kept from one report to the next (main thread only). Reports of
  // thousands of riders and of a few may come by turns: each body goes to the message whose last
  // body was nearest its size, so that neither gives up its entries to the other every time.
  struct Kept {
    UpdateMapIconsMessage m;
    size_t bytes = 0;
    bool plainEntries = false;  // no entry of `m` carries unknown fields (the hub hands it out read-only)
  };
  static Kept* kept = new Kept[2];  // lives to the process's end
  const size_t bytes = stream ? stream->Size() : 0;
  auto apart = [bytes](const Kept& k) { return k.bytes > bytes ? k.bytes - bytes : bytes - k.bytes; };
  Kept& slot = keepReportsApart && apart(kept[1]) < apart(kept[0]) ? kept[1] : kept[0];
  slot.bytes = bytes;
  UpdateMapIconsMessage& m = slot.m;
  m.sender = this;
  if (!stream || !proto::ParseMiniMapReport(stream->Data(), stream->Size(), m.icons, slot.plainEntries)) {
    m.icons.Clear();
    return;
  }
  Publish(m);
}

void NetworkController::OnReceiveTopRank(int32_t, PayloadStream* stream) {
  if (Mode() != MatchType::Match) return;
  auto* ride = SessionRide::Current();
  proto::MsgTopRankMessage m;
  if (!ParseProto(stream, m) || !ride) {
    engine::Log::Error("OnReceiveTopRank ", ride ? "unreadable " : "without a ride ", Hex(stream));
    return;
  }
  if (!ride->msgTopRankMessage || ride->msgTopRankMessage->servertimesec() < m.servertimesec())
    ride->msgTopRankMessage = m;
  ride->msgTopRankMessageReceiveTime = LocalTime();
}

void NetworkController::OnRecvPopUp(int32_t, PayloadStream* stream) {
  nlohmann::json j;
  std::string error;
  if (!ParseJson(stream, j, &error) || !j.is_object()) {
    engine::Log::Warning("[ENET] pop-up unreadable: ", error);
    return;
  }
  if (!j.contains("style") || j["style"] != "kick") return;
  beKicked = true;
  DisConnect();
  auto* gc = Root();
  if (gc) gc->logined = false;
  engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
  if (gc && gc->infoConfirmAlert) gc->infoConfirmAlert->ShowWithText("Tips", Tr("alreadyLogin"), {}, {}, "YES", "NO");
  if (auto* ride = SessionRide::Current()) ride->DestroyDisplay();
  if (rowerRoomPopup) rowerRoomPopup();
  if (closeWebPage) closeWebPage();
}

void NetworkController::OnRecvServerMaintain(int32_t, PayloadStream* stream) {
  nlohmann::json j;
  std::string error;
  if (!ParseJson(stream, j, &error) || !j.is_object() || !j.contains("time") || !j["time"].is_number()) {
    engine::Log::Warning("[ENET] maintenance notice unreadable: ", error);
    return;
  }
  double seconds = j["time"].get<double>() - static_cast<double>(LocalTime()) / 1000.0;
  double whole = std::ceil(seconds / 60.0);
  // A time already past (or unreadable) reads as five minutes.
  auto minutes = whole < 0 || !std::isfinite(whole) ? int64_t{5} : static_cast<int64_t>(std::min(whole, 1e9));
  const std::string text = Tr("maintainTip", minutes);
  auto* gc = Root();
  if (gc && gc->infoConfirmAlert)
    gc->infoConfirmAlert->ShowWithText(Tr("MAINTENANCE"), text, {}, {}, Tr("CONFIRM"), "",
                                       ConfirmAlertType::Single);
}

void NetworkController::OnReceiveMatchAchievement(int32_t, PayloadStream* stream) {
  std::string text = stream ? stream->ToText() : "";
  engine::Log::Info("OnReceiveMatchAchievement== : ", text);
  MatchAchievementMsg m;
  m.sender = this;
  m.mode = Mode();
  std::string error;
  if (!sync_messages::MatchResultInfo::FromJson(text, m.result, &error)) {
    engine::Log::Warning("Net Error ", error, " ", Hex(stream));
    return;
  }
  if (m.mode == MatchType::Match || m.mode == MatchType::DateRidingMatch) {
    Publish(m);
    auto* gc = Root();
    if (m.result.id != OwnId() && gc && gc->topWarningAlert)
      gc->topWarningAlert->Show(Tr("Congratulations {0} finished the race", m.result.username));
  } else if (m.mode == MatchType::RowerRoomMatch) {
    Publish(m);
  }
}

void NetworkController::OnRecMusicMatchInfo(int32_t, PayloadStream* stream) {
  MusicMatchInfoMsg m;
  m.sender = this;
  std::string error;
  if (!ParseJson(stream, m.data, &error)) {
    engine::Log::Warning("[ENET] music race line-up unreadable: ", error);
    return;
  }
  engine::Log::Info("data : ", m.data.dump());
  Publish(m);
}

void NetworkController::OnRecMusicMatchGameInfo(int32_t, PayloadStream* stream) {
  MusicMatchGameInfoMsg m;
  m.sender = this;
  std::string error;
  if (!ParseJson(stream, m.data, &error)) {
    engine::Log::Warning("[ENET] music race start data unreadable: ", error);
    return;
  }
  Publish(m);
}

void NetworkController::OnRecBulletScreenInfo(int32_t, PayloadStream* stream) {
  if (engine::KeyValueStore::Get().GetInt("BulletScreeState", 1) != 1) return;
  BulletScreenMsg m;
  m.sender = this;
  std::string error;
  if (!ParseJson(stream, m.data, &error)) {
    engine::Log::Warning("[ENET] bullet comments unreadable: ", error);
    return;
  }
  engine::Log::Info("OnRecBulletScreenInfo  bulletscreen:", m.data.dump());
  Publish(m);
}

void NetworkController::OnReceiveMatchComplete(int32_t msgno, PayloadStream* stream) {
  std::string text = stream ? stream->ToText() : "";
  engine::Log::Info("OnReceiveMatchComplete== : ", text);
  Telemetry::SendEventToDataCollection("OnReceiveMatchComplete", std::to_string(msgno), text);
}

void NetworkController::OnRecvRowWatchList(int32_t, PayloadStream* stream) {
  nlohmann::json j;
  std::string error;
  if (!ParseJson(stream, j, &error) || !j.is_object() || (j.contains("count") && !j["count"].is_number_integer()) ||
      (j.contains("top3") && !j["top3"].is_array())) {
    engine::Log::Warning("Net Error ", error, " ", Hex(stream));
    return;
  }
  if (auto* ride = SessionRide::Current()) ride->watchInfo = j;
}

// --- sends -------------------------------------------------------------------------------------

void NetworkController::PublishStatus(const proto::MsgRidingState& msgSend) {
  if (!isConnected || status != 4 || !enetClient) return;
  enetClient->SendEnetMessage(quorinnet::Message::MSG_RIDING_INFO_SYNC,
                              PayloadStream::FromText(msgSend.SerializeAsString()), false);
}

void NetworkController::PublishTurnAround(uint32_t id, int64_t ts, float targetDistance) {
  if (!isConnected || status != 4 || !enetClient) return;
  sync_messages::TurnAroundMsg t;
  t.id = id;
  t.timestamp = static_cast<uint64_t>(ts);
  t.targetDistance = targetDistance;
  enetClient->SendEnetMessage(quorinnet::Message::MSG_RIDING_TURN_AROUND, PayloadStream::FromText(t.ToJson()), false);
}

std::string NetworkController::ProfileRequestText(const std::vector<uint32_t>& reqIds) {
  // Written straight out (plain unsigned numbers, no spaces), where a JSON value was built and
  // printed for each: a crowd's riders ask for their profiles by the hundred.
  std::string text = "{\"uids\":[";
  for (size_t i = 0; i < reqIds.size(); ++i) {
    if (i) text.push_back(',');
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, reqIds[i]).ptr);
  }
  text.append("]}");
  return text;
}

void NetworkController::RequestUserProfile(const std::vector<uint32_t>& reqIds) {
  if (!isConnected || status <= 2 || !enetClient) return;
  enetClient->SendEnetMessage(quorinnet::Message::MSG_REQUEST_PROFILE, PayloadStream::FromText(ProfileRequestText(reqIds)),
                              false);
}

void NetworkController::PublishMusicMatchMsg(const std::string& msg, int32_t msgID) {
  if (!isConnected || !enetClient) return;
  enetClient->SendEnetMessage(msgID, PayloadStream::FromText(msg), true);
  engine::Log::Warning("++++++ msgID = ", msgID, " ", msg);
}

}  // namespace quorin
