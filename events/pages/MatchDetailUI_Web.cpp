// The organiser's web form over the event page: its address with the rider's parameters, the
// page's own message table on top of the root's page host, the close with the event reloaded and
// the team invitation offered, and the series form of organiser series legs.
#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "foundation/StringUtils.h"
#include "home/previews/WebViewCommon.h"
#include "net/api/ApiCall.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/RequestUrl.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "services/OutsideApps.h"

namespace quorin {

namespace {

constexpr const char* kFormHostName = "RiraWebView";

bool IsHttps(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head == "https://";
}

bool IsWebAddress(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head == "https://";
}

}  // namespace

// Builds the text from its arguments and the web host rule alone, which lets the test check it
// without a page. deviceInfo arrives already in URL-safe base64 and is appended as given.
std::string MatchDetailUI::FormAddress(const std::string& url, const EventInfo& e,
                                       const std::string& token, int connectMode,
                                       const std::string& deviceInfo, const std::string& version,
                                       const std::string& teamName, int isTeam, int isCreateTeam) {
  // The token travels in the address only to the app's own hosts over https.
  const bool withToken = !token.empty() && IsHttps(url) && WebViewCommon::IsAppPage(url);
  // The organiser's address may hold a query of its own: the parameters then follow it.
  std::string a = url;
  // Leaves the address ready for a first parameter without a separator: "f" becomes "f?", "f?a=1"
  // becomes "f?a=1&", while "f?" and "f?a=1&" stay as they are.
  if (a.find('?') == std::string::npos) a += '?';
  else if (a.back() != '?' && a.back() != '&') a += '&';
  // The token brings its own trailing "&", so "omid" follows correctly whether or not a token was
  // added.
  if (withToken) a += "tk=" + token + "&";
  a += "omid=" + std::to_string(e.organiser_match_id);
  // "meid" and "eid" both carry the event's eid; event 123 gives "&meid=123&eid=123".
  a += "&meid=" + std::to_string(e.eid);
  a += "&eid=" + std::to_string(e.eid);
  a += "&condition=" + std::to_string(e.matchType);
  a += "&mode=" + std::to_string(connectMode);
  a += "&name=" + RequestUrl::EscapeQueryValue(e.name);
  a += "&deviceInfo=" + deviceInfo;
  a += "&version=" + version;
  a += "&teamName=" + teamName;
  a += "&isTeam=" + std::to_string(isTeam);
  a += "&isCreateTeam=" + std::to_string(isCreateTeam);
  a += "&isShop=" + std::to_string(e.is_shop);
  return a;
}

// Replaces the token's value for the log and leaves the rest readable: "?omid=45&tk=T0K" becomes
// "?omid=45&tk=***". The separator is part of the key, so a parameter whose name merely ends in
// "tk" is not touched.
std::string MatchDetailUI::MaskToken(const std::string& url) {
  std::string out = url;
  for (const char* key : {"?tk=", "&tk="}) {
    size_t at = out.find(key);
    if (at == std::string::npos) continue;
    // Both keys are four characters long, so this lands on the value, which runs to the next "&"
    // or "#" or to the end of the address.
    at += 4;
    size_t end = out.find_first_of("&#", at);
    out.replace(at, (end == std::string::npos ? out.size() : end) - at, "***");
  }
  return out;
}

// Creates the page's own host on first use and returns the same one afterwards, so callers need no
// set-up step. The object hangs under the page, and only a raw pointer to it is kept here.
WebViewCommon* MatchDetailUI::FormHost() {
  if (riraWebviewImage)
    if (auto* host = riraWebviewImage->GetComponent<WebViewCommon>()) return host;
  auto go = engine::GameObject::Create(kFormHostName, gameObject());
  riraWebviewImage = go.get();
  riraWebviewImage->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.6f};
  auto* host = riraWebviewImage->AddComponent<WebViewCommon>();
  // Messages from the form pass through FormMessage first: true means the page has dealt with one,
  // false leaves it to the host.
  host->messageFilter = [this](const WebViewMessageInfo& info) { return FormMessage(info); };
  riraWebviewImage->SetActive(false);
  return host;
}

// Opens the form for the selected event, or with a default EventInfo when none is selected. An
// empty address opens nothing.
void MatchDetailUI::ShowRiraWebView(const std::string& toOpenUrl) {
  if (toOpenUrl.empty()) return;
  auto* gc = GameController::manager;
  const DeviceReport report = DeviceReport::Current();
  const std::string address =
      FormAddress(toOpenUrl, EventManager::Instance() && EventManager::Instance()->selectedInfo
                                 ? *EventManager::Instance()->selectedInfo
                                 : EventInfo{},
                  HttpEnvironment::Get()->ServerToken(), report.ConnectMode,
                  StringUtils::ToBase64URLSafe(report.ToJson()), report.Version,
                  gc ? gc->teamName : "", isTeam, gc ? gc->isCreateTeam : 0);
  // The address may hold the rider's token, so only the masked copy is logged.
  engine::Log::Info("[Event] organiser form ", MaskToken(address));
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // The close can be reported after the page is destroyed; the weak handle is checked before the
  // page is used.
  FormHost()->OpenAddress(address, [this, alive] {
    if (!alive.expired()) OnFormClosed();
  });
  // Cleared only after the address has taken it, so the next form does not carry this team's name.
  if (gc) gc->teamName.clear();
}

