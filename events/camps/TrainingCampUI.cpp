/*
 * Runs the camp page: a shell that shows one of three views, and the entrance list that feeds it.
 * Enabling the entrance view requests the camp list; a click on a row has the store load that
 * camp, after which the view publishes hub messages for the animation, the view switch and the
 * records. The shell subscribes to those messages, so the list never calls the shell's views
 * directly. Both sides read the TrainingCampManager store, which must have taken in a reply before
 * its records are used. A jump to a camp from elsewhere takes the same click path once the list
 * request has been answered.
 */
#include "events/camps/TrainingCampUI.h"

#include <memory>

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "events/camps/CampAnimations.h"
#include "events/camps/TrainingCampDetailUI.h"
#include "events/camps/TrainingCampManager.h"
#include "events/camps/TrainingCampRankUI.h"
#include "foundation/UtilColor.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "home/HomeMessages.h"
#include "net/api/ApiCall.h"
#include "net/http/RequestUrl.h"
#include "net/pictures/ImageCache.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin {

using DialogKit::MakeButton;
using DialogKit::MakeImage;
using DialogKit::MakeRect;
using DialogKit::MakeText;

// Set in Build and cleared in OnDestroy, so it is null while no page exists.
TrainingCampUI* TrainingCampUI::instance = nullptr;

namespace {

MessageHub* Hub() { return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr; }

// Without a GameController there is no hub, and the message is dropped silently.
template <typename T>
void Publish(const T& m) {
  if (MessageHub* hub = Hub()) hub->Publish(m);
}

engine::ui::Toggle* MakeTab(engine::GameObject* parent, const char* name, engine::Vector2 pos, const std::string& label) {
  auto* go = MakeRect(parent, name, pos, {200, 56});
  go->AddComponent<engine::ui::Image>()->color = {53 / 255.f, 59 / 255.f, 76 / 255.f, 1};
  auto* t = go->AddComponent<engine::ui::Toggle>();
  MakeText(go, "Label", {0, 0}, {200, 56}, label, 22);
  return t;
}

}  // namespace

// --- the entrance row ---

TrainingCampEntranceItem* TrainingCampEntranceItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "TrainingCampEntranceItem", {0, 0}, {1400, 220});
  auto* row = go->AddComponent<TrainingCampEntranceItem>();
  row->showImage = MakeImage(go, "showImage", {-520, 0}, {340, 200});
  row->nameText = MakeText(go, "nameText", {-100, 60}, {420, 50}, "", 26);  // the name on top
  auto* clock = MakeImage(go, "timeIcon", {-300, 0}, {24, 24});
  clock->sprite = "Icon/Clock";
  row->timeIcon = clock->gameObject();
  row->timeText = MakeText(go, "timeText", {-100, 0}, {360, 40}, "", 20);
  row->enrollNumText = MakeText(go, "enrollNumText", {-100, -60}, {360, 40}, "", 20);
  row->statusImage = MakeImage(go, "statusImage", {-620, -80}, {120, 40});
  // A child of the badge image, so switching the image off hides the text too. SetContent and
  // Clear rely on this and toggle only the image.
  row->statusText = MakeText(row->statusImage->gameObject(), "statusText", {0, 0}, {120, 40}, "", 18);
  auto [btn, label] = MakeButton(go, "clickButton", {520, 0}, {220, 64}, "");
  row->clickButton = btn;
  row->clickText = label;
  return row;
}

