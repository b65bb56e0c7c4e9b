// RowerTrainingUI: the in-ride display of a rowing class, on top of the free rowing screen: the
// class start (the first step's card for 4 s, a count of 3 and "GO", or at once for a class
// resumed), the current and target stroke rate, the step's posture, time left and progress, the
// resistance band of the step's target power (and its level sent to the rowing machine once per
// step and again after every reconnection), score and streak, the next step's card and a count
// of 4 six seconds before each step change, coaching alerts after every scored stroke, timed
// coach tips with their audio, music paused while the rower rests, and the pause panel.
// RowerWorkoutLeftUI lists the class's steps (RowerStepItem rows) and follows the current one.
//
//   auto* screen = RowerTrainingUI::Build(displayObject);   // on "GameUI/RowerTrainingUI"
//   screen->driver = BikeManager::manager;  screen->countDown = countDown;
//   screen->links.playMusic = [] { ... };   // the class music (the app links it)
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "rowing/solo/FreeRowerGameUI.h"
#include "shell/MessageHub.h"
#include "foundation/UtilColor.h"

namespace quorin {

class CountDownAnim;
class GamePauseUI;
struct WorkoutStep;

class RowerStepItem : public engine::Component {
 public:
  static RowerStepItem* Create(engine::GameObject* parent);
  engine::ui::Image *backgroundImage = nullptr, *ftpColorImage = nullptr;
  engine::ui::Text *strokeRateText = nullptr, *typeText = nullptr;
  const WorkoutStep* selfStep = nullptr;
  engine::Color normalBgColor{0.1f, 0.1f, 0.1f, 0.6f}, selectedBgColor{Util::AccentColor()},
      normalstrokrRateColor{1, 1, 1, 1}, normaltypeColor{0.75f, 0.77f, 0.79f, 1}, selectedTextColor{1, 1, 1, 1};
  int normalFont = 18, selectFont = 22;
  bool selected = false;

  void SetContent(const WorkoutStep& step);
  void SetSelected(bool selected);
};

class RowerWorkoutLeftUI : public engine::Component {
 public:
  static RowerWorkoutLeftUI* Create(engine::GameObject* parent);
  engine::ui::Text* curStepText = nullptr;
  engine::GameObject* detailParent = nullptr;
  engine::ui::ScrollRect* leftDetailScrollRect = nullptr;
  float maxHeight = 172;
  float preferredHeight = 0;  // the list's preferred height (at most maxHeight)
  std::vector<RowerStepItem*> detailItemList;
  bool findPos = false;
  int StepIndex = 0;
  bool built = false;
  BikeManager* driver = nullptr;

  // The scroll view's vertical position that shows row `index`.
  float ScrollPositionFor(int index) const;
  void Update() override;

 private:
  void BuildRows();
  int framesWaited_ = -1;
};

class RowerTrainingUI : public FreeRowerGameUI {
 public:
  static RowerTrainingUI* Build(engine::GameObject* go);

  enum class AlertType { Amazing = 0, Perfect = 1, Cool = 2, Reduce = 3, Up = 4 };

  engine::ui::Text *curStrokeRateText = nullptr, *targetStrokeRateText = nullptr;
  engine::GameObject* strokeRateIconParent = nullptr;
  engine::ui::Image* strokeRateIcon = nullptr;
  std::string sps[2] = {"Image/RowFaster", "Image/RowSlower"};
  engine::ui::Text* typeText = nullptr;
  engine::ui::Button* typeQuestionButton = nullptr;
  engine::ui::Text* remainDurationText = nullptr;
  engine::ui::Slider* slider = nullptr;
  engine::ui::Text* resistanceText = nullptr;
  engine::ui::Text *scoreText = nullptr, *comboScoreText = nullptr;
  double ridingTime = 0;
  bool isInCountDown = false;
  std::vector<int> finishedList;
  int curTipIdx = -1;
  engine::GameObject* scrollAlert = nullptr;
  engine::ui::Text* alertText = nullptr;
  engine::GameObject *whiteRect = nullptr, *blackRect = nullptr;
  engine::ui::Image *whiteImage = nullptr, *blackImage = nullptr;
  SubscriptionToken token;
  const WorkoutStep* resistenceSendedStep = nullptr;
  AlertType preAlertType = AlertType::Amazing, alertType = AlertType::Amazing;
  int alertAnimations = 0, startAnimations = 0;  // change and first-opening animations played
  float alertTextScale = 1, whiteWidth = 0, blackWidth = 0;
  GamePauseUI* pausePage = nullptr;
  engine::GameObject* autoPauseGO = nullptr;
  RowerWorkoutLeftUI* leftUI = nullptr;
  CountDownAnim* countDown = nullptr;
  std::vector<int> levelsSent;  // every level sent to the rowing machine, in order
  bool classStarted = false;    // "GO" shown or resumed: scoring runs

  // The class's neighbours the app links (music, tips, the ride's state).
  struct Links {
    std::function<void(bool resumed)> initMusic;  // the class music placed (resumed: at its step)
    std::function<void()> playMusic, pauseMusic, unpauseMusic, stopMusic, checkVolume;
    std::function<bool()> musicPlaying;
    std::function<bool()> enterNextMusic;          // true: the new step has its own music
    std::function<int(float ridingTime)> initTip;  // the index before the first tip not yet due
    std::function<bool()> tipAudioReady;           // the next tip's audio is loaded
    std::function<void()> playTip;                 // advances to the next tip and plays it
    std::function<void(const std::string&, float)> scrollText;  // the in-ride scrolling banner
    std::function<bool()> sceneReady;              // the ride is handed over
    std::function<bool()> guideOpen;               // the new-rider guide panel is open
    std::function<bool()> rideEnded;               // the ride has ended
    std::function<void()> storeManifest;           // the record manifest at each step change
    std::function<void()> quitRide;                // the pause panel's stop
    std::function<void(const std::string& title, const std::string& text)> showIntroduction;
    std::function<void()> onStarted;               // the class runs ("GO", or at once when resumed)
  };
  Links links;

  void InitGame();
  void ResetIndex();
  void InitCommon();
  void CheckCountDown();
  void SetAutoPause();
  void CheckStepEndAndFinish();
  void CheckSendRowerResistance();
  float GetTargetPower(const WorkoutStep& step) const;
  void ShowTipOffset();
  void UpdateUI();
  void UpdateFinishedList();
  bool IsPlayedAnim() const;
  void UpdataAlert(int current, int target);
  void PlayStartAlertAnim();
  void PlayAlertAnim();
  void ResetTween();
  void PauseFunc();
  // Scores a stroke of the own boat (each new stroke, or the stroke rate falling to 0).
  void ScoreStroke();

  void Awake() override;
  void OnDestroy() override;

 protected:
  void SetUp() override;
  void Tick() override;

 private:
  void BeginClass();
  bool ranClass_ = false;  // set up in a rowing class
  int lastStrokeCount_ = -1;
  float lastStrokeRate_ = 0;
  int alertGeneration_ = 0;
};

}  // namespace quorin