// Both branches end in OnFormClosed, so the event is reloaded even if no web view was open.
void MatchDetailUI::CloseRiraWebView() {
  WebViewCommon* host = FormHost();
  if (host->webView)
    host->CloseRiraWebView();  // runs OnFormClosed
  else
    OnFormClosed();
}

// Restores the page first, then reads the event again, and only then offers the invitation, so the
// dialog works with the team the rider has just created or joined on the form.
void MatchDetailUI::OnFormClosed() {
  if (riraWebviewImage) riraWebviewImage->SetActive(false);
  if (showOfflineWebview) {
    showOfflineWebview = false;
    if (matchTypeBtn) matchTypeBtn->SetInteractable(true);
  }
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  requestMatchInfo(*em->selectedInfo, [this] {
    api::ApiCall::HideOverlay();
    OfferTeamCode([] {
      EventManager* store = EventManager::Instance();
      return store && store->selectedInfo ? store->selectedInfo->eid : 0;
    });
  });
}

// Turns the form's team report into a dialog: 1 means created, 2 means joined, and other values
// show nothing. eidNow is called only when the rider presses copy, so it gives the eid selected at
// that moment.
void MatchDetailUI::OfferTeamCode(std::function<int()> eidNow) {
  auto* gc = GameController::manager;
  if (!gc) return;
  const int recv = gc->recvTeamEnrollFromWeb;
  // Reset before the value is checked, so one report leads to one dialog at most and a later close
  // does not offer it again.
  gc->recvTeamEnrollFromWeb = -1;
  if (recv != 1 && recv != 2) return;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  MatchDetailPopup((recv == 1 ? Tr("createdteamip") : Tr("jointeamip")), false, Tr("copyteamcode"), "",
                   [this, alive, eidNow] {
                     // The dialog can still be open when the page is gone, so the handle is
                     // checked at the press.
                     if (alive.expired()) return;
                     EventManager* em = EventManager::Instance();
                     if (!em || !em->selectedInfo) return;
                     CopyTeamCode(eidNow(), em->selectedInfo->enrolled_info.team_name);
                   },
                   {});
}

void MatchDetailUI::ParseWebViewMessage(const std::string& msg) {
  FormHost()->ParseWebViewMessage(msg);
}

bool MatchDetailUI::FormMessage(const WebViewMessageInfo& info) {
  const std::string& t = info.type;
  // What the root's host does the same way stays with it.
  if (t == "close" || t == "enroll" || t == "matchPackage" || t == "teamEnroll" ||
      t == "teamJoin" || t == "pay" || t == "uploadAvatar")
    return false;
  // Closing from here also reloads the event, through OnFormClosed, so the page shows the state
  // after payment.
  if (t == "paySuccess") {
    CloseRiraWebView();
    return true;
  }
  // Anything else names an address for the browser: web addresses only, after the rider agrees.
  const std::string url = WebViewCommon::UrlUnescape(info.message);
  if (!IsWebAddress(url)) {
    engine::Log::Warning("[Event] the form asked to open something that is no web address");
    // Still true: the refused message is finished here and does not go on to the host.
    return true;
  }
  // The url is captured by value because info belongs to the current call, while the answer comes
  // later. The empty cancel action makes NO simply leave the form open.
  MatchDetailPopup(Tr("openBrowserTip"), true, Tr("YES"), Tr("NO"),
                   [url] {
                     if (MatchDetailUI::hooks.openUrl)
                       MatchDetailUI::hooks.openUrl(url);
                     else
                       Util::OpenURL(url);
                   },
                   {});
  return true;
}

// Uses the root's host when there is one and the page's own otherwise. Unlike FormAddress, it
// sends the series name and no event id.
void MatchDetailUI::SeriesEnroll() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  auto* gc = GameController::manager;
  const EventInfo& e = *em->selectedInfo;
  // The host adds the device block, machine and version, and sends the token as a header.
  const std::string address = e.enrollUrl + "?omid=" + std::to_string(e.organiser_match_id) +
                              "&name=" + RequestUrl::EscapeQueryValue(e.sname) +
                              "&teamName=" + (gc ? gc->teamName : "") +
                              "&isCreateTeam=" + std::to_string(gc ? gc->isCreateTeam : 0) +
                              "&isShop=" + std::to_string(e.is_shop);
  WebViewCommon* host = WebViewCommon::instance ? WebViewCommon::instance : FormHost();
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // The event is looked up again on closing, since the selection may have changed while the form
  // was open. The team name is cleared here and not at opening, as ShowRiraWebView does.
  host->ShowRiraWebView(address, [this, alive] {
    if (alive.expired()) return;
    EventManager* store = EventManager::Instance();
    if (!store || !store->selectedInfo) return;
    if (auto* root = GameController::manager) root->teamName.clear();
    requestMatchInfo(*store->selectedInfo, [this] {
      OfferTeamCode([] {
        EventManager* s = EventManager::Instance();
        return s && s->selectedInfo ? s->selectedInfo->eid : 0;
      });
    });
  });
}

// With no hook set, the invitation text is built and copied; team "Alpha" of event 7101 yields a
// code ending in "7101-0".
void MatchDetailUI::CopyTeamCode(int eid, const std::string& tn) {
  if (hooks.copyTeamCode) return hooks.copyTeamCode(eid, tn);
  CopyTeamInvite(TeamInviteText(tn, std::to_string(eid), 0));
}

}  // namespace quorin
