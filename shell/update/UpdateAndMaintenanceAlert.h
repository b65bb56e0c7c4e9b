// The login page's awaitable dialog for the maintenance notice and the update offer: the
// awaitable dialog with nothing added.
//
//   auto* alert = UpdateAndMaintenanceAlert::Create(loginPage);
//   auto r = co_await alert->SetContent(title, text, "", quit)->HideConfirm()->SetCloseOnClick(false)->Show();
//
// Main thread only.
#pragma once

#include "foundation/AsyncDialog.h"

namespace quorin {

class UpdateAndMaintenanceAlert : public AsyncDialog {
 public:
  // Builds the dialog (hidden) under `parent`.
  static UpdateAndMaintenanceAlert* Create(engine::GameObject* parent);
};

}  // namespace quorin
