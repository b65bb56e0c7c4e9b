#include "home/guide/GuideSteps.h"

#include <nlohmann/json.hpp>

#include "home/guide/GuideInfo.h"
#include "shell/Resources.h"

namespace quorin {

namespace {

// Steps of `count` tips from `texts`, `every` seconds apart from `first`, each shown `shown`
// seconds; steps listed in `joined` run on into the next one without a blank gap.
std::vector<GuideTimedStep> Timed(const std::vector<std::string>& texts, int count, float first,
                                  float every, float shown) {
  std::vector<GuideTimedStep> out;
  for (int k = 0; k < count; ++k) {
    float start = first + every * static_cast<float>(k);
    out.push_back({start, start + shown, texts[static_cast<size_t>(k) % texts.size()], {}});
  }
  return out;
}

const std::vector<std::string> kRideTexts = {
    "Welcome to the harbour loop. Ride at your own pace.",
    "Your speed follows your power: push a little harder.",
    "The panel at the top right shows the slope, your climb and the distance.",
    "The road rises ahead: the trainer gets heavier on the climb.",
    "Shift to an easier gear to keep your cadence up.",
    "The mini map shows where you are on the loop.",
    "Other riders on the road appear on the right.",
    "Downhill now: the trainer gets lighter.",
    "Tap the screen to see the ride menu.",
    "Your heart rate shows once a strap is connected.",
    "Keep riding: every kilometre counts towards your level.",
    "Well done! That is your first guided ride.",
};

const std::vector<std::string> kClassTexts = {
    "Follow the coach: the target cadence is on the left.",
    "Keep inside the target zone to score.",
    "The bar turns green while you are in the zone.",
    "Resistance changes with the music: follow the cue.",
    "Breathe steadily and keep your shoulders relaxed.",
    "The class ends with a cool-down: ease off now.",
};

const std::vector<std::string> kRaceTexts = {
    "The race starts in a minute: warm up gently.",
    "Stay behind a rider to save energy in the draft.",
    "The leaderboard shows your place in the race.",
    "Pick up the pace when the gap opens.",
    "Hold your position through the bend.",
};

}  // namespace

std::string GuideStepFileText(const std::vector<GuideTimedStep>& steps) {
  nlohmann::json file = nlohmann::json::array();
  for (size_t k = 0; k < steps.size(); ++k) {
    const auto& s = steps[k];
    int next = s.toIndex ? *s.toIndex : k + 1 < steps.size() ? static_cast<int>(k + 1) : -1;
    nlohmann::json tip = {
        {"type", k % 2 ? "tip3" : "tip2"}, {"content", s.content}, {"anchor", ""},
        {"startTime", s.startTime},        {"endTime", s.endTime}, {"toIndex", next}};
    file.push_back({{"id", static_cast<int>(k) + 1}, {"content", nlohmann::json::array({tip})}});
  }
  return file.dump(1);
}

void RegisterGuideStepFiles() {
  auto set = [](const char* path, const std::vector<GuideTimedStep>& steps) {
    Resources::SetText(path, GuideStepFileText(steps));
  };
  // Free rides on the riding clock: a tip every 8 s, shown 6 s (a 2 s pause between tips).
  set(GuideFilePath::bikeFreeRide, Timed(kRideTexts, 12, 3, 8, 6));
  set(GuideFilePath::spinFreeRideNormal, Timed(kRideTexts, 12, 3, 8, 6));
  // The music free ride: five tips before the class starts, then twelve in the class (its
  // cadence clock starts again with the class).
  {
    auto steps = Timed(kClassTexts, 5, 2, 6, 6);
    steps.back().toIndex = -2;  // the class start times the rest
    auto inClass = Timed(kClassTexts, 12, 5, 10, 8);
    steps.insert(steps.end(), inClass.begin(), inClass.end());
    set(GuideFilePath::spinFreeRideCadence, steps);
  }
  // Workouts on the power clock, classes on the cadence clock: tips back to back.
  set(GuideFilePath::bikeTraining, Timed(kRideTexts, 13, 5, 12, 12));
  set(GuideFilePath::bikeFTP, Timed(kRideTexts, 38, 5, 30, 20));
  set(GuideFilePath::bikeErg, Timed(kRideTexts, 22, 5, 30, 20));
  set(GuideFilePath::spinTraining, Timed(kClassTexts, 13, 5, 15, 12));
  set(GuideFilePath::spinTeamWorkout, Timed(kClassTexts, 13, 5, 15, 12));
  set(GuideFilePath::spinPosture, Timed(kClassTexts, 29, 5, 20, 15));
  set(GuideFilePath::spinScore, Timed(kClassTexts, 16, 5, 20, 15));
  // The demo race on the race clock (0 is 61 s before the start), then four steps for the last
  // 500 m, 100 m and the finish, each timed from when it is shown.
  {
    auto steps = Timed(kRaceTexts, 16, 2, 10, 8);
    steps.back().toIndex = -2;
    steps.push_back({0, 8, "500 m to go: time to sprint!", -2});
    steps.push_back({0, 8, "100 m left: give it everything.", -2});
    steps.push_back({0, 5, "You crossed the line!", {}});
    steps.push_back({6, 12, "Your result is on its way.", {}});
    set(GuideFilePath::bikeMatch, steps);
  }
  // The demo race on the fixture world: a 5 km race on the harbour loop with the guide bike.
  // The event store's detail form: the route's roads, the race block and its narrators.
  nlohmann::json race = {{"eid", 8888},
                         {"type", "match"},
                         {"title", "First race"},
                         {"name", "First race"},
                         {"lid", 601},
                         {"map_id", 601},
                         {"distance", 5000},
                         {"overDistance", 0},
                         {"start_at", 0},
                         {"enrolled", true},
                         {"max_count", 10},
                         {"userLimit", 10},
                         {"user_limit", 10},
                         {"lines", nlohmann::json::array({{{"id", 1}, {"dir", true}},
                                                          {{"id", 2}, {"dir", true}}})},
                         {"narraters", nlohmann::json::array()},
                         {"match", {{"distance", 5000}, {"elevation", 12}, {"start_distance", 0}}}};
  Resources::SetText("Guide/Activity/China/bikeMatch", race.dump());
}

}  // namespace quorin
