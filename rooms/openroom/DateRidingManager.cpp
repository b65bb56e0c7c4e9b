/*
 * Keeps the rider's view of one open room and carries it from waiting into the ride. Owner,
 * players and number live in the shared record `core`; Sync turns its lists into maps by user id
 * whenever one of the maps is asked for. EnterGame is a chain of callbacks: detail request,
 * ParseDetail, entry report, real-time entry, loading scene. The callbacks act only while the
 * manager lives and their attempt number is current, and a failure inside the chain ends in
 * EnterFailed. CleanData drops the room and with it a hand-over still under way.
 */
#include "rooms/openroom/DateRidingManager.h"

#include <algorithm>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/RoomMessages.h"
#include "net/api/records/FieldReader.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin {

using nlohmann::json;

namespace {

// 0 stands for no rider: without a root there is no user record to read.
int64_t SelfId() { return GameController::manager ? GameController::manager->userInfo.id : 0; }

DateRidingMatchInfo FromRoute(const api::RoomRoute& r) {
  DateRidingMatchInfo m;
  m.id = static_cast<int32_t>(r.id);
  m.matchName = r.name;
  m.distance = static_cast<float>(r.distance);
  m.climb = static_cast<float>(r.elevation);
  m.duration = static_cast<float>(r.hide_at);
  m.isSteeringFeel = r.isSteeringFeel;
  return m;
}

// Compares just the three fields that Sync copies from a player, position by position. The same
// players in another order count as changed, which costs one more rebuild.
bool SamePlayers(const std::vector<api::RoomPlayer>& a, const std::vector<api::RoomPlayer>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].uid != b[i].uid || a[i].type != b[i].type || a[i].ready != b[i].ready) return false;
  return true;
}

}  // namespace

std::string DateRidingManager::DefaultVoiceNode() {
  // Registered on first use and only once, so a setting that is already registered is read as it
  // stands.
  if (!engine::AppConfig::IsRegistered(kVoiceNodeSetting))
    engine::AppConfig::Register(kVoiceNodeSetting, "udp://voice.quorin.net:10001", 0,
                                "voice node of open-room rides whose detail names none");
  return engine::AppConfig::GetString(kVoiceNodeSetting);
}

// The reference members are bound to fields of the static record, so a write through `roomID` or
// `roomState` changes `core` too. Assigning a whole new record keeps them valid, because the
// object stays in place. `core` is declared before them in the class and is therefore bound first.
DateRidingManager::DateRidingManager()
    : core(RoomApi::dateRidingMan),
      isKeepDateRiding(core.isKeepDateRiding),
      roomID(core.roomID),
      createRoomIDTime(core.createRoomIDTime),
      roomState(core.roomState),
      curUpdateStatusTime(core.curUpdateStatusTime) {
  detailInfo.gvoice_node = DefaultVoiceNode();
  last_ = this;
}

DateRidingManager::~DateRidingManager() {
  *alive_ = false;
  // A manager made later may have taken the place; it must stay reachable when an older one goes.
  if (last_ == this) last_ = nullptr;
}

DateRidingManager* DateRidingManager::Instance() {
  if (GameController::manager)
    if (auto* m = GameController::manager->Get<DateRidingManager>()) return m;
  return last_;
}

// --- member tables ----------------------------------------------------------------------------

void DateRidingManager::Sync() const {
  // Players are compared by content, since a ready flag can flip while the count stays the same.
  // The maps are refilled in place: a reference returned earlier shows the new rows, but iterators
  // and pointers to single entries do not survive a rebuild.
  if (!synced_ || !SamePlayers(syncedPlayers_, core.players)) {
    participants_.clear();
    watchers_.clear();
    for (const auto& p : core.players) {
      DateRidingMemberInfo m;
      m.uid = static_cast<uint32_t>(p.uid);
      m.memberType = static_cast<int32_t>(p.type);
      m.isReady = p.ready == 1;
      // Type 3 goes to the watchers. Any other value counts as seated and so has a say in IsReady.
      auto& into = p.type == static_cast<int>(DateRidingMemberType::WatchingPeople) ? watchers_ : participants_;
      into.emplace(m.uid, m);  // a repeated uid keeps the first entry (the room parser refuses it)
    }
    syncedPlayers_ = core.players;
  }
  // Names are copied again when the number of known members differs from the last copy; clearing
  // `synced_` forces it for an equal number.
  if (!synced_ || syncedMembers_ != core.members.size()) {
    members_.clear();
    for (const auto& m : core.members) {
      DateRidingMemberInfo info;
      info.uid = static_cast<uint32_t>(m.uid);
      info.memberName = m.username;
      info.aid = m.avatar;
      members_.emplace(info.uid, info);
    }
    syncedMembers_ = core.members.size();
  }
  synced_ = true;
}

