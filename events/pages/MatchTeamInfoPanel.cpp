/*
 * Shows one team as a popup: its members, badge, invite copy and, for the owner, a badge upload.
 * Opening it stores the team's ids and name, which the copy and upload steps read later, so it has
 * to be opened before either is used. Members arrive asynchronously in the shared race data and
 * are turned into rows from there. A chosen picture is uploaded first, and the key it gets back is
 * then posted as the team's badge; a failed upload offers a retry that uploads again.
 */
#include "events/pages/MatchTeamInfoPanel.h"

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilUi.h"
#include "net/api/ApiCall.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/UploadImgBtn.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"

namespace quorin {

namespace {
using json = nlohmann::json;
}  // namespace

// ---- member row ------------------------------------------------------------------------------

MatchTeamInfoUserItem* MatchTeamInfoUserItem::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MatchTeamInfoUserItem", parent);
  auto* row = go->AddComponent<MatchTeamInfoUserItem>();
  row->bg = panels::MakeBox(go.get(), "Bg", {0, 0}, {560, 80}, {1, 1, 1, 0.05f})
                ->GetComponent<engine::ui::Image>();
  // The background stays off until SetInfo fills the row.
  row->bg->SetEnabled(false);
  row->avatar = panels::MakeBox(go.get(), "Avatar", {10, 10}, {60, 60}, engine::Color::White())
                    ->GetComponent<engine::ui::Image>();
  row->avatar->sprite = "Avatar/Default";
  row->avatarFrame = panels::MakeBox(go.get(), "AvatarFrame", {8, 8}, {64, 64}, {1, 1, 1, 0})
                         ->GetComponent<engine::ui::Image>();
  row->usernicknameTxt = panels::MakeText(go.get(), "Nickname", {84, 0}, {380, 80}, 22,
                                          engine::ui::TextAnchor::MiddleLeft);
  row->sex = panels::MakeBox(go.get(), "Sex", {480, 25}, {30, 30}, engine::Color::White())
                 ->GetComponent<engine::ui::Image>();
  return row;
}

// An empty avatar leaves the default sprite from Build in place and starts no download. The sex
// value is used as an index, so negative values and those past the end of the sprite list are
// caught before the lookup.
void MatchTeamInfoUserItem::SetInfo(const api::TeamUserInfo& info) {
  usernicknameTxt->text = info.name;
  usernicknameTxt->color = Util::GetColorFromString("#989DA3");
  bg->SetEnabled(true);
  // A sex the sprites do not cover shows the neutral mark.
  sex->sprite = info.sex >= 0 && static_cast<size_t>(info.sex) < sexs.size()
                    ? sexs[static_cast<size_t>(info.sex)]
                    : kDefaultSex;
  if (!info.avatar.empty()) {
    avatarId = info.avatar;
    AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), info.avatar);
  }
}

// ---- panel -----------------------------------------------------------------------------------

