/*
 * Builds a tall confirm dialog once and refills it on each ShowAlert call. The bottom area holds
 * two rows in the same place, of which showSing activates one; both confirm buttons lead to the
 * same handler. ShowAlert stores the success and fail callbacks over the previous ones, and the
 * handlers hide the dialog before running theirs. The X hides it without running a callback.
 */
#include "foundation/MaxConfirmAlert.h"

#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "foundation/UtilHooks.h"

namespace quorin {

MaxConfirmAlert* MaxConfirmAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakePanel(parent, name);
  auto* a = panel->AddComponent<MaxConfirmAlert>();
  // The screen under the dialog dims around it and takes every tap beside the card.
  PageGround::MakeShade(panel, 0.6f);
  MakeImage(panel, "Bg", {0, 0}, {640, 900}, {0.1f, 0.1f, 0.12f, 1});
  a->titleText = MakeText(panel, "titleText", {0, 400}, {560, 40}, "Tips", 20);
  a->closeBtn = MakeButton(panel, "closeBtn", {290, 400}, {40, 40}, "X").first;
  auto* view = MakeRect(panel, "scrollView", {0, 60}, {580, 600});
  // The body is 1200 high in a window of 600, which leaves 600 units of vertical scroll.
  auto* content = MakeRect(view, "content", {0, 0}, {580, 1200});
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->content = engine::ui::RectTransform::Of(content);
  scroll->horizontal = false;
  a->contentText = MakeText(content, "contentText", {0, 0}, {560, 1200}, "", 16);
  auto* bottomGo = MakeRect(panel, "bottom", {0, -340}, {600, 210});
  a->bottom = engine::ui::RectTransform::Of(bottomGo);
  a->doubleObj = MakeRect(bottomGo, "doubleObj", {0, 0}, {600, 80});
  std::tie(a->cancleBtn, a->cancleText) = MakeButton(a->doubleObj, "cancleBtn", {-150, 0}, {240, 60}, "NO");
  std::tie(a->confirmBtn, a->confirmText) = MakeButton(a->doubleObj, "confirmBtn", {150, 0}, {240, 60}, "YES");
  a->singleObj = MakeRect(bottomGo, "singleObj", {0, 0}, {600, 80});
  std::tie(a->singleConfirmBtn, a->singleConfirmText) =
      MakeButton(a->singleObj, "singleConfirmBtn", {0, 0}, {400, 60}, "YES");
  a->confirmBtn->onClick.AddListener([a] { a->ConfirmButtonOnClick(); });
  a->singleConfirmBtn->onClick.AddListener([a] { a->ConfirmButtonOnClick(); });
  a->cancleBtn->onClick.AddListener([a] { a->CancleButtonOnClick(); });
  a->closeBtn->onClick.AddListener([a] { a->CloseButtonOnClick(); });
  return a;
}

void MaxConfirmAlert::ShowAlert(const std::string& title, const std::string& content, Util::NoneParamFunction success,
                                Util::NoneParamFunction fail, const std::string& confirmText,
                                const std::string& cancelText, ConfirmAlertType type, int titleTextFont,
                                float bottomHeight, bool showSing) {
  gameObject()->SetActive(true);
  // The dialog is reused, so without this it would open where the previous text was left; 1 is the
  // top.
  if (auto* scroll = gameObject()->GetComponentInChildren<engine::ui::ScrollRect>(true))
    scroll->SetVerticalNormalizedPosition(1);
  titleText->fontSize = titleTextFont;
  contentText->SetText(content);
  this->success = std::move(success);
  this->fail = std::move(fail);
  // Reads the member because the parameter has been moved from. The type decides about single
  // buttons and showSing about the row, independently: with showSing set, this button's row is
  // hidden whatever the type.
  engine::SetActiveFast(confirmBtn->gameObject(), type == ConfirmAlertType::Double && this->success != nullptr);
  engine::SetActiveFast(closeBtn->gameObject(), type == ConfirmAlertType::Single);
  engine::SetActiveFast(singleObj, showSing);
  engine::SetActiveFast(doubleObj, !showSing);
  // Both rows get the confirm label, so it is right whichever one is active.
  singleConfirmText->SetText(Util::GetI18NText("YES", confirmText));
  this->confirmText->SetText(Util::GetI18NText("YES", confirmText));
  cancleText->SetText(Util::GetI18NText("NO", cancelText));
  titleText->SetText(Util::GetI18NText("Tips", title));
  // The default of 210 equals the height built in Create, so a call without a height undoes an
  // earlier custom one.
  bottom->SetHeight(bottomHeight);
}

void MaxConfirmAlert::ConfirmButtonOnClick() {
  // The copy keeps the function alive if it calls ShowAlert, which overwrites success.
  auto cb = success;
  gameObject()->SetActive(false);
  if (cb) cb();
}

void MaxConfirmAlert::CancleButtonOnClick() {
  auto cb = fail;
  gameObject()->SetActive(false);
  if (cb) cb();
}

void MaxConfirmAlert::CloseButtonOnClick() { gameObject()->SetActive(false); }

bool MaxConfirmAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
