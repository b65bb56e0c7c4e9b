#include "shell/update/UpdateProtoUI.h"

#include <tuple>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilTables.h"
#include "foundation/widgets/TextEffects.h"
#include "shell/GameController.h"

namespace quorin {

bool UpdateProtoUI::FirstLaunch() { return engine::KeyValueStore::Get().GetString("firstLaunch", "0") == "0"; }

UpdateProtoUI* UpdateProtoUI::Create(engine::GameObject* parent) {
  using namespace DialogKit;
  auto* page = MakePanel(parent, "UpdateProtoUI");
  auto* ui = page->AddComponent<UpdateProtoUI>();
  // The page is modal: a dimmer over the whole screen takes every tap beside the card, so
  // nothing of the login page under it reacts until the rider has agreed.
  auto* dimmer = MakeImage(page, "dimmer", {0, 0}, {0, 0}, {0, 0, 0, 0.6f});
  engine::ui::RectTransform::Of(dimmer->gameObject())->SetStretch();
  auto* card = MakeImage(page, "card", {0, 0}, {760, 460}, {0.1f, 0.12f, 0.16f, 1});  // nothing shows through it
  engine::ui::RectTransform::Of(card->gameObject())->overlay = true;  // the panels and buttons stand on it
  auto panel = [&](const char* name, bool en, bool start) {
    auto* p = MakeRect(page, name, {0, 40}, {700, 360});
    auto* title = MakeText(p, "title", {0, 140}, {600, 44}, "", 26);
    ui->captions_.push_back({title, en ? (start ? Words([] { return Tr("Privacy Policy"); }) : [] { return Tr("Privacy Policy Update"); })
                                       : (start ? Words([] { return Tr("隐私政策"); }) : [] { return Tr("隐私政策更新"); })});
    // What the rider agrees to, above the links to the documents themselves.
    auto* body = MakeText(p, "body", {0, 40}, {640, 130}, "", 20);
    body->overflow = engine::ui::TextOverflow::Truncate;
    body->wrap = true;
    ui->captions_.push_back(
        {body, en ? (start ? Words([] { return Tr("Quorin keeps your account, your rides and your devices to run the app. The Privacy Policy and the Terms of Service say what is kept, how it is used and your rights. Tap Agree to accept both and go on."); })
                           : [] { return Tr("The Privacy Policy has changed. Please read the new version; tap Agree to accept it and go on."); })
                  : (start ? Words([] { return Tr("为了运行应用，Quorin会保存你的账户、骑行记录和设备。隐私政策和服务条款说明保存哪些内容、如何使用以及你的权利。点击“同意”即表示接受两者并继续。"); })
                           : [] { return Tr("隐私政策已更新。请阅读新版本，点击“同意”即表示接受并继续。"); })});
    p->SetActive(false);
    return p;
  };
  ui->enStartPanel = panel("enStartPanel", true, true);
  ui->cnStartPanel = panel("cnStartPanel", false, true);
  ui->enUpdatePanel = panel("enUpdatePanel", true, false);
  ui->cnUpdatePanel = panel("cnUpdatePanel", false, false);
  // The documents' links side by side under the panel's text (a single one in the middle).
  auto link = [&](engine::GameObject* p, const char* name, Words label) {
    bool second = p->children().size() > 1 && p->children().back()->name() == "privacyPolicyBtn";
    bool paired = std::string(name) == "privacyPolicyBtn" && (p == ui->enStartPanel || p == ui->cnStartPanel);
    auto [button, text] = MakeButton(p, name, {second ? 160.0f : paired ? -160.0f : 0.0f, -70}, {300, 40}, "");
    ui->captions_.push_back({text, std::move(label)});
    // A link reads as one: its words on the page (no box behind them), underlined in their
    // own colour.
    button->gameObject()->GetComponent<engine::ui::Image>()->color = {0, 0, 0, 0.01f};
    text->gameObject()->AddComponent<_QRN::Scripts::Component::TextLine>();
    return button;
  };
  ui->privacyPolicyStartEnBtn = link(ui->enStartPanel, "privacyPolicyBtn", [] { return Tr("Privacy Policy"); });
  ui->termServiceStartEnBtn = link(ui->enStartPanel, "termServiceBtn", [] { return Tr("Terms of Service"); });
  ui->privacyPolicyStartCnBtn = link(ui->cnStartPanel, "privacyPolicyBtn", [] { return Tr("隐私政策"); });
  ui->termServiceStartCnBtn = link(ui->cnStartPanel, "termServiceBtn", [] { return Tr("服务条款"); });
  ui->privacyPolicyUpdateEnBtn = link(ui->enUpdatePanel, "privacyPolicyBtn", [] { return Tr("Privacy Policy"); });
  ui->privacyPolicyUpdateCnBtn = link(ui->cnUpdatePanel, "privacyPolicyBtn", [] { return Tr("隐私政策"); });
  std::tie(ui->refuseBtn, ui->refuseText) = MakeButton(page, "refuseBtn", {-120, -170}, {200, 52}, "");
  std::tie(ui->agreeBtn, ui->agreeText) = MakeButton(page, "agreeBtn", {120, -170}, {200, 52}, "");
  // Agree is the way on, on the accent; Disagree keeps the kit's plate.
  if (auto* plate = ui->agreeBtn->gameObject()->GetComponent<engine::ui::Image>()) plate->color = Util::AccentColor();

  ui->refuseBtn->onClick.AddListener([ui] { ui->Refuse(); });
  ui->agreeBtn->onClick.AddListener([ui] { ui->Agree(); });
  auto open = [](const std::string* url) {
    return [url] {
      if (openUrl) openUrl(*url);
      else engine::Log::Warning("[Consent] no link service to open ", *url);
    };
  };
  for (auto* b : {ui->privacyPolicyStartEnBtn, ui->privacyPolicyStartCnBtn, ui->privacyPolicyUpdateEnBtn,
                  ui->privacyPolicyUpdateCnBtn})
    b->onClick.AddListener(open(&Util::protocolInfo.privacyUrl));
  for (auto* b : {ui->termServiceStartEnBtn, ui->termServiceStartCnBtn})
    b->onClick.AddListener(open(&Util::protocolInfo.serverUrl));
  return ui;
}

void UpdateProtoUI::ShowPage() {
  bool global = GameController::manager && GameController::manager->gameServerType != GameServerType::China;
  bool first = FirstLaunch();
  bUpdate = !first;
  for (auto* p : {enStartPanel, cnStartPanel, enUpdatePanel, cnUpdatePanel}) p->SetActive(false);
  engine::GameObject* chosen = first ? (global ? enStartPanel : cnStartPanel) : (global ? enUpdatePanel : cnUpdatePanel);
  chosen->SetActive(true);
  // The captions in the chosen language: the tables are loaded by now, not yet when the page
  // was built. Without captions a rider could not tell which of the two buttons agrees.
  for (const auto& [text, words] : captions_) text->SetText(words());
  if (refuseText) refuseText->SetText(global ? Tr("Disagree") : Tr("不同意"));
  if (agreeText) agreeText->SetText(global ? Tr("Agree") : Tr("同意"));
  gameObject()->SetActive(true);
}

void UpdateProtoUI::Hide() { gameObject()->SetActive(false); }

bool UpdateProtoUI::IsShown() const { return gameObject()->activeSelf(); }

void UpdateProtoUI::Agree() {
  auto& store = engine::KeyValueStore::Get();
  store.SetString("firstLaunch", "1");
  store.SetInt("lastProtoVersion", Util::protocolInfo.lastVersion);
  store.Save();
  Hide();
  if (GameController::manager) GameController::manager->privacyAgreed = true;
  if (onAgreed) onAgreed();
}

void UpdateProtoUI::Refuse() {
  auto& store = engine::KeyValueStore::Get();
  if (bUpdate) store.SetInt("lastProtoVersion", 0);
  else store.SetString("firstLaunch", "0");
  store.Save();
  engine::MainLoop::Get().Quit(0);
}

}  // namespace quorin
