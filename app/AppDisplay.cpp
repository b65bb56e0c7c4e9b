#include "app/AppDisplay.h"
#include "shell/RiderName.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/AppConfig.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "net/api/ApiCall.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "net/pictures/PictureHolder.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"
#include "shell/assets/SpriteTable.h"

namespace quorin::app {
namespace {

const engine::AppConfig::Setting kWindowScale{"window_scale", 0.5, 0, "window size as a share of the screen size"};
bool closeRequested = false;

// Draws frames for the screenshots and the window, follows the watched rider with the camera
// and keeps the world view's roads and riders up to date.
class DisplayDriver : public engine::Component {
 public:
  DisplayOptions options;
  bool realtime = false;
  std::unique_ptr<engine::render::Renderer> renderer;
  std::unique_ptr<engine::render::Window> window;
  engine::render::WorldView world;
  engine::render::Camera* camera = nullptr;
  int written = 0;

  void Begin() {
    auto [w, h] = engine::render::Renderer::ApplyScreenSizeSetting();
    renderer = std::make_unique<engine::render::Renderer>(w, h);
    renderer->InstallScreenCapture();
    renderer->FollowScreenResolution(true);  // the graphics level's resolution in the ride worlds
    renderer->SetWorldView(&world);
    engine::render::Renderer::SetSpriteResolver([](const engine::ui::Image& image) {
      auto sprite = PictureHolder::SpriteOf(&image);
      if (!sprite) sprite = engine::render::Renderer::FindSprite(image.sprite);
      return sprite ? sprite : SpriteTable::Resolve(image.sprite);  // the app's icons and art
    });
    auto cam = engine::GameObject::Create("RideCamera", gameObject());
    camera = cam->AddComponent<engine::render::Camera>();
    camera->fieldOfView = 60;
    camera->cullingMask = ~engine::LayerMask::GetMask({"MinMap"});  // the top-down map's own objects
    camera->SetEnabled(false);  // on while a ride is there to watch
    world.riders = [this](std::vector<engine::render::WorldRider>& out) { CollectRiders(out); };
  }

  void OnDestroy() override {
    engine::render::Renderer::SetSpriteResolver(nullptr);
    if (window) window->Close();
    renderer.reset();
    // The close was this display's: a ride after it in the same process, shown or not, is
    // not ended by it.
    closeRequested = false;
  }

  void LateUpdate() override {
    auto& loop = engine::MainLoop::Get();
    BikeManager* bm = FindRide();
    FollowWithCamera(bm);
    if (bm && options.screenshotEvery > 0) {
      if (rideStart_ < 0) rideStart_ = loop.Time();
      double ridden = loop.Time() - rideStart_;
      if (ridden + 1e-6 >= nextShot_ + options.screenshotEvery) {
        nextShot_ += options.screenshotEvery;
        int s = static_cast<int>(std::lround(nextShot_));
        char name[64];
        std::snprintf(name, sizeof name, "ride-%02d-%02d.png", s / 60, s % 60);
        Write(name);
      }
      bool result = GameUIControl::instance && GameUIControl::instance->isShowGameResult;
      if (result && !resultShot_) {
        resultShot_ = true;
        Write("result.png");
      }
    }
    if (window) {
      Show();
      PumpAtNextFrameStart();
    }
  }

 private:
  void Write(const std::string& name) {
    std::string path = (std::filesystem::path(options.screenshotDir) / name).string();
    if (engine::ScreenCapture::CaptureScreenshot(path) == engine::ImageError::None) {
      ++written;
      engine::Log::Info("[Display] wrote ", path);
    }
  }

  // The window's keys, clicks and text reach the pages before their Update: they are taken
  // at the start of the frame (a key pressed now is a key down in the next frame's Update,
  // where the pages look for it).
  void PumpAtNextFrameStart() {
    if (pumpPosted_ || !window->IsOpen()) return;
    pumpPosted_ = true;
    engine::MainLoop::Post([this, alive = gameObject()->Handle()] {
      auto go = alive.lock();
      if (!go || go->destroyed()) return;
      pumpPosted_ = false;
      if (!window || !window->IsOpen() || window->PumpEvents()) return;
      window->Close();
      closeRequested = true;
      std::puts("window closed: the ride finishes");
    });
  }

