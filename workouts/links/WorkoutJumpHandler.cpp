/*
 * Takes a link's type, class id, workout id and machine code and leads the rider into that
 * workout. Handle first compares machines, then loads the class into TrainingMan, then the steps
 * of the one workout, and enters it. A stage starts from the success callback of the one before,
 * with the busy sign shown from the first request until the steps are in or something fails.
 * Failed loads end in a toast, while a refused entry is just logged.
 */
#include "workouts/links/WorkoutJumpHandler.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "services/QuickJumpManager.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

// Translates the text itself, so callers can pass a plain key. Without an alert widget the
// untranslated text goes to the log.
void Toast(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr(text));
  else engine::Log::Warning("[WorkoutLink] ", text);
}

void ShowBusy() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
}

void HideBusy() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}

// Without a bridge the rider counts as being on a bicycle, so OwnMachineCode gives 0.
ConnectMode Machine() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }

std::string Token() { return GameController::manager ? GameController::manager->serverToken : ""; }

// Music and structured workouts sit in separate dictionaries, so isMusic must match the list that
// was loaded. An unknown id gives null.
WorkoutPtr Find(int id, bool isMusic) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return nullptr;
  if (isMusic) {
    auto it = tm->musicWorkoutDict.find(id);
    return it == tm->musicWorkoutDict.end() ? nullptr : it->second;
  }
  auto it = tm->workoutDict.find(id);
  return it == tm->workoutDict.end() ? nullptr : it->second;
}

}  // namespace

// Links reach this code through the hook, so this has to run before the first link is handled.
void WorkoutJumpHandler::Install() {
  HandleWorkoutJumpMan::handle = [](int type, int cid, int pid, int mode) { Handle(type, cid, pid, mode); };
}

// Gives 0 for a bicycle; any other machine, a rower included, gives 2 with a LiveFly flywheel and
// 1 otherwise. These are the codes that links carry as their mode, so the two must stay in step.
int WorkoutJumpHandler::OwnMachineCode() {
  if (Machine() == ConnectMode::Bicycle) return 0;
  return BLEBridge::manager && BLEBridge::manager->deviceFlywheel == DeviceFlywheel::LiveFly ? 2 : 1;
}

// The text follows the link's code, not the rider's machine: it names the mode the rider would
// need. Unknown codes give an empty text, and Handle then stops without a toast.
std::string WorkoutJumpHandler::MachineToast(int linkMode) {
  switch (linkMode) {
    case 0: return Tr("你不是自行车模式，无法加入");
    case 1: return Tr("你不是动感单车死飞模式，无法加入");
    case 2: return Tr("你不是动感单车活飞模式，无法加入");
    default: return "";
  }
}

void WorkoutJumpHandler::Handle(int type, int cid, int pid, int mode) {
  engine::Log::Info("[WorkoutLink] type ", type, " class ", cid, " workout ", pid, " mode ", mode);
  // A rider on a bicycle has code 0, so a link with mode 2 ends here with the text of case 2 and
  // sends no request.
  if (OwnMachineCode() != mode) {
    std::string text = MachineToast(mode);
    if (!text.empty()) Toast(text);
    return;
  }
  // Any type other than the music one is treated as a structured workout.
  const bool isMusic = type == static_cast<int>(MatchType::MusicWorkout);
  GetDetailData(
      cid, isMusic,
      [pid, isMusic] {
        WorkoutPtr w = Find(pid, isMusic);
        if (!w) {
          // GetDetailData leaves the busy sign on when it succeeds, so this exit has to take it
          // down.
          HideBusy();
          Toast(kNoClass);
          return;
        }
        GetStepData(pid, w, isMusic, [pid, isMusic] {
          HideBusy();
          // Looks the id up again because the dictionary may have been filled anew while the steps
          // were loading.
          WorkoutPtr again = Find(pid, isMusic);
          if (!again) {
            Toast(kNoClass);
            return;
          }
          Enter(again, isMusic);
        });
      },
      [] { Toast(kNoClass); });
}

