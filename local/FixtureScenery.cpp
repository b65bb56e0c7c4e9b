#include "local/FixtureScenery.h"

#include <cstdio>

#include "engine/GameObject.h"
#include "ride/world/LandMaster.h"
#include "shell/Resources.h"

namespace quorin::app {

using nlohmann::json;

namespace {
std::string StreamedName(int i, int j) { return "FixtureBlock_" + std::to_string(i) + "_" + std::to_string(j); }
}  // namespace

json FixtureScenery() {
  json roads = json::array();
  // Each road named with the land block its start lies in.
  for (int id = 1; id <= 4; ++id)
    roads.push_back({{"roadId", id}, {"block", LandMaster::BlockResource(2 + 4 * kFixtureLandColumns)}});
  json plane = json::object();
  plane["speed"] = 40;
  plane["points"] = json::array({json::array({0, 120, -300}), json::array({500, 120, -300}),
                                 json::array({500, 120, 300}), json::array({0, 120, 300})});
  json boards = json::array();
  boards.push_back({{"name", "Board_1"}, {"at", json::array({12, 0, 30})}, {"texture", "advert_fixture_1"}});
  boards.push_back({{"name", "Board_2"}, {"at", json::array({12, 0, -30})}, {"texture", "advert_fixture_2"}});
  json land = json::object();
  land["baseX"] = kFixtureLandBaseX;
  land["baseY"] = kFixtureLandBaseZ;
  land["xSize"] = kFixtureLandBlock;
  land["ySize"] = kFixtureLandBlock;
  land["xCount"] = kFixtureLandColumns;
  land["yCount"] = kFixtureLandRows;
  land["xRevert"] = false;
  json grow = json::object();
  grow["from"] = json::array({150, 150});
  grow["seconds"] = 20;
  json streamed = json::object();
  streamed["loadSize"] = 750;
  streamed["unLoadBuffer"] = 0.2;
  streamed["grow"] = grow;
  json scenery = json::object();
  scenery["planes"] = json::array({plane});
  scenery["beacons"] = json::array({json::array({0, 8, 0}), json::array({400, 20, 0}), json::array({200, 15, 200}),
                                    json::array({200, 15, -200})});
  scenery["sky"] = true;
  scenery["adverts"] = boards;
  scenery["land"] = land;
  scenery["roads"] = roads;
  scenery["streamed"] = streamed;
  json description = json::object();
  description["scenery"] = scenery;
  return description;
}

std::string FixtureStreamedTerrain() {
  std::string list;
  for (int i = 0; i < kFixtureStreamedCount; ++i)
    for (int j = 0; j < kFixtureStreamedCount; ++j) {
      char line[96];
      std::snprintf(line, sizeof line, "%s %g %g %g %g\n", StreamedName(i, j).c_str(),
                    kFixtureStreamedX0 + static_cast<float>(i) * kFixtureStreamedBlock,
                    kFixtureStreamedZ0 + static_cast<float>(j) * kFixtureStreamedBlock, kFixtureStreamedBlock,
                    kFixtureStreamedBlock);
      list += line;
    }
  return list;
}

std::vector<std::pair<std::string, std::string>> FixtureStreamedBlocks() {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < kFixtureStreamedCount; ++i)
    for (int j = 0; j < kFixtureStreamedCount; ++j)
      out.push_back({"Assets/AddressableStreamingHelper/DATASETS/" + StreamedName(i, j) + ".prefab",
                     "scenery block " + StreamedName(i, j)});
  return out;
}

std::vector<std::pair<std::string, std::string>> FixtureRoadMaterials() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* name : {"gonglu_D.mat", "J_chengshi_baiyou_D.mat", "gonglu_suishi_D.mat", "J_chengshi_zhuan_D.mat",
                           "gonglu_nilu_D.mat", "gonglu_shange_D.mat", "J_chengshi_muban_D.mat", "gonglu_mutou_D.mat",
                           "J_chengshi_eluanshi_D.mat", "J_chengshi_eluanshi_H_D.mat"})
    out.push_back({std::string("Assets/quorincommon/RoadMat/") + name, std::string("road material ") + name});
  return out;
}

void RegisterFixtureLandBlocks() {
  for (int row = 0; row < kFixtureLandRows; ++row)
    for (int column = 0; column < kFixtureLandColumns; ++column) {
      const int key = column + row * kFixtureLandColumns;
      const std::string name = LandMaster::BlockResource(key);
      const engine::Vector3 middle{kFixtureLandBaseX + (static_cast<float>(column) + 0.5f) * kFixtureLandBlock, 0,
                                   kFixtureLandBaseZ + (static_cast<float>(row) + 0.5f) * kFixtureLandBlock};
      Resources::RegisterTemplate(name, [name, middle](engine::GameObject* parent) {
        auto block = engine::GameObject::Create(name, parent);
        block->transform().localPosition = middle;
        return block;
      });
    }
}

}  // namespace quorin::app
