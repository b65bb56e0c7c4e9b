#include "ride/hud/scene/RidingSetting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "devices/zolo/ZOLOStatus.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "net/http/Telemetry.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RouteChanger.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/InputMan.h"
#include "engine/text/Texts.h"

namespace quorin {

using engine::GameObject;

std::function<void(int tab)> RidingSetting::openTrainingDataPanel;

namespace {
// Tr of a caption's key for the clock, which is set every frame: looked up again only when the
// texts may have changed (another language chosen, its tables replaced or grown, or new tables
// read, each of which moves TextsRevision), so a frame passes without a lookup in the tables.
const std::string& CaptionTr(const char* key) {
  struct Memo {
    const char* key;
    const I18N* manager;
    uint64_t revision;
    const void* table;
    size_t size;
    std::string text;
  };
  static std::vector<Memo> memos;
  const nlohmann::json* table =
      I18N::manager && I18N::manager->current_dict ? &*I18N::manager->current_dict : nullptr;
  const size_t size = table ? table->size() : 0;
  const uint64_t revision = I18N::TextsRevision();
  for (Memo& m : memos)
    if (m.key == key) {
      if (m.manager != I18N::manager || m.revision != revision || m.table != table || m.size != size)
        m = {key, I18N::manager, revision, table, size, Tr(key)};
      return m.text;
    }
  memos.push_back({key, I18N::manager, revision, table, size, Tr(key)});
  return memos.back().text;
}
}  // namespace

const char* RidingSetting::NameOf(BtnName b) {
  switch (b) {
    case BtnName::MenuButton: return "MenuButton";
    case BtnName::CameraButton: return "CameraButton";
    case BtnName::BackToSelfButton: return "BackToSelfButton";
    case BtnName::TurnAroundButton: return "TurnAroundButton";
    case BtnName::PauseButton: return "PauseButton";
    case BtnName::TrainingSkipButton: return "TrainingSkipButton";
    case BtnName::ShowGoalAlertBtn: return "ShowGoalAlertBtn";
  }
  return "";
}

RidingSetting* RidingSetting::Build(GameObject* parent) {
  auto root = GameObject::Create("RidingSettingBar", parent);
  auto* bar = root->AddComponent<RidingSetting>();
  // A strip along the top left of the screen, one 56-point button after another.
  auto* strip = engine::ui::RectTransform::Of(root.get());
  strip->anchorMin = strip->anchorMax = {0, 1};
  strip->pivot = {0, 1};
  strip->sizeDelta = {13 * 64 + 16, 72};
  strip->SetAnchoredPosition({16, -16});
  int slot = 0;
  auto button = [&](const char* name) {
    auto go = GameObject::Create(name, root.get());
    auto* rt = engine::ui::RectTransform::Of(go.get());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
    rt->sizeDelta = {56, 56};
    rt->SetAnchoredPosition({8.0f + 64.0f * static_cast<float>(slot++), 0});
    auto* img = go->AddComponent<engine::ui::Image>();
    img->color = {1, 1, 1, 1};
    img->sprite = std::string("RidingSetting/") + name;  // the button's icon plate
    return go->AddComponent<engine::ui::Button>();
  };
  auto top = GameObject::Create("TopImage", root.get());
  engine::ui::RectTransform::Of(top.get())->SetStretch();
  bar->topImage = top->AddComponent<engine::ui::Image>();
  bar->topImage->color = {0, 0, 0, 0.35f};
  bar->topImage->raycastTarget = false;
  bar->menuButton = button("MenuButton");
  bar->settingButton = button("SettingButton");
  bar->cameraButton = button("CameraButton");
  auto camText = GameObject::Create("CameraText", bar->cameraButton->gameObject());
  engine::ui::RectTransform::Of(camText.get())->SetStretch();
  bar->cameraText = camText->AddComponent<engine::ui::Text>();
  bar->cameraText->alignment = engine::ui::TextAnchor::MiddleCenter;  // the button kit's caption, centred
  bar->deviceButton = button("DeviceButton");
  bar->aiRidingBtn = button("AIRidingBtn");
  bar->turnAroundButton = button("TurnAroundButton");
  bar->hideBtn = button("HideBtn");
  bar->pauseBtn = button("PauseBtn");
  bar->backToSelfBtn = button("BackToSelfBtn");
  bar->trainingSkipBtn = button("TrainingSkipBtn");
  bar->showGoalAlertBtn = button("ShowGoalAlertBtn");
  bar->competitionNameBtn = button("CompetitionNameBtn");
  bar->competitionNameBtn->gameObject()->SetActive(false);
  auto time = GameObject::Create("TimeObj", root.get());
  auto* timeRt = engine::ui::RectTransform::Of(time.get());
  timeRt->anchorMin = timeRt->anchorMax = timeRt->pivot = {0, 0.5f};
  timeRt->sizeDelta = {200, 56};
  timeRt->SetAnchoredPosition({8.0f + 64.0f * static_cast<float>(slot), 0});
  bar->timeObj = time.get();
  {
    // The clocks and their captions on a dark plate of their own, over any sky.
    auto ground = GameObject::Create("Ground", time.get());
    auto* rt = engine::ui::RectTransform::Of(ground.get());
    rt->SetStretch();
    rt->sizeDelta = {12, 14};  // a little wider than the clocks, down over their captions
    rt->SetAnchoredPosition({0, -7});
    auto* plate = ground->AddComponent<engine::ui::Image>();
    plate->color = {0.05f, 0.06f, 0.08f, 0.6f};
    plate->raycastTarget = false;
  }
  auto text = [&](const char* name) {
    auto go = GameObject::Create(name, time.get());
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    return go->AddComponent<engine::ui::Text>();
  };
  bar->totalTimeText = text("TotalTimeText");
  bar->spacingObj = GameObject::Create("Spacing", time.get()).get();
  bar->curTimeText = text("CurTimeText");
  for (engine::ui::Text* t : {bar->totalTimeText, bar->curTimeText}) {
    t->alignment = engine::ui::TextAnchor::MiddleCenter;
    t->fontSize = 20;
  }
  // Under each clock what it counts ("Ride time", "Class left", "Step left").
  auto caption = [](engine::ui::Text* figure) {
    auto go = GameObject::Create("Caption", figure->gameObject());
    auto* rt = engine::ui::RectTransform::Of(go.get());
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 18};
    rt->SetAnchoredPosition({0, 10});
    auto* t = go->AddComponent<engine::ui::Text>();
    t->fontSize = 12;
    t->color = {0.85f, 0.87f, 0.9f, 1};
    t->raycastTarget = false;
    return t;
  };
  bar->totalTimeCaption = caption(bar->totalTimeText);
  bar->curTimeCaption = caption(bar->curTimeText);
  // With both clocks shown (music classes) they stand side by side, the class's time, a bar,
  // the step's time: "00:54 | 00:14".
  auto* bar2 = bar->spacingObj->AddComponent<engine::ui::Text>();
  bar2->text = "|";
  bar2->alignment = engine::ui::TextAnchor::MiddleCenter;
  bar2->raycastTarget = false;
  bar2->color = engine::Color::White();
  engine::ui::RectTransform::Of(bar->spacingObj)->SetStretch();
  // The shop badge under the bar's first buttons, hidden until a shop ride shows it.
  auto badge = GameObject::Create("TiyandianObj", root.get());
  auto* badgeRt = engine::ui::RectTransform::Of(badge.get());
  badgeRt->anchorMin = badgeRt->anchorMax = badgeRt->pivot = {0, 1};
  badgeRt->sizeDelta = {320, 40};
  badgeRt->SetAnchoredPosition({8, -76});
  auto* plate = badge->AddComponent<engine::ui::Image>();
  plate->color = {0.08f, 0.1f, 0.14f, 0.8f};
  plate->raycastTarget = false;
  auto shopText = GameObject::Create("TiyandianText", badge.get());
  engine::ui::RectTransform::Of(shopText.get())->SetStretch();
  bar->tiyandianText = shopText->AddComponent<engine::ui::Text>();
  bar->tiyandianText->alignment = engine::ui::TextAnchor::MiddleCenter;
  bar->tiyandianText->fontSize = 22;
  bar->tiyandianText->color = {1, 1, 1, 1};
  badge->SetActive(false);
  bar->tiyandianObj = badge.get();
  auto goal = GameObject::Create("GoalAlert", root.get());
  goal->SetActive(false);
  bar->goalAlert = goal.get();
  return bar;
}

