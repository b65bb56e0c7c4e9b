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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "series/SeriesRecords.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::render {
class RenderTexture;
}
class RouteMinMap;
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
  // The leg's map picture and its running fade; the parent of the leg's elevation strip.
  engine::ui::RawImage* mapImage = nullptr;
  // In the map picture's place for a leg on a real-world route (which has no map to draw): a
  // plain ground with the route's sign and the leg's name.
  engine::GameObject* routeGround = nullptr;
  engine::ui::Text* routeGroundName = nullptr;
  engine::ui::TweenPtr fadeTween;
  engine::GameObject* elevationTransform = nullptr;
  SeriesLegPtr info;

  void OnDisable() override;
  void SetContent(SeriesLegPtr leg, std::function<void()> onSelect);
  // Fades a leg's map picture in (shown three frames later); none hides the picture.
  void SetRawImage(const std::shared_ptr<engine::render::RenderTexture>& texture);
  void SetColor(engine::Color c);
  void SetMapShow(bool show);
  SeriesLegPtr GetSeriesEventInfo() const { return info; }
  // Opens the race information panel of the row's leg.
  void InstantiateRaceUI();

 private:
  // The leg's elevation strip, drawn on the next frame (none for a real-world route).
  void DrawStrip();
  engine::Task<void> ShowMapLater();
  engine::Task<void> DrawStripNextFrame(std::vector<int> lines, std::vector<bool> directions, uint32_t mapId);
  engine::RoutineHandle showMap_, strip_;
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
  // Leg map pictures by leg id, made one leg at a time after the detail arrived; rows filled
  // once all are made take theirs at once.
  std::map<int64_t, std::shared_ptr<engine::render::RenderTexture>> renderTextureDic;
  bool GetRenderTextureOver = false;
  int DelayFrame = 5;
  RouteMinMap* mapController = nullptr;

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

  // --- leg map thumbnails ---
  // Makes every leg's picture, then marks the run complete.
  void GetRenderTextureAsync();
  engine::Task<void> GetRenderTexture();
  // A copy of a camera's picture (same size, depth, format, colour space, anti-aliasing, wrap
  // and filter), or none without a source.
  std::shared_ptr<engine::render::RenderTexture> DeepCopy(const engine::render::RenderTexture* source);
  std::shared_ptr<engine::render::RenderTexture> GetRenderTextureByDic(int64_t meid) const;
  SeriesDetailItem* GetDetailItemByMeid(int64_t meid) const;
  void SetAllDetailItemRawImage();
  // Takes the pictures out of the rows and frees them.
  void ReleaseRenderDic();
  static void ReleaseRenderTexture(const std::shared_ptr<engine::render::RenderTexture>& texture);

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
  engine::RoutineHandle thumbnails_;
  uint64_t copies_ = 0;
};

}  // namespace quorin
