/*
 * Drives one row of the activity history: its texts, opening the record's detail, downloading its
 * file and uploading it to Strava. Rows are refilled with other records while requests and timers
 * are still running, so each upload attempt carries the generation_ it started with, and a reply
 * with an old number is dropped. An upload goes from TryUpload through delayed calls of Poll to
 * Answer, Fail or TryAgain, and ChangeBtnState records and draws the state reached. A tap on an
 * unbound account goes through StravaConnect, whose message later leads back to TryUpload in the
 * row with that key.
 */
#include "results/history/UploadFitItem.h"
#include "engine/text/Texts.h"

#include <filesystem>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilFiles.h"
#include "foundation/UtilText.h"
#include "home/previews/ScreenshortTool.h"
#include "net/api/ProfileApi.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "results/history/HistoryKit.h"
#include "results/history/StravaConnect.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace {

using HistoryKit::Fixed;

// Any status other than 0 counts as bound; a missing profile does not.
bool StravaBound() {
  const auto& p = ActivityRecordManager::Instance()->selfUserProfile();
  return p && p->strava.status != 0;
}

// The type label of a record code, matched in the history's order of modes.
std::optional<std::string> TypeLabel(const UploadItemInfo& info) {
  // A queued ride has the shared queued type, so its real mode comes from clientType when that is
  // set.
  if (info.type == ActivityRecordManager::kQueuedType && info.clientType != 0)
    return Util::GetCurMatchTypeNameForRec(info.clientType);
  using M = MatchType;
  const M order[] = {M::TeamWorkout, M::Workout,         M::DateRidingWorkout, M::Competition,
                     M::FitRoute,    M::Match,           M::MusicTeam,         M::MusicWorkout,
                     M::MusicMatch,  M::DateRidingMatch, M::ExploreFreeRide};
  // The first match decides, so the order of the array matters for a code that fits more than one
  // mode.
  for (M m : order)
    if (ActivityRecordManager::IsOfMode(info.type, m))
      return Util::GetCurMatchTypeNameForRec(static_cast<int>(m));
  // These three modes share the free ride label.
  for (M m : {M::FreeRide, M::Relax, M::MusicFreeRide})
    if (ActivityRecordManager::IsOfMode(info.type, m))
      return Util::GetCurMatchTypeNameForRec(static_cast<int>(M::FreeRide));
  return std::nullopt;
}

// Shows or hides the loading overlay, which belongs to the game controller and not to a row;
// without one it does nothing.
void Busy(bool on, const std::string& text = "") {
  auto* gc = GameController::manager;
  if (!gc || !gc->loadingUI) return;
  if (on)
    gc->loadingUI->ShowWithText(text, 0);
  else
    gc->loadingUI->Hide();
}

}  // namespace

UploadFitItem* UploadFitItem::Create(engine::GameObject* parent) {
  auto go = HistoryKit::Group(parent, "UploadFitItem", {0, 0}, {1200, kHeight});
  auto* row = go->AddComponent<UploadFitItem>();
  row->Build();
  return row;
}

void UploadFitItem::Build() {
  using namespace HistoryKit;
  engine::GameObject* go = gameObject();
  // The row's tap area is the whole row, drawn under its texts; the upload and download
  // buttons stand above it.
  jumpBtn = Press(go, "jumpBtn", {0, 0}, {1200, kHeight});
  nameText = Label(go, "nameText", {-400, 30});
  startTimeText = Label(go, "startTimeText", {-400, -20});
  typeObject = Group(go, "typeObject", {-100, 30});  // the ride's kind over its distance
  typeNameTxt = Label(typeObject, "typeNameTxt");
  distanceGo = Group(go, "distanceGo", {-100, -20});
  distanceText = Label(distanceGo, "distanceText");
  elevationGo = Group(go, "elevationGo", {100, -20});
  elevationText = Label(elevationGo, "elevationText");
  calorieText = Label(go, "calorieText", {300, -20});
  timeText = Label(go, "timeText", {300, 30});
  ifGo = Group(go, "ifGo", {100, 30});
  ifText = Label(ifGo, "ifText");
  tssGo = Group(go, "tssGo", {150, 30});
  tssText = Label(tssGo, "tssText");
  // Takes the same place as distanceGo, as scoreGo does with elevationGo, so SetRecordContent must
  // show just one of the two pairs.
  cadenceGo = Group(go, "cadenceGo", {-100, -20});
  cadenceHitsText = Label(cadenceGo, "cadenceHitsText");
  scoreGo = Group(go, "scoreGo", {100, -20});
  totalScoreText = Label(scoreGo, "totalScoreText");
  electricIcon = Group(go, "electricIcon", {-500, 30}, {40, 40});
  electricTypeNameTxt = Label(electricIcon, "electricTypeNameTxt");
  uploadBtn = Press(go, "uploadBtn", {470, 20}, {100, 40});
  uploadText = Label(uploadBtn->gameObject(), "uploadText", {0, 0}, {100, 40});
  uploadImg = Picture(uploadBtn->gameObject(), "uploadImg");
  uploadImg->gameObject()->SetActive(false);
  downloadBtn = Press(go, "downloadBtn", {540, -20}, {60, 60});
  downloadImage = Picture(downloadBtn->gameObject(), "downloadImage");
  downloadImage->sprite = "Icon/Download";
  downLoadingImage = Picture(downloadBtn->gameObject(), "downLoadingImage");
  downLoadingImage->gameObject()->SetActive(false);
  jumpBtn->onClick.AddListener([this] { OnJump(); });
  downloadBtn->onClick.AddListener([this] { OnDownload(); });
  uploadBtn->onClick.AddListener([this] { OnUploadTap(); });
  // The handler holds a plain `this`, so the subscription must not outlive the row; OnDestroy ends
  // it.
  if (auto* hub = HistoryKit::Hub())
    token_ = hub->Subscribe<UploadRecordToStravaMsg>([this](const UploadRecordToStravaMsg& m) {
      // Every row with a subscription hears every message and acts on its own key alone. The empty
      // test keeps a message without a key from starting rows that have none, such as queued
      // rides.
      if (isRecord && !jumpKey.empty() && m.key == jumpKey) TryUpload();
    });
}

