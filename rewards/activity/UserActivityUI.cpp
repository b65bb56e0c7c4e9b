/*
 * Fetches the campaign list and the chosen campaign's detail through UserActivityMan and draws
 * them, and animates the pop-up for a won award. The chosen campaign lives in
 * UserActivityMan::currentActivityId: a row click writes it and publishes UserActivityStatus, and
 * the page's subscription then requests that campaign's detail and redraws. Build only creates the
 * widgets; Start wires the buttons, subscribes to the messages and starts the first request. In
 * the pop-up, InitAwardInfo fills in the texts and buttons, Show resets the timers and activates
 * the object, Update drives the waves and the pulse, and Hide deactivates it so that OnDisable
 * clears up.
 */
#include "rewards/activity/UserActivityUI.h"

#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilUi.h"
#include "rewards/activity/ActivityKit.h"
#include "rewards/activity/ActivityRewardRecord.h"
#include "rewards/equip/EquipUI.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"

namespace quorin {

namespace K = ActivityKit;

namespace {

UserActivityMan* Man() { return UserActivityMan::Instance(); }

// Without a GameController there is no hub, and the message is dropped.
void Publish(const auto& m) {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

// Rounds to three decimals, so 8 / 17 = 0.470588 becomes 0.471.
float Round3(double v) { return static_cast<float>(std::round(v * 1000.0) / 1000.0); }

}  // namespace

// --- rows ------------------------------------------------------------------------------------

ActivityChildItem* ActivityChildItem::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityChildItem", {0, 0}, {360, 90});
  auto* row = go->AddComponent<ActivityChildItem>();
  auto [btn, label] = DialogKit::MakeButton(go, "button", {0, 0}, {360, 90}, "");
  row->button = btn;
  row->nameText = label;
  // The chosen activity's mark: an accent bar along the row's left edge.
  row->coverImage = DialogKit::MakeImage(go, "coverImage", {-174, 0}, {12, 90}, Util::AccentColor());
  // The bar and the dot lie over the row's button, so they must not take the pointer from it.
  row->coverImage->raycastTarget = false;
  auto* dot = DialogKit::MakeImage(go, "redDot", {160, 30}, {16, 16}, {0.9f, 0.1f, 0.1f, 1});
  dot->sprite = "Icon/Dot";  // a round reminder dot
  dot->raycastTarget = false;
  row->redDot = dot->gameObject();
  btn->onClick.AddListener([row] { row->OnClick(); });
  return row;
}

void ActivityChildItem::SetContent(const ActivityItem& record) {
  item = record;
  nameText->SetText(K::Limit(nameText, record.name, 300));  // the row's width less its margins
  redDot->SetActive(record.has_hint);
}

// The mark is polled each frame against the shared id, so a click on one row clears the others'
// marks without any row knowing its neighbours.
void ActivityChildItem::Update() {
  auto* uam = Man();
  SceneObjectExtension::SetActiveFast(coverImage->gameObject(), item && uam && item->actid == uam->currentActivityId);
}

void ActivityChildItem::OnClick() {
  auto* uam = Man();
  if (!item || !uam) return;
  // The id has to be set before the message goes out: the page's subscriber ignores the message's
  // content and reads the id from the manager.
  uam->currentActivityId = item->actid;
  Publish(UserActivityStatus{{this}});
}

ActivityChildGiftItem* ActivityChildGiftItem::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityChildGiftItem", {0, 0}, {200, 240});
  auto* row = go->AddComponent<ActivityChildGiftItem>();
  row->image = DialogKit::MakeImage(go, "image", {0, 40}, {160, 160});
  row->image->sprite = "Prize/Placeholder";  // until the prize's picture is here
  row->nameText = DialogKit::MakeText(go, "nameText", {0, -70}, {200, 30}, "", 18);
  row->label = DialogKit::MakeRect(go, "label", {0, -105}, {200, 30});
  row->ruleDescrible = DialogKit::MakeText(row->label, "ruleDescrible", {0, 0}, {200, 30}, "", 14);
  return row;
}

