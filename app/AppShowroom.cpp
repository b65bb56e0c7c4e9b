#include "app/AppShowroom.h"

#include <array>
#include <map>
#include <optional>

#include "account/pages/CreatePlayerUI.h"
#include "account/pages/MyInfoUI.h"
#include "account/pages/PersonalInfoUI.h"
#include "app/AppDisplay.h"
#include "app/AppPreviews.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilTables.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Image.h"
#include "engine/ui/EventSystem.h"
#include "home/HomeKit.h"
#include "home/HomepageUI.h"
#include "home/previews/IndexPlayer.h"
#include "engine/ui/RectTransform.h"
#include "net/api/SocialApi.h"
#include "results/finish/GameResultUI.h"
#include "rewards/appearance/AppearanceUI.h"
#include "rewards/equip/EquipUI.h"
#include "results/history/MyActivityUI.h"
#include "shell/UIManager.h"
#include "foundation/PageGround.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "settings/SettingsHooks.h"
#include "social/UserPageUI.h"

namespace quorin::app {
namespace {

ShowroomModels& Models() {
  static ShowroomModels models;
  return models;
}

// The home page's figure as the showroom's model list. The home scene has one figure; it
// stands for both sex values and shows the body of the chosen one.
ShowroomModels* HomeModels() {
  IndexPlayer* player = IndexPlayer::manager;
  if (!player || player->normalBikeWhole.empty() || !player->normalBikeWhole.front()) return nullptr;
  ShowroomModels& m = Models();
  engine::GameObject* figure = player->normalBikeWhole.front();
  engine::GameObject* turned = player->bikeTransList.empty() ? figure : player->bikeTransList.front();
  MBikeStyle* style = MBikeStyle::Attach(figure, nullptr, 1);
  m.normalBikeWhole = {style, style};
  m.bikeTransList = {&turned->transform(), &turned->transform()};
  m.changeRowerRole = [player](bool) { player->ChangeRowerRole(); };
  return &m;
}

// The stand of the showroom rider turned to 23 degrees: the figure's turned transform, which
// carries the model in this scene (nothing while the home scene has no figure).
void TurnStand() {
  ShowroomModels* m = IndexPlayer::manager ? HomeModels() : nullptr;
  if (!m) return;
  for (engine::Transform* t : m->bikeTransList)
    if (t) t->SetLocalRotation(engine::Quaternion::Euler(0, 23, 0));
}

// Dresses the home figure as `u` and makes it the showroom's rider (nothing without a figure).
void DressRider(const sync_messages::UserInfo& u) {
  if (!IndexPlayer::manager) return;
  engine::Transform* turned = nullptr;
  if (MBikeStyle* model = PlayerInit::Dress(u, true, &turned)) {
    PlayerControl::player = model;
    PlayerControl::targetTransform = turned;
  }
}

void ResetCamera00() {
  if (auto* cam = engine::GameObject::FindObject("Camera_00"))
    cam->transform().SetRotation(engine::Quaternion::Identity());
}

// The starter sets of the player creation's showroom riders (the woman's, the man's) while its
// form is up; the home scene's one figure wears the set of the sex it shows.
using EquipSet = std::map<std::string, sync_messages::UserEquipmentInfo>;
std::optional<std::array<EquipSet, 2>>& StarterSets() {
  static std::optional<std::array<EquipSet, 2>> sets;
  return sets;
}

// Puts the starter set of `sex` on `model`; the bike only with `withBike` (a bike the new rider
// chose meanwhile stays).
void PutOnStarterSet(MBikeStyle* model, int sex, bool withBike) {
  const auto& sets = StarterSets();
  if (!sets || !model) return;
  for (const auto& [slot, equip] : (*sets)[sex != 0 ? 1 : 0])
    if (withBike || slot != "bicycle") model->ChangeSingleEquip(equip.eid, equip.rid, slot);
}

// The one figure shown for `sex`: its body of that sex, dressed by the showroom.
void ShowRiderOfSex(int sex) {
  auto* gc = GameController::manager;
  IndexPlayer* player = IndexPlayer::manager;
  if (!gc || !player) return;
  sync_messages::UserInfo u = gc->userInfo;
  u.sex = sex;
  engine::Transform* turned = nullptr;
  MBikeStyle* model = PlayerInit::Dress(u, false, &turned);
  if (!model) return;
  PutOnStarterSet(model, sex, false);
  PlayerControl::player = model;
  PlayerControl::targetTransform = turned;
  for (auto* body : player->normalFBikeBody)
    if (body) body->SetActive(sex == 0);
  for (auto* body : player->normalMBikeBody)
    if (body) body->SetActive(sex != 0);
}

// A figure's own world: the rider's figure as its one rider, standing on a studio floor, seen
// by the figure's camera into the picture `target` chooses each frame (none: the camera rests).
// The picture is drawn again only when the figure's pose or dressing or the camera moved.
class FigureWorld : public engine::Component {
 public:
  engine::render::Camera* camera = nullptr;
  engine::render::WorldView world;
  std::function<std::shared_ptr<engine::render::RenderTexture>()> target;

