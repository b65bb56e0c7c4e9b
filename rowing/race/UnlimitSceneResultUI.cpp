/*
 * Shows a result in two steps: the figures at hand at once, then, where a race ranking is
 * requested, the rank and time from FetchRank's reply. Fresh results enter through InitUI, stored
 * ones through InitHandle's subscription and ShowRecord; both write through ShowFigures. In the
 * reply SetRank and SetRankTime must run before the share card is filled, since the card copies
 * the page's texts. TakeScreenshot chains page switch, capture and sharing through callbacks that
 * each check the page still exists.
 */
#include "rowing/race/UnlimitSceneResultUI.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "engine/QualitySettings.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "foundation/DateUtils.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "home/previews/ScreenshortTool.h"
#include "net/http/Telemetry.h"
#include "net/realtime/NetManager.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/HistoryKit.h"
#include "rowing/race/UnlimitResultUiAnim.h"
#include "rowing/race/UnlimitSceneResultShareUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/solo/RowingRecords.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"
#include "services/OutsideApps.h"

namespace quorin {
namespace {

using HistoryKit::Fixed;
using HistoryKit::Label;

// The day is taken in local time, so one timestamp can give different dates in different time
// zones.
std::string DateOf(int64_t ms) { return DateTime::FromUnixMillisecondsLocal(ms).ToString("yyyy.MM.dd"); }

}  // namespace

UnlimitSceneResultUI* UnlimitSceneResultUI::Build(engine::GameObject* go) {
  auto* p = go->AddComponent<UnlimitSceneResultUI>();
  p->gameNameText = Label(go, "gameNameText", {0, 400}, {800, 60});
  p->rankObj = HistoryKit::Group(go, "rankObj", {0, 320});
  p->rankText = Label(p->rankObj, "rankText");
  p->UnFinishObj = HistoryKit::Group(go, "UnFinishObj", {0, 320});
  Label(p->UnFinishObj, "unFinishText")->SetText(Tr("未完赛"));
  // The swipe area with the two pages side by side.
  engine::GameObject* area = HistoryKit::Group(go, "UnlimitResultUiAnim", {0, -40}, {1600, 640});
  // Alpha 0 keeps the area's image invisible.
  area->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
  p->dataPage = HistoryKit::Group(area, "dataUI", {50, 0}, {760, 600});
  engine::GameObject* data = p->dataPage;
  p->totalTimeText = Label(data, "totalTimeText", {-250, 150});
  p->distanceText = Label(data, "distanceText", {0, 150});
  p->paceText = Label(data, "paceText", {250, 150});
  p->avgSpeedText = Label(data, "avgSpeedText", {-250, 0});
  p->strokeCountText = Label(data, "strokeCountText", {0, 0});
  p->avgPowerText = Label(data, "avgPowerText", {250, 0});
  p->maxSpeedText = Label(data, "maxSpeedText", {-250, -150});
  p->bottomKcalText = Label(data, "bottomKcalText", {0, -150});
  p->strokeRateText = Label(data, "strokeRateText", {250, -150});
  // The centres of the pages are 818 - 50 = 768 apart and each is 760 wide, which leaves a gap of
  // 8 between them.
  p->rankPage = HistoryKit::Group(area, "rankUI", {818, 0}, {760, 600});
  p->rankUI = UnlimitSceneRankUI::Build(p->rankPage);
  // The list here comes from FetchRank; left on, the 2 s live refresh would replace it.
  p->rankUI->IsRankUI = false;
  p->unlimitResultUiAnim = area->AddComponent<UnlimitResultUiAnim>();
  p->unlimitResultUiAnim->dataUI = p->dataPage;
  p->unlimitResultUiAnim->rankUI = p->rankPage;
  p->unlimitResultUiAnim->resultUI = p;
  if (area->activeInHierarchy()) p->unlimitResultUiAnim->SetData();
  p->rectLeft = HistoryKit::Group(go, "rectLeft", {-20, -380}, {24, 8});
  p->rectRight = HistoryKit::Group(go, "rectRight", {20, -380}, {24, 8});
  p->completeButton = HistoryKit::Press(go, "completeButton", {-150, -460}, {240, 64}, HistoryKit::Text("Complete"));
  p->shareButton = HistoryKit::Press(go, "shareButton", {150, -460}, {240, 64}, HistoryKit::Text("Share"));
  p->shareUI = UnlimitSceneResultShareUI::Build(HistoryKit::Group(go, "UnlimitSceneResultShareUI", {0, 0}, {900, 800}));
  // InitUI of the card does nothing until this link is set.
  p->shareUI->resultUI = p;
  p->shareUI->gameObject()->SetActive(false);
  // Neither mark is shown until a ranking reply decides between them in SetRank.
  p->rankObj->SetActive(false);
  p->UnFinishObj->SetActive(false);
  return p;
}

void UnlimitSceneResultUI::Start() {
  completeButton->onClick.AddListener([this] { Hide(); });
  shareButton->onClick.AddListener([this] { TakeScreenshot(); });
  Switch(false);
  // The finish page fills a fresh result when it shows it; one shown without that fills here.
  if (isGameResult && !started_) InitUI();
}

void UnlimitSceneResultUI::OnDestroy() {
  // The subscribed lambda holds a raw this, so it must be gone from the hub before the page is.
  if (MessageHub* hub = HistoryKit::Hub()) hub->Unsubscribe(token);
  token = {};
}

std::string UnlimitSceneResultUI::Today() const {
  return DateOf(hooks.nowMs ? hooks.nowMs() : NetManager::GetTime());
}

void UnlimitSceneResultUI::InitUI() {
  // Tells Start that the page is already filled; otherwise a page filled before its Start would be
  // filled, and its ranking requested, twice.
  started_ = true;
  rankObj->SetActive(false);
  UnFinishObj->SetActive(false);
  const RideFigures f = rideFigures ? rideFigures() : RideFigures{};
  double distance = f.distance;
  if (f.hasDetail) {
    gameNameText->SetText(Tr("{0}m划船竞速赛", f.raceDistance));
    rankUI->SetName(Tr("个人竞速赛-{0}m", f.raceDistance));
    // Caps the distance at the race length: 2012 m rowed in a 2000 m race counts as 2000 m, for
    // the pace as well as for the distance.
    distance = std::min(distance, static_cast<double>(f.raceDistance));
    auto handle = gameObject()->Handle();
    rankUI->FetchRank(f.eid, [this, handle] {
      if (handle.expired()) return;
      SetRank();
      SetRankTime();
      // Comes last so that the card picks up the rank mark and the total time just set.
      shareUI->InitUI(Today());
    });
  } else {
    gameNameText->SetText("");
  }
  ShowFigures(f.ridingTime, distance, f.avgSpeed, f.strokes, f.avgPower, f.maxSpeed, f.calorie, f.avgStrokeRate);
}

void UnlimitSceneResultUI::InitHandle() {
  // Keeps Start from filling the page with the figures of the last ride when it runs after this
  // call.
  isGameResult = false;
  rankUI->IsRankUI = false;
  MessageHub* hub = HistoryKit::Hub();
  if (!hub) return;
  // Drops an earlier subscription first, so calling this again does not show each record twice.
  hub->Unsubscribe(token);
  token = hub->Subscribe<RowerRoomRecordUIMessage>([this](const RowerRoomRecordUIMessage& m) { ShowRecord(m.data); });
}

void UnlimitSceneResultUI::ShowRecord(const UploadItemInfoRower& info) {
  gameObject()->SetActive(true);
  if (shareWith3RdUI) {
    // Hide put the bar away with the previous record.
    shareWith3RdUI->gameObject()->SetActive(true);
    shareWith3RdUI->SetUploadKey(info.key);
    shareWith3RdUI->Show(false, MatchType::RowerRoomMatch);
  }
  rankObj->SetActive(false);
  UnFinishObj->SetActive(false);
  gameNameText->SetText(info.name);
  // Average speed is derived from the record's own distance and time, 2000 over 500 giving 4; a
  // time of 0 gives 0 rather than a division by zero.
  const double speed = info.time > 0 ? info.distance / info.time : 0;
  ShowFigures(info.time, info.distance, speed, info.totalStroke, info.avgPower, info.maxSpeed, info.calorie,
              info.avgStroke);
  const std::string date = DateOf(info.startTime);
  // Fills the card straight away from the stored figures, so it is usable even if no ranking
  // arrives; the reply below fills it again.
  shareUI->InitUI(date);
  ShowEvaluation = info.evaluation && *info.evaluation == 1;
  evaluationKey = ShowEvaluation ? info.key : "";
  if (hooks.evaluationButton) hooks.evaluationButton(*this, info);
  if (!rankUI) return;
  auto handle = gameObject()->Handle();
  const std::string name = info.name;
  // date and name are captured by value because info is only a reference and may be gone when the
  // reply comes.
  rankUI->FetchRank(info.eid, [this, handle, date, name] {
    if (handle.expired()) return;
    SetRank();
    SetRankTime();
    shareUI->InitUI(date);
    rankUI->SetName(name);
  });
}

void UnlimitSceneResultUI::ShowFigures(double time, double distance, double avgSpeed, double strokes, double avgPower,
                                       double maxSpeed, double calorie, double strokeRate) {
  totalTimeText->SetText(Util::SecondToStringWithFormat(time, "h:m:s"));
  // Metres to kilometres with one decimal: 2000 becomes 2.0.
  distanceText->SetText(Fixed(distance / 1000.0, 1));
  // Without distance or time there is no pace or speed to show.
  paceText->SetText(RowingFormat::Pace(time, distance));
  avgSpeedText->SetText(time > 0 && distance > 0 ? Fixed(avgSpeed, 1) : "--");
  strokeCountText->SetText(Fixed(strokes, 0));
  avgPowerText->SetText(Fixed(avgPower, 0));
  maxSpeedText->SetText(Fixed(maxSpeed, 1));
  bottomKcalText->SetText(Fixed(calorie, 1));
  strokeRateText->SetText(Fixed(strokeRate, 0));
}

void UnlimitSceneResultUI::SetRank() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  // myRank is empty when the manager holds no rank for the signed-in rower, and the page then
  // shows the unfinished mark. Exactly one of the two marks is active afterwards.
  const bool ranked = rooms && rooms->myRank;
  rankObj->SetActive(ranked);
  UnFinishObj->SetActive(!ranked);
  if (ranked) rankText->SetText(std::to_string(rooms->myRank->rank));
}

