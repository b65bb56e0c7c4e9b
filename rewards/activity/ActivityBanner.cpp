/*
 * Shows activity banners as a row of slides 900 wide that moves behind a mask, with a row of dots
 * below. The container requests the list at its start and again on each HomepageUIMessage, then
 * has the banner and the dots rebuild themselves from UserActivityMan's list. The banner keeps a
 * scroll value, eases it toward the chosen slide in Update and turns it into the row's position; a
 * timer or a swipe picks the next slide, and a tap opens the activity. Banner and dots are linked
 * only by bannerSelectIndex, which the dots read every frame.
 */
#include "rewards/activity/ActivityBanner.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/Mask.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilUi.h"
#include "net/session/NetworkController.h"
#include "rewards/activity/ActivityKit.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"

namespace quorin {

namespace K = ActivityKit;

namespace {

UserActivityMan* Man() { return UserActivityMan::Instance(); }

// Critically damped smoothing of `current` toward `target` (the velocity is carried between
// frames).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime, x = omega * dt;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // True when the step has passed the target: the value is then set on the target and the velocity
  // becomes zero, so it does not swing back.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

ActivityBannerItem* ActivityBannerItem::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityBannerItem", {0, 0}, {900, 300});
  auto* b = go->AddComponent<ActivityBannerItem>();
  b->coverImage = DialogKit::MakeImage(go, "coverImage", {0, 0}, {900, 300});
  b->coverImage->sprite = "Cover/Placeholder";  // until the banner's picture is here
  return b;
}

void ActivityBannerItem::SetContent(const BannerItem& record) {
  item = record;
  K::Download(record.banner, coverImage);
}

ActivityBanner* ActivityBanner::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityBanner", {0, 20}, {900, 300});
  auto* b = go->AddComponent<ActivityBanner>();
  b->bannerContainer = DialogKit::MakeRect(go, "Content", {0, 0}, {900, 300});
  return b;
}

// Scroll distance between neighbouring slides, with the whole row running from 0 to 1 over n - 1
// gaps: three slides give 0.5, four give 0.333. Fewer than two have no gap, and the early return
// avoids dividing by zero.
double ActivityBanner::SectionValue(int n) {
  if (n < 2) return 0;
  return std::round(1000.0 / (n - 1)) / 1000.0;  // std::round takes halves away from zero
}

// Also restarts a timer that is already running. With fewer than two slides there is nothing to
// advance to, so it stays off.
void ActivityBanner::StartTimer() {
  if (mSize < 2) return;
  timerRunning_ = true;
  timerElapsed_ = 0;
}

void ActivityBanner::StopTimer() {
  timerRunning_ = false;
  timerElapsed_ = 0;
}

void ActivityBanner::init() {
  StopTimer();
  auto* uam = Man();
  std::vector<BannerItem> list = uam ? uam->bannerItemList : std::vector<BannerItem>{};
  Util::RenderItemList<ActivityBannerItem, BannerItem>(
      bannerContainer, list, [](engine::GameObject* p) { return ActivityBannerItem::Build(p); },
      [](ActivityBannerItem* row, const BannerItem& item, int i) {
        row->gameObject()->transform().SetLocalPosition({900.0f * i, 0, 0});
        row->SetContent(item);
      });
  mSize = static_cast<int>(list.size());
  index = 0;
  scrollbarValue = 0;
  mTargetValue = 0;
  if (uam) uam->bannerSelectIndex = 0;
  if (mSize < 2) return;
  mSectionValue = SectionValue(mSize);
  StartTimer();
}

// An automatic step past the last slide jumps to the first without easing and leaves mTargetValue
// at the last slide's value, while a manual one stops at the end. Other steps clear the velocity,
// so the new slide starts from rest.
void ActivityBanner::Next(bool isAuto) {
  if (index >= mSize - 1) {
    if (!isAuto) return;
    index = 0;
    scrollbarValue = 0;
  } else {
    ++index;
    mTargetValue = static_cast<float>(index * mSectionValue);
    mMoveSpeed = 0;
    mNeedMove = true;
  }
  if (auto* uam = Man()) uam->bannerSelectIndex = index;
}

