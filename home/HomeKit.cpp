/*
 * Builds the plain view objects of the home pages and gives them guarded access to the root
 * object, the device hub and the page manager. The builders stack on each other: each makes a
 * rectangle, adds its component and returns that component, and a button also gets a caption made
 * by the text builder. The accessors look the managers up on every call and keep no pointer, so
 * they work before a manager exists and after it is gone, falling back to a default or doing
 * nothing.
 */
#include "home/HomeKit.h"

#include "foundation/DialogKit.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/Log.h"
#include "shell/I18N.h"
#include "shell/Resources.h"

namespace quorin::HomeKit {

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size) {
  return DialogKit::MakeRect(parent, name, pos, size);
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& text, int fontSize) {
  auto* t = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  // Plain texts and images take no pointer hits, so a caption lying over a button does not swallow
  // its clicks.
  t->raycastTarget = false;
  return t;
}

engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color) {
  auto* img = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Image>();
  img->color = color;
  img->raycastTarget = false;
  return img;
}

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size, const std::string& label) {
  auto* go = MakeRect(parent, name, pos, size);
  // This image is added directly and not through MakeImage, which would switch off its
  // raycastTarget and leave the button without a surface to hit.
  auto* bg = go->AddComponent<engine::ui::Image>();
  bg->color = HexColor("#252935");
  auto* button = go->AddComponent<engine::ui::Button>();
  if (!label.empty()) {
    // The caption fills the button, centred, and shrinks (never breaking a word) to fit it.
    auto* caption = MakeText(go, "Text", {0, 0}, size, label, 18);
    caption->alignment = engine::ui::TextAnchor::MiddleCenter;
    caption->resizeTextForBestFit = true;
    caption->resizeTextMinSize = 10;
    caption->resizeTextMaxSize = 18;
  }
  return button;
}

engine::Color HexColor(const std::string& hex, float alpha) {
  // The fallback is plain White(), so `alpha` is not applied to malformed text.
  if (hex.size() != 7 || hex[0] != '#') return engine::Color::White();
  float c[3];
  for (int k = 0; k < 3; ++k) {
    int v = 0;
    // Channel k takes the two digits at 1 + 2k and 2 + 2k. For "#252935" the red digits 2 and 5
    // give 2 * 16 + 5 = 37, green gives 41 and blue 53, so red becomes 37 / 255, about 0.145.
    for (int i = 1 + 2 * k; i < 3 + 2 * k; ++i) {
      char ch = hex[static_cast<size_t>(i)];
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) return engine::Color::White();
      v = v * 16 + d;
    }
    c[k] = static_cast<float>(v) / 255.0f;
  }
  return {c[0], c[1], c[2], alpha};
}

MessageHub* Hub() { return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr; }

ConnectMode Machine() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }

DeviceFlywheel Flywheel() { return BLEBridge::manager ? BLEBridge::manager->deviceFlywheel : DeviceFlywheel::Empty; }

void SetMode(ConnectMode mode) {
  if (BLEBridge::manager) {
    BLEBridge::manager->SetMode(mode);
    return;
  }
  // The same per-rider key the hub saves under, so the choice is found once a hub exists. Without
  // a root object the uid part is empty.
  engine::KeyValueStore::Get().SetInt("SportTypeMode" + Uid(), static_cast<int>(mode));
}

void SetFlywheelDirect(DeviceFlywheel f) {
  if (BLEBridge::manager) BLEBridge::manager->deviceFlywheel = f;
}

bool IsGuest() {
  auto* gc = GameController::manager;
  // The test against 0 keeps an unset user id from matching a guest id that is unset too.
  return gc && gc->bGuestLogined && gc->userInfo.id != 0 && gc->userInfo.id == gc->guestUid;
}

std::string Uid() { return GameController::manager ? std::to_string(GameController::manager->userInfo.id) : ""; }

void ShowPage(UIPageType type, bool closeOther) {
  auto* ui = UIManager::instance;
  if (!ui) return;
  // A page the app does not have yet must not leave the rider before an empty screen.
  if (closeOther && !ui->GetPage(type) && !Resources::HasTemplate(ui->GetPageUrlByType(type))) {
    engine::Log::Warning("[Home] no page ", UIPageTypeName(type), "; the pages in front stay");
    closeOther = false;
  }
  ui->ShowPage(type, closeOther);
}

std::string Text(const std::string& key) {
  std::string t = I18N::GetText(key);
  return t.empty() ? key : t;
}

}  // namespace quorin::HomeKit
