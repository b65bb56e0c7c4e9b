/*
 * Runs the rider's activity page: a profile header, a paged list of records from the server and a
 * second list of rides still queued for upload. OnEnable builds the widgets once, then asks for
 * the profile and the first page; OnScroll asks for further pages. Answers are parsed into
 * ActivityRecordManager and the rows are drawn from its lists. SetUIStatus switches between the
 * two lists and remembers the previous one for OnBack. A rowing machine uses other addresses and
 * header fields, and rowerHooks can fill the rows or react to page changes.
 */
#include "results/history/MyActivityUI.h"
#include "foundation/DialogKit.h"

#include <ctime>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/api/ApiCall.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "home/HomeKit.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {

using HistoryKit::Fixed;

// A scroll list of rows stacked from its top.
engine::ui::ScrollRect* MakeList(engine::GameObject* parent, const std::string& name,
                                 engine::GameObject*& content) {
  auto* view = HistoryKit::Group(parent, name, {0, 0}, {1200, 600});
  view->AddComponent<engine::ui::Image>()->color = engine::Color::Clear();  // takes the list's drags, unseen
  view->AddComponent<engine::ui::RectMask2D>();  // rows scrolled out of the list are cut at its edges
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  scroll->movementType = engine::ui::MovementType::Clamped;
  scroll->inertia = false;
  content = engine::GameObject::Create("Content", view).get();
  auto* rt = engine::ui::RectTransform::Of(content);
  // Anchored across the top edge with the pivot at the top, so added height grows downward and the
  // first row stays in place. The height is zero until FillRows sets it.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, 0};
  scroll->content = rt;
  return scroll;
}

// The rows of the history of the current machine (rowing records in the riding row's fields).
std::vector<UploadItemInfo> HistoryRows(bool rower) {
  auto* arm = ActivityRecordManager::Instance();
  if (!rower) return arm->uploadItemList;
  std::vector<UploadItemInfo> rows;
  for (const auto& r : arm->uploadItemListRower) {
    UploadItemInfo u;
    u.key = r.key;
    u.name = r.name;
    u.distance = r.distance;
    u.calorie = r.calorie;
    u.time = r.time;
    u.startTime = r.startTime;
    u.type = r.type;
    // The rowing flag becomes the riding row's number: 2 when set, 0 when not. Fields not copied
    // here keep the defaults of UploadItemInfo.
    u.uploadStatus = r.uploadStatus ? 2 : 0;
    rows.push_back(std::move(u));
  }
  return rows;
}

