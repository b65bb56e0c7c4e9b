/*
 * Serves confirm requests one at a time on a single reused dialog. New, replayed and queued
 * requests alike go through Show, which puts them off, queues them in popData or gives them the
 * screen. A click hides the dialog, runs its callback and then brings up the next queued request.
 * The member dropped_ holds the "ended without an answer" notice of the request on screen; hiding
 * the dialog fires it through OnDisable, so the button handlers take it out first.
 */
#include "foundation/InfoConfirmAlert.h"

#include <memory>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilHooks.h"

namespace quorin {
namespace {

// Asked on every Show, so a replay that comes while the loading scene is still up is put off
// again.
bool LoadingSceneUp() { return engine::SceneManager::ActiveScene().buildIndex() == kLoadingSceneBuildIndex; }

}  // namespace

InfoConfirmAlert* InfoConfirmAlert::Create(engine::GameObject* parent, const std::string& name, bool scrollingBody) {
  using namespace DialogKit;
  auto* panel = MakePanel(parent, name);
  auto* a = panel->AddComponent<InfoConfirmAlert>();
  // The question stands over a dimmed screen on a card of its own; the dimmed screen takes every
  // tap beside the card, so nothing under the dialog answers while it shows.
  auto* dimmer = MakeImage(panel, "Dimmer", {0, 0}, {0, 0}, {0, 0, 0, 0.55f});
  // The image is made with size 0 by 0 and gets its extent from the stretch.
  engine::ui::RectTransform::Of(dimmer->gameObject())->SetStretch();
  engine::ui::RectTransform::Of(dimmer->gameObject())->overlay = true;
  a->Bg = MakeImage(panel, "Bg", {0, 0}, {420, 160}, {0.1f, 0.1f, 0.12f, 1});
  DialogKit::AddEdge(a->Bg);
  a->titleText = MakeText(panel, "titleText", {0, 55}, {360, 30}, "Tips", 20);
  if (scrollingBody) {
    auto* view = MakeRect(panel, "scrollRect", {0, 10}, {380, 60});
    // The content is 200 high in a view of 60, which leaves 140 units to scroll.
    auto* content = MakeRect(view, "content", {0, 0}, {380, 200});
    a->scrollRect = view->AddComponent<engine::ui::ScrollRect>();
    a->scrollRect->content = engine::ui::RectTransform::Of(content);
    a->scrollRect->horizontal = false;
    a->contentText = MakeText(content, "contentText", {0, 0}, {380, 200}, "", 16);
  } else {
    a->contentText = MakeText(panel, "contentText", {0, 10}, {380, 60}, "", 16);
  }
  a->closeBtn = MakeButton(panel, "closeBtn", {190, 60}, {28, 28}, "X").first;
  std::tie(a->cancelBtn, a->cancelText) = MakeButton(panel, "cancelBtn", {-90, -50}, {150, 36}, "NO");
  std::tie(a->confirmBtn, a->confirmText) = MakeButton(panel, "confirmBtn", {90, -50}, {150, 36}, "YES");
  a->Bind();
  return a;
}

// Needs the three buttons in place, so Create calls it last. The listeners may hold a bare this,
// since the buttons are children of the object that carries this component.
void InfoConfirmAlert::Bind() {
  confirmBtn->onClick.AddListener([this] { ConfirmButtonOnClick(); });
  cancelBtn->onClick.AddListener([this] { CancelButtonOnClick(); });
  closeBtn->onClick.AddListener([this] { CloseButtonOnClick(); });
}

int32_t InfoConfirmAlert::ShowWithText(const std::string& title, const std::string& content,
                                       Util::NoneParamFunction success, Util::NoneParamFunction fail,
                                       const std::string& confirmText, const std::string& cancelText,
                                       ConfirmAlertType type, int32_t titleTextFont, float bgHeight,
                                       engine::ui::TextAnchor alignment, bool needCache, bool isNeedClose,
                                       Util::NoneParamFunction close) {
  // The values follow the field order of ShowInfoData, where close stands before the button words
  // although it is the last parameter here. The empty last field means that a caller using
  // callbacks gets no notice when the request is replaced.
  ShowInfoData data{title,      content,       std::move(success), std::move(fail), std::move(close),
                    confirmText, cancelText,   type,               titleTextFont,   bgHeight,
                    alignment,  {}};
  return Show(std::move(data), needCache, isNeedClose);
}

int32_t InfoConfirmAlert::Show(ShowInfoData data, bool needCache, bool isNeedClose) {
  // The close button follows every request, also one that waits (it then changes the
  // dialog now on screen).
  engine::SetActiveFast(closeBtn->gameObject(), isNeedClose);
  if (LoadingSceneUp()) {
    Defer(std::move(data));
    return 0;
  }
  // needCache matters just while something is on screen; with the dialog hidden the request is
  // shown at once.
  if (IsShown() && needCache) {
    engine::Log::Info("有在显示的界面，加到缓存里面");
    popData.push_back(std::move(data));
    return 0;
  }
  // Must run before dropped_ is overwritten below. The dialog stays active during a replacement,
  // so OnDisable does not step in, and an awaited request that lost its notice would wait forever.
  DropShown();
  // A request kept in the queue or for after the loading scene reads in today's words (the
  // tables may have come or the language changed meanwhile).
  for (auto* text : {&data.title, &data.content, &data.confirmText, &data.cancelText})
    *text = engine::texts::Current(*text);
  titleText->fontSize = data.titleTextFont;
  contentText->SetText(data.content);
  // An empty body is logged and the dialog still opens.
  if (data.content.empty()) engine::Log::Info("没内容弹啥弹窗！！！！！！！！！！！！！！！！");
  contentText->alignment = data.alignment;
  gameObject()->SetActive(true);
  success = std::move(data.success);
  fail = std::move(data.fail);
  close = std::move(data.close);
  dropped_ = std::move(data.dropped);
  engine::SetActiveFast(cancelBtn->gameObject(), data.alertType == ConfirmAlertType::Double);
  // Until the language texts are ready the built-in word wins, so "JA" reads "YES" at first.
  confirmText->SetText(GetI18NText("YES", data.confirmText));
  cancelText->SetText(GetI18NText("NO", data.cancelText));
  titleText->SetText(GetI18NText("Tips", data.title));
  engine::ui::RectTransform::Of(Bg->gameObject())->SetHeight(data.bgHeight);
  // Ids are given out on reaching the screen, not on asking, so a queued request takes its number
  // when its turn comes. After 25534, 25535 % 25535 gives 0.
  dialogID = (dialogID + 1) % 25535;
  if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1);
  return dialogID;
}

