// The rider's details card on the my-info page: nickname, gender, follow, social and fans counts
// and the avatar, read again from the server each time it shows ("--" until the answer). From
// it the rider opens the avatar page, the body data page and the follow and fans lists.
//
//   card->modifyBtn->Click();   // the body data page
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"

namespace quorin {

class DetailInfoUI : public engine::Component {
 public:
  static DetailInfoUI* Build(engine::GameObject* parent);

  engine::ui::Button* avatarBtn = nullptr;
  engine::ui::Button* modifyBtn = nullptr;
  engine::ui::Image* genderImg = nullptr;
  engine::ui::Image* avatarImg = nullptr;
  engine::ui::Image* avatarRemindeImage = nullptr;
  engine::ui::Text *nameText = nullptr, *followNumText = nullptr, *followText = nullptr,
                   *socialNumText = nullptr, *fansNUMText = nullptr, *fansText = nullptr;
  // Index 0 for sex 0, index 1 for any other value.
  std::vector<std::string> genderSprites = {"Sprites/gender_female", "Sprites/gender_male"};
  SubscriptionToken avatarToken;
  engine::ui::Image* infoCardImg = nullptr;
  engine::ui::Button* editInfoBtn = nullptr;
  engine::GameObject* editInfoPanel = nullptr;
  std::vector<engine::ui::Button*> editInfoBtnList;
  // The follow and fans labels and counts take taps.
  engine::ui::Button *followBtn = nullptr, *fansBtn = nullptr;

  // Which list the rider's page opens on (0 follows, 1 fans); unset: the page opens as it is.
  struct Hooks {
    std::function<void(int index)> selectMyPageList;
  };
  static inline Hooks hooks;

  void InitInfo();
  void UpdateInfo();
  void EditInfoBtnClick(int index);
  void JumpToMypageFollow();
  void JumpToMypageFans();

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Refresh();
  bool started_ = false;
};

}  // namespace quorin
