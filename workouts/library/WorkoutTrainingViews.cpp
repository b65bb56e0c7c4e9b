/*
 * Each Build lays out a hidden widget tree at fixed coordinates and keeps pointers to its parts in
 * the component. A later SetData or SetContent fills those parts, from a workout record or, for
 * the ranking, from the data TrainingMan holds at that moment. Filling a training view also
 * rebinds its start button, whose press goes through the device check before the room launcher or
 * the installed music class entry. The music view borrows the structured view's static functions
 * for difficulty marks and chart. Callbacks that can outlive a view either test a weak reference
 * to its object or carry copies of what they need.
 */
#include "workouts/library/WorkoutTrainingViews.h"

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "shell/GameController.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/LibraryRules.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/model/TrainingMan.h"
#include "foundation/UtilColor.h"

namespace quorin {

using engine::ui::RectTransform;

namespace {

// Lays five squares of 20 units at a step of 28, which leaves gaps of 8: from x = 40 they start at
// 40, 68, 96, 124 and 152. The order in the vector is left to right, and SetDiffImage colours by
// that index.
std::vector<engine::ui::Image*> Marks(engine::GameObject* parent, float x, float y) {
  std::vector<engine::ui::Image*> marks;
  for (int i = 0; i < 5; ++i)
    marks.push_back(library::Box(parent, "diff" + std::to_string(i), x + 28.f * i, y, 20, 20, library::kViewBaseColour));
  return marks;
}

// Gives both training views the same button at y = 620, below the chart (290 to 590) and its time
// scale (592 to 616). The label goes out through text, which is written without a test and so must
// not be null.
engine::ui::Button* StartButton(engine::GameObject* parent, engine::ui::Text** text) {
  auto* b = library::Press(parent, "startButton", 40, 620, 400, 72, Util::AccentHex());
  *text = library::Label(b->gameObject(), "startText", 0, 0, 400, 72, 30);
  (*text)->alignment = engine::ui::TextAnchor::MiddleCenter;
  return b;
}

}  // namespace

// --- structured workout --------------------------------------------------------------------

WorkoutNormalTrainingView* WorkoutNormalTrainingView::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutNormalTrainingView", 0, 80, 1100, 720);
  auto* v = go->AddComponent<WorkoutNormalTrainingView>();
  v->scrollRect = go->AddComponent<engine::ui::ScrollRect>();
  v->scrollRect->horizontal = false;
  v->nameText = library::Label(go, "nameText", 40, 20, 900, 44, 30);
  v->diffImagesGroup = library::Rect(go, "diffImagesGroup", 40, 76, 200, 24);
  // The marks are children of the group, so their coordinates start at 0, 0 and SetData can hide
  // all five by switching off the group.
  v->diffImages = Marks(v->diffImagesGroup, 0, 0);
  // The machine the workout needs: a trainer (hidden for the rider's own workouts).
  auto* need = library::Box(go, "needHideImg", 250, 76, 24, 24, "#FFFFFF");
  need->sprite = "type_trainer";
  v->needHideImg = need->gameObject();
  v->ftpText = library::Label(go, "ftpText", 40, 120, 240, 36, 22);
  // The TSS's "?" stands right after its figure.
  v->tssText = library::Label(go, "tssText", 300, 120, 150, 36, 22);
  v->tssTipButton = library::Press(go, "tssTipButton", 456, 124, 28, 28, "#4C5462");
  auto* tip = library::Label(v->tssTipButton->gameObject(), "text", 0, 0, 28, 28, 18);
  tip->text = "?";
  tip->alignment = engine::ui::TextAnchor::MiddleCenter;
  v->tssTipButton->gameObject()->AddComponent<HoverOperationButtonUI>();
  v->timeText = library::Label(go, "timeText", 560, 120, 240, 36, 22);
  v->descText = library::Label(go, "descText", 40, 170, 1000, 100, 18);
  v->chartImage = library::Box(go, "chartImage", 40, 290, 1000, 300, "#FFFFFF");
  // The faint white stands in until ShowChart has a picture and sets the full colour.
  v->chartImage->color = library::Colour("#FFFFFF", 0.3f);
  // The chart's time scale: its start and its end under its ends.
  v->chartStartText = library::Label(go, "chartStartText", 40, 592, 200, 24, 16);
  v->chartEndText = library::Label(go, "chartEndText", 840, 592, 200, 24, 16);
  v->chartStartText->alignment = engine::ui::TextAnchor::MiddleLeft;
  v->chartEndText->alignment = engine::ui::TextAnchor::MiddleRight;
  for (auto* t : {v->chartStartText, v->chartEndText}) t->color = library::Colour("#989DA3");
  v->startButton = StartButton(go, &v->startText);
  v->videoTagGo = library::Box(go, "videoTagGo", 960, 20, 80, 32, "#00A8D3")->gameObject();
  v->videoTagGo->SetActive(false);
  // Built switched off, so whoever selects this tab has to activate the object.
  go->SetActive(false);
  return v;
}

