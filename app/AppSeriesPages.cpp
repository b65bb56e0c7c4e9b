/*
 * Supplies the series pages with the app services they call through seriesPageHooks, registers the
 * template that builds the page, and answers the web bridge's series messages. Hooks look up
 * managers and pages when they are called, since these can come and go after the install; results
 * return through callbacks or as HomeKit messages. Event races are watched through WatchEvent,
 * while competition legs go back through SeriesLegEntry, whose own hooks InstallAppSeries fills.
 * CopySeriesTeamCode serves both the page and the message dialog.
 */
#include "app/AppSeriesPages.h"

#include "net/api/SocialApi.h"

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/store/EventManager.h"
#include "foundation/TextUtil.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "home/previews/ScreenshortTool.h"
#include "home/previews/WebViewCommon.h"
#include "net/http/Telemetry.h"
#include "net/realtime/ParseHelper.h"
#include "net/session/NetworkController.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "series/SeriesLegEntry.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"
#include "services/SystemCopyBuffer.h"
#include "spectator/ObserverManager.h"
#include "spectator/ObserverMessages.h"
#include "spectator/PlayerInfoCardUI.h"
#include "spectator/RaceInformationUI.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {

namespace {

// Shows and hides the series detail while a race information panel covers it.
struct SeriesElevationLink : engine::Component {
  // Set by Listen and left empty when there was no hub, which OnDestroy checks before
  // unsubscribing.
  SubscriptionToken token;
  // Has to be called after the component is added, and once only, as the token holds a single
  // subscription. The handler captures nothing and finds the page through SeriesUI::instance, so a
  // message that arrives with no page is ignored.
  void Listen() {
    if (auto* hub = HomeKit::Hub())
      token = hub->Subscribe<ObElevationShowSeresdetailUI>([](const ObElevationShowSeresdetailUI& m) {
        SeriesUI* page = SeriesUI::instance;
        if (!page || !page->detailUI) return;
        // Acts only on a real change, so repeated messages do not activate the detail again. Just
        // the detail's object is switched; the page object that carries this link is left alone.
        if (page->detailUI->gameObject()->activeSelf() != m.isShow) page->detailUI->gameObject()->SetActive(m.isShow);
      });
  }
  // Ends the subscription with the page, otherwise the hub would keep a handler for each page ever
  // built.
  void OnDestroy() override {
    if (auto* hub = HomeKit::Hub())
      if (token) hub->Unsubscribe(token);
  }
};

// The card reads only what the rider made public.
PlayerCardInfo CardOf(const SeriesEnrollMemberInfo& m) {
  // The team name, card and list of public keys are copied without a test; the other fields stay
  // at their defaults unless IsPublic allows their key. If only "name" and "ftp" are public, the
  // card gets those two, and the phone, email and the rest stay unset.
  PlayerCardInfo c;
  c.team_name = m.team_name;
  c.card = m.card;
  c.publicKeys = m.publicKeys;
  auto pub = [&](const char* key) { return m.IsPublic(key); };
  if (pub("picture")) c.picture = m.picture;
  if (pub("name")) c.name = m.name;
  if (pub("email")) c.email = m.email;
  if (pub("birth")) c.birth = m.birth;
  if (pub("phone")) c.phone = m.phone;
  if (pub("wxno")) c.wxno = m.wxno;
  if (pub("sex")) c.sex = m.sex;
  if (pub("weight")) c.weight = m.weight;
  if (pub("ftp")) c.ftp = m.ftp;
  if (pub("position")) c.position = m.position;
  if (pub("honor")) c.honor = m.honor;
  if (pub("gradeability")) c.gradeability = m.gradeability;
  if (pub("sprintability")) c.sprintability = m.sprintability;
  return c;
}

// Calls `done` on success and on failure alike, so the caller learns that the attempt is over but
// not how it ended. Unlike EnterLegEvent it asks for no device check, as a spectator does not
// ride.
void WatchEvent(int eid, std::function<void()> done) {
  auto* net = NetworkController::manager;
  if (!net) return done ? done() : void();
  net->GetEventInfo(
      eid,
      [eid, done] {
        EventManager* em = EventManager::Instance();
        auto* launcher = JoinEventManager::Instance();
        if (!em || !launcher) return done ? done() : void();
        // The reply must be adopted before the lookup can find the event, and the event must be
        // selected before it is launched from selectedInfo.
        em->AdoptRaceData(eid);
        const EventInfo* found = em->GetEventInfoById(eid);
        if (!found) return done ? done() : void();
        em->selectedInfo = *found;
        launcher->EnterEvent(
            *em->selectedInfo,
            [done] {
              // Set only once the entry has succeeded, so a refused entry leaves both the
              // spectator mode and the series flag untouched. Both are in place before `done`
              // runs.
              ObserverManager::Instance()->InObserverMode(true);
              if (auto* gc = GameController::manager) gc->isSeries = true;
              if (done) done();
            },
            done, true);
      },
      done);
}

}  // namespace

