#include "app/PodiumStage.h"
#include "shell/RiderName.h"

#include <algorithm>

#include "app/AppDisplay.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "events/raceday/MatchRankMan.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilTables.h"
#include "results/share/SceneRaceShow.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin::app {
namespace {

constexpr int kPictureWidth = 1280, kPictureHeight = 720;

std::vector<PodiumPlace> RankList() {
  std::vector<PodiumPlace> out;
  if (MatchRankMan* ranks = MatchRankMan::Instance())
    for (const MatchRankInfo& r : ranks->rows)
      if (r.rank > 0) out.push_back({r.rank, r.id, r.name});
  std::stable_sort(out.begin(), out.end(), [](const PodiumPlace& a, const PodiumPlace& b) { return a.rank < b.rank; });
  return out;
}

}  // namespace

std::vector<engine::render::WorldRider> PodiumStage::Figures(engine::Vector3 at, const std::vector<PodiumPlace>& results,
                                                             uint32_t self) {
  std::vector<engine::render::WorldRider> out;
  // One rider a step, the first three of the list in its order (riders tied on a time still
  // stand on steps of their own, never in each other).
  for (size_t place = 0; place < 3 && place < results.size(); ++place) {
    const PodiumPlace& p = results[place];
    engine::render::WorldRider r;
    r.position = SceneRaceShow::StepTop(at, static_cast<int>(place));
    r.name = ShownRiderName(p.uid, p.name);
    r.own = self != 0 && p.uid == self;
    // Turned towards the camera, side on enough that bike and rider both show, the whole bike
    // on its step.
    r.forward = engine::Vector3{-1, 0, -0.8f}.Normalized();
    out.push_back(std::move(r));
  }
  return out;
}

void PodiumStage::Awake() {
  world_.sky = {0.32f, 0.46f, 0.66f, 1};
  world_.ground = {0.3f, 0.33f, 0.38f, 1};  // the stage's floor
  world_.riders = [this](std::vector<engine::render::WorldRider>& out) { Collect(out); };
  auto cam = engine::GameObject::Create(kCameraName, gameObject());
  // Before the stage, close enough that its carpet reaches the picture's lower edge and its
  // truss the upper one: the ceremony fills the picture, with no bare floor before it.
  const engine::Vector3 eye{0, 2.0f, -9.5f}, aim{0, 1.75f, 0};
  cam->transform().SetLocalPosition(eye);
  cam->transform().SetLocalRotation(engine::Quaternion::LookRotation(aim - eye));
  camera_ = cam->AddComponent<engine::render::Camera>();
  camera_->fieldOfView = 40;
  camera_->farClipPlane = 120;  // the floor fades out behind the backdrop
  camera_->world = &world_;
  camera_->targetTexture = std::make_shared<engine::render::RenderTexture>("PodiumCamera", kPictureWidth, kPictureHeight);
  // The steps and the backdrop stand for this camera only.
  boxes_ = engine::render::WorldView::AddBoxes(
      [this, alive = gameObject()->Handle()](const engine::render::Camera& c, std::vector<engine::render::WorldBox>& out) {
        if (alive.expired() || &c != camera_) return;
        AddPodiumBoxesHere(out);
      });
}

void PodiumStage::AddPodiumBoxesHere(std::vector<engine::render::WorldBox>& out) const {
  SceneRaceShow::AddPodiumBoxes(transform().Position(), SceneRaceShow::backdropPicture ? SceneRaceShow::backdropPicture() : nullptr,
                                out);
}

void PodiumStage::Collect(std::vector<engine::render::WorldRider>& out) const {
  auto* gc = GameController::manager;
  const uint32_t self = gc ? gc->userInfo.id : 0;
  const std::vector<PodiumPlace> list = results ? results() : RankList();
  std::vector<engine::render::WorldRider> figures = Figures(transform().Position(), list, self);
  BikeManager* bm = BikeManager::manager;
  for (size_t i = 0; i < figures.size(); ++i) {
    engine::render::WorldRider& r = figures[i];
    // Each in what they ride in: the own rider's record, another's bike in this ride.
    const sync_messages::UserInfo* u = nullptr;
    if (r.own && gc) {
      u = &gc->userInfo;
    } else if (bm) {
      auto it = bm->GetPeers().find(list[i].uid);
      if (it != bm->GetPeers().end() && it->second) u = &it->second->userInfo;
    }
    if (!u) continue;
    AppDisplay::DressFigure(*u, r);
    if (u->skin < Util::skinColorsList.size())
      if (auto skin = Util::TryGetColorFromString(Util::skinColorsList[u->skin])) r.skin = *skin;
  }
  for (auto& r : figures) out.push_back(std::move(r));
}

void PodiumStage::PlaceView() {
  if (!display) return;
  if (viewObject_.expired()) {
    engine::GameObject* go = panels::MakeNode(display, "PodiumView", {0, 0}, {0, 0}, {0, 0});
    engine::ui::RectTransform::Of(go)->SetStretch();
    view_ = go->AddComponent<engine::ui::RawImage>();
    view_->raycastTarget = false;
    view_->texture = camera_->targetTexture->name;
    viewObject_ = go->Handle();
  }
  engine::GameObject* go = view_->gameObject();
  // Under the parts of the display drawn over it, over the rest.
  int below = -1;
  if (over)
    for (engine::GameObject* o : over())
      if (o && o->parent() == display && (below < 0 || o->SiblingIndex() < below)) below = o->SiblingIndex();
  if (below >= 0 && go->SiblingIndex() > below) go->SetSiblingIndex(below);
  if (below < 0 && go->SiblingIndex() != display->ChildCount() - 1) go->SetSiblingIndex(display->ChildCount() - 1);
}

void PodiumStage::LateUpdate() {
  world_.bareGroundY = transform().Position().y;
  PlaceView();
  if (view_) ShowView(camera_->gameObject()->activeInHierarchy());
}

void PodiumStage::ShowView(bool shown) {
  auto go = viewObject_.lock();
  if (!go) return;
  if (go->activeSelf() != shown) go->SetActive(shown);
  // The display's ride figures beneath the picture hide with it (also when the display shows
  // them again meanwhile) and come back after it.
  if (shown) {
    auto cover = [this](engine::GameObject* o) {
      if (!o || !o->activeSelf()) return;
      const bool known = std::any_of(covered_.begin(), covered_.end(), [o](const auto& c) { return c.lock().get() == o; });
      if (!known) covered_.push_back(o->Handle());
      o->SetActive(false);
    };
    for (int i = 0; i < go->SiblingIndex(); ++i) cover(display->Child(i));
    if (covers)
      for (engine::GameObject* o : covers()) cover(o);
  } else {
    for (auto& o : covered_)
      if (auto c = o.lock()) c->SetActive(true);
    covered_.clear();
  }
}

void PodiumStage::OnDisable() { ShowView(false); }

void PodiumStage::OnDestroy() {
  engine::render::WorldView::RemoveBoxes(boxes_);
  if (camera_) {
    camera_->world = nullptr;
    camera_->targetTexture.reset();
  }
}

}  // namespace quorin::app
