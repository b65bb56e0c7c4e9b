/*
 * Shows an activity's tasks by group, with group tabs, task rows, an overall progress bar and
 * prizes. RequestTaskCenterInfo loads the data into UserActivityMan and draws everything from
 * there; the selected group also lives there as currentGroupId, currentGroupIndex and groupInfo.
 * Tabs and rows don't call the page but publish hub messages, which Start subscribes to. Switching
 * groups redraws from data already loaded, while collecting a reward or drawing a prize asks the
 * server and then reloads the whole page. Tasks still to be done leave through TaskFinish.
 */
#include "rewards/tasks/UserTaskCenterUI.h"

#include <algorithm>

#include "foundation/UtilColor.h"
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "foundation/DialogKit.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilUi.h"
#include "rewards/activity/ActivityKit.h"
#include "rewards/activity/ActivityRewardRecord.h"
#include "rewards/activity/UserActivityBroadcastUI.h"
#include "rewards/activity/UserActivityUI.h"
#include "rewards/tasks/TaskFinish.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "settings/SettingsMessages.h"

namespace quorin {

namespace K = ActivityKit;

namespace {

// Can be null, so callers test it before use.
UserActivityMan* Man() { return UserActivityMan::Instance(); }

void Publish(const auto& m) {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

// For groups, 1 to 3 all mean the tasks are finished; they differ in whether the prize can still
// be drawn, which only 1 allows.
bool Done(int status) { return status == 1 || status == 2 || status == 3; }

}  // namespace

// --- task rows ---------------------------------------------------------------------------------

TaskChildItem* TaskChildItem::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "TaskChildItem", {0, 0}, {1000, 110});
  auto* row = go->AddComponent<TaskChildItem>();
  row->titleText = DialogKit::MakeText(go, "titleText", {-250, 20}, {480, 40}, "", 22);
  row->rateText = DialogKit::MakeText(go, "rateText", {100, 20}, {160, 40}, "", 18);
  auto* bar = DialogKit::MakeRect(go, "slider", {-250, -25}, {480, 12});
  // The task's progress: a dark track, filled in the accent up to the share done.
  DialogKit::MakeImage(bar, "Background", {0, 0}, {480, 12}, {0.22f, 0.24f, 0.3f, 1})->raycastTarget = false;
  auto* fill = DialogKit::MakeImage(bar, "Fill", {0, 0}, {480, 12}, Util::AccentColor());
  // The bar's images take no taps, so they can't cover anything tappable.
  fill->raycastTarget = false;
  row->slider = bar->AddComponent<engine::ui::Slider>();
  row->slider->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
  row->slider->fillRect->sizeDelta = {0, 0};
  // The object name "reward" is also what SingleFingerTouch looks for; renaming it would make a
  // tap on an icon close the bubble.
  row->rewardIcon = DialogKit::MakeButton(go, "reward", {220, 0}, {70, 70}, "").first;
  row->rewardImage = DialogKit::MakeImage(row->rewardIcon->gameObject(), "rewardImage", {0, 0}, {64, 64});
  row->rewardImage->raycastTarget = false;
  // The collect button, the task button and the done mark share one place in the row; SetContent
  // shows the one that fits the task's status.
  row->collectButton = DialogKit::MakeButton(go, "collectButton", {400, 0}, {160, 60}, K::Text("TaskCenterCollect")).first;
  auto [task, taskText] = DialogKit::MakeButton(go, "taskButton", {400, 0}, {160, 60}, K::Text("TaskCenterGo"));
  row->taskButton = task;
  row->taskButtonText = taskText;
  row->doneMark = DialogKit::MakeText(go, "doneMark", {400, 0}, {160, 60}, K::Text("TaskCenterDone"), 20)->gameObject();
  auto* line = DialogKit::MakeImage(go, "separator", {0, -54}, {1000, 2}, {0.3f, 0.3f, 0.3f, 1});
  line->raycastTarget = false;
  row->separator = line->gameObject();
  return row;
}

// Gives the share done, rounded to three decimals: 1 of 3 gives 0.333. A count above the total is
// capped, so 5 of 3 gives 1, and a total of zero or less gives 0 instead of a division by zero.
float TaskChildItem::SliderValue(int num, int total) {
  if (total <= 0) return 0;
  const double v = static_cast<double>(std::min(num, total)) / total;
  return static_cast<float>(std::round(v * 1000.0) / 1000.0);
}

bool TaskChildItem::CanTaskButtonEnable() {
  auto* uam = Man();
  if (!uam) return false;
  const int64_t now = UserActivityMan::ServerSeconds();
  // Both ends are exclusive and in server time: with a start of 100 and an end of 200, tasks open
  // from 101 to 199.
  return now > uam->groupInfo.start_at && now < uam->groupInfo.end_at;
}

