// The map download of the event page: races on downloadable maps keep the join button disabled
// until the map is on the device; the page offers the download with its size, follows a running
// download (also one started elsewhere) and judges every report by the selected race's own map.
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/assets/AddressableManager.h"

namespace quorin {

namespace {

// The range is inclusive at both ends: ids 600 and 699 count as downloadable, 599 and 700 do not.
// CheckMapState treats a race outside it as ready at once.
bool Downloadable(const EventInfo& e) { return e.map_id >= 600 && e.map_id <= 699; }

// The selected race's map record, when the race is on a downloadable map the manager knows.
AddressableMapInfo* SelectedMap() {
  EventManager* em = EventManager::Instance();
  AddressableManager* am = AddressableManager::Instance();
  // Null covers each gap alike: no store, no selection, no manager or a map id outside the range.
  // A caller that gets a record may therefore use the store and its selectedInfo without testing
  // them again, as OnMapDownloading does.
  if (!em || !em->selectedInfo || !am || !Downloadable(*em->selectedInfo)) return nullptr;
  auto it = am->mapInfoDic.find(static_cast<int32_t>(em->selectedInfo->map_id));
  return it == am->mapInfoDic.end() ? nullptr : &it->second;
}

}  // namespace

std::string MatchDetailUI::MapSizeText(int64_t bytes) {
  // The integer division drops a partial KiB, and the added 1 keeps the text from showing less
  // than one megabyte: 1,572,864 bytes give 1536 KiB, then 1.5 + 1, so "2.50"; 500 bytes give
  // "1.00".
  const double mb = static_cast<double>(bytes / 1024) * (1.0 / 1024) + 1;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", mb);
  return buf;
}

std::string MatchDetailUI::ProgressText(float percent) {
  // percent is a fraction from 0 to 1, rounded to the nearest whole number once multiplied: 0.456
  // shows 46, and 0.996 shows 100 although the last part is still to come.
  return Tr("下载{0}%...", static_cast<long long>(std::lround(percent * 100.0)));
}

// Puts the download widgets back to blank first, then settles on one of three outcomes: no
// download needed, a running download joined, or a question to the manager whose answer arrives
// later.
void MatchDetailUI::CheckMapState(const EventInfo& e) {
  auto setWidth = [this](float w) { SetJoinWidth(w); };
  downloadPercent->gameObject()->SetActive(false);
  downloadPercent->text = "";
  downloadingPercent->SetFillAmount(0);
  downloadMapBtn->gameObject()->SetActive(false);
  AddressableManager* am = AddressableManager::Instance();
  std::string label;
  if (am)
    if (auto it = am->mapInfoDic.find(static_cast<int32_t>(e.map_id)); it != am->mapInfoDic.end())
      label = it->second.mapLabel;
  // An empty label also stands for a map the manager does not know, or for a missing manager; the
  // race then counts as ready. Past this test am is not null and the dictionary holds the id, so
  // the lookup by [] below inserts nothing.
  if (!Downloadable(e) || label.empty()) {
    downloadOver = true;
    setWidth(180);
    return;
  }
  if (am->mapInfoDic[static_cast<int32_t>(e.map_id)].downloadState == DownloadState::Downloading) {
    HandleDownloadEvent();  // joins the running download (the handlers only; it runs already)
    downloadOver = false;
    inDownloading = true;
    OnMapDownloading();
    return;
  }
  downloadOver = false;
  const int eid = e.eid;
  const int32_t mapId = static_cast<int32_t>(e.map_id);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // The lambda captures nothing and takes its values as parameters: parameters are copied into the
  // coroutine's frame, while captures would die with the temporary lambda once the coroutine is
  // suspended.
  StartCoroutine([](MatchDetailUI* self, std::weak_ptr<engine::GameObject> alive, int eid, int32_t mapId,
                    std::string label, std::function<void(float)> width) -> engine::Task<void> {
    AddressableManager* m = AddressableManager::Instance();
    if (!m) co_return;
    const bool needed = co_await m->IsNeedDownloadMap(label);
    if (alive.expired()) co_return;
    // Looked up again by id after the wait. The answer is recorded for the map even if the
    // selection has moved on, but a download begun meanwhile keeps its Downloading state.
    if (auto it = m->mapInfoDic.find(mapId); it != m->mapInfoDic.end() &&
                                             it->second.downloadState != DownloadState::Downloading)
      it->second.downloadState = needed ? DownloadState::Default : DownloadState::Downloaded;
    // The question may outlive the selection: another race's answer changes nothing here.
    EventManager* em = EventManager::Instance();
    if (!em || !em->selectedInfo || em->selectedInfo->eid != eid || self->inDownloading) co_return;
    if (needed) {
      self->downloadOver = false;
      width(150);
      self->downloadMapBtn->gameObject()->SetActive(self->inDetailPage);
      self->downloadMapBtn->SetInteractable(true);
      for (auto* c : self->downloadBtnChilds) c->SetActive(true);
    } else {
      self->downloadOver = true;
      self->downloadMapBtn->gameObject()->SetActive(false);
      width(180);
    }
  }(this, alive, eid, mapId, label, setWidth));
}

void MatchDetailUI::DownloadMap() {
  downloadingPercent->SetFillAmount(0);
  EventManager* em = EventManager::Instance();
  AddressableManager* am = AddressableManager::Instance();
  if (!em || !em->selectedInfo || !am) return;
  const std::string size = MapSizeText(am->GetSizeByMapId(static_cast<int32_t>(em->selectedInfo->map_id)));
  std::string text = Tr("downloadSizeTip");
  // Only the first {0} is replaced, three characters long; a translation without the placeholder
  // gets the size appended after a space instead.
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, size);
  else text += " " + size;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  MatchDetailPopup(
      text, true, Tr("startdownload"), Tr("Cancel Download"),
      [this, alive] {
        if (alive.expired()) return;
        for (auto* c : downloadBtnChilds) c->SetActive(false);
        downloadMapBtn->gameObject()->SetActive(true);
        downloadMapBtn->SetInteractable(false);
        downloadPercent->text = ProgressText(0);
        downloadPercent->gameObject()->SetActive(true);
        downloadingPercent->SetFillAmount(0);
        // Registered before the start, so that the first report of this download already finds its
        // handlers.
        HandleDownloadEvent();
        // The map is looked up anew, since the selection may have changed while the dialog was
        // open.
        if (AddressableMapInfo* map = SelectedMap())
          if (AddressableManager* m = AddressableManager::Instance()) m->StartDownloadMap(map->mapLabel);
      },
      [this, alive] {
        if (alive.expired()) return;
        for (auto* c : downloadBtnChilds) c->SetActive(true);
        downloadMapBtn->gameObject()->SetActive(true);
        downloadMapBtn->SetInteractable(true);
        downloadPercent->text = "";
        downloadPercent->gameObject()->SetActive(false);
      });
}

