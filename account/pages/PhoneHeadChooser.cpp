#include "account/pages/PhoneHeadChooser.h"

#include "account/login/AccountUtil.h"
#include "account/pages/LoginWidgets.h"
#include "foundation/DialogKit.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

std::string PhoneHeadChooser::Label(const PhoneInfo& info) { return info.tac + "(" + info.country + ")"; }

void PhoneHeadChooser::Build(engine::GameObject* parent) {
  selectPhoneHeadPanel = LoginWidgets::MakePage(parent, "selectPhoneHeadPanel");
  phoneHeadParent = LoginWidgets::MakePage(selectPhoneHeadPanel, "phoneHeadParent");
  closeSelectPhoneBtn = LoginWidgets::MakeButton(parent, "closeSelectPhoneBtn", "X");
  Hide();
}

bool PhoneHeadChooser::IsOpen() const { return selectPhoneHeadPanel && selectPhoneHeadPanel->activeSelf(); }

void PhoneHeadChooser::Hide() {
  SetActive(selectPhoneHeadPanel, false);
  if (closeSelectPhoneBtn) SetActive(closeSelectPhoneBtn->gameObject(), false);
}

void PhoneHeadChooser::Toggle() {
  if (IsOpen()) {
    SetActive(selectPhoneHeadPanel, false);
    return;
  }
  SetActive(selectPhoneHeadPanel, true);
  SetActive(closeSelectPhoneBtn->gameObject(), true);
  std::vector<PhoneInfo> shown;
  for (auto& p : Util::phoneInfos)
    if (!Util::selectPhoneInfo || p.tac != Util::selectPhoneInfo->tac) shown.push_back(p);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i == items.size()) {
      auto [btn, label] = DialogKit::MakeButton(phoneHeadParent, "SelectPhoneItem" + std::to_string(i), {0, 0}, {300, 40}, "");
      items.push_back(btn);
      texts_.push_back(label);
    }
    SetActive(items[i]->gameObject(), true);
    texts_[i]->SetText(Label(shown[i]));
    items[i]->onClick.RemoveAllListeners();
    PhoneInfo info = shown[i];
    items[i]->onClick.AddListener([info] {
      Util::selectPhoneInfo = info;
      if (!GameController::manager) return;
      LoginEventMsg m;
      m.event = LoginViewEvent::UpdateSelectPhoneHead;
      GameController::manager->tinyMsgHub.Publish(m);
    });
  }
  for (size_t i = shown.size(); i < items.size(); ++i) SetActive(items[i]->gameObject(), false);
}

}  // namespace quorin
