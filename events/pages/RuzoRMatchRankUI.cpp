/*
 * Parses the individual ranks of an event and drives two lists: one object per rider in the
 * individual list, and a fixed set of views over teamDatas for the team list. Team pages arrive
 * through EventApi::raceData, and OnTeamDataBack splits them into team rows in teamDatas and
 * members kept aside in teamUserDatas. An expand or collapse click publishes a message that the
 * panel itself subscribes to; its handler copies members into teamDatas or erases them, then
 * redraws. The views hold raw pointers into teamDatas, so a change to that vector must be followed
 * by RefreshTeamList before a view is used again.
 */
#include "events/pages/RuzoRMatchRankUI.h"

#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/pages/RuzoRMainPage.h"
#include "foundation/UiUtils.h"
#include "events/store/EventManager.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

using json = nlohmann::json;

// Reads the present members of a rank row; false when one has the wrong type.
bool ReadRow(const json& j, RuzoRMatchRankItemData& r) {
  // Absent or null members keep the struct's defaults. Reading stops at the first bad member and
  // may leave r half filled, so callers read into a local and drop it on false.
  if (!j.is_object()) return false;
  auto i32 = [&](const char* k, int32_t& v) {
    if (!j.contains(k) || j[k].is_null()) return true;
    if (!j[k].is_number_integer()) return false;
    v = j[k].get<int32_t>();
    return true;
  };
  // Accepts integers too, so a score of 3800 passes. The integer reader above is stricter: a rank
  // sent as 2.0 is a float to nlohmann and fails the row.
  auto num = [&](const char* k, double& v) {
    if (!j.contains(k) || j[k].is_null()) return true;
    if (!j[k].is_number()) return false;
    v = j[k].get<double>();
    return true;
  };
  auto text = [&](const char* k, std::string& v) {
    if (!j.contains(k) || j[k].is_null()) return true;
    if (!j[k].is_string()) return false;
    v = j[k].get<std::string>();
    return true;
  };
  return i32("id", r.id) && text("username", r.username) && i32("rank", r.rank) && num("score", r.score) &&
         i32("NP", r.NP) && num("WKG", r.WKG) && i32("device", r.device) && i32("limit", r.limit) &&
         num("heartrate", r.heartrate) && text("key", r.key) && text("ability", r.ability) &&
         num("weight", r.weight);
}

std::string Hms(double seconds) { return Util::SecondToStringWithFormat(seconds, "h:m:s"); }
// llround takes halves away from zero: 60.5 becomes "61" and 70.4 becomes "70".
std::string Rounded(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }
std::string OneDecimal(double v) { return panels::Fixed(v, 1); }
std::string Device(int code) {
  std::string key = BLEBridge::GetDeviceTypeKey(code);
  return Tr(key);
}

engine::ui::Button* SmallButton(engine::GameObject* parent, const char* name, engine::Vector2 pos) {
  auto* box = panels::MakeBox(parent, name, pos, {40, 40}, Util::GetColorFromString("#C0FF35"));
  box->GetComponent<engine::ui::Image>()->raycastTarget = true;
  return box->AddComponent<engine::ui::Button>();
}

}  // namespace

std::string RuzoRMatchRankInfo::Parse(const json& data, RuzoRMatchRankInfo& out) {
  // Everything is read into a local that is moved to `out` as the last step; that is what keeps
  // `out` intact when a late row fails.
  if (!data.is_object()) return "ranks: not an object";
  RuzoRMatchRankInfo r;
  // A rank of another type is ignored and stays 0, while a "ranks" that is neither absent, null
  // nor a list fails the whole reply.
  if (data.contains("rank") && data["rank"].is_number_integer()) r.rank = data["rank"].get<int32_t>();
  if (data.contains("ranks") && !data["ranks"].is_null()) {
    if (!data["ranks"].is_array()) return "ranks: \"ranks\" is not a list";
    for (const json& row : data["ranks"]) {
      RuzoRMatchRankItemData d;
      // One bad row refuses the reply here, unlike OnTeamDataBack, which leaves out just the bad
      // member.
      if (!ReadRow(row, d)) return "ranks: a row of the wrong shape";
      r.ranks.push_back(std::move(d));
    }
  }
  // Without an own row currUser stays empty, and SetSelfContent then shows the rider's own name
  // with dashes.
  if (data.contains("currUser") && data["currUser"].is_object()) {
    RuzoRMatchRankItemData d;
    if (!ReadRow(data["currUser"], d)) return "ranks: the own row of the wrong shape";
    r.currUser = d;
  }
  out = std::move(r);
  return "";
}

