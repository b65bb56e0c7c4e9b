/*
 * Builds a modal two-button dialog and turns its clicks into the result of a coroutine. Each Show
 * makes a fresh shared answer, which the click listeners write and the waiting coroutine reads.
 * The dialog keeps a pointer to the newest answer so that a later Show or its own destruction can
 * mark it superseded and release the waiter. Hide and the setters leave the answer alone, so
 * hiding the panel does not end a wait.
 */
#include "foundation/AsyncDialog.h"

#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"

namespace quorin {
namespace {

// The predicate holds its own share of the answer and never reaches the dialog, so it can still be
// evaluated after the dialog is destroyed.
template <typename A>
std::function<bool()> AnsweredOrSuperseded(std::shared_ptr<A> answer) {
  return [answer] { return answer->result != AsyncDialog::DialogResult::None || answer->superseded; };
}

}  // namespace

AsyncDialog* AsyncDialog::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakePanel(parent, name);
  auto* d = panel->AddComponent<AsyncDialog>();
  // The flow waits on the answer: the screen under the dialog dims and takes every tap beside it.
  PageGround::MakeShade(panel, 0.6f);
  MakeImage(panel, "Bg", {0, 0}, {480, 240}, {0.1f, 0.1f, 0.12f, 0.95f});
  d->titleText = MakeText(panel, "titleText", {0, 90}, {420, 36}, "", 20);
  d->contentText = MakeText(panel, "contentText", {0, 20}, {440, 100}, "", 16);
  std::tie(d->cancelBtn, d->cancelText) = MakeButton(panel, "cancelBtn", {-110, -80}, {180, 44}, "");
  std::tie(d->confirmBtn, d->confirmText) = MakeButton(panel, "confirmBtn", {110, -80}, {180, 44}, "");
  return d;
}

AsyncDialog* AsyncDialog::SetContent(const std::string& title, const std::string& content,
                                     const std::string& confirmTextStr, const std::string& cancelTextStr) {
  titleText->SetText(title);
  contentText->SetText(content);
  confirmText->SetText(confirmTextStr);
  cancelText->SetText(cancelTextStr);
  engine::SetActiveFast(confirmBtn->gameObject(), true);
  engine::SetActiveFast(cancelBtn->gameObject(), true);
  return this;
}

AsyncDialog* AsyncDialog::SetCloseOnClick(bool s) {
  closeWhenClickBtn = s;
  return this;
}

AsyncDialog* AsyncDialog::HideConfirm() {
  engine::SetActiveFast(confirmBtn->gameObject(), false);
  return this;
}

AsyncDialog* AsyncDialog::HideCancel() {
  engine::SetActiveFast(cancelBtn->gameObject(), false);
  return this;
}

engine::Task<AsyncDialog::DialogResult> AsyncDialog::Show() {
  gameObject()->SetActive(true);
  // This must come before answer_ is overwritten below, or the earlier waiter could no longer be
  // released.
  if (answer_) answer_->superseded = true;
  auto answer = std::make_shared<Answer>();
  answer_ = answer;
  confirmBtn->onClick.RemoveAllListeners();
  cancelBtn->onClick.RemoveAllListeners();
  confirmBtn->onClick.AddListener([answer] { answer->result = DialogResult::ConfirmClicked; });
  cancelBtn->onClick.AddListener([answer] { answer->result = DialogResult::CancelClicked; });
  // A named awaiter: temporaries with destructors inside a co_await expression are not safe
  // with every compiler we build with.
  engine::WaitUntil answered(AnsweredOrSuperseded(answer));
  co_await answered;
  // A click recorded before the superseding is still returned, but the dialog is then left as it
  // is, because a newer Show may own it or it may be gone.
  if (answer->superseded && answer->result == DialogResult::None) co_return DialogResult::None;
  // Still ours (not destroyed) when not superseded.
  if (!answer->superseded && closeWhenClickBtn) Hide();
  co_return answer->result;
}

void AsyncDialog::Hide() { gameObject()->SetActive(false); }

bool AsyncDialog::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

void AsyncDialog::OnDestroy() {
  if (answer_) answer_->superseded = true;
}

}  // namespace quorin