  void Awake() override {
    camera = gameObject()->GetComponent<engine::render::Camera>();
    world.sky = {0.22f, 0.26f, 0.34f, 1};
    world.ground = {0.2f, 0.22f, 0.26f, 1};
    world.riders = [this](std::vector<engine::render::WorldRider>& out) { Figure(out); };
    if (!camera) return;
    camera->farClipPlane = 80;  // the studio's floor fades out behind the figure
    camera->world = &world;
  }

  void LateUpdate() override {
    if (!camera) return;
    // The figure stands on the studio floor wherever its object is.
    if (IndexPlayer* player = Player()) world.bareGroundY = player->transform().Position().y;
    std::shared_ptr<engine::render::RenderTexture> picture = target ? target() : camera->targetTexture;
    // A resting camera keeps its last picture (pages show what it drew last).
    if (picture && camera->targetTexture != picture) camera->targetTexture = picture;
    camera->SetEnabled(picture != nullptr);
  }

  void OnDestroy() override {
    if (!camera) return;
    camera->world = nullptr;
    camera->targetTexture.reset();
  }

 private:
  // The figure as the rider drawn: where it stands and faces, the rower in place of the bike
  // when one is shown, and the colours of what its dresser put on (an outfit shown colours the
  // whole body, else the jersey; the helmet and the bicycle's frame their own), in the rider's
  // skin colour.
  IndexPlayer* Player() const {
    IndexPlayer* player = gameObject()->GetComponentInParent<IndexPlayer>();
    return player ? player : IndexPlayer::manager;
  }

  void Figure(std::vector<engine::render::WorldRider>& out) {
    IndexPlayer* player = Player();
    if (!player) return;
    engine::GameObject* shown = nullptr;
    bool rower = false;
    for (engine::GameObject* r : player->normalRowerRole)
      if (r && r->activeInHierarchy()) shown = r, rower = true;
    engine::GameObject* bike = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < player->normalBikeWhole.size() && !bike; ++i)
      if (engine::GameObject* b = player->normalBikeWhole[i]; b && b->activeInHierarchy()) bike = b, at = i;
    if (!shown && bike)
      shown = at < player->bikeTransList.size() && player->bikeTransList[at] ? player->bikeTransList[at] : bike;
    if (!shown) return;
    engine::render::WorldRider r;
    engine::Quaternion turn;
    shown->transform().Pose(r.position, turn);
    // The figure's bike faces along its object's right: the stand's turn shows it from the side.
    r.forward = turn * engine::Vector3::Right();
    r.rower = rower;
    // The rider's own figure: without a jersey of its own it wears the own rider's colour, as in
    // the ride.
    r.jersey = engine::render::WorldView::kOwnMarker;
    if (auto* style = bike ? bike->GetComponent<MBikeStyle>() : nullptr) {
      auto worn = [style](const char* type) {
        auto it = style->currentBikeChanger.find(type);
        return it == style->currentBikeChanger.end() || !it->second ? std::string() : it->second->rid;
      };
      std::string body = worn("jerseys");
      const std::string dress = "Dress_";
      const bool outfit = style->dressBikeModel && style->dressBikeModel->activeSelf() &&
                          style->dressBikeModel->name().rfind(dress, 0) == 0;
      if (outfit) body = style->dressBikeModel->name().substr(dress.size());
      if (!body.empty()) r.jersey = AppDisplay::EquipmentColour(body);
      // The bicycle's own frame colour, unless an outfit replaces the whole model.
      if (auto frame = style->FrameColour(); frame && !outfit) r.frame = *frame;
      if (std::string helmet = worn("helmet"); !helmet.empty()) r.helmet = AppDisplay::EquipmentColour(helmet);
    }
    if (auto skin = MaterialSkin(*player)) r.skin = *skin;
    else if (auto* gc = GameController::manager; gc && gc->userInfo.skin < Util::skinColorsList.size())
      if (auto skin = Util::TryGetColorFromString(Util::skinColorsList[gc->userInfo.skin])) r.skin = *skin;
    out.push_back(r);
  }