// True when the selected group names another group as its condition; an id of 0 or an empty name
// counts as none.
bool TaskChildItem::HavePreCondition() {
  auto* uam = Man();
  if (!uam || !uam->groupInfo.pre_cond) return false;
  return uam->groupInfo.pre_cond->tgid != 0 && !uam->groupInfo.pre_cond->name.empty();
}

// Fills the row from one task and can be called again on the same row. The click listeners read
// the stored copy in item, because the task reference need not live until a tap; they are removed
// before new ones are added so that one tap doesn't act twice.
void TaskChildItem::SetContent(const TaskInfo& task, int index, int count) {
  item = task;
  index_ = index;
  titleText->SetText(task.name);
  rateText->SetText(K::Text("UserActivityTaskRate", {std::min(task.num, task.total), task.total}));
  slider->SetValueWithoutNotify(SliderValue(task.num, task.total));
  // The last row has no line under it: of 4 rows, index 3 hides it.
  separator->SetActive(index + 1 != count);
  rewardIcon->onClick.RemoveAllListeners();
  if (!task.award || task.award->img.empty()) {
    rewardIcon->gameObject()->SetActive(false);
  } else {
    rewardIcon->gameObject()->SetActive(true);
    K::Download(task.award->img, rewardImage);
    // The page places its bubble from this message, so the icon's position is read at the tap and
    // not when the row was filled.
    rewardIcon->onClick.AddListener([this] {
      UserActivityRewardPop m;
      m.sender = this;
      m.pos = index_;
      const engine::Vector3 p = rewardIcon->gameObject()->transform().Position();
      m.positionX = p.x;
      m.positionY = p.y;
      m.rewardUrl = item.award ? item.award->img : "";
      m.rewardName = item.award ? item.award->name : "";
      Publish(m);
    });
  }
  switch (task.status) {
    case 2:
      doneMark->SetActive(true);
      collectButton->gameObject()->SetActive(false);
      taskButton->gameObject()->SetActive(false);
      break;
    case 1:
      doneMark->SetActive(false);
      collectButton->gameObject()->SetActive(true);
      taskButton->gameObject()->SetActive(false);
      collectButton->onClick.RemoveAllListeners();
      // The row only asks for its reward; the page makes the request and reloads, which brings the
      // row its new status.
      collectButton->onClick.AddListener([this] {
        UserActivityReward m;
        m.sender = this;
        m.taskId = item.tid;
        m.index = item.index;
        Publish(m);
      });
      break;
    case 0: {
      doneMark->SetActive(false);
      collectButton->gameObject()->SetActive(false);
      taskButton->gameObject()->SetActive(true);
      taskButton->onClick.RemoveAllListeners();
      const bool inWindow = CanTaskButtonEnable();
      // The button stays tappable when the task can't be done, so that a tap can explain why. The
      // text colour alone marks it as closed.
      if (!inWindow || HavePreCondition()) {
        taskButtonText->color = taskTextColors[1];
        // inWindow is fixed when the row is filled. Inside the window the only reason left is the
        // condition group, so the toast names that; outside it the toast gives the start and end
        // times, even if a condition exists as well.
        taskButton->onClick.AddListener([inWindow] {
          auto* uam = Man();
          if (!uam) return;
          const GroupInfo& g = uam->groupInfo;
          if (inWindow)
            K::Toast(K::Text("TaskCenterTaskCannotDoneTip2", {g.pre_cond ? g.pre_cond->name : "", g.name}));
          else
            K::Toast(K::Text("TaskCenterTaskCannotDoneTip1", {K::LocalTime(g.start_at), K::LocalTime(g.end_at)}));
        });
      } else {
        taskButtonText->color = taskTextColors[0];
        taskButton->onClick.AddListener([this] {
          if (auto* tf = TaskFinish::Instance()) tf->Finish(item.jump);
        });
      }
      break;
    }
    default:
      break;
  }
}

// --- group tabs --------------------------------------------------------------------------------

TaskDateItem* TaskDateItem::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "TaskDateItem", {0, 0}, {200, 70});
  auto* tab = go->AddComponent<TaskDateItem>();
  // The tabs' dark ground; the selected one lies in the accent (the cover), the button over
  // both only takes the tap.
  DialogKit::MakeImage(go, "ground", {0, 0}, {200, 70}, {0.16f, 0.18f, 0.23f, 1})->raycastTarget = false;
  tab->coverImage = DialogKit::MakeImage(go, "coverImage", {0, 0}, {200, 70}, Util::AccentColor())->gameObject();
  auto [btn, label] = DialogKit::MakeButton(go, "button", {0, 0}, {200, 70}, "");
  // The button's own face would hide the ground and the cover drawn before it, so it is made
  // transparent.
  if (auto* face = btn->gameObject()->GetComponent<engine::ui::Image>()) face->color = engine::Color::Clear();
  tab->button = btn;
  tab->titleText = label;
  tab->singleTitle = DialogKit::MakeText(go, "singleTitle", {0, 0}, {400, 70}, "", 24);
  auto* line = DialogKit::MakeImage(go, "separator", {100, 0}, {2, 50}, {0.3f, 0.3f, 0.3f, 1});
  line->raycastTarget = false;
  tab->separator = line->gameObject();
  btn->onClick.AddListener([tab] {
    // The selection is stored before the message goes out, because the page's handler reads
    // currentGroupId from the manager and not from the message.
    auto* uam = Man();
    if (!uam) return;
    uam->currentGroupId = tab->item.tgid;
    uam->currentGroupIndex = tab->index;
    Publish(UserTaskCenterStatus{{tab}});
  });
  return tab;
}

