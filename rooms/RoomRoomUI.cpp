/*
 * Drives the online room's page: the password keypad, the seats and watchers, the owner's start,
 * invitations, leaving and voice chat. Hub messages open, redraw or close it. Opening loads the
 * settings, takes a snapshot of the members, connects voice and starts a polling loop; an accepted
 * answer redraws the page from RoomManager, then compares it with the snapshots to tell the rider
 * who came, who left and what the owner changed. RoomManager holds the room's state, and the page
 * keeps just widgets, snapshots and timers. The loop must be stopped before the room is hidden or
 * its data cleaned.
 */
#include "rooms/RoomRoomUI.h"

#include <algorithm>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/Reachability.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/api/RoomMessages.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "rooms/RoomCards.h"
#include "rooms/RoomFlowKit.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomSeatRows.h"
#include "rooms/RoomSettingUI.h"
#include "rooms/RoomVoiceKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"

namespace quorin {

namespace {

int64_t NowMs() { return RoomManager::NowMs(); }
// Whole seconds, rounded down: 3999 ms gives 3. The page's time limits compare these values, so
// they are exact to about a second.
int64_t NowS() { return NowMs() / 1000; }

}  // namespace

// --- keypad -----------------------------------------------------------------------------------

void RoomPasswordUI::InputNum(int digit) {
  // A digit typed when all places are full is dropped, so the code cannot grow past the boxes that
  // Build made.
  if (digits_.size() < showTexts.size()) digits_.push_back(digit);
  UpdateUI();
}

void RoomPasswordUI::DelNum() {
  if (!digits_.empty()) digits_.pop_back();
  UpdateUI();
}

void RoomPasswordUI::CleanAll() {
  digits_.clear();
  UpdateUI();
}

void RoomPasswordUI::UpdateUI() {
  // Places past the last digit are blanked too, so a deleted digit disappears from its box.
  for (size_t k = 0; k < showTexts.size(); ++k)
    showTexts[k]->SetText(k < digits_.size() ? std::to_string(digits_[k]) : "");
}

// The code is built as text to keep leading zeros: 0, 0, 4, 2 gives "0042", where a number would
// give 42.
std::string RoomPasswordUI::Digits() const {
  std::string out;
  for (int d : digits_) out += static_cast<char>('0' + d);
  return out;
}

void RoomPasswordUI::Join() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  // Four is the number of places Build puts on the keypad. A shorter code is kept, so the rider
  // can go on typing after the warning.
  if (digits_.size() != 4) {
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(Tr("RoomPasswordInput"));
    return;
  }
  rooms->ClickRoomInputPassword(rooms->clickRoomId, Digits());
}

// --- the page ---------------------------------------------------------------------------------

namespace {

engine::ui::Image* Icon(engine::GameObject* parent, const char* name, engine::Vector2 at, float size, const char* sprite) {
  auto* img = DialogKit::MakeImage(parent, name, at, {size, size});
  img->sprite = sprite;
  return img;
}

engine::ui::Text* LeftText(engine::GameObject* parent, const char* name, engine::Vector2 at, engine::Vector2 size,
                           const std::string& text, int fontSize) {
  auto* t = DialogKit::MakeText(parent, name, at, size, text, fontSize);
  t->alignment = engine::ui::TextAnchor::MiddleLeft;
  t->wrap = false;
  return t;
}

}  // namespace

