#include "account/pages/RealNameVerificationUI.h"

#include <regex>

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "foundation/UtilDelay.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "engine/text/Utf8.h"

namespace quorin {
namespace {

std::string Text(const std::string& key) {
  return Tr(key);
}

void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

engine::ui::InputField* Field(engine::GameObject* parent, const std::string& name, float y) {
  auto* go = DialogKit::MakeRect(parent, name, {0, y}, {500, 56});
  // The field's own box, lighter than the panel, so a person sees where to type.
  go->AddComponent<engine::ui::Image>()->color = {0.27f, 0.30f, 0.37f, 1};
  auto* input = go->AddComponent<engine::ui::InputField>();
  input->textComponent = DialogKit::MakeText(go, "Text", {0, 0}, {500, 56});
  return input;
}

}  // namespace

bool RealNameVerificationUI::IsNameValid(const std::string& name) {
  std::u32string cps = engine::Utf8::Decode(name);
  if (cps.size() < 2 || cps.size() > 36) return false;
  for (char32_t c : cps)
    if (c != U'\u00B7' && (c < 0x4E00 || c > 0x9FA5)) return false;
  return true;
}

bool RealNameVerificationUI::IsIDValid(const std::string& id) {
  static const std::regex kRule("^[0-9]{17}[0-9X]$");
  return std::regex_match(id, kRule);
}

std::string RealNameVerificationUI::FormatName(const std::string& name) {
  if (name.empty()) return "";
  // The last character's bytes: back over the UTF-8 continuation bytes.
  size_t last = name.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(name[last]) & 0xC0) == 0x80) --last;
  size_t count = engine::Utf8::Decode(name).size();
  return std::string(count - 1, '*') + name.substr(last);
}

std::string RealNameVerificationUI::FormatID(const std::string& id) {
  std::string out = id;
  for (size_t i = 2; i <= 15 && i < out.size(); ++i) out[i] = '*';
  return out;
}

std::string RealNameVerificationUI::GetBirthDate(const std::string& id) {
  if (id.size() < 14) return "";
  return id.substr(6, 4) + "-" + id.substr(10, 2) + "-" + id.substr(12, 2);
}

RealNameVerificationUI* RealNameVerificationUI::Build(engine::GameObject* parent) {
  auto page = engine::GameObject::Create("RealNameVerificationUI", parent);
  engine::ui::RectTransform::Of(page.get())->SetStretch();
  page->SetActive(false);
  auto* ui = page->AddComponent<RealNameVerificationUI>();
  auto* go = page.get();
  // The form on its own panel over the dimmed home page; the shade lets taps through, as the
  // pages the home page opens meanwhile (the machine choice) stay usable under it.
  PageGround::MakeShade(go)->raycastTarget = false;
  ui->bg = DialogKit::MakeRect(go, "bg", {0, 0}, {900, 600});
  auto* panel = DialogKit::MakeImage(ui->bg, "panel", {0, 0}, {900, 600}, PageGround::kPopupPanel);
  panel->raycastTarget = false;
  DialogKit::AddEdge(panel);
  ui->closeBtn = DialogKit::MakeButton(go, "closeBtn", {405, 255}, {50, 50}, "X").first;
  DialogKit::MakeText(go, "titleText", {0, 250}, {600, 50}, Text("Real-name verification"), 26);
  ui->contentText = DialogKit::MakeText(go, "contentText", {0, 175}, {800, 70}, "", 16);
  // Each field after what goes in it.
  DialogKit::MakeText(go, "nameTitle", {-360, 80}, {160, 56}, Text("Real name"), 18)->alignment =
      engine::ui::TextAnchor::MiddleRight;
  DialogKit::MakeText(go, "IDTitle", {-360, 0}, {160, 56}, Text("ID number"), 18)->alignment =
      engine::ui::TextAnchor::MiddleRight;
  ui->nameInput = Field(go, "nameInput", 80);
  ui->IDInput = Field(go, "IDInput", 0);
  ui->IDInput->characterLimit = 18;
  ui->warningTF = DialogKit::MakeRect(go, "warningTF", {0, -70}, {800, 40});
  ui->warningText = DialogKit::MakeText(ui->warningTF, "warningText", {0, 0}, {800, 40}, "", 16);
  ui->rightText = DialogKit::MakeText(go, "rightText", {0, -120}, {800, 40}, "", 16);
  auto [confirm, label] = DialogKit::MakeButton(go, "confirmBtn", {0, -220}, {300, 60}, "");
  ui->confirmBtn = confirm;
  ui->confimText = label;
  page->SetActive(true);
  return ui;
}

void RealNameVerificationUI::Awake() {
  closeBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::RealNameVerificationUI);
  });
  nameInput->onEndEdit.AddListener([this](const std::string&) { CheckForm(); });
  IDInput->onEndEdit.AddListener([this](const std::string&) { CheckForm(); });
  confirmBtn->onClick.AddListener([this] { Submit(); });
}

void RealNameVerificationUI::OnEnable() { UpdateUI(); }

void RealNameVerificationUI::UpdateUI() {
  auto* gc = GameController::manager;
  bool verified = gc && gc->userInfo.isNameAuthenticationCompleted;
  if (verified) {
    contentText->SetText(
        Text("The real-name authentication information can be modified once every 30 days, that "
             "is, it can only be "
             "modified once within 30 days from the date of successful real-name authentication."));
    nameInput->SetTextWithoutNotify(FormatName(gc->userInfo.realName));
    IDInput->SetTextWithoutNotify(FormatID(gc->userInfo.idCard));
    confimText->SetText(Text("Update real name"));
  } else {
    contentText->SetText(Text("AuthenticateInfo1"));
    nameInput->SetTextWithoutNotify("");
    IDInput->SetTextWithoutNotify("");
    confimText->SetText(Text("Submit Verification"));
  }
  SetActive(rightText->gameObject(), verified);
  SetActive(closeBtn->gameObject(), verified);
  SetActive(warningTF, false);
  confirmBtn->SetInteractable(false);
  // A layout refresh of the page: the background goes for a frame and comes back.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  Util::DelayFrameForTask(1, [this, self] {
    if (auto s = self.lock(); !s || s->destroyed()) return;
    SetActive(bg, false);
    Util::DelayFrameForTask(1, [this, self] {
      if (auto s2 = self.lock(); s2 && !s2->destroyed()) SetActive(bg, true);
    });
  });
}

void RealNameVerificationUI::CheckForm() {
  confirmBtn->SetInteractable(false);
  if (IsNameValid(nameInput->text()) && IsIDValid(IDInput->text())) {
    SetActive(warningTF, false);
    confirmBtn->SetInteractable(true);
    return;
  }
  SetActive(warningTF, true);
  warningText->SetText(Text("The name or ID number is incorrect, please check and re-enter"));
}

void RealNameVerificationUI::Submit() {
  const std::string& name = nameInput->text();
  const std::string& id = IDInput->text();
  if (!IsNameValid(name) || !IsIDValid(id)) return CheckForm();
  engine::StartDetached(AccountApi::GetRealNameInfo(FormatName(name), FormatID(id),
                                                    Util::EncryptCredential(name),
                                                    Util::EncryptCredential(id), GetBirthDate(id)));
}

}  // namespace quorin
