// The quick-login page: greets the remembered rider (or the guest), shows the chosen real-time
// node, opens the node list, and its start button signs in with the saved token (or this run's
// password) and enters the home scene.
//
//   auto* quick = QuickLoginUI::Create(content);
//   quick->startBtn->Click();
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"

namespace quorin {

class ServerItem;

class QuickLoginUI : public engine::Component {
 public:
  static QuickLoginUI* Create(engine::GameObject* parent);

  engine::ui::Text* welcomeText = nullptr;
  engine::ui::Text* serverText = nullptr;
  // The chosen node in the node panel's row look (name, delay dot, selected look).
  ServerItem* serverItem = nullptr;
  engine::ui::Button* startBtn = nullptr;
  engine::ui::Button* serverBtn = nullptr;

  void Awake() override;
  void OnDestroy() override;
  // Redraws the greeting and the current node.
  void FreshView();
  // The greeting's name: the guest's made-up name, else the remembered nickname (a server-made
  // "qx…" name shows the app's name).
  static std::string Greeting();

 private:
  int freshId_ = 0;
  SubscriptionToken nickToken_;
};

}  // namespace quorin
