/*
 * Builds the fixture world's scenery as plain data and registers the built-in resources which that
 * data names. The two halves meet by name only: the description holds block, picture and menu
 * names, and the Register functions store resources under the same names, taken from the same
 * constants and helpers. The functions that return data keep no state, and each call builds its
 * result afresh.
 */
#include "local/FixtureScenery.h"

#include <cstdio>

#include "engine/GameObject.h"
#include "ride/world/LandMaster.h"
#include "shell/Resources.h"

namespace quorin::app {

using nlohmann::json;

namespace {
// The streamed list and the block templates both take their names from here, so that a listed
// block finds its template: (3, 1) gives "FixtureBlock_3_1".
std::string StreamedName(int i, int j) { return "FixtureBlock_" + std::to_string(i) + "_" + std::to_string(j); }

// The scenery's colours: blues about a key blue.
json Palette() {
  return {{"key", json::array({0.2, 0.45, 0.85})}, {"colours", 4}, {"hue", 0.08}, {"saturation", 0.2}, {"value", 0.15}};
}
}  // namespace

json FixtureScenery() {
  // Key 34 is column 2 of row 4 in the numbering of RegisterFixtureLandBlocks: the block over x 0
  // to 100 and z 0 to 100, with the map's origin at its corner. All four roads share it.
  json roads = json::array();
  // Each road named with the land block its start lies in.
  for (int id = 1; id <= 4; ++id)
    roads.push_back({{"roadId", id}, {"block", LandMaster::BlockResource(2 + 4 * kFixtureLandColumns)}});
  // The circuit is a rectangle of 500 by 600 at a constant height of 120, given by its four
  // corners; the first is not repeated at the end.
  json plane = json::object();
  plane["speed"] = 40;
  plane["points"] = json::array({json::array({0, 120, -300}), json::array({500, 120, -300}),
                                 json::array({500, 120, 300}), json::array({0, 120, 300})});
  json boards = json::array();
  // The boards beside the road face it and show the sponsor's roll and arch pictures.
  boards.push_back({{"name", "Board_1"}, {"at", json::array({12, 0, 30})}, {"texture", "Ad_Roll"},
                    {"facing", json::array({-1, 0, 0})}});
  boards.push_back({{"name", "Board_2"}, {"at", json::array({12, 0, -30})}, {"texture", "Ad_Arch"},
                    {"facing", json::array({-1, 0, 0})}});
  json land = json::object();
  land["baseX"] = kFixtureLandBaseX;
  // The grid's second axis is called y here but runs along the map's z, hence the Z constant.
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
  // The buffer is a share of the load size: 750 * 1.2 gives the 900 m beyond which blocks are
  // freed.
  streamed["unLoadBuffer"] = 0.2;
  streamed["grow"] = grow;
  // Assigning copies each part into the scenery, so a part must be complete before its line below;
  // a later change to it would not show.
  json scenery = json::object();
  scenery["planes"] = json::array({plane});
  scenery["beacons"] = json::array({json::array({0, 8, 0}), json::array({400, 20, 0}), json::array({200, 15, 200}),
                                    json::array({200, 15, -200})});
  scenery["sky"] = true;
  scenery["adverts"] = boards;
  scenery["land"] = land;
  scenery["roads"] = roads;
  scenery["streamed"] = streamed;
  scenery["turning"] = json::array({json::object({{"at", json::array({-22, 0, 70})}, {"speed", 40}}),
                                    json::object({{"at", json::array({22, 0, 120})}, {"speed", 60}, {"whileSeen", true}})});
  scenery["billboards"] = json::array(
      {json::object({{"at", json::array({-15, 3.5, 95})}, {"size", json::array({5, 3})}, {"picture", kFixtureBillboard}})});
  // The flags take the palette's colours: blues about the key colour.
  scenery["flags"] = json::array({json::object({{"at", json::array({9, 0, 12})}}), json::object({{"at", json::array({-9, 0, 12})}})});
  scenery["palette"] = Palette();
  // A three-armed sweep beside the road and a fountain across it.
  scenery["sweeps"] = json::array({json::object({{"at", json::array({18, 0, 60})}, {"speed", 0.05}, {"facing", json::array({-1, 0, 0})}})});
  scenery["sprays"] = json::array({json::object({{"at", json::array({-20, 0, 25})}, {"scale", 0.7}, {"jets", 3}})});
  // The banner stands at x = -13 and faces +x, the mirror of the advert boards at x = 12 that face
  // -x, so both look towards x = 0.
  scenery["scrolling"] = json::array({json::object({{"at", json::array({-13, 2.5, 45})},
                                                    {"size", json::array({8, 1.2})},
                                                    {"picture", kFixtureBanner},
                                                    {"speed", 0.2},
                                                    {"direction", false},
                                                    {"facing", json::array({1, 0, 0})}})});
  // This is the name RegisterFixtureSceneryAssets stores the menu text under, not the text itself.
  scenery["holders"] = kFixtureMenus;
  json description = json::object();
  description["scenery"] = scenery;
  return description;
}

json FixtureRowingScenery() {
  // Buoys mark both sides of the lane every 50 m of the first 600 m, each bobbing by its own
  // values on the one shared material.
  json floats = json::array();
  // Twelve rows of two make 24 buoys. The remainders vary the values from row to row, and the + 2
  // keeps the left operand from going negative: in row 0 on the left side, i + side is -1, and (-1
  // + 2) % 3 = 1 gives a ratioMov of 0.75. The offset puts the right buoy 1.3 ahead of the left
  // one in its row, so that a pair does not move in step.
  for (int z = 50, i = 0; z <= 600; z += 50, ++i)
    for (int side : {-1, 1})
      floats.push_back({{"at", json::array({side * 16, 0, z})},
                        {"range", 0.25 + 0.05 * (i % 3)},
                        {"ratioRot", 0.8 + 0.1 * (i % 4)},
                        {"ratioMov", 0.6 + 0.15 * ((i + side + 2) % 3)},
                        {"offset", 0.7 * i + (side > 0 ? 1.3 : 0)}});
  json scenery = json::object();
  scenery["floats"] = floats;
  // White buoys, as they read on the blue water.
  scenery["palette"] = {{"key", json::array({0.96, 0.96, 0.92})}, {"colours", 3}, {"saturation", 0.05}, {"value", 0.04}};
  return json{{"scenery", scenery}};
}

std::string FixtureStreamedTerrain() {
  std::string list;
  for (int i = 0; i < kFixtureStreamedCount; ++i)
    for (int j = 0; j < kFixtureStreamedCount; ++j) {
      char line[96];
      // %g writes these whole numbers without decimals, so the first line reads "FixtureBlock_0_0
      // -600 -800 400 400" and the last "FixtureBlock_4_4 1000 800 400 400". A line that outgrew
      // the buffer would be cut and lose its newline, joining it to the next.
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
  // The same loops as in FixtureStreamedTerrain, so each line of the list has its template here.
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

void RegisterFixtureSceneryAssets() {
  // The billboard: a white panel with a blue frame and a green band; the banner: blue and white
  // stripes across it, so that its scrolling shows.
  engine::Image board(64, 40, {245, 245, 240, 255}), banner(64, 16, {40, 90, 200, 255});
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) {
      // The frame is tested first and is 4 pixels wide on each side; the band fills rows 17 to 25
      // between its sides.
      bool frame = x < 4 || y < 4 || x >= board.width() - 4 || y >= board.height() - 4;
      if (frame) board.SetPixel(x, y, {30, 70, 170, 255});
      else if (y > 16 && y < 26) board.SetPixel(x, y, {40, 150, 80, 255});
    }
  // Stripes are 8 pixels wide, starting blue and ending white. Four whole pairs fill the 64
  // pixels, so the pattern runs on unbroken where the picture repeats.
  for (int y = 0; y < banner.height(); ++y)
    for (int x = 0; x < banner.width(); ++x)
      if ((x / 8) % 2) banner.SetPixel(x, y, {240, 240, 240, 255});
  // The scenery gives the bare picture name; the "Image/" prefix belongs to the resource path. The
  // image is moved into its texture, so all drawing has to be done by now.
  Resources::SetSprite(std::string("Image/") + kFixtureBillboard,
                       engine::Sprite::Create(std::make_shared<engine::Texture2D>(std::move(board), kFixtureBillboard)));
  Resources::SetSprite(std::string("Image/") + kFixtureBanner,
                       engine::Sprite::Create(std::make_shared<engine::Texture2D>(std::move(banner), kFixtureBanner)));
  json menus = json::array();
  for (const char* name : {"Bike", "Helmet", "Jersey"})
    menus.push_back({{"m_Id", name}, {"m_type", "equip"}, {"m_name", name}, {"m_icon", std::string("Icons/") + name},
                     {"m_mesh", ""}, {"m_material", ""}, {"m_texture", ""}});
  Resources::SetText(kFixtureMenus, json{{"menus", menus}}.dump());
}

void RegisterFixtureLandBlocks() {
  for (int row = 0; row < kFixtureLandRows; ++row)
    for (int column = 0; column < kFixtureLandColumns; ++column) {
      // Keys run along a row first, so column 2 of row 4 is 2 + 4 * 8 = 34. FixtureScenery works
      // out its roads' block the same way, and the two must change together.
      const int key = column + row * kFixtureLandColumns;
      const std::string name = LandMaster::BlockResource(key);
      // The half block moves the point from the corner to the middle: for key 34, x = -200 + 2.5 *
      // 100 = 50 and z = -400 + 4.5 * 100 = 50.
      const engine::Vector3 middle{kFixtureLandBaseX + (static_cast<float>(column) + 0.5f) * kFixtureLandBlock, 0,
                                   kFixtureLandBaseZ + (static_cast<float>(row) + 0.5f) * kFixtureLandBlock};
      // The name and the middle are captured by value because the template can run after this
      // loop's variables are gone. The position is local, so it is a map position only under a
      // parent at the origin.
      Resources::RegisterTemplate(name, [name, middle](engine::GameObject* parent) {
        auto block = engine::GameObject::Create(name, parent);
        block->transform().SetLocalPosition(middle);
        return block;
      });
    }
}

}  // namespace quorin::app