  // The skin colour of the body shown as its skin material holds it (the figure's own tint, and
  // what the appearance panels choose); none while no material of it has one.
  static std::optional<engine::Color> MaterialSkin(const IndexPlayer& player) {
    bool male = false;
    for (engine::GameObject* body : player.normalMBikeBody) male = male || (body && body->activeInHierarchy());
    for (const PlayerMaterial* m : male ? player.maleMaterial : player.femaleMaterial)
      if (m)
        if (auto it = m->colors.find("_Color"); it != m->colors.end()) return it->second;
    return std::nullopt;
  }
};

template <class Page>
Page* PageOf(UIPageType type) {
  engine::GameObject* page = UIManager::instance ? UIManager::instance->GetPage(type) : nullptr;
  return page ? page->GetComponent<Page>() : nullptr;
}

// The home showroom's pictures, on the figure's camera: the page in front that shows the
// rider (the equipment page, a record's detail page, the player creation, the rider's own
// page, else the home page) gets the camera's
// picture while it shows; with none showing the camera rests. A view keeps its page's ground
// once the camera goes.
class ShowroomPictures : public engine::Component {
 public:
  struct View {
    const char* name;
    int width, height;
    std::function<engine::ui::RawImage*()> find;
    engine::Color ground;
    std::shared_ptr<engine::render::RenderTexture> picture;
    // The rider kept in the middle of a narrow view: the picture is drawn twice as wide and the
    // half around the rider is shown (the camera's poses frame the riders' stands, off its axis).
    bool centred = false;
  };
  std::vector<View> views = {
      // The whole equipment page behind its controls.
      {"EquipShowroom", 1280, 720, [] { return EquipUI::instance ? EquipUI::instance->showroomView : nullptr; },
       PageGround::kPageGround, nullptr},
      {"RecordShowroom", 340, 440, &RecordView, HomeKit::HexColor("#1B1E27"), nullptr},
      // Beside the new rider's form, and beside the details on the rider's own page.
      {"CreatePlayerShowroom", static_cast<int>(CreatePlayerUI::kShowroomSize.x),
       static_cast<int>(CreatePlayerUI::kShowroomSize.y),
       [] {
         auto* ui = PageOf<CreatePlayerUI>(UIPageType::CreatePlayer);
         return ui ? ui->showroomView : nullptr;
       },
       PageGround::kPageGround, nullptr, true},
      {"MyInfoShowroom", static_cast<int>(MyInfoUI::kShowroomSize.x), static_cast<int>(MyInfoUI::kShowroomSize.y),
       [] {
         auto* ui = PageOf<MyInfoUI>(UIPageType::MyInfoUI);
         return ui ? ui->showroomView : nullptr;
       },
       PageGround::kPageGround, nullptr, true},
      // The home page's view, as narrow: the rider kept in its middle whatever pose the camera took last.
      {"HomeShowroom", static_cast<int>(HomepageUI::kShowroomSize.x), static_cast<int>(HomepageUI::kShowroomSize.y),
       [] { return HomepageUI::instance ? HomepageUI::instance->showroomView : nullptr; }, HomeKit::HexColor("#1B1E27"),
       nullptr, true},
  };

  std::shared_ptr<engine::render::RenderTexture> Choose() {
    for (View& v : views) {
      engine::ui::RawImage* view = v.find();
      if (!view || !view->gameObject()->activeInHierarchy()) continue;
      const int width = v.centred ? 2 * v.width : v.width;
      if (!v.picture) v.picture = std::make_shared<engine::render::RenderTexture>(v.name, width, v.height);
      if (view->texture != v.name) {
        view->texture = v.name;
        view->color = engine::Color::White();
      }
      if (v.centred) view->uvRect = {RiderAcross(width, v.height) - 0.25f, 0, 0.5f, 1};
      return v.picture;
    }
    return nullptr;
  }

  // Where across a picture `width` x `height` of the camera the rider's middle is (0 left, 1
  // right), kept so that the half around it lies within the picture.
  static constexpr float kBikeReach = 0.45f;  // m from the stand to the bike's middle
  float RiderAcross(int width, int height) const {
    auto* camera = gameObject()->GetComponent<engine::render::Camera>();
    ShowroomModels* models = HomeModels();
    engine::Vector2 at;
    engine::Transform* stand = models && !models->bikeTransList.empty() ? models->bikeTransList.front() : nullptr;
    if (!camera || !stand) return 0.5f;
    // The bike reaches forward (along its stand's right) from the stand: its middle is ahead.
    const engine::Vector3 middle = stand->Position() + stand->Rotation() * engine::Vector3::Right() * kBikeReach;
    if (!camera->WorldToScreen(middle, {0, 0, static_cast<float>(width), static_cast<float>(height)}, &at))
      return 0.5f;
    return std::clamp(at.x / static_cast<float>(width), 0.26f, 0.74f);
  }

