/*
 * Draws the rower room from the state held by RowerRoomManager and turns clicks into requests on
 * that manager. Build makes the whole object tree once, and hub messages then switch between the
 * keypad and the room view. Showing the room reads the settings, draws, connects voice and starts
 * a poll; each accepted answer redraws the page and then compares it with the last snapshot to
 * announce changes. The manager can be gone at any callback, so nearly every step fetches it again
 * and stops on null. Callbacks that outlive a call also hold the object's weak handle and check it
 * before touching the page. Hiding the view stops the poll, destroys the rows and leaves the voice
 * room.
 */
#include "rowing/rooms/RowerRoomUI.h"

#include <algorithm>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/Reachability.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "foundation/widgets/SlidingWidgets.h"
#include "home/HomeKit.h"
#include "net/api/RoomMessages.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "rooms/RoomVoiceKit.h"
#include "rowing/rooms/RowerRoomPanels.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"

namespace quorin {

namespace {

// The selfId hook wins when it is set; otherwise the signed-in user's id is used. The result is 0
// while there is no game controller.
uint32_t Self() {
  if (RowerRoomManager::selfId) return RowerRoomManager::selfId();
  return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0;
}

int64_t NowS() { return RowerRoomManager::NowS(); }

// Replaces the first {0} and then the first {1}; a format without a mark is returned without that
// value. Fill("{0} joined", "Ann") gives "Ann joined".
std::string Fill(std::string format, const std::string& a, const std::string& b = "") {
  if (auto p = format.find("{0}"); p != std::string::npos) format.replace(p, 3, a);
  if (auto p = format.find("{1}"); p != std::string::npos) format.replace(p, 3, b);
  return format;
}

// Shows the shared dialog with one button or, when `two` is set, with two. Without a dialog the
// question is only logged and `yes` is dropped, so nothing that must happen may depend on it
// alone.
void Confirm(const std::string& text, std::function<void()> yes, bool two, const std::string& ok = "YES",
             const std::string& no = "NO") {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[RowerRoom] no dialog for: ", text);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", text, std::move(yes), {}, ok, no,
                                     two ? ConfirmAlertType::Double : ConfirmAlertType::Single, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter, false, false);
}

RowerRoomManager* Rooms() { return RowerRoomManager::Instance(); }

// Returns a reference, either into memberInfos or to one shared empty string for an unknown uid.
// Copy the name if it has to outlast a change of that map.
const std::string& NameOf(const RowerRoomManager& r, uint32_t uid) {
  static const std::string none;
  auto it = r.memberInfos.find(uid);
  return it == r.memberInfos.end() ? none : it->second.memberName;
}

}  // namespace

// --- seats and watchers ------------------------------------------------------------------------

void RowerRoomParticipantItem::BuildLooks() {
  RoomSeatLooks::BuildLooks();
  delMachine = DialogKit::MakeButton(gameObject(), "delMachine", {50, 70}, {30, 30}, "").first;
  // The handler reads _item when clicked, not when built, because the same seat object shows
  // different members over time. The type is tested again in case the seat has changed hands since
  // the button was shown.
  delMachine->onClick.AddListener([this] {
    if (RowerRoomManager* rm = Rooms(); rm && _item.memberType == RowerRoomMemberType::Machine)
      rm->RequestRemoveRebot(static_cast<int>(_item.uid));
  });
  delMachine->gameObject()->SetActive(false);
}

// Called for each seat on every redraw, so about once a second while polling. Unavailable and
// empty seats are finished at once; a real member goes on to a name lookup only when the uid
// differs from the one already shown.
void RowerRoomParticipantItem::SetContent(const RowerRoomPlayerInfo& info, int index) {
  RowerRoomManager* r = Rooms();
  const bool owner = r && r->IsHouseowner();
  delMachine->gameObject()->SetActive(owner && info.memberType == RowerRoomMemberType::Machine);
  if (info.memberType == RowerRoomMemberType::Disable) {
    // An unavailable seat has no number, while an empty one keeps its own: index 0 shows "1".
    number->SetText("");
    CloseAll();
    disableGO->SetActive(true);
    _item = info;
    return;
  }
  number->SetText(std::to_string(index + 1));
  if (info.memberType == RowerRoomMemberType::WaitBlank) {
    CloseAll();
    nobodyGO->SetActive(true);
    _item = info;
    return;
  }
  participatingGO->SetActive(!info.isReady);
  // Both comparisons must be made before _item is overwritten below. A uid of 0 never counts as
  // the same member, so a fresh seat with a default uid of 0 is still filled.
  const bool same = _item.uid == info.uid && _item.uid != 0;
  const bool readyChanged = _item.isReady != info.isReady;
  _item.isReady = info.isReady;
  _item.memberType = info.memberType;
  // The same member needs no new lookup; a redraw happens only if the ready mark flipped. Type and
  // ready state were already stored above, while the name and avatar id stay as they were fetched.
  if (same) {
    if (readyChanged) UpdateUI();
    return;
  }
  _item = info;
  if (!r) return;
  auto handle = gameObject()->Handle();
  const uint32_t uid = info.uid;
  // The answer may come after the seat was destroyed or given to someone else. The handle covers
  // the first case and the uid comparison the second, so a late answer for member 7 cannot put
  // that name on a seat now holding member 9.
  r->GetUserInfo(uid, [this, handle, uid] {
    RowerRoomManager* rm = Rooms();
    if (handle.expired() || !rm || _item.uid != uid) return;
    auto it = rm->memberInfos.find(uid);
    if (it != rm->memberInfos.end()) {
      _item.memberName = it->second.memberName;
      _item.aid = it->second.aid;
    }
    UpdateUI();
  });
}

