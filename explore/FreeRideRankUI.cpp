/*
 * Draws the rank list of the selected route and loads more of it as the rider scrolls. FreeRideMan
 * holds the entries; the panel copies them into reusable row objects and compares list sizes with
 * `lastCount` to decide whether to redraw or to stop paging. `requestData` admits one page request
 * at a time. After a route change ResetLastCount has to come before SetContent, or a list of equal
 * length would leave the old rows standing.
 */
#include "explore/FreeRideRankUI.h"

#include "engine/Log.h"
#include "explore/ExploreLaunch.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"

namespace quorin {

using namespace HistoryKit;

std::string FreeRideRankItem::RankText(int rank) { return rank < 1 ? "--" : std::to_string(rank); }

std::string FreeRideRankItem::TimeText(double seconds) {
  return seconds <= 0 ? "--" : Util::SecondToStringWithFormat(seconds, "h:m:s.c");
}

// Creates the labels that SetContent and EmptyContent write to without a null check, so it has to
// run first on a new row.
void FreeRideRankItem::Build() {
  engine::GameObject* go = gameObject();
  go->AddComponent<engine::ui::Image>();
  button = go->AddComponent<engine::ui::Button>();
  rankText = Label(go, "rankText", {-300, 0}, {80, 40});
  nicknameText = Label(go, "nicknameText", {-100, 0}, {300, 40});
  scoreText = Label(go, "scoreText", {250, 0}, {200, 40});
  button->onClick.AddListener([this] {
    FreeRideRankUI::selectItem = this;
    selected = true;
    // An emptied row has no `info`; clicking it still selects it but opens no page.
    if (info) UiUtils::jumpToUserMainPage(static_cast<int>(info->userInfo.uid));
  });
}

void FreeRideRankItem::SetContent(std::shared_ptr<FreeRideRankInfo> entry, bool own) {
  // Set before the empty case returns, so an own row without a rank is still marked as the
  // rider's.
  self = own;
  if (!entry) return EmptyContent();
  info = std::move(entry);
  rankText->SetText(RankText(info->rank));
  nicknameText->SetText(info->userInfo.nickname);
  scoreText->SetText(TimeText(info->time));
  if (FreeRideRankUI::selectItem == this) FreeRideRankUI::selectItem = nullptr;
  selected = false;
}

void FreeRideRankItem::EmptyContent() {
  info = nullptr;
  rankText->SetText("--");
  auto* gc = GameController::manager;
  nicknameText->SetText(gc ? gc->userInfo.nickname : "");
  scoreText->SetText("--");
  if (FreeRideRankUI::selectItem == this) FreeRideRankUI::selectItem = nullptr;
  selected = false;
}

void FreeRideRankUI::Build() {
  if (built_) return;
  built_ = true;
  auto selfGo = engine::GameObject::Create("selfItem", gameObject());
  selfItem = selfGo->AddComponent<FreeRideRankItem>();
  selfItem->Build();
  contentGo = Group(gameObject(), "contentGo", {0, -40}, {1000, 600});
}

// No list has -1 entries, so the next SetContent redraws whatever the size, 0 included.
void FreeRideRankUI::ResetLastCount() { lastCount = -1; }

std::vector<FreeRideRankItem*> FreeRideRankUI::Rows() const {
  std::vector<FreeRideRankItem*> rows;
  for (int i = 0; contentGo && i < contentGo->ChildCount(); ++i)
    if (contentGo->Child(i)->activeSelf())
      if (auto* r = contentGo->Child(i)->GetComponent<FreeRideRankItem>()) rows.push_back(r);
  return rows;
}

void FreeRideRankUI::SetUpList(int n) {
  const std::string lid = selectedLid ? selectedLid() : "";
  const auto& list = FreeRideMan::Instance()->GetListByLid(lid);
  for (int i = 0; i < n && i < static_cast<int>(list.size()); ++i) {
    FreeRideRankItem* row;
    if (i < contentGo->ChildCount()) {
      row = contentGo->Child(i)->GetComponent<FreeRideRankItem>();
      row->gameObject()->SetActive(true);
    } else {
      row = engine::GameObject::Create("FreeRideRankItem", contentGo)->AddComponent<FreeRideRankItem>();
      row->Build();
    }
    // The row gets its own copy of the entry, so it stays valid when the manager's list grows or
    // is dropped.
    row->SetContent(std::make_shared<FreeRideRankInfo>(list[static_cast<size_t>(i)]), false);
  }
  // Rows beyond `n` are hidden, not destroyed, and are reused later: going from 50 entries to 20
  // hides children 20 to 49.
  for (int i = n; i < contentGo->ChildCount(); ++i) contentGo->Child(i)->SetActive(false);
}

void FreeRideRankUI::SetContent() {
  Build();
  requestData = false;
  selectItem = nullptr;
  selfItem->SetContent(FreeRideMan::Instance()->GetSelfRouteInfo(), true);
  const std::string lid = selectedLid ? selectedLid() : "";
  const int n = static_cast<int>(FreeRideMan::Instance()->GetListByLid(lid).size());
  if (n == lastCount) return;
  SetUpList(n);
  lastCount = n;
}

void FreeRideRankUI::OnRowShown(int index) {
  const int n = static_cast<int>(Rows().size());
  // With 100 rows, index 70 is the first to ask for a page; with 30 or fewer, any row does.
  if (index >= n - kThreshold) RequestRankData();
}

void FreeRideRankUI::RequestRankData() {
  selfItem->SetContent(FreeRideMan::Instance()->GetSelfRouteInfo(), true);
  if (requestData) return;
  requestData = true;
  const std::string lid = selectedLid ? selectedLid() : "";
  const auto& list = FreeRideMan::Instance()->GetListByLid(lid);
  const int c = static_cast<int>(list.size());
  // There is no last rank to continue from, so the flag is released and nothing is sent.
  if (c == 0) {
    requestData = false;
    return;
  }
  ++requestsSent;
  // The reply may arrive after the panel is destroyed; the callbacks test this handle before they
  // touch a member.
  auto handle = gameObject()->Handle();
  RequestFreeRideRanks(
      lid, list.back().rank,
      [this, handle, lid, c] {
        if (handle.expired()) return;
        const int now = static_cast<int>(FreeRideMan::Instance()->GetListByLid(lid).size());
        if (now == lastCount) return;  // paging ends: requestData stays set
        SetUpList(now);
        requestData = false;
        // Stores the size from before the reply. If 50 rows grow to 100 this becomes 50, so a
        // following reply without new rows still passes the check above (100 against 50); the next
        // such reply compares 100 with 100 and ends paging.
        lastCount = c;
      },
      [this, handle](int64_t code) {
        // Releasing the flag on failure lets the next row shown near the end try again.
        engine::Log::Warning("code:", code, "请求错误");
        if (!handle.expired()) requestData = false;
      });
}

}  // namespace quorin
