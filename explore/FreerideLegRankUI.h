// The stage rank panel of the explore ride screen: the ranking of the stage the rider is on,
// pages of 100 as the list is scrolled (as many pages as the ranking's count holds), and the
// rider's own rows pinned at the bottom while the rider's row in the list is out of view.
//
//   panel->SetEid(31);
//   panel->gameObject()->SetActive(true);   // first page of stage 31
//   panel->OnRowShown(99);                  // the list reached its end: the next page
//
// Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "explore/ExploreFreeRideMgr.h"
#include "shell/MessageHub.h"

namespace quorin {

// Shows or hides the panel's pinned own rows.
struct ShowSelfLegRank : HubMessage {
  bool isShow = false;
};

class FreerideLegRankUI;

// A row of the stage ranking (also the pinned own rows).
class LegRankItem : public engine::Component {
 public:
  engine::ui::Text *rankText = nullptr, *nicknameText = nullptr, *timeText = nullptr;
  engine::ui::Image* avatar = nullptr;
  engine::GameObject* avatarFrame = nullptr;
  FreerideLegRankUI* panel = nullptr;
  bool self = false;
  bool hasEntry = false;

  void Build();
  // The entry, or none: "--", the rider's own name and avatar, "--".
  void SetContent(const StageRank* entry);
  void EmptyContent();
  void SetTextColor();
  // The own list row keeps the pinned rows in view while it is below them.
  void Update() override;
};

class FreerideLegRankUI : public engine::Component {
 public:
  // The second pinned own row: where the list's own row counts as out of view.
  static inline LegRankItem* selfRankItem = nullptr;

  engine::GameObject* contentGo = nullptr;
  std::vector<LegRankItem*> selfItems;
  std::vector<engine::ui::CanvasGroup*> selfCanvasGroups;
  engine::ui::Button* closeButton = nullptr;
  bool requestData = false;
  int eid = 0;

  void Build();
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void SetEid(int e) { eid = e; }
  void GetRankData(bool add);
  void RequestRankData();
  void ShowSelfRank(bool isShow);
  // The first own entry that is the signed-in rider's, or nullptr.
  const StageRank* GetSelfRank() const;
  // The list showed row `index`: past the end asks for the next page.
  void OnRowShown(int index);
  std::vector<LegRankItem*> Rows() const;

 private:
  void SetRows();
  bool built_ = false;
  std::optional<SubscriptionToken> token_;
};

}  // namespace quorin
