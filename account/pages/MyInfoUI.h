// The rider's own area (UIPageType::MyInfoUI), opened from the home page's avatar: tab toggles
// over sub-pages — tab 0 the details card (DetailInfoUI), tab 1 the medals — with a red dot on
// the medals tab while new medals wait and only the first tab on a rower. On tab 0 the showroom
// camera turns under the rider's finger; back returns to the home page.
//
//   UIManager::instance->ShowPage(UIPageType::MyInfoUI, true);
//   page->toggles[1]->SetIsOn(true);   // the medals tab; the dot goes
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "shell/MessageHub.h"

namespace quorin {

class DetailInfoUI;

class MyInfoUI : public engine::Component {
 public:
  static MyInfoUI* Build(engine::GameObject* parent);

  engine::ui::Button* backBtn = nullptr;
  engine::ui::ToggleGroup* toggleGroup = nullptr;
  std::vector<engine::ui::Toggle*> toggles;
  std::vector<engine::GameObject*> pages;
  // The home scene's showroom rider beside the details on the first tab (its camera's picture).
  engine::ui::RawImage* showroomView = nullptr;
  static constexpr engine::Vector2 kShowroomPos{-600, 0}, kShowroomSize{600, 700};
  std::vector<engine::ui::Image*> togglesBg;
  std::vector<engine::ui::Text*> togglesText;
  InfoAnim* anim = nullptr;
  engine::ui::Image* medalRemindImg = nullptr;
  SubscriptionToken medalToken, achivementToken, uiToken;
  engine::GameObject* redNewAchivement = nullptr;
  int pageType = 0;
  DetailInfoUI* detailInfo = nullptr;

  // The showroom camera: its touch orbit on (tab 0) or off; a one-time reset of its angles.
  // Unset: no showroom in this run. `fillTab` lets a neighbour put its content (the medals) into
  // a tab's page when the page is made.
  struct Hooks {
    std::function<void(bool)> setOrbitFreeze;
    std::function<void()> resetOrbit;
    std::function<void(int tab, engine::GameObject* page)> fillTab;
  };
  static inline Hooks hooks;

  void showPage(int type);
  void SetTogglesColor(int type);
  void UpdateRemindState();
  // A rower sees only the first tab.
  void UpdateUI();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void FirstShow();
  void Back();
  bool shown_ = false;
};

}  // namespace quorin
