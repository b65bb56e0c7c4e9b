// The rider's side of the health ecosystem on the maker's phones: the tile in the device
// overview (`EcologyTypeItem`: authorised? connected? live power) and the page it opens
// (`EcologyUI`): step 1 authorises the app in the health service or withdraws it, step 2
// connects the machine linked there or disconnects it, with a tutorial panel and the help page.
// At home the page is the page manager's "EcologyUI"; in a ride one object of the ride display.
//
//   auto* tile = EcologyTypeItem::Create(rows, {142, -24}, /*inRide=*/false);
//   tile->tipText->text;                  // "授权App" until the app is authorised
//   auto* page = EcologyUI::Build(parent, /*inRide=*/false);
//   page->loginBtn->Click();              // "点击授权": off to the health service
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "shell/MessageHub.h"
#include "foundation/UtilColor.h"

namespace quorin {

// Slides its target from the start mark to the end mark each time its object is shown.
class EcologyCourseDetailAnim : public engine::Component {
 public:
  engine::GameObject *startTF = nullptr, *endTF = nullptr, *target = nullptr;
  double time = 0.4;
  engine::ui::Ease ease = engine::ui::Ease::InCubic;
  engine::ui::TweenPtr sequence;

  void OnEnable() override;
  void OnDisable() override;
};

class EcologyUI : public engine::Component {
 public:
  // The in-ride page (the ride display's `ecologyUI`), nullptr outside a ride.
  static inline EcologyUI* inRide = nullptr;
  // Reports a button click (page "Ecology"); default: the log server.
  static inline std::function<void(const std::string& page, const std::string& button)> reportClick;
  // Opens an address in the system browser (http and https only); default: the shell's.
  static inline std::function<bool(const std::string& url)> openURL;

  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* loginBtn = nullptr;
  engine::ui::Text* loginLabel = nullptr;
  engine::GameObject* loginSignGO = nullptr;
  engine::ui::Button* connectBtn = nullptr;
  engine::ui::Text* connectLabel = nullptr;
  engine::GameObject *connectSignGO = nullptr, *connectLoadingGO = nullptr;
  engine::ui::Button *courseBtn = nullptr, *closeCourseBtn = nullptr, *courseDetailButton = nullptr;
  engine::GameObject* courseDetailTF = nullptr;
  engine::Color btnSuccColor{0.20f, 0.24f, 0.35f, 1}, textSuccColor{0.76f, 0.77f, 0.79f, 1};
  engine::Color btnFailColor{Util::AccentColor()}, textFailColor{1, 1, 1, 1};
  SubscriptionToken updateAuthToken, updateConnectToken;
  bool requestFreshAuthStatus = false;

  // The page (hidden) under `parent`.
  static EcologyUI* Build(engine::GameObject* parent, bool inRide);
  // Shows or hides the page the way its scene does (page manager at home, the object in a ride).
  static void ShowPage();
  static void HidePage();

  void Refresh();
  void OnClickLogin();
  void OnClickConnect();

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Report(const std::string& button);
  void RecheckResult();
  void SetStep(engine::ui::Button* btn, engine::ui::Text* label, bool done, const std::string& text);
  bool inRide_ = false;
  bool started_ = false;
};

class EcologyTypeItem : public engine::Component {
 public:
  engine::ui::Image *ecologyConnectBg = nullptr, *ecologyDisconnectBg = nullptr;
  engine::Color connectColor{0.0f, 0.66f, 0.83f, 1}, disconnectColor{0.76f, 0.77f, 0.79f, 1};
  engine::ui::Text *valueText = nullptr, *nameText = nullptr, *tipText = nullptr;
  engine::ui::Button* selfBtn = nullptr;
  engine::ui::Image* bg = nullptr;
  SubscriptionToken updateAuthToken, updateConnectToken;

  static EcologyTypeItem* Create(engine::GameObject* parent, engine::Vector2 pos, bool inRide);
  void Refresh();
  // True while the tile shows the machine as connected.
  bool Connected() const;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool started_ = false;
};

}  // namespace quorin