void TaskDateItem::SetContent(const GroupInfo& group, int groupCount, int position) {
  item = group;
  len = groupCount;
  index = position;
  // A single group has nothing to switch to, so its name becomes a plain wide heading with no
  // separator.
  if (len == 1) {
    singleTitle->SetText(group.name);
    singleTitle->gameObject()->SetActive(true);
    titleText->gameObject()->SetActive(false);
    separator->SetActive(false);
  } else {
    titleText->SetText(K::Limit(titleText, group.name, 100));
    titleText->color = K::kInactive;
    titleText->gameObject()->SetActive(true);
    singleTitle->gameObject()->SetActive(false);
    separator->SetActive(index + 1 != len);
  }
}

// Compares itself with the manager's selection each frame, so a tab needs no message to lose its
// highlight when another is tapped.
void TaskDateItem::Update() {
  auto* uam = Man();
  if (!uam) return;
  if (len == 1) {
    SceneObjectExtension::SetActiveFast(coverImage, false);
    SceneObjectExtension::SetActiveFast(separator, false);
    return;
  }
  const bool selected = item.tgid == uam->currentGroupId;
  SceneObjectExtension::SetActiveFast(coverImage, selected);
  titleText->color = selected ? K::kActive : K::kInactive;
  // Hides the separators on both sides of the selected tab and after the last one. With 4 tabs and
  // index 2 selected, 1 lies before it, 2 is selected and 3 is last, so only tab 0 keeps its line.
  const bool last = index + 1 == len, beforeSelected = index == uam->currentGroupIndex - 1;
  SceneObjectExtension::SetActiveFast(separator, !selected && !last && !beforeSelected);
}

// --- progress bar ------------------------------------------------------------------------------

TaskProgressUI* TaskProgressUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "TaskProgressUI", {0, 0}, {800, 60});
  auto* p = go->AddComponent<TaskProgressUI>();
  // Builds one fixed layout for each of 1 to 4 groups and a scrolling fifth for longer lists. The
  // break leaves images and states with four entries, so they may be indexed only by group counts
  // up to 4.
  for (int n = 1; n <= 5; ++n) {
    auto* layout = DialogKit::MakeRect(go, "layout" + std::to_string(n), {0, 0}, {800, 60});
    p->layouts.push_back(layout);
    if (n == 5) break;
    std::vector<engine::ui::Image*> segs, marks;
    for (int i = 0; i < n; ++i) {
      // Splits the 800-wide track into n equal parts and takes the middle of part i. For n = 2 the
      // middles are -200 and 200, and the marks, half a part further right, stand at 0 and 400,
      // the end of each part.
      const float x = -400 + 800.0f * (i + 0.5f) / n;
      // A stretch of the track keeps its round ends at any length (sliced, never stretched whole).
      segs.push_back(DialogKit::MakeImage(layout, "image" + std::to_string(i), {x, 0}, {800.0f / n, 16}));
      segs.back()->type = engine::ui::ImageType::Sliced;
      marks.push_back(DialogKit::MakeImage(layout, "state" + std::to_string(i), {x + 400.0f / n, 0}, {30, 30}));
      // Under each mark the group it closes ("Week 1"), with its tasks done.
      DialogKit::MakeText(marks.back()->gameObject(), "label", {0, -34}, {180, 26}, "", 16);
      segs.back()->sprite = p->childImages[i == 0 ? 0 : 2];  // open until the tasks say otherwise
      marks.back()->sprite = p->stateSprites[0];
    }
    p->images.push_back(segs);
    p->states.push_back(marks);
  }
  auto* view = DialogKit::MakeRect(p->layouts[4], "Scroll View", {0, 0}, {800, 60});
  p->scroll = view->AddComponent<EndDragScrollRect>();
  // Looks onEndDrag up at the time of the drag, so InitUI can set or clear it after the bar is
  // built.
  p->scroll->onEnd = [p] {
    if (p->onEndDrag) p->onEndDrag();
  };
  p->progressTransform = DialogKit::MakeRect(view, "Content", {0, 0}, {800, 60});
  p->maskObject = DialogKit::MakeImage(p->layouts[4], "maskObject", {380, 0}, {40, 60}, {0, 0, 0, 0.5f})->gameObject();
  return p;
}

