// The leg panel's way into the ride: the start button's caption and state, the press (the
// access check and the entry for an enrolled rider, enrolment otherwise), the spectator press
// with its lock, and the check and download of a downloadable map the leg runs on.
#include <cstdio>

#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "foundation/DateUtils.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "net/realtime/NetManager.h"
#include "series/SeriesLegEntry.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/assets/AddressableManager.h"

namespace quorin {

namespace {

// Milliseconds: StartButtonState compares this with enrolment times it has multiplied by 1000.
// NetManager's clock is only the fallback for when there is no NetworkController.
int64_t ServerNowMs() {
  if (auto* net = NetworkController::manager) return net->GetServerTime();
  return NetManager::GetTime();
}

// The selected leg's downloadable map record, or none.
AddressableMapInfo* LegMap(const api::SeriesEventInfo& leg) {
  AddressableManager* am = AddressableManager::Instance();
  // Null means there is nothing to download, and CheckMap then treats the map as ready. The
  // pointer reaches into mapInfoDic, so code that suspends should look the record up again by id,
  // as the coroutine in CheckMap does.
  if (!am || !SceneFlow::IsZudadMap(static_cast<uint32_t>(leg.map_id))) return nullptr;
  auto it = am->mapInfoDic.find(leg.map_id);
  return it == am->mapInfoDic.end() ? nullptr : &it->second;
}

void Dialog(const std::string& text) {
  if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert)
    gc->infoConfirmAlert->ShowWithText("Tips", text, {}, {}, "YES", "NO", ConfirmAlertType::Single);
}

}  // namespace

// Works from its arguments alone, so the same leg, series, time and download flag give the same
// answer. An enrolled rider's button follows the leg's status; for anyone else the enrolment
// window decides, unless the leg is over.
SeriesDetailUI::StartState SeriesDetailUI::StartButtonState(const api::SeriesEventInfo& leg,
                                                            const SeriesDetailInfo& series, int64_t nowMs,
                                                            bool downloadOver) {
  const std::string enter = Tr(leg.type == 1 ? "Access to the competition" : "START RIDING");
  if (leg.enrolled) {
    switch (leg.status) {
      case 3: return {Tr("The game is over"), false};
      // Status 1 and 2 share a caption; only status 2 can be pressed, and then only once the map
      // is there.
      case 2: return {enter, downloadOver};
      case 1: return {enter, false};
      // The empty caption is never drawn: UpdateStartButton returns on the third field before it
      // touches the button.
      default: return {"", false, true};
    }
  }
  // Tested before the enrolment window, so a finished leg reads as over even while enrolment is
  // still open.
  if (leg.status == 3) return {Tr("The game is over"), false};
  // The window is in seconds and nowMs in milliseconds. With a start of 1000 and an end of 2000, a
  // time of 999999 is too early, 1000000 to 1999999 can enrol, and 2000000 is closed.
  if (nowMs < series.enroll_start_at * 1000)
    return {Tr("{0}To sign up", DateTime::FromUnixMillisecondsLocal(series.enroll_start_at * 1000).ToString("yyyy.MM.dd")),
            false};
  if (nowMs < series.enroll_end_at * 1000) return {Tr(leg.type == 1 ? "Match_apply" : "sign up a contest"), downloadOver};
  return {Tr("ApplyEnd"), false};
}

void SeriesDetailUI::UpdateStartButton() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  const SeriesDetailInfo* d = SeriesManager::Instance()->CurrentDetail();
  if (!leg || !d || !startButton) return;
  const StartState s = StartButtonState(*leg, *d, ServerNowMs(), downloadOver);
  // Caption and interactable state stay as the caller left them, so what CheckMap set just before
  // is what the rider sees.
  if (s.unchanged) return;
  startText->text = s.caption;
  startButton->SetInteractable(s.interactable);
}

// The switch is the raycast flag of the button's own image, separate from SetInteractable.
// UpdateStartButton can therefore redraw the button during an entry without letting a second press
// through.
bool SeriesDetailUI::StartTouchable() const {
  auto* img = startButton ? startButton->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
  return img && img->raycastTarget;
}

void SeriesDetailUI::SetStartTouchable(bool on) {
  if (auto* img = startButton ? startButton->gameObject()->GetComponent<engine::ui::Image>() : nullptr)
    img->raycastTarget = on;
}

void SeriesDetailUI::OnStartPress() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  if (!leg) return;
  if (leg->match_from != 1) SetStartTouchable(false);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // Holds a weak handle beside `this` because an entry may end after the page is destroyed; the
  // page is touched only if the handle is still alive.
  auto done = [this, alive] {
    if (!alive.expired()) SetStartTouchable(true);
  };
  // The one branch that doesn't call done itself: it passes done to the entry, and touches stay
  // off until that calls it.
  if (leg->enrolled) return SeriesLegEntry::Enter(leg, done);
  // A rider who isn't enrolled leaves through the hooks when match_from is not 0, and gets the
  // introduction page when it is 0.
  if (leg->match_from != 0) {
    if (seriesPageHooks.tryOpenWechat) seriesPageHooks.tryOpenWechat();
    if (seriesPageHooks.openUrl) seriesPageHooks.openUrl(leg->wx_url);
    // The rider comes back to a button that takes touches again.
    return done();
  }
  OpenIntroduce();
  done();
}

