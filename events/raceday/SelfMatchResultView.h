// SelfMatchResultView: the rider's own result of an event race in the in-ride display. Right
// after the finish a top strip shows the own rank and race time; then the rank panel (minimalist
// display) or the podium follows, in front of which a data card slides in with avatar, name,
// rank, time, watts per kilogram, distance, climb and calories, and buttons to leave, open the
// rank list or go back to watching.
//
//   auto* view = SelfMatchResultView::Build(displayObject);
//   view->ShowMyTopRank();           // after the own result was sent
//   view->ShowMyData();              // in front of the podium
//
// Main thread only; built with the in-ride display of an event race.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/raceday/MatchRankMan.h"
#include "records/upload/RideResultText.h"

namespace quorin {

class MatchRankResult;

using MatchResultData = RideResultText::MatchResultData;

class SelfMatchResultView : public engine::Component {
 public:
  static SelfMatchResultView* instance;
  static constexpr float kCardRowShift = 300;

  // Neighbours; absent ones use the root, the event store and the in-ride display.
  struct Hooks {
    std::function<bool()> minimalist;       // the display's minimalist state
    std::function<bool()> inObserverMode;
    std::function<bool()> podiumActive;     // the podium scene object stands and is shown
    std::function<void()> showPodium;       // the finish camera's delayed podium
    // Fetches the event ranks into the rank store, then `done` (nothing on failure).
    std::function<void(std::function<void()> done)> fetchRanks;
    std::function<int64_t()> currentEventId;  // the race ridden (its summary is read)
    std::function<void()> quitRide;
    std::function<void()> hideOtherLayers;
    std::function<void()> viewGame;          // view 1 and the podium closed
  };
  static inline Hooks hooks;

  engine::GameObject *topGo = nullptr, *dataGo = nullptr, *buttonsGo = nullptr;
  engine::ui::Text *topRank = nullptr, *topTime = nullptr;
  engine::ui::Text *rank = nullptr, *score = nullptr, *nickname = nullptr, *distance = nullptr,
                   *climb = nullptr, *calorie = nullptr, *wkg = nullptr;
  engine::ui::Image* avatar = nullptr;
  engine::ui::Button *exitBtn = nullptr, *rankBtn = nullptr, *viewGameBtn = nullptr;
  std::vector<engine::GameObject*> moveItems;
  std::vector<float> localXArray;
  int selfRank = 0;
  std::optional<MatchRankInfo> selfMatchRankInfo;
  bool initData = false;
  bool aniBts = false;

  static SelfMatchResultView* Build(engine::GameObject* parent);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  void ShowMyTopRank();
  // 1 top strip, 2 data card, any other value nothing.
  void Show(int type);
  void SetContentTopRank();
  void ShowMyData();
  void SetContentMyData();
  void InitMyData();
  void AniChilds();

  // The race time line: "Results" and the time as "h:m:s.c"; "--" without an own entry.
  std::string TimeLine() const;
  // The summary kept for `eventId`; none when the store holds another race's or nothing.
  static std::optional<MatchResultData> ReadSummary(int64_t eventId);

 private:
  // Sets the rank panel's podium close callback once the panel exists.
  void LinkRankPanel();
  MatchRankResult* linkedPanel_ = nullptr;
  void ShowRanksThenHide();
  void ApplyButtons();
  int generation_ = 0, aniGeneration_ = 0;
};

}  // namespace quorin
