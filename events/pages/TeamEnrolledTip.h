// The tip after a team enrolment: says that the team was created or joined and offers to copy
// the team's invitation, which friends paste into the app to join. Also builds the invitation
// text that the event page and the team panel copy.
//
//   TeamEnrolledTip::instance->ShowTip("Alpha", 0, "123", 1);   // "createdteamip"
//   TeamEnrolledTip::instance->copyBtn->Click();                 // invitation on the clipboard
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

// The team invitation: the "matchTeamInvite" format with the team name, the room-code text
// followed by `code`, and the kind (0 an event, 1 a series).
std::string TeamInviteText(const std::string& teamName, const std::string& code, int kind);
// Registers `text` as the rider's own copy, puts it on the clipboard, logs the click and shows
// the copied toast.
void CopyTeamInvite(const std::string& text);

class TeamEnrolledTip : public engine::Component {
 public:
  static inline TeamEnrolledTip* instance = nullptr;

  engine::ui::Button *closeBtn = nullptr, *copyBtn = nullptr;
  std::string copyString;
  engine::ui::Text* tipText = nullptr;

  // Builds the hidden tip under `parent` (the root's object).
  static TeamEnrolledTip* Build(engine::GameObject* parent);
  void OnDestroy() override;

  // Shows the tip for team `tn`; `joinOrCreate` 1 created, else joined.
  void ShowTip(const std::string& tn, int mType, const std::string& code, int joinOrCreate);
  void CopyTip();
  void CloseTip();
};

}  // namespace quorin