MatchTeamInfoPanel* MatchTeamInfoPanel::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MatchTeamInfoPanel", parent);
  auto* p = go->AddComponent<MatchTeamInfoPanel>();
  panels::MakeBox(go.get(), "Bg", {560, 140}, {800, 800}, {0, 0, 0, 0.9f});
  p->teamIconBg = panels::MakeBox(go.get(), "TeamIconBg", {600, 180}, {120, 120}, engine::Color::White())
                      ->GetComponent<engine::ui::Image>();
  p->teamIcon = panels::MakeBox(go.get(), "TeamIcon", {610, 190}, {100, 100}, engine::Color::White())
                    ->GetComponent<engine::ui::Image>();
  p->teamNameText = panels::MakeText(go.get(), "TeamNameText", {740, 180}, {400, 60}, 28,
                                     engine::ui::TextAnchor::MiddleLeft);
  p->teamNumber = panels::MakeText(go.get(), "TeamNumber", {740, 240}, {400, 50}, 20,
                                   engine::ui::TextAnchor::MiddleLeft);
  p->content = panels::MakeNode(go.get(), "Content", {0, 0}, {600, 340}, {560, 480});
  // Makes the box take pointer hits before the button component is added, since the box itself is
  // what the rider presses.
  auto button = [&](const char* name, engine::Vector2 pos, engine::Vector2 size) {
    auto* box = panels::MakeBox(go.get(), name, pos, size, Util::GetColorFromString(kBadgeGreen));
    box->GetComponent<engine::ui::Image>()->raycastTarget = true;
    panels::MakeText(box, "Text", {0, 0}, size, 20);
    return box->AddComponent<engine::ui::Button>();
  };
  p->copyTeamCodeBtn = button("CopyTeamCodeBtn", {1160, 200}, {160, 60});
  p->closeBtn = button("CloseBtn", {1300, 150}, {50, 50});
  p->leftBtn = UploadImgBtn::Create(go.get(), "LeftBtn");
  p->leftBtn->showTips = [](const std::string&, const std::string& text) {
    MatchDetailPopup(text, false, Tr("YES"), "", {}, {});
  };
  p->leftBtn->showToast = [](const std::string& text) { api::ApiCall::Toast(text); };
  p->closeBtn->onClick.AddListener([p] { p->OnClose(); });
  p->copyTeamCodeBtn->onClick.AddListener([p] { p->CopyTeamCode(); });
  p->teamNameText->text = "";
  p->teamNumber->text = Tr("已报名 <color=#C0FF35>{0}</color>人", " ");
  // Showing a picked picture is itself the trigger for the upload; there is no separate send
  // button.
  p->leftBtn->SetImgShowedCallback([p] { p->OnPictureShown(); });
  // The first panel built takes both shared slots and later ones leave them alone. OnDestroy
  // therefore clears a slot only if it still points to this panel.
  if (!instance) instance = p;
  if (auto* gc = GameController::manager; gc && !gc->matchTeamInfoPanel)
    gc->matchTeamInfoPanel = go.get();
  go->SetActive(false);
  return p;
}

void MatchTeamInfoPanel::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager; gc && gc->matchTeamInfoPanel == gameObject())
    gc->matchTeamInfoPanel = nullptr;
}

// A destroyed child can still be listed under its parent, so rows that were just cleared are
// filtered out here.
std::vector<MatchTeamInfoUserItem*> MatchTeamInfoPanel::Rows() const {
  std::vector<MatchTeamInfoUserItem*> rows;
  for (auto& c : content->children())
    if (!c->destroyed())
      if (auto* r = c->GetComponent<MatchTeamInfoUserItem>()) rows.push_back(r);
  return rows;
}

// A matchType of 1 takes the badge and owner from the selected series team, and 0 takes them from
// the selected event. With another value, or with no such source, the method returns after the
// member request has started, leaving the badge and the upload button as they were.
void MatchTeamInfoPanel::Show(const std::string& eid, const std::string& omid,
                              const std::string& tn, int matchType) {
  eidddd = eid;
  omeid = omid;
  enrollMatchType = matchType;
  // The previous team's rows go at once, so they are not shown under the new name while the answer
  // is on its way.
  Util::DeleteChildren(content);
  gameObject()->SetActive(true);
  teamName = tn;
  teamNameText->text = tn;
  // Only the latest request's answer fills the rows: an earlier team's late answer is dropped.
  const uint64_t mine = ++request_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  if (auto* net = NetworkController::manager)
    net->GetTeamInfo(
        omeid, teamName,
        [this, alive, mine] {
          // The handle is tested first because request_ belongs to the panel and may be read only
          // while the panel still exists.
          if (alive.expired() || mine != request_) return;
          SetTeamInfoList();
          teamNumber->text =
              Tr("已报名 <color=#C0FF35>{0}</color>人", EventApi::raceData.teamUserInfoList.size());
        },
        [] {});
  // An upload hides the icon, so each opening has to bring it back.
  teamIcon->gameObject()->SetActive(true);
  std::string badge;
  int owner = -1;
  if (matchType == 1) {
    if (!selectedSeriesTeam) return;
    SeriesTeam t = selectedSeriesTeam();
    badge = t.badge;
    owner = t.teamOwner;
  } else if (matchType == 0) {
    EventManager* em = EventManager::Instance();
    if (!em || !em->selectedInfo) return;
    badge = em->selectedInfo->badge;
    owner = em->selectedInfo->team_owner;
  } else {
    return;
  }
  if (!badge.empty()) {
    engine::StartDetached(ImageCache::DownloadImage(badge, ImageTarget::Of(teamIcon)));
    // White removes the green tint that a team without a badge leaves on the same image. The other
    // branch sets sprite, tint and background together for the same reason.
    teamIcon->color = engine::Color::White();
    teamIconBg->SetEnabled(true);
  } else {
    teamIcon->sprite = teamIconSprite;
    teamIcon->color = Util::GetColorFromString(kBadgeGreen);
    teamIconBg->SetEnabled(false);
  }
  auto* gc = GameController::manager;
  // The upload button is shown only to the team's owner. Without a controller there is no user to
  // compare, so it stays hidden.
  leftBtn->gameObject()->SetActive(gc && static_cast<int64_t>(gc->userInfo.id) == owner);
}