// The invite text carries the team name and the code label with the id appended, so id 42 reads as
// the translated label followed by 42. The copy is made even when there is no alert to confirm it.
void CopySeriesTeamCode(int mid, const std::string& teamName) {
  const std::string text = TextUtil::Format(Tr("matchTeamInvite"), teamName, Tr("RoomInviteCode") + std::to_string(mid), 1);
  if (auto* gc = GameController::manager)
    if (auto* scb = gc->Get<SystemCopyBuffer>()) scb->AddMyCode(text);
  engine::Clipboard::SetText(text);
  // The click is reported under this one panel and button name, whether the copy came from the
  // series page or from the message dialog.
  Telemetry::SendButtonClickEvent("MatchTeamInfoPanel", "copyTeamCodeBtn");
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(HomeKit::Text("teamInviteCodeCopySucc"));
}

// Run at the end of InstallAppSeries. The hooks are plainly assigned, so a later call replaces
// them instead of stacking them.
void InstallAppSeriesPages() {
  Resources::AddPageNames({{"SeriesUI", "SeriesUI"}});
  Resources::RegisterTemplate("Pages/SeriesUI", [](engine::GameObject* parent) {
    SeriesUI* page = SeriesUI::Create(parent);
    // The link sits on the page object itself, so it is destroyed, and its subscription ended,
    // together with the page.
    page->gameObject()->AddComponent<SeriesElevationLink>()->Listen();
    page->gameObject()->SetActive(true);
    return page->gameObject()->Handle().lock();
  });
  auto& h = seriesPageHooks;
  h.openWeb = [](const std::string& url, std::function<void()> closed) {
    // The page host hands the rider's token to the app's own pages only, never in the address.
    if (WebViewCommon::instance) WebViewCommon::instance->ShowRiraWebView(url, std::move(closed));
    else engine::Log::Warning("[Series] no web page host");
  };
  h.openUrl = [](const std::string& url) { Util::OpenURL(url); };
  h.tryOpenWechat = [] { return Util::TryOpenWechat(); };
  // Builds a panel on the given host at a fixed 732 by 300. Its pointer is not kept, which is why
  // closeRaceInformation works by publishing a message.
  h.openRaceInformation = [](SeriesLegPtr, engine::GameObject* host) {
    if (!host) return;
    RaceInformationUI* panel = RaceInformationUI::Build(host);
    panel->SetShowAllButton(false);
    if (panel->bg) engine::ui::RectTransform::Of(panel->bg)->sizeDelta = {732, 300};
  };
  h.closeRaceInformation = [] { HomeKit::Publish(SeriesBackCloseObElevation{}); };
  // A null member means hide: an existing card is hidden and none is built for it. For a member,
  // the card already under the host is reused, and one is built only the first time.
  h.showInfoCard = [](const SeriesEnrollMemberInfo* member, engine::GameObject* host) {
    if (!host) return;
    auto* card = host->GetComponentInChildren<PlayerInfoCardUI>(true);
    if (!member) {
      if (card) card->HideInfo();
      return;
    }
    if (!card) card = PlayerInfoCardUI::Build(host);
    card->ShowInfo(CardOf(*member));
  };
  h.openTeamPanel = [](int mid, const std::string& team) {
    auto* gc = GameController::manager;
    if (!gc) return;
    engine::GameObject* root = gc->gameObject();
    // The panel is looked up by object name under the root, so it is built once and shown again
    // with the new team afterwards. Renaming that object would break the reuse.
    auto* go = root->Find("MatchTeamInfoPanel");
    MatchTeamInfoPanel* panel = go ? go->GetComponent<MatchTeamInfoPanel>() : MatchTeamInfoPanel::Build(root);
    if (panel) panel->Show("", std::to_string(mid), team, 1);
  };
  h.copyTeamCode = CopySeriesTeamCode;
  h.shareFile = [](const std::string& path, std::function<void(const std::string&)> completed) {
    // The share call's completion carries no result, so the page is told the fixed channel name
    // "system".
    ShareUtils::ShareImgByFileName(path, [completed] {
      if (completed) completed("system");
    });
  };
  h.watchEvent = WatchEvent;
  // A running competition leg is watched through its room entry as a spectator.
  h.watchCompetition = [](SeriesLegPtr leg, std::function<void()> done) {
    // The final true asks for a spectator's entry, which EnterLegCompetition receives as
    // `observer`.
    SeriesLegEntry::EnterCompetition(std::move(leg), std::move(done), true);
  };
  h.showRiderModel = [](const nlohmann::json& userinfo) {
    std::string error;
    // Parsed before anything on the page changes, so a record that cannot be read is logged and
    // the rider shown before stays.
    auto info = sync_messages::ParseHelper::ParseOtherUserInfo(userinfo, &error);
    if (!info) {
      engine::Log::Warning("[Series] a rider's record cannot be shown: ", error);
      return;
    }
    SeriesUI* page = SeriesUI::instance;
    if (!page) return;
    // One control per page object: the first rider creates it and sets lastUser, later riders only
    // replace the user info.
    auto* model = page->gameObject()->GetComponent<UserPlayerControl>();
    if (!model) {
      model = page->gameObject()->AddComponent<UserPlayerControl>();
      // Shown again, it shows the rider of the last user page asked for.
      model->lastUser = []() -> std::optional<sync_messages::UserInfo> {
        // Read at the time of the call, so it follows the latest user page. A uid of 0 counts as
        // no user and gives an empty result.
        const auto& p = SocialApi::socialData.userPage;
        if (p.uid == 0) return std::nullopt;
        return p.userinfo;
      };
    }
    model->SetUserInfo(info);
  };
  h.showOwnRiderModel = [] {
    auto* gc = GameController::manager;
    if (!gc) return;
    // Filled in by Dress. The player and its transform are replaced as a pair, and only when Dress
    // returns a model, so the two do not end up belonging to different riders.
    engine::Transform* turned = nullptr;
    if (MBikeStyle* model = PlayerInit::Dress(gc->userInfo, true, &turned)) {
      PlayerControl::player = model;
      PlayerControl::targetTransform = turned;
    }
  };
  // The web bridge's series messages.
  WebViewCommon::hooks.showSeriesDetail = [] { HomeKit::Publish(ShowSeriesPage(SerisePageType::DetailListUI)); };
  // Answers false while there is no UIManager.
  WebViewCommon::hooks.seriesPageActive = [] {
    return UIManager::instance && UIManager::instance->IsPage(UIPageType::SeriesUI);
  };
  WebViewCommon::hooks.sharePoster = [](const std::string& url) {
    ShareRuzoR m;
    m.message = url;
    HomeKit::Publish(m);
  };
}

}  // namespace quorin
