// Clipboard invite codes: when the app comes back to the foreground on the home scene (or the
// home page asks), the clipboard is read; a room invitation (room code, optional password) is
// identified by the server and handed to the room or rower-room manager, a team invitation
// opens the event or series the team rides. A handled invitation empties the clipboard, so each
// is acted on once. Neither the clipboard text nor a room password is ever logged.
//
//   auto* scb = GameController::manager->Get<SystemCopyBuffer>();
//   scb->AddMyCode(copiedText);     // the rider's own invitation is ignored when read back
//   scb->CopyBuffer();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"

namespace quorin {

enum class RoomJoinType : int { Hall = 0, Code = 1, HomePage = 2, Password = 3 };

// Asks the series page to open the series with this id.
struct JumpToSeriesDetailListUI : HubMessage {
  int seriesId = 0;
};

class SystemCopyBuffer : public RootManager {
 public:
  static constexpr int kSlot = 57;
  // not shown: the marker a team invitation's text holds in every language
  static constexpr const char* kTeamMarker = "团体参赛";

  // What the owners of rooms, rower rooms, events and team panels fill.
  struct Hooks {
    // A date-riding room was identified (reply types 11 and 16).
    std::function<void(RoomJoinType, const std::string& code, const std::string& password, const nlohmann::json& data)>
        roomCheckCode;
    // A rower room was identified (reply type 15).
    std::function<void(RoomJoinType, const std::string& code, const std::string& password, const nlohmann::json& data)>
        rowerRoomCheckCode;
    // Opens the event with this id for a team enrolment (its detail page, then the panel).
    std::function<void(int eventId)> openTeamEvent;
  };
  static inline Hooks hooks;

  // Invitation texts this rider copied; reading one of them back is ignored.
  std::vector<std::string> myCodes;
  // The new-user device guide is showing; clipboard texts are ignored meanwhile.
  bool isShowGuideUI = false;

  // Adds `text` to myCodes unless already there.
  void AddMyCode(const std::string& text);
  // `text` is one of myCodes (whole text).
  bool IsMyCode(const std::string& text) const;
  // Reads the clipboard and handles an invitation on it.
  void CopyBuffer();
  // Handles a team invitation; true when `text` was one (handled or refused).
  bool CheckOtherCode(const std::string& text);
  // The text between the first `start` in `source` and the first `end` after it; "" when either
  // is missing (or empty).
  static std::string SubstringSingle(const std::string& source, const std::string& start, const std::string& end);
  // Asks the server what the room code names and hands it on; started, not awaited.
  void CheckCode(RoomJoinType joinType, const std::string& code, const std::string& password);
  // The request itself, awaitable (tests and callers that wait).
  static engine::Task<void> CheckCodeTask(RoomJoinType joinType, std::string code, std::string password);
};

}  // namespace quorin