int64_t LocalMs(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds: eight hours east of UTC it is 28800, so 28,800,000 ms are added. It
  // is the offset in force at that moment, so summer time is taken into account.
  return ms + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

bool MyActivityUI::Rower() { return api::ApiCall::Machine() == ConnectMode::Rower; }

// Counts local calendar days, not spans of 24 hours: from 23:00 to 01:00 the next morning is 1.
// Two times on the same day also give 1, so a rider who signed up today reads one day and not
// zero. If `later` lies on an earlier day the result is negative.
int MyActivityUI::DateDiff(int64_t later, int64_t earlier) {
  auto day = [](int64_t ms) {
    int64_t l = LocalMs(ms);
    // Integer division rounds toward zero, so negative times are shifted first to round down: -1
    // becomes -86400000 / 86400000 = -1, the day before day 0. Without the shift it would fall on
    // day 0 too.
    return l >= 0 ? l / 86400000 : (l - 86399999) / 86400000;
  };
  int64_t d = day(later) - day(earlier);
  return d == 0 ? 1 : static_cast<int>(d);
}

bool MyActivityUI::NeedUpload() { return ActivityRecordManager::QueueFileCount() > 0; }

void MyActivityUI::Build() {
  using namespace HistoryKit;
  // OnEnable calls this at each opening; a second pass would double the widgets and their
  // listeners.
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  auto* pageBg = Picture(go, "pageBg", {0, 0}, {1920, 1080});
  pageBg->color = HomeKit::HexColor("#1B1E27");  // the pages' dark ground, not a plain white sheet
  pageBg->raycastTarget = true;
  titleText = Label(go, "titleText", {0, 480}, {600, 60});
  titleText->alignment = engine::ui::TextAnchor::MiddleCenter;
  titleText->fontSize = 28;
  backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  bg = Group(go, "bg", {0, 330}, {1400, 200});
  nameGo = Group(go, "nameGo", {-500, 380});
  nameText = Label(nameGo, "nameText");
  starGo = Group(go, "starGo", {-200, 380}, {400, 40});
  starText = Label(starGo, "starText", {0, 0}, {400, 40});
  levelGo = Group(go, "levelGo", {200, 380});
  disDesTxt = Label(go, "disDesTxt", {-500, 300}, {200, 32});
  distanceText = Label(go, "distanceText", {-500, 268}, {200, 32});
  timeDesTxt = Label(go, "timeDesTxt", {-200, 300}, {200, 32});
  timeText = Label(go, "timeText", {-200, 268}, {200, 32});
  calDesTxt = Label(go, "calDesTxt", {100, 300}, {200, 32});
  calText = Label(go, "calText", {100, 268}, {200, 32});
  climbGo = Group(go, "climbGo", {400, 268});
  climbText = Label(climbGo, "climbText", {0, 0}, {200, 32});
  climbDesTxt = Label(climbGo, "climbDesTxt", {0, 32}, {200, 32});
  climbDesTxt->text = Tr("CLIMB (m)");
  // Shares its place with climbGo; FillProfile shows one of the two, depending on the machine.
  strocksGo = Group(go, "strocksGo", {400, 268});
  strocks = Label(strocksGo, "strocks", {0, 0}, {200, 32});
  strocksDesTxt = Label(strocksGo, "strocksDesTxt", {0, 32}, {200, 32});
  strocksDesTxt->text = Tr("STROKES");
  hideInRower = Group(go, "hideInRower", {700, 300}, {100, 100});
  avaterImage = Picture(go, "avaterImage", {-700, 380}, {72, 72});
  playerImg = Picture(go, "playerImg", {640, 320}, {150, 150});
  // The lists take the page under the profile header (230..430): from 200 down to -400.
  uploadUIObj = Group(go, "uploadUIObj", {0, -100}, {1400, 600});
  recordScroll = MakeList(uploadUIObj, "recordScroll", recordItemParent);
  noUploadUIObj = Group(go, "noUploadUIObj", {0, -100}, {1400, 600});
  unUploadScroll = MakeList(noUploadUIObj, "unUploadScroll", unUploadItemParent);
  recordEmptyText = Label(uploadUIObj, "recordEmptyText", {0, 200}, {800, 60});
  recordEmptyText->text = Tr("No activities yet: your rides show here once you finish one");
  unUploadEmptyText = Label(noUploadUIObj, "unUploadEmptyText", {0, 200}, {800, 60});
  unUploadEmptyText->text = Tr("No rides are waiting for upload");
  for (auto* line : {recordEmptyText, unUploadEmptyText}) {
    line->alignment = engine::ui::TextAnchor::MiddleCenter;
    line->gameObject()->SetActive(false);  // until the list has answered
  }
  swapUIBtn = Press(go, "swapUIBtn", {700, 480}, {200, 70}, Tr("QUEUE"));
  swapUIIcon = Group(swapUIBtn->gameObject(), "swapUIIcon", {90, 30}, {20, 20});
  auto detail = Group(go, "GameResultUIForRec", {0, 0}, {1920, 1080});
  gameResult = detail->AddComponent<GameResultUIForRec>();
  gameResult->Build();
  detail->SetActive(false);
  // The handler holds `this` without a handle, so the token is kept for OnDestroy to end the
  // subscription before the page is gone.
  if (auto* hub = HistoryKit::Hub())
    detailToken_ = hub->Subscribe<ShowRecordDetail>([this](const ShowRecordDetail& m) {
      auto& details = ActivityRecordManager::Instance()->recordDetails;
      auto it = details.find(m.key);
      // The subscription stays while the page is hidden, hence the activity test: a hidden page
      // opens no result panel. A key without stored details is ignored.
      if (it != details.end() && gameObject()->activeInHierarchy())
        gameResult->ShowResultPanel(it->second);
    });
  backBtn->onClick.AddListener([this] { OnBack(); });
  swapUIBtn->onClick.AddListener([this] { OnQueue(); });
  recordScroll->onValueChanged.AddListener([this](engine::Vector2 p) { OnScroll(p); });
  // Comes last so that the hook finds the widgets made and wired.
  if (rowerHooks.built) rowerHooks.built(*this);
}

// The hook replaces the standard filling altogether. Without it, rowing records pass through
// HistoryRows and use the same rows as rides.
void MyActivityUI::FillHistory(bool rower) {
  if (rower && rowerHooks.fillRows) {
    rowerHooks.fillRows(*this);
    return;
  }
  FillRows(recordItemParent, HistoryRows(rower), true);
}

void MyActivityUI::ShowEmptyLines() {
  auto rows = [](engine::GameObject* parent) {
    int n = 0;
    // A child can be marked destroyed and still be listed by its parent, so only living, active
    // children count as rows.
    for (int i = 0; i < parent->ChildCount(); ++i)
      if (!parent->Child(i)->destroyed() && parent->Child(i)->activeSelf()) ++n;
    return n;
  };
  recordEmptyText->gameObject()->SetActive(rows(recordItemParent) == 0);
  unUploadEmptyText->gameObject()->SetActive(rows(unUploadItemParent) == 0);
}

void MyActivityUI::OnDestroy() {
  if (auto* hub = HistoryKit::Hub()) hub->Unsubscribe(detailToken_);
  detailToken_ = {};
}

// Starts the page afresh at each opening. Build has to come first because the rest uses its
// widgets. The old record rows go at once, and the empty line stays hidden until the answer to
// GetRecordList decides about it, so the rider is not told "no activities" while the list is
// loading.
void MyActivityUI::OnEnable() {
  Build();
  Util::DeleteChildren(recordItemParent);
  engine::ui::RectTransform::Of(recordItemParent)->sizeDelta = {0, 0};
  recordEmptyText->gameObject()->SetActive(false);
  auto handle = gameObject()->Handle();
  if (auto* net = NetworkController::manager)
    net->GetUserProfile([this, handle] {
      if (!handle.expired()) FillProfile();
    });
  GetRecordList();
  recordScroll->SetVerticalNormalizedPosition(1);
  unUploadScroll->SetVerticalNormalizedPosition(1);
  // A mark left by a request from an earlier opening would keep OnScroll from asking for more
  // pages.
  requestData = false;
  SetUIStatus(MyActivityUIStatus::UploadUI);
  swapUIIcon->SetActive(ActivityRecordManager::Instance()->HaveNewUnUploadFile());
  if (NeedUpload()) RecordRetransmissionMan::TryToReTransmission();
  ShowRider();
  hideInRower->SetActive(!Rower());
}

void MyActivityUI::ShowRider() {
  auto* gc = GameController::manager;
  // Without a root this counts as 0. For a rider, a number outside playerImgs leaves the picture
  // as it was: with two entries, 0 and 1 select one and 2 changes nothing.
  const int sex = gc ? gc->userInfo.sex : 0;
  if (Rower()) playerImg->SetSprite(playerSp[1]);
  else if (sex >= 0 && static_cast<size_t>(sex) < playerImgs.size()) playerImg->SetSprite(playerImgs[sex]);
  AvatarDownload::SetAvatarImage(ImageTarget::Of(avaterImage), gc ? gc->userInfo.avatar : "");
}

void MyActivityUI::OnDisable() { RecordRetransmissionMan::isUploading = false; }

// Also runs after a failed profile request, so the profile may be missing. The captions are set
// before that test; the values below it then keep their former texts.
void MyActivityUI::FillProfile() {
  bool rower = Rower();
  if (rower) {
    disDesTxt->text = Tr("总距离（公里）");
    timeDesTxt->text = Tr("时间");
    calDesTxt->text = Tr("卡路里");
  } else {
    disDesTxt->text = Tr("距离（公里）");
    timeDesTxt->text = Tr("时间（小时）");
    calDesTxt->text = Tr("热量（千卡）");
  }
  const auto& p = ActivityRecordManager::Instance()->selfUserProfile();
  if (!p) {
    HistoryKit::Confirm("Tips", Tr("Server Error"), "YES", "NO", {});
    return;
  }
  nameText->text = p->userName;
  // Metres become kilometres: 12345 gives "12.3".
  distanceText->text = Fixed(p->distance / 1000.0, 1);
  calText->text = Fixed(p->cal, 0);
  if (rower) {
    starText->text = "";
    bg->SetActive(false);
    timeText->text = Util::SecondToStringWithFormat(p->time, "m:s:c");
    strocks->text = std::to_string(p->strokes);
  } else {
    bg->SetActive(true);
    climbText->text = Fixed(p->elevation, 1);
    // DateDiff takes milliseconds, which is why regTime, kept in seconds, is multiplied by 1000
    // below.
    int64_t now = NetworkController::manager ? NetworkController::manager->GetServerTime() : 0;
    // Without the sign-up date the line would count the days since 1970: it stays empty.
    starText->text = p->regTime > 0 ? Tr("来到奎林已经{0}天啦～", DateDiff(now, p->regTime * 1000)) : "";
    // Seconds become hours: 5400 gives "1.5".
    timeText->text = Fixed(p->time / 3600.0, 1);
  }
  climbGo->SetActive(!rower);
  starGo->SetActive(!rower);
  nameGo->SetActive(!rower);
  strocksGo->SetActive(rower);
  levelGo->SetActive(false);
}

void MyActivityUI::GetRecordList() {
  // Read once and captured, so the answer is parsed as the kind of list that was asked for, even
  // if the machine changes in the meantime.
  bool rower = Rower();
  auto handle = gameObject()->Handle();
  ++pagesRequested;
  api::ApiCall::Get(
      std::string(rower ? kRowingList : kRidingList) + "1",
      [this, handle, rower](const nlohmann::json& data) -> std::string {
        // The manager takes the records even when the page is gone; only the drawing needs a
        // living page. A parse error returns before the rows are touched, so they stay as they
        // were.
        auto* arm = ActivityRecordManager::Instance();
        std::string err = rower ? arm->ParseUploadInfoListRower(data, false)
                                : arm->ParseUploadInfoList(data, false);
        if (!err.empty()) return err;
        if (!handle.expired()) {
          FillHistory(rower);
          ShowEmptyLines();
        }
        return "";
      },
      [](int64_t code) { engine::Log::Warning("history page 1 failed: ", code); });
}

void MyActivityUI::OnScroll(engine::Vector2 pos) {
  // The position runs from 1 at the top to 0 at the bottom, so only the very end of the list
  // passes. There requestData keeps repeated scroll events from sending the same request again.
  if (pos.y > 0 || requestData) return;
  auto* arm = ActivityRecordManager::Instance();
  bool rower = Rower();
  bool any = rower ? !arm->uploadItemListRower.empty() : !arm->uploadItemList.empty();
  // pageIndex is the page to ask for next: with maxPageNum 3, index 3 is still fetched and index 4
  // stops here. An empty list has nothing to continue, so it asks for no further page.
  if (!any || arm->pageIndex > arm->maxPageNum) return;
  requestData = true;
  ++pagesRequested;
  auto handle = gameObject()->Handle();
  api::ApiCall::Get(
      std::string(rower ? kRowingList : kRidingList) + std::to_string(arm->pageIndex),
      [this, handle, rower](const nlohmann::json& data) -> std::string {
        // Released before the parse, so a page whose data is refused can be asked for again.
        if (!handle.expired()) requestData = false;
        auto* arm = ActivityRecordManager::Instance();
        std::string err = rower ? arm->ParseUploadInfoListRower(data, true)
                                : arm->ParseUploadInfoList(data, true);
        if (!err.empty()) return err;
        if (!handle.expired()) {
          FillHistory(rower);
          ShowEmptyLines();
        }
        return "";
      },
      [this, handle](int64_t code) {
        engine::Log::Warning("history page failed: ", code);
        if (!handle.expired()) requestData = false;
      });
}

std::vector<UploadFitItem*> MyActivityUI::Rows(engine::GameObject* parent) const {
  std::vector<UploadFitItem*> rows;
  for (int i = 0; i < parent->ChildCount(); ++i)
    if (auto* row = parent->Child(i)->GetComponent<UploadFitItem>()) rows.push_back(row);
  return rows;
}

// Refills existing rows by index and creates only what is lacking: with 20 rows and 25 entries, 20
// are reused and 5 made. This relies on the children standing in list order.
void MyActivityUI::FillRows(engine::GameObject* parent, const std::vector<UploadItemInfo>& list,
                            bool record) {
  std::vector<UploadFitItem*> rows = Rows(parent);
  for (size_t i = 0; i < list.size(); ++i) {
    UploadFitItem* row = i < rows.size() ? rows[i] : UploadFitItem::Create(parent);
    // Rows hang from the list's top, one under the other.
    auto* rt = engine::ui::RectTransform::Of(row->gameObject());
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    // The half height puts the middle of the first row half a row below the top: row 0 lies at
    // -0.5 heights, row 2 at -2.5.
    rt->SetAnchoredPosition({0, -UploadFitItem::kHeight * (static_cast<float>(i) + 0.5f)});
    row->SetRecordContent(list[i], record);
  }
  // Matters when the list got shorter: with 20 rows and 8 entries, the first 8 were refilled above
  // and the others are surplus.
  Util::DeleteChildren(parent, static_cast<int>(list.size()));
  engine::ui::RectTransform::Of(parent)->sizeDelta = {
      0, UploadFitItem::kHeight * static_cast<float>(list.size())};
}

void MyActivityUI::SetUIStatus(MyActivityUIStatus status) {
  // Remembers one step only. OnBack passes lastUIStatus itself, which works because the parameter
  // is a copy made before this line overwrites the field.
  lastUIStatus = uiStatus;
  uiStatus = status;
  UpdateUI();
  swapUIIcon->SetActive(ActivityRecordManager::Instance()->HaveNewUnUploadFile());
}

void MyActivityUI::UpdateUI() {
  noUploadUIObj->SetActive(uiStatus == MyActivityUIStatus::NoUploadUI);
  uploadUIObj->SetActive(uiStatus == MyActivityUIStatus::UploadUI);
  swapUIBtn->gameObject()->SetActive(uiStatus == MyActivityUIStatus::UploadUI);
  if (uiStatus == MyActivityUIStatus::UploadUI) titleText->text = Tr("MY ACTIVITIES");
  if (uiStatus == MyActivityUIStatus::NoUploadUI)
    titleText->text = Tr("UNUPLOADED ACTIVITIES");
  // Called after the switch, so the hook sees the new status and has the last word on title and
  // visibility.
  if (rowerHooks.statusChanged) rowerHooks.statusChanged(*this);
}

void MyActivityUI::OnQueue() {
  // Switching first opens the queue page even when the files cannot be read; the list then keeps
  // the rows it had before.
  SetUIStatus(MyActivityUIStatus::NoUploadUI);
  auto* arm = ActivityRecordManager::Instance();
  std::vector<nlohmann::json> files;
  if (auto err = arm->ReadQueueFiles(files); !err.empty()) {
    engine::Log::Error("[History] the queued rides cannot be listed: ", err);
    return;
  }
  if (auto err = arm->ParseUnUploadInfoList(files); !err.empty()) {
    engine::Log::Error("[History] the queued rides cannot be listed: ", err);
    return;
  }
  FillRows(unUploadItemParent, arm->unUploadItemList, false);
  ShowEmptyLines();
  // The number is saved only once the rides are listed, since both failures return earlier, and
  // before the icon asks again whether there are new files.
  arm->SaveFileNum();
  swapUIIcon->SetActive(arm->HaveNewUnUploadFile());
}

void MyActivityUI::OnBack() {
  if (auto* cam = engine::GameObject::FindObject("Camera_00"))
    cam->transform().SetLocalRotation(engine::Quaternion{});
  // From the queue, back leads to the previous list and fetches the first record page again. Only
  // from the record list does it close the page.
  if (uiStatus != MyActivityUIStatus::UploadUI) {
    if (lastUIStatus == MyActivityUIStatus::UploadUI) GetRecordList();
    SetUIStatus(lastUIStatus);
    return;
  }
  if (UIManager::instance)
    UIManager::instance->HidePage(UIPageType::Activities, [] {
      // Published from the callback given to HidePage, not straight after the call, and with the
      // hub looked up at that time.
      if (auto* hub = HistoryKit::Hub()) hub->Publish(HomepageUIMessage{});
    });
}

}  // namespace quorin
