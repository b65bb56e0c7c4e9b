// The data panel's lane panel and the button that widens it to show every rower at once (more
// than 8) and narrows it back to where it was scrolled.
#include <algorithm>
#include <cmath>

#include "engine/media/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/Task.h"
#include "results/history/HistoryKit.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "rowing/race/UnlimitSceneNearByUI.h"

namespace quorin {

// The button starts disabled and is enabled by UpdateNearByButton once enough rowers are stored.
// `icon` stays hidden, as it serves just as the template whose size and height InitSliderIcon
// copies.
void UnlimitSceneDataUI::BuildLanes() {
  nearByUI = UnlimitSceneNearByUI::Build(gameObject());
  nearByUIRect = engine::ui::RectTransform::Of(nearByUI->gameObject());
  showNearByButton = HistoryKit::Press(gameObject(), "showNearByButton", {400, -300}, {40, 40});
  showNearImage = HistoryKit::Picture(showNearByButton->gameObject(), "showNearImage", {0, 0}, {32, 32});
  showNearByButton->SetInteractable(false);
  icon = HistoryKit::Group(gameObject(), "icon", {0, 270}, {12, 12});
  icon->SetActive(false);
}

void UnlimitSceneDataUI::Start() {
  if (!sps.empty()) showNearImage->SetSprite(sps[0]);
  SaveWidth();
  showNearByButton->onClick.AddListener([this] { SetNeayByWidth(); });
  InitSliderIcon();
}

// Makes one mark per started 500 m, the start included and the finish not: 2000 m gives ceil(4) =
// 4 marks, at 0, 1/4, 1/2 and 3/4 of the screen width. The distance is read once, from Start;
// without one there are no marks and no division by zero.
void UnlimitSceneDataUI::InitSliderIcon() {
  const float distance = raceDistance ? raceDistance() : 0.0f;
  if (distance <= 0 || !icon || !icon->parent()) return;
  const int n = static_cast<int>(std::ceil(distance / 500.0f));
  const float width = static_cast<float>(engine::ScreenCapture::screenWidth());
  engine::ui::RectTransform* tpl = engine::ui::RectTransform::Of(icon);
  for (int i = 0; i < n; ++i) {
    engine::GameObject* mark = HistoryKit::Group(icon->parent(), icon->name(), {0, 0}, tpl->sizeDelta);
    const float at = std::clamp(static_cast<float>(i) * 500.0f / distance, 0.0f, 1.0f) * width;
    engine::ui::RectTransform::Of(mark)->SetAnchoredPosition({at, tpl->anchoredPosition().y});
    mark->SetActive(true);
    sliderIcons.push_back(mark);
  }
}

// The width is read at the end of the frame, when the panel has been laid out; until then
// `oldWidth` is 0.
void UnlimitSceneDataUI::SaveWidth() {
  engine::StartRoutine(
      [](UnlimitSceneDataUI* self) -> engine::Task<void> {
        // `self` is a parameter and not a capture: the lambda object is gone by the time the
        // routine resumes, while parameters live in the coroutine's own frame.
        co_await engine::WaitEndOfFrame{};
        self->oldWidth = self->nearByUIRect->sizeDelta.x;
      }(this),
      gameObject()->Handle());
}

void UnlimitSceneDataUI::UpdateNearByButton() {
  const RowMessageManager* s = RowMessageManager::current;
  // 8 rowers leave the button disabled, 9 enable it; SetNeayByWidth has to use the same limit.
  const bool many = s && s->rowRoomDataDic.size() > 8;
  if (showNearByButton->interactable() != many) showNearByButton->SetInteractable(many);
}

void UnlimitSceneDataUI::LateUpdate() { UpdateNearByButton(); }

void UnlimitSceneDataUI::SetNeayByWidth() {
  const RowMessageManager* s = RowMessageManager::current;
  // A click during the animation is dropped, since it would store a half-way scroll position in
  // `rate`.
  if (!s || s->rowRoomDataDic.size() <= 8 || isAniming) return;
  isBigNearByUI = !isBigNearByUI;
  if (sps.size() > 1) showNearImage->SetSprite(sps[isBigNearByUI ? 1 : 0]);
  PlayMoveAnim(isBigNearByUI);
}

void UnlimitSceneDataUI::PlayMoveAnim(bool showBig) {
  engine::ui::ScrollRect* scroll = nearByUI->scroll;
  float width = oldWidth;
  if (showBig) {
    // Remembers the scroll position before widening. The later narrowing leaves `rate` alone and
    // so returns to it.
    rate = nearByUI->horizontalPosition;
    width = engine::ui::RectTransform::Of(nearByUI->content)->sizeDelta.x;
  }
  isAniming = true;
  engine::ui::RectTransform* frame = nearByUIRect;
  const float height = frame->sizeDelta.y;
  engine::ui::Tween::To([frame] { return frame->sizeDelta; }, [frame](engine::Vector2 v) { frame->sizeDelta = v; },
                        engine::Vector2{width, height}, 0.3)
      ->SetLink(gameObject())
      ->OnComplete([this] { isAniming = false; });
  // While widening, the target equals the current position, so the scroll is held in place as the
  // frame grows; while narrowing it moves back to the saved one. `horizontalPosition` and the
  // scroll view are written together to stay in step.
  UnlimitSceneNearByUI* lanes = nearByUI;
  engine::ui::Tween::To([lanes] { return lanes->horizontalPosition; },
                        [lanes, scroll](float v) {
                          lanes->horizontalPosition = v;
                          scroll->SetHorizontalNormalizedPosition(v);
                        },
                        rate, 0.3)
      ->SetLink(gameObject());
}

}  // namespace quorin
