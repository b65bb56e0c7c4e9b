// The detail page of one stored record of the activity history: its body by record type (the
// data body here; the music class, music race and explore bodies through hooks), its energy
// figures, a screenshot share (or the energy share card through a hook), the record file, and
// the record's Strava upload with a state poll (five queries, 3 s apart).
//
//   page->ShowResultPanel(ActivityRecordManager::Instance()->recordDetails.at(key));
//   page->stravaBtn->Click();   // bound with automatic upload: the upload and its poll
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/ResultDataUIForRec.h"

namespace quorin {

enum class ResultType { Normal = 0, Music = 1, MusicMatch = 2 };

class GameResultUIForRec : public engine::Component {
 public:
  // The bodies of other subsystems: each shows the record and returns true when it has one.
  struct Hooks {
    std::function<bool(engine::GameObject*host, const RecordDetailInfo&)> exploreBody, musicBody,
        musicMatchBody;
    // An explore record's picture was taken and shared (its body hides its buttons).
    std::function<void(engine::GameObject* host)> exploreShared;
    // Makes and starts the energy share card for the record, on the page's object.
    std::function<void(engine::GameObject* page, const RecordDetailInfo&)> energyShareCard;
    // The record's evaluation button on the body of the cycling modes (shown when the record
    // has an evaluation to show).
    std::function<void(engine::GameObject* body, const RecordDetailInfo&)> evaluationButton;
  };
  static Hooks hooks;

  RecordDetailInfo selfInfo;
  ResultType resultType = ResultType::Normal;
  std::string uploadKey;
  int uploadStatus = 0;
  StravaBtnState curUploadState = StravaBtnState::UPLOAD;
  int tryTime = 0;
  bool uploadFailed = false;
  bool duringShare = false;
  bool isElectricStatus = false;
  bool inited = false;
  int polls = 0;  // state queries sent

  ResultDataUIForRec* resultDataUI = nullptr;
  engine::GameObject *normalResultObj = nullptr, *musicResultUI = nullptr,
                     *musicMatchResultUI = nullptr, *exploreResultUI = nullptr;
  // The home showroom's rider, whole body, left of the record (the showroom's camera draws into
  // it while the page shows).
  engine::ui::RawImage* playerView = nullptr;
  engine::GameObject *stravaObj = nullptr, *stravaObj1 = nullptr, *merachObj = nullptr,
                     *merachObj1 = nullptr;
  engine::ui::Button *stravaBtn = nullptr, *stravaBtn1 = nullptr, *merachBtn = nullptr,
                     *merachBtn1 = nullptr;
  engine::ui::Image *reloadImg = nullptr, *reloadImg1 = nullptr, *uploadSuccessImg = nullptr,
                    *uploadSuccessImg1 = nullptr;
  engine::GameObject *uploadingBg = nullptr, *uploadingBg1 = nullptr;
  engine::ui::Button *completeBtn = nullptr, *shareBtn = nullptr, *downLoadFitBtn = nullptr,
                     *trainDataBackBtn = nullptr;
  engine::ui::Image* shareButtonImage = nullptr;
  engine::GameObject *shareImg = nullptr, *shareImg2 = nullptr, *normalResultUIBg = nullptr,
                     *trainDataScroll = nullptr;
  engine::GameObject *electricEnergyObj = nullptr, *unuesdElectricEnergyObj = nullptr;
  engine::ui::Text *electricEnergyText = nullptr, *co2Text = nullptr, *treeText = nullptr,
                   *treeTextUnit = nullptr, *treeTextUnit2 = nullptr,
                   *unusedElectricEnergyText = nullptr;
  engine::ui::Button *closeElectricEnerGyButton = nullptr,
                     *closeUnusedElectricEnerGyButton = nullptr;
  std::string ecosprite = "Result/eco_share";

  // Builds the page's widgets under its object (hidden).
  void Build();
  void ShowResultPanel(const RecordDetailInfo& info);
  void SetUploadKey(const std::string& key, int recordState);
  void TryUploadRecord();
  void StravaConnectToThisPage();
  void ChangeBtnState(StravaBtnState state);
  void OnDestroy() override;

 private:
  void Init();
  void SetElectric();
  void OnStravaTap();
  void OnShare();
  void OnDownload();
  void Poll(int generation);
  void TryAgain(int generation);
  void Say(const std::string& key);
  void HideForShare(bool hide);
  SubscriptionToken token_;
  int generation_ = 0;
};

}  // namespace quorin
