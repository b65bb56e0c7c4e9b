// The workout library's records: workouts (structured power workouts and music classes) with
// their steps, tips, videos and music files, the classes that group them, the catalogue
// categories and the music leaderboard rows. Records are shared between the dictionaries,
// lists and pages that hold them, so they live in shared pointers.
//
//   auto w = std::make_shared<NormalWorkout>();
//   w->stepList.push_back(std::make_shared<WorkoutStep>());
//   float f = w->stepList[0]->TargetPowerPercent(ConnectMode::Bicycle, 200, 0);
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"

namespace quorin {

// A step video (the fields a workout reply fills).
struct VideoData {
  double Duration = 0;
  std::string CoverURL, VideoId, Status;
  double Height = 0, Width = 0;
  float beginTime = 0;  // s from the workout start: the start of its step
};

// A coach tip: of a step (step index, offset from the step's start) or of the whole workout.
struct TipOffset {
  std::string key;   // voice clip of a music-class tip
  int action = 0;    // action code of a music-class tip
  int step = -1;
  float offset = 0;
  std::string tip;
  float duration = 0;   // how long the text stays (s)
  float beginTime = 0;  // s from the workout start (0 for workout-level tips)
};

// One step of a workout or music class.
struct WorkoutStep {
  int endTime = 0;        // s from the workout start: this step's end
  float beginTime = 0;    // s from the workout start (music classes)
  int intensity = 0;
  std::string nameKey;
  int duration = 0;
  float targetPower = -1;             // in `unit`; -1 none, 0 unreadable
  std::optional<std::string> unit;    // "%" or "w"; none without a power target
  float targetCadence = -1;           // rpm; -1 none
  float targetMinHeart = 0, targetMaxHeart = 0;  // % of the heart-rate reference
  int posture = 0;
  std::string musicName;
  VideoData videoData;

  // The power target as a fraction of the rider's reference: the spin ability off a bicycle,
  // else the FTP (0 for another unit, or for a watts target when the reference is 0).
  float TargetPowerPercent(ConnectMode mode, float ftp, int spinAbility) const;
};
using WorkoutStepPtr = std::shared_ptr<WorkoutStep>;

// The base of both workout kinds.
struct Workout {
  virtual ~Workout() = default;
  int cid = 0;
  int id = 0;
  std::string name;
  int duration = 0;
  std::string chartUrl;
  bool is_video = false;
  std::vector<WorkoutStepPtr> stepList;
  std::vector<std::shared_ptr<TipOffset>> tipList;
  std::vector<std::shared_ptr<VideoData>> videoDataList;
  std::string workoutChartSp;  // the chart picture once downloaded
};
using WorkoutPtr = std::shared_ptr<Workout>;

// A structured power workout.
struct NormalWorkout : Workout {
  int available = 0;
  float IF = 0, TSS = 0;
  std::string intro;
  bool isFTP = false;
  int lid = 0;
  bool direction = false;
  std::string creater = "Quorin";
};
using NormalWorkoutPtr = std::shared_ptr<NormalWorkout>;

struct MusicFileInfo {
  std::string key, addr;
  int size = 0;
  std::string hash;
  int time = 0;
};

struct MusicLine {
  int id = 0;
  bool dir = false;
};

// A music class.
struct MusicWorkout : Workout {
  int posture = 0, level = 0, nums = 0;
  int totalSize = 0;
  int map_id = 6;
  std::string map_label = "default";
  std::vector<MusicFileInfo> musicFileList;
  std::vector<MusicLine> lines;

  // Ten rounds of the class's line ids (empty without lines): the predefined route.
  std::vector<int> GetLineId() const;
  // The matching directions.
  std::vector<bool> GetLineDir() const;
};
using MusicWorkoutPtr = std::shared_ptr<MusicWorkout>;

struct CoachData {
  std::string name, desc, header;
  // All three texts are there.
  bool HaveData() const { return !name.empty() && !desc.empty() && !header.empty(); }
};

struct LastWorkout {
  int wid = 0, train_at = 0, process = 0, cat_id = 0;
};

struct WorkoutList {
  std::string name;
  std::vector<WorkoutPtr> listDetails;
};

// A class (a course grouping workouts).
struct PreWorkout {
  int classid = 0;
  std::string classname, type, publisher;
  int difficulty = 0;
  std::string intro, thumb, tag;
  bool is_video = false, isMusic = false, isHas = false;
  CoachData coachData;
  LastWorkout lastWorkout;
  std::vector<WorkoutList> workoutLists;
};
using PreWorkoutPtr = std::shared_ptr<PreWorkout>;

struct WorkoutCat {
  std::string name, intro, image;
  bool isMusic = false;
  int personal = 0, lastClassid = 0;
  std::vector<PreWorkoutPtr> workouts;
};
using WorkoutCatPtr = std::shared_ptr<WorkoutCat>;

struct RecommendWorkoutCat {
  int msgType = 0;
  std::vector<PreWorkoutPtr> workouts;
};

struct MusicRank {
  int rank = 0;
  int uid = 0;
  std::string avatar, username;
  int score = 0, cadenceHits = 0;
  bool haveCadence = false, havePower = false, haveHeart = false;
};

// Step names by intensity: structured workouts and music classes.
inline const std::vector<std::string> bike_intensity_name_key = {"Riding", "Recover", "Warm Up", "Cool Down"};
inline const std::vector<std::string> spin_intensity_name_key = {"Riding", "Warm Up", "Sprint", "Recover", "Cool Down"};

}  // namespace quorin
