/*
 * Builds one confirm dialog and refills it for each request. ShowWithText stores the callbacks,
 * sets the labels and returns an id that Close checks later. While the loading scene is active the
 * dialog is left as it is, and a copy of the request comes back through ShowWithText after a
 * delay. A new request overwrites the one on screen.
 */
#include "foundation/LargeInfoConfirmAlert.h"

#include <memory>

#include "engine/Scene.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilHooks.h"

namespace quorin {

LargeInfoConfirmAlert* LargeInfoConfirmAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakePanel(parent, name);
  auto* a = panel->AddComponent<LargeInfoConfirmAlert>();
  // The screen under the dialog dims around it and takes every tap beside the card.
  PageGround::MakeShade(panel, 0.6f);
  MakeImage(panel, "Bg", {0, 0}, {560, 320}, {0.1f, 0.1f, 0.12f, 1});
  a->backBtn = MakeButton(panel, "backBtn", {-250, 130}, {40, 40}, "<").first;
  a->titleText = MakeText(panel, "titleText", {0, 130}, {400, 36}, "Tips", 20);
  a->contentText = MakeText(panel, "contentText", {0, 30}, {500, 140}, "", 16);
  std::tie(a->cancelBtn, a->cancelText) = MakeButton(panel, "cancelBtn", {-120, -110}, {200, 44}, "NO");
  std::tie(a->confirmBtn, a->confirmText) = MakeButton(panel, "confirmBtn", {120, -110}, {200, 44}, "YES");
  a->confirmBtn->onClick.AddListener([a] { a->ConfirmButtonOnClick(); });
  a->cancelBtn->onClick.AddListener([a] { a->CancelButtonOnClick(); });
  a->backBtn->onClick.AddListener([a] { a->BackButtonOnClick(); });
  return a;
}

int32_t LargeInfoConfirmAlert::ShowWithText(const std::string& title, const std::string& content,
                                            Util::NoneParamFunction success, Util::NoneParamFunction fail,
                                            const std::string& confirmText, const std::string& cancelText,
                                            ConfirmAlertType type, int32_t titleTextFont,
                                            Util::NoneParamFunction back) {
  if (engine::SceneManager::ActiveScene().buildIndex() == kLoadingSceneBuildIndex) {
    // Holds the object weakly, since the dialog may be destroyed during the half-second wait; the
    // request is then dropped.
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    // The replay goes through the same scene check, so it waits another half second each time
    // until the loading scene is gone.
    Util::DelayExecuteWithSecond(0.5f, [self, title, content, success, fail, confirmText, cancelText, type] {
      auto go = self.lock();
      if (auto* a = go && !go->destroyed() ? go->GetComponent<LargeInfoConfirmAlert>() : nullptr)
        a->ShowWithText(title, content, success, fail, confirmText, cancelText, type, 20, {});
    });
    return 0;
  }
  titleText->fontSize = titleTextFont;
  contentText->SetText(content);
  gameObject()->SetActive(true);
  this->success = std::move(success);
  this->fail = std::move(fail);
  this->back = std::move(back);
  // Tests the member, as the parameter of the same name has been moved from.
  engine::SetActiveFast(cancelBtn->gameObject(), type == ConfirmAlertType::Double && this->fail != nullptr);
  this->confirmText->SetText(GetI18NText("YES", confirmText));
  this->cancelText->SetText(GetI18NText("NO", cancelText));
  titleText->SetText(GetI18NText("Tips", title));
  // Ids stay within 0 to 25534: after 25534 the next is 25535 % 25535 = 0.
  dialogID = (dialogID + 1) % 25535;
  return dialogID;
}

// An earlier request's id no longer matches once a newer one is shown, so a late Close leaves the
// newer dialog up.
void LargeInfoConfirmAlert::Close(int32_t id) {
  if (id == dialogID) gameObject()->SetActive(false);
}

std::string LargeInfoConfirmAlert::GetI18NText(const std::string& normalText, const std::string& showText) const {
  return Util::GetI18NText(normalText, showText);
}

void LargeInfoConfirmAlert::ConfirmButtonOnClick() {
  // Works on a copy and hides first, so the callback may call ShowWithText again: that replaces
  // success while the copy runs, and the reshown dialog stays up.
  auto cb = success;
  gameObject()->SetActive(false);
  if (cb) cb();
}

void LargeInfoConfirmAlert::CancelButtonOnClick() {
  auto cb = fail;
  gameObject()->SetActive(false);
  if (cb) cb();
}

void LargeInfoConfirmAlert::BackButtonOnClick() {
  auto cb = back;
  if (cb) cb();
  gameObject()->SetActive(false);
}

bool LargeInfoConfirmAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
