/*
 * Gives the history pages one thin layer over the home kit's widget builders, the language texts,
 * and the root controller's alerts and hub. The builders pass straight on to HomeKit. Toast,
 * Confirm and Hub look up GameController::manager anew on each call, so they can be called before
 * a root exists: the first two then only log, and Hub gives nullptr.
 */
#include "results/history/HistoryKit.h"

#include <charconv>
#include <cstdio>

#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin::HistoryKit {

// std::to_chars ignores the locale, so 2.5 with one decimal gives "2.5" under a comma locale too.
// When 64 characters do not suffice it reports an error, and snprintf writes what fits.
std::string Fixed(double v, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
  }
  // to_chars writes no terminating zero, so the end of the text has to come from r.ptr.
  return std::string(buf, r.ptr);
}

engine::GameObject* Group(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                          engine::Vector2 size) {
  return HomeKit::MakeRect(parent, name, pos, size);
}

engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                        engine::Vector2 size) {
  return HomeKit::MakeText(parent, name, pos, size);
}

engine::ui::Image* Picture(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size) {
  return HomeKit::MakeImage(parent, name, pos, size);
}

engine::ui::Image* PageGround(engine::GameObject* parent) {
  engine::ui::Image* bg = Picture(parent, "bg", {0, 0}, {1920, 1080});
  bg->color = kPageGround;
  bg->raycastTarget = true;
  return bg;
}

engine::ui::Button* Press(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                          engine::Vector2 size, const std::string& label) {
  return HomeKit::MakeButton(parent, name, pos, size, label);
}

void Show(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
// Switches the whole object the component sits on, not just the component; null is ignored.
void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

std::string Text(const std::string& key) { return I18N::GetText(key); }

std::string TextOr(const std::string& key, const std::string& words) {
  std::string t = I18N::GetText(key);
  return t.empty() ? words : t;
}

void Toast(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(text);
  else
    engine::Log::Info("[History] ", text);
}

void Confirm(const std::string& title, const std::string& content, const std::string& ok,
             const std::string& cancel, std::function<void()> yes, std::function<void()> no,
             bool single) {
  auto* gc = GameController::manager;
  // Without a dialog neither `yes` nor `no` is called, so a caller must not count on an answer.
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[History] no dialog for: ", content);
    return;
  }
  gc->infoConfirmAlert->ShowWithText(title, content, std::move(yes), std::move(no), ok, cancel,
                                     single ? ConfirmAlertType::Single : ConfirmAlertType::Double);
}

// The pointer leads into the manager itself, so ask again rather than keep it.
MessageHub* Hub() {
  return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr;
}

}  // namespace quorin::HistoryKit