// Each try that still finds the loading scene lands here again, which makes a loop of 0.5 s steps:
// a scene that goes 1.2 s after the request lets it appear at about 1.5 s. The close callback is
// left out, as the replay has no close button. The replay does not queue, so it replaces whatever
// is on screen by then.
void InfoConfirmAlert::Defer(ShowInfoData data) {
  // Replayed with the default layout, no queueing and no close button.
  ShowInfoData replay{std::move(data.title), std::move(data.content), std::move(data.success), std::move(data.fail),
                      {},                    std::move(data.confirmText), std::move(data.cancelText), data.alertType,
                      20,                    160, engine::ui::TextAnchor::MiddleCenter, std::move(data.dropped)};
  // A weak handle, because the dialog may be destroyed during the wait. In that case neither
  // success nor fail runs, just the dropped notice, so an awaiting caller still completes.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  Util::DelayExecuteWithSecond(0.5f, [self, replay = std::move(replay)]() mutable {
    auto go = self.lock();
    auto* alert = go && !go->destroyed() ? go->GetComponent<InfoConfirmAlert>() : nullptr;
    if (!alert) {
      if (replay.dropped) replay.dropped();
      return;
    }
    alert->Show(std::move(replay), false, false);
  });
}

engine::Task<std::optional<bool>> InfoConfirmAlert::ShowWithTextAsync(std::string title, std::string content,
                                                                      std::string confirmText, std::string cancelText,
                                                                      ConfirmAlertType type, int32_t titleTextFont,
                                                                      float bgHeight, engine::ui::TextAnchor alignment,
                                                                      bool needCache) {
  // Shared by the three callbacks and the waiting coroutine, so it lives as long as the last of
  // them. clicked means "finished" and is set on a drop too; result tells the cases apart.
  struct Answer {
    bool clicked = false;
    std::optional<bool> result;
  };
  auto answer = std::make_shared<Answer>();
  ShowInfoData data{std::move(title),
                    std::move(content),
                    [answer] { answer->result = true, answer->clicked = true; },
                    [answer] { answer->result = false, answer->clicked = true; },
                    {},
                    std::move(confirmText),
                    std::move(cancelText),
                    type,
                    titleTextFont,
                    bgHeight,
                    alignment,
                    [answer] {
                      // A notice that comes after a click must not wipe the answer already given.
                      if (!answer->clicked) answer->result.reset(), answer->clicked = true;
                    }};
  Show(std::move(data), needCache, false);
  engine::WaitUntil clicked([answer] { return answer->clicked; });  // named: see AsyncDialog::Show
  // From here on the coroutine uses just the shared answer, not the dialog, so it can finish after
  // the dialog is destroyed.
  co_await clicked;
  co_return answer->result;
}