// ---- rows ------------------------------------------------------------------------------------

void RankRowTexts::MakeTexts() {
  // Has to run before any content method, since those write through the text pointers without a
  // check. The tap button gets no listener here: the panel adds one for individual rows and leaves
  // team rows without.
  auto* go = gameObject();
  // Alpha 0 keeps the box invisible; it is there to take taps over the whole 900 x 60 row.
  auto* bg = panels::MakeBox(go, "Bg", {0, 0}, {900, 60}, {1, 1, 1, 0});
  bg->GetComponent<engine::ui::Image>()->raycastTarget = true;
  tapBtn = bg->AddComponent<engine::ui::Button>();
  rankText = panels::MakeText(go, "RankText", {0, 0}, {70, 60}, 20);
  nicknameText = panels::MakeText(go, "NicknameText", {80, 0}, {260, 60}, 20, engine::ui::TextAnchor::MiddleLeft);
  timeText = panels::MakeText(go, "TimeText", {350, 0}, {120, 60}, 20);
  wText = panels::MakeText(go, "WText", {480, 0}, {90, 60}, 20);
  weightText = panels::MakeText(go, "WeightText", {580, 0}, {90, 60}, 20);
  heartRateText = panels::MakeText(go, "HeartRateText", {680, 0}, {90, 60}, 20);
  deviceText = panels::MakeText(go, "DeviceText", {780, 0}, {120, 60}, 20);
}

void RankRowTexts::EmptyContent() {
  auto* gc = GameController::manager;
  rankText->text = "--";
  nicknameText->text = gc ? gc->userInfo.nickname : "";
  timeText->text = "--";
  wText->text = "--";
  weightText->text = (gc ? Rounded(gc->userInfo.weight) : "0") + "Kg";
  heartRateText->text = "--";
  deviceText->text = "--";
}

void RuzoRMatchRankItem::OnTap() {
  EventManager* em = EventManager::Instance();
  // Recorded before the jump, so the event id is already in place when the user page opens.
  if (em && em->selectedInfo) RuzoRMan::Get().currentMatchId = em->selectedInfo->eid;
  auto* gc = GameController::manager;
  // Three steps: the row's rider, else the signed-in user, else 0 when there is no GameController.
  UiUtils::jumpToUserMainPage(info ? info->id : gc ? static_cast<int>(gc->userInfo.id) : 0);
}

void RuzoRMatchRankItem::SetContent(const std::optional<RuzoRMatchRankItemData>& data) {
  info = data;
  if (!data) return EmptyContent();
  // Ranks below 1 mean "not ranked" and show dashes; a heart rate of 0 or less is treated the same
  // way below.
  rankText->text = data->rank < 1 ? "--" : std::to_string(data->rank);
  nicknameText->text = data->username;
  timeText->text = Hms(data->score);
  wText->text = OneDecimal(data->WKG);
  weightText->text = Rounded(data->weight) + "Kg";
  heartRateText->text = data->heartrate > 0 ? Rounded(data->heartrate) : "--";
  deviceText->text = Device(data->device);
}

