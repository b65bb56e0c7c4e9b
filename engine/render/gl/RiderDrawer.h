// Every rider of a frame drawn from the riders' models at the detail their distance asks: near,
// the whole model posed (wheels turning, legs pedalling, the rower's stroke); further, a few
// boxes; very far, one box in the jersey's colour. Each piece of each part is one instanced
// draw, so a crowd costs a few draws. The models come from the shipped glTF files (setting
// "models_dir"); a file that is missing or cannot be read is logged and its model built in code.
//
//   gl::RiderDrawer riders;                 // the context must be current
//   riders.Add(rider, marker, eye, q);      // for each rider of the frame
//   riders.Draw(shader);                    // then riders.DrawShadows(shader), blended
//
// Main thread only. Every GL object it makes goes with it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"
#include "engine/render/WorldView.h"
#include "engine/render/gl/InstancedMesh.h"
#include "engine/render/gl/RiderModels.h"

namespace quorin::engine::render::gl {

enum class Detail { Near, Far, Dot };

class RiderDrawer {
 public:
  // Loads the models from `modelsDir` ("" : the setting "models_dir").
  explicit RiderDrawer(const std::string& modelsDir = "");
  ~RiderDrawer();
  RiderDrawer(const RiderDrawer&) = delete;
  RiderDrawer& operator=(const RiderDrawer&) = delete;

  // The detail a rider `distance` metres away is drawn at, through a lens that magnifies
  // `zoom` times (1 for a 60 degree view).
  static Detail DetailAt(float distance, float zoom, const RenderQuality& q);
  // Adds the rider to this frame (its shadow blob too when the level draws them).
  void Add(const WorldRider& r, Color marker, Detail detail, bool shadow);
  // Draws this frame's riders and clears them for the next frame.
  void Draw(InstancedShader& shader);
  // Draws this frame's shadow blobs (blending on, after the ground) and clears them.
  void DrawShadows(InstancedShader& shader);
  // Riders added at each detail since the last Draw, and the vertices that frame drew.
  int added(Detail d) const { return added_[static_cast<size_t>(d)]; }
  int64_t lastVertices() const { return lastVertices_; }
  // Where the models were read from ("built in" for those built in code), by name.
  const std::map<std::string, std::string>& sources() const { return sources_; }
  // The models folder the setting names.
  static std::string ModelsFolder();

 private:
  struct Piece {
    Slot slot;
    std::unique_ptr<InstancedMesh> mesh;
  };
  using Part = std::vector<Piece>;
  using Colours = std::array<glm::vec4, kSlotCount>;
  // The part of a model; parts missing from its file come from the model built in code.
  Part* PartOf(const std::string& model, const std::string& part);
  void Put(Part* part, const glm::mat4& at, const Colours& colours);
  void AddBike(const WorldRider& r, const glm::mat4& B, const Colours& c);
  void AddRower(const WorldRider& r, const glm::mat4& B, const Colours& c);

  std::map<std::string, std::map<std::string, Part>> parts_;  // model -> part -> pieces
  std::map<std::string, std::string> sources_;
  std::unique_ptr<InstancedMesh> blob_;
  std::array<int, 3> added_{};
  int64_t lastVertices_ = 0;
};

}  // namespace quorin::engine::render::gl
