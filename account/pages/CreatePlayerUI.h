// The player-creation page (UIPageType::CreatePlayer): the first-run profile of a signed-in
// rider. Its one step is the personal info form, with the appearance panels beside it; completing
// it checks the nickname with the server, sends the profile with the skin and starter bike chosen
// (by default skin 5 and the first starter bike of the chosen sex),
// refreshes the rider's record and lands on the home page. An unverified rider gets the
// real-name page on top.
//
//   UIManager::instance->ShowPage(UIPageType::CreatePlayer);
//   page->nextBtn->Click();   // once the step is complete
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/pages/PersonalInfoUI.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class CreatePlayerUI : public engine::Component {
 public:
  static CreatePlayerUI* Build(engine::GameObject* parent);

  engine::GameObject* createPlayerTips = nullptr;
  engine::ui::Button* tipsGoBtn = nullptr;
  engine::ui::Text* pageNameText = nullptr;
  engine::ui::Button *nextBtn = nullptr, *preBtn = nullptr;
  std::vector<engine::GameObject*> pagesList;
  engine::GameObject* playerImage = nullptr;
  // The home scene's showroom rider the form stands in front of (the picture of its camera).
  engine::ui::RawImage* showroomView = nullptr;
  static constexpr engine::Vector2 kShowroomPos{-680, 0}, kShowroomSize{440, 680};
  std::vector<JsonDataInterface*> interfacesList;
  // The page's appearance panels beside the step (their data follows the step's and the page's).
  std::vector<JsonDataInterface*> panelsList;
  int currentPage = 0;
  std::array<std::string, 2> pagesName = {
      "Accurate information will be the basis of your scientific training",
      "Two steps to set up an image spokesman for a healthy life"};
  std::array<std::string, 3> eidsMan = {"E10001", "E10002", "E10003"};
  std::array<std::string, 3> eidsWoman = {"E10011", "E10012", "E10013"};

  // The showroom (unset: skipped): the camera preset of the creation, and the home pose after it.
  struct Hooks {
    std::function<void()> setPlayerCamera;
    std::function<void()> homePose;
    // Builds the page's appearance panels under the step (skin colour and starter bike of the
    // showroom rider); none: the page sends the default skin and the first starter bike.
    std::function<std::vector<JsonDataInterface*>(engine::GameObject* step)> buildPanels;
  };
  static inline Hooks hooks;

  void ShowPage(int index);
  void GenerateDataEx(nlohmann::ordered_json& writer) const;
  // The completion body of what the step shows.
  std::string CompletionBody();
  void FinishCreatePlayerNow();

  void Awake() override;
  void Update() override;

 private:
  void OnComplete();
};

}  // namespace quorin
