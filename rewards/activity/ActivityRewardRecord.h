// The rider's reward records: a panel listing every award won in campaign activities, twenty at
// a time with the next page asked for when a drag ends at the bottom; rows of hand-delivered
// prizes open the receipt panel with the contact text and the contact QR image, which the rider
// can save to the gallery ("Save Successful" only when the gallery saved it; a taken file name
// gets a suffix, never overwritten). The same receipt panel shows a task jump's QR code.
//
//   page->rewardRecord->Show();                     // loads the next page and shows the panel
//   page->rewardRecordDetail->ShowWithText(title, content, qrUrl);
//
// Main thread only.
#pragma once

#include <ctime>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "rewards/activity/UserActivityMan.h"

namespace quorin {

class ActivityAwardRecordItem : public engine::Component {
 public:
  RewardRecordItem item;
  engine::ui::Text *rewardName = nullptr, *stateText = nullptr, *timeText = nullptr;
  engine::ui::Image* rewardImage = nullptr;
  engine::GameObject* maskObject = nullptr;
  engine::ui::Button* receiveButton = nullptr;
  static ActivityAwardRecordItem* Build(engine::GameObject* parent);
  void SetContent(const RewardRecordItem& record);
};

class ActivityRewardRecord : public engine::Component {
 public:
  engine::GameObject *container = nullptr, *blankObject = nullptr;
  engine::ui::Button* closeButton = nullptr;
  DragScrollRect* scroll = nullptr;

  static ActivityRewardRecord* Build(engine::GameObject* parent);
  void Show();
  engine::Task<void> RequestRewardRecordList();
  engine::Task<void> RequestMore();
  // The scroll position that keeps the old end in view after `before` grew to `after`.
  static float ScrollAfterMore(size_t before, size_t after);
};

class ActivityRewardRecordDetail : public engine::Component {
 public:
  engine::ui::Text *titleText = nullptr, *receiveType = nullptr;
  engine::ui::Button *closeButton = nullptr, *saveButton = nullptr;
  engine::ui::Image* contactImage = nullptr;

  static ActivityRewardRecordDetail* Build(engine::GameObject* parent);
  // The receipt of UserActivityMan::rewardRecordInfo.
  void Show();
  void ShowWithText(const std::string& title, const std::string& content, const std::string& codeImage);
  void Close();
  // Saves the shown QR image; completes after the toast (or the failure line).
  engine::Task<void> TakePhotos();
  // The gallery file name of local time `t`: year, month, day of the year, hour, minute and
  // second without padding, then ".png".
  static std::string PhotoName(const std::tm& t);
};

}  // namespace quorin
