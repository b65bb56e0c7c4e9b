// The record upload manager as the ride display's uploads: the finish actions and the quit flow
// call it, it hands the ride to RecordUploadMan (stream ended, uploaded, summary posted).
//
//   RideUploads uploads;
//   uploads.man.InitRidingRecord(date, startMs, streamPath);
//   GameUIControl::uploads = &uploads;
//
// Main thread only.
#pragma once

#include <functional>

#include "records/upload/RecordUploadMan.h"
#include "ride/hud/GameUIControl.h"

namespace quorin {

class RideUploads : public IRideUploads {
 public:
  RecordUploadMan man;
  // The mode's end condition (none: the ride has none that ends it by itself).
  std::function<bool()> finishCondition;
  int uploadsStarted = 0;

  void Init() override;
  void CheckFinish(std::function<void()> finishAction) override;
  void UploadFreeRide(std::function<void()> done) override;
  void UploadCommonRecord(std::function<void()> done) override;
  void UploadCompetition(std::function<void()> done) override;
  void UploadFitRoute(std::function<void()> done) override;
  bool HasRidingRecord() const override { return man.ridingRecord.has_value(); }

 private:
  bool finishRan_ = false;
};

}  // namespace quorin