void SeriesDetailUI::OnObserverClick(SeriesLegPtr leg) {
  if (!leg) return;
  const int64_t nowS = NetManager::GetTime() / 1000;
  // With waitTime at 8, a press accepted at second 100 blocks one at 107 (8 > 7) and lets one at
  // 108 through. An ignored press doesn't extend the lock, but an accepted one that ends in a
  // dialog does start it.
  if (waitTime > static_cast<float>(nowS - startBtnTimestamp)) return;
  startBtnTimestamp = nowS;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // Captures the leg and not the page, so it can run after the map check has suspended. The status
  // is read when it runs, not when the button was pressed.
  auto rest = [leg] {
    if (leg->status == 1) return Dialog(Tr("The game hasn't started yet"));
    if (leg->status == 3) return Dialog(Tr("EventEnd"));
    if (leg->type == 1) {
      if (seriesPageHooks.watchEvent) seriesPageHooks.watchEvent(static_cast<int>(leg->eid), {});
    } else if (seriesPageHooks.watchCompetition) {
      seriesPageHooks.watchCompetition(leg, {});
    }
  };
  AddressableMapInfo* map = LegMap(*leg);
  if (!map || map->mapLabel.empty()) return rest();
  if (map->downloadState == DownloadState::Downloading) return Dialog(Tr("please downlaod map"));
  // The lambda has no captures and takes everything as parameters: those are copied into the
  // coroutine's frame, while the closure itself is gone after this statement and captures would
  // dangle after the first suspension.
  StartCoroutine([](std::string label, std::weak_ptr<engine::GameObject> alive,
                    std::function<void()> rest) -> engine::Task<void> {
    AddressableManager* am = AddressableManager::Instance();
    const bool needed = am ? co_await am->IsNeedDownloadMap(label) : false;
    if (alive.expired()) co_return;
    if (needed) co_return Dialog(Tr("please downlaod map"));
    rest();
  }(map->mapLabel, alive, rest));
}

// Ends in one of three ways: no map to fetch, so the start button is ready at once; a download
// already running, which the page joins; or a question to the asset manager, with the start button
// locked until the answer.
void SeriesDetailUI::CheckMap() {
  downloadMapBtn->gameObject()->SetActive(false);
  downloadingPercent->SetFillAmount(0);
  downloadPercent->gameObject()->SetActive(false);
  downloadPercent->text = "";
  startButton->SetInteractable(false);
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  AddressableMapInfo* map = leg ? LegMap(*leg) : nullptr;
  // Raised before the early returns, so a leg without a map also outdates an earlier question. If
  // leg A asked as 4 and leg B is now 5, A's answer finds 4 != 5 and is dropped.
  const uint64_t mine = ++mapCheck_;
  if (!map || map->mapLabel.empty()) {
    downloadOver = true;
    // Matters only for a status that UpdateStartButton leaves alone; otherwise the call below sets
    // the state again.
    startButton->SetInteractable(true);
    DrawTeam();
    return UpdateStartButton();
  }
  if (map->downloadState == DownloadState::Downloading) {
    // Joins the running download; the same three handlers are registered in DownloadMap when the
    // rider starts one here.
    AddressableManager::AddDowwnloadingMapHandle(this, [this] { OnMapDownloading(); });
    AddressableManager::AddDownloadMapCompleteHandle(this, [this] { OnMapDownloadFinish(); });
    AddressableManager::AddDownloadMapCancelHandle(this, [this] { OnMapDownloadCancel(); });
    downloadOver = false;
    inDownloading = true;
    OnMapDownloading();
    DrawTeam();
    return UpdateStartButton();
  }
  // Stays false until the answer arrives, which keeps both riding and enrolling locked.
  downloadOver = false;
  DrawTeam();
  UpdateStartButton();
  const int32_t mapId = leg->map_id;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  StartCoroutine([](SeriesDetailUI* self, std::weak_ptr<engine::GameObject> alive, uint64_t mine, int32_t mapId,
                    std::string label) -> engine::Task<void> {
    AddressableManager* am = AddressableManager::Instance();
    if (!am) co_return;
    const bool needed = co_await am->IsNeedDownloadMap(label);
    // The record belongs to the map and not to the page, so it is updated even if the page is gone
    // or shows another leg. A download that began during the wait keeps its state.
    if (auto it = am->mapInfoDic.find(mapId); it != am->mapInfoDic.end() &&
                                              it->second.downloadState != DownloadState::Downloading)
      it->second.downloadState = needed ? DownloadState::Default : DownloadState::Downloaded;
    // An answer for a leg drawn before the current one changes nothing here.
    if (alive.expired() || mine != self->mapCheck_ || self->inDownloading) co_return;
    self->downloadOver = !needed;
    self->downloadMapBtn->gameObject()->SetActive(needed);
    self->downloadMapBtn->SetInteractable(needed);
    for (auto* c : self->downloadBtnChilds) c->SetActive(true);
    self->UpdateStartButton();
  }(this, alive, mine, mapId, map->mapLabel));
}

