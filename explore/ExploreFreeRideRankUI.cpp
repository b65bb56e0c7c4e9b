/*
 * Shows one ranking at a time and switches between them through the FreshExploreFreeRideRankList
 * hub message. A tab's click publishes its eid; the tabs update their selected flag from that
 * message, and the panel's own subscription calls SwitchStageRankType, which requests the first
 * page. Replies land in ExploreFreeRideMgr, and SetStageRankList then draws from there.
 * `requestData` holds back paging while a request is open, and `lastCount` tells whether the rows
 * need rewriting.
 */
#include "explore/ExploreFreeRideRankUI.h"
#include "foundation/DialogKit.h"

#include "engine/Log.h"
#include "explore/ExploreLaunch.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;

namespace {
// Without a game controller the id is 0, which matches just an entry whose uid is 0.
uint32_t OwnId() {
  auto* gc = GameController::manager;
  return gc ? gc->userInfo.id : 0;
}
}  // namespace

void ExploreFreeRideRankItem::Build() {
  rankTxt = Label(gameObject(), "rankTxt", {-300, 0}, {80, 22});
  nickname = Label(gameObject(), "nickname", {-100, 0}, {300, 22});
  collectCnt = Label(gameObject(), "collectCnt", {250, 0}, {200, 22});
  roadIcon = Group(gameObject(), "roadIcon", {180, 0}, {20, 20});
}

// Scores of a stage are milliseconds: 61500 is formatted as 61.5 seconds, and -1 stands for no
// time. On the overall ranking a score of 4 reads "x4".
std::string ExploreFreeRideRankItem::ResultText(const StageRank& data, bool isMain) {
  if (isMain) return "x" + std::to_string(data.score);
  if (data.score == -1) return "--:--.--";
  return Util::SecondToStringWithFormat(data.score / 1000.0, "m:s:c");
}

// Clears the flag but leaves the text colours as they were, so a reused row needs SetIsSelf
// afterwards to lose an earlier highlight.
void ExploreFreeRideRankItem::SetContent(const StageRank& data, bool isMain) {
  isSelf = false;
  uid = data.uid;
  rankTxt->SetText(data.rank < 1 ? "--" : std::to_string(data.rank));
  nickname->SetText(data.name);
  roadIcon->SetActive(isMain);
  collectCnt->SetText(ResultText(data, isMain));
}

void ExploreFreeRideRankItem::SetIsSelf(bool self) {
  isSelf = self;
  const char* c = self ? "#C0FF35" : "#C1C4C9";
  nickname->color = Util::GetColorFromString(c);
  collectCnt->color = Util::GetColorFromString(c);
}

void StageNameItem::Build() {
  nameText = Label(gameObject(), "nameText", {0, 0}, {147, 40});
  lockImage = Group(gameObject(), "lockImage", {80, 0}, {20, 20});
  button = gameObject()->AddComponent<engine::ui::Button>();
  button->onClick.AddListener([this] {
    // A stage not reached yet answers with a toast and publishes nothing, so the ranking on show
    // stays. The overall tab has eid 0 and is exempt.
    if (stage_.reachStatus == -1 && eid != 0) {
      Toast(Tr("StageTipNoReach"));
      return;
    }
    // A closed stage gets its toast too, but its ranking still opens.
    if (stage_.status == 0) Toast(Tr("StageClosed"));
    FreshExploreFreeRideRankList m;
    m.eid = eid;
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
  });
  // The selected flag follows the message rather than the click, so the tab that was chosen before
  // clears itself. The callback holds `this`, hence the token is kept and dropped in OnDestroy.
  if (auto* gc = GameController::manager)
    token_ = gc->tinyMsgHub.Subscribe<FreshExploreFreeRideRankList>(
        [this](const FreshExploreFreeRideRankList& m) { selectedTab = m.eid == eid; });
}

void StageNameItem::SetContent(const api::ExploreFreeRideEventStage& stage) {
  // The click listener reads this copy when it runs, which lets Build add the listener before the
  // stage is known.
  stage_ = stage;
  eid = static_cast<int>(stage.eid);
  // 147 is the width nameText was built with.
  nameText->SetText(Util::GetLimitNumString(nameText, stage.name, 147));
  lockImage->SetActive(stage.eid != 0 && stage.reachStatus == -1);
}

