// The detail page of one series: the series panel on the left (cover, name, dates, buttons to
// the introduction, reward, ranks and enrolled pages), and on the right either the list of its
// legs or the panel of the selected leg (times, distance, result line, device rules, team, and
// the start and spectator buttons that lead into the ride). The two right-hand views swap with
// slide animations over virtual time.
//
//   detail->Row(1)->clickButton->Click();   // the detail is read again, then the leg panel
//   detail->startButton->Click();           // the access check, then the leg's ride
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "series/SeriesRecords.h"
#include "shell/MessageHub.h"

namespace quorin {

struct SeriesDetailInfo;

class SeriesDetailItem : public engine::Component {
 public:
  engine::GameObject *roadTypeLabelObj = nullptr, *indexImg = nullptr;
  engine::ui::Text *roadTypeText = nullptr, *nameText = nullptr, *timeText = nullptr, *typeText = nullptr,
                   *startTypeText = nullptr;
  engine::ui::Button *clickButton = nullptr, *elevationButton = nullptr;
  engine::ui::Image *typeImage = nullptr, *roadImage = nullptr, *startTypeImage = nullptr, *bg = nullptr;
  // The stage glyphs: child i + 1 of the indicator shows character i of the leg's stage.
  std::vector<engine::ui::Text*> stageGlyphs;
  SeriesLegPtr info;

  void SetContent(SeriesLegPtr leg, std::function<void()> onSelect);
  SeriesLegPtr GetSeriesEventInfo() const { return info; }
  // Opens the race information panel of the row's leg.
  void InstantiateRaceUI();
};

class SeriesDetailUI : public engine::Component {
 public:
  static constexpr int kRows = 6;

  engine::GameObject *leftDetail = nullptr, *rightList = nullptr, *rightDetail = nullptr;
  // Series panel.
  engine::ui::Image *showImage = nullptr, *headImage = nullptr;
  engine::ui::Text *leftNameText = nullptr, *leftTimeText = nullptr;
  engine::ui::Button *leftIntroduceButton = nullptr, *leftRankButton = nullptr, *leftEnrollInfoBtn = nullptr,
                     *leftPriceButton = nullptr;
  // Leg panel.
  engine::ui::Text *rightNameText = nullptr, *rightTimeText = nullptr, *offlineText = nullptr, *rightRankText = nullptr,
                   *distanceText = nullptr, *slopeText = nullptr, *climbText = nullptr, *closeTimeText = nullptr,
                   *allowSpeedLimit = nullptr, *allowSpinningDevice = nullptr, *scoreText = nullptr,
                   *startTypeText = nullptr, *startText = nullptr, *winText = nullptr, *descText = nullptr,
                   *teamTxt = nullptr, *downloadPercent = nullptr;
  engine::ui::Button *offlineMatchButton = nullptr, *rightRankButton = nullptr, *rightIntegralButton = nullptr,
                     *ObserverBtn = nullptr, *startButton = nullptr, *backButton = nullptr, *downloadMapBtn = nullptr,
                     *teamBtn = nullptr;
  engine::ui::Image *startTypeImage = nullptr, *teamIcon = nullptr, *teamIconBg = nullptr, *downloadingPercent = nullptr;
  engine::GameObject *teamFlagObj = nullptr, *offlineIcon = nullptr, *offlineUnderline = nullptr;
  std::vector<engine::GameObject*> downloadBtnChilds;
  // State.
  int pageType = 2;  // 2 the leg list, 1 the leg panel
  int64_t startBtnTimestamp = 0;
  float waitTime = 8;
  float timer = 0;
  float detailAnimDuration = 0.4f;
  bool animFinish = true;
  bool downloadOver = false, inDownloading = false;
  int firstIndex = 0;

  static SeriesDetailUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void SetContentLefttDetail();
  void SetContentRightList();
  void UpdateItemMethod(SeriesDetailItem* row, int index);
  // Draws the selected leg's panel (nothing without a selected leg).
  void SetContentRightDetailAsync();
  void keskorAnimEnter(std::function<void()> callback);
  void keskorAnimExit();
  void SetType(int t) { pageType = t; }
  int GetSerisePageType() const { return pageType; }
  SeriesDetailItem* Row(int slot) const;
  // The shown row views, in list order.
  std::vector<SeriesDetailItem*> Rows() const;

  // --- the way into the ride ---
  void UpdateStartButton();
  void OnStartPress();
  void OnObserverClick(SeriesLegPtr leg);
  void DownloadMap();
  void OnMapDownloading();
  void OnMapDownloadFinish();
  void OnMapDownloadCancel();
  // The start button takes touches (the switch a press turns off while an entry runs).
  bool StartTouchable() const;
  void SetStartTouchable(bool on);
  // The rules dialog of the selected leg (individual and team points).
  void ShowIntegralRule();
  static std::string IntegralRuleText(const api::SeriesEventInfo& leg);
  // The leg panel's result line.
  static std::string ResultLine(const api::SeriesEventInfo& leg, const SeriesDetailInfo& series, int64_t nowMs);
  // The start button's caption and whether it may be pressed (`unchanged` for a status the
  // table leaves alone).
  struct StartState {
    std::string caption;
    bool interactable = false;
    bool unchanged = false;
  };
  static StartState StartButtonState(const api::SeriesEventInfo& leg, const SeriesDetailInfo& series, int64_t nowMs,
                                     bool downloadOver);
  // "yyyy.MM.dd-HH:mm" of the leg's start (and "～" end for a type 2 leg), local time.
  static std::string LegTime(const api::SeriesEventInfo& leg);

 private:
  void BindButtons();
  void OpenIntroduce();
  void OnIntroduceClosed();
  void OfferTeamCode();
  void SelectFromList();
  void CheckMap();
  void DrawTeam();
  void ScrollTo(int index);
  std::vector<SeriesDetailItem*> rows_;
  SubscriptionToken refreshTeamBadgeToken_;
  std::vector<engine::ui::TweenPtr> tweens_;
  uint64_t mapCheck_ = 0;
};

}  // namespace quorin