void SeriesDetailUI::DownloadMap() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  auto* gc = GameController::manager;
  AddressableManager* am = AddressableManager::Instance();
  if (!leg || !gc || !gc->infoConfirmAlert || !am) return;
  // A size of 5242880 gives 5120, then 5, and with the added 1 the dialog shows "6.00".
  const double mb = static_cast<double>(am->GetSizeByMapId(leg->map_id) / 1024) / 1024 + 1;
  char size[32];
  std::snprintf(size, sizeof size, "%.2f", mb);
  const std::string text = Tr("downloadSizeTip", size);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  gc->infoConfirmAlert->ShowWithText(
      Tr("reminder"), text,
      [this, alive, leg] {
        if (alive.expired()) return;
        for (auto* c : downloadBtnChilds) c->SetActive(false);
        downloadMapBtn->gameObject()->SetActive(true);
        downloadingPercent->SetFillAmount(0);
        downloadPercent->text = Tr("下载{0}%...", 0);
        downloadPercent->gameObject()->SetActive(true);
        downloadMapBtn->SetInteractable(false);
        // Registered before StartDownloadMap, so that an event raised during that call already
        // finds its handler.
        AddressableManager::AddDowwnloadingMapHandle(this, [this] { OnMapDownloading(); });
        AddressableManager::AddDownloadMapCompleteHandle(this, [this] { OnMapDownloadFinish(); });
        AddressableManager::AddDownloadMapCancelHandle(this, [this] { OnMapDownloadCancel(); });
        if (AddressableMapInfo* map = LegMap(*leg))
          if (AddressableManager* m = AddressableManager::Instance()) m->StartDownloadMap(map->mapLabel);
      },
      [this, alive] {
        // Declining puts the button back as an offer, so the rider can ask again.
        if (alive.expired()) return;
        for (auto* c : downloadBtnChilds) c->SetActive(true);
        downloadMapBtn->gameObject()->SetActive(true);
        downloadPercent->text = "";
        downloadPercent->gameObject()->SetActive(false);
        downloadMapBtn->SetInteractable(true);
      },
      Tr("startdownload"), Tr("Cancel Download"), ConfirmAlertType::Double);
}

// The event carries no data, so progress is read from the selected leg's map record. Both flags
// are refreshed even when the download has stopped and nothing is drawn.
void SeriesDetailUI::OnMapDownloading() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  AddressableMapInfo* map = leg ? LegMap(*leg) : nullptr;
  if (!map) return;
  inDownloading = map->downloadState == DownloadState::Downloading;
  downloadOver = map->downloadState == DownloadState::Downloaded;
  if (!inDownloading) return;
  downloadMapBtn->SetInteractable(false);
  for (auto* c : downloadBtnChilds) c->SetActive(false);
  downloadPercent->gameObject()->SetActive(true);
  // Rounds to the nearest whole number: 0.456 becomes 46.1 and is cut to 46. The fill below takes
  // the exact fraction.
  downloadPercent->text = Tr("下载{0}%...", static_cast<int>(map->percent * 100 + 0.5f));
  downloadingPercent->SetFillAmount(map->percent);
  downloadMapBtn->gameObject()->SetActive(inDownloading);
}

void SeriesDetailUI::OnMapDownloadFinish() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  AddressableMapInfo* map = leg ? LegMap(*leg) : nullptr;
  if (!map) return;
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(Tr("mapDownloaded"));
  inDownloading = false;
  // Taken from the record rather than assumed from the event, and set before UpdateStartButton,
  // which reads it.
  downloadOver = map->downloadState == DownloadState::Downloaded;
  UpdateStartButton();
  downloadMapBtn->gameObject()->SetActive(false);
}

// Turns the progress display back into a download offer. The start button is redrawn last, once
// downloadOver is current.
void SeriesDetailUI::OnMapDownloadCancel() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  AddressableMapInfo* map = leg ? LegMap(*leg) : nullptr;
  if (!map) return;
  inDownloading = false;
  downloadMapBtn->gameObject()->SetActive(true);
  downloadOver = map->downloadState == DownloadState::Downloaded;
  downloadMapBtn->SetInteractable(true);
  for (auto* c : downloadBtnChilds) c->SetActive(true);
  downloadPercent->gameObject()->SetActive(false);
  downloadPercent->text = " ";
  downloadingPercent->SetFillAmount(0);
  UpdateStartButton();
}

}  // namespace quorin
