/*
 * Turns the race standings into a strip of lane rows and keeps them current. Update drives it:
 * about once a second it refreshes the standings and passes msgByRoadList to the panel's
 * SetContent, which reuses, adds or removes rows and hands each one its message. A row sets its
 * own texts, colours and bar, and calls back to the panel when it holds rank 1 so that topLine
 * moves to it. The followed boat comes from BikeManager, the race distance from the room, and both
 * may be absent.
 */
#include "rowing/race/UnlimitSceneNearByUI.h"

#include <algorithm>

#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "results/history/HistoryKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using HistoryKit::Group;
using HistoryKit::Label;
using HistoryKit::Picture;

// Takes 0xRRGGBB: 0x8190B6 gives 129, 144 and 182, each divided by 255.
engine::Color Hex(uint32_t rgb, float alpha = 1) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// 0 means no room detail; SetContent then leaves the progress bar alone, which also avoids a
// division by zero.
float RaceDistance() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  return rooms && rooms->detailInfo.eid != 0 ? static_cast<float>(rooms->detailInfo.distance) : 0.0f;
}

MBike* Focus() {
  BikeManager* bm = BikeManager::manager;
  return bm ? bm->GetFocusPlayer() : nullptr;
}

}  // namespace

// The local shared pointer ends with this call, so the row lives on as a child of parent and the
// returned pointer is good only as long as that child.
UnlimitNearByItem* UnlimitNearByItem::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("UnlimitNearByItem", parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {kWidth, 160};
  auto* r = go->AddComponent<UnlimitNearByItem>();
  r->row = go->AddComponent<engine::ui::Image>();
  r->row->SetSprite(r->sps[0]);
  r->headBgImage = Picture(go.get(), "headBgImage", {0, 50}, {48, 48});
  // The avatar is 44 wide inside a 48 background, leaving a rim of 2 that shows the followed or
  // plain colour.
  r->headImage = Picture(r->headBgImage->gameObject(), "headImage", {0, 0}, {44, 44});
  r->rankText = Label(go.get(), "rankText", {0, 10}, {kWidth, 24});
  r->fillImage = Picture(go.get(), "fillImage", {0, -40}, {8, 100});
  r->fillImage->type = engine::ui::ImageType::Filled;
  r->fillImage->SetFillAmount(0);
  r->line = Group(go.get(), "line", {0, 80}, {kWidth, 2});
  return r;
}

void UnlimitNearByItem::SetContent(const proto::MsgUserPositionMessage& msg,
                                   std::function<void(engine::GameObject* line)> cb) {
  const int rank = msg.has_position() ? static_cast<int>(msg.position().x()) : 0;
  rankText->SetText(rank > 0 ? Util::GetRowSuffix(rank) : "--");
  nearbyMsg = msg;
  // The first 15 % is always filled: 1000 of 2000 m gives 0.5 * 0.85 + 0.15 = 0.575. The clamp
  // holds the bar at 1 for a distance past the line.
  if (const float distance = RaceDistance(); distance > 0)
    Move(std::clamp(static_cast<float>(msg.totaldistance()) / distance * 0.85f + 0.15f, 0.0f, 1.0f));
  // The avatar of a known rower (loaded again only when it changed); none for an unknown one.
  sync_messages::UserInfo user;
  if (GameController::manager && GameController::manager->TryGetUser(msg.id(), user)) {
    if (user.avatar != preAvatar) {
      preAvatar = user.avatar;
      AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), user.avatar);
    }
  } else {
    // Forgetting the address makes the avatar load again once the user's record turns up, even if
    // it is the same one.
    preAvatar.clear();
    PictureHolder::Show(headImage, nullptr);
    headImage->SetSprite("");
  }
  if (RowMessageManager* s = RowMessageManager::current; s && !s->findSelfSymbol && msg.id() == RowerRoomManager::SelfUid())
    s->LearnSelfSymbol(msg.symbol());
  callback = std::move(cb);
  // Places the line at once, even when the bar has nothing to animate; during a tween, Move
  // repeats the call.
  if (rank == 1 && callback) callback(line);
  // Without a followed boat the row keeps the colours it had.
  if (MBike* focus = Focus()) {
    const bool followed = focus->bikeID == msg.id();
    rankText->color = followed ? selfColor : engine::Color{1, 1, 1, 0.6f};
    headBgImage->color = followed ? selfColor : Hex(0x8190B6);
    fillImage->color = followed ? Hex(0x8CB43E) : Hex(0x8D95A9);
    row->SetSprite(sps[followed ? 1 : 0]);
  }
}

void UnlimitNearByItem::Move(float endValue) {
  if (endValue <= slider) {
    slider = endValue;
    fillImage->SetFillAmount(slider);
    return;
  }
  // Kill(true) finishes the running tween first, so slider jumps to the old target and the new
  // tween starts there: a move to 0.9 during one to 0.6 starts at 0.6.
  if (moveTween && moveTween->IsActive()) moveTween->Kill(true);
  moveTween = engine::ui::Tween::To([this] { return slider; },
                                    [this](float v) {
                                      slider = v;
                                      fillImage->SetFillAmount(v);
                                    },
                                    endValue, 1.0)
                  ->SetLink(gameObject())
                  ->OnUpdate([this] {
                    // Rank and callback are read at each step, so a row that loses the lead in
                    // mid-tween stops moving the line.
                    if (IsLeader() && callback) callback(line);
                  });
}

