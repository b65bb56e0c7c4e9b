/*
 * Fills the rank list from two sources: server ranking records, which rebuild it, and live
 * position messages, which rewrite its rows in place. Live data flows from
 * RowMessageManager::current through LiveList, which writes each rank into the x of a copied
 * position, then through SetItemContentByNearBY into the rows. FetchRank is answered later through
 * RowerRoomManager, so its reply first checks that the panel still exists. The watcher panel runs
 * separate timers for its pictures and its profile requests, while its clock is rewritten on each
 * frame that has race details.
 */
#include "rowing/race/UnlimitSceneRankUI.h"

#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/pictures/AvatarDownload.h"
#include "net/session/NetworkController.h"
#include "results/history/HistoryKit.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using HistoryKit::Label;
using Position = proto::MsgUserPositionMessage;

// Serves both as the width of the name label and as the limit names are shortened to, so the two
// stay in step.
constexpr int kNameWidth = 110;

// Milliseconds, from the first manager that exists. The final 0 lies before any start time, so the
// caller's clamp turns it into a race clock of zero.
int64_t DefaultServerNow() {
  if (BikeManager* bm = BikeManager::manager) return bm->ServerNow();
  if (NetworkController* net = NetworkController::manager) return net->GetServerTime();
  return 0;
}

// An eid of 0 means no race is loaded. True also proves that the room manager exists, which
// UnlimitSceneWatchUI::Update relies on when it dereferences it.
bool HasRaceDetail() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  return rooms && rooms->detailInfo.eid != 0;
}

}  // namespace

// --- UnlimitRankItem --------------------------------------------------------------------------

UnlimitRankItem* UnlimitRankItem::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("UnlimitRankItem", parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {700, UnlimitSceneRankUI::kRowHeight};
  auto* r = go->AddComponent<UnlimitRankItem>();
  r->rankText = Label(go.get(), "rankText", {-300, 0}, {60, 40});
  r->headBg = HistoryKit::Picture(go.get(), "headBg", {-230, 0}, {48, 48});
  // Child of headBg and 4 units smaller, which leaves a 2-unit rim of the background visible
  // around the picture; Colour tints that rim.
  r->headImage = HistoryKit::Picture(r->headBg->gameObject(), "headImage", {0, 0}, {44, 44});
  r->nameText = Label(go.get(), "nameText", {-120, 0}, {kNameWidth, 40});
  r->strokeCount = Label(go.get(), "strokeCount", {50, 0}, {80, 40});
  r->timeText = Label(go.get(), "timeText", {250, 0}, {160, 40});
  return r;
}

// Writes both the own and the normal colours, because a reused row may have shown the signed-in
// rower on the previous refresh.
void UnlimitRankItem::Colour(bool own) {
  selected = own;
  for (auto* t : {rankText, nameText, strokeCount, timeText}) t->color = own ? selectColor : normalColor;
  headBg->color = own ? selectColor : normalHeadBgColor;
}

void UnlimitRankItem::SetContent(const UnlimitSceneRankInfo& info) {
  rankText->SetText(std::to_string(info.rank));
  nameText->SetText(Util::GetLimitNumString(nameText, info.name, kNameWidth));
  // Counts below 1 show as dashes, and in the next line a score of 0 or less, in seconds, means
  // the race was not finished.
  strokeCount->SetText(info.strokeCount < 1 ? "--" : std::to_string(info.strokeCount));
  timeText->SetText(info.score <= 0 ? Tr("未完赛") : Util::SecondToStringWithFormat(info.score, "h:m:s.c"));
  headImage->sprite.clear();
  AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), info.aid);
  Colour(static_cast<uint32_t>(info.uid) == RowerRoomManager::SelfUid());
}

// Here position.x carries the rank and position.z the stroke count, not coordinates. A message
// without a position shows dashes for both.
void UnlimitRankItem::SetContent(const Position& message) {
  const bool placed = message.has_position();
  rankText->SetText(placed ? std::to_string(message.position().x()) : "--");
  strokeCount->SetText(placed && message.position().z() != 0 ? std::to_string(message.position().z()) : "--");
  // ridingtime is in milliseconds: 83450 becomes 83.45 s. Zero stands for a rower who has not
  // finished.
  timeText->SetText(message.ridingtime() == 0
                        ? Tr("未完赛")
                        : Util::SecondToStringWithFormat(message.ridingtime() / 1000.0, "h:m:s.c"));
  sync_messages::UserInfo user;
  // A rower whose profile is not known yet gets an empty name and no picture; a later live refresh
  // fills them once GameController has the user.
  const bool known = GameController::manager && GameController::manager->TryGetUser(message.id(), user);
  nameText->SetText(known ? Util::GetLimitNumString(nameText, user.nickname, kNameWidth) : "");
  // Cleared even when the user is unknown, otherwise a reused row would keep the picture of the
  // rower it showed before.
  headImage->sprite.clear();
  if (known) AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), user.avatar);
  Colour(message.id() == RowerRoomManager::SelfUid());
}

