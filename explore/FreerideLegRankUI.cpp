/*
 * Fills a scrolling list with the ranks held by ExploreFreeRideMgr and pins up to three of the
 * rider's own rows below it. Enabling the panel sets the page back to 1 and asks for ranks; the
 * answer runs SetRows, which reuses list rows and refills the pinned ones. OnRowShown leads
 * through RequestRankData to the next page, with requestData holding back a second request while
 * one is open. In its Update, the rider's own list row compares its height with the static
 * selfRankItem and tells the panel to show or hide the pinned rows.
 */
#include "explore/FreerideLegRankUI.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "explore/ExploreLaunch.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "net/pictures/AvatarDownload.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;

namespace {
constexpr float kRowHeight = 40;
// Gives 0 while there is no GameController, so callers need no check of their own.
uint32_t OwnId() {
  auto* gc = GameController::manager;
  return gc ? gc->userInfo.id : 0;
}
}  // namespace

void LegRankItem::Build() {
  rankText = Label(gameObject(), "rankText", {-300, 0}, {80, 30});
  avatarFrame = Group(gameObject(), "avatarFrame", {-220, 0}, {44, 44});
  avatar = Picture(gameObject(), "avatar", {-220, 0}, {40, 40});
  nicknameText = Label(gameObject(), "nicknameText", {-40, 0}, {280, 30});
  timeText = Label(gameObject(), "timeText", {240, 0}, {160, 30});
}

void LegRankItem::SetContent(const StageRank* entry) {
  if (!entry) {
    EmptyContent();
    return;
  }
  // Lets Update act for this row; EmptyContent clears it, so a placeholder row cannot drive the
  // pinned rows.
  hasEntry = true;
  self = static_cast<uint32_t>(entry->uid) == OwnId();
  rankText->SetText(entry->rank < 1 ? "--" : std::to_string(entry->rank));
  nicknameText->SetText(entry->name);
  // The score counts thousandths of a second: 83450 becomes 83.45. Dividing by 1000.0 and not 1000
  // keeps the fraction.
  timeText->SetText(Util::SecondToStringWithFormat(entry->score / 1000.0, "h:m:s.c"));
  AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), entry->aid);
  SetTextColor();
}

void LegRankItem::EmptyContent() {
  hasEntry = false;
  // A row without an entry stands for the rider, so it takes the own colour and frame.
  self = true;
  rankText->SetText("--");
  auto* gc = GameController::manager;
  nicknameText->SetText(gc ? gc->userInfo.nickname : "");
  timeText->SetText("--");
  if (gc) AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), gc->userInfo.avatar);
  SetTextColor();
}

void LegRankItem::SetTextColor() {
  const engine::Color c = self ? Util::GetColorFromString("#C0FF35") : engine::Color::White();
  rankText->color = timeText->color = nicknameText->color = c;
  avatarFrame->SetActive(self);
}

void LegRankItem::Update() {
  // Pinned rows get no panel in Build and so stop here; SetRows sets it on list rows.
  if (!hasEntry || !self || !panel || !FreerideLegRankUI::selfRankItem) return;
  if (FreerideLegRankUI::selfRankItem == this) return;
  const float mine = gameObject()->transform().Position().y;
  const float pinned = FreerideLegRankUI::selfRankItem->gameObject()->transform().Position().y;
  // With the pinned row at height 180, an own row at 150 shows the pinned rows and one at 181
  // hides them.
  panel->ShowSelfRank(mine <= pinned);
}

void FreerideLegRankUI::Build() {
  // Awake and OnEnable both come here, so the guard keeps the widgets from being made twice.
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  Picture(go, "bg", {0, 0}, {800, 700})->raycastTarget = true;
  contentGo = Group(go, "contentGo", {0, 100}, {760, 500});
  closeButton = Press(go, "closeButton", {360, 320}, {60, 60}, Tr("X"));
  closeButton->onClick.AddListener([go] { go->SetActive(false); });
  for (int i = 0; i < 3; ++i) {
    auto* row = Group(go, "selfItem" + std::to_string(i),
                      {0, -200.f - kRowHeight * static_cast<float>(i)}, {760, kRowHeight});
    selfCanvasGroups.push_back(row->AddComponent<engine::ui::CanvasGroup>());
    auto* item = row->AddComponent<LegRankItem>();
    item->Build();
    selfItems.push_back(item);
    row->SetActive(false);
  }
  if (selfItems.size() > 1) selfRankItem = selfItems[1];
}

void FreerideLegRankUI::Awake() {
  Build();
  if (auto* gc = GameController::manager)
    token_ = gc->tinyMsgHub.Subscribe<ShowSelfLegRank>(
        [this](const ShowSelfLegRank& m) { ShowSelfRank(m.isShow); });
}

void FreerideLegRankUI::OnDestroy() {
  token_.reset();
  // The static pointer is cleared only if it names one of this panel's rows, as a panel built
  // later may have taken it over.
  for (auto* item : selfItems)
    if (selfRankItem == item) selfRankItem = nullptr;
}

