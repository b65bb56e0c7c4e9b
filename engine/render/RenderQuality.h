// What the engine's graphics settings (engine/QualitySettings.h) change in a drawn frame: the
// quality preset sets the edge smoothing and detail of the world view (sky bands, road point
// density, kerbs, terrain grass); fog fades far roads and riders into the haze; the main camera
// draws up to its far clip plane; post-processing darkens the screen's edges; texture streaming
// holds the pictures of a frame to its memory budget by drawing big textures from smaller mips.
//
//   render::RenderQuality q = render::RenderQuality::FromSettings();
//   world.Draw(painter, camera, screen, q);
//
// Main thread only.
#pragma once

#include "engine/Math.h"

namespace quorin::engine::render {

struct RenderQuality {
  int preset = 2;              // 0 low, 1 middle, 2 high
  bool smoothEdges = true;     // anti-aliased roads and markers
  int skyBands = 32;           // bands of the sky's gradient
  float pointSpacingPx = 2;    // road key points closer than this on the screen are merged
  bool kerbs = true;           // road edges drawn as lines
  float grassShare = 1;        // share of the terrain's grass tufts drawn at most
  bool fog = false;
  Color fogColor{0.82f, 0.9f, 0.97f, 1};  // the haze at the horizon
  float fogStart = 0.15f;      // share of the far clip plane where fog begins
  bool postProcessing = false;
  // The 3D world: riders nearer than `nearDetail` metres (through a 60 degree view) are drawn
  // whole (beyond `wholeDetail` with fewer sides to their wheels and limbs), then as a few boxes
  // up to `farDetail`, then as a single box; shadow blobs under them; the share of the scenery's
  // trees, buildings and spectators drawn.
  float wholeDetail = 20, nearDetail = 40, farDetail = 250;
  bool shadowBlobs = true;
  float sceneryDensity = 1;

  // The settings as the engine holds them now.
  static RenderQuality FromSettings();
  // The values of a preset, fog and post-processing off.
  static RenderQuality OfPreset(int preset);
  // How much fog covers a point at `depth` metres with the far plane at `farClip` (0 none, 1 all).
  float FogAmount(float depth, float farClip) const;
  // `c` seen through the fog at `depth`.
  Color Fogged(Color c, float depth, float farClip) const;
};

}  // namespace quorin::engine::render