// Builds the whole page in code and wires its buttons. Parts whose state depends on the room start
// hidden or locked, and UpdateUI opens them once the room is known. The route and workout cards
// share one position, since a room shows one of them at a time.
RoomRoomUI* RoomRoomUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RoomUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RoomRoomUI>();
  PageGround::MakeGround(g);
  p->roomView = DialogKit::MakeRect(g, "RoomRoomUI", {0, 0}, {1920, 1080});
  auto* v = p->roomView;
  // The title bar, level with the back button: the owner's room with its lock, the venue, the
  // owner's settings.
  p->backBtn = DialogKit::MakeBackButton(v, "backBtn").first;
  p->lockImage = Icon(v, "lockImage", {-620, 484}, 36, "Room/Lock")->gameObject();
  p->lockImage->SetActive(false);  // a password room shows it once the room is known
  p->roomNameText = LeftText(v, "roomNameText", {-350, 484}, {460, 60}, Tr("Online room"), 28);
  p->tiyandianObj = DialogKit::MakeRect(v, "tiyandianObj", {120, 484}, {460, 50});
  Icon(p->tiyandianObj, "icon", {-210, 0}, 32, "Room/Venue");
  p->tiyandianText = LeftText(p->tiyandianObj, "tiyandianText", {30, 0}, {420, 44}, "", 22);
  p->tiyandianObj->SetActive(false);  // shown with the venue's name once the room names one
  p->settingBtn = DialogKit::MakeButton(v, "settingBtn", {800, 484}, {140, 60}, Tr("Settings")).first;
  // The route or the workout, and the password for the room's riders under it.
  p->curRoomRouteItem = RoomRouteItem::Build(v, {-445, 330});
  p->curRoomWorkoutItem = RoomWorkoutItem::Build(v, {-445, 330});
  p->curRoomRouteItem->gameObject()->SetActive(false);
  p->curRoomWorkoutItem->gameObject()->SetActive(false);
  p->passwordText = LeftText(v, "passwordText", {-580, 205}, {520, 40}, "", 22);
  // The seats, and the watchers beside them under their heading.
  p->noParticipantText = DialogKit::MakeText(v, "noParticipantText", {-200, 150}, {1200, 40},
                                             Tr("No rider is in this room yet"), 24);
  p->participantItemParent = DialogKit::MakeRect(v, "participantItemParent", {-200, 30}, {1200, 200});
  const roomrows::WatchersColumn watchers = roomrows::MakeWatchersColumn(v, {620, 330});
  p->watchingTitle = watchers.watchingTitle;
  p->watchingNum = watchers.watchingNum;
  p->eyeImage = watchers.eyeImage;
  p->watchingItemParent = watchers.watchingItemParent;
  p->noWatchPeople = watchers.noWatchPeople;
  // The bottom bar: voice, invite, and the owner's start (the others wait for it).
  p->inviteBtn = DialogKit::MakeButton(v, "inviteBtn", {-300, -480}, {200, 70}, Tr("Invite")).first;
  p->startBtn = DialogKit::MakeButton(v, "startBtn", {300, -480}, {200, 70}, Tr("Start")).first;
  // Why the owner's start waits: somebody seated is not ready yet.
  p->startHint = DialogKit::MakeText(v, "startHint", {300, -422}, {420, 26}, Tr("Everybody seated must be ready to start"), 15);
  p->startHint->color = {0.6f, 0.63f, 0.68f, 1};
  p->startHint->gameObject()->SetActive(false);
  p->waitingGO = DialogKit::MakeRect(v, "waitingGO", {300, -480}, {360, 70});
  DialogKit::MakeText(p->waitingGO, "Text", {0, 0}, {360, 70}, Tr("Waiting for the owner to start"), 22)->color = {0.6f, 0.63f, 0.68f, 1};
  p->waitingGO->SetActive(false);  // shown for riders other than the owner once the room is known
  p->micBtn = DialogKit::MakeButton(v, "micBtn", {-840, -480}, {90, 80}, "").first;
  p->micOpenGO = Icon(p->micBtn->gameObject(), "micOpenGO", {0, 0}, 44, "mic_on")->gameObject();
  p->micCloseGO = Icon(p->micBtn->gameObject(), "micCloseGO", {0, 0}, 44, "mic_off")->gameObject();
  p->speakerBtn = DialogKit::MakeButton(v, "speakerBtn", {-730, -480}, {90, 80}, "").first;
  p->speakerOpenGO = Icon(p->speakerBtn->gameObject(), "speakerOpenGO", {0, 0}, 44, "Room/SpeakerOn")->gameObject();
  p->speakerCloseGO = Icon(p->speakerBtn->gameObject(), "speakerCloseGO", {0, 0}, 44, "Room/SpeakerOff")->gameObject();
  p->UpdateVoiceStatusIcon();
  auto* pad = DialogKit::MakeRect(g, "RoomPasswordUI", {0, 0}, {800, 900});
  PageGround::MakePopup(pad, {800, 900});
  p->passwordUI = pad->AddComponent<RoomPasswordUI>();
  auto* k = p->passwordUI;
  for (int i = 0; i < 10; ++i) {
    // Ten keys, 70 apart and centred: key 0 stands at -315, key 9 at -315 + 630 = 315.
    auto* b = DialogKit::MakeButton(pad, "num" + std::to_string(i), {-315.0f + 70.0f * i, -100}, {60, 60},
                                    std::to_string(i)).first;
    // The keypad and the digit are captured by value; a reference to the loop variable would be
    // dead by the time of the press.
    b->onClick.AddListener([k, i] { k->InputNum(i); });
    k->numButs.push_back(b);
  }
  // The code's four places, each on its own box.
  for (int i = 0; i < 4; ++i) {
    DialogKit::MakeImage(pad, "showBox" + std::to_string(i), {-150.0f + 100.0f * i, 100}, {80, 80}, {0.23f, 0.25f, 0.31f, 1});
    k->showTexts.push_back(DialogKit::MakeText(pad, "show" + std::to_string(i), {-150.0f + 100.0f * i, 100}, {80, 80}, "", 36));
  }
  k->closeBtn = DialogKit::MakeButton(pad, "closeBtn", {350, 400}, {60, 60}, "X").first;
  k->delBtn = DialogKit::MakeButton(pad, "delBtn", {-200, -250}, {120, 60}, Tr("Delete")).first;
  k->cleanBtn = DialogKit::MakeButton(pad, "cleanBtn", {0, -250}, {120, 60}, Tr("Clear")).first;
  k->joinBtn = DialogKit::MakeButton(pad, "joinRoomBtn", {200, -250}, {120, 60}, Tr("Join")).first;
  k->closeBtn->onClick.AddListener([] {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->DissolveRoom();
  });
  k->delBtn->onClick.AddListener([k] { k->DelNum(); });
  k->cleanBtn->onClick.AddListener([k] { k->CleanAll(); });
  k->joinBtn->onClick.AddListener([k] { k->Join(); });
  pad->SetActive(false);
  p->roomSettingUI = RoomSettingUI::Build(g);
  p->roomSettingUI->gameObject()->SetActive(false);
  p->settingBtn->onClick.AddListener([p] {
    // The type is set before ShowSettings reads it. With ModifySetting the room stays visible
    // behind the settings, while CreateRoom would hide it.
    if (RoomManager* rooms = RoomManager::Instance()) rooms->roomShowType = RoomShowType::ModifySetting;
    p->ShowSettings();
  });
  p->startBtn->SetInteractable(false);
  p->backBtn->onClick.AddListener([p] { p->OnBackClick(); });
  p->startBtn->onClick.AddListener([p] { p->OnStartClick(); });
  p->inviteBtn->onClick.AddListener([p] { p->OnInviteClick(); });
  p->micBtn->onClick.AddListener([p] { p->OnMicClick(); });
  p->speakerBtn->onClick.AddListener([p] { p->OnSpeakerClick(); });
  // From here OnEnable may use the parts. An enable that came before this point returned at once,
  // so an active page gets the call repeated below.
  p->built_ = true;
  p->ShowPresence(p->rooms() && p->rooms()->roomID != 0);
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

