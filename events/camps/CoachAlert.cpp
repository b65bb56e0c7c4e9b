/*
 * Builds the coach dialog in code, over a mask that dims what lies behind it, and fills it for one
 * coach at a time. Build creates the widgets with empty texts, and the confirm button gets its
 * listener in OnEnable, so a press does nothing until the object has been enabled. SetContent
 * stores the caller's callback in success, which the button press runs once the dialog is hidden.
 */
#include "events/camps/CoachAlert.h"

#include "engine/Task.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "net/pictures/ImageCache.h"

namespace quorin {

using DialogKit::MakeButton;
using DialogKit::MakeImage;
using DialogKit::MakeRect;
using DialogKit::MakeText;

CoachAlert* CoachAlert::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "CoachAlert");
  auto* a = go->AddComponent<CoachAlert>();
  MakeImage(go, "Mask", {0, 0}, {1920, 1080}, {0, 0, 0, 0.6f});
  auto* bg = MakeImage(go, "Bg", {0, 0}, {900, 620}, {0.13f, 0.14f, 0.17f, 1})->gameObject();
  a->titleText = MakeText(bg, "titleText", {0, -270}, {600, 50}, "", 28);
  a->headImage = MakeImage(bg, "headImage", {-300, -140}, {140, 140});
  a->coachNameText = MakeText(bg, "coachNameText", {-20, -170}, {251, 40}, "", 24);
  a->coachText = MakeText(bg, "coachText", {200, -170}, {200, 40}, "", 20);
  a->oneDescText = MakeText(bg, "oneDescText", {40, -110}, {291, 36}, "", 18);
  auto* view = MakeRect(bg, "vertical", {0, 60}, {800, 260});
  auto* content = engine::GameObject::Create("Content", view).get();
  auto* crt = engine::ui::RectTransform::Of(content);
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->sizeDelta = {0, 800};
  a->vertical = view->AddComponent<engine::ui::ScrollRect>();
  a->vertical->content = crt;
  a->vertical->horizontal = false;
  a->descText = MakeText(content, "descText", {0, 0}, {780, 800}, "", 18);
  auto [btn, label] = MakeButton(bg, "confirmBtn", {0, 250}, {300, 64}, "");
  a->confirmBtn = btn;
  a->confirmText = label;
  return a;
}

void CoachAlert::OnEnable() {
  // The confirm button is wired the first time the dialog shows.
  if (wired_ || !confirmBtn) return;
  // Set only once the button exists, so an enable that comes before Build has assigned confirmBtn
  // leaves the wiring to a later one. Without the flag, each new showing would add a listener and
  // one press would run the callback several times.
  wired_ = true;
  confirmBtn->onClick.AddListener([this] { ConfirmButtonOnClick(); });
}

void CoachAlert::SetContent(const std::string& title, const std::string& desc, Util::NoneParamFunction onConfirm,
                            const std::string& confirm, const std::string& oneDesc, const std::string& coachName,
                            const std::string& coachStr, const std::string& CoachAvatar) {
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // The scroll back to the top waits a frame, by which time the texts below are set. The dialog
  // may be destroyed in between, so the handle is tested before any member is touched.
  Util::DelayExecuteWithFrame(1, [this, alive] {
    if (!alive.expired() && vertical) vertical->SetVerticalNormalizedPosition(1);
  });
  // The placeholder goes in before the download, so an empty address shows it and a reused dialog
  // drops the previous coach's portrait.
  headImage->sprite = defaultHeadSp;
  if (!CoachAvatar.empty()) engine::StartRoutine(ImageCache::DownloadImage(CoachAvatar, ImageTarget::Of(headImage)), alive);
  descText->SetText(desc);
  success = std::move(onConfirm);
  confirmText->SetText(confirm);
  titleText->SetText(title);
  // The two limits equal the box widths given in Build, 291 and 251, so each pair has to change
  // together.
  oneDescText->SetText(Util::GetLimitNumString(oneDescText, oneDesc, kIntroWidth));
  coachNameText->SetText(Util::GetLimitNumString(coachNameText, coachName, kNameWidth));
  coachText->SetText(coachStr);
}

void CoachAlert::ConfirmButtonOnClick() {
  // Hidden before the callback runs, so a callback that shows the dialog again is not undone. The
  // callback stays stored until the next SetContent replaces it.
  gameObject()->SetActive(false);
  if (success) success();
}

}  // namespace quorin
