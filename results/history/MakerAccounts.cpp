/*
 * Builds two rows, each with a connect and a disconnect button, that follow the link status in the
 * rider's profile held by ActivityRecordManager. After the rider confirms a connection, or after a
 * successful unlink, ReloadProfile fetches that profile again and Linked reads the new status. The
 * Decathlon row looks at it on every Update, the Merach row whenever UpdateUI is called. Server
 * answers can arrive after a row is gone, so those that touch a row test its object handle first.
 */
#include "results/history/MakerAccounts.h"
#include "engine/text/Texts.h"

#include "engine/Log.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/HistoryKit.h"
#include "services/OutsideApps.h"

namespace quorin {

namespace {

constexpr const char* kDecathlonUnbind = "/api/v2/match/riding/third/decathlon/unbind";
constexpr const char* kDecathlonUpload = "/api/v2/match/riding/third/decathlon/upload";
constexpr const char* kMerachUnbind = "/api/v2/match/riding/third/merach/unbind";

// Null without a manager or before a profile is there. The pointer leads into the current profile,
// so use it at once and do not keep it across a reload.
const api::PlatformLink* Link(bool decathlon) {
  auto* arm = ActivityRecordManager::Instance();
  if (!arm) return nullptr;
  const auto& p = arm->selfUserProfile();
  if (!p) return nullptr;
  return decathlon ? &p->decathlon : &p->merach;
}

// Only status 1 counts as linked; a missing profile reads as not linked, so the connect button
// shows.
bool Linked(bool decathlon) {
  const auto* l = Link(decathlon);
  return l && l->status == 1;
}

// Opens the maker's linking page; the address comes from the server, so only a web address opens.
void OpenLinkPage(bool decathlon, const char* who) {
  const auto* l = Link(decathlon);
  std::string addr = l ? l->externalAddr : "";
  if (!Util::IsWebAddress(addr) || !Util::OpenURL(addr))
    engine::Log::Warning("[", who, "] the linking address is not a web address; not opened");
}

// Reads the riding profile again; `done` runs after success and failure alike.
void ReloadProfile(std::function<void()> done) {
  // Without a network controller nothing is fetched, yet `done` still runs, so a caller that
  // restores its button there is not left waiting.
  if (auto* net = NetworkController::manager) net->GetUserProfile(std::move(done));
  else if (done) done();
}

}  // namespace

// ------------------------------------------------------------------ Decathlon

DecathlonConnect* DecathlonConnect::Build(engine::GameObject* parent, engine::Vector2 pos) {
  using namespace HistoryKit;
  auto* go = Group(parent, "DecathlonConnect", pos, {800, 90});
  auto* c = go->AddComponent<DecathlonConnect>();
  Label(go, "name", {-250, 0}, {250, 60})->text = "Decathlon";
  c->blindBtn = Press(go, "blindBtn", {150, 0}, {260, 60});
  // The caption is a label of its own instead of the one Press can make, so OnLink can swap it for
  // blindBtnImage while it waits.
  c->blindText = Label(c->blindBtn->gameObject(), "blindText", {0, 0}, {260, 60});
  c->blindText->text = Tr("CONNECT");
  c->blindBtnImage = Picture(c->blindBtn->gameObject(), "blindBtnImage", {0, 0}, {36, 36});
  c->blindBtnImage->gameObject()->SetActive(false);
  c->unBlindBtn = Press(go, "unBlindBtn", {150, 0}, {260, 60}, Tr("DISCONNECT"));
  c->connectedImage = Picture(go, "connectedImage", {-60, 0}, {40, 40});
  if (!c->inited) {
    c->Wire();
    c->inited = true;
  }
  return c;
}

void DecathlonConnect::Wire() {
  blindBtn->onClick.AddListener([this] { OnLink(); });
  unBlindBtn->onClick.AddListener([this] { OnUnlink(); });
}

// Polling means that a profile reloaded from anywhere shows here without a call to this row.
void DecathlonConnect::Update() {
  bool linked = Linked(true);
  HistoryKit::Show(connectedImage, linked);
  HistoryKit::Show(unBlindBtn, linked);
  HistoryKit::Show(blindBtn, !linked);
}

// A key that was not uploaded is dropped when the row is hidden, so it has to be set again after
// that.
void DecathlonConnect::OnDisable() { targetKey.clear(); }

// Opening the page proves nothing about the link. The picture replaces the caption until the
// dialog is confirmed and the profile has been read again, and only the status found then starts
// the upload.
void DecathlonConnect::OnLink() {
  HistoryKit::Show(blindBtnImage, true);
  HistoryKit::Show(blindText, false);
  OpenLinkPage(true, "Decathlon");
  auto handle = gameObject()->Handle();
  HistoryKit::Confirm(
      "Tips", Tr("Please check the account connection status"), Tr("OK"), "",
      [this, handle] {
        ReloadProfile([this, handle] {
          if (handle.expired()) return;
          HistoryKit::Show(blindBtnImage, false);
          HistoryKit::Show(blindText, true);
          if (Linked(true)) UploadLateastActivity();
        });
      },
      {}, true);
}

void DecathlonConnect::UploadLateastActivity() {
  if (targetKey.empty()) return;
  ++uploadsSent;
  auto handle = gameObject()->Handle();
  // The copy tells the answer which record was sent. If "a" is sent and "b" is set before the
  // answer comes, the answer for "a" finds a different key and leaves "b" waiting.
  std::string key = targetKey;
  api::ApiCall::Post(
      kDecathlonUpload, api::ApiCall::Body{{"key", key}},
      [this, handle, key](const nlohmann::json&) -> std::string {
        if (!handle.expired() && targetKey == key) targetKey.clear();
        return "";
      },
      // The key stays for a later attempt; nothing is shown.
      [](int64_t code) { engine::Log::Warning("[Decathlon] the record upload failed: ", code); });
}

// Nothing here captures the row, so the answer may come after the row is destroyed. A living row
// picks up the new status in Update once the profile is reloaded.
void DecathlonConnect::OnUnlink() {
  HistoryKit::Confirm("Tips", Tr("Do you want to disconnect from Decathlon"),
                      Tr("YES,DISCONNECT"), Tr("CANCEL"), [] {
                        api::ApiCall::Get(
                            kDecathlonUnbind,
                            [](const nlohmann::json&) -> std::string {
                              ReloadProfile({});
                              HistoryKit::Toast(Tr("UnBlind Success"));
                              return "";
                            },
                            [](int64_t code) {
                              engine::Log::Warning("[Decathlon] unlinking failed: ", code);
                              HistoryKit::Toast(Tr("UnBlind Fail"));
                            });
                      });
}

// ------------------------------------------------------------------ Merach

MerachConnect* MerachConnect::Build(engine::GameObject* parent, engine::Vector2 pos) {
  using namespace HistoryKit;
  auto* go = Group(parent, "MerachConnect", pos, {800, 90});
  // Kept inactive until the buttons are wired and `inited` is set, so that the activation at the
  // end lets OnEnable ask for a fresh profile.
  go->SetActive(false);
  auto* c = go->AddComponent<MerachConnect>();
  Label(go, "name", {-250, 0}, {250, 60})->text = "Merach";
  c->bindBtn = Press(go, "bindBtn", {150, 0}, {260, 60}, Tr("CONNECT"));
  c->unBindBtn = Press(go, "unBindBtn", {150, 0}, {260, 60}, Tr("DISCONNECT"));
  c->connectedImage = Picture(go, "connectedImage", {-60, 0}, {40, 40});
  if (!c->inited) {
    c->Wire();
    const auto* l = Link(false);
    // Has to be set before UpdateUI, or a link that already existed would be taken for a new one
    // and send the first record. A missing profile counts as 0.
    c->comeInState = l ? static_cast<int>(l->status) : 0;
    c->UpdateUI();
    c->inited = true;
  }
  go->SetActive(true);
  return c;
}

void MerachConnect::Wire() {
  bindBtn->onClick.AddListener([this] { OnLink(); });
  unBindBtn->onClick.AddListener([this] { OnUnlink(); });
}

void MerachConnect::OnDestroy() { inited = false; }

void MerachConnect::OnEnable() {
  if (inited) Reload();
}

void MerachConnect::Reload() {
  auto handle = gameObject()->Handle();
  ReloadProfile([this, handle] {
    if (!handle.expired()) UpdateUI();
  });
}

void MerachConnect::UpdateUI() {
  bool linked = Linked(false);
  HistoryKit::Show(connectedImage, linked);
  HistoryKit::Show(unBindBtn, linked);
  HistoryKit::Show(bindBtn, !linked);
  // Goes on only when a link appears after a start at 0. Built with status 0 and reloaded with 1,
  // the row sets the state to 1 and tries the upload once; the next refresh stops here. Built with
  // status 1, it stops here from the beginning.
  if (comeInState != 0 || !linked) return;
  comeInState = 1;
  auto* arm = ActivityRecordManager::Instance();
  auto* net = NetworkController::manager;
  if (!arm || !net || !arm->HasMerachFirstRecord()) return;
  net->SyncMerachDeviceFirstRecord(
      arm->GetMerachFirstRecord(),
      [] {
        // The record is cleared only after the server has taken it. The manager is looked up again
        // because this runs later than the request.
        if (auto* a = ActivityRecordManager::Instance()) a->clearMerachFirstRecord();
      },
      // The record keeps waiting for a later attempt.
      [](int64_t code) { engine::Log::Warning("[Merach] the first record was not taken: ", code); });
}

void MerachConnect::OnLink() {
  OpenLinkPage(false, "Merach");
  auto handle = gameObject()->Handle();
  HistoryKit::Confirm(
      "Tips", Tr("Please check the account connection status"), Tr("OK"), "",
      [this, handle] {
        if (!handle.expired()) Reload();
      },
      {}, true);
}

void MerachConnect::OnUnlink() {
  auto handle = gameObject()->Handle();
  HistoryKit::Confirm("Tips", Tr("disConnectMerit"), Tr("YES,DISCONNECT"),
                      Tr("CANCEL"), [this, handle] {
                        api::ApiCall::Get(
                            kMerachUnbind,
                            [this, handle](const nlohmann::json&) -> std::string {
                              // Reloading needs the row, the toast does not: the rider still
                              // learns the result when the row is already gone.
                              if (!handle.expired()) Reload();
                              HistoryKit::Toast(Tr("UnBlind Success"));
                              return "";
                            },
                            [](int64_t code) {
                              engine::Log::Warning("[Merach] unlinking failed: ", code);
                              HistoryKit::Toast(Tr("UnBlind Fail"));
                            });
                      });
}

}  // namespace quorin