// Passes each mark's index together with the difficulty to the shared colour rule, so a mark's
// colour depends on its place in the vector. It takes a list of any length, which lets the music
// view use it for its own marks.
void WorkoutNormalTrainingView::SetDiffImage(const std::vector<engine::ui::Image*>& diffImages, int diffculty) {
  for (size_t i = 0; i < diffImages.size(); ++i)
    diffImages[i]->color =
        library::Colour(library::DifficultyColour(static_cast<int>(i), diffculty, library::kViewBaseColour));
}

void WorkoutNormalTrainingView::SetVideoShow(const WorkoutPtr& w) { videoTagGo->SetActive(w && w->is_video); }

// workoutChartSp holds the cache key of the picture, not the picture. It is set to the chart's URL
// after a download, so the next call for the same workout can find the picture in ImageCache. If
// the cache has no entry under that key, the download path runs again.
void WorkoutNormalTrainingView::ShowChart(const WorkoutPtr& w, engine::ui::Image* chartImage) {
  if (!w || !chartImage) return;
  if (!w->workoutChartSp.empty()) {
    if (auto sprite = ImageCache::Find(w->workoutChartSp)) {
      PictureHolder::Show(chartImage, sprite);
      chartImage->color = engine::Color::White();
      chartImage->type = engine::ui::ImageType::Simple;
      return;
    }
  }
  // The weak pointer keeps a pending download from holding the workout in memory. The URL is
  // copied so that the key stored afterwards is the one that was requested, even if chartUrl has
  // changed by then.
  std::weak_ptr<Workout> weak = w;
  std::string url = w->chartUrl;
  library::ShowPicture(url, chartImage, [weak, url, chartImage] {
    chartImage->color = engine::Color::White();
    chartImage->type = engine::ui::ImageType::Simple;
    if (auto held = weak.lock()) held->workoutChartSp = url;
  });
}

// The cast gives null for a null workout or one of another kind. In that case just the video tag
// and the button label are updated, and a press does nothing because Start_ returns when workout
// is null. The two integers are not used.
void WorkoutNormalTrainingView::SetData(const PreWorkoutPtr& preWorkout, const WorkoutPtr& w, int, int) {
  workout = std::dynamic_pointer_cast<NormalWorkout>(w);
  SetVideoShow(w);
  startText->text = Tr("GO");
  if (!workout) return;
  nameText->text = workout->name;
  // Class id 0 marks the rider's own workouts, which show neither difficulty nor machine icon.
  // Without a class record the workout counts as not own: both stay visible and the marks keep
  // their last colours.
  bool own = preWorkout && preWorkout->classid == 0;
  diffImagesGroup->SetActive(!own);
  needHideImg->SetActive(!own);
  if (!own && preWorkout) SetDiffImage(diffImages, preWorkout->difficulty);
  ftpText->text = Tr("IF:") + library::TwoDecimals(workout->IF);
  tssText->text = Tr("TSS:") + library::TwoDecimals(workout->TSS);
  timeText->text = Util::SecondToStringWithFormat(workout->duration, "h:m:s");
  descText->text = workout->intro;
  chartStartText->text = Util::SecondToStringWithFormat(0, "h:m:s");
  // Copies the duration text so that the end of the scale and the length shown above always agree.
  chartEndText->text = timeText->text;
  ShowChart(workout, chartImage);
  // Returns the description to its top for the new workout. Scrolling is off for one frame, so the
  // position is set after this frame's text changes and before the rider can scroll again. An
  // inactive view skips this.
  if (gameObject()->activeInHierarchy()) {
    scrollRect->SetEnabled(false);
    Util::DelayExecuteWithFrameByHost(this, 1, [this] {
      scrollRect->SetVerticalNormalizedPosition(1);
      scrollRect->SetEnabled(true);
    });
  }
  // The view is filled again for other workouts, and listeners add up: without the removal, a
  // third fill would make one press run Start_ three times.
  startButton->onClick.RemoveAllListeners();
  startButton->onClick.AddListener([this] { Start_(); });
}

