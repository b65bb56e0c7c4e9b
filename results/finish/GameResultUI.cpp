/*
 * Builds and runs the finish page of a ride. OnEnable builds the widgets once and refreshes sound,
 * highlight button and energy panel; Show picks the result panel by match type, has Init wire the
 * buttons on its first run and asks for the rating entry, whose answer can replace the share and
 * highlight buttons with one folding group. The rider is drawn by a coroutine into a render
 * texture that the page's pictures refer to by name. Sharing hides the controls, captures the
 * card's rectangle and restores them. Callbacks for model loading, rating, sponsor picture and
 * capture check a handle of the page before touching it.
 */
#include "results/finish/GameResultUI.h"

#include "engine/text/Texts.h"
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Task.h"
#include "home/previews/IndexPlayer.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/SceneryMotion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "home/previews/ScreenshortTool.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "shell/I18N.h"
#include "services/OutsideApps.h"
#include "net/http/Telemetry.h"
#include "net/session/SessionExit.h"
#include "results/finish/ElectricResultAnim.h"
#include "results/finish/GameResultAnalysisUI.h"
#include "results/finish/GameResultChartUI.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/finish/ModePanelSummary.h"
#include "results/finish/ResultLayout.h"
#include "ride/hud/panels/PanelKit.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"
#include "results/finish/ResultUIAnim.h"
#include "results/finish/ResultWidgets.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"
#include "shell/RideModeUtil.h"

namespace quorin {

// Static, so hooks can be set before a page exists and be reached from callbacks that hold no
// page.
GameResultUI::Hooks GameResultUI::hooks;

namespace {

using M = MatchType;

void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

// Asks the source on each call and falls back to a free ride when none is wired.
MatchType GameResultUI::Mode() const {
  auto& src = ResultSources::Get();
  return src.matchType ? src.matchType() : M::FreeRide;
}

// Has to run before PerShow, Show and Init, which use the widgets without null tests. Later calls
// return at once, so enabling the page again keeps the same objects.
void GameResultUI::Build() {
  if (built_) return;
  built_ = true;
  using ResultWidgets::MakeButton;
  using ResultWidgets::MakeObject;
  using ResultWidgets::MakeText;
  engine::GameObject* go = gameObject();
  // The backdrop over the ride comes first: everything else draws on it.
  gameResultBg = ResultWidgets::MakeImage(go, "GameResultBg");
  freeRowResultUI = MakeObject(go, "FreeRowResultUI");
  unlimitSceneResultUI = MakeObject(go, "UnlimitSceneResultUI");
  exploreResultUI = MakeObject(go, "ExploreResultUI");
  // The explore pages slide inside a window of the card's size.
  engine::GameObject* explorePages = MakeObject(exploreResultUI, "ExplorePages", {812, 500});
  exploreDataUI = MakeObject(explorePages, "DataUI", {812, 500});
  explorePeopleUI = MakeObject(explorePages, "PeopleUI", {812, 500});
  musicResultUI = MakeObject(go, "MusicResultUI");
  musicMatchResultUI = MakeObject(go, "MusicMatchResultUI");

  normalResultObj = MakeObject(go, "NormalResult", {812, 500});
  normalResultUIBg = MakeObject(normalResultObj, "NormalResultUIBg", {812, 500});
  auto* pager = pagesObj = MakeObject(normalResultObj, "Pages", {812, 500});
  resultUIAnim = go->AddComponent<ResultUIAnim>();
  // The pages side by side, one page width apart.
  const char* names[] = {"GameResultDataUI", "GameResultChartUI", "GameResultAnalysisUI"};
  engine::GameObject* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = MakeObject(pager, names[i], {812, 500});
    // Page i stands at 812 * i, that is at 0, 812 and 1624, inside a holder one page wide.
    pages[i]->transform().SetLocalPosition({812.0f * i, 0, 0});
    pages[i]->SetActive(false);  // each page starts (reads the ride) when first shown
  }
  resultDataUI = pages[0]->AddComponent<GameResultDataUI>();
  resultChartUI = pages[1]->AddComponent<GameResultChartUI>();
  resultAnalysisUI = pages[2]->AddComponent<GameResultAnalysisUI>();
  // Lets the analysis page switch the paging off and on without knowing the pager itself.
  resultAnalysisUI->enablePager = [this](bool on) { resultUIAnim->SetEnabled(on); };
  auto* indicator = MakeObject(normalResultObj, "Indicator");
  showDataToggle = MakeObject(indicator, "ShowDataToggle")->AddComponent<engine::ui::Toggle>();
  showChartToggle = MakeObject(indicator, "ShowChartToggle")->AddComponent<engine::ui::Toggle>();
  showAnalysisToggle = MakeObject(indicator, "ShowAnalysisToggle")->AddComponent<engine::ui::Toggle>();
  resultUIAnim->showDataToggle = showDataToggle;
  resultUIAnim->showChartToggle = showChartToggle;
  resultUIAnim->showAnalysisToggle = showAnalysisToggle;
  resultUIAnim->sendAnalysisEvent = [] { Telemetry::SendEventToDataCollection("GameResultUI", "AnalysisUI"); };