MatchType RidingSetting::Mode() const {
  if (hooks.mode) return hooks.mode();
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
}

BikeManager* RidingSetting::Driver() const { return driver ? driver : BikeManager::manager; }

void RidingSetting::Log(BtnName b) const {
  if (hooks.logClick) hooks.logClick("RidingSetting", NameOf(b));
  else Telemetry::SentRidingSettingClickMsg("RidingSetting", NameOf(b), "", "");
}

void RidingSetting::Start() {
  if (GameController::manager && !zoloButtonToken)
    zoloButtonToken = GameController::manager->tinyMsgHub.Subscribe<ZoloButtonEventMsg>(
        [this](const ZoloButtonEventMsg& m) { CheckZoloButtonEvent(m.currentServerScene, m.buttoninfo); });
  MatchType mode = Mode();
  isMusicWorkout = mode == MatchType::MusicWorkout;
  pauseBtn->gameObject()->SetActive(isMusicWorkout);
  bool coachRide = mode == MatchType::TeamWorkout || mode == MatchType::DateRidingWorkout;
  aiRidingBtn->gameObject()->SetActive(coachRide && hooks.isCoach && hooks.isCoach());
  aiRidingBtn->onClick.AddListener([this] { OnClickAiRiding(); });
  menuButton->onClick.AddListener([this] { OnClickMenuButton(); });
  settingButton->onClick.AddListener([this] { OnClickSettingButton(); });
  cameraButton->onClick.AddListener([this] { OnClickCameraButton(); });
  deviceButton->onClick.AddListener([this] { OnClickDeviceButton(); });
  turnAroundButton->onClick.AddListener([this] { OnClickTurnAroundButton(); });
  hideBtn->onClick.AddListener([this] { OnClickHideButton(); });
  backToSelfBtn->onClick.AddListener([this] { OnClickBackToSelf(); });
  showGoalAlertBtn->onClick.AddListener([this] {
    goalAlert->SetActive(true);
    Log(BtnName::ShowGoalAlertBtn);
  });
  pauseBtn->onClick.AddListener([this] {
    if (hooks.pauseMusicClass) hooks.pauseMusicClass();
    Log(BtnName::PauseButton);
  });
  trainingSkipBtn->onClick.AddListener([this] { OnClickTrainingSkip(); });
  competitionNameBtn->onClick.AddListener([this] { OnClickCompetitionName(); });
  // A room ride at a shop names it.
  if (tiyandianObj) {
    std::string shop;
    if (mode == MatchType::DateRidingMatch || mode == MatchType::DateRidingWorkout)
      if (auto name = hooks.shopName ? hooks.shopName() : std::nullopt) shop = *name;
    tiyandianObj->SetActive(!shop.empty());
    if (tiyandianText) tiyandianText->text = shop;
  }
  started_ = true;
}