void RuzoRMatchRankItem::SetSelfContent(const std::optional<RuzoRMatchRankItemData>& data) {
  // Shows the row whatever the data is, so a caller that wants it hidden must deactivate it after
  // this call, as OnIndividualToggle does for an empty list.
  gameObject()->SetActive(true);
  info = data;
  // An empty name counts as blank too, since the search finds nothing in it. `info` is kept for a
  // blank name, so a tap still uses the id that came with it.
  const bool blank = !data || data->username.find_first_not_of(" \t") == std::string::npos;
  if (!blank) return SetContent(data);
  auto* gc = GameController::manager;
  rankText->text = "--";
  nicknameText->text = gc ? gc->userInfo.nickname : "";
  timeText->text = "--:--:--";
  wText->text = weightText->text = heartRateText->text = deviceText->text = "--";
}

void RuzoRMatchRankItem::SetSelfTeamData(const std::optional<api::OwnTeamRank>& team) {
  // No team data leaves the row as it stands, including whether it is visible; an empty team name
  // hides it.
  if (!team) return;
  if (team->teamName.empty()) return gameObject()->SetActive(false);
  gameObject()->SetActive(true);
  // Drops the rider of the individual list, so a tap on the team's row falls back to the user's
  // own page.
  info.reset();
  rankText->text = team->rank < 1 ? "--" : std::to_string(team->rank);
  nicknameText->text = team->teamName;
  timeText->text = team->rank < 1 ? "--:--:--" : Hms(team->score);
  wText->text = weightText->text = heartRateText->text = deviceText->text = "";
}

void RuzoRMatchRankItemTeam::SetContent(RuzoRMatchRankItemTeamData4UI* data) {
  // A pointer into the panel's teamDatas, not owned: it holds until that vector next changes.
  // `info` below is a separate copy.
  row = data;
  if (!data) {
    info.reset();
    EmptyContent();
    showBtn->gameObject()->SetActive(false);
    hideBtn->gameObject()->SetActive(false);
    return;
  }
  info = *data;
  showBtn->gameObject()->SetActive(data->isTeam && !data->isShow);
  hideBtn->gameObject()->SetActive(data->isTeam && data->isShow);
  rankObj->SetActive(data->isTeam);
  memberObj->SetActive(!data->isTeam);
  if (data->isTeam) {
    rankText->text = data->teamRank < 1 ? "--" : std::to_string(data->teamRank);
    nicknameText->text = data->teamName;
    timeText->text = Hms(data->teamScore);
    wText->text = weightText->text = heartRateText->text = deviceText->text = "";
    return;
  }
  // The shared rank and name texts lie at the same place as the member texts, and a recycled view
  // may still hold a team's, so they are blanked.
  rankText->text = nicknameText->text = "";
  timeText->text = Hms(data->score);
  wText->text = OneDecimal(data->WKG);
  weightText->text = Rounded(data->weight) + "Kg";
  heartRateText->text = data->heartrate > 0 ? Rounded(data->heartrate) : "--";
  deviceText->text = Device(data->device);
  memberRankTxt->text = std::to_string(data->rank);
  memberNameTxt->text = data->username;
}

void RuzoRMatchRankItemTeam::ShowTeamInfo() {
  if (!row) return;
  // Set before the message goes out: the handler redraws every view from the rows, and SetContent
  // picks the button by isShow. Set later, the redraw would bring the expand button back.
  row->isShow = true;
  showBtn->gameObject()->SetActive(false);
  hideBtn->gameObject()->SetActive(true);
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(MatchTeamRankShowMsg(row->teamIndex));
}

void RuzoRMatchRankItemTeam::HideTeamInfo() {
  if (!row) return;
  row->isShow = false;
  showBtn->gameObject()->SetActive(true);
  hideBtn->gameObject()->SetActive(false);
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(MatchTeamRankHideMsg(row->teamIndex));
}

// ---- panel -----------------------------------------------------------------------------------

