// The finish page every ride mode ends on: by the ride's mode either another owner's mode panel
// (rowing, rower room race, explore, music class, music race) or the three cycling result pages
// (data, charts, pedalling analysis) in the swipe pager; around them the leave button, the
// picture share, the highlight video button and the generated-energy panel. The in-ride
// display makes it visible and calls Show when the ride's record upload has ended.
//
//   GameUIControl::makeResultPage = [](engine::GameObject* go) { return go->AddComponent<GameResultUI>(); };
//   ...
//   ui->ShowGameResult();          // visible (sound off, energy panel), then Show
//   page->completeBtn->Click();    // leaves the ride
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ride/hud/GameUIControl.h"

namespace quorin {

class GameResultDataUI;
class GameResultChartUI;
class GameResultAnalysisUI;
class ResultUIAnim;
class ElectricResultAnim;
class GameResultShareWith3rdUI;

class GameResultUI : public GameResultPage {
 public:
  enum class ResultType { Normal = 0, Music = 1, MusicMatch = 2 };

  // Other owners' parts of the page; unset hooks are skipped.
  struct Hooks {
    std::function<void()> postSurveyEvent;          // the ride-end event of the user survey
    std::function<int()> selfRank;                  // the rider's finish rank in a race
    std::function<bool()> musicFreeRideResults;     // the music free ride has class results
    // Fills a mode panel of another owner (the panel object is shown before).
    std::function<void(MatchType, engine::GameObject* panel)> showModePanel;
    std::function<void(int level)> startRecord;     // the highlight video
    std::function<void()> ecoShare;                 // the energy share card
    std::function<void(bool soundOn)> sound;        // master volume, road loop and voice chat
    std::function<void()> leave;                    // default: Util::ExitGame
    // Shares a written picture (default: the share sheet); `done` runs when the sheet closes.
    std::function<void(const std::string& file, std::function<void()> done)> shareImage;
  };
  static Hooks hooks;

  ResultType resultType = ResultType::Normal;
  engine::GameObject *musicResultUI = nullptr, *freeRowResultUI = nullptr, *unlimitSceneResultUI = nullptr,
                     *exploreResultUI = nullptr, *musicMatchResultUI = nullptr;
  engine::GameObject *exploreDataUI = nullptr, *explorePeopleUI = nullptr;
  GameResultDataUI* resultDataUI = nullptr;
  GameResultChartUI* resultChartUI = nullptr;
  GameResultAnalysisUI* resultAnalysisUI = nullptr;
  ResultUIAnim* resultUIAnim = nullptr;
  engine::ui::Toggle *showDataToggle = nullptr, *showChartToggle = nullptr, *showAnalysisToggle = nullptr;
  engine::ui::Button* completeBtn = nullptr;
  engine::GameObject* normalResultObj = nullptr;
  std::vector<engine::GameObject*> itemObjs;
  bool inited = false;
  engine::GameObject* normalResultUIBg = nullptr;
  // The backdrop over the ride (the default result background).
  engine::ui::Image* gameResultBg = nullptr;
  bool duringShare = false;
  engine::ui::Button *shareBtn = nullptr, *generateRecBtn = nullptr;
  engine::GameObject *shareImg = nullptr, *shareImg2 = nullptr;
  // The outside-platform bars (bottom, top): the mode shows one.
  GameResultShareWith3rdUI *shareWith3Rd = nullptr, *shareWith3RdTop = nullptr;
  // Energy panel.
  engine::GameObject *electricEnergyObj = nullptr, *unuesdElectricEnergyObj = nullptr;
  engine::ui::Text *electricEnergyText = nullptr, *co2Text = nullptr, *treeText = nullptr, *treeTextUnit = nullptr,
                   *treeTextUnit2 = nullptr, *unusedElectricEnergyText = nullptr;
  engine::ui::Button *closeElectricEnerGyButton = nullptr, *closeUnuedEnergyButton = nullptr;
  ElectricResultAnim* electricResultAnim = nullptr;
  bool isElectricStatus = false;
  std::string uploadKey;
  int initRuns = 0;  // times the one-time set-up ran (once per scene)

  // Builds the page's objects (once); the page may be built while its object is hidden, so
  // that the result replies can reach its pages before it first shows.
  void Build();
  void Awake() override { Build(); }
  void OnEnable() override;
  void Show() override;
  void Init();
  // The uploaded record's key for the share bars.
  void SetUploadKey(const std::string& key);
  bool GenerateRecShowState() const;
  void ShareImage();
  void StartTakeScreenshot();
  // The shared picture's rectangle: the result card, in screen pixels from the top-left.
  engine::Rect CaptureRect() const;
  void GenerateRec();

 private:
  void PerShow();
  MatchType Mode() const;
  bool built_ = false;
};

}  // namespace quorin
