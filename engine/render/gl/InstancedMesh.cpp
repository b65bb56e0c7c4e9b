/*
 * Draws one triangle shape many times in a single instanced call. The mesh constructor filters the
 * triangles, uploads the geometry once and records the attribute layout in a vertex array.
 * Placements and colours gather in CPU memory and are uploaded at each draw, staying in the list
 * until cleared. The shader's Begin must come before its Draw, which sets a uniform on whichever
 * program is current.
 */
#include "engine/render/gl/InstancedMesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/render/gl/GlContext.h"

namespace quorin::engine::render::gl {
namespace {

// Lit and fogged at the vertices, as the scene's shader (GlScene.cpp) is.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColour;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColour;
uniform mat4 uViewProjection, uView;
uniform int uLit, uBlueFirst;
uniform vec3 uSunDir, uSun, uAmbient, uFogColour;
uniform float uFogStart, uFogEnd;
out vec4 vColour;
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vec3 c = aColour * iColour.rgb;
  if (uLit != 0) {
    vec3 n = mat3(iModel) * aNormal;
    float len = length(n);
    float d = len > 0.0 ? max(dot(n / len, uSunDir), 0.0) : 0.0;
    c *= uAmbient + uSun * d;
  }
  float depth = -(uView * world).z;
  if (uFogEnd > uFogStart) c = mix(c, uFogColour, clamp((depth - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0));
  vColour = uBlueFirst != 0 ? vec4(c.bgr, iColour.a) : vec4(c, iColour.a);
  gl_Position = uViewProjection * world;
})";

const char* kFragment = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; })";

}  // namespace

InstancedMesh::InstancedMesh(const MeshData& shape) {
  // Triangles with two corners at one place cover no pixel (a disc's middle, a sphere's poles):
  // they are left out, and the corners only they use are not shaded.
  std::vector<uint32_t> indices;
  indices.reserve(shape.indices.size());
  // Testing t + 2 avoids unsigned underflow on an empty list and ignores an incomplete last
  // triangle: with 7 indices, t takes 0 and 3 and the seventh is dropped.
  for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
    uint32_t i0 = shape.indices[t], i1 = shape.indices[t + 1], i2 = shape.indices[t + 2];
    // One index out of range drops the whole triangle, which also keeps the writes to used[] below
    // in bounds.
    if (i0 >= shape.vertices.size() || i1 >= shape.vertices.size() || i2 >= shape.vertices.size()) continue;
    const glm::vec3 &a = shape.vertices[i0].position, &b = shape.vertices[i1].position, &c = shape.vertices[i2].position;
    if (a == b || b == c || a == c) continue;
    indices.insert(indices.end(), {i0, i1, i2});
  }
  count_ = static_cast<int>(indices.size());
  // Counts distinct corners, not indices: two triangles 0 1 2 and 0 2 3 give count_ 6 but
  // vertices_ 4.
  std::vector<bool> used(shape.vertices.size());
  for (uint32_t i : indices) used[i] = true;
  vertices_ = static_cast<int>(std::count(used.begin(), used.end(), true));
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glGenBuffers(1, &instanceBuffer_);
  CountCreated(4);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Vertices that no kept triangle uses are uploaded too, so the indices need no renumbering.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(Vertex)), shape.vertices.data(),
               GL_STATIC_DRAW);
  // The element buffer binding is stored in the bound vertex array, so Draw gets the indices back
  // by binding vao_ alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, colour)));
  // Each attribute pointer captures the array buffer bound when it is set: locations 0 to 2 read
  // vbo_, those from here on read instanceBuffer_, which has no storage until Draw.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // A mat4 attribute fills four locations, one per column: column 2 is location 5, 32 bytes into
  // the model matrix.
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(static_cast<GLuint>(3 + c));
    glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, model) + sizeof(glm::vec4) * static_cast<size_t>(c)));
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
  }
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, colour)));
  glVertexAttribDivisor(7, 1);
  glBindVertexArray(0);
}

InstancedMesh::~InstancedMesh() {
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &vao_);
  CountDeleted(4);
}

void InstancedMesh::Draw() {
  if (instances_.empty() || count_ == 0) return;
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array's state, so it must be set again
  // before the upload.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Replaces the whole store, so the instance count may change between draws; the recorded
  // pointers name the buffer and stay valid.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(instances_.size()));
  glBindVertexArray(0);
}

InstancedShader::InstancedShader() {
  program_ = BuildProgram(kVertex, kFragment, "instanced shader");
  // After a failed build the locations stay -1 and ok() returns false.
  if (!program_) return;
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uView_ = glGetUniformLocation(program_, "uView");
  uLit_ = glGetUniformLocation(program_, "uLit");
  light_.Locate(program_);
}

InstancedShader::~InstancedShader() {
  if (!program_) return;
  glDeleteProgram(program_);
  CountDeleted(1);
}

void InstancedShader::Begin(const CameraMatrices& camera, const Fog& fog, glm::vec3 sunDirection, glm::vec3 sun,
                            glm::vec3 ambient) {
  glUseProgram(program_);
  glm::mat4 vp = camera.projection * camera.view;
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(vp));
  // The view goes in separately as well, because the fog needs the depth in front of the eye: with
  // fog from 10 to 50, a vertex at depth 20 is a quarter fogged.
  glUniformMatrix4fv(uView_, 1, GL_FALSE, glm::value_ptr(camera.view));
  light_.Set(fog, sunDirection, sun, ambient, camera.blueFirst);
}

void InstancedShader::Draw(InstancedMesh& mesh, bool lit) {
  // Set on every draw, so lit meshes and unlit ones such as the shadow blobs can share one Begin.
  glUniform1i(uLit_, lit ? 1 : 0);
  mesh.Draw();
}

}  // namespace quorin::engine::render::gl