UnlimitSceneNearByUI* UnlimitSceneNearByUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("UnlimitSceneNearByUI", parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {UnlimitNearByItem::kWidth * 8, 160};
  auto* p = go->AddComponent<UnlimitSceneNearByUI>();
  engine::GameObject* viewport = Group(go.get(), "Viewport", {0, 0}, {UnlimitNearByItem::kWidth * 8, 160});
  p->content = Group(viewport, "Content", {0, 0}, {0, 160});
  p->scroll = go->AddComponent<engine::ui::ScrollRect>();
  p->scroll->viewport = engine::ui::RectTransform::Of(viewport);
  p->scroll->content = engine::ui::RectTransform::Of(p->content);
  // Hangs beside the viewport, not in Content, so Rows does not see it and DeleteChildren does not
  // remove it.
  p->topLine = Group(go.get(), "topLine", {0, 80}, {UnlimitNearByItem::kWidth, 2});
  return p;
}

std::vector<UnlimitNearByItem*> UnlimitSceneNearByUI::Rows() const {
  std::vector<UnlimitNearByItem*> out;
  for (const auto& c : content->children())
    if (auto* r = c->GetComponent<UnlimitNearByItem>(); r && !c->destroyed()) out.push_back(r);
  return out;
}

void UnlimitSceneNearByUI::SetContent(const std::vector<proto::MsgUserPositionMessage>& list) {
  std::vector<UnlimitNearByItem*> rows = Rows();
  auto handle = gameObject()->Handle();
  for (size_t i = 0; i < list.size(); ++i) {
    UnlimitNearByItem* row = i < rows.size() ? rows[i] : UnlimitNearByItem::Create(content);
    // The position has to be set before row->SetContent, whose callback may copy the line's world
    // position straight away.
    engine::ui::RectTransform::Of(row->gameObject())
        ->SetAnchoredPosition({UnlimitNearByItem::kWidth * static_cast<float>(i), 0});
    engine::SetActiveFast(row->gameObject(), true);
    row->SetContent(list[i], [this, handle](engine::GameObject* line) {
      if (handle.expired() || !line) return;
      topLine->transform().SetPosition(line->transform().Position());
    });
  }
  // Children from index list.size() on are the surplus; an empty list removes every row and the
  // width below becomes 0.
  Util::DeleteChildren(content, static_cast<int>(list.size()));
  engine::ui::RectTransform::Of(content)->sizeDelta = {UnlimitNearByItem::kWidth * static_cast<float>(list.size()), 160};
  // Only the first call scrolls to the followed rower, so later refreshes leave the scroll
  // position alone.
  if (!initScroll) {
    initScroll = true;
    engine::StartRoutine(DelayTask(), gameObject()->Handle());
  }
}

engine::Task<void> UnlimitSceneNearByUI::DelayTask() {
  co_await engine::WaitSeconds(1.0);
  SetHorizontal();
}

void UnlimitSceneNearByUI::SetHorizontal() {
  MBike* focus = Focus();
  const std::vector<UnlimitNearByItem*> rows = Rows();
  // Stays at the middle without a followed boat or a matching row. Of 8 rows, index 2 gives 2 / 8
  // = 0.25, and the last gives 1 instead of 0.875, so the strip reaches its end.
  float at = 0.5f;
  for (size_t i = 0; focus && i < rows.size(); ++i)
    if (rows[i]->nearbyMsg.id() == focus->bikeID) {
      at = i + 1 == rows.size() ? 1.0f : static_cast<float>(i) / static_cast<float>(rows.size());
      break;
    }
  horizontalPosition = at;
  scroll->SetHorizontalNormalizedPosition(at);
}

void UnlimitSceneNearByUI::Update() {
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  BikeManager* bm = BikeManager::manager;
  // Runs ahead of the one-second return below, on its own timer. That timer starts at 0, so the
  // first check comes as soon as positions exist; it restarts at 3 even when no profile was
  // missing.
  if (requestProfileTimer > 0) {
    requestProfileTimer -= dt;
  } else if (bm && bm->nearByDatas && bm->nearByDatas->positions_size() > 0) {
    noInfoUIDList.clear();
    auto* gc = GameController::manager;
    for (const auto& p : bm->nearByDatas->positions())
      if (!gc || !gc->IsUserExist(p.id())) noInfoUIDList.push_back(p.id());
    if (!noInfoUIDList.empty()) {
      if (hooks.requestProfiles) hooks.requestProfiles(noInfoUIDList);
      else if (NetworkController::manager) NetworkController::manager->RequestUserProfile(noInfoUIDList);
    }
    requestProfileTimer = 3;
  }
  timer += dt;
  if (timer < 1) return;
  // Subtracting keeps the remainder, so 1.02 leaves 0.02 and the pace does not drift. After a long
  // frame the missed refreshes follow one per frame.
  timer -= 1;
  RowMessageManager* standings = RowMessageManager::current;
  if (hooks.refreshStandings) hooks.refreshStandings();
  else if (standings) {
    standings->UpdateData();
    standings->UpdateRank();
  }
  // The hook replaces only the refresh; the rows still come from the current standings, and
  // without those they stay as they are.
  if (standings) SetContent(standings->msgByRoadList);
}

}  // namespace quorin
