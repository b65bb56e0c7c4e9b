/*
 * Builds coloured triangle meshes on the CPU, copies them into GL buffers and draws them with one
 * shader that works out sun, ambient light and fog at the vertices. The shape functions append to
 * a MeshData, a Mesh uploads it, and SceneShader draws the Mesh. Begin keeps the camera and sets
 * what holds for a whole pass, while Draw sets what changes from mesh to mesh, so Begin comes
 * first and its program must stay in use until the last Draw. BuildProgram and LightUniforms do
 * not depend on SceneShader and serve other programs as well.
 */
#include "engine/render/gl/GlScene.h"

#include <epoxy/gl.h>

#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlContext.h"

namespace quorin::engine::render::gl {
namespace {
constexpr float kTau = 6.28318530717958647692f;

// Lit and fogged at the vertices: on the software rasteriser the pixels then only blend two
// colours, which costs far less than lighting each pixel.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColour;
uniform mat4 uMvp, uModel, uView;
uniform vec4 uTint;
uniform int uLit, uBlueFirst;
uniform vec3 uSunDir, uSun, uAmbient, uFogColour;
uniform float uFogStart, uFogEnd;
out vec4 vColour;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 c = aColour * uTint.rgb;
  if (uLit != 0) {
    vec3 n = mat3(uModel) * aNormal;
    float len = length(n);
    float d = len > 0.0 ? max(dot(n / len, uSunDir), 0.0) : 0.0;
    c *= uAmbient + uSun * d;
  }
  float depth = -(uView * world).z;
  if (uFogEnd > uFogStart) c = mix(c, uFogColour, clamp((depth - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0));
  vColour = uBlueFirst != 0 ? vec4(c.bgr, uTint.a) : vec4(c, uTint.a);
  gl_Position = uMvp * vec4(aPos, 1.0);
})";

// Light and fog reach a pixel only by interpolation between its triangle's corners, so they vary
// only as finely as the mesh is cut: a large quad takes its fog from the depths of its corners,
// even where its middle is much nearer.
const char* kFragment = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; })";

// Returns the shader's name, which the caller must delete, or 0 after logging the driver's
// message, cut to what fits the buffer.
unsigned Compile(GLenum type, const char* src, const char* what) {
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("[GL] ", what, " does not compile: ", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

void MeshData::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n, glm::vec3 colour) {
  // Taken before the corners are added, so that the indices point at this quad's own four: with 8
  // vertices already there they become 8, 9, 10 and 8, 10, 11.
  auto base = static_cast<uint32_t>(vertices.size());
  for (glm::vec3 p : {a, b, c, d}) vertices.push_back({p, n, colour});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void AddBox(MeshData& d, glm::vec3 c, glm::vec3 h, glm::vec3 colour) {
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      // u and v are the two axes that follow the face's own, so that u × v points along the
      // positive axis: for x they are y and z.
      glm::vec3 n(0), u(0), v(0);
      n[axis] = s;
      u[(axis + 1) % 3] = 1;
      v[(axis + 2) % 3] = 1;
      // The normal is turned round on the negative side, so u and v change places to keep the
      // corners counter-clockwise seen from outside: z × y is -x.
      if (s < 0) std::swap(u, v);
      glm::vec3 o = c + n * h;
      glm::vec3 du = u * h, dv = v * h;
      d.Quad(o - du - dv, o + du - dv, o + du + dv, o - du + dv, n, colour);
    }
}

// The side wall only, with no caps. Each segment has one normal, halfway between its two edges, so
// the wall is shaded in flat strips. It takes three sides or more to enclose anything.
void AddCylinder(MeshData& d, int sides, glm::vec3 colour) {
  for (int i = 0; i < sides; ++i) {
    float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
    glm::vec3 p0(std::cos(a0), 0, std::sin(a0)), p1(std::cos(a1), 0, std::sin(a1));
    glm::vec3 n = glm::normalize(p0 + p1);
    d.Quad(p0, p0 + glm::vec3(0, 1, 0), p1 + glm::vec3(0, 1, 0), p1, n, colour);
  }
}

// Vertices are shared between neighbouring faces and the normal is the position itself (the radius
// is 1), so the shading is smooth. Both `rings` and `sides` are divisors and must be at least 1.
void AddSphere(MeshData& d, int rings, int sides, glm::vec3 colour) {
  auto base = static_cast<uint32_t>(d.vertices.size());
  for (int r = 0; r <= rings; ++r) {
    float t = kTau / 2 * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= sides; ++s) {
      float a = kTau * static_cast<float>(s) / static_cast<float>(sides);
      glm::vec3 p(std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a));
      d.vertices.push_back({p, p, colour});
    }
  }
  // A row holds one vertex more than `sides`, as the last repeats the first one's place to close
  // the seam. With 8 rings and 12 sides there are 9 rows of 13, and the vertex below number 5 is
  // number 18.
  auto row = static_cast<uint32_t>(sides + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
      uint32_t a = base + r * row + s, b = a + row;
      for (uint32_t i : {a, a + 1, b + 1, a, b + 1, b}) d.indices.push_back(i);
    }
}