void UploadFitItem::OnDestroy() {
  if (auto* hub = HistoryKit::Hub()) hub->Unsubscribe(token_);
  token_ = {};
}

// Fills the row anew, whether fresh or reused from another record, so anything left by the
// previous record has to be reset here: retry count, generation, group visibility and button
// state. `record` is false for a ride still in the queue.
void UploadFitItem::SetRecordContent(const UploadItemInfo& info, bool record) {
  itemInfo = info;
  jumpKey = info.key;
  tryTime = 0;
  isRecord = record;
  ++generation_;  // a refilled row forgets the poll of its previous record
  uploadBtn->gameObject()->SetActive(false);
  cadenceGo->SetActive(false);
  scoreGo->SetActive(false);
  bool energy = info.useElectric > 0;
  electricIcon->SetActive(energy);
  // Music rides show cadence hits and score where other rides show distance and climb.
  bool music = ActivityRecordManager::IsOfMode(info.type, MatchType::MusicWorkout) ||
               ActivityRecordManager::IsOfMode(info.type, MatchType::MusicTeam) ||
               ActivityRecordManager::IsOfMode(info.type, MatchType::MusicMatch);
  ifGo->SetActive(false);
  tssGo->SetActive(false);
  distanceGo->SetActive(!music);
  elevationGo->SetActive(!music);
  cadenceGo->SetActive(music);
  scoreGo->SetActive(music);
  totalScoreText->text = std::to_string(info.total_score);
  cadenceHitsText->text = std::to_string(info.cadence_hits);
  ifText->text = "IF:" + Fixed(info.IF, 2);
  tssText->text = "TSS:" + Fixed(info.TSS, 2);
  nameText->text =
      ActivityRecordManager::IsOfMode(info.type, MatchType::MusicMatch) ? Tr("踏频PK赛") : info.name;
  // Metres to kilometres with one decimal: 12345 gives "12.3 km".
  distanceText->text = Fixed(info.distance / 1000.0, 1) + " km";
  elevationText->text = Fixed(info.elevation, 1) + " m";
  calorieText->text = Fixed(info.calorie, 1) + " kcal";
  timeText->text = Util::SecondToStringWithFormat(info.time, "m:s:c");
  startTimeText->text = Util::TimeStampToTimeStr(info.startTime, "yyyy.MM.dd HH:mm");
  if (auto label = TypeLabel(info)) typeNameTxt->text = *label;
  electricTypeNameTxt->text = typeNameTxt->text;
  // A button already in the UPLOAD state needs no redraw, except on a new row, where the label is
  // still empty.
  if (curBtnState != StravaBtnState::UPLOAD || uploadText->text.empty())
    ChangeBtnState(StravaBtnState::UPLOAD);
}