void TaskProgressUI::SetUIShow(int len) {
  // Four groups show layout 3, and five or more show layout 4, the scrolling one. No groups give
  // -1, which matches no layout and hides them all.
  const int shown = std::min(len, 5) - 1;
  for (int i = 0; i < static_cast<int>(layouts.size()); ++i) layouts[static_cast<size_t>(i)]->SetActive(i == shown);
}

// Statuses 1 to 3 get the finished mark and 0 the open one; another value leaves the picture as it
// was.
void TaskProgressUI::SetStateShow(engine::ui::Image* image, const GroupInfo& info) {
  if (!image) return;
  if (Done(info.status)) image->sprite = stateSprites[1];
  else if (info.status == 0) image->sprite = stateSprites[0];
}

void TaskProgressUI::SetProgressShow(engine::ui::Image* image, const GroupInfo& info, int len, bool isFirst) {
  // The length bounds guard the lookup below, which has a sprite row for each of the lengths 2 to
  // 4.
  if (!image || len < 1 || len > 4) return;
  const bool done = Done(info.status);
  if (!done && info.status != 0) return;
  // Each longer track has four sprites: open and done for the first part, then open and done for
  // the rest. In a track of three, a finished second part takes spriteN[1][3].
  if (len == 1) image->sprite = sprite1[done ? 1 : 0];
  else image->sprite = spriteN[len - 2][(isFirst ? 0 : 2) + (done ? 1 : 0)];
}

// Draws partial progress over a segment. The fill is made on first need and reused later. Finished
// groups hide it, since their segment's own sprite already shows them as done.
void TaskProgressUI::FillPart(engine::ui::Image* segment, const GroupInfo& info) {
  if (!segment) return;
  // A group under way fills its stretch of the track as far as its tasks are done.
  engine::GameObject* fill = segment->gameObject()->Find("fill");
  const float share = !Done(info.status) && info.total > 0 ? std::clamp(static_cast<float>(info.num) / info.total, 0.0f, 1.0f) : 0;
  if (share <= 0) {
    if (fill) fill->SetActive(false);
    return;
  }
  const engine::Vector2 size = engine::ui::RectTransform::Of(segment->gameObject())->sizeDelta;
  if (!fill) {
    auto* image = DialogKit::MakeImage(segment->gameObject(), "fill", {0, 0}, size);
    image->sprite = childImages[1];
    image->type = engine::ui::ImageType::Sliced;
    image->raycastTarget = false;
    fill = image->gameObject();
  }
  fill->SetActive(true);
  // The width never drops below the height, which keeps room for the round ends. On a 200 by 16
  // part, 1 of 20 tasks would be 10 wide and becomes 16.
  const float width = std::max(size.y, size.x * share);
  auto* rt = engine::ui::RectTransform::Of(fill);
  rt->sizeDelta = {width, size.y};
  // Positions count from the middle, so the shift keeps the fill at the left end: width 50 in a
  // 200-wide part moves it by -75, putting its left edge at -100.
  rt->SetAnchoredPosition({(width - size.x) / 2, 0});
}

// Redraws the bar for the current groups. Counts of 1 to 4 fill the prebuilt parts, and other
// counts go through the item list of the scrolling layout.
void TaskProgressUI::InitUI(const std::vector<GroupInfo>& groups) {
  const int n = static_cast<int>(groups.size());
  SetUIShow(n);
  if (n >= 1 && n <= 4) {
    for (int i = 0; i < n; ++i) {
      const GroupInfo& g = groups[static_cast<size_t>(i)];
      // The label reads like "Week 1 3/5"; a group without a total shows its name alone.
      if (auto* label = states[static_cast<size_t>(n - 1)][static_cast<size_t>(i)]->gameObject()->Find("label"))
        label->GetComponent<engine::ui::Text>()->SetText(g.total > 0 ? g.name + " " + std::to_string(g.num) + "/" + std::to_string(g.total) : g.name);
      SetStateShow(states[static_cast<size_t>(n - 1)][static_cast<size_t>(i)], groups[static_cast<size_t>(i)]);
      SetProgressShow(images[static_cast<size_t>(n - 1)][static_cast<size_t>(i)], groups[static_cast<size_t>(i)], n,
                      i == 0);
      FillPart(images[static_cast<size_t>(n - 1)][static_cast<size_t>(i)], g);
    }
  } else {
    Util::RenderItemList<engine::ui::Image, GroupInfo>(
        progressTransform, groups,
        [](engine::GameObject* parent) {
          auto* seg = DialogKit::MakeImage(parent, "TaskProgressChild", {0, 0}, {160, 16});
          seg->type = engine::ui::ImageType::Sliced;
          DialogKit::MakeImage(seg->gameObject(), "stateImage", {80, 0}, {30, 30});
          return seg;
        },
        [this](engine::ui::Image* seg, const GroupInfo& g, int i) {
          const bool done = Done(g.status);
          // As in the fixed layouts, an unknown status changes no pictures.
          if (!done && g.status != 0) return;
          seg->sprite = childImages[(i == 0 ? 0 : 2) + (done ? 1 : 0)];
          if (auto* mark = seg->gameObject()->Find("stateImage"))
            if (auto* img = mark->GetComponent<engine::ui::Image>()) img->sprite = stateSprites[done ? 1 : 0];
        });
  }
  if (n > 5) {
    // The shade at the right edge hints at groups out of sight. It starts visible and is updated
    // when a drag ends, going away once the list is scrolled past 95 percent. Exactly five groups
    // scroll without it.
    maskObject->SetActive(true);
    onEndDrag = [this] { maskObject->SetActive(!(scroll->horizontalNormalizedPosition() > 0.95f)); };
  } else {
    maskObject->SetActive(false);
    onEndDrag = nullptr;
  }
}

