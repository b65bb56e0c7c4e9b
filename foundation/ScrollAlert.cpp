/*
 * Builds a clipped banner strip and runs it on a timer. Create wires a TextScroll to the text and
 * the panel; ShowWithText sets the text, fits and places the strip, then restarts the countdown in
 * showRoutine. The order matters, because the width is measured from the text just set.
 */
#include "foundation/ScrollAlert.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"

namespace quorin {

ScrollAlert* ScrollAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakeRect(parent, name, {0, 250}, {700, 50});
  panel->SetActive(false);
  auto* a = panel->AddComponent<ScrollAlert>();
  // A dark strip under the running text keeps it readable over the sky and the scene.
  auto* ground = panel->AddComponent<engine::ui::Image>();
  ground->color = {0.06f, 0.07f, 0.1f, 0.85f};
  // Lets taps pass through the strip to what lies under it.
  ground->raycastTarget = false;
  panel->AddComponent<engine::ui::RectMask2D>();
  a->desText = MakeText(panel, "desText", {0, 0}, {680, 50}, "", 20);
  a->desText->wrap = false;
  a->desText->alignment = engine::ui::TextAnchor::MiddleLeft;
  auto* strip = engine::ui::RectTransform::Of(a->desText->gameObject());
  // Left-middle anchors and pivot make the x set in ShowWithText the gap between the panel's left
  // edge and the text.
  strip->anchorMin = strip->anchorMax = strip->pivot = {0, 0.5f};
  a->scroll = panel->AddComponent<TextScroll>();
  a->scroll->parent = engine::ui::RectTransform::Of(panel);
  a->scroll->scrollObj = strip;
  a->scroll->time = kScrollSpeed;
  return a;
}

void ScrollAlert::ShowWithText(const std::string& str, float duration) {
  engine::Log::Info("[UI] ScrollAlert ", str, " ", duration);
  gameObject()->SetActive(true);
  desText->SetText(str);
  // The strip is as wide as its text: centred when it fits, else from the left edge on.
  if (scroll && scroll->scrollObj && scroll->parent) {
    scroll->Reset();
    const float w = desText->PreferredWidth(), room = scroll->parent->rect().width;
    scroll->scrollObj->SetWidth(w);
    // In a room of 700, a text 300 wide starts at 200 and one 900 wide at 0.
    scroll->scrollObj->SetAnchoredPosition({w <= room ? (room - w) * 0.5f : 0, 0});
  }
  // The old countdown would otherwise hide the new text too early.
  showRoutine.Stop();
  showRoutine = StartCoroutine([](ScrollAlert* self, float wait) -> engine::Task<void> {
    co_await engine::WaitSeconds(wait);
    self->showRoutine = {};
    self->gameObject()->SetActive(false);
  }(this, duration));
}

bool ScrollAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
