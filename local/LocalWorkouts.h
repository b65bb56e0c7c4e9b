// The local API server's workout routes: one structured class with its sections and the
// workouts of its fixture (a warm-up, a repeat block with a coach tip, a hard step and a cool
// down, entering the fixture world on its first road; and one whose reply lacks its steps),
// for the rider's token only.
//
//   RouteLocalWorkouts(http, [&](const std::string& t) { return t == riderToken; });
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalWorkoutFixture {
  static constexpr int kClassId = 88;
  static constexpr int kWorkoutId = 501;
  static constexpr int kBrokenWorkoutId = 502;  // listed in the class; its reply has no steps
  // The fixture's steps after expansion: seconds and percent of FTP.
  static constexpr int kStepSeconds[] = {60, 40, 20, 40, 20, 60};
  static constexpr int kStepPercent[] = {50, 75, 110, 75, 110, 40};
  static constexpr int kLength = 240;
};

// The workout library's fixture: catalogues per machine type, a two-week class, the rider's own
// workouts, a second music class whose ranking leaves the rider out, and chart pictures.
struct LocalLibraryFixture {
  static constexpr int kWeeksClassId = 89;     // two weeks of two workouts, owned by the rider
  static constexpr int kClimbClassId = 90;     // not owned (the bought view of its tab is empty)
  static constexpr int kWeek2Second = 522;     // week 2's second workout: IF 0.76
  static constexpr int kWeekWorkouts[] = {511, 512, 521, 522};
  static constexpr int kOwnWorkoutId = 531;    // the rider's own workout (class 0)
  static constexpr int kMusicClassId = 67;     // a second music class, its workout 602
  static constexpr int kMusicWorkoutId = 602;
  static constexpr int kRecommendedClassId = 301;  // the class the local questionnaire recommends
  static constexpr int kRiderRank = 40;        // the place the rankings leave open among their other riders
  static constexpr int kRankRows = 45;         // a ranking's rows with the rider in it
  static constexpr const char* kChartPrefix = "/library/charts/";   // a workout's chart: <wid>.png
  static constexpr const char* kCoverPrefix = "/library/covers/";   // a class's cover: <classid>.png
  static constexpr const char* kCoachPhoto = "/library/coach/ada.png";  // the two-week class's coach
  static constexpr uint32_t kCoachColour = 0xC08040;
  // The rower's catalogue: one rowing class of one workout, its steps in three postures.
  static constexpr int kRowClassId = 70;
  static constexpr int kRowWorkoutId = 701;
  static constexpr int kRowPostures[] = {1, 2, 4};
  // The avatar catalogue: three pictures of one colour each; the ranking's other riders wear
  // the second and third in turn, the rider's own row the first.
  static constexpr const char* kAvatarPrefix = "/library/avatars/";
  static constexpr const char* kAvatarIds[] = {"P50001", "P50002", "P50003"};
  static constexpr uint32_t kAvatarColours[] = {0xD9703A, 0x11B664, 0x00A8D3};
  static constexpr bool kAvatarIsNew[] = {false, false, false};  // none is new to the rider
};

// The intensity factor and the training stress of workout steps ({"duration", "target"}, or
// {"repeat", "steps"}): the fourth-power mean of the power targets, and the hours times IF²
// times 100, each to two decimals.
std::pair<double, double> LocalWorkoutLoad(const nlohmann::json& steps);
// Whether the avatar catalogue has an avatar marked new (the home status's avatar mark).
bool LocalLibraryHasNewAvatar();
// The place a music class's total score takes among the other riders of its ranking (from 1).
int LocalMusicClassPlace(int score);

// Serves the class detail and the workout; other class or workout ids answer "not found".
void RouteLocalWorkouts(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);
// Serves the library's catalogues ("?type=" 0, 1, 2, 4), the two-week and climbing classes with
// their workouts, my workouts, the rowing class, the rankings (with the asking rider and
// without), the chart pictures (PNG) and the avatar catalogue with its pictures (PNG) and the
// asking rider's avatar; `riderOf` names a token's rider (0: refused).
void RouteLocalLibrary(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf);

}  // namespace quorin::app
