// The team enrolment dialog of organiser events and series: the rider names a team and either
// creates it or joins it. The dialog posts the team enrolment itself, or hands the name to its
// completion (the organiser's series form). After a successful enrolment the enrolled tip offers
// the team's invitation.
//
//   TeamEnrollPanel::instance->Show(0, true, true, {});   // an organiser event, create allowed
//   panel->inputName->SetText("Alpha");
//   panel->btnCreate->Click();                            // POST /api/v1/blue/enroll
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace quorin {

class TeamEnrollPanel : public engine::Component {
 public:
  static inline TeamEnrollPanel* instance = nullptr;
  static constexpr size_t kMaxNameUnits = 20;

  // What the dialog reaches outside the events (the app installs the series side).
  struct Hooks {
    // The id of the series selected on the series pages (0 when none).
    std::function<int64_t()> selectedSeriesId;
    // Opens the event page on event `eid` once its record was read again.
    std::function<void(int eid)> openEventPage;
  };
  static inline Hooks hooks;

  engine::ui::Button *btnEnroll = nullptr, *btnCreate = nullptr, *btnClose = nullptr;
  engine::ui::InputField* inputName = nullptr;
  bool isEnrollSelf = true;
  engine::ui::Text* tipTxt = nullptr;
  std::function<void()> enrollBack;
  int inMatchType = 0;

  // Builds the hidden dialog under `parent` (the root's object).
  static TeamEnrollPanel* Build(engine::GameObject* parent);
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Shows the dialog for an event (0) or a series, pre-filled with the root's team name.
  void Show(int matchType, bool canShowCreate, bool enrollSelf, std::function<void()> callback);
  void OnEnroll() { JoinOrCreate(2); }
  void OnCreate() { JoinOrCreate(1); }
  void OnClose();
  // Posts the team enrolment (1 create, 2 join); completes even when the dialog is hidden.
  void EnrollMatch(const std::string& omid, const std::string& eid, const std::string& teamName,
                   int joinOrCreate);

  // Why a typed name cannot be sent ("" when it can); `name` gets the trimmed name.
  static std::string NameProblem(const std::string& typed, std::string* name);
  // The fixed text of a refusal code 450..455 ("" for other codes).
  static std::string RefusalText(int64_t code);
  // Number of UTF-16 units of UTF-8 text.
  static size_t Utf16Units(const std::string& text);

 private:
  void JoinOrCreate(int joinOrCreate);
};

}  // namespace quorin
