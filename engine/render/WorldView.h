// The drawing of the 3D world until the world has its own: sky and ground, the road network as
// ribbons projected through the main camera, and every rider as a cyclist on a bike (or a rower
// in a boat) at the bike's place and heading, in its jersey and helmet colours, legs turning
// with the cranks, scaled by distance, with a name tag (the own rider highlighted), so a picture
// of a ride shows who is where. The graphics settings
// change what it costs and shows (RenderQuality.h); terrains add grass and hills.
//
//   render::WorldView view;
//   view.roads.push_back({centreLine, rightEdgePoints, 10});
//   view.riders = [&](std::vector<render::WorldRider>& out) { out.push_back({pos, "Ann", true}); };
//   renderer.SetWorldView(&view);                       // drawn under the UI when a camera is on
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderQuality.h"

namespace quorin::engine::render {

class CairoPainter;

struct WorldRoad {
  std::vector<Vector3> centre;  // centre-line points
  std::vector<Vector3> right;   // a point to the right of each centre point (direction only)
  float width = 10;             // metres
};

// The object layer riders are drawn in ("Bike" of the layer table, LayerMask.h).
inline constexpr int kRiderLayer = 8;

struct WorldRider {
  Vector3 position;
  std::string name;
  bool own = false;  // the rider of this app (highlighted)
  bool bot = false;
  Vector3 forward{0, 0, 1};  // the bike's heading
  // Radians the bike and rider lean about the line of the wheels along the heading: above 0
  // their right side rises (a lean to the left), as a rotation from the right toward the up.
  float roll = 0;
  Color jersey{0, 0, 0, 0};  // alpha 0: the marker colour of an own, other or robot rider
  Color helmet{0, 0, 0, 0};  // alpha 0: a darker jersey colour
  Color skin{0, 0, 0, 0};    // alpha 0: the models' own colours for skin, shorts and shoes
  Color shorts{0, 0, 0, 0};
  Color shoes{0, 0, 0, 0};
  Color frame{0, 0, 0, 0};   // the bike's frame; alpha 0: a darker jersey colour
  float crankTurns = 0;      // pedal turns so far (the cadence over time): where the legs are
  bool rower = false;        // a rower in a boat instead of a cyclist
  bool blobShadow = false;   // its blob shadow is on (drawn at every graphics level)
  int layer = kRiderLayer;   // the object layer its camera's cull distance goes by
};

// A box standing in the 3D world (a post or beam of a gate, a mark): its middle, the way its
// front faces on the ground, its half size along its right, up and front axes, and its colour.
struct WorldBox {
  Vector3 centre;
  Vector3 forward{0, 0, 1};
  Vector3 half{0.5f, 0.5f, 0.5f};
  Color colour{1, 1, 1, 1};
  bool glow = false;  // shines in its colour (not shaded by the sun)
  // A picture on its front and back faces (a banner), upright and read from either side.
  std::shared_ptr<const Texture2D> picture = nullptr;
  // A print lying on the ground (no body): its picture on its top face, `half.x` to each side
  // and `half.z` along `forward` (tilted with its slope), read by one coming along `forward`
  // (its top row ahead).
  bool flat = false;
  // Where the picture starts on its faces, in picture sizes (a scrolling banner or water); the
  // picture repeats when moved.
  Vector2 pictureOffset{0, 0};
  int layer = 0;  // the object layer its camera's cull distance goes by
};

class WorldView {
 public:
  std::vector<WorldRoad> roads;
  // Fills the riders of this frame.
  std::function<void(std::vector<WorldRider>&)> riders;

  Color sky{0.45f, 0.68f, 0.92f, 1};
  Color ground{0.36f, 0.55f, 0.3f, 1};
  Color road{0.32f, 0.32f, 0.34f, 1};
  // The colour the app's own rider is marked in (and wears, without a jersey of its own).
  static constexpr Color kOwnMarker{1.0f, 0.408f, 0.286f, 1};
  Color ownMarker = kOwnMarker;
  Color riderMarker{0.2f, 0.55f, 1.0f, 1};
  Color botMarker{0.72f, 0.72f, 0.72f, 1};
  // A rowing course: the roads are lanes of open water between green banks (the 3D world).
  bool water = false;
  Color waterColour{0.13f, 0.38f, 0.55f, 1};
  // The ground's height where the world has no roads (the 3D world; with roads it follows them).
  float bareGroundY = -1;

