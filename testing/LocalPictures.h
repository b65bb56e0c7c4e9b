// The pictures the local services serve as a real server's would: a rider's initials (or a
// person, for a picture of a catalogue) on the rider's colour, and banners, covers and posters in their colour with their title, as
// PNG or JPEG bytes.
//
//   std::string avatar = testing::LocalPictures::Avatar("Local Rider", testing::LocalPictures::ColourOf("1001"));
//   std::string banner = testing::LocalPictures::Banner("Ride into spring", {0.86f, 0.47f, 0.08f, 1});
//
// Any thread.
#pragma once

#include <string>

#include "engine/Math.h"

namespace quorin::testing {

class LocalPictures {
 public:
  // A stable, clearly coloured shade for a key (a rider id or name).
  static engine::Color ColourOf(const std::string& key);
  // The first letters of up to two words of a name ("Local Rider" -> "LR"), upper case; "?" for
  // a name without letters.
  static std::string Initials(const std::string& name);
  // A square PNG of `colour` with the initials of `name` (a person's symbol when empty) in
  // white in its middle.
  static std::string Avatar(const std::string& name, engine::Color colour, int size = 128);
  // A banner, cover or poster: `colour` with a lighter sweep towards the right and `title` at
  // its lower left; the top-left corner keeps the plain colour. PNG, or JPEG when asked.
  static std::string Banner(const std::string& title, engine::Color colour, int width = 960, int height = 360,
                            bool jpeg = false);
};

}  // namespace quorin::testing