const std::map<uint32_t, DateRidingMemberInfo>& DateRidingManager::participantInfoDic() const {
  Sync();
  return participants_;
}

const std::map<uint32_t, DateRidingMemberInfo>& DateRidingManager::watchingInfoDic() const {
  Sync();
  return watchers_;
}

const std::map<uint32_t, DateRidingMemberInfo>& DateRidingManager::memberInfos() const {
  Sync();
  return members_;
}

DateRidingMatchInfo DateRidingManager::routeInfo() const { return FromRoute(core.room); }

std::vector<DateRidingMatchInfo> DateRidingManager::matchInfos() const {
  std::vector<DateRidingMatchInfo> out;
  for (const auto& r : core.routeList) out.push_back(FromRoute(r));
  return out;
}

// --- predicates -------------------------------------------------------------------------------

void DateRidingManager::Eid(int32_t eid) {
  core.Eid = eid;
  detailInfo.eid = eid;
}

// Owner 0 means no room is known. Without that test a missing root, where SelfId is also 0, would
// make the rider an owner.
bool DateRidingManager::IsHouseowner() const { return core.owner != 0 && core.owner == SelfId(); }

bool DateRidingManager::IsSelfParticipant() const {
  return participantInfoDic().count(static_cast<uint32_t>(SelfId())) != 0;
}

bool DateRidingManager::IsWatchingPeople() const {
  return watchingInfoDic().count(static_cast<uint32_t>(SelfId())) != 0;
}

bool DateRidingManager::IsReady() const {
  const auto& seated = participantInfoDic();
  return std::all_of(seated.begin(), seated.end(), [](const auto& kv) { return kv.second.isReady; });
}

std::string DateRidingManager::VoiceRoomId() const { return roomID + std::to_string(createRoomIDTime); }

bool DateRidingManager::DateRidingStart() const {
  auto* net = NetworkController::manager;
  // `start_at` is in seconds and the server time in milliseconds: 1700000000 is compared as
  // 1700000000000.
  return net && net->GetServerTime() >= detailInfo.start_at * 1000;
}

bool DateRidingManager::SceneLoadedAWhile() const {
  auto* net = NetworkController::manager;
  auto* gc = GameController::manager;
  // INT64_MAX marks that no scene load has completed, so there is no moment to count from.
  if (!net || !gc || gc->sceneLoadedCompleteTime == INT64_MAX) return false;
  const int64_t now = net->GetServerTime();
  // True from one minute after the load: completed at 1000000, it turns true at 1060000. A server
  // time before the load gives false.
  return now >= gc->sceneLoadedCompleteTime && now - gc->sceneLoadedCompleteTime >= 60000;
}

// --- parsers ----------------------------------------------------------------------------------

