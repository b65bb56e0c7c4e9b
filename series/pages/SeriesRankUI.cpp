/*
 * Builds and drives a ranking page with a list of riders, a list of teams whose riders can be
 * unfolded, and a row for the player's own result. Server replies land in SeriesManager first; the
 * page then shows a window of them, starting at firstIndex or firstTeamIndex, in a fixed pool of
 * row objects. Scrolling moves the window and asks for more data when its end is reached. Team
 * rows hold raw pointers into teamDatas, so RefreshTeamList must follow a change to that vector.
 * Clicks write the shared selectItemUid, which Update turns into a highlight. Build must run
 * first, because the other steps use its objects.
 */
#include "series/pages/SeriesRankUI.h"

#include "engine/text/Texts.h"
#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

std::string Hmsc(double s) { return Util::SecondToStringWithFormat(s, "h:m:s.c"); }
// Rounds to one decimal for the weight and W/kg cells, so 72.46 gives "72.5". snprintf is bounded
// by the buffer size, so a huge value is cut short instead of overrunning it.
std::string OneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
// Zero and negative ranks both count as unranked, so 0 gives "--" and 3 gives "3".
std::string RankOrDash(int rank) { return rank < 1 ? "--" : std::to_string(rank); }

const engine::Color kRowBg = HomeKit::HexColor("#FFFFFF", 0.08f);
const engine::Color kLight = HomeKit::HexColor("#FFFFFF", 0.2f);

// Answers false while no series detail is loaded, which keeps the team part of the page hidden
// until the detail is there.
bool HasUnit(int unit) {
  const SeriesDetailInfo* d = SeriesManager::Instance()->CurrentDetail();
  return d && std::find(d->enroll_unit.begin(), d->enroll_unit.end(), unit) != d->enroll_unit.end();
}
// Like HasUnit, treats a missing detail as "not in a team", so callers need no null check of their
// own.
bool InTeam() {
  const SeriesDetailInfo* d = SeriesManager::Instance()->CurrentDetail();
  return d && d->is_team;
}

}  // namespace

// ---- rows ------------------------------------------------------------------------------------

void SeriesRankRowView::Make(float width) {
  // Cells are placed from the left edge, while the parent's origin is its centre: at width 1100
  // the rank cell sits at -550 + 40 = -510.
  auto* go = gameObject();
  bg = HomeKit::MakeImage(go, "Bg", {0, 0}, {width, 56}, kRowBg);
  // The background is the click surface of the whole row, so it has to take part in raycasts for
  // the button on it to react.
  bg->raycastTarget = true;
  clickButton = bg->gameObject()->AddComponent<engine::ui::Button>();
  // Two sets of columns share one row, each under its own parent, so Layout can swap them with two
  // calls. The background and rankText hang on the row itself and stay visible in both.
  normalObj = HomeKit::MakeRect(go, "NormalObj", {0, 0}, {width, 56});
  integralObj = HomeKit::MakeRect(go, "IntegralObj", {0, 0}, {width, 56});
  rankText = HomeKit::MakeText(go, "RankText", {-width / 2 + 40, 0}, {70, 56}, "", 20);
  nameText = HomeKit::MakeText(normalObj, "NameText", {-width / 2 + 160, 0}, {160, 56}, "", 18);
  tiemText = HomeKit::MakeText(normalObj, "TiemText", {-width / 2 + 340, 0}, {160, 56}, "", 18);
  wkgText = HomeKit::MakeText(normalObj, "WkgText", {-width / 2 + 480, 0}, {110, 56}, "", 18);
  weightText = HomeKit::MakeText(normalObj, "WeightText", {-width / 2 + 600, 0}, {110, 56}, "", 18);
  integralText = HomeKit::MakeText(normalObj, "IntegralText", {-width / 2 + 720, 0}, {110, 56}, "", 18);
  seriesNameText = HomeKit::MakeText(integralObj, "SeriesNameText", {-width / 2 + 220, 0}, {280, 56}, "", 18);
  seriesIntegralText = HomeKit::MakeText(integralObj, "SeriesIntegralText", {-width / 2 + 560, 0}, {300, 56}, "", 18);
}

void SeriesRankRowView::Layout(bool points) {
  integralObj->SetActive(points);
  normalObj->SetActive(!points);
}

