// The simulated user-survey service: the vendor's SDK classes (its entry class with static
// "initializeSDK", "identify", "checkOpen", "open", "event", and the customer record with
// "setUid") and the app maker's helper class whose static "PostEvent" takes an event code and one
// attribute text. It records what it was given so tests can read it.
//
//   engine::SimSurvey::Install();
//   ... the app reports a ride ...
//   engine::SimSurvey::Attributes("riding_end");   // {"keyData":"game_type", "valueData":...}
//
// Main thread (as every plug-in call).
#pragma once

#include <string>
#include <vector>

namespace quorin::engine {

class SimSurvey {
 public:
  static constexpr const char* kSdkClass = "com.howxm.knowhow.sdk.api.Howxm";
  static constexpr const char* kCustomerClass = "com.howxm.knowhow.sdk.model.Customer";
  static constexpr const char* kHelperClass = "com.quorin.howxm.HowxmPlus";

  struct Event {
    std::string code, attribute;
  };

  // Installs the three classes and forgets what was recorded.
  static void Install();
  static void Uninstall();

  // The application keys "initializeSDK" was called with, in order.
  static std::vector<std::string> InitKeys();
  // The user ids identified, in order.
  static std::vector<std::string> Identities();
  // Every attribute posted through the helper class, in order.
  static std::vector<Event> Events();
  // The attribute texts of one event code.
  static std::vector<std::string> Attributes(const std::string& code);
  static void Clear();
};

}  // namespace quorin::engine
