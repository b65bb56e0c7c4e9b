/*
 * Builds the group-ride page in code and runs it: a keypad that creates or joins a four-digit
 * room, the room view with seats, watchers and voice, and an invite panel. The keypad stores the
 * room number in DateRidingManager and publishes ShowDateRidingRoomMsg, on which DateRidingUI
 * activates the room view. That view polls the room status once a second; each answer is drawn by
 * UpdateView and then compared with the previous one by UpdateTip. The manager holds the shared
 * state, while the view keeps last-seen copies. Callbacks that use a view test its weak handle
 * first.
 */
#include "rooms/openroom/DateRidingUI.h"
#include "foundation/Shown.h"

#include <algorithm>
#include <cstdio>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/api/RoomMessages.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "records/QuorinSTManager.h"
#include "ride/driver/BikeManager.h"
#include "rooms/openroom/DateRidingSettingUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "services/voice/VoiceManager.h"

namespace quorin {

namespace {

DateRidingManager* Man() { return DateRidingManager::Instance(); }
// 0 stands for no GameController; UpdateView also reads a uid of 0 as a seat without a member.
uint32_t SelfId() { return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0; }

void PageToast(const std::string& text) {
  if (DateRidingUI::toast) return DateRidingUI::toast(text);
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

// Fills the first {0} of the translated text, 3 being the length of the mark: "{0} left" with
// "Ann" gives "Ann left". A translation without the mark comes back without the name.
std::string WithName(const std::string& key, const std::string& name) {
  std::string text = Tr(key);
  auto at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, name);
  return text;
}

// Falls back to the uid's digits, so a row or toast has something to show until the member's info
// has arrived.
std::string NameOf(uint32_t uid) {
  DateRidingManager* m = Man();
  if (!m) return std::to_string(uid);
  auto it = m->memberInfos().find(uid);
  return it != m->memberInfos().end() ? it->second.memberName : std::to_string(uid);
}

// The member's avatar id ("" until the users-info answer named it).
std::string AidOf(uint32_t uid) {
  DateRidingManager* m = Man();
  if (!m) return "";
  auto it = m->memberInfos().find(uid);
  return it != m->memberInfos().end() ? it->second.aid : std::string();
}

// Translates the key itself but passes ok and cancel on as given. Without a dialog neither yes nor
// no runs, so the caller's action is simply not taken.
void ConfirmDialog(const std::string& key, std::function<void()> yes, std::function<void()> no, const std::string& ok,
                   const std::string& cancel) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[OpenRoom] no dialog for ", key);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", Tr(key), std::move(yes), std::move(no), ok, cancel);
}

}  // namespace

// Metres with one decimal, or kilometres from 1000 m on ("999.0 m", "1.0 km").
std::string DateRidingLengthText(float metres) {
  char buf[32];
  if (metres < 1000) {
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(metres));
    return Shown::With(buf, Util::GetUnit("m"));
  }
  // 1500 m gives "1.5" with the km unit; the format rounds to one decimal, so 12340 m gives
  // "12.3".
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(metres) / 1000.0);
  return Shown::With(buf, Util::GetUnit("km"));
}

// --- keypad -----------------------------------------------------------------------------------

void DateRidingCreateUI::InputNum(int digit) {
  // The number of boxes is the limit: with the four Build makes, a fifth digit is ignored. The
  // range check keeps each entry one character long in Number().
  if (showNumStack_.size() < showTexts.size() && digit >= 0 && digit <= 9) showNumStack_.push_back(digit);
  UpdateUI();
}

void DateRidingCreateUI::DelNum() {
  if (!showNumStack_.empty()) showNumStack_.pop_back();
  UpdateUI();
}

void DateRidingCreateUI::CleanAll() {
  showNumStack_.clear();
  UpdateUI();
}

void DateRidingCreateUI::UpdateUI() {
  // Every box is rewritten, so typing, deleting and clearing share this one path: after 4 and 2
  // the boxes hold "4", "2", "" and "".
  for (size_t k = 0; k < showTexts.size(); ++k)
    showTexts[k]->SetText(k < showNumStack_.size() ? std::to_string(showNumStack_[k]) : "");
}

// Built as text and not as an integer, so leading zeros stay: 0, 0, 4, 2 gives "0042".
std::string DateRidingCreateUI::Number() const {
  std::string out;
  for (int d : showNumStack_) out += static_cast<char>('0' + d);
  return out;
}

bool DateRidingCreateUI::CheckFour() {
  // The 4 must agree with the number of boxes made in DateRidingUI::Build; with fewer boxes
  // InputNum could not reach it and no room could be entered.
  if (showNumStack_.size() == 4) return true;
  PageToast(Tr("Please enter four numbers"));
  return false;
}