// Rows are recycled, so every visible part is set again here, including what Clear switched off. A
// null camp ends in Clear.
void TrainingCampEntranceItem::SetContent(const CampEntrancePtr& camp, Util::NoneParamFunction callback) {
  if (!camp) return Clear();
  const auto onGoing = static_cast<int32_t>(CampEntranceInfoStatus::onGoing);
  const auto willOpen = static_cast<int32_t>(CampEntranceInfoStatus::willOpen);
  // The placeholder replaces the cover of the camp shown before; it stays when this camp has no
  // cover.
  showImage->sprite = defaultBg;
  info = camp;
  // A camp with status willOpen gets a disabled button with the waiting text and no badge. Every
  // other status gets an active button and a badge.
  clickButton->SetInteractable(camp->status != willOpen);
  clickText->SetText((camp->status == willOpen ? Tr("Waiting for camp") : Tr("View schedule")));
  statusImage->gameObject()->SetActive(camp->status != willOpen);
  // Every status other than onGoing gives the ended text, willOpen included, but there the badge
  // is hidden.
  statusText->SetText((camp->status == onGoing ? Tr("Ongoing") : Tr("EventEnd")));
  if (!camp->cover.empty()) {
    ImageCache::downloadImageQueue.push_back({camp->cover, ImageTarget::Of(showImage), {}});
    ImageCache::StartDownload();
  }
  nameText->SetText(Util::GetLimitNumString(nameText, camp->name, 343));
  enrollNumText->SetText(std::to_string(camp->student_num) + Tr("People participate"));
  timeText->SetText(Tr("{0}～{1}", CampDate(camp->start_at, "yyyy.MM.dd"), CampDate(camp->end_at, "yyyy.MM.dd")));
  // Must be set before the text colour, which is chosen for legibility against this background.
  statusImage->color = camp->status == onGoing ? jinxingzhongImgColor : yijieshuImgColor;
  statusText->color = Util::ReadableOn(camp->status == onGoing ? jinxingzhongColor : yijieshuColor, statusImage->color);
  // The designed caption colour where it reads on the button's plate as a list row's text
  // must, else the ink that does.
  const engine::Color caption = camp->status == willOpen ? dengdaikaiyingColor : chakanjihuaColor;
  auto* plate = clickButton->gameObject()->GetComponent<engine::ui::Image>();
  clickText->color = plate ? Util::ReadableOn(caption, plate->color, Util::kRowContrast) : caption;
  // Drops the click of the camp this row showed before, so one click opens one camp.
  clickButton->onClick.RemoveAllListeners();
  clickButton->onClick.AddListener([callback] {
    if (callback) callback();
  });
  // Both dates are needed for a range. If either is 0, the text formatted above is hidden together
  // with its clock icon.
  const bool dated = camp->start_at != 0 && camp->end_at != 0;
  timeText->gameObject()->SetActive(dated);
  timeIcon->SetActive(dated);
}

// Undoes what SetContent sets, so that nothing of the former camp stays visible or clickable.
// statusText needs no reset because its badge is hidden.
void TrainingCampEntranceItem::Clear() {
  info.reset();
  showImage->sprite = defaultBg;
  for (auto* t : {nameText, timeText, enrollNumText, clickText}) t->SetText("");
  statusImage->gameObject()->SetActive(false);
  timeText->gameObject()->SetActive(false);
  timeIcon->SetActive(false);
  clickButton->onClick.RemoveAllListeners();
  clickButton->SetInteractable(false);
}

// --- the entrance view ---

TrainingCampEntranceUI* TrainingCampEntranceUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "TrainingCampEntranceUI", {0, -60}, {1500, 900});
  auto* ui = go->AddComponent<TrainingCampEntranceUI>();
  auto* view = MakeRect(go, "Scroll View", {0, 0}, {1500, 900});
  ui->content = engine::GameObject::Create("Content", view).get();
  auto* crt = engine::ui::RectTransform::Of(ui->content);
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->content = crt;
  scroll->horizontal = false;
  ui->item = TrainingCampEntranceItem::Build(go)->gameObject();
  // This row is only the hidden template; the rows on show come from rowBuilder.
  ui->item->SetActive(false);
  ui->superScrollView = view->AddComponent<RecyclingScrollView>();
  ui->superScrollView->itemPrefab = ui->item;
  ui->superScrollView->space = 20;
  ui->superScrollView->rowBuilder = [](engine::GameObject* p) { return TrainingCampEntranceItem::Build(p)->gameObject(); };
  ui->superScrollView->SetUpdateItemFunc([ui](engine::GameObject* row, int index) { ui->UpdateItemMethod(row, index); });
  // OnEnable returns early until this is set, as the component may be enabled before its scroll
  // view is wired. A view that is already active would then miss its first request, so Build calls
  // OnEnable itself.
  ui->built_ = true;
  if (go->activeInHierarchy()) ui->OnEnable();
  return ui;
}

