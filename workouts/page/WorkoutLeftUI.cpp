/*
 * Builds the step panel in code and runs it against the bike's power riding time. Awake makes the
 * widgets; Start hooks up the buttons and hub messages, fills both lists from TrainingMan's
 * selected workout and restores the step and tip cursor for a ride already under way. Update then
 * refreshes the texts, enters the next step when one ends, slides the lists and shows due tips.
 * TrainingMan holds the step index and the multiplier, so the panel reads them afresh instead of
 * keeping copies. The two row lists run in parallel: one index means the same step in both.
 */
#include "workouts/page/WorkoutLeftUI.h"

#include <algorithm>
#include <cmath>

#include "devices/zolo/ZOLOStatus.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/text/Texts.h"
#include "foundation/ScrollAlert.h"
#include "net/http/Telemetry.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/RidingWidgets.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/PageStyle.h"
#include "workouts/page/RowSupport.h"
#include "workouts/page/TrainingShortStepItem.h"
#include "workouts/page/TrainingStepItem.h"

namespace quorin {
namespace {

constexpr float kPanelWidth = 320;

std::string ModeName(MatchType m) {
  switch (m) {
    case MatchType::Workout: return "Workout";
    case MatchType::TeamWorkout: return "TeamWorkout";
    case MatchType::DateRidingWorkout: return "DateRidingWorkout";
    default: return std::to_string(static_cast<int>(m));
  }
}

// Rounds instead of cutting off, because repeated 0.01 steps leave float residue: a multiplier
// stored as 0.94999 still reads 95%.
std::string Percent(float multiplier) {
  return std::to_string(static_cast<int>(std::lround(multiplier * 100))) + "%";
}

// A list view: a masked viewport with a scroll list whose content holds the rows.
engine::GameObject* MakeList(engine::GameObject* parent, const std::string& name, float y, float width,
                             engine::ui::ScrollRect** scroll, engine::ui::LayoutElement** layout) {
  auto* view = page::MakeRect(parent, name, {0, y}, {width, 172});
  view->AddComponent<engine::ui::CanvasGroup>();
  view->AddComponent<engine::ui::RectMask2D>();  // rows scrolled out of view are neither drawn nor tapped
  *layout = view->AddComponent<engine::ui::LayoutElement>();
  // The content starts with no height; Start sets it once the number of rows and their height are
  // known.
  auto* content = page::MakeRect(view, "Content", {0, 0}, {width, 0});
  *scroll = view->AddComponent<engine::ui::ScrollRect>();
  (*scroll)->content = engine::ui::RectTransform::Of(content);
  (*scroll)->horizontal = false;
  (*scroll)->movementType = engine::ui::MovementType::Clamped;
  return content;
}

// The ride's ERG switch, the one the settings bar shows, made narrow for the panel: the same
// knob, colours and caption, following the ride's ERG mode both ways.
ToggleSwitchErg* MakeErgSwitch(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  ToggleSwitchErg* erg = ToggleSwitchErg::Build(parent);
  engine::GameObject* go = erg->gameObject();
  go->SetName(name);
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->sizeDelta = {44, 24};
  // pos counts y downward, as for the panel's other widgets, while the anchored position grows
  // upward, hence the minus sign.
  rt->SetAnchoredPosition({pos.x, -pos.y});
  engine::ui::RectTransform::Of(erg->dot)->sizeDelta = {18, 18};
  if (engine::GameObject* caption = go->Find("Caption")) {
    auto* crt = engine::ui::RectTransform::Of(caption);
    crt->sizeDelta = {44, 24};
    crt->SetAnchoredPosition({50, 0});
    if (auto* label = caption->Find("Label") ? caption->Find("Label")->GetComponent<engine::ui::Text>() : nullptr)
      label->fontSize = 16;
  }
  // Stays hidden until ShowErgToggles offers it.
  go->SetActive(false);
  return erg;
}

}  // namespace

void WorkoutLeftUI::Awake() {
  instance = this;
  Build();
}

void WorkoutLeftUI::Build() {
  // Awake and Start both call Build, so the flag keeps the widgets from being made twice.
  if (built_) return;
  built_ = true;
  engine::GameObject* root = gameObject();
  auto* rt = engine::ui::RectTransform::Of(root);
  rt->SetTopLeft();
  rt->sizeDelta = {kPanelWidth, 300};
  rt->SetAnchoredPosition({24, -120});
  // The detail view: counter, multiplier, list; the compact view the same, narrower.
  detailGo = page::MakeRect(root, "detailGo", {0, 0}, {kPanelWidth, 300});
  // The step's name and the intensity row stand on a ground of their own over the sky.
  auto* titleGround = page::MakeRect(detailGo, "titleGround", {0, -2}, {kPanelWidth - 32, 58})
                          ->AddComponent<engine::ui::Image>();
  titleGround->color = page::Hex("#1D202BDD");
  titleGround->raycastTarget = false;
  curStepText = page::MakeText(detailGo, "curStepText", {6, 0}, {214, 26}, 18);
  // "Intensity 100%", its - and + beside it.
  workoutRateText = page::MakeText(detailGo, "workoutRateText", {6, 28}, {118, 26}, 15);
  auto* down = page::MakeRect(detailGo, "powerDownBtn", {124, 28}, {34, 26});
  down->AddComponent<engine::ui::Image>()->color = page::Hex("#1D202BCC");
  // The signs in the middle of their buttons.
  auto sign = [](engine::GameObject* button, const char* text) {
    engine::ui::Text* t = page::MakeText(button, "Label", {0, 0}, {34, 26}, 20);
    t->alignment = engine::ui::TextAnchor::MiddleCenter;
    t->SetText(text);
  };
  sign(down, "\u2212");
  powerDownBtn = down->AddComponent<ContinuePressBtn>();
  auto* up = page::MakeRect(detailGo, "powerUpBtn", {162, 28}, {34, 26});
  up->AddComponent<engine::ui::Image>()->color = page::Hex("#1D202BCC");
  sign(up, "+");
  powerUpBtn = up->AddComponent<ContinuePressBtn>();
  auto* hide = page::MakeRect(detailGo, "hideBtn", {kPanelWidth - 30, 0}, {26, 26});
  hide->AddComponent<engine::ui::Image>()->color = page::Hex("#1D202BCC");
  page::MakeText(hide, "Label", {8, 2}, {16, 22}, 16)->SetText("<");
  hideBtn = hide->AddComponent<engine::ui::Button>();
  ergSwitch = MakeErgSwitch(detailGo, "ergToggle", {204, 29});
  ergToggle = ergSwitch->ergToggle;
  detailParent = MakeList(detailGo, "detailList", 60, TrainingStepItem::kWidth, &detailScroll, &detailLayout);

  miniGo = page::MakeRect(root, "miniGo", {0, 0}, {140, 300});
  curMiniStepText = page::MakeText(miniGo, "curMiniStepText", {0, 0}, {100, 26}, 18);
  workoutMiniRateText = page::MakeText(miniGo, "workoutMiniRateText", {0, 28}, {80, 26}, 18);
  auto* show = page::MakeRect(miniGo, "showBtn", {110, 0}, {26, 26});
  show->AddComponent<engine::ui::Image>()->color = page::Hex("#1D202BCC");
  page::MakeText(show, "Label", {8, 2}, {16, 22}, 16)->SetText(">");
  showBtn = show->AddComponent<engine::ui::Button>();
  miniErgSwitch = MakeErgSwitch(miniGo, "miniErgToggle", {0, 58});
  miniErgToggle = miniErgSwitch->ergToggle;
  miniParent = MakeList(miniGo, "miniList", 88, TrainingShortStepItem::kWidth, &miniScroll, &detailLayoutMini);
  // The compact view starts hidden twice over, by its group and by being inactive. The show and
  // hide buttons have to change both together, or the view would be active but invisible or deaf
  // to taps.
  auto* miniGroup = miniGo->AddComponent<engine::ui::CanvasGroup>();
  miniGroup->alpha = 0;
  miniGroup->interactable = false;
  miniGroup->blocksRaycasts = false;
  miniGo->SetActive(false);
  // The tips scroll across the top of the page, clear of the panel's buttons.
  if (!tipBanner) tipBanner = ScrollAlert::Create(root->parent() ? root->parent() : root, "TipBanner");
}

// Asks for activeSelf and not for activity in the hierarchy, because one of the two list views is
// inactive at a time and its switch would then count as not offered.
bool WorkoutLeftUI::ErgOffered() const {
  return ergSwitch && ergSwitch->gameObject()->activeSelf() && miniErgSwitch->gameObject()->activeSelf();
}

void WorkoutLeftUI::ShowErgToggles() {
  // Each switch takes the ride's ERG mode, with its colours, as it is shown.
  ergSwitch->gameObject()->SetActive(true);
  // Both are shown together so that the offer is still there when the rider changes to the other
  // list.
  miniErgSwitch->gameObject()->SetActive(true);
}

void WorkoutLeftUI::ClickLog(const std::string& button) {
  std::string pageName = ModeName(page::Mode());
  clickLogs.emplace_back(pageName, button);
  Telemetry::SentRidingSettingClickMsg(pageName, button, "", "");
}

void WorkoutLeftUI::Start() {
  Build();
  if (auto* gc = GameController::manager) {
    // The handlers capture this, so the tokens are kept for OnDestroy to end the subscriptions
    // before the panel is gone.
    zoloToken_ = gc->tinyMsgHub.Subscribe<ZoloButtonEventMsg>([this](const ZoloButtonEventMsg& m) { CheckZoloButtonEvent(m); });
    videoToken_ = gc->tinyMsgHub.Subscribe<ResetWorkoutVideoImage>([this](const ResetWorkoutVideoImage&) { ResetVideoImage(); });
  }
  ergSwitch->gameObject()->SetActive(false);
  miniErgSwitch->gameObject()->SetActive(false);
  // Either switch changes the ride's ERG mode (the switch itself sets it) and the other
  // follows with its knob and colours.
  for (engine::ui::Toggle* t : {ergToggle, miniErgToggle})
    t->onValueChanged.AddListener([this](bool on) {
      ergToggle->SetIsOn(on);
      miniErgToggle->SetIsOn(on);
    });
  hideBtn->onClick.AddListener([this] {
    // The position is a share of the scroll range. It can pass from one list to the other
    // unchanged because both contents get the same height in Start and both viewports are equally
    // tall.
    float pos = detailScroll->verticalNormalizedPosition();
    detailGo->SetActive(false);
    miniGo->SetActive(true);
    miniScroll->SetVerticalNormalizedPosition(pos);
    auto* g = miniGo->GetComponent<engine::ui::CanvasGroup>();
    g->alpha = 1;
    g->interactable = g->blocksRaycasts = true;
  });
  showBtn->onClick.AddListener([this] {
    float pos = miniScroll->verticalNormalizedPosition();
    detailGo->SetActive(true);
    detailScroll->SetVerticalNormalizedPosition(pos);
    auto* g = miniGo->GetComponent<engine::ui::CanvasGroup>();
    g->alpha = 0;
    g->interactable = g->blocksRaycasts = false;
    miniGo->SetActive(false);
  });
  auto change = [](float delta) {
    if (TrainingMan* tm = TrainingMan::Instance()) tm->MultiParam(tm->MultiParam() + delta);
  };
  // The first action runs on a tap, the second on each repeat while the button is held. Taps must
  // come quickly five times to bring up the ERG switches, whereas a hold brings them up at its
  // first repeat. Both do so only while ERG is on.
  powerDownBtn->SetContent(
      [this, change] {
        change(-0.01f);
        QuickClickBtn();
        ClickLog("powerDownBtn");
      },
      [this, change] {
        change(-0.01f);
        if (GameController::manager && GameController::manager->ErgOn()) {
          ShowErgToggles();
          ClickLog("ERG true");
        }
      });
  auto upAction = [this, change] {
    change(0.01f);
    ClickLog("powerUpBtn");
  };
  powerUpBtn->SetContent(upAction, upAction);

  TrainingMan* tm = TrainingMan::Instance();
  if (tm && tm->selectedNormalWorkout) {
    const auto& steps = tm->selectedNormalWorkout->stepList;
    // Each step adds one row to each list in the same pass. SelectCurrent and Update index both
    // lists with the same number and rely on their equal length.
    for (size_t i = 0; i < steps.size(); ++i) {
      auto* row = TrainingStepItem::Create(detailParent, static_cast<int>(i));
      row->SetContent(steps[i], static_cast<int>(i), [this] { ResetVideoImage(); });
      row->SetSelected(false);
      detailItemList.push_back(row);
      auto* mini = TrainingShortStepItem::Create(miniParent, static_cast<int>(i));
      mini->SetContent(steps[i], [this] { ResetVideoImage(); });
      mini->SetSelected(false);
      miniItemList.push_back(mini);
    }
    // The lists' content is as tall as their rows stand, so that a list scrolled to a step shows
    // whole rows only.
    if (!detailItemList.empty()) SetItemHeight(detailItemList.front());
    float h = static_cast<float>(steps.size()) * itemHeight;
    engine::ui::RectTransform::Of(detailParent)->sizeDelta.y = h;
    engine::ui::RectTransform::Of(miniParent)->sizeDelta.y = h;
  }
  auto* bm = BikeManager::manager;
  float r = bm && bm->primaryBike ? bm->primaryBike->PowerRidingTime() : 0;
  // The cursor is still -1 here, so this call can show only the first tip, if it has begun. With
  // tips at 100, 200 and 600 s and a ride clock of 500 it shows the one at 100.
  ShowTipOffset(r);
  RestoreIndex(r);
  // The tip cursor: after the last tip that has begun, so that none of them comes due again.
  if (tm && tm->selectedNormalWorkout) {
    const auto& tips = tm->selectedNormalWorkout->tipList;
    // Takes the tips to be in order of beginTime. For tips at 100, 200 and 600 s and r = 500 the
    // first later tip has index 2, so the cursor becomes 1 and the tip at 600 comes next. If none
    // is later, the cursor rests on the last tip; if all are later, it is -1.
    auto next = std::find_if(tips.begin(), tips.end(), [r](const auto& tip) { return tip->beginTime > r; });
    curTipIdx = next == tips.end() ? static_cast<int>(tips.size()) - 1 : static_cast<int>(next - tips.begin()) - 1;
  }
  // The sample list must not be empty, since CatchUpWithCoach reads its last entry.
  if (page::Mode() == MatchType::TeamWorkout && bm && !bm->statsData.TimeList().empty()) r = CatchUpWithCoach(r);
  ShowTipOffset(r);
}

float WorkoutLeftUI::CatchUpWithCoach(float r) {
  auto* bm = BikeManager::manager;
  // Without a coach clock, or while it gives nullopt, the caller's time is returned and no sample
  // is added.
  std::optional<float> coachTime = coach.ridingTime ? coach.ridingTime() : std::nullopt;
  if (!bm || !bm->primaryBike || !coachTime) return r;
  RidingStatusData& stats = bm->statsData;
  const int64_t t0 = stats.TimeList().back();
  const int c0 = stats.CoachTimeList().empty() ? 0 : stats.CoachTimeList().back();
  if (!(coach.riderIsCoach && coach.riderIsCoach())) r = *coachTime;
  MBike& me = *bm->primaryBike;
  int64_t k = 1;
  // One sample is added for each whole second from the last recorded coach time up to r, stamped
  // 1000 apart after the last sample. With c0 = 100, r = 105 and t0 = 51000 that makes five
  // samples, 52000 to 56000. The rider's present distance and elevation go into them, so the gap
  // adds no distance.
  for (int x = c0; static_cast<float>(x) < r; ++x, ++k)
    stats.AddOne(0, 0, 0, 0, me.AccumulateDistance(), me.CurrentElevation(), t0 + 1000 * k, false, 0);
  return r;
}

void WorkoutLeftUI::RestoreIndex(float t) {
  // The jump comes first, because the scroll that follows reads the step index it sets.
  if (TrainingMan* tm = TrainingMan::Instance()) tm->JumpToStep(t);
  StartFirstScroll();
}

// Gives the normalized scroll position that brings the current step to the top of the view: 1 is
// the top of the list, 0 its end. With 7 rows at a pitch of 34 the content is 238, the view 172
// and the span 66, so step index 1 gives about 0.48 and index 2 is clamped to 0. When all rows
// fit, it returns 1, which also avoids dividing by a zero span.
float WorkoutLeftUI::ScrollTarget() const {
  TrainingMan* tm = TrainingMan::Instance();
  float content = static_cast<float>(detailItemList.size()) * itemHeight;
  float view = std::min(content, maxHeight);
  float span = content - view;
  if (!tm || span <= 0) return 1;
  return 1 - std::clamp(itemHeight * static_cast<float>(tm->StepIndex()) / span, 0.0f, 1.0f);
}

void WorkoutLeftUI::StartFirstScroll() {
  // The panel is passed as a parameter and not captured: parameters are copied into the
  // coroutine's frame, while captures would die with this temporary lambda at the first
  // suspension.
  firstScroll_ = StartCoroutine([](WorkoutLeftUI* self) -> engine::Task<void> {
    co_await engine::WaitUntil([self] { return !self->detailItemList.empty(); });
    co_await engine::WaitFrames{2};
    self->SelectCurrent(true);
    TrainingMan* tm = TrainingMan::Instance();
    if (tm && !self->detailItemList.empty())
      self->SetItemHeight(self->detailItemList[std::min<size_t>(tm->StepIndex(), self->detailItemList.size() - 1)]);
    float pos = self->ScrollTarget();
    self->detailScroll->SetVerticalNormalizedPosition(pos);
    self->miniScroll->SetVerticalNormalizedPosition(pos);
    // Update does nothing in the two group modes until this is set, so no step is entered and no
    // tip is shown there before the first scroll.
    self->findPos = true;
    co_await engine::WaitFrames{2};
  }(this));
}

// itemHeight is the distance from one row to the next, the row's height plus 2. Content height,
// scroll target and view height are all multiples of it. A null row leaves the former value.
void WorkoutLeftUI::SetItemHeight(TrainingStepItem* row) {
  if (row) itemHeight = engine::ui::RectTransform::Of(row->gameObject())->sizeDelta.y + 2;
}

void WorkoutLeftUI::SelectCurrent(bool on) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || detailItemList.empty()) return;
  // A negative step index selects the first row and one past the end the last. Only this row is
  // touched, so a caller that changes the step must clear the old highlight itself.
  size_t i = std::min<size_t>(static_cast<size_t>(std::max(tm->StepIndex(), 0)), detailItemList.size() - 1);
  detailItemList[i]->SetSelected(on);
  miniItemList[i]->SetSelected(on);
}

