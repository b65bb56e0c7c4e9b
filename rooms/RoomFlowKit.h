// What the online and the rower rooms' join flows share: a message published on the game's
// hub, a text's "{0}" and "{1}" filled in, the flows' question dialog (one or two buttons;
// without a dialog the text is logged under the flow's tag), and the close of a ride room
// entered after its entry had ended.
//
//   roomflow::Publish<RoomHallStatusClose>();
//   roomflow::Dialog("[Room]", roomflow::Fill(Tr("RoomJoinTip"), name, ""), yes, true, "OK");
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin::roomflow {

template <typename T>
void Publish() {
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(T{});
}

// `format` with its first "{0}" replaced by `a` and its first "{1}" by `b`.
inline std::string Fill(std::string format, const std::string& a, const std::string& b) {
  auto put = [&format](const std::string& marker, const std::string& value) {
    if (auto p = format.find(marker); p != std::string::npos) format.replace(p, marker.size(), value);
  };
  put("{0}", a);
  put("{1}", b);
  return format;
}

inline void Dialog(const char* tag, const std::string& text, std::function<void()> yes, bool twoButtons,
                   const std::string& confirm) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning(tag, " no dialog for: ", text);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", text, std::move(yes), {}, confirm, Tr("NO"),
                                     twoButtons ? ConfirmAlertType::Double : ConfirmAlertType::Single, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter, false, false);
}

// The ride room answered its entry after the entry had ended (its guard ran out, or the rider
// left the room): the connection it opened has no ride behind it. It is closed once the
// session has finished its own hand-over (it arms its reconnect after this answer), so that
// nothing brings it back.
inline void CloseLateEntry(const char* tag) {
  engine::Log::Warning(tag, " the ride room answered after the entry had ended; closing it");
  engine::MainLoop::Post([] {
    if (NetworkController::manager) NetworkController::manager->DisConnect();
  });
}

}  // namespace quorin::roomflow