// Binds a pooled row to one rider. The row may have shown someone else before, so texts,
// visibility, highlight and listeners are all set again here. Rank 0 means no result yet and swaps
// the time for a message.
void SeriesRankItem::SetContent(const SeriesRankInfo& info, bool isHaveIntegral, int pageType, bool myself,
                                std::function<void()> callback) {
  gameObject()->SetActive(true);
  // Reset together with the colour below: Update repaints only when isLight changes, so a flag
  // left on would keep a selected row dark.
  isLight = false;
  self = myself;
  bg->color = kRowBg;
  data = info;
  // A row stands for a rider or a team, not both; SetTeamRankInfo does the reverse and clears
  // data.
  teamData.reset();
  nameText->text = Util::GetLimitNumString(nameText, info.username, 85);
  rankText->text = info.rank == 0 ? "--" : std::to_string(info.rank);
  // Without this, rebinding a pooled row would stack listeners, and one click would also run the
  // callbacks of riders shown earlier.
  clickButton->onClick.RemoveAllListeners();
  clickButton->onClick.AddListener([this, callback] {
    // data is read at click time, so the selection follows whatever rider the row holds then, and
    // a cleared row selects nobody.
    if (data) SeriesRankUI::selectItemUid = data->uid;
    if (callback) callback();
  });
  // The narrow points layout needs both a series with points and page type 3; otherwise the time,
  // power and weight columns are used.
  const bool points = isHaveIntegral && pageType == 3;
  Layout(points);
  seriesNameText->text = Util::GetLimitNumString(seriesNameText, info.username, 137);
  seriesIntegralText->text = info.rank != 0 ? std::to_string(info.integral) : Tr("You haven't earned the points yet");
  wkgText->gameObject()->SetActive(info.rank != 0);
  weightText->gameObject()->SetActive(info.rank != 0);
  integralText->gameObject()->SetActive(isHaveIntegral);
  // Both cells are filled whichever layout is active, as the hidden ones do no harm. A rider with
  // 0 points shows "--" here.
  integralText->text = info.integral < 1 ? "--" : std::to_string(info.integral);
  weightText->text = OneDecimal(info.weight) + "Kg";
  wkgText->text = OneDecimal(info.WKG) + "W/kg";
  if (info.rank != 0) {
    tiemText->text = Hmsc(info.original_score);
  } else {
    tiemText->text = Tr("You haven't got a valid score yet");
    // Overrides the "--" or number written above, so an unranked rider has an empty points cell
    // beside the message.
    integralText->text = "";
  }
}

// Reuses the player's own row for the team result. Weight and W/kg are blanked because the row
// would otherwise keep the rider's values from the last SetContent.
void SeriesRankItem::SetTeamRankInfo(const std::optional<SeriesTeamRank>& team, bool isHaveIntegral, int pageType,
                                     bool myself) {
  teamData = team;
  self = myself;
  // teamData and self are already stored at this point, but a missing or unnamed team leaves the
  // old texts in place and just hides the row.
  if (!team || team->team_name.empty()) return gameObject()->SetActive(false);
  gameObject()->SetActive(true);
  data.reset();
  Layout(isHaveIntegral && pageType == 3);
  integralText->gameObject()->SetActive(isHaveIntegral);
  rankText->text = RankOrDash(team->rank);
  nameText->text = team->team_name;
  tiemText->text = Hmsc(team->score);
  wkgText->text = weightText->text = "";
  integralText->text = seriesIntegralText->text = std::to_string(team->integral);
  seriesNameText->text = team->team_name;
}