void ActivityChildGiftItem::SetContent(const ActivityInfoGroupItem& record) {
  item = record;
  K::Download(record.img, image);
  nameText->SetText(K::Limit(nameText, record.name, 190));  // the label's own width
  // Both branches set the label's visibility, so filling the same row again cannot leave an
  // earlier rule line showing.
  if (!K::Blank(record.from)) {
    ruleDescrible->SetText(K::Limit(ruleDescrible, K::Text("UserActivityRewardItemRule", {record.from}), 190));
    label->SetActive(true);
  } else {
    label->SetActive(false);
  }
}

// --- the page --------------------------------------------------------------------------------

UserActivityUI* UserActivityUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "UserActivityUI");
  auto* ui = go->AddComponent<UserActivityUI>();
  ui->bg = DialogKit::MakeImage(go, "bg", {0, 0}, {1920, 1080}, {0.07f, 0.08f, 0.12f, 1})->gameObject();
  ui->emptyText = DialogKit::MakeText(go, "emptyText", {0, 0}, {600, 60}, K::Text("UserActivityEmpty"), 24);
  ui->backButton = DialogKit::MakeBackButton(go, "backButton").first;
  auto view = DialogKit::MakeRect(go, "ActivityScroll", {-700, -40}, {380, 900});
  ui->listScroll = view->AddComponent<engine::ui::ScrollRect>();
  ui->activityList = DialogKit::MakeRect(view, "Content", {0, 0}, {380, 900});
  ui->activityList->AddComponent<engine::ui::VerticalLayoutGroup>()->spacing = 10;  // the activities one under the other
  ui->titleText = DialogKit::MakeText(go, "titleText", {100, 420}, {900, 60}, "", 34);
  ui->subtitleText = DialogKit::MakeText(go, "subtitleText", {100, 370}, {900, 40}, "", 20);
  ui->timeText = DialogKit::MakeText(go, "timeText", {100, 330}, {900, 40}, "", 20);
  ui->stateObject = DialogKit::MakeText(go, "stateObject", {600, 420}, {160, 40}, K::Text("UserActivityEnded"), 20)
                        ->gameObject();
  ui->ruleButton = DialogKit::MakeButton(go, "ruleButton", {700, 330}, {140, 50}, Tr("Rules")).first;
  ui->rewardRecordButton = DialogKit::MakeButton(go, "rewardRecordButton", {700, 260}, {140, 50}, Tr("Records")).first;
  ui->prizeContainer = DialogKit::MakeRect(go, "prizeContainer", {-100, 120}, {400, 280});
  ui->prizeImage = DialogKit::MakeImage(ui->prizeContainer, "prizeImage", {0, 30}, {200, 200});
  ui->prizeImage->sprite = "Prize/Placeholder";  // until the prize's picture is here
  ui->prizeName = DialogKit::MakeText(ui->prizeContainer, "prizeName", {0, -110}, {300, 40}, "", 22);
  ui->prizeSplite = DialogKit::MakeImage(go, "prizeSplite", {150, 120}, {4, 260}, {0.4f, 0.4f, 0.4f, 1})->gameObject();
  ui->prizeList = DialogKit::MakeRect(go, "prizeList", {450, 100}, {600, 260});
  ui->prizeList->AddComponent<engine::ui::HorizontalLayoutGroup>();  // the prizes side by side
  auto [join, joinLabel] = DialogKit::MakeButton(go, "joinButton", {100, -380}, {360, 90}, "");
  ui->joinButton = join;
  ui->joinText = joinLabel;
  ui->ruleAlert = DialogKit::MakeRect(go, "ruleAlert", {0, 0}, {900, 700});
  DialogKit::MakeImage(ui->ruleAlert, "ruleBg", {0, 0}, {900, 700}, {0.1f, 0.1f, 0.14f, 1});
  auto* ruleView = DialogKit::MakeRect(ui->ruleAlert, "ruleScroll", {0, 0}, {820, 560});
  ui->ruleScroll = ruleView->AddComponent<engine::ui::ScrollRect>();
  ui->ruleText = DialogKit::MakeText(ruleView, "ruleText", {0, 0}, {820, 560}, "", 20);
  ui->ruleClose = DialogKit::MakeButton(ui->ruleAlert, "ruleClose", {400, 310}, {60, 60}, "X").first;
  ui->ruleAlert->SetActive(false);
  ui->rewardRecord = ActivityRewardRecord::Build(go);
  ui->rewardRecordDetail = ActivityRewardRecordDetail::Build(go);
  ui->subtitleText->gameObject()->SetActive(false);
  ui->stateObject->SetActive(false);
  return ui;
}