// Holds its own pointer to the workout, so filling the view with another one while the device
// check is open does not change what gets started. The check and the launcher may answer after the
// view is gone, so both lambdas test the weak reference before they touch startButton.
void WorkoutNormalTrainingView::Start_() {
  NormalWorkoutPtr w = workout;
  if (!w) return;
  auto weak = gameObject()->weak_from_this();
  auto usable = [this, weak] {
    if (!weak.expired()) startButton->SetInteractable(true);
  };
  auto enter = [this, weak, w, usable] {
    if (weak.expired()) return;
    startButton->SetInteractable(false);  // against a second press
    JoinEventManager* launcher = JoinEventManager::Instance();
    // With no launcher there is nobody to call the failure callback, so the button is released
    // here.
    if (!launcher) {
      usable();
      return;
    }
    // A refused or failed room entry leaves the button usable again.
    launcher->JoinNormalWorkout(w, 0, false, [] {}, usable);
  };
  // The check runs enter when the rider may go on and gets usable as its other outcome. Where no
  // check can be had, entry goes ahead directly.
  if (auto* check = CheckDeviceBeforeEnter::Ensure())
    check->CheckTipConnectTargetDevice(MatchType::Workout, enter, usable);
  else
    enter();
}

// --- music class ---------------------------------------------------------------------------

WorkoutMusicTrainingView* WorkoutMusicTrainingView::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutMusicTrainingView", 0, 80, 1100, 720);
  auto* v = go->AddComponent<WorkoutMusicTrainingView>();
  v->canvasGroup = go->AddComponent<engine::ui::CanvasGroup>();
  v->nameText = library::Label(go, "nameText", 40, 20, 900, 44, 30);
  // These marks hang directly on the view, with no group between, because this tab never hides
  // them.
  v->diffImages = Marks(go, 40, 76);
  v->numText = library::Label(go, "numText", 40, 120, 240, 36, 22);
  v->timeText = library::Label(go, "timeText", 300, 120, 240, 36, 22);
  v->typeText = library::Label(go, "typeText", 560, 120, 400, 36, 22);
  v->chartImage = library::Box(go, "chartImage", 100, 290, 940, 300, "#FFFFFF");
  v->chartImage->color = library::Colour("#FFFFFF", 0.3f);
  // Six labels at a step of 56 start at y = 290 and end with one at 570, spanning the chart's
  // height. They take x = 40 to 96, just left of the chart at 100.
  for (int j = 0; j < 6; ++j)
    v->chartTexts.push_back(library::Label(go, "chartText" + std::to_string(j), 40, 290 + 56.f * j, 56, 24, 16));
  v->startButton = StartButton(go, &v->startText);
  v->videoTagGo = library::Box(go, "videoTagGo", 960, 20, 80, 32, "#00A8D3")->gameObject();
  v->videoTagGo->SetActive(false);
  go->SetActive(false);
  return v;
}

// The returned text is a key for Tr, so changing a string here also needs its entry in the text
// table changed. Code 1 gives keys[0] and code 5 gives keys[4]; 0 or 6 fails the range test, and
// SetContent then leaves the type blank without a lookup.
std::string WorkoutMusicTrainingView::PostureStepKey(int posture) {
  static const char* keys[] = {"All Seated", "More Seated", "Half seated and Half standing", "More Standing",
                               "All Standing"};
  return posture >= 1 && posture <= 5 ? keys[posture - 1] : "";
}

void WorkoutMusicTrainingView::SetVideoShow(const WorkoutPtr& w) { videoTagGo->SetActive(w && w->is_video); }

// Follows the same steps as the structured view's SetData, except that a missing class record
// counts as difficulty 0. The cadence labels are not touched: SetChartText fills them separately,
// as it needs the workout's steps.
void WorkoutMusicTrainingView::SetContent(const PreWorkoutPtr& preWorkout, const WorkoutPtr& w, int, int) {
  workout = std::dynamic_pointer_cast<MusicWorkout>(w);
  SetVideoShow(w);
  startText->text = Tr("GO");
  if (!workout) return;
  nameText->text = workout->name;
  WorkoutNormalTrainingView::SetDiffImage(diffImages, preWorkout ? preWorkout->difficulty : 0);
  numText->text = std::to_string(workout->nums);
  timeText->text = Util::SecondToStringWithFormat(workout->duration, "h:m:s");
  std::string key = PostureStepKey(workout->posture);
  typeText->text = key.empty() ? "" : Tr(key);
  WorkoutNormalTrainingView::ShowChart(workout, chartImage);
  startButton->onClick.RemoveAllListeners();
  startButton->onClick.AddListener([this] { Start_(); });
}

