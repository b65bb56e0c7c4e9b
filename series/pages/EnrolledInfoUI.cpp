/*
 * Builds and runs the page that lists an event's enrolled riders and teams. Build makes fixed
 * pools of rows and headers; scrolling moves a window over the data and fills the same widgets
 * again. RequestRankData fetches a page for the current tab, SeriesManager adopts the reply, and
 * OnRidersBack or OnTeamsBack adds the rows and publishes ChangeShowUserMsg. That message, also
 * sent by clicks, drives the highlights and the rider shown by name and model. Team rows live in
 * SeriesManager and the headers point into them, so RefreshTeams has to follow a change to that
 * list.
 */
#include "series/pages/EnrolledInfoUI.h"
#include "engine/text/Texts.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "home/HomeKit.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/ImageDownloader.h"
#include "net/session/NetworkController.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

// Both are the same grey; selection shows only as a higher alpha, 0.2 against 0.08.
const engine::Color kIdle = HomeKit::HexColor("#979797", 0.08f);
const engine::Color kSelected = HomeKit::HexColor("#979797", 0.2f);

// A rider without a name is listed by uid, so uid 2001 reads "2001". teamIndex links the rider to
// a team header; the plain rider list passes 0.
EnrolledInfo4UI RiderRow(const SeriesEnrollMemberInfo& m, int teamIndex) {
  EnrolledInfo4UI r;
  r.bikeNo = m.card;
  r.nickname = m.user_name.empty() ? std::to_string(m.uid) : m.user_name;
  r.uid = m.uid;
  r.teamIndex = teamIndex;
  return r;
}

// A key that is missing or holds something other than a string gives "", so a card sent as the
// number 17 comes out empty rather than throwing.
std::string Key(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// Moves a widget sideways and keeps its y; the name column sits at 92 in the rider list and at 52
// after a switch to the teams.
void SetX(engine::GameObject* go, float x) {
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
}

}  // namespace

// ---- rows ------------------------------------------------------------------------------------

void EnrolledInfoItem::SetInfo(const EnrolledInfo4UI& d) {
  data = d;
  uid = d.uid;
  nicknameTxt->text = d.nickname;
  noTeamBikeNoTxt->text = d.bikeNo;
  // Rows are reused while scrolling, so the colour is worked out again from the uid last clicked,
  // which the rows share. Without this a row would keep the highlight of the rider it showed
  // before.
  bg->color = uid == lastSelectUid ? kSelected : kIdle;
}

void EnrolledInfoItem::SetSelfInfo(const EnrolledInfo4UI& d) {
  data = d;
  uid = d.uid;
  nicknameTxt->text = d.nickname;
  noTeamBikeNoTxt->text = d.bikeNo;
  bg->color = HomeKit::HexColor("#343D5A");
}

void EnrolledInfoItem::UpdateSelectState(bool isSelect) { bg->color = isSelect ? kSelected : kIdle; }

// The hub's handler holds a raw pointer to this row, so it has to be unsubscribed before the row
// goes. The token is unset when there was no hub at build time.
void EnrolledInfoItem::OnDestroy() {
  if (auto* hub = HomeKit::Hub())
    if (selectUpdateToken) hub->Unsubscribe(selectUpdateToken);
}

void TeamMemberItem::SetInfo(const EnrolledInfo4UI& d, int) {
  data = d;
  // The item comes from the header's pool and may have been hidden for a smaller team.
  gameObject()->SetActive(true);
  bikeNoTxt->text = d.bikeNo;
  nicknameTxt->text = d.nickname;
}

void TeamMemberHeader::Badge(const std::string& logo) {
  if (!logo.empty()) {
    // Shows the badge at once if it is cached, and an empty sprite until the download ends
    // otherwise. The white tint leaves the picture's own colours unchanged.
    teamLogo->sprite = ImageCache::Find(logo) ? logo : "";
    teamLogo->color = engine::Color::White();
    // The download can end after the header is destroyed, so the callback tests this handle before
    // it reads any member through the captured this.
    std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
    ImageDownloader::DownloadImage(logo, [this, alive, logo] {
      if (alive.expired()) return;
      // The header may show another team by now: only its own badge, or the default one.
      if (teamData && teamData->teamLogo == logo) teamLogo->sprite = logo;
      else if (teamData && teamData->teamLogo.empty()) teamLogo->sprite = defaultLogo;
    }, {});
    return;
  }
  teamLogo->sprite = defaultLogo;
  teamLogo->color = HomeKit::HexColor("#C0FF35");
}

