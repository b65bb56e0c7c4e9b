/*
 * Builds the series page with its four sub-pages as children and keeps at most one of them active.
 * Hub messages drive it: a show message goes to ShowPage, while the two jumps load data, select
 * the series or leg in SeriesManager and then open the sub-page. The kind ShowPage recorded last
 * decides where OnBack leads. Replies arrive later, so callbacks check a weak handle before they
 * touch the page, and jumps and poster downloads also compare a counter that drops overtaken
 * answers.
 */
#include "series/pages/SeriesUI.h"
#include "foundation/DialogKit.h"
#include "engine/text/Texts.h"

#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/storage/Paths.h"
#include "engine/ui/RectTransform.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventUtil.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "shell/HubMessages.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/http/Telemetry.h"
#include "series/SeriesManager.h"
#include "series/pages/EnrolledInfoUI.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesEntranceUI.h"
#include "series/pages/SeriesRankUI.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "services/SystemCopyBuffer.h"

namespace quorin {

namespace {

// Falls back to the ordinary toast when there is no game controller or it has no full-screen
// alert.
void FullScreenToast(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  else api::ApiCall::Toast(text);
}

}  // namespace

SeriesUI* SeriesUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("SeriesUI", parent);
  go->SetActive(false);  // shown once its parts exist, so that showing it reads the list
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* p = go->AddComponent<SeriesUI>();
  auto* g = go.get();
  HomeKit::MakeImage(g, "Bg", {0, 0}, {1920, 1080}, HomeKit::HexColor("#10131C"));
  p->entranceUI = SeriesEntranceUI::Build(g);
  p->detailUI = SeriesDetailUI::Build(g);
  p->rankUI = SeriesRankUI::Build(g);
  p->enrolledInfoUI = EnrolledInfoUI::Build(g);
  p->titleText = DialogKit::MakePageTitle(g, "TitleText", Tr("Series"));
  p->backButton = DialogKit::MakeBackButton(g, "BackButton").first;
  p->backButton->onClick.AddListener([p] { p->OnBack(); });
  // The handlers hold the bare page pointer, so their tokens are kept until OnDestroy unsubscribes
  // them; a handler left behind would run on a destroyed page.
  if (auto* hub = HomeKit::Hub()) {
    p->tokens_.push_back(hub->Subscribe<ShowSeriesPage>([p](const ShowSeriesPage& m) { p->ShowPage(m.type); }));
    p->tokens_.push_back(hub->Subscribe<ShareRuzoR>([p](const ShareRuzoR& m) {
      auto* sm = SeriesManager::Instance();
      p->OnShareClick(sm->selectedEntranceEventInfo ? sm->selectedEntranceEventInfo->mid : 0, m.message);
    }));
    p->tokens_.push_back(
        hub->Subscribe<JumpToSeriesDetailListUI>([p](const JumpToSeriesDetailListUI& m) { p->JumpToList(m.seriesId); }));
    p->tokens_.push_back(
        hub->Subscribe<JumpToSeriesDetailInfoUI>([p](const JumpToSeriesDetailInfoUI& m) { p->JumpToLeg(m.cid, m.pid); }));
  }
  instance = p;
  return p;
}

void SeriesUI::OnDestroy() {
  if (auto* hub = HomeKit::Hub())
    for (auto& t : tokens_)
      if (t) hub->Unsubscribe(t);
  tokens_.clear();
  // Cleared only if it still points here, so destroying an old page does not wipe out a newer
  // one's pointer.
  if (instance == this) instance = nullptr;
}

void SeriesUI::OnEnable() {
  if (!entranceUI) return;
  entranceUI->gameObject()->SetActive(true);
  detailUI->gameObject()->SetActive(false);
  rankUI->gameObject()->SetActive(false);
  enrolledInfoUI->gameObject()->SetActive(false);
  titleText->text = Tr("Series");
  // `this` may be used in the reply only while the handle lives. The handle covers destruction,
  // not hiding: a page merely hidden still fills its entrance list.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetEntranceData([this, alive] {
    if (alive.expired()) return;
    entranceUI->DownLoadImage();
    entranceUI->SetContent();
    entranceUI->ScrollZero();
  });
}

