// The home page's activity banners: a strip of banner pictures that advances by itself every
// 3 s (a damped 0.2 s move; after the last banner it jumps back to the first), follows swipes of
// more than a quarter banner, and opens the activity page or the task centre on a tap (a second
// tap on the same banner within a second is ignored); a dot row marks the banner shown. The
// container loads the banners when it is made and on every home refresh, and hides the block
// when there are none.
//
//   auto* block = ActivityBannerContanier::Build(homePage);
//   block->banner->OnPointerDown(); block->banner->OnPointerUp();   // a tap
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Image.h"
#include "rewards/activity/UserActivityMan.h"
#include "shell/MessageHub.h"

namespace quorin {

class ActivityBannerItem : public engine::Component {
 public:
  BannerItem item;
  engine::ui::Image* coverImage = nullptr;
  static ActivityBannerItem* Build(engine::GameObject* parent);
  void SetContent(const BannerItem& record);
};

class ActivityBanner : public engine::Component {
 public:
  static constexpr float SMOOTH_TIME = 0.2f, kAdvanceSeconds = 3;
  float scrollbarValue = 0;  // 0 to 1: the strip's position
  float mTargetValue = 0;
  bool mNeedMove = false;
  float mMoveSpeed = 0;
  int mSize = 0;
  double mSectionValue = 0;
  int index = 0;
  bool mAutoChange = true;
  int64_t clickTimestamp = 0;
  engine::GameObject* bannerContainer = nullptr;
  // Local time in ms (default: the session's local clock).
  static inline std::function<int64_t()> localTimeMs;

  static ActivityBanner* Build(engine::GameObject* parent);
  void init();
  void Next(bool isAuto);
  void Previous();
  void AutoNext();
  void StartTimer();
  void StopTimer();
  bool TimerRunning() const { return timerRunning_; }
  void OnPointerDown();
  void OnPointerUp();
  // A finger that moved the strip to `value` before it left.
  void Drag(float value) { scrollbarValue = value; }
  void Update() override;
  // 1 / (n - 1) to 3 decimals, halves away from zero.
  static double SectionValue(int n);

 private:
  bool timerRunning_ = false;
  float timerElapsed_ = 0;
};

class ActivityBannerDot : public engine::Component {
 public:
  engine::GameObject* dotContainer = nullptr;
  static ActivityBannerDot* Build(engine::GameObject* parent);
  // Showing the row draws it again (the first dot marked).
  void OnEnable() override { init(); }
  void init();
  // The position of the dot shown selected, -1 none.
  int SelectedDot() const;
};

class ActivityBannerDotItem : public engine::Component {
 public:
  int mIndex = 0;
  engine::GameObject *normal = nullptr, *select = nullptr;
  void SetContent(int pos) { mIndex = pos; }
  void Update() override;
};

class ActivityBannerContanier : public engine::Component {
 public:
  engine::GameObject* container = nullptr;
  ActivityBanner* banner = nullptr;
  ActivityBannerDot* dots = nullptr;
  int loads = 0;  // completed loads

  static ActivityBannerContanier* Build(engine::GameObject* parent);
  void Start() override;
  void OnDestroy() override;
  engine::Task<void> RequestBannerData();

 private:
  SubscriptionToken homeToken_;
};

}  // namespace quorin
