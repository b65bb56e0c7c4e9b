#include "account/pages/PhoneHeadChooser.h"

#include "account/login/AccountUtil.h"
#include "account/pages/LoginWidgets.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

std::string PhoneHeadChooser::Label(const PhoneInfo& info) { return info.tac + " (" + info.country + ")"; }

void PhoneHeadChooser::Build(engine::GameObject* parent, engine::Vector2 under) {
  // The close button first, over the parent's whole area: a tap beside the list closes it.
  closeSelectPhoneBtn = LoginWidgets::MakeButton(parent, "closeSelectPhoneBtn");
  auto* closeRect = engine::ui::RectTransform::Of(closeSelectPhoneBtn->gameObject());
  closeRect->sizeDelta = engine::ui::RectTransform::Of(parent)->sizeDelta;
  closeRect->overlay = true;
  if (auto* look = closeSelectPhoneBtn->gameObject()->GetComponent<engine::ui::Image>()) look->color = {0, 0, 0, 0.3f};
  // The list hangs under the point `under` (the dialling-code button's foot).
  selectPhoneHeadPanel = DialogKit::MakeRect(parent, "selectPhoneHeadPanel", {under.x, under.y - kListHeight / 2},
                                             {kRowWidth, kListHeight});
  engine::ui::RectTransform::Of(selectPhoneHeadPanel)->overlay = true;
  phoneHeadParent = DialogKit::MakeRect(selectPhoneHeadPanel, "phoneHeadParent", {0, 0}, {kRowWidth, kListHeight});
  Hide();
}

bool PhoneHeadChooser::IsOpen() const { return selectPhoneHeadPanel && selectPhoneHeadPanel->activeSelf(); }

void PhoneHeadChooser::Hide() {
  SetActive(selectPhoneHeadPanel, false);
  if (closeSelectPhoneBtn) SetActive(closeSelectPhoneBtn->gameObject(), false);
}

void PhoneHeadChooser::Toggle() {
  if (IsOpen()) {
    Hide();  // the close button too: it would cover the page
    return;
  }
  SetActive(selectPhoneHeadPanel, true);
  SetActive(closeSelectPhoneBtn->gameObject(), true);
  std::vector<PhoneInfo> shown;
  for (auto& p : Util::phoneInfos)
    if (!Util::selectPhoneInfo || p.tac != Util::selectPhoneInfo->tac) shown.push_back(p);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i == items.size()) {
      float y = kListHeight / 2 - kRowHeight * (static_cast<float>(i) + 0.5f);
      auto [btn, label] = DialogKit::MakeButton(phoneHeadParent, "SelectPhoneItem" + std::to_string(i), {0, y},
                                                {kRowWidth, kRowHeight - 4}, "");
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
