/*
 * Runs one share bar's Strava upload as a small state machine. Show wires the buttons and
 * SetUploadKey supplies the record key; either can start AutoCheck, which only polls, while a
 * click or a hub message can lead to TryUploadRecord, which sends the transfer and polls as well.
 * StartPolling arms a three-second timer, and the answer ends in UPLOADED or REUPLOAD or goes
 * through TryAgain for another round. Transfer and poll callbacks hold a handle of the game
 * object, so answers for a destroyed bar are dropped. Show must come first: until it finds the bar
 * visible, a key is merely stored and state changes are ignored.
 */
#include "results/finish/GameResultShareWith3rdUI.h"

#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "net/api/ProfileApi.h"
#include "net/session/NetworkController.h"
#include "results/finish/ResultUIAnim.h"
#include "results/finish/ResultLayout.h"
#include "results/finish/ResultWidgets.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"

namespace quorin {

// Shared by each bar on the page. An empty hook falls back to the session's own call where there
// is one; otherwise its feature stays off.
GameResultShareWith3rdUI::Hooks GameResultShareWith3rdUI::hooks;

namespace {

// Dark like the page's other buttons: not yet posted, and posted (a green tint, with its tick).
const char* kNeutral = "#3A3F47";
const char* kDone = "#2F4A39";

// fn is taken by value so that it lives in the coroutine's frame through the wait; a reference to
// the caller's temporary would dangle when it runs.
engine::Task<void> After(double seconds, std::function<void()> fn) {
  co_await engine::WaitSeconds(seconds);
  fn();
}

}  // namespace

engine::ui::Image* GameResultShareWith3rdUI::StravaImage() const {
  return stravaBtn->gameObject()->GetComponent<engine::ui::Image>();
}

// Read afresh at each decision, so a binding made while the page is open counts from the next call
// on.
std::optional<api::UserProfile> GameResultShareWith3rdUI::Profile() const {
  if (hooks.profile) return hooks.profile();
  return ProfileApi::profileData.selfUserProfile;
}

void GameResultShareWith3rdUI::Awake() {
  using ResultWidgets::MakeButton;
  using ResultWidgets::MakeImage;
  using ResultWidgets::MakeObject;
  engine::GameObject* go = gameObject();
  cg = go->AddComponent<engine::ui::CanvasGroup>();
  stravaObj = MakeObject(go, "Strava");
  stravaBtn = MakeButton(stravaObj, "StravaBtn");
  uploadSuccessImg = MakeImage(stravaObj, "UploadSuccessImg");
  uploadSuccessImg->sprite = "Result/Uploaded";
  uploadingBg = MakeObject(stravaObj, "UploadingBg");
  reloadImg = MakeImage(stravaObj, "ReloadImg");
  reloadImg->sprite = "Result/Reload";
  merachObj = MakeObject(go, "Merach");
  merachBtn = MakeButton(merachObj, "MerachBtn");
  decathlonObj = MakeObject(go, "Decathlon");
  uploadSuccessImg->gameObject()->SetActive(false);
  uploadingBg->SetActive(false);
  merachObj->SetActive(false);
  decathlonObj->SetActive(false);
  ResultLayout::ShareBar(*this);
}

// The hub's callback captures this, so it has to be removed before the bar goes. The manager may
// already be gone at shutdown, hence the test.
void GameResultShareWith3rdUI::OnDestroy() {
  if (token_ && GameController::manager) GameController::manager->tinyMsgHub.Unsubscribe(token_);
  token_ = {};
}

void GameResultShareWith3rdUI::Show(bool top, MatchType mode) {
  isTop = top;
  if (!top) {
    auto* rt = engine::ui::RectTransform::Of(gameObject());
    rt->SetAnchoredPosition(mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam ? engine::Vector2{1, 90}
                                                                                             : engine::Vector2{1, 31});
  }
  // Taken once per Show: a bar that is inactive now, itself or through a parent, gets no
  // listeners, and activating it later needs another Show.
  shown = gameObject()->activeInHierarchy();
  if (!shown) return;
  stravaObj->SetActive(true);
  StravaImage()->color = Util::GetColorFromString(kNeutral);
  // Show can run again, and listeners left from the last run would answer one click twice.
  stravaBtn->onClick.RemoveAllListeners();
  stravaBtn->onClick.AddListener([this] { OnStravaClick(); });
  merachBtn->onClick.RemoveAllListeners();
  merachBtn->onClick.AddListener([] {
    if (hooks.openPlatformPage) hooks.openPlatformPage("");
  });
  auto p = Profile();
  if (p && p->strava.status == 1 && p->autoUpload) {
    // Without a key there is nothing to ask the server about. WAIT_UPLOAD ignores clicks until
    // SetUploadKey moves the button on.
    if (uploadKey.empty()) {
      ChangeBtnState(StravaBtnState::WAIT_UPLOAD);
      reloadImg->color = Util::GetColorFromString(kNeutral);
    } else {
      AutoCheck();
    }
  }
  // The held token keeps repeated shows from subscribing twice, which would send a transfer twice
  // for one message.
  if (GameController::manager && !token_) {
    token_ = GameController::manager->tinyMsgHub.Subscribe<UploadRecordToStravaMsg>([this](const UploadRecordToStravaMsg& m) {
      if (!uploadKey.empty() && m.key == uploadKey) TryUploadRecord();
    });
  }
  // Sets the entries at once instead of leaving them wrong until the next frame.
  Update();
}

void GameResultShareWith3rdUI::SetUploadKey(const std::string& key) {
  uploadKey = key;
  if (!shown) return;
  // A 2 left from an earlier record would make the polling timer stop before it asks about the new
  // one.
  uploadStatus = 0;
  tryTime = 0;
  // Set without ChangeBtnState because an unbound rider returns just below and still needs UPLOAD,
  // so that a click opens the binding flow.
  curUploadState = StravaBtnState::UPLOAD;
  auto p = Profile();
  if (!p || p->strava.status == 0) return;
  if (!p->autoUpload) ChangeBtnState(StravaBtnState::UPLOAD);
  else AutoCheck();
}

// The argument is the wanted visibility: false hides the bar. Only the alpha changes, so the
// object stays active and polling goes on during the capture.
void GameResultShareWith3rdUI::HideForShare(bool visible) {
  cg->alpha = visible ? 1.0f : 0.0f;
  duringShare = !visible;
}

// Clears every picture and tint before setting the new ones, so nothing is inherited from the
// previous state. A hidden bar returns before the state is stored.
void GameResultShareWith3rdUI::ChangeBtnState(StravaBtnState state) {
  if (!shown) return;
  uploadingBg->SetActive(false);
  uploadSuccessImg->gameObject()->SetActive(false);
  reloadImg->gameObject()->SetActive(false);
  StravaImage()->color = Util::GetColorFromString(kNeutral);
  reloadImg->color = Util::GetColorFromString(kNeutral);
  switch (state) {
    case StravaBtnState::WAIT_UPLOAD:
    case StravaBtnState::UPLOAD:
      reloadImg->gameObject()->SetActive(true);
      break;
    case StravaBtnState::UPLOAD_ANI:
      uploadingBg->SetActive(true);
      break;
    case StravaBtnState::UPLOADED:
      uploadSuccessImg->gameObject()->SetActive(true);
      uploadSuccessImg->color = Util::GetColorFromString(kDone);
      StravaImage()->color = Util::GetColorFromString(kDone);
      break;
    case StravaBtnState::UPLOADING:
    // REUPLOAD shows the plain button without the reload picture, yet it does accept clicks.
    case StravaBtnState::REUPLOAD:
      break;
  }
  curUploadState = state;
}

void GameResultShareWith3rdUI::AutoCheck() {
  uploadFailed = false;
  ChangeBtnState(StravaBtnState::UPLOAD_ANI);
  StartPolling();
}

// Ignoring the other states keeps a second transfer from overlapping a running one and makes
// UPLOADED final. An unbound rider goes to the binding flow, an automatic one to the transfer, a
// manual one to the platform page.
void GameResultShareWith3rdUI::OnStravaClick() {
  if (curUploadState != StravaBtnState::UPLOAD && curUploadState != StravaBtnState::REUPLOAD) return;
  tryTime = 0;
  auto p = Profile();
  if (!p || p->strava.status == 0) {
    if (hooks.connectStrava) hooks.connectStrava([this] { StravaConnectToThisPage(); }, uploadKey);
  } else if (p->autoUpload) {
    TryUploadRecord();
  } else if (!uploadKey.empty() && hooks.openPlatformPage) {
    hooks.openPlatformPage(uploadKey);
  }
}

// The binding may have been given up, so the profile is read again. A rider bound without
// automatic upload keeps the current state, and the next click opens the platform page.
void GameResultShareWith3rdUI::StravaConnectToThisPage() {
  auto p = Profile();
  if (!p || p->strava.status != 1) {
    StravaImage()->color = Util::GetColorFromString(kNeutral);
    return;
  }
  if (!p->autoUpload) return;
  if (uploadKey.empty()) ChangeBtnState(StravaBtnState::WAIT_UPLOAD);
  else TryUploadRecord();
}

void GameResultShareWith3rdUI::TryUploadRecord() {
  uploadFailed = false;
  ChangeBtnState(StravaBtnState::UPLOAD_ANI);
  auto alive = gameObject()->Handle();
  // Status 1 only notes that the transfer was accepted; the animation runs on until a poll reports
  // 2 or 3.
  auto ok = [this, alive] {
    if (!alive.expired()) uploadStatus = 1;
  };
  auto fail = [this, alive](int64_t code) {
    if (alive.expired()) return;
    engine::Log::Warning("[Strava] transfer refused, code " + std::to_string(code));
    Toast("Upload Fail");
    uploadFailed = true;
    ChangeBtnState(StravaBtnState::REUPLOAD);
  };
  // A refusal can arrive within this call. uploadFailed is then already true when the polling
  // starts, and the timer ends without asking.
  if (hooks.transfer) hooks.transfer(uploadKey, ok, fail);
  else if (auto* net = NetworkController::manager) net->ReqUplaodToStravaResult(uploadKey, ok, fail);
  else fail(-1);
  // The polling starts at once, without waiting for the transfer's answer.
  StartPolling();
}

void GameResultShareWith3rdUI::StartPolling() {
  // Each start outdates the one before: if the counter goes from 4 to 5, a timer or answer still
  // holding 4 compares unequal and leaves.
  int generation = ++generation_;
  auto alive = gameObject()->Handle();
  engine::StartRoutine(After(3.0, [this, alive, generation] {
                         if (alive.expired() || generation != generation_) return;
                         if (uploadStatus == 2 || uploadFailed) return;
                         auto ok = [this, alive, generation](int state) {
                           if (alive.expired() || generation != generation_) return;
                           uploadStatus = state;
                           if (state == 2) {
                             ChangeBtnState(StravaBtnState::UPLOADED);
                             Toast("uploadsuccess");
                           } else if (state == 3) {
                             ChangeBtnState(StravaBtnState::REUPLOAD);
                             Toast("Upload Fail");
                           } else {
                             TryAgain();
                           }
                         };
                         // noResp costs one try and polls again, whereas fail ends the round at
                         // once.
                         auto noResp = [this, alive, generation](int64_t) {
                           if (!alive.expired() && generation == generation_) TryAgain();
                         };
                         auto fail = [this, alive, generation](int64_t) {
                           if (alive.expired() || generation != generation_) return;
                           ChangeBtnState(StravaBtnState::REUPLOAD);
                           Toast("Upload Fail");
                         };
                         ++polls;
                         if (hooks.poll) hooks.poll(uploadKey, ok, fail, noResp);
                         else if (auto* net = NetworkController::manager) net->ReqUplaodToStravaResult(uploadKey, ok, fail, noResp);
                         else fail(-1);
                       }),
                       alive);
}

// With tryTime at 0, four undecided answers raise it to 1, 2, 3 and 4 and each arms another poll;
// the fifth finds 4 > 3 and gives up. With immediate answers that is 15 seconds.
void GameResultShareWith3rdUI::TryAgain() {
  if (tryTime > 3) {
    Toast("Upload Fail");
    ChangeBtnState(StravaBtnState::REUPLOAD);
    return;
  }
  ++tryTime;
  StartPolling();
}

// A muted message is dropped, not kept for later; the button's state still tells the outcome.
void GameResultShareWith3rdUI::Toast(const std::string& key) {
  bool pageShown = hooks.platformPageShown && hooks.platformPageShown();
  if (pageShown || duringShare) return;
  std::string text = Tr(key);
  if (hooks.toast) {
    hooks.toast(text);
    return;
  }
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

void GameResultShareWith3rdUI::Update() {
  if (!shown) return;
  bool merach = hooks.hasMerachFirstRecord && hooks.hasMerachFirstRecord() &&
                !(hooks.exitWithin500 && hooks.exitWithin500());
  merachObj->SetActive(merach);
  auto p = Profile();
  decathlonObj->SetActive(p && p->decathlon.status == 1);
  bool rower = hooks.rower ? hooks.rower() : (SceneFlow::connectMode && SceneFlow::connectMode() == ConnectMode::Rower);
  // Without a pager the entry stays visible. With one, page 1 hides it on a bike but not on a
  // rower.
  stravaObj->SetActive((pager && pager->curPageIndex <= 0) || !pager || rower);
}

}  // namespace quorin
