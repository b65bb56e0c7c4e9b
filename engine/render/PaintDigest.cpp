/*
 * Folds painter calls into one running 64-bit FNV-1a hash instead of drawing them. Each drawing
 * method first adds a number of its own for the kind of call, then its arguments in a fixed order,
 * so equal arguments to different calls still hash differently. Values go in as their raw bytes,
 * which means 0.0f and -0.0f count as different although they compare equal.
 */
#include "engine/render/PaintDigest.h"

namespace quorin::engine::render {

// The xor comes before the multiplication, as FNV-1a requires. Bytes are folded one at a time, so
// splitting data over several calls gives the same hash and a size of 0 leaves it unchanged.
void PaintDigest::Add(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash_ ^= p[i];
    hash_ *= 1099511628211ull;  // FNV-1a prime
  }
}

void PaintDigest::Points(const std::vector<Vector2>& points) {
  // The count goes in first because the hash itself keeps no trace of where a list ends and the
  // next values begin.
  AddValue(points.size());
  for (const Vector2& v : points) {
    AddValue(v.x);
    AddValue(v.y);
  }
}

void PaintDigest::Line(Vector2 a, Vector2 b, Color color, float width) {
  Call(1);
  AddValue(a.x), AddValue(a.y), AddValue(b.x), AddValue(b.y), AddValue(color), AddValue(width);
}

void PaintDigest::Polyline(const std::vector<Vector2>& points, Color color, float width, bool closed) {
  Call(2);
  Points(points);
  AddValue(color), AddValue(width), AddValue(closed);
}

void PaintDigest::FillPolygon(const std::vector<Vector2>& points, Color color) {
  Call(3);
  Points(points);
  AddValue(color);
}

void PaintDigest::Arc(Vector2 centre, float radius, float startDeg, float endDeg, Color color, float width) {
  Call(4);
  AddValue(centre.x), AddValue(centre.y), AddValue(radius), AddValue(startDeg), AddValue(endDeg), AddValue(color),
      AddValue(width);
}

void PaintDigest::Ring(Vector2 centre, float innerRadius, float outerRadius, float startDeg, float endDeg,
                       Color color) {
  Call(5);
  AddValue(centre.x), AddValue(centre.y), AddValue(innerRadius), AddValue(outerRadius), AddValue(startDeg),
      AddValue(endDeg), AddValue(color);
}

void PaintDigest::FillCircle(Vector2 centre, float radius, Color color) {
  Call(6);
  AddValue(centre.x), AddValue(centre.y), AddValue(radius), AddValue(color);
}

void PaintDigest::StrokeCircle(Vector2 centre, float radius, Color color, float width) {
  Call(7);
  AddValue(centre.x), AddValue(centre.y), AddValue(radius), AddValue(color), AddValue(width);
}

void PaintDigest::FillRoundedRect(Rect box, float radius, Color color) {
  Call(8);
  AddValue(box), AddValue(radius), AddValue(color);
}

void PaintDigest::StrokeRoundedRect(Rect box, float radius, Color color, float width) {
  Call(9);
  AddValue(box), AddValue(radius), AddValue(color), AddValue(width);
}

void PaintDigest::DrawImage(const Image& image, Rect box, Color tint) {
  Call(10);
  // The size is hashed too, since a 4 x 3 and a 3 x 4 picture can hold identical bytes. The pixels
  // are read in full on each call, so the cost grows with the picture.
  AddValue(image.width()), AddValue(image.height());
  Add(image.pixels().data(), image.pixels().size());
  AddValue(box), AddValue(tint);
}

void PaintDigest::Text(const std::string& text, Rect box, const TextStyle& style) {
  Call(11);
  AddValue(text.size());
  Add(text.data(), text.size());
  // The style goes in field by field because the struct has padding, whose bytes may differ
  // between equal styles. A field added to TextStyle must be added here to affect the digest.
  AddValue(box), AddValue(style.size), AddValue(style.color), AddValue(style.bold), AddValue(style.italic),
      AddValue(style.alignment), AddValue(style.wrap), AddValue(style.lineSpacing);
}

void PaintDigest::PushClip(Rect box) {
  Call(12);
  AddValue(box);
}

void PaintDigest::PopClip() { Call(13); }

}  // namespace quorin::engine::render
