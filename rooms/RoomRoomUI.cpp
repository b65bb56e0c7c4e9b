#include "rooms/RoomRoomUI.h"

#include <algorithm>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/Reachability.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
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
#include "rooms/RoomManager.h"
#include "rooms/RoomSettingUI.h"
#include "rooms/RoomVoiceKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"

namespace quorin {

namespace {

int64_t NowMs() { return RoomManager::NowMs(); }
int64_t NowS() { return NowMs() / 1000; }

// A seat's plate: an empty seat still reads as a place to sit.
constexpr engine::Color kSeatPlate{38 / 255.f, 42 / 255.f, 53 / 255.f, 1};

}  // namespace

// --- keypad -----------------------------------------------------------------------------------

void RoomPasswordUI::InputNum(int digit) {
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
  for (size_t k = 0; k < showTexts.size(); ++k)
    showTexts[k]->SetText(k < digits_.size() ? std::to_string(digits_[k]) : "");
}

std::string RoomPasswordUI::Digits() const {
  std::string out;
  for (int d : digits_) out += static_cast<char>('0' + d);
  return out;
}

void RoomPasswordUI::Join() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  if (digits_.size() != 4) {
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(Tr("RoomPasswordInput"));
    return;
  }
  rooms->ClickRoomInputPassword(rooms->clickRoomId, Digits());
}

// --- the page ---------------------------------------------------------------------------------