  void OnDestroy() override {
    for (View& v : views)
      if (engine::ui::RawImage* view = v.find(); view && view->texture == v.name) {
        view->texture.clear();
        view->color = v.ground;
      }
  }

 private:
  static engine::ui::RawImage* RecordView() {
    engine::GameObject* page = UIManager::instance ? UIManager::instance->GetPage(UIPageType::Activities) : nullptr;
    auto* history = page ? page->GetComponent<MyActivityUI>() : nullptr;
    return history && history->gameResult ? history->gameResult->playerView : nullptr;
  }
};

// Forgets the home figure in the touch rotation's shared fields when the figure goes with its
// scene, so that a showroom of a later visit never turns or dresses a model no longer there.
// (It runs after the figure's own objects are taken down and before they are freed.)
class ShowroomFigureGuard : public engine::Component {
 public:
  IndexPlayer* player = nullptr;  // on the same object: still there while it is taken down
  void OnDestroy() override {
    if (!player) return;
    for (engine::GameObject* go : player->bikeTransList)
      if (go && PlayerControl::targetTransform == &go->transform()) PlayerControl::targetTransform = nullptr;
    for (engine::GameObject* go : player->normalBikeWhole)
      if (go && PlayerControl::player)  // by address alone: the shared field may name a model long gone
        for (auto& c : go->components())
          if (c.get() == static_cast<engine::Component*>(PlayerControl::player)) PlayerControl::player = nullptr;
  }
};

// A preset pose of the orbit rig: a child of the rig's parent at `pos`, turned by `euler`.
engine::Transform* Preset(engine::GameObject* parent, const char* name, engine::Vector3 pos,
                          engine::Vector3 euler) {
  auto go = engine::GameObject::Create(name, parent);
  go->transform().SetLocalPosition(pos);
  go->transform().SetLocalRotation(engine::Quaternion::Euler(euler.x, euler.y, euler.z));
  return &go->transform();
}

// The showroom of the home scene: the orbit rig around the figure (the rig moves to the pages'
// presets, its "Camera_00" turns with drags, the figure's camera sits on it), and the figure
// dressed by the showroom. Drags orbit the camera; the figure itself is turned by the pages.
void BuildShowroom() {
  IndexPlayer* player = IndexPlayer::manager;
  if (!player || CmeraOrbit::manager) return;
  auto presets = engine::GameObject::Create("ShowroomPresets");
  // The poses around the figure's middle: the camera's eye stands at the rider's hips.
  presets->transform().SetLocalPosition({0, -0.85f, 0});
  auto rig = engine::GameObject::Create("ShowroomOrbit");
  auto root = engine::GameObject::Create("Camera_00", rig.get());
  auto* orbit = rig->AddComponent<CmeraOrbit>();
  orbit->cameraRootTf = &root->transform();
  // A touch that begins over a page element (a raycast at its point) never turns the camera.
  orbit->overUI = [](engine::Vector2 at) { return engine::ui::EventSystem::Raycast(at) != nullptr; };
  // The poses the pages ask for: home, equipment, whole body, upper body and photo.
  orbit->indexScenePos = Preset(presets.get(), "IndexScenePos", {0, 0, 0}, {0, 0, 0});
  orbit->equipPos = Preset(presets.get(), "EquipPos", {-1.2f, 0, 0}, {0, 8, 0});
  orbit->equipWholeBodyPos = Preset(presets.get(), "EquipWholeBodyPos", {-1.0f, 0, 0.5f}, {0, 10, 0});
  orbit->equipUpperBodyPos = Preset(presets.get(), "EquipUpperBodyPos", {-0.6f, 0.3f, 4}, {5, 6, 0});
  orbit->equipTakePhotoPos = Preset(presets.get(), "EquipTakePhotoPos", {0, 0, 1}, {0, -12, 0});
  orbit->SetAtIndexPos(false);
  // The figure's camera rides on the rig: its presets stay poses around the figure.
  if (player->selfCamera) {
    engine::GameObject* cam = player->selfCamera->gameObject();
    cam->SetParent(root.get());
    orbit->cameraTf = &cam->transform();
    if (!cam->GetComponent<FigureWorld>()) {
      auto* pictures = cam->AddComponent<ShowroomPictures>();
      cam->AddComponent<FigureWorld>()->target = [pictures] { return pictures->Choose(); };
    }
  }
  // The home page's fresh view dresses the figure again.
  if (!player->gameObject()->GetComponent<PlayerInit>()) player->gameObject()->AddComponent<PlayerInit>();
  if (!player->gameObject()->GetComponent<ShowroomFigureGuard>())
    player->gameObject()->AddComponent<ShowroomFigureGuard>()->player = player;
}

// The finish page's rider model in the ride scene: the figure with a bike of each sex, high
// above the ride's world (its camera sees the figure on its studio floor alone), drawing into
// the picture the page gives its camera.
void LoadResultRider(std::function<void(bool loaded)> done) {
  engine::MainLoop::Post([done = std::move(done)] {
    if (!IndexPlayer::manager) {
      IndexPlayer* figure = MakeRiderFigure("ResultRider", 2);
      figure->transform().SetLocalPosition({0, 5000, 0});
      // The camera's poses around the figure's middle, as in the showroom: its eye at the hips.
      auto root = engine::GameObject::Create("CameraRoot", figure->gameObject());
      root->transform().SetLocalPosition({0, -0.85f, 0});
      figure->selfCamera->gameObject()->SetParent(root.get());
      figure->selfCamera->gameObject()->AddComponent<FigureWorld>();
    }
    done(true);
  });
}

}  // namespace

