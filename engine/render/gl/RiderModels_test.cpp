// The riders' models through glTF: what the model builder writes is what the renderer reads
// back (parts, slots, shapes), in both the binary and the text form, and a file that is not a
// usable model is refused with its reason, leaving the model held as it was.
#include "engine/render/gl/RiderModels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace quorin::engine::render::gl {
namespace {

// Gives each test a directory of its own process, so test programs running side by side do not
// overwrite each other's files. It is removed with its contents after each test and made anew for
// the next.
class RiderModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(::testing::TempDir()) / ("models-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(RiderModelsTest, WhatIsWrittenReadsBackPartForPartInBothForms) {
  for (const std::string& name : ModelNames()) {
    Model built = BuildModel(name);
    ASSERT_FALSE(built.parts.empty()) << name;
    // The ending makes both the writer and the reader choose the form, so each model takes both
    // routes.
    for (const char* ext : {".glb", ".gltf"}) {
      std::string why, path = Path(name + ext);
      ASSERT_TRUE(WriteModel(built, path, &why)) << why;
      Model loaded;
      ASSERT_TRUE(LoadModel(path, &loaded, &why)) << why;
      // Equal counts hold because every built part has triangles; one without would be dropped on
      // writing.
      ASSERT_EQ(loaded.parts.size(), built.parts.size()) << path;
      for (const ModelPart& part : built.parts) {
        // Parts are matched by name, as a renderer finds them, and the pieces inside a part by
        // their order.
        const ModelPart* got = loaded.Part(part.name);
        ASSERT_NE(got, nullptr) << path << " lacks " << part.name;
        ASSERT_EQ(got->pieces.size(), part.pieces.size()) << part.name;
        for (size_t i = 0; i < part.pieces.size(); ++i) {
          const MeshData &a = part.pieces[i].mesh, &b = got->pieces[i].mesh;
          EXPECT_EQ(got->pieces[i].slot, part.pieces[i].slot) << part.name;
          // Stops the test on a mismatch, since the loop below indexes both vertex lists with the
          // same number.
          ASSERT_EQ(a.vertices.size(), b.vertices.size());
          EXPECT_EQ(a.indices, b.indices);
          // Every seventh vertex is a sample: 0, 7, 14 and so on. The tolerance allows for
          // rounding on the way. Normals are not compared, as the writer brings them to unit
          // length.
          for (size_t v = 0; v < a.vertices.size(); v += 7) {
            EXPECT_NEAR(glm::distance(a.vertices[v].position, b.vertices[v].position), 0, 1e-5f);
            EXPECT_NEAR(glm::distance(a.vertices[v].colour, b.vertices[v].colour), 0, 1e-5f);
          }
        }
      }
    }
  }
  // The parts the renderer poses are where it looks for them.
  Model bike = BuildModel("bike"), rider = BuildModel("rider");
  for (const char* p : {"Frame", "Wheel", "Crank", "Far"}) EXPECT_NE(bike.Part(p), nullptr) << p;
  for (const char* p : {"Torso", "Arm", "Thigh", "Shin", "Shoulders", "Head", "Helmet", "Shoe", "Far", "Dot"})
    EXPECT_NE(rider.Part(p), nullptr) << p;
  EXPECT_EQ(rider.Part("Helmet")->pieces[0].slot, Slot::Helmet);
  EXPECT_EQ(bike.Part("Frame")->pieces[0].slot, Slot::Frame);
}

TEST_F(RiderModelsTest, AFileThatIsNotAUsableModelIsRefusedWithItsReason) {
  std::string why;
  // Written in the text form so that the document can be edited as JSON below.
  ASSERT_TRUE(WriteModel(BuildModel("boat"), Path("boat.gltf"), &why)) << why;
  nlohmann::json good;
  std::ifstream(Path("boat.gltf")) >> good;
  // Each variant starts from a fresh copy of the sound file, so it carries one defect and the
  // edits do not add up.
  auto variant = [&](const std::string& name, auto edit) {
    nlohmann::json j = good;
    edit(j);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(Path(name)) << j.dump();
    return Path(name);
  };
  // `reason` is a piece of text that the message must contain, not the whole message.
  struct Case {
    std::string path, reason;
  };
  std::ofstream(Path("junk.glb"), std::ios::binary) << "glTF\x02\0\0\0 not really";
  std::ofstream(Path("text.gltf")) << "{ this is not json";
  // The first accessor holds the hull's positions at 12 bytes each, so a count of 1000000 asks for
  // 12 million bytes, far more than the buffer has.
  std::vector<Case> cases = {
      {Path("missing.glb"), "missing.glb"},
      {Path("junk.glb"), "junk.glb"},
      {Path("text.gltf"), "text.gltf"},
      {variant("long.gltf", [](nlohmann::json& j) { j["accessors"][0]["count"] = 1000000; }), "beyond"},
      {variant("index.gltf",
               [](nlohmann::json& j) {
                 // Two vertices left of the hull: its indices name vertices it no longer has.
                 auto& attributes = j["meshes"][0]["primitives"][0]["attributes"];
                 // Normals and colours must go as well: with their old counts they would differ
                 // from two positions, and the file would be refused for that before its indices
                 // were looked at.
                 attributes.erase("NORMAL");
                 attributes.erase("COLOR_0");
                 j["accessors"][attributes["POSITION"].get<int>()]["count"] = 2;
               }),
       "index past the last vertex"},
      {variant("nomesh.gltf", [](nlohmann::json& j) { j["nodes"][0]["mesh"] = 99; }), ""},
      {variant("empty.gltf", [](nlohmann::json& j) { j["scenes"][0]["nodes"] = nlohmann::json::array(); }),
       "no part with triangles"},
  };
  for (const Case& c : cases) {
    // A filled model, so that a refused load which cleared or replaced it would show in the part
    // count.
    Model held = BuildModel("bike");
    size_t parts = held.parts.size();
    why.clear();
    EXPECT_FALSE(LoadModel(c.path, &held, &why)) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    EXPECT_FALSE(why.empty()) << c.path;
    EXPECT_EQ(held.parts.size(), parts) << c.path << " changed the model held";
  }
  // From memory a model is whole or refused: it may not reach for a file beside it.
  std::ifstream in(Path("boat.gltf"), std::ios::binary);
  // The extra brackets around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Model fromMemory;
  ASSERT_TRUE(ReadModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, &fromMemory, &why)) << why;
  EXPECT_NE(fromMemory.Part("Hull"), nullptr);
  nlohmann::json outside = good;
  // The buffer now names a file in place of its embedded bytes. ReadModel has no access to files,
  // so it must refuse, and its reason must include the name asked for.
  outside["buffers"][0]["uri"] = "../../etc/boat.bin";
  std::string named = outside.dump();
  Model held = BuildModel("bike");
  EXPECT_FALSE(ReadModel(reinterpret_cast<const uint8_t*>(named.data()), named.size(), false, &held, &why));
  EXPECT_NE(why.find("boat.bin"), std::string::npos) << why;
  EXPECT_EQ(held.parts.size(), BuildModel("bike").parts.size());
}

}  // namespace
}  // namespace quorin::engine::render::gl
