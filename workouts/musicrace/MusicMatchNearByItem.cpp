/*
 * Builds, fills and recycles the rows of the nearby list while a music race runs.
 * UpdateMusicMatchUI drives it: it walks the ride's nearby positions and hands each entry with its
 * place to a row's SetContent, which keeps a copy of the message. Update and OnPointerClick later
 * work from that copy, so a row does nothing before its first fill. Focus lives in the
 * BikeManager, sides in MusicMatchManager, and the focus symbol is shared with NearByUI. The rows
 * themselves are found again among the children of the list's parent at each refresh.
 */
#include "workouts/musicrace/MusicMatchNearByItem.h"

#include <vector>

#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/StringUtility.h"
#include "foundation/UtilColor.h"
#include "net/pictures/AvatarDownload.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "shell/GameController.h"
#include "workouts/music/ScoreManager.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "engine/text/Utf8.h"

namespace quorin {
namespace {

constexpr float kRowWidth = 400;
constexpr float kSpacing = 2;  // between rows, as the other rows of the list
using engine::ui::TextAnchor;

// Without a manager each rider counts as red.
bool IsBlue(uint32_t id) {
  auto* m = MusicMatchManager::Instance();
  return m && m->IsBlueTeam(id);
}

}  // namespace

// Lengths are counted in decoded characters, so a cut cannot split a multi-byte one. "Rider888"
// has 8 and becomes "Rider8...", while "Rider77" comes back untouched.
std::string MusicMatchNearByItem::ShortName(const std::string& nickname) {
  std::u32string chars = engine::Utf8::Decode(nickname);
  if (chars.size() <= 7) return nickname;
  return engine::Utf8::Encode(chars.substr(0, 6)) + "...";
}

void MusicMatchNearByItem::Awake() {
  // SetContent calls this as well, so bg marks a row already built. A second pass would add
  // another set of children and a second click listener.
  if (bg) return;
  auto* go = gameObject();
  panels::Place(go, {0, 0}, {0, 0}, {kRowWidth, height});
  bg = go->AddComponent<engine::ui::Image>();
  go->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { OnPointerClick(); });
  rankBg = panels::MakeBox(go, "RankBg", {0, 0}, {28, 20}, engine::Color::White())->GetComponent<engine::ui::Image>();
  rankBg->gameObject()->SetActive(false);
  rankText = panels::MakeText(go, "RankText", {0, 0}, {28, 20}, 14);
  avatarBgImage = panels::MakeBox(go, "AvatarBgImage", {32, 1}, {18, 18}, engine::Color::White())
                      ->GetComponent<engine::ui::Image>();
  avatarImage = panels::MakeBox(avatarBgImage->gameObject(), "AvatarImage", {1, 1}, {16, 16}, engine::Color::White())
                    ->GetComponent<engine::ui::Image>();
  nameText = panels::MakeText(go, "NameText", {56, 0}, {130, 20}, 14, TextAnchor::MiddleLeft);
  comboText = panels::MakeText(go, "ComboText", {190, 0}, {60, 20}, 14, TextAnchor::MiddleRight);
  scoreText = panels::MakeText(go, "ScoreText", {254, 0}, {76, 20}, 14, TextAnchor::MiddleRight);
  cameraImage = panels::MakeBox(go, "CameraImage", {334, 4}, {12, 12}, engine::Color::White())
                    ->GetComponent<engine::ui::Image>();
  cameraImage->gameObject()->SetActive(false);
}

void MusicMatchNearByItem::SetContent(const proto::MsgUserPositionMessage& msg, int index) {
  Awake();
  // The copy outlives the entry it came from; hasMsg tells Update and the click that there is an
  // id to work with.
  nearbyMsg = msg;
  hasMsg = true;
  rankText->text = std::to_string(index + 1);
  const bool own = msg.id() == panels::SelfId();
  ScoreManager* score = ScoreManager::Current();
  // The own streak comes from the local score keeper; for the others the message's totaldistance
  // field carries it.
  const int streak = own ? (score ? score->GetStableCount() : 0) : static_cast<int>(msg.totaldistance());
  comboText->text = "x" + std::to_string(streak);

  sync_messages::UserInfo user;
  auto* gc = GameController::manager;
  bool known = gc && gc->TryGetUser(msg.id(), user);
  // The own rider can still be named from the ride's user when the controller does not know the
  // id.
  if (!known && own && panels::Ride()) {
    user = panels::Ride()->user;
    known = true;
  }
  if (!known) {
    nameText->text.clear();
    avatarImage->sprite.clear();
    // Forgetting the reference makes the row ask for the picture again once the rider is known.
    preMusicAvatar.clear();
    return;
  }
  nameText->text = ShortName(user.nickname);
  if (own) {
    scoreText->text = panels::Fixed(score ? score->GetCurrentCadenceScore() : 0, 0);
  } else {
    BikeManager* bm = panels::Ride();
    MBike* bike = bm ? bm->GetPlayerById(msg.id()) : nullptr;
    // Another rider's score is read from the bike, so a rider without a bike in the scene, or
    // without recent riding data, shows "--".
    scoreText->text = bike && bike->recentRidingInfo ? std::to_string(static_cast<int>(bike->elevationOrScore)) : "--";
  }
  // Rows are refilled at each refresh; comparing with the last reference keeps the same picture
  // from being requested again.
  if (user.avatar != preMusicAvatar) {
    if (AvatarDownload::IsSafeAid(user.avatar)) {
      preMusicAvatar = user.avatar;
      AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImage), user.avatar);
    } else {
      // An avatar reference the picture store cannot take: no picture, tried again next time.
      avatarImage->sprite.clear();
      preMusicAvatar.clear();
    }
  }
  const engine::Color text = Util::GetColorFromString(textColors[own ? 1 : 0]);
  for (engine::ui::Text* t : {rankText, nameText, comboText, scoreText}) t->color = text;
  cameraImage->color = text;
  const bool blue = IsBlue(msg.id());
  avatarBgImage->color = Util::GetColorFromString(teamColors[blue ? 0 : 1]);
  rankBg->sprite = rankSprites[blue ? 0 : 1];
  bg->sprite = bgSprites[blue ? 0 : 1];
  if (own)
    if (auto* ui = NearByUI::instance; ui && !ui->findSelfSymbol) {
      // Done once, on the first fill of the own row: findSelfSymbol then keeps later refreshes
      // from pulling the focus symbol back from a rider chosen by a click.
      ui->selfSymbol = ui->focusSymbol = msg.symbol();
      ui->findSelfSymbol = true;
    }
}

