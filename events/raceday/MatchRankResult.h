// The in-ride rank panel of a race and a room race: two open buttons (large and small) with the
// rider's own rank, and the panel body with the race's name, the rank rows (`EventRankItem`),
// a refresh button with a 5 s cooldown, close, back-to-the-race and exit buttons. It refreshes
// itself when another rider finishes while the body is open.
//
//   auto* panel = MatchRankResult::Build(displayObject);
//   panel->openResultDetailBtn->Click();      // body shown, ranks fetched, rows filled
//   panel->rankParentTrans->ChildCount();     // one row per rank of the store
//
// Main thread only; built on the race display of the in-ride display.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/raceday/MatchRankMan.h"
#include "shell/MessageHub.h"

namespace quorin {

// One row of the rank list.
class EventRankItem : public engine::Component {
 public:
  engine::ui::Text *rankText = nullptr, *nameText = nullptr, *timeText = nullptr,
                   *wkgText = nullptr, *weightText = nullptr, *heartText = nullptr,
                   *deviceText = nullptr;
  engine::ui::Image* bgImg = nullptr;
  MatchRankInfo info;

  void Awake() override;
  // Shows one row: the own row highlighted, placeholders with "--" in every figure.
  void SetContent(const MatchRankInfo& _info);
  // A tap opens the rider's user page.
  void OnPointerClick();
  // The name as a row shows it: over 11 UTF-16 units, the first 9 and "...".
  static std::string RowName(const std::string& name);
};

class MatchRankResult : public engine::Component {
 public:
  static MatchRankResult* instance;

  // Neighbours; absent ones use the session, the event store and the in-ride display.
  struct Hooks {
    // Fetches the ranks into the rank store, then `done` (failure: `failed`).
    std::function<void(std::function<void()> done, std::function<void()> failed)> fetchRanks;
    std::function<std::string()> raceName;
    std::function<bool()> inObserverMode;
    std::function<void()> quitRide;  // asks the rider to confirm leaving the ride
  };
  static inline Hooks hooks;

  engine::ui::Button *openResultDetailBtn = nullptr, *openResultBtnMini = nullptr;
  engine::ui::Text *rankTextDetail = nullptr, *rankTextMini = nullptr;
  engine::GameObject* rankBgObj = nullptr;
  engine::GameObject* rankParentTrans = nullptr;
  EventRankItem* rankItem = nullptr;  // the row template (kept hidden)
  engine::ui::Text* nameText = nullptr;
  engine::ui::Button *closeButton = nullptr, *updateButton = nullptr, *viewGameBtn = nullptr,
                     *exitBtn = nullptr;
  engine::ui::Text* updateText = nullptr;
  engine::ui::Image* updateImage = nullptr;
  int rank = 0;
  std::function<void()> closeEventInPodiumView;
  int countDown = 0;  // seconds left of the refresh cooldown

  // Builds the panel on `go` (once; later calls return the same panel).
  static MatchRankResult* Build(engine::GameObject* go);

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // Sizes the dialog to `rows` rows of the list, its buttons under them.
  void FitToRows(int rows);
  // Fills the list from the rank store, reusing the row views.
  void SetContent();
  void ShowRankObj();
  void CloseRankObj();
  // Both open buttons show rank `r` ("match list" / "--" below 1).
  void SetNearByRank(int r);
  // Refetches and refills while the body is open; otherwise nothing.
  void UpdateEventRank();
  void SetCloseEventInPodium(std::function<void()> c) { closeEventInPodiumView = std::move(c); }
  // The open buttons' action: body shown, ranks fetched, then the list filled.
  void OpenResultDetail();
  // The refresh cooldown: 5 s of game time with the button unresponsive.
  engine::Task<void> CountDown();

 private:
  void Fetch(std::function<void()> then);
  void SetOpenLabels(int r);
  void UpdateLabel();
  SubscriptionToken finishedToken_;
  int fetchGeneration_ = 0;
};

}  // namespace quorin
