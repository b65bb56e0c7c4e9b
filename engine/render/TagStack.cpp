#include "engine/render/TagStack.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::render {
namespace {

// Rounding leaves a moved tag a few float steps from the one it went above; nearer than this
// counts as touching, not covering.
constexpr float kTolerance = 0.25f;

bool Across(const Rect& a, const Rect& b) { return a.x < b.x + b.width && b.x < a.x + a.width; }

// `r` comes within the gap of `o` from above or below.
bool TooClose(const Rect& r, const Rect& o) {
  return r.y < o.y + o.height + kTagGap - kTolerance && o.y < r.y + r.height + kTagGap - kTolerance;
}

}  // namespace

bool PlaceableTag(const Rect& r) {
  for (float v : {r.x, r.y, r.width, r.height})
    if (!std::isfinite(v)) return false;
  if (!(r.width > 0 && r.height > 0)) return false;
  return std::fabs(r.x) <= kTagFarOff && std::fabs(r.y) <= kTagFarOff && r.width <= kTagFarOff &&
         r.height <= kTagFarOff;
}

size_t StackTags(std::vector<Rect>& tags, const std::vector<size_t>& order) {
  size_t moves = 0;
  std::vector<size_t> placed, beside;
  placed.reserve(order.size());
  for (size_t i : order) {
    if (i >= tags.size() || !PlaceableTag(tags[i])) continue;
    Rect& r = tags[i];
    // The placed tags in its column, lowest first: going up past one never brings it back down
    // onto one looked at before, so one sweep leaves it clear of all of them.
    beside.clear();
    for (size_t j : placed)
      if (Across(r, tags[j])) beside.push_back(j);
    std::sort(beside.begin(), beside.end(), [&](size_t a, size_t b) {
      return tags[a].y != tags[b].y ? tags[a].y > tags[b].y : a < b;
    });
    for (size_t j : beside) {
      const Rect& o = tags[j];
      if (!TooClose(r, o)) continue;
      r.y = o.y - r.height - kTagGap;
      ++moves;
    }
    placed.push_back(i);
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
