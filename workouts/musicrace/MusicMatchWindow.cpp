/*
 * Takes the rider from the matchmaking request to the race start. StartRequest sends the request
 * and starts a countdown that leaves the ride if nobody is found; after that, hub messages drive
 * the window through OnPairing, OnGameStart and OnTimeout. The state in MusicMatchManager decides
 * which step is allowed, and attempt_ marks which round a waiting coroutine belongs to. A timeout
 * after the rider's confirmation starts a new round in the same window, while one before it leaves
 * the ride.
 */
#include "workouts/musicrace/MusicMatchWindow.h"

#include <cmath>
#include <random>

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/realtime/Message.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "shell/GameController.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/musicrace/RaceColors.h"

namespace quorin {
namespace {

template <typename T>
T* Child(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<T>();
}

// The local handle ends with the function, so the raw pointer returned relies on the parent
// keeping the new object.
engine::GameObject* Group(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go.get();
}

void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

}  // namespace

// --- avatar slot ---------------------------------------------------------------------------

MusicMatchAvaterItem* MusicMatchAvaterItem::Create(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* item = go->AddComponent<MusicMatchAvaterItem>();
  item->bg = go->AddComponent<engine::ui::Image>();
  item->avaterImage = Child<engine::ui::Image>(go.get(), "avaterImage");
  item->sexIamge = Child<engine::ui::Image>(go.get(), "sexIamge");
  item->InitUI();
  return item;
}

// Puts the slot back to its empty look, with uid 0. The window calls it for every slot at each new
// round, so no rider of the previous pairing stays visible.
void MusicMatchAvaterItem::InitUI() {
  uid = 0;
  avaterImage->SetSprite(defaultAvater);
  sexIamge->gameObject()->SetActive(false);
  bg->color = defaultBgColor;
}

void MusicMatchAvaterItem::SetContent(const sync_messages::UserInfo& userInfo) {
  uid = userInfo.id;
  // An avatar that cannot be set must not stop the rest of the slot from being filled, so the
  // default picture is put back.
  try {
    AvatarDownload::SetAvatarImage(ImageTarget::Of(avaterImage), userInfo.avatar);
  } catch (...) {
    avaterImage->SetSprite(defaultAvater);
  }
  sexIamge->gameObject()->SetActive(true);
  // Sex 0 takes the first sprite and any other value the second, which keeps the index inside the
  // array.
  sexIamge->SetSprite(sexSprite[userInfo.sex != 0 ? 1 : 0]);
  auto* m = MusicMatchManager::Instance();
  // Without a manager the rider counts as not blue and gets the second team colour.
  const bool blue = m && m->IsBlueTeam(userInfo.id);
  bg->color = RaceColor(teamColors[blue ? 0 : 1]);
}

// --- window --------------------------------------------------------------------------------

MusicMatchWindow* MusicMatchWindow::Create(engine::GameObject* parent, MessageHub* hub) {
  auto go = engine::GameObject::Create("MusicMatchWindow", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* w = go->AddComponent<MusicMatchWindow>();
  w->matchingGO = Group(go.get(), "matchingGO");
  w->matchSuccGO = Group(go.get(), "matchSuccGO");
  w->matchingImage = Child<engine::ui::Image>(w->matchingGO, "matchingImage");
  w->waitOthersText = Child<engine::ui::Text>(w->matchingGO, "waitOthersText");
  w->tipsText = Child<engine::ui::Text>(w->matchingGO, "tipsText");
  w->matchingCountdownText = Child<engine::ui::Text>(w->matchingGO, "matchingCountdownText");
  w->startBtn = Child<engine::ui::Button>(go.get(), "startBtn");
  w->exitBtn = Child<engine::ui::Button>(go.get(), "exitBtn");
  w->startText = Child<engine::ui::Text>(w->startBtn->gameObject(), "startText");
  for (int i = 0; i < 4; ++i)
    w->musicMatchAvaterItems[static_cast<size_t>(i)] =
        MusicMatchAvaterItem::Create(go.get(), "MusicMatchAvaterItem" + std::to_string(i));
  w->InitUI();
  auto* m = MusicMatchManager::Instance();
  // One against one uses slots 0 and 2, one for each side, so 1 and 3 are hidden. A missing
  // manager is treated the same way.
  const bool single = !m || m->musicMatchType == 1;
  w->musicMatchAvaterItems[1]->gameObject()->SetActive(!single);
  w->musicMatchAvaterItems[3]->gameObject()->SetActive(!single);
  w->startBtn->onClick.AddListener([w] { w->OnStartBtn(); });
  w->exitBtn->onClick.AddListener([w] { w->OnExitBtn(); });
  w->hub_ = hub;
  // The handlers capture the raw window pointer, so each token taken here has to be given back in
  // OnDestroy.
  if (hub) {
    w->musicMatchRecMatchStateToken = hub->Subscribe<MusicMatchRecMatchInfoMsg>([w](const auto&) { w->OnPairing(); });
    w->musicMatchRecGameInfoToken = hub->Subscribe<MusicMatchRecGameInfoMsg>([w](const auto&) { w->OnGameStart(); });
    w->musicMatchTimeoutToken = hub->Subscribe<MusicMatchTimeoutMsg>([w](const auto&) { w->OnTimeout(); });
  }
  return w;
}

MusicMatchManager* MusicMatchWindow::Manager() const { return MusicMatchManager::Instance(); }

void MusicMatchWindow::InitUI() {
  // Makes the AutoClick and FillSlot coroutines of the previous round outdated; they compare their
  // own number with this one after waiting and then end.
  ++attempt_;
  autoClickCor_.Stop();
  isClickStartBtn = false;
  matchingGO->SetActive(true);
  matchSuccGO->SetActive(false);
  Show(startBtn, false);
  Show(exitBtn, true);
  Show(tipsText, true);
  Show(matchingImage, true);
  Show(waitOthersText, false);
  for (auto* slot : musicMatchAvaterItems) slot->InitUI();
}

void MusicMatchWindow::PostStartMatchMsg() {
  auto* m = Manager();
  auto* gc = GameController::manager;
  if (!m) return;
  const std::string body = m->StartMatchBody(gc ? gc->userInfo.sex : 0);
  // The hook, when set, replaces the network session. With neither of them the message is dropped
  // without a log entry.
  if (send)
    send(quorinnet::Message::MSG_MUSICMATCH_START_MATCH, body);
  else if (auto* net = NetworkController::manager)
    net->PublishMusicMatchMsg(body, quorinnet::Message::MSG_MUSICMATCH_START_MATCH);
}

void MusicMatchWindow::PostStartGameMsg() {
  auto* m = Manager();
  if (!m) return;
  const std::string body = m->CanStartGameBody();
  if (send)
    send(quorinnet::Message::MSG_MUSICMATCH_CAN_START_GAME, body);
  else if (auto* net = NetworkController::manager)
    net->PublishMusicMatchMsg(body, quorinnet::Message::MSG_MUSICMATCH_CAN_START_GAME);
}

// Counts from `time` down to 0 inclusive, with a second after each number, so 3 shows 3, 2, 1, 0
// and calls `succ` after about 4 s. A negative `time` calls it at once, and a stopped coroutine
// never does. The parameters are taken by value because the coroutine outlives the call.
engine::Task<void> MusicMatchWindow::CountdownCor(int time, std::function<void()> succ, std::string str,
                                                  engine::ui::Text* targetText) {
  for (int n = time; n >= 0; --n) {
    if (targetText) {
      std::string shown = std::to_string(n);
      if (!str.empty()) {
        auto at = str.find("{0}");
        // Skips the three characters of "{0}": "Wait {0} s" with 5 becomes "Wait 5 s". A text
        // without the mark is put in front of the number.
        shown = at == std::string::npos ? str + shown : str.substr(0, at) + shown + str.substr(at + 3);
      }
      targetText->SetText(shown);
      if (targetText == matchingCountdownText) countdownShown.push_back(shown);
    }
    co_await engine::WaitSecondsRealtime(1);
  }
  if (succ) succ();
}

void MusicMatchWindow::StartRequest() { requestCor_ = StartCoroutine(RequestRoutine()); }

engine::Task<void> MusicMatchWindow::RequestRoutine() {
  auto* m = Manager();
  if (!m) co_return;
  // A request may only leave from CanStart; in any other state the routine ends without a message
  // or a countdown.
  if (m->curMusicMatchState != MusicMatchState::CanStart) {
    engine::Log::Warning("CanStart 未完成 curMusicMatchState =", MusicMatchStateName(m->curMusicMatchState));
    co_return;
  }
  auto loaded = [this] {
    if (sceneLoaded) return sceneLoaded();
    return GameController::manager && GameController::manager->sceneLoaded;
  };
  while (!loaded()) co_await engine::WaitSeconds(0.1);
  co_await engine::WaitSeconds(0.4);
  // Looked up again after each wait, since the manager may be gone by the time the coroutine
  // resumes.
  m = Manager();
  if (!m) co_return;
  // After a cancelled match the request is held back by a further matchTime, and the same time is
  // added to the countdown below. With a matchTime of 30 and an extra of 5, it waits 30 s and then
  // counts from 65.
  extendedMatchTime = m->isClickCancelMatchBtn ? m->matchTime : 0;
  if (extendedMatchTime > 0) co_await engine::WaitSeconds(extendedMatchTime);
  m = Manager();
  if (!m) co_return;
  m->curMusicMatchState = MusicMatchState::StartMatch;
  PostStartMatchMsg();
  int extra = 2;
  if (randomExtra) {
    extra = randomExtra();
  } else {
    static std::mt19937 gen{std::random_device{}()};
    // Both ends are included, so the extra is 2 to 7 seconds.
    extra = std::uniform_int_distribution<int>(2, 7)(gen);
  }
  // A countdown left from an earlier request would otherwise still run out and leave the ride.
  getMatchSuccMsgCor.Stop();
  getMatchSuccMsgCor = StartCoroutine(CountdownCor(
      m->matchTime + extra + extendedMatchTime,
      [this] {
        if (auto* mm = Manager()) mm->isMatchFailExitGame = true;
        engine::Log::Warning("[MusicMatch] no opponents in time: the ride is left");
        if (exitGame) exitGame();
      },
      "", matchingCountdownText));
}

engine::Task<void> MusicMatchWindow::AutoClick(uint64_t attempt) {
  co_await engine::WaitSecondsRealtime(atuoClickTime);
  if (attempt != attempt_) co_return;
  // Goes through the button's own listener, so OnStartBtn checks the state as for a real click,
  // even though InitUI has hidden the button.
  startBtn->onClick.Invoke();
}

// Fills the slot at once if the rider is known; otherwise asks for the profile a single time and
// looks again every second. `uid` is a copy, so later changes to the match info do not reach a
// waiting slot.
engine::Task<void> MusicMatchWindow::FillSlot(MusicMatchAvaterItem* slot, uint32_t uid, uint64_t attempt) {
  auto lookUp = [this](uint32_t id, sync_messages::UserInfo& out) {
    if (tryGetUser) return tryGetUser(id, out);
    return GameController::manager && GameController::manager->TryGetUser(id, out);
  };
  sync_messages::UserInfo info;
  if (lookUp(uid, info)) {
    slot->SetContent(info);
    co_return;
  }
  if (requestProfile)
    requestProfile(uid);
  else if (auto* net = NetworkController::manager)
    net->RequestUserProfile({uid});
  while (attempt == attempt_) {
    co_await engine::WaitSeconds(1);
    // Checked again after the wait, or a late profile would appear in a slot of the new round.
    if (attempt != attempt_) co_return;
    if (lookUp(uid, info)) {
      slot->SetContent(info);
      co_return;
    }
  }
}

void MusicMatchWindow::OnPairing() {
  auto* m = Manager();
  // A pairing whose rider count does not fit the race type is ignored, and the search countdown
  // goes on.
  if (!m || !m->CountFitsType()) return;
  Show(exitBtn, false);
  Show(tipsText, false);
  Show(waitOthersText, true);
  Show(matchingImage, false);
  autoClickCor_.Stop();
  autoClickCor_ = StartCoroutine(AutoClick(attempt_));
  // Opponents are found, so the countdown that would leave the ride has to end here.
  getMatchSuccMsgCor.Stop();
  sendStartMatchMsgCor.Stop();
  // Gives the race start some time beyond the automatic click. With atuoClickTime at 5, the click
  // comes after 5 s and the count runs from 7 to 0, reaching OnTimeout after about 8 s.
  sendStartMatchMsgCor = StartCoroutine(CountdownCor(atuoClickTime + 2, [this] { OnTimeout(); }, "", matchingCountdownText));
  const auto& ids = m->musicMatchInfo.infos;
  auto fill = [&](size_t rider, size_t slot) {
    if (rider < ids.size()) StartCoroutine(FillSlot(musicMatchAvaterItems[slot], ids[rider], attempt_));
  };
  if (m->musicMatchType == 1) {
    // The second rider goes to slot 2, the visible slot of the other side.
    fill(0, 0);
    fill(1, 2);
  } else {
    for (size_t i = 0; i < 4; ++i) fill(i, i);
  }
}

void MusicMatchWindow::OnStartBtn() {
  auto* m = Manager();
  if (!m) return;
  // Only a received pairing can be confirmed. The state moves on just below, so a second click
  // sends nothing.
  if (m->curMusicMatchState != MusicMatchState::GetMatchState) {
    engine::Log::Warning("GetMatchState 未完成 curMusicMatchState =", MusicMatchStateName(m->curMusicMatchState));
    return;
  }
  m->curMusicMatchState = MusicMatchState::ConfirmMatch;
  // Ends the effect of an earlier cancel, so the next request is not held back again.
  m->isClickCancelMatchBtn = false;
  if (clickLog)
    clickLog("StartBtn");
  else
    Telemetry::SentRidingSettingClickMsg("MusicMatchWindow", "StartBtn", "", "");
  PostStartGameMsg();
  // OnTimeout reads this to choose between a new search and leaving the ride.
  isClickStartBtn = true;
  Show(startBtn, false);
}

void MusicMatchWindow::OnExitBtn() {
  if (clickLog)
    clickLog("ExitBtn");
  else
    Telemetry::SentRidingSettingClickMsg("MusicMatchWindow", "ExitBtn", "", "");
  if (auto* m = Manager()) {
    // Makes the next RequestRoutine wait longer before it asks; the CanStart state set below is
    // what lets that routine run at all.
    m->isClickCancelMatchBtn = true;
    m->curMusicMatchState = MusicMatchState::CanStart;
  }
  if (exitGame) exitGame();
}

void MusicMatchWindow::OnGameStart() {
  auto* m = Manager();
  if (!m) return;
  // Both must stop before the race: the countdown would otherwise end in OnTimeout, and the
  // automatic click would come too late to matter.
  sendStartMatchMsgCor.Stop();
  autoClickCor_.Stop();
  matchingGO->SetActive(false);
  matchSuccGO->SetActive(true);
  if (startSendingStates)
    startSendingStates();
  else if (auto* net = NetworkController::manager)
    net->status = 4;
  const int64_t now = serverTime ? serverTime() : (NetworkController::manager ? NetworkController::manager->GetServerTime() : 0);
  // Seconds left until 4 s before the start, the moment at which the ride page opens its start
  // card. With startTime 1000 and the clock at 985500 this is 10.5, rounded up to 11.
  const double left = static_cast<double>(m->musicMatchInfo.startTime * 1000 - now - 4000) / 1000.0;
  const int n = static_cast<int>(std::ceil(left));
  // No text is given, so the count only delays hiding the window. If the moment passed a second or
  // more ago, n is negative and the window hides at once.
  raceCountdownCor_ = StartCoroutine(CountdownCor(n, [this] { gameObject()->SetActive(false); }, "", nullptr));
  if (setOwnNameTag && GameController::manager) setOwnNameTag(GameController::manager->userInfo.id);
}

void MusicMatchWindow::OnTimeout() {
  sendStartMatchMsgCor.Stop();
  auto* m = Manager();
  if (!m) return;
  if (isClickStartBtn) {
    engine::Log::Warning("[MusicMatch] no race start after the confirmation: matchmaking again");
    // The manager is reset before StartRequest because RequestRoutine gives up unless the state is
    // CanStart. InitUI then clears isClickStartBtn and opens a new round.
    m->InitData();
    InitUI();
    getMatchSuccMsgCor.Stop();
    requestCor_.Stop();
    StartRequest();
    return;
  }
  // The flag is set before exitGame, so whatever the exit runs can already read it.
  m->isMatchFailExitGame = true;
  if (exitGame) exitGame();
}

void MusicMatchWindow::OnDestroy() {
  // Without a hub nothing was subscribed, so there are no tokens to give back.
  if (!hub_) return;
  hub_->Unsubscribe(musicMatchRecMatchStateToken);
  hub_->Unsubscribe(musicMatchRecGameInfoToken);
  hub_->Unsubscribe(musicMatchTimeoutToken);
}

}  // namespace quorin