void RidingSetting::OnDestroy() {
  if (zoloButtonToken && GameController::manager) GameController::manager->tinyMsgHub.Unsubscribe(zoloButtonToken);
  zoloButtonToken = {};
}

// --- buttons -------------------------------------------------------------------------------

void RidingSetting::OnClickMenuButton() {
  isOn = true;
  if (hooks.showTrainingData) hooks.showTrainingData(0);
  else if (openTrainingDataPanel) openTrainingDataPanel(0);
  BikeManager* bm = Driver();
  if (bm && !(hooks.onlyWatchesRoom && hooks.onlyWatchesRoom())) bm->SwitchPlayerView(bm->primaryBike);
  Log(BtnName::MenuButton);
}

void RidingSetting::OnClickSettingButton() {
  if (isMusicWorkout && hooks.pauseMusicClass) hooks.pauseMusicClass();
  if (hooks.showSettings) hooks.showSettings();
}

void RidingSetting::OnClickDeviceButton() {
  if (isMusicWorkout && hooks.pauseMusicClass) hooks.pauseMusicClass();
  if (hooks.showTrainingData) hooks.showTrainingData(1);
  else if (openTrainingDataPanel) openTrainingDataPanel(1);
}

void RidingSetting::OnClickCameraButton() {
  if (hooks.mapCameraIndex && hooks.mapCameraIndex() > 0 && hooks.mapCameraSwitch) hooks.mapCameraSwitch();
  else if (cameraSwitch) cameraSwitch->UpdateCamera();
  Log(BtnName::CameraButton);
}

