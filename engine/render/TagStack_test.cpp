#include "engine/render/TagStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>

namespace quorin::engine::render {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<size_t> InOrder(size_t n) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// Stacks `tags` in index order and checks what must hold whatever the layout: the work is
// bounded, placeable tags end clear of each other, a tag only goes up, the first tag (the own
// rider's) keeps its place, and tags that cannot be placed are left as they were.
void ExpectStacked(std::vector<Rect> tags, const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<Rect> before = tags;
  const size_t n = tags.size();
  size_t moves = StackTags(tags, InOrder(n));
  EXPECT_LE(moves, n * (n - 1) / 2);
  EXPECT_FALSE(TagsOverlap(tags));
  for (size_t i = 0; i < n; ++i) {
    if (!PlaceableTag(before[i])) {
      EXPECT_EQ(std::memcmp(&tags[i], &before[i], sizeof(Rect)), 0) << "tag " << i << " was not placeable";
      continue;
    }
    EXPECT_LE(tags[i].y, before[i].y) << "tag " << i << " went down";
    EXPECT_EQ(tags[i].x, before[i].x);
  }
  if (n > 0 && PlaceableTag(before[0])) {
    EXPECT_EQ(tags[0].y, before[0].y) << "the own tag moved";
  }
}

// The plain sweep the stacking must agree with: each tag in turn against every placed tag in
// its column, lowest first.
size_t PlainSweep(std::vector<Rect>& tags, const std::vector<size_t>& order) {
  size_t moves = 0;
  std::vector<size_t> placed, beside;
  for (size_t i : order) {
    if (i >= tags.size() || !PlaceableTag(tags[i])) continue;
    Rect& r = tags[i];
    beside.clear();
    for (size_t j : placed)
      if (r.x < tags[j].x + tags[j].width && tags[j].x < r.x + r.width) beside.push_back(j);
    std::sort(beside.begin(), beside.end(),
              [&](size_t a, size_t b) { return tags[a].y != tags[b].y ? tags[a].y > tags[b].y : a < b; });
    for (size_t j : beside) {
      const Rect& o = tags[j];
      if (r.y < o.y + o.height + kTagGap - 0.25f && o.y < r.y + r.height + kTagGap - 0.25f) {
        r.y = o.y - r.height - kTagGap;
        ++moves;
      }
    }
    placed.push_back(i);
  }
  return moves;
}

TEST(TagStackTest, LayoutsThatOnceSpunEndClearOfEachOther) {
  // A column of riders one behind the other straight ahead, as the 100-rider ride frame has them:
  // the same centre, tags the farther the higher and smaller, all over each other.
  std::vector<Rect> column;
  for (int i = 0; i < 100; ++i) {
    float size = std::round(std::clamp(42.0f / (1 + 0.15f * static_cast<float>(i)), 13.0f, 22.0f));
    float w = 80 + size, h = size * 1.5f;
    float top = 540 - 120.0f / (1 + 0.07f * static_cast<float>(i));
    column.push_back({960 - w / 2, top - 6 - h, w, h});
  }
  struct Case {
    std::string name;
    std::vector<Rect> tags;
  } cases[] = {
      {"the ride frame's column of 100", column},
      // Moved to o.y - h - gap, these come back a float step too near the tag below them.
      {"heights and gaps that round", {{0, -118.894409f, 60, 25.756155f}, {0, -118.894409f, 60, 25.756155f},
                                       {0, -118.0f, 60, 25.756155f}}},
      {"rounding above the top", {{5, -943.543884f, 40, 38.2187195f}, {5, -943.0f, 40, 38.2187195f},
                                  {10, -942.5f, 40, 38.2187195f}, {-10, -944.0f, 40, 38.2187195f}}},
      {"far out on the screen", {{9e5f, 9e5f, 120, 30}, {9e5f + 10, 9e5f + 5, 120, 30}, {9e5f, 9e5f + 1, 60, 20}}},
      {"beyond the float range of pixels", {{1e30f, 1e30f, 120, 30}, {1e30f, 1e30f, 120, 30}, {0, 0, 50, 20}}},
      {"tiny tags", {{0, 0, 1e-30f, 1e-30f}, {0, 0, 1e-30f, 1e-30f}, {1e-38f, 1e-38f, 10, 1e-20f}}},
      {"riders behind the camera", {{100, 100, 80, 30}, {kNaN, kNaN, 80, 30}, {100, kInf, 80, 30},
                                    {-kInf, 100, 80, 30}, {110, 105, 80, 30}, {100, 100, kNaN, 30}}},
      {"sizes of nothing", {{0, 0, 60, 20}, {0, 0, -60, 20}, {0, 0, 60, -20}, {0, 0, 0, 0}, {0, 5, 60, 20}}},
      // Each of the second and third covers the first and one another: no pair pushes back.
      {"tags pushing each other", {{100, 100, 100, 30}, {150, 95, 100, 30}, {50, 98, 100, 30}, {120, 70, 100, 30}}},
  };
  for (const Case& c : cases) ExpectStacked(c.tags, c.name);
}

TEST(TagStackTest, ThousandsOfRandomLayoutsStayWithinTheirBound) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0, 1);
  const float odd[] = {kNaN, kInf, -kInf, 0, -5, 1e-30f, 1e7f, -1e7f};
  for (int layout = 0; layout < 3000; ++layout) {
    const size_t n = 1 + rng() % 60;
    // Crowded columns or a whole screen; now and then a value from the edges of the float range.
    const float spread = layout % 3 == 0 ? 40.0f : layout % 3 == 1 ? 400.0f : 4e5f;
    std::vector<Rect> tags;
    for (size_t i = 0; i < n; ++i) {
      Rect r{spread * unit(rng), spread * unit(rng) - spread / 2, 20 + 100 * unit(rng), 10 + 25 * unit(rng)};
      if (layout % 4 == 3) r.y = std::round(r.y / 8) * 8, r.height = std::round(r.height / 4) * 4;  // ties
      if (rng() % 50 == 0) (&r.x)[rng() % 4] = odd[rng() % std::size(odd)];
      tags.push_back(r);
    }
    ExpectStacked(tags, "layout " + std::to_string(layout));
    // The same places, to the bit, and the same moves as the plain sweep, in a shuffled order.
    std::vector<size_t> order = InOrder(n);
    std::shuffle(order.begin() + 1, order.end(), rng);
    std::vector<Rect> fast = tags, plain = tags;
    EXPECT_EQ(StackTags(fast, order), PlainSweep(plain, order)) << "layout " << layout;
    EXPECT_EQ(std::memcmp(fast.data(), plain.data(), n * sizeof(Rect)), 0) << "layout " << layout;
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(TagStackTest, TallColumnsOfACrowdStackAsThePlainSweep) {
  // A far crowd: hundreds of tags over the horizon, a few lanes across, each lane's riders a
  // little aside of the one before, now and then a near rider's tag among them and a tag that
  // fits into a gap lower down; some of them at the edges of the float range.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int layout = 0; layout < 40; ++layout) {
    const size_t n = 200 + rng() % 400;
    const int lanes = 1 + layout % 4;
    const float far = layout % 10 == 9 ? 5e5f : 0;  // far up: the rounding grows
    std::vector<Rect> tags;
    for (size_t i = 0; i < n; ++i) {
      float size = i < 20 ? 14 + 8 * unit(rng) : 13;
      float w = 70 + 20 * unit(rng) + size, h = size * 1.5f;
      float x = 900 + 30 * static_cast<float>(static_cast<int>(i) % lanes) + 10 * unit(rng) - w / 2;
      float y = 400 - 60 * unit(rng) / (1 + 0.01f * static_cast<float>(i)) - far;
      if (rng() % 25 == 0) x += 300 * (unit(rng) - 0.5f), y -= 200 * unit(rng);
      if (layout % 5 == 4 && i % 7 == 0) h = std::round(h);  // heights of whole pixels, ties in the column
      tags.push_back({x, y, w, h});
    }
    ExpectStacked(tags, "crowd " + std::to_string(layout));
    std::vector<Rect> fast = tags, plain = tags;
    const std::vector<size_t> order = InOrder(n);
    EXPECT_EQ(StackTags(fast, order), PlainSweep(plain, order)) << "crowd " << layout;
    EXPECT_EQ(std::memcmp(fast.data(), plain.data(), n * sizeof(Rect)), 0) << "crowd " << layout;
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace quorin::engine::render
