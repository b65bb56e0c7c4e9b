// Stacks the riders' name tags so that side by side riders keep readable tags: tags are placed in
// the order given (the own rider's first, then nearest to farthest), and a tag that would cover a
// placed one beside it goes up just above it. Every tag is looked at once against the tags placed
// before it, so the work ends whatever the coordinates.
//
//   std::vector<Rect> tags = ...;               // in screen pixels, y growing downwards
//   StackTags(tags, {own, nearest, ..., far});  // tags[i].y only ever decreases
//
// Any thread; pure.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Math.h"

namespace quorin::engine::render {

// The gap kept between two stacked tags, in pixels.
inline constexpr float kTagGap = 2;
// How far off the screen a tag may stand and still be stacked (a rider behind the camera or at
// the edge of the float range has no place on the screen).
inline constexpr float kTagFarOff = 1e6f;

// True when a tag can be placed: finite, of positive size, within `kTagFarOff` of the screen.
bool PlaceableTag(const Rect& r);

// Moves the tags of `order` (indices into `tags`) up out of each other's way, in that order;
// tags that are not placeable, or not named in `order`, stay where they are and hold no place.
// Returns the number of moves made, at most n (n - 1) / 2 for n tags.
size_t StackTags(std::vector<Rect>& tags, const std::vector<size_t>& order);

// True when two placeable tags of `tags` lie over each other (touching edges do not count).
bool TagsOverlap(const std::vector<Rect>& tags);

}  // namespace quorin::engine::render