// --- the page ----------------------------------------------------------------------------------

UserTaskCenterUI* UserTaskCenterUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "UserTaskCenterUI");
  auto* ui = go->AddComponent<UserTaskCenterUI>();
  DialogKit::MakeImage(go, "bg", {0, 0}, {1920, 1080}, {0.07f, 0.08f, 0.12f, 1});
  ui->backButton = DialogKit::MakeBackButton(go, "backButton").first;
  ui->homeButton = DialogKit::MakeButton(go, "homeButton", {-672, 484}, {120, 64}, Tr("Home")).first;
  ui->titleText = DialogKit::MakeText(go, "titleText", {0, 480}, {800, 60}, "", 34);
  ui->timeText = DialogKit::MakeText(go, "timeText", {0, 430}, {800, 40}, "", 20);
  ui->ask = DialogKit::MakeButton(go, "ask", {760, 480}, {60, 60}, "?").first;
  ui->refreshButton = DialogKit::MakeButton(go, "refreshButton", {860, 480}, {100, 60}, Tr("Refresh")).first;
  ui->bigPrizeStrip = DialogKit::MakeRect(go, "bigPrizeStrip", {0, 315}, {1600, 110});
  // Built before the prize button so that the button is added after the bar in the same strip.
  ui->progress = TaskProgressUI::Build(ui->bigPrizeStrip);
  auto [big, bigText] = DialogKit::MakeButton(ui->bigPrizeStrip, "bigPrizeButton", {650, 0}, {260, 70}, "");
  ui->bigPrizeButton = big;
  ui->bigPrizeText = bigText;
  ui->tabContainer = DialogKit::MakeRect(go, "tabContainer", {-200, 220}, {1200, 70});
  ui->rowContainer = DialogKit::MakeRect(go, "rowContainer", {-200, -150}, {1000, 600});
  ui->groupPrizeTitle = DialogKit::MakeText(go, "groupPrizeTitle", {650, 150}, {400, 40}, "", 22);
  ui->groupPrizeRule = DialogKit::MakeText(go, "groupPrizeRule", {650, 100}, {400, 40}, "", 18);
  ui->groupPrizeImage = DialogKit::MakeImage(go, "groupPrizeImage", {650, -60}, {220, 220});
  ui->groupPrizeImage->sprite = "Prize/Placeholder";  // until the prize's picture is here
  ui->groupPrizeName = DialogKit::MakeText(go, "groupPrizeName", {650, -200}, {400, 40}, "", 20);
  auto [grp, grpText] = DialogKit::MakeButton(go, "groupPrizeButton", {650, -300}, {260, 70}, "");
  ui->groupPrizeButton = grp;
  ui->groupPrizeText = grpText;
  ui->rulesPanel = DialogKit::MakeRect(go, "rulesPanel", {0, 0}, {900, 700});
  DialogKit::MakeImage(ui->rulesPanel, "rulesBg", {0, 0}, {900, 700}, {0.1f, 0.1f, 0.14f, 1});
  ui->rulesText = DialogKit::MakeText(ui->rulesPanel, "rulesText", {0, 0}, {820, 560}, "", 20);
  ui->closeAsk = DialogKit::MakeButton(ui->rulesPanel, "closeAsk", {400, 310}, {60, 60}, "X").first;
  ui->rulesPanel->SetActive(false);
  // This name, too, is matched by SingleFingerTouch, so that a tap on the bubble doesn't close it.
  ui->popAlert = DialogKit::MakeRect(go, "PopAlert", {0, 0}, {220, 120});
  // The bubble lets taps through to the icons under it.
  DialogKit::MakeImage(ui->popAlert, "popBg", {0, 0}, {220, 120}, {0.2f, 0.2f, 0.25f, 1})->raycastTarget = false;
  ui->popImage = DialogKit::MakeImage(ui->popAlert, "popImage", {-60, 0}, {80, 80});
  ui->popImage->raycastTarget = false;
  ui->popText = DialogKit::MakeText(ui->popAlert, "popText", {40, 0}, {120, 80}, "", 16);
  ui->popAlert->SetActive(false);
  ui->awardAnim = UserActivityAwardAnim::Build(go);
  ui->qrPanel = ActivityRewardRecordDetail::Build(go);
  auto* strip = DialogKit::MakeRect(go, "broadcastPanel", {0, 390}, {600, 40});  // between the time and the prize strip
  ui->ticker = UserActivityBroadcastUI::Build(strip, 600);
  ui->ticker->isCenterUI = true;
  return ui;
}

