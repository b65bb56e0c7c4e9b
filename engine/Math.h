// Small value types the scene and the UI use: vectors, quaternions, colours, rectangles.
//
//   Vector3 p{1, 0, 2};
//   Quaternion q = Quaternion::Euler(0, 90, 0);
//   Vector3 forward = q * Vector3::Forward();
#pragma once

#include <algorithm>
#include <cmath>

namespace quorin::engine {

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

struct Vector2 {
  float x = 0, y = 0;
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  static Vector3 Zero() { return {0, 0, 0}; }
  static Vector3 One() { return {1, 1, 1}; }
  static Vector3 Up() { return {0, 1, 0}; }
  static Vector3 Forward() { return {0, 0, 1}; }
  static Vector3 Right() { return {1, 0, 0}; }
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  bool operator==(const Vector3&) const = default;
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    float m = Magnitude();
    // Lengths up to 1e-6 give exactly Zero instead of dividing by almost nothing, so callers can
    // test the result for zero, as LookRotation does.
    return m > 1e-6f ? *this / m : Zero();
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: Cross(Right, Up) is Forward, and swapping the operands negates it. Parallel
  // inputs give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // t is not clamped, so values outside 0..1 run past the ends.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  static Quaternion Identity() { return {0, 0, 0, 1}; }
  // Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quaternion Euler(float ex, float ey, float ez) {
    // With ex and ez zero, qx and qz below would be identity, so one sine and cosine suffice:
    // Euler(0, 90, 0) gives about (0, 0.707, 0, 0.707).
    if (ex == 0 && ez == 0) {  // a turn about y alone (the scenery's, a heading)
      const float h = ey * kDeg2Rad / 2;
      return {0, std::sin(h), 0, std::cos(h)};
    }
    float cx = std::cos(ex * kDeg2Rad / 2), sx = std::sin(ex * kDeg2Rad / 2);
    float cy = std::cos(ey * kDeg2Rad / 2), sy = std::sin(ey * kDeg2Rad / 2);
    float cz = std::cos(ez * kDeg2Rad / 2), sz = std::sin(ez * kDeg2Rad / 2);
    Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    // The rightmost factor turns a vector first, which yields the z, x, y order.
    return qy * qx * qz;
  }
  // Rotation that turns Forward into `forward` (with Up kept as up as far as possible).
  static Quaternion LookRotation(Vector3 forward) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-12f) return Identity();
    float yaw = std::atan2(f.x, f.z) * kRad2Deg;
    // Positive pitch tips Forward down, hence the minus: a forward of (0, 1, 0) gives pitch -90.
    // The clamp keeps rounding just past 1 from making asin return NaN.
    float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kRad2Deg;
    return Euler(pitch, yaw, 0);
  }
  // Composes two turns: (a * b) * v equals a * (b * v) up to rounding, so the operands can't be
  // swapped.
  Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Rotates v with two cross products, without building a matrix; this holds only for a unit
  // quaternion. For a 90 degree yaw on Forward, t is (1.414, 0, 0), t * w adds (1, 0, 0) and the
  // last cross adds (0, 0, -1), leaving Right.
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  // Compares components exactly, so q and its negation differ although they turn vectors alike.
  bool operator==(const Quaternion&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static Color White() { return {1, 1, 1, 1}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // All four edges count as inside, so a point on a border shared by two rectangles is in both. A
  // negative width or height contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Extrapolates when t leaves 0..1: Lerp(2, 6, 1.5) is 8.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace quorin::engine