void WorkoutLeftUI::Update() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedNormalWorkout || tm->selectedNormalWorkout->stepList.empty()) return;
  const MatchType mode = page::Mode();
  if ((mode == MatchType::TeamWorkout || mode == MatchType::DateRidingWorkout) && !findPos) return;
  auto* bm = BikeManager::manager;
  if (!bm || !bm->primaryBike) return;
  const NormalWorkout& w = *tm->selectedNormalWorkout;
  const int n = static_cast<int>(w.stepList.size());
  WorkoutStep* step = tm->CurStep();
  const float t = tm->skipedTime + bm->primaryBike->PowerRidingTime();
  // On the last step this is the last step again, so the index stays valid for the lookup below.
  const int next = std::clamp(tm->StepIndex() + 1, 0, n - 1);

  std::string counter = std::to_string(tm->StepIndex() + 1) + "/" + std::to_string(n);
  curStepText->SetText(w.name + " (" + counter + ")");
  curMiniStepText->SetText(counter);
  std::string rate = Percent(tm->MultiParam());
  workoutRateText->SetText(Tr("Intensity {0}", rate));
  workoutMiniRateText->SetText(rate);
  tm->CalCulateTestHeart(bm->primaryBike->HeartRate());

  const bool ergOn = GameController::manager && GameController::manager->ErgOn();
  // A step ending at 60 s triggers the offer from 50 s on, if ERG is on and the next step's target
  // is at least 90. The ErgOffered test keeps the switches from being shown anew in each of those
  // frames.
  if (step && t >= static_cast<float>(step->endTime) - 10 && w.stepList[static_cast<size_t>(next)]->targetPower >= 90 &&
      ergOn && !ErgOffered())
    ShowErgToggles();

  // Enters at most one step a frame, so a clock that jumped over several steps is caught up with
  // over several frames. The rows are cleared before EnterNextStep and the new one is selected
  // after it, because SelectCurrent reads the index that call changes. When the index stays on the
  // last step, its row is simply selected again.
  if (step && t >= static_cast<float>(step->endTime) && IsStepWorkoutMode(mode)) {
    for (size_t i = 0; i < detailItemList.size(); ++i) {
      detailItemList[i]->SetSelected(false);
      miniItemList[i]->SetSelected(false);
      // Puts the step's full duration back on the row after its countdown, or 0 if the row has no
      // step.
      detailItemList[i]->ResetDuration(detailItemList[i]->selfStep ? detailItemList[i]->selfStep->duration : 0);
      miniItemList[i]->ResetDuration(miniItemList[i]->selfStep ? miniItemList[i]->selfStep->duration : 0);
    }
    tm->EnterNextStep();
    SelectCurrent(true);
    if (!detailItemList.empty())
      SetItemHeight(detailItemList[std::min<size_t>(tm->StepIndex(), detailItemList.size() - 1)]);
    // The slide starts from where the list stands now, so neither the rider's own scrolling nor an
    // unfinished slide causes a jump.
    scrollFrom_ = detailScroll->verticalNormalizedPosition();
    scrollTo_ = ScrollTarget();
    scrollTime_ = 0;
  }
  // A negative scrollTime_ means no slide is running. Otherwise 0.1 s into the slide k is 0.2, a
  // fifth of the way, and at 0.5 s the target is reached and the slide ends.
  if (scrollTime_ >= 0) {
    scrollTime_ += static_cast<float>(engine::Time::deltaTime());
    float k = std::min(scrollTime_ / 0.5f, 1.0f);
    float pos = scrollFrom_ + (scrollTo_ - scrollFrom_) * k;
    detailScroll->SetVerticalNormalizedPosition(pos);
    miniScroll->SetVerticalNormalizedPosition(pos);
    if (k >= 1) scrollTime_ = -1;
  }
  if (!detailItemList.empty()) {
    size_t i = std::min<size_t>(tm->StepIndex(), detailItemList.size() - 1);
    detailItemList[i]->UpdateProgress();
    miniItemList[i]->UpdateProgress();
  }
  ShowTipOffset(t);
  float content = static_cast<float>(detailItemList.size()) * itemHeight;
  // The view is only as tall as its rows need, up to maxHeight: at a pitch of 34, three rows ask
  // for 102 and seven for the full 172.
  detailLayout->preferredHeightValue = std::min(content, maxHeight);
  detailLayoutMini->preferredHeightValue = std::min(content, maxHeight);
}

