/*
 * Counts each upload request before handing it to the manager, and lets the finish action run at
 * most once after each Init.
 */
#include "ride/hud/RideUploads.h"

namespace quorin {

void RideUploads::Init() {
  man.Init();
  finishRan_ = false;
}

void RideUploads::CheckFinish(std::function<void()> finishAction) {
  if (finishRan_ || !finishCondition || !finishCondition()) return;
  // Set before the action runs, so a CheckFinish called from inside the action returns at the
  // guard.
  finishRan_ = true;
  if (finishAction) finishAction();
}

void RideUploads::UploadFreeRide(std::function<void()> done) {
  ++uploadsStarted;
  man.UploadFreeRide(std::move(done));
}

void RideUploads::UploadCommonRecord(std::function<void()> done) {
  ++uploadsStarted;
  man.UploadCommonRecord(std::move(done));
}

void RideUploads::UploadCompetition(std::function<void()> done) {
  ++uploadsStarted;
  man.UploadCompetition(std::move(done));
}

void RideUploads::UploadFitRoute(std::function<void()> done) {
  ++uploadsStarted;
  man.UploadFitRoute(std::move(done));
}

}  // namespace quorin
