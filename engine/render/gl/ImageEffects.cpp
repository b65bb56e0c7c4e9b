/*
 * Runs a camera's image effects over a finished picture: the frame is copied into a texture,
 * handed from effect to effect, and copied back if one of them changed it. The textures come from
 * a pool that marks each as lent until it is released, and effects can borrow from it for steps in
 * between. Blit is the drawing step, one full-picture pass through the copy or blur program. The
 * GL context must be current throughout, the destructor included.
 */
#include "engine/render/gl/ImageEffects.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlScene.h"

namespace quorin::engine::render::gl {

namespace {

// One triangle over the whole picture, its texture coordinates from 0 to 1 across it.
const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Between pictures of different sizes this also scales, through the textures' linear filter.
const char* kCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 oColour;
void main() { oColour = texture(_MainTex, vUv); }
)";

// Seven taps along "_offsets" (in the read picture's pixels), weights summing to one.
const char* kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec2 uTexel;
uniform vec4 _offsets;
out vec4 oColour;
void main() {
  vec2 step = _offsets.xy * uTexel;
  vec4 c = texture(_MainTex, vUv) * 0.324;
  c += (texture(_MainTex, vUv + step) + texture(_MainTex, vUv - step)) * 0.232;
  c += (texture(_MainTex, vUv + 2.0 * step) + texture(_MainTex, vUv - 2.0 * step)) * 0.0855;
  c += (texture(_MainTex, vUv + 3.0 * step) + texture(_MainTex, vUv - 3.0 * step)) * 0.0205;
  oColour = c;
}
)";

// Pictures of sizes not asked for lately go once this many are kept.
constexpr size_t kKeptPictures = 12;

// Takes two off the live count to match GetTemporary, so it must run once for each picture.
void Free(EffectPicture& p) {
  if (p.framebuffer) glDeleteFramebuffers(1, &p.framebuffer);
  if (p.texture) glDeleteTextures(1, &p.texture);
  CountDeleted(2);
  p.framebuffer = p.texture = 0;
}

}  // namespace

ImageEffects::ImageEffects() {
  // A program that fails to build keeps id 0. Without the blur Blit falls back to copying; without
  // the copy Run does nothing.
  auto build = [](const char* fragment, const char* what) {
    Program p;
    p.id = BuildProgram(kVertex, fragment, what);
    if (!p.id) return p;
    p.picture = glGetUniformLocation(p.id, "_MainTex");
    p.texel = glGetUniformLocation(p.id, "uTexel");
    p.offsets = glGetUniformLocation(p.id, "_offsets");
    return p;
  };
  copy_ = build(kCopyFragment, "effect copy");
  blur_ = build(kBlurFragment, "Gaussian blur");
  // It holds no attributes, but the core profile refuses to draw without a vertex array bound.
  glGenVertexArrays(1, &vertexArray_);
  CountCreated(1);
}

ImageEffects::~ImageEffects() {
  for (auto& p : pictures_) Free(*p);
  for (const Program* p : {&copy_, &blur_})
    if (p->id) {
      glDeleteProgram(p->id);
      CountDeleted(1);
    }
  glDeleteVertexArrays(1, &vertexArray_);
  CountDeleted(1);
}

// Effects come in the order of the object's components, which is the order they are applied in.
// The pointers are borrowed and last only as long as the components.
std::vector<ImageEffect*> ImageEffects::Of(const Camera& camera) {
  std::vector<ImageEffect*> out;
  const GameObject* go = camera.gameObject();
  if (!go || !go->activeInHierarchy()) return out;
  for (const auto& c : go->components())
    if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && e->IsActiveAndEnabled()) out.push_back(e);
  return out;
}