void RowerRoomParticipantItem::UpdateUI() {
  RowerRoomManager* r = Rooms();
  ShowMember(_item.uid == Self(), _item.memberName, _item.aid, _item.isReady, r && _item.uid == r->houseownerID,
             RowerRoomRoomUI::kSeatNameWidth);
}

void RowerRoomWatchingItem::SetContent(const RowerRoomPlayerInfo& info) {
  // A watcher already shown in this row is left alone, which keeps the repeated redraws from
  // asking for the same user again.
  if (memberInfo.uid == info.uid && info.uid != 0) return;
  memberInfo = info;
  RowerRoomManager* r = Rooms();
  if (!r) return;
  auto handle = gameObject()->Handle();
  const uint32_t uid = info.uid;
  r->GetUserInfo(uid, [this, handle, uid] {
    RowerRoomManager* rm = Rooms();
    if (handle.expired() || !rm || memberInfo.uid != uid) return;
    auto it = rm->memberInfos.find(uid);
    // The fetched record replaces the row's whole entry; if none was stored, the row is drawn with
    // what the room list gave.
    if (it != rm->memberInfos.end()) memberInfo = it->second;
    UpdateUI();
  });
}

void RowerRoomWatchingItem::UpdateUI() {
  ShowMember(memberInfo.uid == Self(), memberInfo.memberName, memberInfo.aid, RowerRoomRoomUI::kWatcherNameWidth);
}

// --- the room view -------------------------------------------------------------------------------