// Fetches the record's detail, has the record manager take it over and then announces it by
// message; the row itself opens nothing.
void UploadFitItem::OnJump() {
  if (jumpKey.empty()) return;  // a queued ride has no record on the server yet
  auto* net = NetworkController::manager;
  if (!net) return;
  // Copied because the row may hold another record by the time the reply comes; the detail shown
  // must be that of the row tapped.
  std::string key = jumpKey;
  auto handle = gameObject()->Handle();
  net->GetRecordDetail(key, [handle, key] {
    auto& raw = ProfileApi::profileData.recordDetails;
    auto it = raw.find(key);
    if (it == raw.end()) return;
    // A non-empty return is an error text; then no message goes out, so no page opens on a detail
    // that was not taken in.
    if (auto err = ActivityRecordManager::Instance()->AddRecordDetail(key, it->second);
        !err.empty()) {
      engine::Log::Error("GetRecordDetail: ", err);
      return;
    }
    ShowRecordDetail m;
    m.key = key;
    // The message is sent even if the row is gone by then, just without a sender.
    if (!handle.expired()) m.sender = handle.lock().get();
    if (auto* hub = HistoryKit::Hub()) hub->Publish(m);
  });
}

// A queued ride is already on the device, so the rider is told the folder. For a stored record the
// file is shared, after a download if it is not there yet.
void UploadFitItem::OnDownload() {
  if (!isRecord) {
    HistoryKit::Confirm(
        "Tips", Tr("File in the {0}", QuorinSTManager::GetFileFullName("records")),
        Tr("OK"), "NO", {});
    return;
  }
  // An empty path means the key cannot serve as a file name, so it must not reach the file system
  // or the request below.
  std::string path = ActivityRecordManager::RecordFilePath(jumpKey);
  if (path.empty()) {
    engine::Log::Warning("[History] the record key cannot name a file; no download");
    HistoryKit::Toast(Tr("Download fail"));
    return;
  }
  std::error_code ec;
  // This overload reports errors through `ec` instead of throwing; a failed check reads as "not
  // there" and leads to a download. An existing file is shared again without a request.
  if (std::filesystem::exists(path, ec)) {
    ShareUtils::ShareImgByFileName(path, nullptr);
    return;
  }
  // No second download of this row can start until restore has run.
  downloadBtn->SetInteractable(false);
  downLoadingImage->gameObject()->SetActive(true);
  downloadImage->gameObject()->SetActive(false);
  Busy(true, Tr("Downloading"));
  auto handle = gameObject()->Handle();
  // Both outcomes end here, so the overlay and the button come back after a failure too.
  auto restore = [this, handle] {
    // Comes before the handle test on purpose: the overlay must go away even when the row no
    // longer exists.
    Busy(false);
    if (handle.expired()) return;
    downloadBtn->SetInteractable(true);
    downLoadingImage->gameObject()->SetActive(false);
    downloadImage->gameObject()->SetActive(true);
  };
  Util::StartOnRoot(Util::DownLoadFile(
      NetworkController::HttpReqUrl() + "/api/v2/match/riding/download/" + jumpKey, path,
      [restore, path] {
        restore();
        ShareUtils::ShareImgByFileName(path, nullptr);
      },
      [restore] {
        HistoryKit::Toast(Tr("Download fail"));
        restore();
      }));
}

// Reacts by button state. While an attempt is running, or after the polls ran out, a tap does
// nothing. From UPLOAD and REUPLOAD it starts over with a full set of retries, or offers the
// binding first if the account is unbound.
void UploadFitItem::OnUploadTap() {
  if (curBtnState == StravaBtnState::UPLOAD || curBtnState == StravaBtnState::REUPLOAD) {
    tryTime = 0;
    if (StravaBound())
      TryUpload();
    else if (auto* sc = StravaConnect::Instance())
      sc->ConnectStrava(nullptr, jumpKey);
  } else if (curBtnState == StravaBtnState::UPLOADED && !StravaBound()) {
    // The record is already uploaded, so the empty key offers the binding without sending
    // anything.
    if (auto* sc = StravaConnect::Instance()) sc->ConnectStrava(nullptr, "");
  }
}

// Stays quiet while the binding page is open, so that no toast appears over it.
void UploadFitItem::Say(const std::string& key) {
  if (!StravaConnect::IsShown()) HistoryKit::Toast(Tr(key));
}

// Starts an attempt: one request for the upload, then Poll three seconds later to learn the
// outcome. The timer does not wait for the request's reply; if that reply is a failure,
// uploadFailed makes the poll stop.
void UploadFitItem::TryUpload() {
  auto* net = NetworkController::manager;
  if (!net) return;
  uploadFailed = false;
  // Raising the number cancels what is left of an earlier attempt: a timer holding 5 finds
  // generation_ at 6 and returns.
  int gen = ++generation_;
  ChangeBtnState(StravaBtnState::UPLOAD_ANI);
  auto handle = gameObject()->Handle();
  std::string key = jumpKey;
  net->ReqUplaodToStravaResult(
      key,
      [this, handle, gen, key] {
        // Without the number test, a late reply would mark whichever record the row shows now.
        if (handle.expired() || gen != generation_) return;
        itemInfo.uploadStatus = 1;
        ActivityRecordManager::Instance()->FreshUploadItemState(key, 1);
      },
      [this, handle, gen](int64_t) {
        if (handle.expired() || gen != generation_) return;
        uploadFailed = true;
        Say("REUPLOADTIP");
        ChangeBtnState(StravaBtnState::REUPLOAD);
      });
  Util::DelayExecuteWithSecondByHost(this, 3.0f, [this, gen] { Poll(gen); });
}

