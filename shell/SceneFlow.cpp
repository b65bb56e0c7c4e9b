/*
 * Turns a ride mode into a map id, a scene index and asset paths, and drives the loading screen
 * that brings the ride up. GetTargetMap picks the map from the selections in rideMaps,
 * GetTargetSence maps it to a scene, and GetRideScene lets a rower override that scene.
 * UISceneLoadingCtrl::Start prepares the texts and picture, then starts the LoadScene coroutine,
 * which waits in turn for the session, the scene and RideDriver::finishInit. Every wait has a
 * limit, and GiveUp is the common way out when one fails. The hooks in SceneFlow are optional and
 * are tested before each call.
 */
#include "shell/SceneFlow.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilTables.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"
#include "shell/assets/AddressableManager.h"
#include "shell/UIManager.h"
#include "foundation/UtilColor.h"

namespace quorin {
namespace {

// Not owning: set in Awake and cleared in OnDestroy, so it points at a driver only while that
// component lives.
RideDriver* currentDriver = nullptr;

std::string TextOf(const std::string& key) { return Tr(key); }

GameController* Root() { return GameController::manager; }

int64_t NowServerMs() {
  if (SceneFlow::serverTime) return SceneFlow::serverTime();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

RideDriver* RideDriver::Current() { return currentDriver; }
void RideDriver::Awake() { currentDriver = this; }
void RideDriver::OnDestroy() {
  // Clears only its own registration. If the next ride's driver has already run Awake, the old one
  // going away must not wipe the new pointer.
  if (currentDriver == this) currentDriver = nullptr;
}

// One copy of each table: the shared constants of the utility family.
const std::map<uint32_t, std::string>& SceneFlow::mapPrefixDict() { return Util::mapPrefixDict; }

const std::map<uint32_t, int>& SceneFlow::sceneDict() { return Util::sceneDict; }

// Not a pure lookup, because the MusicWorkout case may call a hook. Modes without a case of their
// own, MatchType::None among them, get map 6.
uint32_t SceneFlow::GetTargetMap(MatchType matchType) {
  const RideMapSelection& m = rideMaps;
  switch (matchType) {
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide:
      return m.freeRideMapId;
    case MatchType::Competition: {
      auto* gc = Root();
      // Without a root or a selected series event this is false and the series map is used;
      // GetCompetionFit answers true in that situation, so the two are not interchangeable.
      bool fit = gc && gc->rideSelections.seriesEvent && gc->rideSelections.seriesEvent->isfitLine;
      return fit ? competitonMapId : m.seriesMapId;
    }
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::MusicTeam:
      return m.eventMapId;
    case MatchType::MusicWorkout:
      // The hook fires on each call, and one successful load calls this method three times (Start,
      // GetRideScene and the cached-map step), so an installed hook must bear repeats.
      if (m.musicWorkoutMapLabel == "HY" && updateTerrainLabel) updateTerrainLabel(1);
      return m.musicWorkoutMapId;
    case MatchType::MusicMatch:
      return m.musicMatchMapId;
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
      return m.roomMapId;
    case MatchType::FreeRow:
    case MatchType::RowMusicWorkout:  // rowing classes row on the rowing water too
      return newMapId;
    case MatchType::ExploreFreeRide:
      return m.exploreMapId;
    case MatchType::RowerRoomMatch:
      return m.rowerRoomMapId;
    case MatchType::FitRoute:
      return m.fitRouteMapId;
    case MatchType::Workout:
      return m.workoutMapId;
    case MatchType::Relax:
      return m.relaxMapId;
    default:
      return defaultMapId;
  }
}

// The table wins over the range test: map 650 goes to scene 11 only if sceneDict has no entry for
// it, and any other unlisted id falls back to scene 5.
int SceneFlow::GetTargetSence(uint32_t mapId) {
  auto it = sceneDict().find(mapId);
  if (it != sceneDict().end()) return it->second;
  if (IsZudadMap(mapId)) return kDownloadMapScene;
  return kDefaultMapScene;
}

int SceneFlow::GetRideScene(MatchType matchType) {
  int scene = GetTargetSence(GetTargetMap(matchType));
  // The machine outranks the map. FreeRow selects map 9, whose scene is 7, but on a rower the
  // result is 9; without the connectMode hook the map's own scene stands.
  if (connectMode && connectMode() == ConnectMode::Rower)
    scene = matchType == MatchType::RowerRoomMatch ? kRowerRoomScene : kRowingScene;
  return scene;
}

std::string SceneFlow::GetMapPrefix(uint32_t mapId) {
  auto it = mapPrefixDict().find(mapId);
  if (it != mapPrefixDict().end()) return it->second;
  if (IsZudadMap(mapId)) {
    // A downloadable map has a label only once downloadMapLabels is filled; until then it gives
    // the same empty string as an unknown map.
    auto d = downloadMapLabels.find(mapId);
    return d == downloadMapLabels.end() ? "" : d->second;
  }
  return "";
}

bool SceneFlow::GetCompetionFit() {
  auto* gc = Root();
  return !gc || !gc->rideSelections.seriesEvent || gc->rideSelections.seriesEvent->isfitLine;
}

TargetSceneMapType SceneFlow::SceneMapTypeOf(int buildIndex) {
  // Scene 5 is the ride scene of the default map (4 is its older version).
  if (buildIndex == kOldRideScene || buildIndex == kDefaultMapScene) return TargetSceneMapType::DefaultMap;
  if (buildIndex == kDownloadMapScene) return TargetSceneMapType::ZudAd;
  // Only DefaultMap, ZudAd and None come out of this; scenes 7 to 10 all give None.
  return TargetSceneMapType::None;
}

TargetSceneMapType SceneFlow::GetCurrentSceneMapType() {
  return SceneMapTypeOf(engine::SceneManager::ActiveScene().buildIndex());
}

std::string SceneFlow::GetMiniMapCtrPath(const std::string& l) {
  return std::string(mapPrefixPath) + l + "/MiniMap/MiniMapCtl.prefab";
}
std::string SceneFlow::GetElevationInfoPath(const std::string& l, int lineId) {
  return std::string(mapPrefixPath) + l + "/MiniMap/ElevationInfo/" + l + std::to_string(lineId) + ".prefab";
}
std::string SceneFlow::GetMapsDataPath(const std::string& l, int lineId) {
  return std::string(mapPrefixPath) + l + "/MapsData/" + l + std::to_string(lineId) + ".bytes";
}
std::string SceneFlow::GetSceneAssetsPath(const std::string& l, const std::string& assetName) {
  return std::string(mapPrefixPath) + l + "/" + l + "_" + assetName + ".prefab";
}
std::string SceneFlow::GetRouteConfigPath() {
  auto* gc = Root();
  // The path follows the mode that is current at the time of the call; without a root the mode is
  // None and map 6 supplies the prefix.
  std::string p = GetMapPrefix(GetTargetMap(gc ? gc->CurMatchType() : MatchType::None));
  return std::string(mapPrefixPath) + p + "/" + p + "_RouteConfig.json";
}
std::string SceneFlow::GetMimiMapRanderTexturePath() {
  auto* gc = Root();
  std::string p = GetMapPrefix(GetTargetMap(gc ? gc->CurMatchType() : MatchType::None));
  return std::string(mapPrefixPath) + p + "/" + p + "_RenderTexture.renderTexture";
}

void SceneFlow::ResetForTests() {
  rideMaps = {};
  downloadMapLabels.clear();
  backAnchorInfo.reset();
  sessionStatus = {};
  leaveSession = {};
  connectMode = {};
  updateTerrainLabel = {};
  setMasterVolume = {};
  serverTime = {};
  campClassId = {};
  clearImageCache = {};
  showSponsorLoading = {};
  // These three limits repeat the initial values in the header and must change together with them.
  sessionWaitLimit = 30;
  sceneLoadLimit = 60;
  setUpWaitLimit = 60;
}

void SceneFlow::RegisterScenes() {
  engine::SceneManager::Register(kHomeScene, "Home", [] {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<UIManager>();
  });
  engine::SceneManager::Register(kRideLoadingScene, "Loading", [] {
    auto ctl = engine::GameObject::Create("UISceneLoadingCtrl");
    // Created without a parent, so it is not carried along with the controller; Start has to keep
    // it across the scene change and the exits have to destroy it separately.
    auto ani = engine::GameObject::Create("LoadingAni");
    auto* loading = ctl->AddComponent<UISceneLoadingCtrl>();
    loading->loadingAni = ani->Handle();
    loading->classNameText = engine::GameObject::Create("ClassName", ctl.get())->AddComponent<engine::ui::Text>();
    loading->classNameText->raycastTarget = false;  // a label: taps go to the ride's pages below
    // The loading picture covers the screen above the ride's pages without taking their taps.
    auto screen = engine::GameObject::Create("LoadingCanvas", ctl.get());
    screen->AddComponent<engine::ui::Canvas>()->sortingOrder = 1000;
    auto page = engine::GameObject::Create("LoadingPage", screen.get());
    engine::ui::RectTransform::Of(page.get())->SetStretch();
    loading->loadingPageImg = page->AddComponent<engine::ui::Image>();
    loading->loadingPageImg->raycastTarget = false;
    // Stays hidden until Start has a sponsor picture for it, so an empty image never covers the
    // screen.
    page->SetActive(false);
  });
  // Scene 6 (exit loading) is the ride display's: its page registers the scene itself, so the
  // order of the two registrations does not matter.
}

// --- ride loading (3) ------------------------------------------------------------------------

void UISceneLoadingCtrl::OnEnable() {
  if (auto ani = loadingAni.lock()) ani->SetActive(true);
}

void UISceneLoadingCtrl::Start() {
  auto* gc = Root();
  MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  if (SceneFlow::clearImageCache) SceneFlow::clearImageCache();
  GetTargetSence(SceneFlow::GetTargetMap(mode));  // the lookup's side effect (terrain label) happens now
  if (gc) {
    std::string picture = (mode == MatchType::RowerRoomMatch || mode == MatchType::FreeRow ||
                           mode == MatchType::RowMusicWorkout)
                              ? "rowing"
                              : "riding";
    // Rides other than rowing show their sponsor's loading picture when it has arrived.
    const bool sponsored = picture == std::string("riding") && loadingPageImg && SceneFlow::showSponsorLoading &&
                           SceneFlow::showSponsorLoading(loadingPageImg);
    // The hook marks the picture as shown, so it is reached only for a riding mode with an image
    // to fill.
    if (sponsored) loadingPageImg->gameObject()->SetActive(true);
    else if (!gc->loadingImageDic.count(picture)) engine::Log::Warning("[Loading] no ", picture, " loading picture");
    className = Util::GetMatchNameByMatchType(mode, gc->rideSelections);
    if (classNameText) {
      className = Util::GetLimitNumString(classNameText, className, 523);
      classNameText->text = className;
    }
    curMatchTypeName = Util::GetCurMatchTypeName(mode, &TextOf);
    tipText = Tr("<color={0}>小提示:</color> <color=#FFFFFF>{1}</color>", Util::AccentHex(),
                 Util::GetTipStrByCurMatchType(mode, gc->rideSelections, &TextOf));
    gc->sceneLoaded = false;
    // Far in the future until the ride is up, so comparisons with the current time see it as not
    // yet loaded; the 300000 held back lets that much be added without overflow.
    gc->sceneLoadedCompleteTime = INT64_MAX - 300000;
  }
  // Kept across the ride scene's load, which the routine may start at once.
  gameObject()->DontDestroyOnLoad();
  if (auto ani = loadingAni.lock()) ani->DontDestroyOnLoad();
  StartCoroutine(LoadScene());
}

int UISceneLoadingCtrl::GetTargetSence(uint32_t mapId) { return SceneFlow::GetTargetSence(mapId); }

// Runs during the session wait as well, so a session that takes 3 s or more to settle uses up
// minLoadingTime.
void UISceneLoadingCtrl::Update() { timer += static_cast<float>(engine::Time::deltaTime()); }

void UISceneLoadingCtrl::SetProgress(float percent) {
  progress = percent;
  char buf[16];
  // The cast cuts the fraction off: 1.5 s of 3 s shows "50%", and 42.9 shows "42%".
  std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(percent));
  loadProgress = buf;
}

// Undoes what loading set up: session, mute and the two objects that would otherwise outlive the
// scene change. The alert belongs to the root's canvas, so it does not go away with them. A failed
// scene load ends here too, so timedOut does not prove that a limit ran out.
void UISceneLoadingCtrl::GiveUp(const char* what) {
  timedOut = true;
  engine::Log::Error("[Loading] ", what, " took too long; back to the home scene");
  if (SceneFlow::leaveSession) SceneFlow::leaveSession();
  if (SceneFlow::setMasterVolume) SceneFlow::setMasterVolume(0);
  if (auto ani = loadingAni.lock()) engine::GameObject::Destroy(ani.get());
  engine::GameObject::Destroy(gameObject());
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  if (auto* gc = Root(); gc && gc->fullScreenWarningAlert) {
    gc->fullScreenWarningAlert->Show(Tr("LoadingTimeout"));
  }
}

engine::Task<void> UISceneLoadingCtrl::LoadScene() {
  auto* gc = Root();
  if (SceneFlow::setMasterVolume) SceneFlow::setMasterVolume(-80);
  SetProgress(0);

  // The session settles on "in a room" or "none"; a file download holds it no longer. A music
  // race's rider stays time-synced (3) until the race is set, which happens in the ride.
  double waited = 0;
  auto settled = [] {
    // Without a session hook the status counts as 1, so the wait ends at once.
    int s = SceneFlow::sessionStatus ? SceneFlow::sessionStatus() : 1;
    auto* root = GameController::manager;
    bool musicRace = s == 3 && root && root->CurMatchType() == MatchType::MusicMatch;
    return s == 1 || s == 4 || musicRace || (root && root->fileDownloading);
  };
  while (!settled()) {
    // Checked before each one-second sleep: with a limit of 30 the routine sleeps 30 times, tests
    // the session once more and then gives up.
    if (waited >= SceneFlow::sessionWaitLimit) co_return GiveUp("the session");
    co_await engine::WaitSeconds(1.0);
    waited += 1.0;
  }
  SetProgress(10);

  // The mode is read once, after the session has settled, and the same value serves the cached-map
  // step at the end.
  MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  targetScene = SceneFlow::GetRideScene(mode);
  // Started ahead of the minimum-time loop so that loading and the minimum display time overlap
  // instead of adding up.
  auto op = engine::SceneManager::LoadSceneAsync(targetScene);
  if (op->failed) co_return GiveUp("the ride scene");

  while (timer < minLoadingTime) {
    SetProgress(timer / minLoadingTime * 100);
    co_await engine::NextFrame();
  }
  // The clock starts after the minimum time, so those seconds do not count against sceneLoadLimit.
  double start = engine::Time::time();
  while (!op->isDone) {
    if (op->failed || engine::Time::time() - start >= SceneFlow::sceneLoadLimit) co_return GiveUp("the ride scene");
    SetProgress(op->progress * 100);
    co_await engine::NextFrame();
  }
  start = engine::Time::time();
  // A loaded scene is not enough: the driver must exist and have set finishInit, and it is looked
  // up anew each frame because it may appear late.
  while (!(RideDriver::Current() && RideDriver::Current()->finishInit)) {
    if (engine::Time::time() - start >= SceneFlow::setUpWaitLimit) co_return GiveUp("the ride set-up");
    co_await engine::NextFrame();
  }
  co_await engine::WaitSeconds(2.0);

  if (auto ani = loadingAni.lock()) engine::GameObject::Destroy(ani.get());
  engine::Log::Info("[Loading] ride scene loaded");
  uint32_t map = SceneFlow::GetTargetMap(mode);
  // A downloadable map joins the stored list of cached maps (the settings page can clear it).
  if (SceneFlow::IsZudadMap(map)) AddressableManager::AddCachedMap(SceneFlow::GetMapPrefix(map));
  // The ride takes over from `sceneLoaded`: a fit-line competition's route view starts its
  // camera animation and switches the name tags off 6.5 s later when it sees the flag.
  if (gc) {
    gc->sceneLoaded = true;
    gc->sceneLoadedCompleteTime = NowServerMs();
  }
  if (SceneFlow::setMasterVolume) SceneFlow::setMasterVolume(0);
  // Needed on success because Start exempted this object from scene changes.
  engine::GameObject::Destroy(gameObject());
}

}  // namespace quorin
