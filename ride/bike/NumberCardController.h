// The race number card a bike carries in organised races: the controller on every bike loads the
// card model and hangs an instance under the bike with the rider's number on it; the model's
// resource writes the number into its text and the 3D world draws it as a plate on the rider's
// back, the number in black on white, read from behind.
//
//   auto* cards = bike->gameObject()->GetComponentInChildren<NumberCardController>();
//   cards->LoadNumberCard("102");     // nothing shown when the model cannot be loaded
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/render/WorldMaterial.h"
#include "engine/render/WorldView.h"
#include "shell/assets/AddressableManager.h"

namespace quorin {

// On the number card model: its bracket, the card and the card's text.
class NumberCardResource : public engine::Component {
 public:
  // Where the plate hangs on the bike (its middle over the rider's lower back) and its half size.
  static constexpr engine::Vector3 kPlateAt{0, 1.02f, -0.36f};
  static constexpr engine::Vector3 kPlateHalf{0.17f, 0.11f, 0.01f};
  engine::GameObject* bracket = nullptr;
  engine::GameObject* numberCard = nullptr;
  engine::TextMesh* textMesh = nullptr;

  // Builds the card model's parts under `parent`.
  static NumberCardResource* Make(engine::GameObject* parent);
  // Writes the number into the card's text.
  void SetContent(const std::string& text);
  // The plate's picture (the number on the card), made again when the text changes.
  std::shared_ptr<const engine::Texture2D> Picture();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::optional<int> source_;
  std::shared_ptr<engine::Texture2D> picture_;
  std::string pictured_;
};

class NumberCardController : public engine::Component {
 public:
  static constexpr const char* kCard = "RNC_BASIC_01";
  AddressableManager::AssetHandle handle;  // of the card model
  engine::GameObject* card = nullptr;      // the instance under the bike
  std::string text;
  bool loaded = false;
  // Hangs the number card with `number` on the bike; a failed load shows none.
  void LoadNumberCard(const std::string& number);
  void OnDestroy() override;
};

}  // namespace quorin