// Binds a pooled header to a team row. The pointer is kept, not a copy, so opening or closing the
// team writes mIsExpand into the row itself and the state survives scrolling. teamData must be set
// before OnExpandBtnClicked, which takes the height from it. An expanded team then goes through
// OnShowBtnClicked, which fills in this team's members and measures again; for a closed one the
// members left from the previous team are hidden.
void TeamMemberHeader::SetInfo(EnrolledInfo4UI* d, int index) {
  if (!d) return;
  teamName->text = d->teamName;
  teamData = d;
  mItemDataIndex = index;
  showBtn->gameObject()->SetActive(!d->mIsExpand);
  hideBtn->gameObject()->SetActive(d->mIsExpand);
  OnExpandBtnClicked();
  Badge(d->teamLogo);
  if (d->mIsExpand) {
    OnShowBtnClicked();
  } else {
    for (auto* m : members_) m->gameObject()->SetActive(false);
  }
}

// Used for the own team's header, which Build gives no buttons and no member parent. With teamData
// null it counts as closed, and SetInfo must not be called on such a header.
void TeamMemberHeader::SetSelfInfo(const std::string& name, const std::string& logo) {
  teamName->text = name;
  teamData = nullptr;
  Badge(logo);
}

// Sets the height that LayoutTeams stacks by: 28 when closed, plus 40 for each visible member, so
// three members give 28 + 120 = 148. The resized callback then moves the headers below; it is
// unset on the own team's header.
void TeamMemberHeader::OnExpandBtnClicked() {
  if (!teamData || !teamData->mIsExpand) height = 28;
  else height = 28 + 40.0f * static_cast<float>(Members().size());
  if (resized) resized();
}

void TeamMemberHeader::OnShowBtnClicked() {
  if (!teamData) return;
  const std::vector<EnrolledInfo4UI> members = SeriesManager::Instance()->GetTeamMembers(teamData->teamIndex);
  // The flag and the active parent both have to be set before the closing OnExpandBtnClicked:
  // without the flag the height stays 28, and without the parent Members() is empty.
  teamData->mIsExpand = true;
  showBtn->gameObject()->SetActive(false);
  hideBtn->gameObject()->SetActive(true);
  memberParent->SetActive(true);
  for (size_t i = 0; i < members.size(); ++i) {
    // The pool grows to the largest team this header has shown and never shrinks; item i stays at
    // -40 * i, so only its contents change.
    if (i >= members_.size()) {
      auto* go = HomeKit::MakeRect(memberParent, "TeamMemberItem" + std::to_string(i),
                                   {0, -40.0f * static_cast<float>(i)}, {700, 38});
      auto* item = go->AddComponent<TeamMemberItem>();
      auto* img = go->AddComponent<engine::ui::Image>();
      img->color = kIdle;
      item->btn = go->AddComponent<engine::ui::Button>();
      item->bikeNoTxt = HomeKit::MakeText(go, "BikeNoTxt", {-250, 0}, {150, 38}, "", 16);
      item->nicknameTxt = HomeKit::MakeText(go, "NicknameTxt", {50, 0}, {300, 38}, "", 16);
      // The uid is read at the click, not when the item is made, because the same item later shows
      // riders of other teams.
      item->btn->onClick.AddListener([item] {
        HomeKit::Publish(EnrolledInfoUI::ChangeShowUserMsg(item->data.uid));
      });
      members_.push_back(item);
    }
    members_[i]->SetInfo(members[i], static_cast<int>(i));
  }
  // Hides what a larger team left behind; hidden items would otherwise be counted in the height.
  for (size_t i = members.size(); i < members_.size(); ++i) members_[i]->gameObject()->SetActive(false);
  OnExpandBtnClicked();
}

