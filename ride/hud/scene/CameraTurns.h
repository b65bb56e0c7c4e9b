// Turns the chase camera, the view switcher and the scenery's movers work out every frame: the
// figures of engine::Quaternion's own Euler and LookRotation, bit for bit, with the parts a
// zero angle makes plain left out; the library's float arc tangents worked out in line; and the
// tests that let a turn under an unturned parent be taken as it is.
//
//   transform().SetLocalRotation(LookTurn(to));   // the same as Quaternion::LookRotation(to)
//   float heading = ArcTangent2(to.x, to.z);      // the same as std::atan2(to.x, to.z)
//
// Any thread (pure functions).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace quorin {

// std::atan(x) to the bit, in line: the library's float arc tangent takes |x| to a small
// argument by one of five fixed points (none, 0.5, 1, 1.5 or infinity) and adds a fit of odd
// powers to that point's angle, all in float arithmetic; the same operations in the same order
// give the same bits (checked for every float against the library). Figures beyond 2^25, those
// under 2^-29 and not-a-number go to the library.
// The reduction, the fit's coefficients and the way the result is put together are those of
// the freely distributed fdlibm arc tangent, which the library's float version carries:
// Copyright (C) 1993 by Sun Microsystems, Inc. Permission to use, copy, modify, and distribute
// this software is freely granted, provided that this notice is preserved.
[[gnu::always_inline]] inline float ArcTangent(float x) {
  const uint32_t hx = std::bit_cast<uint32_t>(x), ix = hx & 0x7fffffffu;
  if (ix >= 0x4c000000u || ix < 0x31000000u) return std::atan(x);
  constexpr float kOne = 1.0f;
  // The fixed points' angles, each in a high and a low part.
  constexpr float kHi[4] = {std::bit_cast<float>(0x3eed6338u), std::bit_cast<float>(0x3f490fdau),
                            std::bit_cast<float>(0x3f7b985eu), std::bit_cast<float>(0x3fc90fdau)};
  constexpr float kLo[4] = {std::bit_cast<float>(0x31ac3769u), std::bit_cast<float>(0x33222168u),
                            std::bit_cast<float>(0x33140fb4u), std::bit_cast<float>(0x33a22168u)};
  constexpr float a0 = std::bit_cast<float>(0x3eaaaaabu), a1 = std::bit_cast<float>(0xbe4ccccdu),
                  a2 = std::bit_cast<float>(0x3e124925u), a3 = std::bit_cast<float>(0xbde38e38u),
                  a4 = std::bit_cast<float>(0x3dba2e6eu), a5 = std::bit_cast<float>(0xbd9d8795u),
                  a6 = std::bit_cast<float>(0x3d886b35u), a7 = std::bit_cast<float>(0xbd6ef16bu),
                  a8 = std::bit_cast<float>(0x3d4bda59u), a9 = std::bit_cast<float>(0xbd15a221u),
                  a10 = std::bit_cast<float>(0x3c8569d7u);
  int id = -1;
  if (ix >= 0x3ee00000u) {  // |x| >= 0.4375
    x = std::fabs(x);
    if (ix < 0x3f300000u) {  // below 11/16
      id = 0;
      x = (2.0f * x - kOne) / (2.0f + x);
    } else if (ix < 0x3f980000u) {  // below 19/16
      id = 1;
      x = (x - kOne) / (x + kOne);
    } else if (ix < 0x401c0000u) {  // below 2.4375
      id = 2;
      x = (x - 1.5f) / (kOne + 1.5f * x);
    } else {
      id = 3;
      x = -kOne / x;
    }
  }
  const float z = x * x, w = z * z;
  // The fit's odd and even halves.
  const float s1 = z * (a0 + w * (a2 + w * (a4 + w * (a6 + w * (a8 + w * a10)))));
  const float s2 = w * (a1 + w * (a3 + w * (a5 + w * (a7 + w * a9))));
  if (id < 0) return x - x * (s1 + s2);
  const float r = kHi[id] - ((x * (s1 + s2) - kLo[id]) - x);
  return (hx >> 31) ? -r : r;
}