void RidingSetting::OnClickBackToSelf() {
  InputMan* in = hooks.input ? hooks.input()
                             : GameController::manager ? GameController::manager->Get<InputMan>() : nullptr;
  if (in) in->InvokeInput(KeyCode::Alpha1);
  else if (cameraSwitch) cameraSwitch->SwitchCamera(0);
  if (BikeManager* bm = Driver()) bm->SwitchPlayerView(bm->primaryBike);
}

void RidingSetting::TurnNow() {
  if (BikeManager* bm = Driver()) bm->TurnAround();
}

void RidingSetting::OnClickTurnAroundButton() {
  Log(BtnName::TurnAroundButton);
  BikeManager* bm = Driver();
  if (!bm || !bm->primaryBike || std::fabs(bm->primaryBike->Speed()) < 1e-3f) return;
  MatchType mode = Mode();
  bool freeRide = mode == MatchType::FreeRide ||
                  (mode == MatchType::MusicFreeRide && !(hooks.hasEnteredMusicFreeRide && hooks.hasEnteredMusicFreeRide()));
  bool finished = hooks.activityFinish && hooks.activityFinish();
  if (freeRide && firstRevertDir && !finished) {
    firstRevertDir = false;  // asked once a ride, whatever the answer
    InfoConfirmAlert* dialog = hooks.confirm ? hooks.confirm()
                               : GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    if (dialog) {
      std::weak_ptr<GameObject> alive = gameObject()->Handle();
      auto text = [](const char* key) { return Tr(key); };
      dialog->ShowWithText(text("TURNING ROUND"), text("Turn around and enter free riding?"),
                           [this, alive] {
                             if (!alive.expired()) TurnNow();
                           },
                           [] {}, text("TURNING ROUND"), text("CANCEL"), ConfirmAlertType::Double, 20, 160,
                           engine::ui::TextAnchor::MiddleCenter, false, false, [] {});
      return;
    }
  }
  TurnNow();
}

void RidingSetting::OnClickTrainingSkip() {
  MatchType mode = Mode();
  BikeManager* bm = Driver();
  WorkoutSkipClock* w = hooks.workout ? hooks.workout() : nullptr;
  if (w && bm && bm->primaryBike) {
    if (mode == MatchType::MusicWorkout || mode == MatchType::MusicFreeRide)
      SkipTraining(*w, static_cast<float>(bm->primaryBike->CadenceRidingTime()), 8);
    else if (mode == MatchType::Workout)
      SkipTraining(*w, bm->primaryBike->PowerRidingTime(), 0);
    if (hooks.workoutSkipped) hooks.workoutSkipped(*w);
    if ((mode == MatchType::MusicWorkout || mode == MatchType::Workout) && w->skipedTraining &&
        hooks.storeSkipInManifest)
      hooks.storeSkipInManifest();
  }
  Log(BtnName::TrainingSkipButton);
}

void RidingSetting::OnClickAiRiding() {
  auto* gc = GameController::manager;
  if (!gc) return;
  gc->aiRiding = !gc->aiRiding;
  int64_t now = hooks.serverNowMs ? hooks.serverNowMs() : 0;
  std::optional<uint32_t> eid = hooks.coachEventId ? hooks.coachEventId() : std::nullopt;
  nlohmann::json body = {{"id", eid ? nlohmann::json(*eid) : nlohmann::json(nullptr)},
                         {"ai_coach_start_time", gc->aiRiding ? now : 0},
                         {"ai_coach_end_time", gc->aiRiding ? 0 : now}};
  engine::Log::Debug("点击了ai coach 功能RidingSetting  AIRidingBtn: ", body.dump());
  Telemetry::SendButtonClickEvent("RidingSetting", "AIRidingBtn", body.dump());
}

void RidingSetting::OnClickCompetitionName() {
  if (hooks.competitionNameToggle) hooks.competitionNameToggle();
  ShowCompetitionNameState();
}

void RidingSetting::ShowCompetitionNameState() {
  const int status = hooks.competitionNameStatus ? hooks.competitionNameStatus() : 0;
  engine::SetActiveFast(competitionNameBtn->gameObject(), status != 0);
  if (competitionNameBtnSprites.size() < 2) return;  // no pictures to switch: no widget to look up
  // Asked every frame: the picture's name is written only when another one is shown.
  if (auto* img = competitionImage_.Of(competitionNameBtn->gameObject())) {
    const std::string& sprite = competitionNameBtnSprites[status == 2 ? 0 : 1];
    if (img->sprite != sprite) img->sprite = sprite;
  }
}

