// Every rider of a frame drawn from the riders' models at the detail their distance asks: near,
// the whole model posed (wheels turning, legs pedalling, the rower's stroke); a little further,
// the same posed model with fewer sides to its wheels, limbs and heads (the models' "...Mid"
// parts); further, a few boxes; very far, one box in the jersey's colour. Each piece of each part is one instanced
// draw, so a crowd costs a few draws. The models come from the shipped glTF files (setting
// "models_dir"); a file that is missing or cannot be read is logged and its model built in code.
// Seen from afar a rider's boxes show only the faces turned to the eye, and a far rider whose
// boxes (and shadow) lie between the pixels' centres or off the picture is not drawn at all:
// no pixel would show it.
//
//   gl::RiderDrawer riders;                 // the context must be current
//   riders.See(viewProjection, eye, w, h);  // the frame's camera and picture
//   riders.Add(rider, marker, detail, shadow);  // for each rider of the frame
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

enum class Detail { Near, Mid, Far, Dot };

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
  // The camera (its projection times its view, and the eye) and the picture's size in pixels the
  // next riders are seen through; until it is called every far rider is drawn.
  void See(const glm::mat4& viewProjection, glm::vec3 eye, int width, int height);
  // Adds the rider to this frame (its shadow blob too when the level draws them).
  void Add(const WorldRider& r, Color marker, Detail detail, bool shadow);
  // Draws this frame's riders and clears them for the next frame.
  void Draw(InstancedShader& shader);
  // Draws this frame's shadow blobs (blending on, after the ground) and clears them.
  void DrawShadows(InstancedShader& shader);
  // Riders added at each detail since the last Draw, and the vertices that frame drew.
  int added(Detail d) const { return added_[static_cast<size_t>(d)]; }
  // Of those, the far ones that no pixel's centre of the picture would show, left out.
  int unseen() const { return unseen_; }
  int64_t lastVertices() const { return lastVertices_; }
  // Where the models were read from ("built in" for those built in code), by name.
  const std::map<std::string, std::string>& sources() const { return sources_; }
  // The models folder the setting names.
  static std::string ModelsFolder();

 private:
  // A flat face of one closed convex solid of a piece: its outward normal and plane (n . p = d).
  struct Face {
    glm::vec3 normal;
    float d;
  };
  struct Piece {
    Slot slot;
    std::unique_ptr<InstancedMesh> mesh;
    // Pieces made of boxes (closed convex solids of flat faces) know their faces, and draw
    // those turned to the eye from a mesh of only them (by the set of faces).
    MeshData shape;
    std::vector<Face> faces;
    std::vector<uint8_t> faceOf;  // each triangle's face
    std::map<uint64_t, std::unique_ptr<InstancedMesh>> seen;
  };
  struct Part {
    std::vector<Piece> pieces;
    glm::vec3 lo{1e30f}, hi{-1e30f};  // the bounds of its pieces
    bool fromFile = false;
    // The same part at fewer sides (its "...Mid" part, when that comes from where this one does).
    Part* lighter = nullptr;
  };
  using Colours = std::array<glm::vec4, kSlotCount>;
  // The part of a model; parts missing from its file come from the model built in code.
  Part* PartOf(const std::string& model, const std::string& part);
  // The part posed for a rider: the lighter one when `lighter` and the model has one.
  Part* Posed(const std::string& model, const std::string& part, bool lighter);
  // `eye`: where the eye is in the axes of `at`, to draw only the faces turned to it.
  void Put(Part* part, const glm::mat4& at, const Colours& colours, const glm::vec3* eye = nullptr);
  static void FindFaces(Piece& piece);
  // Whether no pixel's centre lies within the picture of the box `lo`..`hi` placed by `at`.
  bool Unseen(const glm::mat4& at, glm::vec3 lo, glm::vec3 hi) const;
  void AddBike(const WorldRider& r, const glm::mat4& B, const Colours& c, bool lighter);
  void AddRower(const WorldRider& r, const glm::mat4& B, const Colours& c, bool lighter);

  std::map<std::string, std::map<std::string, Part>> parts_;  // model -> part -> pieces
  std::map<std::string, std::string> sources_;
  std::unique_ptr<InstancedMesh> blob_;
  // The far and dot parts of the rider and the rower (index 1), and the bike's and the boat's.
  std::array<Part*, 2> farBody_{}, farVehicle_{}, dot_{};
  bool seeing_ = false;
  glm::mat4 viewProjection_{1};
  glm::vec3 eye_{0};
  int width_ = 0, height_ = 0;
  std::array<int, 4> added_{};
  int unseen_ = 0;
  int64_t lastVertices_ = 0;
};

}  // namespace quorin::engine::render::gl
