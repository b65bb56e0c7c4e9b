/*
 * Plays the drafting animation of the data strip, and its reverse, as a queue of timed steps.
 * Start decides from the mode whether the component works at all; Play and Rewind build a list of
 * lambdas, and Run hands it to Update, which feeds each one a fraction up to 1. windBreakType
 * keeps the direction last started, so the two can only alternate, beginning with Play. The steps
 * move items between positions recorded beforehand.
 */
#include "ride/hud/panels/WindBreakerAnim.h"

#include "engine/MainLoop.h"
#include "engine/ui/Graphic.h"
#include "ride/hud/panels/FreeRideGameUI.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
using M = MatchType;
engine::Vector3 LerpV(engine::Vector3 a, engine::Vector3 b, float f) {
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}
void Publish(WindBreakUIStatus s) {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(WindBreakUIMessage(s));
}
void Scale(engine::GameObject* go, float s) {
  if (go) go->transform().SetLocalScale({s, s, s});
}
}  // namespace

void WindBreakerAnim::Start() {
  M m = panels::Mode();
  active = m == M::Match || m == M::FreeRide || m == M::MusicFreeRide;
  if (!active) return;
  // Replaces the field's default, and whatever was set before Start, before SetStartPos reads it.
  moveDownOffset = 200;
  if (selfPowerData) selfPowerData->SetActive(false);
  if (moveUpItem) {
    upStart_ = moveUpItem->transform().localPosition();
    upEnd_ = upStart_ + engine::Vector3{0, moveUpOffset, 0};
  }
  if (windBreakerImage) windBreakerImage->SetFillAmount(0);
}

// Fills two lists parallel to moveDownItems. The steps index them by item, so the item list must
// not grow between a play and the end of its rewind.
void WindBreakerAnim::SetStartPos() {
  downStart_.clear();
  downEnd_.clear();
  for (auto* go : moveDownItems) {
    downStart_.push_back(go->transform().localPosition());
    downEnd_.push_back(go->transform().localPosition() - engine::Vector3{0, moveDownOffset, 0});
  }
}

// Reaches the graphics on the items themselves; those on child objects keep their alpha.
void WindBreakerAnim::Fade(float alpha) {
  for (auto* go : moveDownItems)
    for (auto& c : go->components())
      if (auto* g = dynamic_cast<engine::ui::Graphic*>(c.get())) g->color.a = alpha;
}

void WindBreakerAnim::Run(std::vector<Step> steps, std::function<void()> done) {
  steps_ = std::move(steps);
  step_ = 0;
  elapsed_ = 0;
  done_ = std::move(done);
}

void WindBreakerAnim::Update() {
  if (step_ >= steps_.size()) return;
  elapsed_ += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  // One long frame can finish several steps, and each gets its final 1 before the next begins.
  // With animTime 0.2 and 0.5 s elapsed, two steps complete and the third gets 0.1 / 0.2 = 0.5. An
  // animTime of 0 completes the whole queue in one call.
  while (step_ < steps_.size()) {
    float f = animTime > 0 ? std::min(1.0f, elapsed_ / animTime) : 1;
    steps_[step_].apply(f);
    if (f < 1) return;
    elapsed_ -= animTime;
    ++step_;
  }
  steps_.clear();
  step_ = 0;
  // The queue is emptied and the callback moved out before it is called, so it can start another
  // animation whose steps and callback are not wiped here.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done();
}

void WindBreakerAnim::PlayWindBreakerAnim(std::function<void()> callback) {
  if (!active) return;
  SetStartPos();
  Publish(WindBreakUIStatus::Close);
  if (selfPowerData) selfPowerData->SetActive(true);
  if (isRewinding || isPlaying || windBreakType == WindBreakType::Play) return;
  isPlaying = true;
  windBreakType = WindBreakType::Play;
  lineIsStop = 0;
  std::vector<Step> steps;
  // Three pulses of two steps, each ending at scale 1, from which the final enlargement starts.
  for (int i = 0; i < 3; ++i) {
    steps.push_back({[this](float f) { Scale(selfPowerData, 1 + (startMagnifyScale - 1) * f); }});
    steps.push_back({[this](float f) { Scale(selfPowerData, startMagnifyScale + (1 - startMagnifyScale) * f); }});
  }
  steps.push_back({[this](float f) {
    for (size_t i = 0; i < moveDownItems.size(); ++i)
      moveDownItems[i]->transform().SetLocalPosition(LerpV(downStart_[i], downEnd_[i], f));
    Fade(1 - f);
  }});
  steps.push_back({[this](float f) {
    Scale(selfPowerData, 1 + (endMagnifyScale - 1) * f);
    if (windBreakerImage) windBreakerImage->SetFillAmount(f);
    if (moveUpItem) moveUpItem->transform().SetLocalPosition(LerpV(upStart_, upEnd_, f));
  }});
  Run(std::move(steps), [this, callback] {
    // Cleared before the callback, so that the callback may start the rewind.
    isPlaying = false;
    if (callback) callback();
  });
}

void WindBreakerAnim::RewindWindBreakerAnim(std::function<void()> callback) {
  // windBreakType begins as Rewind, so a rewind before the first play returns here and the steps
  // never index empty position lists. A refused call does not run its callback.
  if (!active || isPlaying || isRewinding || windBreakType == WindBreakType::Rewind) return;
  isRewinding = true;
  windBreakType = WindBreakType::Rewind;
  std::vector<Step> steps;
  // The last two steps of the play in reverse order with their ends swapped; the pulses are not
  // repeated, so this takes 0.4 s at the default animTime.
  steps.push_back({[this](float f) {
    Scale(selfPowerData, endMagnifyScale + (1 - endMagnifyScale) * f);
    if (windBreakerImage) windBreakerImage->SetFillAmount(1 - f);
    if (moveUpItem) moveUpItem->transform().SetLocalPosition(LerpV(upEnd_, upStart_, f));
  }});
  steps.push_back({[this](float f) {
    for (size_t i = 0; i < moveDownItems.size(); ++i)
      moveDownItems[i]->transform().SetLocalPosition(LerpV(downEnd_[i], downStart_[i], f));
    Fade(f);
  }});
  Run(std::move(steps), [this, callback] {
    Publish(WindBreakUIStatus::Show);
    if (selfPowerData) selfPowerData->SetActive(false);
    isRewinding = false;
    if (callback) callback();
  });
}

}  // namespace quorin
