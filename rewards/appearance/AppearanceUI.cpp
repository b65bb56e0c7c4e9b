/*
 * Lets the rider choose a skin colour, alone (AppearanceUI) or together with a basic bike
 * (AppearanceBikeUI), and previews the choice on the home figures. Start connects the items to a
 * choice manager and makes a first choice; after that Update compares the manager's selectItem
 * with the last one seen and tints the materials or changes the bike when it differs. The item's
 * position in its list is the value that is previewed and written out by GenerateData, so the
 * order of items must match the colour and equipment lists.
 */
#include "rewards/appearance/AppearanceUI.h"

#include "account/api/AccountApi.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilTables.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

sync_messages::UserInfo* Rider() { return GameController::manager ? &GameController::manager->userInfo : nullptr; }

// An index past the end falls back to the last figure, so with a single figure both 0 and 1 return
// it. The result is null when there are no figures or the figure has no style component.
MBikeStyle* FigureStyle(size_t i) {
  IndexPlayer* p = IndexPlayer::manager;
  if (!p || p->normalBikeWhole.empty()) return nullptr;
  engine::GameObject* figure = p->normalBikeWhole[std::min(i, p->normalBikeWhole.size() - 1)];
  return figure ? figure->GetComponent<MBikeStyle>() : nullptr;
}

// Sex 0 is dressed on figure 0, any other value on figure 1. A hook, when set, takes over the
// whole step.
void DressShowroom(const sync_messages::UserInfo& u) {
  if (AppearanceUI::hooks.dressShowroom) return AppearanceUI::hooks.dressShowroom(u);
  if (auto* style = FigureStyle(u.sex == 0 ? 0 : 1)) {
    style->ChangeSingleEquip(u);
    style->ChangeFashionEquip(u, false);
  }
}

void PutBike(int sex, const std::string& eid, const std::string& rid) {
  if (AppearanceUI::hooks.putBike) return AppearanceUI::hooks.putBike(sex, eid, rid);
  if (auto* style = FigureStyle(static_cast<size_t>(sex))) style->ChangeSingleEquip(eid, rid, "bicycle");
}

// Tints every material of both sets with colour `index`.
void Tint(const std::vector<PlayerMaterial*>& female, const std::vector<PlayerMaterial*>& male, int index) {
  // An index outside the colour list, such as the -1 of "nothing chosen", leaves the materials as
  // they are.
  if (index < 0 || static_cast<size_t>(index) >= Util::skinColorsList.size()) return;
  engine::Color c = Util::GetColorFromString(Util::skinColorsList[static_cast<size_t>(index)]);
  for (const auto* set : {&female, &male})
    for (auto* m : *set)
      if (m) m->SetColor("_Color", c);
}

// The panel's materials, or the home figure's when the panel has none of its own.
void DefaultMaterials(std::vector<PlayerMaterial*>& female, std::vector<PlayerMaterial*>& male) {
  // One filled set is enough to keep the panel's own materials. Otherwise the lists take the home
  // figure's material pointers, so a tint shows on that figure directly.
  if (!female.empty() || !male.empty() || !IndexPlayer::manager) return;
  female = IndexPlayer::manager->femaleMaterial;
  male = IndexPlayer::manager->maleMaterial;
}

// The chosen look of a choice: its own face of `inner` size inside a frame of the accent, in
// place of the plain face (the two take turns; hidden until the choice is made).
engine::ui::Image* ChosenLook(engine::GameObject* item, engine::Vector2 outer, engine::Vector2 inner, engine::Color face) {
  auto* frame = DialogKit::MakeImage(item, "selectImage", {0, 0}, outer, {1, 0.6f, 0.1f, 1});
  DialogKit::MakeImage(frame->gameObject(), "face", {0, 0}, inner, face);
  frame->gameObject()->SetActive(false);
  return frame;
}

// Makes one item per entry of the colour list, 100 apart from x = -250, so the sixth sits at 250.
// An item's position is therefore also its colour index, which Tint relies on.
std::vector<MultipleChoiceItem*> ColourItems(engine::GameObject* parent) {
  std::vector<MultipleChoiceItem*> items;
  for (size_t i = 0; i < Util::skinColorsList.size(); ++i) {
    auto* go = DialogKit::MakeRect(parent, "Color" + std::to_string(i), {-250.0f + 100 * i, 0}, {80, 80});
    auto* item = go->AddComponent<MultipleChoiceItem>();
    const engine::Color colour = Util::GetColorFromString(Util::skinColorsList[i]);
    item->normalImage = DialogKit::MakeImage(go, "normalImage", {0, 0}, {80, 80}, colour);
    // The 96 frame around the 80 face leaves a border of 8 on each side.
    item->selectImage = ChosenLook(go, {96, 96}, {80, 80}, colour);
    items.push_back(item);
  }
  return items;
}

}  // namespace

