/*
 * Checks that a digest repeats for the same drawing and differs after a single change. Drawings
 * are functions taking a Painter, so each can be replayed into a new PaintDigest and only the
 * resulting values compared.
 */
#include "engine/render/PaintDigest.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorin::engine::render {
namespace {

using Drawing = std::function<void(Painter&)>;

// A new digest for each run makes the hash start from the same basis; a shared one would carry
// over the calls of the drawing before.
uint64_t DigestOf(const Drawing& draw) {
  PaintDigest d;
  draw(d);
  return d.Value();
}

TEST(PaintDigestTest, TheSameDrawingGivesTheSameDigestAndAnyChangeAnother) {
  const Image picture(4, 3, {10, 20, 30, 255});
  Image otherPicture = picture;
  // Differs from `picture` by one step of blue in one pixel, while the size stays the same.
  otherPicture.SetPixel(2, 1, {10, 20, 31, 255});
  const Drawing base = [&](Painter& p) {
    p.Polyline({{0, 0}, {10, 5}}, {1, 0, 0, 1}, 2);
    p.FillCircle({5, 5}, 3, {0, 1, 0, 1});
    p.DrawImage(picture, {0, 0, 4, 3});
    p.Text("12 km", {0, 0, 50, 20}, {});
  };
  EXPECT_EQ(DigestOf(base), DigestOf(base));
  // The first five entries repeat the four calls of `base` with one difference each, so an edit to
  // `base` must be repeated in them.
  const struct {
    const char* name;
    Drawing draw;
  } changes[] = {
      {"a point moved", [&](Painter& p) {
         p.Polyline({{0, 0}, {10, 6}}, {1, 0, 0, 1}, 2);
         p.FillCircle({5, 5}, 3, {0, 1, 0, 1});
         p.DrawImage(picture, {0, 0, 4, 3});
         p.Text("12 km", {0, 0, 50, 20}, {});
       }},
      {"another colour", [&](Painter& p) {
         p.Polyline({{0, 0}, {10, 5}}, {1, 0, 0, 1}, 2);
         p.FillCircle({5, 5}, 3, {0, 1, 0, 0.5f});
         p.DrawImage(picture, {0, 0, 4, 3});
         p.Text("12 km", {0, 0, 50, 20}, {});
       }},
      {"one pixel of the picture", [&](Painter& p) {
         p.Polyline({{0, 0}, {10, 5}}, {1, 0, 0, 1}, 2);
         p.FillCircle({5, 5}, 3, {0, 1, 0, 1});
         p.DrawImage(otherPicture, {0, 0, 4, 3});
         p.Text("12 km", {0, 0, 50, 20}, {});
       }},
      {"another text", [&](Painter& p) {
         p.Polyline({{0, 0}, {10, 5}}, {1, 0, 0, 1}, 2);
         p.FillCircle({5, 5}, 3, {0, 1, 0, 1});
         p.DrawImage(picture, {0, 0, 4, 3});
         p.Text("13 km", {0, 0, 50, 20}, {});
       }},
      {"another order", [&](Painter& p) {
         // The same four calls with the first two swapped, so only their order can change the
         // digest.
         p.FillCircle({5, 5}, 3, {0, 1, 0, 1});
         p.Polyline({{0, 0}, {10, 5}}, {1, 0, 0, 1}, 2);
         p.DrawImage(picture, {0, 0, 4, 3});
         p.Text("12 km", {0, 0, 50, 20}, {});
       }},
      {"a call more", [&](Painter& p) {
         base(p);
         // PopClip has no arguments, so its kind number alone has to change the digest.
         p.PopClip();
       }},
  };
  // The name is printed on failure, and EXPECT_NE lets the remaining cases run.
  for (const auto& c : changes) EXPECT_NE(DigestOf(c.draw), DigestOf(base)) << c.name;
}

}  // namespace
}  // namespace quorin::engine::render
