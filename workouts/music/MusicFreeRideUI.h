// MusicFreeRideUI: the in-ride page of a music free ride. The ride starts as free riding with
// the goal dialog offered (GoalAlert: 20, 30 or 45 min); a confirmed goal fetches and downloads
// the goal's class and turns the ride into it in place (data cleared, music and steps started,
// scoring from zero, still in the free-ride mode); at the class's length its result is kept,
// the class stops and the goal dialog is offered again.
//
//   auto* page = MusicFreeRideUI::Create(ride, driver, trainingPage);
//   page->goalAlert->timeSelect->MoveRight(); page->goalAlert->confirmBtn->Click();   // 30 min
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace quorin {

class BikeManager;
class HorizontalSelect;
class MusicTrainingUI;

class GoalAlert : public engine::Component {
 public:
  static GoalAlert* Create(engine::GameObject* parent);
  engine::ui::Button *closeBtn = nullptr, *confirmBtn = nullptr;
  std::vector<std::string> options;  // "20 min", "30 min", "45 min"
  // The goal length selector (left and right buttons over the options; the first at start).
  HorizontalSelect* timeSelect = nullptr;
  std::function<void()> confirmCallback;
  std::function<void(int index)> onConfirm;
  // Stores `callback` (called once the goal class starts) and presses confirm.
  void ConfirmWithCallback(std::function<void()> callback);
};

class MusicFreeRideUI : public engine::Component {
 public:
  static MusicFreeRideUI* Create(engine::GameObject* parent, BikeManager* driver,
                                 MusicTrainingUI* trainingPage);

  bool activityFinish = false;
  BikeManager* driver = nullptr;
  MusicTrainingUI* trainingPage = nullptr;
  GoalAlert* goalAlert = nullptr;

  // Links the app gives.
  // Joins class `id` in `mode`: `fetched` once its steps are in, `downloaded` once its music is.
  std::function<void(int id, std::function<void()> fetched, std::function<void()> downloaded)>
      joinClass;
  std::function<void()> closeMusic;       // stops all class music
  std::function<void()> clearRideRecord;  // deletes the resume manifest and the stream file
  std::function<void()> hideDownloadPage;
  std::function<bool()> newUserGuide;
  std::function<int64_t()> serverNowMs;
  std::function<double()> earlierRacingTime;  // the record stream's racing time before a resume
  // The ride's total time for the result page, set at each goal end.
  double totalRidingTime = 0;

  void Confirm(int index);
  // The goal class's music is in: the ride becomes that class.
  void GoalStart(int classId);
  // Ends a goal class at its length (every frame).
  void CheckFinish();

  void Update() override { CheckFinish(); }
  void OnDestroy() override;

 private:
  bool started_ = false;
  bool ending_ = false;
  int64_t goalStartMs_ = 0;
  void Begin();
};

}  // namespace quorin
