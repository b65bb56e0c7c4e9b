// The materials of the 3D world as the app sees them: a named material with texture slots
// ("_MainTex" and the like), shared by every mesh that draws with it, and the component that
// draws a mesh of a scene object with one shared material.
//
//   auto mat = std::make_shared<engine::WorldMaterial>("Ad_Arch");
//   mat->SetTexture("_MainTex", texture);
//   arch->AddComponent<engine::MeshRenderer>()->sharedMaterial = mat;
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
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

 private:
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
};

// Draws the object's mesh with `sharedMaterial`.
class MeshRenderer : public Component {
 public:
  std::shared_ptr<WorldMaterial> sharedMaterial;
};

}  // namespace quorin::engine