void WorkoutLeftUI::ShowTipOffset(float t) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedNormalWorkout) return;
  const auto& tips = tm->selectedNormalWorkout->tipList;
  size_t i = static_cast<size_t>(curTipIdx + 1);
  // The sign is tested on the int, because a negative value cast to size_t would turn into a huge
  // index.
  if (curTipIdx + 1 < 0 || i >= tips.size() || t < tips[i]->beginTime) return;
  curTipIdx = static_cast<int>(i);
  // The cursor has already moved on, so a tip that comes due during a video is dropped, not shown
  // late.
  if (videoPlaying && videoPlaying()) return;
  if (tipBanner) tipBanner->ShowWithText(tips[i]->tip, tips[i]->duration);
}

// Counts taps in a window of 2 s from its first tap. Taps at 0, 0.3, 0.6, 0.9 and 1.2 s bring the
// count to 5 and the offer. At 0.75 s intervals the fourth tap falls at 2.25 s, opens a new window
// with a count of 1, and no offer comes.
void WorkoutLeftUI::QuickClickBtn() {
  double now = engine::Time::time();
  if (isFirstClick) {
    isFirstClick = false;
    firstClickTime = now;
  }
  if ((now - firstClickTime) * 1000 > 2000) {
    clickNum = 1;
    firstClickTime = now;
    return;
  }
  if (++clickNum < 5) return;
  if (GameController::manager && GameController::manager->ErgOn()) {
    ShowErgToggles();
    ClickLog("ERG true");
  }
  clickNum = 0;
}

