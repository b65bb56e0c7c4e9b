// The drawable base of Text and Image: a colour, whether raycasts hit it, and an optional
// material with float properties (shader inputs such as a progress fill).
//
//   image->color = {1, 0, 0, 0.5f};
//   image->raycastTarget = false;              // clicks pass through to what is below
//   image->Material().SetFloat("_Progress", 0.4f);
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::ui {

class RectTransform;

// Named float properties of a drawable; copies are independent.
class Material {
 public:
  std::string name;
  void SetFloat(const std::string& key, float v) { floats_[key] = v; }
  // The property, or `fallback` when never set.
  float GetFloat(const std::string& key, float fallback = 0) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
  }
  bool HasProperty(const std::string& key) const { return floats_.count(key) > 0; }

 private:
  std::map<std::string, float> floats_;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // The object's rectangle (added when missing).
  RectTransform* rectTransform() const;
  // The material; shared by copies of the pointer until SetMaterial gives a private one.
  Material& GetMaterial();
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  std::shared_ptr<Material> SharedMaterial() const { return material_; }
  // Alpha of the colour times every canvas group above: what the rider sees.
  float VisibleAlpha() const;
  // True when drawn: enabled, active in the hierarchy, visible alpha above 0.
  bool IsVisible() const;
  void SetAlpha(float a) { color.a = a; }

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace quorin::engine::ui