RuzoRMatchRankUI* RuzoRMatchRankUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RuzoRMatchRankUI", parent);
  // Inactive while it is being built; the caller activates the panel, and OnEnable then resets it
  // and starts the first team page.
  go->SetActive(false);
  auto* p = go->AddComponent<RuzoRMatchRankUI>();
  auto* g = go.get();
  p->teamTopObj = panels::MakeNode(g, "TeamTopObj", {0, 0}, {0, 0}, {900, 60});
  auto toggle = [&](const char* name, engine::Vector2 pos) {
    auto* box = panels::MakeBox(p->teamTopObj, name, pos, {200, 60}, {1, 1, 1, 0.1f});
    box->GetComponent<engine::ui::Image>()->raycastTarget = true;
    return box->AddComponent<engine::ui::Toggle>();
  };
  p->noTeamToggle = toggle("NoTeamToggle", {0, 0});
  p->teamToggle = toggle("TeamToggle", {220, 0});
  p->noRankText = panels::MakeText(g, "NoRankText", {0, 300}, {900, 60}, 22);
  p->noRankText->gameObject()->SetActive(false);
  p->scrollview = panels::MakeNode(g, "Scrollview", {0, 0}, {0, 70}, {900, 720});
  p->routeItemParent = panels::MakeNode(p->scrollview, "Content", {0, 0}, {0, 0}, {900, 720});
  p->superScrollViewTeam = panels::MakeNode(g, "SuperScrollViewTeam", {0, 0}, {0, 70}, {900, 720});
  // These views serve a list of any length. They stay in place, and scrolling only changes which
  // row each one shows.
  for (int i = 0; i < kVisibleRows; ++i) {
    auto rowGo = engine::GameObject::Create("TeamRow" + std::to_string(i), p->superScrollViewTeam);
    panels::Place(rowGo.get(), {0, 0}, {0, 60.0f * i}, {900, 60});
    auto* v = rowGo->AddComponent<RuzoRMatchRankItemTeam>();
    v->MakeTexts();
    v->rankObj = panels::MakeBox(rowGo.get(), "RankObj", {0, 10}, {40, 40}, Util::GetColorFromString("#C0FF35"));
    v->memberObj = panels::MakeNode(rowGo.get(), "MemberObj", {0, 0}, {0, 0}, {340, 60});
    v->memberRankTxt = panels::MakeText(v->memberObj, "MemberRankTxt", {0, 0}, {70, 60}, 18);
    v->memberNameTxt = panels::MakeText(v->memberObj, "MemberNameTxt", {80, 0}, {260, 60}, 18,
                                        engine::ui::TextAnchor::MiddleLeft);
    // Both buttons share one spot; SetContent turns on at most one of them, and none for a member
    // row.
    v->showBtn = SmallButton(rowGo.get(), "ShowBtn", {850, 10});
    v->hideBtn = SmallButton(rowGo.get(), "HideBtn", {850, 10});
    v->showBtn->onClick.AddListener([v] { v->ShowTeamInfo(); });
    v->hideBtn->onClick.AddListener([v] { v->HideTeamInfo(); });
    v->memberObj->SetActive(false);
    rowGo->SetActive(false);
    p->teamViews_.push_back(v);
  }
  auto selfGo = engine::GameObject::Create("SelfItem", g);
  panels::Place(selfGo.get(), {0, 0}, {0, 800}, {900, 60});
  p->selfItem = selfGo->AddComponent<RuzoRMatchRankItem>();
  p->selfItem->MakeTexts();
  p->selfItem->tapBtn->onClick.AddListener([p] { p->selfItem->OnTap(); });
  selfGo->SetActive(false);
  // A toggle reports both directions; acting only on "on" keeps the one being switched off from
  // redrawing its own list.
  p->noTeamToggle->onValueChanged.AddListener([p](bool on) {
    if (on) p->OnIndividualToggle();
  });
  p->teamToggle->onValueChanged.AddListener([p](bool on) {
    if (on) p->OnTeamToggle();
  });
  // The handlers capture the raw panel pointer, so OnDestroy must unsubscribe, or the hub would
  // call into a destroyed panel.
  if (auto* gc = GameController::manager) {
    p->showToken_ = gc->tinyMsgHub.Subscribe<MatchTeamRankShowMsg>(
        [p](const MatchTeamRankShowMsg& m) { p->OnShowTargetTeamUserRank(m.teamIndex); });
    p->hideToken_ = gc->tinyMsgHub.Subscribe<MatchTeamRankHideMsg>(
        [p](const MatchTeamRankHideMsg& m) { p->OnHideTargetTeamUserRank(m.teamIndex); });
  }
  return p;
}