// The rower test comes first, so a rower uses one address for music and structured classes alike,
// while the parser still follows isMusic. On success the busy sign stays on for the step request
// that follows.
void WorkoutJumpHandler::GetDetailData(int classId, bool isMusic, Action success, Action failure) {
  ShowBusy();
  std::string_view path = Machine() == ConnectMode::Rower ? RequestUrl::getRowerWorkoutDetailUrl
                          : isMusic                        ? RequestUrl::getMusicWorkoutDetailUrl
                                                           : RequestUrl::getWorkoutDetailUrl;
  // One function covers a failed request, a reply that does not parse and a request that never
  // started; the last two report -1.
  auto fail = [failure](int64_t code) {
    HideBusy();
    if (failure) failure();
    engine::Log::Warning("code : ", code);
  };
  auto started = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + std::string(path) + std::to_string(classId), Token(),
      [isMusic, success, fail](const nlohmann::json& data) {
        TrainingMan* tm = TrainingMan::Instance();
        int rc = !tm ? -1 : isMusic ? tm->ParseMusicWorkoutList(data) : tm->ParseNormalWorkoutList(data);
        if (rc != 0) return fail(-1);
        if (success) success();
      },
      fail);
  if (!started) fail(-1);
}

// Unlike GetDetailData it shows its own toast and takes no failure callback. The reply handler
// holds the workout, so it stays alive until its steps have been parsed into it.
void WorkoutJumpHandler::GetStepData(int workoutId, const WorkoutPtr& workout, bool isMusic, Action success) {
  std::string_view path = Machine() == ConnectMode::Rower ? RequestUrl::getRowerWorkoutStepUrl
                          : isMusic                        ? RequestUrl::getMusicWorkoutStepUrl
                                                           : RequestUrl::getRidingWorkoutStepUrl;
  auto fail = [](int64_t code) {
    HideBusy();
    Toast(kBadDetail);
    engine::Log::Warning("code : ", code);
  };
  int id = workout ? workout->id : workoutId;
  auto started = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + std::string(path) + std::to_string(id), Token(),
      [workout, isMusic, success, fail](const nlohmann::json& data) {
        // Cut to 400 characters, since a full step list could flood the log.
        engine::Log::Info("[WorkoutLink] steps: ", data.dump().substr(0, 400));
        TrainingMan* tm = TrainingMan::Instance();
        // Starting at -1 makes a missing TrainingMan count as a failed parse.
        int rc = -1;
        if (tm && isMusic) rc = tm->ParseOneMusicWorkout(std::dynamic_pointer_cast<MusicWorkout>(workout), data);
        else if (tm) rc = tm->ParseOneNormalWorkout(data, std::dynamic_pointer_cast<NormalWorkout>(workout));
        if (rc != 0) return fail(-1);
        if (success) success();
      },
      fail);
  if (!started) fail(-1);
}

void WorkoutJumpHandler::Enter(const WorkoutPtr& workout, bool isMusic) {
  isMusic ? EnterMusicWorkout(workout) : EnterNormalWorkout(workout);
}

// Sets the match type and the selection before the ability test, as the music view's start does,
// but runs no device check here. A rider with spin ability 0 on a spinning bike is refused with a
// log entry and no dialog.
void WorkoutJumpHandler::EnterMusicWorkout(const WorkoutPtr& workout) {
  auto* gc = GameController::manager;
  TrainingMan* tm = TrainingMan::Instance();
  if (!gc || !tm || !workout) return;
  gc->CurMatchType(MatchType::MusicWorkout);
  if (auto it = tm->musicWorkoutDict.find(workout->id); it != tm->musicWorkoutDict.end())
    tm->selectedMusicWorkout = it->second;
  if (gc->userInfo.spinAbility == 0 && Machine() == ConnectMode::SpinningBike) {
    engine::Log::Warning("[WorkoutLink] a music class on a spinning bike needs the rider's spin ability");
    return;
  }
  MusicWorkoutInfo info{workout->name, workout->id, workout->cid};
  // Both hooks must be present before joining starts, because the class is entered from the
  // callback of the first.
  if (!GameController::joinMusicWorkout || !GameController::enterMusicWorkout) {
    engine::Log::Warning("[WorkoutLink] music classes cannot be entered: no class entry installed");
    return;
  }
  GameController::joinMusicWorkout(info, [info] {
    if (GameController::enterMusicWorkout) GameController::enterMusicWorkout(info, {});
  });
}

void WorkoutJumpHandler::EnterNormalWorkout(const WorkoutPtr& workout) {
  JoinEventManager* launcher = JoinEventManager::Instance();
  if (!launcher) {
    engine::Log::Error("[WorkoutLink] no ride launcher");
    return;
  }
  // There is no start button to release on this path, so the failure callback just logs.
  launcher->JoinNormalWorkout(workout, 0, false, [] {},
                              [] { engine::Log::Warning("[WorkoutLink] the workout could not be entered"); });
}

}  // namespace quorin
