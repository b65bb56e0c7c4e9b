// A small 3D scene renderer on the GL context: meshes of coloured vertices in vertex buffers,
// one lit colour material (a sun and ambient light, a tint with alpha), distance fog and a
// perspective camera made from an engine camera.
//
//   gl::MeshData d; gl::AddBox(d, {0, 0, 0}, {1, 1, 1}, {1, 0, 0});
//   gl::Mesh box(d);
//   gl::SceneShader shader;
//   shader.Begin(gl::CameraMatrices::Of(camera, aspect), fog);
//   shader.Draw(box, glm::mat4(1), {1, 1, 1, 1});
//
// Main thread only; the context must be current.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/Math.h"

namespace quorin::engine::render {
class Camera;
}

namespace quorin::engine::render::gl {

struct Vertex {
  glm::vec3 position, normal, colour;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  // A quad of four corners (counter-clockwise seen from the side the normal faces).
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal, glm::vec3 colour);
  // `shape` placed by `model`, its colours times `tint` (many small parts become one draw).
  void Append(const MeshData& shape, const glm::mat4& model, glm::vec3 tint);
  void Clear() { vertices.clear(), indices.clear(); }
};

// Shapes in their own axes (y up): a box of half size `half` around `centre`; a cylinder of
// radius 1 from y 0 to y 1; a sphere of radius 1; a flat disc (or ring from `inner`) of radius 1
// on y 0; a wheel of radius 1 turning about x, a tyre and three spokes in `spokes` colour.
void AddBox(MeshData& d, glm::vec3 centre, glm::vec3 half, glm::vec3 colour);
void AddCylinder(MeshData& d, int sides, glm::vec3 colour);
void AddSphere(MeshData& d, int rings, int sides, glm::vec3 colour);
void AddDisc(MeshData& d, int sides, float inner, glm::vec3 colour);
void AddWheel(MeshData& d, int sides, glm::vec3 tyre, glm::vec3 spokes);

class Mesh {
 public:
  explicit Mesh(const MeshData& data);
  Mesh();  // empty until uploaded
  ~Mesh();
  // New contents (`dynamic`: made again every frame).
  void Upload(const MeshData& data, bool dynamic);
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  void Draw() const;
  int indexCount() const { return count_; }

 private:
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  int count_ = 0;
};

struct CameraMatrices {
  glm::mat4 view{1}, projection{1};
  glm::vec3 eye{0};
  float farClip = 1000;
  // Colours written blue first (red in the third byte): a picture read back as the frame's
  // 0xAARRGGBB words without turning each pixel round.
  bool blueFirst = false;
  // The engine camera's position, rotation, field of view and clip planes, for a picture of
  // `aspect` (width over height).
  static CameraMatrices Of(const Camera& camera, float aspect);
};

struct Fog {
  glm::vec3 colour{0.82f, 0.9f, 0.97f};
  float start = 0, end = 0;  // view depths; end <= start: no fog
};

// Compiles and links a program from its two stages (0 and a log line naming `what` when either
// does not compile or the program does not link); counted as a live GL object.
unsigned BuildProgram(const char* vertex, const char* fragment, const char* what);

// The sun, ambient light and fog every world shader takes by the same uniform names.
struct LightUniforms {
  int sunDir = -1, sun = -1, ambient = -1, fogColour = -1, fogStart = -1, fogEnd = -1;
  void Locate(unsigned program);
  int blueFirst = -1;
  // Sets them on the program in use (and whether its colours go blue first, uBlueFirst).
  void Set(const Fog& fog, glm::vec3 sunDirection, glm::vec3 sunColour, glm::vec3 ambientColour,
           bool blueFirstColours = false) const;
};

class SceneShader {
 public:
  SceneShader();
  ~SceneShader();
  SceneShader(const SceneShader&) = delete;
  SceneShader& operator=(const SceneShader&) = delete;
  bool ok() const { return program_ != 0; }
  // Starts drawing with this camera, fog and light.
  void Begin(const CameraMatrices& camera, const Fog& fog, glm::vec3 sunDirection = {-0.4f, 0.8f, -0.3f},
             glm::vec3 sun = {0.75f, 0.72f, 0.66f}, glm::vec3 ambient = {0.42f, 0.45f, 0.5f});
  // A mesh at `model`, its vertex colours times `tint`; unlit meshes take their colours as they are.
  void Draw(const Mesh& mesh, const glm::mat4& model, glm::vec4 tint, bool lit = true);
  // Vertices given in clip space (a backdrop), not fogged nor lit.
  void DrawScreen(const Mesh& mesh);

 private:
  unsigned program_ = 0;
  int uMvp_ = -1, uModel_ = -1, uView_ = -1, uTint_ = -1, uLit_ = -1;
  LightUniforms light_;
  CameraMatrices camera_;
};

}  // namespace quorin::engine::render::gl