void RidingSetting::CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& e) {
  PressForShifter(ZOLOStatus::ZoloButtonClick(scene, e));
}

void RidingSetting::PressForShifter(int id) {
  auto usable = [](engine::ui::Button* b) {
    return b && b->gameObject()->activeInHierarchy() && b->interactable();
  };
  switch (id) {
    case 5:
      if (usable(turnAroundButton)) turnAroundButton->Press();
      engine::Log::Info("TurnArounhd");
      break;
    case 2:
      if (usable(trainingSkipBtn)) trainingSkipBtn->Press();
      engine::Log::Info("NextInterval");
      break;
    case 0:
      engine::Log::Info("SwitchView");
      if (usable(cameraButton)) cameraButton->Press();
      break;
    default: break;
  }
}

// --- workout skip ----------------------------------------------------------------------------

void RidingSetting::SkipTraining(WorkoutSkipClock& w, float t, float d) {
  if (w.stepIndex >= w.stepCount - 1) {
    w.skipedTime = w.endTime - t;
    w.skipedTraining = true;
    return;
  }
  if (w.endTime - t < d) return;
  w.skipedTraining = true;
  w.skipedTime = w.endTime - d - t;
}

bool RidingSetting::IsTrainingSkipBtnEnable(MatchType mode, const WorkoutSkipClock* w, float cadenceRidingTime,
                                            bool musicPart) {
  if (mode == MatchType::Workout) return true;
  if (mode == MatchType::MusicWorkout || (mode == MatchType::MusicFreeRide && musicPart))
    return w && w->endTime - w->skipedTime - cadenceRidingTime >= 9;
  return false;
}

bool RidingSetting::IsTrainingSkipBtnEnable() const {
  // Asked every frame: the clock, the cadence time and the music part are read only in the
  // modes whose answer depends on them.
  const MatchType mode = Mode();
  if (mode == MatchType::Workout) return true;
  if (mode != MatchType::MusicWorkout && mode != MatchType::MusicFreeRide) return false;
  BikeManager* bm = Driver();
  float cadence = bm && bm->primaryBike ? static_cast<float>(bm->primaryBike->CadenceRidingTime()) : 0;
  bool music = hooks.hasEnteredMusicFreeRide && hooks.hasEnteredMusicFreeRide();
  return IsTrainingSkipBtnEnable(mode, hooks.workout ? hooks.workout() : nullptr, cadence, music);
}

// --- time and dimming ------------------------------------------------------------------------