// With `inner` 0 the first two corners of each quad meet in the centre: one of its triangles has
// no area and the other fills the whole wedge.
void AddDisc(MeshData& d, int sides, float inner, glm::vec3 colour) {
  for (int i = 0; i < sides; ++i) {
    float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
    glm::vec3 p0(std::cos(a0), 0, std::sin(a0)), p1(std::cos(a1), 0, std::sin(a1));
    d.Quad(p0 * inner, p1 * inner, p1, p0, {0, 1, 0}, colour);
  }
}

void AddWheel(MeshData& d, int sides, glm::vec3 tyre, glm::vec3 spokes) {
  // The tyre: a flat band of radius 0.88 to 1, as thick as a tyre, seen from both sides. The
  // flat sides' corners (one normal all round) are shared by the segments next to each other.
  const float w = 0.08f;
  // Where the flat sides' vertices begin. Each angle adds four from here: inner and outer at -w,
  // then inner and outer at w. They are all in place before the first Quad below appends its own,
  // so the numbering stays regular.
  const auto ring = static_cast<uint32_t>(d.vertices.size());
  for (int i = 0; i <= sides; ++i) {
    float a = kTau * static_cast<float>(i) / static_cast<float>(sides);
    glm::vec3 o(0, std::sin(a), std::cos(a));
    for (float s : {-w, w}) {
      glm::vec3 x(s, 0, 0), n(s > 0 ? 1 : -1, 0, 0);
      d.vertices.push_back({x + o * 0.86f, n, tyre});
      d.vertices.push_back({x + o, n, tyre});
    }
  }
  for (int i = 0; i < sides; ++i) {
    float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
    glm::vec3 o0(0, std::sin(a0), std::cos(a0)), o1(0, std::sin(a1), std::cos(a1));
    for (uint32_t side = 0; side < 2; ++side) {
      // The inner and outer corners at this segment's start and end, as a quad's two triangles.
      uint32_t in0 = ring + 4 * static_cast<uint32_t>(i) + 2 * side, in1 = in0 + 4;
      // For segment 2 on the second side, in0 is ring + 10 and in1 is ring + 14. The last segment
      // needs no wrapping round, because the loop above also made the angle of a full turn.
      for (uint32_t k : {in0, in1, in1 + 1, in0, in1 + 1, in0 + 1}) d.indices.push_back(k);
    }
    d.Quad(glm::vec3(-w, 0, 0) + o0, glm::vec3(-w, 0, 0) + o1, glm::vec3(w, 0, 0) + o1, glm::vec3(w, 0, 0) + o0,
           glm::normalize(o0 + o1), tyre);
  }
  // Three broad spokes across the hub, so that the turning shows.
  for (int k = 0; k < 3; ++k) {
    // Each spoke is a bar through the hub from rim to rim, so steps of a sixth of a turn give six
    // evenly spaced arms. The bars reach 0.87, just past the tyre's inner edge at 0.86, which
    // leaves no gap.
    float a = kTau / 6 * static_cast<float>(k);
    glm::vec3 dir(0, std::sin(a), std::cos(a)), across(0, std::cos(a), -std::sin(a));
    across *= 0.07f;
    for (float s : {-0.03f, 0.03f}) {
      glm::vec3 x(s, 0, 0), n(s > 0 ? 1 : -1, 0, 0);
      d.Quad(x - dir * 0.87f - across, x + dir * 0.87f - across, x + dir * 0.87f + across, x - dir * 0.87f + across, n,
             spokes);
    }
  }
}

