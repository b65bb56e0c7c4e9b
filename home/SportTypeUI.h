// The sport type page (UIPageType::SportType): the rider's first choice of machine (bicycle on a
// trainer, spinning bike, rower). Confirming saves the machine ("SportTypeMode" + uid, through
// the device hub, which unlinks the devices when it changed) and "hasSetSportTypeMode" + uid,
// writes the flywheel kind, closes the page with a home refresh and announces the change.
//
//   HomeKit::ShowPage(UIPageType::SportType);
//   page->rowerBtn->Click();  page->confirmButton->Click();
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/RideTypes.h"

namespace quorin {

class SportTypeUI : public engine::Component {
 public:
  static SportTypeUI* instance;
  engine::ui::Button *backButton = nullptr, *confirmButton = nullptr, *bikeBtn = nullptr, *spinBikeBtn = nullptr,
                     *rowerBtn = nullptr;
  engine::ui::Image *bikeBg = nullptr, *bikeIcon = nullptr, *spinBikeBg = nullptr, *spinBikeIcon = nullptr,
                    *rowerBg = nullptr, *rowerIcon = nullptr;
  std::string btnBg = "img_sport_selected";
  engine::GameObject* firstLoginNaviText = nullptr;
  ConnectMode _selectConnectMode = ConnectMode::Bicycle;
  bool picked = false;  // a machine was picked on this page object

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  // The machine's button (bicycle, spinning bike or rower).
  engine::ui::Button* ButtonOf(ConnectMode mode) const;

 private:
  void Pick(ConnectMode mode);
  void Confirm();
  void Look(ConnectMode mode, bool selected);
  bool wired_ = false;
};

}  // namespace quorin
