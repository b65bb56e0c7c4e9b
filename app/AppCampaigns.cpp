#include "app/AppCampaigns.h"

#include "app/AppRide.h"
#include "engine/Scene.h"
#include "engine/image/Image.h"
#include "events/store/EventManager.h"
#include "home/HomepageUI.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "records/upload/UnfinishedRideCheck.h"
#include "results/finish/GameResultUI.h"
#include "results/share/SceneRaceShow.h"
#include "rewards/activity/ActivityBanner.h"
#include "rewards/activity/ActivityMan.h"
#include "rewards/activity/UserActivityMan.h"
#include "rewards/activity/UserActivityUI.h"
#include "rewards/sponsor/AdManager.h"
#include "rewards/sponsor/AdSpaceManager.h"
#include "rewards/sponsor/AdWorldSpaces.h"
#include "ride/driver/BikeManager.h"
#include "ride/gates/RaceGates.h"
#include "ride/hud/GameLoadingUI.h"
#include "rooms/RoomManager.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "rooms/openroom/DateRidingManager.h"
#include "rewards/tasks/UserTaskCenterUI.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/assets/SpriteTable.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

void RegisterPages() {
  Resources::RegisterTemplate("Pages/UserActivityUI", [](engine::GameObject* parent) {
    auto* page = UserActivityUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/UserTaskCenterUI", [](engine::GameObject* parent) {
    auto* page = UserTaskCenterUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"UserActivityUI", "UserActivityUI"}, {"UserTaskCenterUI", "UserTaskCenterUI"}});
}

// The sponsor spaces of the ride world: arch, ground print, roll banner and podium backdrop,
// each with the app's own picture until (or unless) the sponsor's arrives; the event decorations stand beside the route.
void JoinWorldSponsors(RideComposition& ride) {
  auto world = engine::GameObject::Create("SponsorSpaces", ride.gameObject());
  auto* ads = world->AddComponent<AdManager>();
  static const char* const kSpaces[][2] = {{"Ad_Arch", "arch"}, {"Ad_Ground", "ground"}, {"Ad_Roll", "roll"}, {"Ad_Podium", "podium"}};
  for (const auto& space : kSpaces) {
    auto mat = std::make_shared<engine::WorldMaterial>(space[0]);
    auto holder = engine::GameObject::Create(space[0], world.get());
    holder->AddComponent<engine::MeshRenderer>()->sharedMaterial = mat;
    ads->materials.push_back(mat);
    ads->materialKeys.push_back(space[1]);
    // The space's own picture from the app's art, or a plain grey where the art is not there.
    std::shared_ptr<engine::Sprite> art = SpriteTable::Resolve(std::string("World/") + space[0]);
    ads->defaultTextures.push_back(art && art->texture ? art->texture
                                                       : std::make_shared<engine::Texture2D>(
                                                             engine::Image(8, 8, engine::Color32{128, 128, 128, 255}),
                                                             std::string(space[0]) + "_default"));
  }
  // The ground print and the roll banners stand where the rider starts.
  auto* spaces = world->AddComponent<AdWorldSpaces>();
  spaces->driver = ride.driver;
  spaces->ground = ads->materials[1];
  spaces->roll = ads->materials[2];
  ads->matchObjs.push_back(engine::GameObject::Create("EventDecorations", world.get()).get());
  ads->normalObjs.push_back(engine::GameObject::Create("RideDecorations", world.get()).get());
  // The race gates' arches carry the arch space's picture (the sponsor's, else its default)
  // while this ride's spaces live.
  auto pictureOf = [](std::weak_ptr<engine::WorldMaterial> space) {
    return [space]() -> std::shared_ptr<const engine::Texture2D> {
      auto mat = space.lock();
      return mat ? mat->GetTexture(AdManager::kMainTex) : nullptr;
    };
  };
  raceArchPicture = pictureOf(ads->materials[0]);
  // The highlight video's podium stands before the podium space's picture.
  SceneRaceShow::backdropPicture = pictureOf(ads->materials[3]);
}

// Waits for the sponsor loading picture (at most its time limit), then loads the ride.
void WaitLoadingPicture(std::function<void()> done) {
  AdSpaceManager* ads = AdSpaceManager::Instance();
  if (!ads) return done();
  engine::StartDetached([](AdSpaceManager* a, std::function<void()> d) -> engine::Task<void> {
    co_await a->HandleLoadingImage();
    d();
  }(ads, std::move(done)));
}