// `shape` must be another object: adding to the vertices while walking the same vector would
// invalidate the loop.
void MeshData::Append(const MeshData& shape, const glm::mat4& model, glm::vec3 tint) {
  auto base = static_cast<uint32_t>(vertices.size());
  // The inverse transpose keeps normals square to their faces under uneven scaling, so `model`
  // must be invertible. The results are not of length one (a scale of 2 along x turns a normal of
  // 1 into 0.5); the vertex shader divides by the length.
  glm::mat3 normals = glm::inverseTranspose(glm::mat3(model));
  for (const Vertex& v : shape.vertices)
    vertices.push_back({glm::vec3(model * glm::vec4(v.position, 1)), normals * v.normal, v.colour * tint});
  for (uint32_t i : shape.indices) indices.push_back(base + i);
}

Mesh::Mesh(const MeshData& data) : Mesh() { Upload(data, false); }

// The vertex array remembers the index buffer bound while it is bound, and each attribute
// remembers the vertex buffer current when its pointer was set. Draw therefore needs to bind
// nothing but the vertex array.
Mesh::Mesh() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  CountCreated(3);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, colour)));
  glBindVertexArray(0);
}

// Replaces the whole contents, so the size may change from call to call. The attribute pointers
// stay good because they refer to the buffer's name, which does not change.
void Mesh::Upload(const MeshData& data, bool dynamic) {
  count_ = static_cast<int>(data.indices.size());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
               dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  // Goes to this mesh's index buffer through the vertex array bound above. The vertex buffer is
  // not part of that state, which is why it alone is bound by hand.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  glBindVertexArray(0);
}

Mesh::~Mesh() {
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  CountDeleted(3);
}

// Leaves the vertex array bound, so code that binds an index buffer afterwards must bind its own
// vertex array first or it changes this mesh.
void Mesh::Draw() const {
  if (count_ == 0) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

CameraMatrices CameraMatrices::Of(const Camera& camera, float aspect) {
  // The camera's own axes (x right, y up, z forward) as an affine map, then z turned to GL's
  // view direction (looking down -z).
  glm::mat4 m(1);
  // The images of the origin and of the three unit points give the whole map: the differences are
  // the matrix's columns and the origin's image is its translation.
  Vector3 o = camera.ToView({0, 0, 0});
  Vector3 ex = camera.ToView({1, 0, 0}) - o, ey = camera.ToView({0, 1, 0}) - o, ez = camera.ToView({0, 0, 1}) - o;
  for (int r = 0; r < 3; ++r) {
    // Row r of a view vector, with z negated: a point 5 ahead of the camera gets z -5, which the
    // shader turns back into a fog depth of 5.
    auto pick = [r](Vector3 v) { return r == 0 ? v.x : r == 1 ? v.y : -v.z; };
    m[0][r] = pick(ex), m[1][r] = pick(ey), m[2][r] = pick(ez), m[3][r] = pick(o);
  }
  CameraMatrices c;
  c.view = m;
  float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f) * kDeg2Rad;
  // Near stays above zero and far at least twice near, so the projection never divides by zero:
  // clip planes of 0 and 0 become 0.01 and 0.02.
  float nearClip = std::max(camera.nearClipPlane, 0.01f);
  c.farClip = std::max(camera.farClipPlane, nearClip * 2);
  if (camera.orthographic) {
    // `orthographicSize` world units from the middle of the picture to its top.
    float h = std::max(camera.orthographicSize, 1e-3f), w = h * aspect;
    // A size of 5 at an aspect of 1.6 shows 16 by 10 world units.
    c.projection = glm::ortho(-w, w, -h, h, nearClip, c.farClip);
  } else {
    c.projection = glm::perspective(fov, aspect, nearClip, c.farClip);
  }
  Vector3 eye = camera.gameObject()->transform().Position();
  c.eye = {eye.x, eye.y, eye.z};
  return c;
}

// A uniform the program does not have gets -1, which GL ignores when it is set, so a program may
// use only some of these.
void LightUniforms::Locate(unsigned program) {
  sunDir = glGetUniformLocation(program, "uSunDir");
  sun = glGetUniformLocation(program, "uSun");
  ambient = glGetUniformLocation(program, "uAmbient");
  fogColour = glGetUniformLocation(program, "uFogColour");
  fogStart = glGetUniformLocation(program, "uFogStart");
  fogEnd = glGetUniformLocation(program, "uFogEnd");
  blueFirst = glGetUniformLocation(program, "uBlueFirst");
}