// --- UnlimitSceneRankUI -----------------------------------------------------------------------

UnlimitSceneRankUI* UnlimitSceneRankUI::Build(engine::GameObject* go) {
  auto* r = go->AddComponent<UnlimitSceneRankUI>();
  r->gameNameText = Label(go, "gameNameText", {0, 260}, {400, 40});
  r->content = HistoryKit::Group(go, "content", {0, 0}, {700, 480});
  return r;
}

void UnlimitSceneRankUI::SetName(const std::string& gameName) {
  if (gameNameText) gameNameText->SetText(gameName);
}

// Rows already marked destroyed are left out, so a refresh never writes into one that is on its
// way out.
std::vector<UnlimitRankItem*> UnlimitSceneRankUI::Rows() const {
  std::vector<UnlimitRankItem*> out;
  for (const auto& c : content->children())
    if (auto* r = c->GetComponent<UnlimitRankItem>(); r && !c->destroyed()) out.push_back(r);
  return out;
}

namespace {
// Rows hang downwards from y = 200 in steps of kRowHeight: index 0 sits at 200, index 3 at 200 -
// 56 * 3 = 32.
void Place(UnlimitRankItem* row, size_t i) {
  engine::ui::RectTransform::Of(row->gameObject())
      ->SetAnchoredPosition({0, 200 - UnlimitSceneRankUI::kRowHeight * static_cast<float>(i)});
}
}  // namespace

void UnlimitSceneRankUI::SetItemContent(const std::vector<UnlimitSceneRankInfo>& list) {
  Util::DeleteChildren(content, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    UnlimitRankItem* row = UnlimitRankItem::Create(content);
    Place(row, i);
    row->SetContent(list[i]);
  }
}

void UnlimitSceneRankUI::SetItemContentByNearBY(const std::vector<Position>& list) {
  std::vector<UnlimitRankItem*> rows = Rows();
  for (size_t i = 0; i < list.size(); ++i) {
    UnlimitRankItem* row = i < rows.size() ? rows[i] : UnlimitRankItem::Create(content);
    // A reused row may have been switched off, so it is activated before it is placed and filled.
    row->gameObject()->SetActive(true);
    Place(row, i);
    row->SetContent(list[i]);
  }
  // The count is the index of the first child to remove: with five rows and three messages, rows 3
  // and 4 go. An empty list clears the panel.
  Util::DeleteChildren(content, static_cast<int>(list.size()));
}

void UnlimitSceneRankUI::FetchRank(int eid, std::function<void()> callback) {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  // The reply can arrive after the panel is destroyed. The lambda holds a raw this, so the handle
  // must be tested before any member is touched.
  auto handle = gameObject()->Handle();
  rooms->FetchRank(eid, [this, handle, callback] {
    if (handle.expired()) return;
    if (RowerRoomManager* r = RowerRoomManager::Instance()) SetItemContent(r->UnlimitRankList);
    // Runs after the rows are filled, so the caller can already rely on the new ranking.
    if (callback) callback();
  });
}

std::vector<Position> UnlimitSceneRankUI::LiveList() {
  std::vector<Position> list;
  RowMessageManager* standings = RowMessageManager::current;
  if (!standings) return list;
  // Must come before the loop, which reads the ranks through LiveRank.
  standings->UpdateRank();
  for (const auto& [uid, p] : standings->rowRoomDataDic) {
    Position copy = p;  // the live rank goes into the copy, never into the stored message
    // mutable_position creates the position when the message has none, so each live row shows a
    // rank number; its stroke count then stays 0 and shows as dashes.
    copy.mutable_position()->set_x(static_cast<uint32_t>(standings->LiveRank(uid)));
    list.push_back(std::move(copy));
  }
  RowMessageManager::SortForRankPanel(list);
  return list;
}

void UnlimitSceneRankUI::Start() {
  if (quitButton)
    quitButton->onClick.AddListener([] {
      if (GameUIControl::instance) GameUIControl::instance->ShowGameResult();
    });
  if (RowerRoomManager* rooms = RowerRoomManager::Instance(); rooms && rooms->detailInfo.eid != 0)
    SetName(Tr("个人竞速赛-{0}m", rooms->detailInfo.distance));
  auto* gc = GameController::manager;
  if (GameUIControl::instance && gc && gc->CurMatchType() == MatchType::RowerRoomMatch)
    StartCoroutine([]() -> engine::Task<void> {
      // The lambda captures nothing on purpose of lifetime: its temporary closure is gone by the
      // time the coroutine resumes. For the same reason GameUIControl is looked up afresh after
      // the wait.
      co_await engine::NextFrame();
      if (GameUIControl* ui = GameUIControl::instance; ui && ui->ridingSetting) ui->ridingSetting->SetActive(false);
    }());
}