// Binds a row to a team or to one of its riders, chosen by isTeam. The row keeps the pointer and
// does not copy the data, so it must be bound again whenever teamDatas moves its elements.
void SeriesTeamRankItem::SetContent(SeriesTeamRankItemData4UI* row, bool isHaveIntegral, int pageType, bool myself,
                                    std::function<void()> callback) {
  data = row;
  self = myself;
  if (!row) return;
  bg->color = kRowBg;
  isLight = false;
  teamIndex = row->teamIndex;
  rankObj->SetActive(row->isTeam);
  const bool points = pageType == 3 && isHaveIntegral;
  // Only team rows outside the points layout can be unfolded. One of the two buttons is visible at
  // a time: "+" while isShow is false, "-" while it is true.
  if (row->isTeam && !points) {
    showBtn->gameObject()->SetActive(!row->isShow);
    hideBtn->gameObject()->SetActive(row->isShow);
  } else {
    showBtn->gameObject()->SetActive(false);
    hideBtn->gameObject()->SetActive(false);
  }
  const int value = row->isTeam ? row->teamIntegral : row->integral;
  integralText->text = value < 1 ? "--" : std::to_string(value);
  // Done before the team branch returns, so a row that last showed a rider does not keep its click
  // action when it becomes a team row.
  clickButton->onClick.RemoveAllListeners();
  Layout(points);
  integralText->gameObject()->SetActive(isHaveIntegral);
  if (row->isTeam) {
    memberObj->SetActive(false);
    teamNameText->text = seriesNameText->text = row->team_name;
    teamRankText->text = row->teamRank == 0 ? "--" : std::to_string(row->teamRank);
    seriesIntegralText->text = std::to_string(row->teamIntegral);
    tiemText->text = Hmsc(row->teamScore);
    weightText->text = wkgText->text = "";
    // An unranked rider shown earlier in this row may have switched these cells off, so they are
    // turned on again even though their text is empty.
    wkgText->gameObject()->SetActive(true);
    weightText->gameObject()->SetActive(true);
    return;
  }
  clickButton->onClick.AddListener([this, callback] {
    if (data) SeriesRankUI::selectItemUid = data->uid;
    if (callback) callback();
  });
  memberNameTxt->text = Util::GetLimitNumString(memberNameTxt, row->username, 85);
  memberRankTxt->text = row->rank == 0 ? "--" : std::to_string(row->rank);
  memberObj->SetActive(true);
  // The rider's name and rank appear in memberObj, so the team cells are blanked to avoid text
  // from a former team row lying underneath.
  teamNameText->text = " ";
  teamRankText->text = "";
  seriesNameText->text = Util::GetLimitNumString(seriesNameText, row->username, 137);
  seriesIntegralText->text = row->rank != 0 ? std::to_string(row->integral) : Tr("You haven't earned the points yet");
  wkgText->gameObject()->SetActive(row->rank != 0);
  weightText->gameObject()->SetActive(row->rank != 0);
  weightText->text = OneDecimal(row->weight) + "Kg";
  wkgText->text = OneDecimal(row->WKG) + "W/kg";
  if (row->rank != 0) {
    tiemText->text = Hmsc(row->score);
  } else {
    tiemText->text = Tr("You haven't got a valid score yet");
    integralText->text = "";
  }
}

// Runs from the "+" button. isShow is stored in the page's data, not in the row, so the team stays
// marked as unfolded when scrolling hands it to another row.
void SeriesTeamRankItem::ShowTeamInfo() {
  if (!data) return;
  // Must be set before the message goes out: the page's handler inserts rows into teamDatas, which
  // can leave this pointer stale, and the refresh reads the flag to choose the button.
  data->isShow = true;
  showBtn->gameObject()->SetActive(false);
  hideBtn->gameObject()->SetActive(true);
  HomeKit::Publish(MatchTeamRankShowMsg(teamIndex));
}

// Mirror of ShowTeamInfo: the flag is cleared first, then the page is told to take the team's
// riders out of the list.
void SeriesTeamRankItem::HideTeamInfo() {
  if (!data) return;
  data->isShow = false;
  showBtn->gameObject()->SetActive(true);
  hideBtn->gameObject()->SetActive(false);
  HomeKit::Publish(MatchTeamRankHideMsg(teamIndex));
}

// ---- page ------------------------------------------------------------------------------------