void RidingSetting::SetTime() {
  MatchType mode = Mode();
  BikeManager* bm = Driver();
  // The ride clock of the open modes needs neither the workout's clock nor its length: they
  // are read (each once) only by the modes that show them.
  WorkoutSkipClock* w = nullptr;
  float skiped = 0, duration = 0;
  auto readWorkout = [&] {
    w = hooks.workout ? hooks.workout() : nullptr;
    skiped = w ? w->skipedTime : 0;
    duration = hooks.workoutDuration ? hooks.workoutDuration() : 0;
  };
  auto text = [](double s, const char* format) { return Util::SecondToStringWithFormat(std::max(0.0, s), format); };
  // Both clocks shown: the class's time in the left part, the step's in the right.
  auto sideBySide = [&] {
    auto place = [](engine::ui::Text* t, float from, float to, engine::ui::TextAnchor align) {
      auto* rt = engine::ui::RectTransform::Of(t->gameObject());
      rt->anchorMin = {from, 0};
      rt->anchorMax = {to, 1};
      rt->sizeDelta = {0, 0};
      rt->SetAnchoredPosition({0, 0});
      t->alignment = align;
    };
    place(totalTimeText, 0, 0.46f, engine::ui::TextAnchor::MiddleRight);
    place(curTimeText, 0.54f, 1, engine::ui::TextAnchor::MiddleLeft);
  };
  auto elapsed = [&] {
    engine::SetActiveFast(spacingObj, false);
    engine::SetActiveFast(curTimeText->gameObject(), false);
    double last = hooks.lastRacingTime ? hooks.lastRacingTime() : 0;
    double s = last;
    if (bm && bm->startRidingTime != 0) {
      int64_t now = hooks.serverNowMs ? hooks.serverNowMs() : bm->ServerNow();
      s = static_cast<double>(now - bm->startRidingTime) / 1000 + last;
    }
    SetRideClock(totalTimeText->text, s);
    Caption(totalTimeCaption, totalTimeText, CaptionTr("Ride time"));
  };
  auto workoutClock = [&] {
    readWorkout();
    MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
    float power = focus ? focus->PowerRidingTime() : 0;
    engine::SetActiveFast(spacingObj, false);
    engine::SetActiveFast(curTimeText->gameObject(), false);
    totalTimeText->SetText(text(duration - power - skiped, "h:m:s.c"));
    if (w) curTimeText->SetText(text(w->endTime - power - skiped, "m:s"));
    Caption(totalTimeCaption, totalTimeText, CaptionTr("Time left"));
  };
  switch (mode) {
    case MatchType::MusicFreeRide:
      if (!(hooks.hasEnteredMusicFreeRide && hooks.hasEnteredMusicFreeRide())) {
        elapsed();
        return;
      }
      [[fallthrough]];
    case MatchType::MusicWorkout:
    case MatchType::MusicTeam:
    case MatchType::MusicMatch: {
      readWorkout();
      MBike* own = bm ? bm->primaryBike : nullptr;
      double cadence = own ? own->CadenceRidingTime() : 0;
      engine::SetActiveFast(spacingObj, true);
      engine::SetActiveFast(curTimeText->gameObject(), true);
      sideBySide();
      totalTimeText->SetText(text(duration - cadence - skiped, "m:s"));
      if (w) curTimeText->SetText(text(w->endTime - cadence - skiped, "m:s"));
      Caption(totalTimeCaption, totalTimeText, CaptionTr("Class left"));
      Caption(curTimeCaption, curTimeText, CaptionTr("Step left"));
      return;
    }
    case MatchType::TeamWorkout:
    case MatchType::DateRidingWorkout:
      if (!bm || bm->startRidingTime == 0) {
        engine::SetActiveFast(spacingObj, false);
        engine::SetActiveFast(curTimeText->gameObject(), false);
        totalTimeText->SetText("--");
        curTimeText->SetText("--");
        Caption(totalTimeCaption, totalTimeText, CaptionTr("Time left"));
        return;
      }
      workoutClock();
      return;
    case MatchType::Workout: workoutClock(); return;
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::Competition:
    case MatchType::Match:
    case MatchType::DateRidingMatch:
    case MatchType::ExploreFreeRide:
    case MatchType::FitRoute: elapsed(); return;
    default: return;
  }
}

void RidingSetting::SetRideClock(std::string& out, double seconds) {
  double sec = std::max(0.0, seconds);
  if (!(sec > 0)) sec = 0;
  if (sec >= 3.6e8) {  // hours of three digits and more: the general layout
    out = Util::SecondToStringWithFormat(std::max(0.0, seconds), "h:m:s.c");
    return;
  }
  // std::llround of a value in [0, 3.6e11): its whole part and whether the rest reaches a half
  // (the rest of a double less its whole part is exact).
  const double x = sec * 1000.0;
  int64_t ms = static_cast<int64_t>(x);
  if (x - static_cast<double>(ms) >= 0.5) ++ms;
  const int64_t whole = ms / 1000, c = (ms % 1000) / 10;
  auto digit = [](int64_t v) { return static_cast<char>('0' + v); };
  // The "hh:mm:ss" of the second last written, by its count of seconds: while the label still
  // holds that second's text, only the hundredths are written (the clock moves a hundredth or
  // two a frame).
  thread_local int64_t keptWhole = -1;
  thread_local char keptHead[8];
  if (whole == keptWhole && out.size() == 11 && std::memcmp(out.data(), keptHead, sizeof keptHead) == 0) {
    out[8] = '.';
    out[9] = digit(c / 10);
    out[10] = digit(c % 10);
    return;
  }
  const int64_t h = whole / 3600;
  if (h >= 100) {
    out = Util::SecondToStringWithFormat(std::max(0.0, seconds), "h:m:s.c");
    return;
  }
  const int64_t m = (whole / 60) % 60, s = whole % 60;
  const char clock[11] = {digit(h / 10), digit(h % 10), ':', digit(m / 10), digit(m % 10), ':',
                          digit(s / 10), digit(s % 10), '.', digit(c / 10), digit(c % 10)};
  keptWhole = whole;
  std::memcpy(keptHead, clock, sizeof keptHead);
  // The label holds last frame's clock: its characters are written over in place.
  if (out.size() == sizeof clock) std::memcpy(out.data(), clock, sizeof clock);
  else out.assign(clock, sizeof clock);
}

