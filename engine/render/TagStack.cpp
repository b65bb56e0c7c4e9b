#include "engine/render/TagStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
  // A far crowd's tags climb one tall column, each stacked on the one before: a tag moved
  // above one of them goes above every next one it spans across, one move each. Such runs are
  // climbed at once. `onPrevious[k]`: placed tag k was last moved above tag k - 1, just below
  // it in the list. `hops[k]`: the run from k up to `to` (every tag in between on the one below
  // it), with the narrowest extent across its tags; kept while no tag comes into the list
  // below its top (one that comes on top of all leaves them as they are).
  struct Hop {
    size_t to;
    float right, x;  // the least right edge and the greatest left edge of the run's tags above k
    uint32_t made;   // the list's state it was made in
  };
  std::vector<Placed> placed;
  std::vector<uint8_t> onPrevious;
  std::vector<Hop> hops;
  placed.reserve(order.size());
  onPrevious.reserve(order.size());
  hops.reserve(order.size());
  uint32_t state = 1;
  float tallest = 0;
  size_t moves = 0;
  // A run is climbed at once only where the rounding of every step stays well inside the gap
  // (below 2^20 pixels either way, tags below 2^16 high): there each step is sure to move.
  constexpr float kNear = 1048576.0f, kShort = 65536.0f;
  // The step from placed tag k: a kept hop, the next tag when it lies on k, or none (k itself).
  auto stepFrom = [&](size_t k) -> Hop {
    if (hops[k].made == state) return hops[k];
    if (k + 1 < placed.size() && onPrevious[k + 1]) return {k + 1, placed[k + 1].right, placed[k + 1].x, state};
    return {k, 0, 0, state};
  };
  // How far up a run from placed tag k the tag `r` (just moved above k) goes on: every tag of
  // the run it spans across, until one it does not.
  auto climb = [&](size_t k, const Rect& r) {
    if (!(tallest < kShort) || !(r.y < kNear)) return k;
    size_t at = k;
    float right = std::numeric_limits<float>::infinity(), x = -right;
    for (;;) {
      Hop h = stepFrom(at);
      if (h.to == at || !(placed[h.to].y > -kNear)) break;
      const float r2 = std::min(right, h.right), x2 = std::max(x, h.x);
      if (!(r.x < r2 && x2 < r.x + r.width)) break;
      right = r2, x = x2, at = h.to;
    }
    if (at > k + 1) hops[k] = {at, right, x, state};
    return at;
  };
  for (size_t i : order) {
    if (i >= tags.size() || !PlaceableTag(tags[i])) continue;
    Rect& r = tags[i];
    // Placed tags that start below this one's reach stay clear of it whatever it does.
    const float below = r.y + r.height + kTagGap - kTolerance;
    auto it = std::partition_point(placed.begin(), placed.end(), [&](const Placed& o) { return o.y >= below; });
    size_t last = placed.size();  // the placed tag it was last moved above
    for (; it != placed.end(); ++it) {
      const Placed& o = *it;
      // From here on every placed tag ends above this one's top.
      if (!(r.y < o.y + tallest + kTagGap - kTolerance)) break;
      if (!(r.x < o.right && o.x < r.x + r.width)) continue;
      if (!(r.y < o.reach && o.y < r.y + r.height + kTagGap - kTolerance)) continue;
      r.y = o.y - r.height - kTagGap;
      ++moves;
      last = static_cast<size_t>(it - placed.begin());
      const size_t top = climb(last, r);
      if (top != last) {
        moves += top - last;
        last = top;
        it = placed.begin() + static_cast<std::ptrdiff_t>(top);
        r.y = it->y - r.height - kTagGap;
      }
    }
    const Placed p{r.y, r.y + r.height + kTagGap - kTolerance, r.x, r.x + r.width, i};
    auto at = std::upper_bound(placed.begin(), placed.end(), p, [](const Placed& a, const Placed& b) {
      return a.y != b.y ? a.y > b.y : a.index < b.index;
    });
    const auto k = static_cast<size_t>(at - placed.begin());
    placed.insert(at, p);
    onPrevious.insert(onPrevious.begin() + static_cast<std::ptrdiff_t>(k), last + 1 == k);
    hops.insert(hops.begin() + static_cast<std::ptrdiff_t>(k), Hop{k, 0, 0, 0});
    if (k + 1 < placed.size()) {  // it came in below placed tags: the runs through it are gone
      onPrevious[k + 1] = 0;
      ++state;
    }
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