void ExploreFreeRideRankUI::Build() {
  // Both the explore page and SetStageList call this; a second run would double the rows and
  // listeners.
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  backButton = DialogKit::MakeBackButton(go, "backButton").first;
  homeButton = Press(go, "homeButton", {-760, 480}, {100, 80}, Tr("HOME"));
  stageItemParent = Group(go, "stageItemParent", {-600, 0}, {300, 800});
  rankName = Label(go, "rankName", {250, 400}, {200, 40});
  noPeopleText = Label(go, "noPeopleText", {0, 0}, {300, 40});
  rankParent = Group(go, "rankParent", {0, 0}, {1000, 700});
  auto noRank = Group(go, "noRankItem", {0, -380}, {1000, 22});
  noRankItem = noRank->AddComponent<ExploreFreeRideRankItem>();
  noRankItem->Build();
  noRank->SetActive(false);
  bottomRankParent = Group(go, "bottomRankParent", {0, -440}, {1000, 66});
  // Three rows are made up front, 22 apart; SetBottomRankItems fills or hides them and never adds
  // more.
  for (int i = 0; i < 3; ++i) {
    auto* row = Group(bottomRankParent, "selfItem" + std::to_string(i), {0, -22.f * i}, {1000, 22})
                    ->AddComponent<ExploreFreeRideRankItem>();
    row->Build();
    selfItems.push_back(row);
  }
  bottomRankParent->SetActive(false);
  backButton->onClick.AddListener([this] { gameObject()->SetActive(false); });
  homeButton->onClick.AddListener([this] {
    gameObject()->SetActive(false);
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HomePage, true);
  });
  if (auto* gc = GameController::manager)
    switchToken_ = gc->tinyMsgHub.Subscribe<FreshExploreFreeRideRankList>(
        [this](const FreshExploreFreeRideRankList& m) { SwitchStageRankType(m.eid); });
}

// The subscription's callback holds `this`, so its token must not outlive the panel.
void ExploreFreeRideRankUI::OnDestroy() { switchToken_.reset(); }

std::vector<StageNameItem*> ExploreFreeRideRankUI::Tabs() const {
  std::vector<StageNameItem*> out;
  for (int i = 0; i < stageItemParent->ChildCount(); ++i)
    if (auto* t = stageItemParent->Child(i)->GetComponent<StageNameItem>()) out.push_back(t);
  return out;
}

// Rows kept inactive for reuse are left out, so the result matches the ranking on show.
std::vector<ExploreFreeRideRankItem*> ExploreFreeRideRankUI::Rows() const {
  std::vector<ExploreFreeRideRankItem*> out;
  for (int i = 0; i < rankParent->ChildCount(); ++i)
    if (rankParent->Child(i)->activeSelf())
      if (auto* t = rankParent->Child(i)->GetComponent<ExploreFreeRideRankItem>()) out.push_back(t);
  return out;
}