RoomRoomUI* RoomRoomUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RoomUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RoomRoomUI>();
  PageGround::MakeGround(g);
  p->roomView = DialogKit::MakeRect(g, "RoomRoomUI", {0, 0}, {1920, 1080});
  auto* v = p->roomView;
  p->backBtn = DialogKit::MakeBackButton(v, "backBtn").first;
  p->roomNameText = DialogKit::MakeText(v, "roomNameText", {-500, 500}, {500, 60}, Tr("Online room"), 28);
  p->settingBtn = DialogKit::MakeButton(v, "settingBtn", {800, 500}, {100, 60}, Tr("Settings")).first;
  p->passwordText = DialogKit::MakeText(v, "passwordText", {-600, 430}, {500, 40});
  p->routeText = DialogKit::MakeText(v, "routeText", {-450, 370}, {800, 40});
  DialogKit::MakeText(v, "watchingTitle", {380, 370}, {200, 40}, Tr("Watching"));
  p->watchingNum = DialogKit::MakeText(v, "watchingNum", {600, 370}, {200, 40});
  p->tipText = DialogKit::MakeText(v, "tipText", {0, -420}, {1200, 40});
  p->participantItemParent = DialogKit::MakeRect(v, "participantItemParent", {-200, 0}, {1200, 600});
  p->watchingItemParent = DialogKit::MakeRect(v, "watchingItemParent", {700, 0}, {300, 600});
  p->noParticipantText = DialogKit::MakeText(v, "noParticipantText", {-200, 260}, {1200, 40},
                                             Tr("No rider is in this room yet"), 24);
  p->noWatchPeople = DialogKit::MakeRect(v, "noWatchPeople", {700, 0}, {300, 60});
  DialogKit::MakeText(p->noWatchPeople, "Text", {0, 0}, {300, 40}, Tr("Nobody is watching"));
  p->inviteBtn = DialogKit::MakeButton(v, "inviteBtn", {-300, -480}, {200, 70}, Tr("Invite")).first;
  p->startBtn = DialogKit::MakeButton(v, "startBtn", {300, -480}, {200, 70}, Tr("Start")).first;
  p->waitingGO = DialogKit::MakeRect(v, "waitingGO", {300, -480}, {200, 70});
  p->micBtn = DialogKit::MakeButton(v, "micBtn", {-800, -480}, {80, 80}, Tr("Mic")).first;
  p->speakerBtn = DialogKit::MakeButton(v, "speakerBtn", {-700, -480}, {80, 80}, Tr("Sound")).first;
  auto* pad = DialogKit::MakeRect(g, "RoomPasswordUI", {0, 0}, {800, 900});
  PageGround::MakePopup(pad, {800, 900});
  p->passwordUI = pad->AddComponent<RoomPasswordUI>();
  auto* k = p->passwordUI;
  for (int i = 0; i < 10; ++i) {
    auto* b = DialogKit::MakeButton(pad, "num" + std::to_string(i), {-315.0f + 70.0f * i, -100}, {60, 60},
                                    std::to_string(i)).first;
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
    if (RoomManager* rooms = RoomManager::Instance()) rooms->roomShowType = RoomShowType::ModifySetting;
    p->ShowSettings();
  });
  p->startBtn->SetInteractable(false);
  p->backBtn->onClick.AddListener([p] { p->OnBackClick(); });
  p->startBtn->onClick.AddListener([p] { p->OnStartClick(); });
  p->inviteBtn->onClick.AddListener([p] { p->OnInviteClick(); });
  p->micBtn->onClick.AddListener([p] { p->OnMicClick(); });
  p->speakerBtn->onClick.AddListener([p] { p->OnSpeakerClick(); });
  p->built_ = true;
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void RoomRoomUI::Awake() {
  instance = this;
  auto* gc = GameController::manager;
  if (!gc) return;
  subs_.push_back(gc->tinyMsgHub.Subscribe<RoomStopRoomStatus>([this](const auto&) { StopUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<RoomStartRoomStatus>([this](const auto&) { StartUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<ShowRoomRoomMsg>([this](const auto&) { OnShowRoom(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<CloseRoomRoomMsg>([this](const auto&) { HideRoom(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<UpdateRoomRoomMsg>([this](const auto&) { UpdateUI(); }));
}

void RoomRoomUI::OnEnable() {
  if (!built_) return;
  RoomManager* r = rooms();
  if (r && r->roomShowType == RoomShowType::CreateRoom) ShowSettings();
}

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
  if (instance == this) instance = nullptr;
}

RoomManager* RoomRoomUI::rooms() const { return RoomManager::Instance(); }

void RoomRoomUI::Toast(const std::string& text) {
  if (toast) return toast(text);
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

void RoomRoomUI::OnShowRoom() {
  RoomManager* r = rooms();
  if (!r) return;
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
  if (s == lastShowSecond) return;  // one show per whole second
  lastShowSecond = s;
  RoomManager* r = rooms();
  if (!r) return;
  r->UpdatePrefsTimeStamp(s);
  r->localStatusTime = s;
  UpdateUI();
  ConnectGVoice();
  StartUpdateRoomStatus();
}

void RoomRoomUI::StartUpdateRoomStatus() {
  StopUpdateRoomStatus();
  poll_ = engine::StartRoutine(UpdateRoomStatus(), gameObject()->Handle());
}

void RoomRoomUI::StopUpdateRoomStatus() {
  ++pollGeneration_;
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool RoomRoomUI::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> RoomRoomUI::UpdateRoomStatus() {
  const uint64_t generation = pollGeneration_;
  while (generation == pollGeneration_) {
    RoomManager* r = rooms();
    if (!r) co_return;
    if (r->roomState == RoomRoomState::StartGame) {
      r->RequestEnterGame();  // the hand-over to the ride
      co_return;
    }
    if (NowS() - r->localStatusTime > 300) {
      engine::Log::Warning("[Room] no room status for 300 s: the room page stops asking");
      co_return;
    }
    if (NetworkController::manager)
      NetworkController::manager->RoomGetRoomStatus(std::to_string(r->roomID), [this, generation] {
        RoomManager* rm = rooms();
        if (generation != pollGeneration_ || !rm) return;
        if (rm->roomState != RoomRoomState::StartGame) {
          UpdateUI();
          UpdateTip();
        }
      });
    const size_t members = r->participantInfoDic.size() + r->watchingInfoDic.size();
    co_await engine::WaitSeconds(members > 8 ? 3.0 : 1.0);
  }
}

void RoomRoomUI::UpdateUI() {
  RoomManager* r = rooms();
  if (!r) return;
  const auto& s = r->basicRoomSettingInfo;
  roomNameText->SetText(s.Name().empty() ? Tr("Online room") : s.Name());
  noParticipantText->gameObject()->SetActive(r->participantInfoDic.empty());
  noWatchPeople->SetActive(r->watchingInfoList.empty());
  // The password is shown only to the room's riders of a password room.
  passwordText->SetText(s.open != 1 && r->IsSelfParticipant() ? s.password : "");
  routeText->SetText(s.type == static_cast<int>(RoomType::Group) ? "workout " + std::to_string(s.id)
                                                                 : "route " + std::to_string(s.id));
  watchingNum->SetText(std::to_string(r->watchingInfoList.size()));
  const bool owner = r->IsHouseowner();
  startBtn->gameObject()->SetActive(owner);
  settingBtn->gameObject()->SetActive(owner);
  waitingGO->SetActive(!owner);
  startBtn->SetInteractable(owner && r->IsReady());
  // Seats: at least eight, as many as the room allows; rows made as needed.
  std::vector<const RoomPlayerInfo*> seated;
  for (const auto& [uid, p] : r->participantInfoDic) seated.push_back(&p);
  std::sort(seated.begin(), seated.end(), [](auto* a, auto* b) { return a->order < b->order; });
  const size_t seats = std::max<size_t>({8, static_cast<size_t>(std::max(0, s.limit)), seated.size()});
  for (auto* row : seatRows_) engine::GameObject::Destroy(row);
  seatRows_.clear();
  seatTexts_.clear();
  for (size_t i = 0; i < seats; ++i) {
    auto* row = DialogKit::MakeImage(participantItemParent, "seat" + std::to_string(i + 1),
                                     {-450.0f + 130.0f * static_cast<float>(i % 8), i < 8 ? -100.0f : 100.0f}, {120, 160},
                                     kSeatPlate)->gameObject();
    std::string text;
    if (i < seated.size()) {
      const RoomPlayerInfo& p = *seated[i];
      auto it = r->memberInfos.find(p.uid);
      text = it != r->memberInfos.end() ? it->second.memberName : std::to_string(p.uid);
      if (p.isReady) text = Tr("{0} ready", text);
      // The seat is drawn again with the name once the member's record is here.
      if (it == r->memberInfos.end())
        r->GetUserInfo(p.uid, [this, uid = p.uid, alive = std::weak_ptr<engine::GameObject>(gameObject()->Handle())] {
          RoomManager* rm = rooms();
          if (!alive.expired() && rm && rm->memberInfos.count(uid)) UpdateUI();  // never asks again for a uid not sent
        });
    } else if (static_cast<int>(i) < s.limit) {
      text = std::to_string(i + 1);  // an empty seat
    } else {
      text = "-";  // a seat the room does not open
    }
    seatTexts_.push_back(DialogKit::MakeText(row, "Text", {0, 0}, {120, 100}, text));  // a name and "ready" on two lines
    seatRows_.push_back(row);
  }
  for (auto* row : watcherRows_) engine::GameObject::Destroy(row);
  watcherRows_.clear();
  watcherTexts_.clear();
  for (size_t i = 0; i < r->watchingInfoList.size(); ++i) {
    auto* row = DialogKit::MakeRect(watchingItemParent, "watcher" + std::to_string(i), {0, -250.0f + 60.0f * i}, {280, 50});
    watcherTexts_.push_back(
        DialogKit::MakeText(row, "Text", {0, 0}, {280, 40}, std::to_string(r->watchingInfoList[i].uid)));
    watcherRows_.push_back(row);
  }
}

std::vector<std::string> RoomRoomUI::SeatTexts() const {
  std::vector<std::string> out;
  for (auto* t : seatTexts_) out.push_back(t->text);
  return out;
}

std::vector<std::string> RoomRoomUI::WatcherTexts() const {
  std::vector<std::string> out;
  for (auto* t : watcherTexts_) out.push_back(t->text);
  return out;
}

void RoomRoomUI::OnStartClick() {
  RoomManager* r = rooms();
  auto* net = NetworkController::manager;
  if (!r || !net) return;
  const int64_t s = NowS();
  if (s - startBtnTimestamp < 8) return;  // one accepted press per 8 whole seconds
  startBtnTimestamp = s;
  api::ApiCall::ShowOverlay();
  if (r->participantInfoDic.size() < 2 || !r->IsReady()) {
    api::ApiCall::HideOverlay();
    Toast(Tr("Only two or more people in the room can start the game"));
    return;
  }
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
  // The invitation carries the code; the password travels only for a password room's riders.
  std::string text = Tr("RoomInviteCode") + r->basicRoomSettingInfo.code;
  if (r->basicRoomSettingInfo.open != 1 && r->IsSelfParticipant() && !r->basicRoomSettingInfo.password.empty())
    text += Tr("RoomInvitePassword") + r->basicRoomSettingInfo.password;
  engine::Clipboard::SetText("[" + text + "]");
  Toast(Tr("Copy successfully"));
}

namespace {

void RoomDialog(const std::string& text, std::function<void()> yes, std::function<void()> no, const std::string& ok,
                const std::string& cancel, bool two) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[Room] no dialog for ", text);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", text, std::move(yes), std::move(no), ok, cancel,
                                     two ? ConfirmAlertType::Double : ConfirmAlertType::Single, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter, false, false);
}

uint32_t SelfUid() { return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0; }

std::string Format1(const std::string& key, const std::string& arg) {
  std::string text = Tr(key);
  auto at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, arg);
  return text;
}

}  // namespace

void RoomRoomUI::OnBackClick() {
  RoomManager* r = rooms();
  if (!r) return;
  // Without the network there is nobody to tell: the room closes here at once.
  if (!engine::Reachability::Reachable()) {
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

void RoomRoomUI::LeaveRoom() {
  lastShowSecond = -1;
  RoomManager* r = rooms();
  if (!r) return;
  r->roomState = RoomRoomState::LeaveRoom;
  HideRoom();
  r->DissolveRoom();
}

void RoomRoomUI::QuitDialog() {
  auto handle = gameObject()->Handle();
  RoomDialog(
      Tr("RoomQuitBecauseOfSetting"),
      [this, handle] {
        if (!handle.expired()) LeaveRoom();
      },
      {}, Tr("我知道了"), "NO", false);
}

engine::Task<void> RoomRoomUI::DelayedToast(std::string text) {
  co_await engine::WaitSeconds(2.0);
  Toast(text);
}

void RoomRoomUI::UpdateTip() {
  RoomManager* r = rooms();
  if (!r) return;
  const auto& cur = r->basicRoomSettingInfo;
  bool shrunk = false, changed = false;
  if (preRoomSetting) {
    shrunk = cur.limit < preRoomSetting->limit;
    changed = cur.type != preRoomSetting->type || cur.id != preRoomSetting->id || cur.open != preRoomSetting->open ||
              cur.limit != preRoomSetting->limit || cur.watch != preRoomSetting->watch;
  }
  preRoomSetting = PreRoomSetting{cur.type, cur.id, cur.open, cur.watch, cur.limit};
  const uint32_t self = SelfUid();
  const bool seated = r->IsSelfParticipant();
  if (changed && !r->IsHouseowner() && seated) Toast(Tr("RoomOwnerChangeSetting"));
  auto handle = gameObject()->Handle();
  if (!preParticipantInfoDic.empty()) {
    const bool selfWasWatching = preWatchingInfoDic.count(self) != 0;
    for (const auto& entry : preParticipantInfoDic) {
      const auto uid = entry.first;  // a plain copy: the callback below keeps it
      if (r->participantInfoDic.count(uid)) continue;
      if (uid == self) {
        QuitDialog();
      } else if (!shrunk && seated && !selfWasWatching) {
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
  if (!preParticipantInfoDic.count(self) && !preWatchingInfoDic.count(self)) QuitDialog();
}

engine::Task<void> RoomRoomUI::LeaveTask() {
  RoomManager* r = rooms();
  if (!r) co_return;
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
  if (r->IsHouseowner()) engine::Clipboard::SetText("");
  HideRoom();
  r->CleanData();
  r->DissolveRoom();
}

void RoomRoomUI::HideRoom() {
  StopUpdateRoomStatus();
  preRoomSetting.reset();
  preParticipantInfoDic.clear();
  preWatchingInfoDic.clear();
  if (auto* voice = VoiceManager::instance) {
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
  co_await engine::WaitUntil([this] { return joinGVoice; });
  co_await engine::WaitSecondsRealtime(2.0);
  micBtn->SetInteractable(true);
  speakerBtn->SetInteractable(true);
  RoomManager* r = rooms();
  if (!r) co_return;
  if (r->micOpen) OnMicClick();
  else if (r->speakerOpen) OnSpeakerClick();
}

void RoomRoomUI::OnMicClick() {
  auto* voice = VoiceManager::instance;
  RoomManager* r = rooms();
  if (!voice || !r) return;
  if (!joinGVoice) {
    ReconnectDialog();
    return;
  }
  roomvoice::ToggleMic(*voice);
  roomvoice::Keep(*voice, *r);
}

void RoomRoomUI::OnSpeakerClick() {
  auto* voice = VoiceManager::instance;
  RoomManager* r = rooms();
  if (!voice || !r) return;
  roomvoice::ToggleSpeaker(*voice);
  roomvoice::Keep(*voice, *r);
}

}  // namespace quorin
