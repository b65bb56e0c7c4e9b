// The organiser page (page 17) and the organiser store it shares with the event pages: the
// organiser's logo, name, follower and like counts and description, a follow button and a like
// button that pauses 30 s after each like. The pause is kept per organiser across visits, counted
// with the real time spent away.
//
//   RuzoRMan::Get().ruzoR_id = 3;
//   UIManager::instance->ShowPage(UIPageType::RuzoRMainPage);
//   RuzoRMainPage::Instance->supportButton->Click();   // like; "+1" for 3 s; paused 30 s
//
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

struct RuzoRPageInfo {
  int oid = 0;
  std::string name, logo, followNum, socialNum;
  int isFollow = 0;
  std::string desc;
  // Reads the reply's data by member name; "" or why it cannot be read.
  static std::string Parse(const nlohmann::json& data, RuzoRPageInfo& out);
};

// What organiser pages share; lives as long as the app.
class RuzoRMan {
 public:
  static RuzoRMan& Get();
  using Clock = std::chrono::system_clock;
  int ruzoR_id = 0;
  std::optional<RuzoRPageInfo> ruzoRPageInfo;
  std::map<int, Clock::time_point> leavePageDateDicRuzoR;
  std::map<int, float> stayPageTimeDicRuzoR;
  int currentMatchId = 0;
  // The wall clock of the like pauses (tests set it).
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

class RuzoRMainPage : public engine::Component {
 public:
  static inline RuzoRMainPage* Instance = nullptr;
  static constexpr float kLikePause = 30, kMarkSeconds = 3;

  engine::ui::Button *backButton = nullptr, *followButton = nullptr, *supportButton = nullptr,
                     *cancelFollowButton = nullptr;
  engine::ui::Text *titleText = nullptr, *nameText = nullptr, *followNumText = nullptr,
                   *supportNumText = nullptr, *infoText = nullptr, *followTip = nullptr,
                   *supportTip = nullptr, *watchText = nullptr, *unWatchText = nullptr;
  engine::ui::Image* headImage = nullptr;
  engine::GameObject *followAddTip = nullptr, *supportAddTip = nullptr, *followObj = nullptr,
                     *cancelFollowObj = nullptr;
  bool isFollow = false;
  int currentRuzoRId = 0;
  bool isCanSupport = true;
  float timer = 0;

  static RuzoRMainPage* Build(engine::GameObject* parent);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void GetRuzoRInfo();
  void setContent();
  void SetSupportButtonEnable();
  void SetUserDefaultInfo();
  void OnFollowClick();
  void OnSupportClick();
  void OnBackButtonClick();

 private:
  void ShowMark(engine::GameObject* mark);
  bool built_ = false;
};

}  // namespace quorin
