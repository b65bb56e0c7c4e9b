// Fuzzes the workout library's parsers: every reply format takes the same JSON value and must
// answer 0 or -1 without throwing or crashing; a refused workout leaves the stored one as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "workouts/model/TrainingMan.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  TrainingMan tm;
  (void)tm.ParseAllWorkoutCat(j);
  (void)tm.ParseRecommandWorkout(j);
  (void)tm.ParseNormalWorkoutList(j);
  (void)tm.ParseMusicWorkoutList(j);
  auto kept = std::make_shared<NormalWorkout>();
  kept->name = "kept";
  kept->id = -5;
  if (tm.ParseOneNormalWorkout(j, kept) != 0 && (kept->name != "kept" || kept->id != -5)) __builtin_trap();
  auto w = tm.workoutDict.empty() ? nullptr : tm.workoutDict.begin()->second;
  if (w && (w->stepList.size() > TrainingMan::kMaxSteps || w->tipList.size() > TrainingMan::kMaxTips)) __builtin_trap();
  (void)tm.ParseOneMusicWorkout(nullptr, j);
  (void)tm.ParseMusicRank(j);
  (void)tm.ParseTeamWorkoutParams(j);
  return 0;
}