void ActivityBanner::Previous() {
  if (index < 1) return;
  --index;
  mTargetValue = static_cast<float>(index * mSectionValue);
  mMoveSpeed = 0;
  mNeedMove = true;
  if (auto* uam = Man()) uam->bannerSelectIndex = index;
}

// Skipped while a slide is still moving or the pointer is down; the timer simply comes round
// again.
void ActivityBanner::AutoNext() {
  if (!mNeedMove && mAutoChange) Next(true);
}

void ActivityBanner::Update() {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  if (timerRunning_) {
    timerElapsed_ += dt;
    if (timerElapsed_ >= kAdvanceSeconds) {
      // Subtracting keeps the overrun for the next interval, unless a slide starts now, in which
      // case StartTimer below clears it.
      timerElapsed_ -= kAdvanceSeconds;
      AutoNext();
    }
  }
  if (mNeedMove) {
    if (std::fabs(scrollbarValue - mTargetValue) >= 0.01f) {
      // Restarted on each frame of the movement, so the full interval counts from the moment the
      // slide comes to rest.
      StartTimer();
      scrollbarValue = SmoothDamp(scrollbarValue, mTargetValue, mMoveSpeed, SMOOTH_TIME, dt);
    } else {
      scrollbarValue = mTargetValue;
      mNeedMove = false;
    }
  }
  // With three slides a scroll value of 0.5 gives -0.5 * 900 * 2 = -900, which brings the second
  // slide into view. The max keeps an empty list from giving a count of -1.
  bannerContainer->transform().SetLocalPosition({-scrollbarValue * 900.0f * std::max(0, mSize - 1), 0, 0});
}

// Stops the easing where it stands but keeps mTargetValue, which OnPointerUp measures the swipe
// against.
void ActivityBanner::OnPointerDown() {
  mNeedMove = false;
  mAutoChange = false;
}

// With three slides a quarter is 0.125, so from a target of 0.5 a release below 0.375 goes back
// and one above 0.625 goes on. A release within 0.01 of the target is a tap. So is a difference
// close to 1, which occurs after the automatic jump to the first slide, when the value is 0 but
// the target still near 1.
void ActivityBanner::OnPointerUp() {
  const float v = scrollbarValue;
  const float quarter = static_cast<float>(0.25 * mSectionValue);
  if (v < mTargetValue - quarter && index > 0) {
    Previous();
  } else if (v > mTargetValue + quarter && index < mSize - 1) {
    Next(false);
  } else if (std::fabs(v - mTargetValue) < 0.01f || 1 - std::fabs(v - mTargetValue) < 0.01f) {
    // Set here as well as at the end, because the returns below would otherwise leave automatic
    // change off.
    mAutoChange = true;
    auto* uam = Man();
    if (!uam || index < 0 || index >= static_cast<int>(uam->bannerItemList.size())) return;
    const BannerItem item = uam->bannerItemList[static_cast<size_t>(index)];
    const int64_t now = (localTimeMs ? localTimeMs() : NetworkController::LocalTime()) / 1000;
    // Compares whole seconds: taps on one activity at 10100 and 10900 ms both fall in second 10,
    // so the later is ignored, while 10900 and 11000 ms differ by 1 and both count.
    if (item.actid == uam->currentActivityId && now - clickTimestamp < 1) return;
    clickTimestamp = now;
    uam->currentActivityId = item.actid;
    if (item.ended || item.status != 1) {
      K::ShowPage(UIPageType::UserActivityUI);
      uam->toUserActivityType = 0;
    } else {
      K::ShowPage(UIPageType::UserTaskCenterUI);
      uam->toTaskCenterFromBanner = true;
    }
  }
  mAutoChange = true;
}