void SeriesUI::OnDisable() {
  // A poster download belongs to the page: hiding the page drops its answer.
  ++download_;
}

void SeriesUI::ShowPage(int type) {
  if (!entranceUI) return;
  pageType = static_cast<SerisePageType>(type);
  entranceUI->gameObject()->SetActive(type == 0);
  // Puts the detail page back on its list kind, because OnBack reads that kind when it leaves the
  // ranks.
  if (type == 0) detailUI->SetType(static_cast<int>(SerisePageType::DetailListUI));
  enrolledInfoUI->gameObject()->SetActive(type == 5);
  if (type == 3 || type == 4) {
    rankUI->SetType(type);
    rankUI->gameObject()->SetActive(false);  // each show runs the ranks page's show sequence
    rankUI->gameObject()->SetActive(true);
    detailUI->gameObject()->SetActive(false);
  } else {
    // A jump to a leg opens its panel, the leg list its list.
    if (type == 1 || type == 2) {
      // An active detail page of the other kind is switched off first, so that the activation
      // below shows it afresh: going from 2 to 1 restarts it, while 2 to 2 leaves it on.
      if (detailUI->gameObject()->activeSelf() && detailUI->GetSerisePageType() != type) detailUI->gameObject()->SetActive(false);
      detailUI->SetType(type);
    }
    detailUI->gameObject()->SetActive(type == 1 || type == 2);
    rankUI->gameObject()->SetActive(false);
  }
  auto* sm = SeriesManager::Instance();
  // The title comes from the current selection, so the series or leg must be selected before its
  // ranks are shown; without one the general title stays.
  if (type == 3 && sm->selectedEntranceEventInfo) {
    titleText->text = sm->selectedEntranceEventInfo->name;
  } else if (type == 4 && sm->selectedSeriesEventInfo) {
    titleText->text = Util::GetLimitNumString(titleText, sm->selectedSeriesEventInfo->name, 698);
  } else {
    titleText->text = Tr("Series");
  }
}

// Goes one level up. With the detail page on kind 1, ranks of kind 4 lead back to 1, then to 0,
// and the next click leaves the page.
void SeriesUI::OnBack() {
  if (seriesPageHooks.closeRaceInformation) seriesPageHooks.closeRaceInformation();
  if (auto* cam = engine::GameObject::FindObject("Camera_00")) cam->transform().SetLocalRotation(engine::Quaternion::Identity());
  switch (static_cast<int>(pageType)) {
    case 1:
    case 2: ShowPage(0); break;
    case 3:
    case 4:
      // ShowPage sets no detail kind for 3 and 4, so the detail page still holds the one it had
      // before the ranks opened.
      ShowPage(detailUI->GetSerisePageType());
      if (seriesPageHooks.showOwnRiderModel) seriesPageHooks.showOwnRiderModel();
      break;
    case 5: ShowPage(2); break;
    default:
      if (UIManager::instance)
        UIManager::instance->HidePage(UIPageType::SeriesUI, [] { HomeKit::Publish(HomepageUIMessage{}); });
      else
        gameObject()->SetActive(false);
      break;
  }
}

// Opens the series the way a click on its entrance entry does. A `mid` that is not in the list
// does nothing.
void SeriesUI::JumpToList(int mid) {
  const int jump = ++jump_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetEntranceData([this, alive, jump, mid] {
    if (alive.expired() || jump != jump_) return;
    auto* sm = SeriesManager::Instance();
    // The loop runs on a copy, so `s` stays valid even if Select or ItemClick changes the
    // manager's list.
    const std::vector<SeriesEntranceInfo> list = sm->seriesEntranceInfoList;
    for (const auto& s : list)
      if (s.mid == mid) {
        sm->Select(s);
        entranceUI->ItemClick(s);
      }
  });
}

