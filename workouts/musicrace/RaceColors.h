// The race pages' colour texts ("#2BD4FF") as engine colours.
//
//   image->color = RaceColor("#F76796");
#pragma once

#include <cstdlib>
#include <string>

#include "engine/Math.h"

namespace quorin {

// "#RRGGBB" as an opaque colour; anything else is white.
inline engine::Color RaceColor(const std::string& hex) {
  if (hex.size() != 7 || hex[0] != '#') return engine::Color{1, 1, 1, 1};
  auto part = [&](size_t at) {
    return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
  };
  return engine::Color{part(1), part(3), part(5), 1};
}

}  // namespace quorin
