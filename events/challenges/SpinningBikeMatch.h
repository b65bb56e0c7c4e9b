// The spinning-bike competition page (page 16): one competition ridden as a music class. It
// shows the competition (name, dates, riders signed up, description, cover, the class's cadence
// chart), the one action of its state (sign up on the competition's web page, enter the class,
// or a disabled label) and shares the competition's poster.
//
//   SpinningBikeMatch::jumpToCompetitionId = 42;
//   UIManager::instance->ShowPage(UIPageType::SpinningBikeMatch);   // loads 42 and its class
//   SpinningBikeMatch::Instance->goButton->Click();                  // status 2: the class ride
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

struct MusicWorkout;
struct Workout;

// The competition record (the reply mapped key by key; a missing key keeps the default).
struct Competition {
  std::string name, start_at, end_at;
  int32_t sign_num = 0;
  std::string content;
  int32_t status = 0;  // 0 sign-up open, 1 signed up, 2 open to enter, 3 ended, 4 sign-up not open
  int32_t permission = 0;
  std::string sign_link, poster;
  int32_t mwid = 0;
  std::string thumb, cover;

  // "" or why `j` is no competition object (then `out` is unchanged).
  static std::string FromJson(const nlohmann::json& j, Competition& out);
};

class SpinningBikeMatch : public engine::Component {
 public:
  static SpinningBikeMatch* Instance;
  // The competition to show (the campaign store's choice until it keeps it itself).
  static inline int32_t jumpToCompetitionId = 0;
  // The last competition loaded (the campaign store's `competiton`).
  static inline std::optional<Competition> competition;

  engine::ui::Button *backButton = nullptr, *shareButton = nullptr, *goButton = nullptr;
  engine::ui::Text *titleText = nullptr, *nameText = nullptr, *timeText = nullptr, *numText = nullptr,
                   *infoText = nullptr, *goText = nullptr;
  std::vector<engine::ui::Text*> chartTexts;
  engine::ui::Image *matchImage = nullptr, *chartImage = nullptr;
  std::shared_ptr<MusicWorkout> _musicWorkout;
  std::optional<Competition> _competition;
  int32_t status = -1;

  // Builds the page under `parent`; a second live page destroys itself (nullptr returned).
  static SpinningBikeMatch* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDestroy() override;

  void GetCompetitionData(bool handleApplyStatus);
  void HandleApplyState() { GetCompetitionData(true); }
  void GetStepData(int workoutId, bool isMusic);
  void setCompetitonInfo(const std::optional<Competition>& c);
  // The cadence axis: m − (m div 5)·i for all labels but the last.
  void SetChartText(const Workout& w);
  void ShowChartImage(const std::string& address);
  void OnButtonGoClick();
  void OnShareClick();
  void OnBackButtonClick();
  void ShowTipDialog();
  void EnterRoom();
  // The poster file in the rider's folder ("" when the poster gives no name).
  static std::string PosterPath(const std::string& posterUrl);

  // Hands a file to the share sheet (default: the platform's share of one picture).
  static inline std::function<void(const std::string& filePath)> shareFile;

 private:
  bool built_ = false, wired_ = false;
  uint64_t serial_ = 0;
};

}  // namespace quorin
