// The app for a person at the window: the local services' world with the simulated devices as
// the rider's legs, the launcher, login gate and login page (the person types the account), and
// from the home page every page by its own buttons, until the window closes. In a ride the keys
// change the simulated effort (RiderKeys); F1 shows them over the screen.
//
//   app::LocalServices services;
//   services.Start(&error);
//   int rc = app::PersonRun::Run(services, epochMs, std::cout);   // 0 once the window closed
//
// Main thread only.
#pragma once

#include <array>
#include <vector>
#include <cstdint>
#include <iosfwd>

#include "engine/GameObject.h"
#include "engine/ui/Input.h"

namespace quorin::app {

class LocalServices;

// The ride keys of a person: Up/Down the power by 10 W (with Shift 50 W), Left/Right the
// cadence by 5 rpm (and a rower's stroke rate by 1 a minute), PageUp/PageDown the heart rate by
// 5 bpm, while a ride is up and no text field has focus; F1 shows or hides the key list. While
// ERG holds a workout's target the power keys change nothing and a toast says so.
class RiderKeys : public engine::Component {
 public:
  void Update() override;
  // The toast's key (its text in the language tables) when ERG holds the target.
  static const char* ErgHoldsText();
  // The key list (shown by F1): each key with what it does, the table's keys of the ride table.
  struct HelpRow {
    const char* keys;
    const char* does;
  };
  static const std::vector<HelpRow>& HelpRows();
  bool helpShown() const { return help_ && help_->activeSelf(); }

 private:
  void ToggleHelp();
  void TellErgHolds();
  std::shared_ptr<engine::GameObject> help_;
  static constexpr size_t kKeys = static_cast<size_t>(engine::ui::KeyCode::Count);
  std::array<double, kKeys> heldSince_ = Filled(-1), nextRepeat_ = Filled(0);
  static constexpr std::array<double, kKeys> Filled(double v) {
    std::array<double, kKeys> a{};
    for (auto& x : a) x = v;
    return a;
  }
};

class PersonRun {
 public:
  // Runs the app until the window is closed or the back key's quit dialog is confirmed; a ride
  // still going then ends as its own quit dialog would (record kept, upload tried). Frames are
  // paced to the wall clock; the ride clock is `epochMs` at the start (0: the machine's UTC
  // then) and follows the loop's time. Returns the exit code.
  static int Run(LocalServices& services, int64_t epochMs, std::ostream& out);
  // Points the help centre's article at the local services' own help page (unless a setting
  // names another), so that a person reads it in the desktop's browser.
  static void UseLocalHelpArticle(LocalServices& services);
};

}  // namespace quorin::app