SeriesRankUI* SeriesRankUI::Build(engine::GameObject* parent) {
  auto* root = HomeKit::MakeRect(parent, "SeriesRankUI", {0, -40}, {1860, 920});
  // Switched off before the component is added, so the page is put together while hidden.
  root->SetActive(false);
  auto* p = root->AddComponent<SeriesRankUI>();
  p->bg = HomeKit::MakeRect(root, "Bg", {0, 0}, {10, 10});
  p->teamRankTitleObj = HomeKit::MakeRect(root, "TeamRankTitleObj", {300, 420}, {600, 60});
  auto toggle = [&](const char* name, engine::Vector2 pos, const std::string& label) {
    auto* go = HomeKit::MakeRect(p->teamRankTitleObj, name, pos, {240, 56});
    go->AddComponent<engine::ui::Image>()->color = HomeKit::HexColor("#252935");
    HomeKit::MakeText(go, "Label", {0, 0}, {240, 56}, label, 18);
    return go->AddComponent<engine::ui::Toggle>();
  };
  p->noTeamToggle = toggle("NoTeamToggle", {-130, 0}, Tr("Individual"));
  p->teamToggle = toggle("TeamToggle", {130, 0}, Tr("Team"));
  p->integralRankObj = HomeKit::MakeRect(root, "IntegralRankObj", {300, 360}, {1100, 50});
  p->usernameTxt1 = HomeKit::MakeText(p->integralRankObj, "UsernameTxt", {-330, 0}, {280, 50}, "", 18);
  p->normalRankObj = HomeKit::MakeRect(root, "NormalRankObj", {300, 360}, {1100, 50});
  p->usernameTxt = HomeKit::MakeText(p->normalRankObj, "UsernameTxt", {-390, 0}, {160, 50}, "", 18);
  p->normalTopIntegral = HomeKit::MakeText(p->normalRankObj, "NormalTopIntegral", {170, 0}, {110, 50}, Tr("Points"), 18)
                             ->gameObject();
  p->noRankdataObj = HomeKit::MakeText(root, "NoRankdataObj", {300, 0}, {800, 60}, Tr("No rank data"), 22)->gameObject();
  p->superScrollView = HomeKit::MakeRect(root, "SuperScrollView", {300, 20}, {1100, 620});
  p->contentGo = HomeKit::MakeRect(p->superScrollView, "Content", {0, 0}, {1100, 620});
  p->superScrollViewTeam = HomeKit::MakeRect(root, "SuperScrollViewTeam", {300, 20}, {1100, 620});
  p->contentTeamGo = HomeKit::MakeRect(p->superScrollViewTeam, "Content", {0, 0}, {1100, 620});
  for (int i = 0; i < kRows; ++i) {
    // Rows are 60 apart and 56 high, which leaves a gap of 4: row 0 sits at y 280, row 1 at 220,
    // row 2 at 160.
    const float y = 280.0f - 60.0f * static_cast<float>(i);
    auto* r = HomeKit::MakeRect(p->contentGo, "SeriesRankItem" + std::to_string(i), {0, y}, {1100, 56});
    auto* row = r->AddComponent<SeriesRankItem>();
    row->Make(1100);
    r->SetActive(false);
    p->rows_.push_back(row);
    auto* t = HomeKit::MakeRect(p->contentTeamGo, "SeriesTeamRankItem" + std::to_string(i), {0, y}, {1100, 56});
    auto* team = t->AddComponent<SeriesTeamRankItem>();
    team->Make(1100);
    // Team rows need these extra cells on top of the shared ones from Make. Only rankObj or
    // memberObj is visible at a time, depending on what the row is bound to.
    team->rankObj = HomeKit::MakeRect(t, "RankObj", {-510, 0}, {40, 40});
    team->teamRankText = HomeKit::MakeText(team->rankObj, "TeamRankText", {0, 0}, {40, 40}, "", 18);
    team->teamNameText = HomeKit::MakeText(t, "TeamNameText", {-390, 0}, {200, 56}, "", 18);
    team->memberObj = HomeKit::MakeRect(t, "MemberObj", {-400, 0}, {260, 56});
    team->memberRankTxt = HomeKit::MakeText(team->memberObj, "MemberRankTxt", {-90, 0}, {60, 56}, "", 18);
    team->memberNameTxt = HomeKit::MakeText(team->memberObj, "MemberNameTxt", {40, 0}, {160, 56}, "", 18);
    team->showBtn = HomeKit::MakeButton(t, "ShowBtn", {510, 0}, {60, 48}, "+");
    team->hideBtn = HomeKit::MakeButton(t, "HideBtn", {510, 0}, {60, 48}, "-");
    // These listeners are added once and capture the row itself. SetContent clears clickButton's
    // listeners but leaves these alone, so folding keeps working after a rebind.
    team->showBtn->onClick.AddListener([team] { team->ShowTeamInfo(); });
    team->hideBtn->onClick.AddListener([team] { team->HideTeamInfo(); });
    t->SetActive(false);
    p->teamRows_.push_back(team);
  }
  auto* selfGo = HomeKit::MakeRect(root, "SelfItem", {300, -330}, {1100, 56});
  p->selfItem = selfGo->AddComponent<SeriesRankItem>();
  p->selfItem->Make(1100);
  selfGo->SetActive(false);
  // Only a change to on is handled; the off event of the toggle being left needs no work.
  p->noTeamToggle->onValueChanged.AddListener([p](bool on) {
    if (on) p->OnIndividualToggle();
  });
  p->teamToggle->onValueChanged.AddListener([p](bool on) {
    if (on) p->OnTeamToggle();
  });
  // The handlers capture the page as a raw pointer. The tokens are kept so that OnDestroy can
  // unsubscribe before that pointer goes bad.
  if (auto* hub = HomeKit::Hub()) {
    p->tokens_.push_back(hub->Subscribe<MatchTeamRankShowMsg>(
        [p](const MatchTeamRankShowMsg& m) { p->OnShowTargetTeamUserRank(m.teamIndex); }));
    p->tokens_.push_back(hub->Subscribe<MatchTeamRankHideMsg>(
        [p](const MatchTeamRankHideMsg& m) { p->OnHideTargetTeamUserRank(m.teamIndex); }));
  }
  return p;
}