  completeBtn = MakeButton(go, "CompleteBtn");
  shareBtn = MakeButton(go, "ShareBtn");
  shareButtonImage = shareBtn->gameObject()->GetComponent<engine::ui::Image>();
  generateRecBtn = MakeButton(go, "GenerateRecBtn");
  player = MakeObject(go, "Player", {400, 400});
  playerImages.push_back(player->AddComponent<engine::ui::RawImage>());
  // Clicks pass through the picture until DressRider has attached the turning and switches this
  // on.
  playerImages.back()->raycastTarget = false;
  playerImages.back()->color = engine::Color::Clear();  // nothing until the rider is drawn
  shareImg = MakeObject(go, "ShareImg");
  shareImg2 = MakeObject(go, "ShareImg2");
  shareWith3Rd = MakeObject(go, "ShareWith3Rd")->AddComponent<GameResultShareWith3rdUI>();
  shareWith3RdTop = MakeObject(go, "ShareWith3RdTop")->AddComponent<GameResultShareWith3rdUI>();
  // Both bars read the same pager, since the Strava entry depends on the current page.
  shareWith3Rd->pager = shareWith3RdTop->pager = resultUIAnim;

  electricEnergyObj = MakeObject(go, "ElectricEnergy");
  electricEnergyText = MakeText(electricEnergyObj, "ElectricEnergyText");
  co2Text = MakeText(electricEnergyObj, "Co2Text");
  treeText = MakeText(electricEnergyObj, "TreeText");
  treeTextUnit = MakeText(electricEnergyObj, "TreeTextUnit");
  treeTextUnit2 = MakeText(electricEnergyObj, "TreeTextUnit2");
  closeElectricEnerGyButton = MakeButton(electricEnergyObj, "CloseButton");
  electricResultAnim = MakeObject(electricEnergyObj, "ElectricResultAnim", {400, 400})->AddComponent<ElectricResultAnim>();
  unuesdElectricEnergyObj = MakeObject(go, "UnusedElectricEnergy");
  unusedElectricEnergyText = MakeText(unuesdElectricEnergyObj, "UnusedElectricEnergyText");
  closeUnuedEnergyButton = MakeButton(unuesdElectricEnergyObj, "CloseButton");
  electricEnergyObj->SetActive(false);
  unuesdElectricEnergyObj->SetActive(false);
  closeElectricEnerGyButton->onClick.AddListener([this] { electricEnergyObj->SetActive(false); });
  closeUnuedEnergyButton->onClick.AddListener([this] { unuesdElectricEnergyObj->SetActive(false); });

