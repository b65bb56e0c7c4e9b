// Accounts at the equipment makers Decathlon and Merach, on the outside-accounts page beside the
// Strava binding: linking opens the maker's page in the system browser and reads the riding
// profile again afterwards, unlinking asks first; right after a link Decathlon uploads the ride
// record it was given and Merach the first ride recorded on a Merach machine while no account
// was linked.
//
//   auto* decathlon = DecathlonConnect::Build(page, {0, -320});
//   decathlon->SetTargetFileKey("rec-key");     // uploaded once the link exists
//   auto* merach = MerachConnect::Build(page, {0, -420});
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class DecathlonConnect : public engine::Component {
 public:
  engine::ui::Button *blindBtn = nullptr, *unBlindBtn = nullptr;
  engine::ui::Image *connectedImage = nullptr, *blindBtnImage = nullptr;
  engine::ui::Text* blindText = nullptr;
  bool inited = false;
  std::string targetKey;
  int uploadsSent = 0;  // upload requests sent by this component

  static DecathlonConnect* Build(engine::GameObject* parent, engine::Vector2 pos);
  void SetTargetFileKey(const std::string& key) { targetKey = key; }
  // Uploads the record in `targetKey` to the linked account (nothing when empty).
  void UploadLateastActivity();

  void Update() override;
  void OnDisable() override;

 private:
  void Wire();
  void OnLink();
  void OnUnlink();
};

class MerachConnect : public engine::Component {
 public:
  engine::ui::Button *bindBtn = nullptr, *unBindBtn = nullptr;
  engine::ui::Image* connectedImage = nullptr;
  bool inited = false;
  int comeInState = 0;  // the link state when the component was made; 1 once a link is seen

  static MerachConnect* Build(engine::GameObject* parent, engine::Vector2 pos);
  // Shows the link state; the first link seen uploads the waiting first record.
  void UpdateUI();

  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Wire();
  void Reload();
  void OnLink();
  void OnUnlink();
};

}  // namespace quorin