void SeriesRankUI::OnDestroy() {
  if (auto* hub = HomeKit::Hub())
    for (auto& t : tokens_)
      if (t) hub->Unsubscribe(t);
  tokens_.clear();
}

// Starts the page afresh each time it is enabled: lists, flags, window positions and page numbers
// are reset before the first requests go out, because the requests build their paths from them.
void SeriesRankUI::OnEnable() {
  // The code below dereferences the toggles, so there is nothing to reset until Build has made
  // them.
  if (!noTeamToggle) return;
  // Set without notifying, since the toggle handlers would refill the page from the previous
  // visit's data.
  noTeamToggle->SetIsOnWithoutNotify(true);
  teamToggle->SetIsOnWithoutNotify(false);
  teamDatas.clear();
  teamUserDatas.clear();
  teamCount_ = 0;
  teamEnd_ = false;
  superScrollViewTeam->SetActive(false);
  superScrollView->SetActive(true);
  auto* sm = SeriesManager::Instance();
  sm->has_integral = false;
  sm->has_team_integral = false;
  bg->SetActive(false);
  requestData = false;
  SetContentState(false, false);
  // No selection: GetRankData picks a default when its reply finds -1 here.
  selectItemUid = -1;
  firstIndex = firstTeamIndex = 0;
  sm->page = 1;
  sm->teamPage = 1;
  GetRankData(false);
  usernameTxt->text = usernameTxt1->text = Tr("Name");
  // Unit 2 among the enrolled units is what turns on the team toggles and the team request.
  const bool teams = HasUnit(2);
  teamRankTitleObj->SetActive(teams);
  // teamDatas was cleared above, so the rows still point at removed elements; this sets their data
  // to null and hides them.
  RefreshTeamList();
  if (teams) GetTeamRankData(false);
}

// Asks for one page of riders, sm->page, either replacing the list or, with add, extending it. The
// reply is parsed into SeriesManager and the page is then redrawn from there.
void SeriesRankUI::GetRankData(bool add) {
  auto* sm = SeriesManager::Instance();
  if (!sm->selectedEntranceEventInfo) return;
  // With count 45 and size 20, 45 / 20 + 1 gives 3, so page 3 is still requested and page 4 is
  // not. A size of 0 counts as one page, which avoids dividing by zero.
  if (add && (sm->size > 0 ? sm->count / sm->size : 0) + 1 < sm->page) return;  // the whole table is here
  std::string path = "/api/v2/match/series/ranks/" + std::to_string(sm->selectedEntranceEventInfo->mid);
  if (pageType == 4 && sm->selectedSeriesEventInfo) path += "/" + std::to_string(sm->selectedSeriesEventInfo->meid);
  path += "?page=" + std::to_string(sm->page);
  // The reply can arrive after the page is destroyed. The weak handle lets the callbacks notice
  // that before they touch any member.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Get(
      path,
      [this, alive, add](const nlohmann::json& data) -> std::string {
        auto* store = SeriesManager::Instance();
        // Runs before the alive check because the store outlives the page; the parsed ranks are
        // kept even if the page has gone.
        if (std::string err = store->ParseSeriesRankInfo(data, add); !err.empty()) return err;
        if (alive.expired()) return "";
        bg->SetActive(true);
        requestData = false;
        // The rows are filled two frames later, and the page could be destroyed in between, so the
        // handle is tested again.
        Util::DelayFrameForTask(2, [this, alive] {
          if (!alive.expired()) RefreshRows();
        });
        // Picks a default only when nothing is selected: the first rider in the list, else the
        // player, else still -1. A choice already made survives the loading of further pages.
        if (selectItemUid == -1)
          selectItemUid = !store->seriesRankList.empty() ? store->seriesRankList.front().uid
                          : store->SelfSeriesRankInfo ? store->SelfSeriesRankInfo->uid
                                                      : -1;
        if (store->SelfSeriesRankInfo)
          selfItem->SetContent(*store->SelfSeriesRankInfo, store->has_integral, pageType, true, [this] {
            if (auto* gc = GameController::manager) ShowRider(static_cast<int>(gc->userInfo.id));
          });
        // Comes after selfItem->SetContent, which always switches the row on; this call then hides
        // it if the list is empty.
        SetContentState(store->seriesRankList.empty(), false);
        if (store->seriesRankList.empty()) {
          if (auto* gc = GameController::manager) ShowRider(static_cast<int>(gc->userInfo.id));
        } else {
          ShowRider(store->seriesRankList.front().uid);
        }
        return "";
      },
      [this, alive](int64_t code) {
        if (alive.expired()) return;
        bg->SetActive(true);
        requestData = false;
        engine::Log::Warning("code : ", code);
        // Code 421 is shown as an empty ranking. Other codes are logged and leave the visible
        // content as it was.
        if (code == 421) SetContentState(true, false);
      });
}

