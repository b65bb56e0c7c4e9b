// The small rows of the explore result pages: a stage result of the ride (name, rank, time,
// done or not) and a rider met on the ride (avatar, name, follow and like buttons, the like
// locked for 300 s after a like).
//
//   auto* row = go->AddComponent<LegInfoItem>();
//   row->Build();
//   row->SetContent(RecordLegInfo{31, "Shore Sprint", 2, 61230, 1});   // "第2名", "01:01.23",
//   "完成"
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "results/history/ActivityRecordManager.h"

namespace quorin {

// A rider met during the ride.
struct LegNearInfo {
  int32_t uid = 0;
  std::string name;
  std::string aid;
  bool followed = false;
};

// One stage of the ride on a result page.
class LegInfoItem : public engine::Component {
 public:
  engine::ui::Text *nameText = nullptr, *rankText = nullptr, *timeText = nullptr,
                   *statusText = nullptr;
  engine::Color succeedColor{0.75f, 1.0f, 0.21f, 1}, failColor{0.6f, 0.62f, 0.64f, 1};

  void Build();
  void SetContent(const RecordLegInfo& info);
};

// When a rider was last liked from a user page or a result row: seconds of the clock and the
// seconds already waited then, by user id. The user pages share one store; the app may hand
// theirs in, else the rows keep their own.
struct LikeLockStore {
  std::map<int64_t, double> leavePageDateDic;
  std::map<int64_t, double> stayPageTimeDic;
};

class LegNearInfoItem : public engine::Component {
 public:
  static constexpr double SUPPORT_TIME_RATE = 300;
  // The shared like locks (the own store when unset) and the clock they count in (seconds;
  // default the main loop's unscaled time).
  static inline LikeLockStore* likeLocks = nullptr;
  static inline std::function<double()> now;
  static LikeLockStore& Locks();
  // The rider pages' own like locks, when the app shares them with these rows (unset: the
  // store above): the lock of a user (when it was set, seconds already waited), storing one,
  // and dropping it.
  struct LockHooks {
    std::function<std::optional<std::pair<double, double>>(int64_t uid)> find;
    std::function<void(int64_t uid, double at, double waited)> store;
    std::function<void(int64_t uid)> erase;
  };
  static inline LockHooks lockHooks;

  engine::ui::Image* avatar = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Button *nameButton = nullptr, *followButton = nullptr, *likeButton = nullptr;
  engine::ui::Image *followIcon = nullptr, *likeIcon = nullptr;
  LegNearInfo info;
  bool isFollow = false;
  bool isCanLike = true;

  void Build();
  void SetContent(const LegNearInfo& near);
  void Update() override;
  void Follow();
  void Like();

 private:
  void ShowFollow();
};

// What the fresh explore result and the stored explore ride both show the same way.
namespace ExploreRows {

// The rows of type Row among `content`'s children, in order (rows being destroyed left out).
template <class Row>
std::vector<Row*> RowsIn(engine::GameObject* content) {
  std::vector<Row*> out;
  for (int i = 0; i < content->ChildCount(); ++i)
    if (auto* r = content->Child(i)->GetComponent<Row>(); r && !content->Child(i)->destroyed()) out.push_back(r);
  return out;
}
// Lays a stage row of `width` for each of `legs` in `content`, 44 apart from the top, in
// place of the rows it held.
void FillLegRows(engine::GameObject* content, const std::vector<RecordLegInfo>& legs, float width);
// The detail and stage tabs: the one turned on shows its list and hides the other's.
void BindTabs(engine::ui::Toggle* detailToggle, engine::ui::Toggle* legToggle, engine::GameObject* detailList,
              engine::GameObject* legList);
// A power best as shown: whole watts, "--" without one (the ride did not reach its window).
std::string PowerBest(float watts);

}  // namespace ExploreRows

}  // namespace quorin