// The ranking's score replaces the time measured on the ride, so the page agrees with the rank
// list. Without an own rank the earlier time stays.
void UnlimitSceneResultUI::SetRankTime() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (rooms && rooms->myRank) totalTimeText->SetText(Util::SecondToStringWithFormat(rooms->myRank->score, "h:m:s"));
}

void UnlimitSceneResultUI::Switch(bool isright) {
  rectRight->SetActive(isright);
  rectLeft->SetActive(!isright);
}

void UnlimitSceneResultUI::HideForShare(bool visible) {
  shareButton->gameObject()->SetActive(visible);
  completeButton->gameObject()->SetActive(visible);
  // The evaluation entry shows itself once its evaluation is known: put back what it was.
  if (!ShowEvaluation || !evaluationBtn) return;
  // Remembered only on the way out: an entry that was still hidden when the capture began stays
  // hidden when the buttons return.
  if (!visible) evaluationShownBeforeShare_ = evaluationBtn->activeSelf();
  evaluationBtn->SetActive(visible && evaluationShownBeforeShare_);
}

void UnlimitSceneResultUI::TakeScreenshot() {
  // Ignores further clicks from here until the capture's callback clears the flag.
  if (duringShare) return;
  shareUI->gameObject()->SetActive(true);
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  GameController* gc = GameController::manager;
  // -1 reports a share made with no race loaded.
  const int eid = rooms && rooms->detailInfo.eid != 0 ? rooms->detailInfo.eid : -1;
  const MatchType mode = gc ? gc->CurMatchType() : MatchType::RowerRoomMatch;
  nlohmann::json body{{"id", Telemetry::GetShareBehaviorId()}, {"eid", eid}, {"type", Util::GetGameType(false, mode)}};
  Telemetry::SendButtonClickEvent("UnlimitSceneResultUI", "ShareBtn", body.dump());
  duringShare = true;
  auto handle = gameObject()->Handle();
  // The capture shows the data page: the marks follow the pager back.
  Switch(false);
  // Hiding the buttons and capturing wait for this callback, so the picture is taken after the
  // pager has been asked back to the data page.
  unlimitResultUiAnim->SwitchPrePage([this, handle] {
    if (handle.expired()) return;
    ScreenshortTool::StartAShareFollow();
    if (hooks.finishPageButtons) hooks.finishPageButtons(false);
    HideForShare(false);
    auto [w, h] = engine::QualitySettings::ScreenResolution();
    Util::StartOnRoot(ScreenshortTool::GetScreenTexture(
        {0, 0, static_cast<float>(w), static_cast<float>(h)}, [this, handle] {
          if (handle.expired()) return;
          // The flag and the buttons are restored as soon as the capture is done, before sharing
          // starts, so the page does not depend on how the share ends.
          duringShare = false;
          if (hooks.finishPageButtons) hooks.finishPageButtons(true);
          HideForShare(true);
          ShareUtils::ShareImgByFileName(ScreenshortTool::FileName(), [this, handle] {
            if (!handle.expired()) Share_OnComplete();
          });
          // The card was switched on only for the capture and goes away again here.
          shareUI->gameObject()->SetActive(false);
        }));
  });
}

