/*
 * Runs a repeating check that first streams land around the followed bike, then measures how far
 * the bike stands from the world origin. When whole steps have built up, the check only records a
 * new offset and wakes the component; the next update moves the map roots, publishes the message
 * and sets the terrain anchor, in that order.
 */
#include "ride/world/SceneShift.h"

#include <cmath>
#include <utility>

#include "engine/Log.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/world/LandMaster.h"
#include "shell/GameController.h"

namespace quorin {

SceneShift* SceneShift::instance = nullptr;

void SceneShift::OnEnable() {
  instance = this;
  if (started_) return;
  started_ = true;
  StartCoroutine(MoveLandRoutine());
}

void SceneShift::OnDisable() {
  // The routine ends with the object; it starts again the next time the object is shown.
  started_ = false;
}

void SceneShift::OnDestroy() {
  // A newer instance may have registered itself already and must stay registered.
  if (instance == this) instance = nullptr;
}

MBike* SceneShift::Followed() const {
  BikeManager* bm = driver ? driver : BikeManager::manager;
  return bm ? bm->GetFocusPlayer() : nullptr;
}

engine::Task<void> SceneShift::MoveLandRoutine() {
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  while (true) {
    MoveLand();
    ResetWorld();
    // The callback is emptied before it is called, so it runs once and may install another.
    if (finishCb) std::exchange(finishCb, nullptr)();
    co_await engine::WaitSecondsRealtime(2);
  }
}

void SceneShift::MoveLand() {
  MBike* b = Followed();
  if (!b || !b->bikeController || !landM) return;
  landM->ShowLands(b->bikeController->target_pos.x, b->bikeController->target_pos.z);
}

void SceneShift::ResetWorld() {
  MBike* b = Followed();
  if (!b) return;
  engine::Vector3 p = b->transform().Position();
  // Truncation goes towards zero: 4735 gives -4000 and leaves 735, while -1500 gives +1000 and
  // leaves -500.
  float dx = -step * std::trunc(p.x / step), dz = -step * std::trunc(p.z / step);
  if (std::fabs(dx) < 0.5f && std::fabs(dz) < 0.5f) return;
  // The position already includes the earlier offset, so the new shift is added to it.
  currentOffset.x += dx;
  currentOffset.z += dz;
  shouldOffset = true;
  Wake();  // the next update applies it
}

void SceneShift::Update() {
  // Between shifts there is nothing to apply: the loop leaves the update out until the next
  // check asks for one.
  if (shouldOffset) Apply();
  else Rest();
}

void SceneShift::Apply() {
  shouldOffset = false;
  if (mapBase) mapBase->SetPosition(currentOffset);
  if (miniMapT) miniMapT->SetPosition(currentOffset);
  ++shifts;
  engine::Log::Info("SceneShiftMoveMessage");
  MessageHub* h = hub ? hub : GameController::manager ? &GameController::manager->tinyMsgHub : nullptr;
  if (h) {
    SceneShiftMoveMessage m;
    m.sender = this;
    h->Publish(m);
  }
  terrainAnchor = baseV + currentOffset;
  if (setTerrainAnchor && !setTerrainAnchor(terrainAnchor))
    engine::Log::Error("[SceneShift] the terrain's anchor could not be set");
}

}  // namespace quorin