namespace {

// The keypad's continuations: the number becomes the room's, the keypad empties.
std::function<void()> JoinRoomStep(DateRidingCreateUI* pad, std::string number) {
  std::weak_ptr<engine::GameObject> host = pad->gameObject()->Handle();
  return [pad, host, number] {
    // Stored before the message goes out, because the room view it opens reads roomID for its
    // title and its status requests.
    if (DateRidingManager* m = Man()) m->roomID = number;
    // The pad may be destroyed before the answer; the manager and the message do not depend on it.
    // The number was copied, since this call empties the digits.
    if (!host.expired()) pad->CleanAll();
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(ShowDateRidingRoomMsg{});
  };
}

// The second continuation of a create or join request: the room view is passed over and the
// manager goes straight to EnterGame, with roomID set first.
std::function<void()> EnterGameStep(DateRidingCreateUI* pad, std::string number) {
  std::weak_ptr<engine::GameObject> host = pad->gameObject()->Handle();
  return [pad, host, number] {
    DateRidingManager* m = Man();
    if (!m) return;
    m->roomID = number;
    if (!host.expired()) pad->CleanAll();
    m->EnterGame();
  };
}

}  // namespace

void DateRidingCreateUI::CreateRoom() {
  auto* net = NetworkController::manager;
  if (!CheckFour() || !net) return;
  const std::string number = Number();
  net->DateRidingCreateRoom(number, JoinRoomStep(this, number), EnterGameStep(this, number));
}

// Differs from CreateRoom in the request alone; both continuations treat the answer the same way.
void DateRidingCreateUI::JoinRoom() {
  auto* net = NetworkController::manager;
  if (!CheckFour() || !net) return;
  const std::string number = Number();
  net->DateRidingJoinRoom(number, JoinRoomStep(this, number), EnterGameStep(this, number));
}

// --- rows -------------------------------------------------------------------------------------

void DateRidingParticipantItem::SetContent(const DateRidingMemberInfo& info) {
  // Compared before memberInfo is overwritten. UpdateView calls this on every status answer, so
  // the full redraw and the info request are kept for a seat whose member changed, while readiness
  // and type are refreshed each time.
  const bool changed = info.uid != memberInfo.uid;
  memberInfo.isReady = info.isReady;
  memberInfo.memberType = info.memberType;
  if (changed) {
    memberInfo = info;
    Redraw();
    if (DateRidingManager* m = Man()) {
      std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
      const uint32_t uid = info.uid;
      m->GetUserInfo(uid, [this, host, uid] {
        // Seats pass to other members as people leave; an answer for the previous member must not
        // redraw this one. The host is checked first because memberInfo belongs to the seat.
        if (host.expired() || memberInfo.uid != uid) return;
        Redraw();
      });
    }
  }
  participatingGO->SetActive(!memberInfo.isReady);
}

void DateRidingParticipantItem::Redraw() {
  DateRidingManager* m = Man();
  // A seat is reused, so each group goes off before the ones that fit the present member come on.
  selfGO->SetActive(false);
  otherGO->SetActive(false);
  nobodyGO->SetActive(false);
  houseownerGO->SetActive(false);
  participatingGO->SetActive(false);
  const bool self = memberInfo.uid == SelfId();
  (self ? selfGO : otherGO)->SetActive(true);
  auto* name = self ? selfName : otherName;
  name->SetText(Util::GetLimitNumString(name, NameOf(memberInfo.uid), 100));
  // The avatar once the users-info answer named it (an earlier default could land after it).
  if (engine::ui::Image* img = self ? selfAvatar : otherAvatar; img && !AidOf(memberInfo.uid).empty())
    AvatarDownload::SetAvatarImage(ImageTarget::Of(img), AidOf(memberInfo.uid), {}, true);
  if (m && memberInfo.uid == m->houseownerID()) houseownerGO->SetActive(true);
  participatingGO->SetActive(!memberInfo.isReady);
}

void DateRidingParticipantItem::CleanAll() {
  selfGO->SetActive(false);
  otherGO->SetActive(false);
  houseownerGO->SetActive(false);
  participatingGO->SetActive(false);
  nobodyGO->SetActive(true);
  // The emptied info makes the next SetContent with a real uid count as a change, so the seat is
  // fully drawn again.
  memberInfo = DateRidingMemberInfo{};
}

// Hidden texts keep their last contents, so the active group decides; an emptied seat gives "".
std::string DateRidingParticipantItem::ShownName() const {
  if (selfGO->activeSelf()) return selfName->text;
  if (otherGO->activeSelf()) return otherName->text;
  return "";
}

void DateRidingWatchingItem::SetContent(const DateRidingMemberInfo& info) {
  memberInfo = info;
  // Reads memberInfo when it runs, not when it was made: if the row has passed to another watcher
  // before the answer comes, it draws the one now shown.
  auto draw = [this] {
    const bool self = memberInfo.uid == SelfId();
    selfGO->SetActive(self);
    otherGO->SetActive(!self);
    auto* name = self ? selfName : otherName;
    name->SetText(Util::GetLimitNumString(name, NameOf(memberInfo.uid), 160));
    if (engine::ui::Image* img = self ? selfAvatar : otherAvatar; img && !AidOf(memberInfo.uid).empty())
      AvatarDownload::SetAvatarImage(ImageTarget::Of(img), AidOf(memberInfo.uid), {}, true);
  };
  draw();
  if (DateRidingManager* m = Man()) {
    std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
    m->GetUserInfo(info.uid, [host, draw] {
      if (!host.expired()) draw();
    });
  }
}

std::string DateRidingWatchingItem::ShownName() const { return selfGO->activeSelf() ? selfName->text : otherName->text; }

// --- invite panel -----------------------------------------------------------------------------