// --- skin colour -----------------------------------------------------------------------------------

AppearanceUI* AppearanceUI::Build(engine::GameObject* parent, AppearanceUseSceneType type) {
  auto* go = DialogKit::MakeRect(parent, "AppearanceUI", {0, -300}, {700, 120});
  auto* ui = go->AddComponent<AppearanceUI>();
  ui->sceneType = type;
  ui->colorItemList = ColourItems(go);
  return ui;
}

int AppearanceUI::Selected() const {
  for (size_t i = 0; i < colorItemList.size(); ++i)
    if (colorItemManager.selectItem == colorItemList[i]) return static_cast<int>(i);
  return -1;
}

void AppearanceUI::Select(int index) {
  // An index outside the list, for example from a stored skin that has no item, falls back to the
  // first colour.
  if (index < 0 || static_cast<size_t>(index) >= colorItemList.size()) index = 0;
  if (!colorItemList.empty()) colorItemManager.SetSelectItem(colorItemList[static_cast<size_t>(index)]);
}

void AppearanceUI::Start() {
  // OnEnable does nothing until this is set, because the items have no manager yet; Start calls it
  // itself at the end.
  started_ = true;
  DefaultMaterials(femaleMaterial, maleMaterial);
  auto* u = Rider();
  if (sceneType == AppearanceUseSceneType::Setting) {
    if (IndexPlayer* p = IndexPlayer::manager) {
      // With two or more figures, only the one whose index equals the rider's sex is shown, and
      // none when there is no rider.
      size_t n = std::min(p->normalBikeWhole.size(), p->bikeTransList.size());
      // One figure may stand for both sexes; it stays shown then.
      if (n > 1)
        for (size_t i = 0; i < n; ++i)
          if (p->normalBikeWhole[i]) p->normalBikeWhole[i]->SetActive(u && static_cast<int>(i) == u->sex);
      p->ChangeRowerRole();
    }
  }
  // The items get their manager and index before the first Select below, so that the choice is
  // made on connected items.
  for (size_t i = 0; i < colorItemList.size(); ++i) colorItemList[i]->SetManager(&colorItemManager, static_cast<int>(i));
  // The settings scene starts from the rider's stored skin; other scenes start from the
  // controller's default colour, or 3 without a controller.
  if (sceneType == AppearanceUseSceneType::Setting) Select(u ? static_cast<int>(u->skin) : 0);
  else Select(GameController::manager ? GameController::manager->defineSkinColor : 3);
  OnEnable();
}

void AppearanceUI::OnEnable() {
  if (!started_ || sceneType != AppearanceUseSceneType::Setting) return;
  auto* u = Rider();
  if (!u) return;
  // Opening the settings again returns to the stored skin, so a colour tried earlier but not saved
  // is dropped.
  Select(static_cast<int>(u->skin));
  DressShowroom(*u);
}

void AppearanceUI::Update() {
  if (colorItemManager.selectItem == prevItem) return;
  prevItem = colorItemManager.selectItem;
  Recolour();
}

void AppearanceUI::Recolour() { Tint(femaleMaterial, maleMaterial, Selected()); }

void AppearanceUI::GenerateData(nlohmann::ordered_json& writer) { writer["skin"] = Selected(); }

bool AppearanceUI::IsAnythingChanged() {
  auto* u = Rider();
  // Without a rider there is nothing to compare with, and the answer is false.
  return u && Selected() != static_cast<int>(u->skin);
}

void AppearanceUI::RecoveryData() {
  auto* u = Rider();
  Select(u ? static_cast<int>(u->skin) : 0);
  // The choice is marked as seen and painted here, so the old colour is back at once and the next
  // Update does not paint it again.
  prevItem = colorItemManager.selectItem;
  Recolour();
}

void AppearanceUI::SaveSettings(std::function<void()> succeed) {
  nlohmann::ordered_json body;
  body["skin"] = Selected();
  auto fail = [](int code) { engine::Log::Warning("[Appearance] skin not saved: ", code); };
  // The hook returns from the function, so succeed is moved into only one of the two calls. The
  // rider's stored skin is not changed here, and a failure is only logged.
  if (hooks.sendAttr) return hooks.sendAttr(body.dump(), std::move(succeed), fail);
  AccountApi::SendAttrInfo(body.dump(), std::move(succeed), fail);
}

// --- skin colour and basic bike --------------------------------------------------------------------

