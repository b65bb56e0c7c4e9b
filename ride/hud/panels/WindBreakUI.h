// The drafting indicators: `WindBreakUI`, the bar of the ride display that shows who rides
// ahead and who behind, their gap and an out-of-range text; and `WindBreakPanel`, the coloured
// panel over a bike whose centre colour runs from green (strong drafting) to red (none).
//
//   auto* bar = root->AddComponent<WindBreakUI>();
//   loop.RunFor(1);
//   bar->showText->text;    // "Rider Ahead"
//   bar->disText->text;     // "3.5m"
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ride/hud/panels/PanelKit.h"

namespace quorin {

class MBike;

class WindBreakUI : public engine::Component {
 public:
  engine::ui::CanvasGroup* cg = nullptr;
  engine::GameObject* rect = nullptr;
  engine::ui::Text *showText = nullptr, *disText = nullptr, *overText = nullptr;
  engine::Color followColor{0.27f, 0.9f, 1, 1}, aheadColor{1, 0.78f, 0.2f, 1};
  engine::ui::Image *backAvatarImg = nullptr, *backSelectBorderImg = nullptr;
  engine::ui::Image *forwardAvatarImg = nullptr, *forwardSelectBorderImg = nullptr;
  engine::ui::Image* windBreakLineImage = nullptr;
  float maxTimer = 1, timer = 0, freshTimer = 1;
  int maxWidth = 546, minWidth = 466;
  // The bar's size animation: from, to, elapsed and length (s).
  engine::Vector2 sizeFrom{466, 40}, sizeTo{466, 40};
  float sizeElapsed = 0, sizeLength = 0;

  void Awake() override;
  void Update() override;
  // Whether the current mode shows the bar.
  static bool IsShowWindBreaker();
  // The width the bar is animated to for a state and gap (m).
  float TargetWidth(bool ahead, float distance) const;

 private:
  panels::TrMemo showMemo_, overMemo_;  // the two texts set every frame
  // The gap's figure as last made (its label reads it with " m" after it), kept while the
  // rounded gap stands.
  std::string gapFigure_;
  panels::FixedMemo gapMemo_;
  // The bar's and its front slot's rectangles, asked for every frame.
  engine::ui::KeptRect barRect_, borderRect_, avatarRect_;
};

class WindBreakPanel : public engine::Component {
 public:
  struct ColorStop {
    float position;
    engine::Color color;
  };
  std::vector<ColorStop> colorStops{{0.4f, {0.27f, 1, 0, 1}}, {0.6f, {1, 0.89f, 0, 1}}, {0.8f, {1, 0.59f, 0, 1}},
                                    {1.0f, {1, 0, 0, 1}}};
  engine::Color centerColor{1, 0, 0, 1};  // "_CenterColor" of the panel's renderer
  std::string label;
  bool labelShown = false;
  bool shown = false;

  // Shows and colours the panel for a drag ratio (clamped to 0.4..1).
  void SetWindBreak(MBike* bike, float ratio);
  engine::Color GetEnergyColor(float value) const;
};

}  // namespace quorin