// The sponsor's loading picture on the loading screens: an organised race and a date-riding race
// ask for their sponsor record on entry and wait for the picture before the loading scene; the
// way in shows it (and marks it shown), the way home shows it again and then forgets the record.
void JoinSponsorLoadingScreens() {
  auto request = [] {
    if (AdSpaceManager* ads = AdSpaceManager::Instance()) ads->Request();
  };
  JoinEventManager::requestAdSpace = request;
  // A race asks before its room is entered, when the session still names the last ride's map:
  // the race's own map is its event's.
  AdSpaceManager::hooks.mapId = []() -> int64_t {
    auto* gc = GameController::manager;
    EventManager* em = EventManager::Instance();
    if (gc && gc->CurMatchType() == MatchType::Match && em && em->selectedInfo) return em->selectedInfo->map_id;
    return NetworkController::manager ? static_cast<int64_t>(NetworkController::manager->roomMan.mapId) : 0;
  };
  JoinEventManager::handleLoadingImage = WaitLoadingPicture;
  DateRidingManager::hooks.adSpaceRequest = request;
  SceneFlow::showSponsorLoading = [](engine::ui::Image* picture) {
    AdSpaceManager* ads = AdSpaceManager::Instance();
    std::shared_ptr<engine::Sprite> sprite = ads ? ads->GetLoadingSprite() : nullptr;
    if (!sprite || !picture) return false;
    PictureHolder::Show(picture, sprite);
    ads->isLoadedAdPage = true;
    return true;
  };
  GameLoadingUI::hooks.sponsorPicture = []() -> std::shared_ptr<engine::Sprite> {
    AdSpaceManager* ads = AdSpaceManager::Instance();
    return ads && ads->isLoadedAdPage ? ads->GetLoadingSprite() : nullptr;
  };
  GameLoadingUI::hooks.clearSponsor = [] {
    if (AdSpaceManager* ads = AdSpaceManager::Instance()) ads->ClearData();
  };
}

// The activity ride: the manifest keeps the flag, the record summary the competition id.
void JoinActivityRide() {
  static bool manifestJoined = false;
  JoinManifestState(manifestJoined, [](RideManifest& m) {
    if (auto* am = ActivityMan::Instance()) m.isActivityCompetitionRide = m.isActivityCompetitionRide || am->isActivityCompetitionRide;
  });
  // A saved activity ride is only ever uploaded: its turn into an upload ends it (an extra end
  // is harmless, so the wrap may stack when the app's services are installed again).
  auto converting = UnfinishedRideCheck::beforeConvert;
  UnfinishedRideCheck::beforeConvert = [converting](const RideManifest& m) {
    if (converting) converting(m);
    if (m.isActivityCompetitionRide)
      if (auto* am = ActivityMan::Instance()) am->ResetActivityData();
  };
  static bool rideJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      JoinWorldSponsors(ride);
      auto inputs = ride.uploads.man.summaryInputs;
      ride.uploads.man.summaryInputs = [inputs] {
        RidingRecord::Inputs in = inputs ? inputs() : RidingRecord::Inputs{};
        if (auto* am = ActivityMan::Instance()) in.compId = am->CompId();
        return in;
      };
    };
  }
}

}  // namespace

void InstallAppCampaigns() {
  UserActivityMan::Install();
  ActivityMan::Install();
  RegisterPages();
  HomepageUI::hooks.makeBanners = [](engine::GameObject* page) { ActivityBannerContanier::Build(page); };
  // The quick-play start page opens the activity page; its back button then returns there.
  Util::joinHooks.userActivityType = [](int type) {
    if (auto* uam = UserActivityMan::Instance()) uam->toUserActivityType = type;
  };
  JoinActivityRide();
  JoinSponsorLoadingScreens();
  // The world's spaces ask for the ride's sponsor record: the event of a race, none otherwise.
  AdManager::hooks.mode = [] {
    auto* ride = RideComposition::current;
    if (ride && ride->driver) return ride->driver->matchType;
    return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  };
  AdManager::hooks.sid = [](MatchType mode) {
    if (AdSpaceManager::hooks.sid) {
      std::string sid = AdSpaceManager::hooks.sid(mode);
      if (!sid.empty()) return sid;
    }
    EventManager* em = EventManager::Instance();
    if (mode == MatchType::Match && em && em->selectedInfo) return std::to_string(em->selectedInfo->eid);
    return std::string("-1");
  };
  // The result page's background and link come from the ride's sponsor record (a link only
  // when it is a web address).
  if (!GameResultUI::hooks.sponsorImageUrl)
    GameResultUI::hooks.sponsorImageUrl = [] {
      auto* am = AdSpaceManager::Instance();
      return am ? am->GetResultPageImageUrl().value_or("") : std::string();
    };
  if (!GameResultUI::hooks.sponsorLink)
    GameResultUI::hooks.sponsorLink = [] {
      auto* am = AdSpaceManager::Instance();
      return am ? am->GetStatLink().value_or("") : std::string();
    };
  // Rooms wait for the sponsor loading picture before the loading scene.
  RoomManager::hooks.handleLoadingImage = WaitLoadingPicture;
  DateRidingManager::hooks.handleLoadingImage = WaitLoadingPicture;
  // Back home the activity ride is over.
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() != SceneFlow::kHomeScene) return;
    if (auto* am = ActivityMan::Instance()) am->ResetActivityData();
  });
}

}  // namespace quorin::app