// Each showing of the view requests the list again, also on the way back from a camp. Whether the
// reply lays out the rows anew is decided by isInit in SetContent.
void TrainingCampEntranceUI::OnEnable() {
  if (!built_) return;
  GetData([this] { SetContent(); });
}

void TrainingCampEntranceUI::OnDisable() { ImageCache::StopDownLoad(); }

// Requests may overlap, so they are counted. With two in flight, the first answer lowers pending_
// from 2 to 1 and the waiters stay queued; the second brings it to 0 and runs them. A failed
// request counts as answered too, so waiters must check for themselves whether the store has what
// they need.
void TrainingCampEntranceUI::GetData(Util::NoneParamFunction callback) {
  // Counted before the request goes out, so WhenListAnswered already queues while the call is
  // being made.
  ++pending_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // A reply the reader refuses also ends in the failure callback: counted once.
  auto done = std::make_shared<bool>(false);
  auto answered = [this, alive, done] {
    if (*done || alive.expired()) return;
    *done = true;
    if (pending_ > 0) --pending_;
    if (pending_ > 0) return;
    // The queue is moved out before it runs, so a waiter that queues another one does not change
    // the vector being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting)
      if (w) w();
  };
  api::ApiCall::Get(
      std::string(RequestUrl::getCampEntranceListUrl),
      [alive, callback, answered](const nlohmann::json& data) -> std::string {
        engine::Log::Info("[Camp] camp list: ", data.dump());
        TrainingCampManager* store = TrainingCampManager::Instance();
        // The store takes in the reply even if the view is gone by now; only the callback and the
        // waiters depend on the view.
        std::string err = store ? store->ParseEntranceData(data) : "camp list: no camp store";
        // Runs before answered(), so the list is laid out by the time the waiters look up a camp.
        // A reply the store refuses skips it.
        if (err.empty() && !alive.expired() && callback) callback();
        answered();
        return err;
      },
      [answered](int64_t code) {
        engine::Log::Warning("code : ", code);
        // After a refused reply this is the second call for the same request; the shared done flag
        // makes it do nothing.
        answered();
      });
}

// An empty `then` is accepted in both cases: it is skipped here, and in the loop in GetData if it
// was queued.
void TrainingCampEntranceUI::WhenListAnswered(Util::NoneParamFunction then) {
  if (pending_ > 0) {
    waiting_.push_back(std::move(then));
  } else if (then) {
    then();
  }
}

// isInit is cleared only when the whole page is enabled. A list reply after returning from a camp
// therefore leaves the existing layout as it was, while the rows read the newer store data
// whenever they are updated.
void TrainingCampEntranceUI::SetContent() {
  if (isInit) return;
  isInit = true;
  TrainingCampManager* store = TrainingCampManager::Instance();
  superScrollView->InitScrollViewData(store ? static_cast<int>(store->CampEntranceInfoList.size()) : 0);
}

void TrainingCampEntranceUI::UpdateItemMethod(engine::GameObject* row, int index) {
  auto* item = row ? row->GetComponent<TrainingCampEntranceItem>() : nullptr;
  if (!item) return;
  TrainingCampManager* store = TrainingCampManager::Instance();
  // The row count was fixed at layout time and the store's list may have become shorter since, so
  // an index past its end gives an empty row.
  if (!store || index < 0 || index >= static_cast<int>(store->CampEntranceInfoList.size())) return item->Clear();
  CampEntrancePtr camp = store->CampEntranceInfoList[static_cast<size_t>(index)];
  // The closure holds the camp record, not the index, so the click opens the camp the row shows
  // even if the list has changed.
  item->SetContent(camp, [this, camp] { ItemClick(camp, nullptr); });
}

