// The materials of the 3D world as the app sees them: a named material with texture slots
// ("_MainTex" and the like), their offsets and number properties, shared by every mesh that
// draws with it; the component that draws a mesh of a scene object with one shared material and
// its own property block (values that override the shared material's for this mesh alone); a
// sprite shown in the world, and a text standing in the world.
//
//   auto mat = std::make_shared<engine::WorldMaterial>("Ad_Arch");
//   mat->SetTexture("_MainTex", texture);
//   arch->AddComponent<engine::MeshRenderer>()->sharedMaterial = mat;
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"

namespace quorin::engine {

class WorldMaterial {
 public:
  std::string name;
  WorldMaterial() = default;
  explicit WorldMaterial(std::string n) : name(std::move(n)) {}
  // Sets a slot (nullptr empties it).
  void SetTexture(const std::string& slot, std::shared_ptr<Texture2D> texture) { textures_[slot] = std::move(texture); }
  // The slot's texture, or nullptr.
  std::shared_ptr<Texture2D> GetTexture(const std::string& slot) const {
    auto it = textures_.find(slot);
    return it == textures_.end() ? nullptr : it->second;
  }
  // Where a slot's texture starts, in texture widths and heights ((0, 0) unless set).
  void SetTextureOffset(const std::string& slot, Vector2 offset) { offsets_[slot] = offset; }
  Vector2 GetTextureOffset(const std::string& slot) const {
    auto it = offsets_.find(slot);
    return it == offsets_.end() ? Vector2{0, 0} : it->second;
  }
  // A number property ("_Magnitude" and the like); none when never set.
  void SetFloat(const std::string& key, float v) { floats_[key] = v; }
  std::optional<float> GetFloat(const std::string& key) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? std::nullopt : std::optional(it->second);
  }

 private:
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
  std::map<std::string, Vector2> offsets_;
  std::map<std::string, float> floats_;
};

// Number properties of one mesh, over its shared material's.
class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& key, float v) { floats_[key] = v; }
  std::optional<float> GetFloat(const std::string& key) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? std::nullopt : std::optional(it->second);
  }
  bool empty() const { return floats_.empty(); }

 private:
  std::map<std::string, float> floats_;
};

// Draws the object's mesh with `sharedMaterial` (and its own `material` when one was made for it)
// while enabled.
class MeshRenderer : public Component {
 public:
  std::shared_ptr<WorldMaterial> sharedMaterial;
  // The mesh's own copy of the shared material, made on first use.
  std::shared_ptr<WorldMaterial> material() {
    if (!own_) own_ = std::make_shared<WorldMaterial>(sharedMaterial ? *sharedMaterial : WorldMaterial());
    return own_;
  }
  // The material drawn: its own copy once made, else the shared one.
  std::shared_ptr<WorldMaterial> drawnMaterial() const { return own_ ? own_ : sharedMaterial; }
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  const MaterialPropertyBlock& GetPropertyBlock() const { return block_; }
  // A property as drawn: the block's, else the material's.
  std::optional<float> DrawnFloat(const std::string& key) const {
    if (auto v = block_.GetFloat(key)) return v;
    auto m = drawnMaterial();
    return m ? m->GetFloat(key) : std::nullopt;
  }

 private:
  std::shared_ptr<WorldMaterial> own_;
  MaterialPropertyBlock block_;
};

// Shows one sprite (by name) in the world; an animation changes `sprite` over time.
class SpriteRenderer : public Component {
 public:
  std::string sprite;
};

// A text standing in the world (a number on a card).
class TextMesh : public Component {
 public:
  std::string text;
};

}  // namespace quorin::engine
