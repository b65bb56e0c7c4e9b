// Ride modes and the ride descriptors the shell's ride-mode lookups read. The managers that own
// each descriptor (free rides, workouts, events, rooms, rowing, explore, fit routes) select one
// before a ride starts; until their subsystems arrive they are plain records held by the root.
//
//   GameController::manager->rideSelections.freeRide = FreeRideInfo{"Lakeside", 12, true, "3,5"};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

enum class MatchType : int {
  None = -1,
  Relax = 0,
  Workout = 1,
  FreeRide = 2,
  Competition = 3,
  Match = 4,
  TeamWorkout = 5,
  MusicWorkout = 7,
  MusicFreeRide = 8,
  MusicTeam = 9,
  MusicMatch = 10,
  DateRidingMatch = 11,
  FreeRow = 12,
  RowMusicWorkout = 13,
  ExploreFreeRide = 14,
  RowerRoomMatch = 15,
  DateRidingWorkout = 16,
  FitRoute = 17,
};

enum class ConnectMode : int { Bicycle = 0, SpinningBike = 1, Rower = 2 };

// What an energy-generating trainer does with the rider's power (ride statistics, record stream).
enum class ElectricEnergyStatus : uint32_t { NUll = 0, Unused = 1, GenerateElectricity = 2 };

enum class FontType : int { Bold = 0, BoldItalic = 1, Medium = 2, MediumItalic = 3 };

// A selected free-ride route.
struct FreeRideRouteInfo {
  std::string name;
  int sid = 0;
  bool isSteeringFeel = false;
  std::string steeringFeel;  // route-line ids separated by ","
  int lid = 0;               // the route's line id (rank lists, riding-setting clicks)
};

struct NormalWorkoutInfo {
  std::string name;
  int cid = 0;
  int id = 0;
};

struct SeriesEventInfo {
  std::string name;
  int meid = 0;
  int eid = 0;
  bool isfitLine = false;
  bool isSteeringFeel = false;
  std::string steeringFeel;
};

struct EntranceEventInfo {
  int mid = 0;
};

struct SelectedEventInfo {
  std::string name;
  int eid = 0;
  bool isSteeringFeel = false;
  std::string steeringFeel;
};

struct MusicWorkoutInfo {
  std::string name;
  int id = 0;
  int cid = 0;
};

struct RoomDetailInfo {
  std::string name;
  int eid = 0;
  bool isSteeringFeel = false;
  std::string steeringFeel;
};

struct FreeRowInfo {
  int id = 0;
  int mapId = 0;  // the map of the course
};

struct ExploreMapInfo {
  std::string name;
  int id = 0;
};

struct ExploreMapDetail {
  std::optional<ExploreMapInfo> map;
  bool isSteeringFeel = false;
  std::string steeringFeel;
};

struct ExplorePointInfo {
  int sid = 0;
};

struct RowerRoomDetailInfo {
  std::string name;
  int eid = 0;
};

// A route made from one of the rider's activity files.
struct FitRouteInfo {
  int type = 0;
  int time = 0;  // riding time of the activity, s
  float cal = 0;
  std::string fileKey;
  float totalDistance = 0;  // m; the ride ends beyond it
  float elevation = 0;
  int64_t startRidingTime = 0;  // s (10 digits) or ms
  std::string fileUrl;
  std::string hash_file;
  std::string name;
  std::string from;
  std::string id;  // "mlid" of the ride record, "oid" of the result
};

// One road of the routes' common configuration.
struct FitRouteLine {
  int id = 0;
  bool dir = false;
};

// The map and roads every activity-file route is ridden on.
struct FitRouteCommon {
  int sid = 0;
  std::vector<FitRouteLine> lines;
  int mapId = 0;
};

// One route of an explore stage, with its line ids.
struct ExploreStageRoute {
  std::vector<int> lines;
};
struct ExploreStage {
  std::vector<ExploreStageRoute> routes;
};

// The descriptors of the ride about to start or running, one per owning manager.
struct RideSelections {
  std::optional<FreeRideRouteInfo> freeRide;          // freeRideMan.selectedInfo
  std::optional<NormalWorkoutInfo> normalWorkout;     // trainingMan.selectedNormalWorkout
  std::optional<SeriesEventInfo> seriesEvent;         // seriesManager.selectedSeriesEventInfo
  std::optional<EntranceEventInfo> entranceEvent;     // seriesManager.selectedEntranceEventInfo
  std::optional<SelectedEventInfo> event;             // eventManager.selectedInfo
  std::optional<MusicWorkoutInfo> musicWorkout;       // trainingMan.selectedMusicWorkout
  int musicRoomId = 0;                                // roomMan.roomId
  std::optional<RoomDetailInfo> roomDetail;           // roomManager.detailInfo
  std::optional<FreeRowInfo> freeRow;                 // freeRowerMan.selectedInfo
  std::optional<ExploreMapDetail> exploreMapDetail;   // exploreFreeRideMgr.exploreMapDetail
  std::optional<ExplorePointInfo> explorePoint;       // exploreFreeRideMgr.curSelectPoint
  std::optional<RowerRoomDetailInfo> rowerRoomDetail; // rowerRoomManager.detailInfo
  std::optional<FitRouteInfo> fitRoute;               // fitRouteManager.selectFitRouteInfo
  std::optional<FitRouteCommon> fitRouteCommon;       // fitRouteManager.fitRouteCommon
};

}  // namespace quorin