ActivityBannerDot* ActivityBannerDot::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityBannerDot", {0, -150}, {300, 20});
  auto* d = go->AddComponent<ActivityBannerDot>();
  d->dotContainer = DialogKit::MakeRect(go, "Content", {0, 0}, {300, 20});
  return d;
}

void ActivityBannerDot::init() {
  auto* uam = Man();
  if (!uam) return;
  uam->bannerSelectIndex = 0;
  std::vector<int> positions;
  for (size_t i = 0; i < uam->bannerItemList.size(); ++i) positions.push_back(static_cast<int>(i));
  Util::RenderItemList<ActivityBannerDotItem, int>(
      dotContainer, positions,
      [](engine::GameObject* p) {
        auto* go = DialogKit::MakeRect(p, "ActivityBannerDotItem", {0, 0}, {16, 16});
        auto* dot = go->AddComponent<ActivityBannerDotItem>();
        auto* normal = DialogKit::MakeImage(go, "normal", {0, 0}, {12, 12}, {0.5f, 0.5f, 0.5f, 1});
        auto* select = DialogKit::MakeImage(go, "select", {0, 0}, {16, 16}, {1, 1, 1, 1});
        normal->sprite = select->sprite = "Icon/Dot";
        dot->normal = normal->gameObject();
        dot->select = select->gameObject();
        return dot;
      },
      [](ActivityBannerDotItem* dot, const int& pos, int) {
        dot->gameObject()->transform().SetLocalPosition({24.0f * pos, 0, 0});
        dot->SetContent(pos);
      });
}

// Reads the dots' own objects and not bannerSelectIndex, so a new index shows here only after the
// dots' next Update; -1 means no dot is lit.
int ActivityBannerDot::SelectedDot() const {
  for (int i = 0; i < dotContainer->ChildCount(); ++i)
    if (auto* dot = dotContainer->Child(i)->GetComponent<ActivityBannerDotItem>(); dot && dot->select->activeSelf())
      return dot->mIndex;
  return -1;
}

void ActivityBannerDotItem::Update() {
  auto* uam = Man();
  const bool selected = uam && mIndex == uam->bannerSelectIndex;
  SceneObjectExtension::SetActiveFast(select, selected);
  SceneObjectExtension::SetActiveFast(normal, !selected);
}

ActivityBannerContanier* ActivityBannerContanier::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityBannerContanier", {-230, 130}, {900, 340});
  auto* c = go->AddComponent<ActivityBannerContanier>();
  c->container = DialogKit::MakeRect(go, "container", {0, 0}, {900, 340});
  c->container->AddComponent<engine::ui::RectMask2D>();  // the slides beside the shown one stay hidden
  c->banner = ActivityBanner::Build(c->container);
  c->dots = ActivityBannerDot::Build(c->container);
  // Only the inner object is hidden until banners arrive. This component sits on the outer one, so
  // it can still start and load them.
  c->container->SetActive(false);
  return c;
}

void ActivityBannerContanier::Start() {
  if (auto* gc = GameController::manager)
    homeToken_ = gc->tinyMsgHub.Subscribe<HomepageUIMessage>([this](const HomepageUIMessage&) {
      engine::StartRoutine(RequestBannerData(), gameObject()->Handle());
    });
  engine::StartRoutine(RequestBannerData(), gameObject()->Handle());
}

// The subscribed handler captures `this`, so it must be removed before the component is gone.
void ActivityBannerContanier::OnDestroy() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(homeToken_);
}

engine::Task<void> ActivityBannerContanier::RequestBannerData() {
  auto* uam = Man();
  if (!uam) co_return;
  bool ok = co_await uam->RequestActivityBannerData();
  // Counts finished requests, failed ones included; a missing manager returns before this.
  ++loads;
  if (!ok || uam->bannerItemList.empty()) {
    container->SetActive(false);
    co_return;
  }
  container->SetActive(true);
  banner->init();
  dots->init();
}

}  // namespace quorin