// Remembers the choice in the store, then requests the detail; nothing is shown until it arrives.
// `fail` is handed on without the alive check used for success, so it must not depend on this
// view. The present callers pass nullptr or a call to a static method.
void TrainingCampEntranceUI::ItemClick(const CampEntrancePtr& info, Util::NoneParamFunction fail) {
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!store || !info) return;
  store->selectedEntranceInfo = info;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  store->GetDetailData(
      info->tc_id,
      [this, alive, info] {
        TrainingCampManager* s = TrainingCampManager::Instance();
        if (alive.expired() || !s) return;
        // The records are read from the store now, as the request has only just filled them in.
        PlayAnim(s->selfCampUserInfo, s->selfCampRankInfo, info);
        OpenDetailUI(info);
      },
      std::move(fail));
}

// Publishes at most one animation, chosen by the flags of the store's user record; the arguments
// only travel in the message. The start animation wins if both flags are set. For the end,
// is_finished picks Graduation, otherwise Finish.
void TrainingCampEntranceUI::PlayAnim(const CampUserPtr& userInfo, const CampRankPtr& rankInfo,
                                      const CampEntrancePtr& info) {
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!store || !store->selfCampUserInfo) return;
  const CampAnimState& s = store->selfCampUserInfo->animState;
  if (s.start_video_play)
    Publish(ShowCampAnimation(CampAnimationType::StartCamp, userInfo, rankInfo, info));
  else if (s.end_video_play)
    Publish(ShowCampAnimation(s.is_finished ? CampAnimationType::Graduation : CampAnimationType::Finish, userInfo,
                              rankInfo, info));
}

void TrainingCampEntranceUI::OpenDetailUI(const CampEntrancePtr& info) {
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!store || !info) return;
  // The view switch is published before the records, so the tabs and the title are set up first
  // and the views are filled afterwards.
  Publish(ShowCampPage(CampPageType::DetailInfoUI, info->name));
  CampSetContent m;
  m.selfCampUserInfo = store->selfCampUserInfo;
  m.selfCampRankInfo = store->selfCampRankInfo;
  m.selectedEntranceInfo = info;
  Publish(m);
}

void TrainingCampEntranceUI::ScrollMove(int jumpIndex) { superScrollView->TopOnIndex(jumpIndex, false); }

// Pooled rows that are currently inactive are left out, so the result can be shorter than the item
// list.
std::vector<TrainingCampEntranceItem*> TrainingCampEntranceUI::Rows() const {
  std::vector<TrainingCampEntranceItem*> rows;
  for (auto* go : superScrollView->itemList)
    if (go && go->activeSelf())
      if (auto* r = go->GetComponent<TrainingCampEntranceItem>()) rows.push_back(r);
  return rows;
}

// --- the page shell ---

TrainingCampUI* TrainingCampUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "TrainingCampUI");
  auto* page = go->AddComponent<TrainingCampUI>();
  PageGround::MakeGround(go);
  instance = page;
  // The page's head on top (the kit measures y upwards): title and its two buttons, the tabs
  // under them, the lists below.
  page->titleText = MakeText(go, "titleText", {0, 480}, {600, 60}, "", 30);
  page->backButton = DialogKit::MakeBackButton(go, "backButton").first;
  page->TopButton = MakeRect(go, "TopButton", {0, 400}, {500, 60});
  page->detailToggle = MakeTab(page->TopButton, "detailToggle", {-110, 0}, Tr("Training plan"));
  page->rankToggle = MakeTab(page->TopButton, "rankToggle", {110, 0}, Tr("Ranking"));
  page->homeButton = MakeButton(go, "homeButton", {860, 484}, {100, 64}, Tr("Home")).first;
  page->entranceUI = TrainingCampEntranceUI::Build(go);
  page->detailUI = TrainingCampDetailUI::Build(go);
  page->rankUI = TrainingCampRankUI::Build(go);
  page->ani = CampAnimations::Build(go);
  // The animation layer and two of the views start hidden; the entrance view stays on as the first
  // one.
  page->ani->gameObject()->SetActive(false);
  page->detailUI->gameObject()->SetActive(false);
  page->rankUI->gameObject()->SetActive(false);
  // Subscribed as long as the page lives, shown or hidden.
  if (MessageHub* hub = Hub()) {
    page->campPageToken = hub->Subscribe<ShowCampPage>([page](const ShowCampPage& m) { page->OnShowCampPage(m); });
    page->campAnimationToken =
        hub->Subscribe<ShowCampAnimation>([page](const ShowCampAnimation& m) { page->ShowAnimation(m); });
    page->SetContentToken = hub->Subscribe<CampSetContent>([page](const CampSetContent& m) {
      // A message lacking one of its three records is ignored whole, so the detail and rank views
      // never show different camps.
      if (!m.selfCampUserInfo || !m.selfCampRankInfo || !m.selectedEntranceInfo) return;
      page->detailUI->SetContent(m.selfCampUserInfo, m.selfCampRankInfo, m.selectedEntranceInfo);
      // The rank view is filled along with the detail view even while hidden, so changing tabs
      // only has to switch visibility.
      page->rankUI->SetContent(m.selfCampUserInfo, m.selfCampRankInfo, m.selectedEntranceInfo);
    });
    page->jumpToken = hub->Subscribe<JumpCampDetail>([page](const JumpCampDetail& m) {
      page->OnJumpCampDetail(static_cast<int32_t>(m.id));
    });
  }
  // Has to come before the activation below, because OnEnable does nothing while it is false.
  page->built_ = true;
  go->SetActive(true);
  return page;
}

