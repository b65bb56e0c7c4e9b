/*
 * Hooks a payment function into the simulated main activity and steers it by a script kept under
 * one mutex. A payment records its arguments, copies the outcome and sends it once the lock is
 * released. Install resets the script before it sets the hook, so the first payment meets a fresh
 * script.
 */
#include "engine/plugins/pay/SimEventOrderPay.h"

#include <mutex>
#include <stdexcept>

#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/activity/SimMainActivity.h"

namespace quorin::engine {
namespace {

struct Script {
  std::mutex mu;
  std::optional<std::string> outcome{std::in_place, 1, '0'};
  bool failing = false;
  std::vector<std::vector<std::string>> orders;
};

Script& S() {
  static Script s;
  return s;
}

std::string Pay(const PluginArgs& args) {
  std::optional<std::string> outcome;
  {
    std::lock_guard lock(S().mu);
    // Thrown before the order is recorded, so a failing call does not show up in Orders.
    if (S().failing) throw std::runtime_error("no payment bridge");
    std::vector<std::string> texts;
    for (const auto& a : args) {
      const auto* t = std::get_if<std::string>(&a);
      // An argument that is no text becomes an empty one, so the later ones keep their positions.
      texts.push_back(t ? *t : std::string());
    }
    S().orders.push_back(std::move(texts));
    outcome = S().outcome;
  }
  if (outcome) SendMessageToObject(SimEventOrderPay::kReceiver, SimEventOrderPay::kMethod, *outcome);
  return "1";
}

}  // namespace

void SimEventOrderPay::Install() {
  {
    std::lock_guard lock(S().mu);
    S().outcome.emplace(1, '0');
    S().failing = false;
    S().orders.clear();
  }
  if (!PluginRegistry::Has(SimMainActivity::kClassName)) SimMainActivity::Install();
  SimMainActivity::weChatPay = Pay;
}

// The activity itself stays installed, and the recorded orders stay readable.
void SimEventOrderPay::Uninstall() { SimMainActivity::weChatPay = nullptr; }

void SimEventOrderPay::SetOutcome(std::optional<std::string> outcome) {
  std::lock_guard lock(S().mu);
  S().outcome = std::move(outcome);
}

void SimEventOrderPay::SetFailing(bool failing) {
  std::lock_guard lock(S().mu);
  S().failing = failing;
}

std::vector<std::vector<std::string>> SimEventOrderPay::Orders() {
  std::lock_guard lock(S().mu);
  return S().orders;
}

}  // namespace quorin::engine