std::string AppearanceBikeUI::ModelOf(const std::string& eid) {
  static const std::pair<const char*, const char*> table[] = {
      {"E10001", "RM_B_BASIC01"}, {"E10002", "RM_B_BASIC02"}, {"E10003", "RM_B_BASIC03"},
      {"E10011", "RF_B_BASIC01"}, {"E10012", "RF_B_BASIC02"}, {"E10013", "RF_B_BASIC03"},
  };
  // Matches the whole id: "E10002" gives "RM_B_BASIC02", and an unknown id gives an empty string.
  for (auto [id, rid] : table)
    if (eid == id) return rid;
  return "";
}

AppearanceBikeUI* AppearanceBikeUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "AppearanceBikeUI", {0, -250}, {800, 300});
  auto* ui = go->AddComponent<AppearanceBikeUI>();
  // Each choice after what it chooses.
  DialogKit::MakeText(go, "ColorsTitle", {-480, 80}, {200, 40}, Tr("Skin"), 22)->alignment = engine::ui::TextAnchor::MiddleRight;
  DialogKit::MakeText(go, "BikesTitle", {-480, -80}, {200, 40}, Tr("Bike"), 22)->alignment = engine::ui::TextAnchor::MiddleRight;
  ui->colorSelectItems = ColourItems(DialogKit::MakeRect(go, "Colors", {0, 80}, {700, 100}));
  auto* bikes = DialogKit::MakeRect(go, "Bikes", {0, -80}, {700, 140});
  ui->bikeItemsManager = bikes->AddComponent<PlayerMultiChoiceItemManager>();
  for (int i = 0; i < 3; ++i) {
    auto* b = DialogKit::MakeRect(bikes, "Bike" + std::to_string(i), {-220.0f + 220 * i, 0}, {200, 120});
    auto* item = b->AddComponent<PlayerMultiChoiceItem>();
    item->normalImage = DialogKit::MakeImage(b, "normalImage", {0, 0}, {200, 120}, {0.2f, 0.2f, 0.25f, 1});
    // The chosen face is 12 smaller each way than its frame, which leaves a border of 6 all round.
    item->selectImage = ChosenLook(b, {200, 120}, {188, 108}, {0.2f, 0.2f, 0.25f, 1});
    DialogKit::MakeText(b, "name", {0, 0}, {200, 40}, Tr("Bike {0}", i + 1));
    ui->bikeSelectItems.push_back(item);
  }
  return ui;
}

void AppearanceBikeUI::Start() {
  started_ = true;
  DefaultMaterials(femaleMaterial, maleMaterial);
  for (size_t i = 0; i < colorSelectItems.size(); ++i) colorSelectItems[i]->SetManager(&colorItemManager, static_cast<int>(i));
  // Colour 3 and bike 1 are the starting choices, the same values GenerateData falls back to when
  // nothing is chosen.
  if (colorSelectItems.size() > 3) colorItemManager.SetSelectItem(colorSelectItems[3]);
  for (size_t i = 0; i < bikeSelectItems.size(); ++i) bikeSelectItems[i]->SetManager(bikeItemsManager, static_cast<int>(i));
  if (bikeSelectItems.size() > 1 && bikeItemsManager) bikeItemsManager->SetSelectItem(bikeSelectItems[1]);
}

void AppearanceBikeUI::Update() {
  if (!started_) return;
  if (colorItemManager.selectItem != prevColorItem) {
    prevColorItem = colorItemManager.selectItem;
    // No chosen item becomes -1, which Tint ignores.
    Tint(femaleMaterial, maleMaterial, prevColorItem ? prevColorItem->index : -1);
  }
  PlayerMultiChoiceItem* bike = bikeItemsManager ? bikeItemsManager->selectItem : nullptr;
  if (bike != prevBikeItem) {
    prevBikeItem = bike;
    // The index picks one entry from each of the two equipment lists, so it must lie in 0 to 2.
    // Both figures get their own version of the bike, and the preview is right whichever sex is
    // shown.
    if (bike && bike->index >= 0 && bike->index < 3) {
      const auto i = static_cast<size_t>(bike->index);
      PutBike(0, eidsWoman[i], ModelOf(eidsWoman[i]));
      PutBike(1, eidsMan[i], ModelOf(eidsMan[i]));
    }
  }
}

void AppearanceBikeUI::GenerateData(nlohmann::ordered_json& writer) {
  writer["skin"] = colorItemManager.selectItem ? colorItemManager.selectItem->index : 3;
  int i = bikeItemsManager && bikeItemsManager->selectItem ? bikeItemsManager->selectItem->index : 1;
  // An index outside the three bikes is replaced by the default: 5 becomes 1.
  if (i < 0 || i > 2) i = 1;
  // The id is taken from the list for the sex held in PersonalInfoUI, where 0 selects eidsWoman,
  // so the same bike position yields a different id for each sex.
  const auto& eids = PersonalInfoUI::sex != 0 ? eidsMan : eidsWoman;
  writer["eid"] = eids[static_cast<size_t>(i)];
}

}  // namespace quorin