// The button and message callbacks are plain functions that cannot co_await, so they hand their
// requests to this. The routine is started with the handle of the page's own object.
void UserActivityUI::Run(engine::Task<void> task) { engine::StartRoutine(std::move(task), gameObject()->Handle()); }

void UserActivityUI::Start() {
  instance = this;
  backButton->onClick.AddListener([this] { OnBack(); });
  ruleButton->onClick.AddListener([this] {
    ruleAlert->SetActive(true);
    // The rules open at the top each time, wherever they were last scrolled to.
    ruleScroll->SetVerticalNormalizedPosition(1);
  });
  ruleClose->onClick.AddListener([this] { ruleAlert->SetActive(false); });
  rewardRecordButton->onClick.AddListener([this] { rewardRecord->Show(); });
  joinButton->onClick.AddListener([this] { Run(RequestJoinActivity()); });
  if (auto* gc = GameController::manager) {
    // A clicked row is already in view, so the list keeps its scroll position; only the first load
    // computes one.
    updateMessage_ = gc->tinyMsgHub.Subscribe<UserActivityStatus>([this](const UserActivityStatus&) {
      Run(RequestActivity(false));
    });
    recordDetailMessage_ = gc->tinyMsgHub.Subscribe<UserActivityRewardStatus>([this](const UserActivityRewardStatus&) {
      rewardRecordDetail->Show();
    });
  }
  Run(RequestActivityList());
}

void UserActivityUI::OnDestroy() {
  // Another page may have taken over the pointer in its own Start, so it is cleared only while it
  // still names this one.
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager) {
    // Both callbacks hold a raw pointer to this page, so they must leave the hub before the page
    // is gone.
    gc->tinyMsgHub.Unsubscribe(updateMessage_);
    gc->tinyMsgHub.Unsubscribe(recordDetailMessage_);
  }
}

void UserActivityUI::ShowEmpty(bool isEmpty) {
  bg->SetActive(!isEmpty);
  emptyText->gameObject()->SetActive(isEmpty);
}

// Has three outcomes once the reply is in: a failed request deletes the rows and shows the empty
// text, a successful but empty list also shows the empty text, and a filled list goes on to load
// the detail and scroll to the chosen row.
engine::Task<void> UserActivityUI::RequestActivityList() {
  auto* uam = Man();
  if (!uam) co_return;
  bool ok = co_await uam->RequestActivityList();
  if (!ok) {
    Util::DeleteChildren(activityList);
    ShowEmpty(true);
    co_return;
  }
  Util::RenderItemList<ActivityChildItem, ActivityItem>(
      activityList, uam->activityItemList, [](engine::GameObject* p) { return ActivityChildItem::Build(p); },
      [](ActivityChildItem* row, const ActivityItem& item, int) { row->SetContent(item); });
  if (uam->activityItemList.empty()) {
    ShowEmpty(true);
    co_return;
  }
  ShowEmpty(false);
  co_await RequestActivity(true);
}

engine::Task<void> UserActivityUI::RequestActivity(bool computeScroll) {
  auto* uam = Man();
  if (!uam) co_return;
  // An id of 0 means that nothing is chosen yet. The first campaign is then written back to the
  // manager, so its row also gets the mark; an id set before the page opened is kept.
  if (uam->currentActivityId == 0 && !uam->activityItemList.empty())
    uam->currentActivityId = uam->activityItemList.front().actid;
  if (uam->currentActivityId == 0) co_return;
  auto info = co_await uam->RequestActivityInfo(uam->currentActivityId);
  SetActivityDetailUI(info);
  if (computeScroll) ComputeActivityScroll();
}

