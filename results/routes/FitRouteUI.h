// The page of the rider's activity-file routes (page type FitRouteUI) and its rows: page 1 on
// each showing, the next page when the list is dragged past its end (one request at a time,
// the next possible a second after the reply), and a row's start: at least 500 m, the activity
// file fetched (cached by content id and hash), converted by the server into the route profile,
// the profile checked, the devices checked, then the ride entered as a FitRoute ride.
//
//   UIManager::instance->ShowPage(UIPageType::FitRouteUI);
//   page->Rows()[0]->startBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"

namespace quorin {

class FitRouteItem;

class FitRouteUI : public engine::Component {
 public:
  static constexpr const char* kListPath = "/api/v2/match/myLine?p=";
  static constexpr const char* kConvertPath = "/api/v2/match/line/fitToJson";

  // Neighbours above this library (the app installs them).
  struct Hooks {
    // The activity file by content id, hash and address: cached or downloaded; `succ` may
    // refuse the bytes by throwing (then they are neither kept nor used).
    std::function<void(int64_t sid, const std::string& hash, const std::string& url,
                       std::function<void(const std::vector<uint8_t>&)> succ,
                       std::function<void()> fail)>
        getFitData;
    // The device check before a ride of `mode`; `pass` runs when the rider may go on.
    std::function<void(MatchType mode, std::function<void()> pass)> checkDevices;
    // Enters the FitRoute ride of the selected route (room entry, roads, loading scene).
    std::function<void(std::function<void()> success)> enterFitRoute;
  };
  static Hooks hooks;

  engine::ui::Button* backButton = nullptr;
  engine::ui::ScrollRect* scrollRect = nullptr;
  engine::GameObject* listContainer = nullptr;
  bool requestData = false;
  int pagesRequested = 0;

  void Build();
  // Goes back into a saved FitRoute ride: the activity file of `info` is fetched again, the
  // route and its roads put back into the route store, the profile converted by the server and
  // the ride entered. False when it cannot start (no file fetcher).
  static bool ResumeRide(const FitRouteInfo& info, const FitRouteCommon& common);
  void OnEnable() override;
  std::vector<FitRouteItem*> Rows() const;
  // The scroll position changed (y below 0: dragged past the end).
  void OnScroll(engine::Vector2 pos);

 private:
  void Request(int page, bool clearAfter);
  void AddRows();
  bool built_ = false;
};

class FitRouteItem : public engine::Component {
 public:
  engine::ui::Text *nameText = nullptr, *distanceText = nullptr, *elevationText = nullptr,
                   *calorieText = nullptr, *timeText = nullptr, *startTimeText = nullptr,
                   *deviceNameText = nullptr;
  engine::ui::Button* startBtn = nullptr;
  FitRouteInfo _fitRouteInfo;
  bool openingGame = false;

  static FitRouteItem* Create(engine::GameObject* parent);
  void SetFitRouteInfo(const FitRouteInfo& info);
  void OnStart();

 private:
  void Convert();
  void DataDialog();
};

}  // namespace quorin
