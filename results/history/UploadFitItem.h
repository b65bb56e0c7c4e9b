// One row of the activity history: a stored record or a ride still in the offline upload queue.
// It shows the ride's figures and type, opens the record's detail on a tap, shares or downloads
// the record file, and uploads the record to Strava when the binding page asks for it (three
// state polls 3 s apart, then "still uploading").
//
//   auto* row = UploadFitItem::Create(parent);
//   row->SetRecordContent(info, true);
//   row->jumpBtn->Click();            // fetches the detail, then publishes ShowRecordDetail
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/ActivityRecordManager.h"

namespace quorin {

class UploadFitItem : public engine::Component {
 public:
  static constexpr float kHeight = 120;
  // A new row (the row template) under `parent`.
  static UploadFitItem* Create(engine::GameObject* parent);

  UploadItemInfo itemInfo;
  std::string jumpKey;
  bool isRecord = false;
  StravaBtnState curBtnState = StravaBtnState::UPLOAD;
  int tryTime = 0;
  bool uploadFailed = false;
  std::vector<std::string> strs{"UPLOAD", "UPLOADING", "UPLOADED", "REUPLOAD"};
  int polls = 0;  // state queries sent

  engine::ui::Button* jumpBtn = nullptr;
  engine::ui::Text *nameText = nullptr, *distanceText = nullptr, *elevationText = nullptr,
                   *calorieText = nullptr, *timeText = nullptr, *startTimeText = nullptr,
                   *ifText = nullptr, *tssText = nullptr, *totalScoreText = nullptr,
                   *cadenceHitsText = nullptr, *typeNameTxt = nullptr,
                   *electricTypeNameTxt = nullptr;
  engine::GameObject *ifGo = nullptr, *tssGo = nullptr, *distanceGo = nullptr,
                     *elevationGo = nullptr, *cadenceGo = nullptr, *scoreGo = nullptr,
                     *electricIcon = nullptr, *typeObject = nullptr;
  engine::ui::Button* uploadBtn = nullptr;
  engine::ui::Text* uploadText = nullptr;
  engine::ui::Image* uploadImg = nullptr;
  engine::ui::Button* downloadBtn = nullptr;
  engine::ui::Image *downloadImage = nullptr, *downLoadingImage = nullptr;

  void SetRecordContent(const UploadItemInfo& info, bool record);
  void TryUpload();
  void ChangeBtnState(StravaBtnState state);
  void OnDestroy() override;

 private:
  void Build();
  void OnJump();
  void OnDownload();
  void OnUploadTap();
  void Poll(int generation);
  void Answer(int generation, int state);
  void TryAgain(int generation);
  void Fail(int generation);
  static void Say(const std::string& key);
  SubscriptionToken token_;
  int generation_ = 0;
};

}  // namespace quorin