void RidingSetting::Caption(engine::ui::Text* caption, const engine::ui::Text* figure, const std::string& text) {
  if (!caption) return;
  if (caption->text != text) caption->text = text;
  caption->alignment = figure->alignment;  // under its figure, on the same side
}

void RidingSetting::SetTopStatus(bool bright) {
  if (isOn) {
    hideBtn->Press();
    return;
  }
  isWeakUp = bright;
  topImage->gameObject()->SetActive(bright);
  float a = bright ? 1.0f : 0.99f;
  for (engine::ui::Button* b : {competitionNameBtn, pauseBtn, menuButton, aiRidingBtn, backToSelfBtn, showGoalAlertBtn,
                                trainingSkipBtn, turnAroundButton, cameraButton})
    if (auto* img = b->gameObject()->GetComponent<engine::ui::Image>()) img->color = {1, 1, 1, a};
  cameraText->color = {0xD6 / 255.0f, 0xD5 / 255.0f, 0xD6 / 255.0f, a};
}

void RidingSetting::SwitchBtnStatus(float dt) {
  if (isWeakUp) bottomTimer += dt;
  bool touched = false;
  if (hooks.touchBeganOnWorld) {
    touched = hooks.touchBeganOnWorld();
  } else {
    for (int i = 0; i < engine::ui::Input::touchCount(); ++i) {
      auto t = engine::ui::Input::GetTouch(i);
      if (t.phase == engine::ui::TouchPhase::Began && !engine::ui::EventSystem::IsPointerOverGameObject(t.fingerId))
        touched = true;
    }
  }
  if (touched) {
    bottomTimer = 0;
    SetTopStatus(!isWeakUp);
  }
  if (bottomTimer >= kDimAfter) {
    bottomTimer = 0;
    SetTopStatus(false);
  }
}

void RidingSetting::Update() {
  if (!started_) return;
  if (hooks.observer && hooks.observer()) {
    gameObject()->SetActive(false);
    return;
  }
  BikeManager* bm = Driver();
  MBike* own = bm ? bm->primaryBike : nullptr;
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  MatchType mode = Mode();
  bool guide = hooks.inGuide && hooks.inGuide();
  engine::SetActiveFast(timeObj, focus && focus == own);
  SetTime();
  bool revert = hooks.canRevertDirection ? hooks.canRevertDirection() : own && RouteChanger::CanRevertDirection(own);
  bool musicClass = mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam || mode == MatchType::MusicMatch;
  engine::SetActiveFast(turnAroundButton->gameObject(), revert && !musicClass && !guide);
  engine::SetActiveFast(cameraButton->gameObject(), !guide);
  ShowCompetitionNameState();
  const int mapCamera = hooks.mapCameraIndex ? hooks.mapCameraIndex() : 0;
  const int camera = mapCamera > 0 ? mapCamera : (cameraSwitch ? cameraSwitch->curCamera : 0) + 1;
  if (camera != shownCamera_ || cameraText->text != shownCameraText_ || shownCameraText_.empty()) {
    cameraText->SetText(std::to_string(camera));
    shownCamera_ = camera;
    shownCameraText_ = cameraText->text;
  }
  trainingSkipBtn->SetInteractable(IsTrainingSkipBtnEnable());
  SwitchBtnStatus(static_cast<float>(engine::MainLoop::Get().DeltaTime()));
  bool music = hooks.hasEnteredMusicFreeRide && hooks.hasEnteredMusicFreeRide();
  if (!guide) {
    engine::SetActiveFast(showGoalAlertBtn->gameObject(), mode == MatchType::MusicFreeRide && !goalAlert->activeSelf());
    bool watcher = hooks.onlyWatchesRoom && hooks.onlyWatchesRoom();
    engine::SetActiveFast(backToSelfBtn->gameObject(), focus && focus != own && !watcher);
    bool skip = mode == MatchType::Workout || mode == MatchType::MusicWorkout ||
                (mode == MatchType::MusicFreeRide && music);
    engine::SetActiveFast(trainingSkipBtn->gameObject(), skip);
  } else {
    for (engine::ui::Button* b : {pauseBtn, backToSelfBtn, showGoalAlertBtn, trainingSkipBtn})
      engine::SetActiveFast(b->gameObject(), false);
  }
}

}  // namespace quorin