// With IsRankUI cleared the timer stands still and the list is left alone, which is what keeps a
// fetched final ranking from being overwritten by live rows.
void UnlimitSceneRankUI::Update() {
  if (!IsRankUI) return;
  timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (timer < 2) return;
  // Subtracting keeps the remainder, so the pace does not drift: a refresh at 2.03 s starts the
  // next period at 0.03 s.
  timer -= 2;
  if (!BikeManager::manager) return;
  SetItemContentByNearBY(LiveList());
}

// --- UnlimitSceneWatchUI ----------------------------------------------------------------------

UnlimitSceneWatchUI* UnlimitSceneWatchUI::Build(engine::GameObject* go) {
  auto* w = go->AddComponent<UnlimitSceneWatchUI>();
  w->timeText = Label(go, "timeText", {0, 30}, {220, 40});
  w->watchNumText = Label(go, "watchNumText", {-80, -20}, {120, 40});
  for (int i = 0; i < kHeads; ++i) {
    w->headImages[static_cast<size_t>(i)] =
        HistoryKit::Picture(go, "headImage" + std::to_string(i), {20.0f + 44.0f * static_cast<float>(i), -20}, {40, 40});
    // The pictures stay hidden until Update has a watcher for them.
    w->HeadImage(i)->SetActive(false);
  }
  return w;
}

void UnlimitSceneWatchUI::Update() {
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (HasRaceDetail()) {
    const int64_t now = serverNow ? serverNow() : DefaultServerNow();
    // start_at is in seconds and the clock in milliseconds: now = 1000065500 with start_at =
    // 1000000 gives 65500 ms, shown as 65.5 s. Before the start the difference is negative and the
    // clock holds at zero.
    const int64_t ms = std::max<int64_t>(0, now - rooms->detailInfo.start_at * 1000);
    timeText->SetText(Util::SecondToStringWithFormat(static_cast<double>(ms) / 1000.0, "h:m:s.c"));
  }
  RowMessageManager* standings = RowMessageManager::current;
  const UnlimitSceneWatchInfo* list = standings && standings->watchInfo ? &*standings->watchInfo : nullptr;
  GameController* gc = GameController::manager;
  // Limits profile requests to one round every 3 s. The timer rests at or below zero while there
  // is no list, so the first list to arrive is checked at once.
  if (requestProfileTimer > 0) {
    requestProfileTimer -= dt;
  } else if (list && gc) {
    noInfoUIDList.clear();
    for (uint32_t uid : list->top3)
      if (!gc->IsUserExist(uid)) noInfoUIDList.push_back(uid);
    if (!noInfoUIDList.empty() && NetworkController::manager) NetworkController::manager->RequestUserProfile(noInfoUIDList);
    requestProfileTimer = 3;
  }
  timer += dt;
  if (timer < 1) return;
  timer -= 1;
  // All pictures are hidden first and then shown one by one, so a shorter list leaves no former
  // watcher behind.
  for (auto* img : headImages) img->gameObject()->SetActive(false);
  if (!list) return;
  watchNumText->SetText(Tr("<color=#C0FF35>{0}</color>人", list->count));
  // Bounded by both sizes: two watchers light two pictures, and entries beyond the third are
  // ignored.
  for (size_t i = 0; i < list->top3.size() && i < headImages.size(); ++i) {
    engine::ui::Image* img = headImages[i];
    img->gameObject()->SetActive(true);
    img->sprite.clear();
    sync_messages::UserInfo user;
    if (gc && gc->TryGetUser(list->top3[i], user)) AvatarDownload::SetAvatarImage(ImageTarget::Of(img), user.avatar);
  }
}

// --- UnlimitSceneGameUI's rank panel ------------------------------------------------------------

void UnlimitSceneGameUI::BuildRankPanels() {
  engine::GameObject* go = gameObject();
  rankUI = UnlimitSceneRankUI::Build(HistoryKit::Group(go, "UnlimitSceneRankUI", {0, 0}, {760, 600}));
  // Start attaches the click handler and skips a null button, so the button has to be assigned
  // before Start runs.
  rankUI->quitButton = HistoryKit::Press(rankUI->gameObject(), "quitButton", {300, -260}, {160, 56}, "QUIT");
  rankUI->gameObject()->SetActive(false);
  watchUI = UnlimitSceneWatchUI::Build(HistoryKit::Group(go, "UnlimitSceneWatchUI", {760, 420}, {260, 110}));
}

// False as well before BuildRankPanels has created the panel.
bool UnlimitSceneGameUI::RankShown() const { return rankUI && rankUI->gameObject()->activeSelf(); }

void UnlimitSceneGameUI::ShowRankUI() {
  if (rankUI) rankUI->gameObject()->SetActive(true);
}

}  // namespace quorin