void MusicMatchNearByItem::Update() {
  BikeManager* bm = panels::Ride();
  if (!bm || !hasMsg) return;
  MBike* focus = bm->GetFocusPlayer();
  // Selection is derived from the current focus, not from the click, so it also follows a change
  // of view made elsewhere.
  selected = focus && focus->bikeID == nearbyMsg.id();
  engine::SetActiveFast(rankBg->gameObject(), selected);
  engine::SetActiveFast(cameraImage->gameObject(), selected);
}

void MusicMatchNearByItem::OnPointerClick() {
  BikeManager* bm = panels::Ride();
  if (!hasMsg || !bm) return;
  bm->targetBikeID = nearbyMsg.id();
  const uint32_t symbol = nearbyMsg.symbol();
  // The symbol is captured by value and the panels are looked up when the callback runs, because
  // by then this row may hold another rider or be deleted.
  auto after = [symbol] {
    if (auto* ui = NearByUI::instance) ui->focusSymbol = symbol;
    if (auto* menu = TrainingDataUI::instance) menu->gameObject()->SetActive(false);
  };
  if (MBike* bike = bm->GetPlayerById(nearbyMsg.id())) {
    // The primary bike is passed as null, not as a bike to follow.
    bm->SwitchPlayerView(bike == bm->primaryBike ? nullptr : bike);
    after();
    return;
  }
  // The bike is not in the scene yet, so the switch runs as a coroutine on the BikeManager, and
  // the panels change only when it calls back.
  bm->StartCoroutine(bm->SwitchPlayer(nearbyMsg.id(), after, [] {}));
}

void MusicMatchNearByItem::UpdateMusicMatchUI(NearByUI& ui) {
  BikeManager* bm = panels::Ride();
  if (!bm || !bm->nearByDatas || !ui.nearbyDetailParent) return;
  // The race's list has no nearby heading: its head names the rows' columns instead.
  if (ui.rankDetailGo && !ui.rankDetailGo->Find("MusicMatchHead")) {
    // Built once and found by name afterwards. The captions line up with the row cells: the streak
    // caption ends at 150 + 100 = 250, as ComboText does at 190 + 60.
    auto* head = panels::MakeNode(ui.rankDetailGo, "MusicMatchHead", {0, 0}, {0, 0}, {kRowWidth, 36});
    const engine::Color caption{0.75f, 0.78f, 0.82f, 1};
    auto column = [&](const char* name, const std::string& text, float x, float width, TextAnchor anchor) {
      engine::ui::Text* t = panels::MakeText(head, name, {x, 0}, {width, 36}, 14, anchor);
      t->text = text;
      t->color = caption;
    };
    column("RiderCaption", Tr("Rider"), 56, 90, TextAnchor::MiddleLeft);
    column("StreakCaption", Tr("Cadence hold"), 150, 100, TextAnchor::MiddleRight);
    column("ScoreCaption", Tr("SCORE"), 254, 76, TextAnchor::MiddleRight);
  }
  // Existing rows are reused in child order; destroyed ones still hanging under the parent are
  // passed over.
  std::vector<MusicMatchNearByItem*> rows;
  for (auto& child : ui.nearbyDetailParent->children())
    if (auto* row = child->GetComponent<MusicMatchNearByItem>(); row && !child->destroyed()) rows.push_back(row);
  MBike* focus = bm->GetFocusPlayer();
  size_t index = 0;
  for (const auto& entry : bm->nearByDatas->positions()) {
    MusicMatchNearByItem* row = nullptr;
    if (index < rows.size()) {
      row = rows[index];
    } else {
      auto go = engine::GameObject::Create("MusicMatchNearByItem", ui.nearbyDetailParent);
      row = go->AddComponent<MusicMatchNearByItem>();
      rows.push_back(row);
    }
    row->SetContent(entry, static_cast<int>(index));
    engine::SetActiveFast(row->gameObject(), true);
    // Rows run downwards, so y is negative: index 2 stands at -2 * (20 + 2) = -44.
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -static_cast<float>(index) * (row->height + kSpacing)});
    if (focus && entry.id() == focus->bikeID) {
      // The last argument is true only when the focus has moved since the previous refresh, so
      // lastFocusBikeId may be updated only after the call.
      ui.ScrollToSelected(row->gameObject(), row->height, focus->bikeID != ui.lastFocusBikeId);
      ui.lastFocusBikeId = focus->bikeID;
    }
    ++index;
  }
  // With five rows and three entries, index ends at 3 and rows 3 and 4 go.
  for (size_t i = index; i < rows.size(); ++i) engine::GameObject::Destroy(rows[i]->gameObject());
  // Three entries give a height of 66. The 20 equals the rows' default height and has to change
  // with it.
  engine::ui::RectTransform::Of(ui.nearbyDetailParent)->sizeDelta = {kRowWidth, static_cast<float>(index) * (20 + kSpacing)};
}

}  // namespace quorin