// In stage 1 anyone may use the button. In any other stage the rider must be enrolled (status
// other than -1) and the time strictly before the end of the grace period: with end_at = 1000000
// the last usable second is 1431999, and 1432000 is refused.
bool UserActivityUI::CanJoin(const ActivityDetail& info, int64_t now) {
  if (info.stage == 1) return true;
  return info.status != -1 && now < info.end_at + kGraceAfterEnd;
}

// Without a record only the prize box and the prize rows are cleared; the title, the times, the
// rules and the join button keep what they last showed.
void UserActivityUI::SetActivityDetailUI(const std::optional<ActivityInfo>& record) {
  if (!record) {
    prizeContainer->SetActive(false);
    Util::DeleteChildren(prizeList);
    return;
  }
  const ActivityDetail& info = record->info;
  titleText->SetText(K::Limit(titleText, info.subject, 380));
  subtitleText->gameObject()->SetActive(false);
  timeText->SetText(K::Text("UserActivityTime", {K::LocalTime(info.start_at), K::LocalTime(info.end_at)}));
  ruleText->SetText(info.rules);
  stateObject->SetActive(info.stage == 2);
  const bool hasList = record->awards && !record->awards->empty();
  const auto& gp = record->grand_prize;
  // A name or a picture alone is enough for the grand prize to be shown; the box is hidden when
  // both are blank.
  if (gp && (!K::Blank(gp->name) || !K::Blank(gp->img))) {
    prizeContainer->SetActive(true);
    K::Download(gp->img, prizeImage);
    prizeName->SetText(K::Limit(prizeName, gp->name, 240));
    prizeSplite->SetActive(hasList);
  } else {
    prizeContainer->SetActive(false);
  }
  joinText->SetText(K::Text(info.status == -1 ? "UserActivityApplyNow" : "UserActivityApplyAlready"));
  if (info.stage == 1 || info.stage == 2) {
    // Stage 1 always yields true here, so the enrolment and the grace period matter only in stage
    // 2. The text colour follows the same answer: entry 0 for a usable button, entry 1 for a
    // disabled one.
    const bool can = CanJoin(info, UserActivityMan::ServerSeconds());
    joinButton->SetInteractable(can);
    joinText->color = joinButtonTextColors[can ? 0 : 1];
  }
  if (record->awards)
    Util::RenderItemList<ActivityChildGiftItem, ActivityInfoGroupItem>(
        prizeList, *record->awards, [](engine::GameObject* p) { return ActivityChildGiftItem::Build(p); },
        [](ActivityChildGiftItem* row, const ActivityInfoGroupItem& item, int) { row->SetContent(item); });
  else
    Util::DeleteChildren(prizeList);
}

// Rows 0 to 7 and a missing row (-1) give the top, and a row with fewer than eight rows after it
// gives the bottom. With n = 20, row 5 gives 1, row 10 gives 1 - 0.5 = 0.5, row 11 gives 0.45 and
// row 12 gives 0, since 12 + 8 > 19. The division is reached only with i at least 8 and n at least
// 17, so n is never 0 there.
float UserActivityUI::ScrollFor(int i, int n) {
  if (i < 0 || i <= 7) return 1;
  if (i + 8 > n - 1) return 0;
  return 1 - Round3(static_cast<double>(i) / n);
}

void UserActivityUI::ComputeActivityScroll() {
  auto* uam = Man();
  if (!uam) return;
  // Stays -1 when the chosen id is not in the list, which ScrollFor turns into the top position.
  int pos = -1;
  const auto& list = uam->activityItemList;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].actid == uam->currentActivityId) pos = static_cast<int>(i);
  listScroll->SetVerticalNormalizedPosition(ScrollFor(pos, static_cast<int>(list.size())));
}

