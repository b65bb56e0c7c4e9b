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
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/render/RenderTexture.h"
#include "results/finish/FinishEvaluation.h"
#include "ride/hud/GameUIControl.h"
#include "shell/MessageHub.h"
#include "shell/UserInfo.h"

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
    // Fills a mode panel of another owner (the panel object is shown before); unset, the panel
    // shows the ride's plain summary.
    std::function<void(MatchType, engine::GameObject* panel)> showModePanel;
    std::function<void(int level)> startRecord;     // the highlight video
    // Prepares the finish replay (the race's bikes back at their first saved states).
    std::function<void()> prepareReplay;
    std::function<void()> ecoShare;                 // the energy share card
    std::function<void(bool soundOn)> sound;        // master volume, road loop and voice chat
    std::function<void()> leave;                    // default: Util::ExitGame
    // The rower room race's own picture share (its result section's screenshot).
    std::function<void(GameResultUI& page)> rowerRoomShare;
    // Shares a written picture (default: the share sheet); `done` runs when the sheet closes.
    std::function<void(const std::string& file, std::function<void()> done)> shareImage;
    // The sponsor's result background address and link ("" none: the default background, no
    // link button); links open in the system browser (default: Util::OpenURL).
    std::function<std::string()> sponsorImageUrl, sponsorLink;
    std::function<void(const std::string& url)> openUrl;
    // Loads a picture into the background; `done(true)` once it shows (default: the image cache).
    std::function<void(const std::string& url, engine::ui::Image* target, std::function<void(bool)> done)>
        downloadImage;
    // The pending ride satisfaction survey's record id ("" none) and its dialog.
    std::function<std::string()> surveyRecordId;
    std::function<void()> showSurvey;
    // The course evaluation pattern of the ride (none: no entry, also on a failed request).
    std::function<void(MatchType, std::function<void(std::optional<EvaluationInfo>)>)> requestEvaluation;
    // Opens the evaluation page from the finish page with the last result state.
    std::function<void(bool lastSuccess)> openEvaluation;
    // Fills the invitation card with one dimension (narrow, or wide with `resize`).
    std::function<void(engine::GameObject* card, const nlohmann::json& dimension, bool resize)> fillInvite;
    // Around the share picture: false before it is taken, true after (a mode panel hides what
    // the picture must not show).
    std::function<void(GameResultUI& page, bool finished)> aroundScreenshot;
    // Loads the home rider model (its figure and camera, drawn by the camera's own world) into
    // the ride scene; `done(false)` when it cannot be made (none: no rider picture).
    std::function<void(std::function<void(bool loaded)> done)> loadRiderModel;
  };
  static Hooks hooks;

  ResultType resultType = ResultType::Normal;
  engine::GameObject *musicResultUI = nullptr, *freeRowResultUI = nullptr, *unlimitSceneResultUI = nullptr,
                     *exploreResultUI = nullptr, *musicMatchResultUI = nullptr;
  engine::GameObject *exploreDataUI = nullptr, *explorePeopleUI = nullptr;
  GameResultDataUI* resultDataUI = nullptr;
  GameResultChartUI* resultChartUI = nullptr;
  GameResultAnalysisUI* resultAnalysisUI = nullptr;
  // The pager sits on the page itself: it slides the pages of every mode (the explore and music
  // pages too, outside the normal result's card) and catches swipes over any of them.
  ResultUIAnim* resultUIAnim = nullptr;
  engine::GameObject* pagesObj = nullptr;  // the normal result's clipped pages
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
  // The share button's image, and its picture once the ride made energy.
  engine::ui::Image* shareButtonImage = nullptr;
  std::string ecosprite = "Result/eco_share";
  std::string uploadKey;
  int initRuns = 0;  // times the one-time set-up ran (once per scene)
  // Sponsor: the link button, and whether a sponsor background was loaded.
  engine::ui::Button* adClickJumpBtn = nullptr;
  bool isLoadedAdPage = false;
  // Course evaluation: the entry with its state text, the fold-out share group (picture and
  // highlight video behind one button) and the invitation card.
  engine::GameObject* evaluationObj = nullptr;
  engine::ui::Button* evaluationBtn = nullptr;
  engine::ui::Text* evaluationText = nullptr;
  engine::ui::Button *shareGroup = nullptr, *shareGroupImageButton = nullptr, *shareGroupRecButton = nullptr;
  engine::ui::Image* shareGroupArrow = nullptr;
  engine::GameObject *shareExpand = nullptr, *evaluationInvite = nullptr;
  bool ShowEvaluation = false;
  bool evaluationSuccess = false;
  int evaluationRequests = 0;
  // The rider's picture: its container (shown without a sponsor background), the raw images
  // that show the rider render, and the render target (made once the rider model is loaded).
  engine::GameObject* player = nullptr;
  std::vector<engine::ui::RawImage*> playerImages;
  std::shared_ptr<engine::render::RenderTexture> rendertexture;
  static constexpr int kRiderPictureSize = 1024;
  // Degrees the camera turns round the rider for a pixel of drag across the picture.
  static constexpr float kTurnPerPixel = 0.5f;

  // The finish page of the ride on show (none outside a ride or before the page is made).
  static GameResultUI* Current();
  // Builds the page's objects (once); the page may be built while its object is hidden, so
  // that the result replies can reach its pages before it first shows.
  void Build();
  void Awake() override { Build(); }
  void OnEnable() override;
  void OnDestroy() override;
  void Show() override;
  void Init();
  // The uploaded record's key for the share bars.
  void SetUploadKey(const std::string& key);
  bool GenerateRecShowState() const;
  void ShareImage();
  void StartTakeScreenshot();
  // The share button's look and label for the mode (set up once, when the page is made).
  void StyleShareButton();
  // The shared picture's rectangle: the result card, in screen pixels from the top-left.
  engine::Rect CaptureRect() const;
  void GenerateRec();
  // The buttons around the card while a picture is captured (false) and after (true).
  void HideBtnForShare(bool visible);
  // Asks for the course's evaluation pattern and shows the entry, share group and invitation.
  void RequestEvaluationTemplate();
  void ShareGroupListener();
  // Shows the rider render in `rawImage` (white, opaque) once the render target exists; waits
  // frame by frame while the page lives.
  void SetRenderTexture(engine::ui::RawImage* rawImage);
  // The rider model's load ended: once its figure exists, the whole body at 20 degrees, dressed
  // as the signed-in rider, drawn into the render target that every rider image shows.
  void OnLoaded(bool loaded);
  // Dresses the figure as `user`: the bike model of the rider's sex, the rower figure on a
  // rower, the worn pieces and the outfit as the rider shows it.
  static void SetUserInfo(const sync_messages::UserInfo& user);
  static std::shared_ptr<engine::render::RenderTexture> CreateRenderTexture();
  void SetRawImage(const std::shared_ptr<engine::render::RenderTexture>& texture);

 private:
  void PerShow();
  engine::Task<void> ShowRiderIn(std::weak_ptr<engine::GameObject> target, engine::ui::RawImage* rawImage);
  engine::Task<void> DressRider();
  void ApplyEvaluation(const std::optional<EvaluationInfo>& info);
  void SetArrow(bool unfolded);
  MatchType Mode() const;
  bool built_ = false;
  bool riderLoading_ = false;  // a load of the rider model is under way or has succeeded
  SubscriptionToken evaluationToken_;
};

}  // namespace quorin