void SeriesRankUI::RequestRankData() {
  auto* sm = SeriesManager::Instance();
  if (sm->SelfSeriesRankInfo) selfItem->SetContent(*sm->SelfSeriesRankInfo, sm->has_integral, pageType, true, {});
  // ScrollTo calls this on every scroll near the end, so the flag holds back repeats while a
  // request is running.
  if (requestData) return;
  requestData = true;
  // Only extends a list that already has entries; an empty one is left to the first-page request
  // from OnEnable, and the flag is released.
  if (!sm->seriesRankList.empty()) GetRankData(true);
  else requestData = false;
}

// Team counterpart of GetRankData. Without add it empties the team lists and starts again at page
// 1; with add it fetches sm->teamPage and appends the result.
void SeriesRankUI::GetTeamRankData(bool add) {
  auto* sm = SeriesManager::Instance();
  auto* net = NetworkController::manager;
  if (!add) {
    teamDatas.clear();
    teamUserDatas.clear();
    sm->seriesTeamRanks.clear();
    sm->teamPage = 1;
    teamCount_ = 0;
    firstTeamIndex = 0;
    // Unbinds the rows at once, as they still point into the vector cleared above and could be
    // read before the reply arrives.
    RefreshTeamList();
  }
  if (!net || !sm->selectedEntranceEventInfo) {
    requestTeamData = false;
    return;
  }
  const std::string mid = std::to_string(sm->selectedEntranceEventInfo->mid);
  // The leg part may be empty but its slash stays: event 12 alone gives ".../ranks/12/?page=1",
  // with leg 7 it gives ".../ranks/12/7?page=1".
  const std::string leg = pageType == 4 && sm->selectedSeriesEventInfo ? std::to_string(sm->selectedSeriesEventInfo->meid) : "";
  const std::string path = "/api/v2/match/series/team/ranks/" + mid + "/" + leg + "?page=" + std::to_string(sm->teamPage);
  if (!add) EventApi::raceData.seriesTeamRank = api::TeamRankList{};
  EventApi::raceData.seriesTeamRank.page = sm->teamPage;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  net->GetSeriesTeamRank(
      path, add ? 1 : 0,
      [this, alive, add] {
        // The store has to take over the reply before OnTeamDataBack, which reads the new teams
        // from the store's addList.
        if (std::string err = SeriesManager::Instance()->AdoptSeriesTeamRank(add); !err.empty())
          engine::Log::Warning("GetTeamRank==22=", err);
        if (alive.expired()) return;
        OnTeamDataBack();
        requestTeamData = false;
        bg->SetActive(true);
      },
      [this, alive] {
        if (alive.expired()) return;
        requestTeamData = false;
        bg->SetActive(true);
      });
}

void SeriesRankUI::RequestTeamRankData() {
  if (requestTeamData || teamEnd_) return;
  requestTeamData = true;
  if (!SeriesManager::Instance()->seriesTeamRanks.empty()) GetTeamRankData(true);
  else requestTeamData = false;
}

// Flattens the newly received teams: each team becomes a row in teamDatas, while its riders wait
// in teamUserDatas until the team is unfolded.
void SeriesRankUI::OnTeamDataBack() {
  const auto& added = SeriesManager::Instance()->addList;
  if (added.empty()) {
    // Past the last page: asking again would bring the same empty page.
    teamEnd_ = true;
    return;
  }
  for (const SeriesTeamRank& t : added) {
    // A team is linked to its riders by its position among all teams received: two teams of one
    // rank (or of the same place on different pages) never share riders.
    const int index = teamCount_++;
    // The index comes from its own counter because teamDatas.size() also counts unfolded riders.
    // If the first page brings 20 teams, they get 0 to 19 and the next page starts at 20.
    SeriesTeamRankItemData4UI row;
    row.isTeam = true;
    row.team_name = t.team_name;
    row.teamRank = t.rank;
    row.teamScore = t.score;
    row.teamIntegral = t.integral;
    row.created_time = t.created_time;
    row.teamIndex = index;
    teamDatas.push_back(row);
    for (const SeriesTeamRankItemData& m : t.player_rank) {
      SeriesTeamRankItemData4UI member;
      member.teamIndex = index;
      member.uid = m.uid;
      member.username = m.username;
      member.score = m.score;
      member.rank = m.rank;
      member.NP = m.NP;
      member.WKG = m.WKG;
      member.integral = m.integral;
      member.team_name = t.team_name;
      member.limit = m.limit;
      member.weight = m.weight;
      member.finish_at = m.finish_at;
      teamUserDatas.push_back(std::move(member));
    }
  }
  // push_back may have moved the elements of teamDatas, so the rows must be bound to their new
  // addresses.
  RefreshTeamList();
}