// Starts the routine with the handle of this page's object as its owner.
void UserTaskCenterUI::Run(engine::Task<void> task) { engine::StartRoutine(std::move(task), gameObject()->Handle()); }

// Connects the buttons and the hub, then starts the first load. Without a GameController the
// buttons still work, but nothing is subscribed or loaded here.
void UserTaskCenterUI::Start() {
  instance = this;
  backButton->onClick.AddListener([this] { OnBack(); });
  homeButton->onClick.AddListener([this] { OnHome(); });
  ask->onClick.AddListener([this] { rulesPanel->SetActive(true); });
  closeAsk->onClick.AddListener([this] { rulesPanel->SetActive(false); });
  // Group id 0 asks for the overall prize; the group button below passes the selected group's id,
  // read at the tap.
  bigPrizeButton->onClick.AddListener([this] { Run(RequestLottery(0)); });
  groupPrizeButton->onClick.AddListener([this] {
    if (auto* uam = Man()) Run(RequestLottery(uam->currentGroupId));
  });
  refreshButton->onClick.AddListener([this] { OnRefresh(); });
  auto* gc = GameController::manager;
  if (!gc) return;
  auto& hub = gc->tinyMsgHub;
  tokens_.push_back(hub.Subscribe<UserTaskCenterStatus>([this](const UserTaskCenterStatus&) { RequestChangeGroupInfo(); }));
  tokens_.push_back(hub.Subscribe<UserActivityReward>(
      [this](const UserActivityReward& m) { Run(RequestReceiveReward(m.taskId, m.index)); }));
  tokens_.push_back(hub.Subscribe<UserActivityRewardPop>([this](const UserActivityRewardPop& m) { OnRewardPop(m); }));
  Run(RequestTaskCenterInfo({}));
  tokens_.push_back(hub.Subscribe<ShowWechatMessage>(
      [this](const ShowWechatMessage& m) { qrPanel->ShowWithText(m.title, m.content, m.codeImage); }));
  tokens_.push_back(hub.Subscribe<RefreshActivity>([this](const RefreshActivity&) {
    engine::Log::Info("receive refresh");
    Run(RequestTaskCenterInfo({}));
  }));
}

void UserTaskCenterUI::OnDestroy() {
  // Cleared only if it still points here, so a page created in the meantime keeps its entry.
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager)
    for (const auto& t : tokens_) gc->tinyMsgHub.Unsubscribe(t);
  tokens_.clear();
}

void UserTaskCenterUI::OnDisable() { timer = 0; }

void UserTaskCenterUI::Update() {
  // A tap anywhere but on the bubble or a reward icon closes the bubble.
  if (popAlert && popAlert->activeSelf())
    if (auto touched = SingleFingerTouch()) OnTouch(*touched);
  timer += static_cast<float>(engine::Time::deltaTime());
  // The remaining time is rewritten once per interval rather than each frame; OnDisable resets the
  // count, so a page shown again starts a full interval.
  if (timer >= kCountdownSeconds) {
    timer = 0;
    SetTimeShow();
  }
}

