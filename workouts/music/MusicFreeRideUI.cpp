/*
 * Runs a loop of goal classes inside one ride. CheckFinish, called every frame, first waits for
 * the driver to be ready and offers the dialog through Begin; a confirmed goal goes through
 * Confirm to joinClass, whose download callback runs GoalStart. GoalStart clears the old data,
 * swaps in the new class and score and turns the running flag on. CheckFinish then watches for the
 * class's length, stores the result and shows the dialog again. The flag in MusicFreeRideManager
 * links these steps, so its changes must keep their order.
 */
#include "workouts/music/MusicFreeRideUI.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/widgets/InputWidgets.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

engine::ui::Button* Btn(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<engine::ui::Button>();
}

void Erg(bool on) {
  if (auto* gc = GameController::manager) gc->ErgOn(on);
}

}  // namespace

GoalAlert* GoalAlert::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("GoalAlert", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* a = go->AddComponent<GoalAlert>();
  a->closeBtn = Btn(go.get(), "closeBtn");
  a->confirmBtn = Btn(go.get(), "confirmBtn");
  // The options follow the order of the time list because the selector's index goes unchanged
  // through onConfirm to Confirm, where it picks both the length and the class.
  for (int m : MusicFreeRideManager::musicFreeRideTimeList) a->options.push_back(Tr("{0} min", m));
  auto* sel = DialogKit::MakeRect(go.get(), "timeSelect", {0, 0}, {420, 56});
  a->timeSelect = sel->AddComponent<HorizontalSelect>();
  a->timeSelect->leftBtn = DialogKit::MakeButton(sel, "leftBtn", {-180, 0}, {50, 50}, "<").first;
  a->timeSelect->rightBtn = DialogKit::MakeButton(sel, "rightBtn", {180, 0}, {50, 50}, ">").first;
  a->timeSelect->showText = DialogKit::MakeText(sel, "showText", {0, 6}, {260, 40});
  // One marker per option, 60 apart: three options stand at x = -60, 0 and 60.
  for (size_t i = 0; i < a->options.size(); ++i)
    a->timeSelect->bottomBlocks.push_back(DialogKit::MakeImage(
        sel, "block" + std::to_string(i), {-60.0f + 60.0f * static_cast<float>(i), -22}, {50, 6}));
  a->timeSelect->AddOptions(a->options);
  a->timeSelect->SetIndex(0);
  a->closeBtn->onClick.AddListener([a] { a->gameObject()->SetActive(false); });
  a->confirmBtn->onClick.AddListener([a] {
    if (a->onConfirm) a->onConfirm(a->timeSelect->Index());
  });
  go->SetActive(false);
  return a;
}

void GoalAlert::ConfirmWithCallback(std::function<void()> callback) {
  // Stored before the click because confirming may reach GoalStart, which uses it. If no goal
  // class starts, the callback stays stored for the next one that does.
  confirmCallback = std::move(callback);
  confirmBtn->Click();
}

