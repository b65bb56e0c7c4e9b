// The picture guides beside the step-driven guide: the one-shot home guide (any touch closes
// it), the three-page walkthrough of a first spin class and the guide result page shown on
// the home page after the first riding class. The "shown" keys are per rider ("--" unshown).
//
//   if (HomeGuideUI::ShowOnce(HomeGuideUI::kHomeKey, "hasShownHMGuide", uid, 0)) ...
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace quorin {

class HomeGuideUI : public engine::Component {
 public:
  static constexpr const char* kHomeKey = "hasShownHMGuide";
  static constexpr const char* kTeamKey = "hasShownTWGuide";
  std::vector<engine::GameObject*> steps;

  // Shows `steps[index]` alone; an index outside the list hides them all.
  void ShowStep(int index);
  void End();
  void Awake() override;
  void Update() override;

  // Whether the guide under `key` + uid has not been shown to this rider yet.
  static bool NotShown(const std::string& key, uint32_t uid);
  // Creates the overlay from "Guide/HomeGuide" (no parent) and shows step `index`; nullptr
  // when the template is missing.
  static HomeGuideUI* Open(int index);
  // Creates the overlay from "Guide/HomeGuide" and shows `index` when `key` + uid is unshown,
  // then writes `value` under the key. Returns the overlay, or nullptr when nothing was shown.
  static HomeGuideUI* ShowOnce(const std::string& key, const std::string& value, uint32_t uid,
                               int index);
  // Builds the overlay with `count` picture steps (the "Guide/HomeGuide" template).
  static std::shared_ptr<engine::GameObject> Build(engine::GameObject* parent, int count);
};

class NewRiderGuideUI : public engine::Component {
 public:
  static constexpr const char* kKey = "hasShownNRGuide";
  std::vector<engine::GameObject*> tips;
  engine::ui::Button *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr;
  // The walkthrough is open (other ride code holds back its prompts).
  static inline bool isInGuide = false;

  void StartGuide();
  void EndGuide();
  void OnEnable() override;
  void OnDestroy() override;
  static NewRiderGuideUI* Build(engine::GameObject* parent);

 private:
  bool started_ = false;
};

class GameGuideResultUI : public engine::Component {
 public:
  std::vector<engine::GameObject*> pages;
  // Shows page `index` alone; an index outside the pages changes nothing.
  void Show(int index);
  void Start() override;
};

}  // namespace quorin
