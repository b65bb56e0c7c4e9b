// Turns the chase camera, the view switcher and the scenery's movers work out every frame: the
// figures of engine::Quaternion's own Euler and LookRotation, bit for bit, with the parts a
// zero angle makes plain left out.
//
//   transform().SetLocalRotation(LookTurn(to));   // the same as Quaternion::LookRotation(to)
//
// Any thread (pure functions).
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace quorin {

// Quaternion::Euler(0, yaw, 0), a turn about y alone: Euler's own branch for it, written here so
// that the camera's every-frame turns need no call into it.
inline engine::Quaternion YawTurn(float yaw) {
  const float h = yaw * engine::kDeg2Rad / 2;
  return {0, std::sin(h), 0, std::cos(h)};
}

// Quaternion::Euler(pitch, yaw, 0). Without a roll the third half angle is a zero, whose cosine
// is one and whose sine is that zero itself, so only the pitch's and the heading's are taken.
inline engine::Quaternion PitchYawTurn(float pitch, float yaw) {
  if (pitch == 0) return YawTurn(yaw);  // Euler's branch for a zero pitch (of either sign) and roll
  const float cx = std::cos(pitch * engine::kDeg2Rad / 2), sx = std::sin(pitch * engine::kDeg2Rad / 2);
  const float cy = std::cos(yaw * engine::kDeg2Rad / 2), sy = std::sin(yaw * engine::kDeg2Rad / 2);
  const engine::Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, 0, 1};
  return qy * qx * qz;  // the roll's product too: it settles the signs of zeros as Euler's does
}

// Quaternion::LookRotation(forward). A level look (a y of zero, of either sign) has a pitch of
// zero, so its arc sine is left out. Always in line: the switcher and the plane ask it every
// frame, and a call costs a sixth of its own work.
[[gnu::always_inline]] inline engine::Quaternion LookTurn(engine::Vector3 forward) {
  const engine::Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return engine::Quaternion::Identity();
  const float yaw = std::atan2(f.x, f.z) * engine::kRad2Deg;
  if (f.y == 0) return YawTurn(yaw);
  const float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * engine::kRad2Deg;
  return PitchYawTurn(pitch, yaw);
}

}  // namespace quorin