// Clears mIsExpand before measuring, so the height falls back to 28 and the headers below move up.
// The member items are kept for the next opening.
void TeamMemberHeader::OnHideBtnClicked() {
  memberParent->SetActive(false);
  if (teamData) teamData->mIsExpand = false;
  showBtn->gameObject()->SetActive(true);
  hideBtn->gameObject()->SetActive(false);
  OnExpandBtnClicked();
}

// Gives the members on show: none while the parent is closed, even if the items' own active flags
// are still set.
std::vector<TeamMemberItem*> TeamMemberHeader::Members() const {
  std::vector<TeamMemberItem*> out;
  if (!memberParent->activeSelf()) return out;
  for (auto* m : members_)
    if (m->gameObject()->activeSelf()) out.push_back(m);
  return out;
}

// ---- page ------------------------------------------------------------------------------------

EnrolledInfoUI* EnrolledInfoUI::Build(engine::GameObject* parent) {
  auto* root = HomeKit::MakeRect(parent, "EnrolledInfoUI", {0, -40}, {1860, 920});
  // The page is built hidden, and the rows and headers below start hidden too; showing the page
  // runs OnEnable, which resets it and asks for data.
  root->SetActive(false);
  auto* p = root->AddComponent<EnrolledInfoUI>();
  p->teamRankTitleObj = HomeKit::MakeRect(root, "TeamRankTitleObj", {300, 420}, {600, 60});
  auto toggle = [&](const char* name, engine::Vector2 pos, const std::string& label) {
    auto* go = HomeKit::MakeRect(p->teamRankTitleObj, name, pos, {240, 56});
    go->AddComponent<engine::ui::Image>()->color = HomeKit::HexColor("#252935");
    HomeKit::MakeText(go, "Label", {0, 0}, {240, 56}, label, 18);
    return go->AddComponent<engine::ui::Toggle>();
  };
  p->noTeamToggle = toggle("NoTeamToggle", {-130, 0}, Tr("Riders"));
  p->teamToggle = toggle("TeamToggle", {130, 0}, Tr("Teams"));
  p->firstRankTxt = HomeKit::MakeText(root, "FirstRankTxt", {-50, 360}, {150, 50}, Tr("号码牌"), 18);
  p->nameRect = HomeKit::MakeText(root, "NameRect", {92, 360}, {200, 50}, Tr("Name"), 18)->gameObject();
  p->superScrollView = HomeKit::MakeRect(root, "SuperScrollView", {300, 20}, {800, 620});
  p->noTeamContent = HomeKit::MakeRect(p->superScrollView, "Content", {0, 0}, {800, 620});
  for (int i = 0; i < kRows; ++i) {
    auto* go = HomeKit::MakeRect(p->noTeamContent, "EnrolledInfoItem" + std::to_string(i),
                                 {0, 280.0f - 60.0f * static_cast<float>(i)}, {800, 56});
    auto* item = go->AddComponent<EnrolledInfoItem>();
    item->bg = go->AddComponent<engine::ui::Image>();
    item->bg->color = kIdle;
    item->button = go->AddComponent<engine::ui::Button>();
    item->noTeamBikeNoTxt = HomeKit::MakeText(go, "NoTeamBikeNoTxt", {-300, 0}, {150, 56}, "", 18);
    item->nicknameTxt = HomeKit::MakeText(go, "NicknameTxt", {0, 0}, {300, 56}, "", 18);
    item->button->onClick.AddListener([item] {
      // Stored before publishing, so a SetInfo that runs as a result already colours the clicked
      // rider's row as selected.
      EnrolledInfoItem::lastSelectUid = item->uid;
      HomeKit::Publish(ChangeShowUserMsg(item->uid));
    });
    if (auto* hub = HomeKit::Hub())
      item->selectUpdateToken =
          hub->Subscribe<ChangeShowUserMsg>([item](const ChangeShowUserMsg& m) { item->UpdateSelectState(m.uid == item->uid); });
    go->SetActive(false);
    p->rows_.push_back(item);
  }
  p->mLoopListView = HomeKit::MakeRect(root, "LoopListView", {300, 20}, {800, 620});
  for (int i = 0; i < kHeaders; ++i) {
    auto* go = HomeKit::MakeRect(p->mLoopListView, "TeamEnrolledInfoHeader" + std::to_string(i),
                                 {0, 280.0f - 70.0f * static_cast<float>(i)}, {800, 60});
    auto* h = go->AddComponent<TeamMemberHeader>();
    h->teamLogo = HomeKit::MakeImage(go, "TeamLogo", {-340, 0}, {48, 48});
    h->teamName = HomeKit::MakeText(go, "TeamName", {-50, 0}, {400, 56}, "", 18);
    h->showBtn = HomeKit::MakeButton(go, "ShowBtn", {360, 0}, {60, 48}, "+");
    h->hideBtn = HomeKit::MakeButton(go, "HideBtn", {360, 0}, {60, 48}, "-");
    h->memberParent = HomeKit::MakeRect(go, "MemberParent", {0, -50}, {800, 40});
    h->memberParent->SetActive(false);
    // Opening or closing one team shifts those below it, so the whole column is laid out again.
    h->resized = [p] { p->LayoutTeams(); };
    h->showBtn->onClick.AddListener([h] { h->OnShowBtnClicked(); });
    h->hideBtn->onClick.AddListener([h] { h->OnHideBtnClicked(); });
    go->SetActive(false);
    p->headers_.push_back(h);
  }
  auto* own = HomeKit::MakeRect(root, "BottomItem", {300, -330}, {800, 56});
  p->bottomItem = own->AddComponent<EnrolledInfoItem>();
  p->bottomItem->bg = own->AddComponent<engine::ui::Image>();
  p->bottomItem->noTeamBikeNoTxt = HomeKit::MakeText(own, "NoTeamBikeNoTxt", {-300, 0}, {150, 56}, "", 18);
  p->bottomItem->nicknameTxt = HomeKit::MakeText(own, "NicknameTxt", {0, 0}, {300, 56}, "", 18);
  if (auto* hub = HomeKit::Hub())
    p->bottomItem->selectUpdateToken = hub->Subscribe<ChangeShowUserMsg>(
        [item = p->bottomItem](const ChangeShowUserMsg& m) { item->UpdateSelectState(m.uid == item->uid); });
  own->SetActive(false);
  auto* ownTeam = HomeKit::MakeRect(root, "BottomHeaderItem", {300, -330}, {800, 56});
  p->bottomHeaderItem = ownTeam->AddComponent<TeamMemberHeader>();
  p->bottomHeaderItem->teamLogo = HomeKit::MakeImage(ownTeam, "TeamLogo", {-340, 0}, {48, 48});
  p->bottomHeaderItem->teamName = HomeKit::MakeText(ownTeam, "TeamName", {-50, 0}, {400, 56}, "", 18);
  ownTeam->SetActive(false);
  p->userNameTxt = HomeKit::MakeText(root, "UserNameTxt", {-600, -300}, {400, 50}, "", 22);
  p->detailBtn = HomeKit::MakeButton(root, "DetailBtn", {-600, -370}, {200, 60}, Tr("Details"));
  p->detailBtn->onClick.AddListener([p] { p->OnDetailClick(); });
  // Only the toggle that goes on switches the list; the one going off is ignored, so a change of
  // tab is handled once.
  p->noTeamToggle->onValueChanged.AddListener([p](bool on) {
    if (on) p->OnRidersToggle();
  });
  p->teamToggle->onValueChanged.AddListener([p](bool on) {
    if (on) p->OnTeamsToggle();
  });
  if (auto* hub = HomeKit::Hub())
    p->tokens_.push_back(hub->Subscribe<ChangeShowUserMsg>([p](const ChangeShowUserMsg& m) { p->OnChangeShowUser(m.uid); }));
  return p;
}

