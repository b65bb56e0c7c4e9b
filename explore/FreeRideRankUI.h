// The rank list of a free-ride route, a panel of the free-ride page: the rider's own row and
// every ranked rider, further pages loaded as rows near the end come into view (a threshold of
// 30 rows, one request at a time, paging ends once a page brings no new rows twice).
//
//   rankUI->ResetLastCount();  rankUI->SetContent();   // after a route's first page
//   rankUI->OnRowShown(rankUI->Rows().size() - 1);     // scrolling down asks for the next page
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "explore/FreeRideMan.h"

namespace quorin {

class FreeRideRankItem : public engine::Component {
 public:
  engine::ui::Text *rankText = nullptr, *nicknameText = nullptr, *scoreText = nullptr;
  engine::ui::Button* button = nullptr;
  std::shared_ptr<FreeRideRankInfo> info;
  bool selected = false, self = false;

  void Build();
  void SetContent(std::shared_ptr<FreeRideRankInfo> entry, bool own);
  void EmptyContent();
  // "--" for a rank below 1 / a time of 0, else the rank / "hh:mm:ss.cc".
  static std::string RankText(int rank);
  static std::string TimeText(double seconds);
};

class FreeRideRankUI : public engine::Component {
 public:
  static inline FreeRideRankItem* selectItem = nullptr;
  static constexpr int kThreshold = 30;

  FreeRideRankItem* selfItem = nullptr;
  engine::GameObject* contentGo = nullptr;
  bool requestData = false;
  int lastCount = -1;
  int requestsSent = 0;
  // The route the list belongs to (the page's selected row).
  std::function<std::string()> selectedLid;

  void Build();
  void ResetLastCount();
  void SetContent();
  void RequestRankData();
  // The recycling list's event: row `index` came into view while scrolling down.
  void OnRowShown(int index);
  std::vector<FreeRideRankItem*> Rows() const;

 private:
  void SetUpList(int n);
  bool built_ = false;
};

}  // namespace quorin
