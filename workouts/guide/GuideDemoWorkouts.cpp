/*
 * Writes seven small workout and class files as JSON text and later parses such texts back into
 * records for guide rides. RegisterFiles puts the texts among the resources, and RegisterLoaders
 * ties each path to Load, which runs when the guide engine calls the loader. Load chooses the
 * parser and the record to replace by path, so one path constant has to serve all three steps. The
 * records live in the single store behind Get, and the class getters pick between two of them by
 * flywheel.
 */
#include "workouts/guide/GuideDemoWorkouts.h"

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "home/guide/GuideManager.h"
#include "shell/Resources.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

using json = nlohmann::json;

constexpr const char* kBikeTraining = "Guide/Activity/China/bikeTraining";
constexpr const char* kBikeFTP = "Guide/Activity/China/bikeFTP";
constexpr const char* kBikeErg = "Guide/Activity/China/bikeErg";
constexpr const char* kSpinPosture = "Guide/Activity/China/spinPosture";
constexpr const char* kSpinScore = "Guide/Activity/China/spinScore";
constexpr const char* kSpinLive = "Guide/Activity/China/spinLiveTraining";
constexpr const char* kSpinDead = "Guide/Activity/China/spinDeadTraining";

// A structured step: intensity, seconds, percent of FTP and an optional cadence.
json BikeStep(int intensity, int seconds, int percent, int cadence = 0) {
  // Target type 4 is power in percent of FTP and type 3 is cadence. BikeStep(0, 80, 65, 85) asks
  // for 80 s at 65 % and 85 rpm; with cadence 0 the second target is left out.
  json targets = json::array({{{"type", 4}, {"value", percent}, {"unit", "%"}}});
  if (cadence > 0) targets.push_back({{"type", 3}, {"value", cadence}});
  return {{"intensity", intensity}, {"duration", {{"value", seconds}}}, {"target", targets}};
}

// IF and TSS are written as given, not worked out from the steps, so a change to the steps needs
// new values from the caller.
json BikeWorkout(int wid, const std::string& name, double IF, double TSS, const std::string& intro,
                 json steps) {
  // Guide rides start on the fixture world's first road.
  return {{"wid", wid},     {"name", name},   {"IF", IF},
          {"TSS", TSS},     {"intro", intro}, {"is_video", 0},
          {"entrance", {{"id", 1}, {"dir", true}}}, {"steps", std::move(steps)}};
}

// A class step: intensity, seconds, posture and cadence.
json SpinStep(int intensity, int seconds, int posture, int cadence) {
  // Here the duration is a plain number, while a bike step wraps it in an object with a "value";
  // the two kinds of file go to different parsers.
  return {{"intensity", intensity},
          {"duration", seconds},
          {"posture", posture},
          {"music", ""},
          {"target", json::array({{{"type", 3}, {"value", cadence}}})}};
}

json SpinClass(int id, const std::string& name, int posture, json steps) {
  // The class length is the sum of its steps: 120 + 240 + 240 + 120 makes 720 s for the posture
  // class. Each step must hold an integer duration of its own, so a repeat group as in the ERG
  // ride does not fit here.
  int length = 0;
  for (const json& s : steps) length += s["duration"].get<int>();
  // Guide classes ride the fixture world's loop and play no tracks of their own.
  return {{"cid", id},       {"name", name},  {"posture", posture}, {"duration", length},
          {"level", 1},      {"is_video", 0}, {"map_id", 601},      {"map_label", "fixture"},
          {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}})},
          {"files", json::array()}, {"steps", std::move(steps)}};
}

bool IsBike(const std::string& path) {
  return path == kBikeTraining || path == kBikeFTP || path == kBikeErg;
}

// Looks the library up on each call, so the local parser serves only while no instance is set.
TrainingMan& Parser() {
  if (TrainingMan* tm = TrainingMan::Instance()) return *tm;
  static TrainingMan local;  // before the root exists (tools, tests of this store)
  return local;
}

}  // namespace

GuideDemoWorkouts& GuideDemoWorkouts::Get() {
  static GuideDemoWorkouts store;
  return store;
}