void WorkoutLeftUI::CheckZoloButtonEvent(const ZoloButtonEventMsg& msg) {
  int code = ZOLOStatus::ZoloButtonClick(msg.currentServerScene, msg.buttoninfo);
  if (code == 4) {
    engine::Log::Info("DecreaseIntensity");
    // The button lies in the detail view, so while the compact view is shown a shifter press
    // changes nothing. The same holds for the up button.
    if (powerDownBtn->gameObject()->activeInHierarchy()) powerDownBtn->clickForZolo();
  } else if (code == 3) {
    engine::Log::Info("IncreaseIntensity");
    if (powerUpBtn->gameObject()->activeInHierarchy()) powerUpBtn->clickForZolo();
  }
}

void WorkoutLeftUI::ResetVideoImage() {
  for (auto* r : detailItemList) r->SetVideoSelected(false, false);
  for (auto* r : miniItemList) r->SetVideoSelected(false);
}

void WorkoutLeftUI::OnDestroy() {
  // A newer panel may have taken over the pointer in its own Awake; then it must stay.
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager) {
    // The tokens are empty if Start never ran or found no GameController, and an empty optional
    // must not be dereferenced.
    if (zoloToken_) gc->tinyMsgHub.Unsubscribe(*zoloToken_);
    if (videoToken_) gc->tinyMsgHub.Unsubscribe(*videoToken_);
  }
  zoloToken_.reset();
  videoToken_.reset();
}

}  // namespace quorin
