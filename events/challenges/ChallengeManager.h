// The challenge store: the challenges of the last list reply (one list per kind of machine), the
// challenge whose tasks are shown or started, the records read from the challenge replies, and
// the links the challenge pages need of the parts the app joins to them.
//
//   ChallengeManager& store = ChallengeManager::Instance();
//   store.ReadList(data);                                   // the list reply's "data"
//   store.CurrentChallengeBean = store.ChallengeBeans.front();
//   net.OnRequestChallengeList(ChallengeManager::CurrentMachineWord(), ...);   // "riding" / "spinning"
//
// Main thread only (the instance itself is made safely on first use from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devices/DeviceTypes.h"
#include "shell/RideTypes.h"

namespace quorin {

struct MusicWorkout;

// One challenge of the list reply. A missing key (or one of another type) leaves 0 or "".
struct ChallengeItemBean {
  struct Unlock {
    int32_t id = 0;
    std::string title;
  };
  std::string title, type;
  int32_t pre = 0, task_num = 0, task_idx = 0;
  int32_t star_num = 0, stars_get = 0, equipment_num = 0, equipments_get = 0, avatar_num = 0, avatars_get = 0;
  std::string thumb, thumb_long, proccessing;
  int32_t cid = 0;
  int32_t start_at = 0, end_at = 0;  // Unix seconds
  int32_t status = 0;                // 0 locked, 1 open and not started, 2 ongoing
  Unlock unlock;

  static ChallengeItemBean FromJson(const nlohmann::json& j);
  // A spinning-bike competition listed among the challenges: its card opens the competition's
  // page (its `cid` is the competition's id) rather than tasks.
  static constexpr const char* kCompetitionType = "competition";
  bool IsCompetition() const { return type == kCompetitionType; }
};

// The task list of one challenge.
struct ChallengeTaskBean {
  struct TasksItem {
    struct Equipment {
      std::string image_addr, male_eid, female_eid, male_rid, female_rid;
    };
    int32_t tid = 0;
    std::string title, type, condition;
    int32_t process = 0;
    std::string param;  // the target, a decimal whole number; "" for a task without a counter
    int32_t has_star = 0;
    std::string content;
    int32_t status = 0;  // 0 not reached, 1 current, 2 done (reward to claim), 3 reward received
    std::string avatar;
    std::optional<Equipment> equipment;
  };
  std::string title, type;
  int32_t cid = 0, task_idx = 0;
  int32_t status = 0;  // 1 not started, 2 ongoing
  std::vector<TasksItem> tasks;

  static ChallengeTaskBean FromJson(const nlohmann::json& j);
};

// The task conditions the app can start itself (the task pages' `courseList`, in this order).
namespace ChallengeCondition {
inline constexpr const char* newguyDevice = "newguy-device";
inline constexpr const char* newguyFree = "newguy-free";
inline constexpr const char* newguyWorkout = "newguy-workout";
inline constexpr const char* newguyMatch = "newguy-match";
inline constexpr const char* newguyAvatar = "newguy-avatar";
inline constexpr const char* newguyFeedback = "newguy-feedback";
inline constexpr const char* spinningPosture = "spinning-posture";
inline constexpr const char* spinningScore = "spinning-score";
inline constexpr const char* ridingFtp = "riding-ftp";
inline constexpr const char* ridingErg = "riding-erg";
const std::vector<std::string>& CourseList();
bool IsCourse(const std::string& condition);
}  // namespace ChallengeCondition

// What the challenge pages need of the parts the app joins to them. Unset members fall back to
// the defaults named.
struct ChallengeHooks {
  // The rider's machine (default: the device hub's connect mode, Bicycle without one).
  std::function<ConnectMode()> connectMode;
  // The server time estimate in ms (default: the session's estimate).
  std::function<int64_t()> serverNowMs;
  // Enters a free ride (the free-ride launcher; no default: logged and nothing happens).
  std::function<void()> enterFreeRide;
  // Makes sure the music download page exists before a class download starts.
  std::function<void()> prepareMusicDownload;
  // A spinning-bike competition class was entered (the campaign store marks the ride).
  std::function<void()> competitionRideEntered;
};

class ChallengeManager {
 public:
  // The one store, made on first use.
  static ChallengeManager& Instance();

  std::vector<ChallengeItemBean> ChallengeBeans;
  std::optional<ChallengeItemBean> CurrentChallengeBean;

  // Appends the challenges of a list reply's `data` (an array) in order; returns how many
  // were read (0 for any other `data`).
  size_t ReadList(const nlohmann::json& data);
  // The last challenge that is ongoing (status 2), or nullptr.
  const ChallengeItemBean* LastOngoing() const;

  // The machine word of the challenge pages: "riding" on a bicycle, "spinning" otherwise.
  static std::string MachineWord(ConnectMode mode);
  // The word for the rider's machine now.
  static std::string CurrentMachineWord();
  static ConnectMode CurrentConnectMode();
  static int64_t ServerNowMs();

  static inline ChallengeHooks hooks;

  // Stores `workout` in the workout library, downloads its media and enters it as a music class
  // (mode MusicWorkout); the download page goes once the entry is answered. `entered` runs
  // only after a successful entry. False when no launcher or library exists.
  static bool EnterSpinWorkout(const std::shared_ptr<MusicWorkout>& workout, std::function<void()> entered = {});
};

}  // namespace quorin