std::string DateRidingManager::ParseDetail(const json& data) {
  api::FieldReader r(data, "open room detail");
  // Works on a copy, so an early return leaves `detailInfo` untouched. The copy starts from the
  // current values: the optional fields tested one by one below keep their former value when the
  // reply lacks them.
  DateRidingDetailInfo d = detailInfo;
  d.lines.clear();
  d.directions.clear();
  d.eid = r.Int("eid");
  d.rid = static_cast<int32_t>(r.OptInt("rid"));
  d.name = r.OptText("name");
  d.type = r.OptText("type");
  d.duration = r.OptInt("duration");
  d.start_at = r.OptInt("start_at");
  d.allowSpeedDevice = r.OptBool("allow_speed_device");
  d.map_id = static_cast<uint32_t>(r.OptInt("map_id"));
  const json& lines = r.OptArray("lines");
  if (!r.ok()) return r.error();
  // `time` follows `duration` only within the 32-bit range; a duration of 3000000000 leaves the
  // former `time` in place.
  if (int64_t t = 0; data.contains("duration") && api::ReadInteger(data["duration"], t) && t >= INT32_MIN &&
                     t <= INT32_MAX)
    d.time = t;
  for (size_t i = 0; i < lines.size(); ++i) {
    api::FieldReader lr(lines[i], "lines[" + std::to_string(i) + "]");
    const auto id = static_cast<int32_t>(lr.Int("id"));
    const bool dir = lr.OptBool("dir");
    if (!lr.ok()) return lr.error();
    // Both lists grow together, so index i in one belongs to index i in the other; EnterGame takes
    // the front of each.
    d.lines.push_back(id);
    d.directions.push_back(dir);
  }
  // Steering feel: both optional, read together; a missing or mistyped one ends the step.
  if (data.contains("isSteeringFeel") && data["isSteeringFeel"].is_boolean()) {
    d.isSteeringFeel = data["isSteeringFeel"].get<bool>();
    if (data.contains("steeringFeel") && data["steeringFeel"].is_string())
      d.steeringFeel = data["steeringFeel"].get<std::string>();
  }
  // A missing or empty node keeps the one already held, which is the default after construction or
  // CleanData.
  if (data.contains("gvoice_node") && data["gvoice_node"].is_string() && !data["gvoice_node"].get<std::string>().empty())
    d.gvoice_node = data["gvoice_node"].get<std::string>();
  int64_t fit = 0;
  // Unlike the two texts below, the flag is set anew each time: absent, mistyped or other than 1
  // gives false.
  d.isFitLine = data.contains("is_fit_line") && api::ReadInteger(data["is_fit_line"], fit) && fit == 1;
  if (data.contains("fit_line_url") && data["fit_line_url"].is_string()) d.fitLineUrl = data["fit_line_url"];
  if (data.contains("fit_line_hash") && data["fit_line_hash"].is_string()) d.fitLineHash = data["fit_line_hash"];
  if (d.type == "room_match") {
    api::DateRidingMatchDetailInfo m;
    // A missing or mistyped `match` becomes an empty object, so all four numbers come out as 0.
    const json match = data.contains("match") && data["match"].is_object() ? data["match"] : json::object();
    auto num = [&match](const char* k) {
      return match.contains(k) && match[k].is_number() ? match[k].get<float>() : 0.0f;
    };
    m.distance = num("distance");
    m.elevation = num("elevation");
    m.leastTime = num("least_time");
    m.startDistance = num("start_distance");
    d.matchInfo = m;
  }
  detailInfo = std::move(d);
  return "";
}

void DateRidingManager::ParseMatchListPaging(bool add) {
  if (!add) pageIndex = 1;
  // The quotient is rounded down before 1 is added: 5 contents at 18 a page give 1, 18 give 2 and
  // 36 give 3. The size test prevents a division by zero.
  maxPageNum = core.size > 0 ? static_cast<int32_t>(core.count / core.size) + 1 : 1;
  // `pageIndex` is the next page to ask for. It stops at `maxPageNum` + 1, which tells that the
  // last page has been taken.
  if (maxPageNum >= pageIndex) ++pageIndex;
}

void DateRidingManager::GetUserInfo(uint32_t uid, std::function<void()> succ) {
  if (memberInfos().count(uid)) {
    if (succ) succ();
    return;
  }
  auto* net = NetworkController::manager;
  // `succ` is not run without a session, so a caller cannot count on it as an end signal.
  if (!net) return;
  net->DateRidingGetUserInfo(uid, [succ] {
    if (succ) succ();
  });
}

// --- flow -------------------------------------------------------------------------------------

void DateRidingManager::Toast(const std::string& text) const {
  if (hooks.toast) return hooks.toast(text);
  api::ApiCall::Toast(text);
}

