// The ride manifest "MATCH_MANI": one JSON object per rider naming the stream file of the ride
// in progress and what is needed to enter the same ride again (mode, device flags, the mode's
// records). Nested records are JSON texts inside the object ("null" when absent).
//
//   RideManifest m;
//   m.lastSTFile = path; m.matchType = MatchType::Workout; m.workoutInfo = {{"name", "FTP"}};
//   std::string err;
//   if (!RideManifest::WriteFileAtomic(file, m.ToJson().dump(), &err)) Log::Warning(err);
//   auto back = RideManifest::Parse(text, &err);   // nullopt with err on a bad manifest
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/RideTypes.h"

namespace quorin {

struct RideManifest {
  using Json = nlohmann::json;

  // --- common members ---
  std::string lastSTFile;
  MatchType matchType = MatchType::Relax;
  bool guideState = false;
  ConnectMode deviceType = ConnectMode::Bicycle;
  bool isActivityCompetitionRide = false;
  int64_t map = 6;
  bool freeRideTip197 = false;
  bool bEnterFirstRidingClass = false;
  bool connectedSpeedDev = false;
  bool connectedVornaEco = false;
  bool isBlankDevice = true;
  bool isSeries = false;
  bool isCamp = false;
  bool isPowerLocked = false;

  // --- the mode's records (JSON null when absent) ---
  Json seriesEventInfo, selectedEntranceEventInfo, campWorkoutInfo;
  Json freeRideInfo, exploreMapInfo, selectFitRouteInfo, fitRouteCommon;
  Json workoutInfo;      // NormalWorkout (Workout, TeamWorkout, DateRidingWorkout) or MusicWorkout
  Json preWorkoutInfo;   // the pre-workout entry of the workout, null when there is none
  Json eventInfo, dateRidingDetailInfo, basicRoomSettingInfo, participantInfoDic;
  Json rowDetailInfo, rowParticipantInfoDic;

  // --- the mode's values ---
  std::string modeResult;       // RoadChallengeResult / CompetitionResult / MatchResult / ...
  std::string addressableInfo;  // terrain label of music classes
  int64_t curSid = -1;
  bool inObserverMode = false;
  bool isKeepRoom = false;
  int64_t roomID = 0, createRoomIDTime = 0, houseownerID = 0;
  bool isKeepRowRoom = false;
  int64_t rowRoomID = 0, rowCreateRoomIdTime = 0, rowHouseownerID = 0;
  // A step of the class was skipped (written only while true).
  bool skipTraining = false;

  // The manifest object, members in their written order.
  nlohmann::ordered_json ToJson() const;
  // Reads a manifest text; nullopt with the reason in `error` when it is not JSON, a required
  // member is missing, or a record text cannot be parsed. Optional members fall back.
  static std::optional<RideManifest> Parse(const std::string& text, std::string* error);
  // Same, from a parsed tree.
  static std::optional<RideManifest> FromJson(const nlohmann::ordered_json& j, std::string* error);

  // Writes `text` to `path` through a temporary file beside it and a rename, so the file holds
  // The manifest's text: ToJson, with a series race's "SeriesEventInfo" standing a second time
  // in its mode block.
  std::string ToText() const;
  // either the old or the new text, never a part. False with the reason on an error.
  static bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error);
};

}  // namespace quorin
