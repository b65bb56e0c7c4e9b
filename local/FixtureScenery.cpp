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
  // The loop's roads lie in the land blocks of the middle rows.
  for (int id = 1; id <= 4; ++id) roads.push_back({{"roadId", id}, {"block", LandMaster::BlockResource(6 + id)}});
  return {{"scenery",
           {{"planes", json::array({{{"speed", 40},
                                     {"points", json::array({json::array({0, 120, -300}), json::array({500, 120, -300}),
                                                             json::array({500, 120, 300}), json::array({0, 120, 300})})}}})},
            {"beacons", json::array({json::array({0, 8, 0}), json::array({400, 20, 0}), json::array({200, 15, 200}),
                                     json::array({200, 15, -200})})},
            {"sky", true},
            {"adverts", json::array({{{"name", "Board_1"}, {"at", json::array({12, 0, 30})}, {"texture", "advert_fixture_1"}},
                                     {{"name", "Board_2"}, {"at", json::array({12, 0, -30})}, {"texture", "advert_fixture_2"}}})},
            {"land",
             {{"baseX", kFixtureLandBaseX},
              {"baseY", kFixtureLandBaseZ},
              {"xSize", kFixtureLandBlock},
              {"ySize", kFixtureLandBlock},
              {"xCount", kFixtureLandColumns},
              {"yCount", kFixtureLandRows},
              {"xRevert", false}}},
            {"roads", roads},
            {"streamed", {{"loadSize", 750}, {"unLoadBuffer", 0.2}, {"grow", {{"from", json::array({150, 150})}, {"seconds", 20}}}}}}}}};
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
