#include "engine/render/TagStack.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::render {
namespace {

// Rounding leaves a moved tag a few float steps from the one it went above; nearer than this
// counts as touching, not covering.
constexpr float kTolerance = 0.25f;

bool Across(const Rect& a, const Rect& b) { return a.x < b.x + b.width && b.x < a.x + a.width; }

}  // namespace

bool PlaceableTag(const Rect& r) {
  for (float v : {r.x, r.y, r.width, r.height})
    if (!std::isfinite(v)) return false;
  if (!(r.width > 0 && r.height > 0)) return false;
  return std::fabs(r.x) <= kTagFarOff && std::fabs(r.y) <= kTagFarOff && r.width <= kTagFarOff &&
         r.height <= kTagFarOff;
}

size_t StackTags(std::vector<Rect>& tags, const std::vector<size_t>& order) {
  // The placed tags, lowest on the screen first (ties by index): for each tag in turn, the
  // placed tags in its column are met in that order as it goes up past them, so one sweep
  // leaves it clear of all of them. Tags wholly below it are passed over at once, and the
  // sweep ends where no placed tag reaches down to it any more.
  struct Placed {
    float y, reach;         // its top, and how far down it keeps others: bottom + gap - tolerance
    float x, right;         // its extent across
    size_t index;
  };
  std::vector<Placed> placed;
  placed.reserve(order.size());
  float tallest = 0;
  size_t moves = 0;
  for (size_t i : order) {
    if (i >= tags.size() || !PlaceableTag(tags[i])) continue;
    Rect& r = tags[i];
    // Placed tags that start below this one's reach stay clear of it whatever it does.
    const float below = r.y + r.height + kTagGap - kTolerance;
    auto it = std::partition_point(placed.begin(), placed.end(), [&](const Placed& o) { return o.y >= below; });
    for (; it != placed.end(); ++it) {
      const Placed& o = *it;
      // From here on every placed tag ends above this one's top.
      if (!(r.y < o.y + tallest + kTagGap - kTolerance)) break;
      if (!(r.x < o.right && o.x < r.x + r.width)) continue;
      if (!(r.y < o.reach && o.y < r.y + r.height + kTagGap - kTolerance)) continue;
      r.y = o.y - r.height - kTagGap;
      ++moves;
    }
    const Placed p{r.y, r.y + r.height + kTagGap - kTolerance, r.x, r.x + r.width, i};
    auto at = std::upper_bound(placed.begin(), placed.end(), p, [](const Placed& a, const Placed& b) {
      return a.y != b.y ? a.y > b.y : a.index < b.index;
    });
    placed.insert(at, p);
    tallest = std::max(tallest, r.height);
  }
  return moves;
}

bool TagsOverlap(const std::vector<Rect>& tags) {
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!PlaceableTag(tags[i])) continue;
    for (size_t j = i + 1; j < tags.size(); ++j) {
      if (!PlaceableTag(tags[j])) continue;
      const Rect &a = tags[i], &b = tags[j];
      if (Across(a, b) && a.y < b.y + b.height - kTolerance && b.y < a.y + a.height - kTolerance) return true;
    }
  }
  return false;
}

}  // namespace quorin::engine::render
