// The appearance panels of the showroom: `AppearanceUI` chooses the skin colour (as a settings
// tab it saves {"skin"} to the profile; on the create-player page it only writes "skin"), and
// `AppearanceBikeUI` chooses the skin colour and one of three basic bikes for a new rider. Both
// recolour the showroom riders' skin materials at once when the choice changes.
//
//   auto* tab = AppearanceUI::Build(parent, AppearanceUI::AppearanceUseSceneType::Setting);
//   if (tab->IsAnythingChanged()) tab->SaveSettings([] { Close(); });
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/pages/PersonalInfoUI.h"
#include "engine/GameObject.h"
#include "foundation/widgets/ChoiceItems.h"
#include "home/previews/IndexPlayer.h"
#include "settings/SettingInterface.h"

namespace quorin {

// Links to the showroom and the profile; the defaults use the home page's figure and the
// account layer.
struct AppearanceHooks {
  // Dresses the showroom rider from the profile (equipment, then the outfit hidden).
  std::function<void(const sync_messages::UserInfo&)> dressShowroom;
  // Puts a basic bike (id, model id) on the showroom rider of `sex` (0 female, 1 male).
  std::function<void(int sex, const std::string& eid, const std::string& rid)> putBike;
  // Posts a profile update body; `success` after the reply was taken, `fail` with its code.
  std::function<void(std::string body, std::function<void()> success, std::function<void(int)> fail)> sendAttr;
};

class AppearanceUI : public engine::Component, public JsonDataInterface, public SettingInterface {
 public:
  enum class AppearanceUseSceneType { CreatePlayer = 0, Setting = 1 };
  static inline AppearanceHooks hooks;

  AppearanceUseSceneType sceneType = AppearanceUseSceneType::Setting;
  std::vector<MultipleChoiceItem*> colorItemList;
  std::vector<PlayerMaterial*> femaleMaterial, maleMaterial;
  MultipleChoiceItem* prevItem = nullptr;
  MultipleChoiceItemManager colorItemManager;

  static AppearanceUI* Build(engine::GameObject* parent, AppearanceUseSceneType type);

  void Start() override;
  void OnEnable() override;
  void Update() override;

  // The selected colour index (-1: none).
  int Selected() const;
  void Select(int index);

  void GenerateData(nlohmann::ordered_json& writer) override;
  bool IsInfoCompleted() override { return true; }
  bool IsInfoCorrect() override { return true; }

  void SaveSettings(std::function<void()> succeed) override;
  bool IsAnythingChanged() override;
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override;

 private:
  void Recolour();
  bool started_ = false;
};

class AppearanceBikeUI : public engine::Component, public JsonDataInterface {
 public:
  static inline const std::array<std::string, 3> eidsMan = {"E10001", "E10002", "E10003"};
  static inline const std::array<std::string, 3> eidsWoman = {"E10011", "E10012", "E10013"};
  // The model resource id of a basic bike; "" for another id.
  static std::string ModelOf(const std::string& eid);

  std::vector<PlayerMultiChoiceItem*> bikeSelectItems;
  PlayerMultiChoiceItemManager* bikeItemsManager = nullptr;
  PlayerMultiChoiceItem* prevBikeItem = nullptr;
  std::vector<MultipleChoiceItem*> colorSelectItems;
  MultipleChoiceItemManager colorItemManager;
  MultipleChoiceItem* prevColorItem = nullptr;
  std::vector<PlayerMaterial*> femaleMaterial, maleMaterial;

  static AppearanceBikeUI* Build(engine::GameObject* parent);
  void Start() override;
  void Update() override;

  void GenerateData(nlohmann::ordered_json& writer) override;
  bool IsInfoCompleted() override { return true; }
  bool IsInfoCorrect() override { return true; }

 private:
  bool started_ = false;
};

}  // namespace quorin