void DateRidingInviteUI::OnEnable() {
  if (!nameText) return;
  auto* gc = GameController::manager;
  DateRidingManager* m = Man();
  const std::string nick = gc ? gc->userInfo.nickname : "";
  nameText->SetText(Tr("{0}邀请您一起组队骑车", nick));
  roomID->SetText(Tr("房间号{0}，快来和他一起运动吧！", m ? m->roomID : std::string()));
  // Put together after both lines are set, so the clipboard and the share call get exactly what
  // the panel shows. This happens at each opening of the panel.
  const std::string text = nameText->text + roomID->text;
  engine::Clipboard::SetText(text);
  engine::PluginObject("quorin.platform.System").Call("shareText", {text});
}

// --- room view --------------------------------------------------------------------------------

void DateRidingRoomUI::Awake() {
  auto* gc = GameController::manager;
  if (!gc) return;
  // The tokens in subs_ are given back in OnDestroy, because these handlers hold the view's bare
  // pointer.
  subs_.push_back(gc->tinyMsgHub.Subscribe<DateRidingStopRoomStatus>([this](const auto&) {
    StopUpdateStatus();
    LeaveGVoice();
  }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<DateRidingStartRoomStatus>([this](const auto&) {
    // Only a visible view polls again; a hidden one starts from OnEnable.
    if (gameObject()->activeInHierarchy()) StartUpdateStatus();
  }));
}

void DateRidingRoomUI::OnDestroy() {
  StopUpdateStatus();
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
}

void DateRidingRoomUI::Toast(const std::string& text) { PageToast(text); }

void DateRidingRoomUI::OnEnable() {
  if (!built) return;
  DateRidingManager* m = Man();
  if (!m) return;
  roomNameText->SetText(m->roomID + Tr("Room"));
  // Shared by both ways in; on the way back from a ride it must wait until the server has taken
  // the rider again.
  auto begin = [this] {
    StartUpdateStatus();
    ConnectGVoice();
    UpdateView();
  };
  if (m->isKeepDateRiding) {
    // Back from a ride of this room: join again with the stored number and stamp.
    if (auto* net = NetworkController::manager) {
      std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
      net->DateRidingJoinRoom(
          m->roomID,
          [host, begin] {
            if (!host.expired()) begin();
          },
          [] {
            if (DateRidingManager* dm = Man()) dm->EnterGame();
          });
    }
  } else {
    begin();
  }
  const bool owner = m->IsHouseowner();
  startBtn->gameObject()->SetActive(owner);
  settingBtn->gameObject()->SetActive(owner);
  waitingGO->SetActive(!owner);
}

void DateRidingRoomUI::OnDisable() {
  if (!built) return;
  StopUpdateStatus();
  // Empties what UpdateTip compares with: -1 and an empty dictionary mark the next first answer,
  // so entering another room does not announce its members and route as changes.
  preParticipantInfoDic.clear();
  preWatchingInfoDic.clear();
  preRouteID = -1;
  for (auto* row : participantItems) row->CleanAll();
  for (auto* row : watcherRows_) engine::GameObject::Destroy(row);
  watcherRows_.clear();
  // Switches the speaker off without writing speakerOpen in the manager, so RestoreVoice can turn
  // it on at the next entry.
  if (auto* voice = VoiceManager::instance) voice->SpeakerOperation(false);
  LeaveGVoice();
}

// Stops first, so two loops do not run side by side; the new loop takes the generation that the
// stop has just raised.
void DateRidingRoomUI::StartUpdateStatus() {
  StopUpdateStatus();
  if (DateRidingManager* m = Man()) m->curUpdateStatusTime = NetManager::GetTime() / 1000;
  poll_ = engine::StartRoutine(UpdateStatus(pollGeneration_), gameObject()->Handle());
}

// Stopping the routine does not take back a request already sent. The raised generation makes its
// answer stale: one from loop 4 that arrives when the counter is 5 is dropped.
void DateRidingRoomUI::StopUpdateStatus() {
  ++pollGeneration_;
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool DateRidingRoomUI::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> DateRidingRoomUI::UpdateStatus(uint64_t generation) {
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  while (generation == pollGeneration_) {
    DateRidingManager* m = Man();
    if (!m) co_return;
    if (m->roomState == DateRidingRoomState::StartGame) {
      ++pollGeneration_;
      m->EnterGame();
      co_return;
    }
    if (auto* net = NetworkController::manager)
      net->DateRidingGetRoomStatus(m->roomID, [this, host, generation] {
        // The host comes first, since pollGeneration_ is a member of the view and may no longer
        // exist.
        if (host.expired() || generation != pollGeneration_) return;
        // UpdateView must run before UpdateTip: it rewrites the route texts only while preRouteID
        // is the old id, and UpdateTip moves that on.
        UpdateView();
        UpdateTip();
      });
    // The second counts from sending, not from the answer, so a slow answer can overlap the next
    // request.
    co_await engine::WaitSeconds(1.0);
  }
}

DateRidingParticipantItem* DateRidingRoomUI::MakeSeat() {
  const size_t i = participantItems.size();
  // Eight seats to a line: seat 0 is at x -450, seat 7 at 460, and seat 8 starts again at -450
  // with y 100 instead of -100.
  auto* row = DialogKit::MakeRect(participantParent, "participant" + std::to_string(i + 1),
                                  {-450.0f + 130.0f * static_cast<float>(i % 8), i < 8 ? -100.0f : 100.0f}, {120, 160});
  auto* item = row->AddComponent<DateRidingParticipantItem>();
  item->selfGO = DialogKit::MakeRect(row, "self", {0, 0}, {120, 160});
  item->selfName = DialogKit::MakeText(item->selfGO, "nameText", {0, -60}, {120, 30});
  item->selfAvatar = DialogKit::MakeImage(item->selfGO, "avatar", {0, 0}, {80, 80});
  item->otherGO = DialogKit::MakeRect(row, "other", {0, 0}, {120, 160});
  item->otherName = DialogKit::MakeText(item->otherGO, "nameText", {0, -60}, {120, 30});
  item->otherAvatar = DialogKit::MakeImage(item->otherGO, "avatar", {0, 0}, {80, 80});
  item->nobodyGO = DialogKit::MakeRect(row, "nobody", {0, 0}, {120, 160});
  item->houseownerGO = DialogKit::MakeRect(row, "houseowner", {40, 60}, {30, 30});
  item->participatingGO = DialogKit::MakeRect(row, "participating", {0, 40}, {100, 30});
  // Runs after the groups exist, as it switches every one of them; a new seat starts as nobody.
  item->CleanAll();
  participantItems.push_back(item);
  return item;
}

void DateRidingRoomUI::UpdateView() {
  DateRidingManager* m = Man();
  if (!m) return;
  const DateRidingMatchInfo route = m->routeInfo();
  // preRouteID is -1 after a disable, so a route with any other id is written out at the next
  // entry.
  if (route.id != preRouteID) {
    routeNameText->SetText(route.matchName);
    distanceText->SetText(DateRidingLengthText(route.distance));
    climbText->SetText(DateRidingLengthText(route.climb));
    timeText->SetText(Util::GetI18NTimeStr(static_cast<int>(route.duration)));
  }
  roadTag->SetActive(route.isSteeringFeel);
  // Seats: one row per seated member, rows made as needed; the rest emptied.
  const auto& seated = m->participantInfoDic();
  while (participantItems.size() < seated.size()) MakeSeat();
  size_t i = 0;
  // Members fill the seats in the dictionary's order and close up: when the middle one of three
  // leaves, the last moves to seat 1 and seat 2 is emptied below. SetContent notices the new uid.
  for (const auto& [uid, info] : seated) participantItems[i++]->SetContent(info);
  for (; i < participantItems.size(); ++i)
    if (participantItems[i]->memberInfo.uid != 0 || !participantItems[i]->nobodyGO->activeSelf())
      participantItems[i]->CleanAll();
  // Watchers: rows reused in order, more made, the rest destroyed.
  const auto& watching = m->watchingInfoDic();
  size_t w = 0;
  for (const auto& [uid, info] : watching) {
    if (w == watcherRows_.size()) {
      auto* row = DialogKit::MakeRect(watchingParent, "watcher" + std::to_string(w), {0, -250.0f + 60.0f * w}, {280, 50});
      auto* item = row->AddComponent<DateRidingWatchingItem>();
      item->selfGO = DialogKit::MakeRect(row, "self", {0, 0}, {280, 50});
      item->selfName = DialogKit::MakeText(item->selfGO, "nameText", {20, 0}, {240, 40});
      item->selfAvatar = DialogKit::MakeImage(item->selfGO, "avatar", {-120, 0}, {40, 40});
      item->otherGO = DialogKit::MakeRect(row, "other", {0, 0}, {280, 50});
      item->otherName = DialogKit::MakeText(item->otherGO, "nameText", {20, 0}, {240, 40});
      item->otherAvatar = DialogKit::MakeImage(item->otherGO, "avatar", {-120, 0}, {40, 40});
      watcherRows_.push_back(row);
    }
    watcherRows_[w++]->GetComponent<DateRidingWatchingItem>()->SetContent(info);
  }
  while (watcherRows_.size() > w) {
    engine::GameObject::Destroy(watcherRows_.back());
    watcherRows_.pop_back();
  }
  watchingNumText->SetText(std::to_string(watching.size()));
  // The owner's buttons follow the room's owner on every refresh.
  const bool owner = m->IsHouseowner();
  startBtn->gameObject()->SetActive(owner);
  settingBtn->gameObject()->SetActive(owner);
  waitingGO->SetActive(!owner);
  startBtn->SetInteractable(m->IsReady());
}

void DateRidingRoomUI::UpdateTip() {
  DateRidingManager* m = Man();
  if (!m) return;
  const int32_t routeId = m->routeInfo().id;
  // The first answer of an entry only records the route, and the owner's own view takes a new
  // route over without a toast.
  if (preRouteID == -1 || m->IsHouseowner()) {
    preRouteID = routeId;
  } else if (routeId != preRouteID) {
    Toast(Tr("The owner has changed his route"));
    preRouteID = routeId;
  }
  const auto& now = m->participantInfoDic();
  // There is nothing to compare with on the first answer; without this check every seated member
  // would be announced as joining.
  if (!preParticipantInfoDic.empty()) {
    std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
    // The callbacks keep plain copies of the ids (not the loops' bindings).
    for (const auto& entry : preParticipantInfoDic)
      if (const auto uid = entry.first; !now.count(uid))
        m->GetUserInfo(uid, [uid] { PageToast(WithName("Member X exits the room", NameOf(uid))); });
    for (const auto& entry : now) {
      const auto uid = entry.first;
      if (preParticipantInfoDic.count(uid)) continue;
      // Read now, because preWatchingInfoDic is replaced at the end of this method, possibly
      // before the info answer comes.
      const bool wasWatching = preWatchingInfoDic.count(uid) != 0;
      m->GetUserInfo(uid, [this, host, uid, wasWatching] {
        // A plain toast needs nothing of the view; the delayed one runs as a member routine and so
        // needs the host alive.
        if (!wasWatching) return PageToast(WithName("Member X joins the room", NameOf(uid)));
        if (host.expired()) return;
        engine::StartRoutine(DelayedToast(WithName("User X has entered the room to participate in the game", NameOf(uid))),
                             host);
      });
    }
  }
  preParticipantInfoDic = now;
  preWatchingInfoDic = m->watchingInfoDic();
}

// Takes the text by value: the routine outlives the caller's temporary string across the wait.
engine::Task<void> DateRidingRoomUI::DelayedToast(std::string text) {
  co_await engine::WaitSeconds(2.0);
  Toast(text);
}

std::vector<DateRidingWatchingItem*> DateRidingRoomUI::WatcherRows() const {
  std::vector<DateRidingWatchingItem*> out;
  for (auto* row : watcherRows_) out.push_back(row->GetComponent<DateRidingWatchingItem>());
  return out;
}

std::vector<std::string> DateRidingRoomUI::SeatNames() const {
  std::vector<std::string> out;
  for (auto* row : participantItems) out.push_back(row->ShownName());
  return out;
}

void DateRidingRoomUI::OnStartClick() {
  DateRidingManager* m = Man();
  auto* net = NetworkController::manager;
  if (!m || !net) return;
  // A lone rider is refused even when ready; with two, IsReady still has to agree.
  if (m->participantInfoDic().size() < 2 || !m->IsReady()) {
    Toast(Tr("Only two or more people in the room can start the game"));
    return;
  }
  // Stopped before the request: a running loop would see StartGame and call EnterGame a second
  // time. A failed start turns polling on again.
  StopUpdateStatus();
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  net->DateRidingStartGame(
      m->roomID,
      [](int eid) {
        DateRidingManager* dm = Man();
        if (!dm) return;
        dm->Eid(eid);
        dm->roomState = DateRidingRoomState::StartGame;
        dm->EnterGame();
      },
      [this, host] {
        if (!host.expired()) StartUpdateStatus();
      });
}

void DateRidingRoomUI::OnInviteClick() {
  DateRidingManager* m = Man();
  auto* gc = GameController::manager;
  if (!m || !gc) return;
  engine::Clipboard::SetText(Tr("{0}邀请您一起组队骑车，好友约骑房间号{1}，快来奎林竞技和他一起运动吧！", gc->userInfo.nickname, m->roomID));
  Toast(Tr("The room number has been copied. Send it to your friend"));
  Telemetry::SendButtonClickEvent("DateRiding", "InviteBtn");
}

void DateRidingRoomUI::OnBackClick() {
  DateRidingManager* m = Man();
  if (!m) return;
  // The owner is asked about dismissing the room, a watcher about a plain exit, and a seated rider
  // about the seat; an owner is recognised first, whatever else holds.
  const char* key = m->IsHouseowner()
                        ? "After you leave the room, you will be dismissed. Do you want to dismiss the room?"
                        : m->IsWatchingPeople() ? "Do you want to exit the room?"
                                                : "If you quit the room, you will lose your seat. Do you want to quit the room?";
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  ConfirmDialog(
      key,
      [this, host] {
        if (!host.expired()) Leave();
      },
      {}, "YES", "NO");
}

void DateRidingRoomUI::Leave() {
  DateRidingManager* m = Man();
  auto* net = NetworkController::manager;
  if (!m || !net) return;
  // From the home scene only the room is left; in another scene the ride has to be closed as well.
  if (engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene) {
    StopUpdateStatus();
    LeaveGVoice();
    // Kept for the failure answer, because the state is set to None before the server has agreed.
    const DateRidingRoomState before = m->roomState;
    m->roomState = DateRidingRoomState::None;
    std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
    net->DateRidingLeaveRoom(
        m->roomID,
        [] {
          if (DateRidingManager* dm = Man()) {
            dm->CleanData();
            dm->DissolveRoom();
          }
        },
        // A leave the server did not take keeps the rider in the room: the state comes back,
        // the rider is told, and the room goes on polling and talking.
        [this, host, before](int64_t code) {
          // Done before the checks below, so the overlay is hidden even when the view has been
          // destroyed.
          api::ApiCall::HideOverlay();
          engine::Log::Warning("[OpenRoom] leaving the room failed: ", code);
          if (host.expired()) return;
          DateRidingManager* dm = Man();
          if (!dm || dm->roomID.empty()) return;
          // Put back only if it is still None; a state set in the meantime is newer than the
          // remembered one.
          if (dm->roomState == DateRidingRoomState::None) dm->roomState = before;
          Toast(Tr("SendNetReqError"));
          if (gameObject()->activeInHierarchy()) {
            StartUpdateStatus();
            ConnectGVoice();
          }
        });
    return;
  }
  // Over a ride: the ride's record is finished, its own file deleted, and the ride left.
  net->DateRidingLeaveRoom(m->roomID, [] {
    if (DateRidingManager* dm = Man()) dm->CleanData();
    // The record is finished before its file is deleted, and ExitGame comes last whether or not
    // there was a file.
    if (BikeManager::manager) BikeManager::manager->FinishFitWritting();
    const std::string file = runningRecordFile ? runningRecordFile() : "";
    const std::string folder = QuorinSTManager::GetFileFullName(QuorinSTManager::recordFolder);
    if (!file.empty() && QuorinSTManager::IsInside(file, folder)) QuorinSTManager::ClearSTFile(file);
    else if (!file.empty()) engine::Log::Warning("[OpenRoom] a record file outside the record folder was left: ", file);
    Util::ExitGame();
  });
}

// --- voice ------------------------------------------------------------------------------------

void DateRidingRoomUI::UpdateVoiceImages() {
  auto* voice = VoiceManager::instance;
  const bool mic = voice && voice->MicOpen();
  const bool speaker = voice && voice->SpeakerOpen();
  micOpenImg->SetActive(mic);
  micCloseImg->SetActive(!mic);
  speakerOpenImg->SetActive(speaker);
  speakerCloseImg->SetActive(!speaker);
}

void DateRidingRoomUI::ConnectGVoice() {
  // Both stay off until RestoreVoice has seen the join succeed.
  micBtn->SetInteractable(false);
  speakerBtn->SetInteractable(false);
  UpdateVoiceImages();
  auto* voice = VoiceManager::instance;
  DateRidingManager* m = Man();
  if (!voice || !m) return;
  // A node already known is kept; otherwise the session's voiceNode goes before the one in the
  // room's details.
  if (voice->gvoice_node.empty()) {
    std::string node = NetworkController::manager ? NetworkController::manager->voiceNode : "";
    voice->gvoice_node = node.empty() ? m->detailInfo.gvoice_node : node;
  }
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  voice->InitVoice([this, host] {
    if (!host.expired()) JoinVoiceRoom(false);
  });
}

// The retry flag tells the first attempt from the one the dialog starts: a first failure asks the
// user, a failed retry is only logged, so the dialog does not reopen itself without end.
void DateRidingRoomUI::JoinVoiceRoom(bool retry) {
  auto* voice = VoiceManager::instance;
  DateRidingManager* m = Man();
  if (!voice || !m) return;
  const std::string id = m->VoiceRoomId();
  // Another room must be quit first, while joinedVoiceRoom_ still holds its id; a successful join
  // below overwrites it.
  if (!joinedVoiceRoom_.empty() && joinedVoiceRoom_ != id) LeaveGVoice();
  const bool ok = voice->JoinRoom(id, true);
  if (ok) joinedVoiceRoom_ = id;
  joinGVoice = ok;
  if (!ok && !retry) {
    ReconnectDialog();
    return;
  }
  if (!ok) {
    engine::Log::Warning("[OpenRoom] the voice room could not be joined again");
    return;
  }
  VoiceManager::SetSpeakerLevel(100);
  engine::StartRoutine(RestoreVoice(gameObject()->Handle()), gameObject()->Handle());
}

void DateRidingRoomUI::ReconnectDialog() {
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  ConfirmDialog(
      "Reconnect?",
      [this, host] {
        if (!host.expired()) JoinVoiceRoom(true);
      },
      {}, Tr("OK"), Tr("Cancel"));
}

// Waits for the join, then two seconds of real time, before giving the buttons back and repeating
// the rider's last choice. The view may go during either wait, hence the check after them.
engine::Task<void> DateRidingRoomUI::RestoreVoice(std::weak_ptr<engine::GameObject> host) {
  // The condition reads the routine's own handle: a counted handle copied into a closure made in
  // the co_await itself has been let go twice by this compiler once the routine waited.
  co_await engine::WaitUntil([this, &host] { return host.expired() || joinGVoice; });
  co_await engine::WaitSecondsRealtime(2.0);
  if (host.expired()) co_return;
  micBtn->SetInteractable(true);
  speakerBtn->SetInteractable(true);
  DateRidingManager* m = Man();
  if (!m) co_return;
  // Both clicks are toggles, so they turn on a device that was closed on leaving. A stored open
  // mic goes first because opening it opens the speaker as well.
  if (m->micOpen) OnMicClick();
  else if (m->speakerOpen) OnSpeakerClick();
  else UpdateVoiceImages();
}

void DateRidingRoomUI::OnMicClick() {
  auto* voice = VoiceManager::instance;
  DateRidingManager* m = Man();
  if (!voice || !m) return;
  if (!joinGVoice) {
    ReconnectDialog();
    return;
  }
  // Closing the mic leaves the speaker as it is, while opening it opens both.
  if (voice->MicOpen()) {
    voice->MicOperation(false);
    Telemetry::SendButtonClickEvent("DateRidingUI", "micBtnClose");
  } else {
    voice->MicOperation(true);
    voice->SpeakerOperation(true);
  }
  UpdateVoiceImages();
  // Read back from the VoiceManager, so what is stored is what took effect and not what was asked
  // for; RestoreVoice relies on these two at the next entry.
  m->micOpen = voice->MicOpen();
  m->speakerOpen = voice->SpeakerOpen();
}

void DateRidingRoomUI::OnSpeakerClick() {
  auto* voice = VoiceManager::instance;
  DateRidingManager* m = Man();
  if (!voice || !m) return;
  if (voice->SpeakerOpen()) {
    // Closing the speaker closes the mic too, so a rider is not heard while hearing nobody.
    voice->MicOperation(false);
    voice->SpeakerOperation(false);
    Telemetry::SendButtonClickEvent("DateRidingUI", "speakerBtnClose");
  } else {
    voice->SpeakerOperation(true);
  }
  UpdateVoiceImages();
  m->micOpen = voice->MicOpen();
  m->speakerOpen = voice->SpeakerOpen();
}

// Leaves micOpen and speakerOpen in the manager alone, so the rider's choice outlives the room
// view. A second call finds no room id and quits nothing, which matters because Leave and
// OnDisable may both call it.
void DateRidingRoomUI::LeaveGVoice() {
  auto* voice = VoiceManager::instance;
  if (voice) voice->MicOperation(false);
  if (voice && !joinedVoiceRoom_.empty()) voice->QuitRoom(joinedVoiceRoom_);
  joinedVoiceRoom_.clear();
  joinGVoice = false;
}

// --- the page ---------------------------------------------------------------------------------

DateRidingUI* DateRidingUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("DateRidingUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<DateRidingUI>();
  PageGround::MakeGround(g);
  // Keypad: the title, the code's boxes, the keys and the actions one under the other, on a
  // panel no taller than they are.
  auto* pad = DialogKit::MakeRect(g, "DateRidingCreateUI", {0, 0}, {800, 580});
  auto* k = pad->AddComponent<DateRidingCreateUI>();
  DialogKit::MakeImage(pad, "panel", {0, 0}, {800, 580}, PageGround::kPopupPanel);
  DialogKit::MakeText(pad, "title", {0, 225}, {600, 50}, Tr("Enter a room code"), 28);
  for (int i = 0; i < 10; ++i) {
    auto* b = DialogKit::MakeButton(pad, "num" + std::to_string(i), {-315.0f + 70.0f * i, -60}, {60, 60},
                                    std::to_string(i)).first;
    b->onClick.AddListener([k, i] { k->InputNum(i); });
    k->numButs.push_back(b);
  }
  // The code's four places, each on its own box.
  for (int i = 0; i < 4; ++i) {
    // Box and digit share one position, x -150, -50, 50 and 150; move both together.
    DialogKit::MakeImage(pad, "showBox" + std::to_string(i), {-150.0f + 100.0f * i, 85}, {80, 80}, {0.23f, 0.25f, 0.31f, 1});
    k->showTexts.push_back(DialogKit::MakeText(pad, "show" + std::to_string(i), {-150.0f + 100.0f * i, 85}, {80, 80}, "", 36));
  }
  k->closeBtn = DialogKit::MakeButton(pad, "closeBtn", {350, 240}, {60, 60}, "X").first;
  k->delBtn = DialogKit::MakeButton(pad, "delBtn", {-250, -190}, {120, 60}, Tr("Delete")).first;
  k->cleanBtn = DialogKit::MakeButton(pad, "cleanBtn", {-100, -190}, {120, 60}, Tr("Clear")).first;
  k->createRoomBtn = DialogKit::MakeButton(pad, "createRoomBtn", {80, -190}, {160, 60}, Tr("Create room")).first;
  k->joinRoomBtn = DialogKit::MakeButton(pad, "joinRoomBtn", {260, -190}, {160, 60}, Tr("Join")).first;
  k->delBtn->onClick.AddListener([k] { k->DelNum(); });
  k->cleanBtn->onClick.AddListener([k] { k->CleanAll(); });
  k->createRoomBtn->onClick.AddListener([k] { k->CreateRoom(); });
  k->joinRoomBtn->onClick.AddListener([k] { k->JoinRoom(); });
  k->closeBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::DateRidingUI);
  });
  k->CleanAll();
  p->createUI = k;
  // Room view.
  auto* v = DialogKit::MakeRect(g, "DateRidingRoomUI", {0, 0}, {1920, 1080});
  // Switched off before the component is added, so OnEnable does not run on a view without
  // widgets.
  v->SetActive(false);
  auto* r = v->AddComponent<DateRidingRoomUI>();
  r->backBtn = DialogKit::MakeBackButton(v, "backBtn").first;
  r->roomNameText = DialogKit::MakeText(v, "roomNameText", {-600, 500}, {500, 60});
  r->settingBtn = DialogKit::MakeButton(v, "settingBtn", {800, 500}, {100, 60}, Tr("Settings")).first;
  auto* block = DialogKit::MakeRect(v, "routeBlock", {-400, 380}, {1000, 80});
  r->routeNameText = DialogKit::MakeText(block, "routeNameText", {-350, 0}, {300, 40});
  r->distanceText = DialogKit::MakeText(block, "distanceText", {-50, 0}, {150, 40});
  r->climbText = DialogKit::MakeText(block, "climbText", {100, 0}, {150, 40});
  r->timeText = DialogKit::MakeText(block, "timeText", {250, 0}, {150, 40});
  r->roadTag = DialogKit::MakeRect(block, "roadTag", {400, 0}, {80, 40});
  r->participantParent = DialogKit::MakeRect(v, "participantItems", {-200, 0}, {1200, 600});
  r->watchingNumText = DialogKit::MakeText(v, "watchingNumText", {700, 370}, {200, 40});
  r->watchingParent = DialogKit::MakeRect(v, "watchingContent", {700, 0}, {300, 600});
  r->inviteBtn = DialogKit::MakeButton(v, "inviteBtn", {-300, -480}, {200, 70}, Tr("Copy code")).first;
  r->showInviteBtn = DialogKit::MakeButton(v, "showInviteBtn", {-520, -480}, {200, 70}, Tr("Invite")).first;
  r->startBtn = DialogKit::MakeButton(v, "startBtn", {300, -480}, {200, 70}, Tr("Start")).first;
  // Takes the same place as startBtn; of the two, the owner sees the button and the others see
  // this.
  r->waitingGO = DialogKit::MakeRect(v, "waitingGO", {300, -480}, {200, 70});
  r->micBtn = DialogKit::MakeButton(v, "micBtn", {-800, -480}, {80, 80}, Tr("Mic")).first;
  r->micOpenImg = DialogKit::MakeRect(r->micBtn->gameObject(), "open", {0, 0}, {80, 80});
  r->micCloseImg = DialogKit::MakeRect(r->micBtn->gameObject(), "close", {0, 0}, {80, 80});
  r->speakerBtn = DialogKit::MakeButton(v, "speakerBtn", {-700, -480}, {80, 80}, Tr("Sound")).first;
  r->speakerOpenImg = DialogKit::MakeRect(r->speakerBtn->gameObject(), "open", {0, 0}, {80, 80});
  r->speakerCloseImg = DialogKit::MakeRect(r->speakerBtn->gameObject(), "close", {0, 0}, {80, 80});
  r->backBtn->onClick.AddListener([r] { r->OnBackClick(); });
  r->startBtn->onClick.AddListener([r] { r->OnStartClick(); });
  r->inviteBtn->onClick.AddListener([r] { r->OnInviteClick(); });
  r->micBtn->onClick.AddListener([r] { r->OnMicClick(); });
  r->speakerBtn->onClick.AddListener([r] { r->OnSpeakerClick(); });
  r->startBtn->SetInteractable(false);
  // Invite panel (offered by its own button beside the copy button).
  auto* inv = DialogKit::MakeRect(g, "DateRidingInviteUI", {0, 0}, {800, 500});
  inv->SetActive(false);
  r->inviteUI = inv->AddComponent<DateRidingInviteUI>();
  PageGround::MakePopup(inv, {800, 500});
  r->inviteUI->closeBtn = DialogKit::MakeButton(inv, "closeBtn", {350, 200}, {60, 60}, "X").first;
  r->inviteUI->nameText = DialogKit::MakeText(inv, "nameText", {0, 60}, {700, 40});
  r->inviteUI->roomID = DialogKit::MakeText(inv, "roomID", {0, -20}, {700, 40});
  r->inviteUI->closeBtn->onClick.AddListener([inv] { inv->SetActive(false); });
  r->showInviteBtn->onClick.AddListener([inv] { inv->SetActive(true); });
  // Route choice.
  r->settingUI = DateRidingSettingUI::Build(g);
  r->settingUI->gameObject()->SetActive(false);
  r->settingBtn->onClick.AddListener([r] { r->settingUI->gameObject()->SetActive(true); });
  p->roomUI = r;
  // Raised when the view's widgets are in place, as OnEnable and OnDisable use them unchecked.
  r->built = true;
  p->built_ = true;
  // An enable during the building returned early at built_, so it is repeated here if the page is
  // already visible.
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void DateRidingUI::Awake() {
  instance = this;
  auto* gc = GameController::manager;
  if (!gc) return;
  subs_.push_back(gc->tinyMsgHub.Subscribe<ShowDateRidingRoomMsg>([this](const auto&) {
    if (roomUI) roomUI->gameObject()->SetActive(true);
  }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<CloseDateRidingRoomMsg>([this](const auto&) {
    if (DateRidingManager* m = Man()) m->CleanData();
    // Hiding the view runs its OnDisable, which ends polling and voice.
    if (roomUI) roomUI->gameObject()->SetActive(false);
  }));
}

void DateRidingUI::OnEnable() {
  if (!built_) return;
  if (auto* gc = GameController::manager) gc->CurMatchType(MatchType::DateRidingMatch);
  // The keypad is switched on in both cases; the room view comes up with it when a kept ride
  // returns to its room.
  createUI->gameObject()->SetActive(true);
  DateRidingManager* m = Man();
  roomUI->gameObject()->SetActive(m && m->isKeepDateRiding);
}

void DateRidingUI::OnDestroy() {
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
  // A newer page may have taken instance over already; destroying this one must not clear it.
  if (instance == this) instance = nullptr;
}

}  // namespace quorin