void DateRidingManager::EnterFailed(uint64_t attempt, const std::string& message) {
  // Drops a failure of an attempt that has ended or been replaced. Setting the number to 0 next
  // keeps one attempt from being reported twice.
  if (attempt != enterAttempt_) return;
  enterAttempt_ = 0;
  engine::Log::Warning("[OpenRoom] the ride could not be entered: ", message);
  api::ApiCall::HideOverlay();
  Toast(Tr("EnterRoomFailed"));
  // Set before the message goes out, so its subscribers already find the room waiting.
  roomState = DateRidingRoomState::WaitingStart;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(DateRidingStartRoomStatus{});
}

void DateRidingManager::EnterGame() {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !net) return;
  // Calling again while an attempt runs raises the number, and the older attempt's callbacks then
  // return without effect.
  const uint64_t attempt = ++enterAttempt_;
  gc->CurMatchType(MatchType::DateRidingMatch);
  if (hooks.adSpaceRequest) hooks.adSpaceRequest();
  // The callbacks may outlive the manager; the weak pointer expires with it and is tested before
  // any member is touched.
  std::weak_ptr<bool> alive = alive_;
  net->DateRidingGetDetail(
      Eid(),
      [this, alive, attempt] {
        if (alive.expired() || attempt != enterAttempt_) return;
        if (auto err = ParseDetail(core.detail); !err.empty()) return EnterFailed(attempt, err);
        auto* n = NetworkController::manager;
        if (!n) return EnterFailed(attempt, "no session");
        // Reported before the lines are checked, so a ride without a line has been reported as
        // entered even though it then fails.
        n->DateRidingEntryGame(roomID, static_cast<int>(detailInfo.eid));
        if (detailInfo.lines.empty() || detailInfo.directions.empty())
          return EnterFailed(attempt, "the room's ride has no line");
        SceneFlow::rideMaps.roomMapId = detailInfo.map_id;
        n->SendEnterRoom(
            MatchType::DateRidingMatch, detailInfo.map_id, detailInfo.lines.front(), detailInfo.directions.front(),
            detailInfo.rid, static_cast<int>(detailInfo.eid), 0,
            [this, alive, attempt] {
              if (alive.expired() || attempt != enterAttempt_) return;
              // Ends the attempt first: a refusal arriving after this no longer matches and cannot
              // undo the entry.
              enterAttempt_ = 0;
              if (auto* root = GameController::manager)
                root->predefinedLines.assign(detailInfo.lines.begin(), detailInfo.lines.end());
              api::ApiCall::HideOverlay();
              roomState = DateRidingRoomState::Gaming;
              isKeepDateRiding = true;
              // Captures nothing and reads only static state, so the hook may run it later, even
              // once the manager is gone.
              auto load = [] {
                if (hooks.loadRideScene) hooks.loadRideScene();
                else engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
              };
              if (hooks.handleLoadingImage) hooks.handleLoadingImage(load);
              else load();
            },
            [this, alive, attempt] {
              if (!alive.expired()) EnterFailed(attempt, "the real-time entry was refused");
            });
      },
      [this, alive, attempt] {
        if (!alive.expired()) EnterFailed(attempt, "the room's detail could not be read");
      });
}

void DateRidingManager::DissolveRoom() {
  // With a page switcher set, the room endpoints do the whole job; the steps below are for running
  // without one.
  if (RoomApi::switchPage) return RoomApi::DissolveDateRidingRoom();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(CloseDateRidingRoomMsg{});
  if (hooks.hidePage) hooks.hidePage(static_cast<int>(UIPageType::DateRidingUI));
  else if (UIManager::instance) UIManager::instance->HidePage(UIPageType::DateRidingUI);
  if (hooks.showPage) hooks.showPage(static_cast<int>(UIPageType::QuickPlayUI));
  else if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::QuickPlayUI);
}

void DateRidingManager::CleanData() {
  core.CleanData();
  detailInfo = DateRidingDetailInfo{};
  detailInfo.gvoice_node = DefaultVoiceNode();
  micOpen = speakerOpen = true;
  // Pending hand-over callbacks no longer match, so they end without a toast or a state change.
  enterAttempt_ = 0;
  // Forces both tables to be rebuilt at once, so references handed out earlier show the emptied
  // room.
  synced_ = false;
  Sync();
}

}  // namespace quorin
