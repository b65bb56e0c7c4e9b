/*
 * Slides a row of pages by giving each a numbered slot and moving page i to slot i - shift. Begin
 * schedules the reading of the slots, and switches asked for earlier are queued and replayed after
 * it. A switch changes curPageIndex at once and fills slides_, which StepSlide then moves frame by
 * frame until it runs the callback.
 */
#include "foundation/widgets/SwipePager.h"

#include <algorithm>

#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/ui/Ease.h"

namespace quorin {

namespace {

engine::Task<void> Later(int frames, std::function<void()> fn) {
  co_await engine::WaitFrames{frames};
  fn();
}

}  // namespace

void SwipePager::Begin() {
  totalPage = static_cast<int>(itemObjs.size());
  curPageIndex = 0;
  RecordPositions();
}

void SwipePager::RecordPositions() {
  itemsPos.clear();
  recorded_ = false;
  // Two quick Begins get generations 1 and 2; the first reading finds 1 != 2 and drops out.
  int generation = ++layoutGeneration_;
  engine::StartRoutine(Later(recordAfterFrames,
                             [this, generation] {
                               if (generation != layoutGeneration_) return;  // a later Begin replaced this one
                               for (int k = 0; k < totalPage; ++k)
                                 if (auto* page = itemObjs[static_cast<size_t>(k)])
                                   itemsPos[k] = page->transform().localPosition();
                               AddSlots();
                               recorded_ = true;
                               // Replayed only after the slots and recorded_ are set, or the
                               // switches would queue again. The list is moved out first because a
                               // callback may add to it.
                               auto waiting = std::move(waiting_);
                               waiting_.clear();
                               for (auto& w : waiting) w();
                             }),
                       gameObject()->Handle());
}

void SwipePager::AddSlots() {
  if (!itemsPos.count(0)) return;
  const engine::Vector3 p0 = itemsPos[0];
  // With page 0 at 10 and width 812, slot -1 is at -802 and slot -2 at -1614.
  for (int k = -1; k >= -totalPage; --k) itemsPos[k] = {p0.x + itemWidth * static_cast<float>(k), p0.y, p0.z};
}

void SwipePager::StartSlides(int shift, std::function<void()> callback) {
  slides_.clear();
  for (int i = 0; i < totalPage; ++i) {
    // With three pages and shift 1, page 0 goes to slot -1, page 1 to 0 and page 2 to 1. Starting
    // from the present position lets a switch during a slide go on from there.
    auto it = itemsPos.find(i - shift);
    engine::GameObject* page = itemObjs[static_cast<size_t>(i)];
    if (it == itemsPos.end() || !page) continue;
    slides_.push_back({page, page->transform().localPosition(), it->second});
  }
  slideTime_ = 0;
  slideDone_ = std::move(callback);
  // StepSlide does nothing without slides, so the callback has to run here.
  if (slides_.empty() && slideDone_) {
    auto done = std::move(slideDone_);
    slideDone_ = nullptr;
    done();
  }
}

void SwipePager::SwitchNextPage(std::function<void()> callback) {
  if (!recorded_ && totalPage > 0) {
    waiting_.push_back([this, callback = std::move(callback)]() mutable { SwitchNextPage(std::move(callback)); });
    return;
  }
  if (totalPage > 0 && curPageIndex + 1 != totalPage) {
    // Advanced first, because NextShift reads the new index.
    ++curPageIndex;
    StartSlides(NextShift(), std::move(callback));
  } else if (callback) {
    callback();
  }
}

void SwipePager::SwitchPrePage(std::function<void()> callback) {
  if (!recorded_ && totalPage > 0) {
    waiting_.push_back([this, callback = std::move(callback)]() mutable { SwitchPrePage(std::move(callback)); });
    return;
  }
  if (totalPage > 0 && curPageIndex != 0) {
    --curPageIndex;
    StartSlides(curPageIndex, std::move(callback));
  } else if (callback) {
    callback();
  }
}

bool SwipePager::StepSlide() {
  if (slides_.empty()) return false;
  slideTime_ += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  float t = switchAnimTime > 0 ? std::min(1.0f, slideTime_ / switchAnimTime) : 1.0f;
  float k = engine::ui::Evaluate(engine::ui::Ease::InOutCubic, t);
  // After 0.05 s of 0.2 s, t is 0.25 and the eased k 0.0625, so a page going from 822 to 10 stands
  // at 771.25.
  for (auto& s : slides_) s.page->transform().SetLocalPosition(s.from + (s.to - s.from) * k);
  if (t >= 1) {
    // Slides and callback are emptied before the call, so that the callback can start another
    // slide without its state being wiped.
    slides_.clear();
    if (auto done = std::move(slideDone_)) {
      slideDone_ = nullptr;
      done();
    }
  }
  return true;
}

}  // namespace quorin
