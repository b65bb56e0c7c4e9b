/*
 * Hands an event order to the payment app through a plugin object and brings its outcome back to
 * the caller. AppWechatPay raises the overlay, keeps one callback and starts the app; the platform
 * later sends a message that ends in Outcome, which lowers the overlay and runs the callback.
 */
#include "rewards/pay/PayManager.h"

#include "engine/Log.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "rewards/RewardTexts.h"
#include "shell/GameController.h"

namespace quorin {

PayManager* PayManager::manager = nullptr;

PayManager* PayManager::Create() {
  if (manager) return manager;
  auto go = engine::GameObject::Create("PayManager");
  go->DontDestroyOnLoad();
  return go->AddComponent<PayManager>();
}

void PayManager::Awake() {
  // A second instance leaves before registering the message handlers, so an outcome is handled
  // once.
  if (manager && manager != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  manager = this;
  On("AndroidToApp", [this](const std::string& s) { AndroidToApp(s); });
  On("IosToApp", [this](const std::string& s) { IosToApp(s); });
}

void PayManager::Start() {
  if (!jo) jo = std::make_unique<engine::PluginObject>(kActivityClass);
}

void PayManager::OnDestroy() {
  if (manager == this) manager = nullptr;
}

void PayManager::AppWechatPay(const std::string& prepayid, const std::string& package, const std::string& noncestr,
                              int64_t timestamp, const std::string& sign, const std::string& appid,
                              const std::string& partnerid, std::function<void(const std::string&)> callback) {
  api::ApiCall::ShowOverlay();
  eventOrderCallback = std::move(callback);
  payType = PayType::EventOrder;
  // Covers a payment made before Start has run.
  if (!jo) jo = std::make_unique<engine::PluginObject>(kActivityClass);
  // Set before the call, so an outcome arriving during it is not overwritten afterwards.
  waiting = true;
  // A failed call answers "" (no activity, no payment bridge, or the bridge threw).
  std::string started = jo->Valid()
                            ? jo->CallString("WeChatPay", {prepayid, package, noncestr, std::to_string(timestamp), sign,
                                                           appid, partnerid})
                            : std::string();
  if (!started.empty()) {
    engine::Log::Info("[Pay] event order handed to the payment app");
    return;
  }
  engine::Log::Warning("[Pay] the payment app could not be started");
  waiting = false;
  // Nothing will answer: the overlay goes with the toast.
  api::ApiCall::HideOverlay();
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(RewardText::Get("Abnormal payment"));
}

void PayManager::Outcome(const std::string& state) {
  waiting = false;
  api::ApiCall::HideOverlay();
  if (payType != PayType::EventOrder) return;
  // Moved out and cleared before it runs: the callback may start another payment without losing
  // the new callback, and a repeated outcome finds nothing to call.
  auto cb = std::move(eventOrderCallback);
  eventOrderCallback = nullptr;
  if (cb) cb(state);
}

void PayManager::AndroidToApp(const std::string& state) {
  engine::Log::Info("[Pay] outcome ", state);
  Outcome(state);
}

void PayManager::IosToApp(const std::string& state) { Outcome(state); }

void PayManager::OnAppForeground() {
  // Only the overlay goes. `waiting` and the callback stay, so an outcome that arrives after the
  // return is still delivered.
  if (waiting) api::ApiCall::HideOverlay();
}

}  // namespace quorin
