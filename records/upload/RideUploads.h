// The record upload manager as the in-ride display's uploads: the display's finish check and
// the quit flow reach the record upload through the display's upload interface, and the app
// installs this implementation. The finish check reads the running ride (driver, own bike,
// root state) and hands it to RecordUploadMan::CheckFinish; the uploads hand the ride to
// RecordUploadMan (stream ended, uploaded, summary posted).
//
//   RideUploads uploads;
//   uploads.finishGoals = [](RecordUploadMan::FinishInputs& in) { in.goalDistance = 12000; };
//   uploads.man.InitRidingRecord(date, startMs, streamPath);
//   GameUIControl::uploads = &uploads;
//
// Main thread only.
#pragma once

#include <functional>

#include "records/upload/RecordUploadMan.h"
#include "records/upload/RideResultText.h"
#include "ride/hud/GameUIControl.h"

namespace quorin {

class RideUploads : public IRideUploads {
 public:
  RecordUploadMan man;
  // The mode's goals the ride driver does not hold (route length, workout and class durations,
  // event start, skipped time), filled after the ride's own values. Without it no goal is
  // known and no ride ends by itself.
  std::function<void(RecordUploadMan::FinishInputs&)> finishGoals;
  int uploadsStarted = 0;
  // Completes the ride summary's inputs with what subsystems above the records hold (the
  // explore rides' coverage); none: nothing is added.
  static inline std::function<void(RidingRecord::Inputs&)> completeSummary;

  void Init() override;
  void CheckFinish(const std::function<void()>& finishAction) override;
  void CheckValidate() override { man.CheckValidate(); }
  void UploadFreeRide(std::function<void()> done) override;
  void UploadCommonRecord(std::function<void()> done) override;
  void UploadCompetition(std::function<void()> done) override;
  void UploadFitRoute(std::function<void()> done) override;
  bool HasRidingRecord() const override { return man.ridingRecord.has_value(); }
  bool ActivityFinish() const override { return man.activityFinish; }
  // The manifest of the ride being recorded (the running recorder's session).
  bool StoreManifest() override;

  // The free-ride route id the summary and the route result carry ("" none).
  std::string freeRideLid;

  RideUploads();

  // What the finish check reads of the running ride: the mode, the own bike's riding times and
  // distance, the ride's start and restored racing time, the sample count. Goals are unknown.
  static RecordUploadMan::FinishInputs RideFinishInputs();
  // The summary's inputs from the running ride: the ride statistics (totals, power bests, pedal
  // angles, energy), the rider, the mode with its map and record type, the devices.
  static RidingRecord::Inputs RideSummaryInputs();
  // The free-ride result text's inputs from the running ride and the upload state.
  RideResultText::FreeRideInputs FreeRideResultInputs() const;

 private:
  // What the finish check runs when the ride's goal is reached, made once (the check is asked
  // every frame): the display's finish values, then the action of the call that reached it.
  std::function<void()> onFinish_;
  const std::function<void()>* finishAction_ = nullptr;  // the running CheckFinish's action
};

}  // namespace quorin