// Loads the task centre and redraws the page from the answer. It serves the first load, the
// refresh and the reload after each reward or draw, so it must cope with widgets already filled.
// succ runs only when the load reaches its last step.
engine::Task<void> UserTaskCenterUI::RequestTaskCenterInfo(std::function<void()> succ) {
  auto* uam = Man();
  if (!uam) co_return;
  // A rider coming from a banner has not been through the activity page, so the activity's details
  // are fetched first; the title and rules below are read from them.
  if (uam->toTaskCenterFromBanner) co_await uam->RequestActivityInfo(uam->currentActivityId);
  titleText->SetText(uam->activityInfo.info.name);
  rulesText->SetText(uam->activityInfo.info.rules);
  co_await uam->RequestTaskCenterInfo(uam->currentActivityId);
  const auto& groups = uam->taskCenterInfo.groups;
  if (groups.empty()) {
    // With no groups left, tabs and rows from an earlier load are removed, or they would still
    // react to taps.
    Util::DeleteChildren(tabContainer);
    Util::DeleteChildren(rowContainer);
  } else {
    const int n = static_cast<int>(groups.size());
    Util::RenderItemList<TaskDateItem, GroupInfo>(
        tabContainer, groups, [](engine::GameObject* p) { return TaskDateItem::Build(p); },
        [n](TaskDateItem* tab, const GroupInfo& g, int i) {
          // Tabs are 200 wide and 210 apart, which leaves a gap of 10; the first stands at -500
          // and the third at -80.
          tab->gameObject()->transform().SetLocalPosition({-500.0f + 210.0f * i, 0, 0});
          tab->SetContent(g, n, i);
        });
    // Keeps the rider's group across a reload and takes its fresh record; if the group is gone, or
    // none was chosen yet, the first one is selected.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const GroupInfo& g) { return g.tgid == uam->currentGroupId; });
    if (it != groups.end()) {
      uam->groupInfo = *it;
    } else {
      uam->currentGroupId = groups.front().tgid;
      uam->groupInfo = groups.front();
      uam->currentGroupIndex = 0;
    }
    SetGroupInfoUI();
  }
  const auto& progressInfo = uam->taskCenterInfo.progress;
  if (!progressInfo) co_return;
  const auto& prize = progressInfo->prize;
  // A prize with neither a name nor a picture counts as none and hides the whole strip, the
  // progress bar included.
  if (!prize || (prize->name.empty() && prize->img.empty())) {
    bigPrizeStrip->SetActive(false);
  } else {
    bigPrizeText->SetText(prize->name.empty() ? K::Text("TaskCenterLotteryButtonTip") : prize->text);
    bigPrizeStrip->SetActive(true);
    progress->InitUI(groups);
    // Only status 1 lets the prize be drawn. For 2 and 3 the button is disabled and the completed
    // text replaces the one set above.
    const bool ready = progressInfo->status == 1;
    bigPrizeButton->SetInteractable(ready);
    bigPrizeText->color = buttonTextColors[ready ? 0 : 1];
    if (progressInfo->status == 2 || progressInfo->status == 3)
      bigPrizeText->SetText(K::Text("TaskCenterLotteryButtonComplete"));
  }
  SetTimeShow();
  ++loadsCompleted;
  if (succ) succ();
}

// Redraws for the tab just tapped from the groups already loaded, without a server request. An id
// not among them leaves groupInfo unchanged.
void UserTaskCenterUI::RequestChangeGroupInfo() {
  auto* uam = Man();
  if (!uam) return;
  for (const auto& g : uam->taskCenterInfo.groups)
    if (g.tgid == uam->currentGroupId) {
      uam->groupInfo = g;
      break;
    }
  SetGroupInfoUI();
}

void UserTaskCenterUI::SetGroupInfoUI() {
  auto* uam = Man();
  if (!uam) return;
  const GroupInfo& g = uam->groupInfo;
  const int count = static_cast<int>(g.tasks.size());
  Util::RenderItemList<TaskChildItem, TaskInfo>(
      rowContainer, g.tasks, [](engine::GameObject* p) { return TaskChildItem::Build(p); },
      [count](TaskChildItem* row, const TaskInfo& t, int i) {
        // Rows are 110 high and 115 apart, counted down from 240: the third lies at 10.
        row->gameObject()->transform().SetLocalPosition({0, 240.0f - 115.0f * i, 0});
        row->SetContent(t, i, count);
      });
  groupPrizeTitle->SetText(K::Text("TaskCenterRewardTitle", {g.name}));
  groupPrizeRule->SetText(K::Text("TaskCenterRewardRule", {g.total}));
  // A group without an award gets an empty one, so its name stays blank and the button falls back
  // to the standard text.
  const GroupAward award = g.award.value_or(GroupAward{});
  K::Download(award.img, groupPrizeImage);
  groupPrizeName->SetText(award.name);
  groupPrizeText->SetText(award.text.empty() ? K::Text("TaskCenterLotteryButtonTip") : award.text);
  // The draw needs both status 1 and enough finished tasks: status 1 with 4 of 5 keeps the button
  // disabled, yet the text doesn't change to completed.
  const bool ready = g.status == 1 && g.num >= g.total;
  groupPrizeButton->SetInteractable(ready);
  groupPrizeText->color = buttonTextColors[ready ? 0 : 1];
  if (!ready && (g.status == 2 || g.status == 3)) groupPrizeText->SetText(K::Text("TaskCenterLotteryButtonComplete"));
}

// Draws the overall prize for groupId 0 or a group's prize otherwise. A failed request and a draw
// without a win end in the same dialog, and both reload the page, since the draw may have changed
// the status.
engine::Task<void> UserTaskCenterUI::RequestLottery(int groupId) {
  auto* uam = Man();
  if (!uam) co_return;
  auto result = co_await uam->RequestLottery(uam->currentActivityId, groupId);
  if (result && result->win == 1) {
    awardAnim->InitAwardInfo(result->award, 2);
    awardAnim->Show();
  } else {
    K::InfoDialog("TaskCenterLotteryFailTitle", "TaskCenterLotteryFailContent");
  }
  co_await RequestTaskCenterInfo({});
}