void GuideDemoWorkouts::RegisterFiles() {
  // The first workout: 200 s, long enough for the thirteen tips of its steps (the last ends at
  // 161 s of pedalling).
  Resources::SetText(kBikeTraining,
                     BikeWorkout(88801, "First workout", 0.62, 3.1, "Your first structured workout",
                                 json::array({BikeStep(2, 60, 50), BikeStep(0, 80, 65, 85),
                                              BikeStep(3, 60, 45)}))
                         .dump());
  // 300 + 720 + 180 s, 20 minutes in all, with the 12 minute block at 100 % of FTP.
  Resources::SetText(kBikeFTP,
                     BikeWorkout(88802, "First FTP test", 0.95, 30.5, "Find your threshold power",
                                 json::array({BikeStep(2, 300, 50), BikeStep(0, 720, 100),
                                              BikeStep(3, 180, 45)}))
                         .dump());
  // The middle entry is a group played three times, so the ride lasts 120 + 3 * (120 + 60) + 120 =
  // 780 s.
  Resources::SetText(kBikeErg,
                     BikeWorkout(88803, "First ERG ride", 0.7, 9.8, "The trainer holds the power",
                                 json::array({BikeStep(2, 120, 50),
                                              {{"repeat", 3},
                                               {"steps", json::array({BikeStep(0, 120, 80),
                                                                      BikeStep(1, 60, 50)})}},
                                              BikeStep(3, 120, 45)}))
                         .dump());
  auto spin = [](const char* path, int id, const std::string& name, int posture, json steps) {
    Resources::SetText(path, SpinClass(id, name, posture, std::move(steps)).dump());
  };
  spin(kSpinPosture, 88811, "Riding postures", 2,
       json::array({SpinStep(1, 120, 0, 80), SpinStep(0, 240, 1, 90), SpinStep(0, 240, 2, 70),
                    SpinStep(4, 120, 0, 75)}));
  spin(kSpinScore, 88812, "Scoring class", 0,
       json::array({SpinStep(1, 90, 0, 80), SpinStep(2, 120, 0, 100), SpinStep(3, 60, 0, 70),
                    SpinStep(4, 90, 0, 75)}));
  // The live and dead flywheel classes share their name and step lengths and differ in id and
  // cadence: 80, 90, 75 rpm here against 75, 85, 70 below.
  spin(kSpinLive, 88813, "First class", 0,
       json::array({SpinStep(1, 60, 0, 80), SpinStep(0, 120, 0, 90), SpinStep(4, 60, 0, 75)}));
  spin(kSpinDead, 88814, "First class", 0,
       json::array({SpinStep(1, 60, 0, 75), SpinStep(0, 120, 0, 85), SpinStep(4, 60, 0, 70)}));
}

// Registering again replaces the loader under the same path, so repeated calls do no harm.
void GuideDemoWorkouts::RegisterLoaders() {
  for (const char* path :
       {kBikeTraining, kBikeFTP, kBikeErg, kSpinPosture, kSpinScore, kSpinLive, kSpinDead})
    GuideManager::demoLoaders[path] = [](const std::string& p, const std::string& text) {
      // The store is looked up when the loader runs; the lambda holds no pointer to it.
      return Get().Load(p, text);
    };
}

// Parses into a fresh record and puts it in its slot only after the parser returned 0. A ride that
// still holds the earlier record therefore keeps it unchanged, and a bad file leaves the slot as
// it was.
std::string GuideDemoWorkouts::Load(const std::string& path, const std::string& text) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "not a JSON object";
  TrainingMan& tm = Parser();
  if (IsBike(path)) {
    auto w = std::make_shared<NormalWorkout>();
    if (tm.ParseOneNormalWorkout(doc, w) != 0) return tm.lastError;
    // Set after parsing, so that the guide's course id stands whatever the parser put there.
    w->cid = kDemoCid;
    (path == kBikeTraining ? normalWorkoutInfo : path == kBikeFTP ? ftpWorkoutInfo : ergWorkoutInfo) =
        w;
    return "";
  }
  // The path names the slot to fill; an unknown path is turned away before a record is made.
  MusicWorkoutPtr* slot = path == kSpinPosture ? &musicWorkoutPostureInfo
                          : path == kSpinScore ? &musicWorkoutScoreInfo
                          : path == kSpinLive  ? &musicWorkoutLiveInfo
                          : path == kSpinDead  ? &musicWorkoutDeadInfo
                                               : nullptr;
  if (!slot) return "not a demo workout";
  auto w = std::make_shared<MusicWorkout>();
  if (tm.ParseOneMusicWorkout(w, doc) != 0) return tm.lastError;
  w->cid = kDemoCid;
  *slot = w;
  return "";
}

// Every value but LiveFly, Empty included, gets the dead-flywheel class. The result is null until
// the matching file has been loaded.
MusicWorkoutPtr GuideDemoWorkouts::MusicWorkoutFor(DeviceFlywheel flywheel) const {
  return flywheel == DeviceFlywheel::LiveFly ? musicWorkoutLiveInfo : musicWorkoutDeadInfo;
}

// Without a bridge the flywheel counts as Empty, which leads to the dead-flywheel class.
MusicWorkoutPtr GuideDemoWorkouts::GetMusicWorkout() const {
  return MusicWorkoutFor(BLEBridge::manager ? BLEBridge::manager->deviceFlywheel
                                            : DeviceFlywheel::Empty);
}

}  // namespace quorin