void EnrolledInfoUI::OnDestroy() {
  if (auto* hub = HomeKit::Hub())
    for (auto& t : tokens_)
      if (t) hub->Unsubscribe(t);
  tokens_.clear();
}

void EnrolledInfoUI::OnEnable() {
  // Without its widgets the page has nothing to reset; the code below uses them unchecked.
  if (!noTeamToggle) return;
  firstUid = 0;
  inReq = false;
  ridersEnd_ = teamsEnd_ = false;
  teamCount_ = 0;
  auto* sm = SeriesManager::Instance();
  sm->enrollPage = 1;
  dataCnt = 0;
  firstHeader = firstIndex = 0;
  firstRankTxt->text = Tr("号码牌");
  SetX(nameRect, 92);
  // The lists are emptied before the two refreshes, which then hide all rows and drop the headers'
  // pointers to the old team rows.
  playerEnrolledInfoList.clear();
  sm->teamDatas.clear();
  sm->memberDatas.clear();
  RefreshRiders();
  RefreshTeams();
  // Set without notifying, because the listener would send a request before the event's enrolment
  // units below have decided which list to open.
  noTeamToggle->SetIsOnWithoutNotify(true);
  teamToggle->SetIsOnWithoutNotify(false);
  superScrollView->SetActive(true);
  mLoopListView->SetActive(false);
  if (seriesPageHooks.showInfoCard) seriesPageHooks.showInfoCard(nullptr, gameObject());
  infoCardShown = false;
  bottomItem->gameObject()->SetActive(false);
  bottomHeaderItem->gameObject()->SetActive(false);
  curReqType = 1;
  const SeriesDetailInfo* d = sm->CurrentDetail();
  const std::vector<int32_t> units = d ? d->enroll_unit : std::vector<int32_t>{};
  // The tabs appear only when there is a choice. Units {1, 2} show the tabs and open the riders,
  // {2} alone opens the teams without tabs, and an empty list or no detail leaves the riders.
  teamRankTitleObj->SetActive(units.size() > 1);
  if (units.size() == 1 && units[0] == 2) {
    firstRankTxt->text = Tr("队徽");
    curReqType = 2;
    superScrollView->SetActive(false);
    mLoopListView->SetActive(true);
  }
  RequestRankData(false);
}