// Collects one task's reward. The group is taken from the current selection, as the message
// carries only the task id and index. The page reloads after a failure as well, so the row shows
// the server's state.
engine::Task<void> UserTaskCenterUI::RequestReceiveReward(int taskId, int index) {
  auto* uam = Man();
  if (!uam) co_return;
  auto result = co_await uam->RequestReceiveReward(uam->currentActivityId, uam->currentGroupId, taskId, index);
  if (result) {
    awardAnim->InitAwardInfo(result->award, 1);
    awardAnim->Show();
  } else {
    K::InfoDialog("TaskCenterAwardFailTitle", "TaskCenterAwardFailContent");
  }
  co_await RequestTaskCenterInfo({});
}

void UserTaskCenterUI::OnRewardPop(const UserActivityRewardPop& m) {
  // A second tap on the same icon closes the bubble; a tap on another icon moves it there. An
  // index of -1 means that no bubble is open.
  if (m.pos == popIndex) {
    popAlert->SetActive(false);
    popIndex = -1;
    return;
  }
  popIndex = m.pos;
  popAlert->transform().SetPosition({m.positionX, m.positionY + 4, 0});
  K::Download(m.rewardUrl, popImage);
  popText->SetText(m.rewardName);
  popAlert->SetActive(true);
}

// Returns the name of what was tapped in this frame. No value means no new tap, while an empty
// string means a tap that hit nothing, which must still close the bubble.
std::optional<std::string> UserTaskCenterUI::SingleFingerTouch() {
  namespace ui = engine::ui;
  engine::GameObject* hit = nullptr;
  if (ui::Input::touchCount() == 1) {
    const ui::Touch t = ui::Input::GetTouch(0);
    // Only the frame in which the finger lands counts; holding or dragging it reports nothing.
    if (t.phase != ui::TouchPhase::Began) return std::nullopt;
    hit = ui::EventSystem::Raycast(t.position);
  } else if (ui::Input::touchCount() == 0 && ui::Input::GetMouseButtonDown(0)) {
    hit = ui::EventSystem::LastPointer().pointerCurrentRaycast.gameObject;
  } else {
    return std::nullopt;
  }
  // A tap on a part of the bubble or of an icon counts as a tap on it.
  for (engine::GameObject* g = hit; g; g = g->parent())
    if (g->name() == "PopAlert" || g->name() == "reward") return g->name();
  return hit ? hit->name() : std::string();
}

void UserTaskCenterUI::OnTouch(const std::string& name) {
  // Icons are left to their own click. Closing here would reset popIndex to -1, and the click that
  // follows on the same icon would open the bubble again instead of closing it.
  if (!popAlert->activeSelf() || name == "PopAlert" || name == "reward") return;
  popAlert->SetActive(false);
  popIndex = -1;
}

void UserTaskCenterUI::SetTimeShow() {
  auto* uam = Man();
  if (!uam) return;
  // The end second itself still counts as running: with an end of 1000, a time of 940 shows 60 s
  // left, 1000 shows 0 and 1001 shows the ended text.
  const int64_t now = UserActivityMan::ServerSeconds(), end = uam->activityInfo.info.end_at;
  if (end < now) timeText->SetText(K::Text("UserActivityEnd"));
  else timeText->SetText(K::Text("UserActivityTimeFormat", {UiUtils::parseTimeSeconds(static_cast<int>(end - now), 1)}));
}

void UserTaskCenterUI::OnRefresh() {
  if (!canClickRefresh) {
    K::Toast(Tr("操作太频繁了，稍后再试"));
    return;
  }
  // Locked before the load starts, so quick repeated taps get the toast instead of more requests.
  // The lock opens after the cooldown, whether or not the load has finished.
  canClickRefresh = false;
  Util::DelayExecuteWithSecondByHost(this, kRefreshCooldown, [this] { canClickRefresh = true; });
  Run(RequestTaskCenterInfo([] { K::Toast(Tr("已刷新")); }));
}

void UserTaskCenterUI::OnBack() {
  // The manager is fetched first, and after DestroyPage no member of this page is used, because
  // the page may be gone by then.
  auto* uam = Man();
  K::DestroyPage(UIPageType::UserTaskCenterUI);
  // Returns to where the rider came from: the activity page, or the home page for a banner visit.
  // The activity data is cleared only on the way home, as the activity page still works with it.
  if (!uam || !uam->toTaskCenterFromBanner) {
    K::ShowPage(UIPageType::UserActivityUI);
    return;
  }
  K::ShowPage(UIPageType::HomePage, true);
  uam->ClearData();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
}

void UserTaskCenterUI::OnHome() {
  // Leads home regardless of how the page was reached. As in OnBack, only locals and globals are
  // used once the page is destroyed.
  K::DestroyPage(UIPageType::UserTaskCenterUI);
  K::ShowPage(UIPageType::HomePage, true);
  if (auto* uam = Man()) uam->ClearData();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
}

}  // namespace quorin
