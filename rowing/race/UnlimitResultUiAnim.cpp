#include "rowing/race/UnlimitResultUiAnim.h"

#include <algorithm>

#include "engine/MainLoop.h"
#include "engine/ui/Ease.h"
#include "results/finish/ResultWidgets.h"
#include "rowing/race/UnlimitSceneResultUI.h"

namespace quorin {

void UnlimitResultUiAnim::OnEnable() {
  if (dataUI && rankUI) SetData();
}

void UnlimitResultUiAnim::SetData() {
  totalPage = 2;
  itemObjs = {dataUI, rankUI};
  curPageIndex = 0;
  SetItemsPos();
}

void UnlimitResultUiAnim::SetItemsPos() {
  itemsPos.clear();
  recorded_ = false;
  const int generation = ++generation_;
  // Two frames: the layout has settled by then.
  ResultWidgets::AfterFrames(gameObject(), 2, [this, generation] {
    if (generation != generation_) return;
    for (int k = 0; k < totalPage; ++k)
      if (itemObjs[static_cast<size_t>(k)]) itemsPos[k] = itemObjs[static_cast<size_t>(k)]->transform().localPosition;
    if (itemsPos.count(0) && itemsPos.count(1)) {
      itemsPos[-2] = {-718, itemsPos[0].y, itemsPos[0].z};
      itemsPos[-1] = {50, itemsPos[1].y, itemsPos[1].z};
    }
    recorded_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w();
  });
}

void UnlimitResultUiAnim::StartSlides(int shift, std::function<void()> callback) {
  slides_.clear();
  for (int i = 0; i < totalPage; ++i) {
    auto it = itemsPos.find(i - shift);
    engine::GameObject* page = itemObjs[static_cast<size_t>(i)];
    if (it == itemsPos.end() || !page) continue;
    slides_.push_back({page, page->transform().localPosition, it->second});
  }
  slideTime_ = 0;
  slideDone_ = std::move(callback);
  if (slides_.empty()) {
    auto done = std::move(slideDone_);
    slideDone_ = nullptr;
    if (done) done();
  }
}

void UnlimitResultUiAnim::SwitchNextPage(std::function<void()> callback) {
  if (!recorded_ && totalPage > 0) {
    waiting_.push_back([this, callback = std::move(callback)]() mutable { SwitchNextPage(std::move(callback)); });
    return;
  }
  if (totalPage > 0 && curPageIndex + 1 != totalPage) {
    ++curPageIndex;
    StartSlides(totalPage, std::move(callback));
  } else if (callback) {
    callback();
  }
}

void UnlimitResultUiAnim::SwitchPrePage(std::function<void()> callback) {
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

void UnlimitResultUiAnim::OnPointerDown(engine::ui::PointerEventData& e) { startDrag = e.position.x; }

void UnlimitResultUiAnim::OnPointerUp(engine::ui::PointerEventData& e) {
  endDrag = e.position.x;
  if (endDrag - startDrag > slideOffset) switchPrePage = true;
  else if (startDrag - endDrag > slideOffset) switchNextPage = true;
}

void UnlimitResultUiAnim::Update() {
  if (!slides_.empty()) {
    slideTime_ += static_cast<float>(engine::MainLoop::Get().DeltaTime());
    const float t = switchAnimTime > 0 ? std::min(1.0f, slideTime_ / switchAnimTime) : 1.0f;
    const float k = engine::ui::Evaluate(engine::ui::Ease::InOutCubic, t);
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
    if (resultUI) resultUI->Switch(true);
    SwitchNextPage({});
  } else if (switchPrePage) {
    switchPrePage = false;
    if (resultUI) resultUI->Switch(false);
    SwitchPrePage({});
  }
}

}  // namespace quorin