  void Show() {
    if (!window->IsOpen()) return;
    auto now = std::chrono::steady_clock::now();
    auto& loop = engine::MainLoop::Get();
    if (loop.Pacing()) {
      // The loop keeps to the wall clock itself; of frames that catch up, only the last is drawn.
      if (loop.CatchingUp()) return;
    } else if (realtime) {
      // Frames follow the wall clock, so the ride moves as it does on a trainer.
      if (wallStart_ == std::chrono::steady_clock::time_point{}) {
        wallStart_ = now;
        virtualStart_ = loop.UnscaledTime();
      }
      auto due = wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(loop.UnscaledTime() - virtualStart_));
      if (due > now + std::chrono::milliseconds(1)) std::this_thread::sleep_until(due);
    } else if (now - lastShown_ < std::chrono::milliseconds(33)) {
      return;  // as fast as possible: the window shows about 30 frames a wall second
    }
    lastShown_ = std::chrono::steady_clock::now();
    window->DrawAndPresent(*renderer);
  }

  // The ride driver of the loaded scenes (kept while its object lives).
  BikeManager* FindRide() {
    // The driver found last is still the answer while it is the one driver of the scenes (a
    // driver leaves that place when it is destroyed, and its object outlives it) and its object
    // is not being destroyed: the kept object's only driver.
    if (rideDriver_ && rideDriver_ == BikeManager::manager && !rideDriver_->gameObject()->destroyed())
      return rideDriver_;
    if (auto go = rideObject_.lock(); go && !go->destroyed()) {
      if (auto* bm = go->GetComponent<BikeManager>()) {
        rideDriver_ = bm;
        return bm;
      }
    }
    rideObject_.reset();
    rideDriver_ = nullptr;
    for (engine::Scene* scene : {&engine::SceneManager::ActiveScene(), &engine::SceneManager::PersistentScene()})
      for (auto& root : scene->rootObjects())
        if (auto* bm = root->GetComponentInChildren<BikeManager>()) {
          rideObject_ = bm->gameObject()->Handle();
          rideDriver_ = bm;
          return bm;
        }
    return nullptr;
  }

  void FollowWithCamera(BikeManager* bm) {
    // A rowing course is lanes of water between banks; known before the frame is drawn, so
    // that the first picture of a row is already on the water.
    world.water = bm && api::ApiCall::Machine() == ConnectMode::Rower;
    MBike* focus = bm ? bm->FocusBike() : nullptr;
    if (!focus || !focus->bikeController) {
      camera->SetEnabled(false);
      return;
    }
    if (bm->routeNet != roadsOf_ || SceneShift::StandingOffset() != roadsOffset_) BuildRoads(bm->routeNet);
    const engine::Transform& t = focus->bikeController->transform();
    engine::Vector3 pos;
    engine::Quaternion rot;
    t.Pose(pos, rot);  // one walk of the chain for both
    engine::Vector3 fwd = rot * engine::Vector3::Forward();
    fwd.y = 0;
    fwd = fwd.SqrMagnitude() > 1e-6f ? fwd.Normalized() : engine::Vector3::Forward();
    engine::Vector3 eye = pos - fwd * 9.0f + engine::Vector3{0, 3.5f, 0};
    engine::Transform& ct = camera->transform();
    ct.SetPosition(eye);
    ct.SetRotation(engine::Quaternion::LookRotation(pos + fwd * 14.0f + engine::Vector3{0, 1.0f, 0} - eye));
    camera->SetEnabled(true);
  }

  void BuildRoads(RouteNet* net) {
    roadsOf_ = net;
    roadsOffset_ = SceneShift::StandingOffset();  // roads are in map terms; the world is shifted
    world.roads.clear();
    if (!net) return;
    for (CatmullRomSpline* road : net->allRoutes) {
      if (!road || !road->data) continue;
      engine::render::WorldRoad r{road->keyPointArray(), road->keyPointArraySide(), road->roadWidth};
      for (auto& p : r.centre) p = p + roadsOffset_;
      for (auto& p : r.right) p = p + roadsOffset_;
      world.roads.push_back(std::move(r));
    }
  }

