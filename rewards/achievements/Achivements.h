// The achievement area as a frame: the data holder and the pages with their buttons. The
// achievements carry no data yet; only the close buttons and the page's text setter act.
//
//   auto* page = AchivementUI::Build(parent);
//   page->SetAchivement("12 achievements");
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class AchivementMan : public RootManager {
 public:
  static constexpr int kSlot = 56;
  static void Install();
  // Reads nothing yet.
  void ParseAchivement(const nlohmann::json&) {}
};

class AchivementKindReward : public engine::Component {
 public:
  engine::ui::Text* achivementKindDes = nullptr;
  engine::ui::Text* achivementKindCondition = nullptr;
  engine::ui::Slider* achivementKindSlider = nullptr;
  engine::ui::Text* achivementKindFinishCnt = nullptr;
  engine::ui::Image* infoCard = nullptr;
  engine::ui::Button* getBtn = nullptr;
  void OnGetBtnClick() {}
};

class AchivementItem : public engine::Component {
 public:
  engine::ui::Text* title = nullptr;
  engine::ui::Text* description = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Button* getBtn = nullptr;
  engine::ui::Slider* progress = nullptr;
  engine::ui::Image* stateImg = nullptr;
  void OnGetBtnClick() {}
};

class AchivementUI : public engine::Component {
 public:
  engine::ui::Button* getRewardBtn = nullptr;
  engine::ui::Button* RankBtn = nullptr;
  engine::ui::Button* allRewardBtn = nullptr;
  engine::ui::Text* achivementText = nullptr;
  engine::ui::Text* achicemetnNameText = nullptr;
  engine::ui::Text* levelUpTipTxt = nullptr;
  AchivementKindReward* achivementKindReward = nullptr;
  engine::GameObject* achivementListParent = nullptr;
  AchivementItem* itemTemplate = nullptr;

  static AchivementUI* Build(engine::GameObject* parent);
  void SetAchivement(const std::string& achivement);
  void OnGetRewardClick() {}
  void OnAllRewardClick() {}
  void OnRankClick() {}
};

// A panel with a close button that hides it (rank panel, reward pop-up, reward page, cups).
class AchivementClosable : public engine::Component {
 public:
  engine::ui::Button* closeBtn = nullptr;
  // `name` is the panel's object name; the close button hides it.
  static AchivementClosable* Build(engine::GameObject* parent, const std::string& name);
  void SetData() {}
};

}  // namespace quorin
