// Easing curves: the standard in / out / in-out forms of the quadratic, cubic, quartic,
// quintic, sine, exponential, circular, back, elastic and bounce curves.
//
//   float v = ui::Evaluate(ui::Ease::OutQuad, 0.5f);   // 0.75
//
// Any thread (pure functions).
#pragma once

#include <functional>

namespace quorin::engine::ui {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The eased progress for progress `t` in [0, 1] (values outside are clamped). Every curve
// gives 0 at 0 and 1 at 1; back and elastic overshoot in between.
float Evaluate(Ease ease, float t);

// A custom curve: progress in [0, 1] to eased progress.
using EaseCurve = std::function<float(float)>;

}  // namespace quorin::engine::ui
