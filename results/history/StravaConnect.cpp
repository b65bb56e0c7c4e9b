/*
 * Runs the page on which a rider binds Strava, unbinds it, toggles automatic upload and sends a
 * record there. What the page shows is derived in UpdateUI from the rider's stored profile and
 * from showKey, the record waiting to be uploaded; actions that change the server's side end in
 * Reload, which fetches the profile and calls UpdateUI again. An upload leaves as a published
 * message carrying the key, and the key is cleared first so that one Show leads to one message at
 * most. Server replies may arrive after the page is gone, so they test the object's handle before
 * touching it.
 */
#include "results/history/StravaConnect.h"
#include "foundation/DialogKit.h"
#include "engine/text/Texts.h"

#include "engine/Log.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/HistoryKit.h"
#include "results/history/MakerAccounts.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"

namespace quorin {

namespace {

const char* kUnbindPath = "/api/v2/match/riding/third/strava/unbind";

// Without a loaded profile the rider counts as not bound.
bool Bound() {
  const auto& p = ActivityRecordManager::Instance()->selfUserProfile();
  return p && p->strava.status == 1;
}
bool AutoUpload() {
  const auto& p = ActivityRecordManager::Instance()->selfUserProfile();
  return p && p->autoUpload;
}

}  // namespace

// Finds the page by its object name under the host, so later calls get the page built by the first
// one. The host is the UI manager's object when there is one, otherwise the game controller's. A
// new page is built first and then switched off; Show turns it on.
StravaConnect* StravaConnect::Instance() {
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  engine::GameObject* host =
      UIManager::instance ? UIManager::instance->gameObject() : gc->gameObject();
  if (auto* existing = host->Find("StravaConnect")) return existing->GetComponent<StravaConnect>();
  auto go = HistoryKit::Group(host, "StravaConnect", {0, 0}, {1920, 1080});
  auto* page = go->AddComponent<StravaConnect>();
  page->Build();
  go->SetActive(false);
  return page;
}

// Looks the page up without creating it, so asking has no side effect. It is also false while a
// parent of the page is inactive.
bool StravaConnect::IsShown() {
  auto* gc = GameController::manager;
  if (!gc) return false;
  engine::GameObject* host =
      UIManager::instance ? UIManager::instance->gameObject() : gc->gameObject();
  auto* go = host->Find("StravaConnect");
  return go && go->activeInHierarchy();
}

void StravaConnect::Build() {
  using namespace HistoryKit;
  engine::GameObject* go = gameObject();
  PageGround(go);  // covers the pages below
  connectPanel = Group(go, "connectPanel", {0, 0}, {800, 600});
  blindBtn = Press(connectPanel, "blindBtn", {0, 100}, {300, 70});
  blindText = Label(blindBtn->gameObject(), "blindText", {0, 0}, {300, 70});
  blindText->text = Tr("CONNECT");
  blindBtnImage = Picture(blindBtn->gameObject(), "blindBtnImage", {0, 0}, {40, 40});
  unBlindBtn = Press(connectPanel, "unBlindBtn", {0, 0}, {300, 70}, Tr("DISCONNECT"));
  uploadBtn = Press(connectPanel, "uploadBtn", {0, -100}, {300, 70}, Tr("UPLOAD"));
  autoUploadObj = Group(connectPanel, "autoUploadObj", {0, -200}, {400, 70});
  autoUploadBtn = Press(autoUploadObj, "autoUploadBtn", {100, 0}, {120, 60});
  connectedImage = Picture(connectPanel, "connectedImage", {-300, 200}, {60, 60});
  infoText = Label(connectPanel, "infoText", {0, 250}, {700, 50});
  backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  // The equipment makers' accounts stand beside the Strava binding.
  decathlonConnect = DecathlonConnect::Build(connectPanel, {0, -320});
  merachConnect = MerachConnect::Build(connectPanel, {0, -420});
  // Wiring twice would make one tap run its action twice, hence the flag. On a fresh page showKey
  // is still empty, so this first UpdateUI cannot publish an upload.
  if (!inited) {
    Wire();
    connectPanel->SetActive(false);
    UpdateUI();
    inited = true;
  }
}

void StravaConnect::Wire() {
  backBtn->onClick.AddListener([this] { OnBack(); });
  uploadBtn->onClick.AddListener([this] { OnUpload(); });
  blindBtn->onClick.AddListener([this] { OnBind(); });
  autoUploadBtn->onClick.AddListener([this] { OnSwitch(); });
  unBlindBtn->onClick.AddListener([this] { OnUnbind(); });
}

void StravaConnect::OnDestroy() {
  showKey.clear();
  inited = false;
}

// Fetches the profile and redraws from it. Without a network controller it redraws at once from
// the profile already held.
void StravaConnect::Reload() {
  auto handle = gameObject()->Handle();
  auto refresh = [this, handle] {
    if (!handle.expired()) UpdateUI();
  };
  if (auto* net = NetworkController::manager)
    net->GetUserProfile(refresh);  // calls back on failure too: the page shows what it holds
  else
    UpdateUI();
}

// Opens the page for a record; an empty key opens it for the binding alone, with no upload
// offered.
void StravaConnect::Show(const std::string& key) {
  showKey = key;
  gameObject()->SetActive(true);
  connectPanel->SetActive(true);
  // The last sibling is drawn on top, so the page covers whatever its host already shows.
  gameObject()->SetSiblingIndex(gameObject()->parent() ? gameObject()->parent()->ChildCount() - 1
                                                       : 0);
  // Draws at once from the held profile, then again when the fresh one arrives. If the first pass
  // already published the key, the second finds it empty and sends nothing.
  UpdateUI();
  Reload();
}

// Asks before opening the page. `close` is stored right away and runs when the page is left by its
// back button; it may be null. The page itself opens just on the confirming answer.
void StravaConnect::ConnectStrava(std::function<void()> close, const std::string& key) {
  closeFunc = std::move(close);
  HistoryKit::Confirm(
      Tr("CONNECTIONS"),
      Tr("Are you want to connect and post activities to your Strava account"),
      Tr("YES CONNECT"), Tr("CANCEL"), [this, key] { Show(key); });
}

// The history row holding this key picks the message up and runs the upload itself.
void StravaConnect::Publish(const std::string& key) {
  ++uploadMessagesSent;
  UploadRecordToStravaMsg m;
  m.sender = this;
  m.key = key;
  if (auto* hub = HistoryKit::Hub()) hub->Publish(m);
}

// Redraws everything from the profile and showKey, and also undoes the waiting picture set by
// OnBind. It is more than a redraw: when the account is bound, automatic upload is on and a key is
// waiting, it publishes the upload too.
void StravaConnect::UpdateUI() {
  bool bound = Bound(), autoUp = AutoUpload();
  HistoryKit::Show(blindBtnImage, false);
  HistoryKit::Show(blindText, true);
  HistoryKit::Show(uploadBtn, false);
  HistoryKit::Show(connectedImage, bound);
  HistoryKit::Show(autoUploadObj, bound);
  if (auto* img = autoUploadBtn->gameObject()->GetComponent<engine::ui::Image>())
    img->sprite = sps[autoUp ? 1 : 0];
  infoText->text = Tr("ConnectWithStrava");
  if (bound) {
    HistoryKit::Show(blindBtn, false);
    // The manual button needs a bound account, automatic upload off and a key to send.
    HistoryKit::Show(uploadBtn, !autoUp && !showKey.empty());
    HistoryKit::Show(unBlindBtn, true);
  } else {
    HistoryKit::Show(blindBtn, true);
    HistoryKit::Show(unBlindBtn, false);
  }
  if (autoUp && bound && !showKey.empty()) {
    infoText->text = Tr("UploadTip");
    // A moved-from string has an unspecified value, so the explicit clear is what makes showKey
    // empty. It comes before Publish so that a further UpdateUI cannot send the same record again.
    std::string key = std::move(showKey);
    showKey.clear();
    Publish(key);
  }
}

// Sends the rider to the browser and shows the waiting picture in place of the button's text. The
// page cannot see the binding finish, so it asks the rider to confirm and reloads the profile on
// OK.
void StravaConnect::OnBind() {
  HistoryKit::Show(blindBtnImage, true);
  HistoryKit::Show(blindText, false);
  const auto& p = ActivityRecordManager::Instance()->selfUserProfile();
  std::string addr = p ? p->strava.externalAddr : "";
  // The address comes from the server: only a web address goes to the browser.
  if (!Util::IsWebAddress(addr) || !Util::OpenURL(addr))
    engine::Log::Warning("[Strava] the binding address is not a web address; not opened");
  auto handle = gameObject()->Handle();
  HistoryKit::Confirm(
      "Tips", Tr("Please check the account connection status"),
      Tr("OK"), "",
      [this, handle] {
        if (!handle.expired()) Reload();
      },
      {}, true);
}

void StravaConnect::OnSwitch() {
  auto* net = NetworkController::manager;
  if (!net) return;
  // Blocked until the reply, so a second tap cannot send another switch while the first is
  // pending. Both callbacks unblock it; on failure the switch picture stays as it was, because it
  // changes through Reload alone.
  autoUploadBtn->SetInteractable(false);
  auto handle = gameObject()->Handle();
  net->SendAutoUpload(
      [this, handle] {
        if (handle.expired()) return;
        autoUploadBtn->SetInteractable(true);
        Reload();
      },
      [this, handle](int64_t) {
        if (!handle.expired()) autoUploadBtn->SetInteractable(true);
      });
}

// Asks first, then unbinds on the server. The page turns to its unbound look through the reloaded
// profile, not directly from this reply.
void StravaConnect::OnUnbind() {
  auto handle = gameObject()->Handle();
  HistoryKit::Confirm("Tips", Tr("Are you want to disconnect from Strava"),
                      Tr("YES,DISCONNECT"), Tr("CANCEL"),
                      [this, handle] {
                        api::ApiCall::Get(
                            kUnbindPath,
                            [this, handle](const nlohmann::json&) -> std::string {
                              if (handle.expired()) return "";
                              Reload();
                              HistoryKit::Toast(Tr("UnBlind Success"));
                              return "";
                            },
                            [](int64_t code) {
                              // Uses nothing of the page, so the failure is reported even after
                              // the page is gone.
                              engine::Log::Warning("[Strava] unbind failed: ", code);
                              HistoryKit::Toast(Tr("UnBlind Fail"));
                            });
                      });
}

// Uses up the waiting key, then hides the button, since nothing is left to send until the next
// Show.
void StravaConnect::OnUpload() {
  std::string key = std::move(showKey);
  showKey.clear();
  Publish(key);
  infoText->text = Tr("UploadTip");
  HistoryKit::Show(uploadBtn, false);
}

void StravaConnect::OnBack() {
  gameObject()->SetActive(false);
  if (closeFunc) {
    // The opener that passed it wants it once; later openers pass their own.
    auto f = std::move(closeFunc);
    // Reset before the call, so that `f` may open the page again with a new callback without
    // having it wiped afterwards.
    closeFunc = nullptr;
    f();
  }
}

}  // namespace quorin
