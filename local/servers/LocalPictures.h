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
#include <vector>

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
  // A poster of a subject: `colour` with the banner's lighter sweep and the symbol `icon` (an
  // icon of the app's icon font: "trophy", "bike", "flag-checkered", …) large and white in its
  // middle. PNG.
  static std::string Poster(const std::string& icon, engine::Color colour, int width = 480, int height = 270);
  // A sponsor's picture: `colour` with the sponsor's `name` in white across its top band (most
  // of the upper half on a strip six or more times as wide as high) and a lighter sweep in its
  // lower right corner; the middle, the corners and the left edge keep the plain colour. PNG.
  static std::string Sponsor(const std::string& name, engine::Color colour, int width, int height);
  // A route's preview drawn from the route itself: on `ground`, its `points` (x, z in metres,
  // in riding order) seen from above and fitted into the upper part (start green, finish
  // white), and its `elevations` (metres, evenly along the route) as a profile along the foot.
  // A 16-pixel margin keeps the plain ground. PNG.
  // A workout's chart with its title: on a dark ground, each step a block as wide as its
  // share of the time and as high as its target (percent of FTP; the highest step reaches the
  // top of the chart band), coloured by its training zone, and `title` in white across the top
  // band. PNG.
  struct ChartStep {
    int seconds = 0;
    int percent = 0;
  };
  static std::string WorkoutChart(const std::string& title, const std::vector<ChartStep>& steps, int width = 480,
                                  int height = 200);
  // The zone colour of a target (percent of FTP) on the workout charts.
  static engine::Color ZoneColour(int percent);
  static std::string RoutePreview(const std::vector<engine::Vector2>& points, const std::vector<float>& elevations,
                                  engine::Color ground, int width = 320, int height = 180);
};

}  // namespace quorin::testing