// `sunDirection` points towards the sun and must not be zero, as it is normalised here. With fog
// from 50 to 150, a vertex at depth 75 takes a quarter of the fog colour.
void LightUniforms::Set(const Fog& fog, glm::vec3 sunDirection, glm::vec3 sunColour, glm::vec3 ambientColour,
                        bool blueFirstColours) const {
  glm::vec3 sd = glm::normalize(sunDirection);
  glUniform3fv(sunDir, 1, glm::value_ptr(sd));
  glUniform3fv(sun, 1, glm::value_ptr(sunColour));
  glUniform3fv(ambient, 1, glm::value_ptr(ambientColour));
  glUniform3fv(fogColour, 1, glm::value_ptr(fog.colour));
  glUniform1f(fogStart, fog.start);
  glUniform1f(fogEnd, fog.end);
  glUniform1i(blueFirst, blueFirstColours ? 1 : 0);
}

// Both stages are compiled even when the first fails, so one run logs the errors of both. Only a
// linked program is counted, so an owner counts a deletion only for a name other than 0.
unsigned BuildProgram(const char* vertex, const char* fragment, const char* what) {
  unsigned vs = Compile(GL_VERTEX_SHADER, vertex, what), fs = Compile(GL_FRAGMENT_SHADER, fragment, what);
  unsigned program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      Log::Error("[GL] ", what, " program does not link");
      glDeleteProgram(program);
      program = 0;
    } else {
      CountCreated(1);
    }
  }
  // A linked program keeps what it needs, so the stages can go whether or not linking worked.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

// After a failed build the locations stay -1 and ok() answers false.
SceneShader::SceneShader() {
  program_ = BuildProgram(kVertex, kFragment, "shader");
  if (!program_) return;
  uMvp_ = glGetUniformLocation(program_, "uMvp");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uView_ = glGetUniformLocation(program_, "uView");
  uTint_ = glGetUniformLocation(program_, "uTint");
  uLit_ = glGetUniformLocation(program_, "uLit");
  light_.Locate(program_);
}

SceneShader::~SceneShader() {
  if (!program_) return;
  glDeleteProgram(program_);
  CountDeleted(1);
}

// The uniforms set here belong to the program and last until the next Begin; the camera is copied
// because Draw needs its matrices for each mesh.
void SceneShader::Begin(const CameraMatrices& camera, const Fog& fog, glm::vec3 sunDirection, glm::vec3 sun,
                        glm::vec3 ambient) {
  camera_ = camera;
  glUseProgram(program_);
  glUniformMatrix4fv(uView_, 1, GL_FALSE, glm::value_ptr(camera.view));
  light_.Set(fog, sunDirection, sun, ambient, camera.blueFirst);
}

// Writes to whichever program is in use, without choosing its own. The tint's alpha goes out as
// the vertex's alpha; blending is left to the caller's GL state.
void SceneShader::Draw(const Mesh& mesh, const glm::mat4& model, glm::vec4 tint, bool lit) {
  glm::mat4 mvp = camera_.projection * camera_.view * model;
  glUniformMatrix4fv(uMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
  glUniform4fv(uTint_, 1, glm::value_ptr(tint));
  glUniform1i(uLit_, lit ? 1 : 0);
  mesh.Draw();
}

// Identity matrices let the positions through as clip space. Matrices, tint and the lit switch
// that Draw sets itself need no restoring; the view and the fog do, as only Begin sets them. The
// byte order from Begin still holds.
void SceneShader::DrawScreen(const Mesh& mesh) {
  glm::mat4 id(1);
  glm::mat4 saveView = camera_.view;
  glUniformMatrix4fv(uMvp_, 1, GL_FALSE, glm::value_ptr(id));
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(id));
  glUniformMatrix4fv(uView_, 1, GL_FALSE, glm::value_ptr(id));
  glUniform4f(uTint_, 1, 1, 1, 1);
  glUniform1i(uLit_, 0);
  float start = 0, end = 0;  // no fog on a backdrop
  // Read back from the program because Begin keeps no copy of the fog. Start and end both at 0
  // make the shader skip it.
  glGetUniformfv(program_, light_.fogStart, &start);
  glGetUniformfv(program_, light_.fogEnd, &end);
  glUniform1f(light_.fogStart, 0);
  glUniform1f(light_.fogEnd, 0);
  mesh.Draw();
  glUniform1f(light_.fogStart, start);
  glUniform1f(light_.fogEnd, end);
  glUniformMatrix4fv(uView_, 1, GL_FALSE, glm::value_ptr(saveView));
}

}  // namespace quorin::engine::render::gl