void ExploreFreeRideRankUI::SetStageList() {
  Build();
  std::vector<api::ExploreFreeRideEventStage> column;
  api::ExploreFreeRideEventStage overall;
  overall.eid = 0;
  overall.name = Tr("达标赛段数总榜");
  // With both values at 1, neither the lock image nor a toast applies to the overall tab.
  overall.reachStatus = 1;
  overall.status = 1;
  column.push_back(overall);
  if (auto* d = ExploreFreeRideMgr::Instance()->Detail())
    for (const auto& s : d->eventStages) column.push_back(s);
  // Walking backwards keeps the remaining indices valid even if a destroyed child leaves the list
  // at once.
  for (int i = stageItemParent->ChildCount(); i-- > 0;) engine::GameObject::Destroy(stageItemParent->Child(i));
  for (const auto& s : column) {
    auto* tab = engine::GameObject::Create("StageNameItem", stageItemParent)->AddComponent<StageNameItem>();
    tab->Build();
    tab->SetContent(s);
  }
  // Published after the tabs are built, because they subscribe in Build and would otherwise miss
  // their first selection.
  FreshExploreFreeRideRankList m;
  m.eid = 0;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

void ExploreFreeRideRankUI::SwitchStageRankType(int eid) {
  inChange = true;
  // No list has -1 rows, so the next reply always rewrites them. Without this, going from one
  // stage with 100 entries to another with 100 would keep the old rows.
  lastCount = -1;
  ExploreFreeRideMgr::Instance()->exploreStageRankData.page = 1;
  curEid = eid;
  requestData = true;
  rankName->SetText(eid == 0 ? Tr("探索数量") : Tr("成绩"));
  // The reply may come after the panel is destroyed; the handle is tested before `this` is used.
  auto handle = gameObject()->Handle();
  RequestStageRanks(eid, false, [this, handle] {
    if (!handle.expired()) SetStageRankList();
  });
}

void ExploreFreeRideRankUI::RequestRankData() {
  if (requestData) return;
  requestData = true;
  engine::Log::Info("RequestRankData=  拉下一页数据 ==");
  if (ExploreFreeRideMgr::Instance()->exploreStageRankData.count <= 0) {
    // No request goes out here, so no reply would clear the flag and later paging would stay
    // blocked.
    requestData = false;
    return;
  }
  auto handle = gameObject()->Handle();
  RequestStageRanks(curEid, true, [this, handle] {
    if (!handle.expired()) SetStageRankList();
  });
}

void ExploreFreeRideRankUI::SetStageRankList() {
  requestData = false;
  auto* mgr = ExploreFreeRideMgr::Instance();
  const auto& ranks = mgr->exploreStageRankData.ranks;
  const int n = static_cast<int>(ranks.size());
  noPeopleText->gameObject()->SetActive(n == 0);
  engine::Log::Info("SetStageRankList===", lastCount, " ==", n);
  // An appended page changes the count. The rows already made are reused: going from 200 entries
  // to 120 refills the first 120 and hides the other 80.
  if (n != lastCount) {
    for (int i = 0; i < n; ++i) {
      ExploreFreeRideRankItem* row;
      if (i < rankParent->ChildCount()) {
        row = rankParent->Child(i)->GetComponent<ExploreFreeRideRankItem>();
        row->gameObject()->SetActive(true);
      } else {
        row = Group(rankParent, "rankItem", {0, -22.f * i}, {1000, 22})->AddComponent<ExploreFreeRideRankItem>();
        row->Build();
      }
      row->SetContent(ranks[static_cast<size_t>(i)], curEid == 0);
      row->SetIsSelf(static_cast<uint32_t>(ranks[static_cast<size_t>(i)].uid) == OwnId());
    }
    for (int i = n; i < rankParent->ChildCount(); ++i) rankParent->Child(i)->SetActive(false);
    lastCount = n;
  }
  const StageRank* r = mgr->GetMyRank();
  engine::Log::Info("myRank=", r ? r->rank : -1);
  const auto* stage = curEid != 0 ? mgr->GetExploreFreeRideEventStageByEid(curEid) : nullptr;
  // The extra row is for a reached stage where the rider has an entry without a rank. On the
  // overall ranking `stage` is null, so the row is hidden.
  if (stage && stage->reachStatus == 1 && r && r->rank < 1) {
    noRankItem->SetContent(*r, false);
    noRankItem->gameObject()->SetActive(true);
  } else {
    noRankItem->gameObject()->SetActive(false);
  }
  // Refreshed on each reply, outside the count check, since the rider's entries can change while
  // the number of rows does not.
  SetBottomRankItems();
  inChange = false;
}

void ExploreFreeRideRankUI::SetBottomRankItems() {
  const auto& my = ExploreFreeRideMgr::Instance()->exploreStageRankData.my;
  bottomRankParent->SetActive(!my.empty());
  // Runs over the built rows rather than the entries, so a fourth own entry is not shown.
  for (size_t i = 0; i < selfItems.size(); ++i) {
    if (i < my.size()) {
      selfItems[i]->SetContent(my[i], curEid == 0);
      selfItems[i]->SetIsSelf(static_cast<uint32_t>(my[i].uid) == OwnId());
      selfItems[i]->gameObject()->SetActive(true);
    } else {
      selfItems[i]->gameObject()->SetActive(false);
    }
  }
}

// One own entry gives 22 × 2 + 3 = 47, three give 3, and none gives 69.
float ExploreFreeRideRankUI::PinThreshold() const {
  const auto n = static_cast<float>(ExploreFreeRideMgr::Instance()->exploreStageRankData.my.size());
  return rankItemHeight * (3 - n) + 3;
}

}  // namespace quorin