  adClickJumpBtn = MakeButton(go, "AdClickJumpBtn");
  adClickJumpBtn->gameObject()->SetActive(false);
  evaluationObj = MakeObject(go, "Evaluation");
  evaluationBtn = MakeButton(evaluationObj, "EvaluationBtn");
  evaluationText = MakeText(evaluationObj, "EvaluationText");
  shareGroup = MakeButton(go, "ShareGroup");
  shareGroupArrow = ResultWidgets::MakeImage(shareGroup->gameObject(), "Arrow");
  shareExpand = MakeObject(go, "ShareExpand");
  shareGroupImageButton = MakeButton(shareExpand, "ShareImageButton");
  shareGroupRecButton = MakeButton(shareExpand, "ShareRecButton");
  evaluationInvite = MakeObject(go, "EvaluationInvite");
  // Hidden until ApplyEvaluation has an answer that calls for them.
  for (engine::GameObject* o : {evaluationObj, shareGroup->gameObject(), shareExpand, evaluationInvite}) o->SetActive(false);
  // The evaluation page tells the entry how the rating went.
  if (auto* gc = GameController::manager)
    evaluationToken_ = gc->tinyMsgHub.Subscribe<SubmitEvaluationResult>([this](const SubmitEvaluationResult& m) {
      // Kept because the rating button hands it to openEvaluation at the next click.
      evaluationSuccess = m.success;
      evaluationText->SetText(Tr(m.success ? "EvaluationState2" : "EvaluationState1"));
    });
  // Receives the whole page, so it comes after the widgets are made.
  ResultLayout::FinishPage(*this);
  // Panels no owner fills get their plain summary now, so that they draw in full the frame
  // they show (Show refreshes the values).
  if (!hooks.showModePanel)
    for (engine::GameObject* p : {freeRowResultUI, unlimitSceneResultUI, exploreResultUI, musicResultUI, musicMatchResultUI})
      ModePanelSummary::Fill(p, Mode());
}

void GameResultUI::OnDestroy() {
  // The page's silence ends with it (it was made silent when it showed).
  if (shows > 0 && hooks.sound) hooks.sound(true);
  // The subscription captures this and must not outlive the page.
  if (evaluationToken_ && GameController::manager) GameController::manager->tinyMsgHub.Unsubscribe(evaluationToken_);
  evaluationToken_ = {};
}

// Show activates the object near its end, so for an inactive page this runs after the panel has
// been chosen and before the rating is requested.
void GameResultUI::OnEnable() {
  Build();
  PerShow();
}

// Each time the page is made visible: sound off, the highlight button, the energy panel.
void GameResultUI::PerShow() {
  if (hooks.sound) hooks.sound(false);
  SetActive(shareImg, false);
  SetActive(shareImg2, false);
  SetActive(generateRecBtn->gameObject(), GenerateRecShowState());
  // Where the highlight can be made, its replay is made ready one frame after the show.
  if (auto* gc = GameController::manager; hooks.prepareReplay && gc && gc->CanDoGameRecord())
    ResultWidgets::AfterFrames(gameObject(), 1, [] {
      // Tested again because the hook may have been replaced in the frame between.
      if (hooks.prepareReplay) hooks.prepareReplay();
    });
  auto& src = ResultSources::Get();
  const RidingStatusData* stats = src.stats ? src.stats() : nullptr;
  // A ride without a stats source counts as zero for both energies, which hides both panels.
  int e = stats ? stats->TotalElectricEnergy() : 0;
  float u = stats ? stats->TotalUnusedElectricEnergy() : 0;
  // Generated energy takes precedence: the panel for unused energy appears only when e is below 1
  // and u is above 0.
  if (e < 1) {
    electricEnergyObj->SetActive(false);
    unuesdElectricEnergyObj->SetActive(u > 0);
  } else {
    // From here on a click on the share button goes to ecoShare instead of the screenshot.
    isElectricStatus = true;
    if (shareButtonImage) {
      shareButtonImage->sprite = ecosprite;
      shareButtonImage->color = engine::Color::White();
    }
    electricEnergyObj->SetActive(true);
    unuesdElectricEnergyObj->SetActive(false);
    // The animation is reset one frame after its panel is switched on and started in the next, so
    // the start always finds it reset.
    ResultWidgets::AfterFrames(gameObject(), 1, [this] { electricResultAnim->ResetAnim(); });
    ResultWidgets::AfterFrames(gameObject(), 2, [this] { electricResultAnim->StartAnim(); });
  }
  // E is summed in watt-minutes per sample and U in watt-seconds: both texts are watt-hours.
  float wh = static_cast<float>(e) / 60.0f;
  // For example, e = 90 gives 90 / 60 = 1.5 W·h, and u = 5400 gives 5400 / 60 / 60 = 1.5 W·h as
  // well.
  electricEnergyText->SetText(ResultText::Format(wh, 2) + "W·h");
  unusedElectricEnergyText->SetText(Tr("您刚刚丢失了<color=#00FF06>{0}W·h</color>闲置电量", ResultText::Format(u / 60.0 / 60.0, 2)));
  float c = Util::GetCo2(wh);
  co2Text->SetText(ResultText::Format(c, 2) + "g");
  // The limit is strict: at exactly 50 the three tree texts are hidden and treeText is not
  // rewritten.
  bool trees = c > 50;
  if (trees) treeText->SetText(Util::ConvertToTreeSequestration(c));
  for (engine::ui::Text* t : {treeText, treeTextUnit, treeTextUnit2}) t->gameObject()->SetActive(trees);
}

// Null without a GameUIControl, and also when its result page is of another type, so callers must
// test the result.
GameResultUI* GameResultUI::Current() {
  GameUIControl* ui = GameUIControl::instance;
  return ui ? dynamic_cast<GameResultUI*>(ui->gameResultUI) : nullptr;
}

// May be called before the rider is drawn; the routine waits for the texture. A null image is
// ignored.
void GameResultUI::SetRenderTexture(engine::ui::RawImage* rawImage) {
  if (rawImage) engine::StartRoutine(ShowRiderIn(rawImage->gameObject()->Handle(), rawImage), gameObject()->Handle());
}

engine::Task<void> GameResultUI::ShowRiderIn(std::weak_ptr<engine::GameObject> target, engine::ui::RawImage* rawImage) {
  while (!rendertexture) co_await engine::NextFrame();
  // The wait can last many frames. The weak handle tells whether the image still exists before its
  // raw pointer is used.
  if (target.expired()) co_return;
  rawImage->texture = rendertexture->name;
  rawImage->color = engine::Color::White();
}

// After a failed load nothing is started, so the rider pictures stay transparent.
void GameResultUI::OnLoaded(bool loaded) {
  if (loaded) engine::StartRoutine(DressRider(), gameObject()->Handle());
}

// Poses the camera and dresses the figure before the texture is made and shown. Setting
// rendertexture is also what releases the routines waiting in ShowRiderIn.
engine::Task<void> GameResultUI::DressRider() {
  // The figure's set-up may take frames of its own.
  while (!(IndexPlayer::manager && IndexPlayer::manager->selfCamera)) co_await engine::NextFrame();
  IndexPlayer* figure = IndexPlayer::manager;
  figure->SetPlayerCamera(PlayerCameraType::WholeBody, 20);
  if (auto* gc = GameController::manager) SetUserInfo(gc->userInfo);
  rendertexture = CreateRenderTexture();
  figure->selfCamera->targetTexture = rendertexture;
  figure->selfCamera->SetEnabled(true);  // a camera drawing into a picture never takes the screen
  SetRawImage(rendertexture);
  // A drag across the page's picture turns the camera round the rider, on the pivot it sits on.
  engine::GameObject* pivot = figure->selfCamera->gameObject()->parent();
  // The turning needs a pivot of its own between figure and camera; using the figure's own
  // transform would turn the whole figure.
  if (!pivot || pivot == figure->gameObject()) co_return;
  for (engine::ui::RawImage* img : playerImages) {
    // A repeated run finds the component already there and adds no second one, which would turn
    // the camera twice per drag.
    if (!img || img->gameObject()->GetComponent<Rotation_Image>()) continue;
    auto* turn = img->gameObject()->AddComponent<Rotation_Image>();
    turn->image = img->gameObject();
    turn->camera = &pivot->transform();
    turn->f_Speed = kTurnPerPixel;
    img->raycastTarget = true;
  }
}

// Takes the position in normalBikeWhole as the value to compare with user.sex: with 1, entry 1 is
// active and the others are off. If no entry matches, or the matching one is null, the bikes are
// switched off and nothing is dressed.
void GameResultUI::SetUserInfo(const sync_messages::UserInfo& user) {
  IndexPlayer* figure = IndexPlayer::manager;
  if (!figure) return;
  MBikeStyle* worn = nullptr;
  for (size_t i = 0; i < figure->normalBikeWhole.size(); ++i) {
    engine::GameObject* bike = figure->normalBikeWhole[i];
    if (!bike) continue;
    bike->SetActive(static_cast<int>(i) == user.sex);
    MBikeStyle* style = MBikeStyle::Attach(bike, nullptr, static_cast<int>(i));
    // Done for the inactive bikes too, though the equipment is changed only on the one that is
    // worn.
    style->InitAccessoryDict();
    if (static_cast<int>(i) == user.sex) worn = style;
  }
  // Runs even when no bike matched, hence its place before the early return.
  figure->ChangeRowerRole();
  if (!worn) return;
  worn->ChangeSingleEquip(user);
  worn->ChangeFashionEquip(user, user.dressInfo.visible);
}

std::shared_ptr<engine::render::RenderTexture> GameResultUI::CreateRenderTexture() {
  auto texture = std::make_shared<engine::render::RenderTexture>(kRiderPictureSize, kRiderPictureSize, 16,
                                                                 engine::render::RenderTextureFormat::ARGB32);
  // The pictures get the texture by this name, so it is set before the texture is handed out.
  texture->name = "GameResultRider";
  texture->Create();
  return texture;
}

void GameResultUI::SetRawImage(const std::shared_ptr<engine::render::RenderTexture>& texture) {
  for (engine::ui::RawImage* img : playerImages) {
    if (!img) continue;
    img->texture = texture ? texture->name : "";
    // Build left the pictures fully transparent, so the texture would stay invisible without this.
    img->color = engine::Color::White();
  }
}

// The highlight needs one of the two match modes, a rank of 1 or more and a controller able to
// record. Without a rank hook the rank is 0 and the button stays hidden.
bool GameResultUI::GenerateRecShowState() const {
  M t = Mode();
  if (t != M::Match && t != M::DateRidingMatch) return false;
  int rank = hooks.selfRank ? hooks.selfRank() : 0;
  auto* gc = GameController::manager;
  return rank >= 1 && gc && gc->CanDoGameRecord();
}

// Build must have run before, because the panels are used at once. The bars are wired before the
// upload key reaches them, and the rating is requested last.
void GameResultUI::Show() {
  ++shows;
  if (hooks.postSurveyEvent) hooks.postSurveyEvent();
  // The rider model is loaded once per page (a second show keeps it; a failed load is tried
  // again by the next show).
  if (hooks.loadRiderModel && !riderLoading_) {
    // Set before the call: a loader that answers false at once would otherwise have its answer
    // overwritten and the retry blocked.
    riderLoading_ = true;
    auto alive = gameObject()->Handle();
    hooks.loadRiderModel([this, alive](bool loaded) {
      if (alive.expired()) return;
      riderLoading_ = loaded;
      OnLoaded(loaded);
    });
  }
  // Clears the panel of an earlier show, since the branches below only switch panels on.
  for (engine::GameObject* p : {musicResultUI, freeRowResultUI, unlimitSceneResultUI, exploreResultUI, musicMatchResultUI})
    p->SetActive(false);
  duringShare = false;
  shareImg->SetActive(false);
  shareImg2->SetActive(false);
  if (!inited) Init();
  // A loaded sponsor picture takes the rider off the page.
  player->SetActive(!isLoadedAdPage);
  if (hooks.surveyRecordId && !hooks.surveyRecordId().empty() && hooks.showSurvey) hooks.showSurvey();
  // Only a changed key is passed on. Handing the same one over again would restart the bars' state
  // and polling and wipe the mark of a finished upload. This stands after Init, because a bar that
  // has not been shown just stores the key.
  if (auto* up = ResultSources::Get().uploads ? ResultSources::Get().uploads() : nullptr;
      up && !up->uploadKey.empty() && up->uploadKey != uploadKey)
    SetUploadKey(up->uploadKey);

  M t = Mode();
  auto panel = [t](engine::GameObject* p) {
    p->SetActive(true);
    if (hooks.showModePanel) hooks.showModePanel(t, p);
    else ModePanelSummary::Fill(p, t);  // the mode's owner has no panel of its own yet
  };
  // A music free ride without results of its own falls through to the normal pages.
  bool musicResults = hooks.musicFreeRideResults && hooks.musicFreeRideResults();
  normalResultObj->SetActive(false);
  if (t == M::FreeRow || t == M::RowMusicWorkout) {
    panel(freeRowResultUI);
  } else if (t == M::RowerRoomMatch) {
    panel(unlimitSceneResultUI);
  } else if (t == M::ExploreFreeRide) {
    resultType = ResultType::Normal;
    panel(exploreResultUI);
    itemObjs = {exploreDataUI, explorePeopleUI};
    // The explore pages use the same pager as the normal ones, with this flag and their own pair
    // of pages.
    resultUIAnim->explore = true;
    resultUIAnim->itemObjs = itemObjs;
    resultUIAnim->SetData();
  } else if (t == M::MusicWorkout || t == M::MusicTeam || (t == M::MusicFreeRide && musicResults)) {
    resultType = ResultType::Music;
    panel(musicResultUI);
  } else if (t == M::MusicMatch) {
    resultType = ResultType::MusicMatch;
    panel(musicMatchResultUI);
  } else {
    resultType = ResultType::Normal;
    normalResultObj->SetActive(true);
    auto& src = ResultSources::Get();
    bool analysis = src.pedalAnalysis && src.pedalAnalysis();
    itemObjs = {resultDataUI->gameObject(), resultChartUI->gameObject()};
    // The page list, the third dot and the indicator's layout depend on the same flag: with
    // analysis there are three pages, without it two.
    if (analysis) itemObjs.push_back(resultAnalysisUI->gameObject());
    showAnalysisToggle->gameObject()->SetActive(analysis);
    ResultLayout::Indicator(*this, analysis);
    for (engine::GameObject* p : itemObjs) p->SetActive(true);
    resultUIAnim->explore = false;
    resultUIAnim->itemObjs = itemObjs;
    resultUIAnim->SetData();
    // Marks the first dot without calling its listener, which would otherwise react as if the
    // rider had tapped it.
    showDataToggle->SetIsOnWithoutNotify(true);
  }
  resultUIAnim->normal = resultType == ResultType::Normal;
  gameObject()->SetActive(true);
  // Must follow the activation: PerShow may switch the highlight button on, and ApplyEvaluation
  // may then put the group in its place.
  RequestEvaluationTemplate();
}

// The entry counts as hidden until an answer arrives, so a capture made in the meantime does not
// bring it up.
void GameResultUI::RequestEvaluationTemplate() {
  ShowEvaluation = false;
  if (!hooks.requestEvaluation) {
    ApplyEvaluation(std::nullopt);
    return;
  }
  // Numbers the requests: after two shows the counter is 2, and a late answer to request 1 is
  // dropped.
  int request = ++evaluationRequests;
  auto alive = gameObject()->Handle();
  hooks.requestEvaluation(Mode(), [this, alive, request](std::optional<EvaluationInfo> info) {
    if (alive.expired() || request != evaluationRequests) return;  // a later show asked again
    ApplyEvaluation(info);
  });
}

// Shows or hides the rating entry. No info, or an is_show other than 1, hides it together with the
// share group and leaves the separate buttons as they are.
void GameResultUI::ApplyEvaluation(const std::optional<EvaluationInfo>& info) {
  ShowEvaluation = info && info->is_show == 1;
  if (!ShowEvaluation) {
    evaluationObj->SetActive(false);
    shareGroup->gameObject()->SetActive(false);
    shareExpand->SetActive(false);
    return;
  }
  evaluationObj->SetActive(true);
  // The answer comes once per show, and an old listener would open the rating page a second time.
  evaluationBtn->onClick.RemoveAllListeners();
  evaluationBtn->onClick.AddListener([this] {
    evaluationInvite->SetActive(false);
    if (hooks.openEvaluation) hooks.openEvaluation(evaluationSuccess);
  });
  // Only when a highlight can be made are there two actions to fold into one group; otherwise the
  // share button stays by itself.
  if (GenerateRecShowState()) {
    shareBtn->gameObject()->SetActive(false);
    generateRecBtn->gameObject()->SetActive(false);
    shareGroup->gameObject()->SetActive(true);
    SetArrow(false);
    ShareGroupListener();
  } else {
    shareGroup->gameObject()->SetActive(false);
  }
  if (info->is_popup == 1) {
    evaluationInvite->SetActive(true);
    // True when none of the three share controls is active; it is read after the block above has
    // settled them.
    bool resize = !shareBtn->gameObject()->activeSelf() && !generateRecBtn->gameObject()->activeSelf() &&
                  !shareGroup->gameObject()->activeSelf();
    // A missing or empty list gives a null value instead of an index into nothing.
    nlohmann::json first = info->dimensions.is_array() && !info->dimensions.empty() ? info->dimensions[0] : nlohmann::json();
    if (hooks.fillInvite) hooks.fillInvite(evaluationInvite, first, resize);
  } else {
    evaluationInvite->SetActive(false);
  }
}

// Panel and arrow change together here, so the arrow keeps matching the group.
void GameResultUI::SetArrow(bool unfolded) {
  shareExpand->SetActive(unfolded);
  // Folded: the arrow points up (the group opens upwards); unfolded: down.
  shareGroupArrow->sprite = unfolded ? "ResultShareArrowDown" : "ResultShareArrowUp";
}

// Runs again for each rating answer, so the old listeners go first; two toggles on one click would
// cancel each other out.
void GameResultUI::ShareGroupListener() {
  shareGroup->onClick.RemoveAllListeners();
  shareGroup->onClick.AddListener([this] { SetArrow(!shareExpand->activeSelf()); });
  shareGroupImageButton->onClick.RemoveAllListeners();
  shareGroupImageButton->onClick.AddListener([this] { ShareImage(); });
  shareGroupRecButton->onClick.RemoveAllListeners();
  shareGroupRecButton->onClick.AddListener([this] { GenerateRec(); });
}

// The argument is the wanted visibility: false before the capture, true after it. Both bars
// follow, and the highlight button returns only if its conditions still hold.
void GameResultUI::HideBtnForShare(bool visible) {
  completeBtn->gameObject()->SetActive(visible);
  shareBtn->gameObject()->SetActive(visible);
  shareWith3Rd->HideForShare(visible);
  shareWith3RdTop->HideForShare(visible);
  generateRecBtn->gameObject()->SetActive(visible && GenerateRecShowState());
  if (!ShowEvaluation) return;
  evaluationObj->SetActive(visible);
  // Reads the state set just above: an active highlight button means the group takes the place of
  // both buttons, as in ApplyEvaluation.
  if (visible && generateRecBtn->gameObject()->activeSelf()) {
    shareBtn->gameObject()->SetActive(false);
    generateRecBtn->gameObject()->SetActive(false);
    shareGroup->gameObject()->SetActive(true);
    SetArrow(false);
  } else {
    shareGroup->gameObject()->SetActive(false);
    if (!visible) shareExpand->SetActive(false);
  }
}

// Adds listeners without removing old ones, so it may run only once per page; Show guards it with
// inited.
void GameResultUI::Init() {
  ++initRuns;
  completeBtn->onClick.AddListener([this] {
    shareImg->SetActive(false);
    shareImg2->SetActive(false);
    Telemetry::SentRidingSettingClickMsg("GameResultUI", "CompleteBtn", "", "");
    if (hooks.leave) hooks.leave();
    else Util::ExitGame();
  });
  generateRecBtn->onClick.AddListener([this] { GenerateRec(); });
  shareBtn->onClick.AddListener([this] {
    // Decided at the click, because PerShow can set the flag after this listener is added.
    if (isElectricStatus) {
      // Locked for 15 frames, so that a double click opens a single share.
      shareBtn->SetInteractable(false);
      ResultWidgets::AfterFrames(gameObject(), 15, [this] { shareBtn->SetInteractable(true); });
      if (hooks.ecoShare) hooks.ecoShare();
    } else {
      ShareImage();
    }
  });
  StyleShareButton();
  resultUIAnim->BindDots();
  showAnalysisToggle->gameObject()->SetActive(false);
  shareImg->SetActive(false);
  shareImg2->SetActive(false);
  inited = true;
  // Sponsor: its picture as the background (the default backdrop otherwise) and its link.
  std::string url = hooks.sponsorImageUrl ? hooks.sponsorImageUrl() : "";
  if (!url.empty()) {
    auto alive = gameObject()->Handle();
    // White lets the sponsor picture show in its own colours. On failure the default backdrop and
    // the rider remain.
    auto shown = [this, alive](bool ok) {
      if (alive.expired() || !ok) return;
      gameResultBg->color = engine::Color::White();
      isLoadedAdPage = true;
    };
    if (hooks.downloadImage) {
      hooks.downloadImage(url, gameResultBg, shown);
    } else {
      engine::ui::Image* bg = gameResultBg;
      // The download reports no result of its own here: success is judged by whether the image
      // holds a sprite afterwards.
      engine::StartRoutine(ImageCache::DownloadImage(url, ImageTarget::Of(bg), [shown, bg] { shown(PictureHolder::SpriteOf(bg) != nullptr); }),
                           alive);
    }
  }
  std::string link = hooks.sponsorLink ? hooks.sponsorLink() : "";
  adClickJumpBtn->gameObject()->SetActive(!link.empty());
  adClickJumpBtn->onClick.RemoveAllListeners();
  if (!link.empty())
    adClickJumpBtn->onClick.AddListener([link] {
      if (hooks.openUrl) hooks.openUrl(link);
      else Util::OpenURL(link);
    });
  M t = Mode();
  auto& src = ResultSources::Get();
  bool rower = src.connectMode && src.connectMode() == ConnectMode::Rower;
  bool top = t == M::ExploreFreeRide || t == M::MusicMatch || rower;
  // Exactly one bar is active, and it has to be so before its Show, which takes visibility from
  // the hierarchy. The other is not shown and ignores state changes.
  shareWith3RdTop->gameObject()->SetActive(top);
  shareWith3Rd->gameObject()->SetActive(!top);
  (top ? shareWith3RdTop : shareWith3Rd)->Show(top, t);
  ResultLayout::ButtonRow(*this);
  // A music race's card has room under its rows: the bar of outside platforms stands inside
  // it, along its bottom, instead of over its top edge like a tab of its own.
  engine::GameObject* bar = shareWith3RdTop->gameObject();
  if (t == M::MusicMatch && musicMatchResultUI) {
    bar->SetParent(musicMatchResultUI);
    // The bar is 52 high, so its centre lies 26 from its own edge and 24 more from the card's
    // bottom. The width less 48 leaves 24 on either side.
    panels::Place(bar, {0.5f, 0.5f}, {0, ResultLayout::kCardHeight / 2 - 24 - 26}, {ResultLayout::kCardWidth - 48, 52});
  } else if (bar->parent() == musicMatchResultUI) {
    bar->SetParent(gameObject());  // back on the card's top edge, as the layout has it
    // Here the bar's lower edge ends 12 above the card's top edge: 12 for the gap and 26 for half
    // the bar.
    panels::Place(bar, {0.5f, 0.5f}, {0, ResultLayout::kCardOffsetY - ResultLayout::kCardHeight / 2 - 12 - 26},
                  {ResultLayout::kCardWidth, 52});
  }
}

// Both bars get the key, but only the one on show acts on it; the other just keeps it.
void GameResultUI::SetUploadKey(const std::string& key) {
  uploadKey = key;
  shareWith3Rd->SetUploadKey(key);
  shareWith3RdTop->SetUploadKey(key);
}

// The pager is switched off before the recorder starts. The recorder gets the current quality
// index, or 0 without a controller.
void GameResultUI::GenerateRec() {
  Telemetry::SendEventToDataCollection("GameResultUI", "generateRecBtn");
  resultUIAnim->SetEnabled(false);
  auto* gc = GameController::manager;
  int level = gc ? gc->gameQualitySetting->qualityIndex : 0;
  if (hooks.startRecord) hooks.startRecord(level);
}

void GameResultUI::ShareImage() {
  // A rower room race shares the picture of its own result section.
  if (Mode() == M::RowerRoomMatch && hooks.rowerRoomShare) {
    hooks.rowerRoomShare(*this);
    return;
  }
  StartTakeScreenshot();
}

void GameResultUI::StyleShareButton() {
  M t = Mode();
  const bool rowing = t == M::FreeRow || t == M::RowMusicWorkout;
  // The rowing modes and an explore ride without generated energy: the leave button's look.
  if (rowing || (t == M::ExploreFreeRide && !isElectricStatus)) {
    // Copies the transition, colours, sprite and tint from the leave button, so that both react to
    // presses in the same way.
    shareBtn->transition = completeBtn->transition;
    shareBtn->colors = completeBtn->colors;
    auto* from = completeBtn->gameObject()->GetComponent<engine::ui::Image>();
    auto* to = shareBtn->gameObject()->GetComponent<engine::ui::Image>();
    if (from && to) {
      to->sprite = from->sprite;
      to->color = from->color;
    }
  }
  // An explore ride keeps its label; the two rowing modes and the rower room go on to get a new
  // one.
  if (!rowing && t != M::RowerRoomMatch) return;
  // Two frames later, its label says "分享".
  auto alive = gameObject()->Handle();
  ResultWidgets::AfterFrames(gameObject(), 2, [this, alive] {
    if (alive.expired()) return;
    // Looks among inactive children too and makes a label only when there is none, so no second
    // text is laid over the first.
    engine::ui::Text* label = shareBtn->gameObject()->GetComponentInChildren<engine::ui::Text>(true);
    if (!label) label = ResultWidgets::MakeText(shareBtn->gameObject(), "Text");
    label->SetText(Tr("分享"));
  });
}

// Turns the card's canvas rectangle into frame pixels and flips y. With a 1000 by 800 canvas at
// the origin, a 2000 by 1600 frame and a card at (100, 200) sized 600 by 400, both scales are 2; x
// is 200, y is (800 - 600) * 2 = 400 and the size is 1200 by 800.
engine::Rect GameResultUI::CaptureRect() const {
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  engine::Rect r = engine::ui::RectTransform::WorldRectOf(normalResultUIBg);
  // Canvas units to the frame's pixels (the frame follows the screen resolution).
  auto [pw, ph] = engine::QualitySettings::ScreenResolution();
  // A zero size on either side gives scale 1 instead of a division by zero or an empty capture.
  float sx = pw > 0 && screen.width > 0 ? static_cast<float>(pw) / screen.width : 1.0f;
  float sy = ph > 0 && screen.height > 0 ? static_cast<float>(ph) / screen.height : 1.0f;
  return {(r.x - screen.x) * sx, (screen.y + screen.height - (r.y + r.height)) * sy, r.width * sx, r.height * sy};
}

// Works through callbacks: the pager calls back, the controls are hidden, the capture runs, and
// its callback restores the page and opens the share.
void GameResultUI::StartTakeScreenshot() {
  M t = Mode();
  auto* gc = GameController::manager;
  // -1 stands for a ride without a selected event.
  int eid = gc && gc->rideSelections.event ? gc->rideSelections.event->eid : -1;
  nlohmann::json body{{"id", Telemetry::GetShareBehaviorId()}, {"eid", eid}, {"type", Util::GetGameType(false, t)}};
  Telemetry::SendButtonClickEvent("GameResultUI", "shareBtn", body.dump());
  duringShare = true;
  auto alive = gameObject()->Handle();
  // The capture begins in the pager's callback, not here, so the mode is captured by value and the
  // page is checked again first.
  resultUIAnim->SwitchPrePage([this, alive, t] {
    if (alive.expired()) return;
    ScreenshortTool::StartAShareFollow();
    // Controls go off and the share picture comes on before the capture is started, so that the
    // picture holds the card without buttons.
    HideBtnForShare(false);
    if (hooks.aroundScreenshot) hooks.aroundScreenshot(*this, false);
    (t == M::MusicWorkout || t == M::MusicTeam ? shareImg2 : shareImg)->SetActive(true);
    // The card's rectangle on the screen: canvas units are screen pixels here, the canvas
    // measures y upwards and the capture downwards.
    engine::Rect rect = CaptureRect();
    engine::StartRoutine(ScreenshortTool::GetScreenTexture(rect, [this, alive] {
                           if (alive.expired()) return;
                           // The page is put back before the share opens, so the rider returns to
                           // a complete page whatever the share's outcome.
                           duringShare = false;
                           shareImg->SetActive(false);
                           shareImg2->SetActive(false);
                           HideBtnForShare(true);
                           if (hooks.aroundScreenshot) hooks.aroundScreenshot(*this, true);
                           // Holds nothing of the page, so it can still run when the share
                           // finishes after the page is gone.
                           auto done = [] {
                             nlohmann::json b{{"ui", "GameResultUI"}, {"channel", "linux"}};
                             Telemetry::SendButtonClickEvent("NSShareResultCallback", "OnShareCompleted", b.dump());
                           };
                           if (hooks.shareImage) hooks.shareImage(ScreenshortTool::FileName(), done);
                           else ShareUtils::ShareImgByFileName(ScreenshortTool::FileName(), done);
                         }),
                         alive);
  });
}

}  // namespace quorin