// Empties the lists held by SeriesManager as well, so the next show starts from the first page. A
// curUid of -1 means no rider is chosen, which turns OnDetailClick into a no-op.
void EnrolledInfoUI::OnDisable() {
  if (!noTeamToggle) return;
  playerEnrolledInfoList.clear();
  auto* sm = SeriesManager::Instance();
  sm->teamDatas.clear();
  sm->memberDatas.clear();
  curReqType = 1;
  curUid = -1;
  if (seriesPageHooks.showInfoCard) seriesPageHooks.showInfoCard(nullptr, gameObject());
  infoCardShown = false;
  userNameTxt->text = "";
}

// Asks for one page of the current tab's list: the first when add is false, the manager's current
// page when it is true. One request runs at a time, and a call during it is dropped, not queued.
// Without a network controller or a selected event nothing is sent and inReq stays false.
void EnrolledInfoUI::RequestRankData(bool add) {
  if (inReq) return;
  auto* sm = SeriesManager::Instance();
  auto* net = NetworkController::manager;
  if (!net || !sm->selectedEntranceEventInfo) return;
  if (add && (curReqType == 2 ? teamsEnd_ : ridersEnd_)) return;  // the list ended: until the next show
  inReq = true;
  if (!add) {
    // Starting over resets the page and the reply list of this tab alone; the other tab keeps its
    // own.
    if (curReqType == 2) {
      sm->teamEnrollPage = 1;
      EventApi::raceData.teamEnrollList = api::EnrollList{};
    } else {
      sm->enrollPage = 1;
      EventApi::raceData.enrollList = api::EnrollList{};
    }
  }
  // Fixed for the life of the request, since curReqType may change before the reply comes.
  const int t = curReqType;
  const int page = t == 2 ? sm->teamEnrollPage : sm->enrollPage;
  (t == 2 ? EventApi::raceData.teamEnrollList : EventApi::raceData.enrollList).page = page;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  net->GetSeriesEnrollList(
      std::to_string(sm->selectedEntranceEventInfo->mid), t, 10, page, add ? 1 : 0,
      [this, alive, t, add](int) {
        // Adopted before the page is checked, so the manager takes the reply under its own type
        // even if the page is gone or shows the other tab. inReq is cleared before the tab test
        // for the same reason: a reply for the other tab must not block later requests.
        SeriesManager::Instance()->AdoptSeriesEnrollList(t, add);
        if (alive.expired()) return;
        inReq = false;
        // The reply belongs to the tab shown now; the other tab's rows stay as they are.
        if (t != curReqType) return;
        if (t == 1) OnRidersBack();
        else OnTeamsBack();
      },
      [this, alive] {
        if (alive.expired()) return;
        inReq = false;
        // A failed pull may be tried again.
        if (mLoadingTipStatus2 == LoadingTipStatus::WaitLoad) mLoadingTipStatus2 = LoadingTipStatus::None;
      });
}

