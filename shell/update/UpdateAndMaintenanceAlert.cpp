/*
 * Builds the dialog's background, texts and buttons and stores them in the fields inherited from
 * the awaitable base.
 */
#include "shell/update/UpdateAndMaintenanceAlert.h"

#include "foundation/DialogKit.h"

namespace quorin {

UpdateAndMaintenanceAlert* UpdateAndMaintenanceAlert::Create(engine::GameObject* parent) {
  using namespace DialogKit;
  auto* panel = MakePanel(parent, "UpdateAndMaintenanceAlert");
  auto* d = panel->AddComponent<UpdateAndMaintenanceAlert>();
  MakeImage(panel, "Bg", {0, 0}, {480, 240}, {0.1f, 0.1f, 0.12f, 0.95f});
  d->titleText = MakeText(panel, "titleText", {0, 90}, {420, 36}, "", 20);
  d->contentText = MakeText(panel, "contentText", {0, 20}, {440, 100}, "", 16);
  // MakeButton returns the button with its caption, and tie puts both into existing fields; the
  // captions start empty.
  std::tie(d->cancelBtn, d->cancelText) = MakeButton(panel, "cancelBtn", {-110, -80}, {180, 44}, "");
  std::tie(d->confirmBtn, d->confirmText) = MakeButton(panel, "confirmBtn", {110, -80}, {180, 44}, "");
  return d;
}

}  // namespace quorin
