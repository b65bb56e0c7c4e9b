// The root's managers, built in one fixed order. Each subsystem installs the factory of its
// manager in its slot at start-up (before the root is created); the root builds the installed
// ones in slot order and owns them for the whole run.
//
//   ManagerSlots::Install(26, "slopeTransMan", [] { return std::make_unique<SlopeTransMan>(); });
//   auto* stm = GameController::manager->Get<SlopeTransMan>();
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

// Base of every manager the root owns.
class RootManager {
 public:
  virtual ~RootManager() = default;
};

class ManagerSlots {
 public:
  using Factory = std::function<std::unique_ptr<RootManager>()>;
  struct Slot {
    int number;
    const char* field;
  };
  // The construction order of the root's managers.
  static const std::vector<Slot>& Order();
  // Installs the factory of slot `number`; false when the number or field is not in the order.
  static bool Install(int number, const std::string& field, Factory factory);
  static void Uninstall(int number);
  // Whether a factory is installed in slot `number`.
  static bool IsInstalled(int number);
  // Builds the installed managers in slot order.
  static std::vector<std::pair<int, std::unique_ptr<RootManager>>> BuildAll();
};

}  // namespace quorin
