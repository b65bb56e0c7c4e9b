// The offline route asset builder: turns a road's control points into its route asset (sampled
// Catmull-Rom spline, merged duplicates, even resampling, grade and height profiles), and a
// whole world description into the assets, route configuration and junction files.
//
//   BuildRoad road;  road.id = 3;  road.prefix = "town";  road.data.points = {...};
//   RouteBuilder::Build(road);                        // fills road.data
//   auto bytes = EncodeRouteData(&road.data);
//   std::string error;
//   RouteBuilder::BuildWorld("world.json", "out/", &error);
//
// Any thread (pure work on the values passed in, plus file writes of BuildWorld).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteData.h"
#include "ride/routes/RouteNet.h"

namespace quorin {

// Uniform Catmull-Rom spline evaluation.
namespace CatmullRom {
Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
Vector3 GetVelocity(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
}  // namespace CatmullRom

// A link of the world description: the road reached and the direction it is entered in.
struct BuildConnection {
  int id = 0;
  bool dir = true;
  RouteConnectionDirTag tag = RouteConnectionDirTag::Left;
};

// A road being built: the builder inputs of the road component and its record.
struct BuildRoad {
  std::string prefix;
  std::string roadName;
  int id = 0;
  int resolution = 10;
  bool shouldRevert = false;
  bool blendStartAndEnd = false;
  RoadType roadType = RoadType::UpAndDown;
  float roadWidth = 10;
  std::vector<BuildConnection> forward, backward;
  RouteData data;
  int disSegCount = 0;
  float distanceDelta = 0;
};

// A cursor of the builder's walk over unevenly spaced key points.
struct BuildCursor {
  float currentDistance = 0;
  int currentIdx = 0;
  Vector3 position;
};

namespace RouteBuilder {

int CurveCount(const BuildRoad& r);
Vector3 GetCurvePoint(const BuildRoad& r, int i, float t);
Vector3 GetCurvePointSide(const BuildRoad& r, int i, float t);
Vector3 GetCurveDirection(const BuildRoad& r, int i, float t);

// Takes centre and right-side control points (reversed with shouldRevert); a missing or
// mismatching side list is computed with CalSide. Sets pStart/pEnd and samples the spline.
void InitUsingMarks(BuildRoad& r, std::vector<Vector3> centre, std::vector<Vector3> side);
// Joins a connector road's ends to the roads it links (call after InitUsingMarks of all roads).
void BlendConnector(BuildRoad& r, const BuildRoad* forwardRoad, bool forwardEnteredAtStart,
                    const BuildRoad* backwardRoad, bool backwardEnteredAtStart);
// Side points 5 m to the right of every control point.
void CalSide(BuildRoad& r);
// Samples `resolution` points per curve segment into the key arrays and the running lengths.
void CalTotalDistance(BuildRoad& r);
// Drops repeated key points (the first key point is always kept, wherever it lies).
void CombineNearByKPoints(BuildRoad& r);
// Moves a cursor over unevenly spaced key points; nullopt when the walk leaves the road.
std::optional<Vector3> GetPointByDistance(const BuildRoad& r, BuildCursor& c, float distance,
                                          float offset);
// Resamples the key points at an even spacing, side key points 5 m to the right.
void EvenAllDistanceArray(BuildRoad& r);
// Per-metre grades (smoothed on UpAndDown roads) and heights.
void CalSlopes(BuildRoad& r);
// All steps in order: sampling, merging, resampling, profiles. The record is ready to encode.
void Build(BuildRoad& r);

// Text dumps: one grade or height per line; control and key points with their side points.
std::string SlopeText(const BuildRoad& r);
std::string HeightText(const BuildRoad& r);
std::string DetailText(const BuildRoad& r);
// The JSON copy of a record ("route.route") and the junction file of a road ("<id>.conn").
std::string SaveSelf(const BuildRoad& r);
std::string SaveConnection(const BuildRoad& r);
// Reads a junction file back onto a road of `net`: its name and both connection lists, each
// entry linked to the network's road of that id (turn tag Left). False with the reason in
// `error` for a malformed file or a road id the network does not have (the road is unchanged).
bool RestoreConnection(const std::string& text, CatmullRomSpline& road, const RouteNet& net,
                       std::string* error = nullptr);

// Builds every road of a world description (JSON, see local/fixtures/world/world.json) and
// writes under `outDir`: "Assets/Resources/Maps/<prefix><id>.bytes", the catalogue copy
// "Assets/_AB/Maps/<prefix>/MapsData/<prefix><id>.bytes", the route configuration
// "Assets/_AB/Maps/<prefix>/<prefix>_RouteConfig.json" and "<id>.conn" files under
// "Junctions/". With `dumps` also the text dumps under "TempStuff/". False with the reason in
// `error` on bad input or a file error.
bool BuildWorld(const std::string& worldJsonPath, const std::string& outDir, std::string* error,
                bool dumps = false);

}  // namespace RouteBuilder
}  // namespace quorin