  void CollectRiders(std::vector<engine::render::WorldRider>& out) {
    BikeManager* bm = FindRide();
    if (!bm) return;
    bool rowing = world.water;
    double now = engine::MainLoop::Get().Time();
    auto add = [&](MBike* bike, uint32_t id, std::string name, bool own, bool bot) {
      // A bike moved every frame near the watched one turns its heading and lean for its pictures.
      bike->bikeController->CatchUpHeading();
      engine::Vector3 pos;
      engine::Quaternion rot;
      bike->bikeController->transform().Pose(pos, rot);
      engine::render::WorldRider r{pos, std::move(name), own, bot};
      r.forward = rot * engine::Vector3::Forward();
      // The model's lean into the bend (its rotation under the bike's, an identity for a boat).
      const engine::Vector3 up = bike->bikeController->localBikeRotation * engine::Vector3::Up();
      r.roll = std::atan2(-up.x, up.y);
      AppDisplay::DressFigure(bike->userInfo, r);
      // The cranks turn with the cadence between frames.
      auto& [last, turns] = cranks_[id];
      if (last > 0 && now > last) turns += bike->Cadence() / 60.0 * (now - last);
      last = now;
      r.crankTurns = static_cast<float>(std::fmod(turns, 1000.0));
      r.rower = rowing;
      if (auto* style = bike->gameObject()->GetComponent<MBikeStyle>(); style && style->blobShadow)
        r.blobShadow = style->blobShadow->enabled();
      out.push_back(std::move(r));
    };
    for (auto& [id, bike] : bm->GetPeers()) {
      if (!bike || !bike->bikeController || !AppDisplay::DrawnInWorld(*bike)) continue;
      std::string name = ShownRiderName(id, bike->userInfo.nickname);
      add(bike, id, name, bike == bm->primaryBike, BikeManager::IsRobot(id));
    }
    if (bm->primaryBike && !bm->GetPeers().count(bm->primaryBike->bikeID) && bm->primaryBike->bikeController) {
      const auto& u = bm->primaryBike->userInfo;
      add(bm->primaryBike, bm->primaryBike->bikeID, u.nickname.empty() ? "Me" : u.nickname, true, false);
    }
  }

  std::map<uint32_t, std::pair<double, double>> cranks_;  // rider -> last frame time, crank turns
  std::weak_ptr<engine::GameObject> rideObject_;
  BikeManager* rideDriver_ = nullptr;  // the driver on rideObject_ found last
  RouteNet* roadsOf_ = nullptr;
  engine::Vector3 roadsOffset_;
  double rideStart_ = -1, nextShot_ = 0;
  bool resultShot_ = false;
  bool pumpPosted_ = false;
  std::chrono::steady_clock::time_point wallStart_{}, lastShown_{};
  double virtualStart_ = 0;
};

bool PositiveNumber(const char* text, double hi, double* v) {
  char* end = nullptr;
  double d = std::strtod(text, &end);
  if (!end || *end || !(d > 0 && d <= hi)) return false;
  *v = d;
  return true;
}

}  // namespace

bool AppDisplay::DrawnInWorld(const MBike& bike) {
  auto* rule = bike.gameObject()->GetComponent<DistanceBasedVisibility>();
  if (!rule || rule->visibleChilds.empty()) return true;
  for (engine::GameObject* shown : rule->visibleChilds)
    if (shown && shown->activeSelf()) return true;
  return false;
}

AppDisplay::AppDisplay() = default;

AppDisplay::~AppDisplay() {
  if (object_ && !object_->destroyed()) engine::GameObject::DestroyImmediate(object_.get());
}

const char* AppDisplay::Usage() {
  return "  --screenshot-every SECONDS\n"
         "                       write a PNG of the screen every SECONDS of the ride and one of the result page\n"
         "  --screenshot-dir DIR folder of the pictures (default \"screenshots\"; made when missing)\n"
         "  --window             show the screen live in a desktop window (with --realtime at the wall clock's\n"
         "                       pace); clicks and drags reach the pages; exits 2 without a display\n";
}