void RowerRoomRoomUI::Awake() {
  auto* gc = GameController::manager;
  if (!gc) return;
  // Through these two messages other code can pause and resume the poll without a pointer to this
  // view.
  subs_.push_back(gc->tinyMsgHub.Subscribe<RowerRoomStopRoomStatus>([this](const auto&) { StopUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<RowerRoomStartRoomStatus>([this](const auto&) { StartUpdateRoomStatus(); }));
}

// The subscriptions capture `this`, so they have to be withdrawn before the object is gone.
void RowerRoomRoomUI::OnDestroy() {
  StopUpdateRoomStatus();
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
}

void RowerRoomRoomUI::OnEnable() {
  // Enabling can happen while Build is still filling in the pointers; nothing below may run before
  // `built` is set.
  if (!built) return;
  RowerRoomManager* r = Rooms();
  if (!r) return;
  // In the create mode there is no room to read yet, so only the settings panel opens and no poll
  // is started.
  if (r->roomShowType == RoomShowType::CreateRoom) {
    ShowSettings();
    return;
  }
  rowerRoomSettingUI->gameObject()->SetActive(false);
  // Back from a race the rejoin shows the room when it is answered.
  if (!r->isKeepRowerRoom) RoomPageShowInfo();
}

// Undoes what a show has set up: poll, snapshots, rows and voice. The next show builds its rows
// afresh, so no seat keeps a member of an earlier room.
void RowerRoomRoomUI::OnDisable() {
  if (!built) return;
  StopUpdateRoomStatus();
  preParticipantInfoDic.clear();
  preWatchingInfoDic.clear();
  for (auto* s : seats_) engine::GameObject::DestroyImmediate(s->gameObject());
  for (auto* w : watchers_) engine::GameObject::DestroyImmediate(w->gameObject());
  seats_.clear();
  watchers_.clear();
  if (auto* voice = VoiceManager::instance) {
    voice->MicOperation(false);
    voice->SpeakerOperation(false);
    // The voice room is quit only if the join succeeded; joinGVoice is cleared afterwards because
    // this test still needs it.
    if (RowerRoomManager* r = Rooms(); r && joinGVoice) voice->QuitRoom(r->VoiceRoomId());
  }
  joinGVoice = false;
}

void RowerRoomRoomUI::ShowSettings() {
  rowerRoomSettingUI->gameObject()->SetActive(true);
  rowerRoomSettingUI->initServerSettingPage();
}

void RowerRoomRoomUI::Toast(const std::string& text) {
  // An installed hook takes every toast in place of the full-screen alert; with neither present
  // the text goes to the log.
  if (toast) return toast(text);
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
  else engine::Log::Info("[RowerRoom] ", text);
}

void RowerRoomRoomUI::RoomPageShowInfo() {
  const int64_t now = NowS();
  // Opening the page can ask for this twice in a row, from OnEnable and from OnShowRoom, and the
  // second call within the same second is dropped. With a stamp of 100, a call at 100 is ignored
  // and one at 101 runs. LeaveRoom zeroes the stamp so that the next room is not held back.
  if (now - pageShowTimestamp < 1) return;
  pageShowTimestamp = now;
  engine::StartRoutine(ShowSequence(), gameObject()->Handle());
}

engine::Task<void> RowerRoomRoomUI::ShowSequence() {
  RowerRoomManager* r = Rooms();
  if (!r) co_return;
  co_await r->RequestSettingData();  // the page goes on whatever it answers
  // The wait above may outlast the manager, so the pointer taken before it is used only if it is
  // still the current instance.
  if (Rooms() != r) co_return;
  // The snapshots are taken before the poll starts, so the first answer is compared with what is
  // drawn here and people already present are not announced as newcomers.
  preParticipantInfoDic = r->participantInfoDic;
  preWatchingInfoDic = r->watchingInfoDic;
  UpdateUI();
  ConnectGVoice();
  StartUpdateRoomStatus();
}

// Redraws everything from the manager's current state and sends no room request of its own apart
// from name and picture fetches, so it can be called at any time after Build.
void RowerRoomRoomUI::UpdateUI() {
  RowerRoomManager* r = Rooms();
  if (!r) return;
  const RoomSettingInfo& s = r->roomSettingInfo;
  roomNameText->SetText(s.Name().empty() ? Tr("Rower room") : s.Name());
  noParticipantText->gameObject()->SetActive(r->participantInfoDic.empty());
  // Seats: members in server order, then empty seats up to the limit, then unavailable ones.
  std::vector<RowerRoomPlayerInfo> seated;
  for (const auto& [uid, p] : r->participantInfoDic) seated.push_back(p);
  // The dictionary runs by uid, so the server's seat order has to be restored here. With 3 members
  // and a limit of 6, the padding gives 3 members, 3 empty seats and 2 unavailable ones.
  std::sort(seated.begin(), seated.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  roomrows::PadSeats(seated, s.limit, RowerRoomMemberType::WaitBlank, RowerRoomMemberType::Disable);
  roomrows::KeepRows(
      seats_, seated.size(), [this](size_t i) { return roomrows::MakeSeat<RowerRoomParticipantItem>(participantItemParent, i); },
      [&seated](RowerRoomParticipantItem* seat, size_t i) { seat->SetContent(seated[i], static_cast<int>(i)); });
  // Watchers.
  const size_t shown = s.AllowWatch() ? r->watchingInfoList.size() : 0;
  // The eye mark stands for a room that does not allow watching; in that case the list is drawn
  // empty and the count reads 0 even if watchers are still listed.
  eyeImage->SetActive(!s.AllowWatch());
  roomrows::KeepRows(
      watchers_, shown, [this](size_t i) { return roomrows::MakeWatcher<RowerRoomWatchingItem>(watchingItemParent, i); },
      [r](RowerRoomWatchingItem* w, size_t i) { w->SetContent(r->watchingInfoList[i]); });
  watchingNum->SetText(std::to_string(shown));
  noWatchPeople->SetActive(shown == 0);
  // Owner controls.
  const bool owner = r->IsHouseowner();
  startBtn->gameObject()->SetActive(owner);
  settingBtn->gameObject()->SetActive(owner);
  machineBtn->gameObject()->SetActive(owner);
  waitingGO->SetActive(!owner);
  // Interactable follows readiness at the last redraw; OnStartClick checks it again along with the
  // number of members.
  startBtn->SetInteractable(owner && r->IsReady());
  typeText->SetText(Tr(s.type == 1 ? "RowerRoomTypePerson" : "RowerRoomTypeGroup"));
  // Only seated members of a password room see its password.
  const bool showPassword = s.open == 2 && r->IsSelfParticipant();
  passwordText->gameObject()->SetActive(showPassword);
  passwordText->SetText(showPassword ? Fill(Tr("RowerRoomPassword"), s.password) : "");
  routeName->SetText(r->MapInfo(0));
  lockImage->SetActive(s.open == 2);
  routeDistance->SetText(r->Distance());
  // The picture is fetched on the root, so it lands even when the page is redrawn meanwhile;
  // only a changed address is fetched again.
  if (const std::string url = r->MapInfo(1); url != routeImageUrl) {
    // The address is noted before the download begins, so the redraws that follow while it is
    // running do not start it again.
    routeImageUrl = url;
    if (routeImage && !url.empty()) {
      auto* gc = GameController::manager;
      engine::StartRoutine(ImageCache::DownloadImage(url, ImageTarget::Of(routeImage)),
                           gc ? gc->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{});
    }
  }
}

// Compares the last snapshot with the manager's state, announces the differences and then takes a
// new snapshot. For example, seats {1, 2, 3} followed by {1, 3, 4} announce that 2 left and 4
// joined, provided this player is seated and none of them is a bot.
void RowerRoomRoomUI::UpdateTip() {
  RowerRoomManager* r = Rooms();
  if (!r) return;
  const RoomSettingInfo& now = r->roomSettingInfo;
  const uint32_t me = Self();
  bool changed = false, shrank = false;
  // The first call has nothing to compare with, so it only records the settings and reports no
  // change.
  if (preRoomSetting) {
    const RoomSettingInfo& p = *preRoomSetting;
    changed = p.type != now.type || p.did != now.did || p.map_id != now.map_id || p.open != now.open ||
              p.limit != now.limit || p.watch != now.watch;
    // When the limit drops, say from 8 to 6, departures are a result of the setting, and the
    // separate exit toasts are left out below.
    shrank = now.limit < p.limit;
  }
  // Only the compared fields are copied. A change of the room's name or password alone therefore
  // raises no toast.
  RoomSettingInfo snap;
  snap.type = now.type, snap.did = now.did, snap.map_id = now.map_id, snap.open = now.open, snap.watch = now.watch,
  snap.limit = now.limit;
  preRoomSetting = snap;
  const bool seatedNow = r->IsSelfParticipant();
  if (changed && seatedNow && !r->IsHouseowner()) Toast(Tr("RowerRoomOwnerChangeSetting"));
  auto handle = gameObject()->Handle();
  // Toasts a message with a player's name once the name has been looked up, optionally some
  // seconds later. It holds the handle rather than `this` and reaches the view through
  // RowerRoomUI::instance, since both the lookup and the delay can outlive the page.
  auto named = [handle](uint32_t uid, std::string key, double delay) {
    RowerRoomManager* rm = Rooms();
    if (!rm) return;
    rm->GetUserInfo(uid, [handle, uid, key, delay] {
      RowerRoomManager* rr = Rooms();
      if (handle.expired() || !rr) return;
      const std::string text = Fill(Tr(key), NameOf(*rr, uid));
      if (delay <= 0) {
        if (auto* page = RowerRoomUI::instance) page->rowerRoomRoomUI->Toast(text);
        return;
      }
      Util::DelayExecuteWithSecond(static_cast<float>(delay), [handle, text] {
        if (!handle.expired() && RowerRoomUI::instance) RowerRoomUI::instance->rowerRoomRoomUI->Toast(text);
      });
    });
  };
  // The seat-loss question goes once per answer, however many reasons it has.
  bool asked = false;
  // `asked` is captured by reference and lives only as long as this call, so this lambda must not
  // be stored. The dialog's own callback takes just `this` and the handle for that reason.
  auto askToLeave = [this, handle, &asked] {
    if (asked) return;
    asked = true;
    Confirm(Tr("RowerRoomQuitBecauseOfSetting"), [this, handle] {
      if (!handle.expired()) LeaveRoom();
    }, false);
  };
  // An empty earlier seat list means there is no base for comparison, so neither exits nor joins
  // are reported.
  if (!preParticipantInfoDic.empty()) {
    const bool wasWatcher = preWatchingInfoDic.count(me) > 0;
    for (const auto& [uid, p] : preParticipantInfoDic) {
      if (r->participantInfoDic.count(uid)) continue;
      // Losing one's own seat asks the leave question instead of giving a toast.
      if (uid == me) {
        askToLeave();
        continue;
      }
      // Exits are news only to a player who is seated now and was not a watcher at the last
      // answer.
      if (shrank || !seatedNow || wasWatcher) continue;
      if (p.memberType == RowerRoomMemberType::Machine) continue;  // a bot taken away is no news
      named(uid, "RowerRoomPlayerExit", 0);
    }
    for (const auto& [uid, p] : r->participantInfoDic) {
      if (preParticipantInfoDic.count(uid)) continue;
      // Someone who was watching before has moved to a seat rather than joined. The player's own
      // move is told at once, another's after 2 seconds.
      if (preWatchingInfoDic.count(uid)) {
        if (uid == me) Toast(Tr("RowerRoomPlayerYou"));
        else if (seatedNow) named(uid, "RowerRoomPlayerWatch", 2.0);
      } else if (seatedNow && uid != me && p.memberType != RowerRoomMemberType::Machine) {
        named(uid, "RowerRoomPlayerJoin", 0);
      }
    }
  }
  // The snapshots move forward only after both loops have read them; otherwise every difference
  // would vanish before it was announced.
  preParticipantInfoDic = r->participantInfoDic;
  preWatchingInfoDic = r->watchingInfoDic;
  // This also catches a player who was never in the earlier seat list, such as a removed watcher.
  // If the loop above has already asked, `asked` keeps the dialog from being opened a second time.
  if (!r->IsSelfParticipant() && !r->IsWatchingPeople()) askToLeave();
}

// Stopping first means at most one poll is current, and the new one starts with the generation
// number that the stop has just raised.
void RowerRoomRoomUI::StartUpdateRoomStatus() {
  StopUpdateRoomStatus();
  poll_ = engine::StartRoutine(UpdateRoomStatus(pollGeneration_), gameObject()->Handle());
}

void RowerRoomRoomUI::StopUpdateRoomStatus() {
  // Stopping the routine does not recall a status request already sent. Raising the number makes
  // its late answer fail the generation test, so it cannot redraw a page that has been closed or
  // restarted.
  ++pollGeneration_;
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool RowerRoomRoomUI::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> RowerRoomRoomUI::UpdateRoomStatus(uint64_t generation) {
  RowerRoomManager* r = Rooms();
  if (!r) co_return;
  // The silence is counted from the start of this poll, not from a stamp left by an earlier one.
  r->localStatusTime = NowS();
  RowerRoomManager::UpdatePrefsTimeStamp(r->localStatusTime);
  auto handle = gameObject()->Handle();
  while (generation == pollGeneration_) {
    r = Rooms();
    if (!r) co_return;
    // The race start is handled here and not in the answer below, so the poll makes the entry
    // request once and then ends.
    if (r->roomState == RowerRoomRoomState::StartGame) {
      r->RequestEnterGame();
      co_return;
    }
    // With the stamp at 1000 and not renewed, the poll gives up at 1300. It ends whether or not
    // the dialog is confirmed, and confirming leaves locally without asking the server.
    if (NowS() - r->localStatusTime >= 300) {
      Confirm(Tr("RowerRoomQuitBecauseOfSetting"), [this, handle] {
        if (!handle.expired()) LeaveRoom();
      }, false);
      co_return;
    }
    // The request is not awaited; the loop sleeps a second and goes on, so a missing answer cannot
    // keep the 300-second test from being reached.
    r->RequestRoomStatus([this, handle, generation] {
      RowerRoomManager* rm = Rooms();
      if (handle.expired() || !rm || generation != pollGeneration_) return;
      if (rm->roomState == RowerRoomRoomState::StartGame) return;
      UpdateUI();
      UpdateTip();
    });
    co_await engine::WaitSeconds(1.0);
  }
}

void RowerRoomRoomUI::OnStartClick() {
  RowerRoomManager* r = Rooms();
  if (!r) return;
  const int64_t now = NowS();
  // Repeated clicks are ignored for 2 seconds: after one at 10, a click at 11 does nothing and one
  // at 12 counts. The stamp is set before the checks, so a refused attempt also starts the pause.
  if (now - startBtnTimestamp < 2) return;
  startBtnTimestamp = now;
  // Bots are entries in the same dictionary, so one rider and one bot satisfy the count of two.
  if (r->participantInfoDic.size() < 2 || !r->IsReady()) {
    Toast(Tr("Only two or more people in the room can start the game"));
    return;
  }
  // The poll must be stopped before the request. It also enters the race on seeing StartGame, and
  // the two paths would otherwise both ask for entry.
  StopUpdateRoomStatus();
  auto handle = gameObject()->Handle();
  r->RequestStartGame(
      [](int eid) {
        RowerRoomManager* rm = Rooms();
        if (!rm) return;
        // The race id and state are stored before entry is requested. This callback uses only the
        // manager, so it works even if the view has gone.
        rm->Eid(eid);
        rm->roomState = RowerRoomRoomState::StartGame;
        rm->RequestEnterGame();
      },
      [this, handle] {
        // A failed start puts the state back to waiting even without the page; the poll is resumed
        // only if the view still exists.
        if (RowerRoomManager* rm = Rooms()) rm->roomState = RowerRoomRoomState::WaitingStart;
        if (!handle.expired()) StartUpdateRoomStatus();
      });
}

void RowerRoomRoomUI::OnBackClick() {
  RowerRoomManager* r = Rooms();
  if (!r) return;
  // Without a network the server cannot be told, so the player leaves locally at once and no
  // question is shown.
  if (!engine::Reachability::Reachable()) {
    LeaveRoom();
    return;
  }
  // Ownership is tested first because the owner's leaving dismisses the room for everyone; a
  // seated player is warned about the seat, and a watcher just confirms.
  const char* key = r->IsHouseowner()
                        ? "After you leave the room, you will be dismissed. Do you want to dismiss the room?"
                    : r->IsWatchingPeople() ? "Do you want to exit the room?"
                                            : "If you quit the room, you will lose your seat. Do you want to quit the room?";
  auto handle = gameObject()->Handle();
  Confirm(Tr(key), [this, handle] {
    if (!handle.expired()) RequestLeaveRoom();
  }, true);
}

void RowerRoomRoomUI::RequestLeaveRoom() { engine::StartRoutine(LeaveTask(), gameObject()->Handle()); }

engine::Task<void> RowerRoomRoomUI::LeaveTask() {
  RowerRoomManager* r = Rooms();
  if (!r) co_return;
  // The page is left only after the server agrees; on a refusal the room stays open and its poll
  // keeps running.
  const bool ok = co_await r->RequestLeaveRoom();
  if (ok) LeaveRoom();
}

// The local half of leaving, shared by the confirmed exit, the offline exit, the timeout and the
// loss of a seat. It sends the state and the cleanup to the manager and does not hide the view
// itself.
void RowerRoomRoomUI::LeaveRoom() {
  RowerRoomManager* r = Rooms();
  pageShowTimestamp = 0;
  if (!r) return;
  r->roomState = RowerRoomRoomState::LeaveRoom;
  r->DissolveRoom();
}

void RowerRoomRoomUI::RoomCleanData() {
  // The poll goes first, so that no late answer draws or compares data being cleared. Dropping
  // preRoomSetting keeps the next room's settings from being reported as a change to this one.
  StopUpdateRoomStatus();
  preRoomSetting.reset();
  if (RowerRoomManager* r = Rooms()) r->CleanData();
}

void RowerRoomRoomUI::OnInviteClick() {
  RowerRoomManager* r = Rooms();
  if (!r) return;
  const RoomSettingInfo& s = r->roomSettingInfo;
  std::string code = Tr("RowerRoomInviteCode") + s.code;
  std::string toastKey = "RowerRoomInvitePublic";
  // The password travels only in a seated member's invitation to a password room.
  if (s.open != 1 && r->IsSelfParticipant() && !s.password.empty()) {
    code += Tr("RowerRoomInvitePassword") + s.password;
    toastKey = "RowerRoomInvitePrivate";
  }
  // The room's name fills {0}, and the code, with the password joined on where allowed, fills {1}.
  // The toast tells which kind of invitation was copied.
  engine::Clipboard::SetText(Fill(Tr("RowerRoomInvite"), s.Name(), code));
  Toast(Tr(toastKey));
  Telemetry::SendButtonClickEvent("RowerRoomMatch", "invite", "");
}

// --- voice ---------------------------------------------------------------------------------------

void RowerRoomRoomUI::ConnectGVoice() {
  // Both switches stay disabled until OpenMic enables them, so they cannot be used while the voice
  // room is being joined.
  micBtn->SetInteractable(false);
  speakerBtn->SetInteractable(false);
  UpdateVoiceStatusIcon();
  auto* voice = VoiceManager::instance;
  RowerRoomManager* r = Rooms();
  if (!voice || !r) return;
  const std::string node = roomvoice::Node(*voice, r->Eid() != 0 ? r->detailInfo.gvoice_node : "");
  if (node.empty()) {
    engine::Log::Info("[RowerRoom] no voice node yet: the room's voice waits for the next show");
    return;
  }
  voice->gvoice_node = node;
  auto handle = gameObject()->Handle();
  // Joining has to wait until the voice service is initialised, hence the callback. A failed join
  // offers a retry instead of leaving the buttons to act on a room that was not entered.
  voice->InitVoice([this, handle] {
    RowerRoomManager* rm = Rooms();
    auto* v = VoiceManager::instance;
    if (handle.expired() || !rm || !v) return;
    joinGVoice = v->JoinRoom(rm->VoiceRoomId(), true);
    if (joinGVoice) JoinGVoiceSucc();
    else ReconnectDialog();
  });
}

void RowerRoomRoomUI::ReconnectDialog() {
  auto handle = gameObject()->Handle();
  Confirm(
      Tr("Reconnect?"),
      [this, handle] {
        RowerRoomManager* rm = Rooms();
        auto* v = VoiceManager::instance;
        if (handle.expired() || !rm || !v) return;
        joinGVoice = v->JoinRoom(rm->VoiceRoomId(), true);
        if (joinGVoice) JoinGVoiceSucc();  // a refused join is not taken as joined
      },
      true, Tr("OK"), Tr("Cancel"));
}

// Shared by the first join and the retry; joinGVoice must already be true, because OpenMic waits
// for it.
void RowerRoomRoomUI::JoinGVoiceSucc() {
  engine::StartRoutine(OpenMic(), gameObject()->Handle());
  VoiceManager::SetSpeakerLevel(100);
}

engine::Task<void> RowerRoomRoomUI::OpenMic() {
  co_await engine::WaitUntil([this] { return joinGVoice; });
  co_await engine::WaitSecondsRealtime(2.0);
  micBtn->SetInteractable(true);
  speakerBtn->SetInteractable(true);
  RowerRoomManager* r = Rooms();
  if (!r) co_return;
  // Restoring goes through the click handlers, which toggle. It relies on the microphone and
  // speaker being off at this point, as OnDisable leaves them. A remembered open microphone takes
  // precedence over the speaker.
  if (r->micOpen) OnMicClick();
  else if (r->speakerOpen) OnSpeakerClick();
  else UpdateVoiceStatusIcon();
}

void RowerRoomRoomUI::OnMicClick() {
  auto* voice = VoiceManager::instance;
  if (!voice) return;
  // Without a joined voice room a click leads to the retry question and changes no switch; the
  // speaker handler has no such test.
  if (!joinGVoice) {
    ReconnectDialog();
    return;
  }
  if (roomvoice::ToggleMic(*voice)) Telemetry::SendButtonClickEvent("RowerRoomMatch", "closeMic", "");
  UpdateVoiceStatusIcon();
  UpdateVoiceStatus();
}

void RowerRoomRoomUI::OnSpeakerClick() {
  auto* voice = VoiceManager::instance;
  if (!voice) return;
  if (roomvoice::ToggleSpeaker(*voice)) Telemetry::SendButtonClickEvent("RowerRoomMatch", "closeVoice", "");
  UpdateVoiceStatusIcon();
  UpdateVoiceStatus();
}

void RowerRoomRoomUI::UpdateVoiceStatusIcon() {
  roomvoice::ShowIcons(VoiceManager::instance, micOpenGO, micCloseGO, speakerOpenGO, speakerCloseGO);
}

void RowerRoomRoomUI::UpdateVoiceStatus() {
  auto* voice = VoiceManager::instance;
  RowerRoomManager* r = Rooms();
  if (!voice || !r) return;
  roomvoice::Keep(*voice, *r);
}

// --- the page root -------------------------------------------------------------------------------

RowerRoomUI* RowerRoomUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RowerRoomUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RowerRoomUI>();
  PageGround::MakeGround(g);
  auto* v = DialogKit::MakeRect(g, "RowerRoomRoomUI", {0, 0}, {1920, 1080});
  // The view is hidden before its component is added and stays so until all its pointers are set,
  // so it does not start drawing half built.
  v->SetActive(false);
  auto* room = v->AddComponent<RowerRoomRoomUI>();
  p->rowerRoomRoomUI = room;
  room->backBtn = DialogKit::MakeBackButton(v, "backBtn").first;
  // The title line: the room's name after the padlock of a password room, Settings level with Back.
  room->roomNameText = DialogKit::MakeText(v, "roomNameText", {-380, 484}, {400, 60}, Tr("Rower room"), 28);
  room->roomNameText->alignment = engine::ui::TextAnchor::MiddleLeft;
  auto* lock = DialogKit::MakeImage(v, "lockImage", {-610, 484}, {36, 36});
  lock->sprite = "Room/Lock";
  room->lockImage = lock->gameObject();
  room->settingBtn = DialogKit::MakeButton(v, "settingBtn", {800, 484}, {140, 64}, Tr("Settings")).first;
  // The course on a card, as a bike room shows its route: the picture at the left, the course's
  // name over its distance and the room's kind, each under what it is.
  auto* card = DialogKit::MakeImage(v, "routeCard", {-445, 320}, {790, 200}, {30 / 255.f, 34 / 255.f, 44 / 255.f, 1})->gameObject();
  // The course picture in its frame: the wheel zooms it (1x to 3x) about the pointer, a drag
  // moves it, and it comes back into the frame when let go.
  engine::GameObject* routeFrame = DialogKit::MakeRect(card, "routeFrame", {-225, 0}, {320, 180});
  // The mask cuts the picture at the frame, which is needed once it is zoomed or dragged beyond
  // 320 by 180.
  routeFrame->AddComponent<engine::ui::RectMask2D>();
  room->routeImage = DialogKit::MakeImage(routeFrame, "routeImage", {0, 0}, {320, 180});
  room->routeImage->sprite = "Cover/Placeholder";  // until the course's picture is here
  room->routeImage->gameObject()->AddComponent<ScrollImageTool>();
  room->routeName = DialogKit::MakeText(card, "routeName", {180, 55}, {420, 44}, "", 26);
  room->routeName->alignment = engine::ui::TextAnchor::MiddleLeft;
  // Makes a small grey caption with its value below, both at the same x, and returns the value's
  // text for UpdateUI to fill.
  auto figure = [card](const char* name, float x, const std::string& caption) {
    auto* label = DialogKit::MakeText(card, std::string(name) + "Label", {x, -5}, {200, 26}, caption, 16);
    label->color = {0.6f, 0.63f, 0.68f, 1};
    label->alignment = engine::ui::TextAnchor::MiddleLeft;
    auto* value = DialogKit::MakeText(card, name, {x, -40}, {200, 40}, "", 24);
    value->alignment = engine::ui::TextAnchor::MiddleLeft;
    return value;
  };
  room->routeDistance = figure("routeDistance", 70, Tr("Room distance"));
  room->typeText = figure("typeText", 290, Tr("Room type"));
  room->passwordText = DialogKit::MakeText(v, "passwordText", {-590, 195}, {500, 40});
  room->passwordText->alignment = engine::ui::TextAnchor::MiddleLeft;
  const roomrows::WatchersColumn watchers = roomrows::MakeWatchersColumn(v, {620, 370});
  room->watchingNum = watchers.watchingNum;
  room->eyeImage = watchers.eyeImage;
  room->watchingItemParent = watchers.watchingItemParent;
  room->noWatchPeople = watchers.noWatchPeople;
  room->noParticipantText = DialogKit::MakeText(v, "noParticipantText", {-200, 160}, {1200, 40},
                                                Tr("No rider is in this room yet"), 24);
  room->participantItemParent = DialogKit::MakeRect(v, "participantItemParent", {-200, 0}, {1200, 200});
  room->machineBtn = DialogKit::MakeButton(v, "machineBtn", {-500, -480}, {200, 70}, Tr("Rowing machine")).first;
  room->inviteBtn = DialogKit::MakeButton(v, "inviteBtn", {-250, -480}, {200, 70}, Tr("Invite")).first;
  room->startBtn = DialogKit::MakeButton(v, "startBtn", {300, -480}, {200, 70}, Tr("Start")).first;
  // Shares the place of the start button; UpdateUI shows the button to the owner and this object
  // to everyone else.
  room->waitingGO = DialogKit::MakeRect(v, "waitingGO", {300, -480}, {200, 70});
  // The voice switches as a bike room draws them: the microphone and the speaker, open or shut.
  auto icon = [](engine::ui::Button* b, const char* name, const char* sprite) {
    auto* img = DialogKit::MakeImage(b->gameObject(), name, {0, 0}, {44, 44});
    img->sprite = sprite;
    // The icon lies on top of its button, so it must not take the pointer itself or the click
    // would miss the button.
    img->raycastTarget = false;
    return img->gameObject();
  };
  room->micBtn = DialogKit::MakeButton(v, "micBtn", {-840, -480}, {90, 80}, "").first;
  room->micOpenGO = icon(room->micBtn, "micOpenGO", "mic_on");
  room->micCloseGO = icon(room->micBtn, "micCloseGO", "mic_off");
  room->speakerBtn = DialogKit::MakeButton(v, "speakerBtn", {-730, -480}, {90, 80}, "").first;
  room->speakerOpenGO = icon(room->speakerBtn, "speakerOpenGO", "Room/SpeakerOn");
  room->speakerCloseGO = icon(room->speakerBtn, "speakerCloseGO", "Room/SpeakerOff");
  room->rowerRoomSettingUI = RowerRoomSettingUI::Build(v);
  room->rowerRoomSettingUI->gameObject()->SetActive(false);
  room->rowerRoomMachineUI = RowerRoomMachineUI::Build(v);
  room->rowerRoomMachineUI->gameObject()->SetActive(false);
  room->startBtn->SetInteractable(false);
  room->backBtn->onClick.AddListener([room] { room->OnBackClick(); });
  room->startBtn->onClick.AddListener([room] { room->OnStartClick(); });
  room->inviteBtn->onClick.AddListener([room] { room->OnInviteClick(); });
  room->micBtn->onClick.AddListener([room] { room->OnMicClick(); });
  room->speakerBtn->onClick.AddListener([room] { room->OnSpeakerClick(); });
  room->settingBtn->onClick.AddListener([room] {
    // The mode is set before the panel opens, because the panel is initialised according to the
    // manager's show type.
    if (RowerRoomManager* r = Rooms()) r->roomShowType = RoomShowType::ModifySetting;
    room->ShowSettings();
  });
  room->machineBtn->onClick.AddListener([room] { room->rowerRoomMachineUI->gameObject()->SetActive(true); });
  room->built = true;
  p->roomPasswordUI = RowerRoomPasswordUI::Build(g);
  p->roomPasswordUI->gameObject()->SetActive(false);
  p->built_ = true;
  // An OnEnable that ran when the component was added returned early, as built_ was still false.
  // An active page therefore needs this call to choose between keypad and room.
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void RowerRoomUI::Awake() {
  instance = this;
  auto* gc = GameController::manager;
  if (!gc) return;
  subs_.push_back(gc->tinyMsgHub.Subscribe<ShowRowerRoomRoomMsg>([this](const auto&) { OnShowRoom(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<UpdateRowerRoomRoomMsg>([this](const auto&) {
    rowerRoomRoomUI->UpdateUI();
  }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<CloseRowerRoomRoomMsg>([this](const auto&) {
    // The poll and data are cleared first; hiding the view then runs its OnDisable, which removes
    // the rows.
    rowerRoomRoomUI->RoomCleanData();
    rowerRoomRoomUI->gameObject()->SetActive(false);
  }));
}

void RowerRoomUI::OnEnable() {
  if (!built_) return;
  if (auto* gc = GameController::manager) gc->CurMatchType(MatchType::RowerRoomMatch);
  RowerRoomManager* r = Rooms();
  // Without a manager the room view is chosen, not the keypad.
  const bool keypad = r && r->roomShowType == RoomShowType::InputPassword;
  roomPasswordUI->gameObject()->SetActive(keypad);
  rowerRoomRoomUI->gameObject()->SetActive(!keypad);
}

void RowerRoomUI::OnShowRoom() {
  RowerRoomManager* r = Rooms();
  if (!r) return;
  if (r->roomShowType == RoomShowType::InputPassword) {
    roomPasswordUI->gameObject()->SetActive(true);
    rowerRoomRoomUI->gameObject()->SetActive(false);
    return;
  }
  roomPasswordUI->gameObject()->SetActive(false);
  rowerRoomRoomUI->rowerRoomSettingUI->gameObject()->SetActive(false);
  rowerRoomRoomUI->gameObject()->SetActive(true);
  // Activating an inactive view may already have started the show, and then the one-second guard
  // drops this call. It is needed when the view was already active, or when its OnEnable held back
  // for a kept room.
  rowerRoomRoomUI->RoomPageShowInfo();
}

void RowerRoomUI::OnDestroy() {
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
  // A newer page may have taken over `instance` in its Awake before this one is destroyed, so only
  // the page's own pointer is cleared.
  if (instance == this) instance = nullptr;
}

}  // namespace quorin