MusicFreeRideUI* MusicFreeRideUI::Create(engine::GameObject* parent, BikeManager* driver,
                                         MusicTrainingUI* trainingPage) {
  auto go = engine::GameObject::Create("MusicFreeRideUI", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* page = go->AddComponent<MusicFreeRideUI>();
  page->driver = driver;
  page->trainingPage = trainingPage;
  page->goalAlert = GoalAlert::Create(go.get());
  page->goalAlert->onConfirm = [page](int index) { page->Confirm(index); };
  return page;
}

void MusicFreeRideUI::Begin() {
  started_ = true;
  // started_ is already set, so when the guide returns true this dialog is skipped and CheckFinish
  // does not call Begin again.
  if (newUserGuide && newUserGuide()) return;
  if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(true);
  goalAlert->gameObject()->SetActive(true);
}

void MusicFreeRideUI::Confirm(int index) {
  MusicFreeRideManager* m = MusicFreeRideManager::Instance();
  if (!m || index < 0 || index > 2) return;
  Erg(false);
  goalAlert->gameObject()->SetActive(false);
  const float kcal = driver ? driver->statsData.GetMusicTrainingCalorie() : 0;
  const float seconds =
      serverNowMs && goalStartMs_ ? static_cast<float>(serverNowMs() - goalStartMs_) / 1000.0f : 0;
  // Confirming a new goal while a class still runs keeps the result of that class. With the
  // running flag off, as after CheckFinish ended a class, this adds nothing.
  m->GenerateResultInfo(seconds, kcal);
  m->curIndex = index;
  const DeviceFlywheel fly =
      BLEBridge::manager ? BLEBridge::manager->deviceFlywheel : DeviceFlywheel::Empty;
  const int id = MusicFreeRideManager::ClassIdFor(index, fly);
  engine::Log::Info("[MusicFreeRide] goal ", MusicFreeRideManager::musicFreeRideTimeList[index],
                    " min: class ", id);
  if (!joinClass) return;
  // Fetching the class only closes the music; the ride changes in GoalStart, once the download is
  // done. The id is captured by value because that callback may run after Confirm has returned.
  joinClass(
      id,
      [this] {
        if (closeMusic) closeMusic();
      },
      [this, id] { GoalStart(id); });
}

void MusicFreeRideUI::GoalStart(int classId) {
  MusicFreeRideManager* m = MusicFreeRideManager::Instance();
  TrainingMan* tm = TrainingMan::Instance();
  if (!m || !tm) return;
  auto it = tm->musicWorkoutDict.find(classId);
  if (it == tm->musicWorkoutDict.end()) {
    engine::Log::Error("[MusicFreeRide] class ", classId, " is not held");
    return;
  }
  if (driver) driver->UnLockSpeed();
  m->hasEnteredMusicFreeRide = true;
  // This start time is the base for the seconds of the result, both in CheckFinish and when
  // another goal is confirmed early.
  goalStartMs_ = serverNowMs ? serverNowMs() : 0;
  if (driver) driver->startRidingTime = goalStartMs_;
  if (hideDownloadPage) hideDownloadPage();
  if (driver) {
    driver->statsData.EmptyData();
    if (driver->primaryBike) driver->primaryBike->EmptyData();
  }
  // The iterator found above is still used below, so this call must leave musicWorkoutDict
  // untouched.
  tm->EmptyData();
  m->DuringMusicFreeRide(true);
  goalAlert->gameObject()->SetActive(false);
  tm->selectedMusicWorkout = it->second;
  auto score = ScoreManager::ForClass(*it->second, MatchType::MusicFreeRide);
  score->SetPauseStatus(false);
  ScoreManager::Replace(std::move(score));
  // Comes after the selected workout and the score are replaced, so what the page reads from them
  // belongs to the new goal.
  if (trainingPage) trainingPage->InitGame();
  // Moved out and cleared before the call, so it runs for one goal only and may itself store a new
  // callback without losing it.
  if (goalAlert->confirmCallback) {
    auto cb = std::move(goalAlert->confirmCallback);
    goalAlert->confirmCallback = nullptr;
    cb();
  }
  if (clearRideRecord) clearRideRecord();
  Erg(true);
}

void MusicFreeRideUI::CheckFinish() {
  if (!started_) {
    if (driver && driver->finishInit) Begin();
    return;
  }
  auto* gc = GameController::manager;
  MusicFreeRideManager* m = MusicFreeRideManager::Instance();
  TrainingMan* tm = TrainingMan::Instance();
  if (!gc || gc->CurMatchType() != MatchType::MusicFreeRide || !m || !m->DuringMusicFreeRide() ||
      ending_)
    return;
  if (!tm || !tm->selectedMusicWorkout || !driver || !driver->primaryBike) return;
  // The goal ends on the clock the class page runs on: the cadence riding time.
  const double t = driver->primaryBike->CadenceRidingTime() + tm->skipedTime;
  // Skipped time counts toward the length: with a duration of 1200, a riding time of 1100 plus 100
  // skipped ends the class.
  if (t < tm->selectedMusicWorkout->duration) return;
  ending_ = true;
  ScoreManager* score = ScoreManager::Current();
  if (score) score->trainingFinished = true;
  const int64_t now = serverNowMs ? serverNowMs() : 0;
  // The result's time comes from the server clock, not from the riding time that ended the class.
  // A start at 5000 ms and an end at 1265000 ms give 1260 s, even for a class of 1200 s.
  const float seconds = static_cast<float>(now - goalStartMs_) / 1000.0f;
  totalRidingTime = seconds + (earlierRacingTime ? earlierRacingTime() : 0);
  // Must come before the lines below: it needs the running flag on, the calories still in
  // statsData and the workout name still held by TrainingMan.
  m->GenerateResultInfo(seconds, driver->statsData.GetMusicTrainingCalorie());
  driver->statsData.EmptyData();
  m->DuringMusicFreeRide(false);
  goalAlert->gameObject()->SetActive(true);
  if (score) score->SetPauseStatus(true);
  driver->primaryBike->EmptyData();
  if (closeMusic) closeMusic();
  tm->EmptyData();
  Erg(false);
  ending_ = false;
}

void MusicFreeRideUI::OnDestroy() {
  // TrainingMan is not owned by this page, so the class data is cleared here when the page goes.
  if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
}

}  // namespace quorin