void AppDisplay::AddOptions(CLI::App& cli, DisplayOptions& o) {
  cli.add_flag("--window", o.window);
  // A value that is missing or wrong is told by CheckOptions, in the option's own words.
  cli.add_option("--screenshot-every", o.screenshotEveryText)->expected(0, 1);
  cli.add_option("--screenshot-dir", o.screenshotDir)->expected(0, 1);
}

bool AppDisplay::CheckOptions(const CLI::App& cli, DisplayOptions& o, std::string* error) {
  bool every = cli.count("--screenshot-every") > 0, dir = cli.count("--screenshot-dir") > 0;
  if (every && !PositiveNumber(o.screenshotEveryText.c_str(), 86400, &o.screenshotEvery)) {
    *error = "--screenshot-every needs a number of seconds above 0";
    return false;
  }
  if (dir && o.screenshotDir.empty()) {
    *error = "--screenshot-dir needs a folder";
    return false;
  }
  // Either one alone asks for pictures: the other takes its default.
  if (every && !dir) o.screenshotDir = "screenshots";
  if (dir && !every) o.screenshotEvery = 60;
  return true;
}

bool AppDisplay::Start(const DisplayOptions& options, bool realtime, std::string* error) {
  closeRequested = false;
  if (options.screenshotEvery > 0) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotDir, ec);
    if (ec || !std::filesystem::is_directory(options.screenshotDir)) {
      *error = "cannot make the screenshot folder " + options.screenshotDir;
      return false;
    }
  }
  std::unique_ptr<engine::render::Window> window;
  if (options.window) {
    window = std::make_unique<engine::render::Window>();
    auto [w, h] = engine::render::Renderer::ApplyScreenSizeSetting();
    double scale = std::clamp(kWindowScale.Number(), 0.1, 2.0);
    if (!window->Open("Quorin", static_cast<int>(w * scale), static_cast<int>(h * scale), error)) return false;
  }
  object_ = engine::GameObject::Create("AppDisplay");
  object_->DontDestroyOnLoad();
  auto* driver = object_->AddComponent<DisplayDriver>();
  driver->options = options;
  driver->realtime = realtime;
  if (window)  // the window's focus is the app's foreground: the root hears it as a pause
    window->onPause = [](bool paused) {
      if (auto* gc = GameController::manager) gc->OnApplicationPause(paused);
    };
  driver->window = std::move(window);
  driver->Begin();
  return true;
}

bool AppDisplay::CloseRequested() { return closeRequested; }

int AppDisplay::WindowFramesShown() const {
  auto* d = object_ ? object_->GetComponent<DisplayDriver>() : nullptr;
  return d && d->window ? d->window->framesShown() : 0;
}

void AppDisplay::DressFigure(const sync_messages::UserInfo& u, engine::render::WorldRider& r) {
  // The dress worn gives the body its colour, else the jersey; the helmet its own.
  auto item = [&u](const char* type) {
    auto it = u.equipmentDict.find(type);
    return it == u.equipmentDict.end() ? std::string() : it->second.rid;
  };
  std::string body = u.dressInfo.visible && !u.dressInfo.rid.empty() ? u.dressInfo.rid : item("jerseys");
  if (!body.empty()) r.jersey = EquipmentColour(body);
  if (std::string h = item("helmet"); !h.empty()) r.helmet = EquipmentColour(h);
}

engine::Color AppDisplay::EquipmentColour(const std::string& rid) { return SpriteTable::ItemColour(rid); }

std::vector<engine::render::WorldRider> AppDisplay::RidersDrawn() const {
  std::vector<engine::render::WorldRider> riders;
  auto* d = object_ ? object_->GetComponent<DisplayDriver>() : nullptr;
  if (d && d->world.riders) d->world.riders(riders);
  return riders;
}

int AppDisplay::ScreenshotsWritten() const {
  if (!object_) return 0;
  auto* d = object_->GetComponent<DisplayDriver>();
  return d ? d->written : 0;
}

}  // namespace quorin::app