// Asks once for the state of the upload. The three callbacks part a state the server gave, a final
// failure and a case worth asking again.
void UploadFitItem::Poll(int gen) {
  // Nothing to ask when the attempt is outdated, the record is already uploaded or the request
  // itself failed.
  if (gen != generation_ || itemInfo.uploadStatus == 2 || uploadFailed) return;
  auto* net = NetworkController::manager;
  if (!net) return;
  ++polls;
  auto handle = gameObject()->Handle();
  net->ReqUplaodToStravaResult(
      jumpKey,
      [this, handle, gen](int state) {
        if (!handle.expired()) Answer(gen, state);
      },
      [this, handle, gen](int64_t) {
        if (!handle.expired()) Fail(gen);
      },
      [this, handle, gen](int64_t) {
        if (!handle.expired()) TryAgain(gen);
      });
}

// State 2 is uploaded and 3 is failed; any other state means not decided yet and goes to TryAgain.
// Success is passed to the record manager as well, so the stored entry agrees with the row.
void UploadFitItem::Answer(int gen, int state) {
  if (gen != generation_) return;
  itemInfo.uploadStatus = state;
  if (state == 2) {
    ChangeBtnState(StravaBtnState::UPLOADED);
    Say("uploadsuccess");
    ActivityRecordManager::Instance()->FreshUploadItemState(jumpKey, 2);
  } else if (state == 3) {
    Say("REUPLOADTIP");
    ChangeBtnState(StravaBtnState::REUPLOAD);
  } else {
    TryAgain(gen);
  }
}

// Ends the attempt: no new timer is set, and the button offers another try.
void UploadFitItem::Fail(int gen) {
  if (gen != generation_) return;
  Say("REUPLOADTIP");
  ChangeBtnState(StravaBtnState::REUPLOAD);
}

void UploadFitItem::TryAgain(int gen) {
  if (gen != generation_) return;
  // With tryTime starting at 0, the first two undecided polls raise it to 1 and 2 and set a new
  // timer each; the third finds 2 and gives up. That makes three polls per attempt, each at least
  // three seconds after the one before.
  if (tryTime <= 1) {
    ++tryTime;
    Util::DelayExecuteWithSecondByHost(this, 3.0f, [this, gen] { Poll(gen); });
    return;
  }
  // Giving up is not a failure: the upload may still finish on the server, so the button shows it
  // as under way and the rider is told to wait.
  ChangeBtnState(StravaBtnState::UPLOADING);
  if (!StravaConnect::IsShown())
    HistoryKit::Confirm("Tips", Tr("WAIT UPLOAD TIP"), Tr("DETERMINE"),
                        "", {}, {}, true);
}

// Every change of the button passes through here, so curBtnState, which decides what a tap does,
// stays in step with what is drawn.
void UploadFitItem::ChangeBtnState(StravaBtnState state) {
  curBtnState = state;
  auto* img = uploadBtn->gameObject()->GetComponent<engine::ui::Image>();
  static const engine::Color kWhite = Util::GetColorFromString("#FFFFFF"),
                             kGrey = Util::GetColorFromString("#989DA3"),
                             kBlue = Util::GetColorFromString("#343D5A"),
                             kDark = Util::GetColorFromString("#383C46");
  // `label` indexes strs, which therefore needs at least four entries in the order used below. The
  // text is switched on and the picture off each time, because UPLOAD_ANI leaves them the other
  // way round.
  auto look = [&](int label, bool dim) {
    uploadText->gameObject()->SetActive(true);
    uploadImg->gameObject()->SetActive(false);
    uploadText->text = Tr(strs[static_cast<size_t>(label)]);
    uploadText->color = dim ? kGrey : kWhite;
    if (img) img->color = dim ? kDark : kBlue;
  };
  switch (state) {
    case StravaBtnState::UPLOAD:
      look(0, false);
      break;
    case StravaBtnState::UPLOAD_ANI:
      uploadText->gameObject()->SetActive(false);
      uploadImg->gameObject()->SetActive(true);
      if (img) img->color = kBlue;
      break;
    case StravaBtnState::UPLOADING:
      look(1, true);
      break;
    case StravaBtnState::UPLOADED:
      look(2, true);
      break;
    case StravaBtnState::REUPLOAD:
      look(3, false);
      break;
    // Just the state is recorded; the button keeps its last look.
    case StravaBtnState::WAIT_UPLOAD:
      break;
  }
}

}  // namespace quorin