  // A digest of what a picture of this view through `camera` shows: the roads, the colours,
  // the riders of this frame, the boxes of the box sources and the camera's pose and lens. Two
  // equal digests draw the same picture (the lines and layers of a ride's world aside).
  uint64_t Digest(const Camera& camera) const;

  // Draws the view of `camera` into `screen` (screen units, origin top-left) at `quality`, with
  // the terrains of the loaded scenes; nothing beyond the camera's far clip plane.
  void Draw(CairoPainter& painter, const Camera& camera, Rect screen, const RenderQuality& quality = {}) const;

  // What DrawOver works out of the riders before it draws: the frame's riders, those the
  // camera shows (far to near) and their name tags' places, stacked. Worked out while the 3D
  // picture under them is still being drawn, so that the two go on at once.
  struct OverPlan {
    struct Shown {
      size_t rider;  // in `riders()`
      Vector2 at;
      float depth;
    };
    struct Tag {
      size_t rider;
      Rect rect;
      float size;  // the text's
    };
    const std::vector<WorldRider>& riders() const { return given ? *given : own; }
    bool ready = false;
    const std::vector<WorldRider>* given = nullptr;  // the frame's list when the caller had it
    std::vector<WorldRider> own;
    std::vector<Shown> shown;
    std::vector<Tag> tags;
  };
  // Plans what DrawOver draws of the riders through `camera` into `screen`; `frameRiders` the
  // frame's riders when the caller asked for them already (kept by pointer), nullptr to ask
  // `riders`.
  void PlanOver(const Camera& camera, Rect screen, OverPlan& plan,
                const std::vector<WorldRider>* frameRiders = nullptr) const;

  // What is drawn over the world's picture: lines, the riders' name tags (with their figures
  // when `figures`, as the 2D view draws them), the layers and the darkened edges. The 3D world
  // draws the riders itself and then this over them. `plan`: the riders' part worked out
  // already by PlanOver (nullptr or not ready: worked out here).
  void DrawOver(CairoPainter& painter, const Camera& camera, Rect screen, const RenderQuality& quality,
                bool figures, const OverPlan* plan = nullptr) const;

  // Panels of the screen drawn over the world (a map, a column of buttons) that no rider's name
  // tag may lie under: while such a panel shows, a tag that would meet it is left out rather
  // than drawn cut by the panel's edge. Kept until the panel is destroyed.
  static void KeepTagsClearOf(GameObject* panel);
  // The screen rectangles (y growing downwards) of those panels showing now.
  static std::vector<Rect> TagCovers();

  // Layers every world view draws over its riders, in the order added (a map of tiles with its
  // own lines and markers); AddLayer returns the id RemoveLayer takes.
  using Layer = std::function<void(CairoPainter& painter, const Camera& camera, Rect screen)>;
  static int AddLayer(Layer layer);
  static void RemoveLayer(int id);
  // Whether the layers are being drawn over the 3D world's picture (objects that stand in the
  // world as boxes then leave their flat drawing out).
  static bool OverA3DPicture();

  // Sources of boxes the 3D world stands in the world for a camera (gates, marks), in the order
  // added; AddBoxes returns the id RemoveBoxes takes.
  using Boxes = std::function<void(const Camera& camera, std::vector<WorldBox>& out)>;
  static int AddBoxes(Boxes boxes);
  static void RemoveBoxes(int id);
  static void CollectBoxes(const Camera& camera, std::vector<WorldBox>& out);

 private:
  void DrawFigure(CairoPainter& painter, const Camera& camera, Rect screen, const WorldRider& rider, Color marker,
                  const RenderQuality& q, float farClip) const;
};

}  // namespace quorin::engine::render