// Copies the riders of one team into the visible list, right below its team row, keeping the order
// in which they were received.
void SeriesRankUI::OnShowTargetTeamUserRank(int t) {
  std::vector<SeriesTeamRankItemData4UI> members;
  for (const auto& m : teamUserDatas)
    if (m.teamIndex == t) members.push_back(m);
  // A team without riders leaves the list unchanged, so there is nothing to redraw.
  if (members.empty()) return;
  size_t at = 0;
  for (size_t i = 0; i < teamDatas.size(); ++i)
    if (teamDatas[i].teamIndex == t && teamDatas[i].isTeam) {
      // With teams 0, 1, 2 and team 1 unfolded, the match is at position 1 and the riders go in
      // from position 2, pushing team 2 down.
      at = i + 1;
      break;
    }
  teamDatas.insert(teamDatas.begin() + static_cast<std::ptrdiff_t>(at), members.begin(), members.end());
  RefreshTeamList();
}

// Removes the rider rows of one team and keeps the team row itself, hence the isTeam test. The
// originals remain in teamUserDatas, so unfolding again needs no request.
void SeriesRankUI::OnHideTargetTeamUserRank(int t) {
  const size_t before = teamDatas.size();
  teamDatas.erase(std::remove_if(teamDatas.begin(), teamDatas.end(),
                                 [t](const SeriesTeamRankItemData4UI& r) { return !r.isTeam && r.teamIndex == t; }),
                  teamDatas.end());
  if (teamDatas.size() != before) RefreshTeamList();
}

// Switches lists using data already loaded, without a request. SetContentState comes last because
// SetContent turns the player's row on regardless of whether the list is empty.
void SeriesRankUI::OnIndividualToggle() {
  auto* sm = SeriesManager::Instance();
  normalTopIntegral->SetActive(sm->has_integral);
  superScrollViewTeam->SetActive(false);
  superScrollView->SetActive(true);
  if (sm->SelfSeriesRankInfo) selfItem->SetContent(*sm->SelfSeriesRankInfo, sm->has_integral, pageType, true, {});
  SetContentState(sm->seriesRankList.empty(), false);
}

void SeriesRankUI::OnTeamToggle() {
  auto* sm = SeriesManager::Instance();
  normalTopIntegral->SetActive(sm->has_team_integral);
  superScrollViewTeam->SetActive(true);
  superScrollView->SetActive(false);
  SetContentState(sm->seriesTeamRanks.empty(), true);
  // Runs after SetContentState so that a missing or unnamed team ends with the row hidden; in the
  // other order it could be switched on again.
  if (InTeam()) selfItem->SetTeamRankInfo(sm->myTeamRank, sm->has_integral || sm->has_team_integral, pageType, true);
}

// Chooses the column header, the "no data" text and the visibility of the player's row. It reads
// the points flags from SeriesManager, so these must be up to date before the call.
void SeriesRankUI::SetContentState(bool isNoRank, bool isTeam) {
  auto* sm = SeriesManager::Instance();
  const bool points = sm->has_integral && pageType == 3;
  integralRankObj->SetActive(points);
  normalRankObj->SetActive(!points);
  noRankdataObj->SetActive(isNoRank);
  if (isTeam) {
    normalTopIntegral->SetActive(sm->has_team_integral);
    // In the team list the bottom row stands for the player's team, so it also requires being in
    // one.
    selfItem->gameObject()->SetActive(!isNoRank && InTeam());
  } else {
    selfItem->gameObject()->SetActive(!isNoRank);
    normalTopIntegral->SetActive(sm->has_integral);
  }
}