// Collects the target cadence of the steps in order and lets ChartLabels turn them into texts for
// the number of labels available. The loop writes as many as come back, so that function must not
// return more than chartTexts holds.
void WorkoutMusicTrainingView::SetChartText(const WorkoutPtr& w) {
  if (!w) return;
  std::vector<float> cadences;
  for (const auto& s : w->stepList) cadences.push_back(s->targetCadence);
  auto labels = library::ChartLabels(cadences, static_cast<int>(chartTexts.size()));
  for (size_t j = 0; j < labels.size(); ++j) chartTexts[j]->text = labels[j];
}

// The match type and the selected workout are set before the ability test and the device check, so
// they stay changed even if the rider is then turned away. The selection comes from TrainingMan's
// dictionary by id, and an id missing there leaves the previous selection.
void WorkoutMusicTrainingView::Start_() {
  auto* gc = GameController::manager;
  TrainingMan* tm = TrainingMan::Instance();
  MusicWorkoutPtr w = workout;
  if (!gc || !tm || !w) return;
  gc->CurMatchType(MatchType::MusicWorkout);
  if (auto it = tm->musicWorkoutDict.find(w->id); it != tm->musicWorkoutDict.end()) tm->selectedMusicWorkout = it->second;
  const ConnectMode machine = library::Machine();
  const MatchType mode = machine == ConnectMode::Rower ? MatchType::RowMusicWorkout : MatchType::MusicWorkout;
  // A spin ability of 0 stops the rider on a spinning bike alone, with a warning dialog in place
  // of the class. On other machines the value is not looked at.
  if (gc->userInfo.spinAbility == 0 && machine == ConnectMode::SpinningBike) {
    if (auto* dialog = SportsAbilityUI::Ensure()) dialog->Show(SportsAbilityUI::SportsTestWarn, {});
    return;
  }
  // The name and ids are copied into a small record, so the callbacks below need neither the view
  // nor the workout and carry no weak reference.
  MusicWorkoutInfo info{w->name, w->id, w->cid};
  auto enter = [info] {
    // The app's class entry: the download page, the music, then the room entry of the class.
    if (!GameController::joinMusicWorkout || !GameController::enterMusicWorkout) {
      engine::Log::Warning("[Library] music classes cannot be entered: no class entry installed");
      return;
    }
    // Entering runs as the callback of joining. The second hook is tested again inside because it
    // could have been removed while the first was at work.
    GameController::joinMusicWorkout(info, [info] {
      if (GameController::enterMusicWorkout) GameController::enterMusicWorkout(info, {});
    });
  };
  if (auto* check = CheckDeviceBeforeEnter::Ensure())
    check->CheckTipConnectTargetDevice(mode, enter, [] {});
  else
    enter();
}

// --- ranking -------------------------------------------------------------------------------

WorkoutMusicRankingItem* WorkoutMusicRankingItem::Create(engine::GameObject* parent) {
  // Serves both as a list row and as the pinned own row. The picture is 56 units inside a frame of
  // 64, which leaves a border of 4 that SetContent colours to mark the rider.
  auto* go = library::Rect(parent, "WorkoutMusicRankingItem", 0, 0, 1000, kHeight);
  auto* r = go->AddComponent<WorkoutMusicRankingItem>();
  r->numImage = library::Box(go, "numImage", 20, 16, 48, 48, "#FFDB14");
  r->numText = library::Label(r->numImage->gameObject(), "numText", 0, 0, 48, 48, 20);
  r->numText->alignment = engine::ui::TextAnchor::MiddleCenter;
  r->headerImageBg = library::Box(go, "headerImageBg", 90, 8, 64, 64, "#4C5462");
  r->headerImage = library::Box(r->headerImageBg->gameObject(), "headerImage", 4, 4, 56, 56, "#FFFFFF");
  r->nameText = library::Label(go, "nameText", 180, 20, 500, 40, 22);
  r->scoreText = library::Label(go, "scoreText", 760, 20, 200, 40, 22);
  return r;
}

