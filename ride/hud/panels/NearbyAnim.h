// NearbyAnim: the slide of the nearby panel in music classes. The panel's button slides the
// panel out to the right (by its width and 30 more), then the collapsed tab in from the right
// edge (by its width); the tab's button plays it back: the tab out, then the panel in. Each
// move takes `animTime` with `animCurve`. Outside MusicWorkout the buttons do nothing.
//
//   auto* anim = NearbyAnim::Build(nearBy->rankDetailGo, layer);
//   anim->nearbyBtn->Click();          // in a music class: the panel goes, the tab comes
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Tween.h"
#include "shell/RideTypes.h"

namespace quorin {

class NearbyAnim : public engine::Component {
 public:
  engine::ui::Button *nearbyBtn = nullptr, *minNearbyBtn = nullptr;
  engine::GameObject *nearbyUI = nullptr, *minNearbyUI = nullptr;
  engine::ui::EaseCurve animCurve;
  float animTime = 0.2f;
  engine::Vector2 nearbyUIStartPos, nearbyUIEndPos, minNearbyUIStartPos, minNearbyUIUIEndPos;
  // The ride's mode (none: the root's current mode).
  std::function<MatchType()> mode;

  // The slide for `panel`: a hide button on the panel's top right and the collapsed tab with
  // its show button at the right edge of `tabParent`, just outside it.
  static NearbyAnim* Build(engine::GameObject* panel, engine::GameObject* tabParent);

  void OnEnable() override;
  // The panel out, then the tab in (MusicWorkout only).
  void PlayNearbyAnim();
  // The tab out, then the panel in (MusicWorkout only).
  void PlayMinNearbyAnim();
  // The four positions have been taken from the layout.
  bool Measured() const { return measured_; }

 private:
  bool Acts() const;
  engine::ui::TweenPtr Move(engine::GameObject* go, engine::Vector2 to);
  engine::ui::TweenPtr first_, second_;
  bool measured_ = false;
};

}  // namespace quorin