// Maps pool slots to list entries: with firstIndex 5, slot 2 shows entry 7. Slots past the end are
// hidden and lose their data, so they cannot match the selection.
void SeriesRankUI::RefreshRows() {
  auto* sm = SeriesManager::Instance();
  const int n = static_cast<int>(sm->seriesRankList.size());
  for (int s = 0; s < static_cast<int>(rows_.size()); ++s) {
    SeriesRankItem* row = rows_[static_cast<size_t>(s)];
    const int i = firstIndex + s;
    if (i >= n) {
      row->gameObject()->SetActive(false);
      row->data.reset();
      continue;
    }
    // The uid is copied into the click handler because the list may be replaced before the click,
    // and an index or reference would then point at someone else.
    const int uid = sm->seriesRankList[static_cast<size_t>(i)].uid;
    row->SetContent(sm->seriesRankList[static_cast<size_t>(i)], sm->has_integral, pageType, false,
                    [this, uid] { ShowRider(uid); });
  }
}

void SeriesRankUI::ScrollTo(int index) {
  const int n = static_cast<int>(SeriesManager::Instance()->seriesRankList.size());
  // Clamps so the window stays full where possible: with 25 entries and a window of 10, index 40
  // becomes 15. A list shorter than the window always starts at 0.
  firstIndex = std::max(0, std::min(index, std::max(0, n - kRows)));
  RefreshRows();
  // The last row came into view: the next page.
  if (n > 0 && firstIndex + kRows >= n) RequestRankData();
}

// Binds the visible rows to teamDatas again. Besides scrolling, it is the step that makes row
// pointers valid after the vector was cleared, extended or cut.
void SeriesRankUI::RefreshTeamList() {
  const int n = static_cast<int>(teamDatas.size());
  auto* sm = SeriesManager::Instance();
  for (int s = 0; s < static_cast<int>(teamRows_.size()); ++s) {
    SeriesTeamRankItem* row = teamRows_[static_cast<size_t>(s)];
    const int i = firstTeamIndex + s;
    if (i >= n) {
      row->gameObject()->SetActive(false);
      row->data = nullptr;
      continue;
    }
    row->gameObject()->SetActive(true);
    SeriesTeamRankItemData4UI* d = &teamDatas[static_cast<size_t>(i)];
    const int uid = d->uid;
    row->SetContent(d, sm->has_team_integral, pageType, false, [this, uid] { ShowRider(uid); });
  }
}

void SeriesRankUI::ScrollTeamTo(int index) {
  // Counts display rows, so riders of unfolded teams lengthen the scroll range too.
  const int n = static_cast<int>(teamDatas.size());
  firstTeamIndex = std::max(0, std::min(index, std::max(0, n - kRows)));
  RefreshTeamList();
  if (n > 0 && firstTeamIndex + kRows >= n) RequestTeamRankData();
}

// Gives null for a slot outside the pool. A valid slot may still be a hidden row with no rider
// bound.
SeriesRankItem* SeriesRankUI::Row(int slot) const {
  return slot >= 0 && slot < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(slot)] : nullptr;
}
SeriesTeamRankItem* SeriesRankUI::TeamRow(int slot) const {
  return slot >= 0 && slot < static_cast<int>(teamRows_.size()) ? teamRows_[static_cast<size_t>(slot)] : nullptr;
}
int SeriesRankUI::RowCount() const { return static_cast<int>(SeriesManager::Instance()->seriesRankList.size()); }

// Loads a rider's details and passes them to the model hook, if one is set. A negative uid means
// nobody and is ignored.
void SeriesRankUI::ShowRider(int uid) {
  if (uid < 0) return;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetMatchUserInfo(uid, [this, alive, uid](const nlohmann::json& userinfo) {
    if (alive.expired()) return true;
    // Set when the details arrive, not when they are requested, so it names the rider last handed
    // on for display.
    modelUid = uid;
    if (seriesPageHooks.showRiderModel) seriesPageHooks.showRiderModel(userinfo);
    return true;
  });
}

// Compares the rows with selectItemUid every frame, so a click only has to store the uid, and
// rebound rows regain their highlight on the next pass.
void SeriesRankUI::Update() {
  auto light = [](SeriesRankRowView* r, int uid) {
    if (!r->gameObject()->activeSelf()) return;
    // The uid >= 0 test matters while nothing is selected: a uid of -1 would otherwise equal
    // selectItemUid and light up.
    const bool on = uid >= 0 && uid == selectItemUid;
    if (on != r->isLight) {
      r->isLight = on;
      r->bg->color = on ? kLight : kRowBg;
    }
  };
  for (auto* r : rows_) light(r, r->Uid());
  for (auto* r : teamRows_) light(r, r->Uid());
}

}  // namespace quorin
