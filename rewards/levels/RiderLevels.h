// Rider levels and the career hub: the level text of the rider's profile mapped to its index,
// number, language key and short label; the rider-level page that marks the rider's level among
// the four and explains how levels are granted, with its entrance animation; the career page
// that leads to the history, challenge, equipment, levels and event orders with reminder marks
// and the current challenge's progress; and the picture card cell.
//
//   int shown = RiderLevelsUI::GetRiderLevel("pro1") + 1;   // 3
//   std::string label = Util::GetPartRiderLevel("pro2");     // "Level 2"
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sequence.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace Util {
// The language text of the level's key ("QRN_19", "QRN_373", "QRN_16", "QRN_23", "QRN_20").
std::string GetRiderLevel(const std::string& level);
// The fixed English label: "Junior", "Intermediate", "Level 2", "Level 1" or "Pro".
std::string GetPartRiderLevel(const std::string& level);
// The language key of a level text (unknown texts: the lowest level's).
std::string RiderLevelKey(const std::string& level);
}  // namespace Util

class RiderLevelsItem : public engine::Component {
 public:
  engine::ui::Image* iconImage = nullptr;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* contentText = nullptr;
  std::array<std::string, 2> sprites{"RiderLevel/own", "RiderLevel/other"};
  void SetCurrentLevel(bool isLevel);
};

class RiderLevelsUI : public engine::Component {
 public:
  engine::ui::Button* submitButton = nullptr;
  std::vector<RiderLevelsItem*> riderLevelsItems;
  engine::ui::Text* dialogText = nullptr;
  engine::ui::Text* myLevel = nullptr;
  engine::ui::Button* closeButton = nullptr;
  engine::GameObject* dialogTextParent = nullptr;

  // 0..3 for "pro2" 1, "pro1" 2, "pro" 3, every other text 0 (exact, case-sensitive).
  static int GetRiderLevel(const std::string& level);
  // The page under `parent`; `withClose` adds the close button of the level canvas.
  static RiderLevelsUI* Build(engine::GameObject* parent, bool withClose = false);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnSubmit();

 private:
  void MarkRider();
  bool started_ = false;
};

class RiderLevelAnim : public engine::Component {
 public:
  engine::GameObject* leftTransform = nullptr;
  engine::GameObject* rightTransform = nullptr;
  engine::ui::Image* leftImg = nullptr;
  engine::ui::Image* rightImg = nullptr;
  float leftStartPosX = 0, rightStartPosX = 0, leftEndPosX = 0, rightEndPosX = 0;
  float offset = -764;
  float leftMoveTime = 0.2f, rightMoveTime = 0.3f, offTime = 0.1f;
  void Start() override;
  void OnEnable() override;

 private:
  void Play();
  bool ready_ = false;
  engine::ui::SequencePtr seq_;
};

class CareerUI : public engine::Component {
 public:
  // The home data request (default: the session's) and whether the history has files not yet
  // uploaded (default: the history store).
  struct Hooks {
    std::function<void(std::function<void()> arrived)> requestHome;
    std::function<bool()> haveNewUnUploadFile;
  };
  static inline Hooks hooks;

  engine::ui::Button* activitiesBtn = nullptr;
  engine::ui::Image* activitiesRemindImage = nullptr;
  engine::ui::Button* cyclingChallengeBtn = nullptr;
  engine::ui::Text* cyclingChallengeName = nullptr;
  engine::ui::Image* challengeRemindImage = nullptr;
  engine::ui::Image* challengeProgressbar = nullptr;
  engine::ui::Text* challengeProgressbarText = nullptr;
  engine::ui::Button* gearsBtn = nullptr;
  engine::ui::Button* riderLevelsBtn = nullptr;
  engine::ui::Button* myEventOrderBtn = nullptr;
  SubscriptionToken careerToken;

  static CareerUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDestroy() override;
  void Refresh();
  // Fills the page from the home data.
  void Fill();

 private:
  bool subscribed_ = false;
};

class InfoCardItem : public engine::Component {
 public:
  engine::GameObject* selectFlag = nullptr;
  engine::GameObject* usingFlag = nullptr;
  engine::GameObject* lockFlag = nullptr;
  engine::ui::Image* iconImage = nullptr;
  // Shows `icon`; the title and description are not shown by this cell.
  void SetInfo(const std::string& title, const std::string& description, const std::string& icon);
};

}  // namespace quorin