// Chains two requests: the entrance list to find the series, then its details to find the leg. The
// jump number is checked after both, since a newer jump can start during either.
void SeriesUI::JumpToLeg(int cid, int pid) {
  const int jump = ++jump_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetEntranceData([this, alive, jump, cid, pid] {
    if (alive.expired() || jump != jump_) return;
    auto* sm = SeriesManager::Instance();
    // Points into the manager's list, so it is used at once; the next callback looks the series up
    // again by `cid`.
    const SeriesEntranceInfo* found = nullptr;
    for (const auto& s : sm->seriesEntranceInfoList)
      if (s.mid == cid) {
        found = &s;
        break;
      }
    if (!found) return FullScreenToast(Tr("该系列赛不存在"));
    // GetDetailData is given no series id, so the selection has to come first.
    sm->Select(*found);
    sm->GetDetailData([this, alive, jump, cid, pid] {
      if (alive.expired() || jump != jump_) return;
      auto* store = SeriesManager::Instance();
      auto it = store->SeriesDetailInfoDic.find(cid);
      if (it == store->SeriesDetailInfoDic.end()) return;
      SeriesLegPtr leg = SeriesManager::GetSeriesEventInfo(it->second, pid);
      if (!leg) return FullScreenToast(Tr("该系列赛不包含此比赛"));
      store->Select(leg);
      // Published a frame later, outside this reply and with the leg already selected. The lambda
      // captures nothing, so it does not depend on the page still existing.
      Util::DelayFrameForTask(1, [] { HomeKit::Publish(ShowSeriesPage(SerisePageType::DetailInfoUI)); });
    });
  });
}

std::string SeriesUI::PosterFileName(const std::string& posterUrl) { return MatchDetailUI::PosterFileName(posterUrl); }

// Returns without a message when the address or file name is empty or there is no game controller.
// For rider 42 and a file a.png the target is 42/a.png under the persistent data path.
void SeriesUI::OnShareClick(int id, const std::string& posterImg) {
  auto* gc = GameController::manager;
  const std::string file = PosterFileName(posterImg);
  if (posterImg.empty() || file.empty() || !gc) return;
  const auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / std::to_string(gc->userInfo.id);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / file).string();
  // Removes an earlier download of the same name, so the path cannot hold an old poster if this
  // one fails. A file that does not exist is no error here.
  std::filesystem::remove(path, ec);
  lastPosterPath = path;
  if (gc->loadingUI) gc->loadingUI->ShowWithText(Tr("Downloading"), 0);
  engine::WebRequest::Request req;
  req.url = posterImg;  // no token: the poster may live on any host
  req.downloadPath = path;
  // If this share gets 1, a second share or hiding the page makes the counter 2, and the answer to
  // 1 is dropped.
  const uint64_t mine = ++download_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  engine::WebRequest::Send(req, [this, alive, mine, path, posterImg, id](const engine::WebRequest::Response& r) {
    // Comes before the check, so a dropped answer still ends the overlay.
    api::ApiCall::HideOverlay();
    if (alive.expired() || mine != download_) return;
    if (!r.Ok()) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      engine::Log::Warning("[Series] poster download failed: ", r.error.empty() ? std::to_string(r.status) : r.error);
      return FullScreenToast(Tr("Download fail"));
    }
    auto completed = [](const std::string& channel) {
      Telemetry::SendButtonClickEvent("NSShareResultCallback", "OnShareCompleted",
                                      nlohmann::json({{"ui", "SeriesUI"}, {"channel", channel}}).dump());
    };
    if (seriesPageHooks.shareFile) seriesPageHooks.shareFile(path, completed);
    // Logged once the poster has arrived, without waiting for `completed`, which reports the
    // chosen channel separately.
    EventUtil::PostShareLog(id, posterImg);
  });
}

}  // namespace quorin