// One button serves two purposes, told apart by the loaded detail: status -1 sends the enrolment,
// any other status leaves for the task centre. An actid of 0 means no detail is loaded, and the
// click does nothing.
engine::Task<void> UserActivityUI::RequestJoinActivity() {
  auto* uam = Man();
  if (!uam || uam->activityInfo.info.actid == 0) co_return;
  if (uam->activityInfo.info.status == -1) {
    // Copied before the wait, because the manager's activityInfo can be replaced while the request
    // is under way and the toast should name the campaign that was clicked.
    const std::string name = uam->activityInfo.info.name;
    bool joined = co_await uam->RequestJoinActivity(uam->currentActivityId);
    if (!joined) co_return;
    K::Toast(K::Text("UserActivityApply", {name}));
    // The status is read again after the reply, so the label follows the manager's record and not
    // an assumption that joining changed it.
    joinText->SetText(K::Text(uam->activityInfo.info.status == -1 ? "UserActivityApplyNow" : "UserActivityApplyAlready"));
    co_return;
  }
  // The page goes with this step, so the switch runs after it.
  Util::DelayExecuteWithSecond(0, [] {
    // The callback captures nothing, so it does not depend on the page it destroys.
    K::ShowPage(UIPageType::UserTaskCenterUI);
    K::DestroyPage(UIPageType::UserActivityUI);
  });
}

// The manager is fetched first and only that local is used after DestroyPage, so no member of the
// page is touched once it is being removed. ClearData comes last because toUserActivityType
// decides which way back is taken: 1 returns to the quick play page over the home page, anything
// else goes home.
void UserActivityUI::OnBack() {
  auto* uam = Man();
  K::DestroyPage(UIPageType::UserActivityUI);
  if (uam && uam->toUserActivityType == 1) {
    K::ShowPage(UIPageType::HomePage, false);
    K::ShowPage(UIPageType::QuickPlayUI);
  } else {
    K::BackHome();
  }
  if (uam) uam->ClearData();
}

// --- award pop-up ------------------------------------------------------------------------------

UserActivityAwardAnim* UserActivityAwardAnim::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "UserActivityAwardAnim", {0, 0}, {1920, 1080});
  auto* a = go->AddComponent<UserActivityAwardAnim>();
  DialogKit::MakeImage(go, "mask", {0, 0}, {1920, 1080}, {0, 0, 0, 0.7f});
  // Light streaks from the left that a wave sends to the middle, under the prize.
  auto* streaks = DialogKit::MakeRect(go, "leftRects", {0, 0}, {1920, 1080});
  // Places the three streaks at x = -900, -740 and -580 and y = 120, 10 and -100, stepping right
  // and down. They have alpha 0 and an inactive parent, as they serve only as patterns for the
  // clones.
  for (int i = 0; i < 3; ++i) {
    auto* streak = DialogKit::MakeImage(streaks, "streak" + std::to_string(i), {-900.0f + 160 * i, 120.0f - 110 * i},
                                        {360, 10}, {1, 0.85f, 0.4f, 0});
    streak->raycastTarget = false;
    a->leftRects.push_back(streak);
  }
  streaks->SetActive(false);
  a->content = DialogKit::MakeRect(go, "content", {0, 0}, {1920, 1080});
  a->titleText = DialogKit::MakeText(go, "titleImage", {0, 330}, {600, 80}, "", 36);
  a->awardImage = DialogKit::MakeImage(go, "awardImage", {0, 80}, {300, 300});
  a->awardText = DialogKit::MakeText(go, "awardText", {0, -120}, {600, 50}, "", 28);
  a->bottomTipText = DialogKit::MakeText(go, "bottomTipText", {0, -180}, {800, 40}, "", 20);
  auto [accept, acceptText] = DialogKit::MakeButton(go, "acceptButton", {0, -300}, {300, 80}, "");
  a->acceptButton = accept;
  a->acceptButtonText = acceptText;
  a->equipReceiveButton = DialogKit::MakeButton(go, "equipReceiveButton", {-180, -300}, {300, 80},
                                                K::Text("TaskCenterRewardAnimReceive"))
                              .first;
  a->equipUseButton =
      DialogKit::MakeButton(go, "equipUseButton", {180, -300}, {300, 80}, K::Text("TaskCenterRewardAnimUse")).first;
  // Starts hidden; Show makes it active.
  go->SetActive(false);
  return a;
}

