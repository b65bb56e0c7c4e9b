// The personal info step of the player creation: nickname, birthday (day, month, year),
// height, weight, country and sex, kept within the profile bounds while edited. As a data page
// of the creation page it writes its part of the profile object and says whether it is
// complete and correct.
//
//   info->nickNameInput->SetText("Ann_L"); info->targetToggles[0]->SetIsOn(true);
//   nlohmann::ordered_json part; info->GenerateData(part);
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "shell/MessageHub.h"
#include "shell/UserInfo.h"

namespace quorin {

// The contract of a profile step of the player creation.
class JsonDataInterface {
 public:
  virtual ~JsonDataInterface() = default;
  // Writes the step's members into the open object `writer`.
  virtual void GenerateData(nlohmann::ordered_json& writer) = 0;
  virtual bool IsInfoCompleted() = 0;
  virtual bool IsInfoCorrect() = 0;
};

class PersonalInfoUI : public engine::Component, public JsonDataInterface {
 public:
  // The chosen sex index (1 male, 0 female; -1 none yet).
  static inline int sex = -1;
  // The showroom riders of the home scene (unset: skipped): dress them, follow the chosen one.
  struct Hooks {
    std::function<void(const std::map<std::string, sync_messages::UserEquipmentInfo>& woman,
                       const std::map<std::string, sync_messages::UserEquipmentInfo>& man)>
        dressShowroom;
    std::function<void(int sex)> showShowroomRider;
  };
  static inline Hooks hooks;

  static PersonalInfoUI* Build(engine::GameObject* parent);

  engine::ui::InputField *nickNameInput = nullptr, *dayInput = nullptr, *monthInput = nullptr,
                         *yearInput = nullptr, *heightInput = nullptr, *weightInput = nullptr;
  engine::ui::ToggleGroup* toggleGroup = nullptr;
  std::vector<engine::ui::Toggle*> targetToggles;
  engine::ui::Dropdown* countryDropDown = nullptr;
  engine::GameObject* countryArrow = nullptr;
  std::map<std::string, sync_messages::UserEquipmentInfo> manEquip, womanEquip;
  SubscriptionToken updataUI;
  std::string countryShortName;

  // The server's default nickname form: eleven digits (after "qx").
  static bool IsNumeric(const std::string& text);

  void GenerateData(nlohmann::ordered_json& writer) override;
  bool IsInfoCompleted() override;
  bool IsInfoCorrect() override;

  void Start() override;
  void OnDestroy() override;

  // The end-of-editing rules (today's date from `today`, year-month-day).
  void OnYearEnd();
  void OnMonthEnd();
  void OnDayEnd();
  static inline std::function<sync_messages::Birthday()> today;

 private:
  void ApplySex();
  bool started_ = false;
};

}  // namespace quorin
