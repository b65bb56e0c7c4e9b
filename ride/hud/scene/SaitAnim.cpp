/*
 * Gives a rowing boat its wake, blade splashes and blade sound, and draws them as boxes in the
 * world view. Attach builds the parts and adds a stroke watcher, which compares the rower's stroke
 * count from frame to frame and fires the events on the boat and the rower figure. The box source
 * is registered while the component is enabled and reads the same water and particle objects that
 * Update and the events switch.
 */
#include "ride/hud/scene/SaitAnim.h"

#include "engine/media/AudioClip.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldView.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"

namespace quorin {

void SaitAnim::Update() {
  if (water && player) {
    bool moving = player->speed > 0;
    // SetActive is called only when the state changes, not on each frame.
    if (water->activeSelf() != moving) water->SetActive(moving);
  }
  auto* gc = GameController::manager;
  if (audio && gc && gc->settingsInfo) audio->SetVolume(gc->settingsInfo->envirVolumeValue);
}

void SaitAnim::RowingAnimEvent() {
  for (engine::ParticleSystem* p : {leftWater, rightWater})
    if (p) p->Play();
}

void SaitAnim::InWaterEvent() {
  BikeManager* bm = BikeManager::manager;
  // Sound and entry splashes are for the primary bike's boat only; other boats still get the
  // splashes of RowingAnimEvent, which has no such test.
  if (!player || !bm || !player->selfBike || player->selfBike != bm->primaryBike) return;
  if (audio) audio->Play();
  for (engine::ParticleSystem* p : {leftWaterIn, rightWaterIn})
    if (p) p->Play();
}

SaitAnim* SaitAnim::Attach(engine::GameObject* boat, FixRouteControl* player) {
  // A second call returns the component already there and ignores its player argument, so a boat
  // gets one set of parts.
  if (auto* s = boat->GetComponent<SaitAnim>()) return s;
  auto water = engine::GameObject::Create("Water", boat);
  // Starts hidden; Update shows it once the player's speed is above 0.
  water->SetActive(false);
  auto* s = boat->AddComponent<SaitAnim>();
  s->player = player;
  s->water = water.get();
  auto splash = [boat](const char* name, float side, float ahead) {
    auto go = engine::GameObject::Create(name, boat);
    go->transform().SetLocalPosition({side, 0.1f, ahead});
    return go->AddComponent<engine::ParticleSystem>();
  };
  s->leftWater = splash("LeftWater", -1.4f, -0.3f);
  s->rightWater = splash("RightWater", 1.4f, -0.3f);
  s->leftWaterIn = splash("LeftWaterIn", -1.4f, 0.4f);
  s->rightWaterIn = splash("RightWaterIn", 1.4f, 0.4f);
  s->audio = engine::GameObject::Create("BladeSound", boat)->AddComponent<engine::AudioSource>();
  s->audio->clip = bladeSound ? bladeSound() : nullptr;
  // With no bladeSound hook, or one that returns nothing, a clip is created here so that the
  // source has one.
  if (!s->audio->clip) s->audio->clip = engine::AudioClip::Create("BladeInWater", 0.5);
  auto* events = boat->AddComponent<RowingStrokeEvents>();
  events->player = player;
  events->boat = s;
  events->figure = engine::GameObject::Create("Rower", boat)->AddComponent<SaitManAnim>();
  return s;
}

void SaitAnim::OnEnable() {
  // A source already registered is kept; a second one would draw each box twice.
  if (source_) return;
  auto handle = gameObject()->Handle();
  SaitAnim* self = this;
  source_ = engine::render::WorldView::AddBoxes(
      [handle, self](const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) {
        // The handle is tested first because self is a bare pointer: once the boat is gone, it
        // must not be touched.
        if (handle.expired() || !self->gameObject()->activeInHierarchy()) return;
        engine::Vector3 at;
        engine::Quaternion turn;
        self->transform().Pose(at, turn);
        // Boats more than 150 from the camera add no boxes.
        if (engine::Vector3::Distance(at, camera.transform().Position()) > 150) return;
        engine::Vector3 f = turn * engine::Vector3::Forward();
        f.y = 0;
        // The heading is flattened so that the boxes stay level when the boat pitches. A boat
        // pointing straight up or down leaves almost no length to normalise, so the world's
        // forward stands in.
        f = f.SqrMagnitude() > 1e-8f ? f.Normalized() : engine::Vector3::Forward();
        const engine::Color foam{0.86f, 0.93f, 0.97f, 1};
        // The wake trails the stern on the water; a splash is a white burst at its blade.
        if (self->water && self->water->activeInHierarchy())
          out.push_back({at - f * 3.2f + engine::Vector3{0, 0.01f, 0}, f, {0.5f, 0.02f, 1.5f}, foam});
        for (engine::ParticleSystem* p : {self->leftWater, self->rightWater, self->leftWaterIn, self->rightWaterIn})
          if (p && p->isPlaying())
            out.push_back({p->transform().Position() + engine::Vector3{0, 0.12f, 0}, f, {0.22f, 0.12f, 0.22f}, foam, true});
      });
}

void SaitAnim::OnDisable() {
  if (source_) engine::render::WorldView::RemoveBoxes(*source_);
  // Cleared so that the next OnEnable registers again.
  source_.reset();
}

void RowingStrokeEvents::Update() {
  if (!player) return;
  // A stroke is one more in the rower's count (the device's, or a peer's from its state), or one
  // more start of the one-stroke animation of a rower that reports each drive.
  const int strokes = player->anim.strokeStartTriggers + (player->selfBike ? player->selfBike->strokeCount : 0);
  // While seen_ is negative the count is only taken over, so strokes made earlier cause no splash.
  // If the first frame finds 12, nothing fires until 13; a jump from 13 to 15 fires one round, not
  // two.
  if (seen_ < 0 || strokes == seen_) {
    seen_ = strokes;
    return;
  }
  seen_ = strokes;
  if (boat) boat->InWaterEvent();
  if (figure) figure->InWaterEvent();
  if (boat) boat->RowingAnimEvent();
  if (figure) figure->RowingAnimEvent();
}

}  // namespace quorin