void UnlimitSceneResultUI::Share_OnComplete() {
  nlohmann::json body{{"ui", "UnlimitSceneResultUI"}, {"channel", "linux"}};
  Telemetry::SendButtonClickEvent("NSShareResultCallback", "OnShareCompleted", body.dump());
}

void UnlimitSceneResultUI::Share(const std::string& filePath) {
  std::error_code ec;
  // The error_code overload reports a failed check as false instead of throwing. The path only
  // decides whether to go on; the folder opened is built from the data path, the user id and
  // shareFloder.
  if (filePath.empty() || !std::filesystem::exists(filePath, ec)) return;
  const uint32_t uid = GameController::manager ? GameController::manager->userInfo.id : 0;
  Util::OpenLocalFolder((std::filesystem::path(engine::Paths::PersistentDataPath()) / std::to_string(uid) /
                         ScreenshortTool::shareFloder)
                            .string());
}

void UnlimitSceneResultUI::Hide() {
  if (evaluationBtn) evaluationBtn->SetActive(false);
  // With this cleared, HideForShare leaves the evaluation entry alone until ShowRecord sets it for
  // another record. The subscription is kept, so the next record message opens the page again.
  ShowEvaluation = false;
  if (shareWith3RdUI) shareWith3RdUI->gameObject()->SetActive(false);
  gameObject()->SetActive(false);
}

}  // namespace quorin