// Only the back button is wired once. The tabs and the home button get their listeners in
// OnShowCampPage.
void TrainingCampUI::Start() {
  backButton->onClick.RemoveAllListeners();
  backButton->onClick.AddListener([this] { OnBack(); });
}

// Every showing of the page starts at the top of the entrance list. isInit is cleared first, so
// that the next list reply lays out the rows again.
void TrainingCampUI::OnEnable() {
  if (!built_) return;
  entranceUI->isInit = false;
  ShowPage(CampPageType::EntranceUI, Tr("Camp"));
  entranceUI->ScrollMove(0);
}

// The tabs and the home button follow pageType every frame, so code that changes the view need not
// touch them.
void TrainingCampUI::Update() {
  const bool outside = pageType != CampPageType::EntranceUI;
  engine::SetActiveFast(homeButton->gameObject(), outside);
  engine::SetActiveFast(TopButton, outside);
}

// Ends the subscriptions that hold this page's pointer. `instance` is cleared only if it still
// points here, since a page built later may have taken it over.
void TrainingCampUI::OnDestroy() {
  if (MessageHub* hub = Hub())
    for (auto* t : {&campPageToken, &campAnimationToken, &SetContentToken, &jumpToken})
      if (*t) hub->Unsubscribe(*t);
  if (instance == this) instance = nullptr;
}

// The one place that changes pageType, which Update and OnBack read; switching a view's object
// directly would leave them out of step.
void TrainingCampUI::ShowPage(CampPageType type, const std::string& titleName) {
  pageType = type;
  engine::SetActiveFast(entranceUI->gameObject(), type == CampPageType::EntranceUI);
  engine::SetActiveFast(detailUI->gameObject(), type == CampPageType::DetailInfoUI);
  engine::SetActiveFast(rankUI->gameObject(), type == CampPageType::RankUI);
  titleText->SetText(titleName);
}

void TrainingCampUI::OnShowCampPage(const ShowCampPage& m) {
  ShowPage(m.type, m.titleName);
  const std::string title = m.titleName;
  // The listeners carry the title of the camp being opened, so the ones from the previous camp are
  // replaced; otherwise a tab would also set the old title.
  detailToggle->onValueChanged.RemoveAllListeners();
  rankToggle->onValueChanged.RemoveAllListeners();
  detailToggle->onValueChanged.AddListener([this, title](bool on) {
    if (on) ShowPage(CampPageType::DetailInfoUI, title);
  });
  rankToggle->onValueChanged.AddListener([this, title](bool on) {
    if (on) ShowPage(CampPageType::RankUI, title);
  });
  homeButton->onClick.RemoveAllListeners();
  homeButton->onClick.AddListener([] { HideCampPage(); });
  // The tab of the requested view is switched on and the other one off. The listeners ignore the
  // off state, so the second call cannot change the view. A message for the entrance view leaves
  // both tabs alone.
  if (m.type == CampPageType::RankUI) {
    rankToggle->SetIsOn(true);
    detailToggle->SetIsOn(false);
  } else if (m.type == CampPageType::DetailInfoUI) {
    detailToggle->SetIsOn(true);
    rankToggle->SetIsOn(false);
  }
}