void UserActivityAwardAnim::InitAwardInfo(const Award& award, int type) {
  awardText->SetText(award.name);
  K::Download(award.img, awardImage);
  // The usual caption is set first, and only a manual reward of type 1 replaces it below.
  acceptButtonText->SetText(K::Text("TaskCenterRewardAnimTip4"));
  if (type == 1) {
    titleSprite = 0;
    if (award.type == "manual") {
      bottomTipText->SetText(K::Text("TaskCenterRewardAnimTip2"));
      acceptButtonText->SetText(K::Text("TaskCenterRewardAnimTip5"));
    } else if (award.type == "equipment") {
      bottomTipText->SetText("");
    }
  } else if (type == 2) {
    titleSprite = 1;
    bottomTipText->SetText(K::Text("TaskCenterRewardAnimTip3"));
  }
  titleText->SetText(K::Text(titleSprite == 0 ? "TaskCenterRewardAnimTitle1" : "TaskCenterRewardAnimTitle2"));
  // The pop-up is filled again for each award. Without this the listeners would pile up, and one
  // tap would run Hide or UseEquipment several times.
  acceptButton->onClick.RemoveAllListeners();
  equipReceiveButton->onClick.RemoveAllListeners();
  equipUseButton->onClick.RemoveAllListeners();
  // Only equipment from a task reward offers the choice between receiving and using. Equipment won
  // in a draw (type 2) gets the single accept button like other awards.
  const bool equipment = type == 1 && award.type == "equipment";
  acceptButton->gameObject()->SetActive(!equipment);
  equipReceiveButton->gameObject()->SetActive(equipment);
  equipUseButton->gameObject()->SetActive(equipment);
  if (equipment) {
    equipReceiveButton->onClick.AddListener([this] { Hide(); });
    equipUseButton->onClick.AddListener([this] { UseEquipment(); });
  } else {
    acceptButton->onClick.AddListener([this] { Hide(); });
  }
}

void UserActivityAwardAnim::UseEquipment() {
  // A connected rower is switched to bicycle mode before the equipment page opens, and the change
  // is announced so that listeners can follow it.
  if (auto* ble = BLEBridge::manager; ble && ble->connectMode() == ConnectMode::Rower) {
    ble->SetMode(ConnectMode::Bicycle);
    ble->deviceFlywheel = DeviceFlywheel::LiveFly;
    Publish(ChangeSportTypeMessage{{this}});
  }
  Hide();
  // Both flags are set before either route below opens the page, so they are already in place when
  // it starts.
  if (auto* uam = Man()) uam->toEquipFromTaskCenter = true;
  EquipUI::toEquipFromTaskCenter = true;
  // When set, the hook replaces the whole default route, the home page included.
  if (openEquip) return openEquip();
  K::ShowPage(UIPageType::HomePage, false);
  K::ShowPage(UIPageType::Equip, true);
}

void UserActivityAwardAnim::Show() {
  // Both timers start at their limits, so the first frame with any elapsed time passes them: 1.2 +
  // 0.016 > 1.2 starts a wave at once, and the pulse begins in the same frame.
  timer = deltaTimeTwo;
  sizeTimer = sizeTime;
  gameObject()->SetActive(true);
}

void UserActivityAwardAnim::Hide() { gameObject()->SetActive(false); }

