// The riders' models: a bike, a rider's body, a rower's body and a boat, each a set of named
// parts made of pieces, every piece either in its own colours or in one of the slots that the
// rider's dressing and equipment fill (skin, jersey, shorts, helmet, shoes, the bike's frame).
// The models are built here in code and written as glTF files into the shipped models folder;
// the renderer loads those files, so art can replace them without a change of code.
//
//   gl::Model bike = gl::BuildModel("bike");
//   std::string why;
//   gl::WriteModel(bike, dir + "/bike.glb", &why);
//   gl::Model loaded;
//   if (!gl::LoadModel(dir + "/bike.glb", &loaded, &why)) Log::Warning(why);
//
// Parts a renderer looks for (units are metres; y up, z ahead, x to the right):
//   bike:   "Frame" (frame and bar), "Wheel" (about its hub, turning about x), "Crank" (a limb),
//           "Far" (a few boxes), all about the bike's place on the ground.
//   rider / rower: "Torso", "Arm", "Thigh", "Shin" (limbs: y 0..1 with radius 1, stretched
//           between two joints), "Shoulders", "Head", "Helmet", "Shoe" (about the joint),
//           "Far" (a few boxes), "Dot" (one box for the very far).
//   boat:   "Hull", "Oar" (a limb), "Far".
// A part "<name>Mid" is the same part at fewer sides, posed for riders a little further away
// (bike: "FrameMid", "WheelMid", "CrankMid"; bodies: "ArmMid", "ThighMid", "ShinMid",
// "ShouldersMid", "HeadMid", "HelmetMid"; boat: "OarMid"); without one the whole part is posed.
// Any thread; no GL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {

// What colours a piece: its own vertex colours (None) or a colour of the rider's.
enum class Slot : uint8_t { None, Skin, Jersey, Shorts, Helmet, Shoes, Frame };
constexpr int kSlotCount = 7;

// The slot a material name stands for ("skin", "jersey", ...; anything else: None).
Slot SlotOfName(std::string_view name);
std::string_view NameOfSlot(Slot slot);

struct ModelPiece {
  Slot slot = Slot::None;
  MeshData mesh;
};

struct ModelPart {
  std::string name;
  std::vector<ModelPiece> pieces;
};

struct Model {
  std::string name;
  std::vector<ModelPart> parts;
  // The part of this name; nullptr when the model has none.
  const ModelPart* Part(std::string_view part) const;
};

// The names of the models a renderer needs, as their files are named ("bike" -> "bike.glb").
const std::vector<std::string>& ModelNames();

// The model of that name as built in code; an empty model for an unknown name.
Model BuildModel(std::string_view name);

// Writes `model` as a binary glTF file (".glb") or a text one (".gltf"); false with the reason.
bool WriteModel(const Model& model, const std::string& path, std::string* why);

// Reads a glTF file: every node with a mesh becomes a part of the node's name (its transform
// applied), every triangle primitive a piece in the slot its material names; false with the
// reason when the file cannot be read or holds no usable part (then `out` is left as it was).
bool LoadModel(const std::string& path, Model* out, std::string* why);
// The same from bytes in memory (a ".glb" when `binary`); such a model may name no other file.
bool ReadModel(const uint8_t* bytes, size_t size, bool binary, Model* out, std::string* why);

}  // namespace quorin::engine::render::gl