void TrainingCampUI::ShowAnimation(const ShowCampAnimation& m) {
  if (!m.selfCampUserInfo || !m.selectedEntranceInfo) return;
  ani->gameObject()->SetActive(true);
  // CampAnimationType::Finish has no case of its own and lands in the default, the animation for a
  // camp that was not finished.
  switch (m.type) {
    case CampAnimationType::StartCamp: ani->ShowOpenCampAni1(m.selectedEntranceInfo->tc_id, m.selfCampUserInfo); break;
    case CampAnimationType::Graduation:
      ani->ShowFinishCampAni(m.selfCampUserInfo, m.selfCampRankInfo, m.selectedEntranceInfo);
      break;
    default: ani->ShowUnFinishCampAni(m.selfCampUserInfo, m.selfCampRankInfo, m.selectedEntranceInfo); break;
  }
}

// Does two things side by side: shows the detail view in its loading state one frame later, and
// opens the camp as soon as the list has been answered. The delay puts the loading view after any
// switch to the entrance list made in the current frame.
void TrainingCampUI::OnJumpCampDetail(int32_t id) {
  SceneFlow::backAnchorInfo.reset();
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  Util::DelayExecuteWithFrame(1, [this, alive] {
    if (alive.expired()) return;
    Publish(ShowCampPage(CampPageType::DetailInfoUI, Tr("训练营")));
    detailUI->SetLoadingUI();
  });
  // The look-up waits for the list the page has just asked for.
  entranceUI->WhenListAnswered([this, alive, id] {
    if (alive.expired()) return;
    TrainingCampManager* store = TrainingCampManager::Instance();
    // The list request may have failed, or the camp may not be in the list; both end in the alert
    // below, whose button closes the page.
    CampEntrancePtr camp = store ? store->GetCampEntranceInfo(id) : nullptr;
    if (camp) {
      // If the detail request fails the page is closed, so the rider is not left in the loading
      // view.
      entranceUI->ItemClick(camp, [] { HideCampPage(); });
      return;
    }
    engine::Log::Warning("[Camp] no camp ", id, " in the camp list");
    if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(Tr("reminder"), Tr("没有此训练营"), [] { HideCampPage(); }, {},
                                         Tr("I see"), "NO", ConfirmAlertType::Single, 20, 160,
                                         engine::ui::TextAnchor::MiddleCenter, false);
  });
}

// Goes back one step: from the detail or rank view to the entrance list, and from there out of the
// page.
void TrainingCampUI::OnBack() {
  if (auto* check = CheckDeviceBeforeEnter::instance) check->ResetData();
  if (auto* cam = engine::GameObject::FindObject("Camera_00"))
    cam->transform().SetLocalRotation(engine::Quaternion::Identity());
  switch (pageType) {
    case CampPageType::DetailInfoUI: ShowPage(CampPageType::EntranceUI, Tr("Camp")); break;
    case CampPageType::RankUI:
      // Must come before ShowPage: switching this tab on can run its listener, which shows the
      // detail view. In the opposite order the page could end there instead of in the entrance
      // list.
      detailToggle->SetIsOn(true);
      ShowPage(CampPageType::EntranceUI, Tr("Camp"));
      break;
    case CampPageType::EntranceUI: HideCampPage(); break;
  }
}

// Static, so button and alert callbacks can use it without holding a page pointer. Without a
// UIManager nothing happens and no refresh is published.
void TrainingCampUI::HideCampPage() {
  if (!UIManager::instance) return;
  UIManager::instance->HidePage(UIPageType::TrainingCampUI, [] { Publish(HomepageUIMessage{}); });
}

}  // namespace quorin