void FreerideLegRankUI::OnEnable() {
  Build();
  // A request left open by an earlier showing must not block paging in this one.
  requestData = false;
  auto handle = gameObject()->Handle();
  // Three frames later the list is back at its top.
  StartCoroutine([](FreerideLegRankUI* self, std::weak_ptr<engine::GameObject> alive) -> engine::Task<void> {
    co_await engine::WaitFrames{3};
    // The object may be destroyed during the wait, so self is touched only after the handle is
    // tested.
    if (!alive.expired()) self->contentGo->transform().SetLocalPosition({0, 100, 0});
  }(this, handle));
  ExploreFreeRideMgr::Instance()->exploreStageRankData.page = 1;
  GetRankData(false);
}

void FreerideLegRankUI::GetRankData(bool add) {
  // A later page only while the ranking's count still holds one.
  if (add && !ExploreFreeRideMgr::Instance()->MorePages()) return;
  auto handle = gameObject()->Handle();
  RequestStageRanks(eid, add, [this, handle] {
    // The answer may come after the panel is gone; the handle is tested before any member is used.
    if (handle.expired()) return;
    requestData = false;
    SetRows();
  });
}

void FreerideLegRankUI::SetRows() {
  auto* mgr = ExploreFreeRideMgr::Instance();
  const auto& ranks = mgr->exploreStageRankData.ranks;
  const int n = static_cast<int>(ranks.size());
  // Child i shows entry i. Going from 200 entries to 100 reuses the first 100 rows and hides the
  // rest, so nothing is destroyed.
  for (int i = 0; i < n; ++i) {
    LegRankItem* row;
    if (i < contentGo->ChildCount()) {
      row = contentGo->Child(i)->GetComponent<LegRankItem>();
      row->gameObject()->SetActive(true);
    } else {
      row =
          Group(contentGo, "rankItem", {0, -kRowHeight * static_cast<float>(i)}, {760, kRowHeight})
              ->AddComponent<LegRankItem>();
      row->Build();
      row->panel = this;
    }
    row->SetContent(&ranks[static_cast<size_t>(i)]);
  }
  for (int i = n; i < contentGo->ChildCount(); ++i) contentGo->Child(i)->SetActive(false);
  const auto& my = mgr->exploreStageRankData.my;
  // All pinned rows are hidden first, so having fewer own entries than last time leaves no stale
  // row behind.
  for (size_t i = 0; i < selfItems.size(); ++i) {
    selfItems[i]->gameObject()->SetActive(false);
    selfCanvasGroups[i]->alpha = 0;
  }
  for (size_t i = 0; i < selfItems.size() && i < my.size(); ++i) {
    selfItems[i]->SetContent(&my[i]);
    selfItems[i]->gameObject()->SetActive(true);
    selfCanvasGroups[i]->alpha = 1;
  }
}

void FreerideLegRankUI::RequestRankData() {
  if (requestData) return;
  requestData = true;
  if (ExploreFreeRideMgr::Instance()->exploreStageRankData.count > 0)
    GetRankData(true);
  else
    requestData = false;
}

void FreerideLegRankUI::OnRowShown(int index) {
  // The size becomes an int before 1 is taken off: an empty list gives -1, where an unsigned size
  // would wrap to a huge value.
  if (index >=
      static_cast<int>(ExploreFreeRideMgr::Instance()->exploreStageRankData.ranks.size()) - 1)
    RequestRankData();
}

void FreerideLegRankUI::ShowSelfRank(bool isShow) {
  engine::Log::Info("isshow", isShow ? "True" : "False");
  const auto& my = ExploreFreeRideMgr::Instance()->exploreStageRankData.my;
  for (size_t i = 0; i < selfItems.size(); ++i) {
    // Slots beyond the own entries are left alone when showing; hiding clears every slot.
    if (isShow && i < my.size()) {
      selfItems[i]->SetContent(&my[i]);
      selfCanvasGroups[i]->alpha = 1;
    } else if (!isShow) {
      selfCanvasGroups[i]->alpha = 0;
    }
  }
}

// The result points into the manager's own list, so use it before that list is refilled.
const StageRank* FreerideLegRankUI::GetSelfRank() const {
  for (const auto& r : ExploreFreeRideMgr::Instance()->exploreStageRankData.my)
    if (static_cast<uint32_t>(r.uid) == OwnId()) return &r;
  return nullptr;
}

std::vector<LegRankItem*> FreerideLegRankUI::Rows() const {
  std::vector<LegRankItem*> out;
  for (int i = 0; i < contentGo->ChildCount(); ++i)
    if (contentGo->Child(i)->activeSelf())
      if (auto* r = contentGo->Child(i)->GetComponent<LegRankItem>()) out.push_back(r);
  return out;
}

}  // namespace quorin
