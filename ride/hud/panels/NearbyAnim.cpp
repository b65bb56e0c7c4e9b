/*
 * Builds the two buttons and the collapsed tab, then moves panel and tab between positions
 * measured once from the layout. Build wires each button to a play method, which checks Acts,
 * stops both stored tweens and starts a new pair through Move. The second tween is created only
 * when the first completes, so the two moves run in sequence. Build must set both objects before
 * it calls OnEnable, since nothing plays until the positions are measured.
 */
#include "ride/hud/panels/NearbyAnim.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

using engine::Vector2;
using engine::ui::RectTransform;

NearbyAnim* NearbyAnim::Build(engine::GameObject* panel, engine::GameObject* tabParent) {
  auto* anim = panel->AddComponent<NearbyAnim>();
  anim->nearbyUI = panel;
  const float width = RectTransform::Of(panel)->sizeDelta.x;
  auto* hide = panels::MakeNode(panel, "NearbyBtn", {0, 0}, {width - 28, 4}, {24, 24});
  RectTransform::Of(hide)->overlay = true;  // the hide button sits in the header's corner
  auto* icon = hide->AddComponent<engine::ui::Image>();
  icon->sprite = "NearBy/Nearby";
  icon->color = {1, 1, 1, 0.8f};
  anim->nearbyBtn = hide->AddComponent<engine::ui::Button>();
  // The tab waits just outside the right edge until the panel has gone.
  auto* tab = panels::MakeNode(tabParent, "MinNearbyUI", {1, 0}, {40, 140}, {40, 80});
  tab->AddComponent<engine::ui::Image>()->color = {0.05f, 0.06f, 0.08f, 0.85f};
  // The tab shows the nearby list's mark, so a rider sees what it brings back.
  panels::MakeBox(tab, "Icon", {8, 28}, {24, 24}, {1, 1, 1, 0.9f}, "NearBy/Nearby");
  anim->minNearbyUI = tab;
  anim->minNearbyBtn = tab->AddComponent<engine::ui::Button>();
  anim->animCurve = [](float t) { return engine::ui::Evaluate(engine::ui::Ease::InOutQuad, t); };
  anim->nearbyBtn->onClick.AddListener([anim] { anim->PlayNearbyAnim(); });
  anim->minNearbyBtn->onClick.AddListener([anim] { anim->PlayMinNearbyAnim(); });
  anim->OnEnable();  // the layout is in place: its positions are the start ones
  return anim;
}

void NearbyAnim::OnEnable() {
  // Later enables leave the positions alone; measuring again after a slide would take the moved
  // place as the start. For a panel 200 wide, the end lies 230 to the right of the start.
  if (measured_ || !nearbyUI || !minNearbyUI) return;
  measured_ = true;
  RectTransform* panel = RectTransform::Of(nearbyUI);
  RectTransform* tab = RectTransform::Of(minNearbyUI);
  nearbyUIStartPos = panel->anchoredPosition();
  nearbyUIEndPos = nearbyUIStartPos + Vector2{panel->sizeDelta.x + 30, 0};
  minNearbyUIStartPos = tab->anchoredPosition();
  minNearbyUIUIEndPos = minNearbyUIStartPos - Vector2{tab->sizeDelta.x, 0};
}

// A set mode function takes precedence over the controller; with neither, the answer is false.
bool NearbyAnim::Acts() const {
  if (!measured_) return false;
  if (mode) return mode() == MatchType::MusicWorkout;
  auto* gc = GameController::manager;
  return gc && gc->CurMatchType() == MatchType::MusicWorkout;
}

engine::ui::TweenPtr NearbyAnim::Move(engine::GameObject* go, Vector2 to) {
  RectTransform* rt = RectTransform::Of(go);
  // The getter reads the present position, so a slide reversed midway continues from there.
  auto t = engine::ui::Tween::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); },
                                 to, animTime);
  if (animCurve) t->SetEase(animCurve);
  t->SetLink(go);
  return t;
}

void NearbyAnim::PlayNearbyAnim() {
  if (!Acts()) return;
  // Either tween may belong to the opposite slide and would move the same objects.
  if (first_) first_->Kill();
  if (second_) second_->Kill();
  first_ = Move(nearbyUI, nearbyUIEndPos);
  first_->OnComplete([this] { second_ = Move(minNearbyUI, minNearbyUIUIEndPos); });
}

void NearbyAnim::PlayMinNearbyAnim() {
  if (!Acts()) return;
  if (first_) first_->Kill();
  if (second_) second_->Kill();
  first_ = Move(minNearbyUI, minNearbyUIStartPos);
  // Targets are stored positions, not offsets, so repeated clicks add no drift.
  first_->OnComplete([this] { second_ = Move(nearbyUI, nearbyUIStartPos); });
}

}  // namespace quorin
