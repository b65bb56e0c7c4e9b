// Small helpers shared by the home pages: view builders (rectangles, texts, images, buttons),
// "#RRGGBB" colours, the root's message hub, the rider's machine and flywheel, whether the rider
// is the guest account, the per-rider key suffix, and opening a page through the page manager.
//
//   auto* btn = HomeKit::MakeButton(page, "startBtn", {0, -200}, {240, 60}, "START");
//   HomeKit::Publish(ChangeSportTypeMessage{});
//   HomeKit::ShowPage(UIPageType::Settings);
//
// Main thread only.
#pragma once

#include <string>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/GameController.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"
#include "shell/UIManager.h"

namespace quorin::HomeKit {

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size);
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& text = "", int fontSize = 20);
engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color = engine::Color::White());
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size, const std::string& label = "");

// The colour of "#RRGGBB" with `alpha` (white for text of another form).
engine::Color HexColor(const std::string& hex, float alpha = 1);

// The root's hub, or nullptr without a root object.
MessageHub* Hub();
template <typename T>
void Publish(const T& message) {
  if (auto* hub = Hub()) hub->Publish(message);
}

// The rider's machine (the bicycle without a device hub).
ConnectMode Machine();
// The device hub's flywheel kind (Empty without a device hub).
DeviceFlywheel Flywheel();
// Sets the machine through the device hub (saves "SportTypeMode" + uid, unlinks the devices on a
// change); without a hub the machine is only saved.
void SetMode(ConnectMode mode);
// Writes the flywheel kind directly (no refresh message).
void SetFlywheelDirect(DeviceFlywheel f);

// The signed-in rider is the guest account.
bool IsGuest();
// The rider's user id in decimal ("" without a root object).
std::string Uid();

// Shows the page through the page manager (nothing without one).
void ShowPage(UIPageType type, bool closeOther = false);

// The language text of `key`, or `key` itself when there is none.
std::string Text(const std::string& key);

}  // namespace quorin::HomeKit
