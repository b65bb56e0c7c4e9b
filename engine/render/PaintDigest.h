// A Painter that draws nothing and keeps a digest of every call it gets, with all their
// arguments: two passes of the same drawing give the same digest, any change in what would be
// drawn (a point, a colour, a text, a picture's pixels, the order) gives another. Pictures
// that draw the same thing each frame compare digests to skip drawing unchanged frames.
//
//   render::PaintDigest digest;
//   scene(digest, box);
//   if (digest.Value() != last) { last = digest.Value(); target->Render(scene, clear); }
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Painter.h"

namespace quorin::engine::render {

class PaintDigest : public Painter {
 public:
  // The digest of every call so far.
  uint64_t Value() const { return hash_; }
  // Folds bytes of the caller's own (a size, a colour) into the digest.
  void Add(const void* data, size_t size);
  template <typename T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }

  void Line(Vector2 a, Vector2 b, Color color, float width) override;
  void Polyline(const std::vector<Vector2>& points, Color color, float width, bool closed = false) override;
  void FillPolygon(const std::vector<Vector2>& points, Color color) override;
  void Arc(Vector2 centre, float radius, float startDeg, float endDeg, Color color, float width) override;
  void Ring(Vector2 centre, float innerRadius, float outerRadius, float startDeg, float endDeg, Color color) override;
  void FillCircle(Vector2 centre, float radius, Color color) override;
  void StrokeCircle(Vector2 centre, float radius, Color color, float width) override;
  void FillRoundedRect(Rect box, float radius, Color color) override;
  void StrokeRoundedRect(Rect box, float radius, Color color, float width) override;
  void DrawImage(const Image& image, Rect box, Color tint = Color::White()) override;
  void Text(const std::string& text, Rect box, const TextStyle& style) override;
  void PushClip(Rect box) override;
  void PopClip() override;

 private:
  void Call(uint8_t kind) { AddValue(kind); }
  void Points(const std::vector<Vector2>& points);

  uint64_t hash_ = 14695981039346656037ull;  // FNV-1a offset basis
};

}  // namespace quorin::engine::render