// An empty reply marks the end of the list and stops further paging until the next show.
void EnrolledInfoUI::OnRidersBack() {
  auto* sm = SeriesManager::Instance();
  if (sm->addEnrollMemberList.empty()) {
    ridersEnd_ = true;
    return;
  }
  for (const auto& m : sm->addEnrollMemberList) playerEnrolledInfoList.push_back(RiderRow(m, 0));
  ShowOwnRow();
  RefreshRiders();
  // Selects the first rider of the whole list, not of the new page. It follows RefreshRiders
  // because SetInfo recolours the rows from the last click, and the message is compared with the
  // uids the rows now hold.
  if (!playerEnrolledInfoList.empty()) HomeKit::Publish(ChangeShowUserMsg(playerEnrolledInfoList.front().uid));
}

void EnrolledInfoUI::OnTeamsBack() {
  auto* sm = SeriesManager::Instance();
  if (sm->addEnrollTeamList.empty()) {
    teamsEnd_ = true;
    mLoadingTipStatus2 = LoadingTipStatus::None;
    return;
  }
  for (const auto& team : sm->addEnrollTeamList) {
    if (team.members.empty()) continue;
    // Headers and riders are linked by the team's position among all teams received.
    const int index = teamCount_++;
    EnrolledInfo4UI header;
    header.isTeam = true;
    header.teamLogo = team.team_logo;
    header.teamName = team.team_name;
    header.teamIndex = index;
    sm->teamDatas.push_back(header);
    for (const auto& m : team.members) {
      sm->memberDatas.push_back(RiderRow(m, index));
      // Zero means no rider yet, so this keeps the first rider of the first team across later
      // pages.
      if (firstUid == 0) firstUid = m.uid;
    }
  }
  mLoadingTipStatus2 = LoadingTipStatus::None;
  dataCnt = static_cast<int>(sm->teamDatas.size());
  // Binds the headers to the list again now that it has grown, before the message below goes out.
  RefreshTeams();
  ShowOwnTeam();
  if (firstUid >= 1) HomeKit::Publish(ChangeShowUserMsg(firstUid));
}

// Shows the own entry below the list when the server sent one. Null, a value that is not an object
// and an empty object all count as not enrolled and hide the row.
void EnrolledInfoUI::ShowOwnRow() {
  auto* sm = SeriesManager::Instance();
  if (!sm->noTeamMe || !sm->noTeamMe->is_object() || sm->noTeamMe->empty()) {
    bottomItem->gameObject()->SetActive(false);
    return;
  }
  bottomItem->gameObject()->SetActive(true);
  EnrolledInfo4UI me;
  me.bikeNo = Key(*sm->noTeamMe, "card");
  me.nickname = Key(*sm->noTeamMe, "user_name");
  if (auto* gc = GameController::manager) me.uid = static_cast<int32_t>(gc->userInfo.id);
  bottomItem->SetSelfInfo(me);
}

void EnrolledInfoUI::ShowOwnTeam() {
  auto* sm = SeriesManager::Instance();
  if (!sm->teamMe || !sm->teamMe->is_object() || sm->teamMe->empty()) {
    bottomHeaderItem->gameObject()->SetActive(false);
    return;
  }
  bottomHeaderItem->gameObject()->SetActive(true);
  bottomHeaderItem->SetSelfInfo(Key(*sm->teamMe, "team_name"), Key(*sm->teamMe, "badge"));
}