// Rank 0 means not ranked: the row shows "--" and the NONE text whatever the score. Rank 3 with a
// score of 250 shows "3" and "250".
void WorkoutMusicRankingItem::SetContent(const MusicRank& rank, bool select) {
  isSelect = select;
  numText->text = rank.rank == 0 ? "--" : std::to_string(rank.rank);
  nameText->text = rank.username;
  scoreText->text = rank.rank == 0 ? Tr("NONE") : std::to_string(rank.score);
  // The row's avatar, or the catalogue's default one for an id it does not know; with no
  // catalogue at all there is no picture to show and the image stays empty.
  headerImage->sprite.clear();
  if (PictureHolder::SpriteOf(headerImage)) PictureHolder::Show(headerImage, nullptr);
  if (AvatarDownload::GetCachedAvatar(rank.avatar) || AvatarDownload::IsHaveAid(rank.avatar) ||
      AvatarDownload::IsHaveAid(AvatarDownload::kDefaultAvatar))
    AvatarDownload::SetAvatarImage(ImageTarget::Of(headerImage), rank.avatar);
  numImage->color = select ? Util::AccentColor() : library::Colour("#FFDB14");
  numText->color = library::Colour(select ? "#FFFFFF" : "#1D202B");
  headerImageBg->color = select ? Util::AccentColor() : library::Colour("#4C5462");
  nameText->color = scoreText->color = select ? Util::AccentColor() : library::Colour("#C1C4C9");
}

WorkoutMusicRankingView* WorkoutMusicRankingView::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutMusicRankingView", 0, 80, 1100, 720);
  auto* v = go->AddComponent<WorkoutMusicRankingView>();
  v->viewport = library::Rect(go, "Viewport", 40, 0, 1000, 620);
  auto* scroll = v->viewport->AddComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  v->itemParent = library::Rect(v->viewport, "Content", 0, 0, 1000, 0);
  scroll->content = RectTransform::Of(v->itemParent);
  scroll->viewport = RectTransform::Of(v->viewport);
  // The pinned row is a child of the view, not of the scrolled content, so it does not move with
  // the list. Anchored y counts upwards: -630 puts it 10 units below the 620 high viewport.
  v->workoutMusicRankingItem = WorkoutMusicRankingItem::Create(go);
  RectTransform::Of(v->workoutMusicRankingItem->gameObject())->SetAnchoredPosition({40, -630});
  go->SetActive(false);
  return v;
}

// Rebuilds the whole list. The row pointers are cleared before their holder is destroyed, so rows
// never points at dead objects, and the immediate destroy keeps old rows from sharing a frame with
// the new ones.
void WorkoutMusicRankingView::SetContent() {
  selfIndex = -1;
  // The rows live under one holder, dropped as a whole.
  rows.clear();
  if (rowHolder) engine::GameObject::DestroyImmediate(rowHolder);
  rowHolder = library::Rect(itemParent, "Rows", 0, 0, 1000, 0);
  TrainingMan* tm = TrainingMan::Instance();
  auto* gc = GameController::manager;
  if (!tm) return;
  const uint32_t me = gc ? gc->userInfo.id : 0;
  float y = 0;
  for (int k = 1; k <= static_cast<int>(tm->musicRankDic.size()); ++k) {
    auto it = tm->musicRankDic.find(k);
    if (it == tm->musicRankDic.end()) continue;
    // An id of 0 stands for an unknown rider, and the first test keeps it from matching an entry
    // whose uid is 0.
    bool own = me != 0 && static_cast<uint32_t>(it->second.uid) == me;
    if (own) selfIndex = k - 1;
    auto* row = WorkoutMusicRankingItem::Create(rowHolder);
    RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -y});
    // Rows stand 84 apart, 80 high with a gap of 4. Three of them sit at 0, -84 and -168, and y
    // ends at 252, which becomes the content height.
    y += WorkoutMusicRankingItem::kHeight + 4;
    row->SetContent(it->second, own);
    rows.push_back(row);
  }
  RectTransform::Of(itemParent)->sizeDelta = {1000, y};
  // The pinned row is filled from the rider's own standing, not from the list, so it can show a
  // rider who has no row there.
  MusicRank self;
  self.username = gc ? gc->userInfo.nickname : "";
  self.rank = tm->musicSelfRank.rank;
  self.score = self.rank != 0 ? tm->musicSelfRank.score : 0;
  self.avatar = gc ? gc->userInfo.avatar : "";
  workoutMusicRankingItem->SetContent(self, true);
  // For a hidden tab this is left to OnEnable, which does the same when the tab is shown.
  if (gameObject()->activeInHierarchy()) SetSelfItemStatus();
}

void WorkoutMusicRankingView::OnEnable() { SetSelfItemStatus(); }

// The values are read inside the delayed call, so if the list is refilled within those two frames,
// the newest selfIndex decides.
void WorkoutMusicRankingView::SetSelfItemStatus() {
  Util::DelayExecuteWithFrameByHost(this, 2, [this] {
    float view = RectTransform::Of(viewport)->sizeDelta.y;
    bool inView = library::OwnRowInView(selfIndex, view, WorkoutMusicRankingItem::kHeight);
    workoutMusicRankingItem->gameObject()->SetActive(!inView);
  });
}

}  // namespace quorin