void MatchDetailUI::HandleDownloadEvent() {
  // One registration per page (the owner key); the page's destruction removes them.
  AddressableManager::AddDowwnloadingMapHandle(this, [this] { OnMapDownloading(); });
  AddressableManager::AddDownloadMapCompleteHandle(this, [this] { OnMapDownloadFinish(); });
  AddressableManager::AddDownloadMapCancelHandle(this, [this] { OnMapDownloadCancel(); });
}

void MatchDetailUI::OnMapDownloading() {
  AddressableMapInfo* map = SelectedMap();
  if (!map) return;
  // Reports carry no map id, so each is answered from the selected race's record. With a race on
  // map 601 selected while 602 downloads, both flags follow 601 and the widgets stay as they are.
  inDownloading = map->downloadState == DownloadState::Downloading;
  downloadOver = map->downloadState == DownloadState::Downloaded;
  if (!inDownloading) return;
  downloadMapBtn->SetInteractable(false);
  for (auto* c : downloadBtnChilds) c->SetActive(false);
  downloadPercent->gameObject()->SetActive(true);
  downloadPercent->text = ProgressText(map->percent);
  downloadingPercent->SetFillAmount(map->percent);
  EventManager* em = EventManager::Instance();
  downloadMapBtn->gameObject()->SetActive(inDetailPage && em->selectedInfo->IsMatchType());
  SetJoinWidth(150);
}

void MatchDetailUI::SetJoinWidth(float w) {
  joinBtnWidth = w;
  // The caption narrows with its button (it stays centred on it).
  for (engine::GameObject* go : {joinBtn->gameObject(), joinText->gameObject()})
    if (auto* rt = go->GetComponent<engine::ui::RectTransform>()) rt->sizeDelta.x = w;
}

void MatchDetailUI::OnMapDownloadFinish() {
  AddressableMapInfo* map = SelectedMap();
  if (!map || map->downloadState != DownloadState::Downloaded) return;
  downloadMapBtn->gameObject()->SetActive(false);
  // The progress line goes with its download: a map that is here is not "Downloading 100%".
  downloadPercent->text = "";
  downloadPercent->gameObject()->SetActive(false);
  SetJoinWidth(180);
  downloadOver = true;
  inDownloading = false;
}

void MatchDetailUI::OnMapDownloadCancel() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo || !Downloadable(*em->selectedInfo)) return;
  AddressableMapInfo* map = SelectedMap();
  inDownloading = false;
  downloadMapBtn->gameObject()->SetActive(true);
  // map is null when the manager has no record for the id; the race then stays not ready.
  downloadOver = map && map->downloadState == DownloadState::Downloaded;
  for (auto* c : downloadBtnChilds) c->SetActive(true);
  downloadPercent->text = "";
  downloadPercent->gameObject()->SetActive(false);
  downloadMapBtn->SetInteractable(true);
  downloadingPercent->SetFillAmount(0);
}

}  // namespace quorin