void EnrolledInfoUI::OnRidersToggle() {
  // Set before the request, which reads it to choose the list. With rows already loaded the switch
  // asks for more of them; with none it starts at page 1.
  curReqType = 1;
  RequestRankData(!playerEnrolledInfoList.empty());
  firstRankTxt->text = Tr("号码牌");
  SetX(nameRect, 92);
  superScrollView->SetActive(true);
  mLoopListView->SetActive(false);
  if (seriesPageHooks.showInfoCard) seriesPageHooks.showInfoCard(nullptr, gameObject());
  infoCardShown = false;
  bottomHeaderItem->gameObject()->SetActive(false);
  ShowOwnRow();
}

void EnrolledInfoUI::OnTeamsToggle() {
  curReqType = 2;
  RequestRankData(!SeriesManager::Instance()->teamDatas.empty());
  firstRankTxt->text = Tr("队徽");
  SetX(nameRect, 52);
  mLoopListView->SetActive(true);
  superScrollView->SetActive(false);
  if (seriesPageHooks.showInfoCard) seriesPageHooks.showInfoCard(nullptr, gameObject());
  infoCardShown = false;
  bottomItem->gameObject()->SetActive(false);
  ShowOwnTeam();
}

// Makes a rider the current one, whether clicked or chosen after a load. Negative uids are
// ignored. An open info card is closed first, as it belongs to the previous rider, and curUid is
// kept even when the lookup fails, so OnDetailClick repeats the lookup for the same rider.
void EnrolledInfoUI::OnChangeShowUser(int uid) {
  if (uid < 0) return;
  if (seriesPageHooks.showInfoCard) seriesPageHooks.showInfoCard(nullptr, gameObject());
  infoCardShown = false;
  curUid = uid;
  const SeriesEnrollMemberInfo* m = SeriesManager::Instance()->GetSeriesEnrollMemberInfoByUid(uid, curReqType);
  if (!m) return;
  userNameTxt->text = m->user_name;
  modelUid = uid;
  // The callback captures only the handle, not this, and does nothing if the page was destroyed
  // before the rider's data came.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetMatchUserInfo(uid, [alive](const nlohmann::json& userinfo) {
    if (!alive.expired() && seriesPageHooks.showRiderModel) seriesPageHooks.showRiderModel(userinfo);
    return true;
  });
}

void EnrolledInfoUI::OnDetailClick() {
  if (curUid < 0) return;
  const SeriesEnrollMemberInfo* m = SeriesManager::Instance()->GetSeriesEnrollMemberInfoByUid(curUid, curReqType);
  if (!m) return;
  infoCardShown = true;
  if (seriesPageHooks.showInfoCard) seriesPageHooks.showInfoCard(m, gameObject());
}

// First half of pulling up for more teams. With the last team's header in the window, dragging 10
// or more past the end arms the load and dragging back below 10 disarms it: 12 arms, 6 disarms.
// During WaitLoad drags are ignored.
void EnrolledInfoUI::OnDraging(float pastEnd) {
  auto& teams = SeriesManager::Instance()->teamDatas;
  if (teams.empty()) return;
  if (mLoadingTipStatus2 != LoadingTipStatus::None && mLoadingTipStatus2 != LoadingTipStatus::WaitRelease) return;
  // The last header must be in view.
  const int last = static_cast<int>(teams.size()) - 1;
  if (last < firstHeader || last >= firstHeader + kHeaders) return;
  if (pastEnd >= 10) {
    if (mLoadingTipStatus2 == LoadingTipStatus::None) mLoadingTipStatus2 = LoadingTipStatus::WaitRelease;
  } else if (mLoadingTipStatus2 == LoadingTipStatus::WaitRelease) {
    mLoadingTipStatus2 = LoadingTipStatus::None;
  }
}