void InfoConfirmAlert::Close(int32_t id) {
  // A stale id is ignored: Close(3) does nothing once request 4 is on screen.
  if (id != dialogID || !IsShown()) return;
  gameObject()->SetActive(false);  // OnDisable drops the request's answer
  CheckShowNexTip();
}

std::string InfoConfirmAlert::GetI18NText(const std::string& normalText, const std::string& showText) const {
  return Util::GetI18NText(normalText, showText);
}

// The callback is copied because it may open another request, which overwrites success while the
// callback runs. dropped_ is cleared before hiding; otherwise OnDisable would report a confirmed
// request as dropped too. Hiding comes before the callback, so a request made inside it finds the
// dialog free.
void InfoConfirmAlert::ConfirmButtonOnClick() {
  auto cb = success;
  dropped_ = nullptr;
  gameObject()->SetActive(false);
  if (cb) cb();
  CheckShowNexTip();
}

void InfoConfirmAlert::CancelButtonOnClick() {
  auto cb = fail;
  dropped_ = nullptr;
  gameObject()->SetActive(false);
  if (cb) cb();
  CheckShowNexTip();
}

void InfoConfirmAlert::CloseButtonOnClick() {
  auto cb = close;
  // Taken out before hiding so that OnDisable finds nothing, and the notice runs once, after the
  // close callback.
  auto drop = std::exchange(dropped_, nullptr);
  gameObject()->SetActive(false);
  if (cb) cb();
  if (drop) drop();
  // The cross ends the request like the other buttons do: the next queued one follows.
  CheckShowNexTip();
}

void InfoConfirmAlert::CheckShowNexTip() {
  if (popData.empty()) return;
  // Taken off the queue before Show, so the entry cannot come up twice. needCache is false because
  // this request has already had its wait.
  ShowInfoData next = std::move(popData.front());
  popData.pop_front();
  next.close = nullptr;
  Show(std::move(next), false, false);
}

bool InfoConfirmAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

void InfoConfirmAlert::DropShown() {
  // The exchange empties the member before the call, so a nested or later DropShown does not run
  // the same notice again.
  if (auto drop = std::exchange(dropped_, nullptr)) drop();
}

void InfoConfirmAlert::OnDisable() { DropShown(); }

// Queued requests have not reached dropped_, so their notices are run from the queue; without this
// a coroutine waiting on one would not complete. DropShown does nothing if hiding has already
// fired the notice.
void InfoConfirmAlert::OnDestroy() {
  DropShown();
  for (auto& queued : popData)
    if (queued.dropped) queued.dropped();
  popData.clear();
}

}  // namespace quorin
