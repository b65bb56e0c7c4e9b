/*
 * Reads challenge replies into beans, keeps the list of challenges and starts a class from one.
 * Fields pass through two lenient readers, so a missing or mistyped value becomes 0 or empty text.
 * ReadList fills the shared list that LastOngoing searches. The machine mode and the server time
 * come from a hook if one is set, otherwise from the running managers. Entering a class takes two
 * steps: it is stored in the library and joined, and the join callback finds it again by id and
 * enters it.
 */
#include "events/challenges/ChallengeManager.h"

#include <limits>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {

namespace {

using json = nlohmann::json;

// Gives 0 for anything but a whole number that fits 32 bits: 2147483648, 3.5 and the text "3" all
// read as 0, so a caller cannot tell these from a real 0.
int32_t Int(const json& j, const char* key) {
  if (!j.is_object()) return 0;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return 0;
  // Unsigned values are checked in their own type. Read as signed, 18446744073709551615 would
  // become -1 and pass the range test.
  if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    return v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? 0 : static_cast<int32_t>(v);
  }
  const auto v = it->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(v);
}

std::string Str(const json& j, const char* key) {
  if (!j.is_object()) return "";
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ChallengeItemBean ChallengeItemBean::FromJson(const json& j) {
  ChallengeItemBean b;
  b.title = Str(j, "title");
  b.type = Str(j, "type");
  b.pre = Int(j, "pre");
  b.task_num = Int(j, "task_num");
  b.task_idx = Int(j, "task_idx");
  b.star_num = Int(j, "star_num");
  b.stars_get = Int(j, "stars_get");
  b.equipment_num = Int(j, "equipment_num");
  b.equipments_get = Int(j, "equipments_get");
  b.avatar_num = Int(j, "avatar_num");
  b.avatars_get = Int(j, "avatars_get");
  b.thumb = Str(j, "thumb");
  b.thumb_long = Str(j, "thumb_long");
  b.proccessing = Str(j, "proccessing");
  b.cid = Int(j, "cid");
  b.start_at = Int(j, "start_at");
  b.end_at = Int(j, "end_at");
  b.status = Int(j, "status");
  // The key is tested before it is indexed, because indexing a constant JSON object with a missing
  // key is undefined.
  if (j.is_object() && j.contains("unlock") && j["unlock"].is_object()) {
    b.unlock.id = Int(j["unlock"], "id");
    b.unlock.title = Str(j["unlock"], "title");
  }
  return b;
}

ChallengeTaskBean ChallengeTaskBean::FromJson(const json& j) {
  ChallengeTaskBean b;
  b.title = Str(j, "title");
  b.type = Str(j, "type");
  b.cid = Int(j, "cid");
  b.task_idx = Int(j, "task_idx");
  b.status = Int(j, "status");
  // Without a task array the header fields are still returned, with an empty task list.
  if (!j.is_object() || !j.contains("tasks") || !j["tasks"].is_array()) return b;
  // An entry that is not an object still adds an item with default fields, so the tasks keep the
  // array's count and order.
  for (const json& t : j["tasks"]) {
    TasksItem item;
    item.tid = Int(t, "tid");
    item.title = Str(t, "title");
    item.type = Str(t, "type");
    item.condition = Str(t, "condition");
    item.process = Int(t, "process");
    item.param = Str(t, "param");
    item.has_star = Int(t, "has_star");
    item.content = Str(t, "content");
    item.status = Int(t, "status");
    item.avatar = Str(t, "avatar");
    if (t.is_object() && t.contains("equipment") && t["equipment"].is_object()) {
      const json& e = t["equipment"];
      item.equipment = TasksItem::Equipment{Str(e, "image_addr"), Str(e, "male_eid"), Str(e, "female_eid"),
                                            Str(e, "male_rid"), Str(e, "female_rid")};
    }
    b.tasks.push_back(std::move(item));
  }
  return b;
}

const std::vector<std::string>& ChallengeCondition::CourseList() {
  static const std::vector<std::string> list{newguyDevice,    newguyFree,      newguyWorkout, newguyMatch,
                                             newguyAvatar,    newguyFeedback,  spinningPosture,
                                             spinningScore,   ridingFtp,       ridingErg};
  return list;
}

bool ChallengeCondition::IsCourse(const std::string& condition) {
  for (const auto& c : CourseList())
    if (c == condition) return true;
  return false;
}

ChallengeManager& ChallengeManager::Instance() {
  // Made once, on first use, safely against a concurrent first use; lives for the run.
  static ChallengeManager store;
  return store;
}

// Appends without clearing, so reading the same reply twice doubles the list. Returns the number
// added.
size_t ChallengeManager::ReadList(const json& data) {
  if (!data.is_array()) return 0;
  for (const json& e : data) ChallengeBeans.push_back(ChallengeItemBean::FromJson(e));
  return data.size();
}

// Searches from the back: statuses 2, 3, 2, 1 give the third entry. The pointer leads into the
// vector, so a later ReadList can invalidate it.
const ChallengeItemBean* ChallengeManager::LastOngoing() const {
  for (auto it = ChallengeBeans.rbegin(); it != ChallengeBeans.rend(); ++it)
    if (it->status == 2) return &*it;
  return nullptr;
}

std::string ChallengeManager::MachineWord(ConnectMode mode) {
  return mode == ConnectMode::Bicycle ? "riding" : "spinning";
}

// Without a hook or a bridge the mode is Bicycle, and the machine word therefore riding.
ConnectMode ChallengeManager::CurrentConnectMode() {
  if (hooks.connectMode) return hooks.connectMode();
  return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle;
}

std::string ChallengeManager::CurrentMachineWord() { return MachineWord(CurrentConnectMode()); }

int64_t ChallengeManager::ServerNowMs() {
  if (hooks.serverNowMs) return hooks.serverNowMs();
  auto* net = NetworkController::manager;
  return net ? net->GetServerTime() : 0;
}

// True means only that joining has begun; entered is passed on to the second step and does not run
// if that step is not reached.
bool ChallengeManager::EnterSpinWorkout(const MusicWorkoutPtr& workout, std::function<void()> entered) {
  JoinEventManager* launcher = JoinEventManager::Instance();
  TrainingMan* tm = TrainingMan::Instance();
  if (!workout || !launcher || !tm) {
    engine::Log::Warning("[Challenge] the class cannot be entered (no class, launcher or library)");
    return false;
  }
  // Must precede the join, whose callback looks the class up by this id. An entry with the same id
  // is replaced.
  tm->musicWorkoutDict[workout->id] = workout;
  if (hooks.prepareMusicDownload) hooks.prepareMusicDownload();
  const int id = workout->id;
  launcher->JoinMusicWorkout(
      workout, {},
      [id, entered] {
        // The callback may run later, so both managers are fetched anew.
        JoinEventManager* l = JoinEventManager::Instance();
        TrainingMan* lib = TrainingMan::Instance();
        auto it = lib ? lib->musicWorkoutDict.find(id) : decltype(lib->musicWorkoutDict.end()){};
        // The library is tested before the iterator is compared, since without one there is no end
        // to compare with.
        if (!l || !lib || it == lib->musicWorkoutDict.end()) return;
        l->EnterMusicWorkout(
            it->second, 0,
            [] {
              if (auto* d = MusicDownloadManager::Instance(); d && d->setPageStatus)
                d->setPageStatus(false);
              else if (auto* gc = GameController::manager; gc && gc->musicLoadingUI)
                gc->musicLoadingUI->SetActive(false);
            },
            entered, MatchType::MusicWorkout);
      },
      MatchType::MusicWorkout);
  return true;
}

}  // namespace quorin