// std::atan2(y, x) to the bit, in line: the library's float version takes the arc tangent of
// |y / x| and puts it in the quadrant of (x, y), in float arithmetic. Zeros, infinities,
// not-a-number, an x of exactly one and quotients beyond 2^+-60 go to the library (the same
// fdlibm origin and notice as ArcTangent above).
[[gnu::always_inline]] inline float ArcTangent2(float y, float x) {
  const uint32_t hx = std::bit_cast<uint32_t>(x), hy = std::bit_cast<uint32_t>(y);
  const uint32_t ix = hx & 0x7fffffffu, iy = hy & 0x7fffffffu;
  // The exponents' difference (the quotient's binary size).
  const int32_t k = (static_cast<int32_t>(iy) - static_cast<int32_t>(ix)) >> 23;
  // (ix - 1 wraps for a zero: one test takes zeros and figures from infinity on.)
  if (ix - 1 >= 0x7f7fffffu || iy - 1 >= 0x7f7fffffu || hx == 0x3f800000u || k > 60 || k < -60)
    return std::atan2(y, x);
  constexpr float kPi = std::bit_cast<float>(0x40490fdbu), kPiLo = std::bit_cast<float>(0xb3bbbd2eu);
  const float z = ArcTangent(std::fabs(y / x));
  switch ((hy >> 31) | ((hx >> 30) & 2)) {  // the signs of y and x
    case 0: return z;
    case 1: return -z;
    case 2: return kPi - (z - kPiLo);
    default: return (z - kPiLo) - kPi;
  }
}

// The turn's figures are zeros (of either sign) and a one: the engine's unturned parents.
inline bool Unturned(const engine::Quaternion& r) {
  return ((std::bit_cast<uint32_t>(r.x) | std::bit_cast<uint32_t>(r.y) | std::bit_cast<uint32_t>(r.z)) << 1) == 0 &&
         std::bit_cast<uint32_t>(r.w) == 0x3f800000u;
}

// Each figure is exactly one: a scale that leaves what it multiplies as it is.
inline bool ScaleOne(const engine::Vector3& s) {
  constexpr uint32_t kOne = 0x3f800000u;  // 1.0f
  return std::bit_cast<uint32_t>(s.x) == kOne && std::bit_cast<uint32_t>(s.y) == kOne && std::bit_cast<uint32_t>(s.z) == kOne;
}

// Neither a zero (of either sign) nor an infinity or not-a-number: a product is finite and not
// a zero only when every factor is (one beyond the floats or below them only says no).
inline bool FiniteNonZero(float product) { return (std::bit_cast<uint32_t>(product) & 0x7fffffffu) - 1 < 0x7f7fffffu; }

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
  // In the products below each figure is one product of a half angle's cosine or sine with the
  // other's, less or plus terms with a zero factor; the zeros' other factors are sines and
  // cosines, finite when the figures are, so those terms are zeros, and the roll's unit product
  // adds only zeros again. A figure neither a zero nor beyond the finite is left as it is by
  // zeros added or taken: the turn is then those four products themselves (the third taken
  // from a zero).
  const float x = cy * sx, y = sy * cx, z = sy * sx, w = cy * cx;
  if (FiniteNonZero(x * y * z * w)) return {x, y, -z, w};
  const engine::Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, 0, 1};
  return qy * qx * qz;  // the roll's product too: it settles the signs of zeros as Euler's does
}

// Quaternion::LookRotation(forward). A level look (a y of zero, of either sign) has a pitch of
// zero, so its arc sine is left out. Always in line: the switcher and the plane ask it every
// frame, and a call costs a sixth of its own work.
[[gnu::always_inline]] inline engine::Quaternion LookTurn(engine::Vector3 forward) {
  const engine::Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return engine::Quaternion::Identity();
  const float yaw = ArcTangent2(f.x, f.z) * engine::kRad2Deg;
  if (f.y == 0) return YawTurn(yaw);
  const float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * engine::kRad2Deg;
  return PitchYawTurn(pitch, yaw);
}

}  // namespace quorin
