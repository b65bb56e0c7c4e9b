// The global confirm dialog: one or two buttons, a title, a body and an optional close button;
// requests made while it shows can wait in a queue; requests made while the ride loading scene
// is up are shown once it has gone. Each shown request gets an id (1, 2, ... 25534, 0, ...)
// that Close(id) uses to withdraw exactly that request.
//
//   auto* alert = InfoConfirmAlert::Create(canvas);
//   int id = alert->ShowWithText("Tips", I18N::GetText("Delete?"), [] { Delete(); });
//   alert->Close(id);
//   std::optional<bool> yes = co_await alert->ShowWithTextAsync("Tips", text);  // nullopt: withdrawn
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/ConfirmAlertType.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class InfoConfirmAlert : public engine::Component {
 public:
  // A request waiting in the queue.
  struct ShowInfoData {
    std::string title, content;
    Util::NoneParamFunction success, fail, close;
    std::string confirmText, cancelText;
    ConfirmAlertType alertType = ConfirmAlertType::Double;
    int32_t titleTextFont = 20;
    float bgHeight = 160;
    engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter;
    // Called when the request leaves the screen without a confirm or cancel click (replaced,
    // withdrawn, closed by the cross, or the dialog destroyed); used by ShowWithTextAsync.
    Util::NoneParamFunction dropped;
  };

  // Builds the dialog's page template (hidden) under `parent` and returns the dialog; with
  // `scrollingBody` the body sits in a scroll view (the template for long texts).
  static InfoConfirmAlert* Create(engine::GameObject* parent, const std::string& name = "InfoConfirmAlert",
                                  bool scrollingBody = false);

  engine::ui::Text* titleText = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Button* cancelBtn = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Text* confirmText = nullptr;
  engine::ui::Text* cancelText = nullptr;
  engine::ui::Image* Bg = nullptr;
  // Optional scroll view around the body, scrolled to the top on each show.
  engine::ui::ScrollRect* scrollRect = nullptr;
  Util::NoneParamFunction success, fail, close;
  int32_t dialogID = 0;
  std::deque<ShowInfoData> popData;

  // Shows the request now (replacing what is shown; the replaced request's callbacks are
  // dropped) and returns its id; returns 0 when it is deferred (loading scene up: retried every
  // 0.5 s with default layout and no close button) or queued (`needCache` while shown).
  int32_t ShowWithText(const std::string& title = "Tips", const std::string& content = "",
                       Util::NoneParamFunction success = {}, Util::NoneParamFunction fail = {},
                       const std::string& confirmText = "YES", const std::string& cancelText = "NO",
                       ConfirmAlertType type = ConfirmAlertType::Double, int32_t titleTextFont = 20,
                       float bgHeight = 160,
                       engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter,
                       bool needCache = false, bool isNeedClose = false, Util::NoneParamFunction close = {});
  // Shows a request without close button and completes with true (confirm), false (cancel) or
  // nullopt when the request leaves the screen otherwise (replaced, withdrawn, dialog gone).
  engine::Task<std::optional<bool>> ShowWithTextAsync(
      std::string title = "Tips", std::string content = "", std::string confirmText = "YES",
      std::string cancelText = "NO", ConfirmAlertType type = ConfirmAlertType::Double, int32_t titleTextFont = 20,
      float bgHeight = 160, engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter,
      bool needCache = false);
  // Hides the dialog when `id` is the shown request's id, then shows the next queued request.
  void Close(int32_t id);
  // The built-in word `normalText` until the language texts are ready; then its language text
  // when the caller kept the default word, else `showText` unchanged.
  std::string GetI18NText(const std::string& normalText, const std::string& showText) const;
  void ConfirmButtonOnClick();
  void CancelButtonOnClick();
  void CloseButtonOnClick();
  // Shows the oldest queued request, if any.
  void CheckShowNexTip();
  // True while the dialog is on screen.
  bool IsShown() const;

  void OnDisable() override;
  void OnDestroy() override;

 private:
  int32_t Show(ShowInfoData data, bool needCache, bool isNeedClose);
  void Defer(ShowInfoData data);
  // Ends the shown request without an answer (its `dropped` runs).
  void DropShown();
  void Bind();

  Util::NoneParamFunction dropped_;
};

}  // namespace quorin