void RuzoRMatchRankUI::OnDestroy() {
  if (auto* gc = GameController::manager) {
    // The tokens are empty when Build ran without a GameController.
    if (showToken_) gc->tinyMsgHub.Unsubscribe(showToken_);
    if (hideToken_) gc->tinyMsgHub.Unsubscribe(hideToken_);
  }
  showToken_ = hideToken_ = {};
}

bool RuzoRMatchRankUI::Ended() const {
  EventManager* em = EventManager::Instance();
  // With no event manager or no selected event the answer is false, and the toggle handlers then
  // keep both lists hidden.
  return em && em->selectedInfo && em->IsEventEnd(*em->selectedInfo);
}

void RuzoRMatchRankUI::OnEnable() {
  if (!teamToggle) return;
  // The toggles are set silently and the handler is called by hand, so it runs exactly once even
  // if the individual toggle was already on.
  teamToggle->SetIsOnWithoutNotify(false);
  noTeamToggle->SetIsOnWithoutNotify(true);
  OnIndividualToggle();
  EventManager* em = EventManager::Instance();
  // An event has teams when its enroll_unit list contains 2; otherwise the toggles are hidden and
  // no team page is requested.
  const bool teams = em && em->selectedInfo &&
                     std::find(em->selectedInfo->enroll_unit.begin(), em->selectedInfo->enroll_unit.end(), 2) !=
                         em->selectedInfo->enroll_unit.end();
  if (!teams) return teamTopObj->SetActive(false);
  teamTopObj->SetActive(true);
  // The refresh comes right after the clearing because the views still point at the old rows; with
  // no rows it hides them all and nulls their pointers before the request goes out.
  teamDatas.clear();
  teamUserDatas.clear();
  firstVisible = 0;
  RefreshTeamList();
  if (Ended()) GetTeamRankData(false);
}

void RuzoRMatchRankUI::SetMatchEndState(bool ended) {
  // The team list goes off in either case, so `false` leaves both lists hidden.
  superScrollViewTeam->SetActive(false);
  scrollview->SetActive(ended);
}

void RuzoRMatchRankUI::OnIndividualToggle() {
  if (!Ended()) {
    selfItem->gameObject()->SetActive(false);
    return SetMatchEndState(false);
  }
  superScrollViewTeam->SetActive(false);
  scrollview->SetActive(true);
  // Until the page has filled in the ranks, the pinned row and the "no ranks" text stay as they
  // are.
  if (ruzoRMatchRankInfo) {
    selfItem->SetSelfContent(ruzoRMatchRankInfo->currUser);
    // Must follow SetSelfContent, which always activates the row.
    selfItem->gameObject()->SetActive(!ruzoRMatchRankInfo->ranks.empty());
    ShowNoRankObj(ruzoRMatchRankInfo->ranks.empty());
  }
}

void RuzoRMatchRankUI::OnTeamToggle() {
  if (!Ended()) return SetMatchEndState(false);
  superScrollViewTeam->SetActive(true);
  scrollview->SetActive(false);
  // Read from the shared store, not from teamDatas, so expanded member rows play no part in
  // whether the list counts as empty.
  const api::TeamRankList& store = EventApi::raceData.eventTeamRank;
  selfItem->SetSelfTeamData(store.own);
  ShowNoRankObj(store.rows.empty());
}

