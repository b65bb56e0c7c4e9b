#include "results/finish/ResultUIAnim.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Ease.h"
#include "results/finish/ResultWidgets.h"

namespace quorin {

void ResultUIAnim::SetData() {
  engine::Log::Info("SetData");
  totalPage = static_cast<int>(itemObjs.size());
  Begin();
}

void ResultUIAnim::Begin() {
  curPageIndex = 0;
  SetItemsPos();
}

void ResultUIAnim::SetItemsPos() {
  itemsPos.clear();
  recorded_ = false;
  int generation = ++layoutGeneration_;
  // Two frames: the page layout has settled by then.
  ResultWidgets::AfterFrames(gameObject(), 2, [this, generation] {
    if (generation != layoutGeneration_) return;
    for (int k = 0; k < totalPage; ++k)
      if (auto* page = itemObjs[static_cast<size_t>(k)]) itemsPos[k] = page->transform().localPosition;
    if (explore && totalPage > 1) {
      // Two pages: the first slides off to the left, the second takes its place.
      if (itemsPos.count(0) && itemsPos.count(1)) {
        itemsPos[-2] = {-718, itemsPos[0].y, itemsPos[0].z};
        itemsPos[-1] = {50, itemsPos[1].y, itemsPos[1].z};
      }
    } else if (itemsPos.count(0)) {
      const engine::Vector3 p0 = itemsPos[0];
      for (int k = -1; k >= -totalPage; --k) itemsPos[k] = {p0.x + itemWidth * k, p0.y, p0.z};
    }
    recorded_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w();
  });
}

void ResultUIAnim::StartSlides(int shift, std::function<void()> callback) {
  slides_.clear();
  for (int i = 0; i < totalPage; ++i) {
    auto it = itemsPos.find(i - shift);
    engine::GameObject* page = itemObjs[static_cast<size_t>(i)];
    if (it == itemsPos.end() || !page) continue;
    slides_.push_back({page, page->transform().localPosition, it->second});
  }
  slideTime_ = 0;
  slideDone_ = std::move(callback);
  if (slides_.empty() && slideDone_) {
    auto done = std::move(slideDone_);
    slideDone_ = nullptr;
    done();
  }
}

void ResultUIAnim::SwitchNextPage(std::function<void()> callback) {
  if (!recorded_ && totalPage > 0) {
    waiting_.push_back([this, callback = std::move(callback)]() mutable { SwitchNextPage(std::move(callback)); });
    return;
  }
  if (totalPage > 0 && curPageIndex + 1 != totalPage) {
    ++curPageIndex;
    StartSlides(explore ? totalPage : curPageIndex, std::move(callback));
  } else if (callback) {
    callback();
  }
}

void ResultUIAnim::SwitchPrePage(std::function<void()> callback) {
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

void ResultUIAnim::ChangeToggleStatus() {
  if (!normal) return;
  // One dot lights: the page shown's.
  engine::ui::Toggle* shown = curPageIndex == 0 ? showDataToggle : curPageIndex == 1 ? showChartToggle : showAnalysisToggle;
  for (engine::ui::Toggle* t : {showDataToggle, showChartToggle, showAnalysisToggle})
    if (t && t != shown && t->isOn()) t->SetIsOn(false);
  if (curPageIndex == 0 && showDataToggle) showDataToggle->SetIsOn(true);
  else if (curPageIndex == 1 && showChartToggle) showChartToggle->SetIsOn(true);
  else if (curPageIndex > 1 && showAnalysisToggle) {
    showAnalysisToggle->SetIsOn(true);
    if (!hasSentEvent) {
      hasSentEvent = true;
      if (sendAnalysisEvent) sendAnalysisEvent();
    }
  }
}

void ResultUIAnim::OnPointerDown(engine::ui::PointerEventData& e) { startDrag = e.position.x; }

void ResultUIAnim::OnPointerUp(engine::ui::PointerEventData& e) {
  endDrag = e.position.x;
  if (endDrag - startDrag > slideOffset) switchPrePage = true;
  else if (startDrag - endDrag > slideOffset) switchNextPage = true;
}

void ResultUIAnim::Update() {
  if (!slides_.empty()) {
    slideTime_ += static_cast<float>(engine::MainLoop::Get().DeltaTime());
    float t = switchAnimTime > 0 ? std::min(1.0f, slideTime_ / switchAnimTime) : 1.0f;
    float k = engine::ui::Evaluate(engine::ui::Ease::InOutCubic, t);
    for (auto& s : slides_) s.page->transform().localPosition = s.from + (s.to - s.from) * k;
    if (t >= 1) {
      slides_.clear();
      if (auto done = std::move(slideDone_)) {
        slideDone_ = nullptr;
        done();
      }
    }
    return;
  }
  if (switchNextPage) {
    switchNextPage = false;
    BeforeSwitch(true);
    SwitchNextPage([this] { ChangeToggleStatus(); });
  } else if (switchPrePage) {
    switchPrePage = false;
    BeforeSwitch(false);
    SwitchPrePage([this] { ChangeToggleStatus(); });
  }
}

}  // namespace quorin