bool ImageEffects::Run(const Camera& camera, unsigned framebuffer, int width, int height) {
  const std::vector<ImageEffect*> effects = Of(camera);
  if (effects.empty() || !copy_.id || width <= 0 || height <= 0) return false;
  // Borrowed before the binds below, because making a new picture binds its own frame buffer.
  EffectPicture* frame = GetTemporary(width, height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame->framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  bool changed = false;
  for (ImageEffect* e : effects) {
    // Its contents are whatever was there before, so an effect that returns true must have filled
    // it. If effects return what they borrow, two pictures take turns: A to B, then B to A.
    EffectPicture* next = GetTemporary(width, height);
    if (e->OnRenderImage(*this, frame, next)) {
      ReleaseTemporary(frame);
      frame = next;
      changed = true;
    } else {
      ReleaseTemporary(next);
    }
  }
  if (changed) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  ReleaseTemporary(frame);
  // The effects leave their own target and viewport set, so the caller's are put back here. Depth
  // test, blending and culling stay off after a Blit, and later drawing must turn on what it
  // needs.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  return changed;
}

EffectPicture* ImageEffects::GetTemporary(int width, int height) {
  // Sizes made by halving can reach 0, which GL cannot draw into.
  width = std::max(width, 1), height = std::max(height, 1);
  for (auto& p : pictures_)
    if (!p->lent && p->width == width && p->height == height) {
      p->lent = true;
      return p.get();
    }
  // Frees all pictures not on loan at once; lent ones stay, so the pool can grow past the limit.
  // The pictures sit behind unique_ptr, so pointers to lent ones survive the vector's moves.
  if (pictures_.size() >= kKeptPictures)
    std::erase_if(pictures_, [](const std::unique_ptr<EffectPicture>& p) {
      if (p->lent) return false;
      Free(*p);
      return true;
    });
  auto p = std::make_unique<EffectPicture>();
  p->width = width, p->height = height, p->lent = true;
  glGenTextures(1, &p->texture);
  glBindTexture(GL_TEXTURE_2D, p->texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There are no mipmaps, and the default minifying filter would make the texture unreadable
  // without them. Clamping keeps blur taps beyond the border on the edge pixels instead of the
  // opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &p->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, p->framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->texture, 0);
  CountCreated(2);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Warning("[GL] effect picture ", width, "x", height, " incomplete");
  pictures_.push_back(std::move(p));
  return pictures_.back().get();
}

// The picture must not be used after this: it may be lent again or freed by the next GetTemporary.
void ImageEffects::ReleaseTemporary(EffectPicture* picture) {
  if (picture) picture->lent = false;
}

void ImageEffects::Blit(EffectPicture* from, EffectPicture* to, const EffectMaterial* material) {
  // Reading a texture while drawing into it is undefined in GL, so `from` and `to` must differ.
  if (!from || !to || from == to) return;
  const bool blur = material && material->shader == EffectMaterial::kGaussianBlur && blur_.id;
  const Program& p = blur ? blur_ : copy_;
  if (!p.id) return;
  glBindFramebuffer(GL_FRAMEBUFFER, to->framebuffer);
  glViewport(0, 0, to->width, to->height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(p.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, from->texture);
  glUniform1i(p.picture, 0);
  // The size is that of the picture read, not the one drawn: on one 200 wide, an offset of 1 moves
  // each tap by 0.005.
  if (p.texel >= 0) glUniform2f(p.texel, 1.0f / static_cast<float>(from->width), 1.0f / static_cast<float>(from->height));
  if (p.offsets >= 0) {
    // Only the blur program has this uniform, and it is chosen only with a material, so `material`
    // is not null here.
    const EffectMaterial::Vector4 v = material->GetVector("_offsets");
    glUniform4f(p.offsets, v.x, v.y, v.z, v.w);
  }
  glBindVertexArray(vertexArray_);
  // The corners come from the vertex numbers alone: 0, 1 and 2 land at (-1, -1), (3, -1) and (-1,
  // 3) in clip space, a triangle that covers the whole picture with no diagonal seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++passes_;
}

}  // namespace quorin::engine::render::gl