void UserActivityAwardAnim::Update() {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  timer += dt;
  if (timer > deltaTimeTwo) {
    // The time over the limit is dropped, not carried on, so a long frame starts one wave and not
    // several.
    timer = 0;
    StartWave();
  }
  sizeTimer += dt;
  if (sizeTimer > sizeTime) {
    sizeTimer = 0;
    changeBig = !changeBig;
    // Each pulse starts from the scale the image has at this moment, so a change of direction
    // never makes it jump.
    pulseFrom_ = awardImage->gameObject()->transform().localScale();
    pulse_ = 0;
  }
  // The prize image eases to the big or the small size within one pulse.
  pulse_ += dt;
  // Capped at 1, so the image rests at its target if the pulse runs past sizeTime. Going from 1 to
  // 1.3 over 0.8 s, the scale after 0.4 s is 1 + 0.3 * 0.5 = 1.15.
  const float k = std::min(1.0f, pulse_ / sizeTime);
  const engine::Vector3 to = changeBig ? bigSize : smallSize;
  awardImage->gameObject()->transform().SetLocalScale({pulseFrom_.x + (to.x - pulseFrom_.x) * k,
                                                      pulseFrom_.y + (to.y - pulseFrom_.y) * k,
                                                      pulseFrom_.z + (to.z - pulseFrom_.z) * k});
}

void UserActivityAwardAnim::StartWave() {
  if (!content) return;
  for (engine::ui::Image* rect : leftRects) {
    if (!rect) continue;
    auto* from = engine::ui::RectTransform::Of(rect->gameObject());
    const engine::Vector2 pos = from->anchoredPosition();
    engine::ui::Image* clone = DialogKit::MakeImage(content, rect->gameObject()->name(), pos, from->sizeDelta, rect->color);
    clone->sprite = rect->sprite;
    // The clones cross the whole pop-up and must not catch taps meant for its buttons.
    clone->raycastTarget = false;
    clone->SetAlpha(0);
    // Despite its name moveTime works as a speed in units per second: at 100 the streak at x =
    // -900 takes 9 s and the one at -580 takes 5.8 s. With a wave every 1.2 s, several waves are
    // on their way at once.
    const double seconds = moveTime > 0 ? std::abs(pos.x) / moveTime : 0;
    engine::GameObject* go = clone->gameObject();
    // The move and the second fade end at about the same time and both call gone, so the clone is
    // held weakly: whichever comes later may find it already destroyed and then does nothing.
    std::weak_ptr<engine::GameObject> alive = go->Handle();
    auto rt = engine::ui::RectTransform::Of(go);
    auto gone = [alive] {
      if (auto g = alive.lock()) engine::GameObject::Destroy(g.get());
    };
    // A streak already at x = 0, or a moveTime of 0 or less, leaves no distance or no speed to
    // animate, so the clone is removed at once.
    if (seconds <= 0) {
      gone();
      continue;
    }
    // Only x changes; the streak keeps its own height on the way to the middle.
    engine::ui::Tween::To([rt] { return rt->anchoredPosition(); }, [rt](engine::Vector2 p) { rt->SetAnchoredPosition(p); },
                          engine::Vector2{0, pos.y}, seconds)
        ->SetEase(engine::ui::Ease::Linear)
        ->SetLink(go)
        ->OnComplete(gone);
    // Full opacity halfway, transparent again at the end.
    engine::ui::Tween::Float(0, 1, seconds / 2, [clone](float a) { clone->SetAlpha(a); })
        ->SetEase(engine::ui::Ease::Linear)
        ->SetLink(go)
        ->OnComplete([clone, alive, seconds, gone] {
          // The clone may have gone during the first half, and the second fade would then work on
          // a dead image.
          if (alive.expired()) return;
          engine::ui::Tween::Float(1, 0, seconds / 2, [clone](float a) { clone->SetAlpha(a); })
              ->SetEase(engine::ui::Ease::Linear)
              ->SetLink(clone->gameObject())
              ->OnComplete(gone);
        });
  }
}

void UserActivityAwardAnim::OnDisable() {
  // Removes the clones still in flight, so the next opening starts with an empty layer. Counting
  // down keeps the remaining indices valid as children are removed.
  if (content)
    for (int i = content->ChildCount() - 1; i >= 0; --i) engine::GameObject::Destroy(content->Child(i));
  timer = deltaTimeTwo;
  sizeTimer = sizeTime;
  pulseFrom_ = smallSize;
  // Closing in mid-pulse would otherwise leave the image enlarged for the next award.
  if (awardImage) awardImage->gameObject()->transform().SetLocalScale({1, 1, 1});
}

}  // namespace quorin