void RuzoRMatchRankUI::SetContent() {
  scrollview->SetActive(true);
  const size_t n = ruzoRMatchRankInfo ? ruzoRMatchRankInfo->ranks.size() : 0;
  auto& children = routeItemParent->children();
  // Rows are reused by position and only missing ones are created: going from 3 riders to 5
  // refills three and adds two. Surplus rows of a longer earlier list go in the DeleteChildren
  // call at the end.
  for (size_t i = 0; i < n; ++i) {
    RuzoRMatchRankItem* item = nullptr;
    if (i < children.size()) item = children[i]->GetComponent<RuzoRMatchRankItem>();
    if (!item) {
      auto go = engine::GameObject::Create("RankItem", routeItemParent);
      panels::Place(go.get(), {0, 0}, {0, 60.0f * static_cast<float>(i)}, {900, 60});
      item = go->AddComponent<RuzoRMatchRankItem>();
      item->MakeTexts();
      item->tapBtn->onClick.AddListener([item] { item->OnTap(); });
    }
    item->SetContent(ruzoRMatchRankInfo->ranks[i]);
  }
  selfItem->SetSelfContent(ruzoRMatchRankInfo ? ruzoRMatchRankInfo->currUser : std::nullopt);
  Util::DeleteChildren(routeItemParent, static_cast<int>(n));
}

std::vector<RuzoRMatchRankItem*> RuzoRMatchRankUI::Rows() const {
  // A destroyed row can still be among the children, so it is skipped.
  std::vector<RuzoRMatchRankItem*> rows;
  for (auto& c : routeItemParent->children())
    if (!c->destroyed())
      if (auto* r = c->GetComponent<RuzoRMatchRankItem>()) rows.push_back(r);
  return rows;
}

void RuzoRMatchRankUI::GetTeamRankData(bool append) {
  EventManager* em = EventManager::Instance();
  auto* net = NetworkController::manager;
  if (!em || !em->selectedInfo || !net) {
    // Cleared here as well, because no answer will come to do it and a set flag would block every
    // later load-more.
    requestTeamData = false;
    return;
  }
  if (!append) {
    teamDatas.clear();
    teamUserDatas.clear();
  }
  // A restart makes an earlier page's answer stale.
  const uint64_t mine = ++teamRequest_;
  // The answer may arrive after the panel is gone; the weak handle lets the callbacks notice
  // without keeping the object alive.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  net->GetEventTeamRank(
      em->selectedInfo->eid, append ? 1 : 0,
      [this, alive, mine] {
        // The handle is tested first because teamRequest_ is a member and may be read only while
        // the panel lives.
        if (alive.expired() || mine != teamRequest_) return;
        OnTeamDataBack(EventApi::raceData.eventTeamRank);
        requestTeamData = false;
      },
      [this, alive] {
        // A failed page frees the flag, so scrolling to the end again can retry.
        if (!alive.expired()) requestTeamData = false;
      });
}

void RuzoRMatchRankUI::RequestTeamRankData() {
  // Dragging calls ScrollTeamTo many times; the flag lets only one load-more run at a time. With
  // an empty store there is no page to continue from, and the flag is released at once.
  if (requestTeamData) return;
  requestTeamData = true;
  if (!EventApi::raceData.eventTeamRank.rows.empty())
    GetTeamRankData(true);
  else
    requestTeamData = false;
}

void RuzoRMatchRankUI::OnTeamDataBack(const api::TeamRankList& page) {
  // An empty page changes nothing, so no redraw is needed.
  if (page.added.empty()) return;
  for (size_t i = 0; i < page.added.size(); ++i) {
    const api::TeamRankRow& t = page.added[i];
    RuzoRMatchRankItemTeamData4UI row;
    row.isTeam = true;
    row.teamName = t.teamName;
    // The team's rank doubles as the key that ties members to their team. It is not unique: two
    // teams on rank 2 share index 2 and expand and collapse as one.
    row.teamRank = row.teamIndex = static_cast<int32_t>(t.rank);
    row.teamScore = t.score;
    row.id = static_cast<int32_t>(i);
    teamDatas.push_back(row);
    // A team without a member list is still shown; expanding it adds no rows.
    if (!t.playerRank.is_array()) continue;
    for (const json& m : t.playerRank) {
      RuzoRMatchRankItemData d;
      if (!ReadRow(m, d)) {
        engine::Log::Warning("[Ranks] a team member's row of the wrong shape was left out");
        continue;
      }
      // isTeam stays false, which is how SetContent and the collapse tell a member from its team.
      RuzoRMatchRankItemTeamData4UI member;
      member.id = d.id;
      member.teamIndex = static_cast<int32_t>(t.rank);
      member.device = d.device;
      member.ability = d.ability;
      member.score = d.score;
      member.username = d.username;
      member.rank = d.rank;
      member.NP = d.NP;
      member.WKG = d.WKG;
      member.limit = d.limit;
      member.weight = d.weight;
      member.heartrate = d.heartrate;
      teamUserDatas.push_back(std::move(member));
    }
  }
  // Counts every row in the list at this moment, members of expanded teams included.
  curTeamDataCnt = static_cast<int>(teamDatas.size());
  RefreshTeamList();
}