// Second half of the pull: letting go loads the next page only if the drag was still armed and the
// last header is still in the window.
void EnrolledInfoUI::OnEndDrag() {
  auto& teams = SeriesManager::Instance()->teamDatas;
  if (teams.empty() || mLoadingTipStatus2 != LoadingTipStatus::WaitRelease) return;
  const int last = static_cast<int>(teams.size()) - 1;
  if (last < firstHeader || last >= firstHeader + kHeaders) return;
  if (teamsEnd_) {
    mLoadingTipStatus2 = LoadingTipStatus::None;
    return;
  }
  // Set before the request, because OnTeamsBack and the failure callback are what return it to
  // None.
  mLoadingTipStatus2 = LoadingTipStatus::WaitLoad;
  RequestRankData(true);
  // Nothing was asked (another request runs): the pull may be tried again.
  if (!inReq) mLoadingTipStatus2 = LoadingTipStatus::None;
}

void EnrolledInfoUI::RefreshRiders() {
  const int n = static_cast<int>(playerEnrolledInfoList.size());
  for (int s = 0; s < static_cast<int>(rows_.size()); ++s) {
    EnrolledInfoItem* row = rows_[static_cast<size_t>(s)];
    // Slot s shows rider firstIndex + s; slots past the end of the list are hidden.
    const int i = firstIndex + s;
    row->gameObject()->SetActive(i < n);
    if (i < n) row->SetInfo(playerEnrolledInfoList[static_cast<size_t>(i)]);
  }
}

void EnrolledInfoUI::ScrollTo(int index) {
  const int n = static_cast<int>(playerEnrolledInfoList.size());
  // Clamps so that the window stays full where possible. If kRows were 10, 25 riders would allow 0
  // to 15, so index 40 gives 15; with fewer riders than rows it is 0.
  firstIndex = std::max(0, std::min(index, std::max(0, n - kRows)));
  RefreshRiders();
  // Reaching the last rider asks for the next page. Repeated calls are harmless, since
  // RequestRankData drops them while one runs or after the list has ended.
  if (n > 0 && firstIndex + kRows >= n) RequestRankData(true);
}

void EnrolledInfoUI::RefreshTeams() {
  auto& teams = SeriesManager::Instance()->teamDatas;
  const int n = static_cast<int>(teams.size());
  for (int s = 0; s < static_cast<int>(headers_.size()); ++s) {
    TeamMemberHeader* h = headers_[static_cast<size_t>(s)];
    const int i = firstHeader + s;
    h->gameObject()->SetActive(i < n);
    // Passes the address of the stored row so that the header can write its expanded state back; a
    // header without a team drops its pointer.
    if (i < n) h->SetInfo(&teams[static_cast<size_t>(i)], i);
    else h->teamData = nullptr;
  }
  // SetInfo already lays out the column through resized, but at that point later slots still have
  // their old heights, so a final pass is needed.
  LayoutTeams();
}

// Stacks the visible headers downwards from 280. A closed one takes 32 + 28 = 60, so the next sits
// at 220; with three members it takes 32 + 148 = 180 and the next sits at 100.
void EnrolledInfoUI::LayoutTeams() {
  float y = 280;
  for (auto* h : headers_) {
    if (!h->gameObject()->activeSelf()) continue;
    auto* rt = engine::ui::RectTransform::Of(h->gameObject());
    rt->SetAnchoredPosition({0, y});
    y -= 32 + h->height;
  }
}

// Clamps like ScrollTo but asks for nothing at the end; more teams come from the pull in OnDraging
// and OnEndDrag.
void EnrolledInfoUI::ScrollTeamsTo(int index) {
  const int n = static_cast<int>(SeriesManager::Instance()->teamDatas.size());
  firstHeader = std::max(0, std::min(index, std::max(0, n - kHeaders)));
  RefreshTeams();
}

// The slot counts widgets in the window, not riders in the list: slot 0 shows rider firstIndex. A
// slot out of range gives null.
EnrolledInfoItem* EnrolledInfoUI::Row(int slot) const {
  return slot >= 0 && slot < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(slot)] : nullptr;
}
TeamMemberHeader* EnrolledInfoUI::Header(int slot) const {
  return slot >= 0 && slot < static_cast<int>(headers_.size()) ? headers_[static_cast<size_t>(slot)] : nullptr;
}

}  // namespace quorin
