/*
 * Shows one stored activity record as a page that is built once and then refilled for each record.
 * Build creates the widgets, and ShowResultPanel copies the record into selfInfo, picks a body by
 * record type, and sets the upload control and the energy figures. An upload runs from
 * TryUploadRecord through timed Poll calls and TryAgain, and ChangeBtnState draws its state. The
 * replies come back later, so they compare a captured generation_ with the current one and drop
 * out when another record or upload has taken over. OnShare and OnDownload work from selfInfo, and
 * duringShare holds back icon changes and upload toasts while a picture is taken.
 */
#include "results/history/GameResultUIForRec.h"
#include "foundation/DialogKit.h"
#include "engine/text/Texts.h"

#include "home/previews/IndexPlayer.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilFiles.h"
#include "home/previews/ScreenshortTool.h"
#include "net/session/NetworkController.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultWidgets.h"
#include "home/HomeKit.h"
#include "results/history/HistoryKit.h"
#include "results/history/StravaConnect.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"

namespace quorin {

// One set of hooks serves every page. A std::function starts empty and calling an empty one
// throws, so each call site tests its hook first.
GameResultUIForRec::Hooks GameResultUIForRec::hooks;

namespace {

using HistoryKit::Fixed;
// Dark like the page's other buttons: not yet posted, and posted (a green tint).
const char* kIcon = "#C1C4C9";  // the state icons, light on the button's face

// Returned by reference and asked for again at each use, so a decision rests on the profile as it
// stands then. An empty optional is treated like an account that is not connected.
const std::optional<UserProfile>& Profile() {
  return ActivityRecordManager::Instance()->selfUserProfile();
}

// Does nothing when there is no GameController or loading UI, so callers need no check of their
// own. The text matters only when switching on.
void Busy(bool on, const std::string& text = "") {
  auto* gc = GameController::manager;
  if (!gc || !gc->loadingUI) return;
  if (on)
    gc->loadingUI->ShowWithText(text, 0);
  else
    gc->loadingUI->Hide();
}

// The bottom row: 200, 300, 200 and 300 wide with 60 between, centred under the card.
constexpr engine::Vector2 kNarrowRowButton{200, 70}, kRowButton{300, 70};
// Centres, not left edges, in the order SHARE, COMPLETE, FIT, outside service. SHARE spans -590 to
// -390 and COMPLETE -330 to -30, which leaves the gap of 60; the last button ends at 590, so the
// row is symmetric about 0. Changing one width means moving the centres too.
constexpr float kRowX[] = {-490, -180, 130, 440};
constexpr float kRowY = -460;

}  // namespace

// Must run before ShowResultPanel, which uses these widgets without null checks. The listeners
// added here are separate from those Init adds on the first showing.
void GameResultUIForRec::Build() {
  using namespace HistoryKit;
  engine::GameObject* go = gameObject();
  auto* pageBg = Picture(go, "bg", {0, 0}, {1920, 1080});
  pageBg->color = HomeKit::HexColor("#1B1E27");  // the pages' dark ground, not a plain white sheet
  // The full-size background takes the taps that miss the buttons, so they don't reach what lies
  // behind the page.
  pageBg->raycastTarget = true;
  normalResultUIBg = Group(go, "normalResultUIBg", {0, 0}, {1400, 900});
  playerView = Group(go, "playerView", {-760, -20}, {340, 440})->AddComponent<engine::ui::RawImage>();
  playerView->color = HomeKit::HexColor("#1B1E27");  // the page's ground until the rider is drawn
  playerView->raycastTarget = false;
  normalResultObj = Group(go, "normalResultObj", {0, 0}, {1200, 700});
  resultDataUI = Group(normalResultObj, "resultDataUI", {0, 0}, {1200, 700})
                     ->AddComponent<ResultDataUIForRec>();
  resultDataUI->Build();
  musicResultUI = Group(go, "musicResultUI", {0, 0}, {1200, 700});
  musicMatchResultUI = Group(go, "musicMatchResultUI", {0, 0}, {1200, 700});
  exploreResultUI = Group(go, "exploreResultUI", {0, 0}, {1200, 700});
  // The pointers are taken by reference, so one body fills either set of fields: the plain names
  // with suffix "" and the second set with "1".
  auto control = [&](const std::string& suffix, engine::Vector2 pos, engine::GameObject*& obj,
                     engine::ui::Button*& btn, engine::ui::Image*& reload, engine::ui::Image*& done,
                     engine::GameObject*& busy) {
    obj = Group(go, "stravaObj" + suffix, pos, kRowButton);
    btn = Press(obj, "stravaBtn" + suffix, {0, 0}, kRowButton, Tr("STRAVA"));
    // The upload's state beside the caption: to upload (again), or uploaded.
    reload = Picture(obj, "reloadImg" + suffix, {120, 0});
    reload->sprite = "Icon/Refresh";
    done = Picture(obj, "uploadSuccessImg" + suffix, {120, 0});
    done->sprite = "Icon/Done";
    busy = Group(obj, "uploadingBg" + suffix, {120, 0}, {40, 40});
  };
  // The page's bottom row, under the card and as wide as it: SHARE, COMPLETE, FIT and the
  // outside service's button (each kind of result shows one of its pair), one height, one gap.
  control("", {kRowX[3], kRowY}, stravaObj, stravaBtn, reloadImg, uploadSuccessImg, uploadingBg);
  // Same place as the first control. ShowResultPanel hides both and then shows one, so they don't
  // overlap on screen.
  control("1", {kRowX[3], kRowY}, stravaObj1, stravaBtn1, reloadImg1, uploadSuccessImg1, uploadingBg1);
  merachObj = Group(go, "merachObj", {180, -388}, {200, 60});
  merachBtn = Press(merachObj, "merachBtn", {0, 0}, {200, 60}, "MERACH");
  merachObj1 = Group(go, "merachObj1", {180, -388}, {200, 60});
  merachBtn1 = Press(merachObj1, "merachBtn1", {0, 0}, {200, 60}, "MERACH");
  completeBtn = Press(go, "completeBtn", {kRowX[1], kRowY}, kRowButton, Tr("COMPLETE"));
  shareBtn = Press(go, "shareBtn", {kRowX[0], kRowY}, kNarrowRowButton, Tr("SHARE"));
  // Kept because SetElectric changes this image's sprite and colour for each record.
  shareButtonImage = shareBtn->gameObject()->GetComponent<engine::ui::Image>();
  shareImg = Group(go, "shareImg", {0, 0}, {1400, 900});
  shareImg2 = Group(go, "shareImg2", {0, 0}, {1400, 900});
  trainDataScroll = Group(go, "trainDataScroll", {8, 0}, {600, 600});
  trainDataBackBtn = DialogKit::MakeBackButton(go, "trainDataBackBtn").first;
  downLoadFitBtn = Press(go, "downLoadFitBtn", {kRowX[2], kRowY}, kNarrowRowButton, "FIT");
  electricEnergyObj = Group(go, "electricEnergyObj", {-600, 300}, {400, 200});
  electricEnergyText = Label(electricEnergyObj, "electricEnergyText", {0, 60});
  co2Text = Label(electricEnergyObj, "co2Text", {0, 20});
  treeText = Label(electricEnergyObj, "treeText", {0, -20});
  treeTextUnit = Label(electricEnergyObj, "treeTextUnit", {100, -20}, {60, 40});
  treeTextUnit2 = Label(electricEnergyObj, "treeTextUnit2", {160, -20}, {60, 40});
  closeElectricEnerGyButton =
      Press(electricEnergyObj, "closeElectricEnerGyButton", {180, 80}, {40, 40});
  unuesdElectricEnergyObj = Group(go, "unuesdElectricEnergyObj", {-600, 0}, {400, 200});
  unusedElectricEnergyText = Label(unuesdElectricEnergyObj, "unusedElectricEnergyText");
  closeUnusedElectricEnerGyButton =
      Press(unuesdElectricEnergyObj, "closeUnusedElectricEnerGyButton", {180, 80}, {40, 40});
  // First creation: share and record-file handlers, share frames hidden, the upload message.
  shareBtn->onClick.AddListener([this] { OnShare(); });
  downLoadFitBtn->onClick.AddListener([this] { OnDownload(); });
  closeElectricEnerGyButton->onClick.AddListener([this] { electricEnergyObj->SetActive(false); });
  closeUnusedElectricEnerGyButton->onClick.AddListener(
      [this] { unuesdElectricEnergyObj->SetActive(false); });
  trainDataBackBtn->onClick.AddListener([this] { gameObject()->SetActive(false); });
  shareImg->SetActive(false);
  shareImg2->SetActive(false);
  if (auto* hub = HistoryKit::Hub())
    token_ = hub->Subscribe<UploadRecordToStravaMsg>([this](const UploadRecordToStravaMsg& m) {
      // uploadKey is read when the message arrives, so the handler follows the record now on the
      // page and ignores messages for other records.
      if (!uploadKey.empty() && m.key == uploadKey) TryUploadRecord();
    });
}

void GameResultUIForRec::OnDestroy() {
  // The handler holds a bare this, so it must be removed before the page is gone.
  if (auto* hub = HistoryKit::Hub()) hub->Unsubscribe(token_);
  token_ = {};
}

// Runs once, on the first ShowResultPanel, guarded by inited. Running it for each record would add
// the listeners again, and one tap would then be handled several times.
void GameResultUIForRec::Init() {
  for (engine::GameObject* g :
       {reloadImg->gameObject(), reloadImg1->gameObject(), uploadSuccessImg->gameObject(),
        uploadSuccessImg1->gameObject(), uploadingBg, uploadingBg1})
    g->SetActive(false);
  stravaBtn->onClick.AddListener([this] { OnStravaTap(); });
  stravaBtn1->onClick.AddListener([this] { OnStravaTap(); });
  for (auto* b : {merachBtn, merachBtn1})
    b->onClick.AddListener([] {
      if (auto* sc = StravaConnect::Instance()) sc->Show("");
    });
  // The page is hidden, not destroyed, and can show another record later. Hiding also ends a
  // running poll, because Poll stops when the page is inactive.
  completeBtn->onClick.AddListener([this] {
    shareImg->SetActive(false);
    shareImg2->SetActive(false);
    gameObject()->SetActive(false);
  });
  shareImg->SetActive(false);
  shareImg2->SetActive(false);
  inited = true;
}

void GameResultUIForRec::ShowResultPanel(const RecordDetailInfo& info) {
  using M = MatchType;
  selfInfo = info;
  // Everything that depends on the record type is switched off first, so nothing of the previous
  // record's type stays visible; the branches below switch on only what they need.
  for (engine::GameObject* g : {stravaObj, stravaObj1, merachObj, merachObj1, normalResultObj,
                                musicResultUI, musicMatchResultUI, exploreResultUI})
    g->SetActive(false);
  // Has to be cleared before SetUploadKey, since ChangeBtnState only stores the state while a
  // share is running.
  duringShare = false;
  shareImg->SetActive(false);
  shareImg2->SetActive(false);
  if (!inited) Init();
  // The 3D rider, whole body.
  playerView->gameObject()->SetActive(true);
  if (IndexPlayer::manager) IndexPlayer::manager->SetPlayerCamera(PlayerCameraType::WholeBody, 20);
  // The outside service's button in the face of its row's neighbours (COMPLETE, FIT).
  auto* face = completeBtn->gameObject()->GetComponent<engine::ui::Image>();
  for (engine::ui::Button* b : {stravaBtn, stravaBtn1})
    if (auto* img = b->gameObject()->GetComponent<engine::ui::Image>(); img && face) img->color = face->color;
  // The caption reads white on the dark face.
  if (auto* caption = stravaBtn->gameObject()->GetComponentInChildren<engine::ui::Text>(true))
    caption->color = engine::Color::White();
  // The page must be active before SetUploadKey: ChangeBtnState returns without drawing when the
  // object is not active in the hierarchy.
  gameObject()->SetActive(true);
  gameObject()->SetSiblingIndex(gameObject()->parent() ? gameObject()->parent()->ChildCount() - 1
                                                       : 0);
  // Each showing: share button, frames hidden, the controls' backgrounds faint white.
  shareBtn->gameObject()->SetActive(true);
  SetUploadKey(info.Key, info.UploadStatus);
  auto is = [&](M m) { return ActivityRecordManager::IsOfMode(info.Type, m); };
  bool merach = ActivityRecordManager::Instance()->HasMerachFirstRecord();
  // Picks one body and one of the two upload controls. For example, type 43 gives the explore body
  // with stravaObj1, 19 the music body with stravaObj, 141 the music race body with stravaObj1,
  // and 12 falls through to the data body with stravaObj.
  if (is(M::ExploreFreeRide)) {
    exploreResultUI->SetActive(true);
    if (hooks.exploreBody) hooks.exploreBody(exploreResultUI, info);
    stravaObj1->SetActive(true);
    merachObj1->SetActive(merach);
    // Explore records share Normal with the data body, so resultType alone can't tell the two
    // apart; the record's Type can.
    resultType = ResultType::Normal;
  } else if (is(M::MusicWorkout) || is(M::MusicTeam)) {
    musicResultUI->SetActive(true);
    if (hooks.musicBody) hooks.musicBody(musicResultUI, info);
    stravaObj->SetActive(true);
    merachObj->SetActive(merach);
    resultType = ResultType::Music;
  } else if (is(M::MusicMatch)) {
    // No Merach button is switched on here, so both stay hidden for a music race even when a
    // Merach first record exists.
    musicMatchResultUI->SetActive(true);
    if (hooks.musicMatchBody) hooks.musicMatchBody(musicMatchResultUI, info);
    stravaObj1->SetActive(true);
    resultType = ResultType::MusicMatch;
  } else {
    // Also the fallback for types that match none of the modes above.
    normalResultObj->SetActive(true);
    resultDataUI->ShowRecordData(info);
    if (hooks.evaluationButton) hooks.evaluationButton(normalResultObj, info);
    stravaObj->SetActive(true);
    merachObj->SetActive(merach);
    resultType = ResultType::Normal;
  }
  SetElectric();
}

// Ties the page to a record and translates its stored upload status into a button state. It sends
// no request and starts no poll.
void GameResultUIForRec::SetUploadKey(const std::string& key, int recordState) {
  uploadKey = key;
  // Set directly, because ChangeBtnState leaves the field as it is when the page is hidden.
  curUploadState = StravaBtnState::UPLOAD;
  uploadStatus = 0;
  tryTime = 0;
  ++generation_;  // a poll of the record shown before ends
  switch (recordState) {
    case 0:
      ChangeBtnState(StravaBtnState::UPLOAD);
      break;
    case 1:
      ChangeBtnState(StravaBtnState::UPLOADING);
      break;
    case 2:
      ChangeBtnState(StravaBtnState::UPLOADED);
      break;
    case 3:
      ChangeBtnState(StravaBtnState::REUPLOAD);
      break;
    default:
      break;
  }
}

// Fills the energy panel and decides how the share button looks and acts: isElectricStatus makes
// OnShare use the energy card in place of a screenshot. A music race with energy gets the panel
// but keeps the plain button.
void GameResultUIForRec::SetElectric() {
  isElectricStatus = false;
  bool eco = false;
  if (selfInfo.useElectric > 0) {
    if (!ActivityRecordManager::IsOfMode(selfInfo.Type, MatchType::MusicMatch)) {
      isElectricStatus = true;
      eco = true;
      shareButtonImage->sprite = ecosprite;
      shareButtonImage->color = engine::Color::White();
    }
    electricEnergyObj->SetActive(true);
    unuesdElectricEnergyObj->SetActive(false);
  } else {
    electricEnergyObj->SetActive(false);
    unuesdElectricEnergyObj->SetActive(false);
  }
  // The page is reused, so the plain look has to be put back after a record that had the energy
  // look.
  if (!eco) {
    shareButtonImage->sprite = "";
    shareButtonImage->color = Util::GetColorFromString("#343D5A");
  }
  electricEnergyText->text = Fixed(selfInfo.useElectric, 2) + "W·h";
  unusedElectricEnergyText->text =
      Tr("您刚刚丢失了<color=#00FF06>{0}W·h</color>闲置电量", Fixed(selfInfo.unusedElectirc, 2));
  float co2 = Util::GetCo2(selfInfo.useElectric);
  co2Text->text = Fixed(co2, 2) + "g";
  // The limit is strict and in grams. 60 W·h gives 59.82 g and shows the tree line; 5 W·h gives
  // 4.985 g and hides it.
  bool trees = co2 > 50;
  treeText->gameObject()->SetActive(trees);
  treeTextUnit->gameObject()->SetActive(trees);
  treeTextUnit2->gameObject()->SetActive(trees);
  if (trees) treeText->text = Util::ConvertToTreeSequestration(co2);
}

// Has three outcomes. During a share it stores the state for OnShare to draw afterwards; on a
// hidden page it changes nothing, not even curUploadState; otherwise it redraws the icons and
// stores the state.
void GameResultUIForRec::ChangeBtnState(StravaBtnState state) {
  if (duringShare) {
    curUploadState = state;
    return;
  }
  if (!gameObject()->activeInHierarchy()) return;
  // Clears all six icons, then each case lights its pair on both controls, so the two stay alike
  // whichever one the record type shows.
  for (engine::GameObject* g :
       {reloadImg->gameObject(), reloadImg1->gameObject(), uploadSuccessImg->gameObject(),
        uploadSuccessImg1->gameObject(), uploadingBg, uploadingBg1})
    g->SetActive(false);
  reloadImg->color = reloadImg1->color = Util::GetColorFromString(kIcon);
  switch (state) {
    case StravaBtnState::WAIT_UPLOAD:
    case StravaBtnState::UPLOAD:
      reloadImg->gameObject()->SetActive(true);
      reloadImg1->gameObject()->SetActive(true);
      break;
    case StravaBtnState::UPLOADED:
      uploadSuccessImg->color = uploadSuccessImg1->color = engine::Color::White();
      uploadSuccessImg->gameObject()->SetActive(true);
      uploadSuccessImg1->gameObject()->SetActive(true);
      break;
    case StravaBtnState::UPLOAD_ANI:
    case StravaBtnState::UPLOADING:
      uploadingBg->SetActive(true);
      uploadingBg1->SetActive(true);
      break;
    // No icon for this state, but OnStravaTap accepts it, so a tap starts another attempt.
    case StravaBtnState::REUPLOAD:
      break;
  }
  curUploadState = state;
}

// Stays quiet while the Strava dialog is open, and during a share, when a toast could end up in
// the picture.
void GameResultUIForRec::Say(const std::string& key) {
  if (!StravaConnect::IsShown() && !duringShare) HistoryKit::Toast(Tr(key));
}

void GameResultUIForRec::TryUploadRecord() {
  auto* net = NetworkController::manager;
  if (!net) return;
  uploadFailed = false;
  // A new number makes the timers and replies of an earlier upload stale, so two polls don't run
  // side by side.
  int gen = ++generation_;
  ChangeBtnState(StravaBtnState::UPLOAD_ANI);
  auto handle = gameObject()->Handle();
  net->ReqUplaodToStravaResult(
      uploadKey,
      [this, handle, gen] {
        // The handle is tested first because generation_ belongs to the page and can't be read
        // once the page is gone. The later callbacks keep the same order.
        if (!handle.expired() && gen == generation_) uploadStatus = 1;
      },
      [this, handle, gen](int64_t) {
        if (handle.expired() || gen != generation_) return;
        Say("Upload Fail");
        // Stops the Poll that is already scheduled below, which would otherwise still query after
        // the failure.
        uploadFailed = true;
        ChangeBtnState(StravaBtnState::REUPLOAD);
      });
  // The first state query is timed from the request, not from its reply.
  Util::DelayExecuteWithSecondByHost(this, 3.0f, [this, gen] { Poll(gen); });
}

void GameResultUIForRec::Poll(int gen) {
  // The poll runs with the page: hidden, it ends.
  if (gen != generation_ || !gameObject()->activeInHierarchy() || uploadStatus == 2 || uploadFailed)
    return;
  auto* net = NetworkController::manager;
  if (!net) return;
  // Counts queries across records; SetUploadKey resets tryTime but not this.
  ++polls;
  auto handle = gameObject()->Handle();
  net->ReqUplaodToStravaResult(
      uploadKey,
      [this, handle, gen](int state) {
        if (handle.expired() || gen != generation_) return;
        uploadStatus = state;
        // 3 ends the poll as failed and 2 as done; any other state means not finished yet and goes
        // to TryAgain.
        if (state == 3) {
          ChangeBtnState(StravaBtnState::REUPLOAD);
          Say("Upload Fail");
        } else if (state == 2) {
          ChangeBtnState(StravaBtnState::UPLOADED);
          Say("uploadsuccess");
        } else {
          TryAgain(gen);
        }
      },
      [this, handle, gen](int64_t) {
        // This callback ends the poll at once, while the last one below uses up a try and asks
        // again.
        if (handle.expired() || gen != generation_) return;
        ChangeBtnState(StravaBtnState::REUPLOAD);
        Say("Upload Fail");
      },
      [this, handle, gen](int64_t) {
        // The generation is left for TryAgain to check.
        if (!handle.expired()) TryAgain(gen);
      });
}

void GameResultUIForRec::TryAgain(int gen) {
  if (gen != generation_) return;
  // Allows four repeats after the first query. tryTime goes 0, 1, 2, 3 and each schedules another
  // Poll; at 4, after the fifth query, the upload is reported as failed. Each wait of 3 s starts
  // when the previous reply comes in.
  if (tryTime <= 3) {
    ++tryTime;
    Util::DelayExecuteWithSecondByHost(this, 3.0f, [this, gen] { Poll(gen); });
    return;
  }
  Say("Upload Fail");
  ChangeBtnState(StravaBtnState::REUPLOAD);
}

void GameResultUIForRec::OnStravaTap() {
  // Taps in the other states are ignored, so a running or finished upload is not started again
  // from the button.
  if (curUploadState != StravaBtnState::UPLOAD && curUploadState != StravaBtnState::REUPLOAD)
    return;
  // Gives the new attempt its full number of queries, also when the upload starts only after the
  // account has been connected.
  tryTime = 0;
  const auto& p = Profile();
  auto* sc = StravaConnect::Instance();
  // Three ways on: without a connected account, connect first; with automatic upload, send the
  // record now; otherwise open the dialog for this record.
  if (!p || p->strava.status == 0) {
    if (sc)
      sc->ConnectStrava(
          [this, handle = gameObject()->Handle()] {
            if (!handle.expired()) StravaConnectToThisPage();
          },
          uploadKey);
  } else if (p->autoUpload) {
    TryUploadRecord();
  } else if (!uploadKey.empty() && sc) {
    sc->Show(uploadKey);
  }
}

void GameResultUIForRec::StravaConnectToThisPage() {
  const auto& p = Profile();
  // The profile is read again because it may have changed since the tap. The upload goes ahead
  // only with status 1 and automatic upload on.
  if (!p || p->strava.status != 1 || !p->autoUpload) return;
  if (uploadKey.empty())
    ChangeBtnState(StravaBtnState::WAIT_UPLOAD);
  else
    TryUploadRecord();
}

void GameResultUIForRec::HideForShare(bool hide) {
  for (engine::GameObject* g :
       {completeBtn->gameObject(), shareBtn->gameObject(), stravaBtn->gameObject(),
        downLoadFitBtn->gameObject(), stravaObj1, trainDataBackBtn->gameObject()})
    g->SetActive(!hide);
  // Only hiding touches the state icons. Bringing back the right one is left to the ChangeBtnState
  // call in OnShare.
  if (hide)
    for (engine::GameObject* g :
         {reloadImg->gameObject(), reloadImg1->gameObject(), uploadSuccessImg->gameObject(),
          uploadSuccessImg1->gameObject(), uploadingBg, uploadingBg1})
      g->SetActive(false);
  // The list is moved aside, not deactivated. At x 1000 and 600 wide it starts at 700, where the
  // 1400 wide normalResultUIBg ends; 8 is the position given in Build.
  engine::ui::RectTransform::Of(trainDataScroll)->SetAnchoredPosition({hide ? 1000.0f : 8.0f, 0});
}

void GameResultUIForRec::OnShare() {
  // The energy card replaces the screenshot, so nothing on the page needs hiding. The button is
  // off for 15 frames so that a quick second tap doesn't start a second card.
  if (isElectricStatus) {
    shareBtn->SetInteractable(false);
    HistoryKit::Show(shareBtn, true);
    ResultWidgets::AfterFrames(gameObject(), 15, [this] { shareBtn->SetInteractable(true); });
    if (hooks.energyShareCard) hooks.energyShareCard(gameObject(), selfInfo);
    return;
  }
  if (UIManager::instance) UIManager::instance->checkFoldingScreen = false;
  // Set before the controls are hidden, so that an upload reply arriving during the capture can't
  // switch an icon back on in the picture.
  duringShare = true;
  ScreenshortTool::StartAShareFollow();
  HideForShare(true);
  bool music = ActivityRecordManager::IsOfMode(selfInfo.Type, MatchType::MusicWorkout) ||
               ActivityRecordManager::IsOfMode(selfInfo.Type, MatchType::MusicTeam);
  (music ? shareImg2 : shareImg)->SetActive(true);
  float scale = static_cast<float>(UIManager::screenWidth) / 812.0f;
  auto* bg = engine::ui::RectTransform::Of(normalResultUIBg);
  engine::Vector2 size{bg->sizeDelta.x * scale, bg->sizeDelta.y * scale};
  engine::Vector2 centre{UIManager::screenWidth / 2.0f + bg->anchoredPosition().x,
                         UIManager::screenHeight / 2.0f - bg->anchoredPosition().y};
  engine::Rect rect{centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
  auto handle = gameObject()->Handle();
  Util::StartOnRoot(ScreenshortTool::GetScreenTexture(rect, [this, handle] {
    // Comes before the handle check, because this flag belongs to the UIManager and must be
    // switched on again even when the page is gone.
    if (UIManager::instance) UIManager::instance->checkFoldingScreen = true;
    if (handle.expired()) return;
    // Must be false before ChangeBtnState below, which would otherwise only store the state.
    duringShare = false;
    shareImg->SetActive(false);
    shareImg2->SetActive(false);
    HideForShare(false);
    // Draws what may have changed during the capture: if the upload finished meanwhile,
    // curUploadState is already UPLOADED and its icon appears now.
    ChangeBtnState(curUploadState);
    ShareUtils::ShareImgByFileName(ScreenshortTool::FileName(), nullptr);
    if (hooks.exploreShared && ActivityRecordManager::IsOfMode(selfInfo.Type, MatchType::ExploreFreeRide))
      hooks.exploreShared(exploreResultUI);
  }));
}

void GameResultUIForRec::OnDownload() {
  std::string path = ActivityRecordManager::RecordFilePath(selfInfo.Key);
  if (path.empty()) {
    engine::Log::Warning("[History] the record key cannot name a file; no download");
    HistoryKit::Toast(Tr("Download fail"));
    return;
  }
  std::error_code ec;
  // A file already on disk is shared without a request. With ec the call doesn't throw; on an
  // error it returns false and the code goes on to download.
  if (std::filesystem::exists(path, ec)) {
    ShareUtils::ShareImgByFileName(path, nullptr);
    return;
  }
  // Stays off until restore runs, so the same file isn't requested twice at once.
  downLoadFitBtn->SetInteractable(false);
  Busy(true, Tr("Downloading"));
  auto handle = gameObject()->Handle();
  // Both endings call this. The loading overlay is not part of the page, so it is hidden even when
  // the page is gone; only the button needs the handle check.
  auto restore = [this, handle] {
    Busy(false);
    if (!handle.expired()) downLoadFitBtn->SetInteractable(true);
  };
  // Saves to the path tested above, so a later tap can share the downloaded file directly.
  Util::StartOnRoot(Util::DownLoadFile(
      NetworkController::HttpReqUrl() + "/api/v2/match/riding/download/" + selfInfo.Key, path,
      [restore, path] {
        restore();
        ShareUtils::ShareImgByFileName(path, nullptr);
      },
      [restore] {
        HistoryKit::Toast(Tr("Download fail"));
        restore();
      }));
}

}  // namespace quorin