void RuzoRMatchRankUI::OnShowTargetTeamUserRank(int32_t t) {
  // Members are copied, not moved, so teamUserDatas still has them for the next expand and a
  // collapse can simply erase the rows.
  std::vector<RuzoRMatchRankItemTeamData4UI> members;
  for (const auto& m : teamUserDatas)
    if (m.teamIndex == t) members.push_back(m);
  // Stays 0 when no row has the index, which puts the members at the top. For T1, T2, T2, T3 and
  // index 2 the first match is at 1, so they go in at 2.
  size_t at = 0;
  for (size_t i = 0; i < teamDatas.size(); ++i)
    if (teamDatas[i].teamIndex == t) {
      at = i + 1;
      break;
    }
  teamDatas.insert(teamDatas.begin() + static_cast<std::ptrdiff_t>(at), members.begin(), members.end());
  RefreshTeamList();
}

void RuzoRMatchRankUI::OnHideTargetTeamUserRank(int32_t t) {
  // Runs backwards so that an erase does not shift rows still to be checked. The test happens
  // before the decrement: with three rows the body sees 2, then 1, and never 0.
  for (size_t i = teamDatas.size(); i-- > 1;)
    if (teamDatas[i].teamIndex == t && !teamDatas[i].isTeam)
      teamDatas.erase(teamDatas.begin() + static_cast<std::ptrdiff_t>(i));
  RefreshTeamList();
}

void RuzoRMatchRankUI::ScrollTeamTo(int index) {
  const int n = static_cast<int>(teamDatas.size());
  // Clamped to the last row, and to 0 for an empty list, where n - 1 is -1. With 20 rows the next
  // page is asked for from row 7 on, since 7 + 12 reaches 19.
  firstVisible = std::max(0, std::min(index, n - 1));
  RefreshTeamList();
  // Dragging to the end: one row before the last, the next page is asked for.
  if (n > 0 && firstVisible + kVisibleRows >= n - 1) RequestTeamRankData();
}

RuzoRMatchRankItemTeam* RuzoRMatchRankUI::TeamRow(int slot) const {
  // Null for a slot outside the views; a valid slot past the end of the list gives an inactive
  // view.
  return slot >= 0 && slot < static_cast<int>(teamViews_.size()) ? teamViews_[static_cast<size_t>(slot)] : nullptr;
}

void RuzoRMatchRankUI::RefreshTeamList() {
  for (int s = 0; s < static_cast<int>(teamViews_.size()); ++s) {
    const size_t index = static_cast<size_t>(firstVisible + s);
    RuzoRMatchRankItemTeam* v = teamViews_[static_cast<size_t>(s)];
    if (index >= teamDatas.size()) {
      v->gameObject()->SetActive(false);
      // Without a row the view's expand and collapse handlers return at once, and no pointer to a
      // removed row is left behind.
      v->row = nullptr;
      continue;
    }
    v->gameObject()->SetActive(true);
    // Passes the address of the element itself, so that the view's expand state is written to the
    // list and survives recycling.
    v->SetContent(&teamDatas[index]);
  }
}

}  // namespace quorin