void MatchTeamInfoPanel::OnClose() { gameObject()->SetActive(false); }

// Clearing first makes a repeated call replace the rows instead of adding the same members again.
void MatchTeamInfoPanel::SetTeamInfoList() {
  Util::DeleteChildren(content);
  for (const api::TeamUserInfo& info : EventApi::raceData.teamUserInfoList) {
    auto* row = MatchTeamInfoUserItem::Build(content);
    row->SetInfo(info);
    row->gameObject()->SetActive(true);
  }
}

// A series team is identified by omeid and an event team by eidddd; the badge post below makes the
// same choice.
void MatchTeamInfoPanel::CopyTeamCode() {
  CopyTeamInvite(TeamInviteText(teamName, enrollMatchType == 1 ? omeid : eidddd, enrollMatchType));
}

// Keys from an earlier picture are dropped before the upload starts, so a failure leaves the list
// empty and no old key can be posted. Both callbacks check the handle because the panel may be
// gone by the time the upload ends.
void MatchTeamInfoPanel::OnPictureShown() {
  uploadImageKeys.clear();
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  leftBtn->SaveImageToServer(
      [this, alive](const std::string& key) {
        if (alive.expired()) return;
        uploadImageKeys = {key};
        teamIcon->gameObject()->SetActive(false);
        teamIconBg->SetEnabled(false);
        SendMsgAsync();
      },
      [this, alive] {
        if (!alive.expired()) UploadFail();
      });
}

void MatchTeamInfoPanel::UploadFail() {
  api::ApiCall::HideOverlay();
  MatchDetailPopup(Tr("Sending failed, please check network connection."), true, Tr("RETRY"),
                   Tr("BACK"), [this] { SendImg2Server(); }, {});
}

// Runs when the rider chooses to retry. The failed attempt added no key, so the one appended here
// is at the front, where SendMsgAsync reads it.
void MatchTeamInfoPanel::SendImg2Server() {
  if (!leftBtn->haveImage) return;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  leftBtn->SaveImageToServer(
      [this, alive](const std::string& key) {
        if (alive.expired()) return;
        uploadImageKeys.push_back(key);
        SendMsgAsync();
      },
      [this, alive] {
        if (!alive.expired()) UploadFail();
      });
}

// Needs a key from a finished upload and does nothing without one. The type is 10 for a series
// team and 1 otherwise, and it has to change together with the id sent as omid.
void MatchTeamInfoPanel::SendMsgAsync() {
  if (uploadImageKeys.empty()) return;
  api::ApiCall::Body body;
  body["team_name"] = teamName;
  body["file_key"] = uploadImageKeys.front();
  body["type"] = enrollMatchType == 1 ? 10 : 1;
  body["omid"] = enrollMatchType == 1 ? omeid : eidddd;
  // The handlers capture nothing from the panel, so an answer that comes after it is gone does no
  // harm. Success is announced on the message hub if a controller exists, and a refusal is only
  // logged.
  api::ApiCall::PostSplit(
      "/api/v1/blue/team/badge", body,
      [](const json&) -> std::string {
        if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(UploadBadgrOkMsg{});
        return "";
      },
      [](int64_t) {},
      [](int64_t code) { engine::Log::Warning("[TeamPanel] badge refused: code ", code); });
}

}  // namespace quorin