void InstallAppShowroom() {
  GameResultUI::hooks.loadRiderModel = &LoadResultRider;
  PlayerInit::indexPlayer = [] { return HomeModels(); };
  // The pages' hooks into the showroom.
  SettingsHooks::Get().stopShowroomOrbit = [] { CmeraOrbit::IsFreeze = false; };
  UserPageUI::hooks.resetHomeCamera = [] { ResetCamera00(); };
  UserPageUI::hooks.restoreHomeRider = [] {
    if (auto* gc = GameController::manager) DressRider(gc->userInfo);
    TurnStand();
  };
  // The home page's showroom picture turns the figure under one finger on its right half (and
  // dresses it when shown); a page that covers the home view switches the camera's orbit off.
  HomepageUI::hooks.makeShowroom = [](engine::GameObject* view) { view->AddComponent<PlayerControl>(); };
  HomepageUI::hooks.stopShowroomOrbit = [] { CmeraOrbit::IsFreeze = false; };
  HomepageUI::hooks.freshPlayerView = [] {
    if (PlayerInit::Instance) PlayerInit::Instance->FreshView();
  };
  SocialApi::socialHooks.refreshShowroomRider = [](const sync_messages::UserInfo& u) {
    DressRider(u);
    TurnStand();
  };
  CreatePlayerUI::hooks.setPlayerCamera = [] {
    // Wide enough for the whole rider in the narrow view beside the form.
    if (IndexPlayer::manager) IndexPlayer::manager->SetPlayerCamera(PlayerCameraType::CreatePlayer, 24);
  };
  CreatePlayerUI::hooks.homePose = [] {
    StarterSets().reset();  // the new rider's own equipment from now on
    ResetCamera00();
    TurnStand();
  };
  // The creation's form dresses the showroom rider in the starter set of the sex it shows.
  PersonalInfoUI::hooks.dressShowroom = [](const EquipSet& woman, const EquipSet& man) {
    StarterSets() = std::array<EquipSet, 2>{woman, man};
    ShowroomModels* models = HomeModels();
    auto* gc = GameController::manager;
    if (models && !models->normalBikeWhole.empty())
      PutOnStarterSet(models->normalBikeWhole.front(), gc && gc->userInfo.sex != 0 ? 1 : 0, true);
  };
  PersonalInfoUI::hooks.showShowroomRider = [](int sex) { ShowRiderOfSex(sex); };
  // The new rider picks the showroom rider's skin colour and starter bike under the form.
  CreatePlayerUI::hooks.buildPanels = [](engine::GameObject* step) {
    AppearanceBikeUI* panel = AppearanceBikeUI::Build(step);
    // Below the form's last row (the country list), above the page's complete button.
    engine::ui::RectTransform::Of(panel->gameObject())->SetAnchoredPosition({0, -280});
    return std::vector<JsonDataInterface*>{panel};
  };

  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() != SceneFlow::kHomeScene) return;
    // After the home page's own figure and its camera are made: their set-up runs on the same
    // load, and how many frames it takes depends on what it waits for. A figure that never
    // comes leaves the home page without its showroom.
    engine::StartDetached([]() -> engine::Task<void> {
      for (int i = 0; i < 120 && !(IndexPlayer::manager && IndexPlayer::manager->selfCamera); ++i)
        co_await engine::NextFrame();
      BuildShowroom();
    }());
  });
}

}  // namespace quorin::app
