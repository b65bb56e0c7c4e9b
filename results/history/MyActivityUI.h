// The activity history page (page type Activities): the rider's profile totals, the stored
// records in server order (further pages load when the list is scrolled to its end), the rides
// still in the offline upload queue on a second view (whose resend it starts), and the detail
// page of a record opened by a row tap. Rowers see their rowing history.
//
//   UIManager::instance->ShowPage(UIPageType::Activities);   // from the home page's entry
//   page->recordScroll->SetVerticalNormalizedPosition(0);     // the end: the next page
//   page->swapUIBtn->Click();                                 // the queued rides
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
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/GameResultUIForRec.h"
#include "results/history/UploadFitItem.h"

namespace quorin {

enum class MyActivityUIStatus { UploadUI = 0, NoUploadUI = 1, RowerRecordDetailUI = 2 };

class MyActivityUI : public engine::Component {
 public:
  static constexpr const char* kRidingList = "/api/v2/match/riding/record?p=";
  static constexpr const char* kRowingList = "/api/v1/rowing/record?p=";

  MyActivityUIStatus uiStatus = MyActivityUIStatus::UploadUI;
  MyActivityUIStatus lastUIStatus = MyActivityUIStatus::UploadUI;
  bool requestData = false;
  GameResultUIForRec* gameResult = nullptr;
  int pagesRequested = 0;  // history page requests sent (first pages included)

  engine::ui::Text *nameText = nullptr, *distanceText = nullptr, *climbText = nullptr,
                   *timeText = nullptr, *calText = nullptr, *strocks = nullptr, *starText = nullptr,
                   *disDesTxt = nullptr, *timeDesTxt = nullptr, *calDesTxt = nullptr,
                   *titleText = nullptr;
  // What the climb and stroke figures count, and the line each list shows while it has no row.
  engine::ui::Text *climbDesTxt = nullptr, *strocksDesTxt = nullptr, *recordEmptyText = nullptr,
                   *unUploadEmptyText = nullptr;
  engine::GameObject *nameGo = nullptr, *climbGo = nullptr, *starGo = nullptr, *levelGo = nullptr,
                     *strocksGo = nullptr, *hideInRower = nullptr, *bg = nullptr;
  engine::GameObject *uploadUIObj = nullptr, *recordItemParent = nullptr, *noUploadUIObj = nullptr,
                     *unUploadItemParent = nullptr;
  engine::ui::ScrollRect *recordScroll = nullptr, *unUploadScroll = nullptr;
  engine::ui::Button *backBtn = nullptr, *swapUIBtn = nullptr;
  engine::GameObject* swapUIIcon = nullptr;
  // The rider picture (by the rider's sex on a bike, the rowing one on a rower) and the avatar.
  engine::ui::Image *playerImg = nullptr, *avaterImage = nullptr;
  std::vector<std::string> playerImgs{"Image/ResultFemale", "Image/ResultMale"};
  std::vector<std::string> playerSp{"Image/ResultRower", "Image/ResultRower"};

  // Builds the page (its template) under its object.
  void Build();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void GetRecordList();
  void SetUIStatus(MyActivityUIStatus status);
  static bool NeedUpload();
  // Whole days between two instants (ms since 1970) read as local times; 0 becomes 1.
  static int DateDiff(int64_t later, int64_t earlier);
  // Fills `parent` with one row per entry: rows there are reused in order, further rows made,
  // rows past the list's count deleted.
  void FillRows(engine::GameObject* parent, const std::vector<UploadItemInfo>& list, bool record);
  // The stored rows shown, in order.
  std::vector<UploadFitItem*> Rows(engine::GameObject* parent) const;

  // The rowing history's own rows and record view, joined by the rowing subsystem: `built`
  // once the page is built, `fillRows` fills the list for a rower (instead of the riding rows),
  // `statusChanged` after every switch of the page's view.
  struct RowerHooks {
    std::function<void(MyActivityUI&)> built, fillRows, statusChanged;
  };
  static inline RowerHooks rowerHooks;

 private:
  void FillProfile();
  void ShowRider();
  void OnScroll(engine::Vector2 pos);
  void OnQueue();
  void OnBack();
  void UpdateUI();
  void FillHistory(bool rower);
  // Shows each list's empty line exactly while the list holds no row.
  void ShowEmptyLines();
  static bool Rower();
  SubscriptionToken detailToken_;
  bool built_ = false;
};

}  // namespace quorin