// Subscribes the page to the hub. The handlers capture this, so their tokens are kept in subs_ and
// OnDestroy must unsubscribe them before the page goes. Without a GameController the page gets no
// messages at all.
void RoomRoomUI::Awake() {
  instance = this;
  auto* gc = GameController::manager;
  if (!gc) return;
  subs_.push_back(gc->tinyMsgHub.Subscribe<RoomStopRoomStatus>([this](const auto&) { StopUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<RoomStartRoomStatus>([this](const auto&) { StartUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<ShowRoomRoomMsg>([this](const auto&) { OnShowRoom(); }));
  // The room is closed: the page goes and the room store forgets the room.
  subs_.push_back(gc->tinyMsgHub.Subscribe<CloseRoomRoomMsg>([this](const auto&) {
    HideRoom();
    RoomCleanData();
  }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<UpdateRoomRoomMsg>([this](const auto&) { UpdateUI(); }));
}

void RoomRoomUI::OnEnable() {
  if (!built_) return;
  RoomManager* r = rooms();
  if (r && r->roomShowType == RoomShowType::CreateRoom) ShowSettings();
}

// Opens the settings over the page. When a room is being created there is no room to show yet, so
// the room view and the keypad are hidden as well.
void RoomRoomUI::ShowSettings() {
  roomSettingUI->gameObject()->SetActive(true);
  RoomManager* r = rooms();
  if (r && r->roomShowType == RoomShowType::CreateRoom) {
    roomView->SetActive(false);
    passwordUI->gameObject()->SetActive(false);
  }
  roomSettingUI->initServerSettingPage();
}

void RoomRoomUI::OnDestroy() {
  StopUpdateRoomStatus();
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
  // A newer page may have taken the slot in its Awake; it must not be cleared by the old one's
  // end.
  if (instance == this) instance = nullptr;
}

RoomManager* RoomRoomUI::rooms() const { return RoomManager::Instance(); }

void RoomRoomUI::Toast(const std::string& text) {
  // A set toast callback replaces the full-screen alert.
  if (toast) return toast(text);
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

void RoomRoomUI::OnShowRoom() {
  RoomManager* r = rooms();
  if (!r) return;
  // A password room shows the keypad alone, with the digits of an earlier try wiped. No settings
  // are requested and no polling starts on this path.
  if (r->roomShowType == RoomShowType::InputPassword) {
    passwordUI->gameObject()->SetActive(true);
    passwordUI->CleanAll();
    roomView->SetActive(false);
    return;
  }
  passwordUI->gameObject()->SetActive(false);
  roomSettingUI->gameObject()->SetActive(false);
  roomView->SetActive(true);
  RoomPageShowInfo();
}

void RoomRoomUI::RoomPageShowInfo() {
  const int64_t s = NowS();
  // Repeated show messages would start several sequences side by side. A show at second 100 blocks
  // others until 101; LeaveRoom sets the stamp to 0 so that the next room opens without this wait.
  if (s - pageShowTimestamp <= 0) return;  // one show per whole second
  pageShowTimestamp = s;
  engine::StartRoutine(ShowSequence(), gameObject()->Handle());
}

engine::Task<void> RoomRoomUI::ShowSequence() {
  RoomManager* r = rooms();
  if (!r) co_return;
  co_await r->RequestSettingData();  // the page is drawn whatever it answers
  // The store is looked up again after the wait, as it may have gone meanwhile.
  r = rooms();
  if (!r) co_return;
  // The snapshots are taken before polling starts, so members who were already here are not
  // announced as newcomers by the first UpdateTip.
  preParticipantInfoDic = r->participantInfoDic;
  preWatchingInfoDic = r->watchingInfoDic;
  UpdateUI();
  ConnectGVoice();
  StartUpdateRoomStatus();
}

// Stops the old loop first, so calling this twice still leaves one loop running.
void RoomRoomUI::StartUpdateRoomStatus() {
  StopUpdateRoomStatus();
  poll_ = engine::StartRoutine(UpdateRoomStatus(), gameObject()->Handle());
}

void RoomRoomUI::StopUpdateRoomStatus() {
  // Stopping the routine does not call back a request already sent. Its answer carries the
  // generation it was asked under, and the new number makes it stale.
  ++pollGeneration_;
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool RoomRoomUI::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> RoomRoomUI::UpdateRoomStatus() {
  const uint64_t generation = pollGeneration_;
  if (RoomManager* r = rooms()) {
    // The time limit below counts from the start of this loop. Without this reset, an old stamp
    // could make the first round report the room as lost.
    r->localStatusTime = NowS();
    r->UpdatePrefsTimeStamp(r->localStatusTime);
  }
  while (generation == pollGeneration_) {
    RoomManager* r = rooms();
    if (!r) co_return;
    if (r->roomState == RoomRoomState::StartGame) {
      r->RequestEnterGame();  // the hand-over to the ride
      co_return;
    }
    // No answer applied for so long: the room is gone for this member, who is told and leaves.
    if (NowS() - r->localStatusTime >= kStatusLimitSeconds) {
      engine::Log::Warning("[Room] no room status for ", kStatusLimitSeconds, " s: the member leaves the room");
      QuitDialog();
      co_return;
    }
    if (NetworkController::manager)
      NetworkController::manager->RoomGetRoomStatus(std::to_string(r->roomID), [this, generation] {
        RoomManager* rm = rooms();
        if (generation != pollGeneration_ || !rm) return;
        // Once the game has started the page is not redrawn; the next round of the loop hands over
        // to the ride.
        if (rm->roomState != RoomRoomState::StartGame) {
          // The page is drawn first, then UpdateTip compares the same data with the snapshots and
          // replaces them.
          UpdateUI();
          UpdateTip();
        }
      });
    const size_t members = r->participantInfoDic.size() + r->watchingInfoDic.size();
    // Larger rooms are asked less often: 8 members give a round each second, 9 give one every 3 s.
    // The wait begins when the request is sent, not when its answer arrives.
    co_await engine::WaitSeconds(members > 8 ? 3.0 : 1.0);
  }
}

// Redraws the whole page from RoomManager and keeps no state of its own beyond the rows, so it can
// be called at any time after Build. The order matters at the end, where ShowPresence has the last
// word on what is visible.
void RoomRoomUI::UpdateUI() {
  RoomManager* r = rooms();
  if (!r) return;
  const auto& s = r->basicRoomSettingInfo;
  roomNameText->SetText(s.ownername.empty() ? Tr("Online room") : Tr("{0}的房间", s.ownername));
  noParticipantText->gameObject()->SetActive(r->participantInfoDic.empty());
  // Seats: the members in the server's order, padded to the larger of eight and the limit with
  // free seats up to the limit and seats the room does not open after it.
  std::vector<RoomPlayerInfo> seated;
  for (const auto& [uid, p] : r->participantInfoDic) seated.push_back(p);
  // The sort is stable, so members with the same order number keep the order in which the
  // dictionary gave them and do not swap places between redraws.
  std::stable_sort(seated.begin(), seated.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  // With three riders and a limit of 5, seats 4 and 5 are free and seats 6 to 8 are closed.
  roomrows::PadSeats(seated, s.limit, RoomMemberType::WaitBlank, RoomMemberType::Disable);
  roomrows::KeepRows(
      seats_, seated.size(), [this](size_t i) { return roomrows::MakeSeat<RoomParticipantItem>(participantItemParent, i); },
      [&seated](RoomParticipantItem* seat, size_t i) { seat->SetContent(seated[i], static_cast<int>(i)); });
  // Watchers, when the room lets them watch.
  const size_t shown = s.AllowWatch() ? r->watchingInfoList.size() : 0;
  eyeImage->SetActive(!s.AllowWatch());
  roomrows::KeepRows(
      watchers_, shown, [this](size_t i) { return roomrows::MakeWatcher<RoomWatchingItem>(watchingItemParent, i); },
      [r](RoomWatchingItem* w, size_t i) { w->SetContent(r->watchingInfoList[i]); });
  watchingNum->SetText(std::to_string(shown));
  noWatchPeople->SetActive(shown == 0);
  const bool owner = r->IsHouseowner();
  startBtn->gameObject()->SetActive(owner);
  settingBtn->gameObject()->SetActive(owner);
  waitingGO->SetActive(!owner);
  // The password is shown only to the seated riders of a password room, never to a watcher.
  const bool showPassword = s.open == 2 && r->IsSelfParticipant();
  passwordText->gameObject()->SetActive(showPassword);
  passwordText->SetText(showPassword ? Tr("RoomPassword", s.password) : "");
  lockImage->SetActive(s.open == 2);
  UpdateRoomMapInfo(s);
  // Readiness can change between two polls, so OnStartClick tests it again, together with the
  // number of riders.
  startBtn->SetInteractable(owner && r->IsReady());
  startHint->gameObject()->SetActive(owner && !r->IsReady());
  const std::string venue = s.shopname.value_or("");
  tiyandianObj->SetActive(!venue.empty());
  tiyandianText->SetText(venue);
  // Must come last: without a room it hides controls that the lines above may just have shown.
  ShowPresence(r->roomID != 0);
}

// Switches the page between its in-room and no-room looks. In a room it shows the common controls
// and leaves the owner's parts, the lock and the venue as UpdateUI set them; without one it hides
// them all and leaves the message.
void RoomRoomUI::ShowPresence(bool inRoom) {
  noParticipantText->SetText(
      inRoom ? Tr("No rider is in this room yet")
             : Tr("You are not in a room. Go back to the room hall to join one or create your own."));
  if (!inRoom) noParticipantText->gameObject()->SetActive(true);
  // Out of a room the line is the page's one message, across the middle of the page; in one it
  // stands over the seats.
  engine::ui::RectTransform::Of(noParticipantText->gameObject())->SetAnchoredPosition(inRoom ? engine::Vector2{-200, 150}
                                                                                             : engine::Vector2{0, 60});
  for (engine::GameObject* control : {inviteBtn->gameObject(), micBtn->gameObject(), speakerBtn->gameObject(),
                                      watchingTitle->gameObject(), watchingNum->gameObject()})
    control->SetActive(inRoom);
  if (inRoom) return;
  for (engine::GameObject* control : {startBtn->gameObject(), settingBtn->gameObject(), waitingGO, eyeImage,
                                      noWatchPeople, lockImage, tiyandianObj, startHint->gameObject()})
    control->SetActive(false);
}

// Gives a pointer into the store's own data, or null while none is loaded. Use it at once and do
// not keep it across a wait, as the store may replace what it points to.
const RoomSettingParse* RoomRoomUI::Catalogue() const {
  RoomManager* r = rooms();
  return r && r->roomSettingParse ? &*r->roomSettingParse : nullptr;
}

void RoomRoomUI::UpdateRoomMapInfo(const api::BasicRoomSettingInfo& settings) {
  const auto type = static_cast<RoomType>(settings.type);
  // Single and PK rooms ride a route, Group rooms a workout. Any other type leaves both cards as
  // they were.
  if (type == RoomType::Single || type == RoomType::PK) {
    curRoomRouteItem->SetContent(RoomRouteItem::FromSettings(settings, Catalogue()));
    curRoomRouteItem->gameObject()->SetActive(true);
    curRoomWorkoutItem->gameObject()->SetActive(false);
  } else if (type == RoomType::Group) {
    curRoomWorkoutItem->SetContent(RoomWorkoutItem::FromSettings(settings, Catalogue()));
    curRoomWorkoutItem->gameObject()->SetActive(true);
    curRoomRouteItem->gameObject()->SetActive(false);
  }
}

// Starts the game for the room. The overlay goes up first and comes down again on a refusal or a
// failed request; after a successful start the page leaves it up and RoomManager takes over the
// entry to the ride.
void RoomRoomUI::OnStartClick() {
  RoomManager* r = rooms();
  auto* net = NetworkController::manager;
  if (!r || !net) return;
  const int64_t s = NowS();
  // A press at second 100 blocks presses up to 107, and 108 passes. The stamp is set before the
  // riders are counted, so a press refused for too few riders starts the 8 s too.
  if (s - startBtnTimestamp < 8) return;  // one accepted press per 8 whole seconds
  startBtnTimestamp = s;
  api::ApiCall::ShowOverlay();
  if (r->participantInfoDic.size() < 2 || !r->IsReady()) {
    api::ApiCall::HideOverlay();
    Toast(Tr("Only two or more people in the room can start the game"));
    return;
  }
  // Polling rests while the start request is on its way, so no status answer redraws the page in
  // between. The failure callback starts it again.
  StopUpdateRoomStatus();
  const int32_t no = r->roomID;
  net->RoomStartGame(
      std::to_string(no),
      [no](int eid) {
        RoomManager* rm = RoomManager::Instance();
        if (!rm) return;
        rm->Eid(eid);
        rm->roomState = RoomRoomState::StartGame;
        rm->DelayEnterGame(no, eid);
      },
      [this] {
        if (RoomManager* rm = rooms()) rm->roomState = RoomRoomState::WaitingStart;
        api::ApiCall::HideOverlay();
        StartUpdateRoomStatus();
      });
}

void RoomRoomUI::OnInviteClick() {
  RoomManager* r = rooms();
  if (!r) return;
  const auto& s = r->basicRoomSettingInfo;
  // The invitation carries the code; the password only in a seated member's invitation to a
  // password room.
  std::string code = Tr("RoomInviteCode") + s.code;
  std::string toastKey = "RoomInvitePublic";
  if (s.open != 1 && !r->IsWatchingPeople()) {
    code += Tr("RoomInvitePassword") + s.password;
    // The toast follows the same branch as the text, so the rider is told which kind of invitation
    // was copied.
    toastKey = "RoomInvitePrivate";
  }
  Toast(Tr(toastKey));
  engine::Clipboard::SetText(roomflow::Fill(Tr("RoomInvite"), s.Name(), code));
  Telemetry::SendButtonClickEvent("DateRiding", "InviteBtn", "");
}
namespace {

void RoomDialog(const std::string& text, std::function<void()> yes, std::function<void()> no, const std::string& ok,
                const std::string& cancel, bool two) {
  auto* gc = GameController::manager;
  // Without an alert to show, the text is logged and neither callback runs, so callers must not
  // count on an answer.
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[Room] no dialog for ", text);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", text, std::move(yes), std::move(no), ok, cancel,
                                     two ? ConfirmAlertType::Double : ConfirmAlertType::Single, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter, false, false);
}

uint32_t SelfUid() { return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0; }

std::string Format1(const std::string& key, const std::string& arg) { return roomflow::Fill(Tr(key), arg, ""); }

}  // namespace

// Asks before leaving, with a text that fits the member's role: an owner dismisses the room, a
// watcher merely exits and a seated rider loses the seat. YES goes through LeaveTask, which tells
// the server; the shortcut below does not.
void RoomRoomUI::OnBackClick() {
  RoomManager* r = rooms();
  if (!r) return;
  // Without the network there is nobody to tell, and without a room nothing to leave: the
  // page closes here at once.
  if (!engine::Reachability::Reachable() || r->roomID == 0) {
    LeaveRoom();
    return;
  }
  const char* key = r->IsHouseowner()
                        ? "After you leave the room, you will be dismissed. Do you want to dismiss the room?"
                        : r->IsWatchingPeople() ? "Do you want to exit the room?"
                                                : "If you quit the room, you will lose your seat. Do you want to quit the room?";
  auto handle = gameObject()->Handle();
  RoomDialog(
      Tr(key),
      [this, handle] {
        if (!handle.expired()) RequestLeaveRoom();
      },
      {}, "YES", "NO", true);
}

void RoomRoomUI::RequestLeaveRoom() { engine::StartRoutine(LeaveTask(), gameObject()->Handle()); }

// Leaves on this side only, without a request to the server. It serves the cases where the server
// cannot be reached or the member is no longer in the room; LeaveTask is the way out that reports
// to the server.
void RoomRoomUI::LeaveRoom() {
  pageShowTimestamp = 0;
  RoomManager* r = rooms();
  if (!r) return;
  r->roomState = RoomRoomState::LeaveRoom;
  HideRoom();
  r->DissolveRoom();
}

// Tells the member that the room is over for them. There is a single button, and the room is left
// when it is pressed, not when the dialog opens.
void RoomRoomUI::QuitDialog() {
  auto handle = gameObject()->Handle();
  RoomDialog(
      Tr("RoomQuitBecauseOfSetting"),
      [this, handle] {
        if (!handle.expired()) LeaveRoom();
      },
      {}, Tr("我知道了"), "NO", false);
}

// The text is taken by value, so the coroutine owns a copy; a reference to the caller's temporary
// would be dead after the wait.
engine::Task<void> RoomRoomUI::DelayedToast(std::string text) {
  co_await engine::WaitSeconds(2.0);
  Toast(text);
}

// Compares the room with the snapshots of the last accepted answer and tells the rider the
// differences: changed settings, riders gone, riders new. The snapshots are replaced after the
// comparisons, so a change is told once.
void RoomRoomUI::UpdateTip() {
  RoomManager* r = rooms();
  if (!r) return;
  const auto& cur = r->basicRoomSettingInfo;
  bool shrunk = false, changed = false;
  // On the first call there are no earlier settings, so both flags stay false and the current ones
  // are just stored.
  if (preRoomSetting) {
    shrunk = cur.limit < preRoomSetting->limit;
    changed = cur.type != preRoomSetting->type || cur.id != preRoomSetting->id || cur.open != preRoomSetting->open ||
              cur.limit != preRoomSetting->limit || cur.watch != preRoomSetting->watch;
  }
  preRoomSetting = PreRoomSetting{cur.type, cur.id, cur.open, cur.watch, cur.limit};
  const uint32_t self = SelfUid();
  const bool seated = r->IsSelfParticipant();
  // The owner made the change and needs no notice; watchers are not told either.
  if (changed && !r->IsHouseowner() && seated) Toast(Tr("RoomOwnerChangeSetting"));
  auto handle = gameObject()->Handle();
  // An empty snapshot gives nothing to compare with, so nobody is announced in that round.
  if (!preParticipantInfoDic.empty()) {
    const bool selfWasWatching = preWatchingInfoDic.count(self) != 0;
    for (const auto& entry : preParticipantInfoDic) {
      const auto uid = entry.first;  // a plain copy: the callback below keeps it
      if (r->participantInfoDic.count(uid)) continue;
      if (uid == self) {
        QuitDialog();
      } else if (!shrunk && seated && !selfWasWatching) {
        // The name is fetched first and may arrive later, so the toast is made in the callback. If
        // the name is still unknown the uid is shown instead.
        r->GetUserInfo(uid, [this, handle, uid] {
          RoomManager* rm = rooms();
          if (handle.expired() || !rm) return;
          auto it = rm->memberInfos.find(uid);
          Toast(Format1("RoomPlayerExit", it != rm->memberInfos.end() ? it->second.memberName : std::to_string(uid)));
        });
      }
    }
    for (const auto& entry : r->participantInfoDic) {
      const auto uid = entry.first;  // a plain copy: the callback below keeps it
      if (preParticipantInfoDic.count(uid)) continue;
      const bool wasWatching = preWatchingInfoDic.count(uid) != 0;
      // The rider's own move from watching to a seat has its own text and needs no name lookup.
      if (wasWatching && uid == self) {
        Toast(Tr("RoomPlayerYou"));
        continue;
      }
      if (!seated) continue;
      r->GetUserInfo(uid, [this, handle, uid, wasWatching] {
        RoomManager* rm = rooms();
        if (handle.expired() || !rm) return;
        auto it = rm->memberInfos.find(uid);
        const std::string name = it != rm->memberInfos.end() ? it->second.memberName : std::to_string(uid);
        // A watcher's new seat is told a little later; the toast outlives the page.
        if (wasWatching) engine::StartRoutine(DelayedToast(Format1("RoomPlayerWatch", name)));
        else Toast(Format1("RoomPlayerJoin", name));
      });
    }
  }
  preParticipantInfoDic = r->participantInfoDic;
  preWatchingInfoDic = r->watchingInfoDic;
  // The loop above looks at former seats only. This test also catches a watcher who has vanished
  // from the room.
  if (!preParticipantInfoDic.count(self) && !preWatchingInfoDic.count(self)) QuitDialog();
}

// Leaves the room through the server. The page and the store are cleaned up only after the server
// has agreed; on an error or another code than 200 the member stays in the room with the page
// untouched.
engine::Task<void> RoomRoomUI::LeaveTask() {
  RoomManager* r = rooms();
  if (!r) co_return;
  // Copied before the request, so the event and the address name the same room.
  const int32_t no = r->roomID;
  Telemetry::SendButtonClickEvent("DateRiding", "LeaveRoom", nlohmann::json{{"room_no", no}}.dump());
  r->roomState = RoomRoomState::LeaveRoom;
  r->StopHeartBeatCor();
  auto task = TaskableHTTP::Post(api::ApiCall::Url(RequestUrl::Format(RequestUrl::roomLeaveRoom, no)),
                                 api::ApiCall::Token(), "");
  auto res = co_await std::move(task);
  r = rooms();
  if (!r) co_return;
  if (res.hasError() || res.serverCode != 200) {
    r->roomState = RoomRoomState::WaitingStart;  // still in the room; the poll goes on
    co_return;
  }
  // Ownership must be asked before CleanData wipes the store. Clearing the clipboard removes an
  // invitation to a room that has just been dismissed, along with anything else copied since.
  if (r->IsHouseowner()) engine::Clipboard::SetText("");
  HideRoom();
  r->CleanData();
  r->DissolveRoom();
}

// Forgets the room's data. The loop is stopped first, as a running round would go on asking about
// a room the store no longer knows.
void RoomRoomUI::RoomCleanData() {
  StopUpdateRoomStatus();
  preRoomSetting.reset();
  if (RoomManager* r = rooms()) r->CleanData();
}

void RoomRoomUI::ClearRows() {
  for (auto* seat : seats_) engine::GameObject::DestroyImmediate(seat->gameObject());
  for (auto* watcher : watchers_) engine::GameObject::DestroyImmediate(watcher->gameObject());
  // The lists must be emptied with the objects; UpdateUI hands them to KeepRows, which would
  // otherwise be given pointers to destroyed rows.
  seats_.clear();
  watchers_.clear();
}

// Takes the room off the page: polling, snapshots, rows and voice. Polling ends first, so that no
// status answer fills the rows again. The store's room data is left to the caller, which cleans it
// through CleanData or DissolveRoom.
void RoomRoomUI::HideRoom() {
  StopUpdateRoomStatus();
  preRoomSetting.reset();
  preParticipantInfoDic.clear();
  preWatchingInfoDic.clear();
  ClearRows();
  if (auto* voice = VoiceManager::instance) {
    // Keep is not called here, so this switch-off is not saved as the rider's own choice.
    voice->MicOperation(false);
    voice->SpeakerOperation(false);
  }
  if (RoomManager* r = rooms()) r->QuitVoice();
  joinGVoice = false;
}

// --- voice ------------------------------------------------------------------------------------

void RoomRoomUI::ConnectGVoice() {
  micBtn->SetInteractable(false);
  speakerBtn->SetInteractable(false);
  UpdateVoiceStatusIcon();
  auto* voice = VoiceManager::instance;
  RoomManager* room = rooms();
  if (!voice || !room) return;
  // The voice node: the service's, else the session's, else the one of the room's ride detail.
  const std::string node = roomvoice::Node(*voice, room->Eid() != 0 ? room->detailInfo.gvoice_node : "");
  if (node.empty()) {
    engine::Log::Info("[Room] no voice node yet: the room's voice waits for the next show");
    return;
  }
  voice->gvoice_node = node;
  auto handle = gameObject()->Handle();
  voice->InitVoice([this, handle] {
    if (!handle.expired()) JoinGVoice(false);
  });
}

// A failed first join asks the rider whether to reconnect, and YES comes back here with retry set.
// A failed retry does not ask again, which keeps the dialog from looping.
void RoomRoomUI::JoinGVoice(bool retry) {
  RoomManager* r = rooms();
  joinGVoice = r && r->JoinVoice();
  if (!joinGVoice && !retry) {
    engine::Log::Warning("[Room] the voice room could not be joined");
    ReconnectDialog();
    return;
  }
  // After a retry the page goes on whatever the result (the buttons wait for a joined room).
  VoiceManager::SetSpeakerLevel(100);
  engine::StartRoutine(OpenMic(), gameObject()->Handle());
}

void RoomRoomUI::ReconnectDialog() {
  auto handle = gameObject()->Handle();
  RoomDialog(
      Tr("Reconnect?"),
      [this, handle] {
        if (!handle.expired()) JoinGVoice(true);
      },
      {}, Tr("OK"), Tr("Cancel"), true);
}

engine::Task<void> RoomRoomUI::OpenMic() {
  // After a failed retry joinGVoice is still false, so the routine waits here and the buttons stay
  // locked.
  co_await engine::WaitUntil([this] { return joinGVoice; });
  co_await engine::WaitSecondsRealtime(2.0);
  micBtn->SetInteractable(true);
  speakerBtn->SetInteractable(true);
  RoomManager* r = rooms();
  if (!r) co_return;
  // The click handlers are toggles, so this restores a stored choice when the switch is still
  // closed. The microphone goes first, and the speaker's choice is looked at only if the
  // microphone was off.
  if (r->micOpen) OnMicClick();
  else if (r->speakerOpen) OnSpeakerClick();
  else UpdateVoiceStatusIcon();
}

void RoomRoomUI::OnMicClick() {
  auto* voice = VoiceManager::instance;
  RoomManager* r = rooms();
  if (!voice || !r) return;
  // A press without a joined voice room offers the reconnect dialog instead of switching anything.
  if (!joinGVoice) {
    ReconnectDialog();
    return;
  }
  if (roomvoice::ToggleMic(*voice)) Telemetry::SendButtonClickEvent("DateRidingUI", "micBtnClose", "");
  UpdateVoiceStatusIcon();
  // Stores the switch positions in RoomManager, where OpenMic reads them at the next join.
  roomvoice::Keep(*voice, *r);
}

void RoomRoomUI::OnSpeakerClick() {
  auto* voice = VoiceManager::instance;
  RoomManager* r = rooms();
  if (!voice || !r) return;
  // Unlike the microphone, the speaker can be switched without a joined voice room. The event is
  // sent for closing only.
  if (roomvoice::ToggleSpeaker(*voice)) Telemetry::SendButtonClickEvent("DateRidingUI", "speakerBtnClose", "");
  UpdateVoiceStatusIcon();
  roomvoice::Keep(*voice, *r);
}

void RoomRoomUI::UpdateVoiceStatusIcon() {
  roomvoice::ShowIcons(VoiceManager::instance, micOpenGO, micCloseGO, speakerOpenGO, speakerCloseGO);
}

}  // namespace quorin
